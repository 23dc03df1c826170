#!/usr/bin/env python3
"""Times Chromium styling the page of the cascade benchmark (BM_AttachSheet), for comparison.

The page comes from the css_cascade_page tool (same generator as the benchmark: a document of
100,000 elements and a 2,000-rule sheet). In the page, the sheet is inserted as a <style> element
and style is forced; each measurement is repeated (the sheet removed and style brought back to the
unstyled state in between) and the median is printed, in milliseconds:

  recalc       insert the sheet, then getComputedStyle() on the root element: Chromium then
               recomputes the style of every element (no layout)
  every        insert the sheet, then getComputedStyle() on every element
  loop         the getComputedStyle() loop alone, with nothing to recompute (the JavaScript cost
               inside `every`)
  layout       insert the sheet, then document.body.offsetHeight (style and layout)

The sheet's @media blocks (one rule in eight; every class of the document ends up hidden by one
at the default viewport) are made inactive unless --active-media is given: the cascade attaches
style rules only (media blocks are the style engine's), so this way Chromium styles every element
as the benchmark matches every element, instead of skipping the hidden subtrees.

Usage: tools/reference/cascade_timing.py [--page-tool build/bench/css/css_cascade_page]
                                         [--elements 100000] [--rules 2000] [--runs 7]
                                         [--active-media]
"""

import argparse
import json
import os
import re
import html
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

SCRIPT = """<script>
const sheet = document.getElementById("sheet").content.textContent;
const all = Array.from(document.getElementsByTagName("*"));
const style = document.createElement("style");
style.textContent = sheet;
function readAll() { let n = 0; for (const e of all) n += getComputedStyle(e).color.length; return n; }
function unstyled() { style.remove(); getComputedStyle(document.documentElement).color; readAll(); }
function median(xs) { xs.sort((a, b) => a - b); return xs[xs.length >> 1]; }
const runs = %d;
const times = {recalc: [], every: [], loop: [], layout: []};
readAll();
for (let i = 0; i < runs; ++i) {
  unstyled();
  let t = performance.now();
  document.head.appendChild(style);
  getComputedStyle(document.documentElement).color;
  times.recalc.push(performance.now() - t);

  unstyled();
  t = performance.now();
  document.head.appendChild(style);
  readAll();
  times.every.push(performance.now() - t);

  t = performance.now();
  readAll();
  times.loop.push(performance.now() - t);

  unstyled();
  t = performance.now();
  document.head.appendChild(style);
  document.body.offsetHeight;
  times.layout.push(performance.now() - t);
}
const out = {elements: all.length, runs: runs};
for (const k in times) out[k] = median(times[k]);
document.body.innerHTML = "<pre id=out></pre>";
document.getElementById("out").textContent = JSON.stringify(out);
</script>"""


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--page-tool", default=os.path.join(ROOT, "build", "bench", "css", "css_cascade_page"))
    parser.add_argument("--chromium", default="/usr/bin/chromium")
    parser.add_argument("--elements", type=int, default=100000)
    parser.add_argument("--rules", type=int, default=2000)
    parser.add_argument("--runs", type=int, default=7)
    parser.add_argument("--active-media", action="store_true")
    args = parser.parse_args()
    page = subprocess.run([args.page_tool, str(args.elements), str(args.rules)], capture_output=True, text=True,
                          check=True).stdout
    if not args.active_media:
        page = page.replace("@media (", "@media not all and (")
    page = page.replace("</html>", SCRIPT % args.runs + "</html>")
    with tempfile.NamedTemporaryFile("w", suffix=".html", delete=False) as f:
        f.write(page)
        path = f.name
    profile = tempfile.mkdtemp()
    cmd = [args.chromium, "--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
           "--disable-background-networking", "--disable-component-update", "--disable-sync",
           "--user-data-dir=" + profile, "--virtual-time-budget=600000", "--dump-dom", "file://" + path]
    dom = subprocess.run(cmd, capture_output=True, text=True, check=True).stdout
    m = re.search(r'<pre id="out">(.*)</pre>', dom, re.S)
    if not m:
        sys.exit("no output from Chromium")
    result = json.loads(html.unescape(m.group(1)))
    result["media"] = "active" if args.active_media else "inactive"
    result["browser"] = subprocess.run([args.chromium, "--version"], capture_output=True, text=True).stdout.strip()
    print(json.dumps(result, indent=1))


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Lays out flexbox case pages with headless Chromium and writes the boxes as test data.

Usage: tools/reference/flex/generate.py [--chromium PATH] CASES.html...

Each CASES.html is an HTML fragment whose top-level elements are the cases, each with an id.
The page gives every div and span the defaults of tests/data/flex/README.md (border-box,
relative, display: flex, column, stretch, no shrinking), the body font 10px/1 Ahem, and places
each case's root absolutely at (0, 0). The result goes to tests/data/flex/<name>.json in the
shape the fixture runner reads: {"source", "cases": [node]}, a node being {"id", "style",
"text" (direct text only), "layout": {"left", "top", "width", "height"}, "children"}, where
layout is the border box relative to the parent's border box.
"""
import argparse
import html
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..", ".."))
FONT = os.path.join(ROOT, "tests", "data", "fonts", "Ahem.ttf")
OUT_DIR = os.path.join(ROOT, "tests", "data", "flex")

PAGE = """<!DOCTYPE html>
<html><head><meta charset="utf-8"><style>
@font-face { font-family: Ahem; src: url(Ahem.ttf); }
body { font: 10px/1 Ahem; margin: 0; }
div, span { box-sizing: border-box; position: relative; border: 0 solid black; margin: 0; padding: 0;
  display: flex; flex-direction: column; align-items: stretch; align-content: flex-start;
  justify-content: flex-start; flex-shrink: 0; }
#cases > * { position: absolute; left: 0; top: 0; }
</style></head><body><div id="cases" style="display: block; position: static">
%CASES%
</div><script>
function styleOf(el) {
  const style = {};
  for (const decl of (el.getAttribute('style') || '').split(';')) {
    const colon = decl.indexOf(':');
    if (colon < 0) continue;
    const name = decl.slice(0, colon).trim().toLowerCase();
    if (name) style[name] = decl.slice(colon + 1).trim();
  }
  return style;
}
function directText(el) {
  let text = '';
  for (const n of el.childNodes) if (n.nodeType === Node.TEXT_NODE) text += n.data;
  return text.trim() ? text : null;
}
function box(el, origin) {
  const r = el.getBoundingClientRect();
  return {left: r.left - origin.left, top: r.top - origin.top, width: r.width, height: r.height};
}
// Walks each case with an explicit stack: cases may nest deeply.
function describe(root) {
  const top = {id: root.id};
  const stack = [[root, top, {left: 0, top: 0}]];
  while (stack.length) {
    const [el, node, origin] = stack.pop();
    node.style = styleOf(el);
    const text = directText(el);
    if (text !== null) node.text = text;
    node.layout = box(el, origin);
    node.children = [];
    const r = el.getBoundingClientRect();
    for (const child of el.children) {
      const described = {id: child.id || ''};
      node.children.push(described);
      stack.push([child, described, {left: r.left, top: r.top}]);
    }
  }
  return top;
}
document.fonts.ready.then(() => {
  const cases = [...document.getElementById('cases').children].map(describe);
  const pre = document.createElement('pre');
  pre.id = 'out';
  pre.textContent = JSON.stringify(cases);
  document.body.replaceChildren(pre);
});
</script></body></html>
"""


def lay_out(chromium, cases_html):
    with tempfile.TemporaryDirectory() as work:
        shutil.copy(FONT, os.path.join(work, "Ahem.ttf"))
        page = os.path.join(work, "page.html")
        with open(page, "w", encoding="utf-8") as f:
            f.write(PAGE.replace("%CASES%", cases_html))
        profile = os.path.join(work, "profile")
        args = [chromium, "--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
                "--disable-background-networking", "--disable-component-update", "--disable-sync",
                "--user-data-dir=" + profile, "--virtual-time-budget=10000", "--window-size=800,600",
                "--dump-dom", "file://" + page]
        dom = subprocess.run(args, check=True, capture_output=True, text=True, timeout=120).stdout
    match = re.search(r'<pre id="out">(.*?)</pre>', dom, re.S)
    if not match:
        sys.exit("no layout came back from " + chromium)
    return json.loads(html.unescape(match.group(1)))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--chromium", default="/usr/bin/chromium")
    parser.add_argument("pages", nargs="+")
    args = parser.parse_args()
    for path in args.pages:
        with open(path, encoding="utf-8") as f:
            cases = lay_out(args.chromium, f.read())
        ids = [c["id"] for c in cases]
        if "" in ids or len(set(ids)) != len(ids):
            sys.exit(path + ": every case needs its own id")
        name = os.path.splitext(os.path.basename(path))[0]
        source = os.path.relpath(os.path.abspath(path), ROOT)
        out = os.path.join(OUT_DIR, name + ".json")
        with open(out, "w", encoding="utf-8") as f:
            json.dump({"source": source, "cases": cases}, f, indent=1)
            f.write("\n")
        print(f"{out}: {len(cases)} cases")


if __name__ == "__main__":
    main()

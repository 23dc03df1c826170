#!/usr/bin/env python3
"""Asks a headless Chromium for the computed values of the style engine's comparison pages.

Reads tests/data/style/computed_cases.tsv (one small page per line: name, properties, HTML,
CSS), renders every case inside a display:none host (so that getComputedStyle reports computed
values rather than used layout values; cases named "shown-..." are rendered instead, for the
properties a browser reports only for rendered boxes, such as transform), and writes tests/data/style/computed_chromium.tsv: a
viewport line, then one line per case, element id and property with the value Chromium reports.
Not run by the build or the tests (CI has no browser); commit the result when the cases change.
"""
import html
import json
import os
import re
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.abspath(os.path.join(HERE, "..", "..", ".."))
CASES = os.path.join(ROOT, "tests", "data", "style", "computed_cases.tsv")
OUTPUT = os.path.join(ROOT, "tests", "data", "style", "computed_chromium.tsv")

# Property groups a case may name; each stands for the longhands Chromium reports.
SIDES = ["top", "right", "bottom", "left"]
CORNERS = ["top-left", "top-right", "bottom-right", "bottom-left"]
GROUPS = {
    "margin": [f"margin-{s}" for s in SIDES],
    "padding": [f"padding-{s}" for s in SIDES],
    "inset": SIDES,
    "border-width": [f"border-{s}-width" for s in SIDES],
    "border-style": [f"border-{s}-style" for s in SIDES],
    "border-color": [f"border-{s}-color" for s in SIDES],
    "border-radius": [f"border-{c}-radius" for c in CORNERS],
    "flex": ["flex-grow", "flex-shrink", "flex-basis"],
    "gap": ["row-gap", "column-gap"],
    "animation": ["animation-name", "animation-duration", "animation-timing-function", "animation-delay",
                  "animation-iteration-count", "animation-direction", "animation-fill-mode",
                  "animation-play-state"],
}

PAGE = """<!doctype html>
<html><head><meta charset="utf-8"><style id=sheet></style></head>
<body><div id=hidden style="display:none"></div><div id=shown></div>
<script>
const cases = %s;
const out = [['viewport', innerWidth, innerHeight].join('\\t')];
const sheet = document.getElementById('sheet');
for (const c of cases) {
  const host = document.getElementById(c.name.startsWith('shown-') ? 'shown' : 'hidden');
  sheet.textContent = c.css;
  host.innerHTML = c.html;
  for (const el of host.querySelectorAll('[id]')) {
    const cs = getComputedStyle(el);
    for (const p of c.props) out.push([c.name, el.id, p, cs.getPropertyValue(p)].join('\\t'));
  }
}
document.body.innerHTML = '<pre id=out></pre>';
document.getElementById('out').textContent = out.join('\\n');
</script></body></html>
"""


def read_cases():
    cases = []
    with open(CASES, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            name, props, markup, css = line.split("\t")
            expanded = []
            for p in props.split(","):
                expanded += GROUPS.get(p.strip(), [p.strip()])
            cases.append({"name": name, "props": expanded, "html": markup, "css": css})
    return cases


def main():
    cases = read_cases()
    with tempfile.TemporaryDirectory() as tmp:
        page = os.path.join(tmp, "page.html")
        with open(page, "w", encoding="utf-8") as f:
            f.write(PAGE % json.dumps(cases))
        profile = os.path.join(tmp, "profile")
        dumped = subprocess.run(
            ["chromium", "--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
             "--disable-background-networking", "--disable-component-update", "--disable-sync",
             f"--user-data-dir={profile}", "--window-size=800,600", "--dump-dom", f"file://{page}"],
            capture_output=True, text=True, check=True).stdout
    match = re.search(r'<pre id="out">(.*?)</pre>', dumped, re.S)
    if not match:
        sys.exit("no output block in the dumped page")
    with open(OUTPUT, "w", encoding="utf-8") as f:
        f.write(html.unescape(match.group(1)) + "\n")
    print(f"wrote {os.path.relpath(OUTPUT, ROOT)}")


if __name__ == "__main__":
    main()

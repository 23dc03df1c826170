#!/usr/bin/env python3
"""Times a headless Chromium on the resolver benchmark's documents and stylesheet.

Writes the page that bench/style/resolve_bench.cpp resolves (bench/style/synthetic_page.hpp)
with the 2,000-rule sheet of bench/css/synthetic.hpp, both rebuilt here the same way, and
measures in the page with performance.now(): inserting the sheet and reading one computed value
of every element (which forces the style of all of them). Each size runs several times on a
fresh page; the median is printed in ms. Not run by the build or the tests.
"""
import os
import re
import statistics
import subprocess
import sys
import tempfile

RUNS = 7


def synthetic_rule(i):
    n, m = str(i), str(i % 97)
    k = i % 8
    if k == 0:
        return f".c{m} {{ color: #3a{i % 10}; margin: {n}px 2px; padding: 1px 4px }}\n"
    if k == 1:
        return f"div.c{m} > span.d{i % 13} {{ width: {i % 100}%; height: 12px }}\n"
    if k == 2:
        return f"#id{n} .c{m} {{ border: 1px solid red; background-color: rgba(0, 0, 0, .5) }}\n"
    if k == 3:
        return f'ul li:nth-child(2n+1) a[href^="http"].d{m} {{ text-decoration: none; font-size: 14px }}\n'
    if k == 4:
        return f"section p.c{m}:not(.x) ~ p {{ line-height: 1.5; margin-top: calc(1em + {n}px) }}\n"
    if k == 5:
        return f"span.d{i % 13} {{ --gap: {n}px; gap: var(--gap); display: flex }}\n"
    if k == 6:
        return f"@media (min-width: {n}px) {{ .c{m} {{ display: none }} }}\n"
    return f"p.c{m}, li.d{i % 13}, em {{ opacity: 0.5; z-index: {n} }}\n"


def synthetic_body(elements):
    out, made, s = [], 0, 0
    while made < elements:
        section = "section" if s % 2 else "div"
        out.append(f'<{section} class="c{s % 97}">')
        made += 1
        for k in range(10):
            if made >= elements:
                break
            block = "ul" if k % 3 == 0 else "p"
            ident = f' id="id{s}"' if k == 0 else ""
            out.append(f'<{block} class="c{(s + k) % 97} d{k % 13}"{ident}>')
            made += 1
            for j in range(3):
                if made >= elements:
                    break
                leaf = "li" if k % 3 == 0 else "span"
                out.append(f'<{leaf} class="d{(j + s) % 13}"></{leaf}>')
                made += 1
            out.append(f"</{block}>")
        out.append(f"</{section}>")
        s += 1
    return "".join(out)


PAGE = """<!doctype html><html><head></head><body>%s
<script>
const css = %s;
const all = Array.from(document.querySelectorAll('*'));
getComputedStyle(document.body).color;  // the unstyled page is styled before the clock starts
const t0 = performance.now();
const sheet = document.createElement('style');
sheet.textContent = css;
document.head.appendChild(sheet);
for (const el of all) getComputedStyle(el).color;
const t1 = performance.now();
document.body.innerHTML = '<pre id=out>' + (t1 - t0) + ' ' + all.length + '</pre>';
</script></body></html>
"""


def run(elements, css, tmp):
    page = os.path.join(tmp, f"page{elements}.html")
    with open(page, "w") as f:
        import json
        f.write(PAGE % (synthetic_body(elements), json.dumps(css)))
    dumped = subprocess.run(
        ["chromium", "--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
         "--disable-background-networking", "--disable-component-update", "--disable-sync",
         f"--user-data-dir={os.path.join(tmp, 'profile')}", "--window-size=1280,800", "--dump-dom",
         f"file://{page}"], capture_output=True, text=True, check=True).stdout
    match = re.search(r'<pre id="out">([0-9.]+) ([0-9]+)</pre>', dumped)
    if not match:
        sys.exit("no timing in the dumped page")
    return float(match.group(1)), int(match.group(2))


def main():
    css = "".join(synthetic_rule(i) for i in range(2000))
    with tempfile.TemporaryDirectory() as tmp:
        for elements in (1000, 10000, 100000):
            times = []
            for _ in range(RUNS):
                ms, count = run(elements, css, tmp)
                times.append(ms)
            print(f"{elements} elements ({count} in the page): insert sheet + computed style of all, "
                  f"median {statistics.median(times):.1f} ms of {RUNS} runs (min {min(times):.1f})")


if __name__ == "__main__":
    main()

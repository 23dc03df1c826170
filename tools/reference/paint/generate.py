#!/usr/bin/env python3
"""Screenshots of the box-painting pages with a headless browser.

Reads tests/data/paint/pages.txt, writes one HTML page per "page" line and its PNG as
tests/data/paint/<name>.png; and screenshots every HTML document in tests/data/paint/documents/
as <name>.png beside it, in the window its "<!-- reference window W,H min S -->" line names (only
the documents named as arguments, when some are). Not
run by the build or the tests (CI has no browser); commit the PNGs when the pages change.
"""
import os
import pathlib
import re
import subprocess
import sys
import tempfile

ROOT = pathlib.Path(__file__).resolve().parents[3]
DATA = ROOT / "tests" / "data" / "paint"
STYLES = {"solid", "dashed", "dotted", "double"}


def px_list(value):
    return [v if v.endswith("%") else v + "px" for v in value.split(",")]


def stops(colors):
    n = len(colors)
    return ", ".join(f"{c} {100 * i / (n - 1):g}%" for i, c in enumerate(colors))


def css_of(props):
    css = ["position:absolute", "box-sizing:border-box"]
    shadows = []
    widths = ["0px"] * 4
    style = "none"
    for prop in props:
        key, value = prop.split("=", 1)
        if key == "bg":
            css.append(f"background-color:{value}")
        elif key == "b":
            widths = px_list(value)
        elif key == "bs":
            assert value in STYLES, value
            style = value
        elif key == "bc":
            css.append(f"border-color:{value}")
        elif key in ("bct", "bcr", "bcb", "bcl"):
            side = {"t": "top", "r": "right", "b": "bottom", "l": "left"}[key[2]]
            css.append(f"border-{side}-color:{value}")
        elif key == "r":
            css.append("border-radius:" + " ".join(px_list(value)))
        elif key == "p":
            css.append("padding:" + " ".join(px_list(value)))
        elif key == "clip":
            css.append(f"background-clip:{value}-box")
        elif key == "sh":
            parts = value.split(",")
            inset = " inset" if parts[-1] == "inset" else ""
            x, y, blur, spread, color = parts[:5]
            shadows.append(f"{x}px {y}px {blur}px {spread}px {color}{inset}")
        elif key == "lg":
            angle, *colors = value.split(",")
            css.append(f"background-image:linear-gradient({angle}deg, {stops(colors)})")
        elif key == "rg":
            cx, cy, *colors = value.split(",")
            css.append(f"background-image:radial-gradient(circle farthest-corner at {cx}% {cy}%, {stops(colors)})")
        else:
            sys.exit(f"unknown property {key}")
    css.append("border-width:" + " ".join(widths))
    css.append(f"border-style:{style}")
    if shadows:
        css.append("box-shadow:" + ", ".join(shadows))
    return ";".join(css)


def pages():
    page = None
    for line in (DATA / "pages.txt").read_text().splitlines():
        words = line.split()
        if not words or words[0].startswith("#"):
            continue
        if words[0] == "page":
            if page:
                yield page
            page = {"name": words[1], "w": int(words[2]), "h": int(words[3]), "boxes": []}
        elif words[0] == "box":
            x, y, w, h = words[1:5]
            page["boxes"].append(f'<div style="left:{x}px;top:{y}px;width:{w}px;height:{h}px;{css_of(words[5:])}"></div>')
    if page:
        yield page


def screenshot(html, out, w, h):
    profile = tempfile.mkdtemp()
    subprocess.run(["chromium", "--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
                    "--disable-background-networking", "--disable-component-update", "--disable-sync",
                    f"--user-data-dir={profile}", "--hide-scrollbars", "--force-device-scale-factor=1",
                    f"--window-size={w},{h}", f"--screenshot={out}", html.as_uri()],
                   check=True, stderr=subprocess.DEVNULL, stdout=subprocess.DEVNULL)
    print(f"wrote {out.relative_to(ROOT)}")


def shoot(page, folder):
    html = folder / f"{page['name']}.html"
    html.write_text("<!doctype html><html><body style=\"margin:0;background:#fff\">" + "".join(page["boxes"]) +
                    "</body></html>")
    screenshot(html, DATA / f"{page['name']}.png", page["w"], page["h"])


def shoot_documents(names=()):
    for html in sorted((DATA / "documents").glob("*.html")):
        if names and html.stem not in names:
            continue
        window = re.search(r"reference window (\d+),(\d+)", html.read_text())
        if not window:
            sys.exit(f"{html.name} names no reference window")
        screenshot(html, html.with_suffix(".png"), int(window.group(1)), int(window.group(2)))


def main():
    # With document names as arguments, only those documents are shot again.
    if len(sys.argv) > 1:
        shoot_documents(sys.argv[1:])
        return
    with tempfile.TemporaryDirectory() as tmp:
        for page in pages():
            shoot(page, pathlib.Path(tmp))
    shoot_documents()


if __name__ == "__main__":
    main()

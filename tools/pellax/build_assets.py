#!/usr/bin/env python3
"""Builds the Pellax framework files under frameworks/ from the sources in tools/pellax/.

    build_assets.py fonts --plex DIR   IBM Plex Sans (the npm package's Latin WOFF files in DIR)
                                       and JetBrains Mono (Debian's TrueType file), converted to
                                       TrueType and cut to the Latin subset
    build_assets.py icons              the icon font from icons/pellax-icons.glyphs
    build_assets.py css [--check]      the minified stylesheet from css/*.css and the icon list;
                                       --check only compares it with the committed file

The fonts and icons steps need fontTools (Debian's python3-fonttools); the css step needs only
the standard library. The results are committed, so building the library needs none of this.
"""

import argparse
import math
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
FONTS_OUT = os.path.join(ROOT, "frameworks", "fonts")
CSS_OUT = os.path.join(ROOT, "frameworks", "css", "pellax-css-0.6.2.bundle.min.css")
GLYPHS = os.path.join(HERE, "icons", "pellax-icons.glyphs")
CSS_SOURCES = os.path.join(HERE, "css")
JETBRAINS_MONO = "/usr/share/fonts/truetype/jetbrains-mono/JetBrainsMono-Regular.ttf"

# The Latin subset, as the web font packages cut it.
LATIN = ("U+0000-00FF,U+0131,U+0152-0153,U+02BB-02BC,U+02C6,U+02DA,U+02DC,U+0304,U+0308,U+0329,"
         "U+2000-206F,U+20AC,U+2122,U+2191,U+2193,U+2212,U+2215,U+FEFF,U+FFFD")

VERSION = "0.6.2"
BANNER = "/*! Pellax CSS %s | Quorvex | fonts: IBM Plex Sans, JetBrains Mono (SIL OFL 1.1), pellax-icons */" % VERSION


def latin_codepoints():
    out = []
    for part in LATIN.split(","):
        part = part[2:]
        lo, _, hi = part.partition("-")
        out.extend(range(int(lo, 16), int(hi or lo, 16) + 1))
    return out


# ---------------------------------------------------------------------------------------------
# UI fonts

def subset_to_ttf(source, target):
    from fontTools import subset
    from fontTools.ttLib import TTFont

    font = TTFont(source, recalcTimestamp=False)
    options = subset.Options()
    options.hinting = False  # the glyph atlas renders unhinted
    options.desubroutinize = True
    options.name_IDs = ["*"]
    options.name_languages = ["*"]
    options.notdef_outline = True
    options.drop_tables += ["DSIG", "STAT"]
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=latin_codepoints())
    subsetter.subset(font)
    font.flavor = None  # plain TrueType, whatever the source was
    font.save(target)
    print("wrote %s (%d bytes)" % (os.path.relpath(target, ROOT), os.path.getsize(target)))


def build_fonts(plex_dir):
    for weight in (400, 500, 600):
        stem = "ibm-plex-sans-latin-%d-normal" % weight
        source = os.path.join(plex_dir, stem + ".woff")
        if not os.path.exists(source):
            sys.exit("missing %s (run through scripts/build-pellax-assets.sh)" % source)
        subset_to_ttf(source, os.path.join(FONTS_OUT, stem + ".ttf"))
    if not os.path.exists(JETBRAINS_MONO):
        sys.exit("missing %s (Debian package fonts-jetbrains-mono)" % JETBRAINS_MONO)
    subset_to_ttf(JETBRAINS_MONO, os.path.join(FONTS_OUT, "jetbrains-mono-latin-400-normal.ttf"))


# ---------------------------------------------------------------------------------------------
# Icon glyph sources

class Glyph:
    def __init__(self, name, codepoint):
        self.name = name
        self.codepoint = codepoint
        self.commands = []  # (command, arguments, stroke width)


def read_glyphs(path=GLYPHS):
    glyphs = []
    with open(path, encoding="utf-8") as f:
        for number, raw in enumerate(f, 1):
            line = raw.split("#", 1)[0].strip()
            if not line:
                continue
            word, _, rest = line.partition(" ")
            if word == "glyph":
                m = re.fullmatch(r"([a-z0-9]+(?:-[a-z0-9]+)*) U\+([0-9A-F]{4,5})", rest.strip())
                if not m:
                    sys.exit("%s:%d: bad glyph line" % (path, number))
                glyphs.append(Glyph(m.group(1), int(m.group(2), 16)))
                width = 2.0
                continue
            if not glyphs:
                sys.exit("%s:%d: drawing before the first glyph" % (path, number))
            if word == "path":
                glyphs[-1].commands.append(("path", rest.strip(), width))
                continue
            try:
                args = [float(v) for v in rest.split()]
            except ValueError:
                sys.exit("%s:%d: bad number" % (path, number))
            if word == "width":
                width = args[0]
                continue
            wanted = {"line": None, "closed": None, "poly": None, "circle": 3, "ring": 3, "arc": 5,
                      "rect": (4, 5), "frame": (4, 5), "hole": 3}
            if word not in wanted:
                sys.exit("%s:%d: unknown command %s" % (path, number, word))
            count = wanted[word]
            ok = (len(args) >= 4 and len(args) % 2 == 0) if count is None else (
                len(args) in count if isinstance(count, tuple) else len(args) == count)
            if not ok:
                sys.exit("%s:%d: wrong number of values for %s" % (path, number, word))
            glyphs[-1].commands.append((word, args, width))
    names = [g.name for g in glyphs]
    points = [g.codepoint for g in glyphs]
    if len(set(names)) != len(names) or len(set(points)) != len(points):
        sys.exit("%s: a glyph name or code point is used twice" % path)
    return glyphs


# Geometry on the 24-unit grid (y down). A contour is a list of (x, y, on_curve) points; curves
# are quadratic. Filled shapes are made "positive" and holes "negative"; the font gets positive
# contours clockwise in its own y-up space, and overlapping positive contours simply union.

def arc_points(cx, cy, r, a0, a1, include_start=True):
    """Quadratic segments along a circle from angle a0 to a1 (degrees, either direction)."""
    sweep = a1 - a0
    n = max(1, int(math.ceil(abs(sweep) / 45.0)))
    step = math.radians(sweep / n)
    pts = []
    a = math.radians(a0)
    if include_start:
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a), True))
    for _ in range(n):
        mid = a + step / 2
        k = r / math.cos(step / 2)
        pts.append((cx + k * math.cos(mid), cy + k * math.sin(mid), False))
        a += step
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a), True))
    return pts


def circle_contour(cx, cy, r):
    pts = arc_points(cx, cy, r, 0, 360)
    return pts[:-1]  # the last point repeats the first


def capsule(x0, y0, x1, y1, w):
    h = w / 2
    dx, dy = x1 - x0, y1 - y0
    length = math.hypot(dx, dy)
    if length < 1e-9:
        return circle_contour(x0, y0, h)
    angle = math.degrees(math.atan2(dy, dx))
    # Around the far end from one side to the other, then back around the near end.
    pts = arc_points(x1, y1, h, angle - 90, angle + 90)
    pts += arc_points(x0, y0, h, angle + 90, angle + 270)
    return pts


def rounded_rect(x, y, w, h, r):
    r = max(0.0, min(r, w / 2, h / 2))
    if r < 1e-9:
        return [(x, y, True), (x + w, y, True), (x + w, y + h, True), (x, y + h, True)]
    pts = []
    pts += arc_points(x + w - r, y + r, r, -90, 0)
    pts += arc_points(x + w - r, y + h - r, r, 0, 90)
    pts += arc_points(x + r, y + h - r, r, 90, 180)
    pts += arc_points(x + r, y + r, r, 180, 270)
    return pts


def signed_area(pts):
    area = 0.0
    for i in range(len(pts)):
        x0, y0 = pts[i][0], pts[i][1]
        x1, y1 = pts[(i + 1) % len(pts)][0], pts[(i + 1) % len(pts)][1]
        area += x0 * y1 - x1 * y0
    return area / 2


def oriented(pts, positive):
    # In the y-down grid a positive signed area is clockwise on screen; the font flips y, so a
    # contour that is counter-clockwise here ends up clockwise in the font.
    if (signed_area(pts) < 0) != positive:
        pts = list(reversed(pts))
        # Keep an on-curve point first.
        for i, p in enumerate(pts):
            if p[2]:
                pts = pts[i:] + pts[:i]
                break
    return pts


def path_contours(d):
    """Contours of SVG path data, flattened to quadratic segments through fontTools."""
    from fontTools.pens.basePen import BasePen
    from fontTools.svgLib.path import parse_path

    class Collect(BasePen):
        def __init__(self):
            super().__init__(None)
            self.contours = []
            self.current = []

        def _moveTo(self, p):
            self.current = [(p[0], p[1], True)]

        def _lineTo(self, p):
            self.current.append((p[0], p[1], True))

        def _curveToOne(self, p1, p2, p3):
            # Cubic to quadratic by subdivision: eight quadratic pieces are well within a font
            # unit at icon sizes.
            x0, y0 = self.current[-1][0], self.current[-1][1]
            def at(t):
                mt = 1 - t
                return (mt ** 3 * x0 + 3 * mt * mt * t * p1[0] + 3 * mt * t * t * p2[0] + t ** 3 * p3[0],
                        mt ** 3 * y0 + 3 * mt * mt * t * p1[1] + 3 * mt * t * t * p2[1] + t ** 3 * p3[1])
            def tangent(t):
                mt = 1 - t
                return (3 * mt * mt * (p1[0] - x0) + 6 * mt * t * (p2[0] - p1[0]) + 3 * t * t * (p3[0] - p2[0]),
                        3 * mt * mt * (p1[1] - y0) + 6 * mt * t * (p2[1] - p1[1]) + 3 * t * t * (p3[1] - p2[1]))
            n = 8
            for i in range(n):
                t0, t1 = i / n, (i + 1) / n
                a, b = at(t0), at(t1)
                ta, tb = tangent(t0), tangent(t1)
                # Control point: where the end tangents meet (the midpoint of the chord when they
                # are parallel).
                den = ta[0] * tb[1] - ta[1] * tb[0]
                if abs(den) < 1e-9:
                    c = ((a[0] + b[0]) / 2, (a[1] + b[1]) / 2)
                else:
                    s = ((b[0] - a[0]) * tb[1] - (b[1] - a[1]) * tb[0]) / den
                    c = (a[0] + ta[0] * s, a[1] + ta[1] * s)
                self.current.append((c[0], c[1], False))
                self.current.append((b[0], b[1], True))

        def _qCurveToOne(self, p1, p2):
            self.current.append((p1[0], p1[1], False))
            self.current.append((p2[0], p2[1], True))

        def _closePath(self):
            if len(self.current) > 1 and self.current[0][:2] == self.current[-1][:2]:
                self.current.pop()
            if len(self.current) > 2:
                self.contours.append(self.current)
            self.current = []

        _endPath = _closePath

    pen = Collect()
    parse_path(d, pen)
    return pen.contours


def glyph_contours(glyph):
    out = []  # (points, positive)
    for command, args, width in glyph.commands:
        if command == "path":
            for c in path_contours(args):
                out.append((c, True))
            continue
        if command in ("line", "closed"):
            pts = list(zip(args[0::2], args[1::2]))
            if command == "closed":
                pts.append(pts[0])
            for (x0, y0), (x1, y1) in zip(pts, pts[1:]):
                out.append((capsule(x0, y0, x1, y1, width), True))
        elif command == "poly":
            out.append(([(x, y, True) for x, y in zip(args[0::2], args[1::2])], True))
        elif command == "circle":
            out.append((circle_contour(*args), True))
        elif command == "hole":
            out.append((circle_contour(*args), False))
        elif command == "ring":
            cx, cy, r = args
            out.append((circle_contour(cx, cy, r + width / 2), True))
            out.append((circle_contour(cx, cy, r - width / 2), False))
        elif command == "arc":
            cx, cy, r, a0, a1 = args
            h = width / 2
            if a1 < a0:
                a0, a1 = a1, a0
            pts = arc_points(cx, cy, r + h, a0, a1)
            end = math.radians(a1)
            pts += arc_points(cx + r * math.cos(end), cy + r * math.sin(end), h, a1, a1 + 180, include_start=False)
            pts += arc_points(cx, cy, r - h, a1, a0, include_start=False)
            start = math.radians(a0)
            pts += arc_points(cx + r * math.cos(start), cy + r * math.sin(start), h, a0 + 180, a0 + 360,
                              include_start=False)
            out.append((pts[:-1], True))
        elif command == "rect":
            x, y, w, h = args[:4]
            out.append((rounded_rect(x, y, w, h, args[4] if len(args) > 4 else 0), True))
        elif command == "frame":
            x, y, w, h = args[:4]
            r = args[4] if len(args) > 4 else 0
            s = width / 2
            out.append((rounded_rect(x - s, y - s, w + 2 * s, h + 2 * s, r + s), True))
            out.append((rounded_rect(x + s, y + s, w - 2 * s, h - 2 * s, max(0.0, r - s)), False))
    return [oriented(pts, positive) for pts, positive in out]


# 2024-01-01, in seconds since 1904: fixed, so that a rebuild gives the same bytes.
TIMESTAMP = 3786912000
UNITS = 40          # font units per grid unit: 24 units make the 960-unit em
EM = 24 * UNITS
ASCENT = 840        # the grid's top; its bottom is at -120
DESCENT = EM - ASCENT


def to_font(x, y):
    return (int(round(x * UNITS)), int(round(ASCENT - y * UNITS)))


def draw_glyph(pen, contours):
    for pts in contours:
        first = pts[0]
        pen.moveTo(to_font(first[0], first[1]))
        pending = []
        for x, y, on in pts[1:] + [first]:
            p = to_font(x, y)
            if on:
                if pending:
                    pen.qCurveTo(*pending, p)
                    pending = []
                else:
                    pen.lineTo(p)
            else:
                pending.append(p)
        pen.closePath()


def build_icons():
    from fontTools.fontBuilder import FontBuilder
    from fontTools.pens.ttGlyphPen import TTGlyphPen

    glyphs = read_glyphs()
    order = [".notdef", "space"] + ["uni%04X" % g.codepoint for g in glyphs]
    fb = FontBuilder(EM, isTTF=True)
    fb.setupGlyphOrder(order)
    cmap = {0x20: "space"}
    cmap.update({g.codepoint: "uni%04X" % g.codepoint for g in glyphs})
    fb.setupCharacterMap(cmap)

    outlines, metrics = {}, {}
    pen = TTGlyphPen(None)
    # .notdef: an empty box, so a missing icon shows as one.
    draw_glyph(pen, [oriented(rounded_rect(5, 3, 14, 18, 0), True), oriented(rounded_rect(6.5, 4.5, 11, 15, 0), False)])
    outlines[".notdef"] = pen.glyph()
    outlines["space"] = TTGlyphPen(None).glyph()
    for g in glyphs:
        pen = TTGlyphPen(None)
        draw_glyph(pen, glyph_contours(g))
        outlines["uni%04X" % g.codepoint] = pen.glyph()
    fb.setupGlyf(outlines)
    glyf = fb.font["glyf"]
    for name in order:
        glyph = glyf[name]
        glyph.recalcBounds(glyf)
        metrics[name] = (EM, getattr(glyph, "xMin", 0))
    fb.setupHorizontalMetrics(metrics)
    fb.setupHorizontalHeader(ascent=ASCENT, descent=-DESCENT)
    fb.setupNameTable({
        "familyName": "pellax-icons",
        "styleName": "Regular",
        "uniqueFontIdentifier": "pellax-icons %s" % VERSION,
        "fullName": "pellax-icons Regular",
        "psName": "pellax-icons-Regular",
        "version": "Version %s" % VERSION,
        "copyright": "Copyright the Quorvex authors",
        "licenseDescription": "This Font Software is licensed under the SIL Open Font License, Version 1.1.",
        "licenseInfoURL": "https://openfontlicense.org",
    })
    fb.setupOS2(sTypoAscender=ASCENT, sTypoDescender=-DESCENT, sTypoLineGap=0, usWinAscent=ASCENT,
                usWinDescent=DESCENT, usWeightClass=400, achVendID="QVRX", fsType=0)
    fb.setupPost()
    fb.setupHead(unitsPerEm=EM, fontRevision=float(VERSION.rsplit(".", 1)[0]), created=TIMESTAMP, modified=TIMESTAMP)
    fb.font["head"].flags |= 1 << 3  # integer ppem scaling
    fb.font.recalcTimestamp = False  # the same sources give the same bytes
    target = os.path.join(FONTS_OUT, "pellax-icons.ttf")
    fb.save(target)
    print("wrote %s (%d glyphs, %d bytes)" % (os.path.relpath(target, ROOT), len(glyphs), os.path.getsize(target)))


# ---------------------------------------------------------------------------------------------
# Stylesheet

def strip_comments(css):
    out, i = [], 0
    while i < len(css):
        c = css[i]
        if c in "\"'":
            j = i + 1
            while j < len(css) and css[j] != c:
                j += 2 if css[j] == "\\" else 1
            out.append(css[i:j + 1])
            i = j + 1
        elif css.startswith("/*", i):
            j = css.find("*/", i + 2)
            i = len(css) if j < 0 else j + 2
            out.append(" ")
        else:
            out.append(c)
            i += 1
    return "".join(out)


def minify(css):
    """Comments out, white space collapsed and dropped around punctuation that needs none.
    Strings are kept as written; "+" and "-" keep their spaces (calc() needs them)."""
    css = strip_comments(css)
    parts = re.split(r'("(?:[^"\\]|\\.)*"|\'(?:[^\'\\]|\\.)*\')', css)
    for k in range(0, len(parts), 2):
        s = re.sub(r"\s+", " ", parts[k])
        s = re.sub(r"\s*([{};,>])\s*", r"\1", s)
        s = re.sub(r"\s*:\s*", ":", s)
        s = s.replace(";}", "}")
        parts[k] = s
    return "".join(parts).strip()


def icon_rules():
    glyphs = read_glyphs()
    rules = ["/* icon glyphs, generated from pellax-icons.glyphs */"]
    for g in glyphs:
        rules.append('.qxi-%s::before{content:"\\%x"}' % (g.name, g.codepoint))
    return "\n".join(rules) + "\n"


def css_sources():
    names = sorted(n for n in os.listdir(CSS_SOURCES) if n.endswith(".css"))
    return [os.path.join(CSS_SOURCES, n) for n in names]


def bundle_text():
    body = []
    for path in css_sources():
        with open(path, encoding="utf-8") as f:
            body.append(f.read())
        if os.path.basename(path).startswith("40-"):
            body.append(icon_rules())
    text = minify("\n".join(body))
    if "@media" in text:
        sys.exit("the stylesheet must not hold media queries")
    return BANNER + "\n" + BANNER + text + "\n"


def build_css(check):
    text = bundle_text()
    if check:
        with open(CSS_OUT, encoding="utf-8") as f:
            if f.read() != text:
                sys.exit("%s is out of date: run tools/pellax/build_assets.py css" % os.path.relpath(CSS_OUT, ROOT))
        print("%s is up to date" % os.path.relpath(CSS_OUT, ROOT))
        return
    os.makedirs(os.path.dirname(CSS_OUT), exist_ok=True)
    with open(CSS_OUT, "w", encoding="utf-8", newline="\n") as f:
        f.write(text)
    print("wrote %s (%d bytes)" % (os.path.relpath(CSS_OUT, ROOT), len(text.encode("utf-8"))))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("step", choices=["fonts", "icons", "css"])
    parser.add_argument("--plex", help="folder holding ibm-plex-sans-latin-{400,500,600}-normal.woff")
    parser.add_argument("--check", action="store_true", help="css: compare with the committed file only")
    args = parser.parse_args()
    if args.step == "fonts":
        if not args.plex:
            parser.error("fonts needs --plex")
        build_fonts(args.plex)
    elif args.step == "icons":
        build_icons()
    else:
        build_css(args.check)


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Writes cff-square.otf: a minimal OpenType font with CFF outlines, made for these tests.

Two glyphs: .notdef (empty) and 'A', a 500 x 500 unit square from the baseline. Units per em
1000, ascent 800, descent -200, advances 600. Usage: make_cff_square.py <output path>
"""
import struct
import sys


def index(items):
    if not items:
        return b"\x00\x00"
    offsets = [1]
    for it in items:
        offsets.append(offsets[-1] + len(it))
    return struct.pack(">HB", len(items), 1) + bytes(offsets) + b"".join(items)


def cff():
    header = bytes([1, 0, 4, 1])
    name = index([b"Square"])
    strings = index([])
    gsubrs = index([])
    notdef = bytes([14])  # endchar
    # 0 0 rmoveto 500 hlineto 500 vlineto -500 hlineto endchar
    square = bytes([139, 139, 21, 248, 136, 6, 248, 136, 7, 252, 136, 6, 14])
    charstrings = index([notdef, square])
    top_len = len(index([bytes(6)]))  # a dict of one 5-byte integer and one operator
    at = len(header) + len(name) + top_len + len(strings) + len(gsubrs)
    top = index([bytes([29]) + struct.pack(">i", at) + bytes([17])])
    assert len(top) == top_len
    return header + name + top + strings + gsubrs + charstrings


def cmap():
    # format 4: 'A' -> glyph 1, then the closing 0xFFFF segment
    ends = [0x41, 0xFFFF]
    starts = [0x41, 0xFFFF]
    deltas = [(1 - 0x41) & 0xFFFF, 1]
    seg = len(ends)
    sub = struct.pack(">HHHHHHH", 4, 16 + 8 * seg, 0, 2 * seg, 2, 0, 0)
    sub += struct.pack(">" + "H" * seg, *ends) + b"\x00\x00"
    sub += struct.pack(">" + "H" * seg, *starts)
    sub += struct.pack(">" + "H" * seg, *deltas)
    sub += struct.pack(">" + "H" * seg, 0, 0)
    return struct.pack(">HHHHI", 0, 1, 3, 1, 12) + sub


def head():
    return struct.pack(">IIIIHHqqhhhhHHhhh", 0x00010000, 0x00010000, 0, 0x5F0F3CF5, 0, 1000, 0, 0,
                       0, -200, 600, 800, 0, 8, 2, 0, 0)


def hhea():
    return struct.pack(">Ihhh" + "H" + "hhhhhh" + "hhhhh" + "H", 0x00010000, 800, -200, 0, 600,
                       0, 0, 600, 1, 0, 0, 0, 0, 0, 0, 0, 2)


def main(path):
    tables = {
        b"CFF ": cff(),
        b"cmap": cmap(),
        b"head": head(),
        b"hhea": hhea(),
        b"hmtx": struct.pack(">HhHh", 600, 0, 600, 0),
        b"maxp": struct.pack(">IH", 0x00005000, 2),
    }
    assert len(tables[b"head"]) == 54 and len(tables[b"hhea"]) == 36
    tags = sorted(tables)
    out = bytearray(b"OTTO" + struct.pack(">HHHH", len(tags), 64, 2, len(tags) * 16 - 64))
    offset = 12 + 16 * len(tags)
    body = bytearray()
    for tag in tags:
        data = tables[tag]
        out += tag + struct.pack(">III", 0, offset + len(body), len(data))
        body += data + b"\x00" * (-len(data) % 4)
    open(path, "wb").write(bytes(out + body))


if __name__ == "__main__":
    main(sys.argv[1])

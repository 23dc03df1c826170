/*
 * Checks the tables of a TrueType or OpenType font in memory and looks up glyph indices in it.
 * check_font() comes first: it finds the tables, tests offsets and counts, and fills a Layout.
 * check_glyph() and map_codepoint() then read through that Layout without repeating those tests,
 * so they need the same data and a Layout from a check that succeeded. Values are big-endian and
 * put together from single bytes, so the data needs no alignment.
 */
#include "vg/text/sfnt_check.hpp"

#include <algorithm>
#include <cstring>

namespace quorvex::vg::sfnt {
namespace {

uint16_t u16(uint8_t const* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }
int16_t s16(uint8_t const* p) { return static_cast<int16_t>(u16(p)); }
uint32_t u32(uint8_t const* p) {
  return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 |
         p[3];
}
bool tag_is(uint8_t const* p, char const* tag) { return std::memcmp(p, tag, 4) == 0; }

bool is_sfnt_signature(uint8_t const* p) {
  static uint8_t const v1[4] = {'1', 0, 0, 0};
  static uint8_t const v10[4] = {0, 1, 0, 0};
  return std::memcmp(p, v1, 4) == 0 || std::memcmp(p, v10, 4) == 0 || tag_is(p, "typ1") || tag_is(p, "OTTO") ||
         tag_is(p, "true");
}

// A cursor with the same semantics as the glyph reader's own CFF buffer: reads past the end
// give zero, seeks outside clamp to the end. Used to follow exactly the offsets it follows.
struct Cursor {
  uint8_t const* data;
  int64_t size;
  int64_t pos = 0;
  int get8() { return pos < size ? data[pos++] : 0; }
  uint32_t get(int n) {
    uint32_t v = 0;
    for (int i = 0; i < n; ++i) v = v << 8 | static_cast<uint32_t>(get8());
    return v;
  }
  int peek8() const { return pos < size ? data[pos] : 0; }
  void seek(int64_t o) { pos = (o > size || o < 0) ? size : o; }
  void skip(int64_t n) { seek(pos + n); }
  Cursor range(int64_t o, int64_t s) const {
    // Comparing s with size - o, once o is known to fit, avoids a sum that could overflow. A bad
    // range becomes an empty cursor, which reads as zeros.
    if (o < 0 || s < 0 || o > size || s > size - o) return Cursor{data, 0, 0};
    return Cursor{data + o, s, 0};
  }
};

// Numbers from -107 to 107 take one byte, larger ones two, three or five. Bytes 248, 10 give 1 *
// 256 + 10 + 108 = 374. Negative results wrap to large unsigned values, which the callers' bounds
// then reject as offsets.
uint32_t cff_int(Cursor& c) {
  int b0 = c.get8();
  if (b0 >= 32 && b0 <= 246) return static_cast<uint32_t>(b0 - 139);
  if (b0 >= 247 && b0 <= 250) return static_cast<uint32_t>((b0 - 247) * 256 + c.get8() + 108);
  if (b0 >= 251 && b0 <= 254) return static_cast<uint32_t>(-(b0 - 251) * 256 - c.get8() - 108);
  if (b0 == 28) return c.get(2);
  if (b0 == 29) return c.get(4);
  return 0;
}

void skip_operand(Cursor& c) {
  if (c.peek8() == 30) {
    c.skip(1);
    while (c.pos < c.size) {
      int v = c.get8();
      if ((v & 0xF) == 0xF || (v >> 4) == 0xF) break;
    }
  } else {
    cff_int(c);
  }
}

// Operands come before their operator, so each round notes where they start and rereads them once
// the operator matches key. Two-byte operators, 12 and a second byte, are numbered from 0x100: 12
// 36 is 0x124. When key is absent or has fewer operands than count, the remaining out values keep
// what the caller put there, which is how defaults such as charstring type 2 work.
void dict_ints(Cursor dict, int key, int count, uint32_t* out) {
  dict.seek(0);
  while (dict.pos < dict.size) {
    int64_t start = dict.pos;
    while (dict.peek8() >= 28) skip_operand(dict);
    int64_t end = dict.pos;
    int op = dict.get8();
    if (op == 12) op = dict.get8() | 0x100;
    if (op == key) {
      Cursor operands = dict.range(start, end - start);
      for (int i = 0; i < count && operands.pos < operands.size; ++i) out[i] = cff_int(operands);
      return;
    }
  }
}

// An INDEX at the cursor, wholly inside the table; returns its range and moves past it.
bool read_index(Cursor& c, Cursor& index) {
  int64_t start = c.pos;
  if (start + 2 > c.size) return false;
  uint32_t count = c.get(2);
  if (count != 0) {
    int offsize = c.get8();
    if (offsize < 1 || offsize > 4) return false;
    int64_t offsets = c.pos;
    // Offsets count from 1, hence the -1. For an index at 0 with two items and one-byte offsets 1,
    // 4, 6, the offsets sit at 3, data_start is 3 + 3 - 1 = 5, and the last offset puts the end at
    // 5 + 6 = 11.
    int64_t data_start = offsets + int64_t(offsize) * (count + 1) - 1;
    if (data_start + 1 > c.size) return false;
    c.pos = offsets + int64_t(offsize) * count;
    int64_t last = c.get(offsize);
    if (last < 1 || data_start + last > c.size) return false;
    c.pos = data_start + last;
  }
  index = c.range(start, c.pos - start);
  return true;
}

// In the example in read_index(), item 1 has offsets 4 and 6, so it is the 2 bytes at 2 + 3 * 1 +
// 4 = 9. A bad item number or offset pair gives an empty cursor.
Cursor index_get(Cursor index, int i) {
  index.seek(0);
  int count = static_cast<int>(index.get(2));
  int offsize = index.get8();
  if (i < 0 || i >= count || offsize < 1 || offsize > 4) return Cursor{index.data, 0, 0};
  index.seek(3 + int64_t(i) * offsize);
  int64_t start = index.get(offsize);
  int64_t end = index.get(offsize);
  return index.range(2 + int64_t(count + 1) * offsize + start, end - start);
}

// Operator 18 holds a size and an offset from the table start, while the subroutine offset inside
// that dict counts from the dict itself. A 40-byte dict at 1000 with subroutine offset 40 puts the
// index at 1040. A missing dict or missing subroutines pass, as both are optional.
bool check_private(Cursor const& cff, Cursor const& dict) {
  uint32_t loc[2] = {0, 0};
  dict_ints(dict, 18, 2, loc);
  if (!loc[0] || !loc[1]) return true;
  if (uint64_t(loc[1]) + loc[0] > uint64_t(cff.size)) return false;
  uint32_t subrs = 0;
  dict_ints(cff.range(loc[1], loc[0]), 19, 1, &subrs);
  if (!subrs) return true;
  uint64_t at = uint64_t(loc[1]) + subrs;
  if (at >= uint64_t(cff.size)) return false;
  Cursor c = cff;
  c.seek(static_cast<int64_t>(at));
  Cursor index{};
  return read_index(c, index);
}

bool check_cff(uint8_t const* table, uint32_t length, Layout& out) {
  Cursor cff{table, length, 0};
  if (length < 4) return false;
  Cursor c = cff;
  c.skip(2);
  int hdrsize = c.get8();
  if (uint32_t(hdrsize) > length) return false;
  c.seek(hdrsize);
  Cursor names{}, top_index{}, strings{}, gsubrs{};
  // The four indexes follow the header back to back, and each read_index() leaves the cursor at
  // the start of the next, so the order of these calls matters.
  if (!read_index(c, names) || !read_index(c, top_index) || !read_index(c, strings) || !read_index(c, gsubrs))
    return false;
  Cursor top = index_get(top_index, 0);
  if (top.size == 0) return false;
  uint32_t charstrings = 0, cstype = 2, fdarray = 0, fdselect = 0;
  dict_ints(top, 17, 1, &charstrings);
  dict_ints(top, 0x100 | 6, 1, &cstype);
  dict_ints(top, 0x100 | 36, 1, &fdarray);
  dict_ints(top, 0x100 | 37, 1, &fdselect);
  if (!check_private(cff, top)) return false;
  if (cstype != 2 || charstrings == 0 || charstrings >= length) return false;
  if (fdarray) {
    if (!fdselect || fdarray >= length || fdselect >= length) return false;
    Cursor f = cff;
    f.seek(fdarray);
    Cursor dicts{};
    if (!read_index(f, dicts)) return false;
    out.cff_fdselect = fdselect;
  }
  Cursor s = cff;
  s.seek(charstrings);
  Cursor glyphs{};
  return read_index(s, glyphs);
}

// A missing tag also returns true and leaves t as it was; callers tell by the offset being 0.
// False means the table was found but runs past the data.
bool find_table(uint8_t const* data, size_t size, uint32_t dir, uint32_t count, char const* tag, Table& t) {
  for (uint32_t i = 0; i < count; ++i) {
    uint8_t const* rec = data + dir + 16 * i;
    if (!tag_is(rec, tag)) continue;
    // The first record with the tag wins; an offset of 0 reads as a missing table.
    t.offset = u32(rec + 8);
    t.length = u32(rec + 12);
    if (t.offset == 0) {
      t = Table{};
      return true;
    }
    return uint64_t(t.offset) + t.length <= size;
  }
  return true;
}

// Ranks the cmap subtables we can read; higher is better, 0 unusable.
int subtable_rank(uint16_t platform, uint16_t encoding, uint16_t format) {
  bool unicode = platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10));
  if (!unicode) return 0;
  if (format == 12) return 4;
  if (format == 4) return 3;
  if (format == 6) return 2;
  if (format == 0) return 1;
  return 0;
}

// Where a count is used, the fixed part must fit before the count is read from it. Format 4 with
// 10 segments needs 16 + 80 = 96 bytes. map_codepoint() relies on these sizes.
bool subtable_fits(uint8_t const* data, uint32_t at, uint32_t end, uint16_t format) {
  uint64_t avail = end - at;
  uint8_t const* s = data + at;
  switch (format) {
    case 0: return avail >= 6 + 256;
    case 6: return avail >= 10 && 10 + 2 * uint64_t(u16(s + 8)) <= avail;
    case 4: return avail >= 14 && 16 + 8 * uint64_t(u16(s + 6) / 2) <= avail && u16(s + 6) >= 2;
    case 12: return avail >= 16 && 16 + 12 * uint64_t(u32(s + 12)) <= avail;
    default: return false;
  }
}

}  // namespace

bool check_font(uint8_t const* data, size_t size, int face_index, Layout& out) {
  out = Layout{};
  if (!data || size < 12 || face_index < 0) return false;
  uint32_t start = 0;
  if (tag_is(data, "ttcf")) {
    uint32_t version = u32(data + 4);
    if (version != 0x00010000 && version != 0x00020000) return false;
    uint32_t fonts = u32(data + 8);
    if (uint32_t(face_index) >= fonts || 12 + 4 * (uint64_t(face_index) + 1) > size) return false;
    start = u32(data + 12 + 4 * face_index);
  } else if (face_index != 0) {
    return false;
  }
  if (uint64_t(start) + 12 > size || !is_sfnt_signature(data + start)) return false;
  uint32_t count = u16(data + start + 4);
  uint32_t dir = start + 12;
  if (uint64_t(dir) + 16 * uint64_t(count) > size) return false;
  out.font_start = start;
  if (!find_table(data, size, dir, count, "cmap", out.cmap) || !find_table(data, size, dir, count, "head", out.head) ||
      !find_table(data, size, dir, count, "hhea", out.hhea) || !find_table(data, size, dir, count, "hmtx", out.hmtx) ||
      !find_table(data, size, dir, count, "maxp", out.maxp) || !find_table(data, size, dir, count, "loca", out.loca) ||
      !find_table(data, size, dir, count, "glyf", out.glyf) || !find_table(data, size, dir, count, "kern", out.kern) ||
      !find_table(data, size, dir, count, "CFF ", out.cff))
    return false;
  if (!out.cmap.offset || !out.head.offset || !out.hhea.offset || !out.hmtx.offset || !out.maxp.offset) return false;
  // These minimum lengths cover the fixed fields read below, such as the two bytes at hhea + 34
  // and at maxp + 4.
  if (out.head.length < 54 || out.hhea.length < 36 || out.maxp.length < 6 || out.cmap.length < 4) return false;

  uint8_t const* head = data + out.head.offset;
  uint8_t const* hhea = data + out.hhea.offset;
  out.units_per_em = u16(head + 18);
  out.ascent = s16(hhea + 4);
  out.descent = s16(hhea + 6);
  out.line_gap = s16(hhea + 8);
  out.x_min = s16(head + 36);
  out.x_max = s16(head + 40);
  // The OS/2 table is optional: one that is missing or out of bounds only leaves the average out.
  Table os2;
  if (find_table(data, size, dir, count, "OS/2", os2) && os2.offset && os2.length >= 4) {
    out.avg_char_width = std::max<int16_t>(s16(data + os2.offset + 2), 0);
    // The x height sits at byte 86 and exists from table version 2 on, so both length and version
    // must allow it. A negative value is stored as 0.
    if (os2.length >= 88 && u16(data + os2.offset) >= 2) out.x_height = std::max<int16_t>(s16(data + os2.offset + 86), 0);
  }
  if (out.units_per_em == 0 || int(out.ascent) - int(out.descent) <= 0) return false;
  out.num_glyphs = u16(data + out.maxp.offset + 4);
  out.long_metrics = u16(hhea + 34);
  if (out.num_glyphs == 0 || out.long_metrics == 0) return false;
  // Each long metric takes 4 bytes and each glyph past them 2: 300 glyphs with 250 long metrics
  // need 1000 + 100 = 1100 bytes. FontFace::advance() reuses the last long metric for the later
  // glyphs, so there must be at least one.
  uint64_t hmtx_need = 4 * uint64_t(out.long_metrics);
  if (out.num_glyphs > out.long_metrics) hmtx_need += 2 * uint64_t(out.num_glyphs - out.long_metrics);
  if (out.hmtx.length < hmtx_need) return false;

  if (out.glyf.offset) {
    if (!out.loca.offset) return false;
    int16_t format = s16(head + 50);
    if (format != 0 && format != 1) return false;
    out.loca_format = format;
    // loca has one entry more than there are glyphs, because a glyph ends where the next begins.
    // check_glyph() reads entry g + 1 on the strength of this.
    if (out.loca.length < (uint64_t(out.num_glyphs) + 1) * (format == 0 ? 2 : 4)) return false;
  } else {
    if (!out.cff.offset || !check_cff(data + out.cff.offset, out.cff.length, out)) return false;
  }

  // cmap: the encoding records, then the best Unicode subtable we can read.
  uint8_t const* cmap = data + out.cmap.offset;
  uint32_t records = u16(cmap + 2);
  if (4 + 8 * uint64_t(records) > out.cmap.length) return false;
  uint32_t const cmap_end = out.cmap.offset + out.cmap.length;
  int best = 0;
  for (uint32_t i = 0; i < records; ++i) {
    uint8_t const* rec = cmap + 4 + 8 * i;
    uint32_t sub = u32(rec + 4);
    if (uint64_t(sub) + 2 > out.cmap.length) continue;
    uint32_t at = out.cmap.offset + sub;
    uint16_t format = u16(data + at);
    int rank = subtable_rank(u16(rec), u16(rec + 2), format);
    // The strict comparison keeps the first of equally ranked subtables, and one that does not fit
    // never replaces a usable one.
    if (rank > best && subtable_fits(data, at, cmap_end, format)) {
      best = rank;
      out.cmap_subtable = at;
      out.cmap_format = format;
    }
  }
  if (best == 0) return false;
  out.cmap_end = cmap_end;

  // Kerning is optional, so a table that can't be used only leaves kern_usable unset. Pairs take 6
  // bytes each after the first 18, so 100 pairs need 618.
  if (out.kern.offset && out.kern.length >= 18) {
    uint8_t const* k = data + out.kern.offset;
    out.kern_usable = u16(k + 2) >= 1 && u16(k + 8) == 1 && 18 + 6 * uint64_t(u16(k + 10)) <= out.kern.length;
  }
  return true;
}

// Walks the glyph and the components it is built from, adding up the bytes its outline data takes
// and comparing them with the glyph's length. An explicit stack stands in for recursion.
// FontFace::glyph_ok() keeps the answer, so this runs once per glyph there.
bool check_glyph(uint8_t const* data, size_t size, Layout const& layout, uint32_t glyph) {
  if (glyph >= layout.num_glyphs) return false;
  if (!layout.glyf.offset) return true;
  (void)size;
  constexpr int kMaxDepth = 6;
  constexpr int kMaxVisits = 256;
  struct Item {
    uint32_t glyph;
    int depth;
  };
  Item stack[kMaxVisits];
  int top = 0, visits = 0;
  stack[top++] = {glyph, 0};
  uint8_t const* loca = data + layout.loca.offset;
  while (top > 0) {
    Item item = stack[--top];
    // The depth limit alone would not bound the work, since components can fan out at each level;
    // this bounds the total.
    if (++visits > kMaxVisits) return false;
    uint32_t g = item.glyph;
    uint64_t g1, g2;
    if (layout.loca_format == 0) {
      // Short entries store half the byte offset: 50 means byte 100.
      g1 = 2 * uint64_t(u16(loca + 2 * g));
      g2 = 2 * uint64_t(u16(loca + 2 * g + 2));
    } else {
      g1 = u32(loca + 4 * g);
      g2 = u32(loca + 4 * g + 4);
    }
    if (g1 == g2) continue;  // empty glyph
    if (g1 > g2 || g2 > layout.glyf.length) return false;
    uint64_t len = g2 - g1;
    if (len < 10) return false;
    uint8_t const* p = data + layout.glyf.offset + g1;
    int contours = s16(p);
    if (contours > 0) {
      uint64_t pos = 10 + 2 * uint64_t(contours);
      if (pos + 2 > len) return false;
      int last = -1;
      for (int i = 0; i < contours; ++i) {
        int end = u16(p + 10 + 2 * i);
        // Ends must rise strictly, so each contour has at least one point and the last end gives
        // the point total.
        if (end <= last) return false;
        last = end;
      }
      uint32_t points = uint32_t(last) + 1;
      // Steps over the instruction bytes and their length field. pos may now lie past len; the
      // flag loop tests it before reading.
      pos += 2 + u16(p + pos);
      uint64_t xbytes = 0, ybytes = 0;
      int flags = 0, repeat = 0;
      uint32_t contour_start = 0;
      int contour = 0;
      for (uint32_t i = 0; i < points; ++i) {
        if (repeat == 0) {
          if (pos >= len) return false;
          flags = p[pos++];
          if (flags & 8) {
            if (pos >= len) return false;
            repeat = p[pos++];
          }
        } else {
          --repeat;
        }
        if (i == contour_start) {
          uint32_t const end = u16(p + 10 + 2 * contour);
          // A contour that starts off the curve takes its start from its second
          // point; with only one point there is none (the reader would run past).
          if (!(flags & 1) && end == i) return false;
          contour_start = end + 1;
          ++contour;
        }
        // A coordinate takes 1 byte when its short bit is set, none when it repeats the previous
        // value, and otherwise 2. Flags 2 | 16 give 1 byte of x and 2 of y.
        xbytes += (flags & 2) ? 1 : ((flags & 16) ? 0 : 2);
        ybytes += (flags & 4) ? 1 : ((flags & 32) ? 0 : 2);
      }
      if (pos + xbytes + ybytes > len) return false;
    } else if (contours < 0) {
      uint64_t pos = 10;
      bool more = true;
      while (more) {
        if (pos + 4 > len) return false;
        int flags = u16(p + pos);
        uint32_t component = u16(p + pos + 2);
        pos += 4;
        if (!(flags & 2)) return false;  // point-matched placement is not supported
        pos += (flags & 1) ? 4 : 2;
        if (flags & 8)
          pos += 2;
        else if (flags & 64)
          pos += 4;
        else if (flags & 128)
          pos += 8;
        if (pos > len) return false;
        // The range test must come before the push because the outer loop indexes loca with the
        // component. A glyph that contains itself is refused here once its depth would pass
        // kMaxDepth.
        if (component >= layout.num_glyphs || item.depth + 1 > kMaxDepth || top >= kMaxVisits) return false;
        stack[top++] = {component, item.depth + 1};
        more = (flags & 32) != 0;
      }
    }
  }
  return true;
}

uint32_t map_codepoint(uint8_t const* data, Layout const& layout, uint32_t cp) {
  uint8_t const* s = data + layout.cmap_subtable;
  uint32_t glyph = 0;
  switch (layout.cmap_format) {
    case 0:
      if (cp < 256) glyph = s[6 + cp];
      break;
    case 6: {
      uint32_t first = u16(s + 6), count = u16(s + 8);
      if (cp >= first && cp < first + count) glyph = u16(s + 10 + 2 * (cp - first));
      break;
    }
    case 4: {
      if (cp > 0xFFFF) break;
      uint32_t segs = u16(s + 6) / 2;
      uint8_t const* ends = s + 14;
      uint32_t lo = 0, hi = segs;
      while (lo < hi) {  // first segment whose end is >= cp
        uint32_t mid = (lo + hi) / 2;
        if (u16(ends + 2 * mid) < cp)
          lo = mid + 1;
        else
          hi = mid;
      }
      if (lo >= segs) break;
      // The arrays follow one another at 2 bytes per segment: ends at 14, 2 bytes of padding, then
      // starts, deltas and range offsets.
      uint32_t start = u16(s + 16 + 2 * segs + 2 * lo);
      if (cp < start) break;
      uint16_t delta = u16(s + 16 + 4 * segs + 2 * lo);
      uint32_t range_at = layout.cmap_subtable + 16 + 6 * segs + 2 * lo;
      uint16_t range = u16(data + range_at);
      if (range == 0) {
        // The sum wraps at 16 bits, so a delta can act as a negative number: code point 65 with
        // delta 65504 gives 65569 - 65536 = glyph 33.
        glyph = (cp + delta) & 0xFFFF;
      } else {
        // The range offset counts from its own position. With range 8, start 0x41 and code point
        // 0x43, the glyph is read at range_at + 8 + 4. subtable_fits() does not cover this target,
        // so it is tested against cmap_end here.
        uint64_t at = uint64_t(range_at) + range + 2 * uint64_t(cp - start);
        if (at + 2 > layout.cmap_end) break;
        glyph = u16(data + at);
        if (glyph) glyph = (glyph + delta) & 0xFFFF;
      }
      break;
    }
    case 12: {
      uint32_t groups = u32(s + 12);
      uint32_t lo = 0, hi = groups;
      while (lo < hi) {
        uint32_t mid = lo + (hi - lo) / 2;
        uint8_t const* g = s + 16 + 12 * uint64_t(mid);
        if (cp < u32(g))
          hi = mid;
        else if (cp > u32(g + 4))
          lo = mid + 1;
        else {
          glyph = u32(g + 8) + (cp - u32(g));
          break;
        }
      }
      break;
    }
    default: break;
  }
  // An index the font does not have becomes 0, which FontStore::Impl::resolve() takes as missing
  // and goes on to the fallbacks.
  return glyph < layout.num_glyphs ? glyph : 0;
}

}  // namespace quorvex::vg::sfnt

/*
 * Unpacks a WOFF font held in memory into a plain sfnt font. The header fields are checked first,
 * then the table directory is read into entries that fix each table's place in the output, and
 * only then is the output allocated and filled: header and records first, table data after. The
 * later steps index without bounds checks, relying on those made earlier.
 */
#include "framework/render/woff.hpp"

#include <algorithm>

#include "vg/image_decode.hpp"

namespace quorvex::detail {

namespace {

constexpr size_t kHeaderSize = 44;
constexpr size_t kEntrySize = 20;

uint32_t be32(uint8_t const* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
uint16_t be16(uint8_t const* p) { return uint16_t(p[0] << 8 | p[1]); }
void put_be32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v >> 24), p[1] = uint8_t(v >> 16), p[2] = uint8_t(v >> 8), p[3] = uint8_t(v);
}
void put_be16(uint8_t* p, uint16_t v) { p[0] = uint8_t(v >> 8), p[1] = uint8_t(v); }

struct Entry {
  uint32_t tag, offset, comp_length, orig_length, checksum;
  uint64_t out_offset;
};

// Rounds up to a multiple of 4, so 5 gives 8 and 8 stays 8.
uint32_t pad4(uint64_t v) { return uint32_t((v + 3) & ~uint64_t(3)); }

// Reads and checks the table directory; assigns each table its place in the output.
bool read_directory(uint8_t const* d, size_t length, uint16_t count, uint32_t total, std::vector<Entry>& entries) {
  // Tables start after the 12-byte header and one 16-byte record each: 10 tables give offset 172.
  uint64_t out = uint64_t(count) * 16 + 12;
  for (uint16_t i = 0; i < count; ++i) {
    uint8_t const* e = d + kHeaderSize + size_t(i) * kEntrySize;
    Entry t{be32(e), be32(e + 4), be32(e + 8), be32(e + 12), be32(e + 16), out};
    // Testing the offset first keeps the subtraction from wrapping below zero.
    if (t.offset > length || t.comp_length > length - t.offset) return false;
    if (t.comp_length > t.orig_length) return false;
    // The unpacked table must fit wholly inside the declared size.
    if (t.out_offset + t.orig_length > total) return false;
    entries.push_back(t);
    out = t.out_offset + pad4(t.orig_length);
  }
  return true;
}

void write_sfnt_header(uint8_t const* woff, std::vector<Entry> const& entries, uint8_t* out) {
  uint16_t const count = uint16_t(entries.size());
  // The largest power of two not above the count, and its exponent: 10 tables give p 8 and log2 3,
  // so the fields below become 128, 3 and 32.
  uint16_t p = 1, log2 = 0;
  while (uint32_t(p) * 2 <= count) p = uint16_t(p * 2), ++log2;
  std::copy(woff + 4, woff + 8, out);  // flavor
  put_be16(out + 4, count);
  put_be16(out + 6, uint16_t(16 * p));
  put_be16(out + 8, log2);
  put_be16(out + 10, uint16_t(16 * count - 16 * p));
  for (size_t i = 0; i < entries.size(); ++i) {
    uint8_t* r = out + 12 + 16 * i;
    put_be32(r, entries[i].tag);
    put_be32(r + 4, entries[i].checksum);
    put_be32(r + 8, uint32_t(entries[i].out_offset));
    put_be32(r + 12, entries[i].orig_length);
  }
}

}  // namespace

// On false, `out` is left empty, whatever it held before.
bool woff_to_sfnt(std::string_view woff, std::vector<uint8_t>& out) {
  out.clear();
  auto const* d = reinterpret_cast<uint8_t const*>(woff.data());
  if (woff.size() < kHeaderSize || be32(d) != 0x774F4646) return false;  // "wOFF"
  uint32_t const length = be32(d + 8);
  uint16_t const count = be16(d + 12);
  uint32_t const total = be32(d + 16);
  if (length > woff.size() || count == 0 || uint64_t(count) * kEntrySize + kHeaderSize > length) return false;
  if (total < uint64_t(count) * 16 + 12 || total > kMaxWoffSfntSize) return false;
  std::vector<Entry> entries;
  entries.reserve(count);
  if (!read_directory(d, length, count, total, entries)) return false;
  // Zero filling also supplies the padding between tables.
  out.assign(total, 0);
  write_sfnt_header(d, entries, out.data());
  for (Entry const& t : entries) {
    uint8_t* dst = out.data() + t.out_offset;
    // Equal lengths mark a table stored uncompressed.
    if (t.comp_length == t.orig_length) {
      std::copy(d + t.offset, d + t.offset + t.comp_length, dst);
    } else if (!vg::inflate_zlib(d + t.offset, t.comp_length, dst, t.orig_length)) {
      out.clear();
      return false;
    }
  }
  return true;
}

}  // namespace quorvex::detail

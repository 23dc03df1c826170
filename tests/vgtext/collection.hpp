// Builds a font collection in memory from single fonts, for face-index tests.
#pragma once

#include <cstdint>
#include <vector>

namespace quorvex::vg::testing {

inline void put32(std::vector<uint8_t>& v, size_t at, uint32_t x) {
  v[at] = uint8_t(x >> 24);
  v[at + 1] = uint8_t(x >> 16);
  v[at + 2] = uint8_t(x >> 8);
  v[at + 3] = uint8_t(x);
}
inline uint32_t get32(std::vector<uint8_t> const& v, size_t at) {
  return uint32_t(v[at]) << 24 | uint32_t(v[at + 1]) << 16 | uint32_t(v[at + 2]) << 8 | v[at + 3];
}

// Each font is copied whole after the header; its table offsets are moved by its position.
inline std::vector<uint8_t> make_collection(std::vector<std::vector<uint8_t>> const& fonts) {
  size_t header = 12 + 4 * fonts.size();
  std::vector<uint8_t> out(header, 0);
  out[0] = 't';
  out[1] = 't';
  out[2] = 'c';
  out[3] = 'f';
  put32(out, 4, 0x00010000);
  put32(out, 8, uint32_t(fonts.size()));
  for (size_t i = 0; i < fonts.size(); ++i) {
    while (out.size() % 4) out.push_back(0);
    size_t base = out.size();
    put32(out, 12 + 4 * i, uint32_t(base));
    out.insert(out.end(), fonts[i].begin(), fonts[i].end());
    uint32_t tables = uint32_t(fonts[i][4]) << 8 | fonts[i][5];
    for (uint32_t t = 0; t < tables; ++t) {
      size_t rec = base + 12 + 16 * t;
      put32(out, rec + 8, get32(out, rec + 8) + uint32_t(base));
    }
  }
  return out;
}

}  // namespace quorvex::vg::testing

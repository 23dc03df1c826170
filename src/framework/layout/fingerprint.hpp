// Fingerprints of what the layout pass compares between layouts: kept instead of whole copies,
// so that a relayout can tell what changed without holding every style twice.
//
// Each step maps the state bijectively for a given word, and the word bijectively for a given
// state (xor, multiplication by an odd constant, xor-shift), so two values of one size that
// differ in one 8-byte word never share a fingerprint; values that differ in more words share
// one with a chance of about 2^-64.
#pragma once

#include <cstdint>
#include <cstring>

#include "framework/style/style_records.hpp"

namespace quorvex::detail {

constexpr uint64_t fingerprint_word(uint64_t h, uint64_t w) {
  h = (h ^ w) * 0x9e3779b97f4a7c15ull;
  return h ^ (h >> 31);
}

// Every byte of an object (whose bytes are all initialised, as memcmp would compare them). Four
// lanes take every fourth word, so that the multiplications overlap; the lanes are then chained
// into one, which keeps a single differing word visible.
inline uint64_t fingerprint_bytes(void const* data, size_t size, uint64_t h = 0x6a09e667f3bcc909ull) {
  auto const* p = static_cast<unsigned char const*>(data);
  uint64_t lane[4] = {h, h ^ 0xbb67ae8584caa73bull, h ^ 0x3c6ef372fe94f82bull, h ^ 0xa54ff53a5f1d36f1ull};
  size_t k = 0;
  for (; k + 32 <= size; k += 32)
    for (size_t j = 0; j < 4; ++j) {
      uint64_t w;
      std::memcpy(&w, p + k + 8 * j, 8);
      lane[j] = fingerprint_word(lane[j], w);
    }
  for (size_t j = 0; k < size; k += 8, ++j) {
    uint64_t w = 0;
    std::memcpy(&w, p + k, size - k < 8 ? size - k : 8);
    lane[j] = fingerprint_word(lane[j], w);
  }
  uint64_t out = fingerprint_word(lane[0], lane[1]);
  out = fingerprint_word(out, lane[2]);
  out = fingerprint_word(out, lane[3]);
  return fingerprint_word(out, size);
}

inline uint64_t style_fingerprint(ComputedStyle const& s) { return fingerprint_bytes(&s, sizeof s); }

}  // namespace quorvex::detail

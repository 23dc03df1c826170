// Fingerprints of what the layout pass compares between layouts: kept instead of whole copies,
// so that a relayout can tell what changed without holding every style twice.
//
// Each step maps the state bijectively for a given word (xor, multiplication by an odd
// constant, xor-shift), so two values that differ in one 8-byte word never share a fingerprint;
// values that differ in more words share one with a chance of about 2^-64.
#pragma once

#include <cstdint>
#include <cstring>

#include "framework/style/style_records.hpp"

namespace quorvex::detail {

constexpr uint64_t fingerprint_word(uint64_t h, uint64_t w) {
  h = (h ^ w) * 0x9e3779b97f4a7c15ull;
  return h ^ (h >> 31);
}

// Every byte of an object (whose bytes are all initialised, as memcmp would compare them).
inline uint64_t fingerprint_bytes(void const* data, size_t size, uint64_t h = 0x6a09e667f3bcc909ull) {
  auto const* p = static_cast<unsigned char const*>(data);
  size_t k = 0;
  for (; k + 8 <= size; k += 8) {
    uint64_t w;
    std::memcpy(&w, p + k, 8);
    h = fingerprint_word(h, w);
  }
  if (k < size) {
    uint64_t w = 0;
    std::memcpy(&w, p + k, size - k);
    h = fingerprint_word(h, w);
  }
  return fingerprint_word(h, size);
}

inline uint64_t style_fingerprint(ComputedStyle const& s) { return fingerprint_bytes(&s, sizeof s); }

}  // namespace quorvex::detail

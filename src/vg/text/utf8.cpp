#include "vg/text/text.hpp"

namespace quorvex::vg {

uint32_t decode_utf8(std::string_view text, size_t& pos) {
  constexpr uint32_t kReplacement = 0xFFFD;
  size_t const n = text.size();
  if (pos >= n) {
    pos = n;
    return kReplacement;
  }
  auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
  uint8_t const b0 = byte(pos);
  if (b0 < 0x80) {
    ++pos;
    return b0;
  }
  int need = 0;
  uint32_t cp = 0;
  uint8_t lo = 0x80, hi = 0xBF;  // allowed range of the second byte
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    need = 1;
    cp = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    need = 2;
    cp = b0 & 0x0F;
    if (b0 == 0xE0) lo = 0xA0;  // no overlong forms
    if (b0 == 0xED) hi = 0x9F;  // no surrogates
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    need = 3;
    cp = b0 & 0x07;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;  // nothing above U+10FFFF
  } else {
    ++pos;  // stray continuation byte or invalid lead byte
    return kReplacement;
  }
  size_t i = pos + 1;
  for (int k = 0; k < need; ++k, ++i) {
    if (i >= n) {
      pos = i;  // truncated at the end: the valid prefix is one replacement
      return kReplacement;
    }
    uint8_t const b = byte(i);
    uint8_t const l = k == 0 ? lo : 0x80;
    uint8_t const h = k == 0 ? hi : 0xBF;
    if (b < l || b > h) {
      pos = i;  // maximal valid prefix consumed, the offending byte starts the next
      return kReplacement;
    }
    cp = (cp << 6) | (b & 0x3F);
  }
  pos = i;
  return cp;
}

}  // namespace quorvex::vg

/*
 * Converts between UTF-8 bytes and code points without ever failing hard: malformed input decodes
 * to a replacement value, and code points that can't be encoded give length zero. Decoding
 * advances a caller-held position, so a loop can walk any byte string to its end. Encoding,
 * appending and measuring share one length rule.
 */
#include "quorvex/utf8.hpp"

namespace quorvex::utf8 {

// Moves `pos` forward by at least one byte whenever it is inside the text, so a loop on `pos <
// size` ends. At or past the end it is set to the size.
uint32_t decode(std::string_view text, size_t& pos) {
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
  // C0 and C1 are left out because they could only start overlong forms of ASCII.
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    need = 1, cp = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    need = 2, cp = b0 & 0x0F;
    if (b0 == 0xE0) lo = 0xA0;  // no overlong forms
    if (b0 == 0xED) hi = 0x9F;  // no surrogates
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    need = 3, cp = b0 & 0x07;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;  // nothing above U+10FFFF
  } else {
    ++pos;  // stray continuation byte or invalid lead byte
    return kReplacement;
  }
  size_t i = pos + 1;
  for (int k = 0; k < need; ++k, ++i) {
    // The narrowed range holds for the second byte only; later ones take any continuation byte.
    uint8_t const l = k == 0 ? lo : 0x80;
    uint8_t const h = k == 0 ? hi : 0xBF;
    if (i >= n || byte(i) < l || byte(i) > h) {
      pos = i;  // maximal valid prefix consumed, the offending byte starts the next
      return kReplacement;
    }
    // Each byte adds six bits: E2 82 AC goes from 2 to 0x82 to 0x20AC.
    cp = (cp << 6) | (byte(i) & 0x3F);
  }
  pos = i;
  return cp;
}

size_t encoded_length(uint32_t cp) {
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  if (cp < 0x80) return 1;
  if (cp < 0x800) return 2;
  if (cp < 0x10000) return 3;
  return 4;
}

// `out` needs room for four bytes. Surrogates and values above 0x10FFFF write nothing and return
// 0, which append reports as false.
size_t encode(uint32_t cp, char* out) {
  size_t const n = encoded_length(cp);
  switch (n) {
    case 1: out[0] = char(cp); break;
    case 2:
      out[0] = char(0xC0 | (cp >> 6));
      out[1] = char(0x80 | (cp & 0x3F));
      break;
    case 3:
      out[0] = char(0xE0 | (cp >> 12));
      out[1] = char(0x80 | ((cp >> 6) & 0x3F));
      out[2] = char(0x80 | (cp & 0x3F));
      break;
    case 4:
      out[0] = char(0xF0 | (cp >> 18));
      out[1] = char(0x80 | ((cp >> 12) & 0x3F));
      out[2] = char(0x80 | ((cp >> 6) & 0x3F));
      out[3] = char(0x80 | (cp & 0x3F));
      break;
    default: break;
  }
  return n;
}

bool append(std::string& out, uint32_t cp) {
  char bytes[4];
  size_t const n = encode(cp, bytes);
  out.append(bytes, n);
  return n > 0;
}

std::string_view prefix(std::string_view text, size_t limit) {
  if (text.size() <= limit) return text;
  // Here `limit` is below the size, so text[end] exists. Backing off continuation bytes avoids
  // splitting a character: 61 E2 82 AC with limit 3 steps back to E2 and keeps only 61.
  size_t end = limit;
  while (end > 0 && (static_cast<uint8_t>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

}  // namespace quorvex::utf8

// Text helpers shared by every part of the CSS library.
#include "base/text.hpp"

#include "base/arena.hpp"

#include <cstring>
#include "css/syntax.hpp"

namespace quorvex::css::detail {

// Compares, trims and hashes byte strings, checks and decodes UTF-8, and rewrites stylesheet input
// into an arena. normalize_css_input first tries normalize_in_place, whose buffer is as long as
// the input, and builds a longer string only when that gives up. Both paths rely on utf8_sequence
// to judge what is well formed. decode_utf8 repeats its arithmetic without the checks, so it needs
// a length that utf8_sequence returned, and not 0.
bool ascii_iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
  return true;
}

void ascii_lower_in_place(std::string& s) {
  for (char& c : s) c = ascii_lower(c);
}

bool starts_with(std::string_view s, std::string_view prefix, bool ci) {
  return s.size() >= prefix.size() && equals(s.substr(0, prefix.size()), prefix, ci);
}

bool ends_with(std::string_view s, std::string_view suffix, bool ci) {
  // The size test has to come first: for a suffix longer than `s` the subtraction would wrap round
  // and substr would throw.
  return s.size() >= suffix.size() && equals(s.substr(s.size() - suffix.size()), suffix, ci);
}

bool contains(std::string_view s, std::string_view part, bool ci) {
  if (!ci) return s.find(part) != std::string_view::npos;
  if (part.size() > s.size()) return false;
  // An empty `part` matches at i = 0, even in an empty `s`, which agrees with what find() gives in
  // the case-sensitive branch.
  for (size_t i = 0; i + part.size() <= s.size(); ++i)
    if (ascii_iequals(s.substr(i, part.size()), part)) return true;
  return false;
}

namespace {

template <class IsSpace>
std::string_view trim(std::string_view s, IsSpace is_space) {
  while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
  return s;
}

}  // namespace

std::string_view trim_css_space(std::string_view s) { return trim(s, is_css_space); }
std::string_view trim_html_space(std::string_view s) { return trim(s, is_html_space); }

uint32_t text_hash(std::string_view s, bool fold_case, uint32_t seed) {
  // Eight bytes at a time; OR-ing 0x20 into every byte lower-cases ASCII letters.
  uint64_t const fold = fold_case ? 0x2020202020202020ull : 0;
  // The length goes into the start value because the tail word is padded with zero bytes: "a" and
  // "a" followed by a NUL would otherwise give the same word.
  uint64_t h = 0x9e3779b97f4a7c15ull ^ (uint64_t(seed) << 32) ^ s.size();
  size_t i = 0;
  auto mix = [&](uint64_t word) {
    h ^= word | fold;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 32;
  };
  for (; i + 8 <= s.size(); i += 8) {
    uint64_t word;
    std::memcpy(&word, s.data() + i, 8);
    mix(word);
  }
  if (size_t const rest = s.size() - i) {
    // The tail from two overlapping loads (or three bytes), the same word for the same bytes:
    // a copy of variable length is a library call, dearer than the few bytes of most names.
    char const* p = s.data() + i;
    uint64_t word = 0;
    if (rest >= 4) {
      uint32_t low = 0, high = 0;
      std::memcpy(&low, p, 4);
      std::memcpy(&high, p + rest - 4, 4);
      // With rest = 5 on a little-endian machine, `low` holds bytes 0 to 3 and `high` bytes 1 to
      // 4, shifted up by 8 bits. The shared bytes land on themselves, so the OR leaves them
      // unchanged.
      word = uint64_t(low) | (uint64_t(high) << (8 * (rest - 4)));
    } else {
      word = uint64_t(uint8_t(p[0])) | (uint64_t(uint8_t(p[rest / 2])) << (8 * (rest / 2))) |
             (uint64_t(uint8_t(p[rest - 1])) << (8 * (rest - 1)));
    }
    mix(word);
  }
  auto const out = uint32_t(h ^ (h >> 29));
  return out ? out : 1;
}

size_t utf8_sequence(std::string_view s, size_t i) {
  auto const b0 = static_cast<unsigned char>(s[i]);
  size_t n;
  char32_t min;
  if (b0 < 0x80) return 1;
  // 0xc0 and 0xc1 could only start overlong forms and 0xf5 upwards only values above U+10FFFF, so
  // they are refused here along with stray continuation bytes.
  if (b0 >= 0xc2 && b0 <= 0xdf) {
    n = 2;
    min = 0x80;
  } else if (b0 >= 0xe0 && b0 <= 0xef) {
    n = 3;
    min = 0x800;
  } else if (b0 >= 0xf0 && b0 <= 0xf4) {
    n = 4;
    min = 0x10000;
  } else {
    return 0;
  }
  if (i + n > s.size()) return 0;
  // The mask keeps the lead byte's payload: 0x1f, 0x0f or 0x07 for n = 2, 3 or 4. For E2 82 AC, cp
  // goes from 0x2 to 0x82 to 0x20AC, which is at least 0x800, so the length 3 is returned.
  char32_t cp = b0 & (0x7f >> n);
  for (size_t k = 1; k < n; ++k) {
    auto const b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xc0) != 0x80) return 0;
    cp = (cp << 6) | (b & 0x3f);
  }
  if (cp < min || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return 0;
  return n;
}

char32_t decode_utf8(std::string_view s, size_t i, size_t n) {
  auto const b0 = static_cast<unsigned char>(s[i]);
  if (n == 1) return b0;
  char32_t cp = b0 & (0x7f >> n);
  for (size_t k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3f);
  return cp;
}

namespace {

// Normalises into `out`, which holds at least in.size() bytes; false (with `out` unspecified)
// when the text grows, which only NUL and malformed bytes make it do.
bool normalize_in_place(std::string_view in, char* out, size_t& written) {
  size_t o = 0;
  for (size_t i = 0; i < in.size();) {
    // Eight printable ASCII bytes at a time: none has its high bit set or lies below 0x20.
    if (i + 8 <= in.size()) {
      uint64_t word;
      std::memcpy(&word, in.data() + i, 8);
      constexpr uint64_t kHigh = 0x8080808080808080ull, kSpace = 0x2020202020202020ull;
      // A byte below 0x20 borrows in the subtraction and gets its high bit set: 0x09 - 0x20 gives
      // 0xe9. A borrow can also mark the byte above it, but only when the word is already refused,
      // so the test as a whole stays exact.
      if (((word | ((word - kSpace) & ~word)) & kHigh) == 0) {
        // No step writes more bytes than it reads, so `o` never passes `i` and these eight bytes
        // fit in `out`.
        std::memcpy(out + o, &word, 8);
        o += 8;
        i += 8;
        continue;
      }
    }
    auto const c = static_cast<unsigned char>(in[i]);
    if (c >= 0x20 && c < 0x80) {
      out[o++] = char(c);
      ++i;
    } else if (c == '\r') {
      out[o++] = '\n';
      // CR LF is consumed as a pair and yields a single LF, while a lone CR yields one as well.
      i += (i + 1 < in.size() && in[i + 1] == '\n') ? 2 : 1;
    } else if (c == '\f') {
      out[o++] = '\n';
      ++i;
    } else if (c == 0) {
      // The three-byte replacement for this one byte might not fit in `out`, so the caller starts
      // again with a growing string.
      return false;
    } else if (c < 0x80) {
      out[o++] = char(c);
      ++i;
    } else {
      size_t const n = utf8_sequence(in, i);
      if (n == 0) return false;
      for (size_t k = 0; k < n; ++k) out[o++] = in[i + k];
      i += n;
    }
  }
  written = o;
  return true;
}

}  // namespace

std::string_view normalize_css_input(Arena& arena, std::string_view in) {
  if (in.empty()) return {};
  // If the first attempt fails, this block stays unused in the arena until the arena itself goes.
  char* out = static_cast<char*>(arena.allocate(in.size(), 1));
  size_t written = 0;
  if (normalize_in_place(in, out, written)) return {out, written};
  // Replacement characters make the text grow: build it separately (rare).
  constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
  std::string grown;
  // Each replaced byte adds two, so the spare 16 bytes cover eight replacements before the string
  // has to grow again.
  grown.reserve(in.size() + 16);
  for (size_t i = 0; i < in.size();) {
    auto const c = static_cast<unsigned char>(in[i]);
    if (c == '\r') {
      grown.push_back('\n');
      i += (i + 1 < in.size() && in[i + 1] == '\n') ? 2 : 1;
    } else if (c == '\f') {
      grown.push_back('\n');
      ++i;
    } else if (c == 0) {
      grown.append(kReplacement);
      ++i;
    } else if (size_t const n = utf8_sequence(in, i); n == 0) {
      grown.append(kReplacement);
      ++i;
    } else {
      grown.append(in.data() + i, n);
      i += n;
    }
  }
  // `grown` dies on return, so the result must point at a copy that lives as long as the arena.
  return arena.copy(grown);
}

}  // namespace quorvex::css::detail

namespace quorvex::css {

void append_utf8(std::string& out, char32_t cp) {
  // Room for the longest form, four bytes, is secured before anything is written, so a sequence is
  // appended whole or not at all.
  if (out.size() + 4 > out.capacity()) {
    try {
      out.reserve(out.size() + 4);
    } catch (std::exception const&) {
      return;  // no memory: the string stays as it was
    }
  }
  if (cp == 0 || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) cp = 0xfffd;
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xc0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3f)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xe0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3f)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3f)));
  } else {
    out.push_back(static_cast<char>(0xf0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3f)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3f)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3f)));
  }
}

}  // namespace quorvex::css

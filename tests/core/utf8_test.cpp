// UTF-8 both ways: surrogates never pass.
#include <gtest/gtest.h>

#include "quorvex/utf8.hpp"

namespace quorvex::utf8 {
namespace {

// decode moves pos forward itself, so the loop has no step of its own and ends only if broken
// bytes advance pos too.
std::u32string decode_all(std::string_view text) {
  std::u32string out;
  for (size_t pos = 0; pos < text.size();) out.push_back(decode(text, pos));
  return out;
}

TEST(Utf8Encode, ScalarValuesAndRefusals) {
  struct Case {
    uint32_t cp;
    std::string bytes;
    bool ok;
  } const cases[] = {
      {0x41, "A", true},
      {0xE9, "\xC3\xA9", true},
      {0x7FF, "\xDF\xBF", true},
      {0x20AC, "\xE2\x82\xAC", true},
      {0xFFFD, "\xEF\xBF\xBD", true},
      {0x1F600, "\xF0\x9F\x98\x80", true},
      {0x10FFFF, "\xF4\x8F\xBF\xBF", true},
      {0xD800, "", false},
      {0xDBFF, "", false},
      {0xDC00, "", false},
      {0xDFFF, "", false},
      {0x110000, "", false},
      {0xFFFFFFFF, "", false},
  };
  for (Case const& c : cases) {
    // The leading "x" shows that append adds at the end and that a refused code point leaves the
    // string as it was.
    std::string out = "x";
    EXPECT_EQ(append(out, c.cp), c.ok) << std::hex << c.cp;
    // Refused values have empty bytes, so their expected length is 0.
    EXPECT_EQ(encoded_length(c.cp), c.bytes.size()) << std::hex << c.cp;
    EXPECT_EQ(out, "x" + c.bytes) << std::hex << c.cp;
  }
}

// E2 82 is a valid start that was cut short and gives one replacement. In ED A0 80 the second byte
// already cannot follow the first, so the three bytes give one each. A byte that does not belong
// to the sequence, such as the A after E2 82, is decoded on its own.
TEST(Utf8Decode, MalformedInputGivesOneReplacementPerBrokenSequence) {
  struct Case {
    std::string bytes;
    std::u32string cps;
  } const cases[] = {
      {"A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", U"A\u00E9\u20AC\U0001F600"},
      {"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},  // an encoded surrogate
      {"\xC0\xAF", U"\uFFFD\uFFFD"},            // overlong
      {"\xE2\x82", U"\uFFFD"},                  // cut short
      {"\xE2\x82"
       "A",
       U"\uFFFDA"},
      {"\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
      {"\x80\xFF", U"\uFFFD\uFFFD"},
  };
  for (Case const& c : cases) EXPECT_EQ(decode_all(c.bytes), c.cps);
}

// Tries 16 * 64 * 64 = 65536 combinations, so the lead byte ED gets no special row.
TEST(Utf8Decode, NoThreeByteSequenceYieldsASurrogate) {
  for (int b0 = 0xE0; b0 <= 0xEF; ++b0)
    for (int b1 = 0x80; b1 <= 0xBF; ++b1)
      for (int b2 = 0x80; b2 <= 0xBF; ++b2) {
        char const bytes[] = {char(b0), char(b1), char(b2)};
        for (char32_t cp : decode_all(std::string_view(bytes, 3)))
          ASSERT_FALSE(cp >= 0xD800 && cp <= 0xDFFF) << std::hex << b0 << " " << b1 << " " << b2;
      }
}

TEST(Utf8Prefix, NeverSplitsACharacter) {
  std::string_view const text = "a\xC3\xA9\xE2\x82\xAC";  // a é €: 1 + 2 + 3 bytes
  EXPECT_EQ(prefix(text, 0), "");
  EXPECT_EQ(prefix(text, 1), "a");
  // The limit counts bytes. Two bytes would cut é after its first byte, so the result falls back
  // to "a".
  EXPECT_EQ(prefix(text, 2), "a");
  EXPECT_EQ(prefix(text, 3), "a\xC3\xA9");
  EXPECT_EQ(prefix(text, 5), "a\xC3\xA9");
  EXPECT_EQ(prefix(text, 6), text);
  EXPECT_EQ(prefix(text, 100), text);
}

TEST(Utf8Decode, AtOrPastTheEndGivesAReplacementAndStops) {
  size_t pos = 7;
  EXPECT_EQ(decode("abc", pos), kReplacement);
  // pos is pulled back from 7 to the text's size, so a loop that tests pos against the size ends.
  EXPECT_EQ(pos, 3u);
}

}  // namespace
}  // namespace quorvex::utf8

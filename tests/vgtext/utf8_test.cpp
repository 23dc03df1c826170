/*
 * Checks that decode_utf8 turns valid UTF-8 into code points and malformed input into U+FFFD,
 * moving its position forward without passing the end of the view.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vg/text/text.hpp"

namespace quorvex::vg {
namespace {

std::vector<uint32_t> decode_all(std::string const& s) {
  std::vector<uint32_t> out;
  size_t pos = 0;
  while (pos < s.size()) {
    size_t before = pos;
    out.push_back(decode_utf8(s, pos));
    // Progress on each call is what lets this loop end.
    EXPECT_GT(pos, before);
    EXPECT_LE(pos, s.size());
  }
  return out;
}

struct Case {
  char const* name;
  std::string bytes;
  std::vector<uint32_t> expect;
};

TEST(Utf8Decode, ValidAndInvalidSequences) {
  // A sequence cut short after a valid start gives one U+FFFD, so E4 B8 before "a" yields one.
  // Overlong forms, surrogates and values that are too large give one per byte. Some literals are
  // split because a hex escape would otherwise swallow the letter after it.
  std::vector<Case> const cases = {
      {"ascii", "Ab", {'A', 'b'}},
      {"two byte", "\xC3\xA9", {0xE9}},
      {"three byte", "\xE4\xB8\xAD", {0x4E2D}},
      {"four byte", "\xF0\x9F\x98\x80", {0x1F600}},
      {"stray continuation",
       "\x80"
       "a",
       {0xFFFD, 'a'}},
      {"overlong two byte", "\xC0\xAF", {0xFFFD, 0xFFFD}},
      {"overlong three byte", "\xE0\x80\xAF", {0xFFFD, 0xFFFD, 0xFFFD}},
      {"surrogate", "\xED\xA0\x80", {0xFFFD, 0xFFFD, 0xFFFD}},
      {"above U+10FFFF", "\xF4\x90\x80\x80", {0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD}},
      {"invalid lead",
       "\xFF"
       "b",
       {0xFFFD, 'b'}},
      {"cut by a new lead",
       "\xE4\xB8"
       "a",
       {0xFFFD, 'a'}},
      {"truncated at end", "a\xF0\x9F\x98", {'a', 0xFFFD}},
      {"lone lead at end", "\xE4", {0xFFFD}},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(decode_all(c.bytes), c.expect);
  }
}

TEST(Utf8Decode, NeverReadsPastTheView) {
  // The view ends inside a sequence; the byte after it must not be consumed.
  std::string const backing = "\xE4\xB8\xAD";
  std::string_view view(backing.data(), 2);
  size_t pos = 0;
  // Both visible bytes form one cut sequence, so they are consumed together.
  EXPECT_EQ(decode_utf8(view, pos), 0xFFFDu);
  EXPECT_EQ(pos, 2u);
  EXPECT_EQ(decode_utf8(view, pos), 0xFFFDu);  // at the end: nothing more to read
  EXPECT_EQ(pos, 2u);
}

}  // namespace
}  // namespace quorvex::vg

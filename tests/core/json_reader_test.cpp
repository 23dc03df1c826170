/*
 * Checks the JSON reader at two levels: parse_document, which accepts only a text that is one
 * whole value, and Parser::parse_value, which stops where the value ends. A table of texts covers
 * depth, containers, numbers, literals, strings and surrounding whitespace. Further tests cover
 * member order, lookup by name and truncated input.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "framework/core/json_reader.hpp"

namespace {

using quorvex::detail::json::parse_document;
using quorvex::detail::json::Value;
using Parser = quorvex::detail::json::detail_impl::Parser;
using Kind = Value::Kind;

std::string nested_arrays(int depth) { return std::string(size_t(depth), '[') + std::string(size_t(depth), ']'); }

// Gives a 1 followed by length - 1 zeros, so number_text(63) is 1e62. The table uses it on both
// sides of the longest accepted number, 63 bytes.
std::string number_text(size_t length) { return "1" + std::string(length - 1, '0'); }

// One row of the table. The expected kind and values matter only when ok is true, so failing rows
// leave them at their defaults.
struct Case {
  std::string name;
  std::string text;
  bool ok;
  Kind kind = Kind::Null;
  // Also holds the expected boolean for Bool rows, where any nonzero number means true.
  double number = 0;
  std::string string = {};
  // Nesting levels the reader may use, with a scalar costing one as well. "[1]" therefore fails
  // with a budget of 1: the array takes the only level and the 1 inside has none left.
  int32_t budget = 32;
};

// Numbers too large for a double are accepted as infinity and those too small as zero, so a range
// problem is not a syntax error. Bytes above 0x7F in strings are passed on unchecked, while
// escaped surrogates must form a proper pair.
TEST(JsonReader, DocumentCases) {
  double const inf = std::numeric_limits<double>::infinity();
  Case const cases[] = {
      // Depth budget
      {"32 nested arrays", nested_arrays(32), true, Kind::Array},
      {"33 nested arrays", nested_arrays(33), false},
      {"scalar with budget 0", "1", false, Kind::Null, 0, {}, 0},
      {"scalar with budget 1", "1", true, Kind::Number, 1, {}, 1},
      {"empty array with budget 1", "[]", true, Kind::Array, 0, {}, 1},
      {"array holding a value with budget 1", "[1]", false, Kind::Null, 0, {}, 1},
      // Containers
      {"array with trailing comma", "[1,]", false},
      {"object with trailing comma", "{\"a\":1,}", false},
      {"array of whitespace", "[ \t\r\n]", true, Kind::Array},
      {"object of whitespace", "{ \n }", true, Kind::Object},
      {"missing comma", "[1 2]", false},
      {"missing colon", "{\"a\" 1}", false},
      {"key not a string", "{1:2}", false},
      {"unclosed array", "[1", false},
      {"unclosed object", "{\"a\":1", false},
      // Numbers
      {"lone minus", "-", false},
      {"decimal point without digits", "1.", false},
      {"exponent without digits", "1e", false},
      {"signed exponent without digits", "1e+", false},
      {"plus sign", "+1", false},
      {"leading point", ".5", false},
      {"minus zero", "-0", true, Kind::Number, -0.0},
      {"plain fraction", "0.25", true, Kind::Number, 0.25},
      {"upper-case negative exponent", "25E-2", true, Kind::Number, 0.25},
      {"zero followed by a digit", "01", false},
      {"63-byte number", number_text(63), true, Kind::Number, 1e62},
      {"64-byte number", number_text(64), false},
      {"overflow", "1e400", true, Kind::Number, inf},
      {"negative overflow", "-12.5e399", true, Kind::Number, -inf},
      {"underflow", "1e-400", true, Kind::Number, 0},
      {"underflow with fraction", "0.001e-400", true, Kind::Number, 0},
      // Literals
      {"true", "true", true, Kind::Bool, 1},
      {"false", " false ", true, Kind::Bool, 0},
      {"null", "null", true, Kind::Null},
      {"truncated literal", "tru", false},
      {"misspelt literal", "nul1", false},
      {"literal followed by a letter", "truex", false},
      // Strings
      {"raw tab", "\"a\tb\"", false},
      {"escaped tab", "\"a\\tb\"", true, Kind::String, 0, "a\tb"},
      {"every short escape", R"("\"\\\/\b\f\n\r\t")", true, Kind::String, 0, "\"\\/\b\f\n\r\t"},
      {"unknown escape", R"("\x")", false},
      {"unterminated", "\"abc", false},
      {"short u escape", R"("\u12")", false},
      {"bad hex digit", R"("\u12g4")", false},
      {"upper-case hex", R"("\u00E9")", true, Kind::String, 0, "\xC3\xA9"},
      {"lower-case hex", R"("\u00e9")", true, Kind::String, 0, "\xC3\xA9"},
      {"three-byte code point", R"("\u20AC")", true, Kind::String, 0, "\xE2\x82\xAC"},
      {"escaped NUL", R"("a\u0000b")", true, Kind::String, 0, std::string("a\0b", 3)},
      {"surrogate pair", R"("\ud83d\ude00")", true, Kind::String, 0, "\xF0\x9F\x98\x80"},
      {"high surrogate then non-surrogate", R"("\ud800\u0041")", false},
      {"high surrogate alone", R"("\ud800")", false},
      {"lone low surrogate", R"("\udc00")", false},
      {"UTF-8 bytes pass through", "\"\xC3\xA9\"", true, Kind::String, 0, "\xC3\xA9"},
      {"lone 0xFF passes through", "\"\xFF\"", true, Kind::String, 0, "\xFF"},
      // Whole text
      {"empty text", "", false},
      {"only whitespace", " \t ", false},
      {"vertical tab is not whitespace", "\v1", false},
      {"trailing garbage", "{} x", false},
      {"two values", "1 2", false},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    Value v;
    bool ok = parse_document(c.text, c.budget, v);
    ASSERT_EQ(ok, c.ok);
    // A rejected text says nothing about what the value holds, so only accepted rows are compared
    // further.
    if (!ok) continue;
    EXPECT_EQ(v.kind, c.kind);
    if (c.kind == Kind::Number) {
      EXPECT_EQ(v.number, c.number);
      // -0.0 equals 0.0 under ==, so the sign bit is compared too; without it the "-0" row would
      // pass for a plain zero.
      EXPECT_EQ(std::signbit(v.number), std::signbit(c.number));
    }
    if (c.kind == Kind::Bool) {
      EXPECT_EQ(v.boolean, c.number != 0);
    }
    if (c.kind == Kind::String) {
      EXPECT_EQ(v.string, c.string);
    }
  }
}

// The value itself parses; what follows is left for the caller to judge.
TEST(JsonReader, ParseValueStopsRightAfterTheValue) {
  struct Stop {
    std::string text;
    size_t offset;
  };
  // In "  [1] ," the two leading blanks are skipped and the array takes three bytes, giving offset
  // 5; the blank after it stays unread. parse_document refuses "01" and "truex" because of the
  // text left over at this point.
  for (Stop const& s : {Stop{"01", 1}, Stop{"truex", 4}, Stop{"  [1] ,", 5}, Stop{"\"a\"b", 3}}) {
    SCOPED_TRACE(s.text);
    Value v;
    Parser p{s.text.data(), s.text.data() + s.text.size(), 32};
    ASSERT_TRUE(p.parse_value(v));
    EXPECT_EQ(size_t(p.cursor - s.text.data()), s.offset);
  }
}

// The repeated name "b" is deliberate: both members stay in the list, so a caller walking it sees
// the duplicate that find() hides.
TEST(JsonReader, ObjectsKeepEveryMemberInTextOrder) {
  Value v;
  ASSERT_TRUE(parse_document(R"({"b":1,"a":[true,null],"b":"two"})", 32, v));
  ASSERT_EQ(v.object.size(), 3u);
  EXPECT_EQ(v.object[0].key, "b");
  EXPECT_EQ(v.object[1].key, "a");
  EXPECT_EQ(v.object[2].key, "b");
  EXPECT_EQ(v.object[2].value.string, "two");
  ASSERT_EQ(v.object[1].value.array.size(), 2u);
  EXPECT_EQ(v.object[1].value.array[1].kind, Kind::Null);
  // find() answers with the first member of a name.
  ASSERT_NE(v.find("b"), nullptr);
  EXPECT_EQ(v.find("b")->number, 1);
  EXPECT_EQ(v.find("c"), nullptr);
  EXPECT_EQ(v.object[1].value.find("a"), nullptr);  // not an object
}

// Every prefix of a valid text fails cleanly: the reader never reads past its range.
TEST(JsonReader, EveryPrefixOfAValidTextFails) {
  // The outer object closes on the last byte, so each shorter prefix is incomplete. A bare number
  // would not do here, since "1" cut from "12" is itself valid.
  std::string const text = R"({"method":"hello","id":-1.5e3,"params":{"nid":[1,2,3],"s":"\u00e9\ud83d\ude00"}})";
  Value full;
  ASSERT_TRUE(parse_document(text, 32, full));
  for (size_t n = 0; n < text.size(); ++n) {
    std::string prefix = text.substr(0, n);  // its own allocation, so ASan sees any overread
    Value v;
    EXPECT_FALSE(parse_document(prefix, 32, v)) << n;
  }
}

}  // namespace

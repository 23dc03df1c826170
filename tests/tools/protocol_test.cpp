// The protocol's formatting and field rules, without a socket.
#include <gtest/gtest.h>

#include <string>

#include "framework/tools/tools.hpp"

namespace {

using namespace quorvex;
using namespace quorvex::detail;

json::Value parse(std::string const& text) {
  json::Value v;
  // An ASSERT cannot be used in a function that returns a value, so a failure is recorded with the
  // text and the test goes on.
  EXPECT_TRUE(json::parse_document(text, kToolsJsonDepth, v)) << text;
  return v;
}

TEST(ToolsEscape, EachByteClass) {
  struct Case {
    std::string in, out;
  };
  Case const cases[] = {
      {"\t\n\r", "\\t\\n\\r"},
      {"\"\\", "\\\"\\\\"},
      {std::string("\x01\x1f\0", 3), "\\u0001\\u001f\\u0000"},
      {"/ \x7f", "/ \x7f"},
      {"\xC3\xA9\xFF\x80", "\xC3\xA9\xFF\x80"},
      {"", ""},
  };
  for (Case const& c : cases) {
    // The text already there must survive, because the function appends.
    std::string out = "x";
    tools_json_escape(out, c.in);
    EXPECT_EQ(out, "x" + c.out);
  }
}

TEST(ToolsEscape, BoundedEscapeCutsBetweenUnits) {
  struct Case {
    std::string in;
    size_t max;
    std::string out;
    bool complete;
  };
  // The limit counts bytes of output, not of input. With 3 allowed, a and b take two and the
  // escaped quote needs two more, so the result stops at "ab". Two euro signs need six bytes, so a
  // limit of 5 keeps just the first.
  Case const cases[] = {
      {"abc", 3, "abc", true},
      {"abcd", 3, "abc", false},
      {"ab\"", 3, "ab", false},             // an escape is never split
      {"a\x01", 6, "a", false},             // \u0001 needs six bytes
      {"a\xC3\xA9", 2, "a", false},         // nor a UTF-8 sequence
      {"a\xC3\xA9", 3, "a\xC3\xA9", true},  //
      {"\xE2\x82\xAC\xE2\x82\xAC", 5, "\xE2\x82\xAC", false},
      {"\x80\x80", 1, "\x80", false},  // stray continuation bytes count alone
      {"\xC3", 1, "\xC3", true},       // a truncated sequence counts as what is there
  };
  for (Case const& c : cases) {
    std::string out;
    EXPECT_EQ(tools_json_escape_bounded(out, c.in, c.max), c.complete) << c.in;
    EXPECT_EQ(out, c.out);
    EXPECT_LE(out.size(), c.max);
  }
}

TEST(ToolsEscape, Utf8PrefixStepsBackToACharacterStart) {
  std::string two_byte(200, 'a');
  // The character occupies offsets 159 and 160, so a cut at 160 would fall inside it and has to
  // move back to 159.
  two_byte.replace(159, 2, "\xC3\xA9");  // the 160th and 161st bytes are one character
  EXPECT_EQ(tools_utf8_prefix(two_byte, 160).size(), 159u);
  EXPECT_EQ(tools_utf8_prefix(std::string(200, 'a'), 160).size(), 160u);
  EXPECT_EQ(tools_utf8_prefix("short", 160), "short");
}

TEST(ToolsMessages, ResultAndErrorForms) {
  EXPECT_EQ(tools_result_message(7, "{}"), R"({"id":7,"result":{}})");
  // The smallest 64-bit value is written as a subtraction because 9223372036854775808 does not fit
  // a signed literal.
  EXPECT_EQ(tools_result_message(-9223372036854775807LL - 1, "[1]"), R"({"id":-9223372036854775808,"result":[1]})");
  EXPECT_EQ(tools_error_message(-1, kToolsUnknownMethod, "unknown method"),
            R"({"id":-1,"error":{"code":-32601,"message":"unknown method"}})");
  EXPECT_EQ(tools_error_message(33, kToolsBusy, "busy"), R"({"id":33,"error":{"code":-32005,"message":"busy"}})");
}

TEST(ToolsRequestFields, IdRule) {
  struct Case {
    std::string id;
    int64_t expected;
  };
  // Any whole number in range is an id however it is written, so 1e3 is 1000. The value passes
  // through a double: -2^63 is exact there and accepted, while 2^63 - 1 is not and falls out of
  // range. Everything else gives -1.
  Case const cases[] = {
      {"7", 7},
      {"-3", -3},
      {"2.5", -1},
      {"\"7\"", -1},
      {"1e300", -1},
      {"null", -1},
      {"true", -1},
      {"1e3", 1000},
      {"-9223372036854775808", INT64_MIN},
      {"9223372036854775808", -1},  // 2^63 is out of range
      {"9223372036854775807", -1},  // rounds to 2^63 as a double
  };
  for (Case const& c : cases) {
    json::Value v = parse(R"({"id":)" + c.id + "}");
    EXPECT_EQ(tools_read_request_id(v.find("id")), c.expected) << c.id;
  }
  // A request without an id leads here, since the lookup then yields a null pointer.
  EXPECT_EQ(tools_read_request_id(nullptr), -1);
}

TEST(ToolsRequestFields, NodeIdRule) {
  struct Case {
    std::string params;
    ToolsNodeId expected;
  };
  // An id needs exactly three whole numbers from 0 to 4294967295, and 1e0 counts as 1. One bad
  // element rejects the whole id, so a partly filled one never comes back.
  Case const cases[] = {
      {R"({"nid":[1,2,3]})", {1, 2, 3}},
      {R"({"nid":[4294967295,0,1e0]})", {4294967295u, 0, 1}},
      {R"({"nid":[1,2]})", {}},
      {R"({"nid":[1,2,3,4]})", {}},
      {R"({"nid":[1,2.5,3]})", {}},
      {R"({"nid":[-1,2,3]})", {}},
      {R"({"nid":[4294967296,2,3]})", {}},
      {R"({"nid":["1",2,3]})", {}},
      {R"({"nid":{"a":1}})", {}},
      {R"({"nid":[1,2],"nid":[1,2,3]})", {}},  // the first member decides, valid or not
      {R"({})", {}},
  };
  for (Case const& c : cases) {
    json::Value v = parse(c.params);
    EXPECT_EQ(tools_read_node_id(&v), c.expected) << c.params;
  }
  EXPECT_EQ(tools_read_node_id(nullptr), ToolsNodeId{});
}

TEST(ToolsRequestFields, SheetIndexRule) {
  struct Case {
    std::string params;
    int32_t expected;
  };
  // Both ends of the 32-bit range are valid, negative values included. Hence -1 can be either a
  // sent index or the answer for a missing or unusable one. As with node ids, a bad first member
  // is not rescued by a later good one.
  Case const cases[] = {
      {R"({"index":3})", 3},
      {R"({"index":-2147483648})", INT32_MIN},
      {R"({"index":2147483647})", INT32_MAX},
      {R"({"index":2147483648})", -1},
      {R"({"index":1.5})", -1},
      {R"({"index":"3"})", -1},
      {R"({"index":"x","index":3})", -1},
      {R"({})", -1},
  };
  for (Case const& c : cases) {
    json::Value v = parse(c.params);
    EXPECT_EQ(tools_read_sheet_index(&v), c.expected) << c.params;
  }
  EXPECT_EQ(tools_read_sheet_index(nullptr), -1);
}

TEST(ToolsRequestFields, TokenMustMatchExactly) {
  std::string const token = "0123456789abcdef0123456789abcdef";
  EXPECT_TRUE(tools_token_matches(token, token));
  std::string one_off = token;
  // Just the last character differs, so a comparison that stops early would miss it.
  one_off[31] = 'e';
  EXPECT_FALSE(tools_token_matches(one_off, token));
  // Neither a shortened nor a lengthened token may pass, which a comparison over the shorter
  // length would allow.
  EXPECT_FALSE(tools_token_matches(token.substr(0, 31), token));
  EXPECT_FALSE(tools_token_matches(token + "0", token));
  EXPECT_FALSE(tools_token_matches("", ""));  // no token drawn: nothing matches
}

TEST(ToolsPushes, LossCounts) {
  EXPECT_EQ(tools_dropped_push("telemetry.dropped", 44), R"({"method":"telemetry.dropped","params":{"count":44}})");
  // The largest 64-bit count must appear digit for digit; going through a double would round it to
  // 2^64.
  EXPECT_EQ(tools_dropped_push("log.dropped", 18446744073709551615ULL),
            R"({"method":"log.dropped","params":{"count":18446744073709551615}})");
}

TEST(ToolsPushes, SamplesCarryTheTelemetryLine) {
  ToolsSample frame;
  frame.telemetry.frame = 12;
  frame.telemetry.t_ms = 3.5;
  char line[512];
  // The expected text comes from the same formatter, so this checks the wrapping of the line and
  // not its fields.
  size_t n = format_frame_jsonl(frame.telemetry, line, sizeof line);
  ASSERT_GT(n, 0u);
  EXPECT_EQ(tools_sample_push(frame), R"({"method":"telemetry.frame","params":)" + std::string(line, n) + "}");

  // An idle sample reuses the telemetry record but sends only its time and skipped count.
  ToolsSample idle{ToolsSampleKind::Idle, {}};
  idle.telemetry.t_ms = 1234.5;
  idle.telemetry.skipped = 7;
  EXPECT_EQ(tools_sample_push(idle),
            R"({"method":"target.idle","params":{"v":1,"type":"idle","t_ms":1234.50,"skipped":7}})");

  ToolsSample wide = frame;  // a line longer than 512 bytes is skipped
  // In fixed notation 1e300 has 301 digits before the point, so two such values alone exceed the
  // 512 bytes.
  wide.telemetry.t_ms = 1e300;
  wide.telemetry.gap_ms = 1e300;
  // An empty string stands for no message, as a cut line would not be valid JSON.
  EXPECT_EQ(tools_sample_push(wide), "");
}

TEST(ToolsPushes, LogLineFields) {
  struct Case {
    ToolsLogLine line;
    std::string expected;
  };
  // Levels 0 to 3 are debug, info, warn and error, and an unknown one such as 9 is sent as info.
  // Times are rounded to two decimals, so 0.004 becomes 0.00. The first expected text is joined
  // from two literals because a raw string cannot hold byte escapes.
  Case const cases[] = {
      {{0, 42, 12.5, "a\"b\\c\x01 \xC3\xA9"},
       R"({"method":"log.line","params":{"level":"debug","frame":42,"t_ms":12.50,"text":"a\"b\\c\u0001 )"
       "\xC3\xA9\"}}"},
      {{1, 0, 0, ""}, R"({"method":"log.line","params":{"level":"info","frame":0,"t_ms":0.00,"text":""}})"},
      {{2, 1, 0.004, "w"}, R"({"method":"log.line","params":{"level":"warn","frame":1,"t_ms":0.00,"text":"w"}})"},
      {{3, 1, -1, "e"}, R"({"method":"log.line","params":{"level":"error","frame":1,"t_ms":-1.00,"text":"e"}})"},
      {{9, 1, 1e22, "x"},  // a head wider than a fixed 96-byte buffer would allow
       R"({"method":"log.line","params":{"level":"info","frame":1,"t_ms":10000000000000000000000.00,"text":"x"}})"},
  };
  for (Case const& c : cases) EXPECT_EQ(tools_log_push(c.line), c.expected);
}

TEST(ToolsPushes, LongLogTextsAreCutToOneFrame) {
  struct Case {
    std::string text;
    char const* name;
  };
  // Escaped, these texts take 1400000, 1200000 and 1800000 bytes, so each has to be cut, and each
  // has units of a different width.
  Case const cases[] = {
      {std::string(700000, '"'), "every byte escapes to two"},
      {[] {
         std::string s;
         for (int i = 0; i < 600000; ++i) s += "\xC3\xA9";
         return s;
       }(),
       "two-byte characters"},
      {std::string(300000, '\x01'), "every byte escapes to six"},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    std::string body = tools_log_push({1, 0, 0, c.text});
    EXPECT_LE(body.size(), size_t(kToolsMaxBody));
    // The cut should waste almost nothing: the widest unit takes six bytes, so no more than five
    // can be left unused.
    EXPECT_GT(body.size(), size_t(kToolsMaxBody) - 8);
    json::Value v;
    ASSERT_TRUE(json::parse_document(body, kToolsJsonDepth, v));
    // Parsing undoes the escapes, so this can be compared with the original text directly.
    std::string const& text = v.find("params")->find("text")->string;
    EXPECT_LT(text.size(), c.text.size());
    EXPECT_EQ(c.text.compare(0, text.size(), text), 0);  // a prefix, cut at a character boundary
    // A final 0xC3 would be the first half of a split two-byte character.
    EXPECT_NE(static_cast<unsigned char>(text.back()), 0xC3);
  }
}

}  // namespace

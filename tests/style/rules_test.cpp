// The rule splitter: rules, at-rules, and braces inside strings and comments.
#include <gtest/gtest.h>

#include "framework/style/css_readers.hpp"

namespace quorvex::detail {
namespace {

using Rules = std::vector<std::pair<std::string, std::string>>;

// Copies each selector and body out of the returned views into owned strings, so that one ==
// compares a whole result with a table row. Nothing is trimmed or reordered on the way, which is
// why the table expects ".a , .b " with its trailing space.
Rules split(std::string_view css) {
  Rules rules;
  for (CssRuleText const& r : split_css_rules(css)) rules.emplace_back(r.selector, r.body);
  return rules;
}

TEST(SplitRules, Table) {
  struct Case {
    char const* css;
    Rules rules;
  };
  Case const cases[] = {
      {"a{b{}}c{}", {{"a", "b{}"}, {"c", ""}}},
      {"@import x; p{color:red}", {{"p", "color:red"}}},
      {"p{color:red} q{", {{"p", "color:red"}}},  // an unterminated final rule is dropped
      {"  /* c */ .a , .b { x: 1 }\n", {{".a , .b ", " x: 1 "}}},
      {"@media (x) { a{} b{} } c{d:e}", {{"c", "d:e"}}},
      {"@font-face{src:x} @charset \"a\"; p{}", {{"p", ""}}},
      {"", {}},
      {"  \n ", {}},
      {"/* unclosed { a{}", {}},
      {"a{} /* unclosed", {{"a", ""}}},
      {"@media x { a{}", {}},
      {"@junk", {}},
      {"no braces at all", {}},
      // Braces inside strings, comments and escapes do not count.
      {"a{content:\"}\"} b{}", {{"a", "content:\"}\""}, {"b", ""}}},
      {"a{content:'{'} b{}", {{"a", "content:'{'"}, {"b", ""}}},
      {"a{x:1 /* } */} b{}", {{"a", "x:1 /* } */"}, {"b", ""}}},
      {"a[title=\"{\"]{x:1}", {{"a[title=\"{\"]", "x:1"}}},
      {"a /* { */ {x:1}", {{"a /* { */ ", "x:1"}}},
      {"a{content:\"a\\\"}\"} b{}", {{"a", "content:\"a\\\"}\""}, {"b", ""}}},
      {".a\\{{x:1}", {{".a\\{", "x:1"}}},
      {"@import \"a;b{\"; p{}", {{"p", ""}}},
      {"@media x { a{content:\"}\"} } p{}", {{"p", ""}}},
      // A string broken by a line break ends there, as in the CSS tokenizer.
      {"a{content:\"x\n}b{}", {{"a", "content:\"x\n"}, {"b", ""}}},
  };
  for (Case const& c : cases) EXPECT_EQ(split(c.css), c.rules) << c.css;
}

// Both fields are views into the caller's buffer, so that buffer must outlive the rules.
TEST(SplitRules, ViewsPointIntoTheText) {
  std::string css = "a { x: 1 }";
  auto rules = split_css_rules(css);
  ASSERT_EQ(rules.size(), 1u);
  EXPECT_EQ(rules[0].selector.data(), css.data());
  // The brace is at offset 2, so the body starts at 3 and includes the space after the brace.
  EXPECT_EQ(rules[0].body.data(), css.data() + 3);
}

// Nothing here measures time: a scan that rescans its input would show only as a very slow test.
TEST(SplitRules, HostileInputIsLinear) {
  std::string nested(200000, '{');
  std::string many;
  // Each piece is one whole rule. The braces in the string and in the comment don't count, so only
  // the last one closes it, and 50000 pieces give 50000 rules.
  for (int i = 0; i < 50000; ++i) many += "a{b:\"}\"/*}*/}";
  std::string quotes(200000, '"');
  EXPECT_TRUE(split_css_rules("a" + nested).empty());
  EXPECT_EQ(split_css_rules(many).size(), 50000u);
  EXPECT_TRUE(split_css_rules(quotes).empty());
}

}  // namespace
}  // namespace quorvex::detail

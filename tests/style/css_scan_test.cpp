// Structural scanning of raw stylesheet text: strings, comments and nested or unbalanced braces
// never confuse the scanners that read at-rules and rule bodies themselves.
#include <gtest/gtest.h>

#include "framework/style/css_scan.hpp"

namespace quorvex::detail {
namespace {

std::string at_rules(std::string_view css) {
  std::string out;
  for (CssAtRuleText const& r : split_css_at_rules(css)) {
    out += "@" + std::string(r.name) + "[" + std::string(r.prelude) + "]";
    if (r.has_block) out += "{" + std::string(r.block) + "}";
    out += ";";
  }
  return out;
}

TEST(SplitAtRules, TopLevelOnlyWithBlocksStringsAndComments) {
  struct Case {
    std::string_view css, expected;
  } const cases[] = {
      {"@import url(a.css); @font-face{src:url(a)}", "@import[url(a.css)];@font-face[]{src:url(a)};"},
      {"@media screen { @font-face { x } a { } } b{}", "@media[screen]{ @font-face { x } a { } };"},
      {"a { content: '}'; } @keyframes k { from { x: \"{\" } }", "@keyframes[k]{ from { x: \"{\" } };"},
      {"/* @font-face { */ @font-face { /* } */ src: x }", "@font-face[]{ /* } */ src: x };"},
      {"@font-face { a: 'x } y' } @page{}", "@font-face[]{ a: 'x } y' };@page[]{};"},
      {"@a { { } } @b { }", "@a[]{ { } };@b[]{ };"},
      {"@font-face { src: x ", ""},     // never closed: dropped
      {"@a { } @b { { }", "@a[]{ };"},  // the unbalanced rule ends the scan
      {"a { } } @font-face { }", ""},   // a stray "}" is part of the next rule's prelude
      {"@x\\{y { }", "@x\\{y[]{ };"},   // an escaped brace is part of the name
      {"@media (min-width: 1px){a{}}", "@media[(min-width: 1px)]{a{}};"},
      {"'@font-face {}' @b{}", ""},  // a string before a rule belongs to a style rule
  };
  for (Case const& c : cases) EXPECT_EQ(at_rules(c.css), c.expected) << c.css;
}

TEST(StripComments, OutsideStringsOnly) {
  EXPECT_EQ(strip_css_comments("a/* x */b"), "a b");
  EXPECT_EQ(strip_css_comments("'/* kept */' /* gone */"), "'/* kept */'  ");
  EXPECT_EQ(strip_css_comments("a /* never closed"), "a  ");
  EXPECT_EQ(strip_css_comments("\"\\\"/*\" x"), "\"\\\"/*\" x");  // an escaped quote does not end the string
  EXPECT_EQ(strip_css_comments("no comments"), "no comments");
}

TEST(SplitTopLevel, SkipsParenthesesStringsAndComments) {
  auto parts = split_css_top_level(" a , f(b, c), 'd,e' /* , */ , ", ',');
  ASSERT_EQ(parts.size(), 4u);
  EXPECT_EQ(parts[0], "a");
  EXPECT_EQ(parts[1], "f(b, c)");
  EXPECT_EQ(parts[2], "'d,e' /* , */");
  EXPECT_EQ(parts[3], "");
  EXPECT_EQ(split_css_top_level("", ',').size(), 1u);
  EXPECT_EQ(split_css_top_level("a)b,c", ',').size(), 2u);  // a stray ")" does not go below depth 0
}

TEST(Unquote, OnePairOfMatchingQuotes) {
  EXPECT_EQ(unquote_css_string("\"Inter\""), "Inter");
  EXPECT_EQ(unquote_css_string("'Inter'"), "Inter");
  EXPECT_EQ(unquote_css_string("\"Inter'"), "\"Inter'");
  EXPECT_EQ(unquote_css_string("\""), "\"");
  EXPECT_EQ(unquote_css_string("''"), "");
  EXPECT_EQ(unquote_css_string("\"\"a\"\""), "\"a\"");
  EXPECT_EQ(ascii_lower("KeyFrames-\xC3\x89"), "keyframes-\xC3\x89");
}

}  // namespace
}  // namespace quorvex::detail

// The compiled-in user-agent stylesheet and the theme presets.
#include <gtest/gtest.h>

#include <string>

#include "css/css.hpp"
#include "quorvex/theme.hpp"

namespace {

// The user-agent rules, in order, exactly as the sheet must hold them.
constexpr char const* kRules[] = {
    "html,body{margin:0;padding:0}",
    "body{font-family:sans-serif;font-size:16px;color:#1f2328;background:#ffffff}",
    "h1{font-size:2em;font-weight:bold;margin:.67em 0}",
    "h2{font-size:1.5em;font-weight:bold;margin:.75em 0}",
    "h3{font-size:1.17em;font-weight:bold;margin:.83em 0}",
    "h4{font-weight:bold;margin:1.12em 0}",
    "h5{font-size:.83em;font-weight:bold;margin:1.5em 0}",
    "h6{font-size:.67em;font-weight:bold;margin:1.67em 0}",
    "p{margin:1em 0}",
    "a{color:#0366d6;text-decoration:underline}",
    "strong,b{font-weight:bold}",
    "em,i{font-style:italic}",
    "ul{padding-left:40px;margin:1em 0;list-style-type:disc}",
    "ol{padding-left:40px;margin:1em 0;list-style-type:decimal}",
    "li{display:list-item}",
    "img{display:inline-block}",
    "button,input,select,textarea{font:inherit;display:inline-block}",
    "textarea{resize:both}",
    "a,span,strong,b,em,i,code,kbd,samp{display:inline}",
    "code,pre,kbd,samp{font-family:monospace}",
    "table{display:table}",
    "thead{display:table-header-group}",
    "tbody{display:table-row-group}",
    "tfoot{display:table-footer-group}",
    "tr{display:table-row}",
    "td{display:table-cell}",
    "th{display:table-cell;font-weight:bold;text-align:center}",
    ".plx-dock{display:flex}",
    ".plx-dock--v{flex-direction:column}",
    "[hidden]{display:none}",
};

// The sheet is compared with the rules joined without separators, so any added space or newline,
// or a changed order, fails. An intended change to the sheet needs kRules, the byte count here
// and, if rules come or go, the count in the next test.
TEST(UserAgentSheet, IsTheThirtyRulesByteForByte) {
  std::string expected;
  for (char const* rule : kRules) expected += rule;
  // The length is a separate literal, so the same edit made to both the sheet and kRules is still
  // noticed when it changes the size.
  EXPECT_EQ(quorvex::theme::ua_default().size(), 1131u);
  EXPECT_EQ(std::string(quorvex::theme::ua_default()), expected);
}

TEST(UserAgentSheet, ParsesIntoThirtyStyleRulesWithNothingDropped) {
  auto sheet = quorvex::css::Stylesheet::parse(quorvex::theme::ua_default());
  // The checks below dereference the result, so a failed parse has to stop the test here.
  ASSERT_TRUE(sheet);
  // A selector list such as "html,body" counts as one rule, which makes this number equal the
  // entries of kRules.
  EXPECT_EQ(sheet->rules.size(), 30u);
  EXPECT_EQ(sheet->dropped_rules, 0u);
  for (auto const& rule : sheet->rules) {
    EXPECT_EQ(rule.kind, quorvex::css::Rule::Kind::Style);
    // A rule could be counted and still hold no declarations, so each must have kept at least one;
    // the selector names the culprit on failure.
    EXPECT_FALSE(rule.style.declarations.empty()) << rule.style.selector_text;
  }
}

// All four presets are expected to add no CSS, so giving one of them content means changing this
// test too.
TEST(ThemePresets, AreEmpty) {
  EXPECT_TRUE(quorvex::theme::material_dark().empty());
  EXPECT_TRUE(quorvex::theme::material_light().empty());
  EXPECT_TRUE(quorvex::theme::bootstrap_dark().empty());
  EXPECT_TRUE(quorvex::theme::bootstrap_light().empty());
}

}  // namespace

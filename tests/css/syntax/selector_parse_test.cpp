// Selector parsing: validity and specificity.
#include <gtest/gtest.h>

#include <string>

#include "css/selector.hpp"

namespace quorvex::css {
namespace {

struct SpecCase {
  char const* selector;
  uint32_t ids, classes, types;
};

TEST(CssSelectorParse, SpecificityTable) {
  const SpecCase cases[] = {
      {"*", 0, 0, 0},
      {"div", 0, 0, 1},
      {"div p", 0, 0, 2},
      {".a", 0, 1, 0},
      {"[href]", 0, 1, 0},
      {"#x", 1, 0, 0},
      {"ul#nav > li.item:first-child", 1, 2, 2},
      {"a:hover", 0, 1, 1},
      {"p::before", 0, 0, 2},
      {":not(#a, .b)", 1, 0, 0},  // the most specific argument
      {":is(div, .c) span", 0, 1, 1},
      {":where(#a .b) p", 0, 0, 1},  // :where adds nothing
      {"li:nth-child(2n+1)", 0, 1, 1},
      {"#a #b #c .d .e", 3, 2, 0},
  };
  for (SpecCase const& c : cases) {
    SelectorList list;
    ASSERT_TRUE(parse_selector_list(c.selector, list)) << c.selector;
    ASSERT_EQ(list.selectors.size(), 1u) << c.selector;
    EXPECT_EQ(list.selectors[0].specificity, pack_specificity(c.ids, c.classes, c.types)) << c.selector;
  }
}

TEST(CssSelectorParse, CountsSaturateAt511) {
  std::string many;
  for (int i = 0; i < 600; ++i) many += ".c";
  SelectorList list;
  ASSERT_TRUE(parse_selector_list(many, list));
  EXPECT_EQ(list.selectors[0].specificity, 511u << 9);
  EXPECT_EQ(pack_specificity(1000, 0, 1000), (511u << 18) | 511u);
}

TEST(CssSelectorParse, InvalidSelectors) {
  char const* invalid[] = {
      "",           " ",    "a,",   ",a",      "a >",     "> a",   "a > > b", "#1x", ".",      ".1",
      "[",          "[=x]", "[a=]", "[a=b c]", "[a=b x]", "a|b",   ":",       "::",  ":not()", ":nth-child(foo)",
      "div.a div#", "a..b", "*div", "a{",      "{}",      "a ! b",
  };
  for (char const* s : invalid) {
    SelectorList list;
    EXPECT_FALSE(parse_selector_list(s, list)) << s;
  }
}

TEST(CssSelectorParse, PseudoElementsAndUnknownPseudoClassesParseButNeverMatch) {
  char const* never[] = {"p::before",  "p:after",        "a:unknown-thing",
                         "a:lang(en)", ":not(p::after)", "li:nth-child(2 of .x)"};
  for (char const* s : never) {
    SelectorList list;
    ASSERT_TRUE(parse_selector_list(s, list)) << s;
    EXPECT_TRUE(list.selectors[0].never_matches) << s;
  }
  SelectorList ok;
  ASSERT_TRUE(parse_selector_list("a:hover, b:focus", ok));
  EXPECT_FALSE(ok.selectors[0].never_matches);
}

TEST(CssSelectorParse, AttributeForms) {
  SelectorList list;
  ASSERT_TRUE(parse_selector_list("[HREF ^= 'http' i][lang|=en][data-x][a~=b][c$=d][e*=\"f\" s]", list));
  auto const& s = list.selectors[0].compounds[0].simples;
  ASSERT_EQ(s.size(), 6u);
  EXPECT_EQ(s[0].name, "href");
  EXPECT_EQ(s[0].op, AttrOp::Prefix);
  EXPECT_TRUE(s[0].case_insensitive);
  EXPECT_EQ(s[0].value, "http");
  EXPECT_EQ(s[1].op, AttrOp::DashMatch);
  EXPECT_EQ(s[2].op, AttrOp::Exists);
  EXPECT_EQ(s[3].op, AttrOp::Includes);
  EXPECT_EQ(s[4].op, AttrOp::Suffix);
  EXPECT_EQ(s[5].op, AttrOp::Substring);
  EXPECT_FALSE(s[5].case_insensitive);
}

TEST(CssSelectorParse, CombinatorsAndNesting) {
  SelectorList list;
  ASSERT_TRUE(parse_selector_list("a b>c + d~e", list));
  auto const& c = list.selectors[0].compounds;
  ASSERT_EQ(c.size(), 5u);
  EXPECT_EQ(c[0].combinator, Combinator::None);
  EXPECT_EQ(c[1].combinator, Combinator::Descendant);
  EXPECT_EQ(c[2].combinator, Combinator::Child);
  EXPECT_EQ(c[3].combinator, Combinator::NextSibling);
  EXPECT_EQ(c[4].combinator, Combinator::SubsequentSibling);
}

TEST(CssSelectorParse, HostileNestingIsRejectedWithoutExhaustingTheStack) {
  std::string deep;
  for (int i = 0; i < 10000; ++i) deep += ":not(:is(";
  deep += "a";
  for (int i = 0; i < 10000; ++i) deep += "))";
  SelectorList list;
  EXPECT_FALSE(parse_selector_list(deep, list));
  std::string shallow;
  for (int i = 0; i < 8; ++i) shallow += ":not(:is(";
  shallow += "a";
  for (int i = 0; i < 8; ++i) shallow += "))";
  EXPECT_TRUE(parse_selector_list(shallow, list));
  std::string wide;
  for (int i = 0; i < 5000; ++i) wide += "a ";
  SelectorList w;
  EXPECT_FALSE(parse_selector_list(wide, w));
}

}  // namespace
}  // namespace quorvex::css

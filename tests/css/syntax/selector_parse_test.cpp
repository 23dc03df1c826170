// Selector parsing: validity and specificity.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "css/selector.hpp"

namespace quorvex::css {
namespace {

// Feeds selector text to parse_selector_list and checks the result, which tests false when the
// whole list is rejected. An accepted result owns a list of selectors, each split into compounds
// and those into simples, and the tests index down that tree. ASSERT guards the steps that later
// lines dereference or index, while EXPECT lets independent checks go on after a failure. The
// tests share no state, and the table-driven loops stream the selector text so that a failure
// names its row.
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
      {":is(p, :unknown, #x)", 1, 0, 0},       // dropped branches do not count
      {":has(> .a, #b)", 1, 0, 0},             // like :is()
      {"li:nth-child(2 of #x, .y)", 1, 1, 1},  // the pseudo-class plus its most specific argument
      {"::before", 0, 0, 1},
      {"*|p", 0, 0, 1},
  };
  for (SpecCase const& c : cases) {
    auto parsed = parse_selector_list(c.selector);
    ASSERT_TRUE(parsed) << c.selector;
    ASSERT_EQ(parsed->list.selectors.size(), 1u) << c.selector;
    // Both sides are one packed integer with types in the low 9 bits, classes from bit 9 and ids
    // from bit 18. For "ul#nav > li.item:first-child" that is (1 << 18) | (2 << 9) | 2 = 263170.
    EXPECT_EQ(parsed->list.selectors[0].specificity, pack_specificity(c.ids, c.classes, c.types)) << c.selector;
  }
}

TEST(CssSelectorParse, CountsSaturateAt511) {
  std::string many;
  for (int i = 0; i < 600; ++i) many += ".c";
  auto parsed = parse_selector_list(many);
  ASSERT_TRUE(parsed);
  // Without the clamp, 600 << 9 would run past the 9-bit class field: 600 is 512 + 88, so it would
  // read as one id and 88 classes, and outrank real id selectors.
  EXPECT_EQ(parsed->list.selectors[0].specificity, 511u << 9);
  EXPECT_EQ(pack_specificity(1000, 0, 1000), (511u << 18) | 511u);
}

TEST(CssSelectorParse, InvalidSelectors) {
  char const* invalid[] = {
      "",
      " ",
      "a,",
      ",a",
      "a >",
      "> a",
      "a > > b",
      "#1x",
      ".",
      ".1",
      "[",
      "[=x]",
      "[a=]",
      "[a=b c]",
      "[a=b x]",
      "a|b",
      ":",
      "::",
      ":not()",
      ":nth-child(foo)",
      "div.a div#",
      "a..b",
      "*div",
      "a{",
      "{}",
      "a ! b",
      // Unknown pseudo-classes and pseudo-elements invalidate the whole list, as in browsers.
      "p, a:unknown-thing",
      "p::bogus",
      ":not(p::after)",
      ":has()",
      ":has(:has(p))",
      "li:nth-child(2 of p::before)",
      "p::before span",
  };
  // Nothing is dereferenced here, so EXPECT can run through the whole table and report every
  // string that was wrongly accepted.
  for (char const* s : invalid) EXPECT_FALSE(parse_selector_list(s)) << s;
}

TEST(CssSelectorParse, PseudoElementsParseButNeverMatch) {
  for (char const* text : {"p::before", "p:after", "p::-webkit-scrollbar", "p::-webkit-scrollbar:hover"}) {
    auto parsed = parse_selector_list(text);
    ASSERT_TRUE(parsed) << text;
    EXPECT_TRUE(parsed->list.selectors[0].never_matches) << text;
  }
  // The ::before branch is dropped inside :is(), which leaves p, so the third selector can still
  // match and must not carry the flag.
  auto ok = parse_selector_list("a:hover, b:focus, :is(p, ::before)");
  ASSERT_TRUE(ok);
  for (ComplexSelector const& sel : ok->list.selectors) EXPECT_FALSE(sel.never_matches);
}

TEST(CssSelectorParse, ForgivingArgumentsDropInvalidBranches) {
  auto parsed = parse_selector_list(":is(p, :foo, ::before, 1x, .a):where(), :where(:bogus)");
  ASSERT_TRUE(parsed);
  ASSERT_EQ(parsed->list.selectors.size(), 2u);
  SimpleSelector const& is = parsed->list.selectors[0].compounds[0].simples[0];
  ASSERT_NE(is.list, nullptr);
  EXPECT_EQ(is.list->selectors.size(), 2u);  // p and .a
  // simples[1] is the :where() with no arguments. It still has a list object, just an empty one,
  // unlike :not() and :has(), which are rejected when empty.
  EXPECT_TRUE(parsed->list.selectors[0].compounds[0].simples[1].list->selectors.empty());
}

TEST(CssSelectorParse, ReferencedAttributesIncludeNestedArguments) {
  auto parsed = parse_selector_list("a[HREF]:not([data-x], .c) > p:is(#i, [Type=a i]), :has(> [lang]), [href]");
  ASSERT_TRUE(parsed);
  // Names come out lowercased, once each, in order of first appearance: HREF and the later [href]
  // give one entry, .c gives "class" and #i gives "id".
  EXPECT_EQ(referenced_attributes(parsed->list),
            (std::vector<std::string_view>{"href", "data-x", "class", "id", "type", "lang"}));
}

TEST(CssSelectorParse, AttributeForms) {
  auto parsed = parse_selector_list("[HREF ^= 'http' i][lang|=en][data-x][a~=b][c$=d][e*=\"f\"]");
  ASSERT_TRUE(parsed);
  auto const& s = parsed->list.selectors[0].compounds[0].simples;
  ASSERT_EQ(s.size(), 6u);
  EXPECT_EQ(s[0].name, "HREF");
  EXPECT_EQ(s[0].lower_name, "href");
  EXPECT_EQ(s[0].op, AttrOp::Prefix);
  EXPECT_TRUE(s[0].case_insensitive);
  EXPECT_EQ(s[0].value, "http");
  EXPECT_EQ(s[1].op, AttrOp::DashMatch);
  EXPECT_EQ(s[2].op, AttrOp::Exists);
  EXPECT_EQ(s[3].op, AttrOp::Includes);
  EXPECT_EQ(s[4].op, AttrOp::Suffix);
  EXPECT_EQ(s[5].op, AttrOp::Substring);
  EXPECT_FALSE(s[5].case_insensitive);
  EXPECT_FALSE(parse_selector_list("[e=f s]"));  // Chromium has no `s` flag
  EXPECT_TRUE(s[1].html_case_insensitive);       // lang values compare case-insensitively in HTML
  EXPECT_FALSE(s[2].html_case_insensitive);
}

TEST(CssSelectorParse, CombinatorsAndNesting) {
  auto parsed = parse_selector_list("a b>c + d~e");
  ASSERT_TRUE(parsed);
  // A combinator is stored on the compound to its right, so the first compound has None. The
  // spaces around + belong to that combinator and add no Descendant step.
  auto const& c = parsed->list.selectors[0].compounds;
  ASSERT_EQ(c.size(), 5u);
  EXPECT_EQ(c[0].combinator, Combinator::None);
  EXPECT_EQ(c[1].combinator, Combinator::Descendant);
  EXPECT_EQ(c[2].combinator, Combinator::Child);
  EXPECT_EQ(c[3].combinator, Combinator::NextSibling);
  EXPECT_EQ(c[4].combinator, Combinator::SubsequentSibling);
}

TEST(CssSelectorParse, HostileNestingIsRejectedWithoutExhaustingTheStack) {
  std::string deep;
  // Each round opens two levels, so this nests 20000 deep. The parentheses balance, which leaves
  // depth as the reason to refuse it; the 16 levels built below must still parse.
  for (int i = 0; i < 10000; ++i) deep += ":not(:is(";
  deep += "a";
  for (int i = 0; i < 10000; ++i) deep += "))";
  EXPECT_FALSE(parse_selector_list(deep));
  std::string shallow;
  for (int i = 0; i < 8; ++i) shallow += ":not(:is(";
  shallow += "a";
  for (int i = 0; i < 8; ++i) shallow += "))";
  EXPECT_TRUE(parse_selector_list(shallow));
  std::string wide;
  // No nesting here: 5000 compounds in one descendant chain, so length has to be bounded
  // separately from depth.
  for (int i = 0; i < 5000; ++i) wide += "a ";
  EXPECT_FALSE(parse_selector_list(wide));
}

}  // namespace
}  // namespace quorvex::css

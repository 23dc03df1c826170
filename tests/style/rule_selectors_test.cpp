// Which parsed selectors the engine's own rules take (pseudo-class rules, rule fills, generated
// content), what they carry, and the specificity of a rule fill.
#include <gtest/gtest.h>

#include "framework/style/rule_selectors.hpp"
#include "framework/style/style_store.hpp"

namespace quorvex::detail {
namespace {

// "-" when the use does not take the selector, else its state bit and, for generated content,
// "before" or "after".
std::string taken(std::string_view text, RuleUse use) {
  auto parsed = css::parse_selector_list(text);
  if (!parsed) return "invalid";
  TakenSelector out;
  if (!take_selector(parsed->list.selectors[0], use, out)) return "-";
  std::string r = std::to_string(out.state);
  if (use == RuleUse::GeneratedContent) r += out.after ? " after" : " before";
  return r;
}

TEST(TakeSelector, ShapesPerUse) {
  struct Case {
    std::string_view selector;
    std::string_view pseudo_rule, fill, generated;
  } const cases[] = {
      {"a:hover", "1", "1", "-"},
      {"nav > a.item:focus", "4", "4", "-"},
      {"  ul   li  ", "-", "0", "-"},
      {"ul>li>a", "-", "0", "-"},
      {"div .x #y", "-", "0", "-"},
      {".btn.primary:active", "2", "2", "-"},
      {"Div.Box#Main", "-", "0", "-"},
      {"li:hover > a", "1", "-", "-"},  // a fill's state must sit on its subject
      {"[data-kind='tab']:hover", "1", "-", "-"},
      {"[data-x] p", "-", "0", "-"},  // attribute tests on a fill's subject never match: not taken
      {"*", "-", "-", "-"},
      {"*:hover", "-", "-", "-"},
      {"a + b", "-", "-", "-"},
      {"a ~ b:hover", "-", "-", "-"},
      {"a:hover:focus", "-", "-", "-"},
      {":hover", "-", "-", "-"},
      {"a :hover", "-", "-", "-"},
      {"a:first-child:hover", "-", "-", "-"},
      {"a:not(.b):hover", "-", "-", "-"},
      {"a:focus-within", "-", "-", "-"},
      {"[data-x~=y]:hover", "-", "-", "-"},
      {"[data-x=y i]:hover", "-", "-", "-"},
      {"a::before", "-", "-", "0 before"},
      {".btn:after", "-", "-", "0 after"},
      {"li + li::before", "-", "-", "0 before"},
      {"li + ul li::BEFORE", "-", "-", "0 before"},
      {"ul li + li::before", "-", "-", "-"},
      {"a:hover::after", "-", "-", "-"},
      {"::before", "-", "-", "-"},
      {"*::before", "-", "-", "0 before"},
      {"* > a::after", "-", "-", "0 after"},
      {"a::marker", "-", "-", "-"},
      {"[data-open] > span::before", "-", "-", "0 before"},
  };
  for (Case const& c : cases) {
    EXPECT_EQ(taken(c.selector, RuleUse::PseudoClassRule), c.pseudo_rule) << c.selector;
    EXPECT_EQ(taken(c.selector, RuleUse::RuleFill), c.fill) << c.selector;
    EXPECT_EQ(taken(c.selector, RuleUse::GeneratedContent), c.generated) << c.selector;
  }
}

TEST(TakeSelector, FillSpecificityLeavesTheStateOut) {
  auto spec = [](std::string_view text) {
    auto parsed = css::parse_selector_list(text);
    TakenSelector t;
    EXPECT_TRUE(parsed && take_selector(parsed->list.selectors[0], RuleUse::RuleFill, t)) << text;
    return parsed ? fill_specificity(parsed->list.selectors[0], t) : 0;
  };
  EXPECT_EQ(spec("a"), 1u);
  EXPECT_EQ(spec(".b:hover"), 1u << 9);
  EXPECT_EQ(spec("ul li a.x[data-y] #z"), (1u << 18) | (2u << 9) | 3u);
  std::string many;
  for (int i = 0; i < 600; ++i) many += ".c";
  EXPECT_EQ(spec(many), 511u << 9);  // capped
}

}  // namespace
}  // namespace quorvex::detail

// Pseudo-class rules: which selectors of a parsed sheet become rules and how they read, and the
// overlay by state bits (order, ancestors carrying the state, selected elements).
#include <gtest/gtest.h>

#include "fake_blocks.hpp"
#include "framework/style/pseudo_rules.hpp"

namespace quorvex::detail {
namespace {

using testing::FakeDocument;

std::vector<PseudoRule> rules_of(std::string_view css) {
  std::vector<PseudoRule> rules;
  collect_pseudo_rules(css::Stylesheet::parse(css), rules);
  return rules;
}

std::string names(CompoundSelector const& c) {
  std::string out;
  for (SimpleSelector const& s : c.simple)
    out += std::to_string(s.kind) + s.name + (s.has_value ? "=" + s.value : "") + " ";
  return out;
}

TEST(CollectPseudoRules, TakesOnlySelectorsTheModelCanHold) {
  struct Case {
    std::string_view selector;
    size_t rules;
  } const cases[] = {
      {"ul li:hover, .x:active", 2},
      {"a:focus", 1},
      {"li:hover > a", 1},
      {"[data-kind=tab]:hover", 1},
      {"[data-open]:active", 1},
      {".a:hover + .b", 0},
      {".a:hover ~ .b", 0},
      {"*:hover", 0},
      {"a:hover::before", 0},
      {"a:not(.b):hover", 0},
      {"a:hover:focus", 0},
      {"a:first-child:hover", 0},
      {"[data-x~=y]:hover", 0},
      {"[data-x=y i]:hover", 0},
      {":hover", 0},
      {"a", 0},
      {"a:focus-within", 0},
  };
  for (Case const& c : cases) {
    std::string css = std::string(c.selector) + " { color: red }";
    EXPECT_EQ(rules_of(css).size(), c.rules) << c.selector;
  }
}

TEST(CollectPseudoRules, ReadsSubjectAncestorsAndTheStateCompound) {
  auto rules = rules_of("UL li:hover, .x:active { color: red } li:hover > a.y { color: blue }");
  ASSERT_EQ(rules.size(), 3u);
  EXPECT_EQ(rules[0].kind, PseudoRule::Pseudo::Hover);
  EXPECT_EQ(names(rules[0].subject), "0li ");
  ASSERT_EQ(rules[0].ancestors.size(), 1u);
  EXPECT_EQ(names(rules[0].ancestors[0]), "0ul ");  // type names lower-cased like HTML tags
  EXPECT_FALSE(rules[0].ancestors[0].child);
  EXPECT_TRUE(rules[0].state_on_subject);
  EXPECT_EQ(rules[1].kind, PseudoRule::Pseudo::Active);
  EXPECT_TRUE(rules[1].ancestors.empty());
  EXPECT_EQ(rules[0].declarations, rules[1].declarations);  // one list per style rule
  EXPECT_EQ(names(rules[2].state_compound), "0li ");
  EXPECT_FALSE(rules[2].state_on_subject);
  EXPECT_TRUE(rules[2].ancestors[0].child);
  EXPECT_EQ(names(rules[2].subject), "0a 1y ");
  ASSERT_EQ(rules[2].declarations->size(), 1u);
  EXPECT_EQ((*rules[2].declarations)[0].raw, "blue");
}

TEST(CollectPseudoRules, KeepsTheSheetAliveAndIgnoresNullSheets) {
  std::vector<PseudoRule> rules;
  collect_pseudo_rules(nullptr, rules);
  EXPECT_TRUE(rules.empty());
  collect_pseudo_rules(css::Stylesheet::parse("a:hover{color:red}"), rules);  // the only owner is the rule
  ASSERT_EQ(rules.size(), 1u);
  EXPECT_EQ((*rules[0].declarations)[0].raw, "red");
}

TEST(PseudoStateBit, MapsTheThreeKinds) {
  EXPECT_EQ(pseudo_state_bit(PseudoRule::Pseudo::Hover), kStateHover);
  EXPECT_EQ(pseudo_state_bit(PseudoRule::Pseudo::Active), kStateActive);
  EXPECT_EQ(pseudo_state_bit(PseudoRule::Pseudo::Focus), kStateFocus);
  EXPECT_EQ(pseudo_state_bit(PseudoRule::Pseudo(9)), 0);
}

// Records the colour text of every list applied, in order.
struct RecordingApplier {
  std::vector<std::string> applied;
  void operator()(css::Declarations const& list, ResolvedStyle&) {
    for (css::Declaration const& d : list) applied.emplace_back(d.raw);
  }
};

struct Menu : FakeDocument {
  int32_t nav, item, label;
  explicit Menu(AttributeList item_attrs = {}) {
    nav = add(-1, "nav", "", {"menu"});
    item = add(nav, "li", "", {"item"}, std::move(item_attrs));
    label = add(item, "span", "", {"label"});
  }
  std::vector<std::string> overlay(std::vector<PseudoRule> const& rules, int32_t index) const {
    RecordingApplier recorder;
    ResolvedStyle style;
    apply_pseudo_overlay(rules, tree(), index, style, recorder);
    return recorder.applied;
  }
};

TEST(PseudoOverlay, AppliesMatchingRulesByStateInSheetOrder) {
  auto rules = rules_of(
      "li.item:hover { color: a } li:hover { color: b } .menu li:active { color: c } "
      "nav > li:focus { color: d } li:hover span { color: e }");
  ASSERT_EQ(rules.size(), 5u);
  Menu menu;
  EXPECT_TRUE(menu.overlay(rules, menu.item).empty());
  menu.set_state(menu.item, kStateHover);
  // The later, less specific rule still wins: it is applied last.
  EXPECT_EQ(menu.overlay(rules, menu.item), (std::vector<std::string>{"a", "b"}));
  menu.set_state(menu.item, kStateHover | kStateActive | kStateFocus);
  EXPECT_EQ(menu.overlay(rules, menu.item), (std::vector<std::string>{"a", "b", "c", "d"}));
  EXPECT_EQ(menu.overlay(rules, menu.label), (std::vector<std::string>{"e"}));
  EXPECT_TRUE(menu.overlay(rules, -1).empty());
}

TEST(PseudoOverlay, StateOnAnAncestorCompound) {
  auto rules = rules_of("li:hover > span { color: x } nav:active span { color: y }");
  Menu menu;
  EXPECT_TRUE(menu.overlay(rules, menu.label).empty());
  menu.set_state(menu.item, kStateHover);
  EXPECT_EQ(menu.overlay(rules, menu.label), (std::vector<std::string>{"x"}));
  menu.set_state(menu.nav, kStateActive);
  EXPECT_EQ(menu.overlay(rules, menu.label), (std::vector<std::string>{"x", "y"}));
  menu.set_state(menu.label, kStateActive);  // the state of the subject does not stand in for nav's
  menu.set_state(menu.nav, 0);
  EXPECT_EQ(menu.overlay(rules, menu.label), (std::vector<std::string>{"x"}));
}

TEST(PseudoOverlay, SelectedElementsSkipHoverOnly) {
  auto rules = rules_of("li:hover { color: h } li:active { color: a } li:focus { color: f }");
  for (auto [name, value, selected] : {std::tuple{"aria-selected", "true", true},
                                       {"aria-checked", "true", true},
                                       {"aria-selected", "True", false},
                                       {"aria-pressed", "true", false}}) {
    Menu menu(AttributeList{{name, value}});
    menu.set_state(menu.item, kStateHover | kStateActive | kStateFocus);
    std::vector<std::string> expected =
        selected ? std::vector<std::string>{"a", "f"} : std::vector<std::string>{"h", "a", "f"};
    EXPECT_EQ(menu.overlay(rules, menu.item), expected) << name << "=" << value;
  }
}

TEST(PseudoOverlay, AttributeTestsSeeTheElementsAttributes) {
  auto rules = rules_of("[data-kind=tab]:hover { color: t } li[hidden]:hover { color: h }");
  Menu menu(AttributeList{{"data-kind", "tab"}});
  menu.set_state(menu.item, kStateHover);
  EXPECT_EQ(menu.overlay(rules, menu.item), (std::vector<std::string>{"t"}));
}

TEST(PseudoOverlay, AnEmptyApplierAppliesNothing) {
  auto rules = rules_of("li:hover { color: h }");
  Menu menu;
  menu.set_state(menu.item, kStateHover);
  ResolvedStyle style;
  apply_pseudo_overlay(rules, menu.tree(), menu.item, style, DeclarationApplier{});
  EXPECT_EQ(style.animated.color, ResolvedStyle{}.animated.color);
}

}  // namespace
}  // namespace quorvex::detail

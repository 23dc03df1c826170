// Pseudo-class rules: which selectors of a parsed sheet become rules and how they read, and the
// overlay by interaction state (order, ancestors carrying the state, selected elements).
#include <gtest/gtest.h>

#include <stdexcept>

#include "element_states.hpp"
#include "framework/style/pseudo_rules.hpp"
#include "framework/style/style_store.hpp"

namespace quorvex::detail {
namespace {

using testing::StatefulPage;

// Turns CSS text into pseudo-class rules and applies them to elements of a small page whose
// interaction state is set by hand. The collection tests look at the rules themselves; the overlay
// tests build a page, set state bits and then run the overlay, which needs the state in place
// first. Colours such as "a" or "x" serve as markers: the recorded list shows which rules matched
// and in what order.
std::vector<PseudoRule> rules_of(std::string_view css) {
  std::vector<PseudoRule> rules;
  collect_pseudo_rules(css::Stylesheet::parse(css), rules);
  return rules;
}

// Accepted rows use descendant or child combinators, one of hover, active or focus, and tag, class
// or plain attribute tests. Sibling combinators, pseudo-elements, a second pseudo-class, the ~=
// operator and the i flag yield no rule, nor does a state with no tag, class or attribute beside
// it.
TEST(CollectPseudoRules, TakesOnlySelectorsTheModelCanHold) {
  struct Case {
    std::string_view selector;
    // Each selector of a comma list counts by itself, so "ul li:hover, .x:active" gives 2 from one
    // style rule.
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

TEST(CollectPseudoRules, ReadsKindSelectorAndDeclarations) {
  auto rules = rules_of("UL li:hover, .x:active { color: red } li:hover > a.y { color: blue }");
  ASSERT_EQ(rules.size(), 3u);
  EXPECT_EQ(rules[0].kind, PseudoRule::Pseudo::Hover);
  EXPECT_EQ(rules[0].selector->compounds.size(), 2u);
  EXPECT_EQ(rules[1].kind, PseudoRule::Pseudo::Active);
  EXPECT_EQ(rules[0].declarations, rules[1].declarations);  // one list per style rule
  // The state sits on the li ancestor here, not on the subject a.y, and still decides the rule's
  // kind.
  EXPECT_EQ(rules[2].kind, PseudoRule::Pseudo::Hover);
  ASSERT_EQ(rules[2].declarations->size(), 1u);
  EXPECT_EQ((*rules[2].declarations)[0].raw, "blue");
}

TEST(CollectPseudoRules, KeepsTheSheetAliveAndIgnoresNullSheets) {
  std::vector<PseudoRule> rules;
  collect_pseudo_rules(nullptr, rules);
  EXPECT_TRUE(rules.empty());
  collect_pseudo_rules(css::Stylesheet::parse("a:hover{color:red}"), rules);  // the only owner is the rule
  ASSERT_EQ(rules.size(), 1u);
  // The sheet handle passed above was a temporary, so this read depends on the rule keeping the
  // parsed data alive.
  EXPECT_EQ((*rules[0].declarations)[0].raw, "red");
  EXPECT_EQ(rules[0].selector->compounds.size(), 1u);
}

TEST(PseudoStateBit, MapsTheThreeKinds) {
  EXPECT_EQ(pseudo_state_bit(PseudoRule::Pseudo::Hover), kStateHover);
  EXPECT_EQ(pseudo_state_bit(PseudoRule::Pseudo::Active), kStateActive);
  EXPECT_EQ(pseudo_state_bit(PseudoRule::Pseudo::Focus), kStateFocus);
  // A value outside the three kinds maps to 0, which holds no state bit.
  EXPECT_EQ(pseudo_state_bit(PseudoRule::Pseudo(9)), 0);
}

// Records the colour text of every list applied, in order.
struct RecordingApplier {
  std::vector<std::string> applied;
  // Leaves the style untouched and copies each text into its own string, so the outcome is seen
  // only through the list.
  void operator()(css::Declarations const& list, ResolvedStyle&) {
    for (css::Declaration const& d : list) applied.emplace_back(d.raw);
  }
};

// Page of three nested elements, nav.menu > li.item > span.label. The extra attributes go into the
// li tag. The base class is constructed first, so the page exists by the time the references are
// looked up by id.
struct Menu : StatefulPage {
  dom::Element &nav, &item, &label;
  explicit Menu(std::string_view item_attrs = "")
      : StatefulPage("<nav id=nav class=menu><li id=item class=item " + std::string(item_attrs) +
                     "><span id=label class=label>x</span></li></nav>"),
        nav(by_id("nav")),
        item(by_id("item")),
        label(by_id("label")) {}
  // A new recorder for each call keeps the markers of earlier overlays out of the result.
  std::vector<std::string> overlay(std::vector<PseudoRule> const& rules, dom::Element const& e) const {
    RecordingApplier recorder;
    ResolvedStyle style;
    apply_pseudo_overlay(rules, e, style, recorder);
    return recorder.applied;
  }
};

TEST(PseudoOverlay, AppliesMatchingRulesByStateInSheetOrder) {
  auto rules = rules_of(
      "li.item:hover { color: a } li:hover { color: b } .menu li:active { color: c } "
      "nav > li:focus { color: d } li:hover span { color: e }");
  // Collection does not depend on the page or its state: all five rules are present before an
  // element exists.
  ASSERT_EQ(rules.size(), 5u);
  Menu menu;
  EXPECT_TRUE(menu.overlay(rules, menu.item).empty());
  menu.set_state(menu.item, kStateHover);
  // The later, less specific rule still wins: it is applied last.
  EXPECT_EQ(menu.overlay(rules, menu.item), (std::vector<std::string>{"a", "b"}));
  menu.set_state(menu.item, kStateHover | kStateActive | kStateFocus);
  EXPECT_EQ(menu.overlay(rules, menu.item), (std::vector<std::string>{"a", "b", "c", "d"}));
  // The hovered li satisfies the ancestor part of the last rule, whose subject is the span. The
  // other four rules have li as subject and so do not reach the label.
  EXPECT_EQ(menu.overlay(rules, menu.label), (std::vector<std::string>{"e"}));
}

TEST(PseudoOverlay, StateOnAnAncestorCompound) {
  auto rules = rules_of("li:hover > span { color: x } nav:active span { color: y }");
  Menu menu;
  EXPECT_TRUE(menu.overlay(rules, menu.label).empty());
  menu.set_state(menu.item, kStateHover);
  EXPECT_EQ(menu.overlay(rules, menu.label), (std::vector<std::string>{"x"}));
  menu.set_state(menu.nav, kStateActive);
  // Both ancestors now carry the state their rule asks for: the direct parent li for x, and nav,
  // two levels up, for y.
  EXPECT_EQ(menu.overlay(rules, menu.label), (std::vector<std::string>{"x", "y"}));
  menu.set_state(menu.label, kStateActive);  // the state of the subject does not stand in for nav's
  menu.set_state(menu.nav, 0);
  EXPECT_EQ(menu.overlay(rules, menu.label), (std::vector<std::string>{"x"}));
}

// An element marked aria-selected=true or aria-checked=true loses its hover rules but keeps active
// and focus. The value must be exactly "true" in lower case, and aria-pressed has no such effect.
TEST(PseudoOverlay, SelectedElementsSkipHoverOnly) {
  auto rules = rules_of("li:hover { color: h } li:active { color: a } li:focus { color: f }");
  for (auto [attr, selected] : {std::pair{"aria-selected=true", true},
                                {"aria-checked=true", true},
                                {"aria-selected=True", false},
                                {"aria-pressed=true", false}}) {
    Menu menu(attr);
    menu.set_state(menu.item, kStateHover | kStateActive | kStateFocus);
    std::vector<std::string> expected =
        selected ? std::vector<std::string>{"a", "f"} : std::vector<std::string>{"h", "a", "f"};
    EXPECT_EQ(menu.overlay(rules, menu.item), expected) << attr;
  }
}

TEST(PseudoOverlay, AttributeTestsSeeTheElementsAttributes) {
  auto rules = rules_of("[data-kind=tab]:hover { color: t } li[hidden]:hover { color: h }");
  Menu menu("data-kind=tab");
  menu.set_state(menu.item, kStateHover);
  // The item is hovered for both rules, but it lacks the hidden attribute, so the second one drops
  // out.
  EXPECT_EQ(menu.overlay(rules, menu.item), (std::vector<std::string>{"t"}));
}

// The hover rule matches, so the call must get through a default-built applier and leave the
// colour at its default.
TEST(PseudoOverlay, AnEmptyApplierAppliesNothing) {
  auto rules = rules_of("li:hover { color: h }");
  Menu menu;
  menu.set_state(menu.item, kStateHover);
  ResolvedStyle style;
  apply_pseudo_overlay(rules, menu.item, style, DeclarationApplier{});
  EXPECT_EQ(style.animated.color, ResolvedStyle{}.animated.color);
}

}  // namespace
}  // namespace quorvex::detail

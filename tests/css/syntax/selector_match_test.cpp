// Selector matching beyond the Chromium table (selector_table_test.cpp): specificity of the
// best matching selector, depth, interaction states from the document's reader, the elements
// pseudo-elements belong to, and compounds matched whatever one attribute holds.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "css/cascade.hpp"
#include "css/selector.hpp"
#include "dom/dom.hpp"

namespace quorvex::css {
namespace {

// The n-th element (0-based, document order) with that local name.
dom::Element* nth(dom::Document& doc, std::string_view tag, int n = 0) {
  for (dom::Node* node = &doc; node; node = node->next_in_tree(nullptr))
    if (dom::Element* e = node->as_element(); e && e->local_name() == tag && n-- == 0) return e;
  return nullptr;
}

class SelectorMatch : public ::testing::Test {
 protected:
  void SetUp() override {
    doc.reset(dom::Document::create());
    ASSERT_TRUE(doc);
    ASSERT_TRUE(doc->parse(
        "<!doctype html><div id=main class='box big'><p class=first>one</p><p>two</p><ul><li>a</li></ul></div>"));
  }
  dom::DocumentPtr doc;
};

TEST_F(SelectorMatch, SelectorListReportsTheHighestMatchingSpecificity) {
  auto parsed = parse_selector_list("p, .first, #nope, div > p.first");
  ASSERT_TRUE(parsed);
  SelectorList const& list = parsed->list;
  EXPECT_EQ(match_specificity(list, *nth(*doc, "p", 0)), pack_specificity(0, 1, 2));
  EXPECT_EQ(match_specificity(list, *nth(*doc, "p", 1)), pack_specificity(0, 0, 1));
  EXPECT_EQ(match_specificity(list, *nth(*doc, "li", 0)), -1);
}

TEST(SelectorMatchDepth, LongAncestorChainsNeedNoStack) {
  dom::DocumentPtr doc(dom::Document::create());
  ASSERT_TRUE(doc->parse(""));
  // Built from the leaf up, so no insertion has to look through a long ancestor chain.
  int const depth = 200000;
  dom::Element* leaf = doc->create_element("div");
  dom::Element* top = leaf;
  for (int i = 1; i < depth; ++i) {
    dom::Element* e = doc->create_element(i == depth - 1 ? "section" : "div");
    ASSERT_TRUE(e->append_child(top));
    top = e;
  }
  ASSERT_TRUE(doc->body()->append_child(top));
  auto list = parse_selector_list("section div, section > div > div, nav div, body :not(p) div");
  ASSERT_TRUE(list);
  EXPECT_EQ(match_specificity(list->list, *leaf), pack_specificity(0, 0, 3));  // :not(p) counts as p
  auto none = parse_selector_list("nav div, section > div");
  ASSERT_TRUE(none);
  EXPECT_EQ(match_specificity(none->list, *leaf), -1);
}

// States kept beside the DOM, as a document's owner keeps them.
struct States {
  std::map<dom::Element const*, uint8_t> bits;
  static uint8_t read(dom::Element const& e, void* user) {
    auto const& bits = static_cast<States*>(user)->bits;
    auto it = bits.find(&e);
    return it == bits.end() ? 0 : it->second;
  }
};

bool selector_matches(std::string_view text, dom::Element const& e) {
  auto parsed = parse_selector_list(text);
  EXPECT_TRUE(parsed) << text;
  return parsed && matches(parsed->list.selectors[0], e);
}

TEST_F(SelectorMatch, InteractionStatesComeFromTheReader) {
  dom::Element* p = nth(*doc, "p");
  dom::Element* div = nth(*doc, "div");
  // Without a cascade, and with one that has no reader, no element has a state.
  EXPECT_FALSE(selector_matches("p:hover", *p));
  DocumentStyles* styles = DocumentStyles::of(*doc);
  ASSERT_TRUE(styles);
  EXPECT_FALSE(selector_matches("p:hover", *p));
  States states;
  styles->set_element_state_reader(&States::read, &states);
  states.bits[p] = kElementHover;
  states.bits[div] = kElementActive | kElementFocus;
  struct Case {
    char const* selector;
    dom::Element* element;
    bool matches;
  } const cases[] = {
      {"p:hover", p, true},
      {"p:active", p, false},
      {"div:active > p:hover", p, true},
      {"div:focus .first", p, true},
      {"div:hover p", p, false},
      {"p:not(:hover)", p, false},
      {"div:focus-within", div, false},
      {"p:focus-visible", p, false},
      {":is(:active, :hover)", div, true},
  };
  for (Case const& c : cases) EXPECT_EQ(selector_matches(c.selector, *c.element), c.matches) << c.selector;
  // The cascade's own matching never sees the states.
  auto sheet = Stylesheet::parse("p:hover { color: red } p { color: blue }");
  ASSERT_TRUE(styles->attach(sheet));
  auto entries = cascade_entries(*p);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].declaration->raw, "blue");
  styles->set_element_state_reader(nullptr, nullptr);
  EXPECT_FALSE(selector_matches("p:hover", *p));
}

TEST_F(SelectorMatch, PseudoElementsMatchTheirOriginatingElement) {
  dom::Element* first = nth(*doc, "p", 0);
  dom::Element* second = nth(*doc, "p", 1);
  struct Case {
    char const* selector;
    bool first, second;
  } const cases[] = {
      {"p::before", true, true},       {".first:after", true, false}, {"p + p::after", false, true},
      {"div > p::marker", true, true}, {"li::before", false, false},  {"p", false, false},
      {"|p::before", false, false},
  };
  for (Case const& c : cases) {
    auto parsed = parse_selector_list(c.selector);
    ASSERT_TRUE(parsed) << c.selector;
    ComplexSelector const& sel = parsed->list.selectors[0];
    EXPECT_EQ(matches_originating(sel, *first), c.first) << c.selector;
    EXPECT_EQ(matches_originating(sel, *second), c.second) << c.selector;
    EXPECT_EQ(matches(sel, *first), sel.pseudo_element.empty()) << c.selector;
  }
  auto before = parse_selector_list("p::BEFORE");
  ASSERT_TRUE(before);
  EXPECT_EQ(before->list.selectors[0].pseudo_element, "before");
}

TEST_F(SelectorMatch, CompoundsMayMatchWhateverOneAttributeHolds) {
  dom::Element* div = nth(*doc, "div");  // <div id=main class='box big'>
  auto parsed = parse_selector_list("div.box.small[data-k=v]#other::before");
  ASSERT_TRUE(parsed);
  Compound const& c = parsed->list.selectors[0].compounds.back();
  EXPECT_FALSE(compound_may_match(c, *div, ""));
  EXPECT_FALSE(compound_may_match(c, *div, "class"));  // data-k and the id still fail
  ASSERT_TRUE(div->set_attribute("data-k", "v"));
  ASSERT_TRUE(div->set_attribute("id", "other"));
  EXPECT_FALSE(compound_may_match(c, *div, "data-k"));  // .small still fails
  EXPECT_TRUE(compound_may_match(c, *div, "CLASS"));
  ASSERT_TRUE(div->set_attribute("class", "box small"));
  EXPECT_TRUE(compound_may_match(c, *div, ""));
  ASSERT_TRUE(div->set_attribute("data-k", "w"));
  EXPECT_TRUE(compound_may_match(c, *div, "data-K"));
  EXPECT_FALSE(compound_may_match(c, *nth(*doc, "p"), "class"));  // the type fails
}

}  // namespace
}  // namespace quorvex::css

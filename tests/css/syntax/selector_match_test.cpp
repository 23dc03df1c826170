// Selector matching beyond the Chromium table (selector_table_test.cpp): specificity of the
// best matching selector, depth, interaction states from the document's reader, the elements
// pseudo-elements belong to, compounds matched whatever one attribute holds, and combinator
// chains: the same answers as plain backtracking, in bounded time on hostile chains.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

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

// ---- combinator chains ----

// Plain backtracking over every choice: the definition of a match, usable on small trees only.
bool reference_match(ComplexSelector const& sel, size_t k, dom::Element const& e) {
  if (!compound_may_match(sel.compounds[k], e, "")) return false;
  if (k == 0) return true;
  auto const tries = [&](dom::Element const* cand) { return cand && reference_match(sel, k - 1, *cand); };
  switch (sel.compounds[k].combinator) {
    case Combinator::Child: return tries(e.parent_element());
    case Combinator::NextSibling: return tries(e.previous_element_sibling());
    case Combinator::Descendant:
      for (dom::Element const* a = e.parent_element(); a; a = a->parent_element())
        if (tries(a)) return true;
      return false;
    case Combinator::SubsequentSibling:
      for (dom::Element const* s = e.previous_element_sibling(); s; s = s->previous_element_sibling())
        if (tries(s)) return true;
      return false;
    case Combinator::None: return true;
  }
  return false;
}

// Random small trees and selectors mixing all four combinators: the matcher, which cuts its
// search short, must agree with trying every choice.
TEST(SelectorChains, AgreeWithPlainBacktracking) {
  std::mt19937 rng(20261217);
  auto pick = [&](int n) { return int(rng() % uint32_t(n)); };
  char const* const tags[] = {"a", "b"};
  char const* const compounds[] = {"a", "b", ".x", "*", "a.y", "b.x"};
  char const* const combinators[] = {" ", " > ", " + ", " ~ "};
  int compared = 0, matched = 0;
  for (int round = 0; round < 300; ++round) {
    // A tree of up to three levels with up to five children per element.
    std::function<std::string(int)> subtree = [&](int level) {
      std::string out;
      int const n = 1 + pick(5);
      for (int i = 0; i < n; ++i) {
        std::string const tag = tags[pick(2)];
        out += "<" + tag + (pick(2) ? " class=x" : pick(2) ? " class=y" : "") + ">";
        if (level < 2 && pick(2)) out += subtree(level + 1);
        out += "</" + tag + ">";
      }
      return out;
    };
    dom::DocumentPtr doc(dom::Document::create());
    ASSERT_TRUE(doc->parse("<!doctype html><body>" + subtree(0) + "</body>"));
    for (int s = 0; s < 20; ++s) {
      std::string text = compounds[pick(6)];
      int const n = pick(6);
      for (int i = 0; i < n; ++i) text += std::string(combinators[pick(4)]) + compounds[pick(6)];
      auto parsed = parse_selector_list(text);
      ASSERT_TRUE(parsed) << text;
      ComplexSelector const& sel = parsed->list.selectors[0];
      for (dom::Node* node = doc->body(); node; node = node->next_in_tree(doc->body())) {
        dom::Element* e = node->as_element();
        if (!e || e == doc->body()) continue;
        bool const want = reference_match(sel, sel.compounds.size() - 1, *e);
        ASSERT_EQ(matches(sel, *e), want) << text;
        ++compared;
        matched += want;
      }
    }
  }
  // The cases must exercise both answers.
  EXPECT_GT(matched, compared / 20);
  EXPECT_LT(matched, compared - compared / 20);
}

// Chains over long runs of siblings and deep nests. Plain backtracking tries every combination
// of siblings for `~` (30 combinators over 30 siblings: about 2^30 paths); each of these must
// come back quickly, with the right answer.
TEST(SelectorChains, HostileChainsAnswerInBoundedTime) {
  auto repeat = [](std::string const& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
  };
  struct Case {
    std::string selector;
    std::string body;
    bool last_matches;  // whether the last <i> of the body matches
  };
  std::string const siblings60 = repeat("<i></i>", 60);
  // 40 levels, each an element with an empty sibling before it, around 40 siblings.
  std::string const nest = repeat("<i></i><i>", 40) + repeat("<i></i>", 40) + repeat("</i>", 40);
  Case const cases[] = {
      {repeat("i ~ ", 50) + "i", siblings60, true},
      {repeat("i ~ ", 60) + "i", siblings60, false},
      {"b ~ " + repeat("i ~ ", 50) + "i", siblings60, false},
      {repeat("i ~ ", 30) + "b ~ i", siblings60, false},
      {repeat("i + i ~ ", 25) + "i", siblings60, true},
      {repeat("i ~ i + ", 29) + "i", siblings60, true},
      {repeat("i ~ i + ", 30) + "i", siblings60, false},
      {"body > " + repeat("i ~ ", 50) + "i", siblings60, true},
      {"p > " + repeat("i ~ ", 50) + "i", siblings60, false},
      {repeat("i > i ~ ", 40) + "i", nest, true},
      {repeat("i ~ i > ", 40) + "i", nest, true},
      {repeat("i ~ i > ", 41) + "i", nest, false},
      {repeat("i + i > ", 30) + "i", nest, true},
      {repeat("i i ~ ", 20) + "i", nest, true},
      {repeat("i ~ i ", 45) + "i", nest, false},
      {"b " + repeat("i ~ ", 39) + "i", nest, false},
  };
  for (Case const& c : cases) {
    dom::DocumentPtr doc(dom::Document::create());
    ASSERT_TRUE(doc->parse("<!doctype html><body>" + c.body + "</body>"));
    dom::Element* last = nullptr;
    for (dom::Node* n = doc->body(); n; n = n->next_in_tree(nullptr))
      if (dom::Element* e = n->as_element(); e && e->local_name() == "i") last = e;
    ASSERT_TRUE(last);
    auto parsed = parse_selector_list(c.selector);
    ASSERT_TRUE(parsed) << c.selector;
    EXPECT_EQ(matches(parsed->list.selectors[0], *last), c.last_matches) << c.selector;
  }
}

}  // namespace
}  // namespace quorvex::css

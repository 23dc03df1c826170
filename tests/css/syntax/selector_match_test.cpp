// Selector matching beyond the Chromium table (selector_table_test.cpp): specificity of the
// best matching selector, depth, interaction states from the document's reader, the elements
// pseudo-elements belong to, compounds matched whatever one attribute holds, and combinator
// chains: the same answers as plain backtracking, in bounded time on hostile chains.
#include <gtest/gtest.h>

#include <algorithm>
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
// Argument lists are matched the same way; a :has() argument at every element of the document,
// related to the anchor as its first combinator says.
bool reference_match(ComplexSelector const& sel, size_t k, dom::Element const& e, dom::Element const* anchor = nullptr);

bool reference_any(SelectorList const& list, dom::Element const& e, dom::Element const* anchor) {
  for (ComplexSelector const& sel : list.selectors)
    if (reference_match(sel, sel.compounds.size() - 1, e, anchor)) return true;
  return false;
}

bool reference_compound(Compound const& c, dom::Element const& e) {
  for (SimpleSelector const& s : c.simples) {
    bool holds = false;
    if (s.kind == SimpleKind::PseudoClass && s.pseudo == PseudoClass::Not) {
      holds = !reference_any(*s.list, e, nullptr);
    } else if (s.kind == SimpleKind::PseudoClass && (s.pseudo == PseudoClass::Is || s.pseudo == PseudoClass::Where)) {
      holds = reference_any(*s.list, e, nullptr);
    } else if (s.kind == SimpleKind::PseudoClass && s.pseudo == PseudoClass::Has) {
      for (dom::Node const* n = e.owner_document(); n && !holds; n = n->next_in_tree(nullptr))
        if (dom::Element const* x = n->as_element()) holds = reference_any(*s.list, *x, &e);
    } else if (s.kind == SimpleKind::PseudoClass && s.list &&
               (s.pseudo == PseudoClass::NthChild || s.pseudo == PseudoClass::NthLastChild)) {
      // `An+B of S`: the position among the siblings that match S, counted afresh.
      bool const from_end = s.pseudo == PseudoClass::NthLastChild;
      if (reference_any(*s.list, e, nullptr)) {
        int64_t index = 1;
        for (dom::Element const* x = from_end ? e.next_element_sibling() : e.previous_element_sibling(); x;
             x = from_end ? x->next_element_sibling() : x->previous_element_sibling())
          index += reference_any(*s.list, *x, nullptr);
        int64_t const diff = index - s.b;
        holds = s.a == 0 ? diff == 0 : diff / s.a >= 0 && diff % s.a == 0;
      }
    } else {
      holds = compound_may_match(Compound{Combinator::None, {&s, 1}}, e, "");
    }
    if (!holds) return false;
  }
  return true;
}

// Whether `e` stands in the relation `c` to `anchor` (its parent, an ancestor, ...).
bool related(Combinator c, dom::Element const* anchor, dom::Element const& e) {
  switch (c) {
    case Combinator::Child: return e.parent_element() == anchor;
    case Combinator::NextSibling: return e.previous_element_sibling() == anchor;
    case Combinator::Descendant:
      for (dom::Element const* a = e.parent_element(); a; a = a->parent_element())
        if (a == anchor) return true;
      return false;
    case Combinator::SubsequentSibling:
      for (dom::Element const* s = e.previous_element_sibling(); s; s = s->previous_element_sibling())
        if (s == anchor) return true;
      return false;
    case Combinator::None: return false;
  }
  return false;
}

bool reference_match(ComplexSelector const& sel, size_t k, dom::Element const& e, dom::Element const* anchor) {
  if (!reference_compound(sel.compounds[k], e)) return false;
  if (k == 0) return !sel.relative || related(sel.compounds[0].combinator, anchor, e);
  auto const tries = [&](dom::Element const* cand) { return cand && reference_match(sel, k - 1, *cand, anchor); };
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

// The rules "--rN" of the element's cascade entries, as flags by N.
std::vector<bool> cascaded_rules(dom::Element const& e, size_t rules) {
  std::vector<bool> seen(rules);
  for (CascadeEntry const& entry : cascade_entries(e)) {
    std::string_view const name = entry.declaration->name;
    if (name.substr(0, 3) == "--r") seen[std::stoul(std::string(name.substr(3)))] = true;
  }
  return seen;
}

// Random small trees and selectors whose compounds hold :not(), :is(), :has() and
// :nth-child(... of S) with combinators inside (one level of arguments within another), over
// rows nested in rows: direct matching, the cascade's
// document-order walk and a pass re-matching the elements in random order, which all keep what
// they found out from one element for the next, must agree with trying every choice.
TEST(SelectorChains, ArgumentsHoldingCombinatorsAgreeWithPlainBacktracking) {
  std::mt19937 rng(20261218);
  auto pick = [&](int n) { return int(rng() % uint32_t(n)); };
  char const* const tags[] = {"a", "b"};
  char const* const bases[] = {"a", "b", ".x", "*", "a.y", "b.x"};
  char const* const combinators[] = {" ", " > ", " + ", " ~ "};
  char const* const leads[] = {"", "> ", "+ ", "~ "};
  char const* const nths[] = {":nth-child(2n of ", ":nth-last-child(odd of ", ":nth-child(-n+3 of ",
                              ":nth-last-child(2 of "};
  // A complex selector of one to three compounds; `depth` arguments deep, inside :has() or not.
  std::function<std::string(int, bool)> complex;
  auto compound = [&](int depth, bool in_has) {
    std::string out = bases[pick(6)];
    if (depth >= 2 || pick(3) == 0) return out;
    switch (pick(in_has ? 3 : 4)) {
      case 0: return out + ":not(" + complex(depth + 1, in_has) + ")";
      case 1: return out + ":is(" + complex(depth + 1, in_has) + ")";
      case 2: return out + nths[pick(4)] + complex(depth + 1, in_has) + ")";
      default: return out + ":has(" + std::string(leads[pick(4)]) + complex(depth + 1, true) + ")";
    }
  };
  complex = [&](int depth, bool in_has) {
    std::string text = compound(depth, in_has);
    int const n = pick(3);
    for (int i = 0; i < n; ++i) text += std::string(combinators[pick(4)]) + compound(depth, in_has);
    return text;
  };
  int compared = 0, matched = 0;
  for (int round = 0; round < 150; ++round) {
    // A tree of about 60 elements with runs of up to 14 siblings and chains up to 12 deep, so
    // that searches grow long enough for what matching remembers to come into play.
    int budget = 60;
    std::function<std::string(int)> subtree = [&](int level) {
      std::string out;
      int const n = pick(4) == 0 ? 9 + pick(6) : 1 + pick(2);
      for (int i = 0; i < n && budget > 0; ++i, --budget) {
        std::string const tag = tags[pick(2)];
        out += "<" + tag + (pick(2) ? " class=x" : pick(2) ? " class=y" : "") + ">";
        if (level < 12 && pick(2)) out += subtree(level + 1);
        out += "</" + tag + ">";
      }
      return out;
    };
    dom::DocumentPtr doc(dom::Document::create());
    ASSERT_TRUE(doc->parse("<!doctype html><body>" + subtree(0) + "</body>"));
    std::vector<std::string> texts;
    std::string css;
    for (int s = 0; s < 16; ++s) {
      texts.push_back(complex(0, false));
      css += texts.back() + " { --r" + std::to_string(s) + ": 1 }\n";
    }
    std::vector<dom::Element*> elements;
    std::vector<std::vector<bool>> want;
    for (dom::Node* node = doc->body(); node; node = node->next_in_tree(doc->body()))
      if (dom::Element* e = node->as_element(); e && e != doc->body()) {
        elements.push_back(e);
        want.emplace_back();
      }
    for (std::string const& text : texts) {
      auto parsed = parse_selector_list(text);
      ASSERT_TRUE(parsed) << text;
      ComplexSelector const& sel = parsed->list.selectors[0];
      for (size_t i = 0; i < elements.size(); ++i) {
        bool const expected = reference_match(sel, sel.compounds.size() - 1, *elements[i]);
        ASSERT_EQ(matches(sel, *elements[i]), expected) << text;
        want[i].push_back(expected);
        ++compared;
        matched += expected;
      }
    }
    DocumentStyles* styles = DocumentStyles::of(*doc);
    ASSERT_NE(styles, nullptr);
    ASSERT_TRUE(styles->attach(Stylesheet::parse(css)));
    for (size_t i = 0; i < elements.size(); ++i) ASSERT_EQ(cascaded_rules(*elements[i], texts.size()), want[i]) << css;
    std::vector<dom::Element*> shuffled = elements;
    std::shuffle(shuffled.begin(), shuffled.end(), rng);
    styles->rematch(shuffled);
    for (size_t i = 0; i < elements.size(); ++i)
      ASSERT_EQ(cascaded_rules(*elements[i], texts.size()), want[i]) << "random order\n" << css;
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

// Pages whose rules made matching search within searches: :not() and :has() holding
// combinators, `>` before `~`, many `~` rules over one list. Matching a page twice the size must
// take about twice the work (counted in match steps), not four or eight times: each inner
// answer is found once per pass, and a failed `>` step fails for every earlier sibling. The
// many-rules page is the exception by nature: its matched pairs (rules times the items they
// reach) grow fourfold, and the work with them (a little more, as the short searches among them
// weigh less), where searching every earlier sibling for every pair grew eightfold.
TEST(SelectorChains, HostilePagesCostWorkInProportionToThePage) {
  auto repeat = [](std::string const& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
  };
  struct Page {
    std::string css, body;
    int64_t pairs;  // element and rule pairs that match
  };
  auto row = [&](std::string const& rule, int n) {
    return Page{rule + " { --hit: 1 }",
                "<div class=first></div>" + repeat("<div></div>", n) + repeat("<div class=s></div>", n), n};
  };
  struct Case {
    char const* what;
    std::function<Page(int)> page;
    int n;
    double growth;  // at most, from n to 2n
  };
  Case const cases[] = {
      {"div:not(:has(.sel)) i, nested divs of <i>",
       [&](int n) {
         return Page{"div:not(:has(.sel)) i { --hit: 1 }",
                     repeat("<div>" + repeat("<i></i>", 10), n) + "<b class=sel></b>" + repeat("</div>", n), 0};
       },
       20, 2.5},
      {":not(.first ~ div) ~ .s, one row", [&](int n) { return row(":not(.first ~ div) ~ .s", n); }, 100, 2.5},
      {":not(:not(.first ~ div) ~ div) ~ .s, one row",
       [&](int n) { return row(":not(:not(.first ~ div) ~ div) ~ .s", n); }, 40, 2.5},
      {":not(:has(.leaf)) div, a deep nest",
       [&](int n) {
         return Page{":not(:has(.leaf)) div { --hit: 1 }",
                     repeat("<div>", n - 1) + "<div class=leaf></div>" + repeat("</div>", n - 1), 0};
       },
       100, 2.5},
      {".a > .b ~ .c, a long list",
       [&](int n) {
         return Page{".a > .b ~ .c { --hit: 1 }", "<ul>" + repeat("<li class='b c'></li>", n) + "</ul>", 0};
       },
       500, 2.5},
      {"rules .cN ~ li, a list whose last items carry c0 ...",
       [&](int n) {
         Page p;
         for (int i = 0; i < n; ++i) p.css += ".c" + std::to_string(i) + " ~ li { --hit: 1 }\n";
         p.body = "<ul>" + repeat("<li></li>", 4 * n);
         for (int i = 0; i < n; ++i) p.body += "<li class=c" + std::to_string(i) + "></li>";
         p.body += "</ul>";
         p.pairs = int64_t(n) * (n - 1) / 2;
         return p;
       },
       50, 5.0},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    uint64_t work[2] = {};
    for (int twice = 0; twice < 2; ++twice) {
      int const n = c.n << twice;
      Page const page = c.page(n);
      dom::DocumentPtr doc(dom::Document::create());
      ASSERT_TRUE(doc->parse("<!doctype html><body class=a>" + page.body + "</body>"));
      DocumentStyles* styles = DocumentStyles::of(*doc);
      ASSERT_NE(styles, nullptr);
      auto sheet = Stylesheet::parse(page.css);
      uint64_t const before = selector_match_steps();
      ASSERT_TRUE(styles->attach(sheet));  // matches every element of the page
      work[twice] = selector_match_steps() - before;
      int64_t pairs = 0;
      for (dom::Node* node = doc.get(); node; node = node->next_in_tree(nullptr))
        if (dom::Element* e = node->as_element())
          for (CascadeEntry const& entry : cascade_entries(*e)) pairs += entry.declaration->name == "--hit";
      EXPECT_EQ(pairs, page.pairs) << "n = " << n;
    }
    EXPECT_GT(work[0], 0u);
    EXPECT_LE(double(work[1]), c.growth * double(work[0])) << "match steps " << work[0] << " then " << work[1];
  }
}

}  // namespace
}  // namespace quorvex::css

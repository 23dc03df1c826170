// Class and id changes judged by the tokens they touch: the reach of a change per token, the
// elements beside the changed one it can re-match, and random class, id and attribute changes
// (one by one or batched, with candidates walked or indexed) on a page of nested and sibling
// elements under selector sets of every reach, which leave every element styled as a fresh load
// of the final markup does.
#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "doc_helpers.hpp"
#include "framework/document/mutations/mutation.hpp"
#include "framework/document/styles/candidate_index.hpp"
#include "framework/document/styles/selector_deps.hpp"
#include "quorvex/view.hpp"

namespace {

using namespace quorvex::detail;
using namespace quorvex::detail::test;
namespace dom = quorvex::dom;
using quorvex::Block;
using quorvex::Document;

struct TokenCase {
  char const* rule;
  char const* name;
  std::vector<std::string> tokens;
  bool referenced, element_only, spares_siblings, reaches_ancestors;
};

TokenCase const kTokenCases[] = {
    {".open > .menu{color:red}", "class", {"other"}, false, true, true, false},
    {".open > .menu{color:red}", "class", {"menu"}, true, true, true, false},
    {".open > .menu{color:red}", "class", {"open"}, true, false, true, false},
    {".open > .menu{color:red}", "class", {"menu", "open"}, true, false, true, false},
    {".OPEN{color:red}", "class", {"open"}, true, true, true, false},  // quirks mode ignores case
    {".a + .b{color:red}", "class", {"a"}, true, false, false, false},
    {":nth-child(2 of .mark){color:red}", "class", {"mark"}, true, false, false, false},  // siblings count too
    {".row:has(.sel){color:red}", "class", {"sel"}, true, false, true, true},
    {".row:has(.sel){color:red}", "class", {"row"}, true, true, true, false},
    {"[class~=x]{color:red}", "class", {"y"}, true, true, true, false},  // attribute selectors see every token
    {"[class]{color:red}", "class", {}, true, true, true, false},        // and a reordering
    {".x{color:red}", "class", {}, false, true, true, false},
    {"#main .x{color:red}", "id", {"main"}, true, false, true, false},
    {"#main .x{color:red}", "id", {"side"}, false, true, true, false},
    {".x{color:red}", "data-x", {"whatever"}, false, true, true, false},  // other names by the name
};

class TokenReach : public ::testing::TestWithParam<TokenCase> {};

TEST_P(TokenReach, AnswersForTheChangedTokens) {
  TokenCase const& c = GetParam();
  Document doc;
  doc.set_html(std::string("<style>") + c.rule + "</style><div id=main>x</div>");
  SCOPED_TRACE(std::string(c.rule) + " / " + c.name);
  AttrReach const r = attr_change_reach(doc.impl(), c.name, c.tokens);
  EXPECT_EQ(r.referenced, c.referenced);
  EXPECT_EQ(r.element_only, c.element_only);
  EXPECT_EQ(r.spares_siblings, c.spares_siblings);
  EXPECT_EQ(r.reaches_ancestors, c.reaches_ancestors);
}

INSTANTIATE_TEST_SUITE_P(Sheets, TokenReach, ::testing::ValuesIn(kTokenCases));

struct HasCase {
  char const* rule;
  char const* name;
  std::vector<std::string> tokens;
  bool reaches_ancestors, only_ancestors;
};

HasCase const kHasCases[] = {
    {".row:has(.sel){color:red}", "class", {"sel"}, true, true},
    {".row:has(> .sel){color:red}", "class", {"sel"}, true, true},
    {":not(:has(.sel)){color:red}", "class", {"sel"}, true, true},
    {".row:has(+ .sel){color:red}", "class", {"sel"}, true, false},    // a sibling of the anchor
    {".row:has(.sel) .x{color:red}", "class", {"sel"}, true, false},   // the anchor is not the subject
    {".a + .row:has(.sel){color:red}", "class", {"sel"}, true, false},  // nor alone in its relation
    {".row:has(:checked){color:red}", "checked", {}, true, false},     // a state others share
    {".row:has(.sel){color:red}", "class", {"row"}, false, true},
    {"[data-x] .row:has([data-x]){color:red}", "data-x", {}, true, true},
};

class HasReach : public ::testing::TestWithParam<HasCase> {};

TEST_P(HasReach, OnlyAncestorsWhenEveryHasSitsOnTheSubjectWithoutSiblings) {
  HasCase const& c = GetParam();
  Document doc;
  doc.set_html(std::string("<style>") + c.rule + "</style><div id=main>x</div>");
  SCOPED_TRACE(std::string(c.rule) + " / " + c.name);
  AttrReach const r = attr_change_reach(doc.impl(), c.name, c.tokens);
  EXPECT_EQ(r.reaches_ancestors, c.reaches_ancestors);
  EXPECT_EQ(r.only_ancestors, c.only_ancestors);
}

INSTANTIATE_TEST_SUITE_P(Sheets, HasReach, ::testing::ValuesIn(kHasCases));

struct CandidateCase {
  char const* rule;
  char const* name;
  std::vector<std::string> tokens;
  bool every, interaction;
  std::vector<std::string> classes, ids, types;
};

CandidateCase const kCandidateCases[] = {
    {".open > .menu{color:red}", "class", {"open"}, false, false, {"menu"}, {}, {}},
    {".open > .menu{color:red}", "class", {"menu"}, false, false, {}, {}, {}},  // the subject alone
    {".open > .menu{color:red}", "class", {"other"}, false, false, {}, {}, {}},
    {".open div.x#y{color:red}", "class", {"open"}, false, false, {"x"}, {"y"}, {"div"}},
    {".open *{color:red}", "class", {"open"}, true, false, {}, {}, {}},
    {":is(.open .x){color:red}", "class", {"open"}, true, false, {}, {}, {}},
    {".open .x:hover{color:red}", "class", {"open"}, false, true, {"x"}, {}, {}},
    {".x.open:hover{color:red}", "class", {"open"}, false, true, {}, {}, {}},
    {".a + .b{color:red}", "class", {"a"}, false, false, {"b"}, {}, {}},
    {".a .b{color:red} .a .c{color:red}", "class", {"a", "b"}, false, false, {"b", "c"}, {}, {}},
    {"#main .x, #side li{color:red}", "id", {"main"}, false, false, {"x"}, {}, {}},
    {"[data-x=on] > p{color:red}", "data-x", {}, false, false, {}, {}, {"p"}},
    {"input:checked{color:red}", "checked", {}, false, false, {}, {}, {"input"}},  // a state others share
    {"li:nth-child(2 of .mark){color:red}", "class", {"mark"}, false, false, {}, {}, {"li"}},
};

class Candidates : public ::testing::TestWithParam<CandidateCase> {};

TEST_P(Candidates, AreTheSubjectTestsOfSelectorsTestingTheChangeElsewhere) {
  CandidateCase const& c = GetParam();
  Document doc;
  doc.set_html(std::string("<style>") + c.rule + "</style><div id=main>x</div>");
  SCOPED_TRACE(std::string(c.rule) + " / " + c.name);
  RestyleCandidates const r = restyle_candidates(doc.impl(), c.name, c.tokens);
  EXPECT_EQ(r.every, c.every);
  EXPECT_EQ(r.interaction, c.interaction);
  EXPECT_EQ(r.classes, c.classes);
  EXPECT_EQ(r.ids, c.ids);
  EXPECT_EQ(r.types, c.types);
}

INSTANTIATE_TEST_SUITE_P(Sheets, Candidates, ::testing::ValuesIn(kCandidateCases));

TEST(Candidates, PassByClassTokenIdOrTypeWithoutCase) {
  Document doc;
  doc.set_html("<p class='a  Menu b' id=Side>x</p><span class=menux>y</span>");
  dom::Node* body = doc.impl().model.dom->body();
  dom::Element* p = body->first_child()->as_element();
  dom::Element* span = p->next_sibling()->as_element();
  RestyleCandidates by_class;
  by_class.classes = {"menu"};
  EXPECT_TRUE(is_restyle_candidate(by_class, *p));
  EXPECT_FALSE(is_restyle_candidate(by_class, *span));  // a token, not a prefix
  RestyleCandidates by_id;
  by_id.ids = {"side"};
  EXPECT_TRUE(is_restyle_candidate(by_id, *p));
  EXPECT_FALSE(is_restyle_candidate(by_id, *span));
  RestyleCandidates by_type;
  by_type.types = {"SPAN"};
  EXPECT_FALSE(is_restyle_candidate(by_type, *p));
  EXPECT_TRUE(is_restyle_candidate(by_type, *span));
  EXPECT_FALSE(is_restyle_candidate(RestyleCandidates{}, *p));
  RestyleCandidates every;
  every.every = true;
  EXPECT_TRUE(is_restyle_candidate(every, *span));
}

TEST(ChangedTokens, AddedAndRemovedClassesAndBothIds) {
  EXPECT_EQ(changed_tokens("class", "a b c", "c b d"), (std::vector<std::string>{"d", "a"}));
  EXPECT_TRUE(changed_tokens("class", "a  b", "b a a").empty());
  EXPECT_EQ(changed_tokens("id", "", "x"), (std::vector<std::string>{"x"}));
  EXPECT_EQ(changed_tokens("id", "x", "y"), (std::vector<std::string>{"x", "y"}));
  EXPECT_TRUE(changed_tokens("data-x", "1", "2").empty());
}

// Selector sets of every reach: subject, descendant, child, sibling, :has(), :not(), :is(),
// "of S", attribute, universal subjects, an interaction rule, a body class that descendant
// selectors test, hidden elements that a class on an ancestor reveals, a body class that
// changes what every element inherits, and classes beside structural pseudo-classes.
char const* const kSheets[] = {
    ".hot{color:rgb(200,0,0)} .hot .leaf{color:rgb(0,200,0)} .hot > .box{z-index:3;position:relative}"
    ".mark + .box{background-color:rgb(1,2,3)} .mark ~ .leaf{color:rgb(0,0,9)}"
    ".box:has(> .sel){background-color:rgb(9,9,9)} .box:not(.cold) .leaf{font-size:13px}"
    "#one .leaf{color:rgb(7,7,7)} [class~=wide]{padding-left:4px} .cold{display:none}",

    ".hot .leaf{color:rgb(0,200,0)} .hot > .box{padding-left:7px} .mark .box .leaf{font-size:11px}"
    "* .wide{z-index:2;position:relative} .hot *{background-color:rgb(4,4,4)} .cold{display:none}"
    ".hot .cold{display:block} .sel .box{--gap:3px} .box .leaf{padding-left:var(--gap,1px)}"
    ".other .box:hover{color:rgb(8,8,8)}",

    ".mark ~ .box .leaf{color:rgb(1,1,1)} :nth-child(2 of .mark){padding-left:3px}"
    ".box:not(.mark) > span{font-size:15px} #one ~ *{z-index:4;position:relative} #two > .leaf{display:none}"
    ":is(.hot .sel, .wide) span{background-color:rgb(2,2,2)}",

    "[data-x=on] .leaf{color:rgb(5,5,5)} [data-x] > .box{padding-left:2px} .box[data-x~=a]{font-size:17px}"
    ":is(.hot, [data-x=on]) .wide{background-color:rgb(6,6,6)} [data-x=on] .cold{display:block} .cold{display:none}",

    "body.hot .box{color:rgb(3,3,3)} .hot{font-size:20px} .box:has(.sel) .leaf{padding-left:5px}"
    ".mark > .leaf{z-index:1;position:relative} .wide .unnamed{display:none}",

    ".box:has(.hot){padding-left:9px} .box:has(> .leaf.mark){color:rgb(9,1,1)} div:not(:has(.wide)){z-index:5;"
    "position:relative} .leaf:has(+ .sel){font-size:19px} .box:has(.cold) .leaf{background-color:rgb(3,9,3)}"
    "body:has(#two){color:rgb(4,5,6)} .box:has([data-x=on]){font-size:12px}",

    // What children read of their parents, for styles shared among elements of one match set:
    // inherited sizes and weights, em lengths, bolder, border colours taken by "inherit", custom
    // properties, through a body class and classes on the boxes.
    ".box{width:3em;border-left:1px solid;border-color:inherit} .leaf{font-weight:bolder;padding-left:var(--gap,2px)}"
    ".hot{font-size:18px;font-weight:bold} .mark{border-color:rgb(1,2,3)} .sel{--gap:6px} .wide{color:rgb(7,1,7)}"
    "body.hot .box{font-size:11px} body.mark .leaf{width:2em}",

    // Classes beside structural pseudo-classes, as themes name them: only the selectors that test
    // a changed class are matched again, and the positions they read stay as they were.
    ".hot .box:nth-child(2) .leaf{color:rgb(200,0,0)} .mark .box:first-child > .leaf{padding-left:6px}"
    ".sel :nth-child(odd of .box) .leaf{font-size:15px} .wide .leaf:last-child{z-index:2;position:relative}"
    ".hot.mark .box:nth-of-type(3){background-color:rgb(5,6,7)} :not(.cold) > .box:nth-last-child(1){width:3em}",
};

// The page: the body's class and attribute, then elements nested three deep in sibling groups,
// each holding a text, with their classes, ids and "data-x" values; entry `count` is the body.
struct Page {
  std::vector<std::string> classes, ids, data;
};

std::string page_markup(char const* sheet, Page const& p) {
  size_t const count = p.classes.size() - 1;
  std::string html = std::string("<style>") + sheet + "</style><body class='" + p.classes[count] + "'" +
                     (p.data[count].empty() ? "" : " data-x='" + p.data[count] + "'") + ">";
  for (size_t i = 0; i < count; ++i) {
    std::string const attrs = " class='" + p.classes[i] + "'" + (p.ids[i].empty() ? "" : " id='" + p.ids[i] + "'") +
                              (p.data[i].empty() ? "" : " data-x='" + p.data[i] + "'");
    std::string const tag = i % 3 == 2 ? "span" : "div";
    html += "<" + tag + attrs + " data-k=" + std::to_string(i) + ">t" + std::to_string(i);
    if (i % 3 == 2) html += "</span></div></div>";
  }
  return html + "</body>";
}

// The root style and the style of every element block, keyed by its "data-k" order.
std::vector<std::string> styles_of(Document& doc) {
  std::vector<std::string> out;
  DocumentImpl& d = doc.impl();
  out.push_back("root: colour " + std::to_string(d.styles.root_style.animated.color) + " font " +
                std::to_string(d.styles.root_style.computed.font_size));
  for (Block const& b : d.model.blocks) {
    std::optional<std::string_view> const k = block_attr_value(d, b, "data-k");
    if (!k) continue;
    ComputedStyle const& c = d.styles.style_store.computed(b.element);
    AnimatedStyle const& a = d.styles.style_store.animated(b.element);
    out.push_back(std::string(*k) + ": colour " + std::to_string(a.color) + " bg " + std::to_string(a.background_color) + " z " +
                  std::to_string(c.z_index) + " font " + std::to_string(c.font_size) + " weight " +
                  std::to_string(c.font_weight) + " pad " + std::to_string(c.padding_left) + " width " +
                  std::to_string(c.width) + " border " + std::to_string(a.border_color) + " display " +
                  std::to_string(int(c.display)));
  }
  return out;
}

dom::Element* element_with_key(Document& doc, std::string const& key) {
  dom::Node* body = doc.impl().model.dom->body();
  for (dom::Node* n = body->first_child(); n; n = n->next_in_tree(body))
    if (dom::Element* e = n->as_element(); e && e->get_attribute("data-k") == key) return e;
  return nullptr;
}

// Toggles `token` in the class list `c`.
void toggle_token(std::string& c, std::string const& token) {
  size_t const at = (" " + c + " ").find(" " + token + " ");
  c = at == std::string::npos ? c + " " + token : c.substr(0, at) + c.substr(std::min(c.size(), at + token.size() + 1));
}

// One random class, id or "data-x" change on the body or an element below it, made on the live
// document and in the page description.
void random_change(Document& live, Page& p, std::mt19937& rng) {
  static std::vector<std::string> const pool = {"box", "leaf", "hot", "mark", "sel", "cold", "wide", "unnamed", "other"};
  static std::vector<std::string> const data_values = {"on", "a", "a b", ""};
  size_t const count = p.classes.size() - 1;
  size_t const i = rng() % 6 == 0 ? count : rng() % count;  // the body now and then
  dom::Element* element = i == count ? live.impl().model.dom->body() : element_with_key(live, std::to_string(i));
  ASSERT_NE(element, nullptr);
  uint32_t const kind = rng() % 8;
  if (kind == 0 && i < count) {
    p.ids[i] = rng() % 2 ? "one" : (rng() % 2 ? "two" : "");
    if (p.ids[i].empty())
      remove_attribute_on_element(live.impl(), element, "id");
    else
      set_attribute_on_element(live.impl(), element, "id", p.ids[i]);
  } else if (kind == 1) {
    p.data[i] = data_values[rng() % data_values.size()];
    if (p.data[i].empty())
      remove_attribute_on_element(live.impl(), element, "data-x");
    else
      set_attribute_on_element(live.impl(), element, "data-x", p.data[i]);
  } else {
    toggle_token(p.classes[i], pool[rng() % pool.size()]);
    set_attribute_on_element(live.impl(), element, "class", p.classes[i]);
  }
}

// How the changes are made: one by one or in batches of up to four settled at once, and whether
// large reaches find their candidates through the index (every region counts as large).
struct Way {
  char const* name;
  bool batched;
  bool indexed;
};

void PrintTo(Way const& way, std::ostream* out) { *out << way.name; }

class ClassChanges : public ::testing::TestWithParam<Way> {
 protected:
  void SetUp() override {
    saved_ = candidate_index_small_region;
    if (GetParam().indexed) candidate_index_small_region = 0;
  }
  void TearDown() override { candidate_index_small_region = saved_; }

 private:
  size_t saved_ = 0;
};

// Random class, id and "data-x" changes on the body and the elements below it leave every
// element styled as a fresh load of the final markup does.
TEST_P(ClassChanges, StyleEveryElementAsAFreshLoadDoes) {
  Way const way = GetParam();
  for (size_t sheet = 0; sheet < std::size(kSheets); ++sheet) {
    for (uint32_t seed = 1; seed <= 4; ++seed) {
      std::mt19937 rng(seed * 31 + uint32_t(sheet));
      size_t const count = 30;
      Page p{std::vector<std::string>(count + 1), std::vector<std::string>(count + 1),
             std::vector<std::string>(count + 1)};
      for (size_t i = 0; i < count; ++i) p.classes[i] = i % 3 == 2 ? "leaf" : "box";
      Document live;
      live.set_html(page_markup(kSheets[sheet], p));
      for (int step = 0; step < 40; ++step) {
        uint32_t const writes = way.batched ? 1 + rng() % 4 : 1;
        if (way.batched) live.begin_view_mutations();
        for (uint32_t w = 0; w < writes; ++w) {
          random_change(live, p, rng);
          if (HasFatalFailure()) return;
        }
        if (way.batched) live.end_view_mutations();
        Document fresh;
        fresh.set_html(page_markup(kSheets[sheet], p));
        ASSERT_EQ(styles_of(live), styles_of(fresh)) << "sheet " << sheet << " seed " << seed << " step " << step;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Ways, ClassChanges,
                         ::testing::Values(Way{"OneByOne", false, false}, Way{"OneByOneIndexed", false, true},
                                           Way{"Batched", true, false}, Way{"BatchedIndexed", true, true}),
                         [](auto const& way) { return std::string(way.param.name); });

// The index follows the tree: elements created after it was built, and a class written on one
// while it stood, are found by the next change that reaches them.
TEST(CandidateIndex, FollowsNewElementsAndClassWrites) {
  size_t const saved = candidate_index_small_region;
  candidate_index_small_region = 0;
  char const* const sheet = "<style>.hot .leaf{color:rgb(200,0,0)}</style>";
  Document live;
  live.set_html(std::string(sheet) + "<body><div id=qvx-root></div><p class=leaf id=old>a</p><p id=late>b</p></body>");
  dom::Element* body = live.impl().model.dom->body();
  set_attribute_on_element(live.impl(), body, "class", "hot");  // builds the index
  ASSERT_NE(live.impl().styles.candidate_index, nullptr);
  EXPECT_EQ(colour_of(live, "old"), 0xc80000ffu);
  set_attribute_on_element(live.impl(), element_by_id(live, "late"), "class", "leaf");  // noted, not rebuilt
  EXPECT_EQ(colour_of(live, "late"), 0xc80000ffu);
  set_attribute_on_element(live.impl(), body, "class", "");
  EXPECT_NE(colour_of(live, "late"), 0xc80000ffu);
  quorvex::ViewSink* sink = live.begin_view_mutations();
  quorvex::WidgetNode n;
  n.kind = quorvex::WidgetKind::Panel;
  n.tag = "div";
  n.element_id = "qvx-1";
  n.attrs = {{"id", "qvx-1"}, {"class", "leaf"}};
  n.text = "new";
  sink->create_element(n, nullptr, 0);
  live.end_view_mutations();
  set_attribute_on_element(live.impl(), body, "class", "hot");
  EXPECT_EQ(colour_of(live, "qvx-1"), 0xc80000ffu);
  EXPECT_EQ(colour_of(live, "late"), 0xc80000ffu);
  EXPECT_EQ(colour_of(live, "old"), 0xc80000ffu);
  candidate_index_small_region = saved;
}

}  // namespace

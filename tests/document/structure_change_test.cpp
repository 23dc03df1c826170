// Styles after changes of structure and text: View rebuilds that insert, remove and move
// elements (with class, attribute and text changes in the same rebuild) and text writes by id
// leave every element matching the rules, and styled, as a fresh load of the final markup does,
// under rules whose answers reach beyond the changed subtree (:has() in every position,
// sibling combinators, :empty, "of S", :not() and :is() holding them).
#include <gtest/gtest.h>

#include <random>
#include <source_location>
#include <string>
#include <vector>

#include "framework/document/document_impl.hpp"
#include "framework/document/model/blocks.hpp"
#include "framework/document/styles/selector_deps.hpp"
#include "quorvex/view.hpp"

namespace {

using namespace quorvex::detail;
namespace dom = quorvex::dom;
namespace css = quorvex::css;
using quorvex::Block;
using quorvex::Document;
using quorvex::View;
using quorvex::WidgetKind;
using quorvex::WidgetNode;

// One element of the page the View builds: its key stays with it through moves.
struct Node {
  int key = 0;
  std::string tag = "div", cls, data, text;  // data: the "data-x" value, "" for none; text shows on leaves
  std::vector<Node> kids;
};

void build(View& v, Node const& n) {
  std::string const key = "k" + std::to_string(n.key);
  WidgetNode& w = v.open_node(WidgetKind::Container, n.tag, n.cls, key, std::source_location::current(), true);
  v.set_attr(w, "id", key);
  if (n.data.empty())
    v.remove_attr(w, "data-x");
  else
    v.set_attr(w, "data-x", n.data);
  v.set_text(w, n.kids.empty() ? n.text : "");
  for (Node const& k : n.kids) build(v, k);
  v.close_node();
}

// A live document that a View builds into, one batch per rebuild.
struct Live {
  explicit Live(std::string const& sheet) : view(quorvex::ViewTheme::Plain) {
    doc.set_html("<style>" + sheet + "</style><body><div id=qvx-root></div></body>");
  }
  void rebuild(std::vector<Node> const& top) {
    quorvex::ViewSink* sink = doc.begin_view_mutations();
    view.rebuild(sink, [&](View& v) {
      for (Node const& n : top) build(v, n);
    });
    doc.end_view_mutations();
  }
  Document doc;
  View view;
};

// Per element of the document, in document order: its tag, which selectors of the attached
// sheets it matched, and for one with a block what the rules set; first what the page inherits.
std::vector<std::string> matches_and_styles(Document& doc) {
  DocumentImpl& d = doc.impl();
  css::DocumentStyles const* styles = css::DocumentStyles::find(*d.model.dom);
  std::vector<std::string> out = {"root: colour " + std::to_string(d.styles.root_style.animated.color)};
  dom::Element* root = d.model.dom->document_element();
  for (dom::Node* n = root; n; n = n->next_in_tree(root)) {
    dom::Element* e = n->as_element();
    if (!e) continue;
    std::string line = std::string(e->local_name()) + "#" + std::string(e->id()) + " ";
    for (size_t s = 0; s < styles->stylesheet_count(); ++s)
      for (css::Rule const& rule : styles->stylesheet(s).rules)
        if (rule.kind == css::Rule::Kind::Style)
          for (css::ComplexSelector const& complex : rule.style.selectors.selectors)
            line += css::matched(*e, complex) ? '1' : '0';
    if (int32_t b = block_index_for_exact_element(d, e); b >= 0) {
      Block const& block = d.model.blocks[size_t(b)];
      ComputedStyle const& c = d.styles.style_store.computed(block.element);
      line += " colour " + std::to_string(d.styles.style_store.animated(block.element).color) + " pad " +
              std::to_string(c.padding_left) + " z " + std::to_string(c.z_index);
    }
    out.push_back(std::move(line));
  }
  return out;
}

// The same for a fresh load of the live document's markup.
std::vector<std::string> fresh_matches_and_styles(Document& live) {
  Document fresh;
  fresh.set_html(dom::outer_html(live.impl().model.dom->document_element()));
  return matches_and_styles(fresh);
}

Node leaf(int key, std::string cls, std::string text = "", std::string tag = "div") {
  Node n;
  n.key = key;
  n.tag = std::move(tag);
  n.cls = std::move(cls);
  n.text = std::move(text);
  return n;
}

Node box(int key, std::string cls, std::vector<Node> kids) {
  Node n = leaf(key, std::move(cls));
  n.kids = std::move(kids);
  return n;
}

// ---------------------------------------------------------------------------------------------
// The smallest cases: a page, then one change (a rebuild to `after`, or a text written by id).

struct Case {
  char const* sheet;
  char const* what;
  std::vector<Node> before, after;
  char const* text_id = nullptr;  // set: the change is this element's text, written by id
  char const* text = "";
};

std::vector<Case> const& cases() {
  static std::vector<Case> const all = {
      {".x{color:rgb(1,0,0)} .a:has(.x){padding-left:3px}",
       "removed two levels below",
       {box(1, "a", {box(2, "", {leaf(3, "x", "t")})})},
       {box(1, "a", {box(2, "", {})})}},
      {".a:has(> div > div > div){padding-left:3px}",
       "class-less element inserted",
       {box(1, "a", {box(2, "", {box(3, "", {})})})},
       {box(1, "a", {box(2, "", {box(3, "", {leaf(4, "")})})})}},
      {".a:has(.x) ~ .s{padding-left:3px}",
       "later sibling of an ancestor",
       {box(1, "a", {box(2, "", {})}), leaf(3, "s", "t")},
       {box(1, "a", {box(2, "", {leaf(4, "x")})}), leaf(3, "s", "t")}},
      {".a:has(> .x) + .s{padding-left:3px}",
       "next sibling of the container",
       {box(1, "a", {leaf(2, "", "t")}), leaf(3, "s", "t")},
       {box(1, "a", {leaf(2, "", "t"), leaf(4, "x")}), leaf(3, "s", "t")}},
      {":empty ~ .s{padding-left:3px}",
       "emptied container's later sibling",
       {box(1, "", {leaf(2, "", "t")}), leaf(3, "s", "t")},
       {box(1, "", {}), leaf(3, "s", "t")}},
      {":has(> .x) ~ * .t{padding-left:3px}",
       "inside a later sibling",
       {box(1, "", {leaf(2, "", "t")}), box(3, "", {leaf(4, "t", "t")})},
       {box(1, "", {leaf(2, "", "t"), leaf(5, "x")}), box(3, "", {leaf(4, "t", "t")})}},
      {"*:has(~ * > .x){padding-left:3px}",
       "earlier sibling",
       {leaf(1, "", "t"), box(2, "", {leaf(3, "", "t")})},
       {leaf(1, "", "t"), box(2, "", {leaf(3, "", "t"), leaf(4, "x")})}},
      {":nth-child(1 of :has(.x)){padding-left:3px}",
       "of S on the container's siblings",
       {box(1, "", {leaf(2, "", "t")}), box(3, "", {leaf(4, "x", "t")})},
       {box(1, "", {leaf(2, "", "t"), leaf(5, "x")}), box(3, "", {leaf(4, "x", "t")})}},
      {".x{color:rgb(1,0,0)} .a:has(.x){padding-left:3px} .zz:has(.x) ~ .s{z-index:2;position:relative}",
       "class change beside an insertion elsewhere",
       {box(1, "a", {box(2, "", {leaf(3, "", "t")})}), box(4, "", {})},
       {box(1, "a", {box(2, "", {leaf(3, "x", "t")})}), box(4, "", {leaf(5, "")})}},
      {":nth-child(1 of :has(.x)){color:rgb(1,0,0)}",
       "class change read by the root element",
       {leaf(1, "x", "t")},
       {leaf(1, "", "t")}},
      {":empty{color:rgb(1,0,0)}", "text gains text", {leaf(1, "", "")}, {}, "k1", "t"},
      {":empty{color:rgb(1,0,0)}", "text cleared", {leaf(1, "", "t")}, {}, "k1", ""},
      {":empty + .s{color:rgb(1,0,0)}", "text beside a sibling", {leaf(1, "", ""), leaf(2, "s", "t")}, {}, "k1", "t"},
      {".a:has(> :empty){color:rgb(1,0,0)}", "text under :has()", {box(1, "a", {leaf(2, "", "t")})}, {}, "k2", ""},
      {":empty + .s{color:rgb(1,0,0)}",
       "a View element's text",
       {leaf(1, "", "t"), leaf(2, "s", "t")},
       {leaf(1, "", ""), leaf(2, "s", "t")}},
  };
  return all;
}

class SmallestCases : public ::testing::TestWithParam<size_t> {};

TEST_P(SmallestCases, MatchAsAFreshLoadDoes) {
  Case const& c = cases()[GetParam()];
  SCOPED_TRACE(std::string(c.what) + " under " + c.sheet);
  Live live(c.sheet);
  live.rebuild(c.before);
  ASSERT_EQ(matches_and_styles(live.doc), fresh_matches_and_styles(live.doc));
  if (c.text_id)
    ASSERT_TRUE(live.doc.set_text_by_id(c.text_id, c.text));
  else
    live.rebuild(c.after);
  EXPECT_EQ(matches_and_styles(live.doc), fresh_matches_and_styles(live.doc));
}

INSTANTIATE_TEST_SUITE_P(Issue, SmallestCases, ::testing::Range<size_t>(0, cases().size()));

// ---------------------------------------------------------------------------------------------
// Random sequences.

char const* const kSheets[] = {
    ".a:has(.x){color:rgb(1,0,0)} .a:has(> .x) + .s{color:rgb(2,0,0)} .a:has(.x) ~ .s{padding-left:3px}"
    ":has(> .x) ~ * .t{color:rgb(4,0,0)} *:has(~ * > .x){z-index:5;position:relative} .x{padding-left:6px}",

    ":empty{color:rgb(0,1,0)} :empty ~ .s{padding-left:2px} :empty + .t{color:rgb(0,3,0)}"
    ".a:has(> :empty){z-index:4;position:relative} :not(:empty) > .t{padding-left:5px}"
    ":nth-child(2 of :empty){color:rgb(0,6,0)}",

    ":nth-child(1 of :has(.x)){color:rgb(0,0,1)} :nth-last-child(2 of .a:has(> .x)){padding-left:2px}"
    ":nth-child(odd of .s) + .t{color:rgb(0,0,3)} :is(.a:has(.x), :empty) + *{z-index:4;position:relative}"
    ":not(:has(.x)) > .t{padding-left:5px}",

    ".a:has(> div > div > div){color:rgb(5,5,0)} div:has(+ .x){padding-left:2px} .a > :has(.t) ~ span{color:rgb(5,6,0)}"
    ":is(.s, .t):has(~ .x) .t{z-index:3;position:relative} .zz:has(.x) ~ .s{color:rgb(1,2,3)} .x .t{padding-left:7px}"
    ":has([data-x=on]) + .s{color:rgb(3,2,1)}",

    // Far-read :has() on compounds with classes: beyond the changed subtree, the parents'
    // subtrees of the ancestors (and earlier siblings) that carry them.
    ".a:has(.x) ~ .s{color:rgb(7,0,0)} .a:has(> .x) + .s{padding-left:3px} .s:has(.t) .x{z-index:2;position:relative}"
    ":is(.zz:has(span)) ~ *{color:rgb(0,7,0)} .t:has(+ .x) ~ .a{padding-left:6px} section:has(:empty) > "
    ".t{color:rgb(0,0,7)}",

    // Every :has() on its subject: only ancestors (and earlier siblings) are re-matched beyond the
    // changed subtree.
    ".a:has(.x){color:rgb(9,0,0)} .s:has(> .t){padding-left:3px} :not(:has(.zz)){z-index:1;position:relative}"
    ".x{color:rgb(0,9,0)} :is(.a, .s):has(span.x){padding-left:8px} .t:has(~ [data-x]){color:rgb(9,9,0)}"
    "*:has(~ * > .x){padding-left:4px} .s ~ .a:has(:empty){color:rgb(0,9,9)}",

    // Neither :has() nor :empty: the changed subtrees alone.
    ".a + .s{color:rgb(1,1,1)} .a ~ .t{padding-left:2px} .x > .t{z-index:2;position:relative}"
    ":nth-child(2 of .a){color:rgb(2,2,2)} [data-x=on] .t{padding-left:9px}",
};

// The model of the page and its random changes.
struct Page {
  std::vector<Node> top;
  int next_key = 1;
  std::mt19937 rng;

  explicit Page(uint32_t seed) : rng(seed) {
    for (int i = 0; i < 3; ++i) top.push_back(random_subtree(2));
  }

  size_t pick(size_t n) { return rng() % n; }

  Node random_subtree(int depth) {
    static char const* const kClasses[] = {"", "a", "x", "s", "t", "zz", "a x", "s t"};
    static char const* const kTags[] = {"div", "div", "span", "section"};
    Node n = leaf(next_key++, kClasses[pick(std::size(kClasses))], pick(3) ? "t" : "", kTags[pick(std::size(kTags))]);
    if (depth > 0)
      for (size_t k = pick(3); k > 0; --k) n.kids.push_back(random_subtree(depth - 1));
    return n;
  }

  // Every node with the list that holds it and its place there, in pre-order.
  struct Place {
    std::vector<Node>* list;
    size_t index;
  };
  void places(std::vector<Node>& list, std::vector<Place>& out) {
    for (size_t i = 0; i < list.size(); ++i) {
      out.push_back({&list, i});
      places(list[i].kids, out);
    }
  }
  std::vector<Place> all_places() {
    std::vector<Place> out;
    places(top, out);
    return out;
  }
  // A list to insert into: the top, or the children of some node.
  std::vector<Node>* random_list() {
    std::vector<Place> p = all_places();
    if (p.empty() || pick(4) == 0) return &top;
    Place const at = p[pick(p.size())];
    return &(*at.list)[at.index].kids;
  }
  void insert(Node n) {
    std::vector<Node>* list = random_list();
    list->insert(list->begin() + std::ptrdiff_t(pick(list->size() + 1)), std::move(n));
  }
  Node* random_node() {
    std::vector<Place> p = all_places();
    if (p.empty()) return nullptr;
    Place const at = p[pick(p.size())];
    return &(*at.list)[at.index];
  }
  Node take_random() {
    std::vector<Place> p = all_places();
    Place const at = p[pick(p.size())];
    Node n = std::move((*at.list)[at.index]);
    at.list->erase(at.list->begin() + std::ptrdiff_t(at.index));
    return n;
  }

  // One change of the model, to be made by the next rebuild.
  void random_change() {
    static char const* const kToggled[] = {"a", "x", "s", "t", "zz"};
    uint32_t const kind = uint32_t(pick(7));
    Node* n = random_node();
    if (kind <= 1 || !n || all_places().size() < 3) {
      insert(random_subtree(int(pick(2))));
    } else if (kind == 2) {
      take_random();
    } else if (kind == 3) {
      insert(take_random());  // a move: the View builds it anew at its new place
    } else if (kind == 4) {
      std::string const token = kToggled[pick(std::size(kToggled))];
      size_t const at = (" " + n->cls + " ").find(" " + token + " ");
      n->cls = at == std::string::npos
                   ? n->cls + " " + token
                   : n->cls.substr(0, at) + n->cls.substr(std::min(n->cls.size(), at + token.size() + 1));
    } else if (kind == 5) {
      n->data = n->data.empty() ? "on" : "";
    } else {
      n->text = n->text.empty() ? "t" + std::to_string(pick(9)) : "";
    }
  }
};

// Random sequences of rebuilds (each with one to three changes) and text writes by id: after
// every step each element matches, and is styled, as a fresh load of the final markup.
TEST(StructureChanges, RandomSequencesMatchAFreshLoad) {
  for (size_t sheet = 0; sheet < std::size(kSheets); ++sheet) {
    for (uint32_t seed = 1; seed <= 5; ++seed) {
      Page page(seed * 131 + uint32_t(sheet));
      Live live(kSheets[sheet]);
      live.rebuild(page.top);
      for (int step = 0; step < 30; ++step) {
        Node* n = page.random_node();
        if (n && n->kids.empty() && page.pick(4) == 0) {
          // A text written by id outside any rebuild; the model follows, so the next rebuild
          // agrees with it.
          n->text = n->text.empty() ? "w" : "";
          live.doc.set_text_by_id("k" + std::to_string(n->key), n->text);
        } else {
          for (size_t c = 1 + page.pick(3); c > 0; --c) page.random_change();
          live.rebuild(page.top);
        }
        ASSERT_EQ(matches_and_styles(live.doc), fresh_matches_and_styles(live.doc))
            << "sheet " << sheet << " seed " << seed << " step " << step;
      }
    }
  }
}

// What a change of children can reach, by the sheets' :has() and :empty: a far-read :has() is
// known by the tests of the compound that holds it.
struct ReachCase {
  char const* sheet;
  bool ancestors, earlier_siblings, siblings, far, every;
  std::vector<std::string> classes;
};

TEST(StructureChanges, ReachFollowsWhereHasAndEmptySit) {
  ReachCase const reach_cases[] = {
      {".a .b + .c{color:red} :empty{color:red}", false, false, false, false, false, {}},
      {".a:has(.x){color:red}", true, false, false, false, false, {}},
      {":not(:has(> .x)){color:red} .s ~ .a:has(.x){color:red}", true, false, false, false, false, {}},
      {"*:has(~ * > .x){color:red}", true, true, false, false, false, {}},
      {".a:has(.x) ~ .s{color:red}", true, false, false, true, false, {"a"}},
      {".a:has(.x) .t{color:red} :is(.b:has(.y)) + .s{color:red}", true, false, false, true, false, {"a", "b"}},
      {":has(> .x) ~ * .t{color:red}", true, false, false, true, true, {}},
      {":nth-child(1 of :has(.x)){color:red}", true, false, false, true, true, {}},
      {":empty ~ .s{color:red}", false, false, true, false, false, {}},
      {":nth-child(2 of :empty){color:red}", false, false, true, false, false, {}},
  };
  for (ReachCase const& c : reach_cases) {
    Document doc;
    doc.set_html(std::string("<style>") + c.sheet + "</style><div>x</div>");
    StructureReach const& r = structure_change_reach(doc.impl());
    EXPECT_EQ(r.ancestors, c.ancestors) << c.sheet;
    EXPECT_EQ(r.earlier_siblings, c.earlier_siblings) << c.sheet;
    EXPECT_EQ(r.siblings, c.siblings) << c.sheet;
    EXPECT_EQ(r.far, c.far) << c.sheet;
    EXPECT_EQ(r.far_anchors.every, c.every) << c.sheet;
    EXPECT_EQ(r.far_anchors.classes, c.classes) << c.sheet;
  }
}

}  // namespace

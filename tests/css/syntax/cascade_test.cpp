// The cascade bound to a document: precedence, staleness, hooks, inline style, lifetime.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "css/cascade.hpp"
#include "dom/dom.hpp"
#include "quorvex/memory.hpp"

namespace quorvex::css {
namespace {

struct Seen {
  PropertyId id;
  std::string name;
  std::string raw;
  uint32_t specificity;
  bool overridden;
};

std::vector<Seen> walk(dom::Element const& e, bool with_overridden = false) {
  std::vector<Seen> out;
  walk_styles(
      e,
      [](dom::Element const&, Declaration const& d, uint32_t spec, bool overridden, void* ctx) {
        static_cast<std::vector<Seen>*>(ctx)->push_back({d.id, d.name, d.raw, spec, overridden});
        return 0;
      },
      &out, with_overridden);
  return out;
}

// The winning raw value of a property, "" when none.
std::string winner(dom::Element const& e, PropertyId id) {
  for (Seen const& s : walk(e))
    if (s.id == id) return s.raw;
  return "";
}

class Cascade : public ::testing::Test {
 protected:
  void SetUp() override {
    doc.reset(dom::Document::create());
    ASSERT_TRUE(doc);
    ASSERT_TRUE(doc->parse("<div id=box class='a b' style='color: inline'><p class=x>t</p></div>"));
    box = doc->body()->first_element_child();
    ASSERT_NE(box, nullptr);
    styles = &DocumentStyles::of(*doc);
  }
  void attach(std::string_view css) { ASSERT_TRUE(styles->attach(Stylesheet::parse(css))); }

  dom::DocumentPtr doc;
  dom::Element* box = nullptr;
  DocumentStyles* styles = nullptr;
};

TEST_F(Cascade, PrecedenceTable) {
  struct Case {
    char const* css;
    char const* inline_style;  // null: no style attribute
    char const* expected;      // winning raw value of `width`
  };
  const Case cases[] = {
      {"div { width: 1px } div { width: 2px }", nullptr, "2px"},   // equal: later wins
      {"#box { width: 1px } div { width: 2px }", nullptr, "1px"},  // id beats type
      {".a.b { width: 1px } #box { width: 2px }", nullptr, "2px"},
      {"div.a { width: 1px } .a { width: 2px }", nullptr, "1px"},
      {"#box { width: 1px }", "width: 9px", "9px"},            // inline beats id
      {"div { width: 1px !important }", "width: 9px", "1px"},  // !important beats inline
      {"div { width: 1px !important } #box { width: 2px !important }", "width: 9px !important", "9px"},
      {"#box { width: 1px !important } div { width: 2px !important }", nullptr, "1px"},
      {":where(#box) { width: 1px } div { width: 2px }", nullptr, "2px"},
      {"div, #box { width: 1px } #box { width: 2px }", nullptr, "2px"},  // list takes its best match
  };
  for (Case const& c : cases) {
    SetUp();
    if (c.inline_style)
      box->set_attribute("style", c.inline_style);
    else
      box->remove_attribute("style");
    attach(c.css);
    EXPECT_EQ(winner(*box, PropertyId::Width), c.expected) << c.css;
  }
}

TEST_F(Cascade, SheetsRankInAttachOrderAtEqualSpecificity) {
  // Documents attach the user-agent sheet, then the author sheets, then the user sheet.
  attach("div { width: ua; height: ua; margin: ua } #box { padding: ua }");
  attach("div { width: author; height: author } ");
  attach("div { width: user } div#box { padding: user }");
  EXPECT_EQ(winner(*box, PropertyId::Width), "user");
  EXPECT_EQ(winner(*box, PropertyId::Height), "author");
  EXPECT_EQ(winner(*box, PropertyId::Margin), "ua");
  EXPECT_EQ(winner(*box, PropertyId::Padding), "user");  // higher specificity
}

TEST_F(Cascade, WalkIsInAscendingPropertyIdWithSpecificityAndOverriddenEntries) {
  attach("#box { width: 1px; --b: 1; color: red } .a { --a:  x; width: 2px !important; z-index: 3 }");
  std::vector<Seen> seen = walk(*box, true);
  std::vector<std::string> order;
  for (Seen const& s : seen) order.push_back(s.name + (s.overridden ? "(overridden)" : ""));
  EXPECT_EQ(order, (std::vector<std::string>{"--a", "--b", "color", "color(overridden)", "width", "width(overridden)",
                                             "z-index"}));
  EXPECT_EQ(seen[0].raw, "  x");
  EXPECT_EQ(seen[2].specificity, kSpecificityInline);  // inline `color: inline`
  EXPECT_EQ(seen[2].raw, "inline");
  EXPECT_EQ(seen[3].specificity, pack_specificity(1, 0, 0));
  EXPECT_EQ(seen[4].specificity, kSpecificityImportant | pack_specificity(0, 1, 0));
  EXPECT_EQ(walk(*box).size(), 5u);  // winners only
}

TEST_F(Cascade, UnparsedDeclarationsKeepTheirOwnPropertyIds) {
  attach("div { width: calc(100% - 2px); height: var(--h); margin: var(--m) }");
  std::vector<Seen> seen = walk(*box);
  std::vector<PropertyId> ids;
  for (Seen const& s : seen) ids.push_back(s.id);
  EXPECT_EQ(ids,
            (std::vector<PropertyId>{PropertyId::Color, PropertyId::Height, PropertyId::Margin, PropertyId::Width}));
  EXPECT_EQ(winner(*box, PropertyId::Width), "calc(100% - 2px)");
  EXPECT_EQ(winner(*box, PropertyId::Height), "var(--h)");
}

TEST_F(Cascade, MatchesStayStaleUntilRematch) {
  attach(".late { width: 5px } #box p { height: 1px }");
  EXPECT_EQ(winner(*box, PropertyId::Width), "");
  box->set_attribute("class", "late");
  EXPECT_EQ(winner(*box, PropertyId::Width), "");  // stale
  styles->rematch(*box);
  EXPECT_EQ(winner(*box, PropertyId::Width), "5px");
  EXPECT_EQ(winner(*box, PropertyId::Color), "inline");  // inline kept across rematch
  dom::Element* p = box->first_element_child();
  EXPECT_EQ(winner(*p, PropertyId::Height), "1px");
  box->set_attribute("id", "other");
  EXPECT_EQ(winner(*p, PropertyId::Height), "1px");
  styles->rematch_subtree(*box);
  EXPECT_EQ(winner(*p, PropertyId::Height), "");
}

TEST_F(Cascade, InsertedSubtreesAreMatchedUnlessTheHookIsParked) {
  attach(".n { width: 1px } .n > i { height: 2px }");
  dom::Element* a = doc->create_element("div");
  a->set_attribute("class", "n");
  dom::Element* child = doc->create_element("i");
  a->append_child(child);
  EXPECT_TRUE(cascade_entries(*a).empty());
  EXPECT_TRUE(cascade_entries(*child).empty());  // inserted, but not into the document
  ASSERT_TRUE(doc->body()->append_child(a));
  EXPECT_EQ(winner(*a, PropertyId::Width), "1px");
  EXPECT_EQ(winner(*child, PropertyId::Height), "2px");

  dom::Hooks saved = doc->set_hooks(dom::Hooks{});  // park
  dom::Element* b = doc->create_element("div");
  b->set_attribute("class", "n");
  ASSERT_TRUE(doc->body()->append_child(b));
  EXPECT_EQ(winner(*b, PropertyId::Width), "");
  doc->set_hooks(saved);  // unpark
  EXPECT_EQ(winner(*b, PropertyId::Width), "");
  styles->rematch(*b);
  EXPECT_EQ(winner(*b, PropertyId::Width), "1px");
}

TEST_F(Cascade, ChainedHooksStillRunUntilTheDocumentIsGone) {
  // Hooks installed before the cascade keep being called, through the document's teardown.
  struct Counts {
    int inserted = 0, removed = 0, destroyed = 0;
  } counts;
  dom::DocumentPtr d(dom::Document::create());
  d->parse("<p>x</p>");
  dom::Hooks h;
  h.inserted = [](dom::Node*, void* user) { ++static_cast<Counts*>(user)->inserted; };
  h.removed = [](dom::Node*, void* user) { ++static_cast<Counts*>(user)->removed; };
  h.destroyed = [](dom::Node*, void* user) { ++static_cast<Counts*>(user)->destroyed; };
  h.user = &counts;
  d->set_hooks(h);
  DocumentStyles::of(*d).attach(Stylesheet::parse("b { width: 1px }"));
  dom::Element* b = d->create_element("b");
  d->body()->append_child(b);
  EXPECT_EQ(counts.inserted, 1);
  EXPECT_EQ(winner(*b, PropertyId::Width), "1px");
  b->remove();
  EXPECT_EQ(counts.removed, 1);
  size_t nodes = d->node_count();
  d.reset();
  EXPECT_EQ(counts.destroyed, static_cast<int>(nodes));
}

TEST_F(Cascade, InlineStyleIsReparsedOnEveryChange) {
  attach("div { height: sheet }");
  EXPECT_EQ(winner(*box, PropertyId::Color), "inline");
  box->set_attribute("style", "color: blue; height: 3px");
  EXPECT_EQ(winner(*box, PropertyId::Color), "blue");
  EXPECT_EQ(winner(*box, PropertyId::Height), "3px");
  box->set_attribute("style", "width: 1px");
  EXPECT_EQ(winner(*box, PropertyId::Color), "");
  EXPECT_EQ(winner(*box, PropertyId::Height), "sheet");
  EXPECT_EQ(winner(*box, PropertyId::Width), "1px");
  box->remove_attribute("style");
  EXPECT_EQ(winner(*box, PropertyId::Width), "");
  dom::Element* fresh = doc->create_element("span");
  fresh->set_attribute("style", "--v: 1");  // detached and never matched: inline still parsed
  EXPECT_EQ(walk(*fresh).size(), 1u);
}

TEST(CascadeLifetime, DataIsFreedWithElementsAndDocument) {
  uint64_t before = mem::stats().live_bytes;
  {
    dom::DocumentPtr doc(dom::Document::create());
    doc->parse("<p style='color: red'>a</p><p>b</p>");
    DocumentStyles::of(*doc).attach(Stylesheet::parse("p { width: 1px }"));
    dom::Element* p = doc->body()->first_element_child();
    ASSERT_FALSE(cascade_entries(*p).empty());
    uint64_t with_p = mem::stats().live_bytes;
    dom::destroy(p);
    EXPECT_LT(mem::stats().live_bytes, with_p);
    // A new element may take the freed address: it must not see the old entries.
    for (int i = 0; i < 8; ++i) {
      dom::Element* e = doc->create_element("p");
      EXPECT_TRUE(cascade_entries(*e).empty());
    }
  }
  EXPECT_EQ(mem::stats().live_bytes, before);
}

TEST(CascadeDepth, DeepTreesAttachAndRematchWithoutRecursion) {
  dom::DocumentPtr doc(dom::Document::create());
  ASSERT_TRUE(doc->parse(""));
  DocumentStyles& styles = DocumentStyles::of(*doc);
  ASSERT_TRUE(styles.attach(Stylesheet::parse("div { width: 1px } div > div:first-child { height: 2px }")));
  // Built from the leaf up (no long ancestor checks); the insert hook matches all of it.
  int const depth = 200000;
  dom::Element* leaf = doc->create_element("div");
  dom::Element* top = leaf;
  for (int i = 1; i < depth; ++i) {
    dom::Element* e = doc->create_element("div");
    ASSERT_TRUE(e->append_child(top));
    top = e;
  }
  ASSERT_TRUE(doc->body()->append_child(top));
  EXPECT_EQ(winner(*leaf, PropertyId::Height), "2px");
  EXPECT_EQ(winner(*top, PropertyId::Height), "");
  styles.rematch_subtree(*doc->body());
  EXPECT_EQ(winner(*leaf, PropertyId::Height), "2px");
  std::string nested;
  for (int i = 0; i < 10000; ++i) nested += ":not(:is(";
  nested += "p";
  for (int i = 0; i < 10000; ++i) nested += "))";
  auto sheet = Stylesheet::parse(nested + " { width: 3px } div { width: 4px }");
  EXPECT_EQ(sheet->rules.size(), 1u);  // the over-deep rule is dropped alone
  ASSERT_TRUE(styles.attach(sheet));
  EXPECT_EQ(winner(*leaf, PropertyId::Width), "4px");  // equal specificity: the later sheet
}

}  // namespace
}  // namespace quorvex::css

namespace quorvex::css {
namespace {

// Attaching (a filtered document walk) must agree with direct matching on every element.
TEST(CascadeConsistency, DocumentWalksAgreeWithDirectMatching) {
  char const* html =
      "<div id=a class='x y'><section class=s><p class=x>1</p><p id=b>2<span class='y z'>3</span></p></section>"
      "<ul class=x><li>a<em class=s>b</em></li><li class=y>c</li></ul><svg><g class=x><rect/></g></svg></div>";
  char const* selectors[] = {
      "div p",          "#a span",        ".x .y",
      ".x > p",         "section p span", ".s .z",
      "#a .s em",       "ul li em",       "div > section > p > span",
      ".y ~ li",        "p + p span",     ":is(#a, .q) li",
      ":not(p) span",   "svg rect",       "g.x rect",
      "div.x.y p#b .z", "#nope span",     "body div ul li",
      "* em",
  };
  for (char const* sel : selectors) {
    dom::DocumentPtr doc(dom::Document::create());
    ASSERT_TRUE(doc->parse(html));
    DocumentStyles& styles = DocumentStyles::of(*doc);
    ASSERT_TRUE(styles.attach(Stylesheet::parse(std::string(sel) + " { width: 1px }")));
    SelectorList list;
    ASSERT_TRUE(parse_selector_list(sel, list));
    for (int pass = 0; pass < 2; ++pass) {
      if (pass == 1) styles.rematch_subtree(*doc->body());
      for (dom::Node* n = doc.get(); n; n = n->next_in_tree(nullptr)) {
        dom::Element* e = n->as_element();
        if (!e) continue;
        bool direct = match_specificity(list, *e) >= 0;
        EXPECT_EQ(!winner(*e, PropertyId::Width).empty(), direct) << sel << " on " << e->local_name();
      }
    }
  }
}

}  // namespace
}  // namespace quorvex::css

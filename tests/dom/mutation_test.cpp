// Attributes, text content, node creation and tree mutation rules.
#include <gtest/gtest.h>

#include "dom/dom.hpp"

namespace qd = quorvex::dom;

namespace {

// Checks attribute edits, text content, insertion and removal, the tree version and memory
// accounting of the DOM. The fixture parses one small document before each of its tests, so body
// holds a div with three attributes and a text child, followed by an svg sibling. The pointers div
// and svg point into the tree that doc owns, so a test that parses doc again must fetch its
// elements anew. The memory test stands outside the fixture because it needs documents that die
// before it ends.
class Mutation : public ::testing::Test {
 protected:
  void SetUp() override {
    doc.reset(qd::Document::create());
    ASSERT_TRUE(doc->parse("<div id=a class=\"x y\" title=\"\">t</div><svg viewBox=\"0 0 1 1\"></svg>"));
    div = doc->body()->first_element_child();
    svg = div->next_element_sibling();
  }
  qd::DocumentPtr doc;
  qd::Element* div = nullptr;
  qd::Element* svg = nullptr;
};

TEST_F(Mutation, AttributesInSourceOrderWithEmptyDistinctFromAbsent) {
  auto attrs = div->attributes();
  ASSERT_EQ(attrs.size(), 3u);
  EXPECT_EQ(attrs[0].name(), "id");
  EXPECT_EQ(attrs[1].name(), "class");
  EXPECT_EQ(attrs[2].name(), "title");
  EXPECT_TRUE(div->has_attribute("title"));
  EXPECT_EQ(div->get_attribute("title"), "");
  // An empty value and an absent attribute both compare equal to "", so only the data pointer
  // tells them apart: non-null here, null for lang below.
  EXPECT_NE(div->get_attribute("title").data(), nullptr);
  EXPECT_FALSE(div->has_attribute("lang"));
  EXPECT_EQ(div->get_attribute("lang").data(), nullptr);
  EXPECT_EQ(div->id(), "a");
  EXPECT_EQ(div->class_name(), "x y");
}

TEST_F(Mutation, SetReplacesFirstOrAppendsAndKeepsCachesCurrent) {
  ASSERT_TRUE(div->set_attribute("CLASS", "z"));  // HTML names are case-insensitive
  EXPECT_EQ(div->class_name(), "z");
  // The size stays 3 and the value changes at index 1, so the upper-case name found the existing
  // class entry instead of adding a second one.
  ASSERT_EQ(div->attributes().size(), 3u);
  EXPECT_EQ(div->attributes()[1].value(), "z");
  ASSERT_TRUE(div->set_attribute("Data-New", ""));
  EXPECT_EQ(div->attributes().back().name(), "data-new");
  EXPECT_TRUE(div->has_attribute("data-new"));
  ASSERT_TRUE(div->remove_attribute("id"));
  EXPECT_EQ(div->id().data(), nullptr);
  EXPECT_EQ(div->class_name(), "z");  // index shifted, cache follows
  EXPECT_FALSE(div->remove_attribute("id"));
  // The name is absent by now, so id is appended behind the other attributes instead of returning
  // to index 0, and id() has to find it there.
  ASSERT_TRUE(div->set_attribute("id", "b"));
  EXPECT_EQ(div->id(), "b");
}

TEST_F(Mutation, ForeignNamesAreExactAndBadNamesRefused) {
  EXPECT_EQ(svg->get_attribute("viewBox"), "0 0 1 1");
  EXPECT_FALSE(svg->has_attribute("viewbox"));
  ASSERT_TRUE(svg->set_attribute("preserveAspectRatio", "none"));
  EXPECT_EQ(svg->attributes().back().name(), "preserveAspectRatio");
  // Each of these characters would end or split an attribute name in markup, so an element
  // carrying one could not be written out and parsed back.
  for (char const* bad : {"", "a b", "a=b", "a>b", "a\"", "a/b"}) EXPECT_FALSE(div->set_attribute(bad, "v")) << bad;
  EXPECT_EQ(doc->create_element(""), nullptr);
  EXPECT_EQ(doc->create_element("a b"), nullptr);
  qd::Element* e = doc->create_element("DIV");
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->local_name(), "div");
  // The namespace decides the treatment of case: "DIV" in the default one becomes "div", while an
  // Svg name is kept as given.
  qd::Element* g = doc->create_element("linearGradient", qd::Namespace::Svg);
  EXPECT_EQ(g->local_name(), "linearGradient");
}

TEST_F(Mutation, TextContentGetAndSet) {
  ASSERT_TRUE(doc->parse("<p>a<b>b<!--c--></b>d</p>"));
  qd::Element* p = doc->body()->first_element_child();
  // Text is gathered from all depths in document order, "a" + "b" + "d", and the comment's "c" is
  // left out.
  EXPECT_EQ(p->text_content(), "abd");
  // The string is taken as text and not as markup, so "<" creates no element and is escaped only
  // when serialised.
  ASSERT_TRUE(p->set_text_content("x<y"));
  ASSERT_NE(p->first_child(), nullptr);
  EXPECT_EQ(p->first_child(), p->last_child());
  EXPECT_TRUE(p->first_child()->is_text());
  EXPECT_EQ(qd::outer_html(p), "<p>x&lt;y</p>");
  ASSERT_TRUE(p->set_text_content(""));
  EXPECT_EQ(p->first_child(), nullptr);  // "" leaves no text node
  // The count also shows that the replaced children, and the nodes of the fixture's first parse,
  // are no longer held by the document.
  EXPECT_EQ(doc->node_count(), 5u);      // document, html, head, body, p
}

// Every refusal must leave the tree as it was. The comparison at the end checks this: only the
// first append, the span, may show up in the div.
TEST_F(Mutation, InsertionRulesRefuseCyclesAndForeignNodes) {
  qd::Element* inner = doc->create_element("span");
  ASSERT_TRUE(div->append_child(inner));
  EXPECT_FALSE(inner->append_child(div));  // an ancestor into its descendant
  EXPECT_FALSE(div->append_child(div));
  // svg is the div's sibling, so it exists in the same document but is no valid position inside
  // the div.
  EXPECT_FALSE(div->insert_before(doc->create_element("i"), svg));  // reference not a child
  qd::Node* text = div->first_child();
  EXPECT_FALSE(text->append_child(doc->create_element("i")));  // text holds no children
  EXPECT_FALSE(div->append_child(doc.get()));
  qd::DocumentPtr other(qd::Document::create());
  // Nodes belong to the document that created them, and that document frees them, so linking one
  // into another tree is refused.
  EXPECT_FALSE(div->append_child(other->create_element("i")));
  EXPECT_FALSE(div->append_child(nullptr));
  EXPECT_EQ(qd::outer_html(div), "<div id=\"a\" class=\"x y\" title=\"\">t<span></span></div>");
}

TEST_F(Mutation, InsertBeforeMovesAnAttachedNode) {
  // Moving the svg in front of the div's text node.
  ASSERT_TRUE(div->insert_before(svg, div->first_child()));
  EXPECT_EQ(svg->parent(), div);
  // The svg was the div's next sibling, so a null here proves that the insertion unlinked it from
  // body first.
  EXPECT_EQ(div->next_sibling(), nullptr);
  EXPECT_EQ(qd::inner_html(doc->body()),
            "<div id=\"a\" class=\"x y\" title=\"\"><svg viewBox=\"0 0 1 1\"></svg>t</div>");
  EXPECT_TRUE(svg->remove());
  // The second call finds no parent to unlink from and reports false. The node itself stays valid
  // and is attached again below.
  EXPECT_FALSE(svg->remove());
  EXPECT_EQ(svg->parent(), nullptr);
  EXPECT_EQ(svg->next_sibling(), nullptr);
  EXPECT_EQ(svg->previous_sibling(), nullptr);
  ASSERT_TRUE(doc->body()->append_child(svg));
  EXPECT_EQ(doc->body()->last_child(), svg);
}

// Caches of sibling positions rely on the version moving with every change of the tree's shape,
// and on nothing else.
TEST_F(Mutation, TreeVersionMovesWithLinksUnlinksAndFreesOnly) {
  // Compares for inequality only, so the checks do not depend on how far one change moves the
  // version.
  auto moved = [&](auto&& change) {
    uint64_t const before = doc->tree_version();
    change();
    return doc->tree_version() != before;
  };
  qd::Element* p = doc->create_element("p");
  qd::Element* q = doc->create_element("p");
  EXPECT_FALSE(moved([&] { div->set_attribute("class", "z"); }));
  EXPECT_FALSE(moved([&] { div->remove_attribute("title"); }));
  EXPECT_TRUE(moved([&] { div->append_child(p); }));
  EXPECT_TRUE(moved([&] { div->insert_before(q, p); }));
  EXPECT_TRUE(moved([&] { q->remove(); }));
  // q must not be used after this line.
  EXPECT_TRUE(moved([&] { qd::destroy(q); }));  // detached already: only freed
  // p still hangs under the div, so this one call both unlinks and links it.
  EXPECT_TRUE(moved([&] { svg->append_child(p); }));
  EXPECT_TRUE(moved([&] { div->set_text_content("new"); }));
}

TEST(Memory, StatsReturnToBaselineAfterDocumentsAreDestroyed) {
  auto before = quorvex::mem::stats();
  {
    qd::DocumentPtr doc(qd::Document::create());
    ASSERT_TRUE(
        doc->parse("<!doctype html><table><tr><td>x<svg><path d=M0/></svg>"
                   "<template><p id=a class=b>t</template>"));
    // Without this check the comparisons at the end would also pass if the statistics counted
    // nothing at all.
    EXPECT_GT(quorvex::mem::stats().live_bytes, before.live_bytes);
    qd::Element* orphan = doc->create_element("div");  // never attached: freed with the document
    orphan->set_attribute("class", std::string(200, 'c'));
    orphan->append_child(doc->create_text(std::string(100, 't')));
    // The fragment is not destroyed here, so the baseline is reached only if the document frees it
    // too.
    qd::Fragment* f = doc->parse_fragment("tbody", qd::Namespace::Html, "<tr><td>a");
    ASSERT_NE(f, nullptr);
    doc->body()->first_child()->remove();  // detached subtree, still owned
  }
  // Read after the inner scope has closed, when doc has already been destroyed.
  auto after = quorvex::mem::stats();
  EXPECT_EQ(after.live_bytes, before.live_bytes);
  EXPECT_EQ(after.live_blocks, before.live_blocks);
}

}  // namespace

// Hostile depth: nothing may recurse on the depth of a document.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "dom/dom.hpp"

namespace qd = quorvex::dom;

namespace {

constexpr int kDepth = 200000;

std::string nested(char const* tag, int depth, std::string_view inner) {
  std::string open = std::string("<") + tag + ">", close = std::string("</") + tag + ">";
  std::string s;
  s.reserve((open.size() + close.size()) * size_t(depth) + inner.size());
  for (int i = 0; i < depth; ++i) s += open;
  s += inner;
  for (int i = 0; i < depth; ++i) s += close;
  return s;
}

size_t max_depth(qd::Node const* root) {
  size_t best = 0;
  for (qd::Node const* n = root; n; n = n->next_in_tree(root)) {
    size_t d = 0;
    if (!n->first_child())
      for (qd::Node const* a = n; a != root; a = a->parent()) ++d;
    best = std::max(best, d);
  }
  return best;
}

TEST(Deep, NestedDivsParseWalkSerialiseAndDestroy) {
  auto before = quorvex::mem::stats();
  {
    qd::DocumentPtr doc(qd::Document::create());
    ASSERT_TRUE(doc->parse(nested("div", kDepth, "x") + "<p>after"));
    // Deeper elements are closed at the limit; the text lands in the deepest element and
    // what follows the nest is back in the body.
    qd::Element* body = doc->body();
    ASSERT_NE(body, nullptr);
    EXPECT_TRUE(body->last_child()->as_element()->is(qd::Namespace::Html, "p"));
    size_t elements = 0;
    for (qd::Node* n = doc.get(); n; n = n->next_in_tree(nullptr)) elements += n->is_element();
    EXPECT_EQ(elements, size_t(kDepth) + 4);
    EXPECT_EQ(body->text_content(), "xafter");
    std::string html = qd::inner_html(body);
    EXPECT_EQ(html.size(), size_t(kDepth) * 11 + std::string("x<p>after</p>").size());
  }
  EXPECT_EQ(quorvex::mem::stats().live_bytes, before.live_bytes);
}

TEST(Deep, LimitKeepsStructureAboveItAndDropsOnlyTheClosedEndTags) {
  qd::DocumentPtr doc(qd::Document::create());
  qd::ParseOptions options;
  options.max_depth = 4;
  ASSERT_TRUE(doc->parse("<div><div><div><div><div><div>x</div></div>y</div></div></div></div><p>z", options));
  EXPECT_EQ(qd::inner_html(doc->body()),
            "<div><div><div><div><div></div><div></div>xy</div></div></div></div><p>z</p>");
}

// The nesting limit's end tags match their elements by name as the tokenizer reads it: in any
// case, for unknown names too, and never another name of the same length and ends.
TEST(Deep, LimitMatchesEndTagsByNameInAnyCase) {
  qd::ParseOptions options;
  options.max_depth = 2;
  struct Case {
    char const* html;
    char const* body;
  };
  Case const cases[] = {
      {"<DIV><Div><div>t</DIV></div>u</div><p>z", "<div><div><div></div>t</div>u</div><p>z</p>"},
      {"<X-A><x-b><x-c>t</X-C></x-B>u</x-a><p>z", "<x-a><x-b><x-c></x-c>t</x-b>u</x-a><p>z</p>"},
      {"<x-aa><x-ba><x-ca>t</x-ca>u</x-ba>v</x-aa>w", "<x-aa><x-ba><x-ca></x-ca>tu</x-ba>v</x-aa>w"},
      {"<x-aa><x-ba><x-aa>t</x-aa>u</x-ba>v", "<x-aa><x-ba><x-aa></x-aa>tu</x-ba>v</x-aa>"},
      {"<x-aa><x-ba><x-ca>t</x-ba>u</x-aa>v", "<x-aa><x-ba><x-ca></x-ca>t</x-ba>u</x-aa>v"},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.html);
    qd::DocumentPtr doc(qd::Document::create());
    ASSERT_TRUE(doc->parse(c.html, options));
    EXPECT_EQ(qd::inner_html(doc->body()), c.body);
  }
}

// Dropping an end tag must not let the text around it join into new markup.
TEST(Deep, DroppedEndTagsDoNotJoinTheirNeighbours) {
  qd::ParseOptions options;
  options.max_depth = 1;
  struct Case {
    char const* html;
    char const* text;
  };
  Case const cases[] = {
      {"<div><span><</span>b x=1>t", "<b x=1>t"},
      {"<div><span>&no</span>t;", "&not;"},
      {"<div><span>&#</span>65;", "&#65;"},
      {"<div><span>a</span>b", "ab"},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.html);
    qd::DocumentPtr doc(qd::Document::create());
    ASSERT_TRUE(doc->parse(c.html, options));
    EXPECT_EQ(doc->body()->text_content(), c.text);
    EXPECT_EQ(doc->body()->first_element_child()->first_element_child()->local_name(), "span");
    EXPECT_EQ(doc->body()->first_element_child()->first_element_child()->next_element_sibling(), nullptr);
  }
}

TEST(Deep, TwoHundredThousandLevelsBuiltThroughTheApi) {
  auto before = quorvex::mem::stats();
  {
    qd::DocumentPtr doc(qd::Document::create());
    ASSERT_TRUE(doc->parse(""));
    qd::Node* parent = doc->body();
    for (int i = 0; i < kDepth; ++i) {
      qd::Element* e = doc->create_element(i % 2 ? "span" : "div");
      ASSERT_TRUE(parent->append_child(e));
      parent = e;
    }
    parent->append_child(doc->create_text("leaf"));
    EXPECT_EQ(max_depth(doc->body()), size_t(kDepth) + 1);
    EXPECT_EQ(doc->body()->text_content(), "leaf");
    std::string html = qd::outer_html(doc.get());
    EXPECT_NE(html.find("leaf</span></div>"), std::string::npos);
    // A dump indents two spaces per level, so it is checked on the first levels only.
    qd::Node* level = doc->body();
    for (int i = 0; i < kDepth - 3000; ++i) level = level->first_child();
    std::string dump = qd::dump_tree(level);
    EXPECT_EQ(std::count(dump.begin(), dump.end(), '\n'), 3002);
    EXPECT_TRUE(dump.ends_with("| " + std::string(2 * 3001, ' ') + "\"leaf\"\n"));

    // The serialisation parses back (under the nesting limit) without trouble.
    qd::DocumentPtr again(qd::Document::create());
    ASSERT_TRUE(again->parse(html));
    EXPECT_EQ(again->body()->text_content(), "leaf");

    // Destroy a deep subtree on its own, then the rest with the document.
    qd::Node* middle = doc->body()->first_child();
    for (int i = 0; i < kDepth / 2; ++i) middle = middle->first_child();
    qd::destroy(middle);
  }
  EXPECT_EQ(quorvex::mem::stats().live_bytes, before.live_bytes);
}

}  // namespace

// Selector matching beyond the Chromium table (selector_table_test.cpp): specificity of the
// best matching selector, and depth.
#include <gtest/gtest.h>

#include <string>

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

}  // namespace
}  // namespace quorvex::css

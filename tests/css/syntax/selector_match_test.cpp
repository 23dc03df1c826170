// Selector matching over a small document: every supported form, matching and not.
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

struct MatchCase {
  char const* selector;
  char const* tag;
  int index;
  bool expected;
};

class SelectorMatch : public ::testing::Test {
 protected:
  void SetUp() override {
    doc.reset(dom::Document::create());
    ASSERT_TRUE(doc);
    ASSERT_TRUE(
        doc->parse("<!doctype html><html><body>"
                   "<div id=main class='box big' data-x='hello world' lang='en-US' title='Hello'>"
                   "<p class=first>one</p><p title=Greeting>two</p><span></span>"
                   "<ul><li>a</li><li class=odd>b</li><li>c</li><li>d</li></ul>"
                   "<input type=checkbox checked><input disabled><button></button><em><!-- c --></em>"
                   "<svg><foreignObject></foreignObject></svg>"
                   "</div></body></html>"));
  }
  dom::DocumentPtr doc;
};

TEST_F(SelectorMatch, Table) {
  const MatchCase cases[] = {
      {"div", "div", 0, true},
      {"DIV", "div", 0, true},
      {"span", "div", 0, false},
      {"*", "em", 0, true},
      {"#main", "div", 0, true},
      {"#Main", "div", 0, false},
      {".box", "div", 0, true},
      {".big.box", "div", 0, true},
      {".Box", "div", 0, false},
      {"[data-x]", "div", 0, true},
      {"[DATA-X]", "div", 0, true},
      {"[data-y]", "div", 0, false},
      {"[data-x='hello world']", "div", 0, true},
      {"[data-x=hello]", "div", 0, false},
      {"[data-x~=world]", "div", 0, true},
      {"[data-x~=wor]", "div", 0, false},
      {"[lang|=en]", "div", 0, true},
      {"[lang|=en-US]", "div", 0, true},
      {"[lang|=e]", "div", 0, false},
      {"[data-x^=hell]", "div", 0, true},
      {"[data-x^=world]", "div", 0, false},
      {"[data-x$=rld]", "div", 0, true},
      {"[data-x$=hello]", "div", 0, false},
      {"[data-x*='o w']", "div", 0, true},
      {"[data-x*=xyz]", "div", 0, false},
      {"[title=hello]", "div", 0, false},
      {"[title=hello i]", "div", 0, true},
      {"div p", "p", 0, true},
      {"body p", "p", 1, true},
      {"ul p", "p", 0, false},
      {"div > p", "p", 0, true},
      {"body > p", "p", 0, false},
      {"p + p", "p", 1, true},
      {"p + p", "p", 0, false},
      {"p ~ ul", "ul", 0, true},
      {"span ~ p", "p", 1, false},
      {"div > p + p ~ span", "span", 0, true},
      {":not(.first)", "p", 1, true},
      {"p:not(.first)", "p", 0, false},
      {":is(ul, ol) > li", "li", 0, true},
      {":is(ol) > li", "li", 0, false},
      {":where(.odd)", "li", 1, true},
      {":root", "html", 0, true},
      {":root", "body", 0, false},
      {"span:empty", "span", 0, true},
      {"em:empty", "em", 0, true},  // a comment does not count
      {"p:empty", "p", 0, false},
      {"li:first-child", "li", 0, true},
      {"li:first-child", "li", 1, false},
      {"li:last-child", "li", 3, true},
      {"li:last-child", "li", 2, false},
      {"button:only-child", "button", 0, false},
      {"foreignObject:only-child", "foreignObject", 0, true},
      {"p:first-of-type", "p", 0, true},
      {"p:last-of-type", "p", 1, true},
      {"span:only-of-type", "span", 0, true},
      {"p:only-of-type", "p", 0, false},
      {"li:nth-child(2n+1)", "li", 2, true},
      {"li:nth-child(odd)", "li", 1, false},
      {"li:nth-child(even)", "li", 1, true},
      {"li:nth-child(-n+2)", "li", 1, true},
      {"li:nth-child(-n+2)", "li", 2, false},
      {"li:nth-child(3)", "li", 2, true},
      {"li:nth-last-child(1)", "li", 3, true},
      {"li:nth-last-child(1)", "li", 0, false},
      {"p:nth-of-type(2)", "p", 1, true},
      {"input:nth-last-of-type(2)", "input", 0, true},
      {"input:checked", "input", 0, true},
      {"input:checked", "input", 1, false},
      {"input:disabled", "input", 1, true},
      {"input:enabled", "input", 0, true},
      {"button:enabled", "button", 0, true},
      {"div:enabled", "div", 0, false},
      {"p:hover", "p", 0, false},
      {"p:active", "p", 0, false},
      {"p:focus", "p", 0, false},
      {"p:not(:hover)", "p", 0, true},
      {"p::before", "p", 0, false},
      {"p:first-line", "p", 0, false},
      {"p:bogus", "p", 0, false},
      {"foreignObject", "foreignObject", 0, true},
      {"foreignobject", "foreignObject", 0, false},  // SVG names are case-sensitive
      {"div li:nth-child(2):not(:first-child).odd", "li", 1, true},
  };
  for (MatchCase const& c : cases) {
    SelectorList list;
    ASSERT_TRUE(parse_selector_list(c.selector, list)) << c.selector;
    dom::Element* e = nth(*doc, c.tag, c.index);
    ASSERT_NE(e, nullptr) << c.tag << " " << c.index;
    EXPECT_EQ(match_specificity(list, *e) >= 0, c.expected) << c.selector << " on " << c.tag << "[" << c.index << "]";
  }
}

TEST_F(SelectorMatch, SelectorListReportsTheHighestMatchingSpecificity) {
  SelectorList list;
  ASSERT_TRUE(parse_selector_list("p, .first, #nope, div > p.first", list));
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
  SelectorList list;
  ASSERT_TRUE(parse_selector_list("section div, section > div > div, nav div, body :not(p) div", list));
  EXPECT_EQ(match_specificity(list, *leaf), pack_specificity(0, 0, 3));  // :not(p) counts as p
  SelectorList none;
  ASSERT_TRUE(parse_selector_list("nav div, section > div", none));
  EXPECT_EQ(match_specificity(none, *leaf), -1);
}

}  // namespace
}  // namespace quorvex::css

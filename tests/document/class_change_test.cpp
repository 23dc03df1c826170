// Class and id changes judged by the tokens they touch: the reach of a change per token, and
// random class and id changes made one by one on a page of nested and sibling elements under
// rules of every reach (subject, descendant, child, sibling, :has(), :not(), attribute), which
// leave every element styled as a fresh load of the final markup does.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "doc_helpers.hpp"
#include "framework/document/mutations/mutation.hpp"
#include "framework/document/styles/selector_deps.hpp"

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

TEST(ChangedTokens, AddedAndRemovedClassesAndBothIds) {
  EXPECT_EQ(changed_tokens("class", "a b c", "c b d"), (std::vector<std::string>{"d", "a"}));
  EXPECT_TRUE(changed_tokens("class", "a  b", "b a a").empty());
  EXPECT_EQ(changed_tokens("id", "", "x"), (std::vector<std::string>{"x"}));
  EXPECT_EQ(changed_tokens("id", "x", "y"), (std::vector<std::string>{"x", "y"}));
  EXPECT_TRUE(changed_tokens("data-x", "1", "2").empty());
}

constexpr char kSheet[] =
    "<style>"
    ".hot{color:rgb(200,0,0)} .hot .leaf{color:rgb(0,200,0)} .hot > .box{z-index:3;position:relative}"
    ".mark + .box{background-color:rgb(1,2,3)} .mark ~ .leaf{color:rgb(0,0,9)}"
    ".box:has(> .sel){background-color:rgb(9,9,9)} .box:not(.cold) .leaf{font-size:13px}"
    "#one .leaf{color:rgb(7,7,7)} [class~=wide]{padding-left:4px} .cold{display:none}"
    "</style>";

// The page's markup from each element's class and id; elements are nested three deep in sibling
// groups, and each one holds a text.
std::string page_markup(std::vector<std::string> const& classes, std::vector<std::string> const& ids) {
  std::string html = kSheet;
  for (size_t i = 0; i < classes.size(); ++i) {
    std::string const attrs = " class='" + classes[i] + "'" + (ids[i].empty() ? "" : " id='" + ids[i] + "'");
    std::string const tag = i % 3 == 2 ? "span" : "div";
    html += "<" + tag + attrs + " data-k=" + std::to_string(i) + ">t" + std::to_string(i);
    if (i % 3 == 2) html += "</span></div></div>";
  }
  return html;
}

// The style of every element block, keyed by its "data-k" order.
std::vector<std::string> styles_of(Document& doc) {
  std::vector<std::string> out;
  DocumentImpl& d = doc.impl();
  for (Block const& b : d.model.blocks) {
    std::string const* k = block_attr_value(b, "data-k");
    if (!k) continue;
    ComputedStyle const& c = d.styles.style_store.computed(b.element);
    AnimatedStyle const& a = d.styles.style_store.animated(b.element);
    out.push_back(*k + ": colour " + std::to_string(a.color) + " bg " + std::to_string(a.background_color) + " z " +
                  std::to_string(c.z_index) + " font " + std::to_string(c.font_size) + " pad " +
                  std::to_string(c.padding_left) + " display " + std::to_string(int(c.display)));
  }
  return out;
}

TEST(ClassChanges, OneByOneStyleEveryElementAsAFreshLoadDoes) {
  std::vector<std::string> const pool = {"box", "leaf", "hot", "mark", "sel", "cold", "wide", "unnamed", "other"};
  for (uint32_t seed = 1; seed <= 6; ++seed) {
    std::mt19937 rng(seed);
    size_t const count = 30;
    std::vector<std::string> classes(count), ids(count);
    for (size_t i = 0; i < count; ++i) classes[i] = i % 3 == 2 ? "leaf" : "box";
    Document live;
    live.set_html(page_markup(classes, ids));
    for (int step = 0; step < 40; ++step) {
      size_t const i = rng() % count;
      std::string const key = std::to_string(i);
      dom::Element* element = nullptr;
      for (Block const& b : live.impl().model.blocks)
        if (std::string const* k = block_attr_value(b, "data-k"); k && *k == key)
          element = live.impl().styles.style_store.element_of(b.element);
      if (!element) {  // hidden (".cold"): found through the DOM instead
        dom::Node* body = live.impl().model.dom->body();
        for (dom::Node* n = body->first_child(); n && !element; n = n->next_in_tree(body))
          if (dom::Element* e = n->as_element(); e && e->get_attribute("data-k") == key) element = e;
      }
      ASSERT_NE(element, nullptr);
      if (rng() % 4 == 0) {
        ids[i] = rng() % 2 ? "one" : (rng() % 2 ? "two" : "");
        if (ids[i].empty())
          remove_attribute_on_element(live.impl(), element, "id");
        else
          set_attribute_on_element(live.impl(), element, "id", ids[i]);
      } else {
        std::string const& token = pool[rng() % pool.size()];
        std::string& c = classes[i];
        size_t const at = (" " + c + " ").find(" " + token + " ");
        c = at == std::string::npos ? c + " " + token : c.substr(0, at) + c.substr(std::min(c.size(), at + token.size() + 1));
        set_attribute_on_element(live.impl(), element, "class", c);
      }
      Document fresh;
      fresh.set_html(page_markup(classes, ids));
      ASSERT_EQ(styles_of(live), styles_of(fresh)) << "seed " << seed << " step " << step;
    }
  }
}

}  // namespace

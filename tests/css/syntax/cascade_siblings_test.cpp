// Structural selectors (positions among siblings, sibling combinators) in a live document: what
// the cascade remembers about siblings between matches must never change a result. Every check
// compares the cascade's rules with direct matching of each selector, which remembers nothing.
//
// Elements already in the tree keep the matches they had until rematched (the cascade's rule);
// after each mutation only the inserted element is checked, and the whole list after a rematch.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "css/cascade.hpp"
#include "dom/dom.hpp"

namespace quorvex::css {
namespace {

// One rule per selector, each setting its own custom property "--rN".
char const* const kSelectors[] = {
    ":nth-child(2n+1)",
    ":nth-child(3n)",
    ":nth-last-child(2)",
    ":nth-of-type(2)",
    ":nth-last-of-type(1)",
    ":first-of-type",
    ":last-of-type",
    ":only-of-type",
    ":first-child",
    ":last-child",
    "li:nth-child(4n+2)",
    ".item + .item",
    "h2 + li",
    ".banner ~ .item",
    "#mark ~ li",
    ".item ~ p",
    ":nth-child(odd of .item)",
    "li:nth-of-type(3n+1) + p",
    ":nth-child(2) ~ :nth-last-of-type(2)",
    ".list > :nth-child(5n) ~ .item",
};

std::string structural_sheet() {
  std::string css;
  for (size_t i = 0; i < std::size(kSelectors); ++i)
    css += std::string(kSelectors[i]) + " { --r" + std::to_string(i) + ": 1 }\n";
  return css;
}

// The "--rN" names of the rules whose selector matches `e`, in rule order.
std::string expected_rules(dom::Element const& e) {
  std::string out;
  for (size_t i = 0; i < std::size(kSelectors); ++i) {
    auto parsed = parse_selector_list(kSelectors[i]);
    if (parsed && match_specificity(parsed->list, e) >= 0) out += "--r" + std::to_string(i) + " ";
  }
  return out;
}

// The same from the cascade's entries.
std::string cascaded_rules(dom::Element const& e) {
  std::vector<bool> seen(std::size(kSelectors));
  for (CascadeEntry const& entry : cascade_entries(e)) {
    std::string_view const name = entry.declaration->name;
    if (name.substr(0, 3) == "--r") seen[std::stoul(std::string(name.substr(3)))] = true;
  }
  std::string out;
  for (size_t i = 0; i < seen.size(); ++i)
    if (seen[i]) out += "--r" + std::to_string(i) + " ";
  return out;
}

class CascadeSiblings : public ::testing::Test {
 protected:
  void SetUp() override {
    doc.reset(dom::Document::create());
    ASSERT_TRUE(doc);
    ASSERT_TRUE(doc->parse("<div class=list></div>"));
    list = doc->body()->first_element_child();
    styles = DocumentStyles::of(*doc);
    ASSERT_NE(styles, nullptr);
    ASSERT_TRUE(styles->attach(Stylesheet::parse(structural_sheet())));
  }

  // A new detached element; the cycle of tags and classes gives every selector some hits.
  dom::Element* make(int i) {
    static char const* const tags[] = {"li", "li", "p", "h2", "li", "p", "li"};
    dom::Element* e = doc->create_element(tags[i % 7]);
    if (i % 5 != 3) e->set_attribute("class", "item");
    return e;
  }

  void expect_matched_alone(dom::Element const& e, std::string const& step) {
    EXPECT_EQ(cascaded_rules(e), expected_rules(e)) << step << ": <" << e.local_name() << "> at " << position(e);
  }
  void expect_all_after_rematch(std::string const& step) {
    styles->rematch_subtree(*list);
    for (dom::Element* e = list->first_element_child(); e; e = e->next_element_sibling())
      expect_matched_alone(*e, step + ", whole list");
  }
  static int position(dom::Element const& e) {
    int n = 0;
    for (dom::Element const* s = &e; s; s = s->previous_element_sibling()) ++n;
    return n;
  }
  dom::Element* child(int index) {
    dom::Element* e = list->first_element_child();
    while (e && index-- > 0) e = e->next_element_sibling();
    return e;
  }
  void append(int i, std::string const& step) {
    dom::Element* e = make(i);
    ASSERT_TRUE(list->append_child(e));
    expect_matched_alone(*e, step);
  }

  dom::DocumentPtr doc;
  dom::Element* list = nullptr;
  DocumentStyles* styles = nullptr;
};

TEST_F(CascadeSiblings, AppendsOneAtATimeMatchLikeDirectMatching) {
  for (int i = 0; i < 60; ++i) append(i, "append " + std::to_string(i));
  expect_all_after_rematch("after appends");
  // One element at a time, from the end: outside any walk.
  for (dom::Element* e = list->first_element_child(); e; e = e->next_element_sibling()) styles->rematch(*e);
  for (dom::Element* e = list->first_element_child(); e; e = e->next_element_sibling())
    expect_matched_alone(*e, "single rematch");
}

TEST_F(CascadeSiblings, InsertionsInsideTheListAndRemovalsAreNoticed) {
  for (int i = 0; i < 30; ++i) append(i, "append");
  struct Step {
    char const* what;
    int at;  // insert before this child; -1: remove child `remove` instead
    int remove;
  };
  Step const steps[] = {
      {"before the first", 0, 0},  {"in the middle", 12, 0},       {"before the last", 31, 0},
      {"remove the first", -1, 0}, {"remove a middle one", -1, 7}, {"before the second", 1, 0},
      {"remove the last", -1, 30}, {"in the middle again", 15, 0},
  };
  int made = 100;
  for (Step const& s : steps) {
    if (s.at < 0) {
      dom::destroy(child(s.remove));
    } else {
      dom::Element* e = make(made++);
      ASSERT_TRUE(list->insert_before(e, child(s.at)));
      expect_matched_alone(*e, s.what);
    }
    append(made++, std::string("append after ") + s.what);
  }
  expect_all_after_rematch("after inserts");
}

// The names of earlier siblings are remembered between appends; changing them must count.
TEST_F(CascadeSiblings, ClassAndIdChangesOfEarlierSiblingsReachLaterAppends) {
  for (int i = 0; i < 20; ++i) append(i, "append");
  child(3)->set_attribute("class", "banner");
  append(20, "after a class was added to an earlier sibling");
  EXPECT_NE(cascaded_rules(*list->last_child()->as_element()).find("--r13 "), std::string::npos);
  child(5)->set_attribute("id", "mark");
  append(21, "after an id was added");
  append(22, "after an id was added, again");
  child(3)->remove_attribute("class");
  child(5)->set_attribute("id", "other");
  append(23, "after both names went away");
  expect_all_after_rematch("after name changes");
}

// Changes the cascade does not hear of (its hook parked) must not leave it counting an old tree.
TEST_F(CascadeSiblings, ChangesWhileTheInsertHookIsParkedAreNoticed) {
  for (int i = 0; i < 12; ++i) append(i, "append");
  dom::Hooks const saved = doc->set_hooks({});
  ASSERT_TRUE(list->insert_before(make(50), child(0)));
  dom::destroy(child(4));
  ASSERT_TRUE(list->append_child(make(51)));
  child(2)->set_attribute("class", "banner");
  doc->set_hooks(saved);
  append(52, "after parked changes");
  append(53, "after parked changes, again");
  expect_all_after_rematch("after parked changes");
}

// Freed nodes' memory comes back as new nodes: nothing remembered about the old ones may apply.
TEST_F(CascadeSiblings, ListsBuiltAgainAfterTheOldOnesWereFreed) {
  for (int round = 0; round < 3; ++round) {
    for (int i = 0; i < 25; ++i) append(i + round, "round " + std::to_string(round));
    dom::Element* fresh = doc->create_element("div");
    fresh->set_attribute("class", "list");
    dom::destroy(list);
    ASSERT_TRUE(doc->body()->append_child(fresh));
    list = fresh;
  }
}

// More element types under one parent than are counted per type, in a walk and by appends.
TEST_F(CascadeSiblings, ManyElementTypesUnderOneParent) {
  std::string html = "<div class=list>";
  for (int i = 0; i < 60; ++i)
    html += "<x-" + std::to_string(i % 23) + " class=item></x-" + std::to_string(i % 23) + ">";
  html += "</div>";
  ASSERT_TRUE(doc->parse(html));
  list = doc->body()->first_element_child();
  ASSERT_TRUE(styles->detach_all());
  ASSERT_TRUE(styles->attach(Stylesheet::parse(structural_sheet())));
  for (dom::Element* e = list->first_element_child(); e; e = e->next_element_sibling())
    expect_matched_alone(*e, "attach walk");
  for (int i = 0; i < 30; ++i) {
    dom::Element* e = doc->create_element("x-" + std::to_string(i % 29));
    ASSERT_TRUE(list->append_child(e));
    expect_matched_alone(*e, "append of many types");
  }
  expect_all_after_rematch("many types");
}

}  // namespace
}  // namespace quorvex::css

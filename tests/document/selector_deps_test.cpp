// How far an attribute change reaches through the stylesheets' selectors: the four cached
// questions over the attached sheets, and the generated-content question per change.
#include <gtest/gtest.h>

#include "doc_helpers.hpp"
#include "framework/document/styles/selector_deps.hpp"
#include "framework/document/styles/stylesheets.hpp"

namespace {

using namespace quorvex::detail;
using namespace quorvex::detail::test;
using quorvex::Document;

struct DependencyCase {
  char const* rule;
  char const* name;
  bool referenced, element_only, spares_siblings, reaches_ancestors;
};

// One sheet per row; the answers for one attribute name.
DependencyCase const kDependencyCases[] = {
    {".open > .menu{color:red}", "class", true, false, true, false},
    {"input:checked + label{color:red}", "checked", true, false, false, false},
    {"[data-state=open] ~ .panel{color:red}", "data-state", true, false, false, false},
    {"[data-state=open] ~ .panel{color:red}", "class", true, true, false, false},
    {"#main{color:red}", "id", true, true, true, false},
    {".x{color:red}", "data-state", false, true, true, false},
    {"[DATA-Up]{color:red}", "data-up", true, true, true, false},
    // Tests nested in logical pseudo-classes count.
    {".a:not([data-x]){color:red}", "data-x", true, true, true, false},
    {"div:is([data-y], .z){color:red}", "data-y", true, true, true, false},
    {"span:is(.open .x){color:red}", "class", true, false, true, false},
    {"span:where(.a + .b){color:red}", "class", true, false, false, false},
    // State pseudo-classes read attributes that other elements share.
    {"input:disabled{color:red}", "disabled", true, false, false, false},
    {"button:enabled{color:red}", "disabled", true, false, false, false},
    {"option:checked{color:red}", "selected", true, false, false, false},
    {"a:link{color:red}", "href", true, false, false, false},
    {"input:checked{color:red}", "data-x", false, true, true, false},
    // :has() arguments are matched against other elements, which an ancestor's style depends on.
    {".row:has(.sel){color:red}", "class", true, false, true, true},
    {".row:has(+ [data-on]){color:red}", "data-on", true, false, false, true},
    // "of S" lists are matched against the siblings too: a change there re-matches them.
    {"li:nth-child(2 of .on){color:red}", "class", true, false, false, false},
    // Only style rules: an unmatched @media block is no attached sheet.
    {"@media (min-width: 99999px){[data-m]{color:red}}", "data-m", false, true, true, false},
};

class DependencyTable : public ::testing::TestWithParam<DependencyCase> {};

TEST_P(DependencyTable, AnswersFromTheAttachedSheets) {
  DependencyCase const& c = GetParam();
  Document doc;
  doc.set_html(std::string("<style>") + c.rule + "</style><div id=main>x</div>");
  auto& d = doc.impl();
  SCOPED_TRACE(std::string(c.rule) + " / " + c.name);
  EXPECT_EQ(attr_referenced_by_selectors(d, c.name), c.referenced);
  EXPECT_EQ(attr_change_matches_element_only(d, c.name), c.element_only);
  EXPECT_EQ(attr_change_spares_siblings(d, c.name), c.spares_siblings);
  EXPECT_EQ(attr_change_reaches_ancestors(d, c.name), c.reaches_ancestors);
}

INSTANTIATE_TEST_SUITE_P(Sheets, DependencyTable, ::testing::ValuesIn(kDependencyCases));

TEST(SelectorDependencies, WithoutSheetsNothingIsReferenced) {
  Document doc;  // no DOM, no cascade
  auto& d = doc.impl();
  EXPECT_FALSE(attr_referenced_by_selectors(d, "class"));
  EXPECT_TRUE(attr_change_matches_element_only(d, "class"));
  EXPECT_TRUE(attr_change_spares_siblings(d, "class"));
  EXPECT_FALSE(attr_change_reaches_ancestors(d, "class"));
}

TEST(SelectorDependencies, AnswersStayCachedUntilTheSheetsChange) {
  Document doc;
  doc.set_html("<div id=a>x</div>");
  auto& d = doc.impl();
  EXPECT_FALSE(attr_referenced_by_selectors(d, "data-late"));
  EXPECT_EQ(d.styles.attr_referenced.count("data-late"), 1u);
  // The cache answers, even though a rule now tests the name...
  d.styles.attr_referenced["data-late"] = true;
  EXPECT_TRUE(attr_referenced_by_selectors(d, "data-late"));
  // ...until a sheet is attached, which empties every cache.
  attach_stylesheet(d, "[data-late] + p{color:red}", {});
  EXPECT_TRUE(d.styles.attr_referenced.empty() && d.styles.attr_sibling_safe.empty() &&
              d.styles.attr_subject_only.empty() && d.styles.attr_reaches_ancestors.empty());
  EXPECT_TRUE(attr_referenced_by_selectors(d, "data-late"));
  EXPECT_FALSE(attr_change_spares_siblings(d, "data-late"));
  // A load forgets them as well.
  doc.set_html("<p>y</p>");
  EXPECT_TRUE(d.styles.attr_referenced.empty());
  EXPECT_FALSE(attr_referenced_by_selectors(d, "data-late"));
}

// ---- generated content ----

struct GeneratedCase {
  char const* rule;
  char const* name;
  char const* old_value;
  char const* new_value;
  bool depends;
};

GeneratedCase const kGeneratedCases[] = {
    {".tab.active::after{content:'x'}", "class", "tab", "tab active", true},
    // Class tests are passed over for a class change: any element could become a tab.
    {".tab.active::after{content:'x'}", "class", "x", "x active", true},
    {".tab.active::after{content:'x'}", "class", "x", "x y", false},
    {".tab.active::after{content:'x'}", "class", "a b", "b a", false},
    {".tab.active::after{content:'x'}", "class", "a active", "a", true},
    {"p[data-open]::before{content:'x'}", "data-open", "", "1", false},  // the element is no p
    {"div[data-open]::before{content:'x'}", "data-open", "", "1", true},
    {".row[data-open] > span::before{content:'x'}", "data-open", "", "1", false},  // not a .row
    {".tab > span::before{content:'x'}", "class", "", "tab", true},                // as the ancestor
    {".tab + span::before{content:'x'}", "class", "", "tab", true},                // as the sibling
    {"#tab::after{content:'x'}", "id", "", "tab", true},
    {"div{color:red}", "class", "a", "b", false},
};

class GeneratedTable : public ::testing::TestWithParam<GeneratedCase> {};

TEST_P(GeneratedTable, AnswersForTheElement) {
  GeneratedCase const& c = GetParam();
  Document doc;
  doc.set_html(std::string("<style>") + c.rule + "</style><div id=e>x</div>");
  auto& d = doc.impl();
  SCOPED_TRACE(std::string(c.rule) + " / " + c.name + ": '" + c.old_value + "' -> '" + c.new_value + "'");
  EXPECT_EQ(generated_content_depends_on_attr(d, c.name, find_dom_element_by_id(d, "e"), c.old_value, c.new_value),
            c.depends);
}

INSTANTIATE_TEST_SUITE_P(Rules, GeneratedTable, ::testing::ValuesIn(kGeneratedCases));

TEST(SelectorDependencies, CompoundsTestAnAttributeByItsSelectors) {
  auto parsed = quorvex::css::parse_selector_list("div.b[DATA-K=w]::before");
  ASSERT_TRUE(parsed);
  quorvex::css::Compound const& c = parsed->list.selectors[0].compounds[0];
  std::vector<std::string> changed{"b"};
  EXPECT_TRUE(compound_tests_attr(c, "class", changed));
  EXPECT_FALSE(compound_tests_attr(c, "class", {}));
  EXPECT_TRUE(compound_tests_attr(c, "data-k", {}));
  EXPECT_FALSE(compound_tests_attr(c, "id", {}));
  // Whether it could match whatever the attribute holds is the CSS library's compound_may_match.
  Document doc;
  doc.set_html("<div id=e class='a b' data-k=v>x</div>");
  quorvex::dom::Element const* e = find_dom_element_by_id(doc.impl(), "e");
  EXPECT_FALSE(quorvex::css::compound_may_match(c, *e, {}));
  EXPECT_TRUE(quorvex::css::compound_may_match(c, *e, "data-k"));
}

}  // namespace

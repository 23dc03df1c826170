// The small operations the framework controls share: change records and their names, numeric
// and truthy attributes, number and percentage formats, and class-list and element operations.
#include <gtest/gtest.h>

#include "control_test_helpers.hpp"
#include "framework/document/controls/control_values.hpp"
#include "framework/document/frame/scrollbars.hpp"
#include "framework/document/model/lookups.hpp"

namespace quorvex::detail {
namespace {

using test::Changes;
using test::ControlPage;

// The number is printed with the given decimals, then trailing zeros and a bare point are cut:
// 12.5 with two decimals goes from 12.50 to 12.5. Zeros before the point stay, so 100 remains 100.
// A small negative keeps its sign: -0.001 becomes -0.00 and then -0.
TEST(ControlValues, CompactNumbers) {
  struct Case {
    double x;
    int decimals;
    char const* text;
  } const cases[] = {{100, 2, "100"},       {5, 0, "5"},
                     {12.5, 2, "12.5"},     {3.0, 2, "3"},
                     {0.5, 3, "0.5"},       {-0.001, 2, "-0"},
                     {1.005, 9, "1.005"},   {0.125, 2, "0.12"} /* ties as printf rounds them */,
                     {1e-10, 9, "0"},       {-12.3456, 3, "-12.346"},
                     {1000.10, 1, "1000.1"}};
  for (Case const& c : cases) EXPECT_EQ(compact_number(c.x, c.decimals), c.text) << c.x << " " << c.decimals;
}

TEST(ControlValues, PercentagesAndNormalizedValues) {
  // The share is clamped to 0 through 1 before it is scaled, and the result keeps at most two
  // decimals: 0.123456 gives 12.35%.
  EXPECT_EQ(percent_string(0.5), "50%");
  EXPECT_EQ(percent_string(1.7), "100%");
  EXPECT_EQ(percent_string(-1), "0%");
  EXPECT_EQ(percent_string(0.123456), "12.35%");
  // An empty range gives 0 rather than dividing by zero. Otherwise the result is (value - low) /
  // (high - low), clamped: (7.5 - 5) / (10 - 5) = 0.5.
  EXPECT_EQ(normalized_control_value(5, 5, 5), 0);
  EXPECT_EQ(normalized_control_value(7.5, 5, 10), 0.5);
  EXPECT_EQ(normalized_control_value(11, 5, 10), 1);
  EXPECT_EQ(normalized_control_value(1, 5, 10), 0);
}

// A number may follow a space, use an exponent (7.5e1 is 75) and have text after it (12px is 12).
// Empty, unreadable or missing text and a null element give the caller's fallback. For truth, a
// bare attribute counts as true and the comparison is case-sensitive, so TRUE does not.
TEST(ControlValues, NumericAndTruthyAttributes) {
  ControlPage p("<div id=e a='abc' b=' 7.5e1' c='' d='12px' t1 t2=true t3=checked t4=1 f1=TRUE f2=false f3=0></div>");
  dom::Element* e = p.el("e");
  EXPECT_EQ(element_attr_double(e, "a", -1), -1);
  EXPECT_EQ(element_attr_double(e, "b", -1), 75);
  EXPECT_EQ(element_attr_double(e, "c", -1), -1);
  EXPECT_EQ(element_attr_double(e, "d", -1), 12);
  EXPECT_EQ(element_attr_double(e, "missing", -1), -1);
  EXPECT_EQ(element_attr_double(nullptr, "b", -1), -1);
  for (char const* name : {"t1", "t2", "t3", "t4"}) EXPECT_TRUE(element_attr_true(e, name)) << name;
  for (char const* name : {"f1", "f2", "f3", "missing"}) EXPECT_FALSE(element_attr_true(e, name)) << name;
  EXPECT_FALSE(element_attr_true(nullptr, "t1"));
}

TEST(WidgetChanges, NamesComeFromTheElementOrItsNearestNamedAncestor) {
  ControlPage p(
      "<div data-qvx-name=panel id=outer><div id=x data-qvx-name=''></div><p><b></b></p></div>"
      "<div><i></i></div>");
  dom::Element* body = p.impl().model.dom->body();
  dom::Element* b = first_descendant_tag(body, "b");
  dom::Element* i = first_descendant_tag(body, "i");
  ASSERT_TRUE(b && i);
  // The last argument marks a live change, so true comes back as "~" and false as "!".
  emit_widget_change(p.impl(), p.el("x"), "1", true);  // an empty name gives way to the id
  // The ancestor has both a name and an id, and the name wins: the record says panel, not outer.
  emit_widget_change(p.impl(), b, "2", false);         // neither: the ancestor's name
  // Without any name to report under, the change is dropped. A null element is dropped too, so
  // four calls leave two records.
  emit_widget_change(p.impl(), i, "3", false);         // nothing named above it
  emit_widget_change(p.impl(), nullptr, "4", false);
  EXPECT_EQ(p.changes(), (Changes{"x=1~", "panel=2!"}));
}

// Scroll offsets travel in a queue of their own, each as a final record, with zero and negative
// offsets passed on as they are. The last check shows that none of them reaches the ordinary
// changes.
TEST(WidgetChanges, ScrollOffsetsInDecimal) {
  ControlPage p("<div id=list></div>");
  for (long offset : {0L, 1234L, -7L}) emit_widget_scroll(p.impl(), p.el("list"), offset);
  std::vector<std::string> got;
  for (auto const& c : p.doc.take_widget_scrolls()) got.push_back(c.name + "=" + c.value + (c.committed ? "!" : "~"));
  EXPECT_EQ(got, (std::vector<std::string>{"list=0!", "list=1234!", "list=-7!"}));
  EXPECT_TRUE(p.changes().empty());
}

TEST(ClassLists, ComputingSettingAndFinding) {
  ControlPage p(
      "<div id=none></div><div id=xyx class='x y x'></div><div id=sp class='a  b'></div>"
      "<div id=cr class='a&#13;b&#12;c'></div>"
      "<div id=root class=k><div id=child class=k></div></div>");
  // class_list_set only computes the new text and leaves the element alone. Adding a token that is
  // already there does not repeat it, but runs of spaces shrink to one. Removing x from "x y x"
  // takes out the first occurrence and leaves "y x".
  struct Case {
    char const* id;
    char const* token;
    bool present;
    char const* text;
  } const cases[] = {
      {"none", "x", true, "x"}, {"xyx", "x", false, "y x"}, {"xyx", "y", true, "x y x"},
      {"sp", "b", true, "a b"}, {"sp", "c", true, "a b c"}, {"none", "x", false, ""},
  };
  for (Case const& c : cases) EXPECT_EQ(class_list_set(p.el(c.id), c.token, c.present), c.text) << c.id << c.token;
  // Carriage returns and form feeds do not separate tokens.
  EXPECT_TRUE(class_list_contains(p.el("cr"), "a\rb\fc"));
  EXPECT_FALSE(class_list_contains(p.el("cr"), "a"));
  EXPECT_FALSE(class_list_contains(p.el("xyx"), ""));
  // The result tells whether the attribute was written. Removing an absent token changes nothing,
  // so no empty class attribute appears on the element.
  EXPECT_FALSE(set_element_class(p.impl(), p.el("none"), "x", false));
  EXPECT_FALSE(p.has("none", "class")) << "nothing written";
  EXPECT_TRUE(set_element_class(p.impl(), p.el("sp"), "on", true));
  EXPECT_EQ(p.attr("sp", "class"), "a b on");
  EXPECT_FALSE(set_element_class(p.impl(), nullptr, "on", true));
  // The search includes the starting element itself and goes from the outside in, so root is found
  // before its child with the same class.
  EXPECT_EQ(first_descendant_with_class(p.el("root"), "k"), p.el("root"));
  EXPECT_EQ(first_descendant_with_class(p.el("root")->parent_element(), "k"), p.el("root"));
  EXPECT_EQ(first_descendant_with_class(nullptr, "k"), nullptr);
}

TEST(ElementOperations, HidingLayersCountingItemsAndDisabledItems) {
  ControlPage p(
      "<div id=m1 style='left:5px' data-plx-base-style=''></div>"
      "<div id=m2 style='left:5px' data-plx-base-style='top:1px'></div>"
      "<div id=m3 style='left:5px'></div>"
      "<div id=menu><div class=plx-menu__item></div><div class=plx-menu__item>"
      "<span role=menuitem></span></div><div class=plx-menu__item></div><hr></div>"
      "<div id=d1 aria-disabled=false></div><div id=d2 aria-disabled=true></div><div id=d3 disabled></div>"
      "<div id=d4 class=plx-tree__row--disabled></div><div id=d5 class=plx-list__item--disabled></div>");
  // Hiding puts back the style saved in data-plx-base-style and then deletes the saved copy. An
  // empty saved style (m1) or none at all (m3) means the style attribute goes away; m2 gets its
  // top:1px back.
  EXPECT_TRUE(hide_layer_element(p.impl(), p.el("m1")));
  EXPECT_TRUE(p.has("m1", "hidden"));
  EXPECT_FALSE(p.has("m1", "style"));
  EXPECT_FALSE(p.has("m1", "data-plx-base-style"));
  EXPECT_TRUE(hide_layer_element(p.impl(), p.el("m2")));
  EXPECT_EQ(p.attr("m2", "style"), "top:1px");
  EXPECT_FALSE(p.has("m2", "data-plx-base-style"));
  EXPECT_TRUE(hide_layer_element(p.impl(), p.el("m3")));
  EXPECT_FALSE(p.has("m3", "style"));
  EXPECT_FALSE(hide_layer_element(p.impl(), p.el("m3"))) << "already hidden";
  EXPECT_FALSE(hide_layer_element(p.impl(), nullptr));
  // Three elements match by class and one by role. The role=menuitem span counts although it sits
  // inside an item that is counted too, and the hr does not: 3 + 1 = 4.
  EXPECT_EQ(count_menu_items(p.el("menu")), 4);
  EXPECT_EQ(count_menu_items(nullptr), 0);
  // aria-disabled is judged by its value, so "false" leaves the item enabled, while the mere
  // presence of disabled is enough. The disabled classes of tree rows and list items count as
  // well.
  EXPECT_FALSE(item_is_disabled(p.el("d1")));
  for (char const* id : {"d2", "d3", "d4", "d5"}) EXPECT_TRUE(item_is_disabled(p.el(id))) << id;
}

}  // namespace
}  // namespace quorvex::detail

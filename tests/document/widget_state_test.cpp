// Named widgets and transient UI state: values set by the application (numbers for the value
// controls, colour texts for colour fields, text for the rest), and open menus and popovers
// carried across a reload of the page.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "doc_helpers.hpp"

namespace {

using namespace quorvex::detail;
using namespace quorvex::detail::test;
using quorvex::Document;

std::string attr(Document& doc, std::string_view id, std::string_view name) {
  quorvex::dom::Element* e = element_by_id(doc, id);
  return e ? std::string(e->get_attribute(name)) : std::string("<none>");
}

// ---- widget values ----

TEST(WidgetValues, NumbersMustBeTheWholeTextApartFromWhiteSpace) {
  struct Case {
    char const* text;
    bool accepted;
    char const* stored;  // the slider's "data-value" afterwards
  } const cases[] = {
      {"42", true, "42"},  {"  42 ", true, "42"}, {"\t-3.5\n", true, "-3.5"}, {" 42x", false, "7"},
      {"abc", false, "7"}, {"", false, "7"},      {"   ", false, "7"},        {"1e999", false, "7"},
      {"nan", false, "7"}, {"inf", false, "7"},   {"1e6", true, "1000000"},
  };
  for (Case const& c : cases) {
    Document doc;
    // A fresh page for each case, starting at 7: a rejected text must leave that 7 in place, and
    // no case sees the result of the one before. What is stored is the number written out again,
    // not the text given, so "1e6" reads back as "1000000" and the white space around "  42 " is
    // gone.
    doc.set_html("<div id=s class=plx-slider data-qvx-name=vol data-value=7></div>");
    EXPECT_EQ(doc.set_widget_value("vol", c.text), c.accepted) << '"' << c.text << '"';
    EXPECT_EQ(attr(doc, "s", "data-value"), c.stored) << '"' << c.text << '"';
  }
}

TEST(WidgetValues, RangesClampAndTheFirstNamedWidgetWins) {
  Document doc;
  doc.set_html(
      "<div id=a class=plx-fader data-qvx-name=f data-min=0 data-max=10></div>"
      "<div id=b class=plx-fader data-qvx-name=f></div>"
      "<div id=k class=plx-knob data-qvx-name=k min=0 max=1><span id=kv class=plx-knob__value>0</span></div>");
  // 42 lies above data-max=10, so the call succeeds but stores 10.
  ASSERT_TRUE(doc.set_widget_value("f", "42"));
  EXPECT_EQ(attr(doc, "a", "data-value"), "10");
  // The second fader has the same name but is not touched: it never had a data-value, which reads
  // as "".
  EXPECT_EQ(attr(doc, "b", "data-value"), "");
  // The value sits at its maximum and the position is 0%, so the fader's offset is measured from
  // the maximum end.
  EXPECT_NE(attr(doc, "a", "style").find("--pos:0%"), std::string::npos) << attr(doc, "a", "style");
  // The comparison is made after clamping: 42 becomes 10 again, which is already stored.
  EXPECT_FALSE(doc.set_widget_value("f", "42"));  // nothing changes the second time
  ASSERT_TRUE(doc.set_widget_value("k", "0.25"));
  // The knob's visible text follows its value; the page started it at 0.
  EXPECT_EQ(element_by_id(doc, "kv")->text_content(), "0.25");
  EXPECT_FALSE(doc.set_widget_value("missing", "1"));
  EXPECT_FALSE(doc.set_widget_value("", "1"));
  EXPECT_TRUE(doc.impl().queues.widget_changes.empty());  // values from the program are not reported back
}

TEST(WidgetValues, ACombosValueGoesToItsValueElement) {
  Document doc;
  doc.set_html(
      "<div id=c class=plx-combo data-qvx-name=n>"
      "<input id=v class=plx-combo__value type=text value=1 min=0 max=100></div>");
  ASSERT_TRUE(doc.set_widget_value("n", "12.5"));
  // The number lands on the inner input that shows it and is mirrored on the combo itself. The
  // input's block holds its live text apart from the attribute, so that is checked too.
  EXPECT_EQ(attr(doc, "v", "value"), "12.5");
  EXPECT_EQ(attr(doc, "c", "data-value"), "12.5");
  EXPECT_EQ(block_by_id(doc, "v").value(), "12.5");
}

TEST(WidgetValues, AColourFieldTakesAColourTextBeforeAnyOtherKind) {
  Document doc;
  doc.set_html(
      "<div id=f class='plx-colorfield plx-slider' data-qvx-name=c data-value='#000000'>"
      "<span id=chip class=plx-colorfield__chip></span></div>");
  // The element is also a slider, for which "12" would be a valid number. Its refusal shows that
  // the colour field's rule is applied first.
  EXPECT_FALSE(doc.set_widget_value("c", "12"));
  ASSERT_TRUE(doc.set_widget_value("c", "#f00"));
  // The short form is stored in full and in upper case: each digit is doubled, so f00 becomes
  // FF0000.
  EXPECT_EQ(attr(doc, "f", "data-value"), "#FF0000");
  EXPECT_EQ(attr(doc, "chip", "data-plx-color"), "#FF0000");
}

TEST(WidgetValues, AnyOtherWidgetTakesItsValueAndTheLiveText) {
  Document doc;
  doc.set_html("<input id=t type=text data-qvx-name=name value=old><div id=d data-qvx-name=plain></div>");
  ASSERT_TRUE(doc.set_widget_value("name", "new text"));
  EXPECT_EQ(attr(doc, "t", "value"), "new text");
  EXPECT_EQ(block_by_id(doc, "t").value(), "new text");
  // The caret ends up behind the last character; "new text" has 8.
  EXPECT_EQ(block_by_id(doc, "t").caret(), 8u);
  EXPECT_TRUE(doc.set_widget_value("name", "new text"));  // a text control: always true
  EXPECT_TRUE(doc.set_widget_value("plain", "x"));
  // An element that is no known control gets a plain value attribute, not data-value, and reports
  // false when the same text is set again.
  EXPECT_EQ(attr(doc, "d", "value"), "x");
  EXPECT_FALSE(doc.set_widget_value("plain", "x"));
}

TEST(WidgetValues, CustomRepaintQueuesTheBlocksThatCarryTheName) {
  Document doc;
  doc.set_html("<div id=a data-qvx-paint=wave></div><div id=b data-qvx-paint=other></div>");
  // The rectangle is set by hand so that the expected dirty area is known exactly.
  doc.impl().model.blocks[size_t(block_of(doc, "a"))].rect = {0, 0, 40, 20};
  // Clear whatever loading the page has queued, so that what is found below comes from the repaint
  // request alone.
  doc.impl().frame.dirty_rects.clear();
  doc.impl().frame.paint_dirty = false;
  doc.set_custom_paint("wave", {});  // no registration needed to ask for a repaint
  EXPECT_TRUE(doc.request_custom_repaint("wave"));
  ASSERT_EQ(doc.impl().frame.dirty_rects.size(), 1u);
  EXPECT_EQ(doc.impl().frame.dirty_rects[0], (quorvex::Rect{0, 0, 40, 20}));
  EXPECT_TRUE(doc.impl().frame.paint_dirty);
  EXPECT_FALSE(doc.request_custom_repaint("none"));
  EXPECT_FALSE(doc.request_custom_repaint(""));
}

// ---- transient state ----

constexpr char const* kLayers =
    "<button id=t1 data-plx-target='#m1'>menu</button>"
    "<div id=m1 class=plx-menu %s style='top:5px' data-plx-base-style='left:1px'>"
    "<div id=sub class='plx-menu plx-menu__sub'>s</div></div>"
    "<div class=plx-menu>no id</div>"
    "<div id=p1 class=plx-popover hidden>hidden popover</div>"
    "<div id=s1 class=qvx-select__menu>select</div>";

// The "%s" in kLayers is a plain marker replaced here, not a printf format. It decides only
// whether m1 is hidden; the other layers are the same in both pages.
std::string layers_page(bool open) {
  std::string page = kLayers;
  page.replace(page.find("%s"), 2, open ? "" : "hidden");
  return page;
}

TEST(TransientState, OpenTopLevelLayersWithAnIdAreCaptured) {
  Document doc;
  doc.set_html(layers_page(true));
  Document::TransientState state = doc.capture_transient_state();
  // Only m1 and s1 qualify: sub is open but lies inside m1, one menu has no id to find it by
  // later, and p1 is hidden.
  ASSERT_EQ(state.layers.size(), 2u);
  auto const& m = state.layers[0];
  EXPECT_EQ(m.id, "m1");
  EXPECT_EQ(m.style, "top:5px");
  EXPECT_EQ(m.base_style, "left:1px");
  EXPECT_EQ(m.trigger_target, "#m1");
  EXPECT_TRUE(m.menu);
  EXPECT_FALSE(m.popover);
  EXPECT_EQ(state.layers[1].id, "s1");
  EXPECT_TRUE(state.layers[1].menu);
  EXPECT_TRUE(Document().capture_transient_state().layers.empty());
}

TEST(TransientState, AnOpenMenuSurvivesAReload) {
  Document doc;
  doc.set_html(layers_page(true));
  Document::TransientState state = doc.capture_transient_state();
  doc.set_html(layers_page(false));  // the new page has the menu closed
  // A bare hidden attribute has an empty value, so this line would also pass without it; the next
  // one proves it is there.
  ASSERT_EQ(attr(doc, "m1", "hidden"), "");
  ASSERT_TRUE(element_by_id(doc, "m1")->has_attribute("hidden"));
  // A known size that the restore must reset to 0 when it opens a layer. It is set again before
  // the second restore, which finds the menu already open and must leave the 100 alone.
  doc.impl().frame.content_size = {100, 100};
  doc.restore_transient_state(state);
  EXPECT_FALSE(element_by_id(doc, "m1")->has_attribute("hidden"));
  EXPECT_EQ(attr(doc, "t1", "aria-expanded"), "true");
  EXPECT_EQ(doc.impl().frame.content_size.w, 0);
  // A second restore changes nothing.
  doc.impl().frame.content_size = {100, 100};
  doc.restore_transient_state(state);
  EXPECT_EQ(doc.impl().frame.content_size.w, 100);
}

// Rows built alike share their menus' id: the row whose menu was open gets it back, with its own
// trigger expanded, and the other rows stay closed.
TEST(TransientState, AnOpenMenuOfRowsBuiltAlikeReopensInItsRow) {
  // Builds three identical rows with only row `open` showing its menu; -1 matches no row and
  // closes them all.
  auto rows = [](int open) {
    std::string page;
    for (int i = 0; i < 3; ++i)
      page += "<div class=row><button data-plx-toggle=menu data-plx-target='#m'>menu</button>"
              "<div id=m class=plx-menu" + std::string(i == open ? "" : " hidden") + ">item</div></div>";
    return page;
  };
  Document doc;
  doc.set_html(rows(1));
  Document::TransientState const state = doc.capture_transient_state();
  doc.set_html(rows(-1));
  doc.restore_transient_state(state);
  // The three menus share one id, so a lookup by id can't tell them apart. Walking the tree
  // collects menus and triggers in document order, which makes index i the row number in both
  // lists.
  quorvex::dom::Node* const root = document_dom_root(doc.impl());
  std::vector<quorvex::dom::Element*> menus, triggers;
  for (quorvex::dom::Node* n = root; n; n = n->next_in_tree(root)) {
    quorvex::dom::Element* const e = n->as_element();
    if (e && e->id() == "m") menus.push_back(e);
    if (e && e->get_attribute("data-plx-target") == "#m") triggers.push_back(e);
  }
  ASSERT_EQ(menus.size(), 3u);
  ASSERT_EQ(triggers.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(menus[i]->has_attribute("hidden"), i != 1) << i;
    // Comparing with "true" lets a closed row's trigger either lack aria-expanded or hold another
    // value.
    EXPECT_EQ(triggers[i]->get_attribute("aria-expanded") == "true", i == 1) << i;
  }
}

TEST(TransientState, ALayerThatChangedKindIsLeftAlone) {
  Document doc;
  doc.set_html(layers_page(true));
  Document::TransientState state = doc.capture_transient_state();
  // The id still matches, but the element is no longer a menu, so the captured state must not open
  // it.
  doc.set_html("<div id=m1 class=plain hidden>now something else</div>");
  doc.restore_transient_state(state);
  EXPECT_TRUE(element_by_id(doc, "m1")->has_attribute("hidden"));
}

TEST(TransientState, APopoverInsideAColourFieldIsResynced) {
  std::string page =
      "<div id=f class=plx-colorfield data-value='#00FF00'>"
      "<button data-plx-target='#pop'>c</button>"
      "<div id=pop class=plx-popover %s><span id=pc class=plx-colorfield__picker-chip></span></div></div>";
  auto with = [&](char const* hidden) {
    std::string p = page;
    p.replace(p.find("%s"), 2, hidden);
    return p;
  };
  Document doc;
  doc.set_html(with(""));
  Document::TransientState state = doc.capture_transient_state();
  ASSERT_EQ(state.layers.size(), 1u);
  EXPECT_TRUE(state.layers[0].popover);
  doc.set_html(with("hidden"));
  doc.restore_transient_state(state);
  EXPECT_FALSE(element_by_id(doc, "pop")->has_attribute("hidden"));
  // The chip has no style in the markup, so the colour found here has to come from the data-value
  // of the field around it.
  EXPECT_NE(attr(doc, "pc", "style").find("#00FF00"), std::string::npos) << attr(doc, "pc", "style");
}

}  // namespace

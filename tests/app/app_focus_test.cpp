// Where the focus may rest in a View's page, played through App::dispatch: a press on a label
// focuses its control only while the control is shown and enabled, and a rebuild, a style change
// or a closing layer that hides the focused control moves the focus away, while a rebuild that
// makes an open layer and its trigger again keeps that layer open with the focus in it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>

#include "css_rect.hpp"
#include "framework/app/shell/app_impl.hpp"
#include "framework/document/document_impl.hpp"
#include "framework/document/model/blocks.hpp"
#include "quorvex/app.hpp"

namespace quorvex {
namespace {

using test::css_element;
using test::css_rect;

void press_at(App& app, EventType type, Point at) {
  Event e;
  e.type = type;
  e.pos = at;
  app.dispatch(e);
}

// Lays the page out and clicks the middle of the first laid-out element the selector matches.
void click(App& app, std::string_view selector) {
  app.document().layout(320, 240);
  Rect const r = css_rect(app.document(), selector);
  ASSERT_GT(r.w, 0) << selector << " is not laid out";
  Point const at{r.x + r.w / 2, r.y + r.h / 2};
  press_at(app, EventType::MouseDown, at);
  press_at(app, EventType::MouseUp, at);
}

void type(App& app, std::string_view text) {
  Event e;
  e.type = EventType::TextInput;
  e.text = std::string(text);
  app.dispatch(e);
}

void press_key(App& app, Key key) {
  Event e;
  e.type = EventType::KeyDown;
  e.key = key;
  app.dispatch(e);
}

// The first element the selector matches, its block, and the value its text control edits.
int32_t block_of(App& app, std::string_view selector) {
  dom::Element const* const e = css_element(app.document(), selector);
  return e ? detail::block_index_for_exact_element(app.document().impl(), e) : -1;
}
std::string value_of(App& app, std::string_view selector) {
  int32_t const b = block_of(app, selector);
  return b < 0 ? "<no block>" : std::string(app.document().impl().model.blocks[size_t(b)].value());
}
int32_t focused(App const& app) { return app.document().impl().input.focused_block; }

// ---- labels ------------------------------------------------------------------------------------

// The field the user types in, then a label "l" (an upload button, as such a label is usually
// styled) and its control "c": a press on the label focuses the control only when it is shown and
// enabled, as in a browser. A control that is not shown takes no focus (the press is one on the
// label's text, which the field loses), and the keys typed next do not reach it; a disabled one,
// pressed through its label or itself, takes no focus either and the field keeps it.
TEST(FocusEligibility, APressOnALabelFocusesItsControlOnlyWhileItIsShownAndEnabled) {
  enum class Focus { Control, Field, Nothing };
  struct Case {
    char const* what;
    char const* markup;
    char const* pressed;      // the selector pressed
    Focus focus;              // where the focus is after the press
    char const* control_now;  // what the control holds once "Z" was typed
  };
  Case const cases[] = {
      {"shown", "<label for=c id=l class=plx-btn>Rename</label><input id=c value=x>", "#l", Focus::Control, "xZ"},
      {"display: none on it", "<label for=c id=l class=plx-btn>Rename</label><input id=c value=x style='display:none'>",
       "#l", Focus::Nothing, "x"},
      {"display: none around it",
       "<label for=c id=l class=plx-btn>Rename</label><div style='display:none'><input id=c value=x></div>", "#l",
       Focus::Nothing, "x"},
      {"visibility: hidden",
       "<label for=c id=l class=plx-btn>Rename</label><input id=c value=x style='visibility:hidden'>", "#l",
       Focus::Nothing, "x"},
      {"in a closed menu",
       "<label for=c id=l class=plx-btn>Find</label><div class=plx-menu hidden><input id=c value=x></div>", "#l",
       Focus::Nothing, "x"},
      {"a hidden file input",
       "<label for=c id=l class=plx-btn>Upload</label><input type=file id=c style='display:none'>", "#l",
       Focus::Nothing, ""},
      {"inside the label, display: none",
       "<label id=l class=plx-btn>Upload<input id=c value=x style='display:none'></label>", "#l", Focus::Nothing, "x"},
      {"disabled", "<label for=c id=l class=plx-btn>Rename</label><input id=c value=x disabled>", "#l", Focus::Field,
       "x"},
      {"disabled, pressed itself", "<input id=c value=x disabled>", "#c", Focus::Field, "x"},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    App app;
    app.set_view([&](View& v) {
      v.input("Name", "", {}, "name");
      v.html(c.markup);
    });
    click(app, "input[data-qvx-name=name]");
    type(app, "ab");
    ASSERT_EQ(focused(app), block_of(app, "input[data-qvx-name=name]"));
    click(app, c.pressed);
    int32_t const expected = c.focus == Focus::Control ? block_of(app, "#c")
                             : c.focus == Focus::Field ? block_of(app, "input[data-qvx-name=name]")
                                                       : -1;
    EXPECT_EQ(focused(app), expected);
    type(app, "Z");
    EXPECT_EQ(value_of(app, "#c"), c.control_now);
    EXPECT_EQ(value_of(app, "input[data-qvx-name=name]"), c.focus == Focus::Field ? "abZ" : "ab");
  }
}

// ---- the focus in what is hidden ---------------------------------------------------------------

// A field the user typed into, then a change: a rebuild (the builder's `changed` turns true), or
// a pointer move over the selector `hover`. Where the change hides the field, the focus leaves it
// and the keys typed next reach no control; where the rebuild makes the open layer holding the
// field again with its trigger, the layer stays open and the field keeps the focus.
TEST(FocusEligibility, TheFocusLeavesAFieldThatIsNoLongerShownAndStaysInALayerMadeAgainOpen) {
  struct Case {
    char const* what;
    std::function<void(View&, bool changed)> build;
    char const* open;    // pressed first to open the field's layer; empty: none
    char const* field;   // the field the user types in
    char const* hover;   // the change is a pointer move over this; empty: a rebuild
    char const* layer;   // the layer that is open after the change; empty: none
    bool keeps_focus;
  };
  auto const search_menu = [](View& v) { v.input("", "", {}, "search"); };
  Case const cases[] = {
      {"display: none on a box around it, by a rebuild",
       [](View& v, bool changed) {
         WidgetRef field = v.input("Name", "", {}, "name");
         if (changed) field.attr("style", "display:none");
       },
       "", "input[data-qvx-name=name]", "", "", false},
      {"visibility: hidden, by a class a rebuild gives a box around it",
       [](View& v, bool changed) {
         View::Scope box = v.container(changed ? "plx-folded" : "", "box");
         v.input("Name", "", {}, "name");
       },
       "", "input[data-qvx-name=name]", "", "", false},
      {"its menu closed, the menu bar's next menu hovered",
       [search_menu](View& v, bool) {
         View::Scope bar = v.menu_bar("bar");
         v.menu_button("Find", search_menu, "find");
         v.menu_button("Edit", [](View& m) { m.menu_item("Undo", {}, {}, "undo"); }, "edit");
       },
       "[data-plx-target='#qvx-menu-find']", "input[data-qvx-name=search]", "[data-plx-target='#qvx-menu-edit']",
       "#qvx-menu-edit", false},
      {"a colour field's open picker, a notice inserted above",
       [](View& v, bool changed) {
         if (changed) v.paragraph("Saved");
         v.colorfield("Tint", "#3366cc", "tint");
       },
       ".plx-colorfield__caret", ".plx-colorfield__picker-input", "", "#qvx-cf-tint-picker", true},
      {"a menu holding a search field, a notice inserted above",
       [search_menu](View& v, bool changed) {
         if (changed) v.paragraph("Saved");
         v.menu_button("Find", search_menu, "find");
       },
       "[data-plx-target='#qvx-menu-find']", "input[data-qvx-name=search]", "", "#qvx-menu-find", true},
      {"a menu made again without its trigger",
       [search_menu](View& v, bool changed) {
         if (changed) v.paragraph("Saved");
         if (!changed) v.menu_button("Find", "find-menu", "find");
         v.menu("find-menu", search_menu);
       },
       "[data-plx-target='#find-menu']", "input[data-qvx-name=search]", "", "", false},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    App app;
    app.set_stylesheet(".plx-folded{visibility:hidden}");
    bool changed = false;
    app.set_view([&](View& v) { c.build(v, changed); });
    if (*c.open) click(app, c.open);
    click(app, c.field);
    press_key(app, Key::End);
    type(app, "gh");  // no hex digits: a picker's field reads none as a colour
    ASSERT_EQ(focused(app), block_of(app, c.field));
    std::string const typed = value_of(app, c.field);
    if (*c.hover) {
      app.document().layout(320, 240);
      Rect const r = css_rect(app.document(), c.hover);
      press_at(app, EventType::MouseMove, {r.x + r.w / 2, r.y + r.h / 2});
    } else {
      changed = true;
      app.rebuild_view();
    }
    if (*c.layer) {
      dom::Element const* const layer = css_element(app.document(), c.layer);
      ASSERT_NE(layer, nullptr);
      EXPECT_FALSE(layer->has_attribute("hidden"));
    }
    if (c.keeps_focus) {
      EXPECT_EQ(focused(app), block_of(app, c.field));
    } else {
      EXPECT_EQ(focused(app), -1);
      EXPECT_FALSE(app.document().text_editing_active());
    }
    type(app, "Z");
    EXPECT_EQ(value_of(app, c.field), c.keeps_focus ? typed + "Z" : typed);
  }
}

}  // namespace
}  // namespace quorvex

// Where the focus may rest in a View's page, played through App::dispatch: a press on a label
// focuses its control only while the control is shown and enabled.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace quorvex

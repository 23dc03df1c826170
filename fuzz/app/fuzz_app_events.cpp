// Random event streams through an App's event path, without a window: a page of controls (menus,
// sliders, a colour field, text fields, a scroll box, a virtual list), or a view built by a
// builder whose callbacks change what the next build makes. After every event the App does what
// its frame would: the rebuild the event asked for, then layout at the current size. Checks that
// the block list keeps its pre-order and that the hovered and pressed blocks are blocks.
//
// Input layout: byte 0 picks the page (bit 0: the view, else the HTML page) and the first size;
// the rest is events, an operation byte followed by its argument bytes (see next_event).
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "app_fuzz_support.hpp"
#include "quorvex/view.hpp"

namespace {

using namespace quorvex;
using fuzz::ByteReader;

// Replays one input as up to 256 events against a single App and checks the block list after each
// of them. next_event turns bytes into an Event, and can also change the viewport size or ask for
// a full click. In the view case the handlers set up by build_view write to a ViewState and
// invalidate the App, and the settle step after the dispatch runs the builder again. The ViewState
// therefore carries the changes from one build to the next.
constexpr char kPage[] = R"(<!doctype html><html><head><style>
body{margin:0;font:14px sans-serif} button:hover{color:red} button:active{background:#333}
.box{height:80px;overflow:auto} .tall{height:400px} .row{display:flex;gap:4px}
.plx-menu{display:none} .plx-menu.open{display:block;position:absolute;top:20px}
details[open] p{color:blue} .virtual{height:60px;overflow-y:scroll}
</style></head><body>
<div class=row><button data-qvx-name=ok>OK</button><button id=cancel>Cancel</button>
<input type=checkbox data-qvx-name=check><input type=radio name=r data-qvx-name=r1><input type=radio name=r></div>
<input type=text data-qvx-name=name value="some text"><textarea data-qvx-name=notes>a
b</textarea>
<select data-qvx-name=choice><option>one<option selected>two<option>three</select>
<input type=range min=0 max=10 value=3 data-qvx-name=level>
<div class=plx-slider data-qvx-name=slide data-value=0.5><div class=plx-fader></div></div>
<div class=plx-knob data-qvx-name=knob data-value=2></div>
<div class=plx-combo data-qvx-name=combo><button>pick</button><div class=plx-drop><div>a</div><div>b</div></div></div>
<div class=plx-colorfield data-qvx-name=color data-value="#336699"><div class=plx-color-square></div>
<div class=plx-hue-bar></div></div>
<div class=plx-menu id=menu><button>Item</button></div><div class=plx-popover><p>pop</p></div>
<details><summary>More</summary><p>inside</p></details>
<div class=box><div class=tall>scroll me</div></div>
<div class=virtual data-qvx-virtual data-qvx-name=list><div class=tall>rows</div></div>
<p contenteditable>edit</p><a href="#x">link</a>
</body></html>)";

// What the view's callbacks change.
struct ViewState {
  int rows = 3;
  // Counts presses of the add button only; the rows' delete buttons leave it alone.
  int clicks = 0;
  bool checked = false;
  std::string text = "name", choice;
};

// The handlers keep references to `s` and `app`, so both must be alive whenever an event is
// dispatched.
void build_view(View& v, ViewState& s, App& app) {
  SourceLocation const at("fuzz_app_events.cpp", 1, 1);
  v.open_node(WidgetKind::Panel, "section", "", "__panel", at, true);
  v.set_text(v.open_node(WidgetKind::Heading, "h2", "", "__title", at, false), "Clicks " + std::to_string(s.clicks));
  WidgetNode& add = v.open_node(WidgetKind::Button, "button", "btn", "add", at, false);
  v.set_text(add, "Add");
  v.set_click_handler(add, [&s, &app] { ++s.rows, ++s.clicks, app.invalidate(); });
  WidgetNode& check_box = v.open_node(WidgetKind::Checkbox, "input", "", "check", at, false);
  v.set_attr(check_box, "type", "checkbox");
  if (s.checked) v.set_attr(check_box, "checked", "");
  v.set_change_handler(check_box, [&s, &app](std::string_view value) {
    s.checked = value == "true" || value == "1" || value == "on";
    app.invalidate();
  });
  // The field exists only while the box is checked, so unchecking it removes a control that
  // earlier events may have used.
  if (s.checked) {
    WidgetNode& field = v.open_node(WidgetKind::TextInput, "input", "", "name", at, false);
    v.set_attr(field, "type", "text");
    v.set_attr(field, "value", s.text);
    // The cut at 64 bytes bounds the text, which every row repeats; it may split a multi-byte
    // character.
    v.set_change_handler(field, [&s, &app](std::string_view value) { s.text = value.substr(0, 64), app.invalidate(); });
  }
  for (int i = 0; i < s.rows; ++i) {
    v.open_node(WidgetKind::Container, "div", "row", "__row" + std::to_string(i), at, true);
    v.set_text(v.open_node(WidgetKind::Text, "#text", "", "", at, false), s.text + " " + std::to_string(i));
    WidgetNode& del = v.open_node(WidgetKind::Button, "button", "", "del" + std::to_string(i), at, false);
    v.set_text(del, "x");
    // Whichever row's button is pressed, the last row goes: with 3 rows, pressing del0 leaves rows
    // 0 and 1.
    v.set_click_handler(del, [&s, &app] { s.rows = std::max(0, s.rows - 1), app.invalidate(); });
    v.close_node();
  }
  WidgetNode& choice = v.open_node(WidgetKind::Dropdown, "select", "", "choice", at, true);
  for (char const* option : {"one", "two", "three"}) {
    WidgetNode& o = v.open_node(WidgetKind::Container, "option", "", std::string("__") + option, at, false);
    v.set_text(o, option);
    // The choice starts empty and matches no option, so the first build marks none as selected.
    if (s.choice == option) v.set_attr(o, "selected", "");
  }
  v.set_change_handler(choice, [&s, &app](std::string_view value) { s.choice = value, app.invalidate(); });
  v.close_node();
  WidgetNode& level = v.open_node(WidgetKind::Slider, "input", "", "level", at, false);
  v.set_attr(level, "type", "range");
  v.set_attr(level, "max", "10");
  // Unlike the other handlers this one doesn't invalidate, so the new text waits in the state
  // until something else causes a build.
  v.set_change_handler(level, [&s](std::string_view value) { s.text = value.substr(0, 8); });
  v.set_text(v.open_node(WidgetKind::TextArea, "textarea", "", "notes", at, false), "notes");
  v.set_text(v.open_node(WidgetKind::RawHtml, "#html", "", "__raw", at, false),
             "<div class=box><div class=tall>raw</div></div>");
  // The rows and the select have their own close_node; the section opened first is left to this
  // call.
  v.close_to(1);
}

Event next_event(ByteReader& in, Size& vp, bool& click) {
  uint8_t const op = in.byte();
  Event e;
  auto point = [&] {
    // For a width of 200, byte 0 gives -10 and byte 255 gives 255 * 220 / 256 - 10 = 209.
    int32_t const x = int32_t(in.byte()) * (vp.w + 20) / 256 - 10;  // a little outside too
    int32_t const y = int32_t(in.byte()) * (vp.h + 20) / 256 - 10;
    return Point{x, y};
  };
  // The modifiers share the byte with the operation: 0x21 is 33, so 33 % 11 = 0 is a mouse move
  // with shift held.
  e.shift = op & 0x20, e.ctrl = op & 0x40, e.alt = op & 0x80;
  switch (op % 11) {
    case 0: e.type = EventType::MouseMove, e.pos = point(); break;
    case 1: e.type = EventType::MouseDown, e.pos = point(), e.button = MouseButton(in.byte() % 3); break;
    case 2: e.type = EventType::MouseUp, e.pos = point(), e.button = MouseButton(in.byte() % 3); break;
    case 3:
      e.type = EventType::MouseWheel, e.pos = point();
      // The signed byte gives steps of 1/16, from -8 to 7.9375.
      e.wheel_dx = float(int8_t(in.byte())) / 16, e.wheel_dy = float(int8_t(in.byte())) / 16;
      break;
    case 4:
    case 5:
      e.type = op % 11 == 4 ? EventType::KeyDown : EventType::KeyUp;
      e.key = Key(in.byte() % 53), e.key_code = in.byte();
      break;
    case 6: e.type = EventType::TextInput, e.text = in.text(8); break;
    case 7:
      e.type = EventType::Composition, e.text = in.text(8);
      // Each index is 0 to 11 whatever the text's length, so it may lie past the end, and the
      // clause may end before it begins.
      e.composition_cursor = in.byte() % 12, e.composition_clause_begin = in.byte() % 12;
      e.composition_clause_end = in.byte() % 12;
      break;
    // Both cases are reachable since 11 is odd: 8 gains focus, 19 loses it.
    case 8: e.type = (op & 1) ? EventType::FocusLost : EventType::FocusGained; break;
    case 9:
      // Sizes run from 1 to 1021, never 0. The new size stays in `vp` for the next layout and for
      // later points.
      vp.w = 1 + in.byte() * 4, vp.h = 1 + in.byte() * 4;
      e.type = EventType::Resize, e.pos = {vp.w, vp.h};
      break;
    default: e.type = EventType::MouseDown, e.pos = point(), click = true; break;  // the release follows
  }
  return e;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
  if (size < 1) return 0;
  App app(fuzz::headless_config());
  ViewState state;
  // The shifts drop bit 0, so the page choice doesn't affect the size; the range is 200 to 327 by
  // 150 to 213.
  Size vp{200 + (data[0] >> 1), 150 + (data[0] >> 2)};
  if (data[0] & 1)
    app.set_view([&state, &app](View& v) { build_view(v, state, app); });
  else
    app.load_html(kPage);
  // The first event needs a page that is already built and laid out.
  fuzz::settle(app, vp);
  ByteReader in(data + 1, size - 1);
  // An event cut short by the end of the input is completed with zero bytes.
  for (int events = 0; !in.done() && events < 256; ++events) {
    bool click = false;
    Event e = next_event(in, vp, click);
    app.dispatch(e);
    if (click) {
      // The release reuses the press's position and modifiers, with no rebuild or layout in
      // between.
      e.type = EventType::MouseUp;
      app.dispatch(e);
    }
    fuzz::settle(app, vp);
    fuzz::check_blocks(app);
  }
  return 0;
}

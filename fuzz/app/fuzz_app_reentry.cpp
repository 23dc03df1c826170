// Callbacks that re-enter the App while it works, without a window: custom paints, widget click,
// change and commit handlers, virtual list and tree provider queries and row actions, clipboard
// hooks, event and capture handlers, the view builder, the layout-changed callback and the log
// handler each take an action chosen by the input when they run: load a page, set a view,
// rebuild, set a stylesheet, replace the document's HTML, set a widget's value, dispatch another
// event, replace the custom paints, the clipboard hooks or the event handlers, or throw. Events
// drive the page, and frames lay it out and paint it through a painter that draws nothing. The
// sanitizers are the oracle: no use of freed memory, whatever a callback does; an exception a
// callback throws may leave the App call it came through, and the App stays usable after it.
//
// Input layout: byte 0 picks the first page (bit 0: the view, else the HTML page); then one byte
// per hook (see Hook): its action (low nibble) and how many of its calls take it (high bits);
// the rest is operations, an operation byte followed by its argument bytes (see step).
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>

#include "../../tests/support/null_painter.hpp"
#include "app_fuzz_support.hpp"
#include "quorvex/log.hpp"
#include "quorvex/view.hpp"
#include "quorvex/virtual_list.hpp"

namespace {

using namespace quorvex;
using fuzz::ByteReader;

// Where a callback runs.
enum Hook : uint8_t {
  kPaint,
  kClick,
  kChange,
  kCommit,
  kItemCount,
  kItemSize,
  kIsSelected,
  kItemText,
  kActivate,
  kDepth,
  kIsExpandable,
  kIsExpanded,
  kToggle,
  kClipboardGet,
  kClipboardSet,
  kEvent,
  kCapture,
  kBuilder,
  kLayoutChanged,
  kLog,
  kHookCount
};

enum class Act : uint8_t {
  None,
  LoadPage,
  SetView,
  Rebuild,
  SetStylesheet,
  SetHtml,
  Invalidate,
  SetValue,
  Dispatch,
  ReplacePaint,
  ReplaceClipboard,
  ReplaceHandlers,
  Throw,
  kCount
};

constexpr char const* kPages[] = {
    "<style>body{margin:0} div[data-qvx-paint]{height:20px}</style><div data-qvx-paint=p></div>"
    "<input data-qvx-name=name value='some text'><textarea data-qvx-name=notes>a\nb</textarea>"
    "<button data-qvx-name=ok>OK</button><div data-qvx-paint=p></div>",
    // Many more blocks than the first: the block list moves when this one replaces it.
    ("<p>replaced</p><input value=x><ul><li>1<li>2<li>3<li>4<li>5<li>6<li>7<li>8<li>9<li>10<li>11<li>12<li>13<li>14"
     "<li>15<li>16<li>17<li>18<li>19<li>20<li>21<li>22<li>23<li>24<li>25<li>26<li>27<li>28<li>29<li>30</ul>"),
    "",
};
constexpr char const* kSheets[] = {"p{color:red} input{width:100px}", "", "div{height:50px!important}"};

struct Reentry {
  App* app = nullptr;
  VirtualListProvider list;
  VirtualTreeProvider tree;
  test::NullPainter painter;
  Act acts[kHookCount] = {};
  int budget[kHookCount] = {};
  int page = 1;            // the next of kPages (and kSheets) to load
  int dispatch_depth = 0;  // nested dispatches under way

  void act(Hook hook);
  void build(View& v);
  void install_paint();
  void install_clipboard();
  void install_handlers();
};

// Runs the hook's action while its budget lasts; a nested dispatch goes two levels deep at most.
void Reentry::act(Hook hook) {
  if (budget[hook] <= 0) return;
  --budget[hook];
  App& a = *app;
  switch (acts[hook]) {
    case Act::None: break;
    case Act::LoadPage: a.load_html(kPages[page++ % 3]); break;
    case Act::SetView: a.set_view([this](View& v) { build(v); }); break;
    case Act::Rebuild: a.rebuild_view(); break;
    case Act::SetStylesheet: a.set_stylesheet(kSheets[page++ % 3]); break;
    case Act::SetHtml: a.document().set_html(kPages[page++ % 3]); break;
    case Act::Invalidate: a.invalidate(); break;
    case Act::SetValue: a.set_widget_value("name", "set"), a.set_widget_value("level", "7"); break;
    case Act::Dispatch:
      if (dispatch_depth < 2) {
        ++dispatch_depth;
        Event e;
        e.type = EventType::MouseDown, e.pos = {10, 30};
        a.dispatch(e);
        e.type = EventType::MouseUp;
        a.dispatch(e);
        --dispatch_depth;
      }
      break;
    case Act::ReplacePaint: install_paint(); break;
    case Act::ReplaceClipboard: install_clipboard(); break;
    case Act::ReplaceHandlers: install_handlers(); break;
    case Act::Throw: throw std::runtime_error("callback failed");
    case Act::kCount: break;
  }
}

void Reentry::build(View& v) {
  act(kBuilder);
  v.button("OK", false, "ok").on_click([this] { act(kClick); });
  v.input("Name", "some text", {}, "name").on_change([this](std::string_view) { act(kChange); });
  v.slider("Level", 3, 0, 10, "level").on_commit([this](std::string_view) { act(kCommit); });
  v.textarea("Notes", "a\nb", 2, "notes");
  v.canvas("p");
  v.virtual_list("list", list);
  v.virtual_tree("tree", tree);
}

void Reentry::install_paint() {
  app->set_custom_paint("p", [this](Painter&, Rect const&) { act(kPaint); });
}

void Reentry::install_clipboard() {
  app->document().set_clipboard(
      [this] {
        act(kClipboardGet);
        return std::string("pasted");
      },
      [this](std::string_view) { act(kClipboardSet); });
}

void Reentry::install_handlers() {
  app->on_event([this](Event const&, auto const&) {
    act(kEvent);
    return false;
  });
  app->on_event_capture([this](Event const&, auto const&) {
    act(kCapture);
    return false;
  });
}

void install_providers(Reentry& r) {
  r.list.item_count = [&r] {
    r.act(kItemCount);
    return std::size_t(40);
  };
  r.list.item_size = [&r](std::size_t) {
    r.act(kItemSize);
    return 20.0;
  };
  r.list.item_text = [&r](std::size_t i) {
    r.act(kItemText);
    return "row " + std::to_string(i);
  };
  r.list.is_selected = [&r](std::size_t i) {
    r.act(kIsSelected);
    return i % 3 == 0;
  };
  r.list.activate = [&r](std::size_t, SelectMod) { r.act(kActivate); };
  r.tree.item_count = [&r] {
    r.act(kItemCount);
    return std::size_t(12);
  };
  r.tree.item_text = [](std::size_t i) { return "node " + std::to_string(i); };
  r.tree.depth = [&r](std::size_t i) {
    r.act(kDepth);
    return int(i % 3);
  };
  r.tree.is_expandable = [&r](std::size_t i) {
    r.act(kIsExpandable);
    return i % 3 == 0;
  };
  r.tree.is_expanded = [&r](std::size_t) {
    r.act(kIsExpanded);
    return true;
  };
  r.tree.toggle = [&r](std::size_t) { r.act(kToggle); };
}

// What a frame does: the rebuild asked for, layout, paint. An exception a callback throws leaves
// the call it came through.
void frame(Reentry& r) {
  App& app = *r.app;
  try {
    fuzz::settle(app, {320, 240});
    app.document().draw(r.painter);
  } catch (std::exception const&) {}
}

Event pointer(EventType type, ByteReader& in) {
  Event e;
  e.type = type;
  e.pos = {int32_t(in.byte()) * 340 / 256 - 10, int32_t(in.byte()) * 260 / 256 - 10};
  return e;
}

// One operation: pointer events, wheel, keys (Ctrl+C, X, V and A among them), text, a frame, or
// a widget value written from outside.
void step(Reentry& r, ByteReader& in) {
  App& app = *r.app;
  uint8_t const op = in.byte();
  Event e;
  switch (op % 9) {
    case 0: e = pointer(EventType::MouseMove, in); break;
    case 1: e = pointer(EventType::MouseDown, in); break;
    case 2: e = pointer(EventType::MouseUp, in); break;
    case 3:
      e = pointer(EventType::MouseWheel, in);
      e.wheel_dy = float(int8_t(in.byte())) / 8;
      break;
    case 4: {
      static constexpr Key kKeys[] = {Key::C,   Key::X,     Key::V,         Key::A,         Key::Z,
                                      Key::Tab, Key::Enter, Key::Backspace, Key::ArrowDown, Key::Escape};
      e.type = EventType::KeyDown;
      e.key = kKeys[in.byte() % std::size(kKeys)];
      e.ctrl = op & 0x10, e.shift = op & 0x20;
      break;
    }
    case 5: e.type = EventType::TextInput, e.text = "typed"; break;
    case 6: return frame(r);
    case 7: app.set_widget_value("notes", "written"); return;
    default: {
      // A click where the input says: the press, the release, and the frame after them.
      Event down = pointer(EventType::MouseDown, in);
      try {
        app.dispatch(down);
        down.type = EventType::MouseUp;
        app.dispatch(down);
      } catch (std::exception const&) {}
      return frame(r);
    }
  }
  try {
    app.dispatch(e);
  } catch (std::exception const&) {}
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
  if (size < 1 + kHookCount) return 0;
  Reentry r;
  App::Config config = fuzz::headless_config();
  config.on_layout_changed = [&r] { r.act(kLayoutChanged); };
  for (int h = 0; h < kHookCount; ++h) {
    r.acts[h] = Act((data[1 + h] & 0x0f) % uint8_t(Act::kCount));
    r.budget[h] = data[1 + h] >> 6;
  }
  install_providers(r);
  set_log_handler([&r](LogRecord const&) { r.act(kLog); });
  {
    App app(config);
    r.app = &app;
    r.install_paint();
    r.install_clipboard();
    r.install_handlers();
    try {
      if (data[0] & 1)
        app.set_view([&r](View& v) { r.build(v); });
      else
        app.load_html(kPages[0]), app.document().attach_script(DocumentScript::UiControls);
    } catch (std::exception const&) {}
    frame(r);
    ByteReader in(data + 1 + kHookCount, size - 1 - kHookCount);
    for (int ops = 0; !in.done() && ops < 128; ++ops) step(r, in);
  }
  set_log_handler({});
  return 0;
}

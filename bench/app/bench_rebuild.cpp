// View rebuilds of an App without a window: a patching rebuild that changes one label of a
// list of rows, against a full build of the same view (page shell loaded, tree replayed);
// rebuilds that insert or remove elements (a row at the end of the list, a note at the end of
// the widget gallery); the event path of a click into its callback; a widget changed between
// passes under a resting pointer, wheel steps over a plain scroller, a key typed into one of
// many keyless inputs that each have a change handler, and a frame of keys typed into a field
// that keeps its state, with the rebuilds it costs.
#include <benchmark/benchmark.h>

#include <source_location>
#include <string>

#include "css/selector.hpp"
#include "framework/app/shell/app_impl.hpp"
#include "gallery.hpp"
#include "quorvex/app.hpp"

namespace {

using namespace quorvex;

// `rows` named buttons; the first one's label changes with `tick`.
void rows_view(View& v, int rows, int tick) {
  for (int i = 0; i < rows; ++i) {
    std::string const name = "row" + std::to_string(i);
    WidgetNode& b = v.open_node(WidgetKind::Button, "button", "", name, std::source_location::current(), false);
    v.set_text(b, i == 0 ? "first " + std::to_string(tick) : name);
  }
}

// Changes the first label and rebuilds, `full` as after set_stylesheet or a changed dock
// arrangement (the page shell loaded and the tree replayed), else patching the live document.
void run_rebuilds(benchmark::State& state, bool full) {
  int const rows = int(state.range(0));
  int tick = 0;
  App app;
  app.set_view([&](View& v) { rows_view(v, rows, tick); });
  for (auto _ : state) {
    ++tick;
    if (full) app.impl().view_mounted = false;
    app.rebuild_view();
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_RebuildPatch(benchmark::State& state) { run_rebuilds(state, false); }
BENCHMARK(BM_RebuildPatch)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_RebuildFull(benchmark::State& state) { run_rebuilds(state, true); }
BENCHMARK(BM_RebuildFull)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The selector matching work per rebuild since `start` (css::selector_match_steps), a figure
// that load on the machine does not blur.
void match_steps_counter(benchmark::State& state, uint64_t start) {
  state.counters["match_steps"] = double(css::selector_match_steps() - start) / double(state.iterations());
}

// A rebuild that adds a row at the end of the list, then one that takes it away again: a
// structural settle of the list's element.
void BM_RebuildInsertRow(benchmark::State& state) {
  int const rows = int(state.range(0));
  bool extra = false;
  App app;
  app.set_view([&](View& v) { rows_view(v, rows + (extra ? 1 : 0), 0); });
  uint64_t const steps = css::selector_match_steps();
  for (auto _ : state) {
    extra = !extra;
    app.rebuild_view();
  }
  state.SetItemsProcessed(state.iterations());
  match_steps_counter(state, steps);
}
BENCHMARK(BM_RebuildInsertRow)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The widget gallery (under the framework stylesheet) with a note added at its end, then taken
// away, rebuild by rebuild: a structural settle of the whole page.
void BM_RebuildGalleryNote(benchmark::State& state) {
  gallery::State s;
  bool note = false;
  App app;
  app.set_view([&](View& v) {
    gallery::build(v, s);
    if (note) v.open_node(WidgetKind::Container, "div", "", "bench-note", std::source_location::current(), false);
  });
  uint64_t const steps = css::selector_match_steps();
  for (auto _ : state) {
    note = !note;
    app.rebuild_view();
  }
  state.SetItemsProcessed(state.iterations());
  match_steps_counter(state, steps);
}
BENCHMARK(BM_RebuildGalleryNote)->Unit(benchmark::kMicrosecond);

// Press and release over a button whose click callback is bound, on a laid-out page.
void BM_ClickToCallback(benchmark::State& state) {
  App app;
  int clicks = 0;
  app.set_view([&](View& v) {
    rows_view(v, 100, 0);
    v.set_click_handler(v.root().children.back(), [&] { ++clicks; });
  });
  app.document().layout(800, 4000);
  Rect const r = app.document().find_element_rect("[data-qvx-name=row99]");
  Event down, up;
  down.type = EventType::MouseDown;
  up.type = EventType::MouseUp;
  down.pos = up.pos = {r.x + r.w / 2, r.y + r.h / 2};
  for (auto _ : state) {
    app.dispatch(down);
    app.dispatch(up);
  }
  if (clicks != int(state.iterations())) state.SkipWithError("the click did not reach its callback");
}
BENCHMARK(BM_ClickToCallback)->Unit(benchmark::kMicrosecond);

// A label of a list of rows changed between passes through its widget reference, on a laid-out
// page, with the pointer resting on the last row (1) or never seen (0): the settle, and with a
// resting pointer the layout and hit test that find what lies under it.
void BM_WidgetTextUnderRestingPointer(benchmark::State& state) {
  App app;
  app.set_view([](View& v) { rows_view(v, 1000, 0); });
  app.document().layout(800, 4000);
  if (state.range(0) != 0) {
    Rect const r = app.document().find_element_rect("[data-qvx-name=row999]");
    Event move;
    move.type = EventType::MouseMove;
    move.pos = {r.x + r.w / 2, r.y + r.h / 2};
    app.dispatch(move);
  }
  WidgetRef first = app.impl().view->find_widget("row0");
  int tick = 0;
  for (auto _ : state) first.text("first " + std::to_string(++tick));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WidgetTextUnderRestingPointer)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Wheel steps down and back up over a plain scroller of 1000 rows under the pointer: each
// scrolls, and the row then under the pointer is hovered.
void BM_WheelStepOverScroller(benchmark::State& state) {
  std::string html =
      "<style>body{margin:0} #box{overflow:auto;height:400px} .r{height:20px}"
      " .r:hover{background:#c33}</style><div id=box>";
  for (int i = 0; i < 1000; ++i) html += "<div class=r>row " + std::to_string(i) + "</div>";
  App app;
  app.load_html(html + "</div>");
  app.document().layout(800, 600);
  Event wheel;
  wheel.type = EventType::MouseWheel;
  wheel.pos = {100, 200};
  float dy = -1;
  for (auto _ : state) {
    wheel.wheel_dy = dy;
    dy = -dy;
    app.dispatch(wheel);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WheelStepOverScroller)->Unit(benchmark::kMicrosecond);

// A character typed into the last of `rows` inputs, each with its own change handler (all keyless
// but the last, which the benchmark finds by its name): the text edit and the routing of its
// change to the handler of the input typed into.
void BM_TypeIntoOneOfManyInputs(benchmark::State& state) {
  int const rows = int(state.range(0));
  int changes = 0;
  App app;
  app.set_view([&](View& v) {
    for (int i = 0; i < rows; ++i)
      v.input("Name", "", {}, i + 1 == rows ? "last" : "").on_change([&changes](std::string_view) { ++changes; });
  });
  app.document().layout(800, 600);
  Rect const r = app.document().find_element_rect("[data-qvx-name=last]");
  Event e;
  e.button = MouseButton::Left;
  e.pos = {r.x + r.w - 20, r.y + r.h / 2};
  for (EventType type : {EventType::MouseMove, EventType::MouseDown, EventType::MouseUp}) {
    e.type = type;
    app.dispatch(e);
  }
  Event key;
  key.type = EventType::TextInput;
  key.text = "a";
  for (auto _ : state) app.dispatch(key);
  if (changes != int(state.iterations())) state.SkipWithError("the typed text did not reach its handler");
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TypeIntoOneOfManyInputs)->Arg(1000)->Arg(10000)->Arg(40000)->Unit(benchmark::kMicrosecond);

// A frame of typing: `keys` characters typed into a field whose change handler keeps the state
// and asks for a rebuild (the README's way), beside 100 rows, then the frame's rebuild. The
// rebuilds its handlers asked for wait for the frame, so a frame costs one rebuild however many
// keys it read ("rebuilds_per_frame"); the field is emptied between frames, untimed.
void BM_TypingFrame(benchmark::State& state) {
  int const keys = int(state.range(0));
  std::string draft;
  int64_t builds = 0;
  App app;
  app.set_view([&](View& v) {
    ++builds;
    rows_view(v, 100, 0);
    v.input("Message", draft, {}, "draft").on_change([&](std::string_view s) {
      draft = s;
      app.invalidate();
    });
  });
  app.document().layout(800, 4000);
  Rect const r = app.document().find_element_rect("[data-qvx-name=draft]");
  Event e;
  e.button = MouseButton::Left;
  e.pos = {r.x + r.w - 20, r.y + r.h / 2};
  for (EventType type : {EventType::MouseDown, EventType::MouseUp}) {
    e.type = type;
    app.dispatch(e);
  }
  Event key;
  key.type = EventType::TextInput;
  key.text = "a";
  int64_t timed_builds = 0;
  for (auto _ : state) {
    int64_t const before = builds;
    for (int i = 0; i < keys; ++i) app.dispatch(key);
    if (app.impl().rebuild_requested) app.rebuild_view();  // the frame
    timed_builds += builds - before;
    state.PauseTiming();
    draft.clear();
    app.rebuild_view();
    state.ResumeTiming();
  }
  if (timed_builds == 0) state.SkipWithError("the typing did not reach its handler");
  state.counters["rebuilds_per_frame"] = double(timed_builds) / double(state.iterations());
  state.SetItemsProcessed(state.iterations() * keys);
}
BENCHMARK(BM_TypingFrame)->Arg(1)->Arg(8)->Arg(32)->Unit(benchmark::kMicrosecond);

}  // namespace

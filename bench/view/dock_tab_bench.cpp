// Dock tab gestures on a View-emitted workspace of about 2,000 blocks under the framework
// stylesheet, dispatched without a window: a press that switches a pane's tab up to the next
// recorded frame (layout and Document::draw into a display list), one pointer move of a started
// drag over an unchanged target (the ghost moves without a DOM write), and a whole drag and drop
// of a tab into another pane with the settle and the frame that follow.
#include <benchmark/benchmark.h>

#include <string>

#include "../layout/measuring_painter.hpp"
#include "framework/document/docking/dock_queries.hpp"
#include "framework/document/docking/dock_tab_gestures.hpp"
#include "framework/document/document_impl.hpp"
#include "framework/document/model/blocks.hpp"
#include "framework/render/display_list.hpp"
#include "quorvex/pellax.hpp"
#include "quorvex/view.hpp"

namespace quorvex {
namespace {

using bench::MeasuringPainter;
namespace qd = detail;

constexpr int kWidth = 1280, kHeight = 800;

void rows(View& v, int n) {
  for (int r = 0; r < n; ++r) v.element_ref("div", {}, "__r" + std::to_string(r)).attr("style", "height:4px");
}

// Left: "a" with the tab "b"; right: "c"; bottom: "d"; each panel's content about 480 blocks.
std::string workspace_page() {
  View v;
  v.rebuild(nullptr, [](View& view) {
    view.document_view("ws", [](View& w) {
      w.document([](View& d) { rows(d, 480); });
      DockHandle a = w.dockpanel("Alpha", DockLocation::docked(Dock::Left), [](View& p) { rows(p, 480); }, {}, "a");
      w.dockpanel("Beta", DockLocation::tab().in(a), [](View& p) { rows(p, 480); }, {}, "b");
      w.dockpanel("Gamma", DockLocation::docked(Dock::Right), [](View& p) { rows(p, 480); }, {}, "c");
      w.dockpanel("Delta", DockLocation::docked(Dock::Bottom), [](View& p) { rows(p, 480); }, {}, "d");
    });
  });
  return v.to_html_document();
}

struct Workspace {
  MeasuringPainter m;
  Document doc;
  qd::DisplayListBuilder builder{m.painter.get()};
  std::string html = workspace_page();

  Workspace() { reload(); }
  void reload() {
    static std::string const sheet = pellax::css_bundle();
    doc.impl().styles.viewport_width = kWidth;
    doc.impl().styles.viewport_height = kHeight;
    doc.set_user_stylesheet(sheet, "frameworks/css/");
    doc.set_html(html);
    doc.attach_script(DocumentScript::UiControls);
    frame();
  }
  // What the window's next frame does with the document: lay out when due, record the drawing.
  void frame() {
    if (doc.content_size().w == 0) doc.layout(kWidth, kHeight, m.painter.get());
    builder.begin_frame(kWidth, kHeight, 1);
    doc.draw(builder);
    builder.end_frame();
    benchmark::DoNotOptimize(builder.list());
    (void)doc.take_paint_dirty();
    (void)doc.take_dirty_rects();
  }
  Rect rect_of(dom::Element* e) {
    int32_t const b = qd::block_index_for_exact_element(doc.impl(), e);
    return b >= 0 ? doc.impl().model.blocks[size_t(b)].rect : Rect{};
  }
  Point tab_centre(std::string_view panel) {
    Rect const r = rect_of(qd::find_dockpane_tab_for_panel_id(doc.impl(), panel));
    return {r.x + r.w / 2, r.y + r.h / 2};
  }
  Point pane_centre(std::string_view panel) {
    Rect const r = rect_of(qd::ancestor_with_class(qd::find_dockpane_tab_for_panel_id(doc.impl(), panel), "plx-dockpane"));
    return {r.x + r.w / 2, r.y + r.h / 2};
  }
  DispatchResult send(EventType type, Point p) {
    Event e;
    e.type = type;
    e.pos = p;
    return doc.dispatch(e, *m.painter);
  }
};

void BM_DockTabPressToSwitchedFrame(benchmark::State& state) {
  Workspace w;
  Point const a = w.tab_centre("a"), b = w.tab_centre("b");
  bool to_b = true;
  for (auto _ : state) {
    Point const p = to_b ? b : a;
    DispatchResult const r = w.send(EventType::MouseDown, p);
    w.send(EventType::MouseUp, p);
    w.frame();
    if (!r.invalidate_view) state.SkipWithError("the press did not switch the tab");
    to_b = !to_b;
  }
  state.counters["blocks"] = double(w.doc.impl().model.blocks.size());
}
BENCHMARK(BM_DockTabPressToSwitchedFrame)->Unit(benchmark::kMicrosecond);

void BM_DockTabArmedDragMove(benchmark::State& state) {
  Workspace w;
  Point const p = w.tab_centre("a");
  Point const over = w.pane_centre("c");
  w.send(EventType::MouseDown, p);
  w.send(EventType::MouseMove, {p.x + 20, p.y + 20});
  w.send(EventType::MouseMove, over);  // the ghost exists and the target is previewed
  if (!w.doc.impl().dock.tab_drag.started) state.SkipWithError("the drag did not start");
  int step = 0;
  for (auto _ : state) {
    step = (step + 1) % 8;
    w.send(EventType::MouseMove, {over.x + step, over.y + step});
  }
  state.counters["blocks"] = double(w.doc.impl().model.blocks.size());
  w.send(EventType::MouseUp, p);
}
BENCHMARK(BM_DockTabArmedDragMove)->Unit(benchmark::kMicrosecond);

// Press, ten moves, release over another pane's centre (the tab joins it), then the frame. The
// page is loaded again outside the timing before every drag.
void BM_DockTabDragAndDrop(benchmark::State& state) {
  Workspace w;
  for (auto _ : state) {
    state.PauseTiming();
    w.reload();
    Point const p = w.tab_centre("b");
    Point const to = w.pane_centre("c");
    state.ResumeTiming();
    w.send(EventType::MouseDown, p);
    for (int i = 1; i <= 10; ++i)
      w.send(EventType::MouseMove, {p.x + (to.x - p.x) * i / 10, p.y + (to.y - p.y) * i / 10});
    DispatchResult const r = w.send(EventType::MouseUp, to);
    w.frame();
    if (!r.layout_changed) state.SkipWithError("the drop changed nothing");
  }
  state.counters["blocks"] = double(w.doc.impl().model.blocks.size());
}
BENCHMARK(BM_DockTabDragAndDrop)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorvex

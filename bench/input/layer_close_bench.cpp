// Closing transient layers on release, on a laid-out page of about 10k blocks with the
// framework-size stylesheet: each timed step is one left release through Document::dispatch over
// plain content (the press before it is not timed). With no layer open nothing changes, so the
// figure is what the closing rule's checks cost a click that closes nothing; BM_ReleaseLayerOpen
// opens a menu before each press so that every release closes one. The timed release includes
// the layout the press left due; BM_ClosingRuleNoLayerOpen times the rule's own checks alone. The
// rule remembers a DOM where it found nothing to close, so with no layer open only the first
// release walks the document ("known_closed" says whether the run ended so).
#include <benchmark/benchmark.h>

#include "framework/document/controls/transient_layers.hpp"
#include "framework/document/document_impl.hpp"
#include "framework/document/frame/hit_test.hpp"
#include "quorvex/document.hpp"
#include "quorvex/event.hpp"
#include "control_page.hpp"

namespace {

using namespace quorvex;
using detail::bench::pointer;

constexpr char const* kMenu =
    "<button id=\"bench-trigger\" data-plx-toggle=\"menu\" data-plx-target=\"#bench-menu\">Menu</button>"
    "<div id=\"bench-menu\" class=\"plx-menu\" hidden><div class=\"plx-menu__item\">Item</div></div>";

void run_release(benchmark::State& state, bool open_layer) {
  Document doc;
  detail::bench::load_control_page(doc, int(state.range(0)), kMenu);
  detail::DocumentImpl& d = doc.impl();
  Point const at{1200, 700};
  int64_t closed = 0;
  for (auto _ : state) {
    state.PauseTiming();
    if (open_layer) {
      doc.set_attribute_by_id("bench-menu", "style", "position:fixed;left:0;top:0");
      doc.remove_attribute_by_id("bench-menu", "hidden");
    }
    if (d.frame.content_size.w == 0) doc.layout(1280, 800);
    doc.dispatch(pointer(EventType::MouseDown, at));
    doc.take_dirty_rects();
    state.ResumeTiming();
    benchmark::DoNotOptimize(doc.dispatch(pointer(EventType::MouseUp, at)));
    state.PauseTiming();
    if (open_layer && doc.impl().model.dom && !doc.impl().model.blocks.empty()) {
      dom::Element* m = nullptr;
      for (dom::Node* n = d.model.dom->body(); n; n = n->next_in_tree(d.model.dom->body()))
        if (dom::Element* e = n->as_element(); e && e->get_attribute("id") == "bench-menu") m = e;
      if (m && m->has_attribute("hidden")) ++closed;
    }
    doc.take_dirty_rects();
    doc.take_paint_dirty();
    d.frame.relayout_roots.clear();
    state.ResumeTiming();
  }
  if (open_layer && closed != int64_t(state.iterations())) state.SkipWithError("a release did not close the menu");
  state.counters["blocks"] = double(d.model.blocks.size());
  // 1 when the closing rule ends the run knowing the DOM has nothing to close (its walk skipped).
  detail::ControlState::ClosedLayers const& seen = d.controls.closed_layers;
  state.counters["known_closed"] = seen.dom && seen.dom == d.model.dom && seen.generation == d.model.dom_generation &&
                                   seen.tree == d.model.dom->tree_version() &&
                                   seen.attributes == d.controls.attribute_changes;
}

// The closing rule's own checks as the release runs them, with no layer open: the click test at
// the hit block and point, then the rule (which finds nothing to close).
void BM_ClosingRuleNoLayerOpen(benchmark::State& state) {
  Document doc;
  detail::DocumentImpl& d = doc.impl();
  d.styles.viewport_width = 1280;
  d.styles.viewport_height = 800;
  d.model.user_css = detail::bench::synthetic_framework_sheet(90 * 1024);
  doc.set_html(detail::bench::synthetic_ui_page(int(state.range(0)) * 16 / 29));
  doc.attach_script(DocumentScript::UiControls);
  doc.layout(1280, 800);
  Point const at{1200, 700};
  int32_t const block = detail::hit_test_blocks(d, at.x, at.y);
  for (auto _ : state) {
    bool kept = detail::click_preserves_transient_layers(d, block, at);
    bool closed = !kept && detail::close_transient_layers(d, nullptr);
    benchmark::DoNotOptimize(kept);
    if (closed) state.SkipWithError("a layer was open");
  }
  state.counters["blocks"] = double(d.model.blocks.size());
}

void BM_ReleaseNoLayerOpen(benchmark::State& state) { run_release(state, false); }
void BM_ReleaseLayerOpen(benchmark::State& state) { run_release(state, true); }

}  // namespace

BENCHMARK(BM_ClosingRuleNoLayerOpen)->Arg(10000)->Iterations(300)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReleaseNoLayerOpen)->Arg(10000)->Iterations(300)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReleaseLayerOpen)->Arg(10000)->Iterations(100)->Unit(benchmark::kMicrosecond);

// Recording a whole document's painting into a display list with Document::draw: the generated
// application-like pages of the layout benchmarks (about 1k and 10k blocks), laid out once with
// real fonts on a recording back end, then drawn every iteration (canvas, stacking order, the
// three passes with their effects, boxes, borders and text; text is measured by the vector
// painter behind the builder).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>

#include "../layout/generated_page.hpp"
#include "../layout/measuring_painter.hpp"
#include "framework/document/document_impl.hpp"
#include "framework/document/frame/hit_test.hpp"
#include "framework/document/frame/scrollbars.hpp"
#include "framework/document/input/hover.hpp"
#include "framework/document/model/blocks.hpp"
#include "framework/render/display_list.hpp"
#include "quorvex/document.hpp"

namespace quorvex {
namespace {

using bench::MeasuringPainter;

void BM_RecordDocumentDraw(benchmark::State& state) {
  MeasuringPainter m;
  Document doc;
  doc.set_html(bench::generated_page(int(state.range(0))));
  doc.layout(1024, 768, m.painter.get());
  detail::DisplayListBuilder builder(m.painter.get());
  for (auto _ : state) {
    builder.begin_frame(1024, 768, 1);
    doc.draw(builder);
    builder.end_frame();
    benchmark::DoNotOptimize(builder.list());
  }
  state.counters["blocks"] = double(doc.impl().model.blocks.size());
  state.counters["ops"] = double(builder.list().ops.size());
}
BENCHMARK(BM_RecordDocumentDraw)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Recording culled to a 1024 x 768 window over the page's middle (the page scrolled as a whole,
// as the preview scrolls it). `changed` = 0: the scene stands still between frames and each
// frame moves the window by 7 px (a scroll); 1: every frame follows a change (the scene version
// advances, as a queued repaint does), so every frame measures the scene again.
void BM_RecordDocumentDrawCulled(benchmark::State& state) {
  MeasuringPainter m;
  Document doc;
  doc.set_html(bench::generated_page(int(state.range(0))));
  doc.layout(1024, 768, m.painter.get());
  (void)doc.take_paint_dirty();
  (void)doc.take_dirty_rects();
  bool const changed = state.range(1) != 0;
  int32_t const middle = std::max(0, doc.content_size().h / 2 - 384);
  detail::DisplayListBuilder builder(m.painter.get());
  auto frame = [&](int32_t top) {
    builder.begin_frame(1024, 768, 1);
    builder.push_transform(Mat2x3{1, 0, 0, 1, 0, -float(top)});
    doc.draw(builder, Rect{0, top, 1024, 768});
    builder.pop_transform();
    builder.end_frame();
  };
  frame(middle);  // the first frame measures the scene
  int32_t step = 0;
  for (auto _ : state) {
    if (changed) ++doc.impl().frame.scene_version;
    step = (step + 7) % 700;
    frame(middle + step);
    benchmark::DoNotOptimize(builder.list());
  }
  state.counters["blocks"] = double(doc.impl().model.blocks.size());
  state.counters["ops"] = double(builder.list().ops.size());
  // A frame whose text went missing is no measure.
  state.counters["text_ops"] = double(std::count_if(builder.list().ops.begin(), builder.list().ops.end(), [](auto const& op) {
    return op.kind() == detail::PaintOpKind::TextBox || op.kind() == detail::PaintOpKind::Text;
  }));
}
BENCHMARK(BM_RecordDocumentDrawCulled)
    ->Args({1000, 0})
    ->Args({10000, 0})
    ->Args({100000, 0})
    ->Args({10000, 1})
    ->Args({100000, 1})
    ->Unit(benchmark::kMillisecond);

// App-like frames over the generated page held in an in-page scroller (a header with a search
// field above it, cards that light up under the pointer), scrolled to its middle. Every frame
// takes the queued repaints, as the renderer does, then records culled to the window (the timed
// part; the change itself is not timed). `kind` 0:
// the scroller moves by 7 px; 1: the pointer moves between two cards (a hover restyle that moves
// no box); 2: the caret of the focused field blinks.
void BM_RecordAppFrame(benchmark::State& state) {
  MeasuringPainter m;
  Document doc;
  std::string const style =
      std::string(bench::kGeneratedPageStyle) +
      "#head{height:40px;display:flex;gap:8px;padding:4px}#main{overflow:auto;height:720px}.card:hover{background:#eef}";
  doc.set_html("<!doctype html><html><head><style>" + style +
               "</style></head><body><div id=head><input id=search value='find me'></div><div id=main>" +
               bench::generated_page_body(int(state.range(0))) + "</div></body></html>");
  doc.layout(1024, 768, m.painter.get());
  detail::DocumentImpl& d = doc.impl();
  int32_t const main = detail::block_index_for_exact_element(d, detail::find_dom_element_by_id(d, "main"));
  int32_t const middle = std::max(0, d.model.blocks[size_t(main)].content_h / 2);
  detail::set_block_scroll_y(d, main, middle);
  Rect const window{0, 0, 1024, 768};
  auto frame = [&](detail::DisplayListBuilder& builder) {
    (void)doc.take_dirty_rects();
    (void)doc.take_paint_dirty();
    if (doc.content_size().w == 0) doc.layout(1024, 768, m.painter.get());
    builder.begin_frame(1024, 768, 1);
    doc.draw(builder, window);
    builder.end_frame();
  };
  auto hover = [&](int32_t x, int32_t y) {
    d.input.hovered_block = detail::hit_test_blocks(d, x, y);
    detail::refresh_hover_chain(d, nullptr);
  };
  int const kind = int(state.range(1));
  if (kind == 2) {
    d.input.focused_block = detail::block_index_for_exact_element(d, detail::find_dom_element_by_id(d, "search"));
    d.text.caret_blink_interval_ms = 1e6;
    d.text.caret_blink_epoch = std::chrono::steady_clock::now();
    d.text.caret_visible = true;
  }
  detail::DisplayListBuilder builder(m.painter.get());
  frame(builder);  // the first frame measures the scene
  // The first restyle of a card may lay it out (its text settles its font then): both cards are
  // hovered once before the frames are timed.
  for (int i = 0; i < 2 && kind == 1; ++i) {
    hover(100, 200), frame(builder);
    hover(600, 200), frame(builder);
  }
  int32_t step = 0;
  bool flip = false;
  for (auto _ : state) {
    state.PauseTiming();  // the change is the document's; the frame's recording is timed
    switch (kind) {
      case 0:
        step = (step + 7) % 700;
        detail::set_block_scroll_y(d, main, middle + step);
        break;
      case 1: flip ? hover(100, 200) : hover(600, 200); break;
      default:
        d.text.caret_blink_epoch -= std::chrono::milliseconds(1000000);  // the next phase
        if (!doc.tick_caret_blink()) state.SkipWithError("the caret did not blink");
        break;
    }
    flip = !flip;
    state.ResumeTiming();
    frame(builder);
    benchmark::DoNotOptimize(builder.list());
  }
  state.counters["blocks"] = double(d.model.blocks.size());
  state.counters["ops"] = double(builder.list().ops.size());
}
BENCHMARK(BM_RecordAppFrame)
    ->Args({10000, 0})
    ->Args({100000, 0})
    ->Args({10000, 1})
    ->Args({100000, 1})
    ->Args({10000, 2})
    ->Args({100000, 2})
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorvex

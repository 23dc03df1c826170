// Pointer moves through Document::dispatch on a laid-out page of about 10k blocks with the
// framework-size stylesheet: a move that stays inside one block after a frame took the queued
// repaints (a hit test, the scrollbar check, the unchanged hover chain: nothing restyles), and
// moves that alternate between a button of the first panel and one in the middle of the page
// (the hover moves: both chains restyle, and repaints are queued; the queues are emptied outside
// the timing, as a frame would); and moves over a page of 2,500 or 10,000 small scrollers, where
// the scrollbar under the pointer is looked up on every move.
#include <benchmark/benchmark.h>

#include <string>

#include "quorvex/document.hpp"
#include "quorvex/event.hpp"
#include "framework/document/document_impl.hpp"
#include "framework/document/frame/scrollbars.hpp"
#include "synthetic_ui.hpp"

namespace {

using namespace quorvex;

int elements_for_blocks(int blocks) { return blocks * 16 / 29; }

Document make_page(int blocks) {
  Document doc;
  detail::DocumentImpl& d = doc.impl();
  d.styles.viewport_width = 1280;
  d.styles.viewport_height = 800;
  d.model.user_css = detail::bench::synthetic_framework_sheet(90 * 1024);
  doc.set_html(detail::bench::synthetic_ui_page(elements_for_blocks(blocks)));
  doc.layout(1280, 800);
  return doc;
}

Event move_to(Point p) {
  Event e;
  e.type = EventType::MouseMove;
  e.pos = p;
  return e;
}

// The centre of the first block of the tag at or after `from`.
Point centre_of_tag(detail::DocumentImpl const& d, std::string_view tag, size_t from) {
  for (size_t i = from; i < d.model.blocks.size(); ++i) {
    Rect const r = d.model.blocks[i].rect;
    if (d.model.blocks[i].tag == tag && r.w > 4 && r.h > 4) return {r.x + r.w / 2, r.y + r.h / 2};
  }
  return {5, 5};
}

void BM_MouseMoveWithinOneBlock(benchmark::State& state) {
  Document doc = make_page(int(state.range(0)));
  detail::DocumentImpl& d = doc.impl();
  Point const p = centre_of_tag(d, "button", d.model.blocks.size() / 2);
  doc.dispatch(move_to(p));
  doc.dispatch(move_to(p));  // lays out again should the hover have changed layout
  doc.take_dirty_rects();    // a frame takes what the load and the first moves queued
  doc.take_paint_dirty();
  int k = 0;
  for (auto _ : state) {
    DispatchResult const r = doc.dispatch(move_to({p.x + (k & 1), p.y}));
    benchmark::DoNotOptimize(r);
    ++k;
  }
  if (!d.frame.dirty_rects.empty() || d.frame.content_size.w == 0) state.SkipWithError("a move inside one block restyled");
  // The hovered block is the button or a block inside it (its text).
  int32_t h = d.input.hovered_block;
  while (h >= 0 && d.model.blocks[size_t(h)].tag != "button") h = d.model.blocks[size_t(h)].parent;
  if (h < 0) state.SkipWithError("the move did not hover the button");
  state.counters["blocks"] = double(d.model.blocks.size());
}

void BM_MouseMoveBetweenButtons(benchmark::State& state) {
  Document doc = make_page(int(state.range(0)));
  detail::DocumentImpl& d = doc.impl();
  Point const a = centre_of_tag(d, "button", 0), b = centre_of_tag(d, "button", d.model.blocks.size() / 2);
  bool at_a = false;
  for (auto _ : state) {
    at_a = !at_a;
    benchmark::DoNotOptimize(doc.dispatch(move_to(at_a ? a : b)));
    state.PauseTiming();
    doc.take_dirty_rects();
    doc.take_paint_dirty();
    d.frame.relayout_roots.clear();
    state.ResumeTiming();
  }
  state.counters["blocks"] = double(d.model.blocks.size());
}

// Moves between a small scroller's content and its scrollbar strip in the middle of a page of N
// such scrollers (each 24 x 16 px holding 40 px), after a frame took the queued repaints.
void BM_MouseMoveOverScrollers(benchmark::State& state) {
  auto const n = int(state.range(0));
  std::string html =
      "<style>body{margin:0} #grid{display:flex;flex-wrap:wrap;width:1200px}"
      " .s{overflow:auto;width:24px;height:16px} .c{height:40px}</style><div id=grid>";
  for (int i = 0; i < n; ++i) html += "<div class=s><div class=c></div></div>";
  html += "</div>";
  Document doc;
  detail::DocumentImpl& d = doc.impl();
  doc.set_html(html);
  doc.layout(1280, 800);
  // The middle scroller: the blocks alternate scroller, content.
  Rect const r = d.model.blocks[d.model.blocks.size() / 2 & ~size_t(1)].rect;
  Point const inside{r.x + 4, r.y + 8}, strip{r.x + r.w - 5, r.y + 8};
  for (int k = 0; k < 3; ++k) {
    doc.take_dirty_rects();
    doc.take_paint_dirty();
    doc.dispatch(move_to(inside));
  }
  int k = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(doc.dispatch(move_to(k & 1 ? strip : inside)));
    ++k;
  }
  if (!d.frame.dirty_rects.empty()) state.SkipWithError("a move restyled");
  state.counters["blocks"] = double(d.model.blocks.size());
}

// A budget form's table: a header, then a pane of N rows (a row of four cells holding a date, a
// description, a category and an amount input, and a Delete button) that scrolls and shows twenty.
// Each iteration the pane scrolls by a row (outside the timing, as the change a frame follows),
// then the move at the resting pointer hits again: over a row in the pane (state.range(1) == 0) or
// over the header above it (1).
void BM_MouseMoveAfterAChange(benchmark::State& state) {
  auto const rows = int(state.range(0));
  bool const over_header = state.range(1) != 0;
  std::string html =
      "<style>body{margin:0} #head{height:60px} #pane{height:600px;overflow-y:auto}"
      " .row{display:flex;gap:6px;height:30px} .cell{flex:1} input,select{width:100%}</style>"
      "<div id=head>Household budget</div><div id=pane>";
  for (int i = 0; i < rows; ++i)
    html += "<div class=row><div class=cell><input value='2026-01-01'></div><div class=cell><input value='Expense'>"
            "</div><div class=cell><select><option>Rent</option></select></div><div class=cell><input value='5.25'>"
            "</div><button>Delete</button></div>";
  html += "</div>";
  Document doc;
  detail::DocumentImpl& d = doc.impl();
  doc.set_html(html);
  doc.layout(1280, 800);
  int32_t pane = -1;
  for (size_t i = 0; i < d.model.blocks.size() && pane < 0; ++i)
    if (d.model.blocks[i].rect.h == 600) pane = int32_t(i);
  if (pane < 0) {
    state.SkipWithError("no pane");
    return;
  }
  Point const p = over_header ? Point{40, 30} : Point{d.model.blocks[size_t(pane)].rect.x + 200, 60 + 5 * 30 + 15};
  doc.dispatch(move_to(p));
  int k = 0;
  for (auto _ : state) {
    state.PauseTiming();
    detail::set_block_scroll_y(d, pane, (++k & 1) * 30);
    doc.take_dirty_rects();
    doc.take_paint_dirty();
    state.ResumeTiming();
    benchmark::DoNotOptimize(doc.dispatch(move_to(p)));
  }
  state.counters["blocks"] = double(d.model.blocks.size());
}

}  // namespace

BENCHMARK(BM_MouseMoveOverScrollers)->Arg(2500)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MouseMoveWithinOneBlock)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MouseMoveBetweenButtons)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MouseMoveAfterAChange)
    ->Args({30, 0})
    ->Args({2000, 0})
    ->Args({30, 1})
    ->Args({2000, 1})
    ->Unit(benchmark::kMicrosecond);

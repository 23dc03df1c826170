// Interaction over generated pages with the framework-size stylesheet: hit testing on pages of
// about 10k and 100k blocks (queries through the index, and a scene first seen: a walk and the
// index's build), restyling every block of a 10k-block page, moving the hover between
// two panels of a 10k-block page, and creating and destroying elements that hold weak handles
// (linear in their number: each invalidation finds its slot through the node).
//
// Layout is not run: blocks get a generated grid of rectangles (panels in rows, their blocks
// inside), enough for hit tests to visit and test every block as they do on a laid-out page.
#include <benchmark/benchmark.h>

#include "framework/document/frame/hit_test.hpp"
#include "framework/document/input/hover.hpp"
#include "framework/document/model/weak_handles.hpp"
#include "framework/document/styles/restyle.hpp"
#include "quorvex/document.hpp"
#include "synthetic_ui.hpp"

namespace {

using namespace quorvex;

// Elements of a synthetic page that give about `blocks` blocks (runs and text come with them).
int elements_for_blocks(int blocks) { return blocks * 16 / 29; }

Document make_page(int blocks) {
  Document doc;
  detail::DocumentImpl& d = doc.impl();
  d.styles.viewport_width = 1280;
  d.styles.viewport_height = 800;
  d.model.user_css = detail::bench::synthetic_framework_sheet(90 * 1024);
  doc.set_html(detail::bench::synthetic_ui_page(elements_for_blocks(blocks)));
  // Every block a 10x10 cell in rows of 128: a point hits one block and its ancestors' cells
  // elsewhere, so every block is tested and few are hit.
  for (size_t i = 0; i < d.model.blocks.size(); ++i) {
    Block& b = d.model.blocks[i];
    b.rect = {int32_t(i % 128) * 10, int32_t(i / 128) * 10, 10, 10};
    b.rect_f = {float(b.rect.x), float(b.rect.y), 10.f, 10.f};
  }
  return doc;
}

void BM_HitTest(benchmark::State& state) {
  Document doc = make_page(int(state.range(0)));
  detail::DocumentImpl const& d = doc.impl();
  int32_t rows = int32_t(d.model.blocks.size() / 128);
  int32_t k = 0;
  for (auto _ : state) {
    int32_t hit = detail::hit_test_blocks(d, 5 + (k % 128) * 10, 5 + (k % rows) * 10);
    benchmark::DoNotOptimize(hit);
    ++k;
  }
  state.counters["blocks"] = double(d.model.blocks.size());
}

// A scene first seen and then held still: the first query walks every block, the next builds the
// index of their bounds; what a page pays once per change before its queries go through the index.
void BM_HitTestNewScene(benchmark::State& state) {
  Document doc = make_page(int(state.range(0)));
  detail::DocumentImpl& d = doc.impl();
  (void)doc.take_dirty_rects();
  (void)doc.take_paint_dirty();  // a full repaint queued would keep the index from being built
  for (auto _ : state) {
    ++d.frame.scene_version;
    benchmark::DoNotOptimize(detail::hit_test_blocks(d, 5, 5));
    benchmark::DoNotOptimize(detail::hit_test_blocks(d, 15, 5));
  }
  state.counters["blocks"] = double(d.model.blocks.size());
}

void BM_RestyleAllBlocks(benchmark::State& state) {
  Document doc = make_page(int(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(detail::restyle_all_blocks(doc.impl()));
  state.counters["blocks"] = double(doc.impl().model.blocks.size());
}

// The first block of the given tag at or after `from`.
int32_t block_with_tag(detail::DocumentImpl const& d, std::string_view tag, size_t from) {
  for (size_t i = from; i < d.model.blocks.size(); ++i)
    if (d.model.blocks[i].tag == tag) return int32_t(i);
  return -1;
}

// Between a button of the first panel and one in the middle of the page: each move clears the
// bit along one panel's chain, sets it along the other's and restyles both panels (the :hover
// rules of the sheet apply to the buttons).
void BM_HoverChange(benchmark::State& state) {
  Document doc = make_page(int(state.range(0)));
  detail::DocumentImpl& d = doc.impl();
  int32_t a = block_with_tag(d, "button", 0), b = block_with_tag(d, "button", d.model.blocks.size() / 2);
  d.input.hovered_block = b;
  detail::refresh_hover_chain(d, nullptr);
  bool at_a = false;
  for (auto _ : state) {
    at_a = !at_a;
    d.input.hovered_block = at_a ? a : b;
    bool revealed = false;
    benchmark::DoNotOptimize(detail::refresh_hover_chain(d, &revealed));
    d.frame.dirty_rects.clear();
    d.frame.relayout_roots.clear();
  }
  state.counters["blocks"] = double(d.model.blocks.size());
}

// N elements given weak handles, then destroyed together. The subtree is built detached and
// inserted once: the cascade matches an inserted element against its earlier siblings, which
// would make one-by-one insertion into the live tree quadratic on its own account.
void BM_WeakHandlesCreateDestroy(benchmark::State& state) {
  Document doc;
  doc.set_html("<div id=host></div>");
  detail::DocumentImpl& d = doc.impl();
  int n = int(state.range(0));
  for (auto _ : state) {
    dom::Element* host = d.model.dom->create_element("div");
    for (int i = 0; i < n; ++i) {
      dom::Element* e = d.model.dom->create_element("span");
      host->append_child(e);
      benchmark::DoNotOptimize(detail::weak_handle_for_element(d, e));
    }
    d.model.dom->body()->append_child(host);
    dom::destroy(host);
  }
  state.SetItemsProcessed(state.iterations() * n);
}

BENCHMARK(BM_HitTest)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HitTestNewScene)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RestyleAllBlocks)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HoverChange)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WeakHandlesCreateDestroy)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace

// CPU cost of the display list per frame: recording, hashing and diffing a page of 10,000 ops.
#include <benchmark/benchmark.h>

#include "framework/render/display_list.hpp"

namespace {

using namespace quorvex;
using namespace quorvex::detail;

// A page of 10,000 ops shaped like document painting: clipped blocks of boxes, borders and text.
void record_page(Painter& p, uint8_t tint) {
  for (int block = 0; block < 1000; ++block) {
    int const y = block * 24;
    p.push_clip({0, y, 800, 24});
    p.fill_rect({0, y, 800, 24}, Color{tint, 240, 240, 255});
    p.fill_rounded_rect({4, y + 2, 200, 20}, 4, Color{20, 20, 20, 255});
    p.stroke_rect({4, y + 2, 200, 20}, Color{90, 90, 90, 255}, 1);
    p.draw_text(1, {10, y + 4}, "Label text of a row", Color{0, 0, 0, 255});
    p.draw_text_box(1, 220, float(y + 4), "Value that may wrap", Color{0, 0, 0, 255}, 400, 1.2f, 0,
                    Painter::TextAlign::Left);
    p.fill_box_shadow({600, y + 2, 60, 20}, 3, Color{0, 0, 0, 80}, 0, 2, 4, 0, false);
    p.stroke_line(0, float(y + 23), 800, float(y + 23), Color{200, 200, 200, 255}, 1);
    p.fill_circle(700, float(y + 12), 6, Color{0, 120, 255, 255});
    p.pop_clip();
  }
}

void BM_RecordHashDiff10k(benchmark::State& state) {
  DisplayListBuilder previous;
  previous.begin_frame(800, 600, 1);
  record_page(previous, 240);
  previous.end_frame();
  DisplayListBuilder current;
  for (auto _ : state) {
    current.begin_frame(800, 600, 1);
    record_page(current, 241);  // every block's background changes colour
    current.end_frame();
    DisplayListDiff const d = display_list_diff_bounds(previous.list(), current.list());
    benchmark::DoNotOptimize(d);
  }
  state.counters["ops"] = double(current.list().ops.size());
}
BENCHMARK(BM_RecordHashDiff10k)->Unit(benchmark::kMicrosecond);

void BM_Record10k(benchmark::State& state) {
  DisplayListBuilder b;
  for (auto _ : state) {
    b.begin_frame(800, 600, 1);
    record_page(b, 240);
    benchmark::DoNotOptimize(b.list().ops.data());
  }
}
BENCHMARK(BM_Record10k)->Unit(benchmark::kMicrosecond);

// The same page recorded scrolled to its middle under a translation, as a page scrolled as a
// whole is drawn: the recorder moves every coordinate into the window.
void BM_Record10kScrolled(benchmark::State& state) {
  DisplayListBuilder b;
  for (auto _ : state) {
    b.begin_frame(800, 600, 1);
    b.push_transform(Mat2x3{1, 0, 0, 1, 0, -12000});
    record_page(b, 240);
    b.pop_transform();
    benchmark::DoNotOptimize(b.list().ops.data());
  }
}
BENCHMARK(BM_Record10kScrolled)->Unit(benchmark::kMicrosecond);

void BM_Hash10k(benchmark::State& state) {
  DisplayListBuilder b;
  record_page(b, 240);
  for (auto _ : state) benchmark::DoNotOptimize(b.list().compute_hash());
}
BENCHMARK(BM_Hash10k)->Unit(benchmark::kMicrosecond);

}  // namespace

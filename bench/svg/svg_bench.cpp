// Inline SVG per frame: 1,000 shapes (paths with arcs and curves, circles, rounded rects,
// polygons, ellipses) in one drawing, recorded into a display list as document painting does,
// with the path cache warm (outlines reused) and cold (every outline parsed and built again).
// The list is not finished (hashed): that cost belongs to frame preparation, whatever painted.
#include <benchmark/benchmark.h>

#include <string>

#include "dom/dom.hpp"
#include "framework/layout/svg/svg.hpp"
#include "framework/render/display_list.hpp"

namespace {

using namespace quorvex;
using namespace quorvex::detail;

std::string drawing(int shapes) {
  std::string svg = "<div><svg viewBox='0 0 400 250'>";
  for (int i = 0; i < shapes; ++i) {
    std::string const x = std::to_string(i % 40 * 10), y = std::to_string(i / 40 * 10);
    switch (i % 5) {
      case 0:
        svg += "<path d='M" + x + " " + y + " a3 3 0 1 1 6 0 c1 2 3 4 -2 5 q-2 1 -4 -1 t-1 -2 z' fill='#3a7'/>";
        break;
      case 1: svg += "<circle cx='" + x + "' cy='" + y + "' r='4' fill='#e52' stroke='#000' stroke-width='.5'/>"; break;
      case 2: svg += "<rect x='" + x + "' y='" + y + "' width='8' height='6' rx='2' fill='rgb(20, 90, 200)'/>"; break;
      case 3:
        svg += "<polygon points='" + x + "," + y + " " + x + ",8 4,8 9,3 2,1' fill='#fc0' transform='translate(1 1)'/>";
        break;
      default: svg += "<ellipse cx='" + x + "' cy='" + y + "' rx='4' ry='2' fill='#609' opacity='.8'/>"; break;
    }
  }
  return svg + "</svg></div>";
}

struct Scene {
  Scene() : doc(dom::Document::create()) {
    doc->parse(drawing(1000));
    block.element = doc->body()->first_element_child();
    block.rect = {0, 0, 800, 500};
    block.computed = &computed;
    block.animated = &animated;
  }
  void frame() {
    recorder.begin_frame(800, 500, 1);
    paint_direct_child_svgs(block, cache, recorder);
  }

  dom::DocumentPtr doc;
  ComputedStyle computed;
  AnimatedStyle animated;
  SvgBlock block;
  SvgPathCache cache;
  DisplayListBuilder recorder;
};

void BM_SvgFrame1000ShapesWarm(benchmark::State& state) {
  Scene scene;
  scene.frame();
  for (auto _ : state) scene.frame();
  state.counters["ops"] = double(scene.recorder.list().ops.size());
  state.counters["cached"] = double(scene.cache.size());
}
BENCHMARK(BM_SvgFrame1000ShapesWarm)->Unit(benchmark::kMicrosecond);

void BM_SvgFrame1000ShapesCold(benchmark::State& state) {
  Scene scene;
  for (auto _ : state) {
    scene.cache.clear();
    scene.frame();
  }
  state.counters["ops"] = double(scene.recorder.list().ops.size());
}
BENCHMARK(BM_SvgFrame1000ShapesCold)->Unit(benchmark::kMicrosecond);

}  // namespace

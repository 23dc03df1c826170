// Recording a whole document's painting into a display list with Document::draw: the generated
// application-like pages of the layout benchmarks (about 1k and 10k blocks), laid out once with
// real fonts on a recording back end, then drawn every iteration (canvas, stacking order, the
// three passes with their effects, boxes, borders and text; text is measured by the vector
// painter behind the builder).
#include <benchmark/benchmark.h>

#include <memory>

#include "../layout/generated_page.hpp"
#include "../layout/measuring_painter.hpp"
#include "framework/document/document_impl.hpp"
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
BENCHMARK(BM_RecordDocumentDraw)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorvex

// Typing at the end of long text controls through Document::dispatch, with the control's line
// layout rebuilt after every key as the next frame's painting would (a painter of fixed advances
// that measures a line in one pass), and undo of edits on a 60 KB value. Each iteration types a
// character and takes it back with Backspace, so the value keeps its size.
#include <benchmark/benchmark.h>

#include <string>

#include "framework/document/collect/text_controls.hpp"
#include "framework/document/document_impl.hpp"
#include "framework/document/model/blocks.hpp"
#include "framework/input/text_focus.hpp"
#include "quorvex/document.hpp"
#include "quorvex/event.hpp"
#include "quorvex/painter.hpp"

#include "../../tests/support/null_painter.hpp"

namespace {

using namespace quorvex;

// Fixed 8 px advances, measured a line at a time.
class FixedPainter final : public test::NullPainter {
 public:
  uint32_t resolve_font(std::string_view, int, int, bool) override { return 1; }
  int measure_text(uint32_t, std::string_view text) override {
    int n = 0;
    for (char c : text) n += (uint8_t(c) & 0xC0) != 0x80;
    return n * 8;
  }
  void measure_text_advances(uint32_t, std::string_view text, std::vector<float>& out) override {
    out.clear();
    for (size_t i = 0; i < text.size(); ++i)
      if (i == 0 || (uint8_t(text[i]) & 0xC0) != 0x80) out.push_back(float(out.size() + 1) * 8);
  }
  TextMetrics text_metrics(uint32_t) override { return {14, 6, 20}; }
};

Event key(Key k, bool ctrl = false) {
  Event e;
  e.type = EventType::KeyDown;
  e.key = k;
  e.ctrl = ctrl;
  return e;
}

Event typed(std::string_view text) {
  Event e;
  e.type = EventType::TextInput;
  e.text = std::string(text);
  return e;
}

// Words of five letters; a text area's value gets a line break every 80 characters.
std::string long_value(size_t bytes, bool lines) {
  std::string v;
  v.reserve(bytes);
  while (v.size() < bytes) v += (lines && v.size() % 80 == 74) ? "word\n " : "word ";
  v.resize(bytes);
  return v;
}

struct Fixture {
  Document doc;
  FixedPainter painter;
  Fixture(bool textarea, size_t bytes) {
    doc.impl().styles.viewport_width = 1280;
    doc.impl().styles.viewport_height = 800;
    doc.set_html(textarea ? "<textarea id=c style='width:600px;height:400px'></textarea>"
                          : "<input id=c style='width:600px'>");
    doc.layout(1280, 800, &painter);
    detail::DocumentImpl& d = doc.impl();
    int32_t const c = detail::block_index_for_exact_element(d, detail::find_dom_element_by_id(d, "c"));
    detail::set_focus(d, c);
    detail::set_live_text_value(d, c, d.model.blocks[size_t(c)], long_value(bytes, textarea));
  }
};

void BM_TypeAtTheEnd(benchmark::State& state, bool textarea) {
  Fixture f(textarea, size_t(state.range(0)));
  for (auto _ : state) {
    f.doc.dispatch(typed("a"), f.painter);
    benchmark::DoNotOptimize(f.doc.caret_rect(f.painter));
    f.doc.dispatch(key(Key::Backspace), f.painter);
    benchmark::DoNotOptimize(f.doc.caret_rect(f.painter));
    f.doc.take_dirty_rects();
  }
  state.SetItemsProcessed(state.iterations() * 2);  // keys
}

void BM_TypeAtTheEndOfAnInput(benchmark::State& state) { BM_TypeAtTheEnd(state, false); }
void BM_TypeAtTheEndOfATextArea(benchmark::State& state) { BM_TypeAtTheEnd(state, true); }

// A key and its undo on a 60 KB value: each edit snapshots the whole value.
void BM_TypeAndUndo60K(benchmark::State& state) {
  Fixture f(true, 60 * 1024);
  for (auto _ : state) {
    f.doc.dispatch(typed("a"), f.painter);
    f.doc.dispatch(key(Key::Z, true), f.painter);
    f.doc.take_dirty_rects();
  }
  state.SetItemsProcessed(state.iterations() * 2);
}

BENCHMARK(BM_TypeAtTheEndOfAnInput)->Arg(10 * 1024)->Arg(100 * 1024)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TypeAtTheEndOfATextArea)->Arg(10 * 1024)->Arg(100 * 1024)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TypeAndUndo60K)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

// Layout of generated pages of about 1k, 10k and 100k blocks (generated_page.hpp), measured
// through the vector painter on a recording back end (real fonts, no GPU): the first layout of a
// loaded page, a relayout after a width change (the resize case) and one at an unchanged size,
// the relayout headless, and one after a card is put in or taken out; and a page of paragraphs
// whose text wraps around inline links and bold words, laid out first and after a width change.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "dom/dom.hpp"
#include "framework/document/document_impl.hpp"
#include "framework/document/styles/rebuild.hpp"
#include "generated_page.hpp"
#include "measuring_painter.hpp"
#include "quorvex/document.hpp"

namespace quorvex {
namespace {

using bench::MeasuringPainter;

void set_counters(benchmark::State& state, Document const& doc) {
  state.counters["blocks"] = double(doc.impl().model.blocks.size());
}

// A freshly loaded page laid out once (the load itself, and the document's end, are not timed).
void time_first_layout(benchmark::State& state, std::string const& html) {
  MeasuringPainter m;
  size_t blocks = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto doc = std::make_unique<Document>();
    doc->set_html(html);
    state.ResumeTiming();
    doc->layout(1024, 768, m.painter.get());
    state.PauseTiming();
    blocks = doc->impl().model.blocks.size();
    doc.reset();
    state.ResumeTiming();
  }
  state.counters["blocks"] = double(blocks);
}

void BM_FirstLayout(benchmark::State& state) { time_first_layout(state, bench::generated_page(int(state.range(0)))); }
BENCHMARK(BM_FirstLayout)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The widths of a window dragged narrower and wider, one px per step: every iteration lays out at
// a width not used just before (no media breakpoint is crossed).
int next_width(int step) { return 1024 - std::abs(step % 400 - 200); }

// A relayout after the width changed, as on every frame of a window resize.
void time_relayout_after_width_change(benchmark::State& state, std::string const& html) {
  MeasuringPainter m;
  Document doc;
  doc.set_html(html);
  doc.layout(1024, 768, m.painter.get());
  int step = 0;
  for (auto _ : state) doc.layout(next_width(++step), 768, m.painter.get());
  set_counters(state, doc);
}

void BM_RelayoutAfterWidthChange(benchmark::State& state) {
  time_relayout_after_width_change(state, bench::generated_page(int(state.range(0))));
}
BENCHMARK(BM_RelayoutAfterWidthChange)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The same without a painter: fixed text estimates.
void BM_RelayoutHeadless(benchmark::State& state) {
  Document doc;
  doc.set_html(bench::generated_page(int(state.range(0))));
  doc.layout(1024, 768, nullptr);
  int step = 0;
  for (auto _ : state) doc.layout(next_width(++step), 768, nullptr);
  set_counters(state, doc);
}
BENCHMARK(BM_RelayoutHeadless)->Arg(10000)->Unit(benchmark::kMillisecond);

// A card put into a section in the middle of the page and taken out again, one per iteration,
// each followed by the block list's rebuild and a layout at an unchanged size.
void BM_RelayoutAfterInsertOrRemove(benchmark::State& state) {
  MeasuringPainter m;
  Document doc;
  doc.set_html(bench::generated_page(int(state.range(0))));
  doc.layout(1024, 768, m.painter.get());
  dom::Document* dom = doc.impl().model.dom;
  dom::Element* cards = nullptr;  // the card row of the middle section
  size_t rows = 0;
  for (dom::Node* n = dom; n; n = n->next_in_tree(dom))
    if (dom::Element* e = n->as_element(); e && e->get_attribute("class") == "cards") ++rows;
  size_t seen = 0;
  for (dom::Node* n = dom; n && !cards; n = n->next_in_tree(dom))
    if (dom::Element* e = n->as_element(); e && e->get_attribute("class") == "cards" && seen++ == rows / 2) cards = e;
  if (!cards) {
    state.SkipWithError("no card row");
    return;
  }
  dom::Element* card = nullptr;
  for (auto _ : state) {
    if (card) {
      card->remove();
      card = nullptr;
    } else {
      card = dom->create_element("div");
      card->set_attribute("class", "card");
      card->set_text_content("A card put in");
      cards->append_child(card);
    }
    detail::recollect_blocks_from_current_dom(doc.impl());
    doc.layout(1024, 768, m.painter.get());
  }
  set_counters(state, doc);
}
BENCHMARK(BM_RelayoutAfterInsertOrRemove)->Arg(10000)->Unit(benchmark::kMillisecond);

// A layout at an unchanged size (what a restyle that moves nothing costs).
void BM_RelayoutSameWidth(benchmark::State& state) {
  MeasuringPainter m;
  Document doc;
  doc.set_html(bench::generated_page(int(state.range(0))));
  doc.layout(1024, 768, m.painter.get());
  for (auto _ : state) doc.layout(1024, 768, m.painter.get());
  set_counters(state, doc);
}
BENCHMARK(BM_RelayoutSameWidth)->Arg(10000)->Unit(benchmark::kMillisecond);

// `count` paragraphs, each a few lines of text with a link and a bold run between its words.
std::string link_paragraphs_page(int count) {
  std::string html = "<html><body style=\"font-family: sans-serif; font-size: 14px\">";
  for (int i = 0; i < count; ++i) {
    html += "<p>Paragraph " + std::to_string(i) +
            " holds a sentence long enough to wrap in a window of ordinary width, and then some more words. See "
            "<a href=\"#\">the seed list</a> for the varieties, with <b>bold words</b> and <em>emphasis</em> "
            "between the rest of its text, which runs on for another line or so.</p>";
  }
  return html + "</body></html>";
}

void BM_LinkParagraphsFirstLayout(benchmark::State& state) {
  time_first_layout(state, link_paragraphs_page(int(state.range(0))));
}
BENCHMARK(BM_LinkParagraphsFirstLayout)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_LinkParagraphsRelayoutAfterWidthChange(benchmark::State& state) {
  time_relayout_after_width_change(state, link_paragraphs_page(int(state.range(0))));
}
BENCHMARK(BM_LinkParagraphsRelayoutAfterWidthChange)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorvex

// Developer-tools answers on the UI thread: the per-frame check without requests, and the cost of
// each document request on generated pages (a viewer's crawl of every node included).
#include <benchmark/benchmark.h>

#include <string>

#include "framework/document/model/weak_handles.hpp"
#include "framework/tools/answers.hpp"
#include "quorvex/document.hpp"
#include "quorvex/tools.hpp"

namespace {

using namespace quorvex;
using namespace quorvex::detail;

// `rows` rows of four elements and a text each, with an attribute on every row.
std::string page(int64_t rows) {
  std::string html = "<style>.r{margin:2px}</style><body>";
  for (int64_t i = 0; i < rows; ++i)
    html += "<div class=r data-i=" + std::to_string(i) + "><span>a</span><b>b</b><i>c</i> text</div>";
  return html + "</body>";
}

std::string answer(DocumentImpl& doc, ToolsCommandKind kind, ToolsNodeId node = {}, int32_t index = 0) {
  ToolsCommand c;
  c.id = 1;
  c.kind = kind;
  c.node = node;
  c.sheet_index = index;
  return tools_answer(doc, c);
}

ToolsNodeId body_id(DocumentImpl& doc) {
  DomHandle h = weak_handle_for_node(doc, doc.model.dom->body());
  return {h.document_id, h.node_slot, h.generation};
}

void BM_PumpWithoutRequests(benchmark::State& state) {
  Document doc;
  for (auto _ : state) tools_pump(doc);
}

// The first 512 rows of the body, each written as a node object.
void BM_ChildrenOfTheBody(benchmark::State& state) {
  Document doc;
  doc.set_html(page(state.range(0)));
  ToolsNodeId const body = body_id(doc.impl());
  size_t bytes = 0;
  for (auto _ : state) bytes += answer(doc.impl(), ToolsCommandKind::DomChildren, body).size();
  state.SetBytesProcessed(int64_t(bytes));
}

// Every element and text node listed once, children after children: the ids of a whole page
// are assigned, so this also measures the weak-slot table growing to the page's size.
void BM_CrawlEveryNode(benchmark::State& state) {
  Document doc;
  doc.set_html(page(state.range(0)));
  size_t nodes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    doc.impl().model.weak_slots.clear();
    doc.impl().model.weak_free_slots.clear();
    doc.reload_stylesheets();
    state.ResumeTiming();
    for (dom::Node* n = doc.impl().model.dom; n; n = n->next_in_tree(nullptr)) {
      if (!n->first_child()) continue;
      DomHandle h = weak_handle_for_node(doc.impl(), n);
      benchmark::DoNotOptimize(
          answer(doc.impl(), ToolsCommandKind::DomChildren, {h.document_id, h.node_slot, h.generation}));
      ++nodes;
    }
  }
  state.counters["requests"] = double(nodes) / double(state.iterations());
  state.counters["slots"] = double(doc.impl().model.weak_slots.size());
}

// The root's HTML, collected up to the 512 KiB limit.
void BM_HtmlOfTheRoot(benchmark::State& state) {
  Document doc;
  doc.set_html(page(state.range(0)));
  size_t bytes = 0;
  for (auto _ : state) bytes += answer(doc.impl(), ToolsCommandKind::DomHtml).size();
  state.SetBytesProcessed(int64_t(bytes));
}

void BM_StylesheetList(benchmark::State& state) {
  Document doc;
  doc.set_html(page(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(answer(doc.impl(), ToolsCommandKind::Stylesheets));
}

BENCHMARK(BM_PumpWithoutRequests);
BENCHMARK(BM_ChildrenOfTheBody)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CrawlEveryNode)->Arg(200)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HtmlOfTheRoot)->Arg(2000)->Arg(20000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StylesheetList)->Arg(2000)->Arg(20000)->Unit(benchmark::kMicrosecond);

}  // namespace

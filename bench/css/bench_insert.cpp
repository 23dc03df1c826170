// Appending children one at a time under one parent of a styled, attached document: the insert
// hook matches each new element as it arrives, so the cost per append must not grow with the
// number of siblings already there. Building the same list detached and inserting it once is
// the linear baseline. items_per_second is appends per second: flat across sizes when linear.
#include <benchmark/benchmark.h>

#include <string>

#include "css/cascade.hpp"
#include "dom/dom.hpp"
#include "quorvex/theme.hpp"

namespace quorvex::css {
namespace {

// A list stylesheet of the kind controls and immediate-mode views use: zebra rows, separators
// between neighbours, first and last rows, every third of a type, and a sibling rule whose
// left-hand name no sibling carries (which the sibling filter should reject at once).
constexpr std::string_view kStructuralSheet =
    ".list > .item { padding: 4px 8px }"
    ".item:nth-child(2n+1) { background-color: #f4f4f4 }"
    ".item:nth-child(3n) { color: #333 }"
    "li:nth-of-type(4n+2) { font-weight: bold }"
    ".item + .item { border-top: 1px solid #ddd }"
    ".item ~ .item { margin-top: 1px }"
    ".item:first-child { margin-top: 0 }"
    ".item:last-child { margin-bottom: 0 }"
    ".item:nth-last-child(2) { opacity: 0.9 }"
    ".banner ~ .item { color: blue }"
    "h2 + li { font-style: italic }";

enum class SheetKind { UserAgent, Structural };

std::shared_ptr<Stylesheet const> sheet_of(SheetKind kind) {
  if (kind == SheetKind::UserAgent) return Stylesheet::parse(theme::ua_default());
  // The user-agent sheet first, as documents have it.
  return Stylesheet::parse(std::string(theme::ua_default()) + std::string(kStructuralSheet));
}

struct Page {
  dom::DocumentPtr doc;
  dom::Element* list = nullptr;
};

Page styled_page(std::shared_ptr<Stylesheet const> const& sheet) {
  Page page{dom::DocumentPtr(dom::Document::create())};
  page.doc->parse("<body><ul class=list></ul></body>");
  page.list = page.doc->body()->first_element_child();
  DocumentStyles::of(*page.doc)->attach(sheet);
  return page;
}

dom::Element* make_item(dom::Document& doc) {
  dom::Element* li = doc.create_element("li");
  li->set_attribute("class", "item");
  return li;
}

// Live: each append goes into the document and is matched by the insert hook. Built: the same
// list is built detached and inserted (and matched) once.
enum class Way { Live, Built };

void append_items(benchmark::State& state, SheetKind kind, Way way) {
  auto const sheet = sheet_of(kind);
  auto const n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    Page page = styled_page(sheet);
    state.ResumeTiming();
    dom::Element* list = page.list;
    if (way == Way::Built) {
      list = page.doc->create_element("ul");
      list->set_attribute("class", "list");
    }
    for (int i = 0; i < n; ++i) list->append_child(make_item(*page.doc));
    if (way == Way::Built) page.list->parent()->insert_before(list, page.list);
    state.PauseTiming();
    page.doc.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * n);
}

void BM_AppendLive_UserAgent(benchmark::State& state) { append_items(state, SheetKind::UserAgent, Way::Live); }
void BM_AppendLive_Structural(benchmark::State& state) { append_items(state, SheetKind::Structural, Way::Live); }
void BM_InsertBuilt_UserAgent(benchmark::State& state) { append_items(state, SheetKind::UserAgent, Way::Built); }
void BM_InsertBuilt_Structural(benchmark::State& state) { append_items(state, SheetKind::Structural, Way::Built); }

BENCHMARK(BM_AppendLive_UserAgent)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AppendLive_Structural)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InsertBuilt_UserAgent)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InsertBuilt_Structural)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorvex::css

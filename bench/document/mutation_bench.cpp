// Attribute mutation and view batches on a generated 10k-element page with the framework-size
// stylesheet: N class changes (a class that descendant selectors test, so each needs a re-match)
// made one by one against the same N made in one batch and settled once; 1k structural creates
// through the document's sink, settled once; a class toggled on the body; a class tested inside
// :has() toggled on a list item; and, as the yardsticks a settle is measured against, one
// restyle of every block and one whole-document refresh; a body class over rows that a plain
// positional rule picks from (a list, a striped table); a View list built under such a rule and
// rebuilt with its last row changed; 1,000 by-id calls over a large page.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <memory>
#include <source_location>
#include <string>
#include <vector>

#include "framework/document/docking/dock_structure.hpp"
#include "framework/document/mutations/mutation.hpp"
#include "framework/document/styles/restyle.hpp"
#include "quorvex/document.hpp"
#include "quorvex/view.hpp"
#include "synthetic_ui.hpp"

namespace {

using namespace quorvex;

constexpr int kElements = 10000;

// Rules that test a body class from an ancestor compound: one whose subjects are a fifth of the
// page's elements (the list items and the panel titles), one whose subject the page never uses;
// and a panel that holds a picked item, tested through :has() on the subject.
constexpr char kBodyClassRules[] =
    ".qvx-compact .fw-item{padding:0 4px}.qvx-compact>.fw-panel>.fw-title{font-size:13px}"
    ".qvx-dense .fw-c599__part{min-height:20px}.fw-panel:has(.is-picked){border-color:#3a7bd5}";

// A page of about `elements` elements with a mount for view nodes, loaded with the framework
// sheet (and the body class rules) as the user sheet; one per size, made on first use.
Document& page_of(int elements) {
  static std::map<int, std::unique_ptr<Document>> pages;
  std::unique_ptr<Document>& slot = pages[elements];
  if (!slot) {
    slot = std::make_unique<Document>();
    Document& d = *slot;
    d.impl().styles.viewport_width = 1280;
    d.impl().styles.viewport_height = 800;
    d.impl().model.user_css = detail::bench::synthetic_framework_sheet(90 * 1024) + kBodyClassRules;
    std::string html = detail::bench::synthetic_ui_page(elements);
    html.insert(html.rfind("</body>"), "<div id=\"qvx-root\"></div>");
    d.set_html(html);
  }
  return *slot;
}

Document& page() { return page_of(kElements); }

// The elements below the body that carry a class, in document order, with their class texts.
struct Target {
  dom::Element* element;
  std::string plain, open;
};

std::vector<Target> const& targets() {
  static std::vector<Target> const list = [] {
    std::vector<Target> out;
    // Below the body: a change on the body itself restyles everything.
    dom::Node* body = page().impl().model.dom->body();
    for (dom::Node* n = body->first_child(); n; n = n->next_in_tree(body)) {
      dom::Element* e = n->as_element();
      if (!e || e->class_name().empty()) continue;
      std::string cls(e->class_name());
      out.push_back({e, cls, cls + " is-open"});
    }
    return out;
  }();
  return list;
}

// Toggles "is-open" on the first `count` targets (spread over the page), back and forth between
// iterations so that every set is a change.
void toggle(Document& doc, int64_t count, bool open) {
  std::vector<Target> const& all = targets();
  size_t stride = std::max<size_t>(1, all.size() / size_t(count));
  for (int64_t i = 0; i < count; ++i) {
    Target const& t = all[(size_t(i) * stride) % all.size()];
    detail::set_attribute_on_element(doc.impl(), t.element, "class", open ? t.open : t.plain);
  }
}

void BM_AttributeSetsUnbatched(benchmark::State& state) {
  Document& doc = page();
  bool open = true;
  for (auto _ : state) {
    toggle(doc, state.range(0), open);
    open = !open;
  }
  state.counters["blocks"] = double(doc.impl().model.blocks.size());
}

void BM_AttributeSetsBatched(benchmark::State& state) {
  Document& doc = page();
  bool open = true;
  for (auto _ : state) {
    doc.begin_view_mutations();
    toggle(doc, state.range(0), open);
    doc.end_view_mutations();
    open = !open;
  }
  state.counters["blocks"] = double(doc.impl().model.blocks.size());
}

// 1k elements created under the mount in one batch; removing them again is not timed.
void BM_StructuralCreates(benchmark::State& state) {
  Document& doc = page();
  std::vector<WidgetNode> nodes(size_t(state.range(0)));
  for (size_t i = 0; i < nodes.size(); ++i) {
    nodes[i].kind = WidgetKind::Panel;
    nodes[i].tag = "div";
    nodes[i].element_id = "qvx-" + std::to_string(i + 1);
    nodes[i].attrs = {{"class", "fw-row"}};
    nodes[i].text = "row";
  }
  for (auto _ : state) {
    ViewSink* sink = doc.begin_view_mutations();
    for (WidgetNode const& n : nodes) sink->create_element(n, nullptr, 0);
    doc.end_view_mutations();
    state.PauseTiming();
    sink = doc.begin_view_mutations();
    for (WidgetNode const& n : nodes) sink->remove(n);
    doc.end_view_mutations();
    state.ResumeTiming();
  }
}

// A class toggled on the body, back and forth, on pages of range(1) elements: one no selector
// names (argument 0: a repaint, nothing re-matched or restyled); one only subject compounds test
// ("is-open": the body alone re-matched); one descendant selectors test whose subjects are a
// fifth of the page (those re-matched and restyled); one descendant selectors test whose
// subjects the page never uses (nothing restyled).
void BM_BodyClassToggle(benchmark::State& state) {
  static char const* const kClasses[] = {" qvx-no-rule-names-this", " is-open", " qvx-compact", " qvx-dense"};
  Document& doc = page_of(int(state.range(1)));
  dom::Element* body = doc.impl().model.dom->body();
  std::string const plain(body->class_name());
  std::string const toggled = plain + kClasses[state.range(0)];
  bool on = true;
  for (auto _ : state) {
    detail::set_attribute_on_element(doc.impl(), body, "class", on ? toggled : plain);
    on = !on;
  }
  if (!on) detail::set_attribute_on_element(doc.impl(), body, "class", plain);
  state.counters["blocks"] = double(doc.impl().model.blocks.size());
}

// A class tested inside a :has() of the panels toggled on a list item in the middle of a page of
// range(0) elements: the item and its ancestors re-match, the panel restyles.
void BM_HasClassToggle(benchmark::State& state) {
  Document& doc = page_of(int(state.range(0)));
  dom::Element* item = nullptr;
  dom::Node* body = doc.impl().model.dom->body();
  size_t seen = 0, wanted = size_t(state.range(0)) / 16 / 2;  // about the middle panel
  for (dom::Node* n = body->first_child(); n && !item; n = n->next_in_tree(body))
    if (dom::Element* e = n->as_element(); e && e->class_name() == "fw-item" && seen++ == wanted) item = e;
  if (!item) {
    state.SkipWithError("no list item");
    return;
  }
  bool on = true;
  for (auto _ : state) {
    detail::set_attribute_on_element(doc.impl(), item, "class", on ? "fw-item is-picked" : "fw-item");
    on = !on;
  }
  if (!on) detail::set_attribute_on_element(doc.impl(), item, "class", "fw-item");
}

// A class toggled on the body, back and forth, over range(0) rows picked by a plain positional
// rule that tests it: list items under `.t li:nth-child(2n)` (range(1) 0) or the cells of a
// striped table under `.t tr:nth-child(even) td` (range(1) 1). Each toggle matches every row
// again, against positions an earlier pass counted.
void BM_PositionalRowsToggle(benchmark::State& state) {
  int const rows = int(state.range(0));
  bool const table = state.range(1) != 0;
  std::string html = std::string("<style>") + (table ? ".t tr:nth-child(even) td" : ".t li:nth-child(2n)") +
                     "{color:rgb(200,0,0)}</style><body>" + (table ? "<table>" : "<ul>");
  for (int i = 0; i < rows; ++i) html += table ? "<tr><td>a</td><td>b</td></tr>" : "<li>a</li>";
  Document doc;
  doc.set_html(html + (table ? "</table>" : "</ul>") + "</body>");
  dom::Element* body = doc.impl().model.dom->body();
  bool on = true;
  for (auto _ : state) {
    detail::set_attribute_on_element(doc.impl(), body, "class", on ? "t" : "");
    on = !on;
  }
}

// The first build of a View list of range(0) rows under `li:nth-child(2n)` (range(1) 0), or a
// rebuild that changes the last row's class beside `li:has(~ .s)` (range(1) 1); making the page
// and the first build before a rebuild are not timed.
void BM_ViewPositionalList(benchmark::State& state) {
  int const rows = int(state.range(0));
  bool const rebuild = state.range(1) != 0;
  std::vector<std::string> keys;
  for (int i = 0; i < rows; ++i) keys.push_back("r" + std::to_string(i));
  for (auto _ : state) {
    state.PauseTiming();
    {
      Document doc;
      doc.set_html(std::string("<style>li:nth-child(2n){color:rgb(200,0,0)}") +
                   (rebuild ? "li:has(~ .s){padding-left:1px}" : "") + "</style><body><div id=qvx-root></div></body>");
      View view(ViewTheme::Plain);
      auto build = [&](std::string_view last) {
        ViewSink* sink = doc.begin_view_mutations();
        view.rebuild(sink, [&](View& v) {
          v.open_node(WidgetKind::Container, "ul", "", "list", std::source_location::current(), true);
          for (int i = 0; i < rows; ++i) {
            v.open_node(WidgetKind::Container, "li", i + 1 == rows ? last : "", keys[size_t(i)],
                        std::source_location::current(), true);
            v.close_node();
          }
          v.close_node();
        });
        doc.end_view_mutations();
      };
      if (rebuild) build("s");
      state.ResumeTiming();
      build(rebuild ? "" : "s");
      state.PauseTiming();
    }
    state.ResumeTiming();
  }
}

// 1,000 by-id attribute sets naming elements spread over a page of range(0) elements (each with
// an id), back and forth between iterations.
void BM_ByIdCalls(benchmark::State& state) {
  int const elements = int(state.range(0));
  std::string html = "<body><ul>";
  for (int i = 0; i < elements; ++i) html += "<li id=e" + std::to_string(i) + ">a</li>";
  Document doc;
  doc.set_html(html + "</ul></body>");
  std::vector<std::string> ids;
  for (int k = 0; k < 1000; ++k) ids.push_back("e" + std::to_string(int64_t(k) * elements / 1000));
  bool on = true;
  for (auto _ : state) {
    for (std::string const& id : ids) doc.set_attribute_by_id(id, "data-v", on ? "1" : "0");
    on = !on;
  }
}

void BM_RestyleAllBlocks(benchmark::State& state) {
  Document& doc = page();
  for (auto _ : state) {
    doc.impl().styles.resolver->clear_cache();
    benchmark::DoNotOptimize(detail::restyle_all_blocks(doc.impl()));
  }
}

void BM_WholeDocumentRefresh(benchmark::State& state) {
  Document& doc = page();
  for (auto _ : state) detail::dock_structure_changed(doc.impl());
}

}  // namespace

BENCHMARK(BM_AttributeSetsUnbatched)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AttributeSetsBatched)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BodyClassToggle)
    ->ArgsProduct({{0, 1, 2, 3}, {1000, 10000, 100000}})
    ->ArgNames({"class", "elements"})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HasClassToggle)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PositionalRowsToggle)
    ->ArgsProduct({{5000, 10000, 20000}, {0, 1}})
    ->ArgNames({"rows", "table"})
    ->Unit(benchmark::kMillisecond);
// Few iterations: the untimed first build before a rebuild costs seconds (rows appended one by one
// under a :has() that searches later siblings).
BENCHMARK(BM_ViewPositionalList)
    ->ArgsProduct({{8000, 16000}, {0, 1}})
    ->ArgNames({"rows", "rebuild"})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ByIdCalls)->Arg(40000)->Arg(160000)->ArgName("elements")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StructuralCreates)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RestyleAllBlocks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WholeDocumentRefresh)->Unit(benchmark::kMillisecond);

// Cost of View rebuilds (nothing changed, 1 % of attributes changed, a node inserted at the
// front), of writing patches as JSON, of collecting click bindings and of View churn.
#include <benchmark/benchmark.h>

#include <source_location>
#include <string>

#include "quorvex/view.hpp"

namespace {

using namespace quorvex;

// Counts calls and does nothing else, so the figures are the View's own cost.
struct CountingSink : ViewSink {
  int64_t calls = 0;
  void create_element(WidgetNode const&, WidgetNode const*, std::size_t) override { ++calls; }
  void create_text(WidgetNode const&, WidgetNode const*, std::size_t) override { ++calls; }
  void remove(WidgetNode const&) override { ++calls; }
  void set_text(WidgetNode const&, std::string_view) override { ++calls; }
  void set_attribute(WidgetNode const&, std::string_view, std::string_view) override { ++calls; }
  void remove_attribute(WidgetNode const&, std::string_view) override { ++calls; }
};

WidgetNode& node(View& v, WidgetKind kind, std::string_view tag, std::string_view classes, std::string_view key,
                 bool open = false) {
  return v.open_node(kind, tag, classes, key, std::source_location::current(), open);
}

struct Labels {
  std::vector<std::string> row_keys, button_keys, texts;
  explicit Labels(int rows) {
    for (int i = 0; i < rows; ++i) {
      row_keys.push_back("row" + std::to_string(i));
      button_keys.push_back("save" + std::to_string(i));
      texts.push_back("Item " + std::to_string(i));
    }
  }
};

// A settings-like page of about `nodes` nodes: cards of 25 rows; each row a container with a
// label text, a named button and an input. `changed_every` > 0 changes the input value of every
// such row (1 in 100 gives 1 % of the attributes); `front` inserts a banner before everything.
void build_page(View& v, Labels const& labels, int rows, int epoch, int changed_every, bool front) {
  if (front) node(v, WidgetKind::Container, "div", "banner", "__banner");
  for (int i = 0; i < rows; ++i) {
    if (i % 25 == 0) {
      if (i > 0) v.close_node();
      node(v, WidgetKind::Card, "section", "card", "__card" + std::to_string(i / 25), true);
    }
    WidgetNode& row = node(v, WidgetKind::Container, "div", "row", labels.row_keys[i], true);
    (void)row;
    v.set_text(node(v, WidgetKind::Text, "#text", {}, "__label"), labels.texts[i]);
    v.set_attr(node(v, WidgetKind::Button, "button", "btn btn-primary", labels.button_keys[i]), "type", "button");
    WidgetNode& input = node(v, WidgetKind::TextInput, "input", "input", "__value");
    bool const changed = changed_every > 0 && i % changed_every == 0 && epoch % 2 == 1;
    v.set_attr(input, "value", changed ? "edited" : "initial");
    v.set_attr(input, "type", "text");
    v.close_node();
  }
}

int rows_for(int64_t nodes) { return int(nodes / 4); }

void BM_RebuildUnchanged(benchmark::State& state) {
  int const rows = rows_for(state.range(0));
  Labels const labels(rows);
  View v;
  CountingSink sink;
  v.rebuild(&sink, [&](View& view) { build_page(view, labels, rows, 0, 0, false); });
  sink.calls = 0;
  for (auto _ : state) v.rebuild(&sink, [&](View& view) { build_page(view, labels, rows, 0, 0, false); });
  state.counters["sink_calls_per_rebuild"] = double(sink.calls) / double(state.iterations());
}

void BM_RebuildOnePercentAttributes(benchmark::State& state) {
  int const rows = rows_for(state.range(0));
  Labels const labels(rows);
  View v;
  CountingSink sink;
  int epoch = 0;
  v.rebuild(&sink, [&](View& view) { build_page(view, labels, rows, epoch, 0, false); });
  sink.calls = 0;
  for (auto _ : state) {
    ++epoch;
    // 1 row in 25 changes one of its 5 attribute values: 1 % of the page's attributes.
    v.rebuild(&sink, [&](View& view) { build_page(view, labels, rows, epoch, 25, false); });
  }
  state.counters["sink_calls_per_rebuild"] = double(sink.calls) / double(state.iterations());
}

void BM_RebuildInsertAtFront(benchmark::State& state) {
  int const rows = rows_for(state.range(0));
  Labels const labels(rows);
  View v;
  CountingSink sink;
  bool front = false;
  v.rebuild(&sink, [&](View& view) { build_page(view, labels, rows, 0, 0, front); });
  sink.calls = 0;
  for (auto _ : state) {
    front = !front;  // every rebuild inserts or removes the first node, replacing what follows
    v.rebuild(&sink, [&](View& view) { build_page(view, labels, rows, 0, 0, front); });
  }
  state.counters["sink_calls_per_rebuild"] = double(sink.calls) / double(state.iterations());
}

// One parent with n keyed children: the identity rule's sibling check at its largest.
void BM_RebuildFlatListUnchanged(benchmark::State& state) {
  int const n = int(state.range(0));
  Labels const labels(n);
  View v;
  auto build = [&](View& view) {
    for (int i = 0; i < n; ++i) node(view, WidgetKind::Button, "button", "item", labels.button_keys[i]);
  };
  v.rebuild(nullptr, build);
  for (auto _ : state) v.rebuild(nullptr, build);
}

void BM_ToJson10kPatches(benchmark::State& state) {
  Labels const labels(2000);
  View v;
  RemotePatchQueue built;
  v.rebuild(&built, [&](View& view) { build_page(view, labels, 2000, 0, 0, false); });
  RemotePatchQueue queue;
  for (size_t i = 0; i < 10000 && i < built.size(); ++i) queue.push(built.patches()[i]);
  size_t bytes = 0;
  for (auto _ : state) {
    std::string json = queue.to_json();
    bytes = json.size();
    benchmark::DoNotOptimize(json.data());
  }
  state.SetBytesProcessed(int64_t(bytes) * state.iterations());
  state.counters["patches"] = double(queue.size());
}

BENCHMARK(BM_RebuildUnchanged)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RebuildOnePercentAttributes)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RebuildInsertAtFront)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RebuildFlatListUnchanged)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ToJson10kPatches)->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {

// A View of `n` named buttons in rows of 10, each with a click handler.
void build_clickable(View& v, Labels const& labels, int n) {
  v.rebuild(nullptr, [&](View& view) {
    for (int i = 0; i < n; ++i) {
      if (i % 10 == 0) {
        if (i > 0) view.close_node();
        node(view, WidgetKind::Container, "div", "row", "__row" + std::to_string(i / 10), true);
      }
      view.set_click_handler(node(view, WidgetKind::Button, "button", "btn", labels.button_keys[i]), [] {});
    }
  });
}

// What a click costs: collecting the bindings and finding the clicked name among them.
void BM_ClickBindingLookup(benchmark::State& state) {
  int const n = int(state.range(0));
  Labels const labels(n);
  View v;
  build_clickable(v, labels, n);
  size_t found = 0;
  for (auto _ : state) {
    auto const bindings = v.click_bindings();
    for (auto const& b : bindings) {
      if (b.name == labels.button_keys[n / 2]) ++found;
    }
  }
  benchmark::DoNotOptimize(found);
  state.counters["handlers"] = double(n);
}

// The same through one tree walk per handler (View::find_id), as a plain search would do it:
// the baseline the indexed collection is measured against.
void BM_ClickBindingLookupPerHandlerSearch(benchmark::State& state) {
  int const n = int(state.range(0));
  Labels const labels(n);
  View v;
  build_clickable(v, labels, n);
  size_t found = 0;
  for (auto _ : state) {
    for (int i = 0; i < n; ++i) {
      WidgetRef const ref = v.find_widget(labels.button_keys[i]);
      if (WidgetNode const* node = v.find_id(ref.cached_id()); node && node->name == labels.button_keys[n / 2]) ++found;
    }
  }
  benchmark::DoNotOptimize(found);
}

void BM_ViewChurn(benchmark::State& state) {
  for (auto _ : state) {
    for (int i = 0; i < 100000; ++i) {
      View v;
      benchmark::DoNotOptimize(v.slot_index());
    }
  }
  state.SetItemsProcessed(state.iterations() * 100000);
}

BENCHMARK(BM_ClickBindingLookup)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ClickBindingLookupPerHandlerSearch)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ViewChurn)->Unit(benchmark::kMillisecond);

}  // namespace

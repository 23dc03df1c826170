// Cost of View rebuilds (nothing changed, 1 % of attributes changed, a node inserted at the
// front, rows writing through their scopes, a budget form's rows given unchanged), of writing
// patches as JSON, of collecting click bindings and of View churn.
#include <benchmark/benchmark.h>

#include <source_location>
#include <string>
#include <vector>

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

// Rebuilds the page of state.range(0) nodes once, then per iteration again with `changed_every`
// (see build_page) and, when `toggle_front`, with the banner inserted or removed each time.
void run_page_rebuilds(benchmark::State& state, int changed_every, bool toggle_front) {
  int const rows = int(state.range(0) / 4);
  Labels const labels(rows);
  View v;
  CountingSink sink;
  int epoch = 0;
  bool front = false;
  auto const build = [&](View& view) { build_page(view, labels, rows, epoch, epoch ? changed_every : 0, front); };
  v.rebuild(&sink, build);
  sink.calls = 0;
  for (auto _ : state) {
    ++epoch;
    if (toggle_front) front = !front;
    v.rebuild(&sink, build);
  }
  state.counters["sink_calls_per_rebuild"] = double(sink.calls) / double(state.iterations());
}

void BM_RebuildUnchanged(benchmark::State& state) { run_page_rebuilds(state, 0, false); }

// 1 row in 25 changes one of its 5 attribute values: 1 % of the page's attributes.
void BM_RebuildOnePercentAttributes(benchmark::State& state) { run_page_rebuilds(state, 25, false); }

// Every rebuild inserts or removes the first node, replacing everything after it.
void BM_RebuildInsertAtFront(benchmark::State& state) { run_page_rebuilds(state, 0, true); }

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

// Unchanged rebuilds of a list of state.range(0) rows that each set one attribute through their
// scope, which finds the row's node by its id.
void BM_RebuildScopedAttributeRows(benchmark::State& state) {
  int const n = int(state.range(0));
  Labels const labels(n);
  View v;
  auto build = [&](View& view) {
    View::Scope list = view.element("ul", "", "list");
    for (int i = 0; i < n; ++i) view.element("li", "row", labels.row_keys[i]).attr("title", labels.texts[i]);
  };
  v.rebuild(nullptr, build);
  for (auto _ : state) v.rebuild(nullptr, build);
  state.SetItemsProcessed(state.iterations() * n);
}

// A first build of one chain of state.range(0) nested named nodes: work per node must not grow
// with the depth of the open-node stack.
void BM_BuildDeepNamedChain(benchmark::State& state) {
  int const depth = int(state.range(0));
  for (auto _ : state) {
    View v;
    v.rebuild(nullptr, [&](View& view) {
      for (int i = 0; i < depth; ++i) node(view, WidgetKind::Container, "div", {}, "n", true);
    });
  }
  state.SetItemsProcessed(state.iterations() * depth);
}

// Rebuilds of one chain of state.range(0) nested nodes that add or drop a leaf at every level
// on the way back out: one removal per level, each under a deep open-node stack.
void BM_RebuildDeepChainTrim(benchmark::State& state) {
  int const depth = int(state.range(0));
  View v;
  bool leaves = false;
  auto build = [&](View& view) {
    for (int i = 0; i < depth; ++i) node(view, WidgetKind::Container, "div", {}, "__n", true);
    for (int i = 0; i < depth; ++i) {
      if (leaves) node(view, WidgetKind::Text, "#text", {}, "__leaf");
      view.close_node();
    }
  };
  v.rebuild(nullptr, build);
  for (auto _ : state) {
    leaves = !leaves;
    v.rebuild(nullptr, build);
  }
  state.SetItemsProcessed(state.iterations() * depth);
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
BENCHMARK(BM_RebuildScopedAttributeRows)->Arg(4000)->Arg(8000)->Arg(16000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildDeepNamedChain)->Arg(1000)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RebuildDeepChainTrim)->Arg(1000)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ToJson10kPatches)->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {

// A View of `n` named buttons in rows of 10, each with a click handler; returns the buttons' ids
// in the order their handlers were registered.
std::vector<StableId> build_clickable(View& v, Labels const& labels, int n) {
  std::vector<StableId> ids;
  v.rebuild(nullptr, [&](View& view) {
    for (int i = 0; i < n; ++i) {
      if (i % 10 == 0) {
        if (i > 0) view.close_node();
        node(view, WidgetKind::Container, "div", "row", "__row" + std::to_string(i / 10), true);
      }
      WidgetNode& button = node(view, WidgetKind::Button, "button", "btn", labels.button_keys[i]);
      view.set_click_handler(button, [] {});
      ids.push_back(button.id);
    }
  });
  return ids;
}

// What a click costs: the bindings by name, then the clicked name among them. `indexed` uses
// View::click_bindings; otherwise every handler's node is searched with its own walk of the
// tree (View::find_id), as a plain reading of the binding rule does: the baseline.
void run_click_lookup(benchmark::State& state, bool indexed) {
  int const n = int(state.range(0));
  Labels const labels(n);
  View v;
  std::vector<StableId> const ids = build_clickable(v, labels, n);
  std::string const& clicked = labels.button_keys[n / 2];
  size_t found = 0;
  for (auto _ : state) {
    std::vector<WidgetClickBinding> bindings;
    if (indexed) {
      bindings = v.click_bindings();
    } else {
      for (StableId id : ids) {
        if (WidgetNode const* button = v.find_id(id); button && !button->name.empty()) {
          bindings.push_back({button->name, [] {}});
        }
      }
    }
    for (auto const& b : bindings) found += b.name == clicked;
  }
  benchmark::DoNotOptimize(found);
  state.counters["handlers"] = double(n);
}

// Rows of 10 clickable buttons, of which every rebuild adds or drops a trailing note in each
// row: many small removals while state.range(0) handlers are registered.
void BM_RebuildTrimRowsWithHandlers(benchmark::State& state) {
  int const n = int(state.range(0));
  Labels const labels(n);
  View v;
  bool notes = false;
  auto build = [&](View& view) {
    for (int i = 0; i < n; ++i) {
      if (i % 10 == 0) {
        if (i > 0) view.close_node();
        node(view, WidgetKind::Container, "div", "row", "__row" + std::to_string(i / 10), true);
      }
      view.set_click_handler(node(view, WidgetKind::Button, "button", "btn", labels.button_keys[i]), [] {});
      if (i % 10 == 9 && notes) node(view, WidgetKind::Text, "#text", {}, "__note");
    }
  };
  v.rebuild(nullptr, build);
  for (auto _ : state) {
    notes = !notes;
    v.rebuild(nullptr, build);
  }
  state.counters["handlers"] = double(n);
}

void BM_ClickBindingLookup(benchmark::State& state) { run_click_lookup(state, true); }
void BM_ClickBindingLookupPerHandlerSearch(benchmark::State& state) { run_click_lookup(state, false); }

void BM_ViewChurn(benchmark::State& state) {
  for (auto _ : state) {
    for (int i = 0; i < 100000; ++i) {
      View v;
      benchmark::DoNotOptimize(v.slot_index());
    }
  }
  state.SetItemsProcessed(state.iterations() * 100000);
}

// The rows of a household budget form as an application writes them with the widget library:
// per row a container, four cells and in them two inputs, a category dropdown and an amount
// input, each with a change handler, and a Delete button with a click handler; ten widgets a
// row. Rebuilt unchanged, the View compares every widget and tells the sink nothing.
struct BudgetRow {
  std::string date, description, category, amount;
};

std::vector<std::string> const kBudgetCategories{"Groceries", "Rent", "Transport", "Utilities", "Leisure", "Health"};
constexpr int kBudgetWidgetsPerRow = 10;

void build_budget_rows(View& v, std::vector<BudgetRow>& rows, int& changes) {
  auto pane = v.container("budget-pane", "pane");
  for (size_t i = 0; i < rows.size(); ++i) {
    BudgetRow& r = rows[i];
    std::string const id = std::to_string(i);
    auto row = v.container("budget-row", "row-" + id);
    {
      auto cell = v.container("budget-cell");
      v.input("", r.date).on_change([&r, &changes](std::string_view s) {
        r.date = s;
        ++changes;
      });
    }
    {
      auto cell = v.container("budget-cell");
      v.input("", r.description).on_change([&r, &changes](std::string_view s) {
        r.description = s;
        ++changes;
      });
    }
    {
      auto cell = v.container("budget-cell");
      v.dropdown("", kBudgetCategories, r.category).on_change([&r, &changes](std::string_view s) {
        r.category = s;
        ++changes;
      });
    }
    {
      auto cell = v.container("budget-cell");
      v.input("", r.amount, "text", "amount-" + id).on_change([&r, &changes](std::string_view s) {
        r.amount = s;
        ++changes;
      });
    }
    v.button("Delete").on_click([&rows, i, &changes] {
      rows.erase(rows.begin() + std::ptrdiff_t(i));
      ++changes;
    });
  }
}

void BM_RebuildBudgetRowsUnchanged(benchmark::State& state) {
  int const n = int(state.range(0));
  std::vector<BudgetRow> rows;
  for (int i = 0; i < n; ++i) {
    rows.push_back({"2026-01-" + std::to_string(1 + i % 28), "Expense " + std::to_string(i + 1),
                    kBudgetCategories[size_t(i) % kBudgetCategories.size()], std::to_string(5 + i % 200) + ".25"});
  }
  int changes = 0;
  View v;
  CountingSink sink;
  auto const build = [&](View& view) { build_budget_rows(view, rows, changes); };
  v.rebuild(&sink, build);
  sink.calls = 0;
  for (auto _ : state) v.rebuild(&sink, build);
  double const widgets = double(n) * kBudgetWidgetsPerRow;
  state.counters["time_per_widget"] = benchmark::Counter(widgets, benchmark::Counter::kIsIterationInvariantRate |
                                                                    benchmark::Counter::kInvert);
  state.counters["sink_calls_per_rebuild"] = double(sink.calls) / double(state.iterations());
}

BENCHMARK(BM_ClickBindingLookup)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ClickBindingLookupPerHandlerSearch)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RebuildTrimRowsWithHandlers)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ViewChurn)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RebuildBudgetRowsUnchanged)->Arg(30)->Arg(2000)->Unit(benchmark::kMicrosecond);

}  // namespace

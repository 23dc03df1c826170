// First layout and relayout after a root width change, for deep, wide and mixed trees.
#include <benchmark/benchmark.h>

#include <memory>

#include "flex/flex.hpp"

namespace {

using namespace quorvex::flex;

// Takes the height from the width alone: 120 x 16 when the width is undefined or at least 120,
// otherwise 16 per line. At width 50, 120 / 50 truncates to 2, plus 1 gives three lines, so 48
// high.
Size text_like(Node const&, float width, MeasureMode mode, float, MeasureMode) {
  constexpr float kContent = 120.0f;  // a short paragraph: wraps when narrower
  if (mode == MeasureMode::Undefined || width >= kContent) return {kContent, 16};
  // Keeps the divisor at 1 or more, so a zero or negative width still gives a finite height.
  float const w = width > 1 ? width : 1;
  return {w, 16 * static_cast<float>(static_cast<int>(kContent / w) + 1)};
}

void add_leaf(Node& parent) {
  Node& leaf = parent.append_child(std::make_unique<Node>());
  leaf.set_measure_function(text_like);
  leaf.set_margin(Edge::Bottom, 2);
}

// One chain: every node holds the next (padding on top, so a width change reaches the bottom).
std::unique_ptr<Node> deep_tree(int nodes) {
  auto root = std::make_unique<Node>();
  Node* n = root.get();
  // The root is node 1, so the loop adds nodes - 1 more and leaves n on the deepest one, which
  // alone gets the measure function.
  for (int i = 1; i < nodes; ++i) {
    n->set_padding(Edge::Top, 1);
    n = &n->append_child(std::make_unique<Node>());
  }
  n->set_measure_function(text_like);
  return root;
}

// Rows of items under one root.
std::unique_ptr<Node> wide_tree(int nodes) {
  auto root = std::make_unique<Node>();
  root->set_flex_direction(FlexDirection::Row);
  root->set_flex_wrap(Wrap::Wrap);
  for (int i = 1; i < nodes; ++i) {
    Node& item = root->append_child(std::make_unique<Node>());
    item.set_measure_function(text_like);
    // Items grow to fill their line, so a new root width changes item widths as well as where the
    // lines break.
    item.set_flex_grow(1);
    item.set_margin(Edge::Right, 4);
  }
  return root;
}

// A document-like tree: sections of rows and grids of cards holding text, nested a few levels.
std::unique_ptr<Node> mixed_tree(int nodes) {
  auto root = std::make_unique<Node>();
  root->set_padding(Edge::Left, 8);
  int count = 1;
  GridTrack const tracks[] = {{TrackKind::Fixed, 80}, {TrackKind::Fraction, 1}, {TrackKind::Fraction, 2}};
  // A full pass adds 25 nodes: section, row, four leaves, grid, and six cards of three nodes.
  // Section, row and grid are added without checking the count, so a tree can end up to two nodes
  // over the request.
  while (count < nodes) {
    Node& section = root->append_child(std::make_unique<Node>());
    section.set_padding(Edge::Top, 4);
    ++count;
    Node& row = section.append_child(std::make_unique<Node>());
    row.set_flex_direction(FlexDirection::Row);
    row.set_justify_content(Justify::SpaceBetween);
    ++count;
    for (int i = 0; i < 4 && count < nodes; ++i, ++count) add_leaf(row);
    Node& grid = section.append_child(std::make_unique<Node>());
    grid.set_flex_direction(FlexDirection::Row);
    grid.set_flex_wrap(Wrap::Wrap);
    // The fractions share what the fixed track and gaps leave: in a grid 392 wide, 392 - 80 - 2 *
    // 6 = 300 splits into 100 and 200.
    grid.set_grid_template_columns(tracks);
    grid.set_gap(Gutter::Column, 6);
    ++count;
    for (int i = 0; i < 6 && count < nodes; ++i) {
      Node& card = grid.append_child(std::make_unique<Node>());
      card.set_padding(Edge::Left, 4);
      card.set_border(Edge::Left, 1);
      ++count;
      for (int j = 0; j < 2 && count < nodes; ++j, ++count) add_leaf(card);
    }
  }
  return root;
}

using Builder = std::unique_ptr<Node> (*)(int);

// Builds a new tree for each iteration, so no timed pass meets a node that was laid out before.
void first_layout(benchmark::State& state, Builder build) {
  int const nodes = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    std::unique_ptr<Node> root = build(nodes);
    state.ResumeTiming();
    calculate_layout(*root, 1024, kUndefined);
    benchmark::DoNotOptimize(root->layout().height);
    state.PauseTiming();
    // Frees the tree while the clock is stopped; left to the end of the scope, its destruction
    // would be timed.
    root.reset();
    state.ResumeTiming();
  }
  state.counters["nodes"] = nodes;
}

void relayout(benchmark::State& state, Builder build) {
  int const nodes = static_cast<int>(state.range(0));
  std::unique_ptr<Node> root = build(nodes);
  float width = 1024;
  calculate_layout(*root, width, kUndefined);
  for (auto _ : state) {
    // The untimed layout used 1024, so the first timed one uses 900 and no pass repeats the width
    // just before it.
    width = width == 1024 ? 900 : 1024;
    calculate_layout(*root, width, kUndefined);
    benchmark::DoNotOptimize(root->layout().height);
  }
  state.counters["nodes"] = nodes;
}

// The kind serves as the case name and, joined to _tree, as the builder, so a new kind needs a
// matching function of type Builder.
#define QUORVEX_FLEX_BENCH(kind)                     \
  BENCHMARK_CAPTURE(first_layout, kind, kind##_tree) \
      ->Arg(1000)                                    \
      ->Arg(10000)                                   \
      ->Arg(100000)                                  \
      ->Unit(benchmark::kMillisecond);               \
  BENCHMARK_CAPTURE(relayout, kind, kind##_tree)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

QUORVEX_FLEX_BENCH(deep)
QUORVEX_FLEX_BENCH(wide)
QUORVEX_FLEX_BENCH(mixed)

}  // namespace

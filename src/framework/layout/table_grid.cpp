// The structure of tables: rows in layout order and the slots of their cells.
#include "framework/layout/table_grid.hpp"

#include <algorithm>
#include <cmath>

#include "framework/core/child_lists.hpp"

namespace quorvex::detail {

namespace {

using Display = ComputedStyle::Display;

constexpr int32_t kMaxColumnSpan = 1000;  // HTML's limits
constexpr int32_t kMaxRowSpan = 65534;

Display display_of(std::span<BlockLayoutInput const> inputs, int i) { return inputs[size_t(i)].style->display; }

struct Row {
  int32_t input;
  int32_t group;  // its row group's input, or the table's for a row of none
};

// Header groups first, footer groups last, as the bridge lays them out.
int layout_order(Display d) { return d == Display::TableHeaderGroup ? 0 : d == Display::TableFooterGroup ? 2 : 1; }

std::vector<Row> table_rows(std::span<BlockLayoutInput const> inputs, ChildLists const& lists, int32_t table) {
  std::vector<Row> rows;
  for (int order = 0; order < 3; ++order)
    for (int c : lists[size_t(table)]) {
      Display const d = display_of(inputs, c);
      if (layout_order(d) != order) continue;
      if (d == Display::TableRow) rows.push_back({c, table});
      if (!is_row_group(d)) continue;
      for (int r : lists[size_t(c)])
        if (display_of(inputs, r) == Display::TableRow) rows.push_back({r, c});
    }
  return rows;
}

// Per row, the last row of its group: rows of one group are consecutive, and a run of rows
// outside groups is a group of its own.
std::vector<int32_t> group_ends(std::vector<Row> const& rows) {
  std::vector<int32_t> ends(rows.size());
  for (size_t r = rows.size(); r-- > 0;)
    ends[r] = r + 1 < rows.size() && rows[r + 1].group == rows[r].group ? ends[r + 1] : int32_t(r);
  return ends;
}

CellSpan clamped(CellSpan s) { return {std::clamp(s.columns, 1, kMaxColumnSpan), std::clamp(s.rows, 0, kMaxRowSpan)}; }

// Places the cells row by row into the slots they take (`taken`: per row, the cell of each
// column so far, -1 for a free one).
void place_cells(std::span<BlockLayoutInput const> inputs, ChildLists const& lists, std::vector<Row> const& rows,
                 CellSpans const& spans, TableGrid& grid) {
  std::vector<int32_t> const ends = group_ends(rows);
  std::vector<std::vector<int32_t>> taken(rows.size());
  grid.row_cells.assign(rows.size() + 1, 0);
  size_t spanned = 0;  // slots taken so far
  for (size_t r = 0; r < rows.size(); ++r) {
    grid.row_cells[r] = int32_t(grid.cells.size());
    int32_t column = 0;
    for (int k : lists[size_t(rows[r].input)]) {
      if (display_of(inputs, k) != Display::TableCell) continue;
      while (size_t(column) < taken[r].size() && taken[r][size_t(column)] >= 0) ++column;
      CellSpan const span = clamped(spans ? spans(size_t(k)) : CellSpan{});
      int32_t const room = ends[r] - int32_t(r) + 1;
      TableCell cell{k, int32_t(r), column, span.rows == 0 ? room : std::min(span.rows, room), span.columns};
      if (spanned + size_t(cell.rows) * size_t(cell.columns) > kMaxSpannedSlots) cell.rows = cell.columns = 1;
      spanned += size_t(cell.rows) * size_t(cell.columns);
      auto const index = int32_t(grid.cells.size());
      grid.cells.push_back(cell);
      for (size_t rr = r; rr < r + size_t(cell.rows); ++rr) {
        std::vector<int32_t>& line = taken[rr];
        if (line.size() < size_t(column + cell.columns)) line.resize(size_t(column + cell.columns), -1);
        for (int32_t c = column; c < column + cell.columns; ++c)
          if (line[size_t(c)] < 0) line[size_t(c)] = index;
      }
      column += cell.columns;
    }
  }
  grid.row_cells[rows.size()] = int32_t(grid.cells.size());
  grid.row_slots.assign(rows.size() + 1, 0);
  for (size_t r = 0; r < rows.size(); ++r) {
    grid.column_count = std::max(grid.column_count, int32_t(taken[r].size()));
    grid.row_slots[r + 1] = grid.row_slots[r] + int32_t(taken[r].size());
    grid.slots.insert(grid.slots.end(), taken[r].begin(), taken[r].end());
  }
}

}  // namespace

std::vector<TableGrid> collect_table_grids(std::span<BlockLayoutInput const> inputs, CellSpans const& spans) {
  std::vector<TableGrid> grids;
  bool any_table = false;
  for (BlockLayoutInput const& in : inputs) any_table = any_table || in.style->display == Display::Table;
  if (!any_table) return grids;
  ChildLists lists;
  lists.fill(inputs.size(), [&inputs](size_t i) { return inputs[i].parent; });
  for (size_t t = 0; t < inputs.size(); ++t) {
    if (inputs[t].style->display != Display::Table) continue;
    TableGrid& grid = grids.emplace_back();
    grid.table = int32_t(t);
    std::vector<Row> const rows = table_rows(inputs, lists, int32_t(t));
    for (Row const& r : rows) grid.rows.push_back(r.input);
    place_cells(inputs, lists, rows, spans, grid);
  }
  return grids;
}

void spread_excess(std::span<double> sizes, std::span<int32_t const> picked, double excess) {
  if (picked.empty() || excess <= 0) return;
  double total = 0;
  for (int32_t t : picked) total += sizes[size_t(t)];
  for (int32_t t : picked)
    sizes[size_t(t)] += total > 0 ? excess * sizes[size_t(t)] / total : excess / double(picked.size());
}

std::vector<int32_t> rounded_edges(std::span<double const> sizes) {
  std::vector<int32_t> edges(sizes.size() + 1, 0);
  double at = 0;
  for (size_t i = 0; i < sizes.size(); ++i) {
    at += sizes[i];
    edges[i + 1] = int32_t(std::lround(at));
  }
  return edges;
}

}  // namespace quorvex::detail

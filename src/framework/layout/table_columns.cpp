// Table column widths.
#include "framework/layout/table_columns.hpp"

#include <algorithm>
#include <cstdint>

#include "framework/layout/box_metrics.hpp"

namespace quorvex::detail {

namespace {

using Display = ComputedStyle::Display;

// Children of every input in input order, as linked lists (built once for all tables).
struct ChildLists {
  std::vector<int32_t> first, next;

  explicit ChildLists(std::span<BlockLayoutInput const> inputs) : first(inputs.size(), -1), next(inputs.size(), -1) {
    std::vector<int32_t> last(inputs.size(), -1);
    for (size_t i = 0; i < inputs.size(); ++i) {
      int32_t const p = inputs[i].parent;
      if (p < 0 || size_t(p) >= i) continue;
      (last[size_t(p)] < 0 ? first[size_t(p)] : next[size_t(last[size_t(p)])]) = int32_t(i);
      last[size_t(p)] = int32_t(i);
    }
  }
};

Display display_of(std::span<BlockLayoutInput const> inputs, int32_t i) { return inputs[size_t(i)].style->display; }

std::vector<int32_t> table_rows(std::span<BlockLayoutInput const> inputs, ChildLists const& lists, int32_t table) {
  std::vector<int32_t> rows;
  for (int32_t c = lists.first[size_t(table)]; c >= 0; c = lists.next[size_t(c)]) {
    Display const d = display_of(inputs, c);
    if (d == Display::TableRow) rows.push_back(c);
    if (!is_row_group(d)) continue;
    for (int32_t r = lists.first[size_t(c)]; r >= 0; r = lists.next[size_t(r)])
      if (display_of(inputs, r) == Display::TableRow) rows.push_back(r);
  }
  return rows;
}

template <class Fn>
void for_each_cell(std::span<BlockLayoutInput const> inputs, ChildLists const& lists, int32_t row, Fn&& fn) {
  size_t column = 0;
  for (int32_t c = lists.first[size_t(row)]; c >= 0; c = lists.next[size_t(c)])
    if (display_of(inputs, c) == Display::TableCell) fn(c, column++);
}

// One column: the widest first-run cell (its max-content width, as cells never shrink there) and
// the widest pixel width a cell of it asks for (a border box; 0 = none, an auto column).
struct Column {
  int32_t widest = 0;
  int32_t fixed = 0;
};

std::vector<Column> table_columns(std::span<BlockLayoutInput const> inputs, ChildLists const& lists,
                                  std::vector<int32_t> const& rows, std::span<Rect const> rects) {
  std::vector<Column> cols;
  for (int32_t row : rows)
    for_each_cell(inputs, lists, row, [&](int32_t cell, size_t column) {
      if (cols.size() <= column) cols.resize(column + 1);
      ComputedStyle const& cs = *inputs[size_t(cell)].style;
      cols[column].widest = std::max(cols[column].widest, rects[size_t(cell)].w);
      if (cs.width > 0)
        cols[column].fixed =
            std::max(cols[column].fixed, cs.width + (cs.border_box ? 0 : horizontal_layout_edges(cs)));
    });
  return cols;
}

// Shares `avail` out as CSS's automatic table layout does for the common cases: fixed columns keep
// their width and the auto columns share the rest in proportion to their content; without auto
// columns (or without room for the fixed ones) every column scales with its width. The last
// column shared in takes what truncation left over.
std::vector<int32_t> distribute(std::vector<Column> const& cols, int64_t avail) {
  std::vector<int32_t> out(cols.size());
  int64_t fixed = 0, autos = 0;
  for (size_t i = 0; i < cols.size(); ++i) {
    out[i] = cols[i].fixed > 0 ? std::max(cols[i].fixed, cols[i].widest) : cols[i].widest;
    (cols[i].fixed > 0 ? fixed : autos) += out[i];
  }
  if (avail <= 0) return out;
  bool const share_auto = autos > 0 && fixed < avail;
  int64_t const pool = share_auto ? avail - fixed : avail;
  int64_t const total = share_auto ? autos : fixed + autos;
  if (total <= 0) return out;
  int64_t sum = 0;
  size_t last = 0;
  for (size_t i = 0; i < cols.size(); ++i) {
    if (share_auto && cols[i].fixed > 0) continue;
    out[i] = int32_t(pool * out[i] / total);
    sum += out[i];
    last = i;
  }
  out[last] += int32_t(pool - sum);
  return out;
}

// A table's border on a side as the engine has it: its own, plus the outer halves of its cells'
// collapsed borders.
int32_t table_edge(BlockLayoutInput const& table, uint8_t side) {
  int const k = side == kSideTop ? 0 : side == kSideRight ? 1 : side == kSideBottom ? 2 : 3;
  return layout_border_width(*table.style, side) + table.collapsed_edges[k];
}

// With collapsed borders a table holds the outer halves of its edge cells' borders (or of its
// own, where those are wider).
void set_collapsed_edges(std::vector<BlockLayoutInput>& inputs, ChildLists const& lists, size_t table,
                         std::vector<int32_t> const& rows) {
  ComputedStyle const& ts = *inputs[table].style;
  if (!ts.border_collapse || rows.empty()) return;
  int widest[4] = {border_width(ts, kSideTop), border_width(ts, kSideRight), border_width(ts, kSideBottom),
                   border_width(ts, kSideLeft)};
  auto edge_cells = [&](int32_t row, bool first_row, bool last_row) {
    int32_t first = -1, last = -1;
    for_each_cell(inputs, lists, row, [&](int32_t cell, size_t) {
      ComputedStyle const& cs = *inputs[size_t(cell)].style;
      if (first < 0) first = cell;
      last = cell;
      if (first_row) widest[0] = std::max(widest[0], border_width(cs, kSideTop));
      if (last_row) widest[2] = std::max(widest[2], border_width(cs, kSideBottom));
    });
    if (first >= 0) widest[3] = std::max(widest[3], border_width(*inputs[size_t(first)].style, kSideLeft));
    if (last >= 0) widest[1] = std::max(widest[1], border_width(*inputs[size_t(last)].style, kSideRight));
  };
  for (size_t r = 0; r < rows.size(); ++r) edge_cells(rows[r], r == 0, r + 1 == rows.size());
  // The cells keep their inner halves: top and left rounded down, so the table has the rest.
  BlockLayoutInput& in = inputs[table];
  in.collapsed_edges[0] = int16_t(widest[0] - widest[0] / 2);
  in.collapsed_edges[1] = int16_t(widest[1] / 2);
  in.collapsed_edges[2] = int16_t(widest[2] / 2);
  in.collapsed_edges[3] = int16_t(widest[3] - widest[3] / 2);
}

}  // namespace

bool assign_table_column_widths(std::vector<BlockLayoutInput>& inputs, std::span<Rect const> rects) {
  bool any_table = false;
  for (BlockLayoutInput const& in : inputs) any_table = any_table || in.style->display == Display::Table;
  if (!any_table || rects.size() < inputs.size()) return any_table;
  ChildLists const lists(inputs);
  for (size_t t = 0; t < inputs.size(); ++t) {
    if (inputs[t].style->display != Display::Table) continue;
    std::vector<int32_t> const rows = table_rows(inputs, lists, int32_t(t));
    ComputedStyle const& ts = *inputs[t].style;
    // The room the first run gave the columns, inside the edges that run used.
    int64_t const inner = int64_t(rects[t].w) - ts.padding_left - ts.padding_right -
                          table_edge(inputs[t], kSideLeft) - table_edge(inputs[t], kSideRight);
    set_collapsed_edges(inputs, lists, t, rows);
    std::vector<Column> const columns = table_columns(inputs, lists, rows, rects);
    if (columns.empty()) continue;
    std::vector<int32_t> const cols = distribute(columns, inner);
    for (int32_t row : rows)
      for_each_cell(inputs, lists, row, [&](int32_t cell, size_t column) {
        ComputedStyle const& cs = *inputs[size_t(cell)].style;
        int32_t const w = cols[column] - (cs.border_box ? 0 : horizontal_layout_edges(cs));
        inputs[size_t(cell)].intrinsic_width = std::max(w, 0);
      });
  }
  return true;
}

}  // namespace quorvex::detail

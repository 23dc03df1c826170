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
    if (d != Display::TableRowGroup) continue;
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

// The widest first-run cell of each column.
std::vector<int32_t> column_maxima(std::span<BlockLayoutInput const> inputs, ChildLists const& lists,
                                   std::vector<int32_t> const& rows, std::span<Rect const> rects) {
  std::vector<int32_t> cols;
  for (int32_t row : rows)
    for_each_cell(inputs, lists, row, [&](int32_t cell, size_t column) {
      if (cols.size() <= column) cols.resize(column + 1, 0);
      cols[column] = std::max(cols[column], rects[size_t(cell)].w);
    });
  return cols;
}

// Scales the columns to fill `avail`; the last column takes what truncation left over.
void distribute(std::vector<int32_t>& cols, int64_t avail) {
  int64_t total = 0;
  for (int32_t c : cols) total += c;
  if (avail <= 0 || total <= 0) return;
  int64_t sum = 0;
  for (int32_t& c : cols) {
    c = int32_t(avail * c / total);
    sum += c;
  }
  cols.back() += int32_t(avail - sum);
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
    std::vector<int32_t> cols = column_maxima(inputs, lists, rows, rects);
    if (cols.empty()) continue;
    ComputedStyle const& ts = *inputs[t].style;
    distribute(cols, int64_t(rects[t].w) - ts.padding_left - ts.padding_right - border_width(ts, kSideLeft) -
                         border_width(ts, kSideRight));
    for (int32_t row : rows)
      for_each_cell(inputs, lists, row, [&](int32_t cell, size_t column) {
        ComputedStyle const& cs = *inputs[size_t(cell)].style;
        int32_t const w = cols[column] - (cs.border_box ? 0 : horizontal_padding_border(cs));
        inputs[size_t(cell)].intrinsic_width = std::max(w, 0);
      });
  }
  return true;
}

}  // namespace quorvex::detail

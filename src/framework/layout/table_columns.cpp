// Table column widths and collapsed borders (step 1 of the table pass).
#include "framework/layout/table_columns.hpp"

#include <algorithm>
#include <cstdint>

#include "framework/layout/box_metrics.hpp"

namespace quorvex::detail {

namespace {

using CS = ComputedStyle;
using Display = CS::Display;

// ---------------------------------------------------------------------------------------------
// Collapsed borders.

constexpr uint8_t kSideBits[4] = {kSideTop, kSideRight, kSideBottom, kSideLeft};  // collapsed_edges order

// A side's share of a collapsed border: top and left round down, right and bottom up, so that
// the two sides of a border add up to it.
int share(int width, int k) { return k == 0 || k == 3 ? width / 2 : width - width / 2; }

struct CollapsedCell {
  TableGrid const& grid;
  std::vector<BlockLayoutInput> const& inputs;

  int own(int32_t cell, int k) const {
    return border_width(*inputs[size_t(grid.cells[size_t(cell)].input)].style, kSideBits[k]);
  }
  // The widest border on each side of cell `i`: its own, its neighbours' facing it, and the
  // table's where the cell meets the table's edge (`at_edge`).
  void widest(size_t i, bool const (&at_edge)[4], CS const& table, int (&edge)[4]) const {
    TableCell const& c = grid.cells[i];
    for (int k = 0; k < 4; ++k)
      edge[k] = at_edge[k] ? std::max(own(int32_t(i), k), border_width(table, kSideBits[k])) : own(int32_t(i), k);
    auto meet = [&](int k, int32_t other) {
      if (other >= 0 && size_t(other) != i) edge[k] = std::max(edge[k], own(other, (k + 2) % 4));
    };
    size_t const top = size_t(c.row), bottom = top + size_t(c.rows);
    size_t const left = size_t(c.column), right = left + size_t(c.columns);
    for (size_t col = left; col < right; ++col) {
      if (!at_edge[0]) meet(0, grid.slot(top - 1, col));
      if (!at_edge[2]) meet(2, grid.slot(bottom, col));
    }
    for (size_t row = top; row < bottom; ++row) {
      if (!at_edge[3]) meet(3, grid.slot(row, left - 1));
      if (!at_edge[1]) meet(1, grid.slot(row, right));
    }
  }
};

// Each cell takes its share of the widest border on each of its sides (beyond the share of its
// own that layout gives it already); the table takes the outer shares of the widest borders along
// its edges. Returns, per cell, what the cell's width would gain if its borders were split in
// halves exactly rather than in whole pixels (browsers split them exactly): the columns are
// shared out in proportion to those widths.
std::vector<double> set_collapsed_edges(std::vector<BlockLayoutInput>& inputs, TableGrid const& grid) {
  BlockLayoutInput& table = inputs[size_t(grid.table)];
  CS const& ts = *table.style;
  std::fill(std::begin(table.collapsed_edges), std::end(table.collapsed_edges), int16_t(0));
  std::vector<double> exact(grid.cells.size(), 0.0);
  if (!ts.border_collapse) return exact;
  int outer[4];
  for (int k = 0; k < 4; ++k) outer[k] = border_width(ts, kSideBits[k]);
  CollapsedCell const cells{grid, inputs};
  size_t const rows = grid.rows.size(), columns = size_t(grid.column_count);
  for (size_t i = 0; i < grid.cells.size(); ++i) {
    TableCell const& c = grid.cells[i];
    bool const at_edge[4] = {c.row == 0, size_t(c.column + c.columns) == columns, size_t(c.row + c.rows) == rows,
                             c.column == 0};
    int edge[4];
    cells.widest(i, at_edge, ts, edge);
    BlockLayoutInput& in = inputs[size_t(c.input)];
    for (int k = 0; k < 4; ++k) {
      in.collapsed_edges[k] = int16_t(share(edge[k], k) - share(cells.own(int32_t(i), k), k));
      if (at_edge[k]) outer[k] = std::max(outer[k], edge[k]);
    }
    exact[i] = double(edge[1] + edge[3]) / 2 - share(edge[1], 1) - share(edge[3], 3);
  }
  for (int k = 0; k < 4; ++k) table.collapsed_edges[k] = int16_t(outer[k] - share(outer[k], k));
  return exact;
}

// ---------------------------------------------------------------------------------------------
// Columns.

// What the cells ask of each column: the widest of them (their max-content width, as cells never
// shrink in the first run), the narrowest they can be (their min-content width) and the widest
// width set on one (a border box; 0 = none, an auto column).
struct Columns {
  std::vector<double> widest, least;
  std::vector<int32_t> fixed;
};

// A cell's first-run width, with the share of collapsed borders it did not have then.
int32_t natural_width(BlockLayoutInput const& in, Rect const& r) {
  return r.w + in.collapsed_edges[1] + in.collapsed_edges[3];
}

// A cell's min-content width likewise, at least its padding and border and at most its natural
// width (that, when `min_content` does not say).
int32_t least_width(BlockLayoutInput const& in, Rect const& r, std::span<int const> min_content, size_t input) {
  int32_t const natural = natural_width(in, r);
  if (input >= min_content.size()) return natural;
  int32_t const least = min_content[input] + in.collapsed_edges[1] + in.collapsed_edges[3];
  return std::min(natural, std::max(least, layout_edges_x(in)));
}

// The border-box width a cell's own width asks for (a percentage of the table's inner width); 0 = none.
int32_t asked_width(BlockLayoutInput const& in, int64_t inner) {
  CS const& s = *in.style;
  int const edges = s.border_box ? 0 : layout_edges_x(in);
  if (has_width_percent(s)) return inner > 0 ? int32_t(inner * s.width_percent / 10000) + edges : 0;
  return s.width > 0 ? s.width + edges : 0;
}

// Cells spanning columns widen the columns they span where their widths fall short: the auto
// columns among them (or all of them, without one) in proportion to their widths. Narrower spans
// first, as they constrain the wider ones.
void widen_for_spanning_cells(TableGrid const& grid, std::span<double const> natural, std::span<double const> least,
                              Columns& cols) {
  std::vector<size_t> spanning;
  for (size_t i = 0; i < grid.cells.size(); ++i)
    if (grid.cells[i].columns > 1) spanning.push_back(i);
  std::stable_sort(spanning.begin(), spanning.end(),
                   [&grid](size_t a, size_t b) { return grid.cells[a].columns < grid.cells[b].columns; });
  std::vector<int32_t> picked;
  for (size_t i : spanning) {
    TableCell const& c = grid.cells[i];
    double have = 0, have_least = 0;
    picked.clear();
    for (int32_t col = c.column; col < c.column + c.columns; ++col) {
      have += cols.widest[size_t(col)];
      have_least += cols.least[size_t(col)];
      if (cols.fixed[size_t(col)] == 0) picked.push_back(col);
    }
    if (picked.empty())
      for (int32_t col = c.column; col < c.column + c.columns; ++col) picked.push_back(col);
    spread_excess(cols.widest, picked, natural[i] - have);
    spread_excess(cols.least, picked, least[i] - have_least);
  }
}

Columns natural_columns(std::vector<BlockLayoutInput> const& inputs, std::span<Rect const> rects,
                        std::span<int const> min_content, TableGrid const& grid, std::span<double const> exact,
                        int64_t inner) {
  size_t const n = size_t(grid.column_count);
  Columns cols{std::vector<double>(n, 0), std::vector<double>(n, 0), std::vector<int32_t>(n, 0)};
  std::vector<double> natural(grid.cells.size()), least(grid.cells.size());
  for (size_t i = 0; i < grid.cells.size(); ++i) {
    TableCell const& c = grid.cells[i];
    BlockLayoutInput const& in = inputs[size_t(c.input)];
    natural[i] = natural_width(in, rects[size_t(c.input)]) + exact[i];
    least[i] = least_width(in, rects[size_t(c.input)], min_content, size_t(c.input)) + exact[i];
    if (c.columns > 1) continue;
    size_t const col = size_t(c.column);
    cols.widest[col] = std::max(cols.widest[col], natural[i]);
    cols.least[col] = std::max(cols.least[col], least[i]);
    cols.fixed[col] = std::max(cols.fixed[col], asked_width(in, inner));
  }
  widen_for_spanning_cells(grid, natural, least, cols);
  return cols;
}

// Room beyond what every column wants, shared as CSS's automatic table layout does: fixed
// columns keep their width and the auto columns share the rest in proportion to their content,
// or equally when none has any; without auto columns every column grows with its width.
void grow(Columns const& cols, double avail, std::vector<double>& out) {
  double fixed = 0, autos = 0;
  size_t auto_count = 0;
  for (size_t i = 0; i < out.size(); ++i) {
    (cols.fixed[i] > 0 ? fixed : autos) += out[i];
    auto_count += cols.fixed[i] > 0 ? 0 : 1;
  }
  bool const share_auto = auto_count > 0;
  double const pool = share_auto ? avail - fixed : avail;
  double const total = share_auto ? autos : fixed;
  size_t const count = share_auto ? auto_count : out.size();
  for (size_t i = 0; i < out.size(); ++i) {
    if (share_auto && cols.fixed[i] > 0) continue;
    out[i] = total > 0 ? pool * out[i] / total : pool / double(count);
  }
}

// The columns `which` picks, from what they want (in `out`) down to their least widths: they
// share `room` beyond their least widths in proportion to how far each can shrink.
template <class Which>
void share_beyond_least(std::vector<double> const& least, std::vector<double>& out, double room, Which&& which) {
  double gap = 0;
  for (size_t i = 0; i < out.size(); ++i) gap += which(i) ? out[i] - least[i] : 0;
  for (size_t i = 0; i < out.size(); ++i)
    if (which(i)) out[i] = gap > 0 ? least[i] + room * (out[i] - least[i]) / gap : least[i];
}

// The widths of the columns in `avail`. Each column wants its fixed width (at least its content's
// least) or its content's width, and can shrink to its content's least. With less room than they
// want, as CSS's automatic table layout shares it: the auto columns give way first, then the
// fixed ones; with less than their least widths, they keep those. No room to share (0 or less)
// leaves every column at what it wants.
std::vector<double> distribute(Columns const& cols, double avail) {
  size_t const n = cols.widest.size();
  auto const fixed = [&cols](size_t i) { return cols.fixed[i] > 0; };
  std::vector<double> most(n), least(n);
  double wanted = 0, specified = 0, smallest = 0;
  for (size_t i = 0; i < n; ++i) {
    least[i] = std::min(cols.least[i], cols.widest[i]);
    most[i] = fixed(i) ? std::max(double(cols.fixed[i]), least[i]) : cols.widest[i];
    wanted += most[i];
    specified += fixed(i) ? most[i] : least[i];
    smallest += least[i];
  }
  std::vector<double> out = most;
  if (avail <= 0 || n == 0) return out;
  if (avail >= wanted) {
    grow(cols, avail, out);
  } else if (avail >= specified) {
    share_beyond_least(least, out, avail - specified, [&](size_t i) { return !fixed(i); });
  } else if (avail >= smallest) {
    for (size_t i = 0; i < n; ++i)
      if (!fixed(i)) out[i] = least[i];
    share_beyond_least(least, out, avail - smallest, fixed);
  } else {
    out = least;
  }
  return out;
}

bool is_auto_width(CS const& s) { return s.width <= 0 && !has_width_percent(s); }

// The widest row of the first run: the cells of a row side by side.
int64_t widest_first_run_row(TableGrid const& grid, std::span<Rect const> rects) {
  int64_t widest = 0;
  for (size_t r = 0; r < grid.rows.size(); ++r) {
    int64_t sum = 0;
    for (TableCell const& c : grid.cells_of_row(r)) sum += rects[size_t(c.input)].w;
    widest = std::max(widest, sum);
  }
  return widest;
}

// Every row and cell as tall as its content in the next run (the row pass gives them heights).
void unsize_rows(std::vector<BlockLayoutInput>& inputs, TableGrid const& grid) {
  for (int32_t r : grid.rows) inputs[size_t(r)].intrinsic_height = 0;
  for (TableCell const& c : grid.cells) inputs[size_t(c.input)].intrinsic_height = 0;
}

void lay_out_columns(std::vector<BlockLayoutInput>& inputs, std::span<Rect const> rects,
                     std::span<int const> min_content, TableGrid& grid) {
  size_t const t = size_t(grid.table);
  CS const& ts = *inputs[t].style;
  // The room the first run gave the columns, inside the edges that run used; the second run has
  // the collapsed edges set here.
  int64_t const first_room = int64_t(rects[t].w) - layout_edges_x(inputs[t]);
  unsize_rows(inputs, grid);
  std::vector<double> const exact = set_collapsed_edges(inputs, grid);
  int64_t const inner = int64_t(rects[t].w) - layout_edges_x(inputs[t]);
  Columns const cols = natural_columns(inputs, rects, min_content, grid, exact, inner);
  double avail = double(inner);
  // A table of auto width that had the room for its rows is as wide as its columns want (cells
  // spanning rows or collapsed borders can make that wider than its rows were).
  if (is_auto_width(ts) && first_room >= widest_first_run_row(grid, rects)) {
    double natural = 0;
    for (double w : distribute(cols, 0)) natural += w;
    avail = std::max(avail, natural);
  }
  grid.column_edges = rounded_edges(distribute(cols, avail));
  for (TableCell const& c : grid.cells) {
    BlockLayoutInput& in = inputs[size_t(c.input)];
    int32_t const w = grid.column_edges[size_t(c.column + c.columns)] - grid.column_edges[size_t(c.column)];
    in.intrinsic_width = std::max(w - (in.style->border_box ? 0 : layout_edges_x(in)), 0);
  }
}

}  // namespace

void assign_table_column_widths(std::vector<BlockLayoutInput>& inputs, std::span<Rect const> rects,
                                std::span<TableGrid> grids, std::span<int const> min_content) {
  if (rects.size() < inputs.size()) return;
  for (TableGrid& grid : grids) lay_out_columns(inputs, rects, min_content, grid);
}

}  // namespace quorvex::detail

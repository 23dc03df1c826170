// Table row heights and the places of cells after spanning ones (steps 2 and 3 of the table
// pass, table_columns.hpp).
#include <algorithm>

#include "framework/layout/box_metrics.hpp"
#include "framework/layout/table_columns.hpp"

namespace quorvex::detail {

namespace {

using CS = ComputedStyle;

// The height a row's own height asks for, as a border box; 0 = none.
double own_row_height(BlockLayoutInput const& row) {
  CS const& s = *row.style;
  return s.height > 0 ? double(s.height + (s.border_box ? 0 : layout_edges_y(row))) : 0;
}

// Rows as tall as their own height and their cells of one row; then cells spanning rows make the
// rows they span taller where those fall short, narrower spans first.
std::vector<double> row_heights(std::vector<BlockLayoutInput> const& inputs, std::span<Rect const> rects,
                                TableGrid const& grid) {
  std::vector<double> heights(grid.rows.size());
  for (size_t r = 0; r < grid.rows.size(); ++r) heights[r] = own_row_height(inputs[size_t(grid.rows[r])]);
  std::vector<TableCell const*> spanning;
  for (TableCell const& c : grid.cells) {
    if (c.rows > 1)
      spanning.push_back(&c);
    else
      heights[size_t(c.row)] = std::max(heights[size_t(c.row)], double(rects[size_t(c.input)].h));
  }
  std::stable_sort(spanning.begin(), spanning.end(),
                   [](TableCell const* a, TableCell const* b) { return a->rows < b->rows; });
  std::vector<int32_t> picked;
  for (TableCell const* c : spanning) {
    double have = 0;
    picked.clear();
    for (int32_t r = c->row; r < c->row + c->rows; ++r) {
      have += heights[size_t(r)];
      picked.push_back(r);
    }
    spread_excess(heights, picked, double(rects[size_t(c->input)].h) - have);
  }
  return heights;
}

// The content height the engine takes for a box that is `height` tall as a border box.
int32_t content_height(BlockLayoutInput const& in, int32_t height) {
  return std::max(height - (in.style->border_box ? 0 : layout_edges_y(in)), 0);
}

// Moves a box and the boxes under it (the run of inputs after it whose parents lie inside it) by
// `dx`; boxes in fixed position, placed in the viewport, stay.
void move_subtree(std::span<BlockLayoutInput const> inputs, size_t root, int32_t dx, std::span<Rect> rects,
                  std::span<RectF> rectfs) {
  for (size_t j = root; j < inputs.size(); ++j) {
    if (j > root && inputs[j].parent < int32_t(root)) break;
    if (inputs[j].style->position == CS::Position::Fixed) continue;
    rects[j].x += dx;
    if (j < rectfs.size()) rectfs[j].x += float(dx);
  }
}

}  // namespace

bool assign_table_row_heights(std::vector<BlockLayoutInput>& inputs, std::span<Rect const> rects,
                              std::span<TableGrid const> grids) {
  if (rects.size() < inputs.size()) return false;
  bool any = false;
  for (TableGrid const& grid : grids) {
    if (grid.rows.empty()) continue;
    std::vector<int32_t> const edges = rounded_edges(row_heights(inputs, rects, grid));
    for (size_t r = 0; r < grid.rows.size(); ++r) {
      BlockLayoutInput& row = inputs[size_t(grid.rows[r])];
      row.intrinsic_height = content_height(row, edges[r + 1] - edges[r]);
    }
    for (TableCell const& c : grid.cells) {
      BlockLayoutInput& in = inputs[size_t(c.input)];
      in.intrinsic_height = content_height(in, edges[size_t(c.row + c.rows)] - edges[size_t(c.row)]);
    }
    any = true;
  }
  return any;
}

void place_table_cells(std::span<BlockLayoutInput const> inputs, std::span<TableGrid const> grids,
                       std::span<Rect> rects, std::span<RectF> rectfs) {
  if (rects.size() < inputs.size()) return;
  for (TableGrid const& grid : grids) {
    if (grid.column_edges.size() != size_t(grid.column_count) + 1) continue;  // no column pass
    for (size_t r = 0; r < grid.rows.size(); ++r) {
      BlockLayoutInput const& row = inputs[size_t(grid.rows[r])];
      // Where the engine started the row's cells: the first column's left edge.
      int32_t const first = rects[size_t(grid.rows[r])].x + row.style->padding_left +
                            layout_border_width(*row.style, kSideLeft) + row.collapsed_edges[3];
      for (TableCell const& c : grid.cells_of_row(r)) {
        int32_t const dx = first + grid.column_edges[size_t(c.column)] - rects[size_t(c.input)].x;
        if (dx != 0) move_subtree(inputs, size_t(c.input), dx, rects, rectfs);
      }
    }
  }
}

}  // namespace quorvex::detail

// The structure of the tables of a layout input list, as the table passes read it
// (table_columns.hpp): each table's rows in the order the flex bridge lays them out (header
// groups first, footer groups last, the others in input order) and the slots its cells take by
// the HTML table model. A cell takes the first free slot of its row at or after the slots of the
// cells before it; its column span takes the slots to its right and its row span the slots below,
// down to the end of its row group at most (a row span of 0 reaches that end). Rows of a table
// that are not in a row group form groups of their own, one per run of them.
//
// A table's rows are its direct table-row children and the rows of its direct row groups; a
// row's cells are its direct table-cell children. Cells of a nested table belong to that table
// only. Errors: none; spans are clamped to what HTML allows (columns 1 to 1000, rows 0 to 65534),
// and once a table's cells take kMaxSpannedSlots slots, its further cells span one slot each (so
// that a page of a few bytes per cell cannot make a grid of millions of slots per cell).
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "framework/layout/box_metrics.hpp"
#include "framework/layout/flex_bridge.hpp"

namespace quorvex::detail {

inline constexpr size_t kMaxSpannedSlots = size_t(1) << 22;

// The spans a cell asks for (its colspan and rowspan attributes).
struct CellSpan {
  int32_t columns = 1;
  int32_t rows = 1;  // 0: to the end of its row group
};
// The spans of the cell with that input index; no function gives every cell spans of 1.
using CellSpans = std::function<CellSpan(size_t input)>;

struct TableCell {
  int32_t input = -1;
  int32_t row = 0;     // its first row: an index into TableGrid::rows
  int32_t column = 0;  // its first column
  int32_t rows = 1;    // the rows and columns it takes (the row span clipped to its group)
  int32_t columns = 1;
};

struct TableGrid {
  int32_t table = -1;              // the table's input
  std::vector<int32_t> rows;       // row inputs in layout order
  std::vector<TableCell> cells;    // row by row, each row's in input order
  std::vector<int32_t> row_cells;  // rows + 1 offsets into `cells`: row r's cells start at row_cells[r]
  int32_t column_count = 0;
  // The slots row by row, each row as far as its last taken slot: an index into `cells`, -1 = free.
  std::vector<int32_t> slots;
  std::vector<int32_t> row_slots;     // rows + 1 offsets into `slots`
  std::vector<int32_t> column_edges;  // column_count + 1 offsets from the first column, set by the column pass

  int32_t slot(size_t row, size_t column) const {
    size_t const at = size_t(row_slots[row]) + column;
    return at < size_t(row_slots[row + 1]) ? slots[at] : -1;
  }
  std::span<TableCell const> cells_of_row(size_t row) const {
    return std::span(cells).subspan(size_t(row_cells[row]), size_t(row_cells[row + 1] - row_cells[row]));
  }
};

// Every table of the inputs, in input order.
std::vector<TableGrid> collect_table_grids(std::span<BlockLayoutInput const> inputs, CellSpans const& spans = {});

// The padding and border the engine gives an input's box across and down, collapsed table
// borders included.
inline int layout_edges_x(BlockLayoutInput const& in) {
  return horizontal_layout_edges(*in.style) + in.collapsed_edges[1] + in.collapsed_edges[3];
}
inline int layout_edges_y(BlockLayoutInput const& in) {
  return vertical_layout_edges(*in.style) + in.collapsed_edges[0] + in.collapsed_edges[2];
}

// Grows the tracks `picked` (indices into `sizes`) by `excess` in all, in proportion to their
// sizes, or equally when those are all 0.
void spread_excess(std::span<double> sizes, std::span<int32_t const> picked, double excess);
// Whole-pixel edges of tracks of those sizes laid side by side from 0: each edge rounded, so that
// no edge is more than half a pixel from where the exact sizes put it.
std::vector<int32_t> rounded_edges(std::span<double const> sizes);

}  // namespace quorvex::detail

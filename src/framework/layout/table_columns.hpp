// Table column widths. Tables are laid out by the flex engine as nested containers (the table and
// its row groups are columns, each row a row of its cells), and nothing in flexbox lines the cells
// of different rows up. Between the layout pass's two flex runs, the widths of the first run give
// each column the width of its widest cell; the columns are scaled to fill the table's inner
// width, and every cell gets its column's width as its intrinsic width for the second run.
//
// A table's rows are its direct table-row children and the rows of its direct row groups, in
// that order per child; a row's cells are its direct table-cell children, the n-th being column
// n. Cells of a nested table belong to that table only. A cell's own width still wins over the
// column width in the second run.
#pragma once

#include <span>
#include <vector>

#include "framework/layout/flex_bridge.hpp"
#include "quorvex/types.hpp"

namespace quorvex::detail {

// Writes the column widths into the cells' `intrinsic_width`; `rects` are the first run's boxes,
// one per input. True when some input has display table (even one without rows).
bool assign_table_column_widths(std::vector<BlockLayoutInput>& inputs, std::span<Rect const> rects);

}  // namespace quorvex::detail

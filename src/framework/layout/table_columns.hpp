// The table pass. Tables are laid out by the flex engine as nested containers (the table and its
// row groups are columns, each row a row of its cells), and nothing in flexbox lines the cells of
// different rows up, makes a row's cells as tall as the row or lets a cell span rows. The layout
// pass runs the engine three times over a page with tables, and this pass works between and
// after the runs, over the tables' grids (table_grid.hpp):
//  1. after the first run, column widths: each column is as wide as its widest cell (cells
//     spanning columns widen the columns they span where those are too narrow), and the columns
//     fill the table's inner width as CSS's automatic table layout shares it: with room to
//     spare, columns of a fixed width keep it and the others share the rest in proportion to
//     their content (equally when none has any; without such columns every column grows with its
//     width); with too little, the auto columns shrink towards their min-content widths first,
//     then the fixed ones. Every cell gets the width of the columns it spans as its intrinsic
//     width, which wins over its own width;
//  2. after the second run, row heights: a row is as tall as its own height and its cells
//     (cells spanning rows make the rows they span taller in proportion where those are too
//     short), and every row and cell gets that height (a cell the sum of its rows') as its
//     intrinsic height, which wins over its own;
//  3. after the third run, cells move right past the slots that cells from rows above take.
// With collapsed borders, the widest border where cells meet (or a cell meets the table's edge)
// is the one both sides share: each side takes half of it, the table the outer halves (step 1
// writes them into `collapsed_edges`).
#pragma once

#include <span>
#include <vector>

#include "framework/layout/flex_bridge.hpp"
#include "framework/layout/table_grid.hpp"
#include "quorvex/types.hpp"

namespace quorvex::detail {

// Step 1 over the tables of `inputs`; `rects` are the first run's boxes and `min_content` the
// min-content widths (border boxes) of the inputs, one per input (without them, a cell's first-run
// width is its least). Also makes the rows and cells as tall as their content for the second
// run, and records each table's column edges in its grid.
void assign_table_column_widths(std::vector<BlockLayoutInput>& inputs, std::span<Rect const> rects,
                                std::span<TableGrid> grids, std::span<int const> min_content);

// Step 2; `rects` are the second run's boxes. True when a table has a row (a third run is due).
bool assign_table_row_heights(std::vector<BlockLayoutInput>& inputs, std::span<Rect const> rects,
                              std::span<TableGrid const> grids);

// Step 3 on the third run's boxes (and their float twins, unless empty): each moved cell takes
// its subtree along.
void place_table_cells(std::span<BlockLayoutInput const> inputs, std::span<TableGrid const> grids,
                       std::span<Rect> rects, std::span<RectF> rectfs);

}  // namespace quorvex::detail

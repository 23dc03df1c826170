// The table pass: column widths from the first flex run's cell widths, row heights from the
// second run's, the slots of cells spanning rows and columns, collapsed borders.
#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <vector>

#include "framework/layout/table_columns.hpp"

namespace quorvex::detail {
namespace {

using CS = ComputedStyle;
using D = CS::Display;

struct Table {
  std::deque<CS> styles;
  std::vector<BlockLayoutInput> inputs;
  std::vector<Rect> rects;

  int add(int parent, D display, int first_run_width, CS style = CS()) {
    style.display = display;
    styles.push_back(style);
    BlockLayoutInput in;
    in.style = &styles.back();
    in.parent = parent;
    inputs.push_back(in);
    rects.push_back(Rect{0, 0, first_run_width, 10});
    return int(inputs.size()) - 1;
  }
  int width(int cell) const { return inputs[size_t(cell)].intrinsic_width; }
  int height(int input) const { return inputs[size_t(input)].intrinsic_height; }

  // Spans by cell, and min-content widths by input (none: a cell's first-run width).
  std::map<int, CellSpan> spans;
  std::vector<int> min_content;
  std::vector<TableGrid> grids;
  std::vector<TableGrid> const& grid() {
    grids = collect_table_grids(inputs, [this](size_t i) {
      auto it = spans.find(int(i));
      return it == spans.end() ? CellSpan{} : it->second;
    });
    return grids;
  }
  void columns() {
    grid();
    assign_table_column_widths(inputs, rects, grids, min_content);
  }
  // The column pass; true when some input has display table (even one without rows).
  bool run() {
    columns();
    return !grids.empty();
  }
  // The second run's heights (each input's box as tall as given), then the row pass.
  bool rows(std::map<int, int> const& second_run_heights) {
    for (auto [input, h] : second_run_heights) rects[size_t(input)].h = h;
    return assign_table_row_heights(inputs, rects, grids);
  }
};

CellSpan span(int columns, int rows) { return CellSpan{columns, rows}; }

TEST(TableColumns, ColumnsTakeTheirWidestCellScaledToTheInnerWidth) {
  Table t;
  CS ts;
  ts.padding_left = ts.padding_right = 10;
  int const table = t.add(-1, D::Table, 320, ts);
  int const r1 = t.add(table, D::TableRow, 0);
  int const a = t.add(r1, D::TableCell, 50);
  int const b = t.add(r1, D::TableCell, 100);
  int const group = t.add(table, D::TableRowGroup, 0);
  int const r2 = t.add(group, D::TableRow, 0);
  int const c = t.add(r2, D::TableCell, 80);
  int const d = t.add(r2, D::TableCell, 60);
  EXPECT_TRUE(t.run());
  // Columns 80 and 100 in 300: 133.3 and 166.7, the edge between them rounded to 133.
  EXPECT_EQ(t.width(a), 133);
  EXPECT_EQ(t.width(c), 133);
  EXPECT_EQ(t.width(b), 167);
  EXPECT_EQ(t.width(d), 167);
}

TEST(TableColumns, FixedColumnsKeepTheirWidthAndAutoColumnsShareTheRest) {
  Table t;
  int const table = t.add(-1, D::Table, 400);
  int const row = t.add(table, D::TableRow, 0);
  CS fixed;
  fixed.width = 100;
  int const a = t.add(row, D::TableCell, 100, fixed);
  int const b = t.add(row, D::TableCell, 80);
  int const c = t.add(row, D::TableCell, 50);
  EXPECT_TRUE(t.run());
  // 300 left for content of 80 and 50: 184.6 and 115.4, each column edge rounded (385 between
  // the second and the third).
  EXPECT_EQ(t.width(a), 100);
  EXPECT_EQ(t.width(b), 185);
  EXPECT_EQ(t.width(c), 115);
}

TEST(TableColumns, WithoutAutoColumnsFixedOnesScale) {
  Table t;
  int const table = t.add(-1, D::Table, 300);
  int const row = t.add(table, D::TableRow, 0);
  CS fixed;
  fixed.width = 50;
  int const a = t.add(row, D::TableCell, 50, fixed);
  fixed.width = 100;
  int const b = t.add(row, D::TableCell, 100, fixed);
  EXPECT_TRUE(t.run());
  EXPECT_EQ(t.width(a), 100);
  EXPECT_EQ(t.width(b), 200);
}

TEST(TableColumns, CollapsedBordersGiveTheTableTheOuterHalves) {
  Table t;
  CS ts;
  ts.border_collapse = 1;
  int const table = t.add(-1, D::Table, 44, ts);
  CS row = ts, cell = ts;
  cell.border_style = CS::BorderStyle::Solid;
  cell.border_sides = kAllSides;
  cell.border_top_width = cell.border_right_width = cell.border_bottom_width = cell.border_left_width = 3;
  int const r = t.add(table, D::TableRow, 0, row);
  t.add(r, D::TableCell, 22, cell);
  t.add(r, D::TableCell, 22, cell);
  EXPECT_TRUE(t.run());
  // Cells keep 1 px of a 3 px border at their top and left, 2 px at their right and bottom.
  EXPECT_EQ(t.inputs[size_t(table)].collapsed_edges[0], 2);
  EXPECT_EQ(t.inputs[size_t(table)].collapsed_edges[1], 1);
  EXPECT_EQ(t.inputs[size_t(table)].collapsed_edges[2], 1);
  EXPECT_EQ(t.inputs[size_t(table)].collapsed_edges[3], 2);
}

TEST(TableColumns, LongerRowsAddColumns) {
  Table t;
  int const table = t.add(-1, D::Table, 0);
  int const r1 = t.add(table, D::TableRow, 0);
  int const a = t.add(r1, D::TableCell, 40);
  t.add(r1, D::TableCell, 40);
  int const r2 = t.add(table, D::TableRow, 0);
  t.add(r2, D::TableCell, 30);
  t.add(r2, D::TableCell, 30);
  int const third = t.add(r2, D::TableCell, 70);
  EXPECT_TRUE(t.run());
  // A zero inner width keeps the raw maxima.
  EXPECT_EQ(t.width(a), 40);
  EXPECT_EQ(t.width(third), 70);
}

TEST(TableColumns, ContentBoxCellsLoseTheirPaddingAndBorder) {
  Table t;
  int const table = t.add(-1, D::Table, 0);
  int const row = t.add(table, D::TableRow, 0);
  CS padded;
  padded.padding_left = padded.padding_right = 4;
  int const content = t.add(row, D::TableCell, 100, padded);
  int const row2 = t.add(table, D::TableRow, 0);
  padded.border_box = 1;
  int const border = t.add(row2, D::TableCell, 100, padded);
  EXPECT_TRUE(t.run());
  EXPECT_EQ(t.width(content), 92);
  EXPECT_EQ(t.width(border), 100);
}

TEST(TableColumns, NestedTablesKeepTheirOwnCells) {
  Table t;
  int const outer = t.add(-1, D::Table, 0);
  int const row = t.add(outer, D::TableRow, 0);
  int const cell = t.add(row, D::TableCell, 300);
  int const inner = t.add(cell, D::Table, 0);
  int const inner_row = t.add(inner, D::TableRow, 0);
  int const inner_cell = t.add(inner_row, D::TableCell, 20);
  int const row2 = t.add(outer, D::TableRow, 0);
  int const cell2 = t.add(row2, D::TableCell, 10);
  EXPECT_TRUE(t.run());
  EXPECT_EQ(t.width(cell), 300);
  EXPECT_EQ(t.width(cell2), 300);
  EXPECT_EQ(t.width(inner_cell), 20);
}

// The page: columns of 100 px, auto and 200 px in 600 px, the auto column's cells empty.
TEST(TableColumns, EmptyAutoColumnsTakeTheRoomLeftAndEveryRowSharesTheEdges) {
  Table t;
  CS ts;
  ts.width = 600;
  int const table = t.add(-1, D::Table, 600, ts);
  int const r1 = t.add(table, D::TableRow, 0);
  CS w100, w200;
  w100.width = 100;
  w200.width = 200;
  int const a = t.add(r1, D::TableCell, 100, w100);
  int const b = t.add(r1, D::TableCell, 0);
  int const c = t.add(r1, D::TableCell, 200, w200);
  int const r2 = t.add(table, D::TableRow, 0);
  int const d = t.add(r2, D::TableCell, 0);
  int const e = t.add(r2, D::TableCell, 0);
  int const f = t.add(r2, D::TableCell, 0);
  t.columns();
  for (auto [cell, w] : {std::pair{a, 100}, {b, 300}, {c, 200}, {d, 100}, {e, 300}, {f, 200}})
    EXPECT_EQ(t.width(cell), w) << cell;
  EXPECT_EQ(t.grids[0].column_edges, (std::vector<int32_t>{0, 100, 400, 600}));
}

TEST(TableColumns, AutoColumnsShareTheRoomByContentAndEquallyWithoutAny) {
  Table t;
  CS ts;
  ts.width = 300;
  int const table = t.add(-1, D::Table, 300, ts);
  int const row = t.add(table, D::TableRow, 0);
  int const x = t.add(row, D::TableCell, 10);
  int const empty = t.add(row, D::TableCell, 0);
  int const y = t.add(row, D::TableCell, 20);
  t.columns();
  // An empty column among columns with content gets nothing; only empty ones share equally.
  EXPECT_EQ(t.width(x), 100);
  EXPECT_EQ(t.width(empty), 0);
  EXPECT_EQ(t.width(y), 200);
  Table u;
  int const table2 = u.add(-1, D::Table, 300, ts);
  int const row2 = u.add(table2, D::TableRow, 0);
  int const p = u.add(row2, D::TableCell, 0);
  int const q = u.add(row2, D::TableCell, 0);
  u.columns();
  EXPECT_EQ(u.width(p), 150);
  EXPECT_EQ(u.width(q), 150);
}

TEST(TableColumns, TooLittleRoomShrinksAutoColumnsTowardsTheirMinContentFirst) {
  Table t;
  CS ts;
  ts.width = 400;
  int const table = t.add(-1, D::Table, 400, ts);
  int const row = t.add(table, D::TableRow, 0);
  CS fixed;
  fixed.width = 60;
  int const a = t.add(row, D::TableCell, 60, fixed);
  int const b = t.add(row, D::TableCell, 20);   // can shrink to 20
  int const c = t.add(row, D::TableCell, 500);  // can shrink to 40
  t.min_content.assign(t.inputs.size(), 0);
  t.min_content[size_t(a)] = 30;
  t.min_content[size_t(b)] = 20;
  t.min_content[size_t(c)] = 40;
  t.columns();
  // The fixed column keeps 60; 400 - 60 - 20 - 40 = 280 beyond the auto columns' least widths
  // all goes to the one that can grow.
  EXPECT_EQ(t.width(a), 60);
  EXPECT_EQ(t.width(b), 20);
  EXPECT_EQ(t.width(c), 320);
  // With less than the least widths plus the fixed one, the fixed column gives way too.
  t.rects[size_t(table)].w = 110;
  t.columns();
  EXPECT_EQ(t.width(a), 50);
  EXPECT_EQ(t.width(b), 20);
  EXPECT_EQ(t.width(c), 40);
}

TEST(TableGrids, CellsTakeTheFirstFreeSlotAndTheirSpansTheSlotsBelowAndBeside) {
  Table t;
  int const table = t.add(-1, D::Table, 0);
  int const group = t.add(table, D::TableRowGroup, 0);
  int const r1 = t.add(group, D::TableRow, 0);
  int const tall = t.add(r1, D::TableCell, 0);
  int const wide = t.add(r1, D::TableCell, 0);
  int const r2 = t.add(group, D::TableRow, 0);
  int const after = t.add(r2, D::TableCell, 0);
  int const r3 = t.add(group, D::TableRow, 0);
  int const to_end = t.add(r3, D::TableCell, 0);
  int const last = t.add(r3, D::TableCell, 0);
  int const other = t.add(table, D::TableRowGroup, 0);
  int const r4 = t.add(other, D::TableRow, 0);
  int const below = t.add(r4, D::TableCell, 0);
  t.spans[tall] = span(1, 2);
  t.spans[wide] = span(2, 1);
  t.spans[to_end] = span(1, 0);  // to the end of its group
  t.spans[last] = span(1, 9);    // clipped to its group
  TableGrid const& g = t.grid()[0];
  ASSERT_EQ(g.rows, (std::vector<int32_t>{r1, r2, r3, r4}));
  EXPECT_EQ(g.column_count, 3);
  auto cell_at = [&](size_t row, size_t col) {
    return g.slot(row, col) < 0 ? -1 : g.cells[size_t(g.slot(row, col))].input;
  };
  EXPECT_EQ(cell_at(0, 0), tall);
  EXPECT_EQ(cell_at(0, 2), wide);
  EXPECT_EQ(cell_at(1, 0), tall);
  EXPECT_EQ(cell_at(1, 1), after);  // the first free slot of its row
  EXPECT_EQ(cell_at(1, 2), -1);
  EXPECT_EQ(cell_at(2, 0), to_end);
  EXPECT_EQ(cell_at(2, 1), last);
  EXPECT_EQ(cell_at(3, 0), below);  // spans end with their group
  EXPECT_EQ(cell_at(3, 1), -1);
}

// A few bytes of markup per cell must not make millions of slots per cell.
TEST(TableGrids, SpansStopOnceATableHasTakenItsShareOfSlots) {
  Table t;
  int const table = t.add(-1, D::Table, 0);
  int const group = t.add(table, D::TableRowGroup, 0);
  std::vector<int> cells;
  for (int r = 0; r < 6000; ++r) {
    int const row = t.add(group, D::TableRow, 0);
    cells.push_back(t.add(row, D::TableCell, 0));
    t.spans[cells.back()] = span(1000, 1);
  }
  TableGrid const& g = t.grid()[0];
  EXPECT_LE(g.slots.size(), kMaxSpannedSlots + cells.size());
  EXPECT_EQ(g.cells.front().columns, 1000);
  EXPECT_EQ(g.cells.back().columns, 1);
  EXPECT_EQ(g.cells.back().rows, 1);
}

TEST(TableGrids, HeaderGroupsComeFirstAndFooterGroupsLast) {
  Table t;
  int const table = t.add(-1, D::Table, 0);
  int const foot = t.add(table, D::TableFooterGroup, 0);
  int const f = t.add(foot, D::TableRow, 0);
  int const body = t.add(table, D::TableRowGroup, 0);
  int const b = t.add(body, D::TableRow, 0);
  int const head = t.add(table, D::TableHeaderGroup, 0);
  int const h = t.add(head, D::TableRow, 0);
  EXPECT_EQ(t.grid()[0].rows, (std::vector<int32_t>{h, b, f}));
}

TEST(TableColumns, CellsSpanningColumnsWidenTheAutoColumnsTheySpan) {
  Table t;
  int const table = t.add(-1, D::Table, 204);
  int const r1 = t.add(table, D::TableRow, 0);
  CS w100;
  w100.width = 100;
  int const a = t.add(r1, D::TableCell, 100, w100);
  int const b = t.add(r1, D::TableCell, 14);
  int const r2 = t.add(table, D::TableRow, 0);
  int const wide = t.add(r2, D::TableCell, 204);
  t.spans[wide] = span(2, 1);
  t.columns();
  EXPECT_EQ(t.width(a), 100);
  EXPECT_EQ(t.width(b), 104);
  EXPECT_EQ(t.width(wide), 204);
}

TEST(TableColumns, CollapsedBordersMeetAtTheWidestAndTheTableTakesTheOuterHalves) {
  Table t;
  CS ts;
  ts.border_collapse = 1;
  ts.width = 100;
  ts.border_style = CS::BorderStyle::Solid;
  ts.border_sides = kAllSides;
  ts.border_top_width = ts.border_right_width = ts.border_bottom_width = ts.border_left_width = 4;
  int const table = t.add(-1, D::Table, 100, ts);
  CS cell = ts;
  cell.width = -1;
  cell.border_top_width = cell.border_right_width = cell.border_bottom_width = cell.border_left_width = 1;
  CS thick = cell;
  thick.border_top_width = thick.border_right_width = thick.border_bottom_width = thick.border_left_width = 5;
  int const r = t.add(table, D::TableRow, 0, cell);
  int const a = t.add(r, D::TableCell, 11, cell);
  int const b = t.add(r, D::TableCell, 15, thick);
  t.columns();
  auto edges = [&](int i) {
    int16_t const* e = t.inputs[size_t(i)].collapsed_edges;
    return std::vector<int>{e[0], e[1], e[2], e[3]};
  };
  // The table's 4 px meets a's 1 px outer sides: half of it each; b's 5 px wins over the table's
  // at the top (the table's half rounded up there), right and bottom. a's right side meets b's
  // 5 px: a takes 3 where its own 1 px gave it 1.
  EXPECT_EQ(edges(table), (std::vector<int>{3, 2, 2, 2}));
  EXPECT_EQ(edges(a), (std::vector<int>{2, 2, 1, 2}));
  EXPECT_EQ(edges(b), (std::vector<int>{0, 0, 0, 0}));
}

TEST(TableRows, RowsAreAsTallAsTheirCellsAndEveryCellAsItsRows) {
  Table t;
  int const table = t.add(-1, D::Table, 200);
  int const r1 = t.add(table, D::TableRow, 0);
  int const a = t.add(r1, D::TableCell, 100);
  int const b = t.add(r1, D::TableCell, 100);
  CS h30;
  h30.height = 30;
  int const r2 = t.add(table, D::TableRow, 0, h30);
  int const c = t.add(r2, D::TableCell, 100);
  int const r3 = t.add(table, D::TableRow, 0);
  int const d = t.add(r3, D::TableCell, 100);
  t.spans[b] = span(1, 3);
  t.columns();
  ASSERT_TRUE(t.rows({{a, 14}, {b, 100}, {c, 10}, {d, 24}}));
  // Rows of 14, 30 (its own height) and 24 fall 32 short of b: each grows in proportion.
  EXPECT_EQ(t.height(r1), 21);
  EXPECT_EQ(t.height(r2), 44);
  EXPECT_EQ(t.height(r3), 35);
  EXPECT_EQ(t.height(a), 21);
  EXPECT_EQ(t.height(c), 44);
  EXPECT_EQ(t.height(b), 100);
}

TEST(TableRows, ContentBoxCellsLoseTheirPaddingAndBorder) {
  Table t;
  int const table = t.add(-1, D::Table, 200);
  int const row = t.add(table, D::TableRow, 0);
  CS padded;
  padded.padding_top = padded.padding_bottom = 3;
  int const a = t.add(row, D::TableCell, 100, padded);
  padded.border_box = 1;
  int const b = t.add(row, D::TableCell, 100, padded);
  t.columns();
  ASSERT_TRUE(t.rows({{a, 16}, {b, 40}}));
  EXPECT_EQ(t.height(a), 34);
  EXPECT_EQ(t.height(b), 40);
  EXPECT_EQ(t.height(row), 40);
}

TEST(TableRows, CellsAfterSlotsTakenFromAboveMoveRightWithTheirBoxes) {
  Table t;
  CS ts;
  ts.width = 300;
  int const table = t.add(-1, D::Table, 300, ts);
  int const r1 = t.add(table, D::TableRow, 0);
  int const tall = t.add(r1, D::TableCell, 10);
  t.add(r1, D::TableCell, 10);
  t.add(r1, D::TableCell, 10);
  int const r2 = t.add(table, D::TableRow, 0);
  int const moved = t.add(r2, D::TableCell, 10);
  int const inside = t.add(moved, D::Block, 10);
  t.spans[tall] = span(1, 2);
  t.columns();
  // The third run put the second row's cell where the row starts.
  t.rects[size_t(r2)] = Rect{5, 40, 300, 20};
  t.rects[size_t(moved)] = Rect{5, 40, 100, 20};
  t.rects[size_t(inside)] = Rect{7, 42, 96, 10};
  std::vector<RectF> floats(t.rects.size());
  floats[size_t(inside)] = RectF{7.5f, 42, 96, 10};
  place_table_cells(t.inputs, t.grids, t.rects, floats);
  EXPECT_EQ(t.rects[size_t(moved)].x, 105);
  EXPECT_EQ(t.rects[size_t(inside)].x, 107);
  EXPECT_FLOAT_EQ(floats[size_t(inside)].x, 107.5f);
}

TEST(TableColumns, ReportsTablesEvenWithoutRows) {
  Table empty;
  EXPECT_FALSE(empty.run());
  Table plain;
  plain.add(-1, D::Block, 100);
  EXPECT_FALSE(plain.run());
  Table rowless;
  rowless.add(-1, D::Block, 100);
  rowless.add(0, D::Table, 100);
  EXPECT_TRUE(rowless.run());
}

}  // namespace
}  // namespace quorvex::detail

// Table column widths from the first flex run's cell widths.
#include <gtest/gtest.h>

#include <deque>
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
  bool run() { return assign_table_column_widths(inputs, rects); }
};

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
  // Columns 80 and 100 in 300: 133 and 166, the last taking the 1 px left over.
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
  // 300 left for content of 80 and 50: 184 and 115, the last taking the 1 px left over.
  EXPECT_EQ(t.width(a), 100);
  EXPECT_EQ(t.width(b), 184);
  EXPECT_EQ(t.width(c), 116);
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

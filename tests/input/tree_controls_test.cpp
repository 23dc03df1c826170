// Framework trees: row depths, opening and closing with the chevron, dragging rows (selection of a
// press that did not move, drop zones, the moves and depth rewrites of a drop, cancelled drops,
// the DOM's insertion hook), and the row reports of virtual lists and trees.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "control_test_helpers.hpp"
#include "framework/document/controls/control_values.hpp"
#include "framework/document/controls/tree_controls.hpp"
#include "framework/document/frame/geometry.hpp"

namespace quorvex::detail {
namespace {

using test::Changes;
using test::ControlPage;

struct Row {
  char const* id;
  int depth;
  char const* chevron;  // "" none, "open", "closed"
  char const* extra = "";
};

// Rows 20 px tall in a 300 px tree at the top of the page, inside a single-select container.
std::string tree_page(std::vector<Row> const& rows, char const* select = "single") {
  std::string html = std::string(
                         "<style>body{margin:0} .plx-tree{width:300px} .plx-tree__row{display:block;height:20px} "
                         ".plx-tree__row[hidden]{display:none} .plx-tree__chevron{display:inline-block;width:10px;height:10px}</style>"
                         "<div id=sel data-plx-select=") +
                     select + " data-qvx-name=pick><div id=tree class=plx-tree data-qvx-name=tree>";
  for (Row const& r : rows) {
    html += std::string("<div id=") + r.id + " class=plx-tree__row style='--depth:" + std::to_string(r.depth) +
            "' data-plx-value=" + r.id + " " + r.extra + ">";
    if (std::string_view(r.chevron) == "open")
      html += std::string("<span id=c") + r.id + " class='plx-tree__chevron plx-tree__chevron--open'></span>";
    else if (std::string_view(r.chevron) == "closed")
      html += std::string("<span id=c") + r.id + " class=plx-tree__chevron></span>";
    html += std::string(r.id) + "</div>";
  }
  return html + "</div></div><div id=after style='height:40px'>after</div>";
}

// A-G: A open (B open (C closed (D), E), F), G with a chevron but no children. D starts hidden.
std::vector<Row> const kRows = {{"A", 0, "open"},   {"B", 1, "open"}, {"C", 2, "closed"},
                                {"D", 3, "", "hidden"}, {"E", 2, ""},     {"F", 1, ""},
                                {"G", 0, "closed"}};

// The ids of the tree's rows in document order with their depths ("A0 B1 ..."), "-" before a
// hidden one.
std::string rows_of(ControlPage& p) {
  std::vector<dom::Element*> rows;
  collect_tree_rows(p.el("tree"), rows);
  std::string out;
  for (dom::Element* r : rows)
    out += std::string(out.empty() ? "" : " ") + (r->has_attribute("hidden") ? "-" : "") +
           std::string(r->get_attribute("id")) + std::to_string(tree_row_depth(r));
  return out;
}

Rect box(ControlPage& p, std::string_view id) { return block_border_visual_rect(p.impl(), test::block_of(p.doc, id)); }

// A point inside the row at the fraction of its height.
Point in_row(ControlPage& p, std::string_view id, double fraction) {
  Rect const r = box(p, id);
  return {r.x + 150, r.y + int32_t(fraction * r.h)};
}

bool has_class(ControlPage& p, std::string_view id, std::string_view token) {
  return class_list_contains(p.el(id), token);
}

TEST(TreeRows, DepthIsTheStyleIntegerClampedTo0Through128) {
  struct Case {
    char const* style;
    int depth;
  };
  for (Case c : {Case{"--depth:3px", 3}, {"--depth:-2", 0}, {"--depth:500", 128}, {"color:red", 0},
                 {"color:red; --depth: +7", 7}, {"--depth:x", 0}, {"--depth:128", 128}}) {
    ControlPage p(std::string("<div id=r class=plx-tree__row style='") + c.style + "'></div>");
    EXPECT_EQ(tree_row_depth(p.el("r")), c.depth) << c.style;
  }
  EXPECT_EQ(tree_row_depth(nullptr), 0);
}

TEST(TreeRows, SubtreeIsTheFollowingDeeperSiblings) {
  ControlPage p(tree_page(kRows));
  std::string ids;
  for (dom::Element* e : collect_tree_row_subtree(p.el("B"))) ids += e->get_attribute("id");
  EXPECT_EQ(ids, "BCDE");
  EXPECT_EQ(collect_tree_row_subtree(p.el("G")).size(), 1u);
  EXPECT_TRUE(collect_tree_row_subtree(p.el("tree")).empty());
}

TEST(TreeChevrons, ClosingHidesDeeperFollowersAndReopeningKeepsClosedGrandchildren) {
  ControlPage p(tree_page(kRows));
  ASSERT_EQ(rows_of(p), "A0 B1 C2 -D3 E2 F1 G0");
  Rect const chevron = box(p, "cB");
  p.click(chevron.x + 2, chevron.y + 2);
  EXPECT_EQ(rows_of(p), "A0 B1 -C2 -D3 -E2 F1 G0");
  EXPECT_FALSE(has_class(p, "cB", "plx-tree__chevron--open"));
  EXPECT_TRUE(has_class(p, "cG", "plx-tree__chevron--leaf"));  // the pass marks the childless row
  EXPECT_EQ(p.changes(), (Changes{"tree=closed!"}));
  p.doc.layout(400, 300);
  EXPECT_EQ(box(p, "F").y, box(p, "B").y + 20);  // the hidden rows left the layout
  p.click(chevron.x + 2, chevron.y + 2);
  EXPECT_EQ(rows_of(p), "A0 B1 C2 -D3 E2 F1 G0");
  EXPECT_EQ(p.changes(), (Changes{"tree=open!"}));
  p.doc.layout(400, 300);
  EXPECT_EQ(box(p, "F").y, box(p, "B").y + 60);
  // Closing the root hides everything under it.
  ASSERT_TRUE(toggle_plx_tree_chevron_control(p.impl(), test::block_of(p.doc, "cA")));
  EXPECT_EQ(rows_of(p), "A0 -B1 -C2 -D3 -E2 -F1 G0");
}

TEST(TreeChevrons, LeafAndChildlessChevronsChangeNothing) {
  ControlPage p(tree_page(kRows));
  EXPECT_FALSE(toggle_plx_tree_chevron_control(p.impl(), test::block_of(p.doc, "cG")));  // no children
  ASSERT_TRUE(toggle_plx_tree_chevron_control(p.impl(), test::block_of(p.doc, "cA")));
  ASSERT_TRUE(toggle_plx_tree_chevron_control(p.impl(), test::block_of(p.doc, "cA")));
  ASSERT_TRUE(has_class(p, "cG", "plx-tree__chevron--leaf"));
  p.changes();
  EXPECT_FALSE(toggle_plx_tree_chevron_control(p.impl(), test::block_of(p.doc, "cG")));  // a leaf
  EXPECT_FALSE(toggle_plx_tree_chevron_control(p.impl(), test::block_of(p.doc, "A")));   // no chevron
  EXPECT_FALSE(toggle_plx_tree_chevron_control(p.impl(), test::block_of(p.doc, "after")));
  EXPECT_TRUE(p.changes().empty());
}

TEST(TreeChevrons, AGapInLevelsCountsChildrenOnlyWithARowOneDeeper) {
  struct Case {
    std::vector<Row> tail;  // rows after P (depth 0, chevron open)
    bool has_children;
  };
  std::vector<Case> const cases = {
      {{{"Q", 2, ""}, {"R", 1, ""}}, true},   // the depth-1 row follows before the next root
      {{{"Q", 2, ""}, {"S", 0, ""}}, false},  // only a depth-2 row: no children
      {{{"Q", 2, ""}}, false},
      {{{"R", 1, ""}}, true},
      {{}, false},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    // X's toggle runs the visibility pass over P too.
    std::vector<Row> rows = {{"X", 0, "open"}, {"X1", 1, ""}, {"P", 0, "open"}};
    rows.insert(rows.end(), cases[i].tail.begin(), cases[i].tail.end());
    ControlPage p(tree_page(rows));
    ASSERT_TRUE(toggle_plx_tree_chevron_control(p.impl(), test::block_of(p.doc, "cX"))) << i;
    EXPECT_EQ(has_class(p, "cP", "plx-tree__chevron--leaf"), !cases[i].has_children) << i;
    EXPECT_EQ(toggle_plx_tree_chevron_control(p.impl(), test::block_of(p.doc, "cP")), cases[i].has_children) << i;
  }
}

// A row two deeper than the row before it hangs under that row, as a View builds it: the row's
// chevron (open, or closed) shows or hides it whatever the chevron of a later row does, though
// the row has no children of its own and its chevron is a leaf.
TEST(TreeChevrons, ARowPastAGapInLevelsFollowsTheNearestShallowerRow) {
  struct Case {
    char const* a_chevron;  // A at depth 0, followed by B at depth 2
    char const* built;      // as the page comes, the hidden attributes a build gives
    char const* closed;     // after a click on C's chevron
  };
  Case const cases[] = {
      {"open", "A0 B2 C0 D1", "A0 B2 C0 -D1"},
      {"closed", "A0 -B2 C0 D1", "A0 -B2 C0 -D1"},
      {"", "A0 B2 C0 D1", "A0 B2 C0 -D1"},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.a_chevron);
    bool const b_hidden = std::string_view(c.a_chevron) == "closed";
    ControlPage p(
        tree_page({{"A", 0, c.a_chevron}, {"B", 2, "", b_hidden ? "hidden" : ""}, {"C", 0, "open"}, {"D", 1, ""}}));
    ASSERT_EQ(rows_of(p), c.built);
    ASSERT_TRUE(toggle_plx_tree_chevron_control(p.impl(), test::block_of(p.doc, "cC")));
    EXPECT_EQ(rows_of(p), c.closed);
    if (*c.a_chevron) {
      EXPECT_TRUE(has_class(p, "cA", "plx-tree__chevron--leaf"));
      EXPECT_FALSE(toggle_plx_tree_chevron_control(p.impl(), test::block_of(p.doc, "cA")));
    }
    ASSERT_TRUE(toggle_plx_tree_chevron_control(p.impl(), test::block_of(p.doc, "cC")));
    EXPECT_EQ(rows_of(p), c.built);
  }
}

// ---- dragging ----

// Press on `from` (the middle of its height), moves to each point, release at the last point.
void drag_rows(ControlPage& p, std::string_view from, std::vector<Point> const& path) {
  Point const start = in_row(p, from, 0.5);
  p.press(start.x, start.y);
  for (Point q : path) p.drag(q.x, q.y);
  p.release(path.back().x, path.back().y);
  p.doc.layout(400, 300);
}

TEST(TreeDrags, APressThatMovesSixPixelsOrLessSelectsWithThePressModifiers) {
  ControlPage p(tree_page({{"A", 0, ""}, {"B", 0, ""}, {"C", 0, ""}}, "multi"));
  Point const a = in_row(p, "A", 0.5), c = in_row(p, "C", 0.5);
  p.click(a.x, a.y);
  Event press = test::down(c.x, c.y);
  press.shift = true;
  p.doc.dispatch(press);
  p.drag(c.x + 6, c.y);         // 36: still a press
  p.release(c.x + 4, c.y + 4);  // the release carries no modifier
  EXPECT_EQ(rows_of(p), "A0 B0 C0");
  EXPECT_EQ(p.attr("B", "aria-selected"), "true");  // a shift range from A
  EXPECT_FALSE(has_class(p, "C", "plx-tree__row--draggable"));
  EXPECT_EQ(p.changes(), (Changes{"pick=A!", "pick=A,B,C!"}));
  EXPECT_EQ(p.impl().controls.tree_drag.elements[TreeDrag::kRow], nullptr);
}

TEST(TreeDrags, ZonesOfTheTargetRowMarkBeforeIntoAndAfter) {
  struct Case {
    double fraction;
    char const* mark;
  };
  for (Case c : {Case{0.1, "plx-tree__row--drop-before"}, {0.5, "plx-tree__row--drop-into"},
                 {0.9, "plx-tree__row--drop-after"}}) {
    ControlPage p(tree_page(kRows));
    Point const g = in_row(p, "G", 0.5), b = in_row(p, "B", c.fraction);
    p.press(g.x, g.y);
    p.drag(g.x, g.y - 20);
    EXPECT_TRUE(has_class(p, "G", "plx-tree__row--draggable")) << c.mark;
    p.drag(b.x, b.y);
    EXPECT_TRUE(has_class(p, "B", c.mark)) << c.mark;
    int marks = 0;
    for (char const* m : {"plx-tree__row--drop-before", "plx-tree__row--drop-into", "plx-tree__row--drop-after"})
      for (char const* id : {"A", "B", "C", "E", "F", "G"}) marks += has_class(p, id, m);
    EXPECT_EQ(marks, 1) << c.mark;
    // Over the dragged row itself the mark goes.
    p.drag(g.x, g.y);
    EXPECT_FALSE(has_class(p, "B", c.mark)) << c.mark;
  }
}

TEST(TreeDrags, DropsMoveTheSubtreeAndRewriteDepths) {
  struct Case {
    char const* name;
    std::vector<Row> rows;
    char const* dragged;
    char const* target;
    double fraction;
    char const* after;
  };
  std::vector<Case> const cases = {
      // B's reference node is B itself: only the depths grow by A's depth + 1 - B's.
      {"into preceding sibling", {{"A", 0, ""}, {"B", 0, "open"}, {"B1", 1, ""}, {"Z", 0, ""}}, "B", "A", 0.5,
       "A0 B1 B12 Z0"},
      // The depth-2 subtree goes 2 shallower before the root row.
      {"deep before root", kRows, "C", "G", 0.1, "A0 B1 E2 F1 C0 -D1 G0"},
      {"after a subtree", kRows, "G", "B", 0.9, "A0 B1 C2 -D3 E2 G1 F1"},
      {"into", kRows, "F", "C", 0.5, "A0 B1 C2 -F3 -D3 E2 G0"},
      {"first child of later row", {{"A", 0, ""}, {"B", 0, ""}, {"C", 0, ""}}, "A", "C", 0.5, "B0 C0 A1"},
  };
  for (Case const& c : cases) {
    ControlPage p(tree_page(c.rows));
    Point const to = in_row(p, c.target, c.fraction);
    drag_rows(p, c.dragged, {{to.x, to.y + (c.fraction < 0.5 ? 30 : -30)}, to});
    EXPECT_EQ(rows_of(p), c.after) << c.name;
    EXPECT_EQ(p.changes(), (Changes{"tree=reorder!"})) << c.name;
    EXPECT_FALSE(has_class(p, c.dragged, "plx-tree__row--draggable")) << c.name;
    EXPECT_FALSE(has_class(p, c.target, "plx-tree__row--drop-into")) << c.name;
    EXPECT_FALSE(has_class(p, c.target, "plx-tree__row--drop-before")) << c.name;
    EXPECT_FALSE(has_class(p, c.target, "plx-tree__row--drop-after")) << c.name;
    EXPECT_EQ(p.impl().controls.tree_drag.elements[TreeDrag::kRow], nullptr) << c.name;
  }
}

TEST(TreeDrags, TheMovedRowsAreLaidOutAtTheirNewPlace) {
  ControlPage p(tree_page({{"A", 0, ""}, {"B", 0, ""}, {"C", 0, ""}}));
  int32_t const top = box(p, "A").y;
  Point const to = in_row(p, "C", 0.9);
  drag_rows(p, "A", {{to.x, to.y - 30}, to});
  ASSERT_EQ(rows_of(p), "B0 C0 A0");
  EXPECT_EQ(box(p, "B").y, top);
  EXPECT_EQ(box(p, "A").y, top + 40);
}

TEST(TreeDrags, AReleaseOutsideTheTreeDropsOnTheLastTarget) {
  ControlPage p(tree_page(kRows));
  Point const g = in_row(p, "G", 0.5), a = in_row(p, "A", 0.1);
  p.press(g.x, g.y);
  p.drag(a.x, a.y + 20);
  p.drag(a.x, a.y);
  Rect const after = box(p, "after");
  p.release(after.x + 5, after.y + 30);  // below the tree
  EXPECT_EQ(rows_of(p), "G0 A0 B1 C2 -D3 E2 F1");
  EXPECT_EQ(p.changes(), (Changes{"tree=reorder!"}));
}

// In a tree scrolled inside a box that clips, the rows scrolled out above the box are no drop
// target there: they are not painted.
TEST(TreeDrags, RowsScrolledOutOfTheBoxAreNoTarget) {
  std::vector<Row> rows;
  for (char const* id : {"A", "B", "C", "D", "E", "F", "G", "H"}) rows.push_back({id, 0, ""});
  ControlPage p("<div id=head style='height:40px'>head</div><div id=scroller style='height:60px;overflow-y:auto'>" +
                tree_page(rows) + "</div>");
  Event wheel = test::pointer(EventType::MouseWheel, 150, 70);
  wheel.wheel_dy = -2.0f;  // 48 px down: the box shows 40..100
  p.doc.dispatch(wheel);
  ASSERT_EQ(p.impl().model.blocks[size_t(test::block_of(p.doc, "scroller"))].scroll_y, 48);
  Point const e = in_row(p, "E", 0.5), d = in_row(p, "D", 0.5), hidden = in_row(p, "B", 0.5);
  ASSERT_LT(hidden.y, 40) << "B lies over the head, scrolled out of the box";
  p.press(e.x, e.y);
  p.drag(d.x, d.y);
  ASSERT_TRUE(has_class(p, "D", "plx-tree__row--drop-into"));
  p.drag(hidden.x, hidden.y);
  for (char const* m : {"plx-tree__row--drop-before", "plx-tree__row--drop-into", "plx-tree__row--drop-after"})
    for (Row const& r : rows) EXPECT_FALSE(has_class(p, r.id, m)) << r.id << " " << m;
}

TEST(TreeDrags, CancelledDropsLeaveTheDomAndClearTheMarks) {
  struct Case {
    char const* name;
    char const* dragged;
    char const* over;       // last row the pointer moved over
    bool release_outside;   // else on `over`
    bool leave_first;       // move out of the tree before the release
  };
  for (Case c : {Case{"own subtree", "B", "C", false, false}, Case{"itself", "B", "B", false, false},
                 Case{"no target", "B", "F", true, true}}) {
    ControlPage p(tree_page(kRows));
    Point const from = in_row(p, c.dragged, 0.5), over = in_row(p, c.over, 0.5);
    p.press(from.x, from.y);
    p.drag(from.x, from.y + 30);
    p.drag(over.x, over.y);
    Rect const after = box(p, "after");
    if (c.leave_first) p.drag(after.x + 5, after.y + 30);
    if (c.release_outside)
      p.release(after.x + 5, after.y + 30);
    else
      p.release(over.x, over.y);
    EXPECT_EQ(rows_of(p), "A0 B1 C2 -D3 E2 F1 G0") << c.name;
    EXPECT_TRUE(p.changes().empty()) << c.name;
    for (char const* id : {"A", "B", "C", "E", "F", "G"}) {
      EXPECT_FALSE(has_class(p, id, "plx-tree__row--draggable")) << c.name << id;
      EXPECT_FALSE(has_class(p, id, "plx-tree__row--drop-into")) << c.name << id;
    }
    EXPECT_EQ(p.impl().controls.tree_drag.elements[TreeDrag::kRow], nullptr) << c.name;
  }
}

TEST(TreeDrags, NonDraggableRowsSelectOnThePressAndNeverDrag) {
  ControlPage p(tree_page({{"A", 0, ""}, {"B", 0, "", "draggable=false"}, {"C", 0, ""}}));
  Point const b = in_row(p, "B", 0.5), c = in_row(p, "C", 0.9);
  p.press(b.x, b.y);
  EXPECT_EQ(p.attr("B", "aria-selected"), "true");
  EXPECT_EQ(p.impl().controls.tree_drag.elements[TreeDrag::kRow], nullptr);
  p.drag(c.x, c.y);
  p.release(c.x, c.y);
  EXPECT_EQ(rows_of(p), "A0 B0 C0");
  EXPECT_FALSE(has_class(p, "C", "plx-tree__row--drop-after"));
  EXPECT_EQ(p.changes(), (Changes{"pick=B!"}));
  EXPECT_FALSE(plx_tree_row_draggable(nullptr));
  EXPECT_TRUE(plx_tree_row_draggable(p.el("A")));
}

TEST(TreeDrags, ARemovedDropTargetIsNotDroppedOn) {
  ControlPage p(tree_page(kRows));
  Point const a = in_row(p, "A", 0.5), g = in_row(p, "G", 0.5);
  p.press(a.x, a.y);
  p.drag(a.x, a.y + 30);
  p.drag(g.x, g.y);
  ASSERT_EQ(p.impl().controls.tree_drag.elements[TreeDrag::kDropTarget], p.el("G"));
  dom::Element* const g_row = p.el("G");
  ASSERT_TRUE(g_row->remove());
  EXPECT_EQ(p.impl().controls.tree_drag.elements[TreeDrag::kDropTarget], nullptr);
  ASSERT_NE(p.impl().controls.tree_drag.elements[TreeDrag::kRow], nullptr);  // the drag itself goes on
  p.doc.layout(400, 300);
  Rect const after = box(p, "after");
  p.release(after.x + 5, after.y + 30);
  EXPECT_EQ(rows_of(p), "A0 B1 C2 -D3 E2 F1");
  EXPECT_TRUE(p.changes().empty());
  EXPECT_FALSE(has_class(p, "A", "plx-tree__row--draggable"));
  dom::destroy(g_row);
}

TEST(TreeDrags, RemovingTheTreeEndsTheRecordsHeldInsideIt) {
  ControlPage p(tree_page(kRows));
  Point const a = in_row(p, "A", 0.5);
  p.press(a.x, a.y);
  ASSERT_EQ(p.impl().controls.tree_drag.elements[TreeDrag::kRow], p.el("A"));
  dom::Element* const sel = p.el("sel");
  ASSERT_TRUE(sel->remove());  // an ancestor of every element the record holds
  TreeDrag const& drag = p.impl().controls.tree_drag;
  for (dom::Element* e : drag.elements) EXPECT_EQ(e, nullptr);
  dom::destroy(sel);
}

TEST(TreeDrags, TheInsertionHookIsBackAfterEveryDrop) {
  struct Case {
    char const* name;
    char const* target;
    bool in_batch;
  };
  for (Case c : {Case{"drop", "G", false}, Case{"refused drop", "C", false}, Case{"drop in a batch", "G", true}}) {
    ControlPage p(tree_page(kRows));
    dom::Document* dom = p.impl().model.dom;
    auto const hook = dom->hooks().inserted;
    ASSERT_NE(hook, nullptr);
    if (c.in_batch) p.doc.begin_view_mutations();
    auto const saved = p.impl().mutations.saved_insert_hook;
    Point const b = in_row(p, "B", 0.5), to = in_row(p, c.target, 0.5);
    p.press(b.x, b.y);
    p.drag(b.x, b.y + 40);
    p.drag(to.x, to.y);
    p.release(to.x, to.y);
    EXPECT_EQ(dom->hooks().inserted, c.in_batch ? nullptr : hook) << c.name;
    EXPECT_EQ(p.impl().mutations.saved_insert_hook, saved) << c.name;
    if (c.in_batch) p.doc.end_view_mutations();
    EXPECT_EQ(dom->hooks().inserted, hook) << c.name;
  }
}

// ---- virtual rows ----

TEST(VirtualRows, CheckboxesReportTheirRowIndexOnTheVirtualContainer) {
  struct Case {
    char const* container;
    char const* box_attrs;
    char const* expected;  // "" when nothing is reported
  };
  for (Case c : {Case{"data-qvx-virtual", "", "vl=check:4:1!"}, Case{"data-qvx-virtual=tree", "checked", "vl=check:4:0!"},
                 Case{"", "", ""}}) {
    ControlPage p(std::string("<style>body{margin:0} input{display:block;width:20px;height:20px}</style><div id=v ") +
                  c.container + " data-qvx-name=vl><div data-index=4><input id=cb type=checkbox " + c.box_attrs +
                  "></div></div>");
    Rect const r = box(p, "cb");
    p.click(r.x + 5, r.y + 5);
    Changes reports;
    for (std::string const& s : p.changes())
      if (s.find("check:") != std::string::npos) reports.push_back(s);
    EXPECT_EQ(reports, std::string_view(c.expected).empty() ? Changes{} : Changes{c.expected}) << c.container;
  }
}

TEST(VirtualRows, ChevronsReportToggleOnVirtualTreesOnly) {
  struct Case {
    char const* container;
    char const* chevron;
    bool reported;
  };
  for (Case c : {Case{"tree", "7", true}, Case{"list", "7", false}, Case{"tree", "", false}}) {
    ControlPage p(std::string("<style>body{margin:0} span{display:block;width:20px;height:20px}</style>") +
                  "<div id=v data-qvx-virtual=" + c.container + " data-qvx-name=vt><div data-index=7>" +
                  "<span id=ch data-qvx-chevron='" + c.chevron + "'></span></div></div>");
    EXPECT_EQ(toggle_virtual_tree_chevron(p.impl(), test::block_of(p.doc, "ch")), c.reported) << c.container;
    EXPECT_EQ(p.changes(), c.reported ? Changes{"vt=toggle:7!"} : Changes{}) << c.container;
  }
  ControlPage p("<style>body{margin:0} span{display:block;height:20px}</style>"
                "<div data-qvx-virtual=tree data-qvx-name=vt><span id=ch data-qvx-chevron=3></span></div>");
  Rect const r = box(p, "ch");
  p.click(r.x + 2, r.y + 2);
  EXPECT_EQ(p.changes(), (Changes{"vt=toggle:3!"}));
}

}  // namespace
}  // namespace quorvex::detail

// Trees built by a View in an App: every build shows the children of open rows only, as declared
// or as the user's chevron clicks left them, and a chevron click opens or closes its own row
// alone. A row dragged and dropped with the pointer changes no row's open state: the rows shown
// before the drop are shown after it, the moved subtree with them, and a rebuild shows what the
// builder declares.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/document/controls/control_values.hpp"
#include "framework/document/controls/tree_controls.hpp"
#include "framework/document/document_impl.hpp"
#include "framework/document/frame/geometry.hpp"
#include "framework/document/model/blocks.hpp"
#include "quorvex/app.hpp"

namespace quorvex {
namespace {

// One row as the builder declares it: the short form (`simple`), or expandable and open or closed.
struct Row {
  char const* label;
  int depth;
  enum Kind { Simple, Open, Closed } kind = Simple;
};

struct TreeApp {
  App app;
  std::vector<Row> rows;

  explicit TreeApp(std::vector<Row> declared) : rows(std::move(declared)) {
    app.set_view([this](View& v) {
      View::Scope tree = v.tree("tree");
      for (Row const& r : rows) {
        if (r.kind == Row::Simple) {
          v.tree_row(r.label, false, r.depth, r.label);
          continue;
        }
        TreeRowOptions options;
        options.depth = r.depth;
        options.expandable = true;
        options.expanded = r.kind == Row::Open;
        options.draggable = true;
        v.tree_row(r.label, options, r.label);
      }
    });
    layout();
  }
  void layout() { app.document().layout(400, 600); }
  detail::DocumentImpl& doc() { return app.document().impl(); }

  dom::Element* row(std::string_view label) {
    for (dom::Element* e : tree_rows())
      if (e->get_attribute("data-qvx-name") == label) return e;
    return nullptr;
  }
  std::vector<dom::Element*> tree_rows() {
    std::vector<dom::Element*> out;
    dom::Node* root = doc().model.dom->document_element();
    for (dom::Node* n = root; n; n = n->next_in_tree(root))
      if (dom::Element* e = n->as_element(); e && e->get_attribute("data-qvx-name") == "tree") {
        detail::collect_tree_rows(e, out);
        break;
      }
    return out;
  }
  Rect box(dom::Element* e) {
    return detail::block_border_visual_rect(doc(), detail::block_index_for_exact_element(doc(), e));
  }
  // The rows in document order, "-" before one not shown (hidden, or laid out without height).
  std::string shown() {
    std::string out;
    for (dom::Element* e : tree_rows()) {
      bool const visible = !e->has_attribute("hidden") && box(e).h > 0;
      out += std::string(out.empty() ? "" : " ") + (visible ? "" : "-") + std::string(e->get_attribute("data-qvx-name"));
    }
    return out;
  }
  void pointer(EventType type, Point p) {
    Event e;
    e.type = type;
    e.pos = p;
    app.dispatch(e);
    layout();  // as the frame loop lays the page out before the next event
  }
  void click_chevron(std::string_view label) {
    Rect const r = box(detail::first_descendant_with_class(row(label), "plx-tree__chevron"));
    pointer(EventType::MouseDown, {r.x + r.w / 2, r.y + r.h / 2});
    pointer(EventType::MouseUp, {r.x + r.w / 2, r.y + r.h / 2});
  }
  // Press `dragged`, move in two steps to the fraction of `target`'s height, release there.
  void drag(std::string_view dragged, std::string_view target, double fraction) {
    Rect const from = box(row(dragged));
    Rect const to = box(row(target));
    Point const press{from.x + 60, from.y + from.h / 2};
    Point const drop{to.x + 60, to.y + int32_t(fraction * to.h)};
    pointer(EventType::MouseDown, press);
    pointer(EventType::MouseMove, {press.x, press.y + (drop.y > press.y ? 12 : -12)});
    pointer(EventType::MouseMove, drop);
    pointer(EventType::MouseUp, drop);
  }
};

// World > (Camera, Cube), Materials > (Untitled), Inbox > (a, b, c, d), Archive > (x, y).
std::vector<Row> rows_of(Row::Kind parents) {
  return {{"World", 0, parents},   {"Camera", 1}, {"Cube", 1},  {"Materials", 0, parents}, {"Untitled", 1},
          {"Inbox", 0, parents},   {"a", 1},      {"b", 1},     {"c", 1},                  {"d", 1},
          {"Archive", 0, parents}, {"x", 1},      {"y", 1}};
}

TEST(AppTreeDrops, RowsShownBeforeADropAreShownAfterItAndAfterARebuild) {
  struct Case {
    char const* name;
    Row::Kind parents;
    char const* dragged;
    char const* target;
    double fraction;  // 0.1 before the target, 0.5 into it, 0.9 after it
    char const* after;
  };
  char const* const all_shown = "World Camera Cube Materials Untitled Inbox a b c d Archive x y";
  char const* const closed_shown = "World -Camera -Cube Materials -Untitled Inbox -a -b -c -d Archive -x -y";
  std::vector<Case> const cases = {
      {"simple rows: a parent before another", Row::Simple, "Materials", "World", 0.1,
       "Materials Untitled World Camera Cube Inbox a b c d Archive x y"},
      {"simple rows: a parent before another further up", Row::Simple, "Archive", "Inbox", 0.1,
       "World Camera Cube Materials Untitled Archive x y Inbox a b c d"},
      {"simple rows: a parent after another's subtree", Row::Simple, "World", "Inbox", 0.9,
       "Materials Untitled Inbox a b c d World Camera Cube Archive x y"},
      {"simple rows: a child into another parent", Row::Simple, "Camera", "Materials", 0.5,
       "World Cube Materials Camera Untitled Inbox a b c d Archive x y"},
      {"simple rows: a parent into a row without children", Row::Simple, "Archive", "Cube", 0.5,
       "World Camera Cube Archive x y Materials Untitled Inbox a b c d"},
      {"open rows: a parent before another", Row::Open, "Materials", "World", 0.1,
       "Materials Untitled World Camera Cube Inbox a b c d Archive x y"},
      {"open rows: a child into another parent", Row::Open, "Camera", "Inbox", 0.5,
       "World Cube Materials Untitled Inbox Camera a b c d Archive x y"},
      // Declared closed: their children are built hidden, and a drop keeps them hidden.
      {"closed rows: a parent before another", Row::Closed, "Materials", "World", 0.1,
       "Materials -Untitled World -Camera -Cube Inbox -a -b -c -d Archive -x -y"},
      {"closed rows: a parent after another's subtree", Row::Closed, "Archive", "World", 0.9,
       "World -Camera -Cube Archive -x -y Materials -Untitled Inbox -a -b -c -d"},
  };
  for (Case const& c : cases) {
    TreeApp t(rows_of(c.parents));
    ASSERT_EQ(t.shown(), c.parents == Row::Closed ? closed_shown : all_shown) << c.name;
    t.drag(c.dragged, c.target, c.fraction);
    EXPECT_EQ(t.shown(), c.after) << c.name;
    t.app.rebuild_view();
    t.layout();
    EXPECT_EQ(t.shown(), c.after) << c.name << ", rebuilt";
  }
}

// Rows declared closed hide their children from the first build, the rows inside them too (open
// or not); a chevron click opens or closes its own row and changes no other; a rebuild keeps what
// the clicks left and shows what a changed declaration asks for.
TEST(AppTreeChevrons, EachBuildShowsTheChildrenOfOpenRowsOnly) {
  TreeApp t({{"Alpha", 0, Row::Open},
             {"a1", 1, Row::Closed},
             {"a2", 2},
             {"Beta", 0, Row::Closed},
             {"b1", 1, Row::Open},
             {"b2", 2},
             {"Gamma", 0, Row::Closed},
             {"g1", 1}});
  auto rebuild = [&] {
    t.app.rebuild_view();
    t.layout();
  };
  EXPECT_EQ(t.shown(), "Alpha a1 -a2 Beta -b1 -b2 Gamma -g1");
  t.click_chevron("Beta");
  EXPECT_EQ(t.shown(), "Alpha a1 -a2 Beta b1 b2 Gamma -g1");
  rebuild();
  EXPECT_EQ(t.shown(), "Alpha a1 -a2 Beta b1 b2 Gamma -g1");
  t.click_chevron("Alpha");
  EXPECT_EQ(t.shown(), "Alpha -a1 -a2 Beta b1 b2 Gamma -g1");
  t.rows[6].kind = Row::Open;  // Gamma
  rebuild();
  EXPECT_EQ(t.shown(), "Alpha -a1 -a2 Beta b1 b2 Gamma g1");
  t.click_chevron("Alpha");
  EXPECT_EQ(t.shown(), "Alpha a1 -a2 Beta b1 b2 Gamma g1");
}

// Rows whose depths skip a level: B hangs under A, the nearest row before it that is less deep.
// The build and a click on C's chevron agree on it: shown under a row that is not expandable,
// hidden under one declared closed, and left alone by C's chevron, which opens and closes D.
TEST(AppTreeChevrons, ARowPastAGapInLevelsFollowsTheRowItHangsUnder) {
  struct Case {
    Row::Kind a;
    char const* built;
    char const* c_closed;
  };
  Case const cases[] = {
      {Row::Simple, "A B C D", "A B C -D"},
      {Row::Open, "A B C D", "A B C -D"},
      {Row::Closed, "A -B C D", "A -B C -D"},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(int(c.a));
    TreeApp t({{"A", 0, c.a}, {"B", 2}, {"C", 0, Row::Open}, {"D", 1}});
    EXPECT_EQ(t.shown(), c.built);
    t.click_chevron("C");
    EXPECT_EQ(t.shown(), c.c_closed);
    t.app.rebuild_view();
    t.layout();
    EXPECT_EQ(t.shown(), c.c_closed);
    t.click_chevron("C");
    EXPECT_EQ(t.shown(), c.built);
  }
}

// A row opened or closed with its chevron keeps that state through a later drop: rows a closed
// one hides stay hidden, and a row dropped into it is hidden with them.
TEST(AppTreeDrops, ADropKeepsWhatTheChevronsOpenedAndClosed) {
  TreeApp t(rows_of(Row::Open));
  t.click_chevron("Inbox");
  ASSERT_EQ(t.shown(), "World Camera Cube Materials Untitled Inbox -a -b -c -d Archive x y");
  t.drag("Archive", "World", 0.1);
  EXPECT_EQ(t.shown(), "Archive x y World Camera Cube Materials Untitled Inbox -a -b -c -d");
  t.drag("Untitled", "Inbox", 0.5);
  EXPECT_EQ(t.shown(), "Archive x y World Camera Cube Materials Inbox -Untitled -a -b -c -d");
}

}  // namespace
}  // namespace quorvex

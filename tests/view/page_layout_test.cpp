// Exported View pages laid out by the document: the View's base sheet places the widgets
// (root padding, shell pages without it, buttons at the start, closed listboxes out of the flow).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "layout_fixture.hpp"
#include "quorvex/dock.hpp"
#include "quorvex/view.hpp"
#include "quorvex/virtual_list.hpp"

namespace {

using namespace quorvex;

Document laid_out(View const& view, int width = 800, int height = 600) {
  test::MeasuringPainter painter;
  Document doc = test::load_document(view.to_html_document());
  doc.layout(width, height, painter.get());
  return doc;
}

TEST(ViewPage, TheRootIsAPaddedColumnAtLeastAsTallAsTheWindow) {
  for (ViewTheme theme : {ViewTheme::Plain, ViewTheme::Bootstrap, ViewTheme::Pellax}) {
    View v(theme);
    v.rebuild(nullptr, [](View& view) {
      view.button("OK", true, "ok").attr("id", "ok");
      view.container_ref("", "wide").attr("id", "wide").attr("style", "height:10px");
    });
    Document doc = laid_out(v);
    Rect const root = test::rect_of(doc, "qvx-root");
    EXPECT_EQ(root.x, 0) << int(theme);
    EXPECT_EQ(root.y, 0) << int(theme);
    EXPECT_EQ(root.w, 800) << int(theme);
    EXPECT_GE(root.h, 600) << int(theme);
    Rect const ok = test::rect_of(doc, "ok");
    EXPECT_EQ(ok.x, 24) << int(theme);
    EXPECT_EQ(ok.y, 24) << int(theme);
    EXPECT_LT(ok.w, 200) << int(theme) << ": a button at the root keeps its own width";
    Rect const wide = test::rect_of(doc, "wide");
    EXPECT_EQ(wide.x, 24) << int(theme);
    EXPECT_EQ(wide.w, 800 - 48) << int(theme);
    EXPECT_EQ(wide.y, ok.y + ok.h + 16) << int(theme) << ": the gap between root children";
  }
}

TEST(ViewPage, ShellPagesHaveNoPadding) {
  View v;
  v.rebuild(nullptr, [](View& view) {
    { view.toolbar("bar").attr("id", "bar").attr("style", "height:30px"); }
    view.container_ref("", "below").attr("id", "below").attr("style", "height:10px");
  });
  Document doc = laid_out(v);
  Rect const bar = test::rect_of(doc, "bar");
  EXPECT_EQ(bar.x, 0);
  EXPECT_EQ(bar.y, 0);
  EXPECT_EQ(bar.w, 800);
  EXPECT_EQ(test::rect_of(doc, "below").y, bar.y + bar.h);
}

TEST(ViewPage, AClosedDropdownListboxTakesNoSpace) {
  View v;
  v.rebuild(nullptr, [](View& view) {
    view.dropdown("Mode", {"A", "B", "C"}, "A", "mode").attr("id", "mode");
    view.container_ref("", "after").attr("id", "after").attr("style", "height:10px");
  });
  Document doc = laid_out(v);
  Rect const mode = test::rect_of(doc, "mode");
  EXPECT_LT(mode.h, 80) << "three rows would be taller";
  EXPECT_EQ(test::rect_of(doc, "after").y, mode.y + mode.h + 16);
}

// The layout reference page of a toolbar with a text input (checked against the browser's boxes
// by the layout tests) is this build's export: tools/reference/layout/view_pages.py writes it.
TEST(ViewPage, TheToolbarReferencePageIsTheViewsExport) {
  View v;
  v.rebuild(nullptr, [](View& view) {
    {
      auto bar = view.toolbar("bar");
      view.button("Open", false, "open");
      view.input("Filter", "", {}, "filter");
      view.button("Go", false, "go");
    }
    view.paragraph("Below", {}, "below");
  });
  std::string page = test::test_data("layout/view_toolbar_input.html");
  // The reference comments stand on their own line after the doctype.
  size_t const first = page.find('\n'), second = page.find('\n', first + 1);
  ASSERT_NE(second, std::string::npos);
  page.erase(first, second + 1 - first);
  EXPECT_EQ(v.to_html_document(), page) << "regenerate the page with tools/reference/layout/view_pages.py";
}

// So is the page of a dock pane whose virtual tree fills it with height: 100%.
TEST(ViewPage, TheDockTreeReferencePageIsTheViewsExport) {
  struct Row {
    std::string name;
    int depth;
    bool folder;
  };
  std::vector<Row> const rows = {
      {"src", 0, true}, {"file0.cpp", 1, false}, {"file1.cpp", 1, false}, {"file2.cpp", 1, false}, {"tests", 0, true}};
  VirtualTreeProvider tree;
  tree.item_count = [&] { return rows.size(); };
  tree.item_text = [&](std::size_t i) { return rows[i].name; };
  tree.depth = [&](std::size_t i) { return rows[i].depth; };
  tree.is_expandable = [&](std::size_t i) { return rows[i].folder; };
  tree.is_expanded = [](std::size_t i) { return i == 0; };
  View v;
  v.rebuild(nullptr, [&](View& view) {
    view.document_view("workspace", [&](View& w) {
      w.document([](View& d) { d.text("Document"); });
      w.dockpanel(
          "Files", DockLocation::docked(Dock::Left, 240),
          [&](View& p) { p.virtual_tree("files", tree).attr("style", "height:100%"); }, {}, "files");
    });
  });
  std::string page = test::test_data("layout/view_dock_tree.html");
  size_t const first = page.find('\n'), second = page.find('\n', first + 1);
  ASSERT_NE(second, std::string::npos);
  page.erase(first, second + 1 - first);
  EXPECT_EQ(v.to_html_document(), page) << "regenerate the page with tools/reference/layout/view_pages.py";
}

// And the page of a toolbar dropdown and a form dropdown, whose selects are as wide as their
// longest option whichever they show.
TEST(ViewPage, TheDropdownsReferencePageIsTheViewsExport) {
  View v;
  v.rebuild(nullptr, [](View& view) {
    {
      auto bar = view.toolbar("bar");
      view.dropdown("Show", {"All", "Vegetables", "Fruit"}, "All", "show");
      view.button("Go", false, "go");
    }
    view.dropdown("Sort", {"Name", "Date added"}, "Date added", "sort");
  });
  std::string page = test::test_data("layout/view_dropdowns.html");
  size_t const first = page.find('\n'), second = page.find('\n', first + 1);
  ASSERT_NE(second, std::string::npos);
  page.erase(first, second + 1 - first);
  EXPECT_EQ(v.to_html_document(), page) << "regenerate the page with tools/reference/layout/view_pages.py";
}

}  // namespace

// The dock layout snapshot read from workspace markup, the pane queries behind it, and the
// round trip: a seed emitted, read back and replayed changes nothing.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "framework/document/docking/dock_queries.hpp"
#include "framework/document/document_impl.hpp"
#include "framework/document/model/blocks.hpp"
#include "quorvex/view.hpp"

namespace {

using quorvex::Dock;
using quorvex::DockCorner;
using quorvex::DockHandle;
using quorvex::DockLocation;
using quorvex::Document;
using quorvex::RemotePatchQueue;
using quorvex::View;
namespace qd = quorvex::detail;

// Looks the element up in the parsed tree and hands back a pointer the document still owns, so
// `doc` has to outlive any use of it.
quorvex::dom::Element* by_id(Document& doc, std::string_view id) { return qd::find_dom_element_by_id(doc.impl(), id); }

// ---- queries ----

TEST(DockQueries, IntegerReaders) {
  // Leading spaces and an explicit plus sign are accepted, reading stops at the first non-digit,
  // and values outside the int32 range clamp to the nearer limit: 3000000000 becomes INT32_MAX
  // instead of wrapping.
  struct Case {
    char const* text;
    int32_t value;
  } const cases[] = {{"240px", 240}, {"3000000000", INT32_MAX}, {"-12px", -12}, {"  7", 7},
                     {"-99999999999", INT32_MIN}, {"px", -1}, {"", -1}, {"+5", 5}};
  // The second argument is the fallback, returned when no digits are found, as for "px" and the
  // empty string. Since -1 is also a readable number, the result alone cannot tell a fallback from
  // a real "-1".
  for (Case const& c : cases) EXPECT_EQ(qd::read_int_prefix(c.text, -1), c.value) << c.text;
  // `given` separates a missing declaration from a real zero, and `value` is 0 whenever it is
  // false. The property must match as a whole name, so "min-width:5px" does not answer for
  // "width", and in "min-width:0;width:40px" the result is 40. Matching is case-sensitive, and a
  // blank value counts as not given.
  struct DeclCase {
    char const* style;
    char const* property;
    bool given;
    int32_t value;
  } const decls[] = {
      {"left:12px;top:8px", "left", true, 12},         {"min-width:0;width:40px", "width", true, 40},
      {"min-width:5px", "width", false, 0},            {"left: ;top:1px", "left", false, 0},
      {"background:url(\"x\");left:3px", "left", true, 3},  {"LEFT:3px", "left", false, 0},
  };
  for (DeclCase const& c : decls) {
    qd::DeclInt const got = qd::decl_int_value(c.style, c.property);
    EXPECT_EQ(got.given, c.given) << c.style;
    EXPECT_EQ(got.value, c.value) << c.style;
  }
}

TEST(DockQueries, PanesTabsAndKinds) {
  Document doc;
  doc.set_html(
      "<body>"
      "<section id=p1 class='plx-dockpane' data-qvx-name='pane-'>"
      "<header class='plx-dockpane__titlebar'><button id=tt class='plx-dockpane__tab' data-plx-title-tab "
      "data-plx-target='#files-body'></button></header>"
      "<div class='plx-dockpane__tabbar'><div class='plx-dockpane__tabs'>"
      "<button id=t1 class='plx-dockpane__tab' data-plx-target='#-body'></button>"
      "<button id=t2 class='plx-dockpane__tab' data-plx-target='log-body'></button>"
      "<button id=t3 class='plx-dockpane__tab' data-plx-target='#files-body'></button>"
      "</div></div></section>"
      "<section id=p2 class='plx-dockpane plx-dockpane--center'></section>"
      "<section id=p3 class='plx-dockpane plx-dockpane--center' data-plx-dock-kind='tools'></section>"
      "</body>");
  // The panel id is the target without a leading '#', which may be absent, and without a trailing
  // "-body". For "#-body" removing the suffix would leave nothing, so "-body" is kept whole
  // instead of yielding an empty id.
  struct TabCase {
    char const* id;
    char const* panel;
  } const tabs[] = {{"tt", "files"}, {"t1", "-body"}, {"t2", "log"}, {"t3", "files"}};
  for (TabCase const& c : tabs) EXPECT_EQ(qd::dockpane_tab_panel_id(by_id(doc, c.id)), c.panel) << c.id;
  // The title bar's tab counts as a tab of the pane and comes first, ahead of the three in the tab
  // strip, which makes four.
  std::vector<quorvex::dom::Element*> const list = qd::dock_tabs(by_id(doc, "p1"));
  ASSERT_EQ(list.size(), 4u);
  EXPECT_EQ(list[0], by_id(doc, "tt"));
  EXPECT_EQ(qd::pane_title_tab(by_id(doc, "p1")), by_id(doc, "tt"));
  // Ids are listed once each, in order of first appearance. The tabs tt and t3 both target
  // "files", so four tabs give three ids and "files" keeps the title tab's place.
  EXPECT_EQ(qd::pane_tab_panel_ids(doc.impl(), by_id(doc, "p1")),
            (std::vector<std::string>{"files", "-body", "log"}));
  // The kind is "panels" by default and "documents" for a pane with the center modifier class, but
  // an explicit data-plx-dock-kind wins over the class, as p3 shows by having both.
  EXPECT_EQ(qd::dock_kind_of(by_id(doc, "p1")), "panels");
  EXPECT_EQ(qd::dock_kind_of(by_id(doc, "p2")), "documents");
  EXPECT_EQ(qd::dock_kind_of(by_id(doc, "p3")), "tools");
  // The queries accept a null element and answer with their defaults, so a failed lookup can be
  // passed straight on.
  EXPECT_EQ(qd::dock_kind_of(nullptr), "panels");
  EXPECT_TRUE(qd::dock_tabs(nullptr).empty());
  EXPECT_EQ(qd::int_attr(nullptr, "x", 4), 4);
}

// ---- snapshot ----

char const* const kWorkspace =
    "<body>"
    "<div id=host class='plx-dock--floathost'>"
    "<div id=root class='plx-dock' style='display:flex;flex:1 1 0px'>"
    "<section class='plx-dockpane' data-qvx-dock-parent='__document__' data-qvx-dock-side='zz' "
    "style='flex:0 0 250px;min-width:0'>"
    "<div class='plx-dockpane__tabbar'><div class='plx-dockpane__tabs'>"
    "<button class='plx-dockpane__tab' aria-selected='true' data-plx-target='#a-body'></button>"
    "<button class='plx-dockpane__tab' aria-selected='true' data-plx-target='#b-body'></button>"
    "<button class='plx-dockpane__tab' aria-selected='false' data-plx-target=''></button>"
    "</div></div></section>"
    "<div class='plx-splitter' data-plx-splitter='v'></div>"
    "<div class='plx-dock plx-dock--v'>"
    "<section class='plx-dockpane plx-dockpane--center'><div class='plx-dockpane__tabs'>"
    "<button class='plx-dockpane__tab' aria-selected='true' data-plx-target='#__document__-body'></button>"
    "</div></section>"
    "<span>not a pane</span>"
    "</div></div>"
    "<div class='plx-dock__float-layer'>"
    "<section class='plx-panel plx-panel--floating' style='position:absolute;left:40px;top:30px;width:200px;"
    "height:100px'>"
    "<section class='plx-dockpane plx-dockpane--title-only'><header class='plx-dockpane__titlebar'>"
    "<button class='plx-dockpane__tab' data-plx-title-tab data-plx-target='#c-body'></button></header>"
    "</section></section>"
    "<section class='plx-panel plx-panel--floating' style='position:absolute;right:12px;bottom:8px'>"
    "<section class='plx-dockpane'><div class='plx-dockpane__tabs'>"
    "<button class='plx-dockpane__tab' data-plx-target='#d-body'></button></div></section></section>"
    "<section class='plx-panel plx-panel--floating' style='left:1px'><div>no pane</div></section>"
    "</div></div>"
    "<div class='plx-dock--floathost'><div class='plx-dock'></div></div>"
    "</body>";

TEST(DockSnapshot, ReadsTheFirstWorkspace) {
  Document doc;
  doc.set_html(kWorkspace);
  // The markup holds two float hosts. The second has an empty dock and no floats, so the counts
  // below would fail if the reader took the last host or merged the two.
  Document::DockLayout const layout = doc.dock_layout();
  ASSERT_TRUE(layout.present);
  Document::DockLayout::Node const& root = layout.root;
  EXPECT_TRUE(root.split);
  // Direction comes from the class: a split is horizontal unless it carries plx-dock--v, as the
  // inner one does.
  EXPECT_FALSE(root.vertical);
  EXPECT_EQ(root.flex, "1 1 0px");
  ASSERT_EQ(root.children.size(), 2u);  // the splitter bar is left out
  Document::DockLayout::Node const& pane = root.children[0];
  EXPECT_EQ(pane.kind, "panels");
  // The strip has a third button whose target is empty. It names no panel, so it is left out of
  // the list.
  EXPECT_EQ(pane.tabs, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(pane.active, "b");  // the later of two selected tabs
  EXPECT_EQ(pane.parent, "__document__");
  EXPECT_EQ(pane.side, -1);  // unparsable
  EXPECT_EQ(pane.flex, "0 0 250px");
  Document::DockLayout::Node const& inner = root.children[1];
  EXPECT_TRUE(inner.vertical);
  // The span beside the pane is neither a pane nor a split, so it adds no child.
  ASSERT_EQ(inner.children.size(), 1u);
  EXPECT_EQ(inner.children[0].kind, "documents");
  // A missing side attribute reads as -1, the same as the unparsable 'zz' above.
  EXPECT_EQ(inner.children[0].side, -1);

  ASSERT_EQ(layout.floats.size(), 2u);  // the panel without a pane is skipped
  Document::DockLayout::Float const& moved = layout.floats[0];
  // For a panel placed by left and top, x and y are those offsets, and the size comes from the
  // inline width and height.
  EXPECT_EQ((std::array{moved.x, moved.y, moved.w, moved.h}), (std::array{40, 30, 200, 100}));
  EXPECT_FALSE(moved.right || moved.bottom);
  EXPECT_TRUE(moved.title_only);
  EXPECT_EQ(moved.node.tabs, std::vector<std::string>{"c"});
  Document::DockLayout::Float const& anchored = layout.floats[1];
  // With right and bottom set, x and y hold the distances from those edges (12 and 8 here), so
  // they mean nothing without the two flags. A width or height missing from the style reads as 0.
  EXPECT_TRUE(anchored.right && anchored.bottom);
  EXPECT_EQ((std::array{anchored.x, anchored.y, anchored.w, anchored.h}), (std::array{12, 8, 0, 0}));  // no box
  EXPECT_FALSE(anchored.title_only);
}

TEST(DockSnapshot, EdgeCases) {
  // The root must be the host itself or a direct child of it. A dock without a host, or one nested
  // a level deeper, leaves `present` false.
  struct Case {
    char const* name;
    char const* html;
    bool present;
    size_t floats;
  } const cases[] = {
      {"no workspace", "<body><div class='plx-dock'></div></body>", false, 0},
      {"host without root", "<body><div class='plx-dock--floathost'><div></div></div></body>", false, 0},
      {"host is its own root", "<body><div class='plx-dock--floathost plx-dock'></div></body>", true, 0},
      {"root deeper than a child", "<body><div class='plx-dock--floathost'><div><div class='plx-dock'></div></div></div></body>",
       false, 0},
      {"empty document", "", false, 0},
  };
  for (Case const& c : cases) {
    Document doc;
    // The empty string marks the case where set_html is never called, so the snapshot is taken
    // from a freshly constructed document.
    if (*c.html) doc.set_html(c.html);
    Document::DockLayout const layout = doc.dock_layout();
    EXPECT_EQ(layout.present, c.present) << c.name;
    EXPECT_EQ(layout.floats.size(), c.floats) << c.name;
  }
}

// Each split holds just one child, so depth is the only thing that grows and a reader using one
// stack frame per level would go thousands of frames down.
TEST(DockSnapshot, DeepSplitsAreReadWithoutRecursion) {
  std::string html = "<body><div class='plx-dock--floathost'>";
  int const depth = 5000;
  for (int i = 0; i < depth; ++i) html += "<div class='plx-dock'>";
  html += "<section class='plx-dockpane'><div class='plx-dockpane__tabs'><button class='plx-dockpane__tab' "
          "data-plx-target='#__document__-body'></button></div></section>";
  for (int i = 0; i < depth; ++i) html += "</div>";
  html += "</div></body>";
  Document doc;
  doc.set_html(html);
  Document::DockLayout const layout = doc.dock_layout();
  ASSERT_TRUE(layout.present);
  Document::DockLayout::Node const* at = &layout.root;
  int levels = 0;
  // Walks down the first children in a loop, ending at the pane, which has none. Had the parser
  // kept the full nesting, the count would be 5000: 4999 splits below the root and then the pane.
  while (!at->children.empty()) {
    at = &at->children[0];
    ++levels;
  }
  EXPECT_GT(levels, 100);  // whatever depth the parser kept, it was all read
}

// ---- round trip ----

void declare(View& w) {
  // The round-trip tests index into the result of these declarations, so changing their order or
  // placement means revisiting those indexes.
  w.document([](View& d) { d.text("doc", "__c"); });
  // The handle lets the next declaration place Log as a tab in the same pane as Files, which
  // becomes the root's first child.
  DockHandle files = w.dockpanel("Files", DockLocation::docked(Dock::Left), [](View& p) { p.text("files", "__c"); });
  w.dockpanel("Log", DockLocation::tab().in(files), [](View& p) { p.text("log", "__c"); }, "list");
  w.dockpanel("Out", DockLocation::tab().tearout_size({300, 200}), [](View& p) { p.text("out", "__c"); });
  // Becomes floats[0] in the snapshot. Its corner gives right and bottom offsets of 16, and no
  // size is asked for.
  w.dockpanel("Tools", DockLocation::floating(DockCorner::BottomRight, {16, 16}, {0, 0}),
              [](View& p) { p.text("tools", "__c"); });
  // Becomes floats[1], with left 30, top 40 and a box of 250 by 150. It has to stay the last
  // float, because one test drops it with pop_back.
  w.dockpanel("Inspector", DockLocation::floating(DockCorner::TopLeft, {30, 40}, {250, 150}),
              [](View& p) { p.text("insp", "__c"); });
}

TEST(DockRoundTrip, ASeedReadBackAndReplayedChangesNothing) {
  View v;
  RemotePatchQueue first;
  v.rebuild(&first, [](View& w) { w.document_view("ws", declare); });
  // Shows that a rebuild does record patches, without which the zero counts below would prove
  // nothing.
  ASSERT_FALSE(first.empty());
  RemotePatchQueue same;
  // A baseline without a layout provider: repeating the same declarations is already free of
  // patches, so any patch in the later replay must come from the layout that was read back.
  v.rebuild(&same, [](View& w) { w.document_view("ws", declare); });
  EXPECT_EQ(same.size(), 0u) << same.to_json();

  Document doc;
  doc.set_html(v.to_html_document());
  Document::DockLayout const layout = doc.dock_layout();
  ASSERT_TRUE(layout.present);
  ASSERT_EQ(layout.floats.size(), 2u);
  EXPECT_TRUE(layout.floats[0].right && layout.floats[0].bottom);
  // The lambda captures `layout` by reference, so the snapshot has to stay alive for as long as a
  // rebuild may call the provider.
  v.set_dock_layout_provider([&] { return layout; });
  RemotePatchQueue replay;
  v.rebuild(&replay, [](View& w) { w.document_view("ws", declare); });
  EXPECT_EQ(replay.size(), 0u) << replay.to_json();
  EXPECT_TRUE(v.diagnostics().empty());
}

TEST(DockRoundTrip, MovedPanelsComeBackWhereTheUserLeftThem) {
  View v;
  RemotePatchQueue first;
  v.rebuild(&first, [](View& w) { w.document_view("ws", declare); });
  Document doc;
  doc.set_html(v.to_html_document());
  Document::DockLayout layout = doc.dock_layout();
  ASSERT_EQ(layout.floats.size(), 2u);
  layout.floats[1].x = 70;  // as a drag would have written it
  // The first child is the pane shared by Files and Log, so this switches the visible tab from one
  // to the other.
  layout.root.children[0].active = "log";
  v.set_dock_layout_provider([&] { return layout; });
  RemotePatchQueue replay;
  v.rebuild(&replay, [](View& w) { w.document_view("ws", declare); });
  std::string const html = v.to_html_fragment();
  // Only the left offset differs from the declaration (30 became 70). The top offset and the box
  // come through the snapshot unchanged.
  EXPECT_NE(html.find("left:70px;top:40px;width:250px;height:150px"), std::string::npos);
  // The match is exact: the Files body must be hidden and also empty, so its text is not emitted
  // while Log is the active tab.
  EXPECT_NE(html.find("<div data-qvx-name=\"files-body\" id=\"files-body\" data-plx-tabpanel hidden></div>"),
            std::string::npos)
      << html;
  EXPECT_FALSE(replay.empty());
}

// Seeded inner splits are keyed as replayed ones are, by their direction and children
// ("h+a+b"): the first replay of a nested arrangement reuses every element, the panes' content
// included.
TEST(DockRoundTrip, NestedSplitsReplayWithoutAChange) {
  // Each docked panel wraps what was built before it: Files goes left of the document, Props goes
  // right of that pair, and Out goes below, giving splits inside splits.
  auto nested = [](View& w) {
    w.document([](View& d) { d.text("doc", "__c"); });
    w.dockpanel("Files", DockLocation::docked(Dock::Left), [](View& p) { p.text("files", "__c"); });
    w.dockpanel("Props", DockLocation::docked(Dock::Right), [](View& p) { p.text("props", "__c"); });
    w.dockpanel("Out", DockLocation::docked(Dock::Bottom), [](View& p) { p.text("out", "__c"); });
  };
  View v;
  RemotePatchQueue first;
  v.rebuild(&first, [&](View& w) { w.document_view("ws", nested); });
  std::string const seeded = v.to_html_fragment();
  // The key is built from the inside out. The inner split is "h+files+__document__", and the one
  // around it puts its own "h+" in front and "+props" behind, giving
  // "h+h+files+__document__+props". Renaming a panel or changing the child order therefore changes
  // the key, and with it the element's identity.
  EXPECT_NE(seeded.find("data-qvx-name=\"dock-h+h+files+__document__+props\""), std::string::npos) << seeded;
  EXPECT_NE(seeded.find("data-qvx-name=\"dock-h+files+__document__\""), std::string::npos) << seeded;
  Document doc;
  doc.set_html(v.to_html_document());
  v.set_dock_layout_provider([&] { return doc.dock_layout(); });
  RemotePatchQueue replay;
  v.rebuild(&replay, [&](View& w) { w.document_view("ws", nested); });
  EXPECT_EQ(replay.size(), 0u) << replay.to_json();
  // Compares the markup as well as the patch count, so a change that reached the view without
  // being queued would also show.
  EXPECT_EQ(v.to_html_fragment(), seeded);
  EXPECT_TRUE(v.diagnostics().empty());
}

TEST(DockRoundTrip, ALayoutMissingADeclaredPanelSeedsAgainSilently) {
  View v;
  RemotePatchQueue first;
  v.rebuild(&first, [](View& w) { w.document_view("ws", declare); });
  Document doc;
  doc.set_html(v.to_html_document());
  Document::DockLayout layout = doc.dock_layout();
  layout.floats.pop_back();  // the inspector is gone from the live arrangement
  // A tracer on the Tools panel, which is still in the layout. If the incomplete layout were
  // applied in part, this offset would replace the declared 16 and show up as a patch.
  layout.floats[0].x = 99;
  v.set_dock_layout_provider([&] { return layout; });
  RemotePatchQueue again;
  v.rebuild(&again, [](View& w) { w.document_view("ws", declare); });
  // One missing declared panel discards the whole layout, including the edit to Tools, and the
  // view falls back to the declared placement.
  EXPECT_EQ(again.size(), 0u);  // the seed, unchanged
  EXPECT_TRUE(v.diagnostics().empty());
}

}  // namespace

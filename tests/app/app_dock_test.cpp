// A View's docking workspace in an App, its four dock providers wired to the App's document as
// the demo and the Python workspace wire them, driven through App::dispatch and App::rebuild_view
// without a window: pane content keeps its elements across the first and later rebuilds, each
// gesture's arrangement survives a rebuild without a diagnostic (floating panels docked again
// included), and a tab dropped on a top-row pane's tab bar joins that pane.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "css_rect.hpp"
#include "dock_arrangement.hpp"
#include "framework/app/shell/app_impl.hpp"
#include "framework/document/model/blocks.hpp"
#include "quorvex/app.hpp"

namespace quorvex {
namespace {

using test::centre;
using test::css_rect;
using test::describe;
using test::pointer;

constexpr int kWidth = 1000, kHeight = 700;

// The tab panels of every declared panel, the document's first.
std::vector<std::string> const kBodies = {"__document__-body", "files-body",   "outline-body",
                                          "props-body",        "console-body", "inspector-body"};

void wire_dock_providers(View& v, Document& doc) {
  v.set_dock_layout_provider([&doc] { return doc.dock_layout(); });
  v.set_dock_placement_provider([&doc](std::string_view panel) { return doc.dock_override(panel); });
  v.set_dock_size_provider([&doc](std::string_view panel) {
    for (auto const& [id, px] : doc.dock_pane_sizes())
      if (id == panel) return int(px);
    return 0;
  });
  v.set_dock_active_tab_provider([&doc](std::string_view pane) { return doc.dock_active_tab(pane); });
}

// The workspace fills the window from its top-left corner: Files (with an Outline tab) on the
// left, Properties on the right, Console along the bottom, a floating Inspector over the document.
void declare(View& w) {
  w.document([](View& d) { d.paragraph("doc", {}, "doc-text"); });
  DockHandle files = w.dockpanel(
      "Files", DockLocation::docked(Dock::Left, 220), [](View& p) { p.paragraph("files", {}, "files-text"); }, {},
      "files");
  w.dockpanel(
      "Outline", DockLocation::tab().in(files), [](View& p) { p.paragraph("outline", {}, "outline-text"); }, {},
      "outline");
  w.dockpanel(
      "Properties", DockLocation::docked(Dock::Right, 240),
      [](View& p) { p.input("Name", "Wave", "text", "prop-name"); }, {}, "props");
  w.dockpanel(
      "Console", DockLocation::docked(Dock::Bottom, 140), [](View& p) { p.paragraph("> started", {}, "console-line"); },
      {}, "console");
  w.dockpanel(
      "Inspector", DockLocation::floating(DockCorner::TopRight, {280, 60}, {240, 140}),
      [](View& p) {
        p.paragraph("Selected: main.cpp", {}, "inspect-selected");
        p.paragraph("Amplitude 0.60", {}, "inspect-wave");
      },
      {}, "inspector");
}

// The App and what the tests do with it. Not movable: the view builder holds its address.
struct DockApp {
  App app;

  DockApp() {
    app.set_view([this](View& v) {
      wire_dock_providers(v, app.document());
      v.document_view("ws", declare);
    });
    lay_out();
  }
  DockApp(DockApp const&) = delete;
  DockApp& operator=(DockApp const&) = delete;

  Document& doc() { return app.document(); }
  void lay_out() { doc().layout(kWidth, kHeight); }
  void rebuild() {
    app.rebuild_view();
    lay_out();
  }
  std::string arrangement() { return describe(doc().dock_layout()); }
  Rect rect(std::string_view selector) { return css_rect(doc(), selector); }
  Rect named(std::string_view name) { return doc().find_element_rect(name); }
  Rect tab(std::string_view panel) { return rect("[data-plx-target='#" + std::string(panel) + "-body']"); }

  void click(Point p) {
    app.dispatch(pointer(EventType::MouseDown, p));
    app.dispatch(pointer(EventType::MouseUp, p));
  }
  // Pressed, moved in eight steps (past the drag threshold) and released.
  void drag(Point from, Point to) {
    app.dispatch(pointer(EventType::MouseMove, from));
    app.dispatch(pointer(EventType::MouseDown, from));
    for (int i = 1; i <= 8; ++i)
      app.dispatch(pointer(EventType::MouseMove, {from.x + (to.x - from.x) * i / 8, from.y + (to.y - from.y) * i / 8}));
    app.dispatch(pointer(EventType::MouseUp, to));
    lay_out();
  }

  std::map<std::string, DomHandle> body_handles() {
    std::map<std::string, DomHandle> out;
    for (std::string const& id : kBodies) out[id] = doc().weak_handle_for_id(id);
    return out;
  }
  // The ids whose handles no longer reach their element.
  std::vector<std::string> lost(std::map<std::string, DomHandle> const& handles) {
    std::vector<std::string> out;
    for (auto const& [id, handle] : handles)
      if (!doc().weak_handle_valid(handle)) out.push_back(id);
    return out;
  }
  dom::Element const* focused_element() {
    return detail::element_for_block(doc().impl(), doc().impl().input.focused_block);
  }
  // Each pane and tab of the live document exactly once, every panel's tab among them.
  void expect_each_pane_and_tab_once() {
    std::map<std::string, int> const counts = test::pane_and_tab_counts(doc());
    for (auto const& [name, count] : counts) EXPECT_EQ(count, 1) << name;
    for (std::string const& body : kBodies) EXPECT_EQ(counts.count("tab #" + body), 1u) << body;
  }
  std::set<std::string> const& diagnostics() { return app.impl().reported_diagnostics; }
};

TEST(AppDock, PaneContentKeepsItsElementsAcrossRebuildsAfterATabClick) {
  DockApp d;
  std::map<std::string, DomHandle> const handles = d.body_handles();
  ASSERT_TRUE(d.lost(handles).empty());
  std::string const seeded = d.arrangement();
  // The first rebuild replays the live layout the declarations made: the focused field in the
  // Properties panel stays the focused element.
  d.click(centre(d.rect("input")));
  dom::Element const* const field = d.focused_element();
  ASSERT_NE(field, nullptr);
  d.rebuild();
  EXPECT_EQ(d.focused_element(), field);
  EXPECT_EQ(d.lost(handles), std::vector<std::string>{});

  d.click(centre(d.tab("outline")));
  EXPECT_TRUE(d.app.impl().rebuild_requested) << "a switched tab asks for a rebuild";
  d.rebuild();
  EXPECT_EQ(d.lost(handles), std::vector<std::string>{});
  EXPECT_GT(d.named("outline-text").w, 0) << "the switched tab's content is built";
  EXPECT_NE(d.arrangement(), seeded);

  d.click(centre(d.tab("files")));
  d.rebuild();
  d.rebuild();
  EXPECT_EQ(d.lost(handles), std::vector<std::string>{});
  EXPECT_EQ(d.arrangement(), seeded);
  EXPECT_EQ(d.diagnostics(), std::set<std::string>{});
}

struct Gesture {
  char const* name;
  std::function<void(DockApp&)> run;
  char const* shows;  // in the arrangement after the gesture
  bool structural;    // the gesture rearranged the DOM (its first rebuild builds afresh)
};

TEST(AppDock, EachGestureThenARebuildKeepsTheArrangementWithoutADiagnostic) {
  Gesture const gestures[] = {
      {"tear-off onto the document",
       [](DockApp& d) {
         d.drag(centre(d.tab("console")), {350, 400});
       },
       ")[panels:console*,]", true},
      {"docked beside a pane",
       [](DockApp& d) {
         Rect const props = d.named("pane-props");
         d.drag(centre(d.tab("console")), {props.x + 10, props.y + props.h / 2});
       },
       "[panels:console*,]{0 0 119px}[panels:props*,]{0 0 120px}", true},
      {"a tab on a top-row pane's tab bar",
       [](DockApp& d) {
         d.drag(centre(d.tab("console")), {150, 15});
       },
       "[panels:files,outline,console*,]", true},
      {"a splitter drag",
       [](DockApp& d) {
         Point const at = centre(d.named("split-h+files+__document__-1"));
         d.drag(at, {at.x + 40, at.y});
       },
       "[panels:files*,outline,]{0 0 260px}", false},
      {"a floating resize",
       [](DockApp& d) {
         Rect const f = d.named("float-inspector");
         d.drag({f.x + f.w - 3, f.y + f.h - 3}, {f.x + f.w + 27, f.y + f.h + 17});
       },
       ",270x160", false},
      {"the floating Inspector by its title onto the right window edge",
       [](DockApp& d) {
         d.drag(centre(d.tab("inspector")), {kWidth - 3, kHeight / 2});
       },
       "[panels:inspector*,]", true},
      {"the floating Inspector onto a pane's tab bar",
       [](DockApp& d) {
         Rect const bar = d.tab("props");
         d.drag(centre(d.tab("inspector")), {bar.x + bar.w + 20, bar.y + bar.h / 2});
       },
       "[panels:props,inspector*,]", true},
      {"the floating Inspector beside a pane",
       [](DockApp& d) {
         Rect const files = d.named("pane-files");
         d.drag(centre(d.tab("inspector")), {files.x + files.w - 8, files.y + files.h / 2});
       },
       "[panels:files*,outline,]{0 0 110px}[panels:inspector*,]{0 0 109px}", true},
  };
  for (Gesture const& g : gestures) {
    SCOPED_TRACE(g.name);
    DockApp d;
    uint64_t const generation = d.doc().impl().dock.structure_generation;
    g.run(d);
    std::string const after = d.arrangement();
    EXPECT_NE(after.find(g.shows), std::string::npos) << after;
    EXPECT_EQ(d.doc().impl().dock.structure_generation != generation, g.structural);
    d.expect_each_pane_and_tab_once();
    std::map<std::string, DomHandle> const handles = d.body_handles();

    d.rebuild();
    EXPECT_EQ(d.arrangement(), after);
    d.expect_each_pane_and_tab_once();
    if (!g.structural) EXPECT_EQ(d.lost(handles), std::vector<std::string>{});
    // From here on a rebuild changes nothing in the panes.
    std::map<std::string, DomHandle> const rebuilt = d.body_handles();
    d.rebuild();
    EXPECT_EQ(d.arrangement(), after);
    EXPECT_EQ(d.lost(rebuilt), std::vector<std::string>{});
    EXPECT_EQ(d.diagnostics(), std::set<std::string>{});
  }
}

}  // namespace
}  // namespace quorvex

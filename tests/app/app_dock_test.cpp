// A View's docking workspace in an App, its four dock providers wired to the App's document as
// the demo and the Python workspace wire them, driven through App::dispatch and App::rebuild_view
// without a window: pane content keeps its elements across the first and later rebuilds, each
// gesture's arrangement survives a rebuild without a diagnostic (floating panels docked again
// included), a tab dropped on a top-row pane's tab bar joins that pane, and what a drag paints
// at the pointer stays under it through a rebuild that renumbers the blocks.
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
#include "framework/render/display_list.hpp"
#include "quorvex/app.hpp"

namespace quorvex {
namespace {

using test::centre;
using test::css_rect;
using test::describe;
using test::pointer;
using test::wire_dock_providers;

constexpr int kWidth = 1000, kHeight = 700;

// The tab panels of every declared panel, the document's first.
std::vector<std::string> const kBodies = {"__document__-body", "files-body",   "outline-body",
                                          "props-body",        "console-body", "inspector-body"};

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

  explicit DockApp(View::Builder const& workspace = declare) {
    app.set_view([this, workspace](View& v) {
      wire_dock_providers(v, app.document());
      v.document_view("ws", workspace);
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

  // What a frame does before it paints: the rebuild a dispatch asked for, then layout.
  void frame() {
    if (app.impl().rebuild_requested) app.rebuild_view();
    lay_out();
  }
  // Where the paint draws `text` last (the topmost label of that text); zeros when it draws none.
  Rect painted_label(std::string_view text) {
    detail::DisplayListBuilder recorder;
    doc().draw(recorder, {0, 0, kWidth, kHeight});
    detail::DisplayList const& list = recorder.list();
    Rect at;
    for (size_t i = 0; i < list.ops.size(); ++i)
      if (list.op_text(list.ops[i]) == text) detail::replay_op_bounds(list, i, at);
    return at;
  }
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
    if (!g.structural) {
      EXPECT_EQ(d.lost(handles), std::vector<std::string>{});
    }
    // From here on a rebuild changes nothing in the panes.
    std::map<std::string, DomHandle> const rebuilt = d.body_handles();
    d.rebuild();
    EXPECT_EQ(d.arrangement(), after);
    EXPECT_EQ(d.lost(rebuilt), std::vector<std::string>{});
    EXPECT_EQ(d.diagnostics(), std::set<std::string>{});
  }
}

// Files (five rows) and Log (one row) tabbed in one pane beside a textarea, a Console of
// `console_rows` rows and a floating Inspector: selecting Log, or a new console row, changes how
// many blocks the page has, so the rebuild that follows numbers them anew.
View::Builder tabbed_workspace(int const& console_rows) {
  return [&console_rows](View& w) {
    w.document([](View& d) { d.textarea("Notes", "notes", 6, "notes"); });
    DockHandle files = w.dockpanel(
        "Files", DockLocation::docked(Dock::Left, 220),
        [](View& p) {
          for (int i = 0; i < 5; ++i) p.paragraph("file " + std::to_string(i), {}, "file-" + std::to_string(i));
        },
        {}, "files");
    w.dockpanel("Log", DockLocation::tab().in(files), [](View& p) { p.paragraph("log", {}, "log-text"); }, {}, "log");
    w.dockpanel(
        "Console", DockLocation::docked(Dock::Bottom, 140),
        [&console_rows](View& p) {
          for (int i = 0; i < console_rows; ++i) p.paragraph("> line", {}, "console-" + std::to_string(i));
        },
        {}, "console");
    w.dockpanel(
        "Inspector", DockLocation::floating(DockCorner::TopRight, {280, 60}, {240, 140}),
        [](View& p) { p.paragraph("Selected", {}, "inspect-selected"); }, {}, "inspector");
  };
}

// Eight moves dispatched in one frame, the first one past the drag threshold, then two frames:
// the label of what is dragged (the tab's ghost, the floating panel's title) is painted inside
// the box the last move puts it in, from the frame right after the moves on. A switched tab
// (the press selects Log) and a rebuild the application asks for meanwhile (a console row
// arrives) both renumber the blocks before the frame paints.
TEST(AppDock, WhatADragPaintsFollowsTheLastOfSeveralMovesInOneFrame) {
  // The ghost's style places its corner this far right of and below the pointer.
  constexpr Point kGhostOffset{10, 8};
  struct Case {
    char const* name;
    std::function<Point(DockApp&)> press;  // where the drag starts
    Point step;                            // each move's step from the last
    bool console_row;                      // a console row arrives after the moves
    char const* label;                     // the dragged thing's label
    // The box the dragged thing's label must lie in, given the press and the last move.
    std::function<Rect(DockApp&, Point, Point)> box;
  };
  auto ghost_box = [&](DockApp& d, Point, Point last) {
    Rect const ghost = d.rect("#__dockghost");  // its laid-out size; the offset moves it
    return Rect{last.x + kGhostOffset.x, last.y + kGhostOffset.y, ghost.w, ghost.h};
  };
  auto tab_centre = [](char const* panel) { return [panel](DockApp& d) { return centre(d.tab(panel)); }; };
  Rect panel_at_press;  // the floating panel's box when the drag starts
  auto title_bar = [&](DockApp& d) {
    panel_at_press = d.named("float-inspector");
    Rect const bar = d.rect(".plx-dockpane__titlebar");
    return Point{bar.x + bar.w - 8, bar.y + bar.h / 2};  // right of the title's own tab
  };
  auto moved_panel = [&](DockApp&, Point from, Point last) {
    return Rect{panel_at_press.x + last.x - from.x, panel_at_press.y + last.y - from.y, panel_at_press.w,
                panel_at_press.h};
  };
  Case const cases[] = {
      {"the selected Files tab", tab_centre("files"), {40, 25}, false, "Files", ghost_box},
      {"the Log tab the press selects", tab_centre("log"), {40, 25}, false, "Log", ghost_box},
      {"the Files tab while a console row arrives", tab_centre("files"), {40, 25}, true, "Files", ghost_box},
      {"the floating Inspector by its title bar", title_bar, {-35, 30}, false, "Inspector", moved_panel},
      {"the floating Inspector while a console row arrives", title_bar, {-35, 30}, true, "Inspector", moved_panel},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    int console_rows = 1;
    DockApp d(tabbed_workspace(console_rows));
    Point const from = c.press(d);
    d.app.dispatch(pointer(EventType::MouseMove, from));
    d.app.dispatch(pointer(EventType::MouseDown, from));
    Point last = from;
    for (int i = 0; i < 8; ++i) {
      last = {last.x + c.step.x, last.y + c.step.y};
      d.app.dispatch(pointer(EventType::MouseMove, last));
    }
    if (c.console_row) {
      ++console_rows;
      d.app.invalidate();
    }
    for (int frame = 1; frame <= 2; ++frame) {
      SCOPED_TRACE("frame " + std::to_string(frame));
      d.frame();
      Rect const box = c.box(d, from, last);
      Rect const label = d.painted_label(c.label);
      ASSERT_GT(box.w, 0);
      EXPECT_TRUE(label.x >= box.x && label.y >= box.y && label.x + label.w <= box.x + box.w &&
                  label.y + label.h <= box.y + box.h)
          << "label painted at " << label.x << "," << label.y << " " << label.w << "x" << label.h << ", box "
          << box.x << "," << box.y << " " << box.w << "x" << box.h;
    }
    d.app.dispatch(pointer(EventType::MouseUp, last));
  }
}

}  // namespace
}  // namespace quorvex

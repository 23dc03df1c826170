// The docking workspace as the View emits it: golden markup of small workspaces, placement
// resolution, declaration misuse, the replay decision and the faults the emission guards.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "quorvex/view.hpp"

namespace {

using quorvex::Dock;
using quorvex::DockCorner;
using quorvex::DockHandle;
using quorvex::DockLocation;
using quorvex::Document;
using quorvex::RemotePatchQueue;
using quorvex::View;
using quorvex::ViewTheme;

// Binary mode keeps line ends as stored, so the comparison is byte for byte. A file that cannot be
// opened reads as empty text and makes the golden check fail.
std::string read_file(std::string const& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Compares with tests/data/view/dock/<name>.html; QUORVEX_UPDATE_GOLDENS rewrites the file.
void expect_golden(std::string const& name, std::string const& actual) {
  std::string const path = std::string(QUORVEX_TEST_DATA) + "/view/dock/" + name + ".html";
  // Only the presence of the variable is tested, so even an empty value triggers a rewrite.
  if (std::getenv("QUORVEX_UPDATE_GOLDENS")) {
    // The file ends in a newline that the markup lacks; the comparison below adds the same one,
    // and the two must stay in step.
    std::ofstream(path, std::ios::binary) << actual << "\n";
    // Returns without comparing, so an updating run passes whatever the markup is, and the new
    // files have to be read by a person.
    return;
  }
  EXPECT_EQ(actual + "\n", read_file(path)) << name;
}

// Gives every panel a text under one fixed name, so the golden files vary only with the layout and
// the text.
void text_content(View& v, std::string_view text) { v.text(text, "__content"); }

// Makes the workspace "ws" the whole content of a rebuild and returns the markup. It can be called
// again on the same View to test what a second pass does.
std::string build(View& v, View::Builder const& workspace) {
  RemotePatchQueue queue;
  v.rebuild(&queue, [&](View& view) { view.document_view("ws", workspace); });
  return v.to_html_fragment();
}

// Moves on by one character after each hit, so overlapping matches count as well: "aa" occurs
// twice in "aaa".
size_t count(std::string const& text, std::string_view what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// ---- golden markup ----

TEST(DockGolden, DocumentOnly) {
  View v;
  expect_golden("document_only", build(v, [](View& w) { w.document([](View& d) { text_content(d, "doc"); }); }));
  EXPECT_TRUE(v.diagnostics().empty());
}

// Panels wrap what was placed before them, so the later B ends up outermost: B beside a split that
// holds A and the document.
TEST(DockGolden, TwoPanelsDockedLeft) {
  View v;
  std::string const html = build(v, [](View& w) {
    w.document([](View& d) { text_content(d, "doc"); });
    w.dockpanel("A", DockLocation::docked(Dock::Left), [](View& p) { text_content(p, "a"); }, {}, "a");
    w.dockpanel("B", DockLocation::docked(Dock::Left), [](View& p) { text_content(p, "b"); }, {}, "b");
  });
  expect_golden("left_left", html);
  // An inner split is keyed by its direction and its children, as a replayed one is.
  EXPECT_NE(html.find("data-qvx-name=\"dock-h+a+__document__\""), std::string::npos);
  EXPECT_EQ(html.find("dock-h+b+"), std::string::npos);  // the outer split is the root
  // Neither panel gives a size, so each gets the 280px default of a left dock.
  EXPECT_EQ(count(html, "flex:0 0 280px"), 2u);
}

TEST(DockGolden, RightThenBottomInsideIt) {
  View v;
  std::string const html = build(v, [](View& w) {
    w.document([](View& d) { text_content(d, "doc"); });
    // The handle is kept so that Y can be docked inside X; without in() it would be placed against
    // the document.
    DockHandle x = w.dockpanel("X", DockLocation::docked(Dock::Right), [](View& p) { text_content(p, "x"); }, {}, "x");
    w.dockpanel("Y", DockLocation::docked(Dock::Bottom).in(x), [](View& p) { text_content(p, "y"); }, {}, "y");
  });
  expect_golden("right_bottom_in", html);
  // The vertical wrapper carries X's seed size; neither X nor Y has a basis of its own.
  EXPECT_NE(html.find("data-qvx-name=\"dock-v+x+y\" class=\"plx-dock plx-dock--v\" "
                      "style=\"display:flex;flex-direction:column;flex:0 0 280px;min-width:0;min-height:0\""),
            std::string::npos)
      << html;
  // Exactly one basis in the whole markup: it has moved from X to the wrapper, and Y's bottom dock
  // adds none.
  EXPECT_EQ(count(html, "flex:0 0 "), 1u);
}

TEST(DockGolden, ActiveTabFromTheProvider) {
  View v;
  // An empty answer means no stored choice. Only the document's pane gets one, and "log" is the id
  // of the panel that joins it as a tab.
  v.set_dock_active_tab_provider([](std::string_view pane) { return pane == "__document__" ? "log" : ""; });
  int built_doc = 0;
  std::string const html = build(v, [&](View& w) {
    w.document([&](View& d) {
      // Counts runs of the document's builder. While another tab is active the builder must not
      // run at all, and the body is emitted empty and hidden.
      ++built_doc;
      text_content(d, "doc");
    });
    // A tab() without in() joins the document's pane.
    w.dockpanel("Log", DockLocation::tab(), [](View& p) { text_content(p, "log"); }, "list", "log");
  });
  expect_golden("tab_active", html);
  EXPECT_EQ(built_doc, 0);
  EXPECT_NE(html.find("id=\"__document__-body\" data-plx-tabpanel "
                      "style=\"position:absolute;inset:0;overflow:hidden;pointer-events:none\" hidden></div>"),
            std::string::npos)
      << html;
}

TEST(DockGolden, FloatingAtTheBottomRight) {
  View v;
  std::string const html = build(v, [](View& w) {
    w.document([](View& d) { text_content(d, "doc"); });
    w.dockpanel("Tools", DockLocation::floating(DockCorner::BottomRight, {16, 16}, {0, 0}),
                [](View& p) { text_content(p, "tools"); }, {}, "tools");
  });
  expect_golden("floating_bottom_right", html);
  // The offsets count from the anchored corner, so 16,16 become right and bottom. The zero size
  // stands for the default 320 by 240.
  EXPECT_NE(html.find("right:16px;bottom:16px;width:320px;height:240px"), std::string::npos);
  // A panel anchored to the right and bottom must not carry a left/top position too.
  EXPECT_EQ(html.find("data-qvx-dock-x"), std::string::npos);
  EXPECT_EQ(html.find("data-qvx-dock-y"), std::string::npos);
}

TEST(DockGolden, ShelvedFloatingPanel) {
  View v;
  int toolbar_runs = 0;
  std::string const html = build(v, [&](View& w) {
    w.document([](View& d) { text_content(d, "doc"); });
    // The handle lets Notes join this floating pane as a second tab, so the pane has one panel
    // with an icon and one without.
    DockHandle f = w.dockpanel("Inspector", DockLocation::floating(DockCorner::TopLeft, {8, 12}, {200, 100}),
                               [](View& p) { text_content(p, "inspector"); }, "gear", "insp");
    w.dockpanel("Notes", DockLocation::tab().in(f), [](View& p) { text_content(p, "notes"); }, {}, "notes")
        .toolbar([&](View& t) {
          ++toolbar_runs;
          t.button("Clear", false, "clear");
        });
  });
  expect_golden("floating_shelved", html);
  EXPECT_EQ(toolbar_runs, 1);  // an unselected tab's toolbar is built, hidden
  EXPECT_NE(html.find("plx-dockpane plx-dockpane--multi-tab plx-dockpane--shelved"), std::string::npos);
}

TEST(DockGolden, StaticPanelPerPersonality) {
  for (auto [theme, name] : {std::pair{ViewTheme::Pellax, "static_pellax"}, std::pair{ViewTheme::Bootstrap, "static_bootstrap"},
                             std::pair{ViewTheme::Plain, "static_plain"}}) {
    View v(theme);
    RemotePatchQueue queue;
    v.rebuild(&queue, [](View& w) {
      // The returned scope has to be held in a variable: it keeps the panel's body open, so the
      // text on the next line lands inside it.
      auto body = w.dock_panel("Files", "files-panel", "extra", "files");
      w.text("content", "__c");
    });
    expect_golden(name, v.to_html_fragment());
  }
}

// ---- placement ----

TEST(DockPlacement, ResolvesDeclarationsAndOverrides) {
  using quorvex::detail::resolve_dock_placement;
  // Each row has the provider's answer and the placement expected from it. The declared side is
  // the same for all rows: parent "__document__", side 2, floating, size 50, top right, offset
  // 10,20 and extent 300 by 200.
  struct Case {
    char const* name;
    Document::DockPlacement answer;
    // False leaves the provider empty, which must give the declared placement unchanged.
    bool wired;
    std::string parent;
    int side;
    bool floating, from_override;
    std::optional<int> px;
    bool has_corner;
    int x, y, w, h;
  };
  // Its present flag stays false while other fields are filled in; the whole answer must be
  // ignored, and not just the fields left at their defaults.
  Document::DockPlacement cleared;
  cleared.floating = true;
  cleared.parent = "x";
  cleared.size = 90;
  // A floating override replaces the offset with 5,6 and drops the declared corner. Zeros in the
  // extent keep the declared number: width 0 stays 300, height 70 is taken. Side and parent remain
  // as declared.
  Document::DockPlacement float_w0{true, true, "", 0, 0, 5, 6, 0, 70};
  // An empty parent means the document. Size 0 keeps the declared 50, which then does not count as
  // coming from the override.
  Document::DockPlacement docked_empty{true, false, "", 1, 0, 0, 0, 0, 0};
  // All three parts are taken over: parent "p", side 3 and size 120, now marked as the override's
  // own. The floating numbers pass through untouched.
  Document::DockPlacement docked_sized{true, false, "p", 3, 120, 0, 0, 0, 0};
  Case const cases[] = {
      {"no provider", {}, false, "__document__", 2, true, false, 50, true, 10, 20, 300, 200},
      {"present clear", cleared, true, "__document__", 2, true, false, 50, true, 10, 20, 300, 200},
      {"floating w 0", float_w0, true, "__document__", 2, true, false, 50, false, 5, 6, 300, 70},
      {"docked empty parent", docked_empty, true, "__document__", 1, false, false, 50, true, 10, 20, 300, 200},
      {"docked size 0 keeps px", docked_empty, true, "__document__", 1, false, false, 50, true, 10, 20, 300, 200},
      {"docked size 120", docked_sized, true, "p", 3, false, true, 120, true, 10, 20, 300, 200},
  };
  for (Case const& c : cases) {
    View::DockPlacementProvider provider;
    if (c.wired) provider = [a = c.answer](std::string_view) { return a; };
    auto const r = resolve_dock_placement("id", "__document__", 2, 1, 50, DockCorner::TopRight,
                                          std::pair{10, 20}, std::pair{300, 200}, provider);
    EXPECT_EQ(r.parent, c.parent) << c.name;
    EXPECT_EQ(r.side, c.side) << c.name;
    EXPECT_EQ(r.floating, c.floating) << c.name;
    EXPECT_EQ(r.size_from_override, c.from_override) << c.name;
    EXPECT_EQ(r.px, c.px) << c.name;
    EXPECT_EQ(r.corner.has_value(), c.has_corner) << c.name;
    // Compares four numbers in one check. The extra parentheses are needed, because the
    // preprocessor would otherwise split the macro's arguments at the commas inside the braces.
    EXPECT_EQ((std::array{r.x, r.y, r.w, r.h}), (std::array{c.x, c.y, c.w, c.h})) << c.name;
  }
}

TEST(DockPlacement, SeedSizesAndSlugs) {
  View v;
  View::DockRecorder recorder;
  RemotePatchQueue queue;
  v.rebuild(&queue, [&](View& w) {
    w.document_view("ws", [&](View& d) {
      // A size of 0 passed to docked() asks for the default of the side, here 280.
      d.dockpanel("Right Default", DockLocation::docked(Dock::Right, 0), {});
      // In contrast, sized(0) asks for no size at all, and the node must come out without one.
      d.dockpanel("Right None", DockLocation::docked(Dock::Right, 0).sized(0), {});
      d.dockpanel("Top", DockLocation::docked(Dock::Top), {});
      d.dockpanel("Project Files!", DockLocation::docked(Dock::Left, 90), {});
      // Copied out from inside the builder, because the View's recorder is in place only while
      // document_view runs.
      recorder.specs = d.dock_recorder()->specs;
    });
  });
  ASSERT_EQ(recorder.specs.size(), 4u);
  // With no id given, one is made from the title: lower case, with a dash for the space. "Project
  // Files!" becomes "project-files", so closing punctuation leaves no trailing dash.
  EXPECT_EQ(recorder.specs[0].id, "right-default");
  EXPECT_EQ(recorder.specs[3].id, "project-files");
  struct Case {
    char const* id;
    std::optional<int32_t> size;
  } const cases[] = {{"right-default", 280}, {"right-none", std::nullopt}, {"top", 160}, {"project-files", 90}};
  for (Case const& c : cases) {
    // Resolves each panel as the root of its own tree from the copied declarations, after the
    // build is over.
    View::DockNode const node = v.resolve_dock(recorder, c.id, false);
    EXPECT_EQ(node.size, c.size) << c.id;
  }
  // Directly on the document each panel keeps its own size (Top: 160).
  std::string const html = v.to_html_fragment();
  EXPECT_NE(html.find("flex:0 0 160px"), std::string::npos);
  EXPECT_NE(html.find("flex:0 0 90px"), std::string::npos);
}

TEST(DockPlacement, SavedSizeWinsOverTheDeclaredOneAndTheOverrideOverBoth) {
  View v;
  // Answers 333 for both panels, and 0, meaning nothing saved, for other ids.
  v.set_dock_size_provider([](std::string_view id) { return id == "a" || id == "b" ? 333 : 0; });
  v.set_dock_placement_provider([](std::string_view id) {
    Document::DockPlacement p;
    // Only B is overridden, to the left side with 77. A therefore shows the saved 333 over its
    // declared 50, and B shows 77 over both its saved and its declared size.
    if (id == "b") p = {true, false, "", int32_t(Dock::Left), 77};
    return p;
  });
  std::string const html = build(v, [](View& w) {
    w.dockpanel("A", DockLocation::docked(Dock::Left, 50), {}, {}, "a");
    w.dockpanel("B", DockLocation::docked(Dock::Right, 50), {}, {}, "b");
  });
  EXPECT_NE(html.find("flex:0 0 333px"), std::string::npos);
  EXPECT_NE(html.find("flex:0 0 77px"), std::string::npos);
  // The declared 50 must be gone for both panels.
  EXPECT_EQ(html.find("flex:0 0 50px"), std::string::npos);
}

// ---- misuse ----

TEST(DockMisuse, DeclarationsOutsideAWorkspaceAreOneDiagnosticEach) {
  struct Case {
    char const* line;
    std::function<bool(View&)> call;  // the truth of the handle the call returns
    bool truthy;
  } const cases[] = {
      {"View::dockpanel() called outside document_view",
       [](View& v) { return bool(v.dockpanel("A", DockLocation::tab(), {})); }, false},
      {"View::document() called outside document_view", [](View& v) { return bool(v.document({})); }, false},
      // toolbar() hands its own (live) handle back and changes nothing.
      {"DockHandle::toolbar() called outside document_view",
       [](View& v) {
         // Built by hand on a live View, so the handle is true and the refusal can only come from
         // the missing workspace.
         DockHandle h{"a", quorvex::detail::WeakViewRef(&v)};
         return bool(h.toolbar([](View&) {}));
       },
       true},
  };
  for (Case const& c : cases) {
    View v;
    RemotePatchQueue queue;
    // Starts as the opposite of the expected answer, so a builder that never ran fails the check.
    bool truthy = !c.truthy;
    v.rebuild(&queue, [&](View& w) { truthy = c.call(w); });
    EXPECT_EQ(truthy, c.truthy) << c.line;
    // A refused declaration leaves no widgets behind, only its diagnostic.
    EXPECT_TRUE(v.root().children.empty()) << c.line;
    ASSERT_EQ(v.diagnostics().size(), 1u) << c.line;
    EXPECT_EQ(v.diagnostics()[0], c.line);
  }
}

TEST(DockMisuse, HandlesAreTrueWhileTheirViewLives) {
  // Declared outside the block so that they outlive the View they point to.
  DockHandle doc, panel;
  {
    View v;
    RemotePatchQueue queue;
    v.rebuild(&queue, [&](View& w) {
      w.document_view("ws", [&](View& d) {
        doc = d.document({});
        panel = d.dockpanel("P", DockLocation::tab(), {});
        // A toolbar may be attached after further panels have been declared; the handle finds its
        // panel by id, here that of the document.
        doc.toolbar([](View& t) { t.text("doc tools", "__t"); });
      });
    });
    // The pass is over by now: handles depend on the View's life and not on the workspace being
    // open.
    EXPECT_TRUE(doc);
    EXPECT_TRUE(panel);
    EXPECT_NE(v.to_html_fragment().find("data-plx-tabtoolbar=\"#__document__-body\""), std::string::npos);
    EXPECT_TRUE(v.diagnostics().empty());
  }
  EXPECT_FALSE(doc);
  EXPECT_FALSE(panel);
}

// ---- faults ----

TEST(DockFaults, CyclesInParentsAreSkippedWithADiagnostic) {
  struct Case {
    char const* name;
    std::function<void(View&)> declare;
    // The panel the diagnostic must quote. Null marks the cases that make no claim about
    // diagnostics.
    char const* skipped;
  } const cases[] = {
      {"duplicate id docked in itself",
       [](View& w) {
         // Both declarations share the id "a", and the second one is docked in that id, so it is
         // its own parent.
         DockHandle a = w.dockpanel("A", DockLocation::docked(Dock::Left), {}, {}, "a");
         w.dockpanel("A again", DockLocation::docked(Dock::Right).in(a), {}, {}, "a");
       },
       "'a'"},
      {"override naming the panel itself",
       [](View& w) {
         w.set_dock_placement_provider([](std::string_view id) {
           Document::DockPlacement p;
           // Makes B its own parent. Nothing that hangs on the document leads to B any more, so
           // the walk never meets it.
           if (id == "b") p = {true, false, "b", 0, 0};
           return p;
         });
         w.dockpanel("A", DockLocation::docked(Dock::Left), {}, {}, "a");
         w.dockpanel("B", DockLocation::docked(Dock::Left), {}, {}, "b");
       },
       nullptr},
      {"two panels in each other, one reachable",
       [](View& w) {
         w.set_dock_placement_provider([](std::string_view id) {
           Document::DockPlacement p;
           // Moves A into B while B is declared inside A. The loop is cut off from the document,
           // and C, docked in B, goes with it.
           if (id == "a") p = {true, false, "b", 0, 0};
           return p;
         });
         w.dockpanel("A", DockLocation::docked(Dock::Left), {}, {}, "a");
         DockLocation in_a = DockLocation::docked(Dock::Left);
         in_a.parent = "a";
         w.dockpanel("B", in_a, {}, {}, "b");
         // A handle without a View is enough here, as in() is only given the name of the parent.
         w.dockpanel("C", DockLocation::docked(Dock::Left).in(DockHandle{"b", {}}), {}, {}, "c");
       },
       nullptr},
  };
  for (Case const& c : cases) {
    View v;
    RemotePatchQueue queue;
    v.rebuild(&queue, [&](View& w) { w.document_view("ws", [&](View& d) { c.declare(d); }); });
    if (c.skipped) {
      ASSERT_EQ(v.diagnostics().size(), 1u) << c.name;
      EXPECT_NE(v.diagnostics()[0].find(c.skipped), std::string::npos) << v.diagnostics()[0];
    }
    // Unreachable cycles (b in b; a and b in each other) are simply not placed.
    std::string const html = v.to_html_fragment();
    // Whatever happens to the faulty panels, the document's pane has to be emitted.
    EXPECT_NE(html.find("pane-__document__"), std::string::npos) << c.name;
  }
}

// Starts the walk inside the loop, which a build from the document would not reach, so the guard
// itself must stop it.
TEST(DockFaults, ResolvingACycleDirectlyTerminates) {
  View v;
  View::DockRecorder recorder;
  View::DockRecorder::Spec a;
  a.id = "a";
  a.parent = "b";
  View::DockRecorder::Spec b;
  b.id = "b";
  b.parent = "a";
  // The recorder is filled by hand, because only the ids and parents matter for this walk.
  recorder.specs = {a, b};
  View::DockNode const node = v.resolve_dock(recorder, "a", false);
  EXPECT_TRUE(node.split);  // b wraps a once; a inside b is the repeat
  ASSERT_EQ(v.diagnostics().size(), 1u);
  EXPECT_NE(v.diagnostics()[0].find("'a'"), std::string::npos);
}

TEST(DockFaults, DeepChainsAreCutWithADiagnostic) {
  View v;
  View::DockRecorder recorder;
  for (int i = 0; i < 200; ++i) {
    View::DockRecorder::Spec s;
    s.id = "p" + std::to_string(i);
    // Every panel is docked in the one before it, so the chain from the document is 200 levels
    // deep without being a cycle.
    s.parent = i == 0 ? "__document__" : "p" + std::to_string(i - 1);
    recorder.specs.push_back(s);
  }
  View::DockNode const node = v.resolve_dock(recorder, "__document__", true);
  // One line for the whole cut, not one for each level that was left out.
  ASSERT_EQ(v.diagnostics().size(), 1u);
  EXPECT_NE(v.diagnostics()[0].find("deeper than"), std::string::npos);
}

// Throws at different stages: while panels are declared, inside two providers, and in the
// document's content. After each one the open-node stack, the recorder and the pass must be as if
// the workspace had ended normally.
TEST(DockFaults, ThrowingBuildersRestoreTheRecorderAndTheOpenStack) {
  struct Case {
    char const* name;
    std::function<void(View&)> setup;
    bool throw_in_declarations;
  } const cases[] = {
      {"declaration builder", [](View&) {}, true},
      {"layout provider", [](View& v) { v.set_dock_layout_provider([]() -> Document::DockLayout { throw std::runtime_error("x"); }); }, false},
      {"placement provider",
       [](View& v) {
         v.set_dock_placement_provider([](std::string_view) -> Document::DockPlacement { throw std::runtime_error("x"); });
       },
       false},
      {"content builder", [](View&) {}, false},
  };
  for (Case const& c : cases) {
    View v;
    c.setup(v);
    RemotePatchQueue queue;
    size_t depth_at_throw = 0;
    // A non-null start value that is never dereferenced; with null the final check would pass even
    // if the assignment below were skipped.
    View::DockRecorder* recorder_after = reinterpret_cast<View::DockRecorder*>(1);
    // Uses begin() and end() in place of rebuild(), so the exception can be caught and the state
    // examined in the middle of the pass.
    v.begin(&queue);
    {
      // Keeps one container open around the workspace, so the depth to return to is that of a
      // workspace nested in other content.
      auto outer = v.container({}, "outer");
      size_t const entry = v.open_nodes().size();
      try {
        v.document_view("ws", [&](View& w) {
          w.container({}, "left-open").text("x");
          if (c.throw_in_declarations) throw std::runtime_error("declarations");
          w.document([&](View& d) {
            d.container({}, "open-in-content");
            if (std::string(c.name) == "content builder") throw std::runtime_error("content");
          });
          w.dockpanel("P", DockLocation::docked(Dock::Left), {}, {}, "p");
        });
        // Without this a case that throws nothing would go through unnoticed.
        ADD_FAILURE() << c.name << ": nothing thrown";
      } catch (std::runtime_error const&) {
      }
      // Read while outer is still open; once its scope ends the depth would no longer match entry.
      depth_at_throw = v.open_nodes().size();
      recorder_after = v.dock_recorder();
      EXPECT_EQ(depth_at_throw, entry) << c.name;
    }
    v.end();
    EXPECT_EQ(recorder_after, nullptr) << c.name;
    EXPECT_FALSE(v.in_pass()) << c.name;
  }
}

TEST(DockFaults, CornersAndSidesOutsideTheirEnumerationsIndexNothing) {
  View v;
  v.set_dock_placement_provider([](std::string_view id) {
    Document::DockPlacement p;
    // Replaces one stray side by another: declared as -5, the panel ends up with 99, so both
    // numbers pass through the placement code.
    if (id == "odd") p = {true, false, "", 99, 0};
    return p;
  });
  std::string const html = build(v, [](View& w) {
    // Corner 7 lies outside the enumeration, so a table indexed by it would be read out of bounds.
    DockLocation odd_corner = DockLocation::floating(DockCorner(7), {3, 4}, {0, 0});
    w.dockpanel("Float", odd_corner, {}, {}, "fl");
    w.dockpanel("Odd", DockLocation::docked(Dock(-5)), {}, {}, "odd");
  });
  // The stray corner anchors top-left; the stray side gets no default size and is written as is.
  EXPECT_NE(html.find("left:3px;top:4px;width:320px;height:240px"), std::string::npos);
  EXPECT_NE(html.find("data-qvx-dock-side=\"99\""), std::string::npos);
  EXPECT_EQ(html.find("flex:0 0 "), std::string::npos);
}

// Each provider replaces itself while it runs and then reads what it captured: the View calls
// them through copies, so the captures outlive the replacement (the sanitizer build sees it
// otherwise).
TEST(DockFaults, ProvidersThatReplaceThemselvesKeepRunning) {
  View v;
  std::string const tag(64, 'x');  // long enough to live on the heap
  std::vector<std::string> seen;
  // The captured tag is read after the replacement, so a View that ran the stored function
  // directly would be reading freed memory.
  v.set_dock_layout_provider([&v, &seen, tag] {
    v.set_dock_layout_provider([] { return Document::DockLayout(); });
    seen.push_back("layout " + tag.substr(0, 1));
    return Document::DockLayout();
  });
  v.set_dock_placement_provider([&v, &seen, tag](std::string_view id) {
    v.set_dock_placement_provider([](std::string_view) { return Document::DockPlacement(); });
    seen.push_back("place " + std::string(id) + tag.substr(0, 1));
    return Document::DockPlacement();
  });
  v.set_dock_size_provider([&v, &seen, tag](std::string_view id) {
    v.set_dock_size_provider([](std::string_view) { return 0; });
    seen.push_back("size " + std::string(id) + tag.substr(0, 1));
    return 0;
  });
  v.set_dock_active_tab_provider([&v, &seen, tag](std::string_view id) {
    v.set_dock_active_tab_provider([](std::string_view) { return std::string(); });
    seen.push_back("tab " + std::string(id) + tag.substr(0, 1));
    return std::string();
  });
  // One docked and one floating panel, so that both kinds of placement put their questions to the
  // providers.
  auto const declare = [](View& w) {
    w.dockpanel("A", DockLocation::docked(Dock::Left), {}, {}, "a");
    w.dockpanel("F", DockLocation::floating(DockCorner::TopLeft, {1, 2}, {30, 40}), {}, {}, "f");
  };
  std::string const first = build(v, declare);
  // Each ran exactly once; the replacements answered every later question.
  ASSERT_EQ(seen.size(), 4u);
  // The layout provider is asked first, since its answer decides whether the declared placements
  // are needed.
  EXPECT_EQ(seen[0], "layout x");
  EXPECT_EQ(count(first, "plx-dockpane"), count(build(v, declare), "plx-dockpane"));
  // Still four after the second build, so none of the original providers was called again.
  EXPECT_EQ(seen.size(), 4u);
}

// ---- replay decision ----

Document::DockLayout layout_with(std::vector<std::string> root_tabs, std::vector<std::string> float_tabs = {}) {
  Document::DockLayout layout;
  layout.present = true;
  layout.root.kind = "documents";
  layout.root.tabs = std::move(root_tabs);
  // Without floating tabs no float is added, as an empty one would be a case of its own.
  if (!float_tabs.empty()) {
    Document::DockLayout::Float f;
    // Distances 12 and 8 from the right and bottom edges. The test's panel is declared top left at
    // 1,2, so "right:12px;bottom:8px" in the markup can only come from the replayed layout.
    f.x = 12;
    f.y = 8;
    f.right = f.bottom = true;
    f.node.tabs = std::move(float_tabs);
    layout.floats.push_back(std::move(f));
  }
  return layout;
}

TEST(DockReplay, TheLiveLayoutIsUsedOnlyWhenItHoldsEveryDeclaredPanel) {
  struct Case {
    char const* name;
    Document::DockLayout layout;
    // Whether the live layout is used. It needs the document and every declared panel; an
    // undeclared extra does not disqualify it but is reported.
    bool replayed;
    size_t diagnostics;
  } const cases[] = {
      {"missing a declared panel", layout_with({"__document__"}), false, 0},
      {"all there, floating moved", layout_with({"__document__"}, {"tools"}), true, 0},
      {"an undeclared panel", layout_with({"__document__", "ghost"}, {"tools"}), true, 1},
      {"no document", layout_with({"ghost"}, {"tools"}), false, 1},
  };
  for (Case const& c : cases) {
    View v;
    v.set_dock_layout_provider([&] { return c.layout; });
    std::string const html = build(v, [](View& w) {
      w.dockpanel("Tools", DockLocation::floating(DockCorner::TopLeft, {1, 2}, {100, 100}), {}, {}, "tools");
    });
    // In the first row "tools" is missing, so the declared position is used and the marker is
    // absent. In the last row the document is missing, which also rejects the layout, though
    // "ghost" is still reported.
    EXPECT_EQ(html.find("right:12px;bottom:8px") != std::string::npos, c.replayed) << c.name << html;
    ASSERT_EQ(v.diagnostics().size(), c.diagnostics) << c.name;
    if (c.diagnostics) {
      EXPECT_EQ(v.diagnostics()[0],
                "dock layout contains panel 'ghost' that was never declared via dockpanel(); its placement cannot "
                "survive a rebuild. Declare it (e.g. DockLocation::floating()/tab().in(...)) instead of emitting raw "
                "dockpane markup.");
    }
    // The undeclared panel is left out of the markup even when the rest of the layout is replayed.
    EXPECT_EQ(html.find("ghost"), std::string::npos) << c.name;
  }
}

TEST(DockReplay, NodesKeepDeclaredPanelsOnly) {
  View v;
  View::DockRecorder recorder;
  View::DockRecorder::Spec a, b;
  a.id = "a";
  a.title = "A";
  b.id = "b";
  b.title = "B";
  recorder.specs = {a, b};
  Document::DockLayout::Node split;
  split.split = true;
  Document::DockLayout::Node pane;
  // "ghost" has no declaration and drops out, so "b" becomes the pane's primary panel and only "a"
  // is left among its tabs.
  pane.tabs = {"ghost", "b", "a"};
  // The active panel is also the primary one, and the resulting node stores that as an empty
  // active.
  pane.active = "b";
  pane.side = 1;
  pane.parent = "__document__";
  Document::DockLayout::Node empty_pane;
  empty_pane.tabs = {"ghost"};
  Document::DockLayout::Node doc;
  // The document's id appears twice. The first makes the pane the centre; the second finds no
  // declaration to point to and is dropped.
  doc.tabs = {"__document__", "__document__"};
  Document::DockLayout::Node empty_split;
  empty_split.split = true;
  // A split whose only child disappears must disappear too, or an empty wrapper would reach the
  // markup.
  empty_split.children.push_back(empty_pane);
  split.children = {pane, empty_pane, doc, empty_split};
  View::DockNode const node = v.dock_node_from_layout(split, recorder);
  // Of four children two remain: the pane without any declared tab and the emptied split are gone.
  // The id is then built from the direction and the surviving children, "h+b+__document__".
  ASSERT_EQ(node.children.size(), 2u);
  EXPECT_EQ(node.id, "h+b+__document__");
  EXPECT_EQ(node.children[0].id, "b");  // an undeclared first tab makes the next one primary
  EXPECT_EQ(node.children[0].active, "");
  ASSERT_EQ(node.children[0].tabs.size(), 1u);
  EXPECT_EQ(node.children[0].tabs[0]->id, "a");
  EXPECT_EQ(node.children[0].side, 1);
  EXPECT_TRUE(node.children[1].center);
  EXPECT_TRUE(node.children[1].tabs.empty());  // a further document has no spec
}

TEST(DockReplay, DeeplyNestedLayoutsAreCutNotRecursedInto) {
  Document::DockLayout::Node root;
  Document::DockLayout::Node* at = &root;
  // Far deeper than a call stack could follow, so one recursive step anywhere in copying,
  // converting or destroying would crash the test.
  for (int i = 0; i < 100000; ++i) {
    at->split = true;
    at->children.emplace_back();
    // The pointer stays good because each vector gets exactly one element and is never grown
    // again.
    at = &at->children.back();
  }
  at->tabs = {"__document__"};
  Document::DockLayout::Node copy = root;  // copying and destroying never recurse
  View v;
  View::DockRecorder recorder;
  View::DockNode const node = v.dock_node_from_layout(copy, recorder);
  // The document sits below the cut, so nothing usable is left and the splits above it collapse
  // into an empty node.
  EXPECT_TRUE(node.children.empty());
  ASSERT_EQ(v.diagnostics().size(), 1u);
}

}  // namespace

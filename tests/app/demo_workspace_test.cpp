// The demo's docking workspace in an App, installed by the demo's own code: it builds and renders
// without diagnostics, a tab dragged onto the window's edge with App::dispatch docks there, a
// rebuild keeps that arrangement (and a switched tab), and Reset Workspace brings back the seed.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app_harness.hpp"
#include "css_rect.hpp"
#include "dock_arrangement.hpp"
#include "framework/document/docking/dock_queries.hpp"
#include "workspace.hpp"

namespace quorvex {
namespace {

using namespace test;

constexpr int kWidth = 1100, kHeight = 760;

// Where a panel's tab button is, laid out.
Rect tab_rect(App& app, std::string_view panel) {
  return css_rect(app.document(), "[data-plx-target='#" + std::string(panel) + "-body']");
}

void click(App& app, Rect r) {
  ASSERT_GT(r.w, 0);
  app.dispatch(pointer(EventType::MouseDown, centre(r)));
  app.dispatch(pointer(EventType::MouseUp, centre(r)));
}

std::string text_of(App& app, std::string_view id) {
  dom::Element const* e = detail::find_dom_element_by_id(app.document().impl(), id);
  return e ? e->text_content() : std::string("<none>");
}

std::string console_text(App& app) { return text_of(app, "console-body"); }

// A hidden App of the demo's window size (the workspace is installed into it where it stays:
// its callbacks keep the App's address).
App demo_sized_app() {
  App::Config config = app_test_config();
  config.width = kWidth;
  config.height = kHeight;
  return hidden_app(config);
}

TEST(DemoWorkspace, ATabDroppedOnTheWindowEdgeStaysThereAcrossRebuildsUntilReset) {
  App app = demo_sized_app();
  demo::Workspace ws;
  demo::install(app, ws);

  std::string seed, dropped, rebuilt, after_reset;
  Rect console_before{}, console_dropped{}, console_rebuilt{};
  bool press_handled = false;
  AppScript script;
  script.lead_frames = 2;  // laid out by the first rendered frame
  script.quiet_frames = 2;
  script.steps = {
      [&](App& a) {
        seed = describe(a.document().dock_layout());
        console_before = a.document().find_element_rect("pane-console");
        // Files and Outline share a pane: select Outline.
        Point const outline = centre(tab_rect(a, "outline"));
        a.dispatch(pointer(EventType::MouseDown, outline));
        a.dispatch(pointer(EventType::MouseUp, outline));
      },
      [&](App& a) {
        // Drag the Console tab past the 6 px threshold and onto the right edge band.
        Rect const tab = tab_rect(a, "console");
        ASSERT_GT(tab.w, 0);
        Point const from = centre(tab), to{kWidth - 3, kHeight / 2};
        press_handled = a.dispatch(pointer(EventType::MouseDown, from));
        for (int i = 1; i <= 8; ++i)
          a.dispatch(pointer(EventType::MouseMove,
                             {from.x + (to.x - from.x) * i / 8, from.y + (to.y - from.y) * i / 8}));
        a.dispatch(pointer(EventType::MouseUp, to));
      },
      {},
      [&](App& a) {
        dropped = describe(a.document().dock_layout());
        console_dropped = a.document().find_element_rect("pane-console");
        ws.log("rebuilt");  // visible only once the rebuild below has run
        a.rebuild_view();
      },
      {},
      [&](App& a) {
        rebuilt = describe(a.document().dock_layout());
        // Each pane and tab once: the replay patched the dropped arrangement, it did not add to it.
        std::map<std::string, int> const counts = pane_and_tab_counts(a.document());
        EXPECT_EQ(counts.size(), 12u);  // five panes (one floating) and seven tabs
        for (auto const& [name, count] : counts) EXPECT_EQ(count, 1) << name;
        console_rebuilt = a.document().find_element_rect("pane-console");
        EXPECT_NE(console_text(a).find("> rebuilt"), std::string::npos) << console_text(a);
        ws.reset_arrangement();  // File > Reset Workspace
      },
      {},
      [&](App& a) { after_reset = describe(a.document().dock_layout()); },
  };
  ASSERT_EQ(run_app_script(app, script).exit_code, 0);

  EXPECT_TRUE(press_handled);
  EXPECT_NE(seed.find("[panels:files*,outline,]"), std::string::npos) << seed;
  EXPECT_NE(seed.find("[panels:console*,]"), std::string::npos) << seed;
  // Docked along the bottom at first, on the right edge after the drop, from top to bottom.
  EXPECT_GT(console_before.w, kWidth / 2);
  EXPECT_LT(console_before.h, kHeight / 3);
  EXPECT_NE(dropped, seed);
  EXPECT_NE(dropped.find("[panels:files,outline*,]"), std::string::npos) << dropped;
  EXPECT_EQ(console_dropped.x + console_dropped.w, kWidth) << dropped;
  EXPECT_LT(console_dropped.w, kWidth / 2);
  EXPECT_GT(console_dropped.h, kHeight / 2);
  // The rebuild replays the arrangement: the same tree, the same tab, the same place.
  EXPECT_EQ(rebuilt, dropped);
  EXPECT_EQ(console_rebuilt, console_dropped);
  EXPECT_EQ(after_reset, seed);
  // Every rebuild hands its diagnostics to the App, which reports each once.
  EXPECT_EQ(app.impl().reported_diagnostics, std::set<std::string>{});
}

// The panels and the gallery in the document take the pointer: a file picked in the virtual list
// reaches the Inspector and the status bar, a gallery checkbox its state, the gallery's theme
// switch the whole page, the Wave tab builds its painted canvas and a menu item its action.
TEST(DemoWorkspace, PanelsAndTheGalleryDocumentAnswerThePointer) {
  App app = demo_sized_app();
  demo::Workspace ws;
  demo::install(app, ws);
  ASSERT_TRUE(ws.gallery.enabled);
  ASSERT_FALSE(ws.gallery.light);
  std::string inspector, status_before, status_after, theme;
  Rect wave_before{}, wave_after{};
  AppScript script;
  script.lead_frames = 2;
  script.quiet_frames = 2;
  script.steps = {
      [&](App& a) {
        status_before = text_of(a, "files-body");
        click(a, css_rect(a.document(), "[data-qvx-name=enabled] .plx-check"));
        click(a, css_rect(a.document(), ".qvx-virtual-list__row"));  // README.md, the first file
      },
      {},
      [&](App& a) {
        inspector = text_of(a, "inspector-body");
        status_after = css_rect(a.document(), "[data-plx-target='#wave-body']").w > 0 ? "tab shown" : "no tab";
        wave_before = a.document().find_element_rect("[data-qvx-paint=demo-wave]");
        click(a, css_rect(a.document(), "[data-plx-target='#wave-body']"));
      },
      {},
      [&](App& a) {
        wave_after = a.document().find_element_rect("[data-qvx-paint=demo-wave]");
        // Back to the gallery, and its theme switch.
        click(a, css_rect(a.document(), "[data-plx-target='#__document__-body']"));
      },
      {},
      [&](App& a) { click(a, css_rect(a.document(), "[data-qvx-name=theme] .plx-btn:last-child")); },
      {},
      [&](App& a) {
        theme = std::string(a.document().impl().model.dom->body()->get_attribute("data-plx-dark"));
        click(a, a.document().find_element_rect("ws-help"));  // opens the Help menu
      },
      {},
      [&](App& a) { click(a, a.document().find_element_rect("ws-help-about")); },
      {},
  };
  ASSERT_EQ(run_app_script(app, script).exit_code, 0);

  EXPECT_FALSE(ws.gallery.enabled);
  EXPECT_EQ(ws.selected, "README.md");
  EXPECT_NE(inspector.find("Selected: README.md"), std::string::npos) << inspector;
  EXPECT_NE(console_text(app).find("> opened README.md"), std::string::npos) << console_text(app);
  EXPECT_EQ(status_after, "tab shown");
  EXPECT_EQ(wave_before.w, 0) << "a hidden tab's content is not built";
  EXPECT_GT(wave_after.w, 0);
  EXPECT_GT(wave_after.h, 100);
  EXPECT_TRUE(ws.gallery.light);
  EXPECT_EQ(theme, "lighter");
  EXPECT_NE(console_text(app).find("> Quorvex docking workspace demo"), std::string::npos) << console_text(app);
  // Every rebuild hands its diagnostics to the App, which reports each once.
  EXPECT_EQ(app.impl().reported_diagnostics, std::set<std::string>{});
}

// The text of the laid-out element with the widget name.
std::string named_text(App& app, std::string_view name) {
  auto const list = css::parse_selector_list("[data-qvx-name=" + std::string(name) + "]");
  detail::DocumentImpl const& doc = app.document().impl();
  for (int32_t i = 0; list && size_t(i) < doc.model.blocks.size(); ++i) {
    dom::Element const* element = detail::element_for_block(doc, i);
    if (element && css::match_specificity(list->list, *element) >= 0) return element->text_content();
  }
  return "<none>";
}

// The mean of a frame's colour channels: about 30 for the dark theme, above 180 for the light one.
double mean_brightness(Capture const& shot) {
  double sum = 0;
  for (size_t i = 0; i + 3 < shot.rgba.size(); i += 4) sum += shot.rgba[i] + shot.rgba[i + 1] + shot.rgba[i + 2];
  return shot.rgba.empty() ? -1 : sum / (3.0 * double(shot.rgba.size() / 4));
}

// The theme switched dark, light and dark again, in the workspace (View > Light theme, then Dark
// theme) and in the gallery shown alone (its Theme buttons): the last frame is as dark as the
// first, and its status bar says so. A builder that set the "dark" selector only for the light
// theme left the page light.
TEST(DemoWorkspace, TheThemeSwitchedToLightAndBackPaintsDarkAgain) {
  struct Host {
    char const* name;
    char const* status;  // the status bar item that names the theme
    void (*install)(App& app, demo::Workspace& ws);
    void (*to_light)(App& app);
    void (*to_dark)(App& app);
    bool menu;  // the switch opens a menu, whose theme item is clicked on the next frame
  };
  auto gallery_alone = [](App& app, demo::Workspace& ws) {
    ws.gallery.request_rebuild = [&app] { app.invalidate(); };
    app.set_custom_paint("gallery-canvas", demo::paint_meter);
    app.set_view([&ws](View& view) { gallery::build(view, ws.gallery); });
  };
  auto open_view_menu = [](App& app) { click(app, app.document().find_element_rect("ws-view")); };
  Host const hosts[] = {
      {"the workspace's View menu", "ws-status-theme", demo::install, open_view_menu, open_view_menu, true},
      {"the gallery's Theme buttons", "status-theme", gallery_alone,
       [](App& app) { click(app, css_rect(app.document(), "[data-qvx-name=theme] .plx-btn:last-child")); },
       [](App& app) { click(app, css_rect(app.document(), "[data-qvx-name=theme] .plx-btn:first-child")); }, false},
  };
  for (Host const& host : hosts) {
    SCOPED_TRACE(host.name);
    App app = demo_sized_app();
    demo::Workspace ws;
    host.install(app, ws);
    Capture first, light, again;
    std::string status_light, status_again;
    auto capture_into = [](Capture& shot) {
      return [&shot](App& a) {
        a.capture_next_frame([&shot](Size size, std::vector<uint8_t> const& rgba) { shot = {size, rgba}; });
      };
    };
    auto choose_item = [&host](App& a) {
      if (host.menu) click(a, a.document().find_element_rect("ws-view-theme"));
    };
    AppScript script;
    script.lead_frames = 2;
    script.quiet_frames = 2;
    script.steps = {
        capture_into(first),
        [&](App& a) { host.to_light(a); },
        choose_item,
        {},
        [&](App& a) {
          status_light = named_text(a, host.status);
          capture_into(light)(a);
        },
        [&](App& a) { host.to_dark(a); },
        choose_item,
        {},
        [&](App& a) {
          status_again = named_text(a, host.status);
          capture_into(again)(a);
        },
    };
    ASSERT_EQ(run_app_script(app, script).exit_code, 0);
    EXPECT_EQ(status_light, "Light theme");
    EXPECT_EQ(status_again, "Dark theme");
    double const before = mean_brightness(first), lit = mean_brightness(light), after = mean_brightness(again);
    EXPECT_LT(before, 80);
    EXPECT_GT(lit, 150);
    EXPECT_NEAR(after, before, 2.0) << "light " << lit;
    EXPECT_FALSE(ws.gallery.light);
  }
}

}  // namespace
}  // namespace quorvex

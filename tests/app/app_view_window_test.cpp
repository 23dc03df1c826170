// A view-built App in a window: a click from the window reaches a failing callback and the loop
// goes on; an invalidation rebuilds the view on the next rendered frame; a widget changed
// outside a build renders three frames; the framework's controls answer window input; a dock tab
// switched from the window builds its content.
#include <SDL.h>

#include <source_location>
#include <stdexcept>
#include <string>
#include <vector>

#include "app_harness.hpp"
#include "css_rect.hpp"

namespace quorvex {
namespace {

using namespace test;
using namespace window::test;

TEST(AppViewWindow, ClicksRebuildsAndWidgetChangesInTheLoop) {
  App app = hidden_app();
  int builds = 0, clicks = 0;
  app.set_view([&](View& v) {
    ++builds;
    WidgetNode& ok = v.open_node(WidgetKind::Button, "button", "", "ok", std::source_location::current(), false);
    v.set_text(ok, "OK");
    v.set_click_handler(ok, [&] {
      ++clicks;
      throw std::runtime_error("clicked");
    });
  });
  ASSERT_EQ(builds, 1);
  int builds_before_invalidate = 0;
  uint64_t frames_at_change = 0;
  AppScript script;
  script.lead_frames = 2;  // laid out by the first rendered frame
  script.quiet_frames = 6;
  script.steps = {
      [](App& a) {
        Rect const r = a.document().find_element_rect("ok");
        ASSERT_GT(r.w, 0);
        push_button(true, SDL_BUTTON_LEFT, r.x + r.w / 2, r.y + r.h / 2);
        push_button(false, SDL_BUTTON_LEFT, r.x + r.w / 2, r.y + r.h / 2);
      },
      [&](App& a) {
        builds_before_invalidate = builds;
        a.invalidate();  // the rebuild runs later in this same frame
      },
      [&](App& a) {
        frames_at_change = a.frame_telemetry().frame;
        a.impl().view->find_widget("ok").text("Changed");
      },
  };
  AppRun run;
  std::string const err = capture_stderr([&] { run = run_app_script(app, script); });
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(clicks, 1);
  EXPECT_NE(err.find("Quorvex click callback failed: clicked\n"), std::string::npos) << err;
  EXPECT_EQ(builds_before_invalidate, 1);
  EXPECT_EQ(builds, 2);
  EXPECT_GE(run.rendered_total.back(), frames_at_change + 3);
}

TEST(AppViewWindow, HoverStylesFollowThePointer) {
  App app = hidden_app();
  app.load_html(
      "<style>body{margin:0;background:rgb(0,0,0)}div{height:100px;background:rgb(0,0,255)}"
      "div:hover{background:rgb(255,0,0)}</style><body><div></div></body>");
  Capture over, away;
  auto capture_into = [](Capture& shot) {
    return [&shot](App& a) {
      a.capture_next_frame([&shot](Size size, std::vector<uint8_t> const& rgba) { shot = {size, rgba}; });
    };
  };
  AppScript script;
  script.lead_frames = 2;
  script.quiet_frames = 4;
  script.steps = {[](App&) { push_motion(50, 50); },
                  capture_into(over),
                  [](App&) { push_motion(50, 200); },
                  {},
                  capture_into(away)};
  ASSERT_EQ(run_app_script(app, script).exit_code, 0);
  ASSERT_FALSE(over.rgba.empty());
  ASSERT_FALSE(away.rgba.empty());
  EXPECT_TRUE(color_near(over.at(50, 50), Color{255, 0, 0, 255}, 1));
  EXPECT_TRUE(color_near(away.at(50, 50), Color{0, 0, 255, 255}, 1));
}

TEST(AppViewWindow, ASliderDraggedAndACheckboxClickedInTheWindowReachTheirHandlers) {
  App app = hidden_app();
  std::vector<std::string> calls;
  app.set_view([&](View& v) {
    v.slider("Volume", 5, 0, 10, "volume")
        .on_change([&](std::string_view value) { calls.push_back("volume " + std::string(value)); })
        .on_commit([&](std::string_view value) { calls.push_back("commit " + std::string(value)); });
    v.checkbox("Enabled", false, "enabled").on_change([&](std::string_view value) {
      calls.push_back("enabled " + std::string(value));
    });
  });
  AppScript script;
  script.lead_frames = 2;  // laid out by the first rendered frame
  script.quiet_frames = 4;
  script.steps = {
      [](App& a) {
        Rect const r = test::css_rect(a.document(), "[data-plx-slider]");
        ASSERT_GT(r.w, 0);
        push_button(true, SDL_BUTTON_LEFT, r.x, r.y + r.h / 2);
        push_motion(r.x + r.w / 2, r.y + r.h / 2);
        push_button(false, SDL_BUTTON_LEFT, r.x + r.w / 2, r.y + r.h / 2);
      },
      [](App& a) {
        Rect const r = test::css_rect(a.document(), "[data-qvx-name=enabled] .plx-check");
        ASSERT_GT(r.w, 0);
        push_button(true, SDL_BUTTON_LEFT, r.x + r.w / 2, r.y + r.h / 2);
        push_button(false, SDL_BUTTON_LEFT, r.x + r.w / 2, r.y + r.h / 2);
      },
  };
  ASSERT_EQ(run_app_script(app, script).exit_code, 0);
  // The pointer stopped in the middle of the slider's box, give or take the rounding of its half.
  ASSERT_EQ(calls.size(), 5u);
  EXPECT_EQ(calls[0], "volume 0");
  std::string const middle = calls[1].substr(std::string("volume ").size());
  EXPECT_NEAR(std::stod(middle), 5.0, 0.05);
  EXPECT_EQ(calls[2], "volume " + middle);
  EXPECT_EQ(calls[3], "commit " + middle);
  EXPECT_EQ(calls[4], "enabled true");
  Rect const fill = test::css_rect(app.document(), ".plx-slider__fill");
  Rect const track = test::css_rect(app.document(), ".plx-slider__track");
  EXPECT_NEAR(fill.w, track.w / 2, 1) << "the fill follows the value";
}

// A switched dock tab asks for a rebuild: with the active-tab provider wired to the document, the
// newly selected tab's content, never built while it was hidden, appears after the next frame.
TEST(AppViewWindow, ClickingAnUnbuiltDockTabBuildsItsContentOnTheNextFrame) {
  App app = hidden_app();
  int builds = 0, log_builds = 0;
  Document* doc = &app.document();
  app.set_view([&, doc](View& v) {
    ++builds;
    v.set_dock_active_tab_provider([doc](std::string_view pane) { return doc->dock_active_tab(pane); });
    v.document_view("ws", [&](View& w) {
      w.document([](View& d) { d.text("doc", "__content"); });
      w.dockpanel("Log", DockLocation::tab(), [&](View& p) {
        ++log_builds;
        p.text("log lines", "__content");
      }, {}, "log");
    });
  });
  ASSERT_EQ(log_builds, 0);
  std::string log_before, log_after;
  bool dispatched = false;
  auto log_text = [](App& a) {
    dom::Element const* body = detail::find_dom_element_by_id(a.document().impl(), "log-body");
    return body ? body->text_content() : std::string("<none>");
  };
  AppScript script;
  script.lead_frames = 2;  // laid out by the first rendered frame
  script.quiet_frames = 3;
  script.steps = {
      [&](App& a) {
        Rect const r = test::css_rect(a.document(), "[data-plx-target='#log-body']");
        ASSERT_GT(r.w, 0);
        log_before = log_text(a);
        Event e;
        e.type = EventType::MouseDown;
        e.pos = {r.x + r.w / 2, r.y + r.h / 2};
        dispatched = a.dispatch(e);
        e.type = EventType::MouseUp;
        a.dispatch(e);
      },
      {},  // the rebuild runs after this frame's callbacks
      [&](App& a) { log_after = log_text(a); },
  };
  ASSERT_EQ(run_app_script(app, script).exit_code, 0);
  EXPECT_TRUE(dispatched);
  EXPECT_EQ(log_before, "");
  EXPECT_EQ(log_builds, 1);
  EXPECT_EQ(builds, 2);
  EXPECT_EQ(log_after, "log lines");
  EXPECT_EQ(app.document().dock_active_tab("__document__"), "log");
}

}  // namespace
}  // namespace quorvex

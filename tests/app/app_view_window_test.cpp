// A view-built App in a window: a click from the window reaches a failing callback and the loop
// goes on; an invalidation rebuilds the view on the next rendered frame; a widget changed
// outside a build renders three frames; the framework's controls answer window input; a dock tab
// switched from the window builds its content; a dragged tab's ghost is painted under the last
// of several moves made in one frame.
#include <SDL.h>

#include <source_location>
#include <stdexcept>
#include <string>
#include <vector>

#include "app_harness.hpp"
#include "css_rect.hpp"
#include "dock_arrangement.hpp"
#include "framework/render/renderer_impl.hpp"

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

// Pixels that differ by more than `tolerance` in a channel; every pixel when the sizes differ.
size_t differing_pixels(Capture const& a, Capture const& b, int tolerance) {
  if (a.size.w != b.size.w || a.size.h != b.size.h || a.rgba.size() != b.rgba.size()) return SIZE_MAX;
  size_t n = 0;
  for (int y = 0; y < a.size.h; ++y)
    for (int x = 0; x < a.size.w; ++x) n += color_near(a.at(x, y), b.at(x, y), tolerance) ? 0 : 1;
  return n;
}

// The frames of one tab drag in the window: `moved` right after eight moves that leave the
// threshold behind, `moved_full` the same scene drawn again from scratch; then another eight
// moves in one frame (`burst`) and that scene drawn again from scratch (`burst_full`).
struct GhostShots {
  Capture moved, moved_full, burst, burst_full;
  std::string selected;  // the pane's selected tab when the moves were dispatched
};

// The press selects Log in place of Files (five rows against one: the rebuild it asks for
// renumbers the blocks); `one_frame` puts the press and the first moves in one frame, else the
// moves follow in the next frame, after that rebuild.
GhostShots drag_log_tab(bool one_frame) {
  App::Config config = app_test_config();
  config.width = 480;
  config.height = 320;
  App app = hidden_app(config);
  app.set_view([&app](View& v) {
    wire_dock_providers(v, app.document());
    v.document_view("ws", [](View& w) {
      w.document([](View& d) { d.textarea("Notes", "notes", 4, "notes"); });
      DockHandle files = w.dockpanel(
          "Files", DockLocation::docked(Dock::Left, 160),
          [](View& p) {
            for (int i = 0; i < 5; ++i) p.paragraph("file " + std::to_string(i), {}, "file-" + std::to_string(i));
          },
          {}, "files");
      w.dockpanel("Log", DockLocation::tab().in(files), [](View& p) { p.paragraph("log", {}, "log-text"); }, {}, "log");
    });
  });
  GhostShots shots;
  Point pointer_at;
  auto press = [&](App& a) {
    Rect const tab = css_rect(a.document(), "[data-plx-target='#log-body']");
    ASSERT_GT(tab.w, 0);
    pointer_at = centre(tab);
    a.dispatch(pointer(EventType::MouseMove, pointer_at));
    a.dispatch(pointer(EventType::MouseDown, pointer_at));
  };
  auto moves = [&](App& a, Point step) {
    for (int i = 0; i < 8; ++i) {
      pointer_at = {pointer_at.x + step.x, pointer_at.y + step.y};
      a.dispatch(pointer(EventType::MouseMove, pointer_at));
    }
  };
  auto capture = [](App& a, Capture& shot) {
    a.capture_next_frame([&shot](Size size, std::vector<uint8_t> const& rgba) { shot = {size, rgba}; });
  };
  // The next frame rasterises the whole layer, whatever the damage says.
  auto redraw_whole = [&](App& a, Capture& shot) {
    a.impl().renderer.impl().layer_valid = false;
    a.impl().paint_requested = true;
    capture(a, shot);
  };
  AppScript script;
  script.lead_frames = 2;  // laid out by the first rendered frame
  script.quiet_frames = 2;
  if (!one_frame) script.steps.push_back(press);
  script.steps.push_back([&](App& a) {
    if (one_frame) press(a);
    moves(a, {20, 15});
    shots.selected = a.document().dock_active_tab("files");
    capture(a, shots.moved);
  });
  script.steps.push_back([&](App& a) { redraw_whole(a, shots.moved_full); });
  script.steps.push_back([&](App& a) {
    moves(a, {-12, 9});
    capture(a, shots.burst);
  });
  script.steps.push_back([&](App& a) { redraw_whole(a, shots.burst_full); });
  script.steps.push_back([&](App& a) { a.dispatch(pointer(EventType::MouseUp, pointer_at)); });
  EXPECT_EQ(run_app_script(app, script).exit_code, 0);
  return shots;
}

// With the press and the moves in one frame, that frame rebuilds the view for the selected tab
// after the ghost was made and before it paints; the ghost must still be painted under the last
// move, in that frame and the next, not where the drag passed its threshold. The moves spread
// over two frames are the reference: there the ghost is made after the rebuild. Each scene drawn
// again from scratch must match what the damage repainted.
TEST(AppViewWindow, ATabGhostIsPaintedUnderTheLastOfSeveralMovesInOneFrame) {
  GhostShots const spread = drag_log_tab(false);
  GhostShots const burst = drag_log_tab(true);
  ASSERT_GT(spread.moved.size.w, 0);
  ASSERT_GT(burst.moved.size.w, 0);
  EXPECT_EQ(burst.selected, "log");
  EXPECT_EQ(spread.selected, "log");
  ASSERT_EQ(differing_pixels(spread.moved, spread.moved_full, 2), 0u);
  EXPECT_EQ(differing_pixels(burst.moved, spread.moved, 2), 0u) << "the frame of the moves";
  EXPECT_EQ(differing_pixels(burst.moved_full, spread.moved, 2), 0u) << "the frame after it";
  EXPECT_EQ(differing_pixels(burst.burst, burst.burst_full, 2), 0u) << "a later burst of moves";
  EXPECT_EQ(differing_pixels(spread.burst, spread.burst_full, 2), 0u) << "a later burst of moves";
  EXPECT_EQ(differing_pixels(burst.burst, spread.burst, 2), 0u) << "a later burst of moves";
}

// ---- images that arrive after the first load ----------------------------------------------------

// How the red picture (tests/data/images, 40 x 30) reaches a page that was first shown without
// it, or with the green one (24 x 36) in its place.
enum class Arrival { ViewHtml, ViewElement, ViewHtmlSource, ViewElementSource, WidgetSource, SecondPage };
// What lays the changed page out before the frame draws it: the pointer resting in the window
// (as over a list of files whose entry was just clicked), or the App's handle asking where an
// element is.
enum class LaidOutBy { RestingPointer, HandleQuery };

constexpr char const* kRed = "red_40x30.png";
constexpr char const* kGreen = "green_24x36.png";

void build_picture(View& v, Arrival arrival, bool later) {
  std::string const img = std::string("<img src='") + (later ? kRed : kGreen) + "'>";
  switch (arrival) {
    case Arrival::ViewHtml:
      if (later)
        v.html(img, "pic");
      else
        v.paragraph("No picture", "", "none");
      break;
    case Arrival::ViewElement:
      if (later)
        v.element_ref("img", "", "pic").attr("src", kRed);
      else
        v.paragraph("No picture", "", "none");
      break;
    case Arrival::ViewHtmlSource: v.html(img, "pic"); break;
    case Arrival::ViewElementSource: v.element_ref("img", "", "pic").attr("src", later ? kRed : kGreen); break;
    case Arrival::WidgetSource: v.element_ref("img", "", "pic").attr("src", kGreen); break;
    case Arrival::SecondPage: break;
  }
}

std::string picture_page(char const* file) {
  return std::string("<body style='margin:0;background:#000'><p>Preview</p><img src='") + file + "'></body>";
}

TEST(AppViewWindow, AnImageThatArrivesAfterTheFirstLoadIsSizedAndDrawn) {
  struct Case {
    char const* name;
    Arrival arrival;
    LaidOutBy by;
  } const cases[] = {{"html() gives an img", Arrival::ViewHtml, LaidOutBy::RestingPointer},
                     {"an img element appears", Arrival::ViewElement, LaidOutBy::RestingPointer},
                     {"html() changes the src", Arrival::ViewHtmlSource, LaidOutBy::RestingPointer},
                     {"an attribute changes the src", Arrival::ViewElementSource, LaidOutBy::RestingPointer},
                     {"the widget's src set outside a build", Arrival::WidgetSource, LaidOutBy::RestingPointer},
                     {"a second page", Arrival::SecondPage, LaidOutBy::RestingPointer},
                     {"a second page, its place asked at once", Arrival::SecondPage, LaidOutBy::HandleQuery}};
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    App::Config config = app_test_config();
    config.asset_folders = {QUORVEX_TEST_DATA "/images"};
    App app = hidden_app(config);
    bool later = false;
    if (c.arrival == Arrival::SecondPage)
      app.load_html(picture_page(kGreen));
    else
      app.set_view([&](View& v) { build_picture(v, c.arrival, later); });
    Capture shot;
    Rect box;
    AppScript script;
    script.lead_frames = 2;
    script.quiet_frames = 2;
    script.steps = {[&](App&) {
                      if (c.by == LaidOutBy::RestingPointer) push_motion(300, 230);
                    },
                    [&](App& a) {
                      later = true;
                      if (c.arrival == Arrival::SecondPage)
                        a.load_html(picture_page(kRed));
                      else if (c.arrival == Arrival::WidgetSource)
                        a.impl().view->find_widget("pic").attr("src", kRed);
                      else
                        a.invalidate();
                      if (c.by == LaidOutBy::HandleQuery) a.handle().find_element_rect("pic");
                    },
                    {},
                    [&](App& a) {
                      a.capture_next_frame([&](Size size, std::vector<uint8_t> const& rgba) { shot = {size, rgba}; });
                    },
                    [&](App& a) { box = css_rect(a.document(), "img"); }};
    ASSERT_EQ(run_app_script(app, script).exit_code, 0);
    // A page's picture has its natural 40 x 30; a View's root column stretches its items across
    // (272 px inside its padding), and the picture keeps its ratio there, as in a browser.
    bool const page = c.arrival == Arrival::SecondPage;
    EXPECT_EQ(box.w, page ? 40 : 272);
    EXPECT_EQ(box.h, page ? 30 : 204);
    ASSERT_EQ(shot.size, (Size{320, 240}));
    if (box.w < 2 || box.h < 2) continue;
    for (Point const p : {Point{box.x + 1, box.y + 1}, Point{box.x + box.w / 2, box.y + box.h / 2},
                          Point{box.x + box.w - 2, box.y + box.h - 2}})
      EXPECT_TRUE(color_near(shot.at(p.x, p.y), Color{255, 0, 0, 255}, 2)) << p.x << "," << p.y;
  }
}

}  // namespace
}  // namespace quorvex

// App in a real window: what it shows, when it renders, how the window's input reaches the
// dispatch path, cursors, clipboard, failures and quitting.
#include <SDL.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <thread>

#include "app_harness.hpp"
#include "framework/document/document_impl.hpp"
#include "framework/document/model/blocks.hpp"
#include "window/detail.hpp"

namespace quorvex {
namespace {

using namespace test;
using namespace window::test;
using detail::block_index_for_exact_element;
using detail::find_dom_element_by_id;

constexpr Color kClear{30, 30, 46, 255};

// ---- reloads ----------------------------------------------------------------------------------

TEST(AppReload, AnOpenMenuStaysOpenAcrossALoad) {
  App app(app_test_config());
  app.load_html("<button data-plx-target='#m'>menu</button><div id=m class=plx-menu>items</div>");
  app.load_html("<button id=t data-plx-target='#m'>menu</button><div id=m class=plx-menu hidden>items</div>");
  Document& doc = app.document();
  EXPECT_FALSE(doc.impl().model.dom->body()->first_element_child()->next_element_sibling()->has_attribute("hidden"));
  EXPECT_EQ(doc.impl().model.dom->body()->first_element_child()->get_attribute("aria-expanded"), "true");
}

TEST(AppReload, AnOpenMenuStaysOpenAcrossANewStylesheet) {
  App app(app_test_config());
  app.load_html("<button data-plx-target='#m'>menu</button><div id=m class=plx-menu>items</div>");
  app.set_stylesheet(".plx-menu { padding: 4px }");  // loads the page again with the sheet
  Document& doc = app.document();
  EXPECT_FALSE(doc.impl().model.dom->body()->first_element_child()->next_element_sibling()->has_attribute("hidden"));
  EXPECT_EQ(doc.impl().model.dom->body()->first_element_child()->get_attribute("aria-expanded"), "true");
}

// ---- what is shown ---------------------------------------------------------------------------

// The first frame the App shows in its window; empty when the run fails.
Capture first_frame(App& app) {
  Capture shot;
  AppRun const run =
      run_app_script(app, {{[&](App& a) {
                       a.capture_next_frame([&](Size size, std::vector<uint8_t> const& rgba) { shot = {size, rgba}; });
                     }}});
  EXPECT_EQ(run.exit_code, 0);
  return shot;
}

TEST(AppShows, TheClearColourFillsTheWindow) {
  App::Config config = app_test_config();
  config.clear_color = {200, 40, 10, 255};
  App app(config);  // a mapped window, as an application gets
  // The user-agent sheet gives the body a white background, which the page paints over the
  // clear colour; a transparent body leaves the clear colour showing.
  app.load_html("<body style=\"background:transparent\"><p>hello</p></body>");
  Capture const shot = first_frame(app);
  ASSERT_EQ(shot.size, (Size{320, 240}));
  EXPECT_TRUE(color_near(shot.at(5, 5), config.clear_color, 1));
  EXPECT_TRUE(color_near(shot.at(319, 239), config.clear_color, 1));
}

TEST(AppShows, ThePagesOwnRulesWinOverTheDefaults) {
  App app(app_test_config());
  // The defaults give the body a white background and no padding; the page's rules of the same
  // specificity must win.
  app.load_html(
      "<style>body{background:rgb(0,0,255);padding:40px}div{height:20px;background:rgb(0,255,0)}</style>"
      "<body><div></div></body>");
  Capture const shot = first_frame(app);
  ASSERT_EQ(shot.size, (Size{320, 240}));
  EXPECT_TRUE(color_near(shot.at(20, 20), Color{0, 0, 255, 255}, 1));  // the padding shows the body
  EXPECT_TRUE(color_near(shot.at(160, 50), Color{0, 255, 0, 255}, 1));
  EXPECT_TRUE(color_near(shot.at(160, 200), Color{0, 0, 255, 255}, 1));
}

// A z-index:-1 child of a z-index:0 box paints over its parent's background and under its
// in-flow siblings, in the window as in Document::draw (tests/data/paint/documents/z_negative.html).
TEST(AppShows, ANegativeZIndexChildInsideAStackingContext) {
  App app(app_test_config());
  app.load_html(
      "<style>body{margin:0;background:#fff}"
      "#box{position:relative;z-index:0;left:20px;top:20px;width:200px;height:100px;background:#e0e0f0}"
      "#under{position:absolute;z-index:-1;left:60px;top:30px;width:200px;height:100px;background:#d04040}"
      "#over{position:absolute;left:120px;top:50px;width:60px;height:30px;background:#208020}</style>"
      "<div id=box><div id=under></div><div id=over></div></div>");
  Capture const shot = first_frame(app);
  ASSERT_EQ(shot.size, (Size{320, 240}));
  Color const red{0xd0, 0x40, 0x40, 255}, box{0xe0, 0xe0, 0xf0, 255}, green{0x20, 0x80, 0x20, 255};
  EXPECT_TRUE(color_near(shot.at(100, 60), red, 2));   // over the parent's background
  EXPECT_TRUE(color_near(shot.at(250, 140), red, 2));  // outside the parent
  EXPECT_TRUE(color_near(shot.at(40, 40), box, 2));
  EXPECT_TRUE(color_near(shot.at(150, 85), green, 2));
}

// The body's margin moves and narrows the page, over the body's background (which fills the
// window, margin included).
TEST(AppShows, TheBodysMarginMovesThePage) {
  App app(app_test_config());
  app.load_html(
      "<style>body{margin:40px;background:rgb(0,0,255)}div{height:20px;background:rgb(0,255,0)}</style>"
      "<body><div></div></body>");
  Capture const shot = first_frame(app);
  ASSERT_EQ(shot.size, (Size{320, 240}));
  Color const blue{0, 0, 255, 255}, green{0, 255, 0, 255};
  EXPECT_TRUE(color_near(shot.at(20, 50), blue, 1));  // the margins show the body's background
  EXPECT_TRUE(color_near(shot.at(300, 50), blue, 1));
  EXPECT_TRUE(color_near(shot.at(160, 20), blue, 1));
  EXPECT_TRUE(color_near(shot.at(45, 45), green, 1));
  EXPECT_TRUE(color_near(shot.at(275, 55), green, 1));
  EXPECT_TRUE(color_near(shot.at(160, 70), blue, 1));
}

// ---- rectangle queries ------------------------------------------------------------------------

enum class Query { None, Document, Handle };

struct QueriedRun {
  Rect answer;         // what the query gave, right after the change
  Rect first, second;  // the paragraphs' boxes a few frames later
  Capture shot;        // a frame after the query's
};

// Two 15 px paragraphs; a change leaves the page needing layout, and the rectangle of the second
// is asked for at once (or not), then the frames run on.
QueriedRun run_with_query(Query query) {
  App app(app_test_config());
  app.load_html(
      "<style>body{margin:0;background:#fff}p{margin:0;font-size:15px;background:#000;color:#fff}</style>"
      "<p id=a>one</p><p id=b>two</p>");
  QueriedRun out;
  AppRun run = run_app_script(
      app, {{[&](App& a) {
               EXPECT_TRUE(a.document().set_text_by_id("b", "two and three"));
               if (query == Query::Document) out.answer = a.document().find_element_rect("#b");
               if (query == Query::Handle) out.answer = a.handle().find_element_rect("#b");
             },
             [](App&) {},
             [&](App& a) {
               a.capture_next_frame([&](Size size, std::vector<uint8_t> const& rgba) { out.shot = {size, rgba}; });
             },
             [&](App& a) {
               out.first = a.document().find_element_rect("#a");
               out.second = a.document().find_element_rect("#b");
             }},
            3,
            2});  // the page is shown before the change
  EXPECT_EQ(run.exit_code, 0);
  return out;
}

// A rectangle query reads: the frames after it lay out and paint what they would without it. The
// document's query estimates text sizes (no painter) for its answer only; the App handle's lays
// the page out as the frames do and answers with their boxes.
TEST(AppRectQuery, AQueryLeavesTheNextFramesAsTheyWere) {
  QueriedRun const plain = run_with_query(Query::None);
  ASSERT_GT(plain.first.h, 0);
  ASSERT_EQ(plain.shot.size, (Size{320, 240}));
  for (Query q : {Query::Document, Query::Handle}) {
    SCOPED_TRACE(q == Query::Document ? "Document::find_element_rect" : "AppHandle::find_element_rect");
    QueriedRun const queried = run_with_query(q);
    EXPECT_EQ(queried.first, plain.first);
    EXPECT_EQ(queried.second, plain.second);
    EXPECT_GT(queried.answer.w, 0);
    EXPECT_GT(queried.answer.h, 0);
    if (q == Query::Handle) {
      EXPECT_EQ(queried.answer, plain.second);
    }
    EXPECT_TRUE(queried.shot.rgba == plain.shot.rgba) << "the frame after the query paints otherwise";
  }
}

// Asks the running window to close, as its close button does, once it has run a while; a
// request made before the loop starts would be forgotten, so it waits for the loop.
void close_window_soon() {
  while (!window::running()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  while (window::running()) {
    window::request_quit();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

TEST(AppShows, TheRunEntryPointsOpenAWindowUntilItCloses) {
  int builders_run = 0;
  std::vector<std::function<int()>> const entries = {
      [] { return run("<p>hello</p>"); },
      [&] { return run([&] { ++builders_run; }); },
      [] { return run(app_test_config()); },
      [&] { return run(app_test_config(), [&] { ++builders_run; }); },
  };
  for (size_t i = 0; i < entries.size(); ++i) {
    std::thread closer(close_window_soon);
    EXPECT_EQ(entries[i](), 0) << i;
    closer.join();
  }
  EXPECT_EQ(builders_run, 0);  // a mounted function is kept, not called, by the window loop
}

// ---- when it renders -------------------------------------------------------------------------

TEST(AppFrames, ThreeSettleFramesThenSkippedFrames) {
  App app = hidden_app();
  uint64_t skipped_at_fourth = 0, skipped_total = 0;  // the fourth rendered frame's count
  AppRun run = run_app_script(app, {{{},
                                     {},
                                     {},
                                     {},
                                     {},
                                     {},
                                     {},
                                     {},
                                     [&](App& a) { a.invalidate(); },
                                     [&](App& a) { skipped_at_fourth = a.frame_telemetry().skipped; },
                                     {},
                                     {},
                                     {},
                                     {},
                                     [&](App& a) { skipped_total = a.impl().skipped_total; }},
                                    1});
  ASSERT_EQ(run.exit_code, 0);
  // Frames 0..2 render, 3..7 are skipped; the invalidation in frame 8 renders 9..11 (the
  // handler runs before the decision, so frame 8 itself renders too).
  std::vector<bool> const expected{true, true, true, false, false, false, false, false,
                                   true, true, true, false, false, false, false};
  EXPECT_EQ(run.rendered, expected);
  EXPECT_EQ(app.frame_telemetry().frame, 6u);
  EXPECT_EQ(skipped_at_fourth, 5u);  // the first frame after the pause reports the skipped ones
  EXPECT_EQ(skipped_total, 8u);
}

TEST(AppFrames, MinimumFrameTimeHoldsRenderingBackButNotFrameHandlers) {
  App app = hidden_app();
  app.set_min_frame_time(-5);
  EXPECT_EQ(app.min_frame_time(), 0);
  app.set_min_frame_time(100);
  // The loop's clock moves 30 ms per frame, however busy the machine is.
  auto now = detail::SteadyClock::time_point{} + std::chrono::hours(1);
  app.impl().clock = [&] { return now; };
  int handler_calls = 0;
  std::vector<double> render_times;  // loop time of each rendered frame, in milliseconds
  uint64_t seen = 0;
  app.on_frame([&](double) {
    if (app.frame_telemetry().frame != seen) {
      seen = app.frame_telemetry().frame;
      render_times.push_back(app.frame_telemetry().t_ms);
    }
    app.invalidate();
    now += std::chrono::milliseconds(30);
    if (++handler_calls == 20) app.quit();
  });
  ASSERT_EQ(app.run(), 0);
  // Every frame asked to render, every frame ran the handler; only the first frame at least
  // 100 ms after the last rendered one rendered (frames at 0, 30, 60, ... ms).
  EXPECT_EQ(handler_calls, 20);
  EXPECT_EQ(render_times, (std::vector<double>{0, 120, 240, 360, 480}));
}

TEST(AppFrames, TheOverlayRendersEveryFrameAndThreeMoreAfterItIsTurnedOff) {
  App app = hidden_app();
  std::string overlay_text;
  AppRun run = run_app_script(app, {{[](App& a) { a.set_perf_overlay_enabled(true); },
                                     {},
                                     {},
                                     {},
                                     {},
                                     {},
                                     [&](App& a) {
                                       overlay_text = std::string(a.impl().overlay.text_view());
                                       a.set_perf_overlay_enabled(false);
                                     }},
                                    6});
  ASSERT_EQ(run.exit_code, 0);
  std::vector<bool> const expected{true, true, true, true, true, true, true, true, true, false, false, false};
  EXPECT_EQ(run.rendered, expected);
  EXPECT_NE(overlay_text.find("ms/frame"), std::string::npos) << overlay_text;
  EXPECT_NE(overlay_text.find("fb 320x240 css 320x240"), std::string::npos) << overlay_text;
}

TEST(AppFrames, AResizeDispatchesResizeOnTheNextFrameAndRenders) {
  App app = hidden_app();
  size_t events_before_next_frame = 0;
  AppRun run;
  run = run_app_script(app, {{{},
                              {},
                              {},
                              {},
                              [](App&) { SDL_SetWindowSize(SDL_GL_GetCurrentWindow(), 200, 150); },
                              {},
                              {},
                              {},
                              {},
                              {},
                              {},
                              {}},
                             2});
  ASSERT_EQ(run.exit_code, 0);
  (void)events_before_next_frame;
  auto resizes = events_of(run.events, {EventType::Resize});
  ASSERT_EQ(resizes.size(), 1u);
  EXPECT_EQ(resizes[0].pos, (Point{0, 0}));
  EXPECT_EQ(app.impl().last_fb_width, 200);
  EXPECT_EQ(app.impl().last_fb_height, 150);
  EXPECT_GE(app.frame_telemetry().frame, 6u);  // three for the start, at least three for the resize
}

// ---- input -----------------------------------------------------------------------------------

TEST(AppInput, InjectedWindowEventsBecomeEvents) {
  App app = hidden_app();
  AppRun run = run_app_script(app, {{[](App&) {
                                       window::ime_set_enabled(true);  // as a focused text control does
                                       push_key(true, SDLK_a, SDL_SCANCODE_A, KMOD_LSHIFT);
                                       push_key(false, SDLK_a, SDL_SCANCODE_A);
                                       push_key(true, SDLK_LEFT, SDL_SCANCODE_LEFT, KMOD_LCTRL);
                                       push_key(true, SDLK_SPACE, SDL_SCANCODE_SPACE);
                                       push_text("A\xC3\xA9");
                                       push_motion(40, 30);
                                       push_button(true, SDL_BUTTON_RIGHT, 41, 31);
                                       push_button(false, SDL_BUTTON_RIGHT, 41, 31);
                                       push_wheel(0.5f, -2.0f, 41, 31);
                                       push_window_event(SDL_WINDOWEVENT_LEAVE);
                                     },
                                     [](App&) {
                                       window::ime_set_enabled(true);
                                       push_editing("\xE3\x81\x8B", 1, 0);
                                       push_editing("", 0, 0);
                                     }},
                                    3,
                                    3});
  ASSERT_EQ(run.exit_code, 0);
  auto keys = events_of(run.events, {EventType::KeyDown, EventType::KeyUp});
  ASSERT_EQ(keys.size(), 4u);
  EXPECT_EQ(keys[0].type, EventType::KeyDown);
  EXPECT_EQ(keys[0].key, Key::A);
  EXPECT_EQ(keys[0].key_code, 65);
  EXPECT_TRUE(keys[0].shift);
  EXPECT_EQ(keys[1].type, EventType::KeyUp);
  EXPECT_FALSE(keys[1].shift);
  EXPECT_EQ(keys[2].key, Key::ArrowLeft);
  EXPECT_TRUE(keys[2].ctrl);
  EXPECT_EQ(keys[3].key, Key::Space);  // its text arrives as TextInput besides
  EXPECT_EQ(keys[3].key_code, 32);
  auto texts = events_of(run.events, {EventType::TextInput});
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0].text, "A");
  EXPECT_EQ(texts[1].text, "\xC3\xA9");
  auto pointer =
      events_of(run.events, {EventType::MouseMove, EventType::MouseDown, EventType::MouseUp, EventType::MouseWheel});
  ASSERT_EQ(pointer.size(), 5u);
  EXPECT_EQ(pointer[0].type, EventType::MouseMove);
  EXPECT_EQ(pointer[0].pos, (Point{40, 30}));
  EXPECT_EQ(pointer[1].type, EventType::MouseDown);
  EXPECT_EQ(pointer[1].button, MouseButton::Right);
  EXPECT_EQ(pointer[2].type, EventType::MouseUp);
  EXPECT_EQ(pointer[3].type, EventType::MouseWheel);
  // The window layer's amounts unchanged: SDL's rightward 0.5 is its leftward -0.5.
  EXPECT_EQ(pointer[3].wheel_dx, -0.5f);
  EXPECT_EQ(pointer[3].wheel_dy, -2.0f);
  EXPECT_EQ(pointer[3].pos, (Point{41, 31}));
  EXPECT_EQ(pointer[4].type, EventType::MouseMove);  // leaving the window
  EXPECT_EQ(pointer[4].pos, (Point{-1, -1}));
  EXPECT_EQ(app.impl().last_pointer, (Point{41, 31}));  // leaving does not move the pointer
  auto compositions = events_of(run.events, {EventType::Composition});
  ASSERT_EQ(compositions.size(), 2u);
  EXPECT_EQ(compositions[0].text, "\xE3\x81\x8B");
  EXPECT_EQ(compositions[0].composition_cursor, 3);
  EXPECT_EQ(compositions[1].text, "");
  EXPECT_TRUE(events_of(run.events, {EventType::FocusLost, EventType::FocusGained}).empty());
}

// Window focus changes reach the document; losing focus first releases the buttons the document
// saw pressed, at the last pointer position, so that no drag stays armed.
TEST(AppInput, LosingTheWindowFocusReleasesHeldButtonsFirst) {
  App app = hidden_app();
  AppRun run = run_app_script(app, {{[](App&) {
                                       push_motion(40, 30);
                                       push_button(true, SDL_BUTTON_LEFT, 41, 31);
                                       push_window_event(SDL_WINDOWEVENT_FOCUS_LOST);
                                       push_window_event(SDL_WINDOWEVENT_FOCUS_GAINED);
                                       push_window_event(SDL_WINDOWEVENT_FOCUS_LOST);  // nothing held now
                                     }},
                                    3,
                                    3});
  ASSERT_EQ(run.exit_code, 0);
  auto const events = events_of(run.events, {EventType::MouseDown, EventType::MouseUp, EventType::FocusLost,
                                             EventType::FocusGained});
  ASSERT_EQ(events.size(), 5u);
  EXPECT_EQ(events[0].type, EventType::MouseDown);
  EXPECT_EQ(events[1].type, EventType::MouseUp);
  EXPECT_EQ(events[1].button, MouseButton::Left);
  EXPECT_EQ(events[1].pos, (Point{41, 31}));
  EXPECT_EQ(events[2].type, EventType::FocusLost);
  EXPECT_EQ(events[3].type, EventType::FocusGained);
  EXPECT_EQ(events[4].type, EventType::FocusLost);
}

TEST(AppInput, HotkeysOpenTheViewerOnlyWhenAllowed) {
  App app = hidden_app();  // hotkeys off
  AppRun run = run_app_script(app, {{[](App&) { push_key(true, SDLK_F12, SDL_SCANCODE_F12); }}});
  ASSERT_EQ(run.exit_code, 0);
  auto keys = events_of(run.events, {EventType::KeyDown});
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_EQ(keys[0].key, Key::Unknown);
  EXPECT_EQ(keys[0].key_code, 301);
}

TEST(AppInput, TheOverlayTakesItsOwnPointerInput) {
  App::Config config = app_test_config();
  config.width = 800;
  config.height = 300;
  config.perf_overlay = true;
  App app = hidden_app(config);
  window::Cursor over = window::Cursor::Default, after = window::Cursor::Default;
  int32_t corner_after_left = -1, corner_after_right = -1;
  AppRun run = run_app_script(app, {{[](App&) {
                                       push_motion(700, 50);
                                       push_button(true, SDL_BUTTON_LEFT, 700, 50);
                                     },
                                     [&](App& a) {
                                       over = window::mouse_cursor();
                                       corner_after_left = a.impl().overlay.corner;
                                       push_button(true, SDL_BUTTON_RIGHT, 700, 50);
                                       push_motion(5, 250);
                                     },
                                     [&](App& a) {
                                       corner_after_right = a.impl().overlay.corner;
                                       after = window::mouse_cursor();
                                     }},
                                    3,
                                    3});
  ASSERT_EQ(run.exit_code, 0);
  EXPECT_EQ(over, window::Cursor::PointingHand);
  EXPECT_EQ(corner_after_left, 2);
  EXPECT_EQ(corner_after_right, 2);
  auto pointer = events_of(run.events, {EventType::MouseMove, EventType::MouseDown});
  ASSERT_EQ(pointer.size(), 2u);  // the overlay took the first move and the left press
  EXPECT_EQ(pointer[0].type, EventType::MouseDown);
  EXPECT_EQ(pointer[0].button, MouseButton::Right);
  EXPECT_EQ(pointer[1].pos, (Point{5, 250}));
  EXPECT_EQ(after, window::Cursor::Default);  // back to the page's cursor outside the overlay
}

TEST(AppInput, ClipboardHooksRoundTrip) {
  App app = hidden_app();
  std::string read_back, window_text;
  AppRun run = run_app_script(app, {{[&](App& a) {
                                auto& impl = a.document().impl();
                                impl.input.clipboard_set("from the page \xE2\x9C\x93");
                                window_text = window::clipboard_string();
                                window::set_clipboard_string("from the desktop");
                                read_back = impl.input.clipboard_get();
                              }}});
  ASSERT_EQ(run.exit_code, 0);
  EXPECT_EQ(window_text, "from the page \xE2\x9C\x93");
  EXPECT_EQ(read_back, "from the desktop");
}

TEST(AppInput, TheInputMethodFollowsTheFocusedTextControl) {
  App app = hidden_app();
  app.load_html("<style>body{margin:0} input,p{display:block;height:30px;margin:0}</style><input id=name><p id=p>x</p>");
  bool after_focus = false, after_blur = true;
  // A press inside the element's laid-out box, in window pixels (the hidden window's scale is 1).
  auto press = [&](char const* id) {
    auto& d = app.document().impl();
    Rect const r = d.model.blocks[size_t(block_index_for_exact_element(d, find_dom_element_by_id(d, id)))].rect;
    push_button(true, SDL_BUTTON_LEFT, r.x + 5, r.y + 5);
    push_button(false, SDL_BUTTON_LEFT, r.x + 5, r.y + 5);
  };
  AppRun run = run_app_script(app, {{[&](App&) { press("name"); },
                                     [&](App&) {
                                       after_focus = window::ime_enabled();
                                       press("p");
                                     },
                                     [&](App&) { after_blur = window::ime_enabled(); }},
                                    3,
                                    3});  // after the first layout
  ASSERT_EQ(run.exit_code, 0);
  EXPECT_TRUE(after_focus);
  EXPECT_FALSE(after_blur);
}

// A run that ends with a text control focused: the next run's window takes typing into it at
// once, without a focus change first.
TEST(AppInput, AControlFocusedWhenARunEndsTakesTypingInTheNextRun) {
  App app = hidden_app();
  app.load_html("<style>body{margin:0} input{display:block;height:30px;margin:0}</style><input id=name>");
  auto& d = app.document().impl();
  auto value = [&d] {
    return d.model.blocks[size_t(block_index_for_exact_element(d, find_dom_element_by_id(d, "name")))].value();
  };
  int run_no = 1, frames = 0;
  bool text_input_at_start = false;
  app.on_frame([&](double) {
    ++frames;
    if (run_no == 1 && frames == 3) {
      push_button(true, SDL_BUTTON_LEFT, 5, 5);
      push_button(false, SDL_BUTTON_LEFT, 5, 5);
      push_text("a");
    }
    if (run_no == 2 && frames == 1) {
      text_input_at_start = window::ime_enabled();
      push_text("bc");
    }
    if (frames == 6) app.quit(0);
  });
  ASSERT_EQ(app.run(), 0);
  ASSERT_EQ(value(), "a");
  ASSERT_TRUE(app.document().text_input_active());
  run_no = 2;
  frames = 0;
  ASSERT_EQ(app.run(), 0);
  EXPECT_TRUE(text_input_at_start);
  EXPECT_EQ(value(), "abc");
}

// The window's clipboard takes at most 1 MiB: a longer cut keeps its text and says so once, a
// longer copy says so; a longer text put there by another program is pasted whole.
TEST(AppInput, TextsOverTheClipboardLimitAreRefusedVisiblyAndPastedWhole) {
  std::string big;
  for (int line = 0; big.size() <= detail::kClipboardLimit; ++line) big += "row " + std::to_string(line) + "\n";
  std::string const pasted = big + "and more";
  App app = hidden_app();
  std::string const style = "<style>body{margin:0} textarea{display:block;width:200px;height:40px;margin:0}</style>";
  app.load_html(style + "<textarea id=t>" + big + "</textarea>");
  auto& d = app.document().impl();
  auto value = [&d] {
    return d.model.blocks[size_t(block_index_for_exact_element(d, find_dom_element_by_id(d, "t")))].value();
  };
  auto command = [](SDL_Keycode sym, SDL_Scancode sc) {
    push_key(true, sym, sc, KMOD_LCTRL);
    push_key(false, sym, sc, KMOD_LCTRL);
  };
  std::string after_cut, clipboard_after_cut, clipboard_after_copy;
  std::string err;
  AppRun run;
  err = capture_stderr([&] {
    run = run_app_script(app, {{[&](App&) {
                                  push_button(true, SDL_BUTTON_LEFT, 5, 5);
                                  push_button(false, SDL_BUTTON_LEFT, 5, 5);
                                  window::set_clipboard_string("before");
                                },
                                [&](App&) {
                                  command(SDLK_a, SDL_SCANCODE_A);
                                  command(SDLK_x, SDL_SCANCODE_X);
                                },
                                [&](App&) {
                                  after_cut = value();
                                  clipboard_after_cut = window::clipboard_string();
                                  command(SDLK_c, SDL_SCANCODE_C);
                                },
                                [&](App&) {
                                  clipboard_after_copy = window::clipboard_string();
                                  SDL_SetClipboardText(pasted.c_str());  // as another program would
                                  command(SDLK_v, SDL_SCANCODE_V);
                                }},
                               3,
                               3});
  });
  ASSERT_EQ(run.exit_code, 0);
  EXPECT_EQ(after_cut, big);
  EXPECT_EQ(clipboard_after_cut, "before");
  EXPECT_EQ(clipboard_after_copy, "before");
  std::string const line = "Quorvex clipboard set failed: " + std::to_string(big.size()) +
                           " bytes are more than the clipboard takes (1048576)\n";
  EXPECT_EQ(err, line + line);  // the cut, then the copy
  EXPECT_EQ(value(), pasted);
}

// ---- failures and quitting ---------------------------------------------------------------------

TEST(AppFailures, AnExceptionFromAWindowCallbackEndsTheRunWithExitCodeOne) {
  struct Case {
    bool in_event;  // thrown by an event handler, else by a frame handler
    bool standard;  // a std::exception, else an int
    char const* message;
  };
  for (Case c : {Case{false, true, "Quorvex frame callback failed: boom\n"},
                 {false, false, "Quorvex frame callback failed\n"},
                 {true, true, "Quorvex event callback failed: boom\n"},
                 {true, false, "Quorvex event callback failed\n"}}) {
    auto raise = [standard = c.standard] {
      if (standard) throw std::runtime_error("boom");
      throw 42;
    };
    App app = hidden_app();
    app.on_event([&](Event const& e, std::vector<Document::HoverInfo> const&) {
      if (c.in_event && e.type == EventType::KeyDown) raise();
      return false;
    });
    int frames = 0;
    app.on_frame([&](double) {
      ++frames;
      if (frames == 1 && c.in_event) push_key(true, SDLK_b, SDL_SCANCODE_B);
      if (frames == 1 && !c.in_event) raise();
      if (frames > 50) app.quit(0);
    });
    int code = -1;
    std::string const err = capture_stderr([&] { code = app.run(); });
    EXPECT_EQ(code, 1) << c.message;
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
    EXPECT_LE(frames, c.in_event ? 3 : 1) << c.message;  // the run ended after the failing frame
  }
}

TEST(AppFailures, QuitFromAFrameHandlerEndsAfterThatFrameWithItsCode) {
  App app = hidden_app();
  int frames = 0;
  app.on_frame([&](double) {
    if (++frames == 2) app.quit(3);
  });
  EXPECT_EQ(app.run(), 3);
  EXPECT_EQ(frames, 2);
}

// One App run several times: each run starts afresh and ends on its own quit (or failure),
// whatever the run before it ended with.
TEST(AppFailures, EachRunOfOneAppEndsOnItsOwnQuitOrFailure) {
  struct Run {
    int end_frame;  // the frame handler ends the run in this frame
    bool fail;      // by throwing, else by quit(code)
    int code;
  };
  Run const runs[] = {{2, false, 7}, {5, false, 2}, {3, true, 1}, {4, false, 0}};
  App app = hidden_app();
  Run current{};
  int frames = 0;
  app.on_frame([&](double) {
    if (++frames != current.end_frame) return;
    if (current.fail) throw std::runtime_error("paint broke");
    app.quit(current.code);
  });
  for (Run const& r : runs) {
    current = r;
    frames = 0;
    int code = -1;
    capture_stderr([&] { code = app.run(); });
    EXPECT_EQ(code, r.code) << r.end_frame;
    EXPECT_EQ(frames, r.end_frame) << r.end_frame;
  }
}

TEST(AppFailures, AReenteredFrameDoesNothingAndIsReportedOnce) {
  App app = hidden_app();
  window::FrameOutcome inner = window::FrameOutcome::Rendered;
  std::string err;
  int frames = 0;
  app.on_frame([&](double) {
    ++frames;
    if (frames <= 2) inner = detail::app_frame(app.impl());
    if (frames == 3) app.quit(0);
  });
  err = capture_stderr([&] { EXPECT_EQ(app.run(), 0); });
  EXPECT_EQ(inner, window::FrameOutcome::Skipped);
  EXPECT_EQ(err, "Quorvex invariant violation: recursive frame callback was blocked\n");
}

// ---- idle ------------------------------------------------------------------------------------

// What the loop had done by the start of one of its sleeps.
struct LoopAt {
  uint64_t rendered = 0, skipped = 0;
  std::array<uint64_t, 4> wakes{};  // by window::detail::Wake
};

uint64_t wakes_of(LoopAt const& a, LoopAt const& b, window::detail::Wake kind) {
  return b.wakes[size_t(kind)] - a.wakes[size_t(kind)];
}

// With nothing dirty and no frame handler the loop renders nothing after its settling frames and
// runs one frame each time its idle wait runs out, and for nothing else. Counted, not timed: a
// busy machine wakes the loop later, never more often. (The processor time this costs is
// measured by the BM_AppIdleCpu benchmark.)
TEST(AppIdle, NothingDirtyRendersNothingAndWakesOnlyWhenTheIdleWaitRunsOut) {
  using window::detail::Wake;
  App app = hidden_app();
  app.load_html("<p>idle</p>");
  constexpr uint64_t kIdleWakes = 6;
  // A broken idle path ends the run early: this many frames since the last rendered one, or the
  // time limit.
  constexpr uint64_t kRunawayFrames = 200;
  std::vector<LoopAt> sleeps;  // the loop thread's, read after the run
  std::atomic<bool> idle_enough{false};
  // No frame handler may stay registered (it would keep frames coming): the sleeps are observed
  // through the hook the loop calls as each sleep begins.
  app.impl().sleep_begin = [&] {
    LoopAt at{app.frame_telemetry().frame, app.impl().skipped_total, window::detail::current()->wakes};
    sleeps.push_back(at);
    auto const settled =
        std::find_if(sleeps.begin(), sleeps.end(), [&](LoopAt const& s) { return s.rendered == at.rendered; });
    if (wakes_of(*settled, at, Wake::IdleWait) >= kIdleWakes || at.skipped - settled->skipped >= kRunawayFrames)
      idle_enough = true;
  };
  std::thread quitter([&] {
    auto const limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!idle_enough && std::chrono::steady_clock::now() < limit)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    window::request_quit();
  });
  ASSERT_EQ(app.run(), 0);
  quitter.join();
  uint64_t const rendered = app.frame_telemetry().frame;
  EXPECT_LE(rendered, 3u);  // the settling frames only
  // From the first sleep after the last rendered frame to the last sleep, which the quit ended.
  auto const first =
      std::find_if(sleeps.begin(), sleeps.end(), [&](LoopAt const& s) { return s.rendered == rendered; });
  ASSERT_TRUE(first != sleeps.end()) << "the loop did not sleep after its last rendered frame";
  LoopAt const& from = *first;
  LoopAt const& to = sleeps.back();
  std::printf(
      "idle: %llu frames rendered; then %llu frames, %llu idle waits, %llu early, %llu deadline, %llu unslept\n",
      (unsigned long long)rendered, (unsigned long long)(to.skipped - from.skipped),
      (unsigned long long)wakes_of(from, to, Wake::IdleWait), (unsigned long long)wakes_of(from, to, Wake::Early),
      (unsigned long long)wakes_of(from, to, Wake::Deadline), (unsigned long long)wakes_of(from, to, Wake::NotSlept));
  EXPECT_GE(wakes_of(from, to, Wake::IdleWait), kIdleWakes);
  EXPECT_EQ(to.skipped - from.skipped, wakes_of(from, to, Wake::IdleWait));  // one frame per wake-up
  EXPECT_EQ(wakes_of(from, to, Wake::NotSlept), 0u);
  EXPECT_EQ(wakes_of(from, to, Wake::Deadline), 0u);
  EXPECT_EQ(wakes_of(from, to, Wake::Early), 0u);
}

}  // namespace
}  // namespace quorvex

namespace quorvex {
namespace {

using namespace test;
using namespace window::test;

// A click into a text input switches the input method on and places it at the input's caret;
// typing moves it along.
TEST(AppInput, TheInputMethodFollowsTheCaretOfTheFocusedTextControl) {
  App app = hidden_app();
  app.load_html("<style>body{margin:0} input{display:block;margin:40px 0 0 30px;width:200px;height:30px}</style>"
                "<input id=t value=abc>");
  Rect first, after_typing, document_caret;
  AppRun run = run_app_script(app, {{[](App&) {
                                       push_button(true, SDL_BUTTON_LEFT, 200, 55);
                                       push_button(false, SDL_BUTTON_LEFT, 200, 55);
                                     },
                                     [&](App& a) {
                                       first = a.impl().last_ime_rect;
                                       push_text("xyz");
                                     },
                                     [&](App& a) {
                                       after_typing = a.impl().last_ime_rect;
                                       document_caret = a.document().caret_rect();
                                     }},
                                    3,
                                    3});
  ASSERT_EQ(run.exit_code, 0);
  EXPECT_TRUE(app.impl().ime_enabled);
  EXPECT_GT(first.w, 0);
  EXPECT_GT(first.h, 0);
  EXPECT_GE(first.x, 30);
  EXPECT_GE(first.y, 40);
  EXPECT_LT(first.y, 70);
  EXPECT_EQ(app.document().caret_rect().w, 1);
  EXPECT_GT(after_typing.x, first.x);  // three characters further on
  EXPECT_EQ(after_typing, document_caret);
}

}  // namespace
}  // namespace quorvex

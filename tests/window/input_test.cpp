// Injected SDL input comes out as the layer's events: keys, text, pointer, wheel, window.
#include "quorvex/utf8.hpp"
#include "window_harness.hpp"

namespace quorvex::window {
namespace {

using namespace test;

// The tests inject SDL events from inside a running frame and look at the layer events that come
// back. Nearly every script goes through run_script, which runs one step per frame, records what
// the event callback receives and returns after the run has ended; the checks then work on that
// recording. Events pushed in one frame are dispatched before the next, so a value that depends on
// them has to be read in a later step. The drop test drives run() itself, because it must read
// dropped_files() while the event is being handled.
TEST(WindowInput, KeysCarryCodeRepeatAndModifiers) {
  auto rec = run_script({[] {
    push_key(true, SDLK_i, SDL_SCANCODE_I, KMOD_LCTRL | KMOD_RSHIFT);
    // An auto-repeat is still a KeyDown; key_repeat alone tells it from the first press.
    push_key(true, SDLK_i, SDL_SCANCODE_I, KMOD_LCTRL | KMOD_RSHIFT, true);
    push_key(false, SDLK_i, SDL_SCANCODE_I, KMOD_LCTRL);
    push_key(true, SDLK_F12, SDL_SCANCODE_F12);
  }});
  ASSERT_EQ(rec.status, RunStatus::Finished) << rec.error;
  auto keys = of_type(rec.events, {EventType::KeyDown, EventType::KeyUp});
  ASSERT_EQ(keys.size(), 4u);
  EXPECT_EQ(keys[0].type, EventType::KeyDown);
  EXPECT_EQ(keys[0].key_code, KeyCode::I);
  EXPECT_FALSE(keys[0].key_repeat);
  // Left Ctrl and right Shift went in; the layer's bits do not keep the side.
  EXPECT_EQ(keys[0].modifiers, kModCtrl | kModShift);
  EXPECT_TRUE(keys[1].key_repeat);
  EXPECT_EQ(keys[2].type, EventType::KeyUp);
  EXPECT_EQ(keys[2].modifiers, kModCtrl);
  // F1 is 290 in the key table, so F12 is 290 + 11 = 301.
  EXPECT_EQ(int32_t(keys[3].key_code), 301);
  EXPECT_EQ(keys[3].modifiers, 0u);
}

TEST(WindowInput, TextBecomesOneCharEventPerCodePoint) {
  auto rec = run_script({[] {
    ime_set_enabled(true);  // text arrives only for a focused text control
    push_text("A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");  // A é € 😀
    // The literal is split because a hex escape swallows every hex digit after it: written in one
    // piece, \x7F and the b would be read as \x7FB.
    push_text(
        "\t\x7F"
        "b\r");                 // controls are the keys' business
    push_text("\xED\xA0\x80");  // an encoded surrogate
  }});
  ASSERT_EQ(rec.status, RunStatus::Finished) << rec.error;
  std::vector<uint32_t> cps;
  for (Event const& ev : of_type(rec.events, {EventType::Char})) cps.push_back(ev.char_code);
  // C3 A9 decodes to 0xE9 and F0 9F 98 80 to 0x1F600. Of the second text just the b survives, as
  // tab, DEL and carriage return give no event. ED A0 80 would be U+D800, which is not valid
  // UTF-8, so each of its three bytes turns into one U+FFFD.
  EXPECT_EQ(cps, (std::vector<uint32_t>{0x41, 0xE9, 0x20AC, 0x1F600, 'b', 0xFFFD, 0xFFFD, 0xFFFD}));
  for (uint32_t cp : cps) {
    std::string utf8;
    EXPECT_TRUE(utf8::append(utf8, cp)) << std::hex << cp;
  }
}

TEST(WindowInput, PointerMovesPressesAndHeldButtons) {
  auto rec = run_script({[] {
    push_motion(40, 30, 5, -2);
    push_button(true, SDL_BUTTON_LEFT, 41, 31);
    push_motion(50, 35, 9, 4);
    push_button(false, SDL_BUTTON_LEFT, 50, 35);
    push_button(true, SDL_BUTTON_RIGHT, 1, 2);
    push_button(true, SDL_BUTTON_MIDDLE, 3, 4);
    push_button(true, SDL_BUTTON_X1, 5, 6);  // no meaning here: dropped
  }});
  ASSERT_EQ(rec.status, RunStatus::Finished) << rec.error;
  auto ev = of_type(rec.events, {EventType::MouseMove, EventType::MouseDown, EventType::MouseUp});
  // Seven events were pushed; the X1 press is dropped and leaves six.
  ASSERT_EQ(ev.size(), 6u);
  EXPECT_EQ(ev[0].type, EventType::MouseMove);
  EXPECT_EQ(ev[0].mouse_x, 40);
  EXPECT_EQ(ev[0].mouse_y, 30);
  EXPECT_EQ(ev[0].mouse_dx, 5);
  EXPECT_EQ(ev[0].mouse_dy, -2);
  EXPECT_EQ(ev[1].type, EventType::MouseDown);
  EXPECT_EQ(ev[1].mouse_button, MouseButton::Left);
  EXPECT_EQ(ev[1].mouse_x, 41);
  EXPECT_EQ(ev[1].modifiers & kModLeftButton, 0u);              // the state before the press
  EXPECT_EQ(ev[2].modifiers & kModLeftButton, kModLeftButton);  // a drag
  EXPECT_EQ(ev[3].type, EventType::MouseUp);
  // A release, like a press, reports the buttons as they were just before it, so the left bit is
  // still set here and is gone from the next event on.
  EXPECT_EQ(ev[3].modifiers & kModLeftButton, kModLeftButton);
  EXPECT_EQ(ev[4].mouse_button, MouseButton::Right);
  EXPECT_EQ(ev[4].modifiers & kModLeftButton, 0u);
  EXPECT_EQ(ev[5].mouse_button, MouseButton::Middle);
  EXPECT_EQ(ev[5].mouse_x, 3);
}

TEST(WindowInput, WheelStepsScrollTowardsTheTopAndTheLeftWhenPositive) {
  auto rec = run_script({[] {
    push_wheel(0, 1, 20, 10);      // away from the user
    push_wheel(0, -2.5f, 21, 11);  // a precise touchpad step
    push_wheel(1, 0, 22, 12);      // SDL's rightwards
    push_wheel(0, 1, 23, 13, true);
  }});
  ASSERT_EQ(rec.status, RunStatus::Finished) << rec.error;
  auto ev = of_type(rec.events, {EventType::MouseScroll});
  ASSERT_EQ(ev.size(), 4u);
  EXPECT_EQ(ev[0].scroll_y, 1.0f);
  EXPECT_EQ(ev[0].scroll_x, 0.0f);
  EXPECT_EQ(ev[0].mouse_x, 20);
  EXPECT_EQ(ev[0].mouse_y, 10);
  EXPECT_EQ(ev[1].scroll_y, -2.5f);
  // SDL counts rightwards as positive and the layer counts leftwards, so 1 becomes -1. The
  // vertical sign passes through unchanged.
  EXPECT_EQ(ev[2].scroll_x, -1.0f);
  EXPECT_EQ(ev[3].scroll_y, -1.0f);  // a flipped device reports the opposite
}

TEST(WindowInput, WindowEventsLeaveEnterFocusAndResize) {
  int32_t fb_after = 0;
  // The size is read in a second step because the pushed SIZE_CHANGED is handled between the two
  // frames; read in the first step, it would still be the old width.
  auto rec = run_script({[] {
                           push_motion(70, 60);
                           push_window_event(SDL_WINDOWEVENT_LEAVE);
                           push_window_event(SDL_WINDOWEVENT_ENTER);
                           push_window_event(SDL_WINDOWEVENT_FOCUS_LOST);
                           push_window_event(SDL_WINDOWEVENT_FOCUS_GAINED);
                           push_window_event(SDL_WINDOWEVENT_SIZE_CHANGED, 300, 200);
                         },
                         [&] { fb_after = framebuffer_width(); }});
  ASSERT_EQ(rec.status, RunStatus::Finished) << rec.error;
  auto ev = of_type(rec.events, {EventType::MouseLeave, EventType::MouseEnter, EventType::Unfocused, EventType::Focused,
                                 EventType::Resized});
  ASSERT_EQ(ev.size(), 5u);
  EXPECT_EQ(ev[0].type, EventType::MouseLeave);
  EXPECT_EQ(ev[0].mouse_x, 70);  // the last known position travels with every event
  EXPECT_EQ(ev[1].type, EventType::MouseEnter);
  EXPECT_EQ(ev[2].type, EventType::Unfocused);
  EXPECT_EQ(ev[3].type, EventType::Focused);
  EXPECT_EQ(ev[4].type, EventType::Resized);
  EXPECT_EQ(ev[4].framebuffer_width, 300);
  EXPECT_EQ(ev[4].framebuffer_height, 200);
  EXPECT_EQ(fb_after, 300);
}

TEST(WindowInput, ARealResizeArrivesAsAResizedEvent) {
  // One step resizes and twenty more wait 10 ms each, so the server gets at least 200 ms to
  // answer.
  std::vector<std::function<void()>> steps{[] { SDL_SetWindowSize(SDL_GL_GetCurrentWindow(), 240, 180); }};
  // The X server answers asynchronously; give it a few frames with a short pause each.
  for (int i = 0; i < 20; ++i) steps.push_back([] { SDL_Delay(10); });
  auto rec = run_script(steps);
  ASSERT_EQ(rec.status, RunStatus::Finished) << rec.error;
  auto ev = of_type(rec.events, {EventType::Resized});
  ASSERT_FALSE(ev.empty());
  // More than one resize may be reported on the way, so the last one is what counts.
  EXPECT_EQ(ev.back().framebuffer_width, 240);
  EXPECT_EQ(ev.back().framebuffer_height, 180);
}

// Queues one drop event for the current window. Begin and complete events carry no file, hence the
// null case.
void push_drop(SDL_EventType type, char const* file) {
  SDL_Event ev{};
  ev.type = type;
  ev.drop.windowID = window_id();
  ev.drop.file = file ? SDL_strdup(file) : nullptr;  // freed by the window layer, as SDL's own are
  push(ev);
}

TEST(WindowInput, DroppedFilesArriveAsOneEventWithTheirPaths) {
  std::vector<std::vector<std::string>> drops;
  std::vector<std::string> after;
  Desc d = test_desc();
  // The paths are read inside the callback, since they are gone by the next frame, as the check on
  // after shows.
  d.event = [&](Event const& ev) {
    if (ev.type == EventType::FilesDropped) drops.push_back(dropped_files());
  };
  d.frame = [&] {
    if (frame_count() == 0) {
      push_drop(SDL_DROPBEGIN, nullptr);
      push_drop(SDL_DROPFILE, "/tmp/a.txt");
      push_drop(SDL_DROPTEXT, "some text");  // no event of its own
      push_drop(SDL_DROPFILE, "/tmp/b c.png");
      push_drop(SDL_DROPCOMPLETE, nullptr);
      // A second drop with text alone: it must not raise FilesDropped, nor bring back the paths of
      // the first. That is why one entry is expected in drops.
      push_drop(SDL_DROPBEGIN, nullptr);
      push_drop(SDL_DROPTEXT, "only text");
      push_drop(SDL_DROPCOMPLETE, nullptr);
    } else {
      after = dropped_files();
      quit();
    }
    request_frame();
    return FrameOutcome::Skipped;
  };
  ASSERT_EQ(run(d), RunStatus::Finished) << last_error();
  ASSERT_EQ(drops.size(), 1u);
  EXPECT_EQ(drops[0], (std::vector<std::string>{"/tmp/a.txt", "/tmp/b c.png"}));
  EXPECT_TRUE(after.empty());
}

TEST(WindowInput, EventsOfOtherWindowsAreIgnored) {
  auto rec = run_script({[] {
    SDL_Event ev{};
    ev.type = SDL_KEYDOWN;
    // An id that differs from this window's, so the key must be filtered out by its windowID.
    ev.key.windowID = window_id() + 100;
    ev.key.keysym.sym = SDLK_a;
    push(ev);
  }});
  ASSERT_EQ(rec.status, RunStatus::Finished) << rec.error;
  EXPECT_TRUE(of_type(rec.events, {EventType::KeyDown}).empty());
}

TEST(WindowInput, EventsCarryTheFrameCountAndTheFramebufferSize) {
  // A null step does nothing but still uses up a frame, so the key is pushed in the frame with
  // index 2, and the count has reached 3 when the event is delivered.
  auto rec = run_script({nullptr, nullptr, [] { push_key(true, SDLK_a, SDL_SCANCODE_A); }});
  ASSERT_EQ(rec.status, RunStatus::Finished) << rec.error;
  auto ev = of_type(rec.events, {EventType::KeyDown});
  ASSERT_EQ(ev.size(), 1u);
  EXPECT_EQ(ev[0].frame_count, 3u);  // pushed in the third frame, delivered before the fourth
  EXPECT_EQ(ev[0].framebuffer_width, 160);
  EXPECT_EQ(ev[0].framebuffer_height, 120);
}

}  // namespace
}  // namespace quorvex::window

// A mapped window against the X server itself: input made by the server (through the XTest
// extension) travels the whole road through SDL to the layer's events, signs and positions
// included; a shown frame reaches the screen.
#include <epoxy/gl.h>

#include <chrono>

#include "window_harness.hpp"

#include "fake_user.hpp"

namespace quorvex::window {
namespace {

using namespace test;


// The two tests here map windows and may run at the same time: each keeps to its own part of
// the screen.
void place(SDL_Window* window, int x, int y) {
  SDL_SetWindowPosition(window, x, y);
  for (int i = 0; i < 100; ++i) {
    int wx = 0, wy = 0;
    SDL_PumpEvents();  // the move is confirmed by the server asynchronously
    SDL_GetWindowPosition(window, &wx, &wy);
    if (wx == x && wy == y) return;
    SDL_Delay(2);
  }
}

TEST(WindowRealInput, PointerWheelKeysAndLeavingTheWindow) {
  FakeUser user;
  ASSERT_TRUE(user.ok()) << "the X server needs the XTest extension";
  Desc d = test_desc();
  d.hidden = false;
  std::vector<Event> events;
  bool left = false;
  d.event = [&](Event const& ev) {
    events.push_back(ev);
    left = left || ev.type == EventType::MouseLeave;
  };
  auto const give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  d.frame = [&] {
    if (frame_count() == 0) {
      SDL_Window* window = SDL_GL_GetCurrentWindow();
      int x = 0, y = 0;
      place(window, 700, 500);
      SDL_GetWindowPosition(window, &x, &y);
      user.move(x + 20, y + 30);
      user.focus(window);
      user.click(1);  // at once after the focus change, which must not swallow it
      user.click(4);  // wheel away from the user
      user.click(6);  // wheel to the left
      ime_set_enabled(true);  // text arrives only while a text control has focus
      user.type(XK_a);
      user.move(x + 400, y + 300);  // outside the 160 x 120 window
    }
    // Everything above was flushed at once; wait for the last of it, not for ever (a loaded
    // machine running other suites at the same time can take seconds to deliver it).
    if (left || std::chrono::steady_clock::now() > give_up) quit();
    SDL_Delay(5);
    request_frame();
    return FrameOutcome::Skipped;
  };
  ASSERT_EQ(run(d), RunStatus::Finished) << last_error();

  auto pick = [&](EventType t) { return of_type(events, {t}); };
  auto downs = pick(EventType::MouseDown);
  ASSERT_EQ(downs.size(), 1u);
  EXPECT_EQ(downs[0].mouse_button, MouseButton::Left);
  EXPECT_EQ(downs[0].mouse_x, 20);
  EXPECT_EQ(downs[0].mouse_y, 30);
  auto scrolls = pick(EventType::MouseScroll);
  ASSERT_EQ(scrolls.size(), 2u);
  EXPECT_EQ(scrolls[0].scroll_y, 1.0f);
  EXPECT_EQ(scrolls[0].scroll_x, 0.0f);
  EXPECT_EQ(scrolls[1].scroll_x, 1.0f);
  auto keys = pick(EventType::KeyDown);
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_EQ(keys[0].key_code, KeyCode::A);
  auto chars = pick(EventType::Char);
  ASSERT_EQ(chars.size(), 1u);
  EXPECT_EQ(chars[0].char_code, uint32_t('a'));
  EXPECT_EQ(pick(EventType::KeyUp).size(), 1u);
  EXPECT_TRUE(left);
}

TEST(WindowPresent, AShownFrameReachesTheScreenAndASkippedOneChangesNothing) {
  FakeUser user;
  ASSERT_TRUE(user.ok());
  Desc d = test_desc();
  d.hidden = false;
  unsigned long shown = 0, after_skip = 0;
  d.frame = [&] {
    SDL_Window* window = SDL_GL_GetCurrentWindow();
    if (frame_count() == 0) place(window, 40, 40);
    int x = 0, y = 0;
    SDL_GetWindowPosition(window, &x, &y);
    request_frame();
    switch (frame_count()) {
      case 0:
        glClearColor(1, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        return FrameOutcome::Rendered;
      case 1:
        shown = user.pixel(x + 80, y + 60);
        glClearColor(0, 0, 1, 1);  // drawn, but the frame says it drew nothing
        glClear(GL_COLOR_BUFFER_BIT);
        return FrameOutcome::Skipped;
      default:
        after_skip = user.pixel(x + 80, y + 60);
        quit();
        return FrameOutcome::Skipped;
    }
  };
  ASSERT_EQ(run(d), RunStatus::Finished) << last_error();
  EXPECT_EQ(shown, 0xFF0000ul);
  EXPECT_EQ(after_skip, 0xFF0000ul);
}

}  // namespace
}  // namespace quorvex::window

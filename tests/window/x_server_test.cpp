// A mapped window against the X server itself: input made by the server (through the XTest
// extension) travels the whole road through SDL to the layer's events, signs and positions
// included; a shown frame reaches the screen.
#include <epoxy/gl.h>

#include <chrono>
#include <string>
#include <vector>

#include "window_harness.hpp"

#include "fake_user.hpp"

namespace quorvex::window {
namespace {

using namespace test;

// Generous limits that only end a broken run: each wait below ends on what it waits for.
constexpr auto kPlaceLimit = std::chrono::seconds(30);
constexpr auto kInputLimit = std::chrono::seconds(60);

// The two tests here map windows and may run at the same time: each keeps to its own part of
// the screen. Moves the window and waits until the server has it there.
bool place(FakeUser& user, SDL_Window* window, int x, int y) {
  SDL_SetWindowPosition(window, x, y);
  auto const limit = std::chrono::steady_clock::now() + kPlaceLimit;
  for (;;) {
    int wx = 0, wy = 0;
    if (user.origin(window, wx, wy) && wx == x && wy == y) return true;
    if (std::chrono::steady_clock::now() > limit) return false;
    SDL_Delay(1);
  }
}

std::string types_of(std::vector<Event> const& events) {
  std::string out;
  for (Event const& ev : events) out += std::to_string(int(ev.type)) + " ";
  return out;
}

TEST(WindowRealInput, PointerWheelKeysAndLeavingTheWindow) {
  FakeUser user;
  ASSERT_TRUE(user.ok()) << "the X server needs the XTest extension";
  user.park();  // the window then sees no pointer before the input made below
  Desc d = test_desc();
  d.hidden = false;
  std::vector<Event> events;
  bool typed = false, left = false;
  d.event = [&](Event const& ev) {
    events.push_back(ev);
    typed = typed || ev.type == EventType::KeyUp;
    // The server keeps the order of the input made below, so the pointer leaving after the key
    // is the last of it. An earlier leave (the window moved away from under the pointer) is not.
    left = left || (typed && ev.type == EventType::MouseLeave);
  };
  bool placed = true;
  std::chrono::steady_clock::time_point give_up;
  d.frame = [&] {
    if (frame_count() == 0) {
      SDL_Window* window = SDL_GL_GetCurrentWindow();
      int const x = 700, y = 500;
      placed = place(user, window, x, y);
      if (!placed) {
        quit();
        return FrameOutcome::Skipped;
      }
      user.move(x + 20, y + 30);
      user.focus(window);
      user.click(1);  // at once after the focus change, which must not swallow it
      user.click(4);  // wheel away from the user
      user.click(6);  // wheel to the left
      ime_set_enabled(true);  // text arrives only while a text control has focus
      user.type(XK_a);
      user.move(x + 400, y + 300);  // outside the 160 x 120 window
      give_up = std::chrono::steady_clock::now() + kInputLimit;
    }
    // No frame is requested: the loop sleeps until the window's next events arrive (or its idle
    // wait ends) and calls again.
    if (left || std::chrono::steady_clock::now() > give_up) quit();
    return FrameOutcome::Skipped;
  };
  ASSERT_EQ(run(d), RunStatus::Finished) << last_error();
  ASSERT_TRUE(placed) << "the server did not put the window at (700, 500)";
  ASSERT_TRUE(left) << "the window did not see the pointer leave after the typed key within " << kInputLimit.count()
                    << " s; event types seen: " << types_of(events);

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
}

TEST(WindowPresent, AShownFrameReachesTheScreenAndASkippedOneChangesNothing) {
  FakeUser user;
  ASSERT_TRUE(user.ok());
  Desc d = test_desc();
  d.hidden = false;
  int const x = 40, y = 40;
  bool placed = true;
  unsigned long shown = 0, after_skip = 0;
  d.frame = [&] {
    SDL_Window* window = SDL_GL_GetCurrentWindow();
    if (frame_count() == 0 && !(placed = place(user, window, x, y))) {
      quit();
      return FrameOutcome::Skipped;
    }
    // What the window's connection sent (a swap's image) is read back only once the server
    // has it: reading through another connection does not wait for it.
    user.settle(window);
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
  ASSERT_TRUE(placed) << "the server did not put the window at (40, 40)";
  EXPECT_EQ(shown, 0xFF0000ul);
  EXPECT_EQ(after_skip, 0xFF0000ul);
}

}  // namespace
}  // namespace quorvex::window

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

// The tests here map windows and may run at the same time: each keeps to its own part of the
// screen.
bool place(FakeUser& user, SDL_Window* window, int x, int y) { return user.place(window, x, y, kPlaceLimit); }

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

// Text input started by the press that focuses a text control, as an application starts it.
struct TextAfterPress {
  bool start_on_press;     // the event callback starts text input when the press arrives
  bool stop_on_first_key;  // and stops it again when the first key goes up
  char const* text;        // the characters delivered
};

// The press and the keys typed after it reach the window together, read in one go after a slow
// frame: the keys that come after text input started carry their text, with their modifiers (the
// Shift of the second key), and no others do.
TEST(WindowRealInput, KeysReadWithThePressThatStartsTextInputCarryTheirText) {
  TextAfterPress const cases[] = {
      {true, false, "hI"},
      {false, false, ""},
      {true, true, "h"},
  };
  for (TextAfterPress const& c : cases) {
    SCOPED_TRACE(testing::Message() << c.start_on_press << c.stop_on_first_key);
    FakeUser user;
    ASSERT_TRUE(user.ok()) << "the X server needs the XTest extension";
    user.park();
    Desc d = test_desc();
    d.hidden = false;
    std::vector<Event> events;
    int releases = 0;
    d.event = [&](Event const& ev) {
      events.push_back(ev);
      if (ev.type == EventType::MouseDown && c.start_on_press) ime_set_enabled(true);
      if (ev.type == EventType::KeyUp && ++releases == 1 && c.stop_on_first_key) ime_set_enabled(false);
    };
    bool placed = true;
    std::chrono::steady_clock::time_point give_up;
    d.frame = [&] {
      if (frame_count() == 0) {
        SDL_Window* window = SDL_GL_GetCurrentWindow();
        int const x = 300, y = 500;
        if (!(placed = place(user, window, x, y))) {
          quit();
          return FrameOutcome::Skipped;
        }
        // The frame returns only after the user clicked and typed.
        user.move(x + 20, y + 30);
        user.focus(window);
        user.click(1);
        user.type(XK_h);
        user.chord(XK_Shift_L, XK_i);
        give_up = std::chrono::steady_clock::now() + kInputLimit;
      }
      if (releases == 3 || std::chrono::steady_clock::now() > give_up) quit();
      return FrameOutcome::Skipped;
    };
    ASSERT_EQ(run(d), RunStatus::Finished) << last_error();
    ASSERT_TRUE(placed) << "the server did not put the window at (300, 500)";
    ASSERT_EQ(releases, 3) << "event types seen: " << types_of(events);
    std::string text;
    for (Event const& ev : of_type(events, {EventType::Char})) text += char(ev.char_code);
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(of_type(events, {EventType::KeyDown}).size(), 3u);
  }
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

// Input-method compositions against a real input-method daemon (a Korean engine) on a private
// session bus, driven by keys and clicks the X server makes. ime_session.sh starts the daemon and
// runs this program; without it the test is skipped.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>

#include "window/detail.hpp"
#include "window_harness.hpp"

#include "fake_user.hpp"

namespace quorvex::window {
namespace {

using namespace test;

constexpr char32_t kHan = U'\uD55C';  // 한: g k s in the Korean two-set layout
constexpr char32_t kHa = U'\uD558';   // 하: g k

std::string composed(Event const& ev) { return ev.ime_text; }

TEST(WindowInputMethodDaemon, ComposesCommitsOnceOnAClickAndLeavesKeysAloneWhenDisabled) {
  if (!std::getenv("QUORVEX_IME_SESSION")) GTEST_SKIP() << "run through tests/window/ime_session.sh";
  FakeUser user;
  ASSERT_TRUE(user.ok()) << "the X server needs the XTest extension";
  Desc d = test_desc();
  d.hidden = false;
  d.idle_wait = 0.05;
  std::vector<Event> events;
  d.event = [&](Event const& ev) { events.push_back(ev); };
  auto seen = [&](auto pred) {
    for (Event const& ev : events)
      if (pred(ev)) return true;
    return false;
  };
  auto const han_composed = [](Event const& ev) {
    return ev.type == EventType::Composition && composed(ev) == "\xED\x95\x9C";
  };
  auto const char_is = [](char32_t cp) {
    return [cp](Event const& ev) { return ev.type == EventType::Char && ev.char_code == uint32_t(cp); };
  };
  int step = 0;
  uint64_t idle_from = 0;
  std::vector<detail::Wake> wakes;
  int x = 0, y = 0;
  std::string failure;
  // Each step waits for the event the last one causes; the deadline only ends a broken run.
  auto const give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  d.frame = [&] {
    SDL_Window* window = SDL_GL_GetCurrentWindow();
    switch (step) {
      case 0:
        SDL_SetWindowPosition(window, 300, 300);
        SDL_GetWindowPosition(window, &x, &y);
        user.focus(window);
        ime_set_enabled(true);            // a text control has focus
        user.chord(XK_Shift_L, XK_space);  // the engine's switch to Korean input
        user.type(XK_g), user.type(XK_k), user.type(XK_s);
        step = 1;
        break;
      case 1:
        if (seen(han_composed)) {
          user.move(x + 40, y + 40);
          user.click(1);  // commits the pre-edit; the engine commits it again on the reset
          step = 2;
        }
        break;
      case 2:
        if (seen([](Event const& ev) { return ev.type == EventType::MouseDown; })) {
          user.type(XK_g), user.type(XK_k), user.type(XK_space);  // a new syllable, committed by space
          step = 3;
        }
        break;
      case 3:
        if (seen(char_is(kHa))) {
          ime_set_enabled(false);  // focus left the text control: keys are shortcuts again
          user.type(XK_g);
          step = 4;
        }
        break;
      case 4:
        if (seen([](Event const& ev) { return ev.type == EventType::KeyDown && ev.key_code == KeyCode::G; })) {
          ime_set_enabled(true);  // an idle window with an input method on still sleeps
          step = 5;
          idle_from = frame_count();
        }
        break;
      default:
        if (frame_count() > idle_from + 1) wakes.push_back(detail::current()->last_wake);
        if (wakes.size() == 6) quit();
        return FrameOutcome::Skipped;  // no frame requested: the loop waits for work
    }
    if (std::chrono::steady_clock::now() > give_up) {
      failure = "stuck at step " + std::to_string(step);
      quit();
    }
    SDL_Delay(5);
    request_frame();
    return FrameOutcome::Skipped;
  };
  ASSERT_EQ(run(d), RunStatus::Finished) << last_error();
  ASSERT_TRUE(failure.empty()) << failure;

  std::u32string typed;
  std::vector<std::string> pre_edits;
  bool composition_after_disable = false;
  bool disabled = false;
  for (Event const& ev : events) {
    if (ev.type == EventType::Char && ev.char_code != ' ') typed.push_back(char32_t(ev.char_code));
    if (ev.type == EventType::Composition && !composed(ev).empty()) pre_edits.push_back(composed(ev));
    if (ev.type == EventType::Char && ev.char_code == uint32_t(kHa)) disabled = true;
    if (disabled && ev.type == EventType::Composition && !composed(ev).empty()) composition_after_disable = true;
  }
  // Each syllable once: the click's commit is not repeated by the engine's commit on reset.
  EXPECT_EQ(typed, (std::u32string{kHan, kHa}));
  // The composition after the click starts empty: its first pre-edit is a lone ㅎ, not 한 + ㅎ.
  auto after_click = std::find(pre_edits.begin(), pre_edits.end(), "\xE3\x85\x8E");
  EXPECT_NE(after_click, pre_edits.end());
  EXPECT_EQ(std::count(pre_edits.begin(), pre_edits.end(), "\xE3\x85\x8E"), 2);
  EXPECT_FALSE(composition_after_disable);
  EXPECT_EQ(std::count(wakes.begin(), wakes.end(), detail::Wake::NotSlept), 0);
  EXPECT_GE(std::count(wakes.begin(), wakes.end(), detail::Wake::IdleWait), 3);
}

}  // namespace
}  // namespace quorvex::window

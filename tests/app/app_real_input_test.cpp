// A view-built App in a mapped window, played by a user through the X server: a click and the
// keys typed right after it arrive while one slow frame runs, so that the window reads them all
// in one go after that frame.
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "app_harness.hpp"
#include "fake_user.hpp"

namespace quorvex {
namespace {

using namespace test;
using namespace window::test;

// Generous limit that only ends a broken run: the run ends on the last key's release.
constexpr auto kInputLimit = std::chrono::seconds(60);

struct ClickThenType {
  char const* target;  // the element clicked: the text input or the button beside it
  char const* value;   // what the input holds afterwards
  bool text_input;     // the window's text input is on afterwards
};

// A user who clicks a control and types at once, while the application spends its frame on a
// heavy rebuild: every key reaches a text input the click focused, as text, and none becomes
// text anywhere else (the input method stays closed there).
TEST(AppRealInput, KeysTypedRightAfterAClickDuringASlowFrameReachTheControlTheClickFocused) {
  ClickThenType const cases[] = {
      {"name", "hello", true},
      {"ok", "", false},
  };
  for (ClickThenType const& c : cases) {
    SCOPED_TRACE(c.target);
    FakeUser user;
    ASSERT_TRUE(user.ok()) << "the X server needs the XTest extension";
    user.park();
    App app{app_test_config()};
    std::string value;
    app.set_view([&](View& v) {
      v.input("", value, {}, "name").on_change([&](std::string_view s) { value = s; });
      v.button("OK", false, "ok");
    });
    std::vector<Event> events;
    size_t releases = 0;
    app.on_event_capture([&](Event const& e, std::vector<Document::HoverInfo> const&) {
      events.push_back(e);
      if (e.type == EventType::KeyUp) ++releases;
      return false;
    });
    bool placed = true, typed = false;
    auto give_up = std::chrono::steady_clock::now() + kInputLimit;
    app.on_frame([&](double) {
      SDL_Window* window = SDL_GL_GetCurrentWindow();
      int const wx = 600, wy = 400;
      if (!typed) {
        Rect const r = app.document().find_element_rect(c.target);
        if (r.w <= 0) return;  // not laid out yet
        if (!(placed = user.place(window, wx, wy))) {
          app.quit(1);
          return;
        }
        // This frame is the slow one: it ends only after the user clicked and typed, 50 ms
        // after the click, so the window finds the press and the keys waiting together.
        user.move(wx + r.x + r.w / 2, wy + r.y + r.h / 2);
        user.focus(window);
        user.click(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        user.type_letters("hello");
        typed = true;
        give_up = std::chrono::steady_clock::now() + kInputLimit;
        return;
      }
      if (releases >= 5 || std::chrono::steady_clock::now() > give_up) app.quit(0);
    });
    ASSERT_EQ(app.run(), 0);
    ASSERT_TRUE(placed) << "the server did not put the window in place";
    ASSERT_EQ(releases, 5u) << "the keys did not all arrive within " << kInputLimit.count() << " s";

    std::string text;
    for (Event const& e : events_of(events, {EventType::TextInput})) text += e.text;
    EXPECT_EQ(text, c.value);
    EXPECT_EQ(events_of(events, {EventType::KeyDown}).size(), 5u);
    EXPECT_EQ(value, c.value);  // as the input reported its edits
    EXPECT_EQ(app.impl().ime_enabled, c.text_input);
  }
}

}  // namespace
}  // namespace quorvex

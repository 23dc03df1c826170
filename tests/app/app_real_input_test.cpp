// A view-built App in a mapped window, played by a user through the X server: a click and the
// keys typed right after it arrive while one slow frame runs, so that the window reads them all
// in one go after that frame; keys typed into a field that a message above it makes anew reach
// the field.
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app_harness.hpp"
#include "css_rect.hpp"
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

// A form as a user writes it: a message above the field while its text is too short. The message
// comes with the first key and goes with the third, and each time the View makes the field anew
// (it replaces everything from the message's place on). Every key the user types, Backspace
// included, reaches the field, and none reaches the page.
TEST(AppRealInput, KeysTypedWhileAMessageComesAndGoesAboveAFieldReachTheField) {
  for (std::string_view const tag : {"input", "textarea"}) {
    for (std::string_view const key : {"name", ""}) {
      SCOPED_TRACE(std::string(tag) + (key.empty() ? " keyless" : " keyed"));
      FakeUser user;
      ASSERT_TRUE(user.ok()) << "the X server needs the XTest extension";
      user.park();
      App app{app_test_config()};
      std::string value;
      app.set_view([&](View& v) {
        if (!value.empty() && value.size() < 3) v.paragraph("Use at least three letters");
        WidgetRef field = tag == "input" ? v.input("Name", value, {}, key) : v.textarea("Name", value, 3, key);
        field.on_change([&](std::string_view s) {
          value = s;
          app.invalidate();
        });
      });
      size_t releases = 0;
      int page_keys = 0;
      app.on_event_capture([&](Event const& e, std::vector<Document::HoverInfo> const&) {
        if (e.type == EventType::KeyUp) ++releases;
        return false;
      });
      app.on_event([&](Event const& e, std::vector<Document::HoverInfo> const&) {
        if (e.type == EventType::KeyDown || e.type == EventType::TextInput) ++page_keys;
        return false;
      });
      // Each burst is typed once every key before it arrived and the field has focus.
      struct Burst {
        std::function<void()> type;
        size_t releases;  // keys released once it arrived
      };
      Burst const bursts[] = {
          {[&] { user.type_letters("ab"); }, 2},
          {[&] { user.type(XK_BackSpace); }, 3},
          {[&] { user.type_letters("bcd"); }, 6},
          {[&] { user.type(XK_BackSpace); }, 7},
      };
      size_t next = 0;
      bool placed = true, clicked = false;
      auto give_up = std::chrono::steady_clock::now() + kInputLimit;
      app.on_frame([&](double) {
        SDL_Window* window = SDL_GL_GetCurrentWindow();
        int const wx = 600, wy = 400;
        if (std::chrono::steady_clock::now() > give_up) return app.quit(0);
        if (!clicked) {
          Rect const r = test::css_rect(app.document(), tag);
          if (r.w <= 0) return;  // not laid out yet
          if (!(placed = user.place(window, wx, wy))) return app.quit(1);
          user.move(wx + r.x + r.w / 2, wy + r.y + r.h / 2);
          user.focus(window);
          user.click(1);
          clicked = true;
          return;
        }
        bool const arrived = next == 0 || releases >= bursts[next - 1].releases;
        if (!app.document().text_editing_active()) {
          if (next > 0 && arrived) app.quit(2);  // the field lost the focus
          return;                                // else the click has not arrived yet
        }
        if (!arrived) return;
        if (next == std::size(bursts)) return app.quit(0);
        bursts[next++].type();
      });
      int const code = app.run();
      ASSERT_TRUE(placed) << "the server did not put the window in place";
      ASSERT_NE(code, 2) << "the field lost the focus after " << releases << " keys";
      ASSERT_EQ(code, 0);
      ASSERT_EQ(next, std::size(bursts)) << "the keys did not arrive within " << kInputLimit.count() << " s";
      EXPECT_EQ(releases, 7u);
      EXPECT_EQ(value, "abc");
      EXPECT_EQ(page_keys, 0);
      EXPECT_TRUE(app.document().text_editing_active());
      EXPECT_TRUE(app.impl().ime_enabled);
    }
  }
}

}  // namespace
}  // namespace quorvex

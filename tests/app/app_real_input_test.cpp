// A view-built App in a mapped window, played by a user through the X server: a click and the
// keys typed right after it arrive while one slow frame runs, so that the window reads them all
// in one go after that frame; keys typed into a field that a message above it makes anew reach
// the field; a composer's reset reaches its field when the keys and the Enter arrive in one frame,
// and the keys typed right after a send in the same frame go onto the emptied field; a click on a
// label whose control is hidden or disabled, and a rebuild that hides the focused field, leave the
// keys no hidden control to go into, and a picker made again stays open; the punctuation keys the
// header names reach handlers by their Key.
#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app_harness.hpp"
#include "css_rect.hpp"
#include "fake_user.hpp"
#include "framework/document/document_impl.hpp"
#include "framework/document/model/blocks.hpp"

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

// Waits until SDL's queue holds `count` key releases (the keys a frame handler typed): the window
// then reads them all, one after the other, before its next frame. False after kInputLimit.
bool keys_queued(size_t count) {
  auto const give_up = std::chrono::steady_clock::now() + kInputLimit;
  for (;;) {
    SDL_PumpEvents();
    SDL_Event queued[256];
    int const n = SDL_PeepEvents(queued, 256, SDL_PEEKEVENT, SDL_KEYUP, SDL_KEYUP);
    if (n >= 0 && size_t(n) >= count) return true;
    if (std::chrono::steady_clock::now() > give_up) return false;
    SDL_Delay(1);
  }
}

struct ComposerCase {
  char const* tag;  // the composer's control: "input" or "textarea"
  bool one_frame;   // the message's keys and its Enter typed in one frame
};

// A chat composer written the README's way (its change handler stores the draft and asks for a
// rebuild; Enter, through a capture handler, sends the draft and sets it to ""), used through the
// X server. A frame handler plays the user, so that frame lasts as long as the user types: what
// is typed in one handler reaches the App in one go after it, with no rebuild between the keys.
// The reset reaches the control, whether the Enter came with the keys or a frame later, and the
// next message is sent alone.
TEST(AppRealInput, AComposersResetReachesItsControlWhenTheKeysAndTheEnterArriveInOneFrame) {
  ComposerCase const cases[] = {{"input", true}, {"input", false}, {"textarea", true}, {"textarea", false}};
  for (ComposerCase const& c : cases) {
    SCOPED_TRACE(std::string(c.tag) + (c.one_frame ? ", keys and Enter in one frame" : ", Enter a frame later"));
    FakeUser user;
    ASSERT_TRUE(user.ok()) << "the X server needs the XTest extension";
    user.park();
    App app{app_test_config()};
    std::string draft;
    std::vector<std::string> sent;
    auto const send = [&] {
      sent.push_back(draft);
      draft.clear();
      app.invalidate();
    };
    app.set_view([&](View& v) {
      WidgetRef box =
          std::string_view(c.tag) == "input" ? v.input("", draft, {}, "msg") : v.textarea("", draft, 2, "msg");
      box.on_change([&](std::string_view s) {
        draft = s;
        app.invalidate();
      });
      v.button("Send", true, "send").on_click(send);
    });
    size_t clicks = 0, releases = 0, enters = 0;
    app.on_event_capture([&](Event const& e, std::vector<Document::HoverInfo> const&) {
      if (e.type == EventType::MouseUp) ++clicks;
      if (e.type == EventType::KeyUp) ++releases;
      if (e.type != EventType::KeyDown || e.key != Key::Enter || !app.document().text_editing_active()) return false;
      ++enters;
      send();
      return true;
    });
    // The user's steps, each taken once the window has read what the one before typed: a click
    // into the control, then the messages and their Enters.
    std::vector<std::function<size_t()>> steps;  // each returns the key releases it typed
    for (char const* message : {"hello", "next"}) {
      if (c.one_frame) {
        steps.push_back([&user, message] {
          user.type_letters(message);
          user.type(XK_Return);
          return std::strlen(message) + 1;
        });
      } else {
        steps.push_back([&user, message] {
          user.type_letters(message);
          return std::strlen(message);
        });
        steps.push_back([&user] {
          user.type(XK_Return);
          return size_t(1);
        });
      }
    }
    bool placed = true, queued = true, clicked = false, arrived = true;
    size_t step = 0, typed = 0;
    auto give_up = std::chrono::steady_clock::now() + kInputLimit;
    app.on_frame([&](double) {
      if (std::chrono::steady_clock::now() > give_up) {
        arrived = false;
        return app.quit(1);
      }
      if (!clicked) {
        Rect const r = test::css_rect(app.document(), c.tag);
        if (r.w <= 0) return;  // not laid out yet
        SDL_Window* window = SDL_GL_GetCurrentWindow();
        int const wx = 600, wy = 400;
        if (!(placed = user.place(window, wx, wy))) return app.quit(1);
        SDL_RaiseWindow(window);
        user.move(wx + r.x + r.w / 2, wy + r.y + r.h / 2);
        user.focus(window);
        user.click(1);
        clicked = true;
        return;
      }
      if (clicks == 0 || releases < typed) return;  // what the last step typed has not all arrived
      if (step == steps.size()) {
        if (!app.impl().rebuild_requested) app.quit(0);  // the last Enter's rebuild has run
        return;
      }
      typed += steps[step++]();
      if (!(queued = keys_queued(typed - releases))) app.quit(1);
      give_up = std::chrono::steady_clock::now() + kInputLimit;
    });
    ASSERT_EQ(app.run(), 0);
    ASSERT_TRUE(placed) << "the server did not put the window in place";
    ASSERT_TRUE(queued && arrived) << "the click or the keys did not arrive within " << kInputLimit.count() << " s";

    EXPECT_EQ(enters, 2u);
    EXPECT_EQ(sent, (std::vector<std::string>{"hello", "next"}));
    dom::Element const* control = test::css_element(app.document(), c.tag);
    ASSERT_NE(control, nullptr);
    int32_t const block = detail::block_index_for_exact_element(app.document().impl(), control);
    ASSERT_GE(block, 0);
    EXPECT_EQ(app.document().impl().model.blocks[size_t(block)].value(), "");  // the control shows the reset
  }
}

// ---- where the focus may rest --------------------------------------------------------------------

// A user's step through the X server, taken once the window has read the steps before it: a
// click at the middle of the first laid-out element a selector matches, letters typed, or a
// change of the application's own followed by its rebuild.
struct UserStep {
  char const* click = nullptr;
  char const* letters = nullptr;
  std::function<void()> change;
};

// Plays the steps on `app` in a mapped window; false when the window was not placed or the steps
// did not all arrive within kInputLimit.
bool play(App& app, std::vector<UserStep> const& steps) {
  FakeUser user;
  if (!user.ok()) return false;
  user.park();
  size_t clicks = 0, releases = 0;
  app.on_event_capture([&](Event const& e, std::vector<Document::HoverInfo> const&) {
    if (e.type == EventType::MouseUp) ++clicks;
    if (e.type == EventType::KeyUp) ++releases;
    return false;
  });
  size_t next = 0, clicked = 0, typed = 0;
  bool placed = false, done = false;
  auto give_up = std::chrono::steady_clock::now() + kInputLimit;
  app.on_frame([&](double) {
    SDL_Window* window = SDL_GL_GetCurrentWindow();
    int const wx = 600, wy = 400;
    if (std::chrono::steady_clock::now() > give_up) return app.quit(1);
    if (!placed) {
      if (css_rect(app.document(), "input").w <= 0) return;  // not laid out yet
      if (!(placed = user.place(window, wx, wy))) return app.quit(1);
      SDL_RaiseWindow(window);
      user.focus(window);
      return;
    }
    if (clicks < clicked || releases < typed || app.impl().rebuild_requested) return;  // not all arrived
    if (next == steps.size()) {
      done = true;
      return app.quit(0);
    }
    UserStep const& step = steps[next];
    Rect const r = step.click ? css_rect(app.document(), step.click) : Rect{};
    if (step.click && r.w <= 0) return;  // what the last step showed is not laid out yet
    ++next;
    give_up = std::chrono::steady_clock::now() + kInputLimit;
    if (step.click) {
      user.move(wx + r.x + r.w / 2, wy + r.y + r.h / 2);
      user.click(1);
      ++clicked;
    } else if (step.letters) {
      user.type_letters(step.letters);
      typed += std::strlen(step.letters);
    } else if (step.change) {
      step.change();
      app.invalidate();
    }
  });
  return app.run() == 0 && done;
}

// The value of the first text control a selector matches.
std::string control_value(App& app, char const* selector) {
  dom::Element const* const e = css_element(app.document(), selector);
  int32_t const b = e ? detail::block_index_for_exact_element(app.document().impl(), e) : -1;
  return b < 0 ? "<no control>" : std::string(app.document().impl().model.blocks[size_t(b)].value());
}

// The upload form: a name field, and a label "l" styled as a button for a control "c" beside it.
// The user types into the field, clicks the label and types on: a control that is not shown takes
// no focus (nothing has it, and the keys reach no control); a disabled one leaves it in the field.
TEST(AppRealInput, AClickOnTheLabelOfAControlNotShownOrDisabledFocusesNothingTheKeysCannotReach) {
  struct Case {
    char const* what;
    char const* markup;
    char const* name;       // the name field afterwards
    char const* control;    // the control afterwards
    bool field_keeps_focus;
  };
  Case const cases[] = {
      {"a hidden file input", "<label for=c id=l class=plx-btn>Upload</label><input type=file id=c style='display:none'>",
       "ab", "", false},
      {"a hidden text field", "<label for=c id=l class=plx-btn>Rename</label><input id=c value=x style='display:none'>",
       "ab", "x", false},
      {"a disabled text field", "<label for=c id=l class=plx-btn>Rename</label><input id=c value=x disabled>", "abcd",
       "x", true},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    App app{app_test_config()};
    app.set_view([&](View& v) {
      v.input("Name", "", {}, "name");
      v.html(c.markup);
    });
    ASSERT_TRUE(play(app, {{.click = "input[data-qvx-name=name]"},
                           {.letters = "ab"},
                           {.click = "#l"},
                           {.letters = "cd"}}))
        << "the window was not placed, or the clicks and keys did not arrive within " << kInputLimit.count() << " s";
    EXPECT_EQ(control_value(app, "input[data-qvx-name=name]"), c.name);
    EXPECT_EQ(control_value(app, "#c"), c.control);
    detail::DocumentImpl const& doc = app.document().impl();
    dom::Element const* const focused = detail::element_for_block(doc, doc.input.focused_block);
    EXPECT_EQ(focused, c.field_keeps_focus ? css_element(app.document(), "input[data-qvx-name=name]") : nullptr);
    EXPECT_EQ(app.impl().ime_enabled, c.field_keeps_focus);
  }
}

// The user types into a field, the application rebuilds, the user types on. A field the rebuild
// hides loses the focus: the keys after it reach no control. A colour field whose picker the user
// opened and typed into stays open when a notice comes above it, and the keys after it go on into
// the picker's field, on screen.
TEST(AppRealInput, AFieldARebuildHidesLosesTheFocusAndAPickerMadeAgainStaysOpenWithIt) {
  struct Case {
    char const* what;
    std::function<void(View&, bool changed)> build;
    char const* open;   // clicked first; null: nothing
    char const* field;  // the field clicked and typed into
    char const* layer;  // open afterwards; null: none
    bool keeps_focus;
  };
  Case const cases[] = {
      {"a field hidden by a rebuild",
       [](View& v, bool changed) {
         WidgetRef field = v.input("Name", "", {}, "name");
         if (changed) field.attr("style", "display:none");
       },
       nullptr, "input[data-qvx-name=name]", nullptr, false},
      {"a colour field's open picker, a notice inserted above",
       [](View& v, bool changed) {
         if (changed) v.paragraph("Saved");
         v.colorfield("Tint", "#3366cc", "tint");
       },
       ".plx-colorfield__caret", ".plx-colorfield__picker-input", "#qvx-cf-tint-picker", true},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    App app{app_test_config()};
    bool changed = false;
    app.set_view([&](View& v) { c.build(v, changed); });
    std::vector<UserStep> steps;
    if (c.open) steps.push_back({.click = c.open});
    steps.push_back({.click = c.field});
    steps.push_back({.letters = "gh"});  // no hex digits: the picker reads none as a colour
    steps.push_back({.change = [&] { changed = true; }});
    steps.push_back({.letters = "jk"});
    ASSERT_TRUE(play(app, steps)) << "the window was not placed, or the clicks and keys did not arrive within "
                                  << kInputLimit.count() << " s";
    std::string const value = control_value(app, c.field);
    EXPECT_NE(value.find("gh"), std::string::npos) << value;
    EXPECT_EQ(value.find("ghjk") != std::string::npos, c.keeps_focus) << value;
    if (c.layer) {
      dom::Element const* const layer = css_element(app.document(), c.layer);
      ASSERT_NE(layer, nullptr);
      EXPECT_FALSE(layer->has_attribute("hidden"));
    }
    EXPECT_EQ(app.document().text_editing_active(), c.keeps_focus);
  }
}

// Who sends the draft and sets it to "" in a form used under slow frames.
struct SendBy {
  char const* who;
  bool enter;  // Enter, taken by a capture handler (a chat composer); else a click on Add (a task form)
};

// A chat composer and a task form as users write them (the field's change handler stores the
// draft and asks for a rebuild; Enter or the Add button sends the draft and sets it to ""), used
// through the X server under slow frames: a frame handler plays the user, so that frame lasts as
// long as the user types, and what is typed in it reaches the App in one go afterwards. The user
// types a message, sends it and at once types the next one (after a click back into the field
// where a click on Add took the focus): the rebuild the send asked for runs before those events,
// so the keys go onto the empty field, and the next send sends them alone.
TEST(AppRealInput, KeysTypedRightAfterASendInOneSlowFrameGoOntoTheEmptyField) {
  SendBy const cases[] = {{"Enter through a capture handler", true}, {"a click on Add", false}};
  for (std::string_view const tag : {"input", "textarea"}) {
    for (SendBy const& c : cases) {
      SCOPED_TRACE(std::string(tag) + ", " + c.who);
      FakeUser user;
      ASSERT_TRUE(user.ok()) << "the X server needs the XTest extension";
      user.park();
      App app{app_test_config()};
      std::string draft;
      std::vector<std::string> sent;
      auto const send = [&] {
        sent.push_back(draft);
        draft.clear();
        app.invalidate();
      };
      app.set_view([&](View& v) {
        WidgetRef box = tag == "input" ? v.input("", draft, {}, "draft") : v.textarea("", draft, 2, "draft");
        box.on_change([&](std::string_view s) {
          draft = s;
          app.invalidate();
        });
        v.button("Add", true, "add").on_click(send);
      });
      size_t clicks = 0, releases = 0;
      app.on_event_capture([&](Event const& e, std::vector<Document::HoverInfo> const&) {
        if (e.type == EventType::MouseUp) ++clicks;
        if (e.type == EventType::KeyUp) ++releases;
        if (!c.enter || e.type != EventType::KeyDown || e.key != Key::Enter || !app.document().text_editing_active())
          return false;
        send();
        return true;
      });
      int const wx = 600, wy = 400;
      auto const click_on = [&](Rect r) {
        user.move(wx + r.x + r.w / 2, wy + r.y + r.h / 2);
        user.click(1);
      };
      // Sends as the case does; returns the key releases it typed. A click on Add takes the
      // focus: the user clicks back into the field.
      auto const send_now = [&]() -> size_t {
        if (!c.enter) {
          click_on(app.document().find_element_rect("add"));
          click_on(test::css_rect(app.document(), tag));
          return 0;
        }
        user.type(XK_Return);
        return 1;
      };
      // The user's steps, each taken once the window has read what the one before did: a click
      // into the field, "one", a send and "two" in one frame, then a send. Each returns the key
      // releases and the clicks it made.
      struct Made {
        size_t releases, clicks;
      };
      std::vector<std::function<Made()>> const steps = {
          [&] {
            click_on(test::css_rect(app.document(), tag));
            return Made{0, 1};
          },
          [&] {
            user.type_letters("one");
            size_t const keys = 3 + send_now();
            user.type_letters("two");
            return Made{keys + 3, c.enter ? 0u : 2u};
          },
          [&] { return Made{send_now(), c.enter ? 0u : 2u}; },
      };
      bool placed = true, queued = true, arrived = true;
      size_t step = 0, typed = 0, clicked = 0;
      auto give_up = std::chrono::steady_clock::now() + kInputLimit;
      app.on_frame([&](double) {
        if (std::chrono::steady_clock::now() > give_up) {
          arrived = false;
          return app.quit(1);
        }
        if (step == 0) {
          if (test::css_rect(app.document(), tag).w <= 0) return;  // not laid out yet
          SDL_Window* window = SDL_GL_GetCurrentWindow();
          if (!(placed = user.place(window, wx, wy))) return app.quit(1);
          SDL_RaiseWindow(window);
          user.focus(window);
        }
        if (clicks < clicked || releases < typed) return;  // what the last step did has not all arrived
        if (step == steps.size()) {
          if (!app.impl().rebuild_requested) app.quit(0);  // the last send's rebuild has run
          return;
        }
        Made const made = steps[step++]();
        typed += made.releases;
        clicked += made.clicks;
        if (typed > releases && !(queued = keys_queued(typed - releases))) app.quit(1);
        give_up = std::chrono::steady_clock::now() + kInputLimit;
      });
      ASSERT_EQ(app.run(), 0);
      ASSERT_TRUE(placed) << "the server did not put the window in place";
      ASSERT_TRUE(queued && arrived) << "the clicks or the keys did not arrive within " << kInputLimit.count() << " s";

      EXPECT_EQ(sent, (std::vector<std::string>{"one", "two"}));
      dom::Element const* control = test::css_element(app.document(), tag);
      ASSERT_NE(control, nullptr);
      int32_t const block = detail::block_index_for_exact_element(app.document().impl(), control);
      ASSERT_GE(block, 0);
      EXPECT_EQ(app.document().impl().model.blocks[size_t(block)].value(), "");
    }
  }
}

// A handler written from the header: Space, Minus, Equal and the brackets pressed on the page
// reach it with the Key it names them by. Space typed into a field is still a space there.
TEST(AppRealInput, KeysTheHeaderNamesReachTheHandlersWithTheirKeyAndSpaceStillTypesASpace) {
  FakeUser user;
  ASSERT_TRUE(user.ok()) << "the X server needs the XTest extension";
  user.park();
  App app{app_test_config()};
  std::string value;
  app.set_view([&](View& v) { v.input("", value, {}, "note").on_change([&](std::string_view s) { value = s; }); });
  size_t releases = 0;
  app.on_event_capture([&](Event const& e, std::vector<Document::HoverInfo> const&) {
    if (e.type == EventType::KeyUp) ++releases;
    return false;
  });
  std::vector<Key> page_keys;
  app.on_event([&](Event const& e, std::vector<Document::HoverInfo> const&) {
    if (e.type == EventType::KeyDown) page_keys.push_back(e.key);
    return false;
  });
  KeySym const named[] = {XK_space, XK_minus, XK_equal, XK_bracketleft, XK_bracketright};
  int step = 0;
  bool placed = true;
  auto give_up = std::chrono::steady_clock::now() + kInputLimit;
  app.on_frame([&](double) {
    if (std::chrono::steady_clock::now() > give_up) return app.quit(1);
    SDL_Window* window = SDL_GL_GetCurrentWindow();
    int const wx = 600, wy = 400;
    Rect const r = test::css_rect(app.document(), "input");
    if (step == 0) {         // the keys on the page, no field focused
      if (r.w <= 0) return;  // not laid out yet
      if (!(placed = user.place(window, wx, wy))) return app.quit(1);
      user.focus(window);
      for (KeySym const sym : named) {
        user.type(sym);
        SDL_Delay(5);
      }
      step = 1;
    } else if (step == 1 && releases >= std::size(named)) {  // a click into the field
      user.move(wx + r.x + r.w / 2, wy + r.y + r.h / 2);
      user.click(1);
      step = 2;
    } else if (step == 2 && app.document().text_editing_active()) {  // "a b" typed into it
      user.type_letters("a");
      SDL_Delay(5);
      user.type(XK_space);
      SDL_Delay(5);
      user.type_letters("b");
      step = 3;
    } else if (step == 3 && releases >= std::size(named) + 3) {
      app.quit(0);
    }
  });
  ASSERT_EQ(app.run(), 0) << "the keys did not arrive within " << kInputLimit.count() << " s";
  ASSERT_TRUE(placed) << "the server did not put the window in place";
  EXPECT_EQ(page_keys, (std::vector<Key>{Key::Space, Key::Minus, Key::Equal, Key::BracketLeft, Key::BracketRight}));
  EXPECT_EQ(value, "a b");
}

}  // namespace
}  // namespace quorvex

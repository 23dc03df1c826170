// Whose handlers a user's action runs in a View the App builds: those of the widget acted on,
// found from its own node whether or not it has a key, and only those, also when widgets under
// other parents share its key.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <deque>
#include <functional>
#include <stdexcept>
#include <string_view>
#include <string>
#include <vector>

#include "framework/document/document_impl.hpp"
#include "quorvex/app.hpp"
#include "quorvex/view.hpp"
#include "css_rect.hpp"
#include "stderr_capture.hpp"

namespace quorvex {
namespace {

using Calls = std::vector<std::string>;

// A handler that logs its tag (and the value it was given).
std::function<void()> logs(Calls& calls, std::string tag) {
  return [&calls, tag] { calls.push_back(tag); };
}
std::function<void(std::string_view)> logs_value(Calls& calls, std::string tag) {
  return [&calls, tag](std::string_view value) { calls.push_back(tag + ":" + std::string(value)); };
}

void press_and_release(App& app, std::string_view selector) {
  app.document().layout(480, 480);
  Rect const r = test::css_rect(app.document(), selector);
  ASSERT_GT(r.w, 0) << selector;
  Event e;
  e.pos = {r.x + r.w / 2, r.y + r.h / 2};
  e.button = MouseButton::Left;
  for (EventType type : {EventType::MouseMove, EventType::MouseDown, EventType::MouseUp}) {
    e.type = type;
    app.dispatch(e);
  }
}

// Clicks into the text field and types.
void type_into(App& app, std::string_view selector, std::string_view text) {
  press_and_release(app, selector);
  Event e;
  e.type = EventType::TextInput;
  e.text = std::string(text);
  app.dispatch(e);
}

// Two cards, "a" and "b", each built by `build` with the card's tag.
std::function<void(View&)> two_cards(Calls& calls, std::function<void(View&, Calls&, std::string const&)> build) {
  return [&calls, build](View& v) {
    for (std::string const tag : {"a", "b"}) {
      View::Scope const card = v.card({}, "card-" + tag);
      build(v, calls, tag);
    }
  };
}

struct HandlerCase {
  char const* what;
  std::function<std::function<void(View&)>(Calls&)> page;
  std::function<void(App&)> act;
  Calls expected;
};

TEST(WidgetHandlers, TheWidgetActedOnRunsItsOwnHandlersKeyedOrNot) {
  HandlerCase const cases[] = {
      {"a keyless button",
       [](Calls& c) { return [&c](View& v) { v.button("Click me").on_click(logs(c, "click")); }; },
       [](App& app) { press_and_release(app, "button"); }, {"click"}},
      {"a keyless text input",
       [](Calls& c) {
         return [&c](View& v) {
           v.input("Name", "").on_change(logs_value(c, "change")).on_commit(logs_value(c, "commit"));
         };
       },
       [](App& app) { type_into(app, "input", "Ada"); }, {"change:Ada", "commit:Ada"}},
      {"a keyless checkbox",
       [](Calls& c) { return [&c](View& v) { v.checkbox("Agree", false).on_change(logs_value(c, "change")); }; },
       [](App& app) { press_and_release(app, ".plx-check"); }, {"change:true"}},
      {"a keyless button in a keyless card that has its own click handler",
       [](Calls& c) {
         return [&c](View& v) {
           View::Scope const card = v.card();
           card.ref().on_click(logs(c, "card"));
           v.button("Click me").on_click(logs(c, "button"));
         };
       },
       [](App& app) { press_and_release(app, "button"); }, {"button"}},
      {"a keyless input without handlers in a card with change handlers",
       [](Calls& c) {
         return [&c](View& v) {
           View::Scope const card = v.card();
           card.ref().on_change(logs_value(c, "card"));
           v.input("Name", "");
         };
       },
       [](App& app) { type_into(app, "input", "Ada"); }, {"card:Ada"}},
      {"a keyed input without handlers in a card with change handlers",
       [](Calls& c) {
         return [&c](View& v) {
           View::Scope const card = v.card();
           card.ref().on_change(logs_value(c, "card"));
           v.input("Name", "", {}, "name");
         };
       },
       [](App& app) { type_into(app, "input", "Ada"); }, {}},
      {"one of two buttons keyed alike under two cards",
       [](Calls& c) {
         return two_cards(c, [](View& v, Calls& calls, std::string const& tag) {
           v.button("OK", false, "ok").on_click(logs(calls, tag));
         });
       },
       [](App& app) {
         press_and_release(app, ".card-b button");
         press_and_release(app, ".card-a button");
       },
       {"b", "a"}},
      {"one of two inputs keyed alike under two cards",
       [](Calls& c) {
         return two_cards(c, [](View& v, Calls& calls, std::string const& tag) {
           v.input("Name", "", {}, "name").on_change(logs_value(calls, tag));
         });
       },
       [](App& app) { type_into(app, ".card-a input", "Ada"); }, {"a:Ada"}},
      {"one of two checkboxes keyed alike under two cards, committing",
       [](Calls& c) {
         return two_cards(c, [](View& v, Calls& calls, std::string const& tag) {
           v.checkbox("Agree", false, "agree").on_commit(logs_value(calls, tag));
         });
       },
       [](App& app) { press_and_release(app, ".card-b .plx-check"); }, {"b:true"}},
  };
  for (HandlerCase const& c : cases) {
    Calls calls;
    App app;
    app.set_view(c.page(calls));
    c.act(app);
    EXPECT_EQ(calls, c.expected) << c.what;

    // The same page built into a View of the program's own and loaded.
    calls.clear();
    App loading;
    {
      View view;
      view.begin(static_cast<ViewSink*>(nullptr));
      c.page(calls)(view);
      view.end();
      loading.load_view(view);
    }
    c.act(loading);
    EXPECT_EQ(calls, c.expected) << c.what << ", loaded";
  }
}

// After each build a widget's handlers are those that build gave it. Three builds of one page:
// the first gives the first widget of a kind a handler ("x"), the second no longer gives one to
// the widget that now stands first, the third gives that widget its own ("y"). The first widget
// is acted on after each: a handler the second build did not give never runs.
struct HandlerKind {
  char const* what;
  std::function<WidgetRef(View&, std::string const& label, std::string const& key)> build;
  std::function<void(WidgetRef&, Calls&, std::string const& tag)> give;
  std::function<void(App&)> act;  // on the first widget of the kind
};

HandlerKind const kHandlerKinds[] = {
    {"click", [](View& v, std::string const& label, std::string const& key) { return v.button(label, false, key); },
     [](WidgetRef& r, Calls& c, std::string const& tag) { r.on_click(logs(c, tag)); },
     [](App& app) { press_and_release(app, "button"); }},
    {"change", [](View& v, std::string const& label, std::string const& key) { return v.input(label, "", {}, key); },
     [](WidgetRef& r, Calls& c, std::string const& tag) {
       r.on_change([&c, tag](std::string_view) { c.push_back(tag); });
     },
     [](App& app) { type_into(app, "input", "a"); }},
    {"commit", [](View& v, std::string const& label, std::string const& key) { return v.checkbox(label, false, key); },
     [](WidgetRef& r, Calls& c, std::string const& tag) {
       r.on_commit([&c, tag](std::string_view) { c.push_back(tag); });
     },
     [](App& app) { press_and_release(app, ".plx-check"); }},
};

// One widget of a build: its label and the tag of the handler it is given (empty: none).
struct BuiltWidget {
  char const* label;
  char const* handler;
};

struct HandlerPass {
  char const* what;
  bool rows;  // each widget in a row of its own (keyless containers built in a loop)
  std::vector<BuiltWidget> builds[3];
};

HandlerPass const kHandlerPasses[] = {
    {"the builder stops giving the handler", false, {{{"X", "x"}}, {{"X", ""}}, {{"X", "y"}}}},
    {"the widget is removed and the next one takes its place",
     false,
     {{{"X", "x"}, {"Y", ""}}, {{"Y", ""}}, {{"Y", "y"}}}},
    {"the widget's row is removed and the next row moves into its place",
     true,
     {{{"X", "x"}, {"Y", ""}}, {{"Y", ""}}, {{"Y", "y"}}}},
};

TEST(WidgetHandlers, ABuildKeepsOnlyTheHandlersItGives) {
  for (HandlerKind const& kind : kHandlerKinds) {
    for (HandlerPass const& pass : kHandlerPasses) {
      for (bool const keyed : {false, true}) {
        // Keyed alike: in a loop every widget gets the same key, as in rows under other parents.
        SCOPED_TRACE(std::string(kind.what) + ", " + pass.what + (keyed ? ", keyed alike" : ", keyless"));
        Calls calls;
        size_t build = 0;
        App app;
        auto const page = [&](View& v) {
          for (BuiltWidget const& w : pass.builds[build]) {
            View::Scope const row = pass.rows ? v.container("row") : View::Scope();
            WidgetRef ref = kind.build(v, w.label, keyed ? "w" : "");
            if (*w.handler) kind.give(ref, calls, w.handler);
          }
        };
        Calls const expected[3] = {{"x"}, {"x"}, {"x", "y"}};
        for (build = 0; build < 3; ++build) {
          // A key repeated under one parent is reported; that is not what is tested here.
          test::capture_stderr([&] { build == 0 ? app.set_view(page) : app.rebuild_view(); });
          kind.act(app);
          EXPECT_EQ(calls, expected[build]) << "after build " << build + 1;
        }
      }
    }
  }
}

// A change finds its field's handlers by node, in the View's own tables while the App's callbacks
// are those the View gives; a rebuild whose builder throws after giving other handlers leaves
// the App the previous ones, and a load of another page leaves it none of the View's.
TEST(WidgetHandlers, TypedTextReachesTheHandlersTheAppHoldsAfterAFailedBuildOrALoad) {
  Calls calls;
  int build = 0;
  App app;
  auto const page = [&](View& v) {
    for (int i = 0; i < 3; ++i) {
      std::string const tag = "b" + std::to_string(build) + "-" + std::to_string(i);
      v.input("", "", {}, i == 1 ? "field" : "").on_change([&calls, tag](std::string_view) { calls.push_back(tag); });
    }
    if (build == 1) throw std::runtime_error("builder failed");
  };
  app.set_view(page);
  type_into(app, "[data-qvx-name=field]", "x");
  EXPECT_EQ(calls, (Calls{"b0-1"}));
  build = 1;
  test::capture_stderr([&] { EXPECT_THROW(app.rebuild_view(), std::runtime_error); });
  type_into(app, "[data-qvx-name=field]", "y");
  EXPECT_EQ(calls, (Calls{"b0-1", "b0-1"}));
  build = 2;
  app.rebuild_view();
  type_into(app, "[data-qvx-name=field]", "z");
  EXPECT_EQ(calls, (Calls{"b0-1", "b0-1", "b2-1"}));
  app.load_html("<input data-qvx-name=field>");
  type_into(app, "input", "w");
  EXPECT_EQ(calls, (Calls{"b0-1", "b0-1", "b2-1"}));
}

// A menu button that owns its menu and a colour field's swatch menu find their menus by element
// ids made from their keys (a keyless colour field's swatch menu's is the same for all): built
// alike in three rows, the middle row's trigger opens that row's menu, placed at that trigger, and the item
// chosen there acts for that row only.
struct OwnMenuCase {
  char const* what;
  std::function<void(View&, Calls&, std::string const& tag)> build;
  char const* item;      // inside the row
  Calls expected;        // of the middle row, tagged "b"
  char const* color;     // the colour the middle row's field then holds; null for a menu button
};

std::function<void(View&)> three_rows(Calls& calls, std::function<void(View&, Calls&, std::string const&)> build) {
  return [&calls, build](View& v) {
    for (std::string const tag : {"a", "b", "c"}) {
      View::Scope const card = v.card({}, "card-" + tag);
      build(v, calls, tag);
    }
  };
}

// Of rows "a", "b" and "c" (cards "card-a" ...), each with a menu button, only the middle one's
// menu shows and only its trigger is expanded.
void expect_only_the_middle_rows_menu_open(Document& doc) {
  for (std::string const row : {".card-a ", ".card-b ", ".card-c "}) {
    dom::Element const* const menu = test::css_element(doc, row + ".plx-menu");
    dom::Element const* const trigger = test::css_element(doc, row + "[data-plx-toggle=menu]");
    ASSERT_TRUE(menu && trigger) << row;
    bool const open = row == ".card-b ";
    EXPECT_EQ(menu->has_attribute("hidden"), !open) << row;
    EXPECT_EQ(trigger->get_attribute("aria-expanded") == "true", open) << row;
  }
}

TEST(WidgetHandlers, AMenuOfWidgetsBuiltAlikeInRowsIsTheRowsOwn) {
  OwnMenuCase const cases[] = {
      {"menu buttons and items keyed alike",
       [](View& v, Calls& c, std::string const& t) {
         v.menu_button("More", [&c, t](View& m) { m.menu_item("Delete", {}, {}, "delete").on_click(logs(c, t)); },
                       "more");
       },
       ".plx-menu__item", {"b"}, nullptr},
      {"colour fields keyed alike",
       [](View& v, Calls& c, std::string const& t) {
         v.color_field("Tint", "#ff0000", {"#ff0000", "#0000ff"}, "tint").on_change(logs_value(c, t));
       },
       "[data-plx-value='#0000ff']", {"b:#0000ff"}, "#0000ff"},
      {"keyless colour fields",
       [](View& v, Calls& c, std::string const& t) {
         v.color_field("Tint", "#ff0000", {"#ff0000", "#0000ff"}).on_change(logs_value(c, t));
       },
       "[data-plx-value='#0000ff']", {"b:#0000ff"}, "#0000ff"},
  };
  for (OwnMenuCase const& c : cases) {
    for (bool const loaded : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (loaded ? ", loaded" : ""));
      Calls calls;
      App app;
      if (loaded) {
        View view;
        view.begin(static_cast<ViewSink*>(nullptr));
        three_rows(calls, c.build)(view);
        view.end();
        app.load_view(view);
      } else {
        app.set_view(three_rows(calls, c.build));
      }
      Document& doc = app.document();
      press_and_release(app, ".card-b [data-plx-toggle=menu]");
      expect_only_the_middle_rows_menu_open(doc);
      doc.layout(480, 480);
      Rect const trigger = test::css_rect(doc, ".card-b [data-plx-toggle=menu]");
      Rect const menu = test::css_rect(doc, ".card-b .plx-menu");
      EXPECT_EQ(menu.x, trigger.x);
      EXPECT_EQ(menu.y, trigger.y + trigger.h);  // right below its own trigger

      press_and_release(app, std::string(".card-b ") + c.item);
      EXPECT_EQ(calls, c.expected);
      EXPECT_TRUE(test::css_element(doc, ".card-b .plx-menu")->has_attribute("hidden"));
      if (!c.color) continue;
      for (std::string const row : {".card-a ", ".card-b ", ".card-c "}) {
        std::string const want = row == ".card-b " ? c.color : "#ff0000";
        EXPECT_EQ(test::css_element(doc, row + "[data-qvx-widget=color]")->get_attribute("data-value"), want) << row;
        std::string chip(test::css_element(doc, row + ".plx-colorfield__chip")->get_attribute("style"));
        std::transform(chip.begin(), chip.end(), chip.begin(), [](unsigned char ch) { return std::tolower(ch); });
        EXPECT_NE(chip.find(want), std::string::npos) << row << chip;
      }
    }
  }
}

// A colour field's picker popover, found by an id made from the key, likewise opens in the row
// whose caret was pressed, placed at that row's field, and closes again.
TEST(WidgetHandlers, APopoverOfColourFieldsKeyedAlikeInRowsIsTheRowsOwn) {
  Calls calls;
  App app;
  app.set_view(three_rows(calls, [](View& v, Calls&, std::string const&) { v.colorfield("Tint", "#ff0000", "tint"); }));
  Document& doc = app.document();
  for (bool const open : {true, false}) {
    SCOPED_TRACE(open ? "opened" : "closed again");
    press_and_release(app, ".card-b .plx-colorfield__caret");
    for (std::string const row : {".card-a ", ".card-b ", ".card-c "}) {
      dom::Element const* const popover = test::css_element(doc, row + ".plx-popover");
      dom::Element const* const caret = test::css_element(doc, row + ".plx-colorfield__caret");
      ASSERT_TRUE(popover && caret) << row;
      bool const shown = open && row == ".card-b ";
      EXPECT_EQ(popover->has_attribute("hidden"), !shown) << row;
      EXPECT_EQ(caret->get_attribute("aria-expanded") == "true", shown) << row;
    }
    if (!open) continue;
    doc.layout(480, 480);
    Rect const field = test::css_rect(doc, ".card-b .plx-colorfield");
    Rect const popover = test::css_rect(doc, ".card-b .plx-popover");
    EXPECT_EQ(popover.x, field.x);
    EXPECT_EQ(popover.y, field.y + field.h + 6);  // below its own field, past the gap
  }
}

// A menu open in one of three rows built alike stays open in that row, with its own trigger
// expanded, when the page is made again: a stylesheet set under a view builder (a full build),
// the same View loaded again.
TEST(ViewReload, AnOpenMenuStaysOpenInItsRow) {
  auto const rows = [](View& v) {
    for (std::string const tag : {"a", "b", "c"}) {
      View::Scope const card = v.card({}, "card-" + tag);
      v.menu_button("More", [](View& m) { m.menu_item("Delete", {}, {}, "delete"); }, "more");
    }
  };
  for (bool const loaded : {false, true}) {
    SCOPED_TRACE(loaded ? "load_view again" : "set_stylesheet under set_view");
    App app;
    View view;
    view.begin(static_cast<ViewSink*>(nullptr));
    rows(view);
    view.end();
    if (loaded)
      app.load_view(view);
    else
      app.set_view(rows);
    press_and_release(app, ".card-b [data-plx-toggle=menu]");
    if (loaded)
      app.load_view(view);
    else
      app.set_stylesheet(".card { padding: 4px }");
    expect_only_the_middle_rows_menu_open(app.document());
  }
}

// A press at one point, moves to others and the release at the last.
void drag(App& app, std::string_view selector, std::vector<Point> const& offsets) {
  app.document().layout(480, 480);
  Rect const r = test::css_rect(app.document(), selector);
  ASSERT_GT(r.w, 0) << selector;
  Event e;
  e.button = MouseButton::Left;
  for (size_t i = 0; i < offsets.size(); ++i) {
    e.pos = {r.x + offsets[i].x, r.y + offsets[i].y};
    e.type = i == 0 ? EventType::MouseDown : EventType::MouseMove;
    app.dispatch(e);
  }
  e.type = EventType::MouseUp;
  app.dispatch(e);
}

// One control of the widget library: how it is built with a key (empty: none) and handlers that
// log under `tag`, and how the user acts on the one under `scope` (a selector prefix).
struct LibraryControl {
  char const* what;
  std::function<void(View&, Calls&, std::string const& tag, std::string const& key)> build;
  std::function<void(App&, std::string const& scope)> act;
  Calls expected;  // of the control tagged "t"
  // Its parts find each other by element ids made from its key, so two with one key share them
  // (a chip opens the first swatch menu of that id): it is not built twice with one key.
  bool key_links_parts = false;
};

// Providers of the virtual lists below; a list holds its provider weakly, so they outlive the Apps.
VirtualListProvider& new_provider() {
  static std::deque<VirtualListProvider> providers;
  return providers.emplace_back();
}

LibraryControl const kControls[] = {
    {"slider",
     [](View& v, Calls& c, std::string const& t, std::string const& k) {
       v.slider("Volume", 5, 0, 10, k).on_change(logs_value(c, t)).on_commit(logs_value(c, t + " commit"));
     },
     [](App& app, std::string const& scope) { drag(app, scope + "[data-plx-slider]", {{0, 4}, {400, 4}}); },
     {"t:0", "t:10", "t:10", "t commit:10"}},
    {"knob",
     [](View& v, Calls& c, std::string const& t, std::string const& k) {
       v.knob("Gain", 0, 0, 1, false, k).on_change(logs_value(c, t));
     },
     [](App& app, std::string const& scope) { drag(app, scope + "[data-plx-knob]", {{10, 10}, {10, -65}}); },
     {"t:0.5", "t:0.5"}},
    {"toggle",
     [](View& v, Calls& c, std::string const& t, std::string const& k) {
       v.toggle("On", false, k).on_change(logs_value(c, t));
     },
     [](App& app, std::string const& scope) { press_and_release(app, scope + ".plx-switch"); }, {"t:true"}},
    {"text area",
     [](View& v, Calls& c, std::string const& t, std::string const& k) {
       v.textarea("Notes", "", 3, k).on_commit(logs_value(c, t));
     },
     [](App& app, std::string const& scope) { type_into(app, scope + "textarea", "Ada"); }, {"t:Ada"}},
    {"dropdown",
     [](View& v, Calls& c, std::string const& t, std::string const& k) {
       v.dropdown("Theme", {"System", "Dark"}, "System", k).on_change(logs_value(c, t));
     },
     [](App& app, std::string const& scope) {
       press_and_release(app, scope + "select");
       press_and_release(app, scope + "[role=option][value=Dark]");
     },
     {"t:Dark"}},
    {"button group",
     [](View& v, Calls& c, std::string const& t, std::string const& k) {
       v.button_group("Align", {"L", "R"}, "L", k).on_change(logs_value(c, t));
     },
     [](App& app, std::string const& scope) { press_and_release(app, scope + "button[value=R]"); }, {"t:R"}},
    {"menu item",
     [](View& v, Calls& c, std::string const& t, std::string const& k) {
       // The menus' keys differ (a menu is found by an id made from its key); the items' do not.
       v.menu_button("File", [&c, t, k](View& m) { m.menu_item("Open", {}, {}, k).on_click(logs(c, t)); },
                     k.empty() ? k : "menu-" + t);
     },
     [](App& app, std::string const& scope) {
       press_and_release(app, scope + "button");
       press_and_release(app, scope + ".plx-menu__item");
     },
     {"t"}},
    {"colour swatches",
     [](View& v, Calls& c, std::string const& t, std::string const& k) {
       v.color_field("Tint", "#ff0000", {"#ff0000", "#0000ff"}, k).on_change(logs_value(c, t));
     },
     [](App& app, std::string const& scope) {
       press_and_release(app, scope + ".plx-colorfield__chip");
       press_and_release(app, scope + "[data-plx-value='#0000ff']");
     },
     {"t:#0000ff"}, true},
    {"virtual list row",
     [](View& v, Calls& c, std::string const& t, std::string const& k) {
       VirtualListProvider& rows = new_provider();
       rows.item_count = [] { return std::size_t(3); };
       rows.item_text = [](std::size_t i) { return "row " + std::to_string(i); };
       rows.activate = [&c, t](std::size_t i, SelectMod) { c.push_back(t + ":" + std::to_string(i)); };
       v.virtual_list(k, rows);
     },
     [](App& app, std::string const& scope) { press_and_release(app, scope + "[data-index='1']"); }, {"t:1"}},
};

// Each control without a key runs its handlers; two keyed alike under two cards run only those
// of the one acted on.
TEST(WidgetHandlers, TheLibrarysControlsAnswerForThemselves) {
  for (LibraryControl const& control : kControls) {
    Calls calls;
    App keyless;
    keyless.set_view([&](View& v) { control.build(v, calls, "t", ""); });
    control.act(keyless, "");
    EXPECT_EQ(calls, control.expected) << control.what << " without a key";
    if (control.key_links_parts) continue;

    calls.clear();
    App shared;
    shared.set_view([&](View& v) {
      for (std::string const tag : {"a", "t"}) {
        View::Scope const card = v.card({}, "card-" + tag);
        control.build(v, calls, tag, "k");
      }
    });
    control.act(shared, ".card-t ");
    EXPECT_EQ(calls, control.expected) << control.what << " keyed alike under two cards";
  }
}

}  // namespace
}  // namespace quorvex

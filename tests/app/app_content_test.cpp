// Content of an App: HTML pages, finished views, view builders with full and patching
// rebuilds, the user stylesheet, custom paints and widget values; weak application handles and
// the hooks through which the View reaches the live document.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>
#include <source_location>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/app/shell/app_impl.hpp"
#include "framework/document/controls/control_values.hpp"
#include "framework/document/document_impl.hpp"
#include "framework/document/model/blocks.hpp"
#include "quorvex/app.hpp"
#include "quorvex/component.hpp"
#include "css_rect.hpp"
#include "stderr_capture.hpp"

namespace quorvex {
namespace {

using test::capture_stderr;

// A button named `name` with a label and a click handler.
WidgetNode& button(View& v, std::string_view name, std::string_view label, std::function<void()> on_click = {},
                   std::source_location loc = std::source_location::current()) {
  WidgetNode& b = v.open_node(WidgetKind::Button, "button", "", name, loc, false);
  v.set_text(b, label);
  if (on_click) v.set_click_handler(b, std::move(on_click));
  return b;
}

// The text of each block with this tag and its descendants (a contiguous run behind it), in order.
std::vector<std::string> texts_of(App const& app, std::string_view tag) {
  std::vector<std::string> out;
  BlockList const& blocks = app.document().impl().model.blocks;
  for (size_t i = 0; i < blocks.size(); ++i) {
    if (blocks[i].tag != tag) continue;
    std::string text = blocks[i].text;
    for (size_t j = i + 1; j < blocks.size() && blocks[j].parent >= int32_t(i); ++j) text += blocks[j].text;
    out.push_back(text);
  }
  return out;
}

// Lays the document out without a window and clicks the centre of the widget with that name.
void click_element(App& app, std::string_view selector) {
  app.document().layout(320, 240);
  Rect r = app.document().find_element_rect(selector);  // a widget name, id or attribute
  if (r == Rect{}) r = test::css_rect(app.document(), selector);
  Event e;
  e.pos = {r.x + r.w / 2, r.y + r.h / 2};
  e.type = EventType::MouseDown;
  app.dispatch(e);
  e.type = EventType::MouseUp;
  app.dispatch(e);
}

// The text control named `name` (an input, or with `tag` a textarea; not its widget's outer
// element): the value its control edits from, the text it shows and its caret.
struct ControlText {
  std::string value, shown;
  uint64_t caret = 0;
  friend bool operator==(ControlText const&, ControlText const&) = default;
  friend void PrintTo(ControlText const& c, std::ostream* os) {
    *os << "{\"" << c.value << "\" shown \"" << c.shown << "\" caret " << c.caret << "}";
  }
};
ControlText control_text(App const& app, std::string_view name, std::string_view tag = "input") {
  detail::DocumentImpl const& doc = app.document().impl();
  for (Block const& b : doc.model.blocks)
    if (b.tag == tag && detail::block_attr_value(doc, b, "data-qvx-name") == name)
      return {std::string(b.value()), b.text, b.caret()};
  return {"<no control>", "", 0};
}

// Clicks into the text control named `name`, moves the caret with `key` (Home or End) and types.
void type_into(App& app, std::string_view name, Key key, std::string_view text, std::string_view tag = "input") {
  click_element(app, std::string(tag) + "[data-qvx-name=" + std::string(name) + "]");
  Event e;
  e.type = EventType::KeyDown;
  e.key = key;
  app.dispatch(e);
  e = Event();
  e.type = EventType::TextInput;
  e.text = std::string(text);
  app.dispatch(e);
}

// Records each build: whether the builder ran with a sink (a patching rebuild) or without.
struct Builds {
  std::vector<std::string> kinds;
  void note(View const& v) { kinds.push_back(v.current_sink() ? "patch" : "full"); }
};

// ---- view builders -----------------------------------------------------------------------------

TEST(ViewBuilder, SetViewBuildsInFullThenRebuildsPatchTheDocument) {
  App app;
  Builds builds;
  std::string label = "OK";
  app.set_view([&](View& v) {
    builds.note(v);
    button(v, "ok", label);
  });
  EXPECT_EQ(builds.kinds, std::vector<std::string>{"full"});
  EXPECT_TRUE(app.impl().view_mounted);
  EXPECT_NE(detail::find_dom_element_by_id(app.document().impl(), "qvx-root"), nullptr);  // the page shell
  EXPECT_EQ(texts_of(app, "button"), std::vector<std::string>{"OK"});
  dom::Element const* const root = detail::find_dom_element_by_id(app.document().impl(), "qvx-root");

  label = "Save";
  app.invalidate();
  EXPECT_TRUE(app.impl().rebuild_requested);  // the frame loop runs it
  app.rebuild_view();
  EXPECT_EQ(builds.kinds, (std::vector<std::string>{"full", "patch"}));
  EXPECT_FALSE(app.impl().rebuild_requested);
  EXPECT_EQ(texts_of(app, "button"), std::vector<std::string>{"Save"});
  EXPECT_EQ(detail::find_dom_element_by_id(app.document().impl(), "qvx-root"), root);  // patched, not reloaded
}

TEST(ViewBuilder, ClickCallbacksOfTheBuiltViewFire) {
  App app;
  int clicks = 0;
  app.set_view([&](View& v) { button(v, "ok", "OK", [&] { ++clicks; }); });
  click_element(app, "ok");
  EXPECT_EQ(clicks, 1);
}

TEST(ViewBuilder, TheWidgetLibrarysValueControlsAndChecksReachTheirHandlers) {
  App app;
  std::vector<std::string> calls;
  auto log = [&calls](std::string what) {
    return [&calls, what](std::string_view v) { calls.push_back(what + std::string(v)); };
  };
  app.set_view([&](View& v) {
    v.slider("Volume", 5, 0, 10, "volume").on_change(log("volume ")).on_commit(log("volume commit "));
    v.checkbox("Enabled", false, "enabled").on_change(log("enabled "));
    v.knob("Gain", 0, 0, 1, false, "gain").on_change(log("gain "));
  });
  app.document().layout(320, 240);
  Rect const track = test::css_rect(app.document(), "[data-plx-slider]");
  ASSERT_GT(track.w, 0);
  auto send = [&app](EventType type, int32_t x, int32_t y) {
    Event e;
    e.type = type;
    e.pos = {x, y};
    app.dispatch(e);
  };
  int32_t const y = track.y + track.h / 2;
  send(EventType::MouseDown, track.x, y);
  send(EventType::MouseMove, track.x + track.w, y);
  send(EventType::MouseUp, track.x + track.w, y);
  // Change handlers hear every value, the final one included; commit handlers only the final one.
  EXPECT_EQ(calls, (std::vector<std::string>{"volume 0", "volume 10", "volume 10", "volume commit 10"}));
  calls.clear();
  click_element(app, "[data-qvx-name=enabled] .plx-check");
  EXPECT_EQ(calls, std::vector<std::string>{"enabled true"});
  calls.clear();
  Rect const knob = test::css_rect(app.document(), "[data-plx-knob]");
  ASSERT_GT(knob.h, 0);
  send(EventType::MouseDown, knob.x + knob.w / 2, knob.y + knob.h / 2);
  send(EventType::MouseMove, knob.x + knob.w / 2, knob.y + knob.h / 2 - 75);
  send(EventType::MouseUp, knob.x + knob.w / 2, knob.y + knob.h / 2 - 75);
  EXPECT_EQ(calls, (std::vector<std::string>{"gain 0.5", "gain 0.5"}));
}

TEST(ViewBuilder, SetStylesheetWhileMountedBuildsInFullAgain) {
  App app;
  Builds builds;
  app.set_stylesheet("button { width: 10px }");  // nothing mounted: no build
  EXPECT_TRUE(builds.kinds.empty());
  app.set_view([&](View& v) {
    builds.note(v);
    button(v, "ok", "OK");
  });
  app.set_stylesheet("button { width: 20px }", "css/");
  EXPECT_EQ(builds.kinds, (std::vector<std::string>{"full", "full"}));
  EXPECT_TRUE(app.impl().view_mounted);
  EXPECT_EQ(texts_of(app, "button"), std::vector<std::string>{"OK"});
}

TEST(ViewBuilder, AChangedDockStructureForcesAFullBuild) {
  App app;
  Builds builds;
  app.set_view([&](View& v) { builds.note(v); });
  app.document().impl().dock.dock_structure_dirty = true;
  app.rebuild_view();
  app.rebuild_view();
  EXPECT_EQ(builds.kinds, (std::vector<std::string>{"full", "full", "patch"}));
}

// A program may take the shared flag itself; the App still knows the tree was rearranged.
TEST(ViewBuilder, ADropWhoseFlagTheProgramTookStillForcesAFullBuild) {
  App app;
  Builds builds;
  app.set_view([&](View& v) { builds.note(v); });
  app.document().impl().dock.restructured();
  EXPECT_TRUE(app.document().take_dock_structure_changed());
  app.rebuild_view();
  app.rebuild_view();
  EXPECT_EQ(builds.kinds, (std::vector<std::string>{"full", "full", "patch"}));
}

TEST(ViewBuilder, EachDistinctDiagnosticIsPrintedOnce) {
  App app;
  auto builder = [](View& v) {
    button(v, "ok", "OK");
    v.can_mutate_children("append");  // refused during a build, on every build
  };
  std::string const err = capture_stderr([&] {
    app.set_view(builder);
    app.rebuild_view();
    app.rebuild_view();
  });
  EXPECT_EQ(err, "Quorvex view diagnostic: Illegal WidgetRef::append during view generation\n");
  EXPECT_TRUE(app.impl().view->diagnostics().empty());
}

TEST(ViewBuilder, AThrowingPatchingRebuildIsReportedAndLeavesTheBindings) {
  App app;
  int clicks = 0;
  bool fail = false;
  app.set_view([&](View& v) {
    button(v, "ok", "OK", [&] { ++clicks; });
    v.open_node(WidgetKind::Panel, "section", "", "__p", {}, true);  // left open by the throw
    if (fail) throw std::runtime_error("boom");
  });
  fail = true;
  std::string const err = capture_stderr([&] { EXPECT_THROW(app.rebuild_view(), std::runtime_error); });
  EXPECT_EQ(err, "Quorvex view builder failed: boom\n");
  EXPECT_FALSE(app.impl().view->in_pass());
  EXPECT_FALSE(app.document().impl().mutations.batch_active);  // the batch was closed
  ASSERT_EQ(app.impl().click_bindings.size(), 1u);
  click_element(app, "ok");
  EXPECT_EQ(clicks, 1);
  fail = false;
  app.rebuild_view();  // and the next rebuild works
  EXPECT_EQ(texts_of(app, "button"), std::vector<std::string>{"OK"});
}

TEST(ViewBuilder, AThrowingFullBuildKeepsThePageAndReachesTheCaller) {
  App app;
  app.load_html("<p id=kept>before</p>");
  std::string err = capture_stderr(
      [&] { EXPECT_THROW(app.set_view([](View&) { throw std::logic_error("no"); }), std::logic_error); });
  EXPECT_EQ(err, "");  // no message of its own
  EXPECT_NE(detail::find_dom_element_by_id(app.document().impl(), "kept"), nullptr);
  EXPECT_FALSE(app.impl().view_mounted);
}

// ---- an element's text beside its children ----------------------------------------------------

// One build of the element keyed "P": absent, or a div with a text and children (a key starting
// with "#" makes a text node, any other a span), the text written before or after them, or not
// written at all.
struct ElementState {
  bool present = true;
  std::optional<std::string> text;
  std::vector<std::string> children;
};

void build_element(View& v, ElementState const& state, bool text_first) {
  if (!state.present) return;
  View::Scope p = v.element("div", "", "P");
  if (text_first && state.text) p.text(*state.text);
  for (std::string const& key : state.children) {
    if (key.starts_with('#')) {
      v.text(key.substr(1), key.substr(1));
    } else {
      v.element("span", "", key);
    }
  }
  if (!text_first && state.text) p.text(*state.text);
}

std::string view_root_html(App const& app) {
  return dom::inner_html(detail::find_dom_element_by_id(app.document().impl(), "qvx-root"));
}

TEST(ViewBuilder, AnElementsTextStandsBeforeItsChildrenAfterEveryRebuild) {
  using States = std::vector<ElementState>;
  struct Case {
    char const* what;
    States states;  // built one after the other into one App
  };
  Case const cases[] = {
      {"text given beside a child", States{{true, "", {"s"}}, {true, "t", {"s"}}}},
      {"text changed beside a child", States{{true, "t", {"s"}}, {true, "u", {"s"}}, {true, "t", {"s"}}}},
      {"text cleared beside a child", States{{true, "t", {"s"}}, {true, "", {"s"}}}},
      {"text cleared as a child comes", States{{true, "t", {}}, {true, "", {"s"}}, {true, "u", {"s", "r"}}}},
      {"element created with text and children", States{{false}, {true, "t", {"a", "b"}}}},
      {"children go, the text stays", States{{true, "t", {"a", "b"}}, {true, "u", {}}, {true, "t", {"a"}}}},
      {"text beside a text node", States{{true, "", {"#x"}}, {true, "t", {"#x", "s"}}, {true, "", {"#y"}}}},
      // A build that does not write the text: it goes, as from a fresh build.
      {"text, then a child and no text", States{{true, "t", {}}, {true, {}, {"s"}}, {true, "u", {"s"}}}},
      {"text beside a child, then no text", States{{true, "t", {"s"}}, {true, {}, {"s"}}, {true, {}, {"s", "#x"}}}},
      {"text, then nothing", States{{true, "t", {}}, {true, {}, {}}, {true, "t", {}}}},
      {"text, then another text", States{{true, "t", {}}, {true, "u", {}}, {true, {}, {}}, {true, "u", {}}}},
  };
  for (Case const& c : cases) {
    for (bool text_first : {true, false}) {
      SCOPED_TRACE(std::string(c.what) + (text_first ? ", text first" : ", text last"));
      App live;
      ElementState state = c.states[0];
      live.set_view([&](View& v) { build_element(v, state, text_first); });
      for (size_t i = 1; i < c.states.size(); ++i) {
        state = c.states[i];
        live.rebuild_view();
        App fresh;
        fresh.set_view([&](View& v) { build_element(v, state, text_first); });
        EXPECT_EQ(view_root_html(live), view_root_html(fresh)) << "after build " << i + 1;
      }
    }
  }
}

// ---- a focused control made again -------------------------------------------------------------

// Where a form's message stands beside its field.
enum class Beside { Before, After, Around };

char const* place_of(Beside beside) {
  return beside == Beside::Before ? "before" : beside == Beside::After ? "after" : "around";
}

// A form whose message shows while the field's text has an odd length (each key brings it or
// takes it away) or while `forced` holds. A message before the field makes the View build the
// field anew. The field is an input or a textarea, keyed or not; its change handler stores the
// text and asks for a rebuild, which `settle` runs.
struct MessageForm {
  std::string_view tag;
  bool keyed = false;
  Beside beside = Beside::Before;
  std::string value;
  bool forced = false;
  std::vector<std::string> changes;
  int page_keys = 0;  // key and text events that reached the App's event handlers

  void install(App& app) {
    app.set_view([this, &app](View& v) { build(v, app); });
    app.on_event([this](Event const& e, std::vector<Document::HoverInfo> const&) {
      if (e.type == EventType::KeyDown || e.type == EventType::TextInput) ++page_keys;
      return false;
    });
  }
  void build(View& v, App& app) {
    bool const shown = forced || value.size() % 2 == 1;
    if (shown && beside != Beside::After) v.paragraph("Check this field");
    std::string_view const key = keyed ? "field" : "";
    WidgetRef field = tag == "input" ? v.input("Field", value, {}, key) : v.textarea("Field", value, 3, key);
    field.on_change([this, &app](std::string_view s) {
      value = s;
      changes.emplace_back(s);
      app.invalidate();
    });
    if (shown && beside != Beside::Before) v.paragraph("Check it again");
  }
};

void settle(App& app) {
  if (app.impl().rebuild_requested) app.rebuild_view();
}

void dispatch_key(App& app, Key key, bool shift = false) {
  Event e;
  e.type = EventType::KeyDown;
  e.key = key;
  e.shift = shift;
  app.dispatch(e);
}

void dispatch_text(App& app, std::string_view text) {
  Event e;
  e.type = EventType::TextInput;
  e.text = std::string(text);
  app.dispatch(e);
}

// The focused control's tag, value, caret and selection; an empty tag when nothing has focus.
struct FocusedControl {
  std::string tag, value;
  uint64_t caret = 0, selection_start = 0, selection_end = 0;
  friend bool operator==(FocusedControl const&, FocusedControl const&) = default;
  friend void PrintTo(FocusedControl const& c, std::ostream* os) {
    *os << "{" << c.tag << " \"" << c.value << "\" caret " << c.caret << " selection " << c.selection_start << ".."
        << c.selection_end << "}";
  }
};
FocusedControl focused_control(App const& app) {
  detail::DocumentImpl const& doc = app.document().impl();
  int32_t const i = doc.input.focused_block;
  if (i < 0 || size_t(i) >= doc.model.blocks.size()) return {};
  Block const& b = doc.model.blocks[size_t(i)];
  if (!b.accepts_text) return {std::string(b.tag)};
  return {std::string(b.tag), std::string(b.value()), b.caret(), b.selection_start(), b.selection_end()};
}

// A user types into a field while a message comes and goes beside it: a message before the field
// makes the field anew at every key, and the new field keeps the focus, the caret, the selection
// and a composition in progress, so that every key reaches it and none reaches the page.
TEST(ViewBuilder, AFocusedFieldMadeAgainByARebuildKeepsTheFocusAndTheUsersText) {
  for (std::string_view const tag : {"input", "textarea"}) {
    for (bool const keyed : {true, false}) {
      for (Beside const beside : {Beside::Before, Beside::After, Beside::Around}) {
        SCOPED_TRACE(std::string(tag) + (keyed ? " keyed" : " keyless") + " message " + place_of(beside));
        App app;
        MessageForm form{tag, keyed, beside};
        form.install(app);
        click_element(app, std::string(tag));
        ASSERT_EQ(focused_control(app).tag, tag);
        for (char const c : std::string_view("abc")) {
          dispatch_text(app, std::string(1, c));
          settle(app);
        }
        EXPECT_EQ(form.changes, (std::vector<std::string>{"a", "ab", "abc"}));
        EXPECT_EQ(focused_control(app), (FocusedControl{std::string(tag), "abc", 3, 3, 3}));
        // A Backspace meant for the field goes to the field.
        dispatch_key(app, Key::Backspace);
        settle(app);
        EXPECT_EQ(form.value, "ab");
        EXPECT_EQ(focused_control(app), (FocusedControl{std::string(tag), "ab", 2, 2, 2}));

        // The caret and the selection stay where the user put them.
        dispatch_key(app, Key::ArrowLeft);
        form.forced = !form.forced;  // the message comes or goes though the text did not change
        app.rebuild_view();
        EXPECT_EQ(focused_control(app), (FocusedControl{std::string(tag), "ab", 1, 1, 1}));
        dispatch_text(app, "x");
        settle(app);
        EXPECT_EQ(form.value, "axb");
        dispatch_key(app, Key::ArrowLeft, true);
        form.forced = !form.forced;
        app.rebuild_view();
        EXPECT_EQ(focused_control(app), (FocusedControl{std::string(tag), "axb", 1, 2, 1}));
        dispatch_text(app, "y");
        settle(app);
        EXPECT_EQ(form.value, "ayb");

        // A composition in progress goes on in the field made again, and its commit lands there.
        Event compose;
        compose.type = EventType::Composition;
        compose.text = "k";
        compose.composition_cursor = 1;
        app.dispatch(compose);
        form.forced = !form.forced;
        app.rebuild_view();
        detail::DocumentImpl const& doc = app.document().impl();
        EXPECT_EQ(doc.text.composition.preedit, "k");
        EXPECT_EQ(doc.text.composition.element, detail::element_for_block(doc, doc.input.focused_block));
        dispatch_text(app, "K");
        settle(app);
        EXPECT_EQ(form.value, "ayKb");
        // The field's undo history came along.
        Event undo;
        undo.type = EventType::KeyDown;
        undo.key = Key::Z;
        undo.ctrl = true;
        app.dispatch(undo);
        settle(app);
        EXPECT_EQ(form.value, "ayb");
        EXPECT_EQ(form.page_keys, 0);

        // A value of the builder's own replaces what the field showed, as in a field kept in
        // place: the field shows it with the caret at its end, and keeps the focus.
        form.value = "reset";
        form.forced = !form.forced;
        app.rebuild_view();
        EXPECT_EQ(focused_control(app), (FocusedControl{std::string(tag), "reset", 5, 5, 5}));
        dispatch_text(app, "!");
        settle(app);
        EXPECT_EQ(form.value, "reset!");
      }
    }
  }
}

// A field no handler hears: the application keeps nothing of what is typed there, so a notice
// put above it by a rebuild, which makes the field anew, leaves the user's text, the caret and
// the focus in it (the builder gives the same value as before); a new value of the builder's
// own still replaces the text, as in a field kept in place.
TEST(ViewBuilder, AFocusedFieldNoHandlerHearsKeepsTheUsersTextWhenARebuildMakesItAgain) {
  for (std::string_view const tag : {"input", "textarea"}) {
    SCOPED_TRACE(tag);
    App app;
    bool notice = false;
    std::string given;
    app.set_view([&](View& v) {
      if (notice) v.paragraph("Saved a draft");
      if (tag == "input")
        v.input("Field", given);
      else
        v.textarea("Field", given, 3);
    });
    click_element(app, std::string(tag));
    dispatch_text(app, "abc");
    dispatch_key(app, Key::ArrowLeft);
    notice = true;
    app.rebuild_view();
    EXPECT_EQ(focused_control(app), (FocusedControl{std::string(tag), "abc", 2, 2, 2}));
    dispatch_text(app, "x");
    EXPECT_EQ(focused_control(app), (FocusedControl{std::string(tag), "abxc", 3, 3, 3}));
    notice = false;
    given = "new";
    app.rebuild_view();
    EXPECT_EQ(focused_control(app), (FocusedControl{std::string(tag), "new", 3, 3, 3}));
  }
}

// ---- every text control made again -----------------------------------------------------------

// The text controls with this tag in page order, as focused_control describes one; the focused
// one's tag is marked with "*".
std::vector<FocusedControl> text_controls(App const& app, std::string_view tag) {
  detail::DocumentImpl const& doc = app.document().impl();
  std::vector<FocusedControl> out;
  for (size_t i = 0; i < doc.model.blocks.size(); ++i) {
    Block const& b = doc.model.blocks[i];
    if (b.tag != tag) continue;
    std::string const marked = std::string(tag) + (int32_t(i) == doc.input.focused_block ? "*" : "");
    out.push_back({marked, std::string(b.value()), b.caret(), b.selection_start(), b.selection_end()});
  }
  return out;
}

// Clicks into the `n`th text control with this tag (from 0), near its start.
void click_control(App& app, std::string_view tag, size_t n) {
  app.document().layout(320, 480);
  size_t seen = 0;
  for (Block const& b : app.document().impl().model.blocks) {
    if (b.tag != tag || seen++ != n) continue;
    Event e;
    e.pos = {b.rect.x + 3, b.rect.y + b.rect.h / 2};
    e.type = EventType::MouseDown;
    app.dispatch(e);
    e.type = EventType::MouseUp;
    app.dispatch(e);
    return;
  }
  ADD_FAILURE() << "no " << tag << " " << n;
}

// A sign-up form of two fields no handler hears (the program reads them from the page later):
// the user types a name, selects a letter of it, moves to the e-mail field and types there; a
// notice then comes beside the form and goes again. Each field a rebuild makes anew (every one
// after the notice's place) keeps what the user left in it, its text, caret and selection, the
// focused field and the other alike, and the keys typed next still reach the focused one. A value
// of the builder's own replaces a field's text, as in a field kept in place.
TEST(ViewBuilder, EveryFieldARebuildMakesAgainKeepsWhatTheUserLeftInIt) {
  for (std::string_view const tag : {"input", "textarea"}) {
    for (bool const keyed : {true, false}) {
      for (Beside const beside : {Beside::Before, Beside::After, Beside::Around}) {
        SCOPED_TRACE(std::string(tag) + (keyed ? " keyed" : " keyless") + " notice " + place_of(beside));
        App app;
        bool notice = false;
        std::string name = "", mail = "";
        // Each field made where it is called, as two calls in a builder make two: keyless, each
        // is known by its place in the source.
        auto field = [&](View& v, std::string_view label, std::string const& value, std::string_view key,
                         SourceLocation loc = SourceLocation::current()) {
          if (tag == "input")
            v.input(label, value, {}, keyed ? key : "", loc);
          else
            v.textarea(label, value, 2, keyed ? key : "", loc);
        };
        app.set_view([&](View& v) {
          if (notice && beside != Beside::After) v.paragraph("Check your details");
          field(v, "Name", name, "name");
          field(v, "E-mail", mail, "mail");
          if (notice && beside != Beside::Before) v.paragraph("We never share them");
        });
        click_control(app, tag, 0);
        dispatch_text(app, "Ann");
        dispatch_key(app, Key::ArrowLeft, true);
        click_control(app, tag, 1);
        dispatch_text(app, "ann@x.org");
        std::vector<FocusedControl> const typed = text_controls(app, tag);
        ASSERT_EQ(typed.size(), 2u);
        ASSERT_EQ(typed[0].value, "Ann");
        ASSERT_EQ(typed[1], (FocusedControl{std::string(tag) + "*", "ann@x.org", 9, 9, 9}));

        notice = true;
        app.rebuild_view();
        EXPECT_EQ(text_controls(app, tag), typed);
        dispatch_text(app, "!");
        EXPECT_EQ(text_controls(app, tag)[1].value, "ann@x.org!");
        std::vector<FocusedControl> const more = text_controls(app, tag);
        notice = false;
        app.rebuild_view();
        EXPECT_EQ(text_controls(app, tag), more);

        // The builder's own value for the name: shown, the caret at its end.
        name = "Bob";
        notice = true;
        app.rebuild_view();
        EXPECT_EQ(text_controls(app, tag),
                  (std::vector<FocusedControl>{{std::string(tag), "Bob", 3, 3, 3}, more[1]}));
      }
    }
  }
}

// What the user did in a focused field before the builder gave it a new value.
struct BeforeNewValue {
  char const* what;
  std::function<void(App&)> act;
  bool remade;  // a notice above the field then makes it anew before the new value comes
};

// A field given "hello" by the builder, which no handler hears, is focused and acted on; the
// builder then gives it "Hi". Whatever caret, selection or composition the user left, the field
// shows the new value with the caret at its end, no selection and no composition, and the next
// key is typed after it: an input and a textarea alike, also when a composition came along to a
// field made anew before the new value came.
TEST(ViewBuilder, ABuildersNewValueInAFocusedFieldPutsTheCaretAtItsEnd) {
  auto const select_all = [](App& app) {
    Event e;
    e.type = EventType::KeyDown;
    e.key = Key::A;
    e.ctrl = true;
    app.dispatch(e);
  };
  auto const compose = [](App& app) {
    Event e;
    e.type = EventType::Composition;
    e.text = "k";
    e.composition_cursor = 1;
    app.dispatch(e);
  };
  BeforeNewValue const cases[] = {
      {"all selected", select_all, false},
      {"caret at the start", [](App& app) { dispatch_key(app, Key::Home); }, false},
      {"typed into, then all selected",
       [&](App& app) {
         dispatch_key(app, Key::End);
         dispatch_text(app, "x");
         select_all(app);
       },
       false},
      {"composing", compose, false},
      {"composing, then made anew", compose, true},
      {"all selected, then made anew", select_all, true},
  };
  for (std::string_view const tag : {"input", "textarea"}) {
    for (BeforeNewValue const& c : cases) {
      SCOPED_TRACE(std::string(tag) + ", " + c.what);
      App app;
      std::string given = "hello";
      bool notice = false;
      app.set_view([&](View& v) {
        if (notice) v.paragraph("Saved a draft");
        if (tag == "input")
          v.input("Field", given);
        else
          v.textarea("Field", given, 3);
      });
      click_element(app, std::string(tag));
      ASSERT_EQ(focused_control(app).tag, tag);
      c.act(app);
      if (c.remade) {
        notice = true;
        app.rebuild_view();
        ASSERT_EQ(focused_control(app).tag, tag);
      }
      given = "Hi";
      app.rebuild_view();
      EXPECT_EQ(focused_control(app), (FocusedControl{std::string(tag), "Hi", 2, 2, 2}));
      EXPECT_EQ(app.document().impl().text.composition.element, nullptr);
      dispatch_text(app, "!");
      EXPECT_EQ(focused_control(app), (FocusedControl{std::string(tag), "Hi!", 3, 3, 3}));
    }
  }
}

// Who sets the draft back, asking for a rebuild, right before the user types again.
struct ResetBy {
  char const* who;
  std::function<void(App&)> act;
};

// A field kept the README's way (its change handler stores the draft and asks for a rebuild)
// beside three ways to send the draft and set it to "": an Add button's click, Enter taken by a
// capture handler, and a pick in a channel group (another control's change). The user clicks back
// into the field where the send took the focus, and types: these events reach the App before any
// frame ran, and the rebuild the sending handler asked for runs before them, so the keys are
// typed onto the empty field. Typing alone waits for the frame.
TEST(ViewBuilder, ARebuildAHandlerAskedForRunsBeforeTheNextEvent) {
  for (std::string_view const tag : {"input", "textarea"}) {
    std::string const field(tag);
    ResetBy const cases[] = {
        {"a click",
         [&](App& app) {
           click_element(app, "add");
           click_element(app, field);
         }},
        {"a capture handler on Enter", [](App& app) { dispatch_key(app, Key::Enter); }},
        {"another control's change",
         [&](App& app) {
           click_element(app, "button[value=random]");
           click_element(app, field);
         }},
    };
    for (ResetBy const& c : cases) {
      SCOPED_TRACE(std::string(tag) + ", " + c.who);
      App app;
      std::string draft, channel = "general";
      std::vector<std::string> sent;
      int builds = 0;
      auto const send = [&] {
        sent.push_back(draft);
        draft.clear();
        app.invalidate();
      };
      app.set_view([&](View& v) {
        ++builds;
        WidgetRef box = tag == "input" ? v.input("Task", draft, {}, "draft") : v.textarea("Task", draft, 2, "draft");
        box.on_change([&](std::string_view s) {
          draft = s;
          app.invalidate();
        });
        button(v, "add", "Add", send);
        v.button_group("Channel", {"general", "random"}, channel, "channel").on_change([&](std::string_view s) {
          channel = s;
          send();
        });
      });
      app.on_event_capture([&](Event const& e, std::vector<Document::HoverInfo> const&) {
        if (e.type != EventType::KeyDown || e.key != Key::Enter || !app.document().text_editing_active()) return false;
        send();
        return true;
      });
      click_element(app, std::string(tag));
      int const built = builds;
      for (char const* key : {"B", "u", "y"}) dispatch_text(app, key);
      EXPECT_EQ(builds, built);  // the typing waits for the frame
      EXPECT_EQ(draft, "Buy");
      c.act(app);
      for (char const* key : {"F", "i", "x"}) dispatch_text(app, key);
      EXPECT_EQ(sent, (std::vector<std::string>{"Buy"}));
      EXPECT_EQ(draft, "Fix");
      EXPECT_EQ(control_text(app, "draft", tag).value, "Fix");
      EXPECT_EQ(builds, built + 1);  // the one the reset asked for
      settle(app);
      EXPECT_EQ(control_text(app, "draft", tag).value, "Fix");
    }
  }
}

// A click on the label text of an input widget focuses the widget's input, as a click on a label
// does in a browser, with the caret at the end of its text: the keys typed next go into it.
TEST(ViewBuilder, AClickOnAFieldsLabelFocusesItsInput) {
  struct Case {
    char const* what;
    ViewTheme theme;
    std::function<WidgetRef(View&)> build;
    char const* control;  // a selector of the input the label belongs to
    char const* typed;    // what the control holds after "!" was typed; empty: not typed into
  };
  Case const cases[] = {
      {"text input", ViewTheme::Pellax, [](View& v) { return v.input("Name", "Ada"); }, "input", "Ada!"},
      {"password", ViewTheme::Pellax, [](View& v) { return v.password("Secret", "pw"); }, "input", "pw!"},
      {"textarea", ViewTheme::Pellax, [](View& v) { return v.textarea("Notes", "n", 3); }, "textarea", "n!"},
      {"number field", ViewTheme::Pellax, [](View& v) { return v.input("Count", "7", "number"); },
       "input.plx-combo__value", ""},
      {"colour field", ViewTheme::Pellax, [](View& v) { return v.colorfield("Tint", "#3366CC"); },
       "input.plx-colorfield__hex", ""},
      {"plain text input", ViewTheme::Plain, [](View& v) { return v.input("Name", "Ada"); }, "input", "Ada!"},
      {"plain textarea", ViewTheme::Plain, [](View& v) { return v.textarea("Notes", "n", 3); }, "textarea", "n!"},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    App app;
    std::vector<std::string> changes;
    app.set_view([&](View& v) {
      v.set_theme(c.theme);
      c.build(v).on_change([&](std::string_view s) { changes.emplace_back(s); });
    });
    click_element(app, "[data-qvx-widget] > :first-child");  // the label's text
    detail::DocumentImpl const& doc = app.document().impl();
    dom::Element const* control = test::css_element(app.document(), c.control);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(detail::element_for_block(doc, doc.input.focused_block), control);
    if (*c.typed == '\0') continue;
    dispatch_text(app, "!");
    EXPECT_EQ(changes, std::vector<std::string>{c.typed});
  }
}

// ---- pages and finished views ------------------------------------------------------------------

TEST(Content, LoadViewUsesTheViewsBackgroundPageAndCallbacks) {
  App::Config config;
  config.clear_color = {1, 2, 3, 255};
  App app(config);
  View view(ViewTheme::Plain);
  int clicks = 0;
  view.rebuild(nullptr, [&](View& v) { button(v, "go", "Go", [&] { ++clicks; }); });
  app.load_view(view);
  EXPECT_EQ(app.impl().config.clear_color, view.background_color());
  EXPECT_EQ(texts_of(app, "button"), std::vector<std::string>{"Go"});
  EXPECT_TRUE(app.document().impl().controls.ui_controls_script);
  click_element(app, "go");
  EXPECT_EQ(clicks, 1);
}

// A rebuild leaves the View's binding lists to be taken by their first reader rather than
// copying them; whatever reads them (a click, a change, a binding added in place) meets the
// handlers of the latest build, and what was added in place runs after the View's.
TEST(Content, ARebuildLeavesTheBindingsToTheirFirstReader) {
  App app;
  int build = 0;
  std::vector<std::string> calls;
  app.set_view([&](View& v) {
    int const built = ++build;
    button(v, "ok", "OK", [&calls, built] { calls.push_back("click " + std::to_string(built)); });
    v.input("Name", "", {}, "name").on_change([&calls, built](std::string_view s) {
      calls.push_back("change " + std::to_string(built) + " " + std::string(s));
    });
  });
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    app.rebuild_view();
    EXPECT_TRUE(app.impl().click_bindings.empty());  // not copied by the rebuild
    EXPECT_TRUE(app.impl().change_bindings.empty());
    EXPECT_TRUE(app.impl().bindings_pending);
    calls.clear();
    click_element(app, "ok");
    type_into(app, "name", Key::End, "x");
    std::string const now = std::to_string(build);
    EXPECT_EQ(calls, (std::vector<std::string>{"click " + now, "change " + now + " x"}));
    EXPECT_EQ(app.impl().click_bindings.size(), 1u);  // taken by the click
  }
  app.rebuild_view();
  app.impl().click_bindings.push_back({"ok", [&calls] { calls.push_back("added"); }});
  calls.clear();
  click_element(app, "ok");
  EXPECT_EQ(calls, (std::vector<std::string>{"click " + std::to_string(build), "added"}));
  EXPECT_EQ(app.impl().click_bindings.size(), 2u);
}

TEST(Content, LoadHtmlDropsTheCallbacksOfThePreviousPage) {
  App app;
  int clicks = 0;
  app.set_view([&](View& v) { button(v, "ok", "OK", [&] { ++clicks; }); });
  app.impl().held_changes.push_back({"x", "1", false});
  app.load_html("<button data-qvx-name=ok>OK</button>");
  EXPECT_TRUE(app.impl().click_bindings.empty());
  EXPECT_TRUE(app.impl().held_changes.empty());
  EXPECT_FALSE(app.document().impl().controls.ui_controls_script);
  EXPECT_TRUE(app.impl().view_mounted);  // left as it was
  click_element(app, "ok");
  EXPECT_EQ(clicks, 0);
}

TEST(Content, LoadHtmlFileLoadsNothing) {
  App app;
  app.load_html("<p id=kept>x</p>");
  EXPECT_FALSE(app.load_html_file("page.html"));
  EXPECT_NE(detail::find_dom_element_by_id(app.document().impl(), "kept"), nullptr);
}

// A page that names one stylesheet over and over reads it once and stops at the budget of its
// load, with one warning; the next load has a budget of its own.
TEST(Content, APageLoadReadsEachAssetOnceWithinTheBudget) {
  int reads = 0;
  App::Config config;
  config.resource_loader = [&reads](std::string_view url) {
    ++reads;
    return url == "big.css" ? "p{color:red}" + std::string(988, ' ') : std::string();
  };
  config.no_bundle_pellax = true;
  config.asset_budget_bytes = 3500;  // three references of the 1000-byte sheet
  App app(config);
  std::string links;
  for (char const* href : {"big.css", "./big.css", "big.css", "big.css", "css/../big.css"})
    links += std::string("<link rel=stylesheet href=") + href + ">";
  std::string const err = capture_stderr([&] { app.load_html("<head>" + links + "</head><body><p>x</p></body>"); });
  EXPECT_EQ(reads, 1);
  size_t const at = err.find("asset budget of 3500 bytes for one load used up: refused big.css");
  EXPECT_NE(at, std::string::npos) << err;
  EXPECT_EQ(err.find("asset budget", at + 1), std::string::npos) << err;
  std::string const again =
      capture_stderr([&] { app.load_html("<head><link rel=stylesheet href=big.css></head><body><p>x</p></body>"); });
  EXPECT_EQ(reads, 2);
  EXPECT_EQ(again.find("asset budget"), std::string::npos) << again;
}

TEST(Content, CustomPaintsAndWidgetValuesAskForAFrameOnlyWhenTheyApply) {
  App app;
  app.load_html("<div data-qvx-paint=graph></div><input data-qvx-name=field>");
  app.impl().paint_requested = false;
  app.set_custom_paint("graph", [](Painter&, Rect const&) {});
  EXPECT_FALSE(app.impl().paint_requested);
  EXPECT_FALSE(app.request_custom_repaint("nothing-uses-this"));
  EXPECT_FALSE(app.impl().paint_requested);
  EXPECT_TRUE(app.request_custom_repaint("graph"));
  EXPECT_TRUE(app.impl().paint_requested);
  app.impl().paint_requested = false;
  EXPECT_FALSE(app.set_widget_value("missing", "1"));
  EXPECT_FALSE(app.impl().paint_requested);
  EXPECT_TRUE(app.set_widget_value("field", "hello"));
  EXPECT_TRUE(app.impl().paint_requested);
}

TEST(Content, ReplayEmitsTheSubtreeInPreOrderAndRawHtmlAsMarkup) {
  View v(ViewTheme::Plain);
  v.rebuild(nullptr, [](View& view) {
    view.open_node(WidgetKind::Container, "div", "", "__box", {}, true);
    view.set_text(view.open_node(WidgetKind::Text, "#text", "", "__t", {}, false), "hi");
    view.set_text(view.open_node(WidgetKind::RawHtml, "#html", "", "__h", {}, false), "<b>x</b>");
    view.open_node(WidgetKind::RawHtml, "#html", "", "__e", {}, false);
    view.open_node(WidgetKind::Container, "span", "", "__s", {}, false);
    view.close_node();
  });
  struct Recorder : ViewSink {
    std::vector<std::string> calls;
    std::string at(WidgetNode const* p, size_t i) { return (p ? p->tag : "-") + "/" + std::to_string(i); }
    void create_element(WidgetNode const& n, WidgetNode const* p, size_t i) override {
      calls.push_back("element " + n.tag + " " + at(p, i));
    }
    void create_text(WidgetNode const& n, WidgetNode const* p, size_t i) override {
      calls.push_back("text " + n.text + " " + at(p, i));
    }
    void create_raw_html(WidgetNode const&, WidgetNode const* p, size_t i) override {
      calls.push_back("raw " + at(p, i));
    }
    void set_raw_html(WidgetNode const&, std::string_view html) override {
      calls.push_back("markup " + std::string(html));
    }
    void remove(WidgetNode const&) override {}
    void set_text(WidgetNode const&, std::string_view) override {}
    void set_attribute(WidgetNode const&, std::string_view, std::string_view) override {}
    void remove_attribute(WidgetNode const&, std::string_view) override {}
  } sink;
  detail::replay_view_node(sink, v.root().children[0], nullptr, 0);
  EXPECT_EQ(sink.calls, (std::vector<std::string>{"element div -/0", "text hi div/0", "raw div/1", "markup <b>x</b>",
                                                  "raw div/2", "element span div/3"}));
}

// ---- handles and view hooks --------------------------------------------------------------------

TEST(AppHandles, AHandleOutlivingItsAppAnswersNeutrally) {
  AppHandle handle;
  EXPECT_FALSE(handle.is_valid());  // a default handle names no App
  {
    App app;
    app.load_html("<div id=box data-qvx-paint=graph></div>");
    handle = app.handle();
    EXPECT_TRUE(handle.is_valid());
    handle.capture_pointer();
    EXPECT_TRUE(app.pointer_captured());
    handle.release_pointer();
    EXPECT_FALSE(app.pointer_captured());
    app.impl().paint_requested = false;
    handle.set_custom_paint("graph", [](Painter&, Rect const&) {});
    EXPECT_TRUE(app.impl().paint_requested);  // unlike App::set_custom_paint
    EXPECT_TRUE(handle.request_custom_repaint("graph"));
  }
  EXPECT_FALSE(handle.is_valid());
  EXPECT_FALSE(handle.request_custom_repaint("graph"));
  EXPECT_FALSE(handle.create_image_rgba(1, 1, std::vector<uint8_t>(4)).is_valid());
  EXPECT_EQ(handle.find_element_rect("#box"), Rect{});
  handle.set_custom_paint("graph", [](Painter&, Rect const&) {});
  handle.capture_pointer();
  handle.release_pointer();
}

TEST(AppHandles, AHandleFollowsItsRecordIntoAnotherApp) {
  App first;
  first.load_html("<div id=box style='width:30px;height:20px'></div>");
  AppHandle const handle = first.handle();
  App second = std::move(first);
  EXPECT_TRUE(handle.is_valid());
  second.document().layout(200, 100);
  EXPECT_EQ(handle.find_element_rect("#box").w, 30);
  handle.capture_pointer();
  EXPECT_TRUE(second.pointer_captured());
  App third;
  third = std::move(second);
  EXPECT_TRUE(handle.is_valid());
  { App replaced = std::move(third); }
  EXPECT_FALSE(handle.is_valid());
}

TEST(AppHandles, TheOwnerIsClearedAtOnceWhileACallStillHoldsTheRecord) {
  AppHandle handle;
  bool valid_inside = true;
  {
    auto app = std::make_unique<App>();
    handle = app->handle();
    app->on_event([&](Event const&, auto const&) {
      app.reset();  // the App dies during its own dispatch
      valid_inside = handle.is_valid();
      return false;
    });
    Event e;
    e.type = EventType::KeyDown;
    app->dispatch(e);
  }
  EXPECT_FALSE(valid_inside);
  EXPECT_FALSE(handle.is_valid());
}

TEST(ViewHooks, AWidgetChangedOutsideABuildUpdatesTheDocumentAndSettles) {
  App app;
  int clicks = 0;
  app.set_view([](View& v) { button(v, "ok", "OK"); });
  WidgetRef ok = app.impl().view->find_widget("ok");
  app.impl().paint_requested = false;
  app.impl().settle_frames = 0;
  ok.text("Changed");
  EXPECT_EQ(texts_of(app, "button"), std::vector<std::string>{"Changed"});
  EXPECT_TRUE(app.impl().paint_requested);
  EXPECT_EQ(app.impl().settle_frames, 3);
  ok.on_click([&] { ++clicks; });  // the binding dispatch refreshes the App's callbacks
  app.impl().paint_requested = false;
  click_element(app, "ok");
  EXPECT_EQ(clicks, 1);
}

TEST(ViewHooks, ATextFieldWriteReachesTheLiveControlAndItsNextChange) {
  App app;
  std::vector<std::string> changes;
  std::string built = "Ada";
  app.set_view([&](View& v) {
    v.input("Name", built, {}, "name").on_change([&changes](std::string_view s) { changes.emplace_back(s); });
    v.input("Count", "7", "number", "count");
  });
  TextField name = app.impl().view->component<TextField>("name");
  name.set_value("Bob");
  EXPECT_EQ(name.value(), "Bob");
  EXPECT_EQ(control_text(app, "name"), (ControlText{"Bob", "Bob", 3}));
  EXPECT_FALSE(app.impl().view->find_widget("name").has_attr("value"));  // nothing lands on the label
  type_into(app, "name", Key::End, "!");
  EXPECT_EQ(changes, std::vector<std::string>{"Bob!"});
  // After the user's edit a write still replaces what the control shows, and so does a rebuild.
  name.set_value("Cy");
  EXPECT_EQ(control_text(app, "name"), (ControlText{"Cy", "Cy", 2}));
  built = "Dee";
  app.rebuild_view();
  EXPECT_EQ(control_text(app, "name"), (ControlText{"Dee", "Dee", 3}));
  EXPECT_EQ(name.value(), "Dee");

  // A rebuild that hands back what the user typed leaves the caret where the user left it.
  type_into(app, "name", Key::Home, "x");
  ControlText const typed = control_text(app, "name");
  ASSERT_EQ(changes.back(), typed.value);
  ASSERT_LT(typed.caret, typed.value.size());
  built = typed.value;
  app.rebuild_view();
  EXPECT_EQ(control_text(app, "name"), typed);

  // A Pellax number field: the inner input and the combo that shows the number, as its builder.
  TextField count = app.impl().view->component<TextField>("count");
  count.set_value("12");
  EXPECT_EQ(count.value(), "12");
  EXPECT_EQ(control_text(app, "count").value, "12");
  dom::Element const* combo = detail::first_element_with_attribute(app.document().impl(), "data-plx-combo", "");
  ASSERT_NE(combo, nullptr);
  EXPECT_EQ(combo->get_attribute("data-value"), "12");
  EXPECT_EQ(combo->get_attribute("aria-valuenow"), "12");
}

// The README's recipe for a chat box: each change is stored and asks for a rebuild, the send
// button sends the stored text and clears the state. The cleared control shows "", in an input as
// in a textarea, and the next message is typed onto it alone, also when no rebuild ran between
// the typing and the click (the reset then writes the value of the build before the typing).
TEST(ViewHooks, AControlClearedByTheBuilderAfterTypingShowsTheNewValue) {
  for (std::string_view const tag : {"input", "textarea"}) {
    // The typing and the click reach the App in two frames, or in one: no rebuild between them.
    for (bool const one_frame : {false, true}) {
      SCOPED_TRACE(std::string(tag) + (one_frame ? ", typing and click in one frame" : ", in two frames"));
      App app;
      std::string draft;
      std::vector<std::string> sent;
      app.set_view([&](View& v) {
        WidgetRef box = tag == "input" ? v.input("Message", draft, {}, "msg") : v.textarea("Message", draft, 3, "msg");
        box.on_change([&](std::string_view s) {
          draft = s;
          app.invalidate();
        });
        button(v, "send", "Send", [&] {
          sent.push_back(draft);
          draft.clear();
          app.invalidate();
        });
      });
      // A frame runs the rebuild its callbacks asked for.
      auto frame = [&] {
        if (app.impl().rebuild_requested) app.rebuild_view();
      };
      for (std::string_view const message : {"hello", "again"}) {
        type_into(app, "msg", Key::End, message, tag);
        if (!one_frame) frame();
        ASSERT_EQ(draft, message);
        EXPECT_EQ(control_text(app, "msg", tag).value, message);
        click_element(app, "send");
        frame();
        EXPECT_EQ(control_text(app, "msg", tag), (ControlText{"", "", 0}));
      }
      EXPECT_EQ(sent, (std::vector<std::string>{"hello", "again"}));
    }
  }
}

TEST(ViewHooks, TheScrollProviderAsksTheLiveDocumentWhileTheAppLives) {
  auto app = std::make_unique<App>();
  app->set_view([](View& v) { button(v, "list", "rows"); });
  app->document().layout(320, 240);
  View& view = *app->impl().view;
  View::ScrollGeometry const g = view.scroll_geometry("list", Axis::Vertical);
  EXPECT_TRUE(g.found);
  EXPECT_GT(g.viewport, 0);
  EXPECT_FALSE(view.scroll_geometry("nothing", Axis::Vertical).found);
  View kept = std::move(view);  // the View outlives the App it was built by
  app.reset();
  View::ScrollGeometry const dead = kept.scroll_geometry("list", Axis::Vertical);
  EXPECT_FALSE(dead.found);
  EXPECT_EQ(dead.viewport, 0);
  WidgetRef ref = kept.find_widget("list");
  ref.text("after");  // the mutation hook finds no App: nothing happens
  EXPECT_EQ(ref.text_value(), "after");
}

}  // namespace
}  // namespace quorvex

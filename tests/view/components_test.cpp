// Typed component handles: what each lookup accepts, the neutral answers of unusable handles,
// the builder state the value reads fall back to, the slider's number reading and callbacks.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "quorvex/component.hpp"
#include "view_test_support.hpp"

namespace {

using namespace quorvex;

// One of each widget the lookups are asked about, keyed by what it is.
void gallery(View& v) {
  // The last argument is the name that the lookups use. The built values matter as well: later
  // tests read back the label "Go", the checked checkbox, "Ada", "7", "hunter2", the choice "b"
  // and the slider's 0.25, so changing one here breaks them.
  v.button("Go", false, "button");
  v.checkbox("Check", true, "checkbox");
  v.toggle("Switch", false, "toggle");
  v.input("Name", "Ada", {}, "input");
  v.input("Count", "7", "number", "number");
  v.password("Secret", "hunter2", "password");
  v.textarea("Notes", "x", 3, "textarea");
  v.dropdown("Pick", {"a", "b"}, "b", "dropdown");
  v.slider("Level", 0.25, 0, 1, "slider");
  v.knob("Gain", 0.5, 0, 1, false, "knob");
  v.color_field("Tint", "#ff0000", {}, "color");
  v.container_ref({}, "container");
  v.panel_ref("panel");
  { View::Scope card = v.card("Card", {}, "card"); }
  { View::Scope pane = v.dock_panel("Pane", "pane-body", {}, "pane"); }
  { View::Scope open = v.foldout("Open", true, "open-foldout"); }
  { View::Scope shut = v.foldout("Shut", false, "shut-foldout"); }
  v.heading(2, "Title", {}, "heading");
}

// The View sits behind a unique_ptr so that a test can end its life with reset() while it still
// holds handles. Diagnostics from the build are cleared, which leaves later checks to see only the
// lines their own lookups add.
std::unique_ptr<View> built(ViewTheme theme = ViewTheme::Pellax) {
  auto v = std::make_unique<View>(theme);
  v->rebuild(nullptr, gallery);
  v->clear_diagnostics();
  return v;
}

// Keeps the validity and drops the handle. A lookup of the wrong type also adds a line to the
// View's diagnostics, which the table test counts.
template <class T>
ComponentValidity lookup(View& v, std::string_view name) {
  return v.component<T>(name).validity;
}

// The text names the widget but not the type that was asked for, so several mismatches on one
// widget give equal lines, and their order does not matter to a comparison.
std::string mismatch_line(std::string_view name) {
  return "component<T>(\"" + std::string(name) + "\"): widget exists but is not of the requested type";
}

constexpr auto kValid = ComponentValidity::Valid;
constexpr auto kWrong = ComponentValidity::WrongType;
constexpr auto kAbsent = ComponentValidity::NotPresent;

// Asks for all eight component types on each named widget and checks both the validity and the
// exact diagnostics. A type may accept more than its name says: ColorField is Valid on "input" as
// well as on the container-like widgets.
TEST(Components, EachLookupAcceptsExactlyItsKinds) {
  auto v = built();
  struct Case {
    char const* name;
    // The expected answers, in the same order as the got and want arrays below. A new component
    // type needs a column here, an entry in both arrays and a higher loop bound.
    ComponentValidity button, checkbox, text_field, dropdown, slider, color_field, dock_panel, foldout;
  };
  // Widgets by the kind of their outer node: container-like ones (colour field, dock pane,
  // foldout, plain container) are Container; panel and card have kinds of their own.
  Case const cases[] = {
      {"button", kValid, kWrong, kWrong, kWrong, kWrong, kWrong, kWrong, kWrong},
      {"checkbox", kWrong, kValid, kWrong, kWrong, kWrong, kWrong, kWrong, kWrong},
      {"toggle", kWrong, kValid, kWrong, kWrong, kWrong, kWrong, kWrong, kWrong},
      {"input", kWrong, kWrong, kValid, kWrong, kWrong, kValid, kWrong, kWrong},
      {"textarea", kWrong, kWrong, kWrong, kWrong, kWrong, kWrong, kWrong, kWrong},
      {"dropdown", kWrong, kWrong, kWrong, kValid, kWrong, kWrong, kWrong, kWrong},
      {"slider", kWrong, kWrong, kWrong, kWrong, kValid, kWrong, kWrong, kWrong},
      {"knob", kWrong, kWrong, kWrong, kWrong, kWrong, kWrong, kWrong, kWrong},
      {"color", kWrong, kWrong, kWrong, kWrong, kWrong, kValid, kValid, kValid},
      {"container", kWrong, kWrong, kWrong, kWrong, kWrong, kValid, kValid, kValid},
      {"panel", kWrong, kWrong, kWrong, kWrong, kWrong, kWrong, kValid, kWrong},
      {"card", kWrong, kWrong, kWrong, kWrong, kWrong, kWrong, kValid, kWrong},
      {"pane", kWrong, kWrong, kWrong, kWrong, kWrong, kValid, kValid, kValid},
      {"heading", kWrong, kWrong, kWrong, kWrong, kWrong, kWrong, kWrong, kWrong},
      {"missing", kAbsent, kAbsent, kAbsent, kAbsent, kAbsent, kAbsent, kAbsent, kAbsent},
      {"", kAbsent, kAbsent, kAbsent, kAbsent, kAbsent, kAbsent, kAbsent, kAbsent},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this the lines of the previous row would be added to the count of this one.
    v->clear_diagnostics();
    ComponentValidity const got[] = {lookup<Button>(*v, c.name),    lookup<Checkbox>(*v, c.name),
                                     lookup<TextField>(*v, c.name), lookup<Dropdown>(*v, c.name),
                                     lookup<Slider>(*v, c.name),    lookup<ColorField>(*v, c.name),
                                     lookup<DockPanel>(*v, c.name), lookup<Foldout>(*v, c.name)};
    ComponentValidity const want[] = {c.button, c.checkbox,    c.text_field, c.dropdown,
                                      c.slider, c.color_field, c.dock_panel, c.foldout};
    // Counts the WrongType answers the row expects. "button" has one Valid and seven WrongType, so
    // seven equal lines must follow; "color" has three Valid, so five; "missing" has only
    // NotPresent, so the vector must be empty.
    size_t wrong = 0;
    for (size_t i = 0; i < 8; ++i) {
      EXPECT_EQ(got[i], want[i]) << "lookup " << i;
      wrong += want[i] == kWrong;
    }
    // One line per mismatching lookup, none for the others.
    EXPECT_EQ(v->diagnostics(), std::vector<std::string>(wrong, mismatch_line(c.name)));
  }
}

// Validity governs only the members of the concrete class. What Component itself offers (kind, id,
// attr, set_attr, attached) goes by the widget's name and works on a widget of any kind.
TEST(Components, AWrongTypeHandleStillReachesTheWidgetThroughTheSharedMembers) {
  auto v = built();
  Button b = v->component<Button>("checkbox");
  EXPECT_EQ(b.validity, kWrong);
  EXPECT_FALSE(b);
  EXPECT_TRUE(b.attached());
  EXPECT_EQ(b.kind(), WidgetKind::Checkbox);
  EXPECT_EQ(b.id(), "checkbox");
  b.set_attr("data-x", "1");
  EXPECT_EQ(b.attr("data-x"), "1");
  EXPECT_EQ(v->find_widget("checkbox").attr_value("data-x"), "1");
  // The class members do not act on it.
  EXPECT_EQ(b.label(), "");
  // The checkbox carries no "disabled" attribute, so false is the neutral answer of an unusable
  // handle here and not a reading of the widget.
  EXPECT_FALSE(b.enabled());
  // Must change nothing: a button's write through a mismatched handle would otherwise disable the
  // checkbox.
  b.set_enabled(false);
  EXPECT_FALSE(v->find_widget("checkbox").has_attr("disabled"));
}

// Covers two ways of having no View: a handle that was default-built, and one whose View was
// destroyed after a successful lookup. Both must answer without touching the dead View.
TEST(Components, DefaultAndDeadHandlesAnswerNeutrally) {
  Foldout none;
  auto v = built();
  Slider slider = v->component<Slider>("slider");
  Foldout foldout = v->component<Foldout>("open-foldout");
  ASSERT_TRUE(slider);
  ASSERT_TRUE(foldout.open());
  // Destroys the View while slider and foldout still refer to it; every call on them from here on
  // must notice that.
  v.reset();
  // Goes through the base class, since these answers belong to the members all components share.
  for (Component const* c : {static_cast<Component const*>(&none), static_cast<Component const*>(&slider)}) {
    EXPECT_FALSE(c->usable());
    EXPECT_FALSE(c->attached());
    EXPECT_EQ(c->kind(), WidgetKind::Root);
    // The neutral answer is not false everywhere: a handle without a widget counts as visible,
    // while open() and usable() give false.
    EXPECT_TRUE(c->visible());
    EXPECT_EQ(c->attr("x", "fb"), "fb");
    EXPECT_EQ(c->text(), "");
  }
  EXPECT_EQ(none.validity, kAbsent);
  EXPECT_EQ(none.id(), "");
  EXPECT_EQ(slider.validity, kValid);  // what the lookup found stays
  EXPECT_EQ(slider.id(), "slider");
  // The caller's fallback comes back unchanged, although the built slider held 0.25.
  EXPECT_EQ(slider.value(4.5), 4.5);
  EXPECT_FALSE(foldout.open());
  // Writes through a handle without a View are dropped silently, and they must not attach it to
  // anything.
  none.set_visible(false);
  none.set_text("t");
  none.set_attr("a", "b");
  EXPECT_FALSE(none.attached());
}

TEST(Components, VisibleFollowsTheHiddenAttribute) {
  auto v = built();
  Button b = v->component<Button>("button");
  WidgetRef ref = v->find_widget("button");
  b.set_visible(false);
  EXPECT_TRUE(ref.has_attr("hidden"));
  // The "absent" default tells an attribute with an empty value from a missing one; without it
  // both would read as "".
  EXPECT_EQ(ref.attr_value("hidden", "absent"), "");
  EXPECT_FALSE(b.visible());
  b.set_visible(true);
  EXPECT_FALSE(ref.has_attr("hidden"));
  ref.attr("hidden", "false");  // any value hides
  EXPECT_FALSE(b.visible());
}

TEST(Components, ButtonLabelAndEnabled) {
  auto v = built();
  Button b = v->component<Button>("button");
  EXPECT_EQ(b.label(), "Go");
  EXPECT_TRUE(b.enabled());
  b.set_label("Stop");
  EXPECT_EQ(v->find_widget("button").text_value(), "Stop");
  b.set_enabled(false);
  EXPECT_EQ(v->find_widget("button").attr_value("disabled", "absent"), "");
  EXPECT_FALSE(b.enabled());
  b.set_enabled(true);
  EXPECT_FALSE(v->find_widget("button").has_attr("disabled"));
  // Only the presence of "disabled" counts, as in HTML, so even the text "false" disables the
  // button.
  v->find_widget("button").attr("disabled", "false");
  EXPECT_FALSE(b.enabled());
}

// The two boolean reads lean opposite ways. A checkbox is checked only on the exact text "true"; a
// foldout with the attribute present is closed only on the exact text "false".
TEST(Components, ExactTrueAndFalseTexts) {
  auto v = built();
  Checkbox c = v->component<Checkbox>("checkbox");
  WidgetRef cref = v->find_widget("checkbox");
  EXPECT_TRUE(c.checked());  // built checked
  // Case and trailing blanks count: "TRUE" and "true " are both unchecked, as are "1" and the
  // empty text.
  for (char const* text : {"TRUE", "1", "", "true "}) {
    cref.attr("aria-checked", text);
    EXPECT_FALSE(c.checked()) << text;
  }
  cref.remove_attr("aria-checked");
  EXPECT_FALSE(c.checked());
  c.set_checked(true);
  EXPECT_EQ(cref.attr_value("aria-checked"), "true");
  c.set_checked(false);
  EXPECT_EQ(cref.attr_value("aria-checked"), "false");

  Foldout f = v->component<Foldout>("open-foldout");
  WidgetRef fref = v->find_widget("open-foldout");
  // Even "no" and "False" leave the foldout open, because nothing but the exact "false" closes it.
  for (char const* text : {"", "False", "true", "no"}) {
    fref.attr("aria-expanded", text);
    EXPECT_TRUE(f.open()) << text;
  }
  fref.attr("aria-expanded", "false");
  EXPECT_FALSE(f.open());
  f.set_open(true);
  EXPECT_EQ(fref.attr_value("aria-expanded"), "true");
}

// Repeated for three themes, since the state has to be found in the built markup of each of them.
TEST(Components, FoldoutOpenFallsBackToTheCollapsedClass) {
  for (ViewTheme theme : {ViewTheme::Pellax, ViewTheme::Plain, ViewTheme::Bootstrap}) {
    auto v = built(theme);
    Foldout open = v->component<Foldout>("open-foldout");
    Foldout shut = v->component<Foldout>("shut-foldout");
    EXPECT_TRUE(open.open());
    EXPECT_FALSE(shut.open());
    // Shows that the false just read cannot have come from the attribute: the builder wrote none
    // for the closed foldout.
    EXPECT_FALSE(v->find_widget("shut-foldout").has_attr("aria-expanded"));
    // A written state wins over the class; writes keep the attribute.
    shut.set_open(true);
    EXPECT_EQ(v->find_widget("shut-foldout").attr_value("aria-expanded"), "true");
    EXPECT_TRUE(shut.open());
    open.set_open(false);
    EXPECT_FALSE(open.open());
  }
}

// The "value" of the input a text builder made inside the widget, whichever theme.
std::string inner_value(View& v, std::string_view name) {
  // Looks at direct children only and takes the first TextInput. The name must exist, as node() is
  // used without a check. The bracketed results keep a missing input, a missing attribute and an
  // empty value apart in a failure message.
  for (WidgetNode const& child : v.find_widget(name).node()->children) {
    if (child.kind != WidgetKind::TextInput) continue;
    WidgetAttribute const* const a = child.find_attr("value");
    return a ? a->value : "<no value>";
  }
  return "<no input>";
}

TEST(Components, TextFieldValueLivesOnTheInnerControl) {
  for (ViewTheme theme : {ViewTheme::Pellax, ViewTheme::Plain, ViewTheme::Bootstrap}) {
    SCOPED_TRACE(int(theme));
    auto v = built(theme);
    EXPECT_EQ(v->component<TextField>("input").value(), "Ada");
    EXPECT_EQ(v->component<TextField>("number").value(), "7");
    EXPECT_EQ(v->component<TextField>("password").value(), "hunter2");
    EXPECT_EQ(v->component<TextField>("textarea").value(), "");  // WrongType: neutral
    // The field is built anew with another value, and the read must follow the new tree instead of
    // the earlier "Ada".
    v->rebuild(nullptr, [](View& view) { view.input("Name", "Grace", {}, "input"); });
    TextField t = v->component<TextField>("input");
    EXPECT_EQ(t.value(), "Grace");
    // A write lands where the builder puts the value, never on the widget's own element, whose
    // "value" a read does not see either.
    t.set_value("typed");
    EXPECT_EQ(inner_value(*v, "input"), "typed");
    EXPECT_FALSE(v->find_widget("input").has_attr("value"));
    EXPECT_EQ(t.value(), "typed");
    // Puts a decoy "value" on the outer element; the read must still give the inner control's
    // "typed".
    t.set_attr("value", "outer");
    EXPECT_EQ(t.value(), "typed");
    t.set_value("");
    EXPECT_EQ(t.value(), "");
    // An empty write stores an empty value and does not remove the attribute, or the helper would
    // answer "<no value>".
    EXPECT_EQ(inner_value(*v, "input"), "");
  }
  // A handle that stays Valid after its name moves to a text area reads the area's text.
  View v;
  v.rebuild(nullptr, [](View& view) { view.input("Notes", "", {}, "notes"); });
  // Taken while "notes" is still a text input, so its validity is Valid. The rebuild on the next
  // line swaps in a text area, which a fresh lookup refuses, yet this handle goes on reading by
  // name.
  TextField t = v.component<TextField>("notes");
  v.rebuild(nullptr, [](View& view) { view.textarea("Notes", "x", 3, "notes"); });
  EXPECT_EQ(v.component<TextField>("notes").validity, kWrong);
  EXPECT_EQ(t.value(), "x");
}

TEST(Components, ATextFieldWriteSetsWhatARebuildWithTheValueSets) {
  // The same field built with the value, and built with another one and then written: the same
  // tree, and a write of the built value changes nothing.
  for (std::string_view type : {"text", "number", "password", "color"}) {
    // The types differ in the markup they build, so a write that updated only the "value"
    // attribute could pass for one of them and leave another unlike its rebuild.
    for (ViewTheme theme : {ViewTheme::Pellax, ViewTheme::Plain}) {
      SCOPED_TRACE(std::string(type) + " " + std::to_string(int(theme)));
      View direct(theme), written(theme);
      direct.rebuild(nullptr, [&](View& view) { view.input("F", "12.5", type, "f"); });
      written.rebuild(nullptr, [&](View& view) { view.input("F", "3", type, "f"); });
      // Under Pellax an input of type "color" becomes a colour field, which TextField does not
      // accept, so there is no write to compare. Under Plain the same call stays a text field and
      // is tested.
      if (type == "color" && theme == ViewTheme::Pellax) {
        EXPECT_EQ(written.component<TextField>("f").validity, kWrong);  // a colour field instead
        continue;
      }
      testing_support::RecordingSink sink;
      // Set after the rebuild, so the sink records the steps of the writes below and none from
      // building the tree.
      written.set_mutation_dispatch([&sink](View::MutationStep const& step) { step(sink); });
      written.component<TextField>("f").set_value("12.5");
      EXPECT_FALSE(sink.calls.empty());
      EXPECT_EQ(written.to_html_fragment(), direct.to_html_fragment());
      sink.calls.clear();
      // The field already holds 12.5, so a second write must dispatch no step at all.
      written.component<TextField>("f").set_value("12.5");
      EXPECT_TRUE(sink.calls.empty());
    }
  }
}

TEST(Components, DockPanelActiveTabFallsBackToTheSelectedTab) {
  auto v = built();
  DockPanel pane = v->component<DockPanel>("pane");
  // Its tab shows "#pane-body": the panel is "pane".
  EXPECT_EQ(pane.active_tab(), "pane");
  EXPECT_EQ(v->component<DockPanel>("card").active_tab(), "");  // no tab bar
  // The written "data-active-tab" takes precedence over the tab that the tab bar shows as
  // selected.
  pane.set_active_tab("other");
  EXPECT_EQ(v->find_widget("pane").attr_value("data-active-tab"), "other");
  EXPECT_EQ(pane.active_tab(), "other");

  // A workspace pane names its panels as the docking API does, whichever tab is selected.
  for (std::string active : {"", "outline"}) {
    View ws;
    ws.set_dock_active_tab_provider([&active](std::string_view) { return active; });
    ws.rebuild(nullptr, [](View& view) {
      view.document_view("ws", [](View& d) {
        d.document([](View&) {});
        DockHandle const files = d.dockpanel(
            "Files", DockLocation::docked(Dock::Left), [](View&) {}, {}, "files");
        d.dockpanel(
            "Outline", DockLocation::tab().in(files), [](View&) {}, {}, "outline");
      });
    });
    EXPECT_EQ(ws.component<DockPanel>("pane-files").active_tab(), active.empty() ? "files" : active);
  }
}

TEST(Components, DropdownAndColorField) {
  auto v = built();
  Dropdown d = v->component<Dropdown>("dropdown");
  EXPECT_EQ(d.selected(), "b");
  d.set_selected("a");
  EXPECT_EQ(d.selected(), "a");

  // A bare container is accepted by ColorField and starts with neither "value" nor "data-value",
  // so each source can be added on its own.
  v->rebuild(nullptr, [](View& view) { view.container_ref({}, "swatch"); });
  ColorField c = v->component<ColorField>("swatch");
  WidgetRef ref = v->find_widget("swatch");
  EXPECT_EQ(c.color(), "");
  ref.attr("value", "#00ff00");
  EXPECT_EQ(c.color(), "#00ff00");
  // Writes go to "data-value", which is read before "value"; the "value" set above stays as it
  // was.
  c.set_color("#0000ff");
  EXPECT_EQ(ref.attr_value("data-value"), "#0000ff");
  EXPECT_EQ(ref.attr_value("value"), "#00ff00");
  EXPECT_EQ(c.color(), "#0000ff");
  // An empty colour does not count as one, so the read falls back to "value" and gives #00ff00
  // again.
  c.set_color("");
  EXPECT_EQ(c.color(), "#00ff00");
}

// Shared by the C locale test and the decimal-comma test, so both must produce the same numbers
// from the same texts.
void expect_slider_table() {
  View v;
  v.rebuild(nullptr, [](View& view) { view.container_ref({}, "s"); });
  // A container is no slider; a handle made by hand stands in for one found Valid.
  Slider s(v.find_widget("s"), ComponentValidity::Valid);
  WidgetRef ref = v.find_widget("s");
  struct Case {
    char const* now;   // null: no attribute
    char const* data;  // null: no attribute
    // Mostly 9, a number no text in the table yields, so a fallback returned by mistake shows up.
    double fallback;
    double want;
  };
  double const inf = std::numeric_limits<double>::infinity();
  Case const cases[] = {
      {"0.25", nullptr, 9, 0.25},
      {" 3", nullptr, 9, 3},
      {"\t\n+4.5e1", nullptr, 9, 45},
      {"12px", nullptr, 9, 12},
      {"abc", nullptr, 9, 0},  // present but no number: 0, not the fallback
      {"abc", "3", 9, 0},      // aria-valuenow wins whenever it is not empty
      {"", "3", 9, 3},
      {nullptr, "3", 9, 3},
      {nullptr, nullptr, 9, 9},
      {"", "", 5, 5},
      {"0x1.8p1", nullptr, 9, 3},
      {"-0X10", nullptr, 9, -16},
      {"0x", nullptr, 9, 0},
      {"1,5", nullptr, 9, 1},  // the comma is never a decimal point
      {"-inf", nullptr, 9, -inf},
      {"Infinity", nullptr, 9, inf},
      {"1e999", nullptr, 9, inf},
      {"+-1", nullptr, 9, 0},
      {".5.5", nullptr, 9, 0.5},
  };
  // As with strtod, the longest numeric prefix counts: "12px" gives 12, "0x1.8p1" is 1.5 times 2,
  // so 3, and "0x" stops after its zero. Text that overflows, such as "1e999", gives infinity and
  // not the fallback.
  for (Case const& c : cases) {
    SCOPED_TRACE(std::string(c.now ? c.now : "(none)") + " / " + (c.data ? c.data : "(none)"));
    // Both attributes go first, since a null in the row means absent and the previous row may have
    // left one behind.
    ref.remove_attr("aria-valuenow").remove_attr("data-value");
    if (c.now) ref.attr("aria-valuenow", c.now);
    if (c.data) ref.attr("data-value", c.data);
    EXPECT_EQ(s.value(c.fallback), c.want);
  }
  // Kept out of the table because NaN never compares equal, not even to itself.
  ref.attr("aria-valuenow", "nan(1)");
  EXPECT_TRUE(std::isnan(s.value()));
}

TEST(Components, SliderValueReadsLikeStrtodInTheCLocale) { expect_slider_table(); }

TEST(Components, SliderValueIgnoresADecimalCommaLocale) {
  // Copied into a string at once, because a later setlocale call may overwrite the text behind the
  // returned pointer.
  std::string const saved = std::setlocale(LC_NUMERIC, nullptr);
  // Two spellings of the same locale are tried, since platforms differ in the one they accept. If
  // both fail nothing has changed, so skipping needs no restore.
  if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "de_DE.utf8"))
    GTEST_SKIP() << "no decimal-comma locale installed";
  expect_slider_table();
  // The locale belongs to the whole process and would reach later tests. Failed EXPECT checks do
  // not return, so this line still runs after them.
  std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(Components, SliderValueOfABuiltSlider) {
  auto v = built();
  EXPECT_EQ(v->component<Slider>("slider").value(), 0.25);
  EXPECT_EQ(v->component<Slider>("knob").value(7), 7);  // WrongType: the fallback
}

TEST(Components, CallbacksRegisterOnlyOnUsableHandles) {
  auto v = built();
  // Callbacks capture the token, so the weak pointer expires exactly when the last copy of such a
  // callback is gone.
  auto token = std::make_shared<int>(0);
  std::weak_ptr<int> watch = token;
  int clicks = 0;
  // The handle is WrongType, so nothing is registered and this callback is dropped together with
  // its copy of the token.
  v->component<Button>("checkbox").on_click(Callback<>([token, &clicks] { ++clicks; }));
  v->component<Checkbox>("checkbox").on_change(Callback<std::string_view>([token](std::string_view) {}));
  token.reset();
  EXPECT_TRUE(v->click_bindings().empty());
  EXPECT_FALSE(watch.expired());  // the change callback is held by the View

  std::string changed;
  v->component<Button>("button").on_click(Callback<>([&clicks] { ++clicks; }));
  v->component<TextField>("input").on_change(Callback<std::string_view>([&](std::string_view s) { changed = s; }));
  auto clicks_bound = v->click_bindings();
  ASSERT_EQ(clicks_bound.size(), 1u);
  EXPECT_EQ(clicks_bound[0].name, "button");
  clicks_bound[0].handler();
  EXPECT_EQ(clicks, 1);
  {
    auto const changes = v->change_bindings();  // copies: they share the captured token
    ASSERT_EQ(changes.size(), 2u);
    // The checkbox was registered first and the input second, so index 1 is the input's handler.
    changes[1].handler("edited");
    EXPECT_EQ(changed, "edited");
  }
  // A second registration replaces the first and releases it.
  v->component<Checkbox>("checkbox").on_change(Callback<std::string_view>([](std::string_view) {}));
  // Needs two releases: the View gave up the replaced callback, and the copies from
  // change_bindings() ended with the block above.
  EXPECT_TRUE(watch.expired());
}

// A refused callback must not linger anywhere, whether the handle has the wrong type (Slider on a
// knob) or no View at all.
TEST(Components, DroppedCallbacksAreReleasedAtOnce) {
  auto v = built();
  auto token = std::make_shared<int>(0);
  std::weak_ptr<int> watch = token;
  v->component<Slider>("knob").on_change(Callback<std::string_view>([token](std::string_view) {}));
  Button().on_click(Callback<>([token] {}));
  token.reset();
  EXPECT_TRUE(watch.expired());
  EXPECT_TRUE(v->change_bindings().empty());
}

TEST(Components, CallbackToFunctionAsksTheAliveCheck) {
  int calls = 0;
  bool alive = true;
  // An empty Callback turns into an empty std::function, which tests as false, so callers can
  // check it before calling.
  EXPECT_FALSE(Callback<int>().to_function());
  Callback<int> plain([&](int n) { calls += n; });
  plain.to_function()(2);
  EXPECT_EQ(calls, 2);
  // The second function is asked at each call and not once at conversion: the same fn runs while
  // alive is true and does nothing later. The sum is 2 + 3 = 5, and the 100 is never added.
  Callback<int> checked([&](int n) { calls += n; }, [&] { return alive; });
  auto fn = checked.to_function();
  fn(3);
  alive = false;
  fn(100);
  EXPECT_EQ(calls, 5);
}

TEST(Components, AValidHandleFollowsItsNameAcrossRebuilds) {
  View v;
  v.rebuild(nullptr, [](View& view) { view.button("Go", false, "x"); });
  Button b = v.component<Button>("x");
  // Removes the widget but keeps the View: the handle is then neither attached nor usable, while
  // its stored validity stays Valid.
  v.rebuild(nullptr, [](View&) {});
  EXPECT_FALSE(b);
  EXPECT_FALSE(b.attached());
  EXPECT_EQ(b.validity, kValid);
  // Kept as designed: the validity is never re-checked, so a widget of another kind under the
  // name makes the handle usable again.
  v.rebuild(nullptr, [](View& view) { view.checkbox("Now a box", true, "x"); });
  EXPECT_TRUE(b);
  EXPECT_EQ(b.kind(), WidgetKind::Checkbox);
  // A handle taken before its widget existed stays NotPresent.
  Checkbox early = v.component<Checkbox>("later");
  v.rebuild(nullptr, [](View& view) { view.checkbox("Later", true, "later"); });
  EXPECT_EQ(early.validity, kAbsent);
  EXPECT_FALSE(early);
  // Attached asks only whether a widget has the name now; usable also needs the validity found at
  // lookup. Callers must look the widget up again, as the last line does.
  EXPECT_TRUE(early.attached());
  EXPECT_FALSE(early.checked());
  EXPECT_TRUE(v.component<Checkbox>("later").checked());
}

}  // namespace

// The widget library across rebuilds and through its return values: ids derived from keys,
// numeric pins, diagnostics, attributes removed when their condition ends, password values in
// patches, references and scopes, and rebuilds that change nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "view_test_support.hpp"

namespace {

using namespace quorvex;
using namespace quorvex::testing_support;

// The first node in pre-order (the root excluded) whose attribute `name` equals `value`.
WidgetNode const* find_by_attr(WidgetNode const& root, std::string_view name, std::string_view value) {
  // The walk uses an explicit stack rather than recursion. The result points into the tree passed
  // in, so it must be used before that tree is rebuilt or destroyed.
  std::vector<WidgetNode const*> work;
  // Children go on in reverse because the stack hands back the last one pushed. For children A, B
  // the pushes are B, A, so A and its whole subtree are visited before B.
  for (auto it = root.children.rbegin(); it != root.children.rend(); ++it) work.push_back(&*it);
  while (!work.empty()) {
    WidgetNode const* n = work.back();
    work.pop_back();
    // The whole value has to match, so "plx-slider" does not find a node whose class is
    // "plx-slider__fill". A node without the attribute is no match, even when `value` is empty.
    if (WidgetAttribute const* a = n->find_attr(name); a && a->value == value) return n;
    for (auto it = n->children.rbegin(); it != n->children.rend(); ++it) work.push_back(&*it);
  }
  // Null means no node matched. attr() below accepts it, so the two calls can be nested without a
  // check between them.
  return nullptr;
}

// Reads an attribute as text without crashing on a failed lookup. The two marker strings keep a
// missing node, a missing attribute and an attribute present with an empty value apart. Checks
// that expect "" therefore prove that the attribute is there.
std::string attr(WidgetNode const* node, std::string_view name) {
  if (!node) return "<no node>";
  WidgetAttribute const* a = node->find_attr(name);
  return a ? a->value : "<absent>";
}

// The key "File Menu" is slugged to "file-menu" and put behind "qvx-menu-". The same string must
// come out three times: as the menu's id, as its name, and after "#" in the button's target.
TEST(WidgetIds, MenusOwnedByButtonsTakeTheSlugOfTheKey) {
  View v;
  WidgetRef button;
  // The reference is taken out of the build callback so that it can be read once the rebuild has
  // finished.
  v.rebuild(nullptr, [&](View& view) { button = view.menu_button("File", [](View&) {}, "File Menu"); });
  EXPECT_EQ(button.attr_value("data-plx-target"), "#qvx-menu-file-menu");
  // The menu is a sibling that follows its button, not a child of it.
  ASSERT_EQ(v.root().children.size(), 2u);
  WidgetNode const& menu = v.root().children[1];
  EXPECT_EQ(attr(&menu, "id"), "qvx-menu-file-menu");
  EXPECT_EQ(attr(&menu, "hidden"), "");
  EXPECT_EQ(menu.name, "qvx-menu-file-menu");
  // Slugging applies to the menu. The button itself keeps the key as it was given.
  EXPECT_EQ(button.name(), "File Menu");
}

TEST(WidgetIds, AKeylessMenuButtonUsesItsOwnElementIdAcrossRebuilds) {
  View v;
  RecordingSink sink;
  // One builder serves both passes, so the second describes exactly the same widgets.
  auto const build = [](View& view) { view.menu_button("Edit", [](View& m) { m.menu_item("Undo"); }); };
  v.rebuild(&sink, build);
  WidgetNode const& button = v.root().children[0];
  // The id is built from the button's element id, so it can be stable only if that element id
  // survives a rebuild. The string is a copy, independent of the nodes.
  std::string const menu_id = "qvx-menu-" + button.element_id;
  EXPECT_EQ(attr(&button, "data-plx-target"), "#" + menu_id);
  EXPECT_EQ(attr(&v.root().children[1], "id"), menu_id);
  // The first pass created everything and filled the recording. Clearing it leaves the second pass
  // alone to be judged.
  sink.calls.clear();
  v.rebuild(&sink, build);
  // A fresh element id on the second pass would change both the target and the menu id, and those
  // changes would show up here as calls.
  EXPECT_TRUE(sink.calls.empty());
}

// All ids of one colour field grow from a single base, here "qvx-cf-main-colour", with "-picker",
// "-sv" and "-hue" added to it. The target has to equal "#" plus the picker's id, or the trigger
// would point at nothing.
TEST(WidgetIds, ColourFieldsDeriveTheirIdsFromTheKey) {
  View v;
  v.rebuild(nullptr, [](View& view) { view.colorfield("Colour", "#ff8800", "Main Colour"); });
  WidgetNode const* field = find_by_attr(v.root(), "id", "qvx-cf-main-colour");
  ASSERT_NE(field, nullptr);
  EXPECT_NE(find_by_attr(v.root(), "id", "qvx-cf-main-colour-picker"), nullptr);
  EXPECT_NE(find_by_attr(v.root(), "data-plx-target", "#qvx-cf-main-colour-picker"), nullptr);
  EXPECT_NE(find_by_attr(v.root(), "id", "qvx-cf-main-colour-sv"), nullptr);
  EXPECT_NE(find_by_attr(v.root(), "id", "qvx-cf-main-colour-hue"), nullptr);
  // Without a key, the outer node's element id is the base.
  View keyless;
  keyless.rebuild(nullptr, [](View& view) { view.colorfield("Colour", "#ff8800"); });
  // The base can be worked out only after the rebuild, since the element id is not known before
  // the node exists.
  std::string const base = "qvx-cf-" + keyless.root().children[0].element_id;
  EXPECT_NE(find_by_attr(keyless.root(), "id", base), nullptr);
  EXPECT_NE(find_by_attr(keyless.root(), "id", base + "-picker"), nullptr);
}

// With no key the picker id falls back to the fixed base "color", and the label "Tint" plays no
// part in it.
TEST(WidgetIds, SwatchFieldsWithoutAKeyUseColorPickerAndEndBeforeTheNextWidget) {
  View v;
  v.rebuild(nullptr, [](View& view) {
    view.color_field("Tint", "#f00", {"#f00"});
    view.button("after", false, "after");
  });
  // Two root children show that the field closed itself. Had it stayed open, the button would have
  // landed inside it and the count would be one.
  ASSERT_EQ(v.root().children.size(), 2u);
  EXPECT_EQ(attr(find_by_attr(v.root(), "data-plx-toggle", "menu"), "data-plx-target"), "#color__picker");
  EXPECT_NE(find_by_attr(v.root(), "id", "color__picker"), nullptr);
  EXPECT_EQ(v.root().children[1].name, "after");
  // A key with blanks cannot make an id; it is slugged.
  View spaced;
  // "Key Colour" becomes "key-colour" before "__picker" is added. The key "tint" further down is
  // already a valid slug and passes through unchanged.
  spaced.rebuild(nullptr, [](View& view) { view.color_field("Tint", "#f00", {"#f00"}, "Key Colour"); });
  EXPECT_NE(find_by_attr(spaced.root(), "id", "key-colour__picker"), nullptr);
  View plain_key;
  plain_key.rebuild(nullptr, [](View& view) { view.color_field("Tint", "#f00", {"#f00"}, "tint"); });
  EXPECT_NE(find_by_attr(plain_key.root(), "id", "tint__picker"), nullptr);
}

// Checks the links between field, menu and swatches under each of three themes, since the same
// attributes must be present whichever markup a theme produces.
TEST(WidgetIds, SwatchesCarryWhatTheMenuCodeReads) {
  for (ViewTheme theme : {ViewTheme::Plain, ViewTheme::Bootstrap, ViewTheme::Pellax}) {
    View v(theme);
    v.rebuild(nullptr, [](View& view) { view.color_field("Tint", "#f00", {"#f00", "#00f"}, "tint"); });
    WidgetNode const& field = v.root().children[0];
    // The change is reported on the field, under its own name.
    EXPECT_EQ(field.name, "tint");
    // The id is kept because the menu must name this same field in its own attribute, which is how
    // a choice made in the menu finds its way back.
    std::string const field_id = attr(&field, "id");
    EXPECT_EQ(field_id, "qvx-color-tint");
    WidgetNode const* menu = find_by_attr(v.root(), "id", "tint__picker");
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(attr(menu, "data-qvx-colorfield"), field_id);
    // The menu stays unnamed, so the field is the one carrying the name "tint".
    EXPECT_TRUE(menu->name.empty());
    // One child per palette entry: "#f00" and "#00f" give two.
    ASSERT_EQ(menu->children.size(), 2u);
    for (WidgetNode const& swatch : menu->children) {
      EXPECT_NE(attr(&swatch, "class").find("plx-menu__item"), std::string::npos);
      EXPECT_FALSE(attr(&swatch, "data-plx-value").empty());
    }
    // The trigger is the chip a chosen swatch repaints.
    EXPECT_NE(attr(find_by_attr(v.root(), "data-plx-toggle", "menu"), "class").find("plx-colorfield__chip"),
              std::string::npos);
  }
}

// The drawn position is limited to 0 to 100 percent, but the reported number is the caller's own.
// For 20 in 0 to 10 the raw share is 200%, drawn as "100%", while aria-valuenow and value still
// say "20".
TEST(WidgetPins, SliderFillIsClampedWhileTheValueIsKept) {
  struct Case {
    double value, min, max;
    char const* fill;
    char const* now;
  };
  // The first entry spells out Case so that the list's type can be deduced; the rest may then use
  // bare braces. An empty range (1 to 1) gives 0% instead of a division by zero. A reversed one (3
  // in 10 to 0) also gives 0%, where the plain formula (3-10)/(0-10) would give 70%.
  for (Case c : {Case{5, 0, 10, "50%", "5"}, {20, 0, 10, "100%", "20"}, {-1, 0, 10, "0%", "-1"},
                 {1, 1, 1, "0%", "1"}, {3, 10, 0, "0%", "3"}, {0.25, 0, 1, "25%", "0.25"}}) {
    View v;
    v.rebuild(nullptr, [&](View& view) { view.slider("S", c.value, c.min, c.max, "s"); });
    // Fill and thumb are driven by the same percentage, one as a width and one as a left offset,
    // so they must agree in each case.
    EXPECT_EQ(attr(find_by_attr(v.root(), "class", "plx-slider__fill"), "style"), std::string("width:") + c.fill);
    EXPECT_EQ(attr(find_by_attr(v.root(), "class", "plx-slider__thumb"), "style"), std::string("left:") + c.fill);
    EXPECT_EQ(attr(&v.root().children[0], "aria-valuenow"), c.now);
    EXPECT_EQ(attr(find_by_attr(v.root(), "class", "plx-slider"), "value"), c.now);
  }
}

// Unlike the slider, the knob changes what it reports: the range is repaired first, then the value
// is clamped into the repaired range.
TEST(WidgetPins, KnobRangesAreRepairedAndValuesClamped) {
  struct Case {
    double value, min, max;
    char const *min_text, *max_text, *value_text;
  };
  // When max is not above min it becomes min + 1. So 5 to 5 turns into 5 to 6 and the value 3
  // rises to 5; 2 to -2 turns into 2 to 3 and 0.5 rises to 2. A good range is left alone: 9 in 0
  // to 1 drops to 1, and -4 in -10 to 10 stays.
  for (Case c : {Case{3, 5, 5, "5", "6", "5"}, {9, 0, 1, "0", "1", "1"}, {0.5, 2, -2, "2", "3", "2"},
                 {-4, -10, 10, "-10", "10", "-4"}}) {
    for (ViewTheme theme : {ViewTheme::Plain, ViewTheme::Bootstrap, ViewTheme::Pellax}) {
      View v(theme);
      v.rebuild(nullptr, [&](View& view) { view.knob("K", c.value, c.min, c.max, false, "k"); });
      // The lookup goes by role because the loop covers three themes, and the role is expected in
      // each of them.
      WidgetNode const* knob = find_by_attr(v.root(), "role", "slider");
      ASSERT_NE(knob, nullptr);
      EXPECT_EQ(attr(knob, "data-min"), c.min_text);
      EXPECT_EQ(attr(knob, "data-max"), c.max_text);
      EXPECT_EQ(attr(knob, "aria-valuenow"), c.value_text);
      EXPECT_EQ(attr(knob, "value"), c.value_text);
    }
  }
}

// Levels below 1 become h1 and levels above 6 become h6, so the tag written is one that HTML has.
TEST(WidgetPins, HeadingLevelsAreClamped) {
  View v;
  v.rebuild(nullptr, [](View& view) {
    view.heading(0, "a", {}, "__0");
    view.heading(9, "b", {}, "__9");
    view.heading(-3, "c", {}, "__m");
    view.heading(4, "d", {}, "__4");
  });
  // The keys start with "__" and leave no data-qvx-name in the markup. An ordinary key such as
  // "custom" in the last test does appear there.
  EXPECT_EQ(v.to_html_fragment(), "<h1>a</h1><h6>b</h6><h1>c</h1><h4>d</h4>");
}

TEST(WidgetPins, TreeRowDepthAndTheShortForm) {
  View v;
  v.rebuild(nullptr, [](View& view) {
    // The short form takes expanded and depth directly, and it makes the row draggable without
    // being asked.
    view.tree_row("a", false, 2, "a");
    view.tree_row("b", TreeRowOptions{}, "b");
  });
  WidgetNode const& a = v.root().children[0];
  EXPECT_EQ(attr(&a, "style"), "--depth:2");
  EXPECT_EQ(attr(&a, "draggable"), "true");
  ASSERT_GE(a.children.size(), 1u);
  // Not expandable: it hides nothing, and its chevron says so.
  EXPECT_EQ(attr(&a.children[0], "class"), "plx-tree__chevron plx-tree__chevron--open");
  EXPECT_TRUE(a.children[0].children.empty());
  // Default options mean depth 0, which is expressed by writing no style at all rather than
  // "--depth:0".
  EXPECT_EQ(attr(&v.root().children[1], "style"), "<absent>");
}

TEST(WidgetDiagnostics, VectorChannelCountsAndEmptyTags) {
  View v;
  v.rebuild(nullptr, [](View& view) {
    // Five channels with two values tests two things at once: the count is reported, and channels
    // past the end of the value list still need a number.
    view.vec("V", {"a", "b", "c", "d", "e"}, {1, 2}, "five");
    view.vec("V", {"a"}, {}, "one");
    view.vec("V", {"a", "b", "c"}, {}, "three");
    view.element("", "x", "__e").text("t");
    view.element_ref("", {}, "__r");
  });
  // The whole list is compared, so the messages must come in call order and the valid
  // three-channel call must add none.
  EXPECT_EQ(v.diagnostics(), (std::vector<std::string>{"View::vec expects 2-4 channels; got 5",
                                                      "View::vec expects 2-4 channels; got 1",
                                                      "View::element requires a non-empty tag",
                                                      "View::element_ref requires a non-empty tag"}));
  // Built all the same: five combos, missing values written as 0; the empty tags became divs.
  EXPECT_NE(v.find_widget("five-4").node(), nullptr);
  // A channel's key is the vector's key plus its index from 0. Index 4 lies beyond {1, 2} and
  // reads "0", while index 1 reads "2".
  EXPECT_EQ(v.find_widget("five-4").attr_value("data-value"), "0");
  EXPECT_EQ(v.find_widget("five-1").attr_value("data-value"), "2");
  EXPECT_NE(v.to_html_fragment().find("<div class=\"x\">t</div><div></div>"), std::string::npos);
}

// Forwards every call to a model document and to a recording of the calls.
struct TeeSink : ViewSink {
  // The mirror answers whether the calls add up to the right document; the recording answers which
  // calls were made. A test can clear the recording without disturbing the document.
  MirrorSink mirror;
  RecordingSink record;
  void create_element(WidgetNode const& n, WidgetNode const* p, std::size_t i) override {
    mirror.create_element(n, p, i);
    record.create_element(n, p, i);
  }
  void create_text(WidgetNode const& n, WidgetNode const* p, std::size_t i) override {
    mirror.create_text(n, p, i);
    record.create_text(n, p, i);
  }
  void create_raw_html(WidgetNode const& n, WidgetNode const* p, std::size_t i) override {
    mirror.create_raw_html(n, p, i);
    record.create_raw_html(n, p, i);
  }
  void remove(WidgetNode const& n) override {
    mirror.remove(n);
    record.remove(n);
  }
  void set_text(WidgetNode const& n, std::string_view t) override {
    mirror.set_text(n, t);
    record.set_text(n, t);
  }
  void set_raw_html(WidgetNode const& n, std::string_view t) override {
    mirror.set_raw_html(n, t);
    record.set_raw_html(n, t);
  }
  void set_attribute(WidgetNode const& n, std::string_view k, std::string_view v) override {
    mirror.set_attribute(n, k, v);
    record.set_attribute(n, k, v);
  }
  void remove_attribute(WidgetNode const& n, std::string_view k) override {
    mirror.remove_attribute(n, k);
    record.remove_attribute(n, k);
  }
};

// Attributes a builder writes only while a condition holds go away on the rebuild where it ends.
TEST(WidgetRebuilds, ConditionalAttributesAreRemovedWhenTheirConditionEnds) {
  // Each case is built with the flag on, then off, then on again. The builder uses the same key
  // both times, so the second pass is compared with the same widget.
  struct Case {
    char const* what;
    std::function<void(View&, bool)> build;  // the flag turns the condition on
    // The list is compared in order and with duplicates. "aria-checked" stands twice for a
    // checkbox because the outer node and the inner check element each lose it.
    std::vector<std::string> removed;        // "attribute" names the sink hears removed
  };
  Case const cases[] = {
      {"tree row depth", [](View& v, bool on) { v.tree_row("r", false, on ? 2 : 0, "r"); }, {"style"}},
      {"tree row dragging",
       [](View& v, bool on) { v.tree_row("r", TreeRowOptions{.draggable = on}, "r"); },
       {"draggable"}},
      {"checkbox", [](View& v, bool on) { v.checkbox("c", on, "c"); }, {"aria-checked", "aria-checked", "checked"}},
      {"toggle", [](View& v, bool on) { v.toggle("t", on, "t"); }, {"aria-checked", "aria-checked", "checked"}},
      {"dropdown", [](View& v, bool on) { v.dropdown("d", {"a", "b"}, on ? "a" : "z", "d"); },
       {"selected", "aria-selected"}},
      {"button group", [](View& v, bool on) { v.button_group("g", {"a"}, on ? "a" : "z", "g"); }, {"aria-pressed"}},
      {"knob", [](View& v, bool on) { v.knob("k", 0, 0, 1, on, "k"); }, {"data-bipolar"}},
      {"combo", [](View& v, bool on) { v.combo(on ? "x" : "", 1, 1, "c", on); }, {"data-linear", "data-label"}},
      {"floating toolbar",
       [](View& v, bool on) {
         // An empty string counts as not set, so with the flag off neither attribute is written.
         v.floating_toolbar({.drag_bounds = on ? "#b" : "", .style = on ? "left:1px" : ""}, "f");
       },
       {"style", "data-plx-drag-bounds"}},
      {"number input style", [](View& v, bool on) { v.input("n", "1", on ? "number" : "text", "n"); }, {"style"}},
  };
  for (ViewTheme theme : {ViewTheme::Plain, ViewTheme::Pellax}) {
    for (Case const& c : cases) {
      // A fresh view and sink for each case keep one builder's nodes out of the next one's
      // patches.
      View v(theme);
      TeeSink sink;
      v.rebuild(&sink, [&](View& view) { c.build(view, true); });
      // Just the recording is cleared. The mirror has to keep its document, because the next pass
      // sends changes relative to it.
      sink.record.calls.clear();
      v.rebuild(&sink, [&](View& view) { c.build(view, false); });
      // Removing the right names is not enough; the document after the removals must also equal
      // the view's tree.
      sink.mirror.expect_mirrors(v);
      std::vector<std::string> removed;
      for (std::string const& call : sink.record.calls) {
        // A recorded call is one line of text that begins with the method name and ends with the
        // attribute name, so the part after the last space is the name that was removed.
        if (call.starts_with("remove_attribute ")) removed.push_back(call.substr(call.rfind(' ') + 1));
      }
      std::vector<std::string> expected = c.removed;
      // The case labels double as lookup keys, so renaming one in the table also switches off its
      // exception here. The string_view makes the comparison go by characters rather than by
      // pointer.
      if (theme == ViewTheme::Plain && (std::string_view(c.what) == "checkbox" || std::string_view(c.what) == "toggle")) {
        expected = {"aria-checked", "checked"};  // Plain has no inner check element
      }
      if (theme == ViewTheme::Pellax && std::string_view(c.what) == "number input style") {
        expected = {};  // the Pellax number field is another subtree altogether
      }
      // Plain carries the combo's label in aria-label, where the table's default names data-label.
      if (theme == ViewTheme::Plain && std::string_view(c.what) == "combo") expected = {"data-linear", "aria-label"};
      EXPECT_EQ(removed, expected) << c.what << " theme " << int(theme);
      // A third pass that turns the condition on again brings the attributes back.
      v.rebuild(&sink, [&](View& view) { c.build(view, true); });
      sink.mirror.expect_mirrors(v);
    }
  }
}

// A rebuild that describes the same widgets must be silent. The form mixes many widget kinds so
// that a builder writing an unstable id or value would show up as an extra call.
TEST(WidgetRebuilds, AWholeFormRebuiltUnchangedMakesNoSinkCall) {
  auto const form = [](View& v) {
    // The scope object must be a named variable. It keeps the panel open until the lambda ends; a
    // discarded temporary would close it at once and leave the widgets below outside.
    auto panel = v.panel("form");
    v.heading(2, "Settings");
    v.checkbox("Snap", true, "snap");
    v.toggle("Live", false, "live");
    v.input("Name", "Ada", "", "name");
    v.input("Gain", "2", "number", "gain-in");
    v.input("Tint", "#ff0000", "color", "tint-in");
    v.password("PIN", "1234", "pin");
    v.textarea("Notes", "n", 4, "notes");
    v.dropdown("Mode", {"A", "B"}, "A", "mode");
    v.button_group("Align", {"L", "C", "R"}, "C", "align");
    v.slider("Level", 3, 0, 10, "level");
    v.knob("Pan", 0, -1, 1, true, "pan");
    v.combo("X", 1, 0.1, "x");
    v.vec("Pos", {"x", "y", "z"}, {1, 2, 3}, "pos");
    v.color_field("Swatch", "#f00", {"#f00", "#0f0"}, "swatch");
    v.colorfield("Colour", "#123456", "colour");
    {
      auto body = v.foldout("More", true, "more");
      v.splitter(true, "split");
      // Locals are destroyed in reverse order, so the tree closes before the foldout, as the
      // nesting requires. Both are closed before the menu button is added.
      auto t = v.tree("tree");
      v.tree_row("a", true, 1, "row-a");
    }
    v.menu_button("File", [](View& m) { m.menu_item("Open", "folder-open", "Ctrl+O", "open"); }, "file");
    v.button("Save", true, "save");
  };
  for (ViewTheme theme : {ViewTheme::Plain, ViewTheme::Bootstrap, ViewTheme::Pellax}) {
    View v(theme);
    MirrorSink mirror;
    v.rebuild(&mirror, form);
    mirror.expect_mirrors(v);
    // The count after the first pass is the baseline. The mirror is not reset, so any further call
    // would raise it.
    int const calls = mirror.calls;
    v.rebuild(&mirror, form);
    EXPECT_EQ(mirror.calls, calls) << int(theme);
    // The message is evaluated only when the check fails, and then the list is not empty, so
    // front() has an element to return.
    EXPECT_TRUE(v.diagnostics().empty()) << v.diagnostics().front();
  }
}

TEST(WidgetRebuilds, OptionListsAndIconsThatChangeKeepTheMirrorExact) {
  // The builder captures this variable by reference and the loop below counts with the same one,
  // so each pass sees the new value without a new lambda.
  int epoch = 0;
  auto const build = [&](View& v) {
    std::vector<std::string> options;
    // The list holds 1, 2, 3, 1, 2, 3 options over the six passes. With a single option the
    // selected "o1" is not among them, so the dropdown also passes through a state without a
    // match.
    for (int i = 0; i < 1 + epoch % 3; ++i) options.push_back("o" + std::to_string(i));
    v.dropdown("d", options, "o1", "d");
    v.button_group("g", options, "o0", "g");
    // Icon and shortcut take turns: even passes have "Ctrl+M" and no icon, odd passes have the
    // pencil and no shortcut. Each pass thus removes one part and adds another.
    v.menu_item("m", epoch % 2 ? "pencil" : "", epoch % 2 ? "" : "Ctrl+M", "m");
    // The item's key flips between "x0" and "x1", so the submenu has to swap one child for another
    // instead of keeping the one it had.
    v.submenu("s", [&](View& s) { s.menu_item("x", {}, {}, "x" + std::to_string(epoch % 2)); },
              epoch % 2 ? "grid" : "", "s");
    v.tree_row("r", TreeRowOptions{.icon = epoch % 2 ? "layers" : "", .expandable = epoch % 2 == 0}, "r");
    v.vec("v", epoch % 2 ? std::vector<std::string>{"a", "b", "c"} : std::vector<std::string>{"a", "b"}, {}, "v");
  };
  View v;
  MirrorSink mirror;
  // Options repeat every three passes and the other changes every two, so six passes cover each
  // pairing once.
  for (epoch = 0; epoch < 6; ++epoch) {
    v.rebuild(&mirror, build);
    // Checking after each pass catches an error where it arises, before a later pass could cover
    // it up.
    mirror.expect_mirrors(v);
  }
}

TEST(WidgetPatches, PasswordValuesStayOutOfTheJson) {
  View v;
  RemotePatchQueue queue;
  // The queue is itself a sink, so it collects the patches of this first build.
  v.rebuild(&queue, [](View& view) {
    view.password("PIN", "s3cret", "pin");
    view.input("Name", "visible", "", "name");
  });
  std::string const json = queue.to_json();
  EXPECT_EQ(json.find("s3cret"), std::string::npos) << json;
  // This is the control: an ordinary value does reach the JSON, so the check above cannot pass
  // merely because the output is empty.
  EXPECT_NE(json.find("visible"), std::string::npos);
  // The patch itself keeps the value for a receiver in this process.
  bool kept = false;
  // One patch must both carry the value and be marked secret; the flag is what sets it apart from
  // the ordinary input's patch.
  for (RemotePatch const& p : queue.patches()) kept = kept || (p.secret && p.value == "s3cret");
  EXPECT_TRUE(kept);
  // A changed password is as secret as the first.
  queue.clear();
  v.rebuild(&queue, [](View& view) {
    view.password("PIN", "other", "pin");
    view.input("Name", "visible", "", "name");
  });
  // The name input is unchanged and adds nothing, so the single patch is the one for the new
  // password.
  EXPECT_EQ(queue.size(), 1u);
  EXPECT_EQ(queue.to_json().find("other"), std::string::npos) << queue.to_json();
}

// The returned reference must lead to the widget's outermost node, even when the widget is built
// from several nodes.
TEST(WidgetReturns, ReferencesResolveToTheOuterNodes) {
  View v;
  std::vector<WidgetRef> refs;
  v.rebuild(nullptr, [&](View& view) {
    refs.push_back(view.button("B", false, "b"));
    refs.push_back(view.checkbox("C", false, "c"));
    refs.push_back(view.slider("S", 1, 0, 2, "s"));
    refs.push_back(view.knob("K", 1, 0, 2, false, "k"));
    refs.push_back(view.textarea("T", "", 2, "t"));
    refs.push_back(view.input("I", "", "", "i"));
    refs.push_back(view.dropdown("D", {}, "", "d"));
    refs.push_back(view.button_group("G", {}, "", "g"));
    // The colour input comes last and has the kind Container, unlike the text input made by the
    // same method a few lines above.
    refs.push_back(view.input("I", "", "color", "ci"));
  });
  std::vector<WidgetKind> const kinds = {WidgetKind::Button,   WidgetKind::Checkbox,  WidgetKind::Slider,
                                         WidgetKind::Knob,     WidgetKind::TextArea,  WidgetKind::TextInput,
                                         WidgetKind::Dropdown, WidgetKind::ButtonGroup, WidgetKind::Container};
  std::vector<std::string> const names = {"b", "c", "s", "k", "t", "i", "d", "g", "ci"};
  // One index runs through references, kinds, names and root children, so the four must stay in
  // the same order. A new widget has to be added to all the lists at the same place.
  for (size_t i = 0; i < refs.size(); ++i) {
    ASSERT_TRUE(refs[i]) << names[i];
    EXPECT_EQ(refs[i].node()->kind, kinds[i]) << names[i];
    EXPECT_EQ(refs[i].name(), names[i]);
    // Comparing addresses proves it is the same node, not an equal copy or an inner element with
    // the same name.
    EXPECT_EQ(refs[i].node(), &v.root().children[i]) << names[i];
  }
  // Under Pellax a colour input is a colour field.
  EXPECT_EQ(refs.back().attr_value("data-qvx-widget"), "colorfield");
  // Handlers attach through the references.
  v.rebuild(nullptr, [&](View& view) { view.button("B", false, "b").on_click([] {}); });
  ASSERT_EQ(v.click_bindings().size(), 1u);
  EXPECT_EQ(v.click_bindings()[0].name, "b");
}

TEST(WidgetReturns, ScopesCloseWhatTheBuilderOpened) {
  View v;
  v.rebuild(nullptr, [](View& view) {
    {
      // The returned object closes the foldout when the inner block ends. The braces therefore
      // decide where the next widget goes.
      auto body = view.foldout("F", true, "fold");
      view.text("inside", "__in");
    }
    view.text("after", "__after");
    {
      auto card = view.card("", {}, "plain-card");
      view.text("c", "__c");
    }
    {
      auto card = view.card("Titled", {}, "titled");
      view.text("c", "__c");
    }
    {
      auto bar = view.floating_toolbar({}, "ft");
      view.text("item", "__item");
    }
  });
  WidgetNode const& root = v.root();
  // Foldout, text, two cards and toolbar make five. A scope left open would swallow what follows
  // it and lower the count.
  ASSERT_EQ(root.children.size(), 5u);
  WidgetNode const& fold = root.children[0];
  ASSERT_EQ(fold.children.size(), 2u);
  EXPECT_EQ(fold.children[1].children.size(), 1u);  // the body holds the caller's text
  EXPECT_EQ(root.children[1].text, "after");
  EXPECT_EQ(root.children[2].children.size(), 1u);  // no "__title" without a title
  ASSERT_EQ(root.children[3].children.size(), 2u);
  EXPECT_EQ(root.children[3].children[0].tag, "h3");
  EXPECT_EQ(root.children[3].children[0].text, "Titled");
  ASSERT_EQ(root.children[4].children.size(), 2u);  // the grip first, then the caller's items
  EXPECT_EQ(attr(&root.children[4].children[0], "data-plx-drag-handle"), "");
}

TEST(WidgetReturns, CanvasesAreKeyedByTheirPaintNames) {
  View v;
  v.rebuild(nullptr, [](View& view) {
    // The two calls differ in nothing but the name passed, so the distinct node ids checked below
    // have to come from it.
    for (char const* name : {"left", "right"}) view.canvas(name);
    // An empty paint name leaves the attribute out altogether instead of writing it empty.
    view.canvas("", "bare", "__bare");
  });
  ASSERT_EQ(v.root().children.size(), 3u);
  EXPECT_NE(v.root().children[0].id, v.root().children[1].id);
  EXPECT_EQ(v.root().children[0].name, "left");
  EXPECT_EQ(attr(&v.root().children[1], "data-qvx-paint"), "right");
  EXPECT_EQ(attr(&v.root().children[2], "data-qvx-paint"), "<absent>");
}

TEST(WidgetReturns, MenuBuildFunctionsRunInsideTheMenu) {
  View v;
  int runs = 0;
  v.rebuild(nullptr, [&](View& view) {
    // The build function runs during the menu() call, with the new menu as the place where widgets
    // are added. That is why it can safely capture local variables by reference.
    WidgetRef menu = view.menu("tools", [&](View& m) {
      ++runs;
      m.menu_item("Grid", "grid", {}, "grid").on_click([] {});
      m.submenu("More", [](View& s) { s.menu_item_custom("custom").text("Custom"); }, "layers", "__more");
    });
    EXPECT_EQ(menu.name(), "tools");
    // A menu without a build function is allowed and simply has no children.
    view.menu("empty", {});
  });
  EXPECT_EQ(runs, 1);
  ASSERT_EQ(v.root().children.size(), 2u);
  // The grid item and the submenu are direct children; the custom item sits deeper, inside the
  // submenu.
  EXPECT_EQ(v.root().children[0].children.size(), 2u);
  EXPECT_TRUE(v.root().children[1].children.empty());
  // A handler attached inside the nested callback is registered with the view like any other.
  ASSERT_EQ(v.click_bindings().size(), 1u);
  EXPECT_EQ(v.click_bindings()[0].name, "grid");
  // The text is matched exactly, including the order of the attributes, and the caller's text is
  // the item's whole content.
  EXPECT_NE(v.to_html_fragment().find("<div data-qvx-name=\"custom\" class=\"plx-menu__item\">Custom</div>"),
            std::string::npos)
      << v.to_html_fragment();
}

}  // namespace

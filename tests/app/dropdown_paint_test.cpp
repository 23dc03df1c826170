// What a dropdown's box paints: the text of the chosen option, whatever chose it (a pick from
// the open menu, a rebuild with a new value, a write through its handle, a direct change of the
// options' "selected"), in every framework personality, and what a page's select shows for its
// marks, with options in optgroups too. Judged by the text drawn inside the select, without a
// window.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "css_rect.hpp"
#include "framework/app/shell/app_impl.hpp"
#include "quorvex/app.hpp"
#include "quorvex/component.hpp"
#include "recording_painter.hpp"

namespace quorvex {
namespace {

constexpr int kWidth = 480;
constexpr int kHeight = 320;

// The recording painter, keeping where each text was drawn.
class TextRecorder : public test::RecordingPainter {
 public:
  struct Drawn {
    float x = 0, y = 0;
    std::string text;
    Rect clip;  // the innermost clip it was drawn in; empty for none
  };
  std::vector<Drawn> texts;
  std::vector<Rect> clips;

  Rect innermost_clip() const { return clips.empty() ? Rect{} : clips.back(); }
  void draw_text(uint32_t font, Point const& pos, std::string_view text, Color c) override {
    texts.push_back({float(pos.x), float(pos.y), std::string(text), innermost_clip()});
    RecordingPainter::draw_text(font, pos, text, c);
  }
  void draw_text_box(uint32_t font, float x, float y, std::string_view text, Color c, float max_width, float lh,
                     float spacing, TextAlign align) override {
    texts.push_back({x, y, std::string(text), innermost_clip()});
    RecordingPainter::draw_text_box(font, x, y, text, c, max_width, lh, spacing, align);
  }
  void push_clip(Rect const& r) override {
    clips.push_back(r);
    RecordingPainter::push_clip(r);
  }
  void pop_clip() override {
    if (!clips.empty()) clips.pop_back();
    RecordingPainter::pop_clip();
  }
};

void lay_out(App& app) {
  TextRecorder painter;
  app.document().layout(kWidth, kHeight, &painter);
}

// The texts painted inside the select's box, in paint order.
std::string painted_in_select(App& app) {
  TextRecorder painter;
  app.document().layout(kWidth, kHeight, &painter);
  Rect const box = test::css_rect(app.document(), "select");
  EXPECT_GT(box.w, 0) << "no select laid out";
  painter.texts.clear();
  app.document().draw(painter);
  std::string shown;
  for (TextRecorder::Drawn const& t : painter.texts) {
    bool const inside = t.x >= float(box.x) && t.x < float(box.x + box.w) && t.y >= float(box.y) &&
                        t.y < float(box.y + box.h);
    if (inside) shown += t.text;
  }
  return shown;
}

Event mouse(EventType type, Point pos) {
  Event e;
  e.type = type;
  e.pos = pos;
  e.button = MouseButton::Left;
  return e;
}

void click_middle_of(App& app, std::string_view selector) {
  lay_out(app);
  Rect const r = test::css_rect(app.document(), selector);
  ASSERT_GT(r.w, 0) << selector;
  Point const middle{r.x + r.w / 2, r.y + r.h / 2};
  app.dispatch(mouse(EventType::MouseMove, middle));
  app.dispatch(mouse(EventType::MouseDown, middle));
  app.dispatch(mouse(EventType::MouseUp, middle));
}

struct Personality {
  char const* name;
  ViewTheme theme;
};
constexpr Personality kPersonalities[] = {
    {"plain", ViewTheme::Plain}, {"bootstrap", ViewTheme::Bootstrap}, {"pellax", ViewTheme::Pellax}};

// The program's state, a builder of one dropdown over it, the changes its handler saw and its
// handle.
struct ThemeChoice {
  ViewTheme theme = ViewTheme::Pellax;
  std::string value = "System";
  std::vector<std::string> changes;
  Dropdown handle;

  void build(View& v) {
    v.set_theme(theme);
    v.dropdown("Theme", {"System", "Light", "Dark"}, value, "theme").on_change([this](std::string_view chosen) {
      changes.emplace_back(chosen);
    });
    handle = v.component<Dropdown>("theme");
  }
};

// A change from the first build's value to another, and the option the box shows after it.
struct ChoiceChange {
  char const* name;
  char const* built;
  void (*apply)(App& app, ThemeChoice& state);
  char const* shown;
};

void pick(App& app, ThemeChoice& state, std::string const& option) {
  click_middle_of(app, "select");
  click_middle_of(app, "[role=option][value=" + option + "]");
  EXPECT_EQ(state.changes, std::vector<std::string>{option});
}

ChoiceChange const kChanges[] = {
    {"a pick from the open menu", "System", [](App& app, ThemeChoice& state) { pick(app, state, "Dark"); }, "Dark"},
    {"a pick of the first option", "Light", [](App& app, ThemeChoice& state) { pick(app, state, "System"); },
     "System"},
    {"a rebuild with a new value", "System",
     [](App& app, ThemeChoice& state) {
       state.value = "Dark";
       app.rebuild_view();
     },
     "Dark"},
    {"a rebuild back to the first option", "Dark",
     [](App& app, ThemeChoice& state) {
       state.value = "System";
       app.rebuild_view();
     },
     "System"},
    {"a pick, then the rebuild its handler asks for", "System",
     [](App& app, ThemeChoice& state) {
       pick(app, state, "Dark");
       state.value = "Dark";
       app.rebuild_view();
     },
     "Dark"},
    {"a write through the handle", "System",
     [](App&, ThemeChoice& state) {
       state.handle.set_selected("Dark");
       EXPECT_EQ(state.handle.selected(), "Dark");
     },
     "Dark"},
    {"a write of \"data-value\" through the handle's set_attr", "System",
     [](App&, ThemeChoice& state) {
       state.handle.set_attr("data-value", "Dark");
       EXPECT_EQ(state.handle.selected(), "Dark");
     },
     "Dark"},
    {"a write of the first option through the handle", "Dark",
     [](App&, ThemeChoice& state) { state.handle.set_selected("System"); }, "System"},
    // The menu follows the write: a pick of the option shown before is a change again.
    {"a write through the handle, then a pick of the earlier option", "System",
     [](App& app, ThemeChoice& state) {
       state.handle.set_selected("Dark");
       pick(app, state, "System");
     },
     "System"},
    // A pick reaches the change callback and leaves the View's record as it was: the handle
    // reads the built value.
    {"a pick, read through the handle", "System",
     [](App& app, ThemeChoice& state) {
       pick(app, state, "Dark");
       EXPECT_EQ(state.handle.selected(), "System");
     },
     "Dark"},
};

TEST(DropdownPaint, TheBoxShowsTheOptionChosenAfterTheFirstBuild) {
  for (Personality const& personality : kPersonalities) {
    for (ChoiceChange const& change : kChanges) {
      SCOPED_TRACE(std::string(personality.name) + ": " + change.name);
      App app;
      ThemeChoice state;
      state.theme = personality.theme;
      state.value = change.built;
      app.set_view([&state](View& v) { state.build(v); });
      ASSERT_EQ(painted_in_select(app), change.built);
      change.apply(app, state);
      EXPECT_EQ(painted_in_select(app), change.shown);
    }
  }
}

// A dropdown is as wide as its longest option and its arrow, whichever option it shows: a pick
// changes not its width, and the chosen text, short or long, is drawn whole (from its start to
// its end inside the clip it is drawn in).
TEST(DropdownPaint, APickKeepsTheBoxWidthAndDrawsTheWholeText) {
  for (Personality const& personality : kPersonalities) {
    SCOPED_TRACE(personality.name);
    App app;
    ThemeChoice state;
    state.theme = personality.theme;
    state.value = "Dark";
    app.set_view([&state](View& v) { state.build(v); });
    int width = 0;
    for (char const* option : {"Dark", "System", "Light"}) {
      SCOPED_TRACE(option);
      if (std::string_view(option) != state.value) pick(app, state, option), state.changes.clear();
      TextRecorder painter;
      app.document().layout(kWidth, kHeight, &painter);
      Rect const box = test::css_rect(app.document(), "select");
      if (width == 0) width = box.w;
      EXPECT_EQ(box.w, width);
      app.document().draw(painter);
      int drawn = 0;
      for (TextRecorder::Drawn const& t : painter.texts) {
        if (t.text != option || t.y < float(box.y) || t.y >= float(box.y + box.h)) continue;
        ++drawn;
        float const end = t.x + float(painter.measure_text(0, t.text));
        EXPECT_GE(t.x, float(t.clip.x));
        EXPECT_LE(end, float(t.clip.x + t.clip.w)) << "the clip cuts the text";
        EXPECT_LE(end, float(box.x + box.w)) << "the text runs out of the box";
      }
      EXPECT_EQ(drawn, 1);
    }
  }
}

// The menu's rows after a write through the handle: the values of the rows marked chosen, and of
// the rows with the personality's active class (none for Plain, which marks by aria-selected).
TEST(DropdownPaint, AWriteThroughTheHandleMarksTheMenuRowAsARebuildDoes) {
  for (Personality const& personality : kPersonalities) {
    SCOPED_TRACE(personality.name);
    auto rows = [](App& app, std::string_view attribute, std::string_view token) {
      std::string marked;
      dom::Element const* root = detail::find_dom_element_by_id(app.document().impl(), "qvx-root");
      for (dom::Node const* n = root; n; n = n->next_in_tree(root)) {
        dom::Element const* e = n->as_element();
        if (!e || e->get_attribute("role") != "option") continue;
        std::string const value(e->get_attribute(attribute));
        bool const has = token.empty() ? !value.empty()
                                       : (" " + value + " ").find(" " + std::string(token) + " ") != std::string::npos;
        if (has) marked += std::string(e->get_attribute("value")) + ";";
      }
      return marked;
    };
    std::string_view const active = personality.theme == ViewTheme::Pellax      ? "plx-menu__item--active"
                                    : personality.theme == ViewTheme::Bootstrap ? "active"
                                                                                : "";
    App written, rebuilt;
    ThemeChoice by_write, by_rebuild;
    by_write.theme = by_rebuild.theme = personality.theme;
    written.set_view([&by_write](View& v) { by_write.build(v); });
    rebuilt.set_view([&by_rebuild](View& v) { by_rebuild.build(v); });
    by_write.handle.set_selected("Dark");
    by_rebuild.value = "Dark";
    rebuilt.rebuild_view();
    EXPECT_EQ(rows(written, "aria-selected", {}), "Dark;");
    EXPECT_EQ(rows(written, "aria-selected", {}), rows(rebuilt, "aria-selected", {}));
    if (!active.empty()) {
      EXPECT_EQ(rows(written, "class", active), "Dark;");
      EXPECT_EQ(rows(written, "class", active), rows(rebuilt, "class", active));
    }
    EXPECT_EQ(written.impl().view->to_html_fragment(), rebuilt.impl().view->to_html_fragment());
  }
}

// A page's select shows its marked option (the last marked; the first option when none is), its
// options directly under it or in optgroups, and its box is as wide as a select of the same
// options, all directly under it, with only that one marked.
TEST(DropdownPaint, APageSelectShowsItsMarkedOptionWhereverItSits) {
  struct Case {
    char const* name;
    char const* options;    // the select's content
    char const* reference;  // the same options directly under the select, only the shown one marked
    char const* shown;
  };
  Case const cases[] = {
      {"plain options, none marked", "<option>System</option><option>Light</option>",
       "<option>System</option><option>Light</option>", "System"},
      {"plain options, one marked", "<option>System</option><option selected>Light</option>",
       "<option>System</option><option selected>Light</option>", "Light"},
      {"options in an optgroup, none marked",
       "<optgroup label=Modes><option>System</option><option>Light</option></optgroup>",
       "<option>System</option><option>Light</option>", "System"},
      {"two marked: the last",
       "<option>System</option><option selected>Light</option><option selected>Darkest</option>",
       "<option>System</option><option>Light</option><option selected>Darkest</option>", "Darkest"},
      {"marked inside an optgroup",
       "<option>System</option><optgroup label=Modes><option>Light</option>"
       "<option selected>Darkest</option></optgroup>",
       "<option>System</option><option>Light</option><option selected>Darkest</option>", "Darkest"},
      {"marked before and inside an optgroup: the last",
       "<option selected>System</option><optgroup label=Modes>"
       "<option selected>Light</option></optgroup><option>Darkest</option>",
       "<option>System</option><option selected>Light</option><option>Darkest</option>", "Light"},
      {"an optgroup first, none marked", "<optgroup label=A><option>Light</option></optgroup><option>System</option>",
       "<option>Light</option><option>System</option>", "Light"},
  };
  auto page = [](std::string_view options) {
    return "<body style='margin:0'><select>" + std::string(options) + "</select></body>";
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    App app, reference;
    app.load_html(page(c.options));
    reference.load_html(page(c.reference));
    ASSERT_EQ(painted_in_select(reference), c.shown);
    EXPECT_EQ(painted_in_select(app), c.shown);
    int const width = test::css_rect(app.document(), "select").w;
    EXPECT_GT(width, 0);
    EXPECT_EQ(width, test::css_rect(reference.document(), "select").w);
  }
}

// A page's select follows "selected" changed by id, in either order of the two writes, its
// options directly under it or in optgroups.
TEST(DropdownPaint, TheBoxFollowsSelectedChangedById) {
  struct Write {
    bool set;
    char const* id;
  };
  struct Case {
    char const* name;
    std::vector<Write> writes;
    char const* shown;
  };
  Case const cases[] = {
      {"the old mark removed, then the new one set", {{false, "light"}, {true, "dark"}}, "Dark"},
      {"the new mark set, then the old one removed", {{true, "dark"}, {false, "light"}}, "Dark"},
      {"the only mark removed: the first option", {{false, "light"}}, "System"},
      {"a mark on the first option", {{false, "light"}, {true, "system"}}, "System"},
      {"a second mark after the first: the last", {{true, "dark"}}, "Dark"},
      {"a second mark before the first: the last", {{true, "system"}}, "Light"},
  };
  struct Page {
    char const* name;
    char const* options;
  };
  Page const pages[] = {
      {"plain options",
       "<option id=system>System</option><option id=light selected>Light</option><option id=dark>Dark</option>"},
      {"options in optgroups",
       "<optgroup label=Auto><option id=system>System</option></optgroup><optgroup label=Set>"
       "<option id=light selected>Light</option><option id=dark>Dark</option></optgroup>"},
  };
  for (Page const& page : pages) {
    for (Case const& c : cases) {
      SCOPED_TRACE(std::string(page.name) + ": " + c.name);
      App app, reference;
      app.load_html("<body style='margin:0'><select>" + std::string(page.options) + "</select></body>");
      ASSERT_EQ(painted_in_select(app), "Light");
      for (Write const& w : c.writes) {
        bool const done = w.set ? app.document().set_attribute_by_id(w.id, "selected", "selected")
                                : app.document().remove_attribute_by_id(w.id, "selected");
        EXPECT_TRUE(done) << w.id;
      }
      EXPECT_EQ(painted_in_select(app), c.shown);
      // As wide as a select of plain options loaded with the shown one marked.
      reference.load_html(
          "<body style='margin:0'><select><option>System</option><option>Light</option><option>Dark"
          "</option><option selected>" +
          std::string(c.shown) + "</option></select></body>");
      ASSERT_EQ(painted_in_select(reference), c.shown);
      EXPECT_EQ(test::css_rect(app.document(), "select").w, test::css_rect(reference.document(), "select").w);
    }
  }
}

}  // namespace
}  // namespace quorvex

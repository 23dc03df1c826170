// The line layout of text controls, the caret rectangle, the caret placed from a point and the
// caret blink, measured with a painter whose every character advances 8 px on 20 px lines.
#include <gtest/gtest.h>

#include <vector>

#include "framework/document/text_edit/text_layout.hpp"
#include "framework/input/control_probes.hpp"
#include "framework/layout/paint/text_paint.hpp"
#include "text_helpers.hpp"

namespace quorvex::detail {
namespace {

using test::FixedAdvancePainter;
using test::TextPage;

int64_t g_now = 0;
int64_t test_clock() { return g_now; }

// Records the caret strokes and selection fills that painting makes.
class CaretRecorder : public FixedAdvancePainter {
 public:
  std::vector<float> vertical_x;  // x of each vertical line
  std::vector<Rect> fills;
  void stroke_line(float x1, float, float x2, float, Color, float) override {
    if (x1 == x2) vertical_x.push_back(x1);
  }
  void fill_rect(Rect const& r, Color c) override {
    if (c == kSelectionColor) fills.push_back(r);
  }
};

std::vector<TextLineRange> lines_of(std::string_view text, float width = 100) {
  FixedAdvancePainter p;
  return break_text_lines(text, true, width, [&](size_t a, size_t b) {
    return float(p.measure_text(0, text.substr(a, b - a)));
  });
}

std::vector<size_t> starts(std::vector<TextLineRange> const& lines) {
  std::vector<size_t> out;
  for (TextLineRange const& l : lines) out.push_back(l.start);
  return out;
}

TEST(LineBreaking, Table) {
  // Twelve 8 px characters fill a 100 px line.
  std::string const kana11 = "\xE3\x81\x82\xE3\x81\x84\xE3\x81\x86\xE3\x81\x88\xE3\x81\x8A\xE3\x81\x8B"
                             "\xE3\x81\x8D\xE3\x81\x8F\xE3\x81\x91\xE3\x81\x93\xE3\x81\x95";  // 11 kana, 33 bytes
  struct Case {
    std::string text;
    std::vector<size_t> starts;
    std::vector<size_t> ends;
  };
  Case const cases[] = {
      {"", {0}, {0}},                                       // one empty line
      {"ab\n", {0, 3}, {2, 3}},                             // a trailing newline: a last empty line
      {"abcdefghijklmn", {0, 12}, {12, 14}},                // cut before the overflowing character
      {"hello world foo", {0, 12}, {11, 15}},               // at the blank, which neither line keeps
      {"hello     world", {0, 10}, {9, 15}},                // the break at the last blank
      {kana11 + "\xE3\x81\x97\xE3\x81\xA1", {0, 36}, {36, 39}},  // between two kana
      {kana11 + "\xE3\x81\x97\xE3\x80\x81", {0, 33}, {33, 39}},  // never before the comma
      {kana11 + "\xE3\x81\x97\xE3\x81\xA3", {0, 33}, {33, 39}},  // nor before a small tsu
      {kana11 + "\xE3\x80\x8C\xE3\x81\x82", {0, 33}, {33, 39}},  // nor after the bracket
  };
  for (Case const& c : cases) {
    auto const lines = lines_of(c.text);
    std::vector<size_t> ends;
    for (TextLineRange const& l : lines) ends.push_back(l.end);
    EXPECT_EQ(starts(lines), c.starts) << c.text;
    EXPECT_EQ(ends, c.ends) << c.text;
  }
  // Without wrapping only newlines break.
  EXPECT_EQ(break_text_lines("a b c d e f g h i j k l m n", false, 10, [](size_t a, size_t b) { return float(b - a) * 8; })
                .size(),
            1u);
}

struct CaretCase {
  std::string_view control;
  std::string_view value;
  size_t caret;
  Rect rect;
};

TEST(CaretRect, FromTheLineLayout) {
  // The input's line is centred in its 20 px box; the text area starts at y 20.
  CaretCase const cases[] = {
      {"t", "", 0, {0, 20, 1, 20}},                        // empty: the content origin
      {"t", "ab\n", 3, {0, 40, 1, 20}},                    // after a final newline: the next line
      {"t", "ab\n", 2, {16, 20, 1, 20}},
      {"t", "abcdefghijklmn", 12, {0, 40, 1, 20}},          // the wrap offset belongs to the next line
      {"t", "abcdefghijklmn", 14, {16, 40, 1, 20}},
      {"i", "abc", 1, {8, 0, 1, 20}},
      {"p", "a\xC3\xB1\xE2\x82\xAC", 6, {24, 80, 1, 20}},  // three bullets, whatever the script
      {"p", "a\xC3\xB1\xE2\x82\xAC", 3, {16, 80, 1, 20}},
  };
  for (CaretCase const& c : cases) {
    TextPage p("<input id=i><textarea id=t></textarea><input id=p type=password>");
    p.focus(c.control);
    Block& b = p.block(c.control);
    set_live_text_value(p.impl(), p.index(c.control), b, std::string(c.value));
    set_text_selection(p.impl(), p.index(c.control), b, c.caret, c.caret);
    EXPECT_EQ(p.doc.caret_rect(), Rect{}) << "nothing built the layout yet";
    EXPECT_EQ(p.doc.caret_rect(p.painter), c.rect) << c.value << " @" << c.caret;
    EXPECT_EQ(p.doc.caret_rect(), c.rect);  // now cached
  }
}

TEST(CaretRect, CentredAndRightAlignedSingleLines) {
  TextPage p("<input id=c style='text-align:center;white-space:nowrap' value=abcd>"
             "<input id=r style='text-align:right;white-space:nowrap' value=abcd>");
  p.focus("c");
  EXPECT_EQ(p.doc.caret_rect(p.painter).x, 34 + 32);  // (100 - 32) / 2, after four characters
  p.focus("r");
  EXPECT_EQ(p.doc.caret_rect(p.painter).x, 68 + 32);
}

TEST(CaretRect, EachElementHasItsOwnEntryAndAnEditMakesANewOne) {
  TextPage p("<input id=a value=same><input id=b value=same>");
  p.focus("a");
  p.doc.caret_rect(p.painter);
  p.focus("b");
  p.doc.caret_rect(p.painter);
  EXPECT_EQ(p.impl().text.text_layouts.size(), 2u);
  p.send(test::typed("x"));
  EXPECT_EQ(p.doc.caret_rect(), Rect{});  // the edit dropped the link to the old layout
  EXPECT_EQ(p.doc.caret_rect(p.painter).x, 40);
  EXPECT_EQ(p.impl().text.text_layouts.size(), 3u);
}

TEST(CaretRect, TypingKeepsAtMostTwoLayoutsOfAControl) {
  TextPage p("<textarea id=t></textarea>");
  p.focus("t");
  for (int i = 0; i < 20; ++i) {
    p.send(test::typed("w"));
    p.doc.caret_rect(p.painter);
    CaretRecorder painted;  // painting measures the control too
    p.doc.draw(painted);
    EXPECT_LE(p.impl().text.text_layouts.size(), 2u);
  }
  EXPECT_EQ(p.doc.caret_rect().x, 8 * 8);  // 20 characters: 12 on the first line, 8 on the second
  EXPECT_EQ(p.doc.caret_rect().y, 20);  // the second line of the text area at the top
}

TEST(CaretFromPoint, TheNearestStopOnTheLineUnderThePointer) {
  struct Case {
    Point point;
    size_t caret;
  };
  // "abc def" on line 0 and "xy" on line 1 of the text area at y 20.
  Case const cases[] = {
      {{13, 25}, 2},   // 16 is nearer than 8
      {{12, 25}, 1},   // exactly between: the earlier stop
      {{95, 25}, 7},   // past the line's end: its last stop
      {{4, 45}, 8},    // the second line
      {{100, 290}, 10},  // below the last line: the last line
      {{0, 0}, 0},     // above the first: the first
  };
  for (Case const& c : cases) {
    TextPage p("<input id=i><textarea id=t></textarea>");
    p.focus("t");
    set_live_text_value(p.impl(), p.index("t"), p.block("t"), "abc def\nxy");
    p.doc.caret_rect(p.painter);
    set_text_caret_from_point(p.impl(), p.index("t"), c.point, false, 0);
    EXPECT_EQ(p.block("t").caret(), c.caret) << c.point.x << "," << c.point.y;
    EXPECT_FALSE(has_text_selection(p.block("t")));
  }
}

TEST(CaretFromPoint, PressesPlaceTheCaretAndDoubleClicksSelectTheWord) {
  TextPage p("<input id=i value='hello world'>");
  p.impl().input.clock = &test_clock;
  g_now = 1'000'000'000;
  EXPECT_TRUE(p.send(test::down(50, 10)).redraw_requested);  // 48 is "hello " + 0: offset 6
  EXPECT_EQ(p.block("i").caret(), 6u);
  p.send(test::up(50, 10));
  g_now += 400'000'000;
  p.send(test::down(53, 10));  // 0.4 s and 3 px later: the word
  EXPECT_EQ(normalized_selection(p.block("i")), std::make_pair(size_t(6), size_t(11)));
  p.send(test::up(53, 10));
  g_now += 100'000'000;
  p.send(test::down(17, 10));  // a third press places the caret again
  EXPECT_FALSE(has_text_selection(p.block("i")));
  EXPECT_EQ(p.block("i").caret(), 2u);
  p.send(test::up(17, 10));
  g_now += 500'000'000;
  p.send(test::down(17, 10));  // 0.5 s later: a first press again
  EXPECT_FALSE(has_text_selection(p.block("i")));
  // A drag extends from the press.
  p.send(test::move(41, 10));
  EXPECT_EQ(normalized_selection(p.block("i")), std::make_pair(size_t(2), size_t(5)));
  p.send(test::up(41, 10));
}

TEST(CaretBlink, ShownForEvenIntervalsAndSteadyWithASelection) {
  TextPage p("<input id=i value=abc>");
  p.impl().input.clock = &test_clock;
  g_now = 5'000'000'000;
  p.focus("i");
  struct Step {
    int64_t at_ms;
    bool changed, visible;
  };
  Step const steps[] = {{0, false, true},    {499, false, true}, {500, true, false},
                        {999, false, false}, {1000, true, true}, {1500, true, false}};
  for (Step const& s : steps) {
    g_now = 5'000'000'000 + s.at_ms * 1'000'000;
    EXPECT_EQ(p.doc.tick_caret_blink(), s.changed) << s.at_ms;
    EXPECT_EQ(p.impl().text.caret_visible, s.visible) << s.at_ms;
  }
  // A selection keeps it shown, once made visible again.
  set_text_selection(p.impl(), p.index("i"), p.block("i"), 0, 2);
  EXPECT_TRUE(p.impl().text.caret_visible);
  g_now += 500'000'000;
  EXPECT_FALSE(p.doc.tick_caret_blink());
  // Interval 0, negative or not finite: no blinking.
  for (double bad : {-5.0, std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}) {
    p.doc.set_caret_blink_interval(bad);
    EXPECT_EQ(p.doc.caret_blink_interval(), 0.0);
  }
  set_text_selection(p.impl(), p.index("i"), p.block("i"), 1, 1);
  g_now += 500'000'000;
  EXPECT_FALSE(p.doc.tick_caret_blink());
  EXPECT_TRUE(p.impl().text.caret_visible);
  p.doc.set_caret_blink_interval(250);
  EXPECT_EQ(p.doc.caret_blink_interval(), 250.0);
}

}  // namespace
}  // namespace quorvex::detail

namespace quorvex::detail {
namespace {

TEST(TextPainting, TheFocusedControlPaintsItsCaretAndSelection) {
  TextPage p("<input id=i value=abcd><input id=j value=xyz>");
  p.focus("i");
  set_text_selection(p.impl(), p.index("i"), p.block("i"), 1, 1);
  CaretRecorder rec;
  p.doc.draw(rec);
  ASSERT_EQ(rec.vertical_x.size(), 1u);  // the unfocused control shows none
  EXPECT_EQ(rec.vertical_x[0], 8.0f);
  EXPECT_EQ(p.doc.caret_rect().x, 8);  // painting built the layout the input method is placed by
  set_text_selection(p.impl(), p.index("i"), p.block("i"), 1, 3);
  CaretRecorder sel;
  p.doc.draw(sel);
  EXPECT_TRUE(sel.vertical_x.empty());  // no caret over a selection
  ASSERT_EQ(sel.fills.size(), 1u);
  EXPECT_EQ(sel.fills[0].x, 8);
  EXPECT_EQ(sel.fills[0].w, 16);
}

}  // namespace
}  // namespace quorvex::detail

namespace quorvex::detail {
namespace {

TEST(DeferredFocus, TheFirstClickSelectsTheWholeFieldAndLaterOnesPlaceTheCaret) {
  TextPage p("<input id=i value=12.5>");
  LiveControlDrag drag;
  EXPECT_FALSE(apply_deferred_text_focus(p.impl(), drag, {4, 10}));  // nothing pending
  drag.deferred_focus = true;
  drag.deferred_focus_target = p.index("i");
  EXPECT_TRUE(apply_deferred_text_focus(p.impl(), drag, {4, 10}));
  EXPECT_EQ(p.impl().input.focused_block, p.index("i"));
  EXPECT_EQ(normalized_selection(p.block("i")), std::make_pair(size_t(0), size_t(4)));
  p.doc.caret_rect(p.painter);
  EXPECT_TRUE(apply_deferred_text_focus(p.impl(), drag, {17, 10}));
  EXPECT_FALSE(has_text_selection(p.block("i")));
  EXPECT_EQ(p.block("i").caret(), 2u);
  drag.deferred_focus_target = 999;
  EXPECT_FALSE(apply_deferred_text_focus(p.impl(), drag, {4, 10}));
}

}  // namespace
}  // namespace quorvex::detail

// Undo and redo of text edits, and input-method composition, through Document::dispatch.
#include <gtest/gtest.h>

#include "framework/document/collect/text_controls.hpp"
#include "framework/document/styles/rebuild.hpp"
#include "text_helpers.hpp"

namespace quorvex::detail {
namespace {

using test::composing;
using test::key;
using test::TextPage;
using test::typed;

Event undo() { return key(Key::Z, true); }
Event redo() { return key(Key::Z, true, true); }

TEST(Undo, ATypingRunIsOneStepAndRedoBringsItBack) {
  TextPage p("<input id=i>");
  p.focus("i");
  for (char const* c : {"a", "b", "c"}) p.send(typed(c));
  EXPECT_TRUE(p.send(undo()).redraw_requested);
  EXPECT_EQ(p.value("i"), "");
  EXPECT_FALSE(p.send(undo()).redraw_requested);  // nothing left
  EXPECT_TRUE(p.send(redo()).redraw_requested);
  EXPECT_EQ(p.value("i"), "abc");
  EXPECT_EQ(p.block("i").caret(), 3u);
  EXPECT_TRUE(p.send(undo()).event_consumed);
  EXPECT_TRUE(p.send(key(Key::Y, true)).redraw_requested);  // ctrl+Y redoes too
  EXPECT_EQ(p.value("i"), "abc");
}

TEST(Undo, StepsTable) {
  struct Case {
    char const* name;
    std::vector<Event> events;
    std::vector<std::string> undone;  // the value after each further undo
  };
  Case const cases[] = {
      {"an arrow splits a run", {typed("a"), typed("b"), key(Key::ArrowLeft), typed("c")}, {"ab", ""}},
      {"two backspaces are one step", {typed("abc"), key(Key::Backspace), key(Key::Backspace)}, {"abc", ""}},
      {"typing then deleting is two", {typed("ab"), key(Key::Backspace)}, {"ab", ""}},
      {"typing over a selection splits", {typed("ab"), key(Key::A, true), typed("x"), typed("y")}, {"ab", ""}},
  };
  for (Case const& c : cases) {
    TextPage p("<input id=i>");
    p.focus("i");
    for (Event const& e : c.events) p.send(e);
    for (std::string const& v : c.undone) {
      EXPECT_TRUE(p.send(undo()).redraw_requested) << c.name;
      EXPECT_EQ(p.value("i"), v) << c.name;
    }
    EXPECT_FALSE(p.send(undo()).redraw_requested) << c.name;
  }
}

TEST(Undo, TwoPastesAreTwoStepsAndANewEditEndsRedo) {
  TextPage p("<input id=i>");
  p.focus("i");
  p.doc.set_clipboard([] { return std::string("xy"); }, nullptr);
  p.send(key(Key::V, true));
  p.send(key(Key::V, true));
  p.send(undo());
  EXPECT_EQ(p.value("i"), "xy");
  p.send(typed("z"));
  EXPECT_FALSE(p.send(redo()).redraw_requested);
  EXPECT_EQ(p.value("i"), "xyz");
}

// The history keeps the newest 128 steps: older ones make room one by one.
TEST(Undo, ThreeHundredStepsKeepTheNewest128) {
  TextPage p("<input id=i>");
  p.focus("i");
  for (int i = 0; i < 300; ++i) {
    p.send(typed("a"));
    break_text_edit_coalescing(p.impl());
  }
  EXPECT_EQ(p.impl().text.text_history.undo.size(), 128u);
  for (int i = 1; i <= 128; ++i) {
    ASSERT_TRUE(p.send(undo()).redraw_requested) << i;
    EXPECT_EQ(p.value("i"), std::string(size_t(300 - i), 'a'));
  }
  EXPECT_FALSE(p.send(undo()).redraw_requested);
  EXPECT_EQ(p.value("i").size(), 172u);
}

// Select all and Delete on a text area of a megabyte, then undo: the value comes back whole, and
// redo takes it away again.
TEST(Undo, TheLastEditOfAHugeValueCanBeUndone) {
  TextPage p("<textarea id=t></textarea>");
  p.focus("t");
  std::string huge;
  for (int line = 0; huge.size() < (size_t(1) << 20); ++line) huge += "line " + std::to_string(line) + "   of text\n";
  set_live_text_value(p.impl(), p.index("t"), p.block("t"), huge);
  p.send(key(Key::A, true));
  EXPECT_TRUE(p.send(key(Key::Delete)).redraw_requested);
  EXPECT_EQ(p.value("t"), "");
  EXPECT_TRUE(p.send(undo()).redraw_requested);
  EXPECT_EQ(p.value("t"), huge);
  EXPECT_EQ(normalized_selection(p.block("t")), std::make_pair(size_t(0), huge.size()));
  EXPECT_TRUE(p.send(redo()).redraw_requested);
  EXPECT_EQ(p.value("t"), "");
  EXPECT_TRUE(p.send(undo()).redraw_requested);
  EXPECT_EQ(p.value("t"), huge);
}

// Over the byte budget the oldest steps go first; the newest stays whatever its size.
TEST(Undo, OverTheBudgetTheOldestStepsGoFirst) {
  TextPage p("<textarea id=t></textarea>");
  p.focus("t");
  std::string const big(40000, 'q');  // two snapshots of it exceed the budget
  set_live_text_value(p.impl(), p.index("t"), p.block("t"), big);
  p.send(typed("1"));
  break_text_edit_coalescing(p.impl());
  p.send(typed("2"));  // the snapshot before "1" goes to make room
  EXPECT_EQ(p.impl().text.text_history.undo.size(), 1u);
  p.send(key(Key::A, true));
  p.send(typed("small"));  // and so does the one before "2"
  EXPECT_EQ(p.impl().text.text_history.undo.size(), 1u);
  p.send(key(Key::A, true));
  p.send(typed("x"));  // a small snapshot fits beside the big one
  EXPECT_EQ(p.impl().text.text_history.undo.size(), 2u);
  EXPECT_LE(p.impl().text.text_history.undo_cost, size_t(65536));
  p.send(undo());
  EXPECT_EQ(p.value("t"), "small");
  p.send(undo());
  EXPECT_EQ(p.value("t"), big + "12");
  EXPECT_FALSE(p.send(undo()).redraw_requested);
}

TEST(Undo, AValueSetByTheProgramOrAFocusChangeClearsTheHistory) {
  TextPage p("<input id=i data-qvx-name=f><input id=j>");
  p.focus("i");
  p.send(typed("abc"));
  EXPECT_TRUE(p.doc.set_widget_value("f", "set"));
  EXPECT_FALSE(p.send(undo()).redraw_requested);
  EXPECT_EQ(p.value("i"), "set");
  p.send(typed("d"));
  p.focus("j");
  p.focus("i");
  EXPECT_FALSE(p.send(undo()).redraw_requested);
  EXPECT_EQ(p.value("i"), "setd");
}

TEST(Undo, SnapshotsOfARemovedElementGoWithIt) {
  TextPage p("<input id=i><input id=j>");
  p.focus("i");
  p.send(typed("secret"));
  ASSERT_FALSE(p.impl().text.text_history.undo.empty());
  dom::Element* i = test::element_by_id(p.doc, "i");
  ASSERT_TRUE(i->remove());
  EXPECT_TRUE(p.impl().text.text_history.undo.empty());
  EXPECT_EQ(p.impl().text.text_history.owner, nullptr);
}

TEST(Undo, RestoredStatesAreReportedToTheApplication) {
  TextPage p("<input id=i data-qvx-name=f>");
  p.focus("i");
  p.send(typed("ab"));
  p.doc.take_widget_changes();
  p.send(undo());
  auto const changes = p.doc.take_widget_changes();
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].value, "");
}

// ---- composition -------------------------------------------------------------------------------

TEST(Composition, APreEditIsSplicedAtTheCaretWithoutTouchingTheValue) {
  TextPage p("<input id=i value=abcde>");
  p.focus("i");
  set_text_selection(p.impl(), p.index("i"), p.block("i"), 3, 3);
  std::string const pre = "\xE6\x97\xA5\xE6\x9C\xAC";  // two ideographs, six bytes
  DispatchResult r = p.send(composing(pre, 6));
  EXPECT_TRUE(r.event_consumed && r.redraw_requested);
  DocumentImpl& d = p.impl();
  Block& b = p.block("i");
  int32_t const i = p.index("i");
  EXPECT_TRUE(text_composition_active(d, i, b));
  EXPECT_EQ(composed_text_value(d, i, b), "abc" + pre + "de");
  EXPECT_EQ(composed_text_value(d, i, b).size(), 11u);
  EXPECT_EQ(composition_display_range(d, i, b), std::make_pair(size_t(3), size_t(9)));
  EXPECT_EQ(composed_caret_offset(d, i, b), 9u);
  EXPECT_EQ(p.value("i"), "abcde");
  EXPECT_EQ(b.text, "abc" + pre + "de");
  // The same event again changes nothing; keys go to the input method meanwhile.
  EXPECT_FALSE(p.send(composing(pre, 6)).redraw_requested);
  r = p.send(key(Key::Backspace));
  EXPECT_TRUE(r.event_consumed);
  EXPECT_EQ(p.value("i"), "abcde");
  // The caret stays put while composing.
  EXPECT_FALSE(set_text_caret_from_point(d, i, {0, 5}, false, 0));
  // The commit inserts the text as one step; undo takes it back out.
  r = p.send(typed(pre));
  EXPECT_FALSE(text_composition_active(d, i, b));
  EXPECT_EQ(p.value("i"), "abc" + pre + "de");
  EXPECT_EQ(b.caret(), 9u);
  p.send(undo());
  EXPECT_EQ(p.value("i"), "abcde");
}

TEST(Composition, CursorsAreClampedAndSnapped) {
  struct Case {
    int32_t cursor, clause_begin, clause_end;
    uint64_t want_cursor, want_begin, want_end;
  };
  std::string const pre = "\xE6\x97\xA5\xE6\x9C\xAC";
  Case const cases[] = {
      {-1, 0, 3, 6, 0, 3},  // a negative cursor: the end
      {7, 0, 0, 6, 0, 0},   // past the end: the end
      {4, 6, 3, 3, 3, 6},   // inside a character: its start; clause ends swapped
  };
  for (Case const& c : cases) {
    TextPage p("<input id=i>");
    p.focus("i");
    p.send(composing(pre, c.cursor, c.clause_begin, c.clause_end));
    CompositionState const& s = p.impl().text.composition;
    EXPECT_EQ(s.cursor, c.want_cursor) << c.cursor;
    EXPECT_EQ(s.clause_begin, c.want_begin) << c.cursor;
    EXPECT_EQ(s.clause_end, c.want_end) << c.cursor;
  }
}

TEST(Composition, StartingWithASelectionDeletesItOnce) {
  TextPage p("<input id=i value=abcdef>");
  p.focus("i");
  set_text_selection(p.impl(), p.index("i"), p.block("i"), 1, 4);
  p.send(composing("k", 1));
  EXPECT_EQ(p.value("i"), "aef");
  p.send(composing("ka", 2));
  p.send(composing("kan", 3));
  EXPECT_EQ(p.value("i"), "aef");
  EXPECT_EQ(composed_text_value(p.impl(), p.index("i"), p.block("i")), "akanef");
  EXPECT_EQ(p.impl().text.text_history.undo.size(), 1u);
  // An empty pre-edit ends it; another empty one then changes nothing.
  EXPECT_TRUE(p.send(composing("", 0)).redraw_requested);
  EXPECT_EQ(p.block("i").text, "aef");
  EXPECT_FALSE(p.send(composing("", 0)).redraw_requested);
  p.send(undo());
  EXPECT_EQ(p.value("i"), "abcdef");
}

TEST(Composition, PasswordBulletsAndRestylesKeepThePreEdit) {
  TextPage p("<input id=p type=password value=ab>");
  p.focus("p");
  p.send(composing("\xE3\x81\x82", 3));
  EXPECT_EQ(p.block("p").text, "\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2");
  recollect_blocks_from_current_dom(p.impl());
  EXPECT_EQ(p.block("p").text, "\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2");
  EXPECT_TRUE(text_composition_active(p.impl(), p.index("p"), p.block("p")));
  // A focus change ends it.
  set_focus(p.impl(), -1);
  EXPECT_EQ(p.impl().text.composition.element, nullptr);
}

TEST(Composition, HangulIsToldApartFromKanaAndIdeographs) {
  struct Case {
    std::string_view text;
    bool hangul;
  };
  Case const cases[] = {
      {"\xED\x95\x9C", true},                   // a syllable
      {"\xE3\x84\xB1", true},                   // a compatibility jamo alone
      {"\xED\x95\x9C\xE3\x81\x82", false},      // with kana
      {"\xE4\xB8\x80\xED\x95\x9C", false},      // with an ideograph
      {"abc", false},
      {"\xED\x95\x9C\xC3", true},               // a cut two-byte sequence ends the scan
      {"\x80\xED\x95\x9C", true},               // a stray continuation byte is skipped
  };
  for (Case const& c : cases) EXPECT_EQ(is_hangul_composition(c.text), c.hangul) << c.text;
}

}  // namespace
}  // namespace quorvex::detail

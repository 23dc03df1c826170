// The wheel, the keys, typed text and the clipboard, through Document::dispatch.
#include <gtest/gtest.h>

#include <vector>

#include "framework/document/frame/scrollbars.hpp"
#include "quorvex/view.hpp"
#include "text_helpers.hpp"

namespace quorvex::detail {
namespace {

using test::key;
using test::TextPage;
using test::typed;

// A 100 px box scrolling 300 px of content (at most 200), under a 40 px header.
constexpr std::string_view kScrollPage =
    "<style>body{margin:0} #head{height:40px} #box{height:100px;overflow:auto} #box div{height:100px}</style>"
    "<div id=head></div><div id=box><div></div><div></div><div></div></div>";

struct ScrollPage {
  Document doc;
  int32_t box = -1;
  ScrollPage() {
    test::load_page(doc, kScrollPage);
    doc.layout(400, 300);
    box = test::block_of(doc, "box");
  }
  int32_t scroll() const { return doc.impl().model.blocks[size_t(box)].scroll_y; }
};

TEST(Wheel, StepsOf24PixelsClampedToTheContent) {
  ScrollPage p;
  struct Step {
    float dy;
    int32_t scroll;
    bool redraw;
  };
  Step const steps[] = {{-1.0f, 24, true}, {0.5f, 12, true}, {1.0f, 0, true},   {0.5f, 0, false},
                        {-0.3f, 7, true},  {-100, 200, true}, {-1.0f, 200, false}};
  for (Step const& s : steps) {
    DispatchResult const r = p.doc.dispatch(test::wheel_at(10, 60, s.dy));
    EXPECT_EQ(p.scroll(), s.scroll) << s.dy;
    EXPECT_EQ(r.redraw_requested, s.redraw) << s.dy;
    EXPECT_FALSE(r.event_consumed);
  }
  // Outside any scrolling block nothing moves.
  EXPECT_EQ(p.doc.dispatch(test::wheel_at(10, 10, -1.0f)), DispatchResult{});
  EXPECT_EQ(p.scroll(), 200);
}

TEST(ScrollKeys, ScrollTheHoveredBlockWithoutConsuming) {
  ScrollPage p;
  p.doc.dispatch(test::move(10, 60));
  struct Step {
    Event event;
    int32_t scroll;
  };
  Step const steps[] = {
      {key(Key::ArrowDown), 48},         {key(Key::ArrowDown, true), 48},  // ctrl: nothing
      {key(Key::End), 200},              {key(Key::ArrowDown), 200},       {key(Key::ArrowUp), 152},
      {key(Key::Home), 0},               {key(Key::ArrowUp), 0},           {key(Key::B), 0},
  };
  for (Step const& s : steps) {
    DispatchResult const r = p.doc.dispatch(s.event);
    EXPECT_EQ(p.scroll(), s.scroll) << int(s.event.key);
    EXPECT_FALSE(r.event_consumed);
  }
}

TEST(Keys, EscapeIsConsumedAndBlurs) {
  TextPage p("<input id=i value=abc>");
  p.focus("i");
  DispatchResult const r = p.send(key(Key::Escape));
  EXPECT_TRUE(r.event_consumed);
  EXPECT_TRUE(r.redraw_requested);
  EXPECT_EQ(p.impl().input.focused_block, -1);
  EXPECT_TRUE(p.send(key(Key::Escape)).event_consumed);  // nothing focused: still consumed
}

// One key on a control holding a value with a selection [anchor, focus).
struct KeyCase {
  std::string_view control;  // "i" input, "t" textarea
  std::string_view value;
  size_t anchor, focus;
  Event event;
  std::string_view after;
  size_t caret;
  bool consumed;
};

TEST(Keys, TextControlTable) {
  KeyCase const cases[] = {
      {"i", "foo  bar", 8, 8, key(Key::Backspace, true), "foo  ", 5, true},     // to the word start
      {"i", "foo  bar", 8, 8, key(Key::Backspace), "foo  ba", 7, true},
      {"i", "abcdef", 1, 3, key(Key::Backspace), "adef", 1, true},              // the selection only
      {"i", "a\xC3\xB1", 3, 3, key(Key::Backspace), "a", 1, true},              // a whole character
      {"i", "foo bar", 0, 0, key(Key::Delete, true), "bar", 0, true},
      {"i", "abc", 1, 1, key(Key::Delete), "ac", 1, true},
      {"i", "abc", 0, 0, key(Key::Backspace), "abc", 0, true},                  // nothing before it
      {"i", "abc", 3, 3, key(Key::Enter), "abc", 3, true},                      // input: nothing
      {"t", "abc", 3, 3, key(Key::Enter), "abc\n", 4, true},                    // textarea: a line feed
      {"t", "abcd", 1, 3, key(Key::Enter), "a\nd", 2, true},                    // over the selection
      {"i", "abc", 3, 3, key(Key::B, true), "abc", 3, false},                   // ctrl+B: not ours
      {"i", "abc", 3, 3, key(Key::B), "abc", 3, true},                          // B: arrives as text
      {"i", "abc", 3, 3, key(Key::Digit5), "abc", 3, true},
      {"i", "abc", 3, 3, key(Key::Tab), "abc", 3, false},
      {"i", "abc", 3, 3, key(Key::ArrowLeft), "abc", 2, true},
      {"i", "abc", 1, 3, key(Key::ArrowLeft), "abc", 1, true},                  // collapses to the start
      {"i", "abc", 1, 2, key(Key::ArrowRight), "abc", 2, true},                 // to the end
      {"i", "foo bar", 0, 0, key(Key::ArrowRight, true), "foo bar", 4, true},   // by word
      {"i", "foo bar", 7, 7, key(Key::ArrowLeft, true), "foo bar", 4, true},
      {"i", "abc", 1, 1, key(Key::End), "abc", 3, true},
      {"i", "abc", 1, 1, key(Key::Home), "abc", 0, true},
  };
  for (KeyCase const& k : cases) {
    TextPage p("<input id=i><textarea id=t></textarea>");
    p.focus(k.control);
    Block& b = p.block(k.control);
    set_live_text_value(p.impl(), p.index(k.control), b, std::string(k.value));
    set_text_selection(p.impl(), p.index(k.control), b, k.anchor, k.focus);
    DispatchResult const r = p.send(k.event);
    SCOPED_TRACE(std::string(k.value) + " key " + std::to_string(int(k.event.key)));
    EXPECT_EQ(p.value(k.control), k.after);
    EXPECT_EQ(b.caret(), k.caret);
    EXPECT_EQ(r.event_consumed, k.consumed);
  }
}

TEST(Keys, ShiftExtendsAndSelectAllSelectsEverything) {
  TextPage p("<input id=i value=hello>");
  p.focus("i");
  Block& b = p.block("i");
  p.send(key(Key::Home));
  p.send(key(Key::ArrowRight, false, true));
  p.send(key(Key::ArrowRight, false, true));
  EXPECT_EQ(normalized_selection(b), std::make_pair(size_t(0), size_t(2)));
  p.send(key(Key::Home));
  EXPECT_TRUE(p.send(key(Key::A, true)).redraw_requested);
  EXPECT_EQ(normalized_selection(b), std::make_pair(size_t(0), size_t(5)));
  EXPECT_EQ(b.caret(), 5u);
}

// Select all takes the whole value wherever the caret or an earlier selection is, so that
// typing next replaces everything.
TEST(Keys, SelectAllTakesTheWholeValueThenTypingReplacesIt) {
  struct Case {
    std::string_view value;
    size_t anchor, focus;
    bool super;  // Super+A instead of Ctrl+A
    bool redraw;
  };
  Case const cases[] = {
      {"hello", 2, 2, false, true},   // the caret mid-value
      {"hello", 1, 3, false, true},   // a partial selection
      {"hello", 4, 1, true, true},    // a backward selection, with Super
      {"hello", 0, 5, false, false},  // all selected already: nothing to redraw
      {"", 0, 0, false, false},       // an empty field
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(std::string(c.value) + " [" + std::to_string(c.anchor) + "," + std::to_string(c.focus) + ")");
    TextPage p("<input id=i>");
    p.focus("i");
    Block& b = p.block("i");
    set_live_text_value(p.impl(), p.index("i"), b, std::string(c.value));
    set_text_selection(p.impl(), p.index("i"), b, c.anchor, c.focus);
    Event select_all = key(Key::A, !c.super);
    select_all.super = c.super;
    DispatchResult const r = p.send(select_all);
    EXPECT_TRUE(r.event_consumed);
    EXPECT_EQ(r.redraw_requested, c.redraw);
    EXPECT_EQ(b.selection_start(), 0u);
    EXPECT_EQ(b.selection_end(), c.value.size());
    EXPECT_EQ(b.caret(), c.value.size());
    p.send(typed("X"));
    EXPECT_EQ(p.value("i"), "X");
  }
}

TEST(TextInput, ControlCharactersAreDroppedAndALoneTabIsConsumed) {
  TextPage p("<input id=i>");
  p.focus("i");
  DispatchResult r = p.send(typed("a\tb"));
  EXPECT_EQ(p.value("i"), "ab");
  EXPECT_TRUE(r.event_consumed && r.redraw_requested);
  r = p.send(typed("\t"));
  EXPECT_TRUE(r.event_consumed);
  EXPECT_FALSE(r.redraw_requested);
  EXPECT_EQ(p.value("i"), "ab");
  p.send(typed("\xC3\xB1\x7f"));
  EXPECT_EQ(p.value("i"), "ab\xC3\xB1");
  EXPECT_EQ(p.block("i").caret(), 4u);
  // Nothing focused: not consumed.
  set_focus(p.impl(), -1);
  EXPECT_EQ(p.send(typed("x")), DispatchResult{});
}

TEST(TextInput, TypingOverASelectionReplacesItAndTheApplicationHearsTheValue) {
  TextPage p("<input id=i data-qvx-name=field value=hello>");
  p.focus("i");
  set_text_selection(p.impl(), p.index("i"), p.block("i"), 1, 4);
  p.doc.take_widget_changes();
  p.send(typed("EY"));
  EXPECT_EQ(p.value("i"), "hEYo");
  EXPECT_EQ(p.block("i").caret(), 3u);
  EXPECT_FALSE(has_text_selection(p.block("i")));
  auto const changes = p.doc.take_widget_changes();
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].name, "field");
  EXPECT_EQ(changes[0].value, "hEYo");
  EXPECT_TRUE(changes[0].committed);
  // The DOM is never rewritten; re-collecting the blocks keeps the live value and caret.
  EXPECT_EQ(p.impl().model.blocks[size_t(p.index("i"))].value(), "hEYo");
  p.doc.set_html(std::string(test::kControlsStyle) + "<input id=i value=fresh>");
  EXPECT_EQ(p.value("i"), "fresh");  // a new document forgets the edits
}

TEST(TextInput, APlaceholderGivesWayToTheFirstCharacter) {
  TextPage p("<input id=i placeholder=Name>");
  p.focus("i");
  EXPECT_TRUE(p.block("i").showing_placeholder);
  EXPECT_EQ(p.value("i"), "");
  p.send(typed("x"));
  EXPECT_FALSE(p.block("i").showing_placeholder);
  EXPECT_EQ(p.block("i").text, "x");
  p.send(key(Key::Backspace));
  EXPECT_TRUE(p.block("i").showing_placeholder);
  EXPECT_EQ(p.block("i").text, "Name");
}

// A View's text area whose value has line breaks and runs of spaces, held by the application as
// its state and written back by each rebuild.
struct ViewTextArea {
  Document doc;
  test::FixedAdvancePainter painter;
  View view;
  std::string state;
  std::vector<std::string> reported;  // the values of its widget changes

  explicit ViewTextArea(std::string initial) : state(std::move(initial)) {
    test::load_page(doc, std::string(test::kControlsStyle) + "<div id=qvx-root></div>");
    rebuild();
    doc.layout(400, 300, &painter);
  }
  void rebuild() {
    ViewSink* sink = doc.begin_view_mutations();
    view.rebuild(sink, [this](View& v) { v.textarea("Notes", state, 3, "notes"); });
    doc.end_view_mutations();
  }
  int32_t index() {
    BlockList const& blocks = doc.impl().model.blocks;
    for (size_t i = 0; i < blocks.size(); ++i)
      if (blocks[i].tag == "textarea") return int32_t(i);
    return -1;
  }
  Block& block() { return doc.impl().model.blocks[size_t(index())]; }
  // Dispatches, then hands the reported values to the application, which rebuilds with them.
  DispatchResult send(Event const& e) {
    DispatchResult const r = doc.dispatch(e, painter);
    for (Document::WidgetChange const& c : doc.take_widget_changes()) {
      reported.push_back(c.value);
      state = c.value;
    }
    rebuild();
    return r;
  }
};

// The value of the first text area of a page read from `html`.
std::string textarea_value_read_back(std::string const& html) {
  Document doc;
  doc.set_html(html);
  for (Block const& b : doc.impl().model.blocks)
    if (b.tag == "textarea") return emitted_text_control_value(b);
  return "<no textarea>";
}

TEST(TextArea, AViewsLineBreaksAndSpacesSurviveEditsUndoAndExport) {
  std::string const initial = "first line\nsecond   line";
  ViewTextArea t(initial);
  EXPECT_EQ(emitted_text_control_value(t.block()), initial);
  Rect const r = t.block().rect;
  t.send(test::down(r.x + 2, r.y + 2));
  t.send(test::up(r.x + 2, r.y + 2));
  t.send(key(Key::End));
  t.send(typed("!"));
  EXPECT_EQ(emitted_text_control_value(t.block()), initial + "!");
  EXPECT_EQ(t.reported, std::vector<std::string>{initial + "!"});
  EXPECT_EQ(textarea_value_read_back(t.view.to_html_fragment()), initial + "!");
  t.send(key(Key::Z, true));
  EXPECT_EQ(emitted_text_control_value(t.block()), initial);
  EXPECT_EQ(t.reported, (std::vector<std::string>{initial + "!", initial}));
  EXPECT_EQ(textarea_value_read_back(t.view.to_html_fragment()), initial);
}

// A later value the View writes (a text area not edited since) becomes its value whole, also one
// that begins with a line break, and an export reads back as the same value.
TEST(TextArea, AValueTheViewWritesIsTakenWhole) {
  ViewTextArea t("a");
  for (std::string const value : {"\n  two  spaces\n", "tab\tkept", "", "x  y"}) {
    t.state = value;
    t.rebuild();
    EXPECT_EQ(emitted_text_control_value(t.block()), value);
    EXPECT_EQ(t.block().text, value);
    EXPECT_EQ(textarea_value_read_back(t.view.to_html_fragment()), value);
  }
  t.send(test::down(t.block().rect.x + 2, t.block().rect.y + 2));
  t.send(test::up(t.block().rect.x + 2, t.block().rect.y + 2));
  t.send(key(Key::End));
  t.send(typed("!"));
  EXPECT_EQ(t.reported, std::vector<std::string>{"x  y!"});
}

// A clipboard of the window system, faked.
struct FakeClipboard {
  std::string text;
  int sets = 0;
  bool fail = false;
  size_t limit = size_t(-1);  // longer texts are refused
  void install(Document& doc) {
    doc.set_clipboard(
        [this] {
          if (fail) throw std::runtime_error("no owner");
          return text;
        },
        [this](std::string_view t) {
          ++sets;
          if (fail) throw 7;
          if (t.size() > limit) throw std::length_error("too long");
          text = std::string(t);
        });
  }
};

TEST(Clipboard, CopyCutAndPasteGoThroughTheHooks) {
  TextPage p("<input id=i value=hello><input id=j value=world>");
  FakeClipboard clip;
  clip.install(p.doc);
  p.focus("i");
  set_text_selection(p.impl(), p.index("i"), p.block("i"), 0, 4);
  EXPECT_TRUE(p.send(key(Key::C, true)).event_consumed);
  EXPECT_EQ(clip.text, "hell");
  EXPECT_TRUE(p.send(key(Key::X, true)).redraw_requested);
  EXPECT_EQ(p.value("i"), "o");
  EXPECT_EQ(clip.sets, 2);
  p.focus("j");
  p.send(key(Key::Home));
  p.send(key(Key::V, true));
  EXPECT_EQ(p.value("j"), "hellworld");
  EXPECT_EQ(p.block("j").caret(), 4u);
  // An empty clipboard pastes nothing and records no step.
  clip.text.clear();
  size_t const steps = p.impl().text.text_history.undo.size();
  EXPECT_FALSE(p.send(key(Key::V, true)).redraw_requested);
  EXPECT_EQ(p.impl().text.text_history.undo.size(), steps);
}

TEST(Clipboard, AFailingHookFallsBackToTheDocumentsOwnClipboard) {
  TextPage p("<input id=i value=abc><input id=j>");
  FakeClipboard clip;
  clip.install(p.doc);
  clip.fail = true;
  p.focus("i");
  p.send(key(Key::A, true));
  testing::internal::CaptureStderr();
  p.send(key(Key::C, true));
  p.focus("j");
  p.send(key(Key::V, true));
  std::string const err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(p.value("j"), "abc");
  EXPECT_NE(err.find("Quorvex clipboard set failed\n"), std::string::npos);
  EXPECT_NE(err.find("Quorvex clipboard get failed: no owner\n"), std::string::npos);
}

// A cut whose text the clipboard refuses deletes nothing, and each refusal is one line.
TEST(Clipboard, ACutTheClipboardRefusesDeletesNothing) {
  TextPage p("<textarea id=t></textarea>");
  FakeClipboard clip;
  clip.install(p.doc);
  clip.text = "old";
  clip.limit = 8;
  p.focus("t");
  set_live_text_value(p.impl(), p.index("t"), p.block("t"), "0123456789 long");
  p.send(key(Key::A, true));
  testing::internal::CaptureStderr();
  DispatchResult const r = p.send(key(Key::X, true));
  std::string const err = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(r.event_consumed);
  EXPECT_FALSE(r.redraw_requested);
  EXPECT_EQ(p.value("t"), "0123456789 long");
  EXPECT_EQ(normalized_selection(p.block("t")), std::make_pair(size_t(0), size_t(15)));
  EXPECT_EQ(clip.text, "old");
  EXPECT_EQ(err, "Quorvex clipboard set failed: too long\n");
  EXPECT_TRUE(p.impl().text.text_history.undo.empty());  // nothing was edited
  // A selection the clipboard takes is cut as usual.
  set_text_selection(p.impl(), p.index("t"), p.block("t"), 0, 4);
  EXPECT_TRUE(p.send(key(Key::X, true)).redraw_requested);
  EXPECT_EQ(p.value("t"), "456789 long");
  EXPECT_EQ(clip.text, "0123");
}

TEST(Clipboard, WithoutHooksCopyThenPasteUsesTheDocumentsClipboard) {
  TextPage p("<input id=i value=abc><input id=j value=x>");
  p.focus("i");
  p.send(key(Key::A, true));
  p.send(key(Key::C, true));
  p.focus("j");
  p.send(key(Key::V, true));
  EXPECT_EQ(p.value("j"), "xabc");
}

TEST(Clipboard, PasteIsRepairedAndFittedToTheControl) {
  struct Case {
    std::string_view control, clip, after;
  };
  Case const cases[] = {
      {"i", "a\r\nb\nc", "abc"},                        // an input drops line breaks
      {"t", "a\r\nb\rc\n", "a\nb\nc\n"},                // a text area keeps them as line feeds
      {"i", "x\x01y\x7fz\tw", "xyzw"},                  // other control characters go
      {"i", "ok\xFF\xC3", "ok\xEF\xBF\xBD\xEF\xBF\xBD"},  // malformed bytes become U+FFFD
      {"i", "\xE2\x82\xAC", "\xE2\x82\xAC"},            // valid text is kept as it is
  };
  for (Case const& c : cases) {
    TextPage p("<input id=i><textarea id=t></textarea>");
    FakeClipboard clip;
    clip.install(p.doc);
    clip.text = std::string(c.clip);
    p.focus(c.control);
    p.send(key(Key::V, true));
    EXPECT_EQ(p.value(c.control), c.after) << c.clip;
  }
}

TEST(Clipboard, APasswordIsNeverCopiedOrCut) {
  TextPage p("<input id=p type=password value=secret>");
  FakeClipboard clip;
  clip.install(p.doc);
  clip.text = "before";
  p.focus("p");
  p.send(key(Key::A, true));
  EXPECT_TRUE(p.send(key(Key::C, true)).event_consumed);
  EXPECT_TRUE(p.send(key(Key::X, true)).event_consumed);
  EXPECT_EQ(clip.text, "before");
  EXPECT_EQ(clip.sets, 0);
  EXPECT_EQ(p.value("p"), "secret");  // a refused cut deletes nothing either
  EXPECT_EQ(p.block("p").text, "\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2");
}

TEST(Editing, ADisabledControlIsNeverEditedAndAReadOnlyOneOnlyCopies) {
  TextPage p("<input id=d disabled value=abc><input id=r readonly value=abc>");
  FakeClipboard clip;
  clip.install(p.doc);
  clip.text = "Z";
  for (std::string_view id : {"d", "r"}) {
    p.focus(id);
    Event const edits[] = {typed("x"), key(Key::Backspace), key(Key::Delete), key(Key::V, true),
                           test::composing("\xE3\x81\x82", 3)};
    for (Event const& e : edits) {
      EXPECT_TRUE(p.send(e).event_consumed) << id;
      EXPECT_EQ(p.value(id), "abc") << id;
    }
  }
  // The read-only control selects and copies; a cut copies nothing away and undo changes nothing.
  p.focus("r");
  p.send(key(Key::A, true));
  p.send(key(Key::C, true));
  EXPECT_EQ(clip.text, "abc");
  clip.text = "Z";
  p.send(key(Key::X, true));
  p.send(key(Key::Z, true));
  EXPECT_EQ(p.value("r"), "abc");
  EXPECT_EQ(clip.text, "Z");
  EXPECT_TRUE(p.impl().text.text_history.undo.empty());
}

}  // namespace
}  // namespace quorvex::detail

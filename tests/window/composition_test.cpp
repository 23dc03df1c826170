// Input-method compositions: byte offsets, the 511-byte cut, ending, gating by the enable
// state, and the commit of a pre-edit by a mouse press.
#include "window/detail.hpp"
#include "window_harness.hpp"

namespace quorvex::window {
namespace {

using namespace test;

std::string repeat(std::string_view s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// "かなカ": three characters of three bytes each.
constexpr char kKana[] = "\xE3\x81\x8B\xE3\x81\xAA\xE3\x82\xAB";

TEST(WindowComposition, OffsetsAreBytesIntoThePreEdit) {
  auto rec = run_script({[] {
    ime_set_enabled(true);
    push_editing(kKana, 2, 0);  // caret after the second character
    push_editing(kKana, 1, 2);  // the last two characters are being converted
    push_editing("", 0, 0);
  }});
  ASSERT_EQ(rec.status, RunStatus::Finished) << rec.error;
  auto ev = of_type(rec.events, {EventType::Composition});
  ASSERT_EQ(ev.size(), 3u);
  EXPECT_STREQ(ev[0].ime_text, kKana);
  EXPECT_EQ(ev[0].ime_cursor, 6);
  EXPECT_EQ(ev[0].ime_clause_begin, 0);
  EXPECT_EQ(ev[0].ime_clause_end, 0);
  EXPECT_EQ(ev[1].ime_cursor, 3);
  EXPECT_EQ(ev[1].ime_clause_begin, 3);
  EXPECT_EQ(ev[1].ime_clause_end, 9);
  EXPECT_STREQ(ev[2].ime_text, "");  // the end of the composition
}

TEST(WindowComposition, LongPreEditsAreCutAtACharacterBoundary) {
  std::string const long_text = repeat("\xE3\x81\x82", 200);  // 600 bytes
  auto rec = run_script({[&] {
    ime_set_enabled(true);
    push_editing_ext(long_text, 200, 0);
    push_editing_ext(repeat("a", 600), 5, 3);
  }});
  ASSERT_EQ(rec.status, RunStatus::Finished) << rec.error;
  auto ev = of_type(rec.events, {EventType::Composition});
  ASSERT_EQ(ev.size(), 2u);
  EXPECT_EQ(std::string(ev[0].ime_text), repeat("\xE3\x81\x82", 170));  // 510 bytes: one more would not fit
  EXPECT_EQ(ev[0].ime_cursor, 510);                                     // a caret past the cut stays at its end
  EXPECT_EQ(std::string(ev[1].ime_text), repeat("a", 511));
  EXPECT_EQ(ev[1].ime_cursor, 5);
  EXPECT_EQ(ev[1].ime_clause_begin, 5);
  EXPECT_EQ(ev[1].ime_clause_end, 8);
}

TEST(WindowComposition, OutOfRangeCaretsAndClausesAreClamped) {
  Event ev;
  detail::fill_composition(ev, U"ab", -4, 0);
  EXPECT_EQ(ev.ime_cursor, 0);
  detail::fill_composition(ev, U"ab", 9, 0x7FFFFFFF);
  EXPECT_EQ(ev.ime_cursor, 2);
  EXPECT_EQ(ev.ime_clause_begin, 2);
  EXPECT_EQ(ev.ime_clause_end, 2);
}

TEST(WindowComposition, TextInputRunsOnlyWhileEnabled) {
  bool active_at_start = true, active_enabled = false, active_after = true;
  auto rec = run_script({[&] {
                           // No text control has focus yet: an input method must not see the keys.
                           active_at_start = SDL_IsTextInputActive();
                           push_editing(kKana, 0, 0);
                           push_editing("", 0, 0);  // nothing to end
                           push_text("x");          // keys come as key events only
                         },
                         [&] {
                           ime_set_enabled(true);
                           active_enabled = SDL_IsTextInputActive();
                           push_text("y");
                         },
                         [&] {
                           ime_set_enabled(false);
                           active_after = SDL_IsTextInputActive();
                         }});
  ASSERT_EQ(rec.status, RunStatus::Finished) << rec.error;
  EXPECT_FALSE(active_at_start);
  EXPECT_TRUE(active_enabled);
  EXPECT_FALSE(active_after);
  EXPECT_TRUE(of_type(rec.events, {EventType::Composition}).empty());
  auto chars = of_type(rec.events, {EventType::Char});
  ASSERT_EQ(chars.size(), 1u);
  EXPECT_EQ(chars[0].char_code, uint32_t('y'));
}

TEST(WindowComposition, DisablingWhileComposingEndsTheCompositionAfterTheCurrentCallback) {
  std::vector<EventType> order;
  Desc d = test_desc();
  d.event = [&](Event const& ev) {
    order.push_back(ev.type);
    if (ev.type == EventType::KeyDown) {
      ime_set_enabled(false);
      order.push_back(EventType::Invalid);  // marks the return from the callback
    }
  };
  d.frame = [&] {
    if (frame_count() == 0) {
      ime_set_enabled(true);
      push_editing(kKana, 3, 0);
      push_key(true, SDLK_TAB, SDL_SCANCODE_TAB);
    }
    if (frame_count() == 2) quit();
    request_frame();
    return FrameOutcome::Skipped;
  };
  ASSERT_EQ(run(d), RunStatus::Finished) << last_error();
  std::vector<EventType> filtered;
  for (EventType t : order)
    if (t == EventType::Composition || t == EventType::KeyDown || t == EventType::Invalid) filtered.push_back(t);
  EXPECT_EQ(filtered, (std::vector<EventType>{EventType::Composition, EventType::KeyDown, EventType::Invalid,
                                              EventType::Composition}));
}

TEST(WindowComposition, APressWhileComposingCommitsFirst) {
  auto rec = run_script({[] {
    ime_set_enabled(true);
    push_editing(kKana, 3, 0);
    push_button(true, SDL_BUTTON_LEFT, 10, 10);
    push_button(false, SDL_BUTTON_LEFT, 10, 10);
    push_editing("", 0, 0);  // the input method's own late closing finds nothing to end
  }});
  ASSERT_EQ(rec.status, RunStatus::Finished) << rec.error;
  auto ev = of_type(rec.events, {EventType::Composition, EventType::Char, EventType::MouseDown, EventType::MouseUp});
  ASSERT_EQ(ev.size(), 7u);
  EXPECT_EQ(ev[0].type, EventType::Composition);
  EXPECT_EQ(ev[1].char_code, 0x304Bu);
  EXPECT_EQ(ev[2].char_code, 0x306Au);
  EXPECT_EQ(ev[3].char_code, 0x30ABu);
  EXPECT_EQ(ev[4].type, EventType::Composition);
  EXPECT_STREQ(ev[4].ime_text, "");
  EXPECT_EQ(ev[5].type, EventType::MouseDown);
  EXPECT_EQ(ev[6].type, EventType::MouseUp);
}

// After a press commits the pre-edit, the input context is reset so the text appears once: an
// engine that commits on reset sends it again, and that one echo is dropped; the same text typed
// after a new key press is the user's and arrives.
TEST(WindowComposition, APressResetsTheInputContextAndDropsItsEcho) {
  uint32_t resets = 0;
  bool still_active = false;
  auto rec = run_script({[] {
                           ime_set_enabled(true);
                           push_editing(kKana, 3, 0);
                           push_button(true, SDL_BUTTON_LEFT, 10, 10);
                           push_text("z");  // typed behind the press: kept through the reset
                         },
                         [&] {
                           resets = detail::current()->ime.resets;
                           still_active = SDL_IsTextInputActive();
                           push_text(kKana);  // the engine's commit on reset
                           push_text(kKana);  // no longer an echo: delivered
                           push_key(true, SDLK_a, SDL_SCANCODE_A);
                         }});
  ASSERT_EQ(rec.status, RunStatus::Finished) << rec.error;
  EXPECT_EQ(resets, 1u);
  EXPECT_TRUE(still_active);
  std::u32string typed;
  for (Event const& ev : of_type(rec.events, {EventType::Char})) typed.push_back(char32_t(ev.char_code));
  EXPECT_EQ(typed, U"\u304B\u306A\u30ABz\u304B\u306A\u30AB");
}

TEST(WindowComposition, TheEchoWindowEndsWithAKeyPressOrANewComposition) {
  auto rec = run_script({[] {
                           ime_set_enabled(true);
                           push_editing(kKana, 3, 0);
                           push_button(true, SDL_BUTTON_LEFT, 10, 10);
                         },
                         [] {
                           push_key(true, SDLK_a, SDL_SCANCODE_A);
                           push_text(kKana);  // typed after a key press: the user's
                         },
                         [] {
                           push_editing(kKana, 3, 0);
                           push_button(true, SDL_BUTTON_LEFT, 10, 10);
                         },
                         [] {
                           push_editing("\xE3\x81\x82", 1, 0);  // a new composition starts
                           push_text(kKana);                         // and commits: the user's
                         }});
  ASSERT_EQ(rec.status, RunStatus::Finished) << rec.error;
  EXPECT_EQ(of_type(rec.events, {EventType::Char}).size(), 12u);  // two commits and two typed runs
}

TEST(WindowComposition, RepeatedEnableAndRectCallsDoTheWorkOnce) {
  uint32_t enables = 0, rects = 0;
  bool enabled_after = false;
  auto rec = run_script({[&] {
    ime_set_enabled(true);
    ime_set_enabled(true);
    ime_set_rect(10, 20, 2, 16);
    ime_set_rect(10, 20, 2, 16);
    ime_set_rect(12, 20, 2, 16);
    enabled_after = ime_enabled();
    ime_set_enabled(false);
    ime_set_enabled(false);
    enables = detail::current()->ime.enable_changes;
    rects = detail::current()->ime.rect_changes;
  }});
  ASSERT_EQ(rec.status, RunStatus::Finished) << rec.error;
  EXPECT_TRUE(enabled_after);
  EXPECT_EQ(enables, 2u);
  EXPECT_EQ(rects, 2u);
}

}  // namespace
}  // namespace quorvex::window

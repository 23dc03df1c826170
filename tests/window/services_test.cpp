// Cursors and the clipboard.
#include "window/detail.hpp"
#include "window_harness.hpp"

namespace quorvex::window {
namespace {

using namespace test;

TEST(WindowCursor, EachKindSetsItsOwnSystemCursor) {
  std::vector<SDL_Cursor*> set;
  std::vector<Cursor> kinds;
  auto rec = run_script({[&] {
    EXPECT_EQ(mouse_cursor(), Cursor::Default);
    for (uint32_t k = 0; k < kCursorCount; ++k) {
      set_mouse_cursor(Cursor(k));
      kinds.push_back(mouse_cursor());
      set.push_back(SDL_GetCursor());
    }
    set_mouse_cursor(Cursor(99));
    kinds.push_back(mouse_cursor());
    set.push_back(SDL_GetCursor());
  }});
  ASSERT_EQ(rec.status, RunStatus::Finished) << rec.error;
  ASSERT_EQ(set.size(), kCursorCount + 1);
  for (uint32_t k = 0; k < kCursorCount; ++k) EXPECT_EQ(kinds[k], Cursor(k));
  EXPECT_EQ(kinds.back(), Cursor::Default);  // an unknown kind is the default
  EXPECT_EQ(set.back(), set[0]);
  // Default and Arrow may share the arrow; every other kind is a cursor of its own.
  for (uint32_t a = 1; a < kCursorCount; ++a)
    for (uint32_t b = a + 1; b < kCursorCount; ++b) EXPECT_NE(set[a], set[b]) << a << " " << b;
  for (uint32_t k = 2; k < kCursorCount; ++k) EXPECT_NE(set[k], set[0]) << k;
}

TEST(WindowCursor, SettingTheCurrentKindAgainChangesNothing) {
  SDL_Cursor* first = nullptr;
  SDL_Cursor* again = nullptr;
  SDL_Cursor* system_default = nullptr;
  auto rec = run_script({[&] {
    system_default = SDL_GetDefaultCursor();
    set_mouse_cursor(Cursor::IBeam);
    first = SDL_GetCursor();
    SDL_SetCursor(system_default);  // behind the layer's back
    set_mouse_cursor(Cursor::IBeam);
    again = SDL_GetCursor();
  }});
  ASSERT_EQ(rec.status, RunStatus::Finished) << rec.error;
  ASSERT_NE(system_default, nullptr);
  EXPECT_NE(first, system_default);
  EXPECT_EQ(again, system_default);
}

TEST(WindowClipboard, TextRoundTrips) {
  std::string got;
  bool set = false;
  auto rec = run_script({[&] {
    set = set_clipboard_string("h\xC3\xA9llo \xF0\x9F\x8C\x8D");
    got = clipboard_string();
  }});
  ASSERT_EQ(rec.status, RunStatus::Finished) << rec.error;
  EXPECT_TRUE(set);
  EXPECT_EQ(got, "h\xC3\xA9llo \xF0\x9F\x8C\x8D");
}

// The limit is on what this window serves; what another program serves is read whole.
TEST(WindowClipboard, TheLimitRefusesLongTextsButLongContentsAreReadWhole) {
  Desc d = test_desc();
  d.clipboard_limit = 5;
  bool short_set = false, long_set = true;
  std::string after_refusal, read;
  auto rec = run_script({[&] {
                          short_set = set_clipboard_string("abc");
                          long_set = set_clipboard_string("abcdefgh");
                          after_refusal = clipboard_string();
                          SDL_SetClipboardText("\xC3\xA9\xC3\xA9\xC3\xA9");  // put there by another program
                          read = clipboard_string();
                        }},
                        d);
  ASSERT_EQ(rec.status, RunStatus::Finished) << rec.error;
  EXPECT_TRUE(short_set);
  EXPECT_FALSE(long_set);
  EXPECT_EQ(after_refusal, "abc");  // the refused text leaves the clipboard as it was
  EXPECT_EQ(read, "\xC3\xA9\xC3\xA9\xC3\xA9");
}

TEST(WindowClipboard, NothingWithoutAWindow) {
  EXPECT_FALSE(set_clipboard_string("x"));
  EXPECT_EQ(clipboard_string(), "");
}

}  // namespace
}  // namespace quorvex::window

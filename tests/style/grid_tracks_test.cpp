// Column tracks of grid-template-columns.
#include <gtest/gtest.h>

#include "framework/style/css_readers.hpp"

namespace quorvex::detail {
namespace {

using Tracks = std::vector<GridTrackHint>;

// Checks how parse_grid_template_columns fills a fixed array of track hints and returns their
// count, and how two such arrays are compared. read copies only the counted hints, so leftover
// slots cannot affect a comparison. A hint holds either pixels or a weight in hundredths of an fr,
// so 1.5fr is stored as 150. The parser stops at eight tracks, however many a repeat() asks for.
Tracks read(std::string_view value) {
  GridTrackHints hints{};
  uint8_t n = parse_grid_template_columns(value, hints);
  return Tracks(hints.begin(), hints.begin() + n);
}

GridTrackHint px(int16_t v) { return {v, 0}; }
GridTrackHint fr(int16_t v) { return {0, v}; }

TEST(GridTracks, Table) {
  // An item that gives no track drops out and the others still count, so 0px 1fr leaves one track.
  // Weights are held between 1 and 32767: 0.004fr would be 0.4 hundredths and becomes 1. minmax()
  // is read as its second argument, and auto as 1fr.
  struct Case {
    char const* value;
    Tracks tracks;
  };
  Case const cases[] = {
      {"200px 1fr 2fr", {px(200), fr(100), fr(200)}},
      {"repeat(3, 1fr) 100px", {fr(100), fr(100), fr(100), px(100)}},
      {"repeat(12, 1fr)", Tracks(8, fr(100))},
      {"minmax(100px, 1fr)", {fr(100)}},
      {"0px 1fr", {fr(100)}},
      {"50%", {}},
      {"auto", {fr(100)}},
      {"AUTO 10PX 1.5FR", {fr(100), px(10), fr(150)}},
      {"0.004fr", {fr(1)}},
      {"0fr -2fr", {fr(1), fr(1)}},
      {"99999px", {px(32767)}},
      {"1e30fr", {fr(32767)}},
      {"-5px 2.5px", {px(3)}},
      {"1em 3 x", {}},
      {"", {}},
      {"  ", {}},
      {"!important", {}},
      {"100px !important", {px(100)}},
      {"repeat(2, 10px 20px) 1fr", {px(10), px(20), px(10), px(20), fr(100)}},
      {"repeat(2.5, 1px)", {px(1), px(1), px(1)}},  // the count is rounded
      {"repeat(0, 1px) 2px", {px(2)}},
      {"repeat(x, 1px) 2px", {px(2)}},
      {"repeat(3 1px) 2px", {px(2)}},  // no comma: ignored
      {"repeat(100000, 1px 2px)", {px(1), px(2), px(1), px(2), px(1), px(2), px(1), px(2)}},
      {"Repeat ( 2 , 3px )", {}},  // split at white space outside parentheses: "Repeat" alone
      {"repeat(2,minmax(5px, 7px))", {px(7), px(7)}},
      {"minmax(1px, minmax(2px, 3fr))", {fr(300)}},
      {"minmax(1px)", {}},
      {"f(a b) 4px", {px(4)}},
      {"x", {}},
  };
  for (Case const& c : cases) EXPECT_EQ(read(c.value), c.tracks) << c.value;
}

TEST(GridTracks, SameHints) {
  GridTrackHints a{}, b{};
  uint8_t na = parse_grid_template_columns("1fr 20px", a);
  // Letter case and spacing are gone once parsed, so both texts give equal hints.
  uint8_t nb = parse_grid_template_columns("1fr   20PX", b);
  EXPECT_TRUE(same_grid_track_hints(a, na, b, nb));
  EXPECT_FALSE(same_grid_track_hints(a, na, b, 1));
  b[1].px = 21;
  EXPECT_FALSE(same_grid_track_hints(a, na, b, nb));
  // With a count of 0 the hints are not looked at, so the changed b[1] makes no difference.
  EXPECT_TRUE(same_grid_track_hints(a, 0, b, 0));
}

TEST(GridTracks, HostileNestingIsBounded) {
  // Unbounded recursion over 20000 levels could exhaust the stack. Nested repeat() gives up and
  // yields nothing, whereas nested minmax() is followed down to its innermost 3px.
  std::string deep;
  for (int i = 0; i < 20000; ++i) deep += "repeat(2, ";
  deep += "1px";
  for (int i = 0; i < 20000; ++i) deep += ")";
  std::string minmax;
  for (int i = 0; i < 20000; ++i) minmax += "minmax(1px, ";
  minmax += "3px";
  for (int i = 0; i < 20000; ++i) minmax += ")";
  EXPECT_EQ(read(deep), Tracks{});  // repeat() inside repeat() is read only a few levels deep
  EXPECT_EQ(read(minmax), Tracks{px(3)});
}

}  // namespace
}  // namespace quorvex::detail

// Hover through rebuilds, for a host that drives the App with App::dispatch: after any rebuild the
// element under the resting pointer is the hovered one, whatever the rebuild changed (elements
// added beside it or above it, texts), a clicked card keeps the hover its click's rebuild found,
// a press held through a rebuild keeps its element active until the release, and after a wheel
// step over a virtual list only the row under the pointer is hovered.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "framework/app/shell/app_impl.hpp"
#include "hover_pages.hpp"

namespace quorvex {
namespace {

using namespace test;

constexpr int kWidth = 320, kHeight = 480;

void send(App& app, EventType type, Point pos, float wheel_dy = 0) {
  Event e;
  e.type = type;
  e.pos = pos;
  e.wheel_dy = wheel_dy;
  app.dispatch(e);
}

// A rebuild, then the layout the frame loop would run before painting.
void rebuild(App& app) {
  app.rebuild_view();
  app.document().layout(kWidth, kHeight);
}

TEST(AppHover, AfterARebuildTheElementUnderTheRestingPointerIsHovered) {
  struct Case {
    char const* name;
    std::function<void(Board&)> change;
  };
  std::vector<Case> const cases = {
      {"a toast appears below the cards", [](Board& b) { b.toasts_below = {"saved"}; }},
      {"a toast appears above the cards", [](Board& b) { b.toasts_above = {"one"}; }},
      {"a card before the pointer's goes", [](Board& b) { b.cards = {"b", "c", "d"}; }},
      {"the heading's text grows by lines", [](Board& b) { b.heading = kLongHeading; }},
      {"the hovered card's text changes", [](Board& b) { b.selected = "b"; }},
  };
  for (Case const& c : cases) {
    App app;
    Board board(app);
    app.document().layout(kWidth, kHeight);
    Point const rest = centre_of(app.document(), "card-b");
    send(app, EventType::MouseMove, rest);
    ASSERT_EQ(names_in_state(app.document(), detail::kStateHover), std::vector<std::string>{"card-b"}) << c.name;
    c.change(board);
    rebuild(app);
    std::string const under = name_at(app.document(), rest);
    ASSERT_NE(under, "none") << c.name;
    EXPECT_EQ(names_in_state(app.document(), detail::kStateHover), std::vector<std::string>{under}) << c.name;
    EXPECT_EQ(hovered_name(app.document()), under) << c.name;
  }
}

// The click's callback rebuilds at once: the card keeps its hover, and the pointer that rests on
// it after the release is the App's to replay.
TEST(AppHover, AClickedCardKeepsItsHoverThroughTheClicksRebuild) {
  App app;
  Board board(app);
  app.document().layout(kWidth, kHeight);
  Point const on = centre_of(app.document(), "card-c");
  send(app, EventType::MouseMove, on);
  send(app, EventType::MouseDown, on);
  send(app, EventType::MouseUp, on);
  ASSERT_EQ(board.clicks, 1);
  ASSERT_EQ(board.selected, "c");
  app.document().layout(kWidth, kHeight);
  EXPECT_EQ(names_in_state(app.document(), detail::kStateHover), std::vector<std::string>{"card-c"});
  EXPECT_EQ(hovered_name(app.document()), "card-c");
  EXPECT_TRUE(names_in_state(app.document(), detail::kStateActive).empty());
}

// A press held while the page is rebuilt: the pressed card stays active and hovered until the
// release, which leaves nothing active and the card under the pointer hovered.
TEST(AppHover, APressHeldThroughARebuildEndsWithItsRelease) {
  App app;
  Board board(app);
  app.document().layout(kWidth, kHeight);
  Point const on = centre_of(app.document(), "card-b");
  send(app, EventType::MouseMove, on);
  send(app, EventType::MouseDown, on);
  ASSERT_EQ(names_in_state(app.document(), detail::kStateActive), std::vector<std::string>{"card-b"});
  board.toasts_below = {"saved"};
  rebuild(app);
  EXPECT_EQ(names_in_state(app.document(), detail::kStateActive), std::vector<std::string>{"card-b"});
  EXPECT_EQ(names_in_state(app.document(), detail::kStateHover), std::vector<std::string>{"card-b"});
  send(app, EventType::MouseUp, on);
  EXPECT_TRUE(names_in_state(app.document(), detail::kStateActive).empty());
  EXPECT_EQ(names_in_state(app.document(), detail::kStateHover), std::vector<std::string>{"card-b"});
  EXPECT_EQ(board.clicks, 1);
}

// Wheel steps over a virtual list put other rows in the same row elements; the rebuild each one
// asks for leaves only the row under the pointer hovered, with no move after it.
TEST(AppHover, AfterADispatchedWheelStepOnlyTheRowUnderThePointerIsHovered) {
  App app;
  ListPage page(app);
  app.document().layout(kWidth, kHeight);
  rebuild(app);  // the rows of the laid-out viewport
  Point const rest = centre_of(app.document(), "rows");
  send(app, EventType::MouseMove, rest);
  ASSERT_NE(row_at(app.document(), rest), "none");
  ASSERT_EQ(rows_in_state(app.document(), detail::kStateHover), std::vector<std::string>{row_at(app.document(), rest)});
  for (int step = 0; step < 3; ++step) {
    std::string const before = row_at(app.document(), rest);
    send(app, EventType::MouseWheel, rest, -3);
    ASSERT_TRUE(app.impl().rebuild_requested) << step;
    rebuild(app);
    std::string const now = row_at(app.document(), rest);
    ASSERT_NE(now, before) << step;
    EXPECT_EQ(rows_in_state(app.document(), detail::kStateHover), std::vector<std::string>{now}) << step;
  }
}

// App::dispatch keeps the pointer as the window's input does: position and held buttons.
TEST(AppHover, DispatchedPointerEventsAreRecordedAsTheWindowsAre) {
  App app;
  detail::AppImpl const& impl = app.impl();
  EXPECT_FALSE(impl.pointer_known);
  send(app, EventType::MouseMove, {12, 34});
  EXPECT_TRUE(impl.pointer_known);
  EXPECT_EQ(impl.last_pointer.x, 12);
  EXPECT_EQ(impl.last_pointer.y, 34);
  send(app, EventType::MouseDown, {13, 35});
  EXPECT_EQ(impl.held_buttons, 1u << uint32_t(MouseButton::Left));
  send(app, EventType::MouseWheel, {14, 36}, -1);
  EXPECT_EQ(impl.last_pointer.x, 14);
  send(app, EventType::MouseUp, {15, 37});
  EXPECT_EQ(impl.held_buttons, 0u);
  EXPECT_EQ(impl.last_pointer.y, 37);
  Event key;
  key.type = EventType::KeyDown;
  app.dispatch(key);
  EXPECT_EQ(impl.last_pointer.x, 15);  // not a pointer event
}

}  // namespace
}  // namespace quorvex

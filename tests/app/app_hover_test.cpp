// Hover through rebuilds, for a host that drives the App with App::dispatch: after any rebuild the
// element under the resting pointer is the hovered one, whatever the rebuild changed (elements
// added beside it or above it, texts), a clicked card keeps the hover its click's rebuild found,
// a press held through a rebuild keeps its element active until the release, and after a wheel
// step over a virtual list only the row under the pointer is hovered. So after widget changes
// between passes, page loads and view sets, and wheel steps over a plain scroller.
#include <gtest/gtest.h>

#include <algorithm>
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

// The named entries of what the document hovers now, innermost first.
std::vector<std::string> hovered_now(App& app) { return chain_names(app.document().hovered_info_chain()); }

// The next key event's handlers are handed the path of the element under the resting pointer,
// innermost first, in the page as the frame loop lays it out before painting; the document then
// reports that element hovered, and only its path carries the hover state.
void expect_next_event_finds_the_pointer(App& app, Point rest, std::string const& what) {
  std::vector<std::string> handed{"<no key event>"};
  app.on_event([&](Event const& e, std::vector<Document::HoverInfo> const& chain) {
    if (e.type == EventType::KeyDown) handed = chain_names(chain);
    return false;
  });
  Event key;
  key.type = EventType::KeyDown;
  key.key = Key::A;
  app.dispatch(key);
  app.document().layout(kWidth, kHeight);
  std::vector<std::string> const path = named_path_at(app.document(), rest);
  ASSERT_FALSE(path.empty()) << what;
  EXPECT_EQ(handed, path) << what;
  EXPECT_EQ(hovered_now(app), path) << what;
  EXPECT_TRUE(app.document().hovered_info().valid) << what;
  std::vector<std::string> lit = names_in_state(app.document(), detail::kStateHover), sorted_path = path;
  std::sort(lit.begin(), lit.end());
  std::sort(sorted_path.begin(), sorted_path.end());
  EXPECT_EQ(lit, sorted_path) << what;
}

// Changes made through widget references between passes, with the pointer resting on item b: b
// stays hovered at once, with no move or frame after the change (the page is not laid out yet),
// and the next event finds what lies under the pointer in the changed page (a text written on
// the parent moves the items).
TEST(AppHover, AChangeBetweenPassesLeavesTheElementUnderTheRestingPointerHovered) {
  struct Case {
    char const* name;
    std::function<void(View&)> change;
  };
  std::vector<Case> const cases = {
      {"a paragraph appended to the items' parent",
       [](View& v) { v.find_widget("shelf").append([](View& in) { in.paragraph("appended", {}, "appended"); }); }},
      {"the sibling tray's children replaced",
       [](View& v) { v.find_widget("tray").replace([](View& in) { in.paragraph("new note", {}, "new-note"); }); }},
      {"a text written on the items' parent", [](View& v) { v.find_widget("shelf").text("Shelf"); }},
      {"an attribute on the items' parent", [](View& v) { v.find_widget("shelf").attr("title", "t"); }},
      {"a class on the sibling tray", [](View& v) { v.find_widget("tray").add_class("wide"); }},
  };
  for (Case const& c : cases) {
    App app;
    Shelf shelf(app);
    app.document().layout(kWidth, kHeight);
    Point const rest = centre_of(app.document(), "item-b");
    send(app, EventType::MouseMove, rest);
    ASSERT_EQ(hovered_now(app), (std::vector<std::string>{"item-b", "shelf"})) << c.name;
    c.change(*app.impl().view);
    EXPECT_EQ(hovered_now(app), (std::vector<std::string>{"item-b", "shelf"})) << c.name;
    expect_next_event_finds_the_pointer(app, rest, c.name);
  }
}

// A page loaded or a view set under a resting pointer: what lies under it is hovered at once.
TEST(AppHover, ALoadOrAViewSetUnderARestingPointerHoversWhatLiesUnderIt) {
  struct Case {
    char const* name;
    std::function<void(App&)> change;
  };
  std::vector<Case> const cases = {
      {"load_html of another page",
       [](App& a) {
         a.load_html(
             "<style>body{margin:0}</style><div data-qvx-name=page style='height:300px'>"
             "<p data-qvx-name=para style='height:300px'>x</p></div>");
       }},
      {"load_html of the same page", [](App& a) { a.load_html(kScrollerPage); }},
      {"load_view",
       [](App& a) {
         View v;
         v.rebuild(nullptr, [](View& in) { in.paragraph("para", {}, "para"); });
         a.load_view(v);
       }},
      {"set_view", [](App& a) { Shelf shelf(a); }},
  };
  for (Case const& c : cases) {
    App app;
    app.load_html(kScrollerPage);
    app.document().layout(kWidth, kHeight);
    Point const rest{30, 30};
    send(app, EventType::MouseMove, rest);
    ASSERT_EQ(hovered_now(app), (std::vector<std::string>{"item0", "box"})) << c.name;
    c.change(app);
    std::vector<std::string> const hovered = hovered_now(app);
    app.document().layout(kWidth, kHeight);  // as the next frame would: it does not hit again
    std::vector<std::string> const path = named_path_at(app.document(), rest);
    ASSERT_FALSE(path.empty()) << c.name;
    EXPECT_EQ(hovered, path) << c.name;
    expect_next_event_finds_the_pointer(app, rest, c.name);
  }
}

// Wheel steps over a plain scroller (items of 50 px in 60 px): after each, the item under the
// pointer is the hovered one, also after a step at the end of the range, which scrolls nothing.
// A press in progress owns the pointer: a step back during it leaves the hover to the release.
TEST(AppHover, AfterAWheelStepOverAPlainScrollerTheItemUnderThePointerIsHovered) {
  App app;
  app.load_html(kScrollerPage);
  app.document().layout(kWidth, kHeight);
  Point const rest{100, 40};
  send(app, EventType::MouseMove, rest);
  ASSERT_EQ(names_in_state(app.document(), detail::kStateHover), (std::vector<std::string>{"box", "item0"}));
  int moves_seen = 0;  // the hits after the steps reach the document alone
  app.on_event([&](Event const& e, std::vector<Document::HoverInfo> const&) {
    moves_seen += e.type == EventType::MouseMove;
    return false;
  });
  std::vector<std::string> const under = {"item1", "item1", "item2", "item2", "item2"};
  detail::FrameState const& frame = app.document().impl().frame;
  for (size_t step = 0; step < under.size(); ++step) {
    send(app, EventType::MouseWheel, rest, -1);
    EXPECT_FALSE(app.impl().rebuild_requested) << step;
    // The step and its hit repaint what changed; nothing is laid out again.
    EXPECT_NE(frame.content_size.w, 0) << step;
    EXPECT_TRUE(frame.relayout_roots.empty()) << step;
    ASSERT_EQ(name_at(app.document(), rest), under[step]) << step;
    EXPECT_EQ(names_in_state(app.document(), detail::kStateHover), (std::vector<std::string>{"box", under[step]}))
        << step;
    EXPECT_EQ(hovered_now(app), (std::vector<std::string>{under[step], "box"})) << step;
  }
  send(app, EventType::MouseDown, rest);
  for (int step = 0; step < 3; ++step) send(app, EventType::MouseWheel, rest, 1);
  ASSERT_EQ(name_at(app.document(), rest), "item1");
  EXPECT_EQ(names_in_state(app.document(), detail::kStateHover), (std::vector<std::string>{"box", "item2"}));
  send(app, EventType::MouseUp, rest);
  EXPECT_EQ(names_in_state(app.document(), detail::kStateHover), (std::vector<std::string>{"box", "item1"}));
  EXPECT_EQ(moves_seen, 0);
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

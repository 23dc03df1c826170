// Hover through rebuilds in the App's own loop: with the pointer resting where the window's input
// (or App::dispatch) left it, the frame's rebuild leaves the element under it hovered, whatever
// the rebuild changed; after a wheel step over a virtual list only the row under the pointer is
// hovered, and after one over a plain scroller the item under it; after a change made by one
// event's handler, the next event of the batch finds the element under the pointer.
#include <SDL.h>

#include <functional>
#include <string>
#include <vector>

#include "app_harness.hpp"
#include "hover_pages.hpp"

namespace quorvex {
namespace {

using namespace test;
using namespace window::test;

void send(App& app, EventType type, Point pos, float wheel_dy = 0) {
  Event e;
  e.type = type;
  e.pos = pos;
  e.wheel_dy = wheel_dy;
  app.dispatch(e);
}

// The pointer moved to `pos`, or a wheel step there: through App::dispatch, or as window input.
void move_to(App& app, Point pos, bool dispatched) {
  if (dispatched)
    send(app, EventType::MouseMove, pos);
  else
    push_motion(pos.x, pos.y);
}

void wheel_at(App& app, Point pos, int dy, bool dispatched) {
  if (dispatched)
    send(app, EventType::MouseWheel, pos, float(dy));
  else
    push_wheel(0, dy, pos.x, pos.y);
}

TEST(AppHoverWindow, TheFramesRebuildLeavesTheElementUnderTheRestingPointerHovered) {
  struct Case {
    char const* name;
    std::function<void(Board&)> change;
  };
  std::vector<Case> const cases = {
      {"a toast appears below the cards", [](Board& b) { b.toasts_below = {"saved"}; }},
      {"a toast appears above the cards", [](Board& b) { b.toasts_above = {"one"}; }},
      {"the heading's text grows by lines", [](Board& b) { b.heading = kLongHeading; }},
  };
  for (bool dispatched : {false, true}) {
    for (Case const& c : cases) {
      std::string const name = std::string(c.name) + (dispatched ? ", App::dispatch" : ", window input");
      App app = hidden_app();
      Board board(app);
      Point rest{-1, -1};
      std::vector<std::string> lit_before, lit_after;
      std::string under, hovered;
      AppScript script;
      script.lead_frames = 2;  // laid out by the first rendered frame
      script.steps = {
          [&](App& a) {
            rest = centre_of(a.document(), "card-b");
            move_to(a, rest, dispatched);
          },
          [&](App& a) {
            lit_before = names_in_state(a.document(), detail::kStateHover);
            c.change(board);
            a.invalidate();  // rebuilt later in this frame
          },
          [&](App& a) {
            lit_after = names_in_state(a.document(), detail::kStateHover);
            under = name_at(a.document(), rest);
            hovered = hovered_name(a.document());
          },
      };
      ASSERT_EQ(run_app_script(app, script).exit_code, 0) << name;
      ASSERT_EQ(lit_before, std::vector<std::string>{"card-b"}) << name;
      EXPECT_EQ(lit_after, std::vector<std::string>{under}) << name;
      EXPECT_EQ(hovered, under) << name;
    }
  }
}

TEST(AppHoverWindow, AfterAWheelStepOverAVirtualListOnlyTheRowUnderThePointerIsHovered) {
  for (bool dispatched : {false, true}) {
    App app = hidden_app();
    ListPage page(app);
    Point rest{-1, -1};
    std::vector<std::string> rows_before, lit_after;
    std::string under_before, under_after;
    AppScript script;
    script.lead_frames = 3;  // laid out, then rebuilt with the rows of the viewport
    script.steps = {
        [&](App& a) {
          rest = centre_of(a.document(), "rows");
          move_to(a, rest, dispatched);
        },
        [&](App& a) {
          rows_before = rows_in_state(a.document(), detail::kStateHover);
          under_before = row_at(a.document(), rest);
          wheel_at(a, rest, -3, dispatched);
        },
        {},
        [&](App& a) {
          lit_after = rows_in_state(a.document(), detail::kStateHover);
          under_after = row_at(a.document(), rest);
        },
    };
    ASSERT_EQ(run_app_script(app, script).exit_code, 0) << dispatched;
    ASSERT_NE(under_before, "none") << dispatched;
    ASSERT_EQ(rows_before, std::vector<std::string>{under_before}) << dispatched;
    ASSERT_NE(under_after, under_before) << dispatched;  // the list scrolled under the pointer
    EXPECT_EQ(lit_after, std::vector<std::string>{under_after}) << dispatched;
  }
}

// Items of 50 px in a 60 px scroller, the pointer resting on the first one: one wheel step
// scrolls the second under it, which is hovered and painted as hovered by the next frame, with no
// move after the step.
TEST(AppHoverWindow, AfterAWheelStepOverAPlainScrollerTheItemUnderThePointerIsHoveredAndPainted) {
  Color const lit{200, 30, 30, 255};
  Point const rest{100, 40};
  for (bool dispatched : {false, true}) {
    App app = hidden_app();
    app.load_html(kScrollerPage);
    std::vector<std::string> lit_before, lit_after;
    std::string under, hovered;
    Capture shot;
    AppScript script;
    script.lead_frames = 2;  // laid out by the first rendered frame
    script.steps = {
        [&](App& a) {
          move_to(a, rest, dispatched);
        },
        [&](App& a) {
          lit_before = names_in_state(a.document(), detail::kStateHover);
          wheel_at(a, rest, -1, dispatched);
        },
        [&](App& a) {
          lit_after = names_in_state(a.document(), detail::kStateHover);
          hovered = hovered_name(a.document());
          under = name_at(a.document(), rest);
          a.capture_next_frame([&](Size size, std::vector<uint8_t> const& rgba) { shot = {size, rgba}; });
        },
    };
    ASSERT_EQ(run_app_script(app, script).exit_code, 0) << dispatched;
    ASSERT_EQ(lit_before, (std::vector<std::string>{"box", "item0"})) << dispatched;
    ASSERT_EQ(under, "item1") << dispatched;  // the step scrolled the second item under the pointer
    EXPECT_EQ(lit_after, (std::vector<std::string>{"box", "item1"})) << dispatched;
    EXPECT_EQ(hovered, "item1") << dispatched;
    ASSERT_EQ(shot.size, (Size{320, 240})) << dispatched;
    EXPECT_TRUE(color_near(shot.at(rest.x, rest.y), lit, 2)) << dispatched;
    EXPECT_FALSE(color_near(shot.at(rest.x, 10), lit, 2)) << dispatched;  // what is left of the first item
  }
}

// Two keys in one batch of window input, the pointer resting on item b: the first key's handler
// writes a text on the items' parent (which moves them), the second key's handlers are handed
// what lies under the pointer in the changed page, before any frame.
TEST(AppHoverWindow, TheNextEventOfABatchFindsTheElementUnderThePointerAfterAChange) {
  App app = hidden_app();
  Shelf shelf(app);
  Point rest{-1, -1};
  std::vector<std::string> handed, hovered_before;
  AppScript script;
  script.lead_frames = 2;  // laid out by the first rendered frame
  script.steps = {
      [&](App& a) {
        rest = centre_of(a.document(), "item-b");
        push_motion(rest.x, rest.y);
      },
      [&](App& a) {
        hovered_before = chain_names(a.document().hovered_info_chain());
        a.on_event([&a, &handed](Event const& e, std::vector<Document::HoverInfo> const& chain) {
          if (e.type == EventType::KeyDown && e.key == Key::A)
            a.impl().view->find_widget("shelf").text("Shelf of items");
          if (e.type == EventType::KeyDown && e.key == Key::B) handed = chain_names(chain);
          return false;
        });
        push_key(true, SDLK_a, SDL_SCANCODE_A);
        push_key(true, SDLK_b, SDL_SCANCODE_B);
      },
      {},
  };
  ASSERT_EQ(run_app_script(app, script).exit_code, 0);
  ASSERT_EQ(hovered_before, (std::vector<std::string>{"item-b", "shelf"}));
  std::vector<std::string> const path = named_path_at(app.document(), rest);
  ASSERT_FALSE(path.empty());
  ASSERT_NE(path.front(), "item-b");  // the text moved the items
  EXPECT_EQ(handed, path);
}

}  // namespace
}  // namespace quorvex

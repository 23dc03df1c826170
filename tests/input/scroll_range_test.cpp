// What a scroller passes to the boxes around it: a box whose overflow is not visible adds only its
// own box to its ancestors' scrollable extent and to the document's, so a wheel over a box below
// a tall scroller does not scroll the scroller's ancestors past what they really hold.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "framework/document/frame/scrollbars.hpp"
#include "input_helpers.hpp"

namespace quorvex::detail {
namespace {

using test::block_of;

Event wheel_down_at(int32_t x, int32_t y) {
  Event e = test::pointer(EventType::MouseWheel, x, y);
  e.wheel_dy = -1.0f;  // one step down
  return e;
}

struct Case {
  char const* what;
  std::string body;  // inside a 300 px box #outer with overflow auto
  int32_t probe_y;   // where the wheel is turned
  int32_t outer_range;
};

TEST(ScrollRange, AScrollerGivesItsAncestorsOnlyItsOwnBox) {
  std::string const tall = "<div style='height:5000px'></div>";
  Case const cases[] = {
      {"a 100 px scroller and a 150 px button below it",
       "<div id=inner style='height:100px;overflow:auto'>" + tall +
           "</div><button style='display:block;height:150px;margin:0;border:0;padding:0'>Load more</button>",
       200, 0},
      {"a box that clips, inside a box of visible overflow",
       "<div><div id=inner style='height:80px;overflow:hidden'>" + tall + "</div></div><div style='height:100px'></div>",
       150, 0},
      {"a scroller 100 px below the bottom: the outer box scrolls by that only",
       "<div style='height:350px'></div><div id=inner style='height:50px;overflow-y:scroll'>" + tall + "</div>", 50,
       100},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    Document doc;
    test::load_page(doc, "<style>body{margin:0}</style><div id=outer style='height:300px;overflow:auto'>" + c.body +
                             "</div><div style='height:20px'></div>");
    doc.layout(400, 400);
    DocumentImpl& d = doc.impl();
    Block const& outer = d.model.blocks[size_t(block_of(doc, "outer"))];
    Block const& inner = d.model.blocks[size_t(block_of(doc, "inner"))];
    EXPECT_EQ(inner.content_h, 5000);
    EXPECT_EQ(outer.content_h - outer.rect.h, c.outer_range);
    EXPECT_EQ(doc.content_size().h, 400) << "the document holds 320 px";
    for (int step = 0; step < 10; ++step) doc.dispatch(wheel_down_at(10, c.probe_y));
    EXPECT_EQ(d.model.blocks[size_t(block_of(doc, "outer"))].scroll_y, c.outer_range) << "ten steps scroll the outer box to its end and no further";
  }
}

// The range a scroller's wheel and scrollbar cover reaches its bottom padding, its last box's
// bottom margin, what a transform moved down and the flow's extent of a box moved up: ten wheel
// steps end there, and the thumb is the box's share of it and stands at the track's end.
TEST(ScrollRange, TheWheelAndTheScrollbarReachTheWholeContent) {
  struct RangeCase {
    char const* what;
    std::string scroller;  // the style of the 200 px scroller #s
    std::string content;
    int32_t range;
  };
  RangeCase const cases[] = {
      {"10 px padding around 300 px", "padding:10px", "<div style='height:300px'></div>", 100},
      {"a last box's 20 px bottom margin", "", "<div style='height:300px;margin-bottom:20px'></div>", 120},
      {"a box translated 300 px down", "", "<div style='height:100px;transform:translateY(300px)'></div>", 200},
      {"a 210 px box moved up 40 px", "", "<div style='height:210px;position:relative;top:-40px'></div>", 10},
  };
  for (RangeCase const& c : cases) {
    SCOPED_TRACE(c.what);
    Document doc;
    test::load_page(doc, "<style>body{margin:0}</style><div id=s style='height:200px;overflow:auto;" + c.scroller +
                             "'>" + c.content + "</div>");
    doc.layout(400, 400);
    DocumentImpl& d = doc.impl();
    int32_t const s = block_of(doc, "s");
    Block const& b = d.model.blocks[size_t(s)];
    ASSERT_EQ(b.content_h - b.rect.h, c.range);
    ScrollbarGeometry g;
    ASSERT_TRUE(vertical_scrollbar_geometry(d, s, g));
    EXPECT_EQ(g.scroll_range, c.range);
    EXPECT_EQ(g.thumb.h, int32_t(std::lround(double(b.rect.h) / b.content_h * g.track.h)));
    for (int step = 0; step < 20; ++step) doc.dispatch(wheel_down_at(10, 10));
    EXPECT_EQ(d.model.blocks[size_t(s)].scroll_y, c.range);
    ASSERT_TRUE(vertical_scrollbar_geometry(d, s, g));
    EXPECT_EQ(g.thumb.y + g.thumb.h, g.track.y + g.track.h) << "the thumb at the track's end";
  }
}

}  // namespace
}  // namespace quorvex::detail

// What a scroller passes to the boxes around it: a box whose overflow is not visible adds only its
// own box to its ancestors' scrollable extent and to the document's, so a wheel over a box below
// a tall scroller does not scroll the scroller's ancestors past what they really hold.
#include <gtest/gtest.h>

#include <string>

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

}  // namespace
}  // namespace quorvex::detail

// Hostile event values through dispatch: pointer positions at the ends of the 32-bit range, wheel
// steps that are not finite, any key codes and compositions, and boxes about 1e9 px away. The
// event path saturates instead of overflowing, so a drag to an extreme acts like a drag far enough
// that way, never like one the other way. The sanitizer build runs these with no report.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <set>
#include <string>

#include "control_test_helpers.hpp"
#include "framework/document/frame/geometry.hpp"
#include "framework/document/frame/hit_test.hpp"
#include "framework/document/frame/scrollbars.hpp"

namespace quorvex::detail {
namespace {

using test::ControlPage;

constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
// Farther than any box of the page, well inside the 32-bit range.
constexpr int32_t kFar = 10000000;

// Every control with a pointer gesture, absolutely placed in the 400 x 300 viewport.
constexpr std::string_view kControls =
    "<style>body{margin:0} .c{position:absolute}"
    " .plx-color-square{display:block;position:relative;width:100px;height:50px}"
    " .plx-hue-bar{display:block;position:relative;width:100px;height:10px}</style>"
    "<textarea id=t class=c style='left:0;top:0;width:100px;height:40px;resize:both;padding:0;border:0'></textarea>"
    "<input id=r class=c type=range min=0 max=10 value=5 style='left:0;top:50px;width:100px;height:20px'>"
    "<div id=k class=c data-qvx-knob data-min=0 data-max=10 data-value=5 "
    "style='left:110px;top:50px;width:20px;height:20px'></div>"
    "<input id=n class=c type=number value=5 style='left:140px;top:50px;width:60px;height:20px'>"
    "<div id=cf class='c plx-colorfield' data-qvx-widget=colorfield data-value='#336699' style='left:0;top:80px'>"
    "<div id=sq class=plx-color-square></div><div id=bar class=plx-hue-bar></div></div>"
    "<div class=c style='left:0;top:150px;display:flex;width:200px;height:30px'><div id=a style='flex:0 0 100px'>"
    "</div><div id=s data-plx-splitter style='flex:0 0 4px'></div><div id=b style='flex:1 1 0px'></div></div>"
    "<div id=area class=c style='left:210px;top:0;width:190px;height:200px'>"
    "<div id=p class='plx-panel plx-panel--floating' data-plx-drag data-plx-dock-id=p data-plx-drag-bounds=#area "
    "style='position:absolute;left:10px;top:10px;width:100px;height:60px'>"
    "<div id=h data-plx-drag-handle style='height:20px'></div>"
    "<div id=z class='plx-panel__resize-zone' data-dir=se "
    "style='position:absolute;right:0;bottom:0;width:12px;height:12px'></div></div></div>"
    "<div id=box class=c style='left:0;top:190px;width:100px;height:60px;overflow:auto'>"
    "<div style='height:400px'></div></div>";

// The controls laid out, then every block moved by `by`, as though layout had placed the page
// there: boxes about 2e9 px out, farther than CSS lengths reach. A layout later in a gesture puts
// them back.
struct MovedControls : ControlPage {
  explicit MovedControls(Point by) : ControlPage(kControls) {
    for (Block& b : impl().model.blocks) {
      b.rect.x += by.x, b.rect.y += by.y;
      b.rect_f.x += float(by.x), b.rect_f.y += float(by.y);
    }
    ++impl().frame.scene_version;  // the hit-test index goes
  }
};

// What the controls show: their values, styles and laid-out boxes, and the box's scroll.
std::string controls_state(ControlPage& p) {
  p.doc.layout(400, 300);
  std::string out;
  for (char const* id : {"r", "n"}) out += std::string(id) + "=" + p.attr(id, "value") + " ";
  for (char const* id : {"k", "cf"}) out += std::string(id) + "=" + p.attr(id, "data-value") + " ";
  for (char const* id : {"a", "b", "p"}) out += std::string(id) + "{" + p.attr(id, "style") + "} ";
  Rect const t = test::block_by_id(p.doc, "t").rect;
  out += "t=" + std::to_string(t.w) + "x" + std::to_string(t.h);
  out += " scroll=" + std::to_string(test::block_by_id(p.doc, "box").scroll_y);
  return out;
}

struct Gesture {
  char const* name;
  char const* id;  // the element pressed
  // Where in its box, from the top-left corner (negative: from the right or bottom edge).
  int32_t dx, dy;
};

Point place(ControlPage& p, Gesture const& g) {
  Rect const r = block_border_visual_rect(p.impl(), test::block_of(p.doc, g.id));
  return {g.dx >= 0 ? r.x + g.dx : r.x + r.w + g.dx, g.dy >= 0 ? r.y + g.dy : r.y + r.h + g.dy};
}

Point press_point(Point origin, Gesture const& g) {
  MovedControls p(origin);
  return place(p, g);
}

// The block is `id`'s or one inside it.
bool inside(ControlPage& p, int32_t block, char const* id) {
  BlockList const& blocks = p.impl().model.blocks;
  int32_t const own = test::block_of(p.doc, id);
  for (int32_t i = block; i >= 0; i = blocks[size_t(i)].parent)
    if (i == own) return true;
  return false;
}

// The block under the point is the element's or one inside it.
bool hits(ControlPage& p, Point at, char const* id) { return inside(p, hit_test_blocks(p.impl(), at.x, at.y), id); }

// Press, one move, release at `to` on a fresh page; the state afterwards.
std::string drag_to(Point origin, Gesture const& g, Point to) {
  MovedControls p(origin);
  Point const at = place(p, g);
  EXPECT_TRUE(hits(p, at, g.id)) << g.name << " at " << origin.x;
  p.press(at.x, at.y);
  p.drag(to.x, to.y);
  p.release(to.x, to.y);
  return controls_state(p);
}

TEST(ExtremePointer, ADragToTheRangesEndsActsLikeADragFarThatWay) {
  Gesture const gestures[] = {
      {"textarea grip", "t", -3, -3},    {"range", "r", 50, 10},          {"knob", "k", 10, 10},
      {"number", "n", 30, 10},           {"colour square", "sq", 50, 25}, {"hue bar", "bar", 50, 5},
      {"splitter", "s", 2, 15},          {"floating move", "h", 50, 10},  {"floating resize", "z", 6, 6},
      {"scrollbar thumb", "box", -5, 5},
  };
  int32_t const directions[][2] = {{-1, -1}, {1, 1}, {-1, 1}, {1, -1}};
  // On the page, and about 2e9 px out either way.
  Point const origins[] = {{0, 0}, {2000000000, 2000000000}, {-2000000000, -2000000000}};
  for (Point const origin : origins) {
    MovedControls as_loaded(origin);
    std::string const untouched = controls_state(as_loaded);
    for (Gesture const& g : gestures) {
      std::set<std::string> outcomes;
      Point const from = press_point(origin, g);
      for (auto const& d : directions) {
        Point const far_point{from.x + d[0] * kFar, from.y + d[1] * kFar};
        Point const extreme{d[0] < 0 ? kMin : kMax, d[1] < 0 ? kMin : kMax};
        std::string const expected = drag_to(origin, g, far_point);
        EXPECT_EQ(drag_to(origin, g, extreme), expected)
            << g.name << " at " << origin.x << " towards " << d[0] << "," << d[1];
        outcomes.insert(expected);
      }
      // The gesture took hold: the four directions do not all leave the page as it was.
      outcomes.erase(untouched);
      EXPECT_FALSE(outcomes.empty()) << g.name << " at " << origin.x;
    }
  }
}

// The text area's grip dragged to the far end grows it to the largest size, never wraps it small.
TEST(ExtremePointer, TheTextAreaGripAtTheFarEndsStopsAtTheSizeLimits) {
  struct Case {
    Point to;
    int32_t w, h;
  } const cases[] = {{{kMax, kMax}, 32767, 32767}, {{kMin, kMin}, 1, 1}, {{kMax, kMin}, 32767, 1}};
  for (Case const& c : cases) {
    ControlPage p(kControls);
    Rect const r = test::block_by_id(p.doc, "t").rect;
    p.press(r.x + r.w - 3, r.y + r.h - 3);
    p.drag(c.to.x, c.to.y);
    p.release(c.to.x, c.to.y);
    p.doc.layout(400, 300);
    Rect const after = test::block_by_id(p.doc, "t").rect;
    EXPECT_EQ(after.w, c.w) << c.to.x << "," << c.to.y;
    EXPECT_EQ(after.h, c.h) << c.to.x << "," << c.to.y;
  }
}

// Moves, presses and releases anywhere in the range, each pair in turn: hover and focus stay on
// real blocks.
TEST(ExtremePointer, PressesAndMovesAnywhereKeepHoverAndFocusOnBlocks) {
  ControlPage p(kControls);
  Point const points[] = {{kMin, kMin}, {kMax, kMax}, {kMin, kMax}, {kMax, kMin},
                          {0, kMin},    {kMax, 0},    {-1, -1},     {kMin + 1, kMax - 1}};
  for (Point const a : points) {
    for (Point const b : points) {
      p.doc.dispatch(test::move(a.x, a.y));
      p.press(a.x, a.y);
      p.drag(b.x, b.y);
      p.release(b.x, b.y);
      int32_t const count = int32_t(p.impl().model.blocks.size());
      EXPECT_LT(p.impl().input.hovered_block, count);
      EXPECT_LT(p.impl().input.focused_block, count);
    }
  }
}

int64_t g_now = 0;
int64_t test_clock() { return g_now; }

// A field scaled over the whole range is under both ends of it: two quick presses there are
// 2^32 px apart, no double click; two at one end are.
TEST(ExtremePointer, PressesAtBothEndsOfTheRangeAreNoDoubleClick) {
  struct Case {
    int32_t first, second;
    bool double_click;
  } const cases[] = {{kMin, kMax, false}, {kMax, kMin, false}, {kMin, kMin + 3, true}, {kMax, kMax - 4, true}};
  for (Case const& c : cases) {
    ControlPage p(
        "<style>body{margin:0}</style><input id=i value='some words' "
        "style='display:block;width:100px;height:20px;padding:0;border:0;transform:scale(100000000)'>");
    p.impl().input.clock = &test_clock;
    int32_t const field = test::block_of(p.doc, "i");
    int32_t const y = test::block_by_id(p.doc, "i").rect.y + 10;
    ASSERT_EQ(hit_test_blocks(p.impl(), c.first, y), field);
    ASSERT_EQ(hit_test_blocks(p.impl(), c.second, y), field);
    p.click(c.first, y);
    g_now += 100'000'000;
    p.press(c.second, y);
    // A double click consumes the first press's record.
    EXPECT_EQ(p.impl().input.last_click.valid, !c.double_click) << c.first << " then " << c.second;
  }
}

// Wheel steps that are not finite or do not fit any scroll change nothing; huge finite ones
// scroll to an end.
TEST(ExtremePointer, WheelStepsThatAreNotFiniteLeaveTheScrollAlone) {
  constexpr float kInf = std::numeric_limits<float>::infinity();
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float dy;
    int32_t scroll;  // from a scroll of 100; -1: the bottom end
  } const cases[] = {{kNaN, 100},
                     {-kNaN, 100},
                     {kInf, 100},
                     {-kInf, 100},
                     {std::numeric_limits<float>::max(), 0},
                     {-std::numeric_limits<float>::max(), -1},
                     {1e30f, 0},
                     {-3e9f, -1},
                     {std::numeric_limits<float>::denorm_min(), 100}};
  for (Case const& c : cases) {
    ControlPage p(kControls);
    int32_t const box = test::block_of(p.doc, "box");
    Block const& b = p.impl().model.blocks[size_t(box)];
    scroll_block_to(p.impl(), box, 100);
    Rect const r = b.rect;
    for (Point const at : {Point{r.x + 5, r.y + 5}, Point{kMin, kMax}}) {
      scroll_block_to(p.impl(), box, 100);
      Event e = test::pointer(EventType::MouseWheel, at.x, at.y);
      e.wheel_dy = c.dy;
      e.wheel_dx = c.dy;
      p.doc.dispatch(test::move(at.x, at.y));
      p.doc.dispatch(e);
      int32_t const want = c.scroll < 0 ? b.content_h - b.rect.h : c.scroll;
      // Off the page the wheel goes to the hovered block's scroller: none here.
      EXPECT_EQ(b.scroll_y, at.x == r.x + 5 ? want : 100) << c.dy << " at " << at.x;
    }
  }
}

// A box whose transform overflows a float paints nothing, and is never hit either: the scan and
// the index skip it, with the transform on the box or on its parent, and wheel, move and press
// events over it never reach it.
TEST(ExtremePointer, ABoxWhoseTransformIsNotFiniteIsNeverHit) {
  char const* const transforms[] = {"scale(1e38)", "matrix(1e38,0,0,1e38,0,0)", "translate(1e39px)",
                                    "rotate(90deg) scale(1e30) translate(1e10px)"};
  // In the box, in the parent beside it, at the corner, and at the ends of the range.
  Point const points[] = {{10, 10}, {150, 80}, {0, 0}, {kMin, kMin}, {kMax, kMax}, {kMin, kMax}, {kMax, kMin}};
  for (char const* t : transforms) {
    for (bool const on_parent : {false, true}) {
      std::string const transform = std::string("transform:") + t;
      ControlPage p("<style>body{margin:0}</style><div id=parent style='width:200px;height:100px;" +
                    (on_parent ? transform : "") + "'><div id=box style='width:100px;height:40px;" +
                    (on_parent ? "" : transform) + "'>x</div></div>");
      char const* const gone = on_parent ? "parent" : "box";
      std::string const where = std::string(t) + (on_parent ? " on the parent" : " on the box");
      // The first query on a scene scans, the next builds the index, which answers from then on.
      (void)p.doc.take_dirty_rects();
      (void)p.doc.take_paint_dirty();
      for (int pass = 0; pass < 2; ++pass) {
        for (Point const at : points) {
          int32_t const scanned = hit_test_blocks_by_scan(p.impl(), at.x, at.y, false);
          EXPECT_FALSE(inside(p, scanned, gone)) << where << " scanned at " << at.x << "," << at.y;
          EXPECT_FALSE(inside(p, hit_test_blocks(p.impl(), at.x, at.y), gone)) << where << " at " << at.x;
          EXPECT_FALSE(inside(p, hit_test_blocks_for_dock_target(p.impl(), at.x, at.y), gone)) << where;
        }
        // The parent, whose transform is finite, is still hit where the box would be.
        if (!on_parent) EXPECT_EQ(hit_test_blocks(p.impl(), 10, 10), test::block_of(p.doc, "parent")) << where;
      }
      EXPECT_NE(indexed_scrollable_blocks(p.impl()), nullptr) << where << ": the index answered";
      for (Point const at : points) {
        Event wheel = test::pointer(EventType::MouseWheel, at.x, at.y);
        wheel.wheel_dy = 1;
        p.doc.dispatch(wheel);
        p.doc.dispatch(test::move(at.x, at.y));
        EXPECT_FALSE(inside(p, p.impl().input.hovered_block, gone)) << where << " hovered at " << at.x;
        p.press(at.x, at.y);
        EXPECT_FALSE(inside(p, p.impl().input.active_block, gone)) << where << " pressed at " << at.x;
        p.release(at.x, at.y);
      }
    }
  }
}

// Keys of any code, text and compositions with any cursor and clause reach a focused field and
// leave it consistent: the composition's offsets stay inside its pre-edit text.
TEST(ExtremePointer, AnyKeyCodeAndCompositionOffsetsStayInsideTheText) {
  ControlPage p("<input id=i value=abc style='width:200px'><textarea id=ta>x\ny</textarea>");
  int32_t const values[] = {kMin, kMin + 1, -1, 0, 1, 3, 4, 65535, 65536, kMax - 1, kMax};
  for (char const* id : {"i", "ta"}) {
    Rect const r = test::block_by_id(p.doc, id).rect;
    p.click(r.x + 2, r.y + 2);
    ASSERT_EQ(p.impl().input.focused_block, test::block_of(p.doc, id));
    for (int32_t const v : values) {
      Event key = test::of_type(EventType::KeyDown);
      key.key = Key(uint16_t(v));
      key.key_code = v;
      p.doc.dispatch(key);
      key.type = EventType::KeyUp;
      p.doc.dispatch(key);
      Event comp = test::of_type(EventType::Composition);
      comp.text = "pre\xff\xfe";
      comp.composition_cursor = v, comp.composition_clause_begin = ~v, comp.composition_clause_end = v / 2;
      p.doc.dispatch(comp);
      CompositionState const& c = p.impl().text.composition;
      EXPECT_LE(c.cursor, c.preedit.size()) << v;
      EXPECT_LE(c.clause_begin, c.preedit.size()) << v;
      EXPECT_LE(c.clause_end, c.preedit.size()) << v;
    }
    p.doc.dispatch(test::of_type(EventType::FocusLost));
  }
}

}  // namespace
}  // namespace quorvex::detail

// Overlay placement next to an anchor (side, flip, clamps, end alignment, gap) and the height
// estimates of overlays that are still hidden.
#include <gtest/gtest.h>

#include <string>

#include "control_test_helpers.hpp"
#include "framework/document/controls/overlay_placement.hpp"

namespace quorvex::detail {
namespace {

using test::ControlPage;

// Checks where an overlay lands beside its anchor and how high a hidden overlay is taken to be.
// The placement half feeds plain rectangles and viewport sizes to place_overlay and compares
// position, height limit and final side, then covers viewport sizes that are zero. The height half
// builds one page of overlays, mostly hidden, and compares overlay_height, which takes a fallback,
// with estimate_overlay_content_height. Expected numbers follow from an 8 px margin kept to the
// viewport edges: an anchor ending at y 160 in a 300 px viewport leaves 300 - 160 - 8 = 132 px
// below.
TEST(OverlayPlacement, SidesFlipsAndClamps) {
  struct Case {
    char const* what;
    int vw, vh;
    Rect anchor;
    int w, h;
    char const* placement;
    // Pixels between anchor and overlay. It counts for bottom (170 + 6 = 176), left (200 - 100 - 6
    // = 94) and right, but a top overlay stays flush: 150 - 100 = 50 even with a gap of 6.
    int gap;
    // Holds x, y, max_height and side in that order. The side is the one used after any flip and
    // carries no "-end" suffix. An oversized width shows only through x: 500 is cut to 100 - 16 =
    // 84, so end alignment gives 10 - 84 = -74, which is then raised to 8.
    OverlayPlacement want;
  } const cases[] = {
      {"equal raw space stays below", 400, 300, {10, 140, 60, 20}, 100, 200, "bottom", 0, {10, 160, 132, "bottom"}},
      {"low anchor opens upward", 400, 300, {10, 250, 60, 20}, 100, 200, "bottom", 0, {10, 50, 200, "top"}},
      {"one pixel more below keeps bottom", 400, 300, {10, 139, 60, 20}, 100, 200, "", 0, {10, 159, 133, "bottom"}},
      {"viewport of 17 gives size 1", 17, 17, {0, 0, 5, 5}, 100, 100, "bottom", 0, {8, 8, 1, "bottom"}},
      {"viewport of 18 gives size 2", 18, 18, {0, 0, 5, 5}, 100, 100, "bottom", 0, {8, 8, 2, "bottom"}},
      {"bottom-end aligns right edges", 400, 300, {200, 50, 100, 20}, 150, 100, "bottom-end", 0, {150, 70, 100, "bottom"}},
      {"top with gap is flush", 400, 300, {50, 150, 80, 20}, 100, 100, "top", 6, {50, 50, 100, "top"}},
      {"bottom with gap leaves it", 400, 300, {50, 150, 80, 20}, 100, 100, "bottom", 6, {50, 176, 100, "bottom"}},
      {"top flips down when short above", 400, 300, {50, 40, 80, 20}, 100, 100, "top", 0, {50, 60, 100, "bottom"}},
      {"left", 400, 300, {200, 100, 50, 20}, 100, 50, "left", 6, {94, 100, 50, "left"}},
      {"left-end is left", 400, 300, {200, 100, 50, 20}, 100, 50, "left-end", 6, {94, 100, 50, "left"}},
      {"right flips left", 400, 300, {350, 100, 40, 20}, 100, 50, "right", 4, {246, 100, 50, "left"}},
      {"right side height from viewport", 400, 300, {10, 20, 40, 20}, 100, 500, "right", 4, {54, 8, 284, "right"}},
      {"x kept 8 px inside on the right", 400, 300, {380, 10, 10, 10}, 100, 50, "bottom", 0, {292, 20, 50, "bottom"}},
      {"x kept 8 px inside on the left", 400, 300, {2, 10, 10, 10}, 100, 50, "bottom", 0, {8, 20, 50, "bottom"}},
      {"width clamped to the viewport", 100, 300, {0, 10, 10, 10}, 500, 50, "bottom-end", 0, {8, 20, 50, "bottom"}},
      {"tiny wanted height is 1", 400, 300, {10, 10, 10, 10}, 0, -5, "bottom", 0, {10, 20, 1, "bottom"}},
  };
  // One page serves all cases because the anchor is passed in as a rectangle; only the viewport
  // size has to be set again for each case.
  ControlPage p("<div></div>");
  for (Case const& c : cases) {
    p.impl().styles.viewport_width = c.vw;
    p.impl().styles.viewport_height = c.vh;
    OverlayPlacement const got = place_overlay(p.impl(), c.anchor, c.w, c.h, c.placement, c.gap);
    EXPECT_EQ(got.x, c.want.x) << c.what;
    EXPECT_EQ(got.y, c.want.y) << c.what;
    EXPECT_EQ(got.max_height, c.want.max_height) << c.what;
    EXPECT_EQ(got.side, c.want.side) << c.what;
  }
}

// A viewport size of zero is replaced by the content size, and when that is zero too the result is
// 1, so callers get a positive size.
TEST(OverlayPlacement, ViewportFallsBackToContentSize) {
  ControlPage p("<div style='height:50px'></div>");
  p.impl().styles.viewport_width = 0;
  p.impl().styles.viewport_height = 0;
  p.impl().frame.content_size = {321, 123};
  EXPECT_EQ(viewport_width_for_overlay(p.impl()), 321);
  EXPECT_EQ(viewport_height_for_overlay(p.impl()), 123);
  p.impl().frame.content_size = {};
  EXPECT_EQ(viewport_width_for_overlay(p.impl()), 1);
  EXPECT_EQ(viewport_height_for_overlay(p.impl()), 1);
}

// Builds n sibling menu items without text, so their height has to come from the item class. A
// count of zero or less gives an empty string.
std::string rows(int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += "<div class=plx-menu__item></div>";
  return out;
}

// Wraps a single "x" in the given number of nested divs, to find how deep the estimate looks for
// text. Zero levels gives the bare "x".
std::string nested_text(int levels) {
  std::string open, close;
  for (int i = 0; i < levels; ++i) {
    open += "<div>";
    close += "</div>";
  }
  return open + "x" + close;
}

TEST(OverlayHeight, EstimatesOfHiddenOverlays) {
  ControlPage p("<div id=five hidden>" + rows(5) + "</div><div id=twenty hidden>" + rows(20) +
                "</div>"
                "<div id=tall><div style='height:400px'></div></div>"
                "<div id=cb hidden style='height:200px;padding:10px 0'></div>"
                "<div id=bb hidden style='height:200px;padding:10px 0;box-sizing:border-box'></div>"
                "<div id=text hidden style='font-size:20px;line-height:1.5'>Hi</div>"
                "<div id=px hidden style='font-size:20px;line-height:30px'>Hi</div>"
                "<div id=normal hidden style='font-size:10px'>Hi</div>"
                "<div id=boxed hidden style='font-size:10px;padding:3px;border-top:2px solid red;border-bottom-width:9px'>"
                "Hi</div>"
                "<div id=oof hidden><p style='position:absolute;height:50px'></p><p style='height:30px'></p>"
                "<p style='display:none;height:70px'></p></div>"
                "<div id=deep8 hidden>" +
                nested_text(8) + "</div><div id=deep9 hidden>" + nested_text(9) +
                "</div>"
                "<div id=empty hidden></div>");
  DocumentImpl& d = p.impl();
  EXPECT_EQ(overlay_height(d, p.el("five"), 60), 128);
  // Four times the rows of "five" gives less than twice its 128 px, so the height of a hidden menu
  // stops growing with its rows.
  EXPECT_EQ(overlay_height(d, p.el("twenty"), 60), 240);
  // This overlay is not hidden, and its 400 px pass the 240 px that the twenty hidden rows stop
  // at.
  EXPECT_EQ(overlay_height(d, p.el("tall"), 60), 400);
  // With content-box sizing the padding is added, 200 + 10 + 10 = 220; with border-box the 200 px
  // already include it.
  EXPECT_EQ(overlay_height(d, p.el("cb"), 60), 220);
  EXPECT_EQ(overlay_height(d, p.el("bb"), 60), 200);
  EXPECT_EQ(estimate_overlay_content_height(d, p.el("cb"), 0), 220);
  EXPECT_EQ(estimate_overlay_content_height(d, p.el("bb"), 0), 200);
  // A unitless line height multiplies the font size, 20 x 1.5 = 30, while the next overlay gives
  // its 30 px directly.
  EXPECT_EQ(estimate_overlay_content_height(d, p.el("text"), 0), 30);
  EXPECT_EQ(estimate_overlay_content_height(d, p.el("px"), 0), 30);
  EXPECT_EQ(estimate_overlay_content_height(d, p.el("normal"), 0), 14);  // ceil(1.32 x 10)
  // One 14 px line, 3 px padding above and below, and the 2 px top border. The bottom border has a
  // width but no style, so its 9 px do not count.
  EXPECT_EQ(estimate_overlay_content_height(d, p.el("boxed"), 0), 14 + 6 + 2);
  // Only the 30 px paragraph counts: the absolutely positioned one is out of the flow and the
  // other is not displayed.
  EXPECT_EQ(estimate_overlay_content_height(d, p.el("oof"), 0), 30);
  // Text eight divs down still counts as a line, but at nine levels it is no longer reached and
  // the estimate drops to 0.
  EXPECT_EQ(estimate_overlay_content_height(d, p.el("deep8"), 0), 22);
  EXPECT_EQ(estimate_overlay_content_height(d, p.el("deep9"), 0), 0);
  EXPECT_EQ(estimate_overlay_content_height(d, p.el("empty"), 0), 0);
  EXPECT_EQ(estimate_overlay_content_height(d, nullptr, 0), 0);
  // The fallback is used only when the estimate finds nothing; the filled overlays above ignore
  // their 60. A fallback of 0 or -3 is raised to 1, also for a null element.
  EXPECT_EQ(overlay_height(d, p.el("empty"), 60), 60);
  EXPECT_EQ(overlay_height(d, p.el("empty"), 0), 1);
  EXPECT_EQ(overlay_height(d, nullptr, -3), 1);
}

}  // namespace
}  // namespace quorvex::detail

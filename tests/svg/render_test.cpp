// Inline SVG painted onto a recording painter: view boxes, groups, presentation attributes,
// transforms, strokes, the element walk and its depth cap.
#include <gtest/gtest.h>

#include <string>

#include "framework/layout/svg/svg_dom.hpp"
#include "framework/layout/svg/svg_render.hpp"
#include "svg_scene.hpp"

namespace quorvex::detail {
namespace {

using test::SvgScene;

// Checks the draw calls that inline SVG produces: their order, outlines in device pixels, solid
// colours, stroke widths, caps and joins. Tables of RenderCase go through check, which builds a
// scene from the markup, paints it onto the case's rectangle and compares the recorded calls with
// the Expect entries one by one. Tests that need alpha, caps or joins read the calls directly. The
// nesting test builds its tree through the DOM with nest_groups and paints it the same way.
struct Expect {
  bool stroke;
  char const* outline;
  Color color;  // first stop colour
  float width = 0;
};

// name and svg are plain pointers that own nothing, so text built at run time must outlive the
// case. rect is the block's rectangle, onto which the view box is mapped. calls lists the expected
// calls in paint order, and an empty list means that nothing may be painted.
struct RenderCase {
  char const* name;
  char const* svg;  // markup inside the block
  Rect rect;
  std::vector<Expect> calls;
};

constexpr Color kBlack{0, 0, 0, 255}, kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255};

void check(RenderCase const& c) {
  SCOPED_TRACE(c.name);
  SvgScene scene(c.svg);
  auto const& calls = scene.paint(c.rect);
  // A failed ASSERT leaves only this function, so the caller's loop still goes on to the next
  // case. It also keeps the loop below from indexing past the end of the shorter list.
  ASSERT_EQ(calls.size(), c.calls.size());
  for (size_t i = 0; i < calls.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(calls[i].stroke, c.calls[i].stroke);
    EXPECT_EQ(calls[i].outline(), c.calls[i].outline);
    // Every expected call is a solid paint with one stop, so a case with a gradient fill cannot be
    // checked with this function.
    EXPECT_EQ(calls[i].paint.kind, 0);
    EXPECT_EQ(calls[i].paint.stop_count, 1);
    EXPECT_EQ(calls[i].paint.stop_colors[0], c.calls[i].color);
    // Expect entries for fills leave width at 0, so it is compared for strokes only.
    if (c.calls[i].stroke) {
      EXPECT_FLOAT_EQ(calls[i].width, c.calls[i].width);
    }
  }
}

TEST(SvgRender, ViewBoxes) {
  // Each axis is scaled on its own, without keeping the aspect ratio: 10 x 10 units on a 100 x 50
  // block give factors 10 and 5. Two failures must be kept apart. A view box that cannot be read
  // is ignored, and units become pixels from the block's corner, while one that reads as four
  // numbers but has a zero, negative or infinite size paints nothing. The number 1e999 overflows
  // to infinity. The svg's own width and height do not scale the content, as the 500 x 500 case
  // shows.
  RenderCase const cases[] = {
      {"stretched onto the block",
       R"~(<svg viewBox="0 0 10 10"><rect width="10" height="10" fill="#f00"/></svg>)~",
       {0, 0, 100, 50},
       {{false, "M0,0 L100,0 L100,50 L0,50 Z", kRed}}},
      {"offset view box",
       R"~(<svg viewBox="5,5,10,10"><rect x="5" y="5" width="10" height="10"/></svg>)~",
       {20, 30, 100, 100},
       {{false, "M20,30 L120,30 L120,130 L20,130 Z", kBlack}}},
      {"extra numbers ignored",
       R"~(<svg viewBox="0 0 10 10 99"><rect width="10" height="10"/></svg>)~",
       {0, 0, 20, 20},
       {{false, "M0,0 L20,0 L20,20 L0,20 Z", kBlack}}},
      {"no view box: one unit is one pixel from the corner",
       R"~(<svg width="500" height="500"><rect x="1" y="2" width="3" height="4"/></svg>)~",
       {10, 20, 100, 50},
       {{false, "M11,22 L14,22 L14,26 L11,26 Z", kBlack}}},
      {"too few numbers",
       R"~(<svg viewBox="0 0 10"><rect x="1" y="2" width="3" height="4"/></svg>)~",
       {10, 20, 100, 50},
       {{false, "M11,22 L14,22 L14,26 L11,26 Z", kBlack}}},
      {"a bad token drops the view box",
       R"~(<svg viewBox="0 0 10 10 x"><rect x="1" y="2" width="3" height="4"/></svg>)~",
       {10, 20, 100, 50},
       {{false, "M11,22 L14,22 L14,26 L11,26 Z", kBlack}}},
      {"zero width", R"~(<svg viewBox="0 0 0 10"><rect width="10" height="10"/></svg>)~", {0, 0, 100, 50}, {}},
      {"negative height", R"~(<svg viewBox="0 0 10 -10"><rect width="10" height="10"/></svg>)~", {0, 0, 100, 50}, {}},
      {"infinite width", R"~(<svg viewBox="0 0 1e999 10"><rect width="10" height="10"/></svg>)~", {0, 0, 100, 50}, {}},
      {"a block without height", R"~(<svg><line x2="10" stroke="#000"/></svg>)~", {0, 0, 100, 0}, {}},
      {"a block without width", R"~(<svg viewBox="0 0 1 1"><line x2="1" stroke="#000"/></svg>)~", {0, 0, -5, 9}, {}},
      {"only direct svg children of the block",
       R"~(<span><svg><rect width="10" height="10"/></svg></span><svg><circle r="0"/></svg>)~",
       {0, 0, 100, 50},
       {}},
      {"every direct svg child",
       R"~(<svg><rect width="1" height="1"/></svg><p></p><svg><rect x="2" width="1" height="1"/></svg>)~",
       {0, 0, 10, 10},
       {{false, "M0,0 L1,0 L1,1 L0,1 Z", kBlack}, {false, "M2,0 L3,0 L3,1 L2,1 Z", kBlack}}},
  };
  for (RenderCase const& c : cases) check(c);
}

// The same unit rect is placed inside different parents, so the colour of its call shows whether
// the parent's fill was inherited, and a missing call shows that the parent is not walked.
TEST(SvgRender, GroupsAndSkippedElements) {
  char const* const rect = R"~(<rect width="1" height="1"/>)~";
  auto in = [&](std::string open, std::string close) { return "<svg>" + open + rect + close + "</svg>"; };
  // The outermost svg's attributes are not applied: its green fill leaves the rect black and its
  // red stroke adds no second call. A nested svg does pass its fill on, but its view box is
  // ignored.
  std::string const root_fill = std::string(R"~(<svg fill="#0f0" stroke="#f00">)~") + rect + "</svg>";
  std::string const g_fill = in(R"~(<g fill="#0f0">)~", "</g>");
  std::string const a_fill = in(R"~(<a fill="#0f0">)~", "</a>");
  std::string const svg_fill = in(R"~(<svg fill="#0f0" viewBox="0 0 1 1">)~", "</svg>");
  // Six separate svg elements, each with one rect in a different kind of container. A single call
  // would mean that one of these containers had been walked.
  std::string const defs = in("<defs>", "</defs>") + in("<symbol>", "</symbol>") + in("<clipPath>", "</clipPath>") +
                           in("<mask>", "</mask>") + in("<title>", "</title>") + in("<desc>", "</desc>");
  std::string const use = R"~(<svg><use href="#r"/><text x="1">t</text><foo><rect width="1" height="1"/></foo></svg>)~";
  std::string const style = R"~(<svg><rect width="1" height="1" style="fill:#f00"/></svg>)~";
  char const* const unit = "M0,0 L1,0 L1,1 L0,1 Z";
  // The cases keep c_str() pointers into the strings above. Those strings must stay named locals
  // that live until the loop ends, because a temporary would leave a dangling pointer.
  RenderCase const cases[] = {
      {"attributes of the outer svg have no effect", root_fill.c_str(), {0, 0, 10, 10}, {{false, unit, kBlack}}},
      {"a g passes its fill on", g_fill.c_str(), {0, 0, 10, 10}, {{false, unit, kGreen}}},
      {"an a passes its fill on", a_fill.c_str(), {0, 0, 10, 10}, {{false, unit, kGreen}}},
      {"a nested svg is a plain group", svg_fill.c_str(), {0, 0, 10, 10}, {{false, unit, kGreen}}},
      {"definitions and metadata are never painted", defs.c_str(), {0, 0, 10, 10}, {}},
      {"use, text and unknown elements paint nothing", use.c_str(), {0, 0, 10, 10}, {}},
      {"style attributes are not read", style.c_str(), {0, 0, 10, 10}, {{false, unit, kBlack}}},
  };
  for (RenderCase const& c : cases) check(c);
}

TEST(SvgRender, StrokesAndFillability) {
  // An omitted stroke-width counts as 1. The width is scaled by the mean of both axis scales: the
  // view box gives 10 and 5, scale(2) makes them 20 and 10, the mean is 15, and a width of 3
  // becomes 45. The lower limit of 0.1 applies to thin strokes but not to a width of exactly 0,
  // which draws nothing. A percentage is a plain fraction, not a share of the view box.
  RenderCase const cases[] = {
      {"stroke is none by default",
       R"~(<svg><circle r="0"/><rect width="1" height="1"/></svg>)~",
       {0, 0, 10, 10},
       {{false, "M0,0 L1,0 L1,1 L0,1 Z", kBlack}}},
      {"fill then stroke, shape by shape",
       R"~(<svg><rect width="1" height="1" stroke="#f00" fill="#00f"/><line x2="3" stroke="#0f0"/></svg>)~",
       {0, 0, 10, 10},
       {{false, "M0,0 L1,0 L1,1 L0,1 Z", kBlue},
        {true, "M0,0 L1,0 L1,1 L0,1 Z", kRed, 1},
        {true, "M0,0 L3,0", kGreen, 1}}},
      {"lines and polylines are never filled, polygons are",
       R"~(<svg fill="#000"><line x2="1" fill="#000"/><polyline points="0 0 1 0 1 1" fill="#000" stroke="#f00"/>)~"
       R"~(<polygon points="0 0 1 0 1 1" fill="#000"/></svg>)~",
       {0, 0, 10, 10},
       {{true, "M0,0 L1,0 L1,1", kRed, 1}, {false, "M0,0 L1,0 L1,1 Z", kBlack}}},
      {"stroke width 0 draws no stroke",
       R"~(<svg><line x2="1" stroke="#f00" stroke-width="0"/></svg>)~",
       {0, 0, 10, 10},
       {}},
      {"a thin stroke is widened to a tenth of a pixel",
       R"~(<svg><line x2="1" stroke="#f00" stroke-width="0.01"/></svg>)~",
       {0, 0, 10, 10},
       {{true, "M0,0 L1,0", kRed, 0.1f}}},
      {"stroke width scales with the mean axis scale",
       R"~(<svg viewBox="0 0 10 10"><line x2="1" stroke="#f00" stroke-width="3" transform="scale(2)"/></svg>)~",
       {0, 0, 100, 50},
       {{true, "M0,0 L20,0", kRed, 45}}},
      {"stroke width is inherited and 50% is half a unit",
       R"~(<svg><g stroke-width="4"><line x2="1" stroke="#f00"/><line stroke="#f00" stroke-width="50%"/></g></svg>)~",
       {0, 0, 10, 10},
       {{true, "M0,0 L1,0", kRed, 4}, {true, "M0,0 L0,0", kRed, 0.5f}}},
  };
  for (RenderCase const& c : cases) check(c);
}

TEST(SvgRender, Transforms) {
  // Transforms in a list apply from right to left to a point: x = 1 is doubled to 2, then moved to
  // 12. Turning (0, 0) and (10, 0) by 90 degrees about (5, 5) gives (10, 0) and (10, 10). In the
  // last case the corner (1, 1) goes to (3, 3), then (4, 5), then (8, 10) through the view box
  // factor 2. A skewX changes nothing, so the rect stays where its group puts it.
  RenderCase const cases[] = {
      {"translate then scale",
       R"~(<svg><rect width="1" height="1" transform="translate(10) scale(2)"/></svg>)~",
       {0, 0, 100, 100},
       {{false, "M10,0 L12,0 L12,2 L10,2 Z", kBlack}}},
      {"rotation about a point",
       R"~(<svg><line x2="10" stroke="#000" transform="rotate(90 5 5)"/></svg>)~",
       {0, 0, 100, 100},
       {{true, "M10,0 L10,10", kBlack, 1}}},
      {"skewX alone leaves the parent transform",
       R"~(<svg><g transform="translate(5 5)"><rect width="1" height="1" transform="skewX(30)"/></g></svg>)~",
       {0, 0, 100, 100},
       {{false, "M5,5 L6,5 L6,6 L5,6 Z", kBlack}}},
      {"group transforms compose, the view box outermost",
       R"~(<svg viewBox="0 0 50 50"><g transform="translate(1 2)"><rect width="1" height="1")~"
       R"~( transform="scale(3)"/></g></svg>)~",
       {0, 0, 100, 100},
       {{false, "M2,4 L8,4 L8,10 L2,10 Z", kBlack}}},
  };
  for (RenderCase const& c : cases) check(c);
}

TEST(SvgRender, OpacitiesMultiplyDownTheTree) {
  // The two attributes combine differently. opacity multiplies with that of the ancestors, while
  // fill-opacity is inherited and replaced: the second circle takes the group's 0.5, but the third
  // sets 1 and is left with only the group's opacity of 0.5. The result is folded into each
  // shape's own alpha.
  SvgScene scene(R"~(<svg><g opacity="0.5" fill-opacity="0.5"><circle r="1" opacity="0.5"/><circle r="1"/>)~"
                 R"~(<circle r="1" fill-opacity="1" opacity="200%"/></g></svg>)~");
  auto const& calls = scene.paint({0, 0, 10, 10});
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].paint.stop_colors[0].a, 32);   // 255 x 0.5 x 0.5 x 0.5 = 31.9
  EXPECT_EQ(calls[1].paint.stop_colors[0].a, 64);   // 255 x 0.25 = 63.75
  EXPECT_EQ(calls[2].paint.stop_colors[0].a, 128);  // opacity clamped to 1: 127.5 rounds up
}

TEST(SvgRender, CapsAndJoins) {
  // The stroke on the outer svg has no effect, so the g repeats it to make the lines visible.
  // Lines are never filled, so each of the five gives exactly one call and the indexes below
  // follow document order.
  SvgScene scene(R"~(<svg stroke="#000"><g stroke-linecap="round" stroke-linejoin="BEVEL" stroke="#000">)~"
                 R"~(<line x2="1"/><line x2="1" stroke-linecap="ROUND"/><line x2="1" stroke-linecap="squares"/>)~"
                 R"~(<line x2="1" stroke-linecap="square" stroke-linejoin="round"/><line x2="1" stroke-linejoin="x"/>)~"
                 R"~(</g></svg>)~");
  auto const& calls = scene.paint({0, 0, 10, 10});
  ASSERT_EQ(calls.size(), 5u);
  EXPECT_EQ(calls[0].cap, LineCap::Round);
  EXPECT_EQ(calls[0].join, LineJoin::Bevel);
  EXPECT_EQ(calls[1].cap, LineCap::Round);
  EXPECT_EQ(calls[2].cap, LineCap::Butt);  // any other word, even under a round parent
  EXPECT_EQ(calls[3].cap, LineCap::Square);
  EXPECT_EQ(calls[3].join, LineJoin::Round);
  // An unknown join also falls back to the default instead of taking the parent's bevel.
  EXPECT_EQ(calls[4].join, LineJoin::Miter);
}

// ---- Nesting --------------------------------------------------------------------------------

// A chain of `depth` nested g elements under the block's svg, with a unit rect at the bottom
// and one rect at each of the given depths.
void nest_groups(dom::Document& doc, dom::Element& svg, int depth, std::vector<int> const& rects_at) {
  dom::Element* parent = &svg;
  for (int level = 1; level <= depth; ++level) {
    dom::Element* g = doc.create_element("g", dom::Namespace::Svg);
    parent->append_child(g);
    for (int at : rects_at) {
      // With the svg at depth 0, a rect at depth `at` is a child of the g at level at - 1. Only
      // values from 2 to depth + 1 therefore produce a rect.
      if (at != level + 1) continue;
      dom::Element* r = doc.create_element("rect", dom::Namespace::Svg);
      // The x position equals the depth, so an outline tells which rect was painted.
      r->set_attribute("x", std::to_string(at));
      r->set_attribute("width", "1");
      r->set_attribute("height", "1");
      g->append_child(r);
    }
    // Going down one pointer at a time keeps the construction itself free of recursion. The rects
    // were added before the next g, so shallower ones are painted first.
    parent = g;
  }
}

TEST(SvgRender, DeepNestingIsWalkedWithoutRecursionAndCapped) {
  SvgScene scene("<svg></svg>");
  // Of the four rects only those at depth 2 and at the cap itself are painted. The ones just past
  // the cap and near the bottom must be missing. A walk that recursed through 100000 levels could
  // exhaust the stack.
  nest_groups(scene.doc.document(), scene.doc.get("svg"), 100000, {2, kMaxSvgNesting, kMaxSvgNesting + 1, 99999});
  auto const& calls = scene.paint({0, 0, 10, 10});
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].outline(), "M2,0 L3,0 L3,1 L2,1 Z");
  EXPECT_EQ(calls[1].outline(), "M256,0 L257,0 L257,1 L256,1 Z");
}

}  // namespace
}  // namespace quorvex::detail

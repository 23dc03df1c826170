// Block geometry: scroll offsets, z-index and transforms, hit testing, visual rectangles, dirty
// marking, scrollbars and scrolling, clipping. Layout is not run: the tests place blocks by hand.
#include <gtest/gtest.h>

#include "doc_helpers.hpp"
#include "framework/document/frame/geometry.hpp"
#include "framework/document/frame/hit_test.hpp"
#include "framework/document/frame/scrollbars.hpp"

namespace {

using namespace quorvex::detail;
using namespace quorvex::detail::test;
using quorvex::Block;
using quorvex::Document;
using quorvex::Mat2x3;
using quorvex::Point;
using quorvex::Rect;
using quorvex::ScrollbarGeometry;

// Lets the tests name blocks by id and give them rectangles by hand. Indices are looked up again
// on each call, so a test may load another page halfway through.
class Geometry : public ::testing::Test {
 protected:
  void load(std::string const& html) { doc.set_html(html); }
  Block& block(std::string_view id) { return doc.impl().model.blocks[size_t(index(id))]; }
  // A missing id is reported without stopping the test. block() casts the result to size_t
  // unchecked, so it must be called with ids that have a block.
  int32_t index(std::string_view id) {
    int32_t i = block_of(doc, id);
    EXPECT_GE(i, 0) << id;
    return i;
  }
  void place(std::string_view id, Rect r) { place_block(doc, id, r); }
  int32_t hit(int32_t x, int32_t y) { return hit_test_blocks(doc.impl(), x, y); }
  // Turns a hit into the id of the block, or "none" for a negative index, so that expectations
  // read as ids.
  std::string hit_id(int32_t x, int32_t y) {
    int32_t i = hit(x, y);
    return i < 0 ? "none" : std::string(block_id(doc.impl(), doc.impl().model.blocks[size_t(i)]));
  }
  Document doc;
};

// ---- placement ----

TEST_F(Geometry, ScrollOffsetsAddUpToTheFirstFixedAncestor) {
  load(
      "<div id=outer style='overflow:auto'><div id=hidden style='overflow:hidden'>"
      "<div id=inner style='overflow:scroll'><div id=fixed style='position:fixed;overflow:auto'>"
      "<p id=leaf>x</p></div><p id=plain>y</p></div></div></div>");
  block("outer").scroll_y = 100;
  block("hidden").scroll_y = 1000;  // overflow hidden: its offset does not scroll its content
  block("inner").scroll_y = 10;
  block("fixed").scroll_y = 3;
  auto const& d = doc.impl();
  // 100 from outer plus 10 from inner; the 1000 of the hidden box is left out.
  EXPECT_EQ(scroll_offset_y_for(d.model.blocks, d.styles.style_store, index("plain")), 110);
  // A block's own offset moves its content and not itself, so the 3 counts for leaf but not for
  // fixed. The walk stops at fixed, which keeps the outer offsets away from both.
  EXPECT_EQ(scroll_offset_y_for(d.model.blocks, d.styles.style_store, index("fixed")), 0);
  EXPECT_EQ(scroll_offset_y_for(d.model.blocks, d.styles.style_store, index("leaf")), 3);
  EXPECT_EQ(scroll_offset_y_for(d.model.blocks, d.styles.style_store, -1), 0);
}

TEST_F(Geometry, TransformsIncludeAncestorScrollAndLiveDragOffsets) {
  load("<div id=s style='overflow:auto'><div id=t style='transform:scale(2)'>x</div></div>");
  place("s", {0, 0, 100, 100});
  place("t", {0, 40, 20, 20});
  block("s").scroll_y = 30;
  // Scaled about the centre of its scrolled box (0, 10, 20, 20): (10, 20) stays put.
  Mat2x3 m = effective_transform_for(doc.impl(), index("t"));
  // The matrix maps (x, y) to (a x + c y + e, b x + d y + f). Checking that the centre maps to
  // itself proves that the pivot was taken after scrolling: y is 40 - 30 + 10 = 20.
  EXPECT_FLOAT_EQ(m.a * 10 + m.c * 20 + m.e, 10);
  EXPECT_FLOAT_EQ(m.b * 10 + m.d * 20 + m.f, 20);
  // The drag is set on the parent s, yet t must move with it. The offset is current minus start:
  // 12 - 5 = 7 and 1 - 5 = -4.
  auto& drag = doc.impl().dock.float_drag;
  drag.element = element_by_id(doc, "s");
  drag.block = index("s");
  drag.start_x = 5, drag.start_y = 5, drag.current_x = 12, drag.current_y = 1;
  Mat2x3 moved = effective_transform_for(doc.impl(), index("t"));
  EXPECT_FLOAT_EQ(moved.e - m.e, 7);
  EXPECT_FLOAT_EQ(moved.f - m.f, -4);
  drag.block = index("t");  // no longer the block of the dragged element: no offset
  EXPECT_EQ(effective_transform_for(doc.impl(), index("t")), m);
  EXPECT_EQ(effective_transform_for(doc.impl(), -1), Mat2x3{});
}

// The walk over many blocks places every block exactly as the per-block queries do, whether it
// starts at the first block or in the middle of the list.
TEST_F(Geometry, ThePlacementWalkAgreesWithThePerBlockQueries) {
  load(
      "<div id=a style='overflow:auto;z-index:2;position:relative;transform:rotate(10deg)'>"
      "<div id=b style='overflow:scroll;transform:translate(3px,4px) scale(1.5)'><p>one</p>"
      "<div id=f style='position:fixed;z-index:7;transform:rotate(-20deg)'><p>two</p></div><p>three</p></div>"
      "<p id=c style='transform:scale(0.5)'>four</p><p style='position:relative;z-index:-1'>in</p></div>"
      "<div id=d style='z-index:-2;position:relative'>five<p>six</p><p "
      "style='z-index:3;position:relative'>7</p></div>");
  auto& d = doc.impl();
  // Each block gets its own position, width and scroll offset, so a value picked up from the wrong
  // block shows as a difference. rect and rect_f are kept equal.
  for (size_t i = 0; i < d.model.blocks.size(); ++i) {
    Block& b = d.model.blocks[i];
    b.rect = {int32_t(i) * 7, int32_t(i) * 11, 50 + int32_t(i), 30};
    b.rect_f = {float(b.rect.x), float(b.rect.y), float(b.rect.w), float(b.rect.h)};
    b.scroll_y = int32_t(i) * 3;
  }
  // The ghost state is live on c while both sides are computed, so the walk has to treat it as the
  // per-block query does.
  d.dock.tab_drag_ghost = {element_by_id(doc, "c"), index("c"), 1, 2, 9, 9, "p"};
  // The second start lies inside b, so the walk has never been asked for a or b and must still
  // account for their scrolling and transforms.
  for (int32_t first : {0, index("b") + 1}) {
    PlacementWalk walk(d);
    for (int32_t i = first; i < int32_t(d.model.blocks.size()); ++i) {
      BlockPlacement const& p = walk.place(i);
      EXPECT_EQ(p.scroll_y, scroll_offset_y_for(d.model.blocks, d.styles.style_store, i)) << i;
      EXPECT_EQ(p.transform, effective_transform_for(d, i)) << i;
    }
  }
}

// ---- hit testing ----

TEST_F(Geometry, HitsAreHalfOpenAtTheEdges) {
  load("<div id=a>x</div>");
  // The box covers x from 10 to 39 and y from 20 to 59. The probes take the first and last pixel
  // inside, then one just past the right, bottom and left edges.
  place("a", {10, 20, 30, 40});
  EXPECT_EQ(hit_id(10, 20), "a");
  EXPECT_EQ(hit_id(39, 59), "a");
  EXPECT_EQ(hit_id(40, 30), "none");
  EXPECT_EQ(hit_id(20, 60), "none");
  EXPECT_EQ(hit_id(9, 30), "none");
}

TEST_F(Geometry, TheHighestEffectiveZIndexWinsThenTheLaterBlock) {
  load(
      "<div id=p style='position:relative;z-index:5'><div id=c>x</div></div>"
      "<div id=s style='position:relative;z-index:3'>y</div><div id=t style='position:relative;z-index:3'>z</div>");
  place("p", {0, 0, 100, 100});
  place("c", {0, 0, 50, 50});
  place("s", {0, 0, 100, 100});
  place("t", {60, 60, 100, 100});
  EXPECT_EQ(hit_id(10, 10), "c");  // z 5 through its parent beats the later z 3
  // All but c cover this point. p wins with z 5, although s and t come later in the list.
  EXPECT_EQ(hit_id(70, 70), "p");
  EXPECT_EQ(hit_id(150, 150), "t");
  // With p and c moved away, s and t tie at z 3 over the probed point.
  block("t").rect = {0, 0, 100, 100};
  block("p").rect = {200, 200, 1, 1};
  block("c").rect = {200, 200, 1, 1};
  EXPECT_EQ(hit_id(10, 10), "t");  // equal z: the later block
}

// A negative z-index under auto ancestors lies under everything at level 0: a later in-flow box
// over it takes the hit where both are, as it paints over it.
TEST_F(Geometry, ANegativeZIndexIsHitOnlyWhereNothingAtLevelZeroCoversIt) {
  load(
      "<div id=w><div id=under style='position:absolute;z-index:-1'>x</div></div>"
      "<div id=later>y</div>");
  // under sticks out of w by 50 px to the right and below, so (60, 60) lies in both and (120, 120)
  // in under alone. later is kept clear of both probes.
  place("w", {0, 0, 100, 100});
  place("under", {50, 50, 100, 100});
  place("later", {0, 300, 10, 10});
  EXPECT_EQ(hit_id(60, 60), "w");
  EXPECT_EQ(hit_id(120, 120), "under");
}

TEST_F(Geometry, PointerEventsNoneAsWrittenAndResizeGripsAreNeverHit) {
  load(
      "<div id=under>u</div><div id=a style='pointer-events:none'>a</div>"
      "<div id=b style='color:red;pointer-events: none'>b</div><div id=c style='pointer-events : none'>c</div>"
      "<div id=z class='plx-panel__resize-zones'>z</div><div id=r class='x plx-panel__resize'>r</div>");
  place("under", {0, 0, 500, 500});
  for (char const* id : {"a", "b", "c", "z", "r"}) place(id, {0, 0, 100, 100});
  // The space before the colon in c's style keeps it from being read as pointer-events:none, so c
  // takes the hit. z and r come later in the list but are passed over because of their classes.
  EXPECT_EQ(hit_id(5, 5), "c");
  // An empty rectangle takes c out of the test. The other boxes at this point are all passed over,
  // and the hit falls through to under.
  block("c").rect = {};
  EXPECT_EQ(hit_id(5, 5), "under");
}

TEST_F(Geometry, TransformsMoveAndCollapseTheHitArea) {
  load(
      "<div id=base>b</div><div id=t style='transform:translateX(100px)'>t</div>"
      "<div id=r style='transform:rotate(90deg)'>r</div><div id=flat style='transform:scaleY(0)'>f</div>");
  place("base", {0, 0, 1000, 1000});
  place("t", {0, 0, 50, 50});
  place("r", {300, 300, 100, 20});  // turned about its centre (350, 310): 20 wide, 100 high
  place("flat", {600, 600, 50, 50});
  // t shows at x 100 to 150, so 120 hits it, while its untransformed place at x 10 belongs to
  // base.
  EXPECT_EQ(hit_id(120, 10), "t");
  EXPECT_EQ(hit_id(10, 10), "base");
  // The turned box covers x 340 to 360 and y 260 to 360. (345, 270) lies inside that area but
  // outside the rectangle as placed; (310, 305) is the reverse.
  EXPECT_EQ(hit_id(345, 270), "r");
  EXPECT_EQ(hit_id(310, 305), "base");
  // scaleY(0) has no inverse, so no point on screen can be mapped back into the box.
  EXPECT_EQ(hit_id(625, 625), "base");  // a collapsed block cannot be hit
}

TEST_F(Geometry, ScrolledBlocksAreHitWhereTheyShow) {
  load("<div id=s style='overflow:auto'><div id=in>x</div></div>");
  place("s", {0, 0, 100, 100});
  place("in", {0, 150, 100, 50});
  block("s").scroll_y = 120;
  // The child shows at y 150 - 120 = 30 up to 80. The probe at 40 hits it, and the one at 90
  // reaches the scroller.
  EXPECT_EQ(hit_id(10, 40), "in");
  EXPECT_EQ(hit_id(10, 90), "s");
}

TEST_F(Geometry, DockTargetsPassOverTheWorkspaceOverlays) {
  load(
      "<div id=pane>p</div><div id=__dropind>i</div><div id=__dockghost>g</div><div id=d class=plx-drop>d</div>"
      "<div id=tg class=plx-dockpane__tab-ghost>t</div><div id=rz class=plx-panel__resize-zone>z</div>");
  // All six boxes share one place, so the plain query returns the last one. The dock query has to
  // pass over five of them, by id or by class, to reach pane.
  for (char const* id : {"pane", "__dropind", "__dockghost", "d", "tg", "rz"}) place(id, {0, 0, 50, 50});
  EXPECT_EQ(hit_id(5, 5), "rz");
  int32_t i = hit_test_blocks_for_dock_target(doc.impl(), 5, 5);
  EXPECT_EQ(block_id(doc.impl(), doc.impl().model.blocks[size_t(i)]), "pane");
  // A document without blocks answers -1.
  Document empty;
  EXPECT_EQ(hit_test_blocks(empty.impl(), 0, 0), -1);
}

// ---- visual rectangles ----

TEST_F(Geometry, UnionsSkipEmptyRectanglesOnEitherSide) {
  // One zero side is enough to make a rectangle empty, even with a height of 9. Its corner (3, 3)
  // must not pull the union towards it.
  Rect a{10, 10, 5, 5}, empty{3, 3, 0, 9};
  EXPECT_EQ(union_visual_rects(a, empty), a);
  EXPECT_EQ(union_visual_rects(empty, a), a);
  // Left and right edges are 0 and 15, top and bottom 10 and 22, which gives a size of 15 by 12.
  EXPECT_EQ(union_visual_rects(a, Rect{0, 12, 2, 10}), (Rect{0, 10, 15, 12}));
}

// Boxes about a billion pixels out: far edges past the 32-bit range are worked out exactly and
// widths that do not fit saturate, never wrap to a small or negative size.
TEST_F(Geometry, UnionsOfFarRectanglesSaturateInsteadOfWrapping) {
  // In the first case the width would be 4000000010, so it saturates at kMax while the left edge
  // stays. In the second, 2147483600 still fits and is exact. In the last, the right edge is
  // 2147484100, past kMax, yet the width of 1100 is exact, so the edges have to be worked out in a
  // wider type.
  constexpr int32_t kMin = INT32_MIN, kMax = INT32_MAX;
  struct Case {
    Rect a, b, want;
  } const cases[] = {
      {{-2000000000, 0, 10, 10}, {2000000000, 0, 10, 10}, {-2000000000, 0, kMax, 10}},
      {{2147483000, 0, 600, 10}, {0, 0, 1, 1}, {0, 0, 2147483600, 10}},
      {{kMin, kMin, kMax, kMax}, {kMax - 1, kMax - 1, 1, 1}, {kMin, kMin, kMax, kMax}},
      {{2147483000, 0, 600, 10}, {2147483500, 5, 600, 10}, {2147483000, 0, 1100, 15}},  // edges past the range
  };
  for (Case const& c : cases) {
    EXPECT_EQ(union_visual_rects(c.a, c.b), c.want) << c.a.x << " " << c.b.x;
    // The union must not depend on the order of its arguments, so each case also runs swapped.
    EXPECT_EQ(union_visual_rects(c.b, c.a), c.want) << c.b.x << " " << c.a.x;
  }
  load("<div id=near>a</div><div id=far style='box-shadow:20px 0 30px 10px black'>b</div><div id=edge>c</div>");
  place("near", {-1000000000, -1000000000, 10, 10});
  place("far", {1000000000, 1000000000, 1000000000, 10});
  place("edge", {2147483000, 0, 1000, 10});
  auto const& d = doc.impl();
  // The shadow grows the far box by 40 px a side, 20 px to the right: it ends at 2e9 + 60.
  EXPECT_EQ(block_visual_rect(d, index("far")), (Rect{999999980, 999999960, 1000000080, 90}));
  // The height runs from -1000000000 to the shadow's bottom at 1000000050 and fits. The width runs
  // to the right edge of the edge box at 2147484000, so it saturates.
  EXPECT_EQ(document_visual_rect(d), (Rect{-1000000000, -1000000000, kMax, 2000000050}));
  // A box whose right edge lies past the range is hit up to the range's end.
  EXPECT_EQ(hit_test_blocks(d, kMax, 5), index("edge"));
  // One pixel left of the edge box, which starts at 2147483000.
  EXPECT_EQ(hit_test_blocks(d, 2147482999, 5), -1);
}

TEST_F(Geometry, VisualRectanglesCoverOuterShadowsAndTransforms) {
  load(
      "<div id=one style='box-shadow:2px 3px 4px 1px black'>a</div>"
      "<div id=two style='box-shadow:inset 0 0 9px red, 0 0 0 0 red, -4px 0 0 transparent, 0 -2px 0 2px blue'>b</div>"
      "<div id=rot style='transform:rotate(45deg)'>c</div>");
  place("one", {100, 100, 50, 20});
  place("two", {0, 0, 10, 10});
  place("rot", {200, 200, 10, 10});
  auto const& d = doc.impl();
  EXPECT_EQ(block_visual_rect(d, index("one")), (Rect{97, 98, 60, 30}));  // grown 5 a side, offset (2, 3)
  // The inset layer stays inside the box, the one without offset, blur or spread is hidden behind
  // it, and the transparent one must not widen the result to x = -4. The last layer grows the box
  // by 2 a side and lifts it by 2.
  EXPECT_EQ(block_visual_rect(d, index("two")), (Rect{-2, -4, 14, 14}));  // only the last layer shows outside
  // A square turned 45 degrees about its centre (205, 205): half-diagonal 7.07.
  EXPECT_EQ(block_border_visual_rect(d, index("rot")), (Rect{197, 197, 16, 16}));
  // The corners run from 197.93 to 212.07, so the border rectangle rounds outwards to 197 and 213.
  // The visual rectangle of the turned block adds one more pixel on each side.
  EXPECT_EQ(block_visual_rect(d, index("rot")), (Rect{196, 196, 18, 18}));
  EXPECT_EQ(block_visual_rect(d, -1), Rect{});
}

TEST_F(Geometry, SubtreeAndDocumentRectanglesUniteTheirBlocks) {
  load("<div id=a><div id=b>x</div></div><div id=c>y</div>");
  place("a", {0, 0, 10, 10});
  place("b", {20, 20, 10, 10});
  place("c", {100, 100, 5, 5});
  // The subtree holds a and its child b, but not the sibling c.
  EXPECT_EQ(subtree_visual_rect(doc.impl(), index("a")), (Rect{0, 0, 30, 30}));
  EXPECT_EQ(document_visual_rect(doc.impl()), (Rect{0, 0, 105, 105}));
  // An index past the end of the list gives an empty rectangle, as -1 does elsewhere.
  EXPECT_EQ(subtree_visual_rect(doc.impl(), 12345), Rect{});
}

// ---- dirty marking ----

TEST_F(Geometry, DirtyMarkingQueuesAreasRelayoutRootsOrAFullRepaint) {
  load("<div id=a>x</div>");
  auto& d = doc.impl();
  place("a", {0, 0, 10, 10});
  // Drops what loading may have queued, so that the checks below see only the marks made here.
  d.frame.dirty_rects.clear();
  d.frame.paint_dirty = false;
  // A rectangle of zero width is not queued.
  add_dirty_rect(d, {0, 0, 0, 5});
  EXPECT_TRUE(d.frame.dirty_rects.empty());
  // Two areas are queued: the one passed in, where the block was before, and the block's present
  // rectangle. Both are needed, or the old picture would stay on screen.
  mark_live_mutation_dirty(d, index("a"), {1, 1, 2, 2}, false);
  EXPECT_EQ(d.frame.dirty_rects, (std::vector<Rect>{{1, 1, 2, 2}, {0, 0, 10, 10}}));
  EXPECT_FALSE(d.frame.paint_dirty);
  block("a").rect = {};
  d.frame.dirty_rects.clear();
  mark_live_mutation_dirty(d, index("a"), {}, false);
  EXPECT_TRUE(d.frame.paint_dirty);  // nothing to queue: repaint everything
  d.frame.content_size = {50, 50};
  // With the last argument true the block is recorded as a relayout root and the content size ends
  // at zero. The call with -1 adds no root, so the list holds a alone.
  mark_live_mutation_dirty(d, index("a"), {0, 0, 4, 4}, true);
  mark_live_mutation_dirty(d, -1, {}, true);
  EXPECT_EQ(d.frame.relayout_roots, (std::vector<int32_t>{index("a")}));
  EXPECT_EQ(d.frame.content_size, (quorvex::Size{0, 0}));
}

// ---- scrollbars and scrolling ----

class Scrolling : public Geometry {
 protected:
  // s shows 200 px of 1000 and so scrolls by up to 800. h overflows just as far but has visible
  // overflow, which makes it the counterexample. The name and the virtual attribute on s are what
  // the test of reported scrolls relies on.
  void SetUp() override {
    load("<div id=s style='overflow:auto' data-qvx-name=list data-qvx-virtual>x</div><div id=h>y</div>");
    place("s", {0, 0, 100, 200});
    block("s").content_h = 1000;
    place("h", {0, 300, 100, 100});
    block("h").content_h = 1000;  // overflow visible: never scrolls
  }
  // Reads the geometry afresh, because the thumb depends on the current offset, rectangle and
  // content height.
  ScrollbarGeometry bar() {
    ScrollbarGeometry g;
    EXPECT_TRUE(vertical_scrollbar_geometry(doc.impl(), index("s"), g));
    return g;
  }
};

TEST_F(Scrolling, TrackAndThumbOfTheTwoExamples) {
  ScrollbarGeometry g = bar();
  // The bar is 6 px wide and kept 2 px off the edges: x is 100 - 2 - 6 = 92, and the height is 200
  // - 4 = 196.
  EXPECT_EQ(g.track, (Rect{92, 2, 6, 196}));
  EXPECT_EQ(g.thumb, (Rect{92, 2, 6, 39}));  // 0.2 x 196 = 39.2
  // The travel is what the thumb leaves free of the track, 196 - 39. The scroll range is the
  // content less the visible height, 1000 - 200.
  EXPECT_EQ(g.thumb_travel, 157);
  EXPECT_EQ(g.scroll_range, 800);
  block("s").scroll_y = 400;
  EXPECT_EQ(bar().thumb.y, 2 + 79);  // 400 x 157 / 800 = 78.5, halves away from zero
  // The second example has a page so long that the minimum thumb applies: 100 / 2000 of a 96 px
  // track is 4.8. The travel then follows from the raised thumb, 96 - 24 = 72.
  place("s", {0, 0, 100, 100});
  block("s").content_h = 2000;
  block("s").scroll_y = 0;
  g = bar();
  EXPECT_EQ(g.track.h, 96);
  EXPECT_EQ(g.thumb.h, 24);  // 4.8 rounds to 5, raised to 24
  EXPECT_EQ(g.thumb_travel, 72);
  EXPECT_EQ(g.scroll_range, 1900);
}

TEST_F(Scrolling, NoScrollbarForNarrowShortOrNonScrollingBlocks) {
  ScrollbarGeometry g;
  EXPECT_FALSE(vertical_scrollbar_geometry(doc.impl(), index("h"), g));
  // A width of 10 is refused and 11 accepted below, so the limit lies between them.
  place("s", {0, 0, 10, 200});
  EXPECT_FALSE(vertical_scrollbar_geometry(doc.impl(), index("s"), g));
  // Wide enough but only 5 px high, which leaves no useful track.
  place("s", {0, 0, 11, 5});
  EXPECT_FALSE(vertical_scrollbar_geometry(doc.impl(), index("s"), g));
  place("s", {0, 0, 11, 20});
  EXPECT_TRUE(vertical_scrollbar_geometry(doc.impl(), index("s"), g));
  EXPECT_EQ(g.thumb.h, 16);  // the track is shorter than the minimum thumb
  // The thumb fills the track, so the travel is 0, a value that code dividing by the travel has to
  // allow for.
  EXPECT_EQ(g.thumb_travel, 0);
}

TEST_F(Scrolling, TheScrollbarUnderAPoint) {
  int32_t found = -7;
  ScrollbarGeometry g;
  // The track covers x 92 to 97, so 91 and 98 are the nearest misses on either side. A failed
  // lookup leaves the index at the -7 set above.
  EXPECT_FALSE(find_vertical_scrollbar_at(doc.impl(), {91, 10}, found, g));
  EXPECT_FALSE(find_vertical_scrollbar_at(doc.impl(), {98, 10}, found, g));
  EXPECT_EQ(found, -7);
  // The last pixel of the track in both directions, since it ends before x 98 and y 198.
  ASSERT_TRUE(find_vertical_scrollbar_at(doc.impl(), {97, 197}, found, g));
  EXPECT_EQ(found, index("s"));
  EXPECT_EQ(g.track.h, 196);
}

TEST_F(Scrolling, OffsetsAreClampedQueuedAndReportedForVirtualLists) {
  auto& d = doc.impl();
  d.frame.dirty_rects.clear();
  // The clamped value equals the current offset, so nothing changes and the result is false.
  EXPECT_FALSE(set_block_scroll_y(d, index("s"), -5));  // already at 0
  EXPECT_TRUE(set_block_scroll_y(d, index("s"), 5000));
  EXPECT_EQ(block("s").scroll_y, 800);
  EXPECT_EQ(d.frame.dirty_rects.size(), 2u);
  EXPECT_TRUE(set_block_scroll_y(d, index("s"), -5));
  EXPECT_EQ(block("s").scroll_y, 0);
  size_t queued = d.frame.dirty_rects.size();
  EXPECT_FALSE(set_block_scroll_y(d, index("s"), 0));
  EXPECT_EQ(d.frame.dirty_rects.size(), queued);
  // Only the two calls that moved the offset are reported, in order, each with the clamped value
  // as text: 5000 became 800.
  auto scrolls = doc.take_widget_scrolls();
  ASSERT_EQ(scrolls.size(), 2u);
  EXPECT_EQ(scrolls[0].name, "list");
  EXPECT_EQ(scrolls[0].value, "800");
  EXPECT_EQ(scrolls[1].value, "0");
  // A block that does not scroll and an index of -1 are both refused.
  EXPECT_FALSE(set_block_scroll_y(d, index("h"), 10));
  EXPECT_FALSE(set_block_scroll_y(d, -1, 10));
}

TEST_F(Scrolling, TheThumbFollowsThePointer) {
  auto& d = doc.impl();
  // The argument is the wanted top of the thumb in document coordinates. The track starts at 2, so
  // this is 100 px into a travel of 157.
  EXPECT_TRUE(scrollbar_scroll_from_thumb_y(d, index("s"), 2 + 100));  // 800 x 100 / 157 = 509.55
  EXPECT_EQ(block("s").scroll_y, 510);
  // Positions beyond either end of the track clamp to the ends of the scroll range.
  EXPECT_TRUE(scrollbar_scroll_from_thumb_y(d, index("s"), 9999));
  EXPECT_EQ(block("s").scroll_y, 800);
  EXPECT_TRUE(scrollbar_scroll_from_thumb_y(d, index("s"), -50));
  EXPECT_EQ(block("s").scroll_y, 0);
  EXPECT_FALSE(scrollbar_scroll_from_thumb_y(d, index("h"), 10));
}

TEST_F(Scrolling, TheNearestScrollableBlock) {
  // Replaces the page from SetUp, so s is now a different block and has to be placed again.
  load("<div id=s style='overflow:scroll'><p id=p>x</p></div>");
  place("s", {0, 0, 50, 50});
  block("s").content_h = 60;
  EXPECT_EQ(find_scrollable_y_ancestor(doc.impl(), index("p")), index("s"));
  // Content exactly as high as the box leaves nothing to scroll, so the search finds no block.
  block("s").content_h = 50;
  EXPECT_EQ(find_scrollable_y_ancestor(doc.impl(), index("p")), -1);
  EXPECT_FALSE(block_is_scrollable_y(doc.impl(), -1));
}

// ---- clipping ----

TEST_F(Geometry, ClipRectanglesIntersectTheClippingAncestors) {
  load(
      "<div id=outer style='overflow:hidden;border-top:2px solid;border-left:2px solid'>"
      "<div id=scroller style='overflow:auto'><div id=mid><p id=leaf>x</p></div></div></div>");
  // scroller reaches past outer on the right and below, so both boxes contribute edges to the
  // result: x from 10 to 100 and y from 50 to 100.
  place("outer", {0, 0, 100, 100});
  place("scroller", {10, 50, 200, 200});
  block("outer").scroll_y = 0;
  auto const& d = doc.impl();
  EXPECT_EQ(nearest_clip_ancestor_for_block(d, index("leaf")), index("scroller"));
  EXPECT_EQ(nearest_clip_ancestor_for_block(d, index("outer")), -1);
  Rect r{-1, -1, -1, -1};
  ASSERT_TRUE(clip_rect_for_block(d, index("leaf"), r));
  // outer without its top and left borders: (2, 2, 98, 98); scroller (10, 50, 200, 200).
  EXPECT_EQ(r, (Rect{10, 50, 90, 50}));
  Rect untouched{1, 2, 3, 4};
  // A box does not clip itself and outer has no clipping ancestor. The result is false and the
  // rectangle passed in is left as it was.
  EXPECT_FALSE(clip_rect_for_block(d, index("outer"), untouched));
  EXPECT_EQ(untouched, (Rect{1, 2, 3, 4}));
  EXPECT_TRUE(block_clips_overflow(d, index("scroller")));
  EXPECT_FALSE(block_clips_overflow(d, index("mid")));
  EXPECT_FALSE(block_clips_overflow(d, -1));
}

TEST_F(Geometry, AFixedBlockEscapesTheClippersOutsideIt) {
  load(
      "<div id=clip style='overflow:hidden'><div id=fixed style='position:fixed'>"
      "<div id=inner style='overflow:hidden'><p id=leaf>x</p></div><p id=free>y</p></div></div>");
  // clip and inner do not overlap. If the outer box still took part, the clip of leaf would come
  // out empty instead of being inner's rectangle.
  place("clip", {0, 0, 10, 10});
  place("inner", {50, 50, 20, 20});
  auto const& d = doc.impl();
  EXPECT_EQ(nearest_clip_ancestor_for_block(d, index("free")), -1);
  EXPECT_EQ(nearest_clip_ancestor_for_block(d, index("fixed")), -1);
  EXPECT_EQ(nearest_clip_ancestor_for_block(d, index("leaf")), index("inner"));
  Rect r;
  ASSERT_TRUE(clip_rect_for_block(d, index("leaf"), r));
  EXPECT_EQ(r, (Rect{50, 50, 20, 20}));
}

// A box clips and scrolls what it contains: an absolutely positioned block (and what it holds)
// whose containing block is outside the scroller escapes the scroller's clip, its scroll and the
// wheel, while one placed by a positioned block inside it is clipped and scrolled; a fixed block
// inside a transformed block is contained by that block.
TEST_F(Geometry, ClipsAndScrollsFollowTheContainingBlocks) {
  load(
      "<div id=anchor style='position:relative'><div id=scroller style='overflow:auto'>"
      "<div id=menu style='position:absolute'><p id=item>x</p></div>"
      "<div id=rel style='position:relative'><div id=held style='position:absolute'></div></div>"
      "<div id=turned style='transform:translate(5px,0)'><div id=pinned style='position:fixed'></div></div>"
      "<div id=free style='position:fixed'></div></div></div>");
  place("anchor", {0, 0, 300, 300});
  place("scroller", {10, 10, 100, 100});
  block("scroller").content_h = 400;
  // A non-zero offset is needed to tell a block that scrolls with the box from one that escapes
  // it.
  block("scroller").scroll_y = 30;
  auto const& d = doc.impl();
  struct Case {
    char const* id;
    int32_t container, clipper, scroll;
  };
  int32_t const scroller = index("scroller");
  // menu skips the scroller because its nearest positioned ancestor is anchor outside it, and item
  // follows menu. held and pinned have their containing blocks inside the scroller, so they are
  // clipped and moved by 30. free has no containing block at all.
  for (Case const c : {Case{"menu", index("anchor"), -1, 0}, Case{"item", index("menu"), -1, 0},
                       Case{"held", index("rel"), scroller, 30}, Case{"pinned", index("turned"), scroller, 30},
                       Case{"free", -1, -1, 0}, Case{"rel", scroller, scroller, 30}}) {
    SCOPED_TRACE(c.id);
    int32_t const i = index(c.id);
    EXPECT_EQ(containing_block_in(d.model.blocks, d.styles.style_store, i), c.container);
    EXPECT_EQ(nearest_clip_ancestor_for_block(d, i), c.clipper);
    Rect r;
    EXPECT_EQ(clip_rect_for_block(d, i, r), c.clipper >= 0);
    EXPECT_EQ(scroll_offset_y_for(d.model.blocks, d.styles.style_store, i), c.scroll);
    // The scroller is the only box here that clips and also the only one that scrolls, so both
    // searches must give the same block.
    EXPECT_EQ(find_scrollable_y_ancestor(d, i), c.clipper);
  }
}

// Each box clips in its own coordinates: the clip of a translated child is the untransformed
// box's, taken on screen; under a translated clipping box it moves with that box.
TEST_F(Geometry, ClipsAreTakenInTheClippingBoxsSpace) {
  load(
      "<div id=box style='overflow:hidden'><div id=down style='transform:translate(0,60px)'></div></div>"
      "<div id=moved style='overflow:hidden;transform:translate(10px,30px)'><div id=inner "
      "style='overflow:hidden;transform:translate(0,50px)'><p id=leaf>x</p></div></div>");
  place("box", {0, 0, 100, 100});
  place("down", {0, 0, 80, 80});
  place("moved", {200, 0, 100, 100});
  place("inner", {200, 0, 100, 100});
  auto const& d = doc.impl();
  BlockClip clip;
  ASSERT_TRUE(clip_for_block(d, index("down"), clip));
  // The clip is the rectangle of box with an identity space. The 60 px shift of the child itself
  // must not enter it.
  EXPECT_EQ(clip, (BlockClip{{0, 0, 100, 100}, {}}));
  // down shows at y 60 to 140, but box ends at 100. Both points lie on the shifted child, and only
  // the one at 90 lies within the clip, so the hit test below agrees.
  EXPECT_TRUE(point_in_block_clip(d, index("down"), {40, 90}));
  EXPECT_FALSE(point_in_block_clip(d, index("down"), {40, 110}));
  EXPECT_EQ(hit_id(40, 110), "none");
  EXPECT_EQ(hit_id(40, 90), "down");
  // The inner box's clip in its own space; the outer one, 50 px above in that space, cuts it.
  ASSERT_TRUE(clip_for_block(d, index("leaf"), clip));
  // Seen from inner, which is shifted 50 px further down, the rectangle of moved covers y -50 to
  // 50. Cutting inner's 0 to 100 with it leaves 50 px.
  EXPECT_EQ(clip.rect, (Rect{200, 0, 100, 50}));
  // The space is the full transform of the clipping box, including that of its ancestor moved, and
  // not the transform of leaf.
  EXPECT_EQ(clip.space, effective_transform_for(d, index("inner")));
}

}  // namespace

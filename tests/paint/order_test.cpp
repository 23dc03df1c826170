// Document painting's order, passes and effects, through a recording painter over a small tree.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>

#include "framework/layout/paint/paint_driver.hpp"
#include "framework/layout/paint/push_guard.hpp"
#include "quorvex/log.hpp"
#include "recording_painter.hpp"

namespace {

using namespace quorvex;
using namespace quorvex::detail;
using test::RecordingPainter;
using ::testing::ElementsAre;

// Blocks with a rectangle, a style and optional effects; the box pass paints "box N", the
// content pass "text N".
class FakeTree : public PaintTree {
 public:
  struct Node {
    int32_t parent = -1;
    ComputedStyle style;
    float opacity = 1;
    Rect rect;
    int32_t scroll = 0;
    Mat2x3 transform;
    bool clipped = false;
    Rect clip;
    Mat2x3 clip_space;
    bool thumb = false;
    Rect thumb_rect;
    bool inline_run = false;
    bool throws = false;  // the box pass throws after opening a clip of its own
  };
  std::vector<Node> nodes;
  std::vector<int32_t> refreshed;

  int32_t add(int32_t parent, Rect rect = {}) {
    Node n;
    n.parent = parent;
    n.rect = rect;
    nodes.push_back(n);
    return int32_t(nodes.size()) - 1;
  }

  int32_t size() const override { return int32_t(nodes.size()); }
  OrderInput order_input(int32_t b) const override {
    Node const& n = nodes[size_t(b)];
    return {n.parent,
            n.style.z_index,
            n.style.display == ComputedStyle::Display::ListItem,
            n.thumb,
            n.style.z_index_auto,
            n.style.position != ComputedStyle::Position::Static,
            n.style.float_side != ComputedStyle::FloatSide::None,
            !n.transform.is_identity() || n.opacity < 1};
  }
  ComputedStyle const& computed(int32_t b) const override { return nodes[size_t(b)].style; }
  bool inline_run(int32_t b) const override { return nodes[size_t(b)].inline_run; }
  void refresh_animation(int32_t b) override { refreshed.push_back(b); }
  float opacity(int32_t b) const override { return nodes[size_t(b)].opacity; }
  Rect rect(int32_t b) const override { return nodes[size_t(b)].rect; }
  int32_t scroll_offset_y(int32_t b) const override { return nodes[size_t(b)].scroll; }
  Mat2x3 transform(int32_t b) const override { return nodes[size_t(b)].transform; }
  bool clip_rect(int32_t b, Rect& clip) const override {
    clip = nodes[size_t(b)].clip;
    return nodes[size_t(b)].clipped;
  }
  Mat2x3 clip_space(int32_t b) const override { return nodes[size_t(b)].clip_space; }
  bool scrollbar_thumb(int32_t b, Rect& thumb) const override {
    thumb = nodes[size_t(b)].thumb_rect;
    return nodes[size_t(b)].thumb;
  }
  bool trace_info(int32_t, PaintTraceInfo&) const override { return false; }
  void paint_box(Painter& p, PaintContext const& item) override {
    if (nodes[size_t(item.block)].throws) {
      p.push_clip({0, 0, 1, 1});
      throw std::runtime_error("box");
    }
    p.fill_rect(item.rect, Color{uint8_t(item.block), 0, 0, 255});
  }
  void paint_content(Painter& p, PaintContext const& item) override {
    p.draw_text(0, {item.rect.x, item.rect.y}, "text " + std::to_string(item.block), Color{});
  }
};

// The painted blocks and passes, in order, as "box N" / "text N".
std::vector<std::string> passes(RecordingPainter const& p) {
  std::vector<std::string> out;
  for (auto const& op : p.ops) {
    if (op.rfind("fill_rect", 0) == 0) {
      unsigned r = 0;
      std::sscanf(op.c_str() + op.find('#') + 1, "%2x", &r);
      out.push_back("box " + std::to_string(r));
    } else if (op.rfind("draw_text", 0) == 0) {
      out.push_back(op.substr(op.find('\'') + 1, op.rfind('\'') - op.find('\'') - 1));
    } else if (op.rfind("fill_rounded_rect", 0) == 0) {
      out.push_back("thumb");
    }
  }
  return out;
}

std::vector<std::string> paint(FakeTree& tree, RecordingPainter& p) {
  PaintState state;
  paint_tree(tree, p, state);
  EXPECT_TRUE(p.balanced());
  return passes(p);
}

TEST(PaintOrder, ARunPaintsAllBoxesBeforeAnyText) {
  FakeTree t;
  int32_t const parent = t.add(-1);
  t.add(parent);
  RecordingPainter p;
  EXPECT_THAT(paint(t, p), ElementsAre("box 0", "box 1", "text 0", "text 1"));
}

TEST(PaintOrder, SiblingsKeepDocumentOrderAndRaisedSubtreesComeLast) {
  FakeTree t;
  int32_t const root = t.add(-1);
  int32_t const raised = t.add(root);
  t.nodes[size_t(raised)].style.z_index = 5;
  t.add(raised);  // 2: inherits the raised z-index
  t.add(root);    // 3: a later sibling with z-index 0
  RecordingPainter p;
  EXPECT_THAT(paint(t, p), ElementsAre("box 0", "box 3", "text 0", "text 3", "box 1", "box 2", "text 1", "text 2"));
}

TEST(PaintOrder, EqualZIndexUnderDifferentStackingRootsMakesSeparateRuns) {
  FakeTree t;
  int32_t const root = t.add(-1);
  int32_t const a = t.add(root), b = t.add(root);
  t.nodes[size_t(a)].style.z_index = 2;
  t.nodes[size_t(b)].style.z_index = 2;
  RecordingPainter p;
  EXPECT_THAT(paint(t, p), ElementsAre("box 0", "text 0", "box 1", "text 1", "box 2", "text 2"));
}

// z-index values as declared: auto, or an integer.
void set_z(FakeTree& t, int32_t block, std::optional<int32_t> z) {
  t.nodes[size_t(block)].style.z_index = z.value_or(0);
  t.nodes[size_t(block)].style.z_index_auto = !z.has_value();
}

TEST(PaintOrder, NegativeZIndexUnderAutoAncestorsPaintsFirstWithItsSubtree) {
  FakeTree t;
  int32_t const root = t.add(-1);
  int32_t const a = t.add(root);   // 1: auto, paints over the negative blocks
  int32_t const under = t.add(a);  // 2: z-index -1
  set_z(t, under, -1);
  t.add(under);                     // 3: inside the negative context
  int32_t const deeper = t.add(a);  // 4: z-index -2, later in the tree but painted first
  set_z(t, deeper, -2);
  RecordingPainter p;
  EXPECT_THAT(paint(t, p), ElementsAre("box 4", "text 4", "box 2", "box 3", "text 2", "text 3", "box 0", "box 1",
                                       "text 0", "text 1"));
}

TEST(PaintOrder, NegativeZIndexInsideAStackingContextPaintsOverItsBoxAndUnderItsContent) {
  for (int32_t context_z : {0, 3}) {
    FakeTree t;
    int32_t const root = t.add(-1);
    int32_t const ctx = t.add(root);  // 1: opens a stacking context
    set_z(t, ctx, context_z);
    int32_t const under = t.add(ctx);  // 2
    set_z(t, under, -1);
    t.add(ctx);  // 3: in flow inside the context
    RecordingPainter p;
    EXPECT_THAT(paint(t, p), ElementsAre("box 0", "text 0", "box 1", "box 2", "text 2", "box 3", "text 1", "text 3"))
        << context_z;
  }
}

// One block (1) in each way of taking part in stacking, among a later in-flow sibling (2), a
// later float (3) and their parent's content (0): in flow it paints under them all; a positioned
// block, one with a transform, an opacity or a z-index of 0 or more paints over them all, whole;
// a negative z-index paints under every in-flow box; a float over the in-flow boxes and under
// the content.
TEST(PaintOrder, EachWayOfStackingPaintsInItsLayer) {
  using P = ComputedStyle::Position;
  struct Case {
    char const* name;
    void (*make)(FakeTree::Node&);
    std::vector<std::string> order;
  };
  std::vector<std::string> const over = {"box 0", "box 2", "box 3", "text 3", "text 0", "text 2", "box 1", "text 1"};
  std::vector<Case> const cases = {
      {"in flow", [](FakeTree::Node&) {}, {"box 0", "box 1", "box 2", "box 3", "text 3", "text 0", "text 1", "text 2"}},
      {"absolute", [](FakeTree::Node& n) { n.style.position = P::Absolute; }, over},
      {"relative", [](FakeTree::Node& n) { n.style.position = P::Relative; }, over},
      {"fixed", [](FakeTree::Node& n) { n.style.position = P::Fixed; }, over},
      {"transform", [](FakeTree::Node& n) { n.transform = {1, 0, 0, 1, 4, 4}; }, over},
      {"opacity", [](FakeTree::Node& n) { n.opacity = 0.5f; }, over},
      {"z-index 0", [](FakeTree::Node& n) { n.style.z_index_auto = false; }, over},
      {"z-index 2", [](FakeTree::Node& n) { n.style.z_index_auto = false, n.style.z_index = 2; }, over},
      {"z-index -1",
       [](FakeTree::Node& n) { n.style.z_index_auto = false, n.style.z_index = -1; },
       {"box 1", "text 1", "box 0", "box 2", "box 3", "text 3", "text 0", "text 2"}},
      {"float",
       [](FakeTree::Node& n) { n.style.float_side = ComputedStyle::FloatSide::Left; },
       {"box 0", "box 2", "box 1", "text 1", "box 3", "text 3", "text 0", "text 2"}},
  };
  for (Case const& c : cases) {
    FakeTree t;
    int32_t const root = t.add(-1);
    c.make(t.nodes[size_t(t.add(root))]);
    t.add(root);
    t.nodes[size_t(t.add(root))].style.float_side = ComputedStyle::FloatSide::Right;
    RecordingPainter p;
    EXPECT_EQ(paint(t, p), c.order) << c.name;
  }
}

// A positioned block with z-index auto paints its in-flow descendants with it; its positioned
// descendants and stacking contexts take their places in the enclosing context, in document
// order among its other positioned blocks (here after the later sibling 3).
TEST(PaintOrder, PositionedDescendantsOfAPositionedBlockWithZIndexAutoStackInTheEnclosingContext) {
  using P = ComputedStyle::Position;
  FakeTree t;
  int32_t const root = t.add(-1);
  int32_t const outer = t.add(root);  // 1: relative, z-index auto
  t.nodes[size_t(outer)].style.position = P::Relative;
  int32_t const raised = t.add(outer);  // 2: z-index 1
  set_z(t, raised, 1);
  t.nodes[size_t(t.add(root))].style.position = P::Absolute;  // 3: over 1, under 2
  int32_t const under = t.add(outer);                         // 4: z-index -1, under the page's boxes
  set_z(t, under, -1);
  t.add(outer);  // 5: in flow inside 1
  RecordingPainter p;
  EXPECT_THAT(paint(t, p), ElementsAre("box 4", "text 4", "box 0", "text 0", "box 1", "box 5", "text 1", "text 5",
                                       "box 3", "text 3", "box 2", "text 2"));
}

// A scroller's thumb is painted over its content, also over the positioned rows that paint after
// that content, and before the positioned blocks that follow the scroller.
TEST(PaintOrder, AScrollbarThumbWaitsForThePositionedContentOfItsScroller) {
  using P = ComputedStyle::Position;
  FakeTree t;
  int32_t const root = t.add(-1);
  int32_t const scroller = t.add(root, {0, 0, 100, 100});  // 1
  t.nodes[size_t(scroller)].thumb = true;
  t.nodes[size_t(t.add(scroller))].style.position = P::Relative;  // 2: a row
  t.nodes[size_t(t.add(root))].style.position = P::Absolute;      // 3: after the scroller
  RecordingPainter p;
  EXPECT_THAT(paint(t, p),
              ElementsAre("box 0", "box 1", "text 0", "text 1", "box 2", "text 2", "thumb", "box 3", "text 3"));
}

TEST(PaintOrder, ScrollbarThumbsComeLastInTheirRun) {
  FakeTree t;
  int32_t const scroller = t.add(-1, {0, 0, 100, 100});
  t.nodes[size_t(scroller)].thumb = true;
  t.nodes[size_t(scroller)].thumb_rect = {94, 0, 6, 40};
  t.add(scroller);
  RecordingPainter p;
  EXPECT_THAT(paint(t, p), ElementsAre("box 0", "box 1", "text 0", "text 1", "thumb"));
  EXPECT_EQ(p.ops.back(), "fill_rounded_rect 94,0 6x40 r3 #9ca0b0c0");
}

TEST(PaintVisibility, HiddenBlockPaintsNothingButItsVisibleChildrenDo) {
  FakeTree t;
  int32_t const hidden = t.add(-1);
  t.nodes[size_t(hidden)].style.visibility = ComputedStyle::Visibility::Hidden;
  t.add(hidden);
  RecordingPainter p;
  EXPECT_THAT(paint(t, p), ElementsAre("box 1", "text 1"));
}

TEST(PaintVisibility, DisplayNoneHidesTheWholeSubtreeAndItsAnimationsStayUnsampled) {
  FakeTree t;
  int32_t const none = t.add(-1);
  t.nodes[size_t(none)].style.display = ComputedStyle::Display::None;
  int32_t const child = t.add(none);
  t.nodes[size_t(child)].style.display = ComputedStyle::Display::Flex;
  int32_t const run = t.add(-1);
  t.nodes[size_t(run)].inline_run = true;
  t.add(run);
  RecordingPainter p;
  EXPECT_THAT(paint(t, p), ElementsAre("box 3", "text 3"));
  EXPECT_THAT(t.refreshed, ElementsAre(3));
}

TEST(PaintEffects, OpacityMultipliesDownTheTreeAndNearlyOpaquePushesNothing) {
  FakeTree t;
  int32_t const parent = t.add(-1);
  t.nodes[size_t(parent)].opacity = 0.5f;
  int32_t const child = t.add(parent);
  t.nodes[size_t(child)].opacity = 0.5f;
  int32_t const solid = t.add(-1);
  t.nodes[size_t(solid)].opacity = 0.999995f;
  RecordingPainter p;
  paint(t, p);
  // The child paints in its parent's stacking context, after the parent's box and text.
  EXPECT_THAT(p.with("push_alpha"),
              ElementsAre("push_alpha 0.5", "push_alpha 0.5", "push_alpha 0.25", "push_alpha 0.25"));
}

// The clip comes first, taken on screen: the block's transform moves the block, not its clip.
TEST(PaintEffects, ScrollMovesTheBoxAndEffectsNestClipTransformAlpha) {
  FakeTree t;
  int32_t const b = t.add(-1, {10, 50, 20, 20});
  FakeTree::Node& n = t.nodes[size_t(b)];
  n.scroll = 30;
  n.transform = {1, 0, 0, 1, 5, 0};
  n.clipped = true;
  n.clip = {0, 0, 100, 100};
  n.opacity = 0.5f;
  RecordingPainter p;
  paint(t, p);
  ASSERT_GE(p.ops.size(), 5u);
  EXPECT_THAT(std::vector<std::string>(p.ops.begin(), p.ops.begin() + 4),
              ElementsAre("push_clip 0,0 100x100", "push_transform 1 0 0 1 5 0", "push_alpha 0.5",
                          "fill_rect 10,20 20x20 #000000ff"));
}

// A clip taken under the transform of the box that clips is pushed under that transform, then
// the rest of the block's own follows; a block under the clipping box's transform alone adds none.
TEST(PaintEffects, TheClipIsPushedUnderTheTransformOfTheBoxThatClips) {
  FakeTree t;
  int32_t const moved = t.add(-1, {0, 0, 20, 20});
  FakeTree::Node& n = t.nodes[size_t(moved)];
  n.transform = {1, 0, 0, 1, 5, 10};
  n.clipped = true;
  n.clip = {0, 0, 100, 100};
  n.clip_space = {1, 0, 0, 1, 0, 10};
  int32_t const along = t.add(-1, {0, 0, 20, 20});
  t.nodes[size_t(along)].transform = t.nodes[size_t(along)].clip_space = {1, 0, 0, 1, 0, 10};
  t.nodes[size_t(along)].clipped = true;
  t.nodes[size_t(along)].clip = {0, 0, 50, 50};
  RecordingPainter p;
  paint(t, p);
  ASSERT_GE(p.ops.size(), 7u);
  EXPECT_THAT(std::vector<std::string>(p.ops.begin(), p.ops.begin() + 7),
              ElementsAre("push_transform 1 0 0 1 0 10", "push_clip 0,0 100x100", "push_transform 1 0 0 1 5 0",
                          "fill_rect 0,0 20x20 #000000ff", "pop_transform", "pop_clip", "pop_transform"));
  auto const it = std::find(p.ops.begin(), p.ops.end(), "fill_rect 0,0 20x20 #010000ff");
  ASSERT_TRUE(it - p.ops.begin() >= 2 && p.ops.end() - it >= 3);
  EXPECT_THAT(std::vector<std::string>(it - 2, it + 3),
              ElementsAre("push_transform 1 0 0 1 0 10", "push_clip 0,0 50x50", "fill_rect 0,0 20x20 #010000ff",
                          "pop_clip", "pop_transform"));
}

TEST(PaintEffects, ThumbOfATransformedBlockIsDrawnInItsOwnUndoingTransform) {
  FakeTree t;
  int32_t const outer = t.add(-1, {0, 0, 200, 200});
  t.nodes[size_t(outer)].opacity = 0.5f;
  int32_t const b = t.add(outer, {10, 10, 100, 100});
  FakeTree::Node& n = t.nodes[size_t(b)];
  n.transform = {2, 0, 0, 2, 20, 0};
  n.clipped = true;
  n.clip = {0, 0, 150, 150};
  n.thumb = true;
  n.thumb_rect = {104, 10, 6, 30};
  RecordingPainter p;
  paint(t, p);
  auto const it = std::find(p.ops.begin(), p.ops.end(), "fill_rounded_rect 104,10 6x30 r3 #9ca0b0c0");
  ASSERT_NE(it, p.ops.end());
  EXPECT_THAT(std::vector<std::string>(it - 4, it + 5),
              ElementsAre("push_clip 0,0 150x150", "push_transform 2 0 0 2 20 0", "push_alpha 0.5",
                          "push_transform 0.5 0 0 0.5 -10 0", "fill_rounded_rect 104,10 6x30 r3 #9ca0b0c0",
                          "pop_transform", "pop_alpha", "pop_transform", "pop_clip"));
}

TEST(PaintEffects, AThrowingPassLeavesThePainterBalanced) {
  FakeTree t;
  int32_t const b = t.add(-1, {0, 0, 10, 10});
  t.nodes[size_t(b)].throws = true;
  t.nodes[size_t(b)].transform = {1, 0, 0, 1, 3, 3};
  t.nodes[size_t(b)].opacity = 0.5f;
  RecordingPainter p;
  PaintState state;
  EXPECT_THROW(paint_tree(t, p, state), std::runtime_error);
  // The item's own pushes are popped; only the pass's stray clip stays open.
  EXPECT_THAT(p.ops, ElementsAre("push_transform 1 0 0 1 3 3", "push_alpha 0.5", "push_clip 0,0 1x1", "pop_alpha",
                                 "pop_transform"));
}

TEST(PaintCanvas, TheBodyBackgroundCoversTheContentUnlessTransparent) {
  RecordingPainter p;
  paint_canvas(p, {800, 1200}, 0xf0f0f0ff);
  paint_canvas(p, {800, 1200}, 0xf0f0f000);
  paint_canvas(p, {0, 1200}, 0xf0f0f0ff);
  EXPECT_THAT(p.ops, ElementsAre("fill_rect 0,0 800x1200 #f0f0f0ff"));
}

TEST(PaintStructure, ListItemsAreNumberedPerParentAcrossOtherSiblings) {
  std::vector<OrderInput> blocks(6);
  for (int i = 1; i < 6; ++i) blocks[size_t(i)].parent = 0;
  blocks[1].list_item = blocks[3].list_item = blocks[5].list_item = true;
  PaintScratch s;
  build_structure(blocks, s);
  EXPECT_THAT(s.list_ordinal, ElementsAre(0, 1, 0, 2, 0, 3));
  EXPECT_EQ(s.child_count[0], 5);
  EXPECT_EQ(s.first_child[0], 1);
  EXPECT_EQ(s.first_child[1], -1);
}

TEST(PaintStructure, ParentIndicesOutOfOrderAreTreatedAsNone) {
  std::vector<OrderInput> blocks(3);
  blocks[0].parent = 2;  // a parent must come first
  blocks[1].parent = 7;
  blocks[2].parent = 0;
  PaintScratch s;
  build_structure(blocks, s);
  std::vector<PaintItem> list;
  build_paint_list(blocks, list);
  EXPECT_EQ(s.child_count[0], 1);
  EXPECT_EQ(list.size(), 6u);
}

// Each inline block paints whole (its float included) in the inline layer, in document order with
// the text around it: after every in-flow box, before the text that follows it.
TEST(PaintStructure, InlineBlocksPaintWholeInTheInlineLayer) {
  // 0 container > 1 run > (2 inline block > (3 float, 4 text), 5 inline block, 6 text); 7 block.
  std::vector<OrderInput> blocks(8);
  int32_t const parents[8] = {-1, 0, 1, 2, 2, 1, 1, -1};
  for (int i = 0; i < 8; ++i) blocks[size_t(i)].parent = parents[i];
  blocks[2].atomic_inline = blocks[5].atomic_inline = true;
  blocks[3].floated = true;
  std::vector<PaintItem> list;
  build_paint_list(blocks, list);
  std::vector<std::string> order;
  for (PaintItem const item : list)
    order.push_back((item.pass == PaintPass::Box ? "box " : "content ") + std::to_string(item.block));
  EXPECT_THAT(order, ElementsAre("box 0", "box 1", "box 6", "box 7", "content 0", "content 1", "box 2", "box 4",
                                 "box 3", "content 3", "content 2", "content 4", "box 5", "content 5", "content 6",
                                 "content 7"));
}

TEST(PaintStructure, TextInInlineRunsKnowsItsIndentItsSiblingsAndItsContainer) {
  // 0 container > 1 run > (2 first, 3 second); 0 > 4 run > 5 run > 6 lone; 0 > 7 plain.
  std::vector<OrderInput> blocks(8);
  int32_t const parents[8] = {-1, 0, 1, 1, 0, 4, 5, 0};
  for (int i = 0; i < 8; ++i) blocks[size_t(i)].parent = parents[i];
  std::vector<uint8_t> const runs = {0, 1, 0, 0, 1, 1, 0, 0};
  PaintScratch s;
  build_structure(blocks, s);
  TextRunPlace const first = text_run_place(blocks, runs, s, 2);
  TextRunPlace const second = text_run_place(blocks, runs, s, 3);
  TextRunPlace const lone = text_run_place(blocks, runs, s, 6);
  TextRunPlace const plain = text_run_place(blocks, runs, s, 7);
  // A run indents its first line itself: no text of it is indented again, the first neither.
  EXPECT_FALSE(first.indent);
  EXPECT_FALSE(second.indent);
  EXPECT_TRUE(first.several_in_run && second.several_in_run);
  EXPECT_EQ(first.lone_label_container, -1);
  EXPECT_FALSE(lone.indent);
  EXPECT_FALSE(lone.several_in_run);
  EXPECT_EQ(lone.lone_label_container, 0);
  EXPECT_TRUE(plain.indent);
  EXPECT_EQ(plain.lone_label_container, -1);
  EXPECT_EQ(text_run_place(blocks, runs, s, 99).lone_label_container, -1);
}

// ---- custom paint ------------------------------------------------------------------------------

TEST(CustomPaint, AThrowingCallbackIsReportedAndItsOpenPushesAreClosed) {
  std::vector<std::string> logged;
  set_log_handler([&](LogRecord const& r) { logged.emplace_back(r.text); });
  RecordingPainter p;
  bool const ok = call_custom_paint(p, "chart",
                                    [](Painter& q, Rect const& r) {
                                      q.push_transform({1, 0, 0, 1, 1, 1});
                                      q.push_clip(r);
                                      q.fill_rect(r, Color{});
                                      throw std::runtime_error("no data");
                                    },
                                    {1, 2, 3, 4});
  set_log_handler({});
  EXPECT_FALSE(ok);
  EXPECT_TRUE(p.balanced());
  EXPECT_EQ(p.ops.back(), "pop_transform");
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_EQ(logged[0], "Quorvex custom paint callback failed: chart: no data");
}

TEST(CustomPaint, StrayPopsOfACallbackNeverReachThePainter) {
  RecordingPainter p;
  p.push_clip({0, 0, 5, 5});  // the document's own clip around the callback
  bool const ok = call_custom_paint(p, "x",
                                    [](Painter& q, Rect const&) {
                                      q.push_alpha(0.5f);
                                      q.pop_clip();  // not its own: dropped
                                      q.pop_alpha();
                                      q.pop_clip();
                                      q.push_alpha(0.25f);  // left open: closed after the call
                                    },
                                    {});
  p.pop_clip();
  EXPECT_TRUE(ok);
  EXPECT_THAT(p.ops, ElementsAre("push_clip 0,0 5x5", "push_alpha 0.5", "pop_alpha", "push_alpha 0.25", "pop_alpha",
                                 "pop_clip"));
}

TEST(Transforms, InverseUndoesTheTransformAndSingularOnesHaveNone) {
  Mat2x3 const m{0, 2, -1, 0, 5, 7};
  Mat2x3 inv;
  ASSERT_TRUE(invert(m, inv));
  float const x = 3, y = 4;
  float const tx = m.a * x + m.c * y + m.e, ty = m.b * x + m.d * y + m.f;
  EXPECT_NEAR(inv.a * tx + inv.c * ty + inv.e, x, 1e-5);
  EXPECT_NEAR(inv.b * tx + inv.d * ty + inv.f, y, 1e-5);
  EXPECT_FALSE(invert({0, 0, 0, 1, 0, 0}, inv));
}

// Culled painting of a large tree finds the items near the window through an index of page
// bands; it must paint what walking every item paints, in the same order, wherever the items lie
// (far above and below the rest, or reaching over nearly the whole coordinate range).
TEST(CulledPaint, TheBandIndexPaintsWhatWalkingEveryItemPaintsAtAnyCoordinates) {
  FakeTree t;
  int32_t const root = t.add(-1);
  for (int32_t i = 0; i < 2500; ++i) t.add(root, {(i % 7) * 30, i * 40 - 3000, 25, 30});
  t.add(root, {0, -900000000, 40, 10});
  t.add(root, {0, 900000000, 40, 10});
  t.add(root, {0, 1500000000, 40, 10});            // past what areas hold: always painted
  t.add(root, {300, -800000000, 20, 1600000000});  // over every band
  t.add(root, {350, 1000, 20, 3000});              // over several bands
  int32_t const turned = t.add(root, {10, 50000, 20, 20});
  t.nodes[size_t(turned)].transform = {1, 0, 0, 1, 0, -40000};  // drawn far from where it lies
  PaintChanges const full;
  struct Window {
    Rect rect;
    size_t least_ops;  // the always painted item paints two
  };
  Window const windows[] = {
      {{0, 0, 200, 300}, 20},        {{0, -3000, 400, 100}, 6},     {{0, 2990, 400, 800}, 40},
      {{0, 9990, 400, 21}, 5},       {{0, 96000, 400, 300}, 20},    {{0, -900000005, 100, 100}, 4},
      {{0, 899999990, 100, 100}, 4}, {{0, 950000000, 100, 100}, 2}, {{0, 0, 0, 0}, 2}};
  for (auto const& [w, least_ops] : windows) {
    std::string const what = "window at y " + std::to_string(w.y);
    PaintState indexed, walked;
    walked.index.from_areas = UINT32_MAX;
    RecordingPainter some, all;
    paint_tree_culled(t, some, indexed, w, full);
    paint_tree_culled(t, all, walked, w, full);
    EXPECT_EQ(some.ops, all.ops) << what;
    ASSERT_TRUE(indexed.index.used) << what;
    EXPECT_FALSE(walked.index.used) << what;
    EXPECT_GE(all.ops.size(), least_ops) << what;
    // The far-flung items widen the bands instead of making billions of them, and the item over
    // every band is not listed in each.
    EXPECT_LE(indexed.index.band_start.size(), indexed.areas.size() + 1) << what;
    ASSERT_EQ(indexed.index.groups.size(), 1u) << what;
    EXPECT_GT(indexed.index.groups[0].shift, 8) << what;
    EXPECT_LT(indexed.index.banded.size(), indexed.areas.size() * 5 / 4) << what;
  }
}

}  // namespace

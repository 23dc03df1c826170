// The document layout pass: body paddings, floats, content size and heights, text areas, scroll
// clamps, dirty rectangles, the layout dump, and viewport changes of loaded documents (media
// blocks re-resolved in place, typed values kept).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "block_list.hpp"
#include "framework/layout/layout.hpp"
#include "framework/layout/layout_dump.hpp"
#include "layout_fixture.hpp"

namespace quorvex::detail {
namespace {

using test::BlockBuilder;
using test::FixedPainter;
using test::add_shrunk_column;
using CS = ComputedStyle;

// Passing -1 leaves that side automatic: such a block takes its width from its container or its
// height from its content.
CS sized(int w, int h) {
  CS s;
  s.width = w;
  s.height = h;
  return s;
}

// ---- Boxes from a hand-built list --------------------------------------------------------------

TEST(LayoutPass, RightFloatsSitAtTheRightOfTheContentBox) {
  BlockBuilder b;
  CS parent = sized(500, 100);
  parent.padding_top = parent.padding_right = parent.padding_bottom = parent.padding_left = 10;
  // With border_box the 500 px include the paddings, so the content box ends at 490. The float's
  // right margin and width come off that: 490 - 5 - 100 = 385.
  parent.border_box = 1;
  int const p = b.add(-1, parent);
  CS fl = sized(100, 50);
  fl.float_side = CS::FloatSide::Right;
  fl.margin_right = 5;
  int const f = b.add(p, fl);
  int const child = b.add(f, sized(20, 10));
  layout_document(b.doc, 800, 600, nullptr);
  EXPECT_EQ(b.rect(f), (Rect{385, 10, 100, 50}));
  EXPECT_EQ(b.rect(child), (Rect{385, 10, 20, 10}));  // moves with its float
}

TEST(LayoutPass, FloatsOfOneSideLineUpAndWrap) {
  BlockBuilder b;
  int const p = b.add(-1, sized(250, 200));
  CS fl = sized(100, 40);
  fl.float_side = CS::FloatSide::Left;
  // The margin counts toward the next float's place, so the second stands at 100 + 10 = 110. The
  // third starts a new row at x 0, below the 40 px of the first.
  fl.margin_right = 10;
  int const a = b.add(p, fl);
  int const c = b.add(p, fl);
  int const d = b.add(p, fl);
  layout_document(b.doc, 800, 600, nullptr);
  EXPECT_EQ(b.rect(a).x, 0);
  EXPECT_EQ(b.rect(c).x, 110);
  EXPECT_EQ(b.rect(d), (Rect{0, 40, 100, 40}));  // 330 px do not fit in 250
}

TEST(LayoutPass, FloatsStartBelowTheFlowBeforeThem) {
  BlockBuilder b;
  int const p = b.add(-1);
  CS flow = sized(-1, 30);
  // The float clears the block's bottom margin as well as its box: 30 + 5 = 35.
  flow.margin_bottom = 5;
  b.add(p, flow);
  CS fl = sized(50, 20);
  fl.float_side = CS::FloatSide::Left;
  int const f = b.add(p, fl);
  layout_document(b.doc, 800, 600, nullptr);
  EXPECT_EQ(b.rect(f).y, 35);
}

TEST(LayoutPass, FixedBoxesDoNotGrowTheContent) {
  BlockBuilder b;
  b.add(-1, sized(-1, 300));
  CS fixed = sized(10, 10);
  fixed.position = CS::Position::Fixed;
  fixed.inset_set = kSideTop;
  // Far below everything else, so counting this box would push the content height past 5000
  // instead of leaving it at the viewport's 600.
  fixed.inset_top = 5000;
  int const f = b.add(-1, fixed);
  // This child is not fixed itself. It checks that the whole subtree of a fixed box is left out of
  // the content size, not just the box.
  b.add(f, sized(10, 10));
  layout_document(b.doc, 800, 600, nullptr);
  EXPECT_EQ(b.doc.frame.content_size, (Size{800, 600}));
  // Now the flow is taller than the viewport, 300 + 700 = 1000, and the content height follows it.
  // Until here the 600 px viewport was the lower bound.
  b.add(-1, sized(-1, 700));
  layout_document(b.doc, 800, 600, nullptr);
  EXPECT_EQ(b.doc.frame.content_size, (Size{800, 1000}));
}

TEST(LayoutPass, ContentHeightsReachTheLowestDescendant) {
  BlockBuilder b;
  int const outer = b.add(-1, sized(-1, 50));
  int const inner = b.add(outer, sized(-1, 20));
  // The 120 px must pass up through a parent of 20 px to reach the outer block. Only content_h
  // grows on the way; the boxes keep their set heights.
  b.add(inner, sized(-1, 120));
  layout_document(b.doc, 800, 600, nullptr);
  EXPECT_EQ(b[outer].content_h, 120);
  EXPECT_EQ(b[inner].content_h, 120);
  EXPECT_EQ(b[outer].rect.h, 50);
}

TEST(LayoutPass, ScrollOffsetsStayWithinTheContent) {
  BlockBuilder b;
  CS scroller = sized(-1, 50);
  scroller.overflow = CS::Overflow::Auto;
  int const s = b.add(-1, scroller);
  b.add(s, sized(-1, 80));
  int const v = b.add(-1, sized(-1, 50));
  // Both offsets are set before the layout because the layout pass does the clamping. The scroller
  // has 80 px of content in a 50 px box, so 30 is the furthest it can go.
  b[s].scroll_y = 500;
  b[v].scroll_y = 10;
  layout_document(b.doc, 800, 600, nullptr);
  EXPECT_EQ(b[s].scroll_y, 30);
  EXPECT_EQ(b[v].scroll_y, 0);  // overflow visible never scrolls
}

TEST(LayoutPass, TextAreaTextRaisesItsContentHeightButNotItsParents) {
  // Without a painter the layout falls back on estimated text sizes, so both ways of measuring
  // have to give the same scroll behaviour.
  for (bool with_painter : {false, true}) {
    FixedPainter painter;
    BlockBuilder b;
    CS outer = sized(-1, 50);
    outer.overflow = CS::Overflow::Auto;
    int const o = b.add(-1, outer);
    // This offset would survive if the parent counted the text: 80 - 50 leaves just 30 to scroll.
    // It drops to 0 because the parent only sees the 40 px box of the text area.
    b[o].scroll_y = 30;
    CS s = sized(100, 40);
    s.overflow = CS::Overflow::Auto;
    s.border_box = 1;
    int const t = b.add(o, s, "textarea");
    b[t].accepts_text = true;
    // Twelve characters fit on a line either way, 96 px or 99.84 headless, so 60 fill five lines.
    // Headless, 5 * 21.12 = 105.6 is rounded up to 106.
    b[t].text = std::string(60, 'x');
    b[t].scroll_y = 1000;
    layout_document(b.doc, 800, 600, with_painter ? &painter : nullptr);
    // 60 characters of 8 px (8.32 headless) in 100 px: 5 lines of 16 px (21.12 headless).
    EXPECT_EQ(b[t].content_h, with_painter ? 80 : 106) << with_painter;
    EXPECT_EQ(b[t].scroll_y, b[t].content_h - 40);
    // The text scrolls inside the text area: the parent's content is the text area's box.
    EXPECT_EQ(b[o].content_h, 50) << with_painter;
    EXPECT_EQ(b[o].scroll_y, 0) << with_painter;
  }
}

TEST(LayoutPass, RelayoutRootsBecomeDirtyRectangles) {
  BlockBuilder b;
  int const a = b.add(-1, sized(100, 20));
  b.add(a, sized(300, 10));
  b.add(-1, sized(50, 50));
  // Only the first entry names a block; 17 and -1 are outside the list and must be skipped. The
  // rectangle joins the root's 100x20 box with its 300 px wide child, which sticks out, and the
  // list is emptied once used.
  b.doc.frame.relayout_roots = {a, 17, -1};
  layout_document(b.doc, 800, 600, nullptr);
  ASSERT_EQ(b.doc.frame.dirty_rects.size(), 1u);
  EXPECT_EQ(b.doc.frame.dirty_rects[0], (Rect{0, 0, 300, 20}));
  EXPECT_TRUE(b.doc.frame.relayout_roots.empty());
}

TEST(LayoutPass, TablesLineTheirColumnsUp) {
  FixedPainter painter;
  BlockBuilder b;
  CS table = sized(300, -1);
  table.display = CS::Display::Table;
  int const t = b.add(-1, table);
  CS row;
  row.display = CS::Display::TableRow;
  CS cell;
  cell.display = CS::Display::TableCell;
  int const r1 = b.add(t, row);
  int const a = b.add(r1, cell);
  b.text(a, "xxxxx");  // 40 px
  int const c = b.add(r1, cell);
  b.text(c, "xxxxxxxxxx");  // 80 px
  // The second row has the wider first cell and the narrower second one. Each column therefore has
  // to take its width from a different row, 120 from this one and 80 from the row above, before
  // both are scaled by 300 / 200.
  int const r2 = b.add(t, row);
  int const d = b.add(r2, cell);
  b.text(d, "xxxxxxxxxxxxxxx");  // 120 px
  int const e = b.add(r2, cell);
  b.text(e, "x");
  layout_document(b.doc, 800, 600, &painter);
  // Columns of 120 and 80 scaled to 300: 180 and 120, the same in both rows.
  EXPECT_EQ(b.rect(a).w, 180);
  EXPECT_EQ(b.rect(d).w, 180);
  EXPECT_EQ(b.rect(c), (Rect{180, 0, 120, 16}));
  EXPECT_EQ(b.rect(e).x, 180);
}

// A column flex container's items that the engine would shrink below their content take it as
// their minimum height, in the first layout and in the width changes that keep its inputs.
TEST(LayoutPass, ColumnItemsKeepTheirContentHeightThroughWidthChanges) {
  FixedPainter painter;
  BlockBuilder b;
  int const a = add_shrunk_column(b).shrunk;
  // The same block list goes through all three widths, narrower and then wider, so a minimum
  // height lost or added to by an earlier pass would show up in a later one.
  for (int width : {800, 500, 900}) {
    layout_document(b.doc, width, 600, &painter);
    EXPECT_EQ(b.rect(a).h, 4 + 80 + 6) << width;
  }
}

TEST(LayoutDump, OneLinePerBlockWithClassesAndStyleCodes) {
  BlockBuilder b;
  CS s = sized(40, 20);
  s.min_height = 5;
  s.position = CS::Position::Relative;
  int const a = b.add(-1, s);
  b.give_element(a, {{"class", "a b"}});
  CS flex;
  flex.display = CS::Display::Flex;
  flex.flex_direction = CS::FlexDirection::Column;
  b.add(a, flex, "span");
  layout_document(b.doc, 800, 600, nullptr);
  std::vector<ComputedStyle> styles;
  // One style per block, in list order and fetched through the block's element, so the table's
  // indices match the block numbers in the dump.
  for (Block const& block : b.doc.model.blocks) styles.push_back(b.doc.styles.style_store.computed(block.element));
  std::FILE* out = std::tmpfile();
  ASSERT_TRUE(out);
  write_layout_dump(out, b.doc, StyleTable(styles));
  // A stream that was written to must be repositioned before it is read, and the text starts at
  // the beginning.
  std::rewind(out);
  char text[512] = {};
  size_t const n = std::fread(text, 1, sizeof text - 1, out);
  std::fclose(out);
  // Display, position and flex direction are dumped as numbers, so renumbering those enums changes
  // this text. The h= field is the style's height, -1 when automatic, while bounds holds the laid
  // out box: the span shows 40x0 next to h=-1.
  EXPECT_EQ(std::string(text, n),
            "[blk  0 p=-1] <div> cls='a b ' bounds=0,0 40x20 h=20 minh=5 disp=0 pos=1 flexdir=0\n"
            "[blk  1 p= 0] <span> cls='' bounds=0,0 40x0 h=-1 minh=0 disp=3 pos=0 flexdir=1\n");
}

// ---- Loaded documents --------------------------------------------------------------------------

TEST(LayoutPass, BodyPaddingMovesEveryBox) {
  Document doc = test::load_document(
      "<style>body{padding:8px} #a{height:30px} #b{height:700px}</style><div id=a></div><div id=b></div>");
  doc.layout(400, 600, nullptr);
  // The padding comes off both sides of the width, 400 - 2 * 8 = 384, and the second box starts at
  // 8 + 30 = 38. The content height below also counts the bottom padding.
  EXPECT_EQ(test::rect_of(doc, "a"), (Rect{8, 8, 384, 30}));
  EXPECT_EQ(test::rect_of(doc, "b").y, 38);
  EXPECT_EQ(doc.content_size(), (Size{400, 38 + 700 + 8}));
}

// An element of display none, or inside one, has no box: every query answers four zeros for it,
// wherever the body, its parent or a float it is in stands.
TEST(LayoutPass, HiddenElementsAnswerAnEmptyRectangleUnderAnyBodyMargin) {
  struct Case {
    char const* page;
    char const* hidden;
  };
  // The pages differ in what could shift a box after it is placed: a body margin, a child's top
  // margin, a relative offset and a right float. In the third the queried element is not display
  // none itself but lies inside one that is.
  Case const cases[] = {
      {"<style>body{margin:40px}</style><div id=v style='height:20px'></div><div id=h style='display:none'></div>",
       "h"},
      {"<style>body{margin:0} #v{margin-top:1px;height:5px}</style><div id=v></div>"
       "<div id=h style='display:none'></div>",
       "h"},
      {"<style>body{margin:12px}</style><div id=v style='position:relative;left:30px;top:50px;padding:7px'>"
       "<div style='display:none'><p id=h>x</p></div></div>",
       "h"},
      {"<style>body{margin:8px}</style><div id=v style='float:right;width:50px;height:50px;margin-top:9px'>"
       "<span id=h style='display:none'>x</span></div>",
       "h"},
  };
  for (Case const& c : cases) {
    Document doc = test::load_document(c.page);
    doc.layout(400, 300, nullptr);
    EXPECT_EQ(doc.find_element_rect(std::string("#") + c.hidden), Rect{}) << c.page;
    EXPECT_NE(doc.find_element_rect("#v"), Rect{}) << c.page;  // shown elements keep their boxes
  }
}

TEST(LayoutPass, BodyOfViewportHeightLetsItemsGrow) {
  Document doc = test::load_document(
      "<style>body{height:100vh;display:flex;flex-direction:column} #top{height:40px} #main{flex:1}</style>"
      "<div id=top></div><div id=main></div>");
  // 100vh makes the body 300 px tall, which leaves 300 - 40 = 260 for the growing item.
  doc.layout(400, 300, nullptr);
  EXPECT_EQ(test::rect_of(doc, "main"), (Rect{0, 40, 400, 260}));
}

TEST(LayoutPass, EmptyDocumentsAreLaidOutWithoutRecordingTheViewport) {
  Document doc;
  doc.layout(300, 200, nullptr);
  // With no blocks at all, the content size is still the viewport's.
  EXPECT_EQ(doc.content_size(), (Size{300, 200}));
  EXPECT_EQ(doc.impl().styles.viewport_width, 0);
}

// The tests lay this page out at 400 and 800 px, on either side of the 500 px breakpoint. The
// input's attribute differs from the typed text, so a reset control can be told from a kept one.
constexpr char kResponsivePage[] =
    "<style>#box{width:300px;height:10px} @media (max-width: 500px) { #box{width:100px} }</style>"
    "<div id=box></div><input id=name value=start>";

TEST(LayoutPass, FirstLayoutAttachesTheMediaBlocksThatApply) {
  Document doc = test::load_document(kResponsivePage);
  // The page was loaded before any width was known, so the first layout has to decide whether the
  // media block applies.
  doc.layout(400, 300, nullptr);
  EXPECT_EQ(test::rect_of(doc, "box").w, 100);
}

TEST(LayoutPass, ResizeAcrossABreakpointKeepsTypedValues) {
  Document doc = test::load_document(kResponsivePage);
  doc.layout(800, 600, nullptr);
  EXPECT_EQ(test::rect_of(doc, "box").w, 300);
  // What typing leaves: the live value of the control, not its attribute.
  DocumentImpl& impl = doc.impl();
  int const input = test::block_with_id(doc, "name");
  ASSERT_GE(input, 0);
  // Live values are keyed by the DOM element and not by the block's index, so they can outlast a
  // rebuilt block list as long as the DOM stays.
  impl.text.text_values[impl.styles.style_store.element_of(impl.model.blocks[size_t(input)].element)] = "typed";
  dom::Document const* dom_before = impl.model.dom;
  doc.layout(400, 600, nullptr);
  EXPECT_EQ(test::rect_of(doc, "box").w, 100);
  EXPECT_EQ(impl.model.dom, dom_before);  // re-resolved in place, not reloaded
  // The block is looked up again by id because an index from before the style change need not hold
  // after it.
  int const after = test::block_with_id(doc, "name");
  ASSERT_GE(after, 0);
  EXPECT_EQ(impl.model.blocks[size_t(after)].value(), "typed");
  // Going back over the breakpoint checks the other direction: the media rule must stop applying,
  // and the typed value must survive a second change.
  doc.layout(800, 600, nullptr);
  EXPECT_EQ(test::rect_of(doc, "box").w, 300);
  EXPECT_EQ(impl.model.blocks[size_t(test::block_with_id(doc, "name"))].value(), "typed");
}

TEST(LayoutPass, HeightOnlyChangesKeepTheResolver) {
  Document doc = test::load_document(kResponsivePage);
  doc.layout(800, 600, nullptr);
  // The page's only media condition is on width, so a new height cannot change which rules apply.
  // The same resolver must stay while the recorded viewport height is still updated.
  StyleResolver const* resolver = doc.impl().styles.resolver.get();
  doc.layout(800, 500, nullptr);
  EXPECT_EQ(doc.impl().styles.resolver.get(), resolver);
  EXPECT_EQ(doc.impl().styles.viewport_height, 500);
  // Repeating the same size must not replace the resolver either.
  doc.layout(800, 500, nullptr);
  EXPECT_EQ(doc.impl().styles.resolver.get(), resolver);
}

TEST(LayoutPass, ViewportUnitsResolveAgainstTheNewSize) {
  Document doc = test::load_document("<style>#v{width:50vw;height:10vh}</style><div id=v></div>");
  doc.layout(800, 600, nullptr);
  EXPECT_EQ(test::rect_of(doc, "v"), (Rect{0, 0, 400, 60}));
  // Lengths kept from the first layout would leave the box at 400x60. Resolved again, 50vw of 600
  // is 300 and 10vh of 400 is 40.
  doc.layout(600, 400, nullptr);
  EXPECT_EQ(test::rect_of(doc, "v"), (Rect{0, 0, 300, 40}));
}

}  // namespace
}  // namespace quorvex::detail

namespace quorvex::detail {
namespace {

TEST(LayoutPass, WidthChangesWithoutViewportUnitsKeepTheBlocks) {
  Document doc = test::load_document(
      "<style>body{font-size:14px;line-height:1.4} section{margin:12px 16px;padding:8px} h3{font-size:16px}"
      ".cards{display:flex;flex-wrap:wrap;gap:8px} .card{flex:1 1 160px}</style>"
      "<section><h3>Title</h3><div class=cards><div class=card>a</div><div class=card>b</div></div></section>");
  doc.layout(1024, 768, nullptr);
  StyleResolver const* resolver = doc.impl().styles.resolver.get();
  // The address of the list's storage serves as its identity: if it is unchanged after the resize,
  // the blocks were laid out again without being built anew. The page has only fixed and flexible
  // lengths and no media rules, so its styles do not depend on the width.
  Block const* first = doc.impl().model.blocks.data();
  doc.layout(900, 768, nullptr);
  // If the resolver was replaced after all, the message shows what it reports as its dependency on
  // the viewport.
  EXPECT_EQ(doc.impl().styles.resolver.get(), resolver) << doc.impl().styles.resolver->viewport_dependency();
  EXPECT_EQ(doc.impl().model.blocks.data(), first);
}

}  // namespace
}  // namespace quorvex::detail

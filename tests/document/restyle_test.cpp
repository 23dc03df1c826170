// Restyle: what a restyle reports, the positioned in-place move, animation restarts, blocks
// without element, the subtree walks, re-matching and the reveal check.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "css/css.hpp"
#include "doc_helpers.hpp"
#include "framework/document/styles/rebuild.hpp"
#include "framework/document/styles/restyle.hpp"

namespace {

using namespace quorvex::detail;
using namespace quorvex::detail::test;
using quorvex::Block;
using quorvex::Document;
using quorvex::Rect;
using quorvex::RectF;
using CS = ComputedStyle;

// ---- what a restyle reports ----

struct StyleChange {
  // Spliced into a single-quoted style attribute, so the text must not contain a single quote
  // itself. An empty string loads the block with an empty style attribute.
  char const* before;
  char const* after;
  // The return value expected from restyle_block: true when the change needs a new layout, false
  // when the new style can be stored and the existing boxes kept.
  bool layout;
};

class RestyleReport : public ::testing::TestWithParam<StyleChange> {};

// Loading the page stores the style made from `before`. set_inline_style then changes the
// attribute and leaves the stored style as it is, so restyle_block has an old and a new style to
// compare and its return value shows how they differ.
TEST_P(RestyleReport, LayoutOnlyForLayoutFields) {
  StyleChange const& c = GetParam();
  Document doc;
  doc.set_html(std::string("<div id=b style='") + c.before + "'>text</div>");
  set_inline_style(doc, "b", c.after);
  EXPECT_EQ(restyle_block(doc.impl(), block_of(doc, "b")), c.layout) << c.before << " -> " << c.after;
  // The store holds the new style either way, so a second restyle finds nothing to report.
  EXPECT_FALSE(restyle_block(doc.impl(), block_of(doc, "b")));
}

// Each row changes as little as it can, so a failure points at one property. The z-index row, for
// example, has position:relative on both sides, because adding the position as well would be a
// layout change of its own and hide the result for z-index.
INSTANTIATE_TEST_SUITE_P(
    Changes, RestyleReport,
    ::testing::Values(StyleChange{"background-color:red", "background-color:blue", false},
                      StyleChange{"padding:1px", "padding:2px", true}, StyleChange{"", "overflow:hidden", false},
                      StyleChange{"position:relative", "position:relative;z-index:4", false},
                      StyleChange{"color:red", "color:blue", false}, StyleChange{"", "border-radius:4px", false},
                      StyleChange{"", "visibility:hidden", false}, StyleChange{"", "cursor:pointer", false},
                      StyleChange{"", "opacity:0.5", false},
                      StyleChange{"transform:rotate(10deg)", "transform:translate(4px,2px) scale(2)", false},
                      // A transform makes the box a containing block of absolute and fixed boxes.
                      StyleChange{"", "transform:rotate(10deg)", true},
                      StyleChange{"transform:scale(2)", "transform:none", true},
                      StyleChange{"", "text-decoration:underline", false},
                      StyleChange{"", "box-shadow:0 0 4px black", false}, StyleChange{"", "width:10px", true},
                      StyleChange{"", "font-size:20px", true}, StyleChange{"", "display:flex", true},
                      StyleChange{"", "margin-left:auto", true}, StyleChange{"", "line-height:2", true},
                      StyleChange{"", "flex-grow:1", true}, StyleChange{"", "border:1px solid red", true},
                      StyleChange{"", "letter-spacing:1px", true}, StyleChange{"", "text-align:center", true},
                      // A written 0 takes a flex item's automatic minimum height away.
                      StyleChange{"", "min-height:0", true}, StyleChange{"min-height:0", "min-height:auto", true}));

// Every computed-style member, one changed at a time.
TEST(LayoutAffectingChange, SortsEveryMemberIntoLayoutOrPaint) {
  // One member of the computed style. `name` serves just the failure message. `change` must write
  // a value other than the member's default: with the default, the two styles would be equal, and
  // a row expecting false would pass without testing anything.
  struct Field {
    char const* name;
    std::function<void(CS&)> change;
    bool layout;
  };
  // The rows expecting layout come first, the paint rows last. A member added to ComputedStyle
  // needs a row here by hand, since nothing in the test lists the members by itself. The z_index
  // row uses 70000, which does not fit in 16 bits, so a comparison of the low half alone would see
  // 4464.
  std::vector<Field> const fields = {
      {"margin_top", [](CS& s) { s.margin_top = 1; }, true},
      {"margin_left", [](CS& s) { s.margin_left = 1; }, true},
      {"padding_right", [](CS& s) { s.padding_right = 1; }, true},
      {"padding_bottom", [](CS& s) { s.padding_bottom = 1; }, true},
      {"margin_percent", [](CS& s) { s.margin_percent[2] = 500; }, true},
      {"padding_percent_sides", [](CS& s) { s.padding_percent_sides = kSideLeft; }, true},
      {"transformed", [](CS& s) { s.transformed = 1; }, true},
      {"border_top_width", [](CS& s) { s.border_top_width = 1; }, true},
      {"border_left_width", [](CS& s) { s.border_left_width = 1; }, true},
      {"border_style", [](CS& s) { s.border_style = CS::BorderStyle::Dashed; }, true},
      {"border_sides", [](CS& s) { s.border_sides = 3; }, true},
      {"border_left_style", [](CS& s) { s.border_left_style = CS::BorderStyle::Dotted; }, true},
      {"border_collapse", [](CS& s) { s.border_collapse = 1; }, true},
      {"width", [](CS& s) { s.width = 5; }, true},
      {"height", [](CS& s) { s.height = 5; }, true},
      {"min_width", [](CS& s) { s.min_width = 5; }, true},
      {"max_width", [](CS& s) { s.max_width = 5; }, true},
      {"min_height", [](CS& s) { s.min_height = 5; }, true},
      {"min_height_set", [](CS& s) { s.min_height_set = 1; }, true},
      {"max_height", [](CS& s) { s.max_height = 5; }, true},
      {"height_percent", [](CS& s) { s.height_percent = 50; }, true},
      {"width_percent", [](CS& s) { s.width_percent = 5000; }, true},
      {"inset_top", [](CS& s) { s.inset_top = 5; }, true},
      {"inset_right", [](CS& s) { s.inset_right = 5; }, true},
      {"inset_set", [](CS& s) { s.inset_set = kSideLeft; }, true},
      {"inset_percent", [](CS& s) { s.inset_percent = kSideLeft; }, true},
      {"font_size", [](CS& s) { s.font_size = 20; }, true},
      {"font_weight", [](CS& s) { s.font_weight = 700; }, true},
      {"font_style", [](CS& s) { s.font_style = CS::FontStyle::Italic; }, true},
      {"font_family", [](CS& s) { s.font_family = 2; }, true},
      {"line_height", [](CS& s) { s.line_height = 150; }, true},
      {"letter_spacing", [](CS& s) { s.letter_spacing = 100; }, true},
      {"text_indent", [](CS& s) { s.text_indent = 4; }, true},
      {"text_indent_percent", [](CS& s) { s.text_indent_percent = 1; }, true},
      {"white_space", [](CS& s) { s.white_space = CS::WhiteSpace::Pre; }, true},
      {"text_transform", [](CS& s) { s.text_transform = CS::TextTransform::Uppercase; }, true},
      {"text_align", [](CS& s) { s.text_align = CS::TextAlign::Center; }, true},
      {"list_style", [](CS& s) { s.list_style = CS::ListStyle::None; }, true},
      {"display", [](CS& s) { s.display = CS::Display::Flex; }, true},
      {"position", [](CS& s) { s.position = CS::Position::Absolute; }, true},
      {"float_side", [](CS& s) { s.float_side = CS::FloatSide::Left; }, true},
      {"vertical_align", [](CS& s) { s.vertical_align = CS::VerticalAlign::Middle; }, true},
      {"border_box", [](CS& s) { s.border_box = 1; }, true},
      {"flex_direction", [](CS& s) { s.flex_direction = CS::FlexDirection::Column; }, true},
      {"flex_wrap", [](CS& s) { s.flex_wrap = CS::FlexWrap::Wrap; }, true},
      {"flex_grow", [](CS& s) { s.flex_grow = 0.5f; }, true},
      {"flex_shrink", [](CS& s) { s.flex_shrink = 0; }, true},
      {"flex_basis", [](CS& s) { s.flex_basis = 10; }, true},
      {"flex_basis_percent", [](CS& s) { s.flex_basis_percent = 50; }, true},
      {"justify_content", [](CS& s) { s.justify_content = CS::JustifyContent::Center; }, true},
      {"align_items", [](CS& s) { s.align_items = CS::AlignItems::Center; }, true},
      {"align_self", [](CS& s) { s.align_self = CS::AlignSelf::End; }, true},
      {"align_content", [](CS& s) { s.align_content = CS::AlignContent::Center; }, true},
      {"row_gap", [](CS& s) { s.row_gap = 2; }, true},
      {"column_gap", [](CS& s) { s.column_gap = 2; }, true},
      {"margin_left_auto", [](CS& s) { s.margin_left_auto = 1; }, true},
      {"margin_right_auto", [](CS& s) { s.margin_right_auto = 1; }, true},
      {"background_clip", [](CS& s) { s.background_clip = CS::BackgroundClip::ContentBox; }, false},
      {"visibility", [](CS& s) { s.visibility = CS::Visibility::Hidden; }, false},
      {"radius_top_left", [](CS& s) { s.radius_top_left = 3; }, false},
      {"radius_bottom_right", [](CS& s) { s.radius_bottom_right = 3; }, false},
      {"cursor", [](CS& s) { s.cursor = CS::Cursor::Pointer; }, false},
      {"resize", [](CS& s) { s.resize = CS::Resize::Both; }, false},
      {"overflow", [](CS& s) { s.overflow = CS::Overflow::Auto; }, false},
      {"text_decoration", [](CS& s) { s.text_decoration = CS::kUnderline; }, false},
      {"z_index", [](CS& s) { s.z_index = 70000; }, false},
  };
  for (Field const& f : fields) {
    // Fresh styles for each row, so that a change from an earlier row cannot decide the result of
    // a later one.
    CS a, b;
    f.change(b);
    EXPECT_EQ(layout_affecting_change(a, b), f.layout) << f.name;
  }
  // Two default styles must compare as equal; otherwise every row expecting true would pass
  // whatever its member did.
  EXPECT_FALSE(layout_affecting_change(CS{}, CS{}));
}

// The tracks are kept on the block and not in its computed style, so a restyle has to compare and
// replace them separately. From 1fr 1fr to 1fr 2fr the display and the number of columns stay the
// same, and the track sizes alone must ask for layout.
TEST(Restyle, ANewColumnListNeedsLayoutAndANonGridKeepsNoTracks) {
  Document doc;
  doc.set_html("<div id=g style='display:grid;grid-template-columns:1fr 1fr'><p>a</p></div>");
  int32_t g = block_of(doc, "g");
  EXPECT_EQ(doc.impl().model.blocks[size_t(g)].grid_track_count(), 2);
  set_inline_style(doc, "g", "display:grid;grid-template-columns:1fr 2fr");
  EXPECT_TRUE(restyle_block(doc.impl(), g));
  // Fractions are stored in hundredths: 2fr becomes 200.
  EXPECT_EQ(doc.impl().model.blocks[size_t(g)].grid_tracks()[1].fr, 200);
  // The column list is still written here, but the block is no longer a grid. The restyle must
  // drop the two old tracks and not store the new ones, which leaves a count of 0.
  set_inline_style(doc, "g", "display:block;grid-template-columns:1fr 2fr");
  EXPECT_TRUE(restyle_block(doc.impl(), g));
  EXPECT_EQ(doc.impl().model.blocks[size_t(g)].grid_track_count(), 0);
}

// The same element is restyled twice with no change to its attributes, just to its state bits. The
// rule sets a colour and a padding: the padding makes both restyles report layout (0 to 3px, then
// back to 0), and the colour shows whether the rule applies.
TEST(Restyle, PseudoClassRulesFollowTheStateBits) {
  Document doc;
  doc.set_html("<style>.b:hover{color:#ff0000;padding:3px}</style><div id=b class=b>x</div>");
  int32_t b = block_of(doc, "b");
  set_state(doc, "b", kStateHover);
  EXPECT_TRUE(restyle_block(doc.impl(), b));
  EXPECT_EQ(colour_of(doc, "b"), 0xff0000ffu);
  set_state(doc, "b", 0);
  // Leaving the state must take the rule's values away again, so the padding returns to 0 and that
  // is a layout change too.
  EXPECT_TRUE(restyle_block(doc.impl(), b));
  EXPECT_NE(colour_of(doc, "b"), 0xff0000ffu);
}

// Restyling a freshly collected document reproduces what collection stored, with or without the
// resolver's cache, and with the fill index (long runs) as without (one block at a time). Inline
// runs are left out: collection gives them the defaults, restyle their container's text settings.
TEST(Restyle, AgreesWithCollection) {
  Document doc;
  std::string page =
      "<style>.mono{font-family:monospace;cursor:pointer} .g{display:grid;grid-template-columns:1fr 100px}"
      " p .mono{resize:both} .hov:hover{padding:2px}</style><body>";
  // Twelve equal sections make a long block list in which the same classes occur again and again,
  // so the resolver's cache has repeated elements to serve. The inputs and textareas are there
  // because their style does not come from the page's rules alone.
  for (int i = 0; i < 12; ++i)
    page +=
        "<div class=g><p class=mono>a <b>b</b> <span class=mono>c</span></p><input class=mono style='cursor:text'>"
        "<textarea class=mono>t</textarea><div class=hov><span>s</span></div></div>";
  doc.set_html(page);
  auto& d = doc.impl();
  // Hover is set on the first .hov element and not on the other eleven. They share class and
  // parent style, so the one with 2px of padding has to be told apart from the rest by its state
  // bits.
  for (Block const& b : d.model.blocks)
    if (block_has_class(d, b, "hov")) {
      d.styles.style_store.state_bits(b.element) = kStateHover;
      break;
    }
  // Collection runs again after the state bit is set, so that the stored styles to compare with
  // already contain the hover padding.
  recollect_blocks_from_current_dom(d);
  // Copies the stored styles in block order. It has to copy, because the restyles below write into
  // the same store. The track count goes along since it belongs to the block and not to the
  // computed style.
  auto snapshot = [&] {
    std::vector<std::pair<CS, uint8_t>> out;
    for (Block const& b : d.model.blocks)
      if (!b.inline_run) out.push_back({d.styles.style_store.computed(b.element), b.grid_track_count()});
    return out;
  };
  // layout_affecting_change covers the layout fields. Cursor and resize are paint fields it
  // ignores, so they are compared by hand, and the page sets both through its .mono rules. Other
  // paint fields are not compared here.
  auto equal = [](auto const& a, auto const& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
      if (layout_affecting_change(a[i].first, b[i].first) || a[i].first.cursor != b[i].first.cursor ||
          a[i].first.resize != b[i].first.resize || a[i].second != b[i].second)
        return false;
    return true;
  };
  // Taken before any restyle; the three passes below are all compared with this one copy, so a
  // drift that builds up over the passes shows as well.
  auto collected = snapshot();
  restyle_all_blocks(d);
  EXPECT_TRUE(equal(snapshot(), collected));
  // The pass before may have been answered from the cache. After clearing it, the styles have to
  // be resolved again and must come out the same.
  d.styles.resolver->clear_cache();
  restyle_all_blocks(d);
  EXPECT_TRUE(equal(snapshot(), collected));
  // Ascending order restyles a container before its descendants, so each block sees a parent that
  // has already been done.
  for (int32_t i = 0; i < int32_t(d.model.blocks.size()); ++i) restyle_block(d, i);
  EXPECT_TRUE(equal(snapshot(), collected));
}

// ---- positioned blocks move in place ----

class PositionedMove : public ::testing::Test {
 protected:
  // p at (100, 50, 400x300) with a 2px border; a inside it with a child c.
  void load(std::string const& parent_style, std::string const& style) {
    // p is position:relative and so the containing block of an absolute a. No layout is run on the
    // page: the rects are written by hand, and a test can tell from them whether a restyle moved
    // something.
    doc.set_html("<div id=p style='position:relative;" + parent_style + "'><div id=a style='" + style +
                 "'><div id=c>child</div></div></div>");
    place("p", {100, 50, 400, 300});
    // This is where layout would put a with p's 2px border, left:10px and top:5px: 100 + 2 + 10 =
    // 112 and 50 + 2 + 5 = 57. The same rects are used for the other styles passed to load, whose
    // expected results follow from p's rect and not from this one.
    place("a", {112, 57, 50, 20});
    place("c", {112, 57, 50, 10});
  }
  void place(std::string_view id, Rect r) { place_block(doc, id, r); }
  // Replaces the whole style attribute of a, so a test has to repeat the declarations it wants to
  // keep. Returns what restyle_block reports, where false means that the rects are already up to
  // date.
  bool change(std::string_view style) {
    set_inline_style(doc, "a", style);
    return restyle_block(doc.impl(), block_of(doc, "a"));
  }
  Rect rect(std::string_view id) { return block_by_id(doc, id).rect; }
  Document doc;
};

TEST_F(PositionedMove, AnInsetChangeMovesTheSubtreeWithoutLayout) {
  load("border:2px solid red", "position:absolute;left:10px;top:5px;width:50px;height:20px");
  EXPECT_FALSE(change("position:absolute;left:30px;top:5px;width:60px;height:20px"));
  EXPECT_EQ(rect("a"), (Rect{132, 57, 60, 20}));  // 100 + 2 (border) + 30
  // a grows from 50 to 60 wide, yet c keeps its width of 50: an in-place move shifts the
  // descendants by the distance a moved and does not lay them out again.
  EXPECT_EQ(rect("c"), (Rect{132, 57, 50, 10}));  // moved 20 right with it
  // The float rect has to move together with the integer one, for the block itself as for its
  // descendants; otherwise the two would describe different places.
  EXPECT_EQ(block_by_id(doc, "c").rect_f, (RectF{132, 57, 50, 10}));
  EXPECT_EQ(block_by_id(doc, "a").rect_f, (RectF{132, 57, 60, 20}));
}

TEST_F(PositionedMove, RightAndBottomInsetsAndPercentages) {
  // p has no border in this test, so the insets and percentages are measured against its full
  // 400x300 rect.
  load("", "position:absolute;right:0;bottom:0;width:50px;height:20px");
  EXPECT_FALSE(change("position:absolute;right:10%;bottom:10px;width:25%;height:20px"));
  // Width 25% of 400; x = 100 + 400 - 40 - 100; y = 50 + 300 - 10 - 20.
  EXPECT_EQ(rect("a"), (Rect{360, 320, 100, 20}));
}

TEST_F(PositionedMove, BothInsetsOfAnAutoSizeStretchIt) {
  load("", "position:absolute;left:0;top:0;width:50px;height:20px");
  EXPECT_FALSE(change("position:absolute;left:10px;right:20px;top:5px;bottom:5px"));
  // With both insets given and no width or height, the size is what remains of p: 400 - 10 - 20 =
  // 370 wide and 300 - 5 - 5 = 290 high, starting at 100 + 10 and 50 + 5.
  EXPECT_EQ(rect("a"), (Rect{110, 55, 370, 290}));
}

// A fixed block is measured against the viewport although it sits inside the positioned p: x is 5
// and not 105, and top:0 with bottom:0 gives the full height of 600.
TEST_F(PositionedMove, AFixedBlockStretchesOverTheViewport) {
  doc.impl().styles.viewport_width = 800;
  doc.impl().styles.viewport_height = 600;
  load("", "position:fixed;top:0;left:0;width:50px;height:20px");
  EXPECT_FALSE(change("position:fixed;top:0;bottom:0;left:5px;width:50px"));
  EXPECT_EQ(rect("a"), (Rect{5, 0, 50, 600}));
}

// An inset change is no reason to move the block when something else in the same restyle needs
// layout. The rect must then stay as it was, because layout will place the block.
TEST_F(PositionedMove, OtherChangesNeedLayout) {
  load("", "position:absolute;left:10px;top:5px;width:50px;height:20px");
  EXPECT_TRUE(change("position:absolute;left:30px;top:5px;width:50px;height:20px;display:flex"));
  EXPECT_EQ(rect("a"), (Rect{112, 57, 50, 20}));  // not moved
  // This is compared with the style the previous restyle stored, so the display goes back and the
  // position changes from absolute to relative. The new left of 40px must not be applied in place.
  EXPECT_TRUE(change("position:relative;left:40px;top:5px;width:50px;height:20px"));
  EXPECT_EQ(rect("a"), (Rect{112, 57, 50, 20}));
}

// left and display stay the same and just the column list grows from one track to two. Moving the
// block in place would leave its children in the old columns.
TEST_F(PositionedMove, APositionedGridWithNewColumnsNeedsLayout) {
  load("", "position:absolute;left:10px;display:grid;grid-template-columns:1fr");
  EXPECT_TRUE(change("position:absolute;left:10px;display:grid;grid-template-columns:1fr 1fr"));
}

// The arguments are a pixel size, a percentage in hundredths, the length the percentage refers to,
// the size to use for auto, the style, and true for the horizontal axis. -1 means that a size or
// percentage is not given.
TEST(ResolveBoxSize, PercentagesPaddingsBordersAndAuto) {
  CS s;
  // Neither size nor percentage is given, so the auto size is taken; a negative one, as in the
  // next check, is raised to 0.
  EXPECT_EQ(resolve_box_size(-1, -1, 400, 33, s, true), 33);
  EXPECT_EQ(resolve_box_size(-1, -1, 400, -5, s, true), 0);
  EXPECT_EQ(resolve_box_size(-1, 2550, 400, 0, s, true), 102);  // 25.5% of 400
  s.padding_left = 3;
  s.padding_right = 4;
  s.padding_top = 7;
  s.border_style = CS::BorderStyle::Solid;
  s.border_sides = kSideLeft | kSideTop;
  s.border_left_width = 2;
  s.border_right_width = 9;  // no border style on the right: not counted
  s.border_top_width = 1;
  // Content sizing adds the padding and border of the axis: 10 + 3 + 4 + 2 = 19 across, and 10 + 7
  // + 1 = 18 down in the next check. The 9 of the right border is left out because border_sides
  // does not name that side.
  EXPECT_EQ(resolve_box_size(10, -1, 0, 0, s, true), 19);
  EXPECT_EQ(resolve_box_size(10, -1, 0, 0, s, false), 18);
  s.border_box = 1;
  // With border_box the given 10 already includes padding and border, so nothing is added.
  EXPECT_EQ(resolve_box_size(10, -1, 0, 0, s, true), 10);
  // border_box is still set, so the 9 of horizontal padding and border are not added to the 0 that
  // 0% of 100 gives.
  EXPECT_EQ(resolve_box_size(-20, 0, 100, 0, s, true), 0);  // 0% is a percentage
}

// ---- animations ----

class AnimationRestart : public ::testing::Test {
 protected:
  // Loading starts the animation and counts the block once, which is the state each test begins
  // from: one animated block with a start time.
  void SetUp() override {
    doc.set_html("<style>@keyframes spin{to{opacity:0}}</style><div id=a style='animation:spin 2s linear'>x</div>");
    a = block_of(doc, "a");
  }
  // Looks the block up by its index on each call, so the tests hold no reference across a restyle.
  Block const& block() { return doc.impl().model.blocks[size_t(a)]; }
  Document doc;
  int32_t a = -1;
};

TEST_F(AnimationRestart, UnchangedSettingsKeepTheirStart) {
  // A copy, taken before the restyle, to compare the start time with afterwards.
  auto start = block().keyframes.get().animation_start;
  // The colour changes, so the block really is restyled, but the animation settings are the same.
  // A new start here would make a running animation jump back to its beginning on any unrelated
  // style change.
  set_inline_style(doc, "a", "animation:spin 2s linear;color:red");
  restyle_block(doc.impl(), a);
  EXPECT_EQ(block().keyframes.get().animation_start, start);
  EXPECT_EQ(doc.impl().styles.animated_block_count, 1);
}

TEST_F(AnimationRestart, ANewDurationRestartsWithoutCounting) {
  auto start = block().keyframes.get().animation_start;
  set_inline_style(doc, "a", "animation:spin 3s linear");
  restyle_block(doc.impl(), a);
  // Strictly later: the restart takes its time at the restyle, after the one taken at load.
  EXPECT_GT(block().keyframes.get().animation_start, start);
  EXPECT_EQ(block().animation().duration, 3.0f);
  // The block was animated before and still is, so the count must stay at 1. Counting each restart
  // would leave it above 0 after the animation has been removed.
  EXPECT_EQ(doc.impl().styles.animated_block_count, 1);
}

TEST_F(AnimationRestart, StoppingAndStartingCountsNeverBelowZero) {
  set_inline_style(doc, "a", "color:red");
  restyle_block(doc.impl(), a);
  EXPECT_EQ(doc.impl().styles.animated_block_count, 0);
  set_inline_style(doc, "a", "animation:spin 1s");
  restyle_block(doc.impl(), a);
  EXPECT_EQ(doc.impl().styles.animated_block_count, 1);
  // Sets the count to 0 while the block is still animated. Removing the animation then takes one
  // away from nothing, and without a lower limit the count would become -1.
  doc.impl().styles.animated_block_count = 0;
  set_inline_style(doc, "a", "");
  restyle_block(doc.impl(), a);
  EXPECT_EQ(doc.impl().styles.animated_block_count, 0);
}

// ---- blocks without element ----

TEST(RestyleSynthetic, TextAndRunsFollowTheirContainer) {
  Document doc;
  doc.set_html("<p id=p style='color:#010203;font-size:12px'>plain <b>bold</b></p>");
  auto& d = doc.impl();
  int32_t p = block_of(doc, "p");
  // The blocks are in document order: the paragraph, the run that holds its inline content, then
  // the first text. The asserts below check this, because the indices would otherwise point at the
  // wrong blocks without notice.
  int32_t run = p + 1, text = p + 2;
  ASSERT_TRUE(d.model.blocks[size_t(run)].inline_run);
  ASSERT_EQ(d.model.blocks[size_t(text)].tag, "#text");
  set_inline_style(doc, "p", "color:#0a0b0c;font-size:20px;text-align:right");
  // Restyles p before the run and the text, which have no element of their own and take their
  // values from p's new style.
  EXPECT_TRUE(restyle_subtree(d, p));
  CS const& rc = d.styles.style_store.computed(d.model.blocks[size_t(run)].element);
  EXPECT_EQ(rc.font_size, 20);
  EXPECT_EQ(rc.display, CS::Display::Flex);  // a run stays a run
  // The run is a flex box, so the container's text-align:right reaches it as justify-content: end.
  EXPECT_EQ(rc.justify_content, CS::JustifyContent::End);
  // The colour is read from the animated part of the store, where the font size and other layout
  // values are in the computed part. Colours are packed as RGBA with the alpha in the lowest byte.
  EXPECT_EQ(d.styles.style_store.animated(d.model.blocks[size_t(run)].element).color, 0x0a0b0cffu);
  EXPECT_EQ(d.styles.style_store.computed(d.model.blocks[size_t(text)].element).font_size, 20);
  EXPECT_EQ(d.styles.style_store.animated(d.model.blocks[size_t(text)].element).color, 0x0a0b0cffu);
  // The first pass stored the styles of the run and the text as well, so a second one has nothing
  // to report for them either.
  EXPECT_FALSE(restyle_subtree(d, p));
}

TEST(RestyleSynthetic, GeneratedTextKeepsItsPaddingAndColourAndEmptyOnesAreLeftAlone) {
  Document doc;
  doc.set_html(
      "<style>.x::before{content:'*';color:#00ff00;padding-left:4px} .y::after{content:''}</style>"
      "<div id=x class=x style='color:#010101'>a</div><div id=y class=y>b</div>");
  auto& d = doc.impl();
  int32_t before = -1, after = -1;
  // Generated blocks are found by their tag, since they have no id to look up. An index stays at
  // -1 when there is no such block.
  for (size_t i = 0; i < d.model.blocks.size(); ++i) {
    if (d.model.blocks[i].tag == "#before") before = int32_t(i);
    if (d.model.blocks[i].tag == "#after") after = int32_t(i);
  }
  ASSERT_GE(before, 0);
  // A copy and not a reference, because the restyle below writes to the same entry.
  CS const kept = d.styles.style_store.computed(d.model.blocks[size_t(before)].element);
  set_inline_style(doc, "x", "color:#020202;font-size:30px");
  restyle_subtree(d, block_of(doc, "x"));
  Block const& g = d.model.blocks[size_t(before)];
  // The font size is inherited from x and follows it to 30, while the padding and colour are set
  // by the ::before rule and must survive. A restyle that just copied the container's style would
  // lose both, and the colour would be 0x020202ff.
  EXPECT_EQ(d.styles.style_store.computed(g.element).font_size, 30);
  EXPECT_EQ(d.styles.style_store.computed(g.element).padding_left, kept.padding_left);
  EXPECT_EQ(d.styles.style_store.animated(g.element).color, 0x00ff00ffu);
  // Whether a block exists for this ::after is left open; the checks apply if there is one, and
  // then its stored style must come through the restyle without a layout change.
  if (after >= 0) {
    CS const old = d.styles.style_store.computed(d.model.blocks[size_t(after)].element);
    EXPECT_FALSE(restyle_block(d, after));
    EXPECT_FALSE(layout_affecting_change(old, d.styles.style_store.computed(d.model.blocks[size_t(after)].element)));
  }
}

// Text of a flattened inline element keeps that element's style and follows its container.
TEST(RestyleSynthetic, FlattenedTextIsMadeFromItsElementAgain) {
  Document doc;
  doc.set_html("<style>.s::before{content:'*'}</style><p id=p style='color:#010203'>a <em class=s>it</em></p>");
  auto& d = doc.impl();
  // Returns a pointer into the block list. It stays usable through the restyles below because they
  // change stored styles and do not collect the blocks again.
  auto find = [&](std::string_view tag, std::string_view text) {
    for (Block const& b : d.model.blocks)
      if (b.tag == tag && b.text == text) return &b;
    return static_cast<Block const*>(nullptr);
  };
  Block const* it = find("#text", "it");
  Block const* star = find("#before", "*");
  ASSERT_TRUE(it && star);
  ASSERT_EQ(d.styles.style_store.computed(it->element).font_style, CS::FontStyle::Italic);
  set_inline_style(doc, "p", "color:#0a0b0c");
  restyle_subtree(d, block_of(doc, "p"));
  // Both texts get their italic from the em, which has no block of its own here, and their colour
  // from p through the em. Taking p's style directly would give the right colour but lose the
  // italic.
  for (Block const* b : {it, star}) {
    EXPECT_EQ(d.styles.style_store.computed(b->element).font_style, CS::FontStyle::Italic) << b->text;
    EXPECT_EQ(d.styles.style_store.animated(b->element).color, 0x0a0b0cffu) << b->text;
  }
  // The paragraph's own text must not pick up the style of the em beside it.
  EXPECT_EQ(d.styles.style_store.computed(find("#text", "a")->element).font_style, CS::FontStyle::Normal);
  // Once the element is gone, its text takes the container's style.
  quorvex::dom::destroy(element_by_id(doc, "p")->last_child());
  // The em has been destroyed, but the blocks were not collected again, so its text block still
  // exists and has to get its style from somewhere.
  restyle_subtree(d, block_of(doc, "p"));
  EXPECT_EQ(d.styles.style_store.computed(it->element).font_style, CS::FontStyle::Normal);
}

TEST(RestyleSynthetic, AnElementBlockWhoseElementIsGoneIsLeftAlone) {
  Document doc;
  doc.set_html("<div id=a>x</div>");
  // The index is taken while the element exists, since it is found by the element's id.
  int32_t a = block_of(doc, "a");
  quorvex::dom::destroy(element_by_id(doc, "a"));
  // The block still refers to an element that no longer exists. The restyle has to notice this and
  // report no change.
  EXPECT_FALSE(restyle_block(doc.impl(), a));
}

// ---- walks ----

TEST(Restyle, BadIndicesAndEmptyLists) {
  Document doc;
  // Nothing has been loaded yet, so there are no blocks to walk and nothing to report.
  EXPECT_FALSE(restyle_all_blocks(doc.impl()));
  doc.set_html("<div id=a>x</div>");
  EXPECT_FALSE(restyle_subtree(doc.impl(), -1));
  // The block count is the first index past the end, the smallest one that is too large.
  EXPECT_FALSE(restyle_subtree(doc.impl(), int32_t(doc.impl().model.blocks.size())));
  EXPECT_FALSE(restyle_block(doc.impl(), -1));
}

TEST(Restyle, ASubtreeIsItsContiguousRunOfDescendants) {
  Document doc;
  doc.set_html("<div id=a><p id=b>x</p><p id=c>y</p></div><div id=d>z</div>");
  auto const& blocks = doc.impl().model.blocks;
  int32_t a = block_of(doc, "a"), d = block_of(doc, "d");
  // subtree_end gives the index after the last descendant, so a's subtree is the range from a up
  // to but not including d. For the last block in the list the result is the block count.
  EXPECT_EQ(subtree_end(blocks, a), d);
  EXPECT_EQ(subtree_end(blocks, d), int32_t(blocks.size()));
  EXPECT_TRUE(is_descendant_of_or_self(blocks, 5, 5));
  EXPECT_TRUE(is_descendant_of_or_self(blocks, block_of(doc, "c"), a));
  EXPECT_FALSE(is_descendant_of_or_self(blocks, d, a));
  // A block counts as its own descendant, as with 5 and 5 above, but two equal invalid indices do
  // not.
  EXPECT_FALSE(is_descendant_of_or_self(blocks, -1, -1));
  // Only the subtree is restyled: d keeps its stale stored style.
  set_inline_style(doc, "c", "padding:4px");
  set_inline_style(doc, "d", "padding:4px");
  EXPECT_TRUE(restyle_subtree(doc.impl(), a));
  EXPECT_EQ(computed_of(doc, "c").padding_top, 4);
  EXPECT_EQ(computed_of(doc, "d").padding_top, 0);
}

TEST(Restyle, ParentStylesComeFromTheNearestElementBlockOrTheRoot) {
  Document doc;
  doc.set_html("<div id=a style='color:#0000ff'>text</div>");
  auto& d = doc.impl();
  int32_t a = block_of(doc, "a");
  EXPECT_EQ(build_parent_style(d, a + 2).animated.color, 0x0000ffffu);  // "#text" under the run under a
  // Custom properties come from the same block as the inherited values, so text below a sees the
  // properties that a sees.
  EXPECT_EQ(build_parent_style(d, a + 2).custom_properties, d.model.blocks[size_t(a)].custom_properties);
  // The div has no element block above it, so the root style stands in for a parent; the invalid
  // index -1 in the next check gets it as well.
  EXPECT_EQ(build_parent_style(d, a).animated.color, d.styles.root_style.animated.color);
  EXPECT_EQ(build_parent_style(d, -1).computed.font_size, d.styles.root_style.computed.font_size);
}

// ---- re-matching ----

TEST(Rematch, ASubtreeOrTheWholeBody) {
  Document doc;
  doc.set_html("<style>.on{padding:7px}</style><div id=a><p id=b>x</p></div><div id=c>y</div>");
  // The class is set on the DOM element directly and not through the document, so the stored
  // matches are out of date until something matches again.
  element_by_id(doc, "b")->set_attribute("class", "on");
  element_by_id(doc, "c")->set_attribute("class", "on");
  auto& d = doc.impl();
  ASSERT_TRUE(rematch_stylesheet_matches_for_subtree(d, block_of(doc, "a")));
  // Cached styles were resolved from the old matches. Without clearing them the restyle could
  // return those and b would keep a padding of 0.
  d.styles.resolver->clear_cache();
  restyle_all_blocks(d);
  EXPECT_EQ(computed_of(doc, "b").padding_top, 7);
  EXPECT_EQ(computed_of(doc, "c").padding_top, 0);  // still matched as before
  // An index outside the block list means the whole body, so this time c is matched again too.
  ASSERT_TRUE(rematch_stylesheet_matches_for_subtree(d, 9999));
  d.styles.resolver->clear_cache();
  restyle_all_blocks(d);
  EXPECT_EQ(computed_of(doc, "c").padding_top, 7);
}

TEST(Rematch, NothingWithoutADom) {
  Document doc;
  // No page was loaded, so there are no elements to match, and the function says so by returning
  // false.
  EXPECT_FALSE(rematch_stylesheet_matches_for_subtree(doc.impl(), -1));
}

// Long chains of `~` (alone, or mixed with `+`, `>` and descendants) over many siblings: a page
// loads and restyles after class changes in bounded time, and each element ends matched as the
// chain says. Matching by trying every combination of siblings would take hours for these.
TEST(Rematch, LongSiblingChainsLoadAndRestyle) {
  auto repeat = [](std::string const& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
  };
  struct Case {
    std::string selector;
    int first_match;  // the lowest sibling index the chain can reach once d0 has class a
    // True when the chain contains .a, so that nothing matches until d0 gets the class.
    bool needs_class;
  };
  // Each step of a chain uses up one sibling. With `.a ~ ` and 15 times `div + div ~ `, d0 is the
  // .a, d1 to d30 fill the middle and the final div is d31 at the earliest. The 44 steps of the
  // second case leave just the last sibling, d44, to match.
  Case const cases[] = {
      {repeat("div ~ ", 30) + "div", 30, false},
      {repeat("div ~ ", 44) + "div", 44, false},
      {".a ~ " + repeat("div ~ ", 29) + "div", 30, true},
      {".a ~ " + repeat("div + div ~ ", 15) + "div", 31, true},
      {"body > .a ~ " + repeat("div ~ ", 29) + "div", 30, true},
      {"body .a ~ " + repeat("div ~ div + ", 10) + "div", 21, true},
      {repeat("div ~ ", 20) + ".a ~ " + repeat("div ~ ", 30) + "div", 99, true},  // d0 has no 20 before it
  };
  // The highest index is 44, so a first match of 99 means that no element may match.
  int const count = 45;
  for (Case const& c : cases) {
    SCOPED_TRACE(c.selector);
    std::string html = "<style>" + c.selector + "{color:rgb(200,0,0)}</style><body>";
    for (int i = 0; i < count; ++i) html += "<div id=d" + std::to_string(i) + "></div>";
    Document doc;
    doc.set_html(html + "</body>");
    auto check = [&](bool with_class) {
      for (int i = 0; i < count; ++i) {
        // Every sibling from the first match on is red, since a `~` can skip any number of
        // siblings in between.
        bool const red = i >= c.first_match && (with_class || !c.needs_class);
        EXPECT_EQ(colour_of(doc, "d" + std::to_string(i)) == 0xc80000ffu, red) << "d" << i;
      }
    };
    check(false);
    // Set through the document, which matches and restyles by itself, so the colours can be
    // checked right away.
    ASSERT_TRUE(doc.set_attribute_by_id("d0", "class", "a"));
    check(true);
    // Taking the class away has to undo every match that depended on it, including those at the
    // far end of the chain.
    ASSERT_TRUE(doc.remove_attribute_by_id("d0", "class"));
    check(false);
  }
}

// :has() rules over a deep nest: when a class change at the bottom reaches every ancestor's
// :has() answer (re-matched as the ancestors of the change, or with the whole subtree), and when
// a whole subtree is matched again (as after a view's patch), each ancestor's answer is found
// once for the pass. Matching a nest twice as deep must take about twice the work (counted in
// match steps), not four or eight times; and every answer is fresh after each change.
TEST(Rematch, HasOverADeepNestRestylesWithWorkInProportionToTheDepth) {
  struct Case {
    char const* rule;
    bool (*red)(bool leaf);  // whether every div is coloured by the rule (else none is)
  };
  Case const cases[] = {
      // Without a .leaf the body is an ancestor without one: every div matches. With it at the
      // bottom, every ancestor of every div holds it.
      {":not(:has(.leaf)) div", [](bool leaf) { return !leaf; }},
      // Every div above the .leaf holds it; the .leaf inherits their colour.
      {"div:has(.leaf)", [](bool leaf) { return leaf; }},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.rule);
    // Match steps counted at both depths: index 0 is the nest of 100 divs, index 1 the nest of
    // 200.
    uint64_t class_work[2] = {}, subtree_work[2] = {};
    for (int twice = 0; twice < 2; ++twice) {
      int const n = 100 << twice;
      std::string html = std::string("<style>") + c.rule + "{color:rgb(200,0,0)}</style><body>";
      // All the divs are opened before the first is closed, so each one is the only child of the
      // one before, with d0 outermost.
      for (int i = 0; i < n; ++i) html += "<div id=d" + std::to_string(i) + ">";
      for (int i = 0; i < n; ++i) html += "</div>";
      Document doc;
      doc.set_html(html + "</body>");
      auto check = [&](bool leaf) {
        for (int i = 0; i < n; ++i)
          EXPECT_EQ(colour_of(doc, "d" + std::to_string(i)) == 0xc80000ffu, c.red(leaf)) << "d" << i << " of " << n;
      };
      check(false);
      std::string const last = "d" + std::to_string(n - 1);
      // The counter keeps running over the whole program, so the work of one step is the
      // difference of two readings. Taking the first reading here leaves out the steps spent on
      // loading the page.
      uint64_t const before = quorvex::css::selector_match_steps();
      ASSERT_TRUE(doc.set_attribute_by_id(last, "class", "leaf"));
      class_work[twice] = quorvex::css::selector_match_steps() - before;
      check(true);
      uint64_t const before_subtree = quorvex::css::selector_match_steps();
      // -1 matches the whole body again. Nothing has changed since the last check, so the colours
      // must be the same afterwards and just the amount of work is of interest.
      ASSERT_TRUE(rematch_stylesheet_matches_for_subtree(doc.impl(), -1));
      subtree_work[twice] = quorvex::css::selector_match_steps() - before_subtree;
      check(true);
      ASSERT_TRUE(doc.remove_attribute_by_id(last, "class"));
      check(false);
    }
    // Without this, a counter that stands still would pass the ratio check below with 0 <= 0.
    EXPECT_GT(class_work[0], 0u);
    // Work in proportion to the depth gives a factor of about 2, and the margin up to 2.5 leaves
    // room for uneven small costs. If depth 100 takes 1000 steps, depth 200 may take 2500; growth
    // with the square of the depth would need about 4000 and fail.
    EXPECT_LE(double(class_work[1]), 2.5 * double(class_work[0]))
        << "class change: match steps " << class_work[0] << " then " << class_work[1];
    EXPECT_GT(subtree_work[0], 0u);
    EXPECT_LE(double(subtree_work[1]), 2.5 * double(subtree_work[0]))
        << "subtree: match steps " << subtree_work[0] << " then " << subtree_work[1];
  }
}

}  // namespace

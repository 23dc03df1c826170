// A real document painting itself: pages loaded, styled and laid out by the library, then drawn
// into the recording painter; the op sequences show order, passes and effects.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>

#include "dom/dom.hpp"
#include "framework/document/document_impl.hpp"
#include "framework/document/model/blocks.hpp"
#include "framework/layout/pass_caches.hpp"
#include "quorvex/document.hpp"
#include "recording_painter.hpp"

namespace {

using namespace quorvex;
using test::RecordingPainter;
using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::MatchesRegex;
using ::testing::Not;

// A page laid out at 400 x 300 and drawn once per call of draw().
struct Page {
  Document doc;
  RecordingPainter painter;

  explicit Page(std::string const& html) {
    doc.set_html("<style>body{margin:0}</style>" + html);
    doc.layout(400, 300, &painter);
  }
  std::vector<std::string> const& draw() {
    painter.ops.clear();
    painter.paths.clear();
    doc.draw(painter);
    EXPECT_TRUE(painter.balanced());
    return painter.ops;
  }
  detail::DocumentImpl& impl() { return doc.impl(); }
  int32_t block(std::string_view id) {
    for (size_t i = 0; i < impl().model.blocks.size(); ++i)
      if (detail::block_id(impl(), impl().model.blocks[i]) == id) return int32_t(i);
    ADD_FAILURE() << "no block #" << id;
    return 0;
  }
  Rect rect(std::string_view id) { return impl().model.blocks[size_t(block(id))].rect; }
};

// The index of the first op that starts with `prefix` and contains `part`; -1 when none.
int find(std::vector<std::string> const& ops, std::string_view prefix, std::string_view part = {}) {
  for (size_t i = 0; i < ops.size(); ++i)
    if (ops[i].starts_with(prefix) && ops[i].find(part) != std::string::npos) return int(i);
  return -1;
}

std::string fill(Rect const& r, std::string_view color) {
  return "fill_rect " + test::fmt(r) + " " + std::string(color);
}

// ---- canvas ----

TEST(DocumentDraw, TheCanvasIsTheBodysBackgroundOverTheContentAndComesFirst) {
  Page page(R"~(<body style="background:#102030"><div style="height:500px"></div></body>)~");
  auto const& ops = page.draw();
  ASSERT_FALSE(ops.empty());
  Size const content = page.doc.content_size();
  EXPECT_EQ(ops.front(), fill({0, 0, content.w, content.h}, "#102030ff"));
  EXPECT_EQ(content.h, 500);
}

TEST(DocumentDraw, ATransparentBodyPaintsNoCanvas) {
  Page page(R"~(<body style="background:transparent"><div style="height:50px;background:#ff0000"></div>)~");
  auto const& ops = page.draw();
  ASSERT_FALSE(ops.empty());
  EXPECT_THAT(ops.front(), HasSubstr("#ff0000ff"));
}

// ---- order ----

TEST(DocumentDraw, AChildsBoxPaintsBeforeItsParentsText) {
  Page page(R"~(<div style="background:#ff0000">parent text<p style="margin:0;background:#00ff00">child</p></div>)~");
  auto const& ops = page.draw();
  int const parent_box = find(ops, "fill_rect", "#ff0000ff"), child_box = find(ops, "fill_rect", "#00ff00ff");
  int const parent_text = find(ops, "text_box", "'parent text'"), child_text = find(ops, "text_box", "'child'");
  ASSERT_GE(parent_box, 0);
  ASSERT_GE(parent_text, 0);
  EXPECT_LT(parent_box, child_box);
  EXPECT_LT(child_box, parent_text);
  EXPECT_LT(parent_text, child_text);
}

TEST(DocumentDraw, ARaisedZIndexPaintsAfterLaterSiblings) {
  Page page(R"~(<div id=a style="position:relative;z-index:5;height:40px;background:#0000ff">
                 <p style="margin:0;background:#ffff00">inside</p></div>
               <div id=b style="height:40px;background:#00ff00">later</div>)~");
  auto const& ops = page.draw();
  int const raised = find(ops, "fill_rect", "#0000ffff"), inside = find(ops, "fill_rect", "#ffff00ff");
  int const later = find(ops, "fill_rect", "#00ff00ff"), later_text = find(ops, "text_box", "'later'");
  ASSERT_GE(later, 0);
  EXPECT_GT(raised, later_text);  // the whole raised run follows the z-index 0 run
  EXPECT_GT(inside, raised);
  EXPECT_EQ(ops[size_t(raised)], fill(page.rect("a"), "#0000ffff"));
}

// ---- what is not painted ----

TEST(DocumentDraw, DisplayNoneHidesTheSubtreeAndVisibilityOnlyTheBlock) {
  Page page(R"~(<div style="display:none;background:#ff0000"><p style="display:block;background:#00ff00">x</p></div>
               <div style="visibility:hidden;background:#0000ff;height:30px">hidden text
                 <p style="visibility:visible;margin:0;background:#ffff00">shown</p></div>)~");
  auto const& ops = page.draw();
  EXPECT_EQ(find(ops, "fill_rect", "#ff0000ff"), -1);
  EXPECT_EQ(find(ops, "fill_rect", "#00ff00ff"), -1);
  EXPECT_EQ(find(ops, "text_box", "'x'"), -1);
  EXPECT_EQ(find(ops, "fill_rect", "#0000ffff"), -1);
  EXPECT_GE(find(ops, "fill_rect", "#ffff00ff"), 0);
  EXPECT_GE(find(ops, "text_box", "'shown'"), 0);
}

// ---- effects ----

TEST(DocumentDraw, OpacityMultipliesDownTheTree) {
  Page page(R"~(<div style="opacity:0.5;background:#ff0000"><p style="opacity:0.5;background:#00ff00">x</p></div>
               <div style="opacity:0.999995;background:#0000ff">y</div>)~");
  auto const& ops = page.draw();
  int const parent = find(ops, "fill_rect", "#ff0000ff"), child = find(ops, "fill_rect", "#00ff00ff");
  ASSERT_GE(parent, 1);
  ASSERT_GE(child, 1);
  EXPECT_EQ(ops[size_t(parent - 1)], "push_alpha 0.5");
  EXPECT_EQ(ops[size_t(child - 1)], "push_alpha 0.25");
  int const nearly = find(ops, "fill_rect", "#0000ffff");
  EXPECT_THAT(ops[size_t(nearly - 1)], Not(HasSubstr("push_alpha")));
}

// A translated scroll container scrolled by 50 px: its content moves up inside the container's
// clip and transform; the thumb is painted after the content, inside a transform that undoes
// the container's own.
TEST(DocumentDraw, AScrolledContainerClipsItsContentAndPaintsItsThumbOutsideItsTransform) {
  Page page(
      R"~(<div id=s style="overflow:auto;height:100px;width:200px;border:2px solid #000000;transform:translateX(10px)">
                 <div id=c style="height:400px;background:#ff0000"></div></div>)~");
  int32_t const s = page.block("s");
  page.impl().model.blocks[size_t(s)].scroll_y = 50;
  auto const& ops = page.draw();
  Rect content = page.rect("c");
  content.y -= 50;
  int const box = find(ops, "fill_rect", "#ff0000ff");
  ASSERT_GE(box, 2);
  EXPECT_EQ(ops[size_t(box)], fill(content, "#ff0000ff"));
  Rect const sr = page.rect("s");
  EXPECT_EQ(ops[size_t(box - 1)], "push_clip " + test::fmt(Rect{sr.x + 2, sr.y + 2, sr.w - 4, sr.h - 4}));
  EXPECT_THAT(ops[size_t(box - 2)], MatchesRegex("push_transform 1 0 -?0 1 10 0"));
  int const thumb = find(ops, "fill_rounded_rect", "#9ca0b0c0");
  ASSERT_GT(thumb, box);
  EXPECT_THAT(ops[size_t(thumb - 1)], MatchesRegex("push_transform 1 -?0 -?0 1 -10 -?0"));
  EXPECT_EQ(ops[size_t(thumb + 1)], "pop_transform");
  EXPECT_THAT(ops[size_t(thumb)], HasSubstr(" r3 "));
}

// Placement is carried down from parents: every level adds its translation and its clip, however
// deep the page.
TEST(DocumentDraw, DeepNestingComposesTransformsAndClipsFromEveryLevel) {
  constexpr int kDepth = 400;
  std::string html;
  for (int i = 0; i < kDepth; ++i)
    html += R"~(<div style="transform:translateX(1px);overflow:hidden;padding-top:1px">)~";
  html += R"~(<p id=leaf style="height:10px;margin:0;background:#ff0000"></p>)~";
  for (int i = 0; i < kDepth; ++i) html += "</div>";
  Page page(html);
  auto const& ops = page.draw();
  int const leaf = find(ops, "fill_rect", "#ff0000ff");
  ASSERT_GE(leaf, 2);
  Rect const r = page.rect("leaf");
  EXPECT_EQ(r.y, kDepth);
  // Each box clips in its own coordinates, under its transform: in the innermost box's, the
  // outermost one's padding box lies 399 px to the left and leaves a 1 px column of it.
  EXPECT_EQ(ops[size_t(leaf - 1)], "push_clip " + test::fmt(Rect{0, kDepth - 1, 1, 11}));
  EXPECT_THAT(ops[size_t(leaf - 2)], MatchesRegex("push_transform 1 0 -?0 1 400 0"));
}

TEST(DocumentDraw, KeyframeAnimationsAreSampledWhenPainted) {
  Page page(R"~(<style>@keyframes dim { from { opacity: 0.5 } to { opacity: 0.5 } }</style>
               <div style="animation: dim 100s linear;background:#ff0000">x</div>)~");
  auto const& ops = page.draw();
  int const box = find(ops, "fill_rect", "#ff0000ff");
  ASSERT_GE(box, 1);
  EXPECT_EQ(ops[size_t(box - 1)], "push_alpha 0.5");
}

// ---- inline SVG ----

TEST(DocumentDraw, AnInlineSvgIsPaintedInItsBlockBetweenBackgroundAndBorder) {
  Page page(R"~(<div id=d style="width:40px;height:20px;background:#ffffff;border:1px solid #000000">
                 <svg viewBox="0 0 4 2"><rect id=r x="1" width="2" height="2" fill="red"/></svg></div>)~");
  auto const& ops = page.draw();
  int const bg = find(ops, "fill_rect", "#ffffffff"), path = find(ops, "fill_path", "#ff0000ff");
  int const border = find(ops, "ring");
  ASSERT_GE(path, 0);
  EXPECT_LT(bg, path);
  EXPECT_LT(path, border);
  // The view box is stretched onto the border box: x 1..3 of 4 is a quarter to three quarters.
  Rect const d = page.rect("d");
  EXPECT_EQ(d.w, 42);
  std::vector<float> const& p = page.painter.paths.front();
  ASSERT_GE(p.size(), 3u);
  EXPECT_FLOAT_EQ(p[1], float(d.x) + 10.5f);
  EXPECT_FLOAT_EQ(p[2], float(d.y));
}

TEST(DocumentDraw, TheSvgPathCacheStaysWarmAcrossFramesAndFollowsChanges) {
  Page page(
      R"~(<div style="width:40px;height:40px"><svg viewBox="0 0 4 4"><rect id=r width="2" height="2"/></svg></div>)~");
  page.draw();
  ASSERT_EQ(detail::layout_caches(page.impl()).svg_path_cache.size(), 1u);
  dom::Element* rect = detail::find_dom_element_by_id(page.impl(), "r");
  ASSERT_NE(rect, nullptr);
  detail::SvgPathCacheEntry const* entry = detail::layout_caches(page.impl()).svg_path_cache.find(rect);
  ASSERT_NE(entry, nullptr);
  std::vector<float> const first = entry->path;
  uint64_t const hash = entry->key_hash;
  page.draw();
  EXPECT_EQ(detail::layout_caches(page.impl()).svg_path_cache.find(rect)->key_hash, hash);
  rect->set_attribute("width", "4");
  page.draw();
  entry = detail::layout_caches(page.impl()).svg_path_cache.find(rect);
  EXPECT_NE(entry->key_hash, hash);
  EXPECT_NE(entry->path, first);
  page.doc.set_html("<p>other</p>");
  EXPECT_EQ(detail::layout_caches(page.impl()).svg_path_cache.size(), 0u);
}

// ---- custom paint ----

TEST(DocumentDraw, AThrowingCustomPaintIsContainedAndItsPushesClosed) {
  Page page(R"~(<div data-qvx-paint="meter" style="height:30px;border:1px solid #000000"></div>)~");
  int calls = 0;
  page.impl().model.custom_paints["meter"] = [&](Painter& p, Rect const& r) {
    ++calls;
    p.push_clip(r);
    p.fill_rect(r, Color{1, 2, 3, 255});
    throw std::runtime_error("broken meter");
  };
  auto const& ops = page.draw();
  EXPECT_EQ(calls, 1);
  int const own = find(ops, "fill_rect", "#010203ff");
  ASSERT_GE(own, 0);
  EXPECT_EQ(ops[size_t(own + 1)], "pop_clip");  // closed for it
  EXPECT_GT(find(ops, "ring"), own);            // and the border still follows
}

// ---- text and controls ----

TEST(DocumentDraw, ListItemsGetTheirOrdinalsAndTextControlsTheirValue) {
  Page page(R"~(<ol><li style="list-style:decimal">one</li><p>between</p><li style="list-style:decimal">two</li></ol>
               <input id=i value="typed">)~");
  auto const& ops = page.draw();
  EXPECT_GE(find(ops, "text_box", "'1.'"), 0);
  EXPECT_GE(find(ops, "text_box", "'2.'"), 0);
  EXPECT_GE(find(ops, "text_box", "'typed'"), 0);
}

// ---- kept placements ----

// Blocks name shared placements, transforms and clips; placing one block again with ever new
// values (as paint-only changes do between whole placements) keeps the lists bounded and every
// block's own.
TEST(PaintPlacements, SharedEntriesStayBoundedWhenOneBlockIsPlacedAgainAndAgain) {
  detail::PaintPlacements p;
  p.restart();
  p.blocks.assign(50, 0);
  Mat2x3 const turned{0, 1, -1, 0, 10, 20};
  Rect const box{5, 5, 100, 100};
  for (int32_t b = 0; b < 50; ++b) {
    bool const inside = b >= 10;  // blocks 10.. are turned and clipped, as children of block 10
    p.set(b, b > 10 ? 10 : -1, inside ? 0 : b, inside ? turned : Mat2x3{}, inside, detail::BlockClip{box, turned},
          inside ? 9 : -1);
  }
  p.placed_entries = p.size();
  EXPECT_EQ(p.transforms.size(), 2u);  // the identity and the shared turn, also the clips' space
  EXPECT_EQ(p.clips.size(), 2u);
  EXPECT_EQ(p.entries.size(), 11u);  // none (block 0), blocks 1..9 scrolled apart, the turned ones
  for (int i = 0; i < 5000; ++i) {
    Mat2x3 const moved{1, 0, 0, 1, float(i), 0};
    p.set(7, -1, 0, moved, true, detail::BlockClip{Rect{i, 0, 10, 10}, moved}, 3);
    ASSERT_LE(p.size(), 2 * p.placed_entries + 1027);
    ASSERT_EQ(p.transform_of(7), moved);
    ASSERT_EQ(p.transforms[p.of(7).clip_space], moved);
    ASSERT_EQ(p.clips[p.of(7).clip], (Rect{i, 0, 10, 10}));
  }
  for (int32_t b = 0; b < 50; ++b) {
    if (b == 7) continue;
    bool const inside = b >= 10;
    EXPECT_EQ(p.transform_of(b), inside ? turned : Mat2x3{}) << b;
    EXPECT_EQ(p.of(b).clip != 0, inside) << b;
    if (inside) {
      EXPECT_EQ(p.clips[p.of(b).clip], box) << b;
      EXPECT_EQ(p.transforms[p.of(b).clip_space], turned) << b;
      EXPECT_EQ(p.blocks[size_t(b)], p.blocks[10]) << b;  // one shared placement
    }
    EXPECT_EQ(p.of(b).scroll_y, inside ? 0 : b);
    EXPECT_EQ(p.of(b).clip_owner, inside ? 9 : -1);
  }
  EXPECT_EQ(p.of(7).clip_owner, 3);
}

}  // namespace

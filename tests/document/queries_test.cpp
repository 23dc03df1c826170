// Document queries: running animations and the animation clock, the hosted immediate-mode view,
// custom paint registrations and the scroll geometry of named widgets.
#include <gtest/gtest.h>

#include "doc_helpers.hpp"
#include "framework/document/model/imm_runtime.hpp"

namespace {

using namespace quorvex::detail;
using namespace quorvex::detail::test;
using quorvex::Block;
using quorvex::Document;

// ---- animations ----

constexpr char const* kAnimated =
    "<style>@keyframes fade{from{opacity:0}to{opacity:1}}"
    "#once{animation:fade 2s linear}#loop{animation:fade 1s linear infinite}</style>";

TEST(Animations, NoneRunWithoutAnimatedBlocksEvenWithKeyframes) {
  Document doc;
  // The sheet defines the keyframes and both animation rules, but no element has the id "once" or
  // "loop", so no block is counted as animated.
  doc.set_html(std::string(kAnimated) + "<div id=other>x</div>");
  EXPECT_EQ(doc.impl().styles.animated_block_count, 0);
  EXPECT_FALSE(doc.has_active_animations());
}

TEST(Animations, AFiniteAnimationEndsWhenTheClockPassesIt) {
  Document doc;
  doc.set_html(std::string(kAnimated) + "<div id=once>x</div>");
  ASSERT_EQ(doc.impl().styles.animated_block_count, 1);
  EXPECT_TRUE(doc.has_active_animations());
  // The animation lasts 2 seconds: at 1.5 it is still running, at 2.5 it is over.
  doc.set_animation_time_for_testing(1.5);
  EXPECT_TRUE(doc.has_active_animations());
  doc.set_animation_time_for_testing(2.5);
  EXPECT_FALSE(doc.has_active_animations());
  // The block's start equals the document's epoch, so the times given above are measured from the
  // start of the animation.
  EXPECT_EQ(block_by_id(doc, "once").keyframes.get().animation_start, doc.impl().styles.animation_epoch);
  // Negative times count as 0: the animation starts again.
  doc.set_animation_time_for_testing(-3);
  EXPECT_TRUE(doc.has_active_animations());
}

TEST(Animations, AnInfiniteAnimationKeepsRunning) {
  Document doc;
  doc.set_html(std::string(kAnimated) + "<div id=loop>x</div>");
  doc.set_animation_time_for_testing(1000);
  EXPECT_TRUE(doc.has_active_animations());
}

// ---- text editing ----

TEST(TextEditing, ActiveOnlyWhileATextControlHasTheFocus) {
  Document doc;
  EXPECT_FALSE(doc.text_editing_active());
  doc.set_html("<input id=t type=text><button id=b>x</button><textarea id=a></textarea>");
  EXPECT_FALSE(doc.text_editing_active());
  struct Case {
    char const* id;
    bool active;
  } const cases[] = {{"t", true}, {"b", false}, {"a", true}};
  for (Case const& c : cases) {
    // The index is written straight into the input state, so the answer depends only on which
    // block it names: the input and the textarea take text, the button does not.
    doc.impl().input.focused_block = block_of(doc, c.id);
    EXPECT_EQ(doc.text_editing_active(), c.active) << c.id;
  }
  // Equal to the block count, this index is one past the end. It has to be answered with false and
  // not used to read a block.
  doc.impl().input.focused_block = int32_t(doc.impl().model.blocks.size());  // stale index
  EXPECT_FALSE(doc.text_editing_active());
}

// ---- immediate-mode view ----

TEST(ImmView, NothingRunsWithoutAView) {
  Document doc;
  doc.tick_imm();
  EXPECT_FALSE(doc.imm_dirty());
  // The id is well formed, so the refusal comes from the absent runtime and not from its spelling.
  EXPECT_FALSE(doc.invoke_imm_click("qvx-imm-0000000000000001"));
  doc.invalidate_imm();  // no runtime: nothing to mark
  EXPECT_FALSE(doc.imm_dirty());
  EXPECT_EQ(doc.impl().model.dom, nullptr);
}

TEST(ImmView, RunsWhenDirtyAndDispatchesClicksByElementId) {
  Document doc;
  int runs = 0, clicks = 0;
  doc.set_imm_view([&] {
    ++runs;
    // The active runtime is set only while the view function runs: it is found here, and it is
    // null again once tick_imm has returned.
    ASSERT_NE(imm_active_runtime(), nullptr);
    // The 64-bit key is what the element id carries as 16 lower-case hex digits, so this handler
    // is reached through "qvx-imm-abcdef0123456789".
    imm_active_runtime()->register_click(0xabcdef0123456789ull, [&] { ++clicks; });
  });
  ASSERT_NE(doc.impl().model.dom, nullptr);  // an empty page was loaded for it
  EXPECT_TRUE(doc.imm_dirty());
  doc.tick_imm();
  EXPECT_EQ(runs, 1);
  EXPECT_FALSE(doc.imm_dirty());
  EXPECT_EQ(imm_active_runtime(), nullptr);
  doc.tick_imm();  // clean: no run
  EXPECT_EQ(runs, 1);

  // In turn: upper-case digits, 15 digits, a wrong prefix, 17 digits, and a well-formed id for
  // which no handler is registered. None may fall back to the registered handler.
  for (char const* id : {"qvx-imm-ABCDEF0123456789", "qvx-imm-abcdef012345678", "qvx-imx-abcdef0123456789",
                         "qvx-imm-abcdef01234567890", "qvx-imm-0000000000000001"})
    EXPECT_FALSE(doc.invoke_imm_click(id)) << id;
  EXPECT_EQ(clicks, 0);
  EXPECT_TRUE(doc.invoke_imm_click("qvx-imm-abcdef0123456789"));
  EXPECT_EQ(clicks, 1);
  // A handled click marks the view dirty, so the next tick runs it again and it can show what the
  // handler changed.
  EXPECT_TRUE(doc.imm_dirty());
  doc.tick_imm();
  EXPECT_EQ(runs, 2);
  doc.invalidate_imm();
  EXPECT_TRUE(doc.imm_dirty());
}

TEST(ImmView, RunsAgainstTheDomOfTheCurrentPage) {
  Document doc;
  quorvex::dom::Document* seen = nullptr;
  // Setting the view does not run it, so the pointer is first written by the tick after the
  // reload.
  doc.set_imm_view([&] { seen = imm_active_runtime()->dom(); });
  doc.set_html("<p>reloaded</p>");  // the DOM the view was bound to is gone
  doc.tick_imm();
  EXPECT_EQ(seen, doc.impl().model.dom);
}

// ---- custom paint and scroll geometry ----

TEST(CustomPaint, RegistersReplacesAndRemovesByName) {
  Document doc;
  auto& paints = doc.impl().model.custom_paints;
  int which = 0;
  doc.set_custom_paint("chart", [&](quorvex::Painter&, quorvex::Rect const&) { which = 1; });
  doc.set_custom_paint("chart", [&](quorvex::Painter&, quorvex::Rect const&) { which = 2; });
  // An empty name registers nothing, which the size check below confirms.
  doc.set_custom_paint("", [&](quorvex::Painter&, quorvex::Rect const&) { which = 3; });
  ASSERT_EQ(paints.size(), 1u);
  // An empty function takes the entry out instead of storing a painter that cannot be called.
  doc.set_custom_paint("chart", {});
  EXPECT_TRUE(paints.empty());
  EXPECT_EQ(which, 0);
}

TEST(ScrollGeometry, FirstBlockByWidgetName) {
  Document doc;
  // Two blocks carry the name "rows". The values set on the first one are expected back, so the
  // second must not be the one found.
  doc.set_html("<div id=plain>a</div><div id=list data-qvx-name=rows>b</div><div data-qvx-name=rows>c</div>");
  auto& d = doc.impl();
  Block& list = d.model.blocks[size_t(block_of(doc, "list"))];
  list.rect = {0, 10, 300, 120};
  list.scroll_y = 45;
  auto v = doc.virtual_scroll_geometry("rows", false);
  EXPECT_TRUE(v.found);
  EXPECT_EQ(v.offset, 45);
  EXPECT_EQ(v.viewport, 120.0);
  // True asks for the horizontal axis: the viewport is then the width, 300, and the offset is 0
  // because only the vertical scroll was set.
  auto h = doc.virtual_scroll_geometry("rows", true);
  EXPECT_TRUE(h.found);
  EXPECT_EQ(h.offset, 0);
  EXPECT_EQ(h.viewport, 300.0);
  auto none = doc.virtual_scroll_geometry("missing", false);
  EXPECT_FALSE(none.found);
  EXPECT_EQ(none.offset, 0);
  EXPECT_EQ(none.viewport, 0.0);
  // An empty name matches the first block without a name (the page's first block).
  d.model.blocks[0].rect = {0, 0, 0, 33};
  auto unnamed = doc.virtual_scroll_geometry("", false);
  EXPECT_TRUE(unnamed.found);
  EXPECT_EQ(unnamed.viewport, 33.0);
}

}  // namespace

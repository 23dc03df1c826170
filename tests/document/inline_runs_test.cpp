// Inline runs and anonymous text blocks.
#include <gtest/gtest.h>

#include "framework/document/collect/inline_runs.hpp"
#include "framework/document/model/blocks.hpp"
#include "quorvex/document.hpp"

namespace {

using namespace quorvex::detail;
using CS = ComputedStyle;

// The run variable held by the caller decides whether a call creates or reuses. At -1 a block is
// appended and its index written back; otherwise the stored index comes back unchanged. Two calls
// in a row therefore both give 0 and leave one block, and only the reset to -1 makes a second
// block with index 1.
TEST(InlineRuns, OneRunPerOpenRunVariable) {
  quorvex::Document doc;
  auto& d = doc.impl();
  ResolvedStyle container;
  int32_t run = -1;
  int32_t first = ensure_inline_run(d, container, 4, run);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(run, 0);
  EXPECT_EQ(ensure_inline_run(d, container, 4, run), 0);
  EXPECT_EQ(d.model.blocks.size(), 1u);
  run = -1;  // the caller closed it
  EXPECT_EQ(ensure_inline_run(d, container, 4, run), 1);
  ASSERT_EQ(d.model.blocks.size(), 2u);
  quorvex::Block const& b = d.model.blocks[1];
  EXPECT_TRUE(b.inline_run);
  EXPECT_EQ(b.tag, "");
  // Just two blocks exist here, so 4 names neither of them: the parent index is stored as passed,
  // not checked against the block list.
  EXPECT_EQ(b.parent, 4);
  CS const& cs = d.styles.style_store.computed(b.element);
  // Together these four values make the run behave like lines of text: items sit side by side,
  // move on to a further line when they do not fit, and align on their baselines.
  EXPECT_EQ(cs.display, CS::Display::Flex);
  EXPECT_EQ(cs.flex_direction, CS::FlexDirection::Row);
  EXPECT_EQ(cs.flex_wrap, CS::FlexWrap::Wrap);
  EXPECT_EQ(cs.align_items, CS::AlignItems::Baseline);
  EXPECT_EQ(d.styles.style_store.dirty(b.element), kDirtyAll);  // left as acquired
}

TEST(InlineRuns, JustifyFollowsTheContainersTextAlign) {
  struct Case {
    CS::TextAlign align;
    CS::JustifyContent justify;
  } cases[] = {{CS::TextAlign::Start, CS::JustifyContent::Start},
               {CS::TextAlign::Center, CS::JustifyContent::Center},
               {CS::TextAlign::End, CS::JustifyContent::End},
               {CS::TextAlign::Justify, CS::JustifyContent::Start}};
  // A fresh document per case puts the new run at block 0, which is where the expectation looks.
  for (auto const& c : cases) {
    quorvex::Document doc;
    ResolvedStyle container;
    container.computed.text_align = c.align;
    int32_t run = -1;
    ensure_inline_run(doc.impl(), container, -1, run);
    EXPECT_EQ(doc.impl().styles.style_store.computed(doc.impl().model.blocks[0].element).justify_content, c.justify);
  }
}

// The parent gets a distinct value in inherited and in non-inherited fields alike, so a field
// copied by mistake shows up. Font size 20 has to arrive, while padding 10 has to come back as 0
// and Flex as Inline.
TEST(AnonymousText, InheritsTextSettingsButNoBoxProperties) {
  ResolvedStyle parent;
  parent.animated.color = 0xff0000ff;
  parent.computed.font_size = 20;
  parent.computed.padding_left = 10;
  parent.computed.text_transform = CS::TextTransform::Uppercase;
  parent.computed.display = CS::Display::Flex;
  // A shadow is held in two places, the animated fields and the shared layer list, and the text
  // must take over neither.
  parent.animated.shadow_color = 0x000000ff;
  parent.animated.shadow_blur = 4;
  parent.box_shadows = std::make_shared<std::vector<BoxShadowLayer> const>(2);
  parent.custom_properties = std::make_shared<CustomPropertyMap const>(CustomPropertyMap{{"--a", "1"}});
  ResolvedStyle s = anonymous_text_style(parent);
  EXPECT_EQ(s.animated.color, 0xff0000ffu);
  EXPECT_EQ(s.computed.font_size, 20);
  EXPECT_EQ(s.computed.padding_left, 0);
  EXPECT_EQ(s.computed.text_transform, CS::TextTransform::Uppercase);
  EXPECT_EQ(s.computed.display, CS::Display::Inline);
  EXPECT_EQ(s.animated.shadow_blur, 0);
  EXPECT_EQ(s.box_shadows, nullptr);
  EXPECT_EQ(s.custom_properties, parent.custom_properties);  // shared, not copied
}

TEST(AnonymousText, AppendsATextBlockIntoTheRunAndNothingForEmptyText) {
  quorvex::Document doc;
  auto& d = doc.impl();
  ResolvedStyle parent;
  parent.computed.font_size = 30;
  int32_t run = -1;
  int32_t r = ensure_inline_run(d, parent, -1, run);
  // Counted after the run exists, so the baseline includes the run's own slot and a change can
  // come only from the appends below.
  size_t slots = d.styles.style_store.slot_count();
  append_anonymous_inline_text(d, parent, r, "");
  EXPECT_EQ(d.model.blocks.size(), 1u);
  EXPECT_EQ(d.styles.style_store.slot_count(), slots);  // no slot for nothing
  append_anonymous_inline_text(d, parent, r, "hello");
  ASSERT_EQ(d.model.blocks.size(), 2u);
  quorvex::Block const& t = d.model.blocks[1];
  EXPECT_EQ(t.tag, "#text");
  EXPECT_EQ(t.text, "hello");
  EXPECT_EQ(t.parent, r);
  EXPECT_FALSE(t.keyframes.has());  // no animation: its resolved style is the store's
  EXPECT_EQ(d.styles.style_store.computed(t.element).font_size, 30);
  // Unlike a new run, which keeps every dirty bit, the text block has had its style written to the
  // store, so the unwritten bits must be clear.
  EXPECT_EQ(d.styles.style_store.dirty(t.element) & kDirtyUnwritten, 0);
}

}  // namespace

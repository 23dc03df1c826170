// Defaults, copy semantics and encodings of the style records.
#include <gtest/gtest.h>

#include "framework/style/style_records.hpp"

namespace quorvex::detail {
namespace {

// Fixes the default values of the style records and the way they copy, pack and encode. The
// records are built directly, without parser or cascade, so a failed check points at the record or
// its helper function. Several defaults are markers for "not set" and differ between fields, which
// makes them part of the contract with code that tests for them. Copies of a resolved style share
// its larger payloads through pointers, while the plain records must stay trivially copyable.
TEST(Records, ComputedStyleDefaults) {
  ComputedStyle c;
  EXPECT_EQ(c.width, -1);
  EXPECT_EQ(c.height, -1);
  EXPECT_EQ(c.min_width, -1);
  EXPECT_EQ(c.max_width, -1);
  EXPECT_EQ(c.max_height, -1);
  EXPECT_EQ(c.min_height, 0);  // 0 means none here, not -1
  EXPECT_EQ(c.min_height_set, 0);
  // The unset marker is 255 here but -1 for the width and flex-basis percentages, so one shared
  // test for "unset" would not work.
  EXPECT_EQ(c.height_percent, 255);
  EXPECT_EQ(c.flex_basis_percent, -1);
  EXPECT_EQ(c.width_percent, -1);
  EXPECT_EQ(c.flex_basis, -1);
  EXPECT_EQ(c.flex_shrink, 1);
  EXPECT_EQ(c.flex_grow, 0);
  EXPECT_EQ(c.font_size, 16);
  EXPECT_EQ(c.font_weight, 400);
  EXPECT_EQ(c.font_family, 0);
  EXPECT_EQ(c.display, ComputedStyle::Display::Block);
  EXPECT_EQ(c.align_items, ComputedStyle::AlignItems::Stretch);
  EXPECT_EQ(c.cursor, ComputedStyle::Cursor::Default);
  EXPECT_EQ(c.border_sides, 0);
  EXPECT_EQ(c.inset_set, 0);
}

// Scale and opacity start at 1, because a zero-filled record would describe a collapsed, invisible
// element.
TEST(Records, AnimatedStyleDefaults) {
  AnimatedStyle a;
  EXPECT_EQ(a.color, 0xffffffffu);    // opaque white text
  EXPECT_EQ(a.background_color, 0u);  // on a transparent background
  EXPECT_EQ(a.scale_x, 1.0f);
  EXPECT_EQ(a.scale_y, 1.0f);
  EXPECT_EQ(a.origin_x_percent, 50.0f);
  EXPECT_EQ(a.origin_y_percent, 50.0f);
  EXPECT_EQ(a.opacity, 1.0f);
  EXPECT_EQ(a.gradient_kind, GradientKind::None);
  EXPECT_EQ(a.gradient_center_x, 50);
  EXPECT_EQ(a.gradient_center_y, 50);
  EXPECT_EQ(a.gradient_size, 100);
  EXPECT_EQ(a.grid_line_width, 1);
  EXPECT_EQ(a.grid_size, 0);
}

TEST(Records, AnimationDefaultsAndStyleWithoutPayloads) {
  ResolvedStyle s;
  EXPECT_EQ(s.animation.iterations, 1.0f);
  EXPECT_EQ(s.animation.enabled, 0);
  // 0 stands for no animation name. Hashing an empty name does not give it: the result is
  // 0x811c9dc5.
  EXPECT_EQ(s.animation.name_id, 0u);
  EXPECT_EQ(s.animation.timing, ResolvedStyle::CssAnimation::Timing::Ease);
  // A style without these extras holds null pointers rather than empty containers, so readers must
  // test before following them.
  EXPECT_EQ(s.custom_properties, nullptr);
  EXPECT_EQ(s.box_shadows, nullptr);
  EXPECT_EQ(s.gradient_stops, nullptr);
  EXPECT_EQ(s.background_layers, nullptr);
}

// High values are written to all the fields before the first is read back, so a field that is too
// narrow shows up as a changed value.
TEST(Records, BitFieldsHoldTheirWholeRange) {
  ComputedStyle c;
  c.cursor = ComputedStyle::Cursor::RowResize;
  c.list_style = ComputedStyle::ListStyle::None;
  c.overflow = ComputedStyle::Overflow::Auto;
  c.vertical_align = ComputedStyle::VerticalAlign::TextBottom;
  c.align_self = ComputedStyle::AlignSelf::Baseline;
  // 15 fills four bits; a field of three bits would read back as 7.
  c.border_sides = 15;
  c.inset_set = 15;
  c.inset_percent = 15;
  c.text_decoration = 7;
  EXPECT_EQ(c.cursor, ComputedStyle::Cursor::RowResize);
  EXPECT_EQ(c.list_style, ComputedStyle::ListStyle::None);
  EXPECT_EQ(c.overflow, ComputedStyle::Overflow::Auto);
  EXPECT_EQ(c.vertical_align, ComputedStyle::VerticalAlign::TextBottom);
  EXPECT_EQ(c.align_self, ComputedStyle::AlignSelf::Baseline);
  EXPECT_EQ(c.border_sides, 15);
  EXPECT_EQ(c.inset_set, 15);
  EXPECT_EQ(c.inset_percent, 15);
  EXPECT_EQ(c.text_decoration, 7);
  // Neighbouring fields are untouched.
  EXPECT_EQ(c.font_style, ComputedStyle::FontStyle::Normal);
  EXPECT_EQ(c.resize, ComputedStyle::Resize::None);
  EXPECT_EQ(c.margin_left_auto, 0);
}

TEST(Records, CopiesSharePayloadsThatOutliveTheSource) {
  auto source = std::make_unique<ResolvedStyle>();
  // The vector is const because several styles may point at it: a change for one style needs a new
  // vector.
  source->box_shadows = std::make_shared<std::vector<BoxShadowLayer> const>(
      std::vector<BoxShadowLayer>{{0xff0000ff, 1, 2, 3, 4, 0}, {0x00ff00ff, 5, 6, 7, 8, 1}});
  auto map = std::make_shared<CustomPropertyMap>();
  (*map)["--a"] = " red";
  source->custom_properties = map;
  ResolvedStyle copy = *source;
  // Equal addresses show that copying the style copied the pointer, not the layers.
  EXPECT_EQ(copy.box_shadows.get(), source->box_shadows.get());
  // Ends the source's share of the payloads; the copy's own references must keep them alive for
  // the reads below.
  source.reset();
  ASSERT_NE(copy.box_shadows, nullptr);
  ASSERT_EQ(copy.box_shadows->size(), 2u);
  EXPECT_EQ((*copy.box_shadows)[1].x, 5);
  EXPECT_EQ(copy.custom_properties->at("--a"), " red");
}

TEST(Records, ColourConvertsToColorOrder) {
  // The highest byte becomes the first component: 0x11223344 splits into 11, 22, 33, 44.
  EXPECT_EQ(to_color(0x11223344u), (Color{0x11, 0x22, 0x33, 0x44}));
  EXPECT_EQ(to_color(0u), (Color{0, 0, 0, 0}));
}

// FNV-1a starts from the offset basis, then for each byte applies xor and multiplies by 0x01000193
// modulo 2^32. For "a" that is (0x811c9dc5 ^ 0x61) * 0x01000193 = 0xe40c292c. Letter case changes
// the id.
TEST(Records, AnimationNameIdIsFnv1aWithZeroReserved) {
  EXPECT_EQ(animation_name_id(""), 0x811c9dc5u);   // the offset basis
  EXPECT_EQ(animation_name_id("a"), 0xe40c292cu);  // published FNV-1a test vector
  EXPECT_EQ(animation_name_id("foobar"), 0xbf9cf968u);
  EXPECT_NE(animation_name_id("spin"), animation_name_id("Spin"));
}

// Only the second number, the generation, decides whether an id is none: {7, 0} is none, {0, 1} is
// not. Ids that differ in generation alone are unequal.
TEST(Records, ElementIdWithGenerationZeroIsNone) {
  EXPECT_TRUE((ElementId{7, 0}).is_none());
  EXPECT_FALSE((ElementId{0, 1}).is_none());
  EXPECT_EQ((ElementId{3, 2}), (ElementId{3, 2}));
  EXPECT_NE((ElementId{3, 2}), (ElementId{3, 3}));
  // Adding a member with its own copy logic, such as a string or shared pointer, to one of these
  // records stops the build here.
  static_assert(std::is_trivially_copyable_v<ComputedStyle>);
  static_assert(std::is_trivially_copyable_v<AnimatedStyle>);
  static_assert(std::is_trivially_copyable_v<ResolvedStyle::CssAnimation>);
  static_assert(std::is_trivially_copyable_v<ElementId>);
}

}  // namespace
}  // namespace quorvex::detail

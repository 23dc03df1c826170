// Conversions from the CSS parser's records to the style encodings.
#include <gtest/gtest.h>

#include <cmath>

#include "framework/style/value_conversions.hpp"
#include "parsed.hpp"

namespace quorvex::detail {
namespace {

using css::PropertyId;
using test::parsed;

// Parses the text as a color property and converts it, giving no value when the conversion
// refuses. The odd start value shows whether a refusal leaves the output alone, which callers with
// a previous colour can rely on.
std::optional<uint32_t> colour(std::string_view text) {
  css::ColorValue value = parsed<css::ColorValue>(PropertyId::Color, text);
  uint32_t out = 0xdeadbeef;
  if (!css_color_value(&value, out)) {
    EXPECT_EQ(out, 0xdeadbeef) << text;  // untouched on failure
    return std::nullopt;
  }
  return out;
}

TEST(Conversions, Colours) {
  struct Case {
    char const* text;
    std::optional<uint32_t> rgba;
  };
  // Channels are clamped and then rounded: 300 becomes 255, -5 becomes 0, and 50% is 127.5, which
  // becomes 128 or 0x80. Hues wrap, so -120 is 240 (blue) and 720 is 0 (red); 0.5turn, 200grad and
  // pi radians are all 180 degrees. transparent converts to 0, which is a success and not the same
  // as no value.
  Case const cases[] = {
      {"#abc", 0xaabbccff},
      {"#abcd", 0xaabbccdd},
      {"#11223380", 0x11223380},
      {"#a1b2c3", 0xa1b2c3ff},
      {"rgba(255, 0, 0, 50%)", 0xff000080},  // 127.5 rounds away from zero
      {"rgba(300, -5, 0, 2)", 0xff0000ff},
      {"rgb(50%, 0%, 100%)", 0x8000ffff},
      {"rgb(10 20 30 / 0.5)", 0x0a141e80},
      {"rgb(1.5, 2.49, 0)", 0x020200ff},
      {"hsl(120, 100%, 50%)", 0x00ff00ff},
      {"hsl(-120, 100%, 50%)", 0x0000ffff},
      {"hsl(0.5turn, 100%, 50%)", 0x00ffffff},
      {"hsl(3.14159265rad 100% 50%)", 0x00ffffff},
      {"hsl(200grad, 100%, 50%)", 0x00ffffff},
      {"hsla(0, 0%, 100%, 0.25)", 0xffffff40},
      {"hsl(720, 100%, 25%)", 0x800000ff},
      {"rebeccapurple", 0x663399ff},
      {"Grey", 0x808080ff},
      {"gray", 0x808080ff},
      {"aliceblue", 0xf0f8ffff},
      {"yellowgreen", 0x9acd32ff},
      {"transparent", 0u},
      {"Canvas", std::nullopt},
      {"currentcolor", std::nullopt},
      {"lab(50 10 10)", std::nullopt},
      {"inherit", std::nullopt},
  };
  for (Case const& c : cases) EXPECT_EQ(colour(c.text), c.rgba) << c.text;
  // A null value is refused in the same way, with the output unchanged.
  uint32_t out = 5;
  EXPECT_FALSE(css_color_value(nullptr, out));
  EXPECT_EQ(out, 5u);
}

TEST(Conversions, BorderWidths) {
  using LP = css::LengthPercentage;
  // The em is 10 and the viewport 1000 by 500, so 1.5em is 15px. The last argument is the optional
  // place for viewport flags.
  CssConversionContext context{10, 1000, 500, nullptr};
  struct Case {
    LP value;
    bool ok;
    int32_t px;
    int32_t slot_px;
  };
  // Each value goes through two functions. border_width_px converts lengths only, and keeps a
  // negative one. border_width_slot_px always gives a usable width: negatives become 0, thin,
  // medium and thick become 1, 3 and 5, and whatever does not convert becomes 0.
  Case const cases[] = {
      {LP::px(2.5), true, 3, 3},
      {LP::px(-2), true, -2, 0},
      {LP{css::kw::Length, 1.5, false, css::Unit::Em}, true, 15, 15},
      {LP::num(7), true, 0, 0},
      {LP::keyword(css::kw::Thin), false, 0, 1},
      {LP::keyword(css::kw::Medium), false, 0, 3},
      {LP::keyword(css::kw::Thick), false, 0, 5},
      {LP::keyword(css::kw::Inherit), false, 0, 0},
      {LP{css::kw::Length, 1, false, css::Unit::In}, false, 0, 0},
      {LP::percent(10), false, 0, 0},
  };
  for (Case const& c : cases) {
    // A value that no case expects, so that a refused conversion can be seen to leave the output
    // as it was.
    int32_t px = -99;
    EXPECT_EQ(border_width_px(context, &c.value, px), c.ok);
    EXPECT_EQ(px, c.ok ? c.px : -99);
    EXPECT_EQ(border_width_slot_px(context, &c.value), c.slot_px);
  }
  int32_t px = 0;
  EXPECT_FALSE(border_width_px(context, nullptr, px));
  EXPECT_EQ(border_width_slot_px(context, nullptr), 0);
  // Parsed border-width slots: 'thick -2px' gives 5 on top and bottom, 0 on the sides.
  css::PropertyValue value;
  // The checks inside run only if the parser accepts the text. With two values, the first goes to
  // top and bottom and the second to right and left.
  if (css::parse_property_value(PropertyId::BorderWidth, "thick -2px", value)) {
    auto const& w = std::get<css::BorderWidth>(value);
    EXPECT_EQ(border_width_slot_px(context, &w.top), 5);
    EXPECT_EQ(border_width_slot_px(context, &w.right), 0);
    EXPECT_EQ(border_width_slot_px(context, &w.bottom), 5);
    EXPECT_EQ(border_width_slot_px(context, &w.left), 0);
  }
  ViewportFlags flags;
  CssConversionContext flagged{16, 1000, 500, &flags};
  // One hundredth of the height of 500 is 5px. Only the height flag is set, which packs to 256.
  LP vh{css::kw::Length, 1, false, css::Unit::Vh};
  EXPECT_EQ(border_width_slot_px(flagged, &vh), 5);
  EXPECT_EQ(flags.packed(), 256);
}

TEST(Conversions, CornerRadii) {
  using LP = css::LengthPercentage;
  struct Case {
    LP value;
    bool ok;
    int16_t out;
  };
  // Percentages are stored as negative hundredths and stop at -32767: 25% is -2500, and 327.67%
  // just reaches the limit. 0.005% is half a hundredth and rounds to -1, not to 0. Negative
  // percentages and NaN give 0. Pixel values are rounded and clamped to the range of 16 bits. A
  // refused value leaves the 7 the output started with.
  Case const cases[] = {
      {LP::percent(25), true, -2500},
      {LP::percent(400), true, -32767},
      {LP::percent(327.67), true, -32767},
      {LP::percent(0.005), true, -1},
      {LP::percent(0), true, 0},
      {LP::percent(-5), true, 0},
      {LP::percent(NAN), true, 0},
      {LP::px(4.5), true, 5},
      {LP::px(99999), true, 32767},
      {LP::px(-99999), true, -32768},
      {LP::num(3), true, 0},
      {LP::keyword(css::kw::Auto), false, 7},
      {LP{css::kw::Length, 2, false, css::Unit::Pt}, false, 7},
  };
  for (Case const& c : cases) {
    int16_t out = 7;
    EXPECT_EQ(corner_radius_value(&c.value, out, nullptr, 16, 0, 0), c.ok);
    EXPECT_EQ(out, c.out) << c.value.number;
  }
  int16_t out = 0;
  EXPECT_FALSE(corner_radius_value(nullptr, out, nullptr, 16, 0, 0));
}

css::Gradient gradient(std::string_view text) {
  auto background = parsed<css::Background>(PropertyId::Background, text);
  // front() on an empty list is undefined, so a text that yields no gradient is reported as a
  // failure and the test goes on with an empty record.
  if (background.gradients.empty()) {
    ADD_FAILURE() << text;
    return {};
  }
  return background.gradients.front();
}

std::vector<float> offsets(std::vector<GradientStop> const& stops) {
  std::vector<float> out;
  for (auto const& s : stops) out.push_back(s.offset);
  return out;
}

TEST(Conversions, GradientStopOffsets) {
  struct Case {
    char const* text;
    std::vector<float> offsets;
  };
  // Trace of the first case: red has no position and starts at 0, blue is at 0.3, yellow's 20% is
  // raised to 0.3, green lies halfway between 0.3 and 0.3, and black ends at 1. Stops without a
  // position are spread evenly between their neighbours, so blue between 10% and 70% lands at 0.4.
  Case const cases[] = {
      // A position below any earlier one takes the largest earlier one.
      {"linear-gradient(red, blue 30%, green, yellow 20%, black)", {0, 0.3f, 0.3f, 0.3f, 1}},
      {"linear-gradient(red 40%, blue 20%)", {0.4f, 0.4f}},
      {"linear-gradient(red, blue)", {0, 1}},
      {"linear-gradient(red, blue, green, white)", {0, 1.0f / 3, 2.0f / 3, 1}},
      {"linear-gradient(red 10%, blue, green 70%)", {0.1f, 0.4f, 0.7f}},
      {"linear-gradient(red 10px, blue 90%)", {10, 0.9f}},  // a length waits for the gradient line
      {"radial-gradient(red 50%, blue, green 20%)", {0.5f, 0.5f, 0.5f}},
  };
  for (Case const& c : cases) {
    std::vector<float> got = offsets(gradient_stop_list(gradient(c.text)));
    // The sizes must match before the loop, which indexes both lists by the first one's length; an
    // ASSERT stops the test here.
    ASSERT_EQ(got.size(), c.offsets.size()) << c.text;
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.offsets[i], 1e-6) << c.text << " stop " << i;
  }
}

TEST(Conversions, GradientStopColoursAndLimit) {
  auto stops = gradient_stop_list(gradient("linear-gradient(red, currentcolor, #00f)"));
  ASSERT_EQ(stops.size(), 3u);
  EXPECT_EQ(stops[0].color, 0xff0000ffu);
  EXPECT_EQ(stops[1].color, 0u);  // currentcolor does not convert: transparent black
  EXPECT_EQ(stops[2].color, 0x0000ffffu);
  // A record with nine stops keeps the first eight.
  css::Gradient nine = gradient("linear-gradient(red, blue)");
  // The added stops are copies of the last one, blue. Turning the eighth lime shows which stop
  // ends the shortened list: lime means the ninth was dropped and the first eight kept their
  // order.
  nine.stops.resize(9, nine.stops.back());
  nine.stops[7].color = parsed<css::ColorValue>(PropertyId::Color, "lime");
  EXPECT_EQ(gradient_stop_list(nine).size(), kMaxGradientStops);
  EXPECT_EQ(gradient_stop_list(nine).back().color, 0x00ff00ffu);
  EXPECT_TRUE(gradient_stop_list(css::Gradient{}).empty());
}

// Lengths wait for the gradient line: the list keeps them in px, and resolving places them and
// the stops between them on a line of a given length.
TEST(Conversions, GradientStopLengthsResolveOnTheLine) {
  // An offset is in pixels while the px mark is set, and a fraction of the line otherwise. A
  // negative offset marks a stop that has to wait, since its neighbours are not yet placed.
  auto stops = gradient_stop_list(gradient("linear-gradient(red 20px, lime, blue 60px, white)"));
  ASSERT_EQ(stops.size(), 4u);
  EXPECT_TRUE(stops[0].px);
  EXPECT_EQ(stops[0].offset, 20);
  EXPECT_LT(stops[1].offset, 0);  // not placed yet
  // On a line of 200, the 20px and 60px stops land at 0.1 and 0.3, lime halfway at 0.2, and white
  // at the end. The px marks are cleared, so the offsets must be read as fractions from here on.
  resolve_stop_offsets(stops, 200);
  std::vector<float> const want = {0.1f, 0.2f, 0.3f, 1};
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_NEAR(stops[i].offset, want[i], 1e-6) << i;
    EXPECT_FALSE(stops[i].px);
  }
  auto backwards = gradient_stop_list(gradient("linear-gradient(red 50%, blue 10px)"));
  // 10px on a line of 100 is 0.1, which lies before the first stop at 0.5.
  resolve_stop_offsets(backwards, 100);
  EXPECT_NEAR(backwards[1].offset, 0.5f, 1e-6);  // below an earlier position: raised to it
}

TEST(Conversions, PrimaryGradient) {
  ResolvedStyle style;
  // The angle is brought into 0 to 359, so -90 becomes 270. The size is the last stop's position
  // in percent, here 80.
  apply_gradient_layer(style, gradient("linear-gradient(-90deg, red, blue 80%)"));
  EXPECT_EQ(style.animated.gradient_kind, GradientKind::Linear);
  EXPECT_EQ(style.animated.gradient_angle, 270);
  EXPECT_EQ(style.animated.gradient_size, 80);
  EXPECT_EQ(style.animated.gradient_from, 0xff0000ffu);
  EXPECT_EQ(style.animated.gradient_to, 0x0000ffffu);
  // A stop with a position of its own keeps the list, so the painter can place it.
  ASSERT_NE(style.gradient_stops, nullptr);
  EXPECT_FLOAT_EQ(style.gradient_stops->back().offset, 0.8f);

  apply_gradient_layer(style, gradient("radial-gradient(at 30% 140%, red, lime, blue 0%)"));
  EXPECT_EQ(style.animated.gradient_kind, GradientKind::Radial);
  EXPECT_EQ(style.animated.gradient_center_x, 30);
  EXPECT_EQ(style.animated.gradient_center_y, 100);  // clamped
  EXPECT_EQ(style.animated.gradient_size, 1);        // clamped to 1..100
  ASSERT_NE(style.gradient_stops, nullptr);
  EXPECT_EQ(style.gradient_stops->size(), 3u);
  // Holds on to the list of the radial gradient, so that the next call can be shown to make a new
  // list and leave this one with its three stops.
  auto shared = style.gradient_stops;

  apply_gradient_layer(style, gradient("repeating-linear-gradient(red, lime, blue 10%)"));
  EXPECT_EQ(style.animated.gradient_kind, GradientKind::RepeatingLinear);
  ASSERT_NE(style.gradient_stops, nullptr);  // a repeating list keeps its stops
  EXPECT_NE(style.gradient_stops, shared);
  EXPECT_EQ(shared->size(), 3u);  // a published list is never changed

  // A record filled in by hand with values out of range: an unknown kind gives None, a huge angle
  // still ends up within 0 to 359, and a centre that is not a number becomes 0.
  css::Gradient odd = gradient("linear-gradient(red, blue)");
  odd.kind = 9;
  odd.angle = 1e300;
  odd.center_x = NAN;
  apply_gradient_layer(style, odd);
  EXPECT_EQ(style.animated.gradient_kind, GradientKind::None);
  EXPECT_GE(style.animated.gradient_angle, 0);
  EXPECT_LT(style.animated.gradient_angle, 360);
  EXPECT_EQ(style.animated.gradient_center_x, 0);
}

TEST(Conversions, NormalizedDegrees) {
  struct Case {
    double angle;
    int16_t degrees;
  };
  // Fractions are cut off, so 359.9 gives 359, and whole turns are removed, so 725 gives 5. The
  // tiny negative angle is the delicate one: adding 360 to -1e-20 gives exactly 360 in double
  // arithmetic, yet the result must be 0 to stay below 360.
  Case const cases[] = {{0, 0},      {359.9, 359}, {360, 0}, {-90, 270},   {725, 5},
                        {-1e-20, 0}, {1e30, 0},    {NAN, 0}, {INFINITY, 0}};
  for (Case const& c : cases) {
    int16_t d = normalized_degrees(c.angle);
    EXPECT_GE(d, 0);
    EXPECT_LT(d, 360);
    // For huge and non-finite angles only the range is checked; the degrees listed for them are
    // not compared.
    if (std::isfinite(c.angle) && std::fabs(c.angle) < 1e6) {
      EXPECT_EQ(d, c.degrees) << c.angle;
    }
  }
}

TEST(Conversions, VerticalAlignKeywords) {
  using V = ComputedStyle::VerticalAlign;
  struct Case {
    css::ValueId keyword;
    V result;
  };
  // initial and unset go back to baseline, and central is treated as middle. top, sub and inherit
  // do not act in this function, so they keep the value that was set before the call.
  Case const cases[] = {
      {css::kw::Initial, V::Baseline},      {css::kw::Unset, V::Baseline}, {css::kw::Baseline, V::Baseline},
      {css::kw::Middle, V::Middle},         {css::kw::Central, V::Middle}, {css::kw::TextTop, V::TextTop},
      {css::kw::TextBottom, V::TextBottom}, {css::kw::Top, V::Bottom},     {css::kw::Sub, V::Bottom},
      {css::kw::Inherit, V::Bottom},
  };
  for (Case const& c : cases) {
    ComputedStyle style;
    style.vertical_align = V::Bottom;  // what a keyword that does not act leaves
    apply_vertical_align_keyword(style, c.keyword);
    EXPECT_EQ(style.vertical_align, c.result) << c.keyword;
  }
}

TEST(Conversions, TextDecorationLines) {
  struct Case {
    char const* text;
    uint8_t result;
  };
  // The bits are 1 for underline, 2 for overline and 4 for line-through. Recognised lines replace
  // the old set instead of adding to it: starting from 6, underline gives 1, not 7. An unknown
  // word beside known ones is skipped, and alone it leaves the old 6 in place, while none clears
  // it.
  Case const cases[] = {
      {"underline", 1}, {"overline underline", 3}, {"line-through", 4}, {"underline blink overline", 3}, {"none", 0},
      {"blink", 6},
  };
  for (Case const& c : cases) {
    ComputedStyle style;
    style.text_decoration = 6;
    apply_text_decoration_lines(parsed<css::TextDecorationLine>(PropertyId::TextDecorationLine, c.text), style);
    EXPECT_EQ(style.text_decoration, c.result) << c.text;
  }
}

TEST(Conversions, AnimationShorthand) {
  using Timing = ResolvedStyle::CssAnimation::Timing;
  // The same record is passed to each call below, so what one call leaves in it is the starting
  // point of the next.
  ResolvedStyle::CssAnimation a;
  apply_animation_value(
      parsed<css::Animation>(PropertyId::Animation, "spin 2s ease-in 0.5s infinite alternate both paused"), a);
  EXPECT_EQ(a.name_id, animation_name_id("spin"));
  EXPECT_EQ(a.enabled, 1);
  // Of the two times in the shorthand, the first is the duration and the second the delay,
  // wherever they stand among the other words.
  EXPECT_EQ(a.duration, 2.0f);
  EXPECT_EQ(a.delay, 0.5f);
  EXPECT_EQ(a.iterations, 0.0f);  // infinite
  EXPECT_EQ(a.timing, Timing::EaseIn);
  // The three codes count from 0 in the order of the CSS keywords: 2 is alternate, 3 is both and 1
  // is paused.
  EXPECT_EQ(a.direction, 2);
  EXPECT_EQ(a.fill_mode, 3);
  EXPECT_EQ(a.play_state, 1);

  // Without a name the name stays; the other settings are written.
  apply_animation_value(parsed<css::Animation>(PropertyId::Animation, "1s -250ms steps-or-not"), a);
  // This text has no name, so the id from the call before stays and the animation remains enabled.
  // Settings the text leaves out, such as the fill mode and the play state, are written with their
  // defaults.
  apply_animation_value(parsed<css::Animation>(PropertyId::Animation, "300ms linear -1s 3 reverse"), a);
  EXPECT_EQ(a.name_id, animation_name_id("steps-or-not"));
  EXPECT_EQ(a.enabled, 1);
  EXPECT_FLOAT_EQ(a.duration, 0.3f);
  EXPECT_EQ(a.delay, -1.0f);
  EXPECT_EQ(a.iterations, 3.0f);
  EXPECT_EQ(a.timing, Timing::Linear);
  EXPECT_EQ(a.direction, 1);
  EXPECT_EQ(a.fill_mode, 0);
  EXPECT_EQ(a.play_state, 0);

  // A record with numbers outside their ranges: negative durations and counts become 0, and
  // unknown codes for the timing and the direction fall back to the first keyword, ease and
  // normal.
  css::Animation odd;
  odd.duration = -1;
  odd.iteration_count = -3;
  odd.timing = 42;
  odd.direction = 7;
  apply_animation_value(odd, a);
  EXPECT_EQ(a.duration, 0.0f);
  EXPECT_EQ(a.iterations, 0.0f);
  EXPECT_EQ(a.timing, Timing::Ease);
  EXPECT_EQ(a.direction, 0);
}

}  // namespace
}  // namespace quorvex::detail

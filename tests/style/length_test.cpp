// Unit conversion to px, rounding, length-percentage values and viewport flags.
#include <gtest/gtest.h>

#include <cmath>

#include "framework/style/css_length.hpp"

namespace quorvex::detail {
namespace {

using css::Unit;

// Covers the way from a CSS number and unit to pixels, first as a double, then rounded to an
// integer, and last from a LengthPercentage value. The caller supplies the em base and the
// viewport size, and the bool result reports whether the unit could be converted. ViewportFlags
// collects the viewport axes that a value depends on, whether or not the conversion succeeds.
// Outputs start at marker values, which shows that a failure does not write to them.
TEST(Lengths, UnitTable) {
  // em multiplies the base of 14, so 2em is 28, but rem uses a fixed 16, so 1.5rem is 24. vmin and
  // vmax set both flags because either axis may decide the result. Absolute units other than px
  // are refused here.
  struct Case {
    Unit unit;
    double number;
    bool ok;
    double px;
    uint8_t width_flag, height_flag;
  };
  // em_base 14, viewport 800 x 600.
  Case const cases[] = {
      {Unit::Px, 3.5, true, 3.5, 0, 0}, {Unit::None, 7, true, 7, 0, 0},  {Unit::Em, 2, true, 28, 0, 0},
      {Unit::Rem, 1.5, true, 24, 0, 0}, {Unit::Vw, 50, true, 400, 1, 0}, {Unit::Vi, 10, true, 80, 1, 0},
      {Unit::Vh, 50, true, 300, 0, 1},  {Unit::Vb, 10, true, 60, 0, 1},  {Unit::Vmin, 10, true, 60, 1, 1},
      {Unit::Vmax, 10, true, 80, 1, 1}, {Unit::Pt, 10, false, 0, 0, 0},  {Unit::In, 1, false, 0, 0, 0},
      {Unit::Ch, 3, false, 0, 0, 0},    {Unit::Cm, 1, false, 0, 0, 0},   {Unit::Deg, 1, false, 0, 0, 0},
  };
  for (Case const& c : cases) {
    // Flags are added to and not reset by the call, so each case needs a fresh object.
    ViewportFlags flags;
    double px = -123;
    EXPECT_EQ(css_length_to_px(c.unit, px, &flags, c.number, 14, 800, 600), c.ok) << int(c.unit);
    EXPECT_EQ(px, c.ok ? c.px : -123) << int(c.unit);  // written only on success
    EXPECT_EQ(flags.width, c.width_flag) << int(c.unit);
    EXPECT_EQ(flags.height, c.height_flag) << int(c.unit);
  }
}

TEST(Lengths, ViewportUnitsFailOnAnEmptyViewportButStillSetFlags) {
  ViewportFlags flags;
  double px = 0;
  EXPECT_FALSE(css_length_to_px(Unit::Vw, px, &flags, 50, 16, 0, 600));
  EXPECT_EQ(flags.width, 1);
  EXPECT_EQ(flags.packed(), 1);
  // Only the axis in use has to be positive, so vh works with a width of 0. The flags still hold
  // the width from the call above: packed() puts width at 1 and height at 256, giving 257.
  EXPECT_TRUE(css_length_to_px(Unit::Vh, px, &flags, 50, 16, 0, 600));
  EXPECT_EQ(flags.packed(), 257);
  ViewportFlags minimum;
  // vmin needs both axes, so the height of -1 makes it fail although the width is valid.
  EXPECT_FALSE(css_length_to_px(Unit::Vmin, px, &minimum, 1, 16, 800, -1));
  EXPECT_EQ(minimum.packed(), 257);
  EXPECT_FALSE(css_length_to_px(Unit::Vmax, px, nullptr, 1, 16, 0, 0));  // flags may be null
  EXPECT_EQ(1.5 * kRemPx, 24);
}

TEST(Lengths, RoundingIsHalfAwayFromZeroAndSaturates) {
  int32_t out = 0;
  ASSERT_TRUE(css_length_to_px_rounded(Unit::Px, out, nullptr, 2.5, 16, 0, 0));
  EXPECT_EQ(out, 3);
  ASSERT_TRUE(css_length_to_px_rounded(Unit::Px, out, nullptr, -2.5, 16, 0, 0));
  EXPECT_EQ(out, -3);
  // The value is clamped before it becomes an integer, since converting an out-of-range double is
  // undefined in C++. NaN has no nearest integer and is refused instead.
  ASSERT_TRUE(css_length_to_px_rounded(Unit::Rem, out, nullptr, 1e300, 16, 0, 0));
  EXPECT_EQ(out, INT32_MAX);
  ASSERT_TRUE(css_length_to_px_rounded(Unit::Px, out, nullptr, -1e300, 16, 0, 0));
  EXPECT_EQ(out, INT32_MIN);
  out = 77;
  EXPECT_FALSE(css_length_to_px_rounded(Unit::Em, out, nullptr, NAN, 16, 0, 0));
  EXPECT_EQ(out, 77);
}

TEST(Lengths, LengthPercentageValues) {
  using LP = css::LengthPercentage;
  // 0% is 0 whatever it refers to, so it is accepted, while 50% needs a reference size that the
  // function is not given.
  struct Case {
    LP value;
    bool ok;
    int32_t px;
  };
  Case const cases[] = {
      {LP{css::kw::Length, 2, false, Unit::Em}, true, 28},
      {LP::px(2.5), true, 3},
      {LP::num(5), true, 0},  // a unitless number where a length is expected is 0
      {LP::percent(0), true, 0},
      {LP::percent(50), false, 0},
      {LP::keyword(css::kw::Auto), false, 0},
      {LP{css::kw::Length, 1, false, Unit::Pt}, false, 0},
  };
  for (Case const& c : cases) {
    int32_t px = -9;
    EXPECT_EQ(length_percentage_px(&c.value, px, nullptr, 14, 800, 600), c.ok);
    EXPECT_EQ(px, c.ok ? c.px : -9);
    float f = -9;
    // The float reader must accept and refuse the same values as the rounding one.
    EXPECT_EQ(length_percentage_px_float(&c.value, f, 14, 800, 600), c.ok);
  }
  int32_t px = 0;
  EXPECT_FALSE(length_percentage_px(nullptr, px, nullptr, 16, 0, 0));
  float f = 0;
  EXPECT_FALSE(length_percentage_px_float(nullptr, f, 16, 0, 0));
  LP fraction = LP::px(2.5);
  ASSERT_TRUE(length_percentage_px_float(&fraction, f, 16, 0, 0));
  EXPECT_EQ(f, 2.5f);  // not rounded
  ViewportFlags flags;
  LP vw{css::kw::Length, 10, false, Unit::Vw};
  // 10vw of 1000 is 100, and the height of 0 does not matter because vw reads only the width.
  ASSERT_TRUE(length_percentage_px(&vw, px, &flags, 16, 1000, 0));
  EXPECT_EQ(px, 100);
  EXPECT_EQ(flags.packed(), 1);
}

}  // namespace
}  // namespace quorvex::detail

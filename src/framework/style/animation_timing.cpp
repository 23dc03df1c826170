// Sections: 1 easing, 2 progress at a time, 3 interpolation and transforms.
#include <cmath>

#include "framework/style/keyframes.hpp"

namespace quorvex::detail {
namespace {

// ---------------------------------------------------------------------------------------------
// 1. Easing.

float bezier_coordinate(float u, float p1, float p2) {
  // The end points are fixed at 0 and 1, so the cubic's first term vanishes and the last is plain
  // u cubed.
  float v = 1 - u;
  return 3 * v * v * u * p1 + 3 * v * u * u * p2 + u * u * u;
}

// Derivative of bezier_coordinate with respect to u, the divisor of the Newton step in
// solve_cubic_bezier.
float bezier_slope(float u, float p1, float p2) {
  float v = 1 - u;
  return 3 * v * v * p1 + 6 * v * u * (p2 - p1) + 3 * u * u * (1 - p2);
}

// ---------------------------------------------------------------------------------------------
// 2. Progress at a time.

enum Direction : uint8_t { kNormal = 0, kReverse = 1, kAlternate = 2, kAlternateReverse = 3 };
enum FillMode : uint8_t { kFillNone = 0, kFillForwards = 1, kFillBackwards = 2, kFillBoth = 3 };

// Stays in double because iteration numbers come from a floor of a double and may exceed an
// integer's range.
bool is_odd(double whole) { return std::fmod(whole, 2.0) != 0; }

// Flips a raw progress for the direction of iteration number `n`.
double directed(double p, uint8_t direction, double n) {
  // Iterations count from 0, so kAlternate flips the second one: p 0.25 with n 1 gives 0.75.
  switch (direction) {
    case kReverse: return 1 - p;
    case kAlternate: return is_odd(n) ? 1 - p : p;
    case kAlternateReverse: return is_odd(n) ? p : 1 - p;
    default: return p;
  }
}

// The raw progress held after the last iteration.
double end_point(ResolvedStyle::CssAnimation const& a) {
  double count = a.iterations;
  // A negative count passes the caller's end test as soon as the delay is over, so there is no
  // last iteration to derive the held point from.
  if (count < 0) return (a.direction == kReverse || a.direction == kAlternateReverse) ? 0 : 1;
  double whole = std::floor(count), rest = count - whole;
  // A fractional count stops inside iteration `whole`: 2.5 with kAlternate holds 0.5 of iteration
  // 2, which runs forwards. The tolerance keeps rounding noise from counting as a partial
  // iteration.
  if (rest > 1e-6) return directed(rest, a.direction, whole);
  // A whole count ends at the end of iteration whole - 1: 2 with kAlternate ends iteration 1,
  // which is flipped, so 0 is held.
  return directed(1, a.direction, std::max(whole - 1, 0.0));
}

}  // namespace

// The negated test sends NaN to 0 as well.
float clamp01(float x) { return !(x > 0) ? 0 : x < 1 ? x : 1; }

// Solves the x curve for the parameter u by Newton's method, starting at u = x, then evaluates the
// y curve there.
float solve_cubic_bezier(float x1, float y1, float x2, float y2, float x) {
  float u = clamp01(x);
  for (int i = 0; i < 8; ++i) {
    float slope = bezier_slope(u, x1, x2);
    // A flat curve would divide by almost 0. With x1 = 0 and x = 0 the slope is 0 at once, and u
    // is already the answer.
    if (std::fabs(slope) < 1e-5f) break;
    u = clamp01(u - (bezier_coordinate(u, x1, x2) - x) / slope);
  }
  return bezier_coordinate(u, y1, y2);
}

float ease_animation_progress(AnimationTiming timing, float progress) {
  float p = clamp01(progress);
  switch (timing) {
    case AnimationTiming::Linear: return p;
    case AnimationTiming::EaseIn: return solve_cubic_bezier(0.42f, 0, 1, 1, p);
    case AnimationTiming::EaseOut: return solve_cubic_bezier(0, 0, 0.58f, 1, p);
    case AnimationTiming::EaseInOut: return solve_cubic_bezier(0.42f, 0, 0.58f, 1, p);
    case AnimationTiming::StepStart: return p > 0 ? 1 : 0;
    case AnimationTiming::StepEnd: return p >= 1 ? 1 : 0;
    default: return solve_cubic_bezier(0.25f, 0.1f, 0.25f, 1, p);
  }
}

// `active` tells whether `progress` holds a value to apply; the result tells whether time can
// still change it, so it is false when paused or finished.
bool animation_progress_at(ResolvedStyle::CssAnimation const& a, double seconds, float& progress, bool& active) {
  progress = 0;
  active = false;
  // Written as a negation so that a NaN duration is refused too; the divisions below need it above
  // 0.
  if (!a.enabled || !(a.duration > 0) || a.name_id == 0) return false;
  bool paused = a.play_state == 1;
  double duration = a.duration, count = a.iterations;
  // A paused animation is pinned to time 0, yet its delay still counts: a delay of -0.5 with
  // duration 2 shows raw progress 0.25.
  double local = (paused || std::isnan(seconds) ? 0 : seconds) - double(a.delay);
  if (local < 0) {
    if (a.fill_mode == kFillBackwards || a.fill_mode == kFillBoth) {
      active = true;
      bool backwards = a.direction == kReverse || a.direction == kAlternateReverse;
      progress = ease_animation_progress(a.timing, backwards ? 1 : 0);
    }
    return !paused;
  }
  // A count of 0 skips this end test, so the animation repeats without end.
  if (count != 0 && local >= duration * count) {
    if (a.fill_mode != kFillForwards && a.fill_mode != kFillBoth) return false;
    active = true;
    progress = ease_animation_progress(a.timing, float(end_point(a)));
    return false;
  }
  double k = std::floor(local / duration);
  // Local time 5 with duration 2 gives k = 2 and frac = 0.5.
  double frac = (local - duration * k) / duration;
  active = true;
  // Easing comes after the flip, so a reversed iteration retraces the same curve backwards.
  progress = ease_animation_progress(a.timing, float(directed(frac, a.direction, k)));
  return !paused;
}

// ---------------------------------------------------------------------------------------------
// 3. Interpolation and transforms.

float lerp_float(float a, float b, float t) { return a + (b - a) * t; }

// `from` is a copy that becomes the result, so fields not listed here, such as the transform
// origin, keep its values.
AnimatedStyle interpolate_animated(AnimatedStyle from, AnimatedStyle const& to, float t) {
  for (float AnimatedStyle::*member :
       {&AnimatedStyle::translate_x, &AnimatedStyle::translate_y, &AnimatedStyle::translate_x_percent,
        &AnimatedStyle::translate_y_percent, &AnimatedStyle::scale_x, &AnimatedStyle::scale_y, &AnimatedStyle::rotation,
        &AnimatedStyle::opacity})
    from.*member = lerp_float(from.*member, to.*member, t);
  return from;
}

bool moves_box(AnimatedStyle const& s) {
  return s.translate_x != 0 || s.translate_y != 0 || s.translate_x_percent != 0 || s.translate_y_percent != 0 ||
         s.rotation != 0 || s.scale_x != 1 || s.scale_y != 1;
}

// Scales, then rotates about the origin point, then translates. Percentages refer to the box's own
// width and height.
Mat2x3 local_transform_for(AnimatedStyle const& s, RectF const& box) {
  if (!moves_box(s)) return Mat2x3{};
  float ox = box.x + s.origin_x + box.w * s.origin_x_percent * 0.01f;
  float oy = box.y + s.origin_y + box.h * s.origin_y_percent * 0.01f;
  float tx = s.translate_x + box.w * s.translate_x_percent * 0.01f;
  float ty = s.translate_y + box.h * s.translate_y_percent * 0.01f;
  float cs = std::cos(s.rotation), sn = std::sin(s.rotation);
  Mat2x3 m;
  m.a = s.scale_x * cs;
  m.b = s.scale_x * sn;
  m.c = -s.scale_y * sn;
  m.d = s.scale_y * cs;
  // Chosen so that the origin lands on itself plus the translation: with scale 2, ox = 50 and no
  // rotation or translation, e = 50 - 100 = -50, and x = 50 stays in place.
  m.e = ox + tx - (m.a * ox + m.c * oy);
  m.f = oy + ty - (m.b * ox + m.d * oy);
  return m;
}

}  // namespace quorvex::detail

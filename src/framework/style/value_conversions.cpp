// Sections: 1 colours and widths, 2 gradients, 3 keywords and animation.
#include "framework/style/value_conversions.hpp"

#include <algorithm>
#include <cmath>

#include "framework/style/css_number.hpp"

namespace quorvex::detail {

// ---------------------------------------------------------------------------------------------
// 1. Colours and widths.

bool css_color_value(css::ColorValue const* value, uint32_t& out) {
  if (!value) return false;
  std::optional<uint32_t> rgba = css::color_to_rgba(*value);
  if (!rgba) return false;
  out = *rgba;
  return true;
}

bool border_width_px(CssConversionContext const& context, css::LengthPercentage const* value, int32_t& out) {
  if (!value) return false;
  // Whatever its value, a bare number gives 0, so 5 without a unit is no width.
  if (value->type == css::kw::Number) {
    out = 0;
    return true;
  }
  if (value->type != css::kw::Length) return false;
  return css_length_to_px_rounded(value->unit, out, context.flags, value->number, context.em_base,
                                  context.viewport_width, context.viewport_height);
}

int32_t border_width_slot_px(CssConversionContext const& context, css::LengthPercentage const* value) {
  if (!value) return 0;
  switch (value->type) {
    case css::kw::Length: {
      int32_t px = 0;
      bool ok = css_length_to_px_rounded(value->unit, px, context.flags, value->number, context.em_base,
                                         context.viewport_width, context.viewport_height);
      // The clamp comes after rounding, so a negative length gives 0 just as a failed conversion
      // does.
      return ok ? std::max(px, 0) : 0;
    }
    case css::kw::Thin: return 1;
    case css::kw::Medium: return 3;
    case css::kw::Thick: return 5;
    default: return 0;
  }
}

bool corner_radius_value(css::LengthPercentage const* value, int16_t& out, ViewportFlags* flags, double em_base,
                         double viewport_width, double viewport_height) {
  if (!value) return false;
  switch (value->type) {
    case css::kw::Length: {
      int32_t px = 0;
      if (!css_length_to_px_rounded(value->unit, px, flags, value->number, em_base, viewport_width, viewport_height))
        return false;
      out = saturate<int16_t>(px);
      return true;
    }
    case css::kw::Percentage: {
      double p = value->number;
      // Minus the percentage in hundredths; the most negative radius is -32767.
      out = p > 0 ? int16_t(-std::min(round_saturate<int32_t>(p * 100), 32767)) : int16_t(0);
      return true;
    }
    case css::kw::Number: out = 0; return true;
    default: return false;
  }
}

// ---------------------------------------------------------------------------------------------
// 2. Gradients.

namespace {

// Must stay negative, because the placing code takes an offset below 0 as missing.
constexpr float kNotGiven = -1;

uint32_t color_or_transparent(css::ColorValue const& color) {
  uint32_t rgba = 0;
  // A failed conversion, currentcolor included, gives 0, which is transparent black.
  return css_color_value(&color, rgba) ? rgba : 0;
}

// Spreads each run of stops without an offset evenly between its neighbours (which have one:
// the first and last stop always do by now).
void spread_missing_offsets(std::vector<GradientStop>& stops) {
  // The first and last stops are skipped, since they are the fixed ends. The inner search for the
  // end of a run has no bound of its own and relies on the last stop having an offset.
  for (size_t i = 1; i + 1 < stops.size(); ++i) {
    if (stops[i].offset >= 0) continue;
    size_t run_end = i;
    while (stops[run_end].offset < 0) ++run_end;
    double before = stops[i - 1].offset, after = stops[run_end].offset;
    // With offsets 0, missing, missing, 0.9, the run starts at 1 and ends at 3, so count is 2 and
    // the gap is cut into three parts: the stops get 0.3 and 0.6.
    double count = double(run_end - i);
    for (size_t k = i; k < run_end; ++k)
      stops[k].offset = float(before + (after - before) * double(k - i + 1) / (count + 1));
    // run_end is already placed, so the loop's own increment may step past it.
    i = run_end;
  }
}

}  // namespace

void resolve_stop_offsets(std::vector<GradientStop>& stops, float line_length) {
  if (stops.empty()) return;
  for (GradientStop& stop : stops)
    if (stop.px) {
      // On a 200 px line a stop at 50 px becomes 0.25; a line without length puts it at 0 instead
      // of dividing by zero. Clearing px below keeps a second call from dividing again.
      stop.offset = line_length > 0 ? stop.offset / line_length : 0.0f;
      stop.px = false;
    }
  // The front is set before the back because a lone stop is both: it gets 0 and the second test
  // then leaves it there.
  if (stops.front().offset < 0) stops.front().offset = 0;
  if (stops.back().offset < 0) stops.back().offset = 1;
  // Not given: below 0. A given offset below an earlier one takes the earlier one.
  float highest = stops.front().offset;
  // Offsets 0, 0.6, 0.3, 1 become 0, 0.6, 0.6, 1. Missing ones are passed over and filled in
  // afterwards, so that they are spread between neighbours that already rise.
  for (size_t i = 1; i < stops.size(); ++i)
    if (stops[i].offset >= 0) highest = stops[i].offset = std::max(stops[i].offset, highest);
  spread_missing_offsets(stops);
}

std::vector<GradientStop> gradient_stop_list(css::Gradient const& gradient) {
  // Stops past the limit are dropped before any placing, so the last one kept counts as the end of
  // the line.
  size_t n = std::min(gradient.stops.size(), kMaxGradientStops);
  std::vector<GradientStop> stops;
  stops.reserve(n);
  bool lengths = false;
  for (size_t i = 0; i < n; ++i) {
    css::GradientStop const& stop = gradient.stops[i];
    // A px position is stored as it is and a percentage as a fraction, so 25% becomes 0.25. The px
    // mark tells the two apart until resolve_stop_offsets has run.
    bool const px = stop.has_position && stop.position_px;
    float offset = !stop.has_position ? kNotGiven : px ? to_float_saturate(stop.position)
                                                       : to_float_saturate(stop.position / 100);
    stops.push_back({offset, color_or_transparent(stop.color), px});
    lengths = lengths || px;
  }
  // Lengths wait for the gradient line; an unplaced stop between them for them.
  if (!lengths) resolve_stop_offsets(stops, 0);
  return stops;
}

int16_t normalized_degrees(double angle) {
  if (!std::isfinite(angle)) return 0;
  // fmod keeps the sign of the angle, so -90 stays -90 and becomes 270 below, while 725.5 leaves
  // 5.5 and is cut to 5.
  double reduced = std::fmod(angle, 360.0);
  if (reduced < 0) reduced += 360.0;
  auto degrees = int16_t(reduced);
  return degrees >= 360 ? int16_t(0) : degrees;  // a tiny negative angle rounds up to 360
}

void apply_gradient_layer(ResolvedStyle& style, css::Gradient const& gradient) {
  AnimatedStyle& a = style.animated;
  // The number is checked before the cast, so that only kinds 1 to 4 reach the enum and others
  // become None.
  bool known_kind = gradient.kind >= 1 && gradient.kind <= 4;
  a.gradient_kind = known_kind ? GradientKind(gradient.kind) : GradientKind::None;
  a.gradient_angle = normalized_degrees(gradient.angle);
  // Clamping comes before the narrowing to 8 bits, where 300 would otherwise wrap to 44.
  a.gradient_center_x = uint8_t(std::clamp(round_saturate<int32_t>(gradient.center_x), 0, 100));
  a.gradient_center_y = uint8_t(std::clamp(round_saturate<int32_t>(gradient.center_y), 0, 100));
  double size = gradient.to.has_position ? gradient.to.position : 100;
  a.gradient_size = uint8_t(std::clamp(round_saturate<int32_t>(size), 1, 100));
  a.gradient_from = color_or_transparent(gradient.from.color);
  a.gradient_to = color_or_transparent(gradient.to.color);
  // Two stops keep their list too when one of them has a position of its own (red 20%, blue 80%).
  bool const positioned = std::any_of(gradient.stops.begin(), gradient.stops.end(),
                                      [](css::GradientStop const& s) { return s.has_position; });
  // With two plain stops the from and to colours above are enough. Otherwise a fresh list is made
  // and the old one is not edited, so other holders of the old list keep it unchanged.
  if (gradient.stops.size() <= 2 && !positioned)
    style.gradient_stops.reset();
  else
    style.gradient_stops = std::make_shared<std::vector<GradientStop> const>(gradient_stop_list(gradient));
}

// ---------------------------------------------------------------------------------------------
// 3. Keywords and animation.

void apply_vertical_align_keyword(ComputedStyle& style, css::ValueId keyword) {
  using V = ComputedStyle::VerticalAlign;
  switch (keyword) {
    case css::kw::Initial:
    // vertical-align is not inherited, so unset means the same as initial.
    case css::kw::Unset:
    case css::kw::Baseline: style.vertical_align = V::Baseline; break;
    case css::kw::Middle:
    case css::kw::Central: style.vertical_align = V::Middle; break;
    case css::kw::TextTop: style.vertical_align = V::TextTop; break;
    case css::kw::TextBottom: style.vertical_align = V::TextBottom; break;
    default: break;
  }
}

void apply_text_decoration_lines(css::TextDecorationLine const& value, ComputedStyle& style) {
  // A line can be named by the value's type or by its own slot, and either is enough.
  auto names = [&](css::ValueId line, css::ValueId slot) { return value.type == line || slot == line; };
  uint8_t lines = 0;
  if (names(css::kw::Underline, value.underline)) lines |= ComputedStyle::kUnderline;
  if (names(css::kw::Overline, value.overline)) lines |= ComputedStyle::kOverline;
  if (names(css::kw::LineThrough, value.line_through)) lines |= ComputedStyle::kLineThrough;
  // The new set replaces the old one: an underlined style given only overline loses its underline.
  if (lines != 0)
    style.text_decoration = lines;
  else if (value.type == css::kw::None)
    style.text_decoration = 0;
}

void apply_animation_value(css::Animation const& value, ResolvedStyle::CssAnimation& animation) {
  // Without a name the earlier name_id and enabled stay, yet the settings below are still
  // overwritten, with fallbacks for values out of range.
  if (value.has_name && !value.name.empty()) {
    animation.name_id = animation_name_id(value.name);
    animation.enabled = 1;
  }
  // Written as "above 0" so that NaN falls to 0 along with negative durations.
  animation.duration = value.duration > 0 ? to_float_saturate(value.duration) : 0;
  // Negative delays are kept, since CSS lets an animation start part-way through; only NaN needs
  // replacing.
  animation.delay = std::isnan(value.delay) ? 0 : to_float_saturate(value.delay);
  animation.iterations = value.iteration_count > 0 ? to_float_saturate(value.iteration_count) : 0;
  bool known_timing = value.timing >= 1 && value.timing <= 6;
  animation.timing =
      known_timing ? ResolvedStyle::CssAnimation::Timing(value.timing) : ResolvedStyle::CssAnimation::Timing::Ease;
  // Numbers outside 1 to 3 fall back to 0 before the narrowing, so 257 cannot turn into 1.
  animation.direction = value.direction >= 1 && value.direction <= 3 ? uint8_t(value.direction) : 0;
  animation.fill_mode = value.fill_mode >= 1 && value.fill_mode <= 3 ? uint8_t(value.fill_mode) : 0;
  animation.play_state = value.play_state == 1 ? 1 : 0;
}

}  // namespace quorvex::detail

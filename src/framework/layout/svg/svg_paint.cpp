// Sections: 1 alpha scaling, 2 colours, 3 gradient collection, 4 paint resolution.
#include "framework/layout/svg/svg_paint.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "css/values.hpp"
#include "dom/dom.hpp"
#include "framework/layout/svg/svg_dom.hpp"
#include "framework/layout/svg/svg_geometry.hpp"
#include "framework/layout/svg/svg_render.hpp"
#include "framework/core/ascii.hpp"
#include "framework/style/css_number.hpp"
#include "framework/style/custom_properties.hpp"

namespace quorvex::detail {

// ---- 1. Alpha scaling -------------------------------------------------------------------------

Color color_with_alpha_scale(uint32_t packed, double factor) {
  // The clamp must come before the narrowing to eight bits, because a factor above 1 can pass 255.
  // Alpha 128 with factor 0.5 gives 64.
  double const alpha = clamp_number(std::round(double(packed & 0xff) * factor), 0, 255);
  return Color{uint8_t(packed >> 24), uint8_t(packed >> 16), uint8_t(packed >> 8), uint8_t(alpha)};
}

// ---- 2. Colours ------------------------------------------------------------------------------

bool svg_color(std::string_view value, ResolvedStyle const& style, uint32_t& out) {
  // Variables are substituted before the comparison and the parse, so a var() that yields
  // currentcolor works like the keyword written out.
  std::string const text(trim_ascii_ws(substitute_style_vars(value, style)));
  if (iequals_ascii(text, "currentcolor")) {
    // Takes the animated colour, so the drawing follows the block's text colour while it is
    // animating.
    out = style.animated.color;
    return true;
  }
  // Parsing and conversion to RGBA can each come back empty; out is then left untouched and the
  // result is false.
  if (std::optional<css::ColorValue> const color = css::parse_color(text))
    if (std::optional<uint32_t> const rgba = css::color_to_rgba(*color)) {
      out = *rgba;
      return true;
    }
  return false;
}

// ---- 3. Gradient collection -----------------------------------------------------------------

namespace {

// Looks at direct children only and keeps the stops in document order without sorting their
// offsets. `name` is the caller's scratch buffer and holds the last child's name afterwards.
void read_stops(dom::Element const& gradient, std::string& name, std::vector<SvgGradientStop>& stops) {
  for (dom::Element const* e = gradient.first_element_child(); e; e = e->next_element_sibling()) {
    svg_lower_name(*e, name);
    if (name != "stop") continue;
    SvgGradientStop stop;
    // "50%" arrives as 0.5 and "150%" is held at 1.
    stop.offset = clamp_number(svg_attr_number(*e, "offset", 0), 0, 1);
    std::string_view const color = svg_attr(*e, "stop-color");
    if (!color.empty()) stop.color = color;
    stop.opacity = clamp_number(svg_attr_number(*e, "stop-opacity", 1), 0, 1);
    stops.push_back(stop);
  }
}

void add_gradient(dom::Element const& e, bool radial, std::string& name, SvgGradientTable& table) {
  std::string_view const id = svg_attr(e, "id");
  // Checked before anything is read, so a repeated id costs only the lookup and the earlier
  // gradient stays.
  if (id.empty() || table.contains(id)) return;
  SvgGradient g;
  g.id = id;
  g.radial = radial;
  // The match is exact, so an absent or differently spelled value means bounding-box units.
  g.user_space = svg_attr(e, "gradientUnits") == "userSpaceOnUse";
  if (radial) {
    g.cx = svg_attr_number(e, "cx", 0.5);
    g.cy = svg_attr_number(e, "cy", 0.5);
    g.r = svg_attr_number(e, "r", 0.5);
  } else {
    g.x1 = svg_attr_number(e, "x1", 0);
    g.y1 = svg_attr_number(e, "y1", 0);
    g.x2 = svg_attr_number(e, "x2", 1);
    g.y2 = svg_attr_number(e, "y2", 0);
  }
  read_stops(e, name, g.stops);
  // A gradient without stops does not claim its id, so a later one with the same id and some stops
  // can still take it. The key is a view into the DOM and does not depend on g, which is moved
  // from here.
  if (!g.stops.empty()) table.emplace(id, std::move(g));
}

}  // namespace

void collect_svg_gradients(dom::Element const& element, SvgGradientTable& table) {
  std::string name;
  walk_svg_elements(
      element,
      [&](dom::Element const& e) {
        svg_lower_name(e, name);
        // Both answers are taken before add_gradient runs, because read_stops overwrites the
        // shared name buffer.
        bool const linear = name == "lineargradient", radial = name == "radialgradient";
        if (!linear && !radial) return true;  // search every other element, definitions included
        add_gradient(e, radial, name, table);
        return false;
      },
      [](dom::Element const&) {});
}

// ---- 4. Paint resolution --------------------------------------------------------------------

namespace {

// The gradient that a "url(#id)" text names; null when the text names none.
SvgGradient const* referenced_gradient(std::string_view value, SvgGradientTable const& table) {
  // The caller has already matched "url(" at the start, so the closing parenthesis lies at index 4
  // or later and close - 4 cannot wrap. For "url('#g')" close is 8, the four characters from index
  // 4 are "'#g'", and the lookup uses "g". Text after the parenthesis is ignored.
  size_t const close = value.find(')');
  if (close == std::string_view::npos) return nullptr;
  std::string_view ref = trim_ascii_ws(value.substr(4, close - 4));
  // A lone quote becomes an empty reference; without the size test, size() - 2 would wrap round.
  if (!ref.empty() && (ref.front() == '\'' || ref.front() == '"'))
    ref = ref.size() >= 2 ? ref.substr(1, ref.size() - 2) : std::string_view{};
  if (ref.empty() || ref.front() != '#') return nullptr;
  auto it = table.find(ref.substr(1));
  return it == table.end() ? nullptr : &it->second;
}

// The colour is taken by value because gradient_paint passes one stored in the very paint that is
// reset here.
void set_solid(PathPaint& paint, Color c) {
  paint = PathPaint{};
  paint.stop_count = 1;
  paint.stop_colors[0] = c;
}

// The stops whose colours read, at most eight; false when none does.
bool take_stops(SvgGradient const& g, ResolvedStyle const& style, double factor, PathPaint& paint) {
  // Fills from paint.stop_count onwards, so the caller resets the paint first. A stop with an
  // unreadable colour takes no slot, and the next readable one moves up into it.
  for (SvgGradientStop const& stop : g.stops) {
    if (paint.stop_count == PathPaint::kMaxStops) break;
    uint32_t packed = 0;
    if (!svg_color(stop.color, style, packed)) continue;
    paint.stop_offsets[paint.stop_count] = float(stop.offset);
    // Opacities multiply: an opaque stop with opacity 0.5 under a factor of 0.5 ends at alpha 64.
    paint.stop_colors[paint.stop_count] = color_with_alpha_scale(packed, factor * stop.opacity);
    ++paint.stop_count;
  }
  return paint.stop_count > 0;
}

// Gradient geometry in painter space: bounding-box units are fractions of the outline's local
// bounds (control points included), then everything goes through the shape's transform.
void place_gradient(SvgGradient const& g, SvgPathBuilder const& b, PathPaint& paint) {
  double const w = b.max_x - b.min_x, h = b.max_y - b.min_y;
  SvgTransform const& t = b.transform;
  // In box units a value of 0.25 on an outline from 20 to 60 lands at 30; user-space values pass
  // unchanged. Both are still local coordinates that need the transform.
  auto along_x = [&](double v) { return g.user_space ? v : b.min_x + v * w; };
  auto along_y = [&](double v) { return g.user_space ? v : b.min_y + v * h; };
  if (g.radial) {
    double const cx = along_x(g.cx), cy = along_y(g.cy);
    // The radius scales with the box diagonal over the square root of 2: a 30 by 40 box gives
    // 35.36, so r = 0.5 becomes about 17.68. A square box gives simply its side.
    double const r = g.user_space ? g.r : g.r * std::sqrt((w * w + h * h) / 2);
    paint.x0 = to_float_saturate(t.map_x(cx, cy));
    paint.y0 = to_float_saturate(t.map_y(cx, cy));
    // One mean scale serves both axes, so the gradient stays a circle under uneven scaling. The
    // radius never goes below 0.1, even when r is zero or negative.
    float const r1 = to_float_saturate(r * svg_transform_scale(t));
    paint.r1 = r1 > 0.1f ? r1 : 0.1f;
    return;
  }
  double const x1 = along_x(g.x1), y1 = along_y(g.y1), x2 = along_x(g.x2), y2 = along_y(g.y2);
  paint.x0 = to_float_saturate(t.map_x(x1, y1));
  paint.y0 = to_float_saturate(t.map_y(x1, y1));
  paint.x1 = to_float_saturate(t.map_x(x2, y2));
  paint.y1 = to_float_saturate(t.map_y(x2, y2));
}

bool gradient_paint(SvgGradient const& g, SvgPathBuilder const& b, ResolvedStyle const& style, double factor,
                    PathPaint& paint) {
  // An empty outline still has its starting extremes as bounds, which would give a meaningless
  // box, so this must come before place_gradient.
  if (!b.bounds_valid()) return false;
  paint = PathPaint{};
  paint.kind = g.radial ? 2 : 1;
  // The paint has already been overwritten when this fails, so callers must not use it after a
  // false result.
  if (!take_stops(g, style, factor, paint)) return false;
  // One readable stop has nothing to blend with, so it becomes a solid colour and needs no
  // placement.
  if (paint.stop_count == 1) {
    set_solid(paint, paint.stop_colors[0]);
    return true;
  }
  place_gradient(g, b, paint);
  return true;
}

}  // namespace

bool svg_paint_from_attribute(std::string_view value, SvgPathBuilder const& builder, SvgRenderContext const& context,
                              PathPaint& paint, double factor) {
  // Trimming comes first because the "url(" test and the offsets in referenced_gradient count from
  // the first character. These tests see the text before var() substitution, which only svg_color
  // performs.
  value = trim_ascii_ws(value);
  if (value.empty() || iequals_ascii(value, "none") || iequals_ascii(value, "transparent")) return false;
  if (istarts_with_ascii(value, "url(")) {
    SvgGradient const* g = referenced_gradient(value, context.gradients);
    // A reference that finds no gradient ends here as unpainted and is not tried as a colour.
    return g && gradient_paint(*g, builder, context.style, factor, paint);
  }
  uint32_t packed = 0;
  if (!svg_color(value, context.style, packed)) return false;
  Color const c = color_with_alpha_scale(packed, factor);
  // Tested after scaling, so a visible colour whose alpha rounds down to 0 is dropped too.
  if (c.a == 0) return false;
  set_solid(paint, c);
  return true;
}

}  // namespace quorvex::detail

// The painted half of apply_declaration: borders, background colour, gradients and the grid-paper
// background, box shadows, opacity, transforms and animation settings. Payloads
// (box_shadows, gradient_stops, background_layers) are never changed in place: the old list is
// released and a new one installed.
//
// Sections: 1 borders, 2 backgrounds, 3 box shadow, 4 opacity and transforms, 5 animation,
// 6 dispatch.
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <optional>

#include "framework/style/apply_rows.hpp"
#include "framework/style/css_number.hpp"

namespace quorvex::detail {

namespace {

namespace kw = css::kw;
using apply::colour_part;
using apply::length_value;
using apply::with;
using css::LengthPercentage;
using css::PropertyId;
using css::PropertyValue;
using css::ValueId;

// ---------------------------------------------------------------------------------------------
// 1. Borders.

// The members of one side, top first.
struct BorderSide {
  // Pointers to members, so that one routine can serve each side: s.*side.width is the width of
  // whichever side is passed in.
  int16_t ComputedStyle::*width;
  uint32_t AnimatedStyle::*color;
  // The side's bit in two masks: border_sides (the sides that are drawn) and border_color_sides
  // (the sides with a colour of their own).
  uint8_t bit;
  ComputedStyle::BorderStyle ComputedStyle::*style;
};
// The order top, right, bottom, left is relied on below: the slot arrays of the four-value
// properties and the index from side_of both count in it.
constexpr std::array<BorderSide, 4> kSides = {{
    {&ComputedStyle::border_top_width, &AnimatedStyle::border_top_color, kSideTop, &ComputedStyle::border_top_style},
    {&ComputedStyle::border_right_width, &AnimatedStyle::border_right_color, kSideRight,
     &ComputedStyle::border_right_style},
    {&ComputedStyle::border_bottom_width, &AnimatedStyle::border_bottom_color, kSideBottom,
     &ComputedStyle::border_bottom_style},
    {&ComputedStyle::border_left_width, &AnimatedStyle::border_left_color, kSideLeft,
     &ComputedStyle::border_left_style},
}};

// Solid 1, dashed 2, dotted 3, double 4: the drawable styles; 0 for every other style.
int drawable_style_code(ValueId id) {
  // The result is cast straight to ComputedStyle::BorderStyle, so these numbers must agree with
  // that enumeration. Callers also read 0 as "this side is not drawn".
  switch (id) {
    case kw::Solid: return 1;
    case kw::Dashed: return 2;
    case kw::Dotted: return 3;
    case kw::Double: return 4;
    default: return 0;
  }
}

// Leaves out alone for any other id, so a caller that tests the result keeps the width it had.
bool width_keyword_px(ValueId id, int32_t& out) {
  switch (id) {
    case kw::Thin: out = 1; return true;
    case kw::Medium: out = 3; return true;
    case kw::Thick: out = 5; return true;
    default: return false;
  }
}

// A side width: a length (0 or more) or bare number, else a width keyword. False leaves it.
bool side_width_px(LengthPercentage const& v, ApplyContext const& c, int32_t& out) {
  // A negative length fails here without a try at the keywords, and out may then hold the negative
  // number. Use out only when the result is true.
  if (border_width_px(c.lengths, &v, out)) return out >= 0;
  return width_keyword_px(v.type, out);
}

// The width part of a border shorthand; one left out is medium.
bool shorthand_width_px(LengthPercentage const& v, ApplyContext const& c, int32_t& out) {
  // Type 0 marks a part that was not written. The width is still set then, because a shorthand
  // resets what it leaves out.
  if (v.type == 0) {
    out = 3;
    return true;
  }
  return side_width_px(v, c, out);
}

// The colour part of a border shorthand; one left out is currentcolor.
bool shorthand_colour(css::ColorValue const& v, ResolvedStyle const& style, uint32_t& out) {
  // Copies the text colour as it stands at this moment, so a color applied to the style afterwards
  // does not reach this border.
  if (v.type == 0) {
    out = style.animated.color;
    return true;
  }
  return colour_part(v, style, out);
}

// Sets all four sides from one value. A width or colour that cannot be read leaves the old one in
// place, while the style is overwritten in each case.
void apply_border(css::BorderSide const& v, ResolvedStyle& style, ApplyContext const& c) {
  if (v.type != 0) return;  // a CSS-wide keyword
  ComputedStyle& s = style.computed;
  if (int32_t px = 0; shorthand_width_px(v.width, c, px))
    for (BorderSide const& side : kSides) s.*side.width = saturate<int16_t>(px);
  int code = drawable_style_code(v.style);
  s.border_style = ComputedStyle::BorderStyle(code);
  // A style that is not drawable clears every side bit, yet the widths set above stay stored.
  // Whether a side is drawn is told by border_sides, not by a width of 0.
  s.border_sides = code ? kAllSides : 0;
  for (BorderSide const& side : kSides) s.*side.style = ComputedStyle::BorderStyle(code);
  if (uint32_t rgba = 0; shorthand_colour(v.color, style, rgba)) {
    AnimatedStyle& a = style.animated;
    a.border_color = rgba;
    // With the side bits cleared, side_colour answers border_color for each side. A bit left set
    // would keep showing the colour of an earlier side declaration.
    a.border_color_sides = 0;
    for (BorderSide const& side : kSides) a.*side.color = 0;
  }
}

// A side's style code, with the side's bit in the drawn sides following it.
void set_side_style(int code, BorderSide const& side, ComputedStyle& s) {
  // border_style is one value for the whole box and takes the drawable style set last, while the
  // member of each side keeps its own. Clearing a side changes its bit and its own style but
  // leaves border_style to the others.
  s.*side.style = ComputedStyle::BorderStyle(code);
  if (code) {
    s.border_style = ComputedStyle::BorderStyle(code);
    s.border_sides = s.border_sides | side.bit;
  } else {
    s.border_sides = s.border_sides & ~side.bit;
  }
}

// One side's style on its own (border-top-style ...), as the side shorthands set it.
void apply_side_style(ValueId id, BorderSide const& side, ComputedStyle& s) {
  // Without this test a CSS-wide keyword would map to code 0 and take the side out of the drawn
  // sides.
  if (kw::is_global(id)) return;
  set_side_style(drawable_style_code(id), side, s);
}

// The one-side counterpart of apply_border. It leaves border_color alone and records the colour as
// the side's own, so the other three sides look as before.
void apply_border_side(css::BorderSide const& v, BorderSide const& side, ResolvedStyle& style, ApplyContext const& c) {
  if (v.type != 0) return;
  ComputedStyle& s = style.computed;
  if (int32_t px = 0; shorthand_width_px(v.width, c, px)) s.*side.width = saturate<int16_t>(px);
  // A shorthand whose style is not drawable removes the side from the drawn sides, even though its
  // width and colour are stored.
  set_side_style(drawable_style_code(v.style), side, s);
  if (uint32_t rgba = 0; shorthand_colour(v.color, style, rgba)) {
    style.animated.*side.color = rgba;
    style.animated.border_color_sides |= side.bit;
  }
}

// Goes through side_width_px and not shorthand_width_px, because a longhand has no part to leave
// out: a value that gives no width keeps the old one instead of becoming medium.
void apply_side_width(LengthPercentage const& v, BorderSide const& side, ComputedStyle& s, ApplyContext const& c) {
  if (int32_t px = 0; side_width_px(v, c, px)) s.*side.width = saturate<int16_t>(px);
}

// Each slot is written without a test, so all four widths are replaced by whatever
// border_width_slot_px returns. The side longhands, by contrast, keep the old width on failure.
void apply_border_width(css::BorderWidth const& v, ComputedStyle& s, ApplyContext const& c) {
  LengthPercentage const* slots[] = {&v.top, &v.right, &v.bottom, &v.left};
  for (size_t i = 0; i < 4; ++i) s.*kSides[i].width = saturate<int16_t>(border_width_slot_px(c.lengths, slots[i]));
}

// The colour a side is drawn in.
uint32_t side_colour(AnimatedStyle const& a, BorderSide const& side) {
  // The bit decides, not the stored value: a side colour of 0 with its bit set is a real
  // transparent colour, while with the bit clear it means nothing.
  return a.border_color_sides & side.bit ? a.*side.color : a.border_color;
}

// A side colour; "inherit" takes the colour the parent's side is drawn in, as border-color does.
void apply_side_colour(css::ColorValue const& v, BorderSide const& side, ResolvedStyle& style, ApplyContext const& c) {
  uint32_t rgba = 0;
  // Without a parent, "inherit" goes to colour_part like any other value, and the side stays as it
  // was if that finds no colour.
  if (v.type == kw::Inherit && c.parent)
    rgba = side_colour(c.parent->animated, side);
  else if (!colour_part(v, style, rgba))
    return;
  style.animated.*side.color = rgba;
  // The bit goes with the colour in each case. A colour written without it would be ignored by
  // side_colour.
  style.animated.border_color_sides |= side.bit;
}

// Works in one of two ways: four "inherit" slots copy the parent's colours as a whole, and
// otherwise each slot is read on its own. A slot without a readable colour keeps that side's old
// colour.
void apply_border_color(css::BorderColor const& v, ResolvedStyle& style, ApplyContext const& c) {
  css::ColorValue const* slots[] = {&v.top, &v.right, &v.bottom, &v.left};
  AnimatedStyle& a = style.animated;
  bool inherit = std::all_of(std::begin(slots), std::end(slots), [](auto* s) { return s->type == kw::Inherit; });
  if (inherit) {
    if (!c.parent) return;
    AnimatedStyle const& p = c.parent->animated;
    // The common colour, the side colours and the mask are copied together, since side_colour
    // needs all three to give the same answer here as in the parent.
    a.border_color = p.border_color;
    for (BorderSide const& side : kSides) a.*side.color = p.*side.color;
    a.border_color_sides = p.border_color_sides;
    return;
  }
  bool any = false;
  for (size_t i = 0; i < 4; ++i) {
    uint32_t rgba = 0;
    if (!colour_part(*slots[i], style, rgba)) continue;
    a.*kSides[i].color = rgba;
    a.border_color_sides |= kSides[i].bit;
    any = true;
  }
  // Four equal colours end up in border_color alone: a border-color with one colour sets all four
  // bits in the loop, and the fold clears them again.
  if (any) fold_border_colors(a);
}

void apply_radius(css::CornerRadius const& v, int16_t& member, ApplyContext const& c) {
  // A corner is stored as a single number, so only the horizontal radius is read.
  // corner_radius_value gets the member itself and the flags of the context.
  CssConversionContext const& l = c.lengths;
  corner_radius_value(&v.horizontal, member, l.flags, l.em_base, l.viewport_width, l.viewport_height);
}

void apply_border_radius(css::BorderRadius const& v, ComputedStyle& s, ApplyContext const& c) {
  // Clockwise from the top left, the order of v.corners. apply_border_property lists its corners
  // the same way.
  int16_t* corners[] = {&s.radius_top_left, &s.radius_top_right, &s.radius_bottom_right, &s.radius_bottom_left};
  for (size_t i = 0; i < 4; ++i) apply_radius(v.corners[i], *corners[i], c);
}

// ---------------------------------------------------------------------------------------------
// 2. Backgrounds.

uint32_t colour_or_transparent(css::ColorValue const& v) {
  // An unreadable colour counts as transparent, which makes the grid-paper test see it as the
  // clear end of a line.
  uint32_t rgba = 0;
  return css_color_value(&v, rgba) ? rgba : 0;
}

// Alpha is the low byte of a colour. Any value above 0 there counts as visible, so 0x00000010
// passes as a line colour and 0xffffff00 as clear.
bool opaque_to_clear(css::Gradient const& g) {
  return (colour_or_transparent(g.from.color) & 0xff) != 0 && (colour_or_transparent(g.to.color) & 0xff) == 0;
}

// Two linear gradients that each run from a visible line colour to transparent draw grid paper.
bool is_grid_paper(css::Gradient const& a, css::Gradient const& b) {
  return a.kind == css::Gradient::Linear && b.kind == css::Gradient::Linear && opaque_to_clear(a) && opaque_to_clear(b);
}

// One length of a gradient in px: a relative unit resolved against the element's font size or the
// viewport (0 when the viewport is not known yet); px as it stands.
void resolve_gradient_length(double& value, css::Unit& unit, CssConversionContext const& l) {
  // A value without a unit passes through unchanged, so only relative or other absolute units
  // reach the conversion.
  if (unit == css::Unit::None || unit == css::Unit::Px) return;
  double px = 0;
  // For example, 2em at a font size of 16 px becomes 32. The context's flags go along with the
  // call, and a failed conversion gives 0.
  if (!css_length_to_px(unit, px, l.flags, value, l.em_base, l.viewport_width, l.viewport_height)) px = 0;
  value = px;
  // The unit changes together with the value. A value in px still marked em would be multiplied by
  // the font size again by the next reader.
  unit = css::Unit::Px;
}

// The gradients of a background with every length in px, or null when they are in px already.
std::optional<css::Background> with_gradient_lengths_in_px(css::Background const& v, CssConversionContext const& l) {
  // The test must name the same lengths as the conversion below. One missing here would stay
  // relative whenever it is the only relative length of the background.
  auto relative = [](css::Unit u) { return u != css::Unit::None && u != css::Unit::Px; };
  bool any = false;
  for (css::Gradient const& g : v.gradients) {
    any = any || relative(g.center_x_unit) || relative(g.center_y_unit) || relative(g.radius_x_unit) ||
          relative(g.radius_y_unit) || relative(g.from.unit) || relative(g.to.unit);
    for (css::GradientStop const& stop : g.stops) any = any || relative(stop.unit);
  }
  if (!any) return std::nullopt;
  // The written value is const, and its relative lengths can come out differently for an element
  // with another font size, so the conversion works on a copy.
  css::Background out = v;
  for (css::Gradient& g : out.gradients) {
    resolve_gradient_length(g.center_x, g.center_x_unit, l);
    resolve_gradient_length(g.center_y, g.center_y_unit, l);
    resolve_gradient_length(g.radius_x, g.radius_x_unit, l);
    resolve_gradient_length(g.radius_y, g.radius_y_unit, l);
    resolve_gradient_length(g.from.position, g.from.unit, l);
    resolve_gradient_length(g.to.position, g.to.unit, l);
    for (css::GradientStop& stop : g.stops) resolve_gradient_length(stop.position, stop.unit, l);
  }
  return out;
}

// A background layer, or false for a kind the painter does not draw or fewer than two stops.
bool background_layer(css::Gradient const& g, BackgroundLayer& out) {
  // The kind is cast to GradientKind by number, and this range check keeps other values out of the
  // cast.
  if (g.kind < 1 || g.kind > 4) return false;
  out.kind = GradientKind(g.kind);
  out.circle = g.circle;
  // Capped before the cast, so a number above Explicit is read as Explicit.
  out.extent = RadialExtent(std::min<uint8_t>(g.extent, uint8_t(RadialExtent::Explicit)));
  // The px flags are set only together with a radius that was given. One left out is stored as 0
  // with its flag off.
  out.radius_x_px = g.has_radius && g.radius_x_px;
  out.radius_y_px = g.has_radius_y && g.radius_y_px;
  out.angle = normalized_degrees(g.angle);
  out.center_x = round_saturate<int16_t>(g.center_x);
  out.center_y = round_saturate<int16_t>(g.center_y);
  out.center_x_px = g.center_x_px;
  out.center_y_px = g.center_y_px;
  out.radius_x = g.has_radius ? round_saturate<uint16_t>(g.radius_x) : uint16_t(0);
  out.radius_y = g.has_radius_y ? round_saturate<uint16_t>(g.radius_y) : uint16_t(0);
  out.stops = gradient_stop_list(g);
  // The count is tested after out has been filled, so on false out holds a partly meaningful layer
  // that the caller must drop.
  return out.stops.size() >= 2;
}

// The gradients of background and background-image: the last one is the primary gradient; two
// leading grid lines make grid paper; the others become background layers, topmost first.
void apply_background_images(css::Background const& written, ResolvedStyle& style, ApplyContext const& c) {
  // in_px has to live as long as v, which refers into it whenever a conversion was needed. When
  // none was, v is the written value and nothing is copied.
  std::optional<css::Background> const in_px = with_gradient_lengths_in_px(written, c.lengths);
  css::Background const& v = in_px ? *in_px : written;
  // Released before any return below, so layers from a weaker declaration cannot survive under the
  // new gradients.
  style.background_layers.reset();
  size_t const n = v.stored_gradients();
  if (n == 0) {
    style.animated.gradient_kind = GradientKind::None;
    style.gradient_stops.reset();
    return;
  }
  // CSS lists backgrounds topmost first, so the last gradient lies at the bottom and is the one
  // the animated style describes.
  css::Gradient const& last = v.gradients[n - 1];
  apply_gradient_layer(style, last);
  std::vector<BackgroundLayer> layers;
  // The two lines become a grid colour instead of layers. With three gradients the third stays the
  // primary one, drawn under the grid.
  if (n > 1 && is_grid_paper(v.gradients[0], v.gradients[1])) {
    // Only the colour is known here. The cell size comes separately, from background-size through
    // apply_background_size.
    style.animated.grid_color = colour_or_transparent(v.gradients[0].from.color);
    if (n == 2) {  // both lines are the grid's: no gradient of their own under it
      style.animated.gradient_kind = GradientKind::None;
      style.gradient_stops.reset();
      return;
    }
  } else {
    // Stops one short of the end because the last gradient is already the primary one. A gradient
    // that background_layer refuses is left out and the others keep their order.
    for (size_t i = 0; i + 1 < n; ++i)
      if (BackgroundLayer layer; background_layer(v.gradients[i], layer)) layers.push_back(std::move(layer));
  }
  // Radial shapes and repeating lists are more than the animated style says: the primary
  // gradient rides along as the last layer.
  if (last.kind != css::Gradient::Linear)
    if (BackgroundLayer layer; background_layer(last, layer)) {
      // Marks the layer as a repeat of the gradient that the animated style already holds, so that
      // the two can be told apart from separate gradients.
      layer.primary = true;
      layers.push_back(std::move(layer));
    }
  // The pointer stays null when there are no layers, so an empty list is never installed.
  if (!layers.empty())
    style.background_layers = std::make_shared<std::vector<BackgroundLayer> const>(std::move(layers));
}

// The colour part of the background shorthand; one left out is transparent.
void apply_background(css::Background const& v, ResolvedStyle& style, ApplyContext const& c) {
  // A colour that was left out resets the old one, but a colour that was written and cannot be
  // read leaves it. The images are replaced in either case.
  if (v.color.type == 0)
    style.animated.background_color = 0;
  else if (uint32_t rgba = 0; colour_part(v.color, style, rgba))
    style.animated.background_color = rgba;
  apply_background_images(v, style, c);
}

// Two equal square sizes (the grid-paper layers) give the grid cell size.
void apply_background_size(css::BackgroundSize const& v, AnimatedStyle& a, ApplyContext const& c) {
  // A single size is no grid, so grid_size keeps its earlier value. The same holds for each later
  // test that fails.
  if (v.pairs.size() < 2) return;
  int32_t px[4] = {};
  LengthPercentage const* parts[] = {&v.pairs[0].width, &v.pairs[0].height, &v.pairs[1].width, &v.pairs[1].height};
  for (size_t i = 0; i < 4; ++i)
    if (!length_value(c, *parts[i], px[i])) return;
  bool equal = px[0] == px[1] && px[1] == px[2] && px[2] == px[3];
  // Sizes of "20px 20px, 20px 20px" give 20. The member is 8 bits wide, so 300 px is stored as
  // 255, and a size of 0 or less is not taken.
  if (equal && px[0] > 0) a.grid_size = uint8_t(std::min(px[0], 255));
}

// ---------------------------------------------------------------------------------------------
// 3. Box shadow.

void clear_first_shadow(AnimatedStyle& a) {
  a.shadow_color = 0;
  a.shadow_x = a.shadow_y = a.shadow_blur = a.shadow_spread = 0;
  a.shadow_inset = 0;
}

// An offset: a length in px (rounded) or a bare number as 0; false for anything else.
bool shadow_offset(LengthPercentage const& v, ApplyContext const& c, int32_t& out) {
  if (v.type == kw::Number) {
    out = 0;
    return true;
  }
  // Percentages and keywords are refused, and shadow_layer then drops the whole shadow.
  if (v.type != kw::Length) return false;
  CssConversionContext const& l = c.lengths;
  return css_length_to_px_rounded(v.unit, out, l.flags, v.number, l.em_base, l.viewport_width, l.viewport_height);
}

// Blur and spread: a length in px when given, else 0.
int32_t shadow_extent(LengthPercentage const& v, ApplyContext const& c) {
  int32_t px = 0;
  // The reset makes the result 0 whatever a failed conversion left in px. A type other than
  // Length, such as a part left out, never reaches the conversion.
  if (v.type == kw::Length && !shadow_offset(v, c, px)) px = 0;
  return px;
}

bool shadow_layer(css::BoxShadowLayer const& v, ResolvedStyle const& style, ApplyContext const& c,
                  BoxShadowLayer& out) {
  int32_t x = 0, y = 0;
  // Both offsets are required, while blur and spread fall back to 0. On false out is not yet
  // written.
  if (!shadow_offset(v.offset_x, c, x) || !shadow_offset(v.offset_y, c, y)) return false;
  out.x = saturate<int16_t>(x);
  out.y = saturate<int16_t>(y);
  out.blur = saturate<int16_t>(shadow_extent(v.blur, c));
  out.spread = saturate<int16_t>(shadow_extent(v.spread, c));
  // Starts as the element's text colour, the default of a shadow, which css_color_value replaces
  // when the shadow names a colour of its own.
  out.color = style.animated.color;
  css_color_value(&v.color, out.color);
  out.inset = v.inset ? 1 : 0;
  return true;
}

// The first shadow lives in the animated style, and the shared list exists only for two or more.
// That list holds the first shadow again, so the two must agree.
void apply_box_shadow(css::BoxShadow const& v, ResolvedStyle& style, ApplyContext const& c) {
  AnimatedStyle& a = style.animated;
  style.box_shadows.reset();
  if (v.type == kw::Inherit) return;
  std::vector<BoxShadowLayer> kept;
  // Only a value of this type carries layers. Anything else leaves kept empty, which clears the
  // shadow below.
  if (v.type == kw::Length)
    for (css::BoxShadowLayer const& layer : v.layers)
      if (BoxShadowLayer out; shadow_layer(layer, style, c, out)) kept.push_back(out);
  if (kept.empty()) {
    clear_first_shadow(a);
    return;
  }
  // The first shadow kept, not the first written: if the first of three has an unreadable offset,
  // the second is copied here and the list holds two.
  BoxShadowLayer const& first = kept.front();
  a.shadow_color = first.color;
  a.shadow_x = first.x;
  a.shadow_y = first.y;
  a.shadow_blur = first.blur;
  a.shadow_spread = first.spread;
  a.shadow_inset = first.inset;
  // This must come last, because first refers into kept, whose contents are moved away here.
  if (kept.size() > 1) style.box_shadows = std::make_shared<std::vector<BoxShadowLayer> const>(std::move(kept));
}

// ---------------------------------------------------------------------------------------------
// 4. Opacity and transforms.

void apply_opacity(LengthPercentage const& v, AnimatedStyle& a) {
  // Clamped to 0 through 1: 50% gives 0.5 and 1.5 gives 1. A value that is neither a number nor a
  // percentage sets full opacity instead of keeping the old one.
  if (v.type == kw::Number)
    a.opacity = float(clamp_number(v.number, 0, 1));
  else if (v.type == kw::Percentage)
    a.opacity = float(clamp_number(v.number / 100, 0, 1));
  else
    a.opacity = 1;
}

// A translation or origin length in px (not rounded); a viewport unit marks the dependency.
bool float_length(LengthPercentage const& v, ApplyContext const& c, float& out) {
  CssConversionContext const& l = c.lengths;
  // Marked by hand because the conversion below is not given the flags, so it could not record
  // that the result depends on the viewport.
  if (v.type == kw::Length) mark_viewport_unit(v.unit, l.flags);
  return length_percentage_px_float(&v, out, l.em_base, l.viewport_width, l.viewport_height);
}

// Adds to the running values instead of setting them, so the caller starts both at 0. An
// unreadable length adds nothing.
void translate_axis(LengthPercentage const& v, float& px, float& percent, ApplyContext const& c) {
  if (v.type == kw::Percentage) {
    // Kept apart from px because the size of the box is not known here. The number stays in
    // percent: 50% adds 50, not 0.5.
    percent += to_float_saturate(v.number);
  } else if (float add = 0; float_length(v, c, add)) {
    px += add;
  }
}

// A unit other than rad, turn or grad is taken as degrees. 0.25turn and 100grad both become 90
// degrees, about 1.571.
float radians(css::AngleValue const& angle) {
  if (angle.unit == css::Unit::Rad) return to_float_saturate(angle.value);
  double degrees = angle.value;
  if (angle.unit == css::Unit::Turn) degrees *= 360;
  if (angle.unit == css::Unit::Grad) degrees *= 360.0 / 400.0;
  return to_float_saturate(degrees * std::numbers::pi / 180);
}

// Functions apply in written order: a translation written after a rotation or scale moves along
// the rotated and scaled axes (scale(2) translate(10px, 5px) moves 20 px, 10 px). The record keeps
// one translation, rotation and scale (translate, then rotate, then scale), so a translation is
// carried through the rotation and scale in effect when it comes; percentages of the box are
// scaled along their own axis only.
void translate_in_order(float dx, float dy, float dx_percent, float dy_percent, AnimatedStyle& a) {
  // Example: after rotate(90deg) the cosine is about 0 and the sine 1, so translate(10px, 0) adds
  // 10 to translate_y and about nothing to translate_x.
  float const cs = std::cos(a.rotation), sn = std::sin(a.rotation);
  // Scaled before it is rotated, because the record applies its scale first to the box and its
  // rotation after that.
  float const x = dx * a.scale_x, y = dy * a.scale_y;
  // The addition is done in double, so that two large floats cannot overflow in the sum before it
  // is narrowed.
  a.translate_x = to_float_saturate(double(a.translate_x) + double(cs * x - sn * y));
  a.translate_y = to_float_saturate(double(a.translate_y) + double(sn * x + cs * y));
  a.translate_x_percent = to_float_saturate(double(a.translate_x_percent) + double(dx_percent * a.scale_x));
  a.translate_y_percent = to_float_saturate(double(a.translate_y_percent) + double(dy_percent * a.scale_y));
}

// Folds one function into the record. The result depends on what the record already holds, so the
// functions must be passed in written order.
void apply_transform_function(css::TransformFunction const& f, AnimatedStyle& a, ApplyContext const& c) {
  using F = css::TransformFunction;
  auto number = [&](size_t i) { return to_float_saturate(f.numbers[i].value); };
  float dx = 0, dy = 0, dx_percent = 0, dy_percent = 0;
  switch (f.kind) {
    case F::Matrix:
      // The matrix's own translation is not affected by its own scale, so it goes in before the
      // scale changes: matrix(2, 0, 0, 2, 10, 5) on a fresh record moves 10 px, 5 px and then
      // doubles the scale. Entries 1 and 2 are not read.
      translate_in_order(number(4), number(5), 0, 0, a);
      a.scale_x *= number(0);
      a.scale_y *= number(3);
      break;
    case F::Translate:
      // Each axis adds either px or a percentage, so translate(10px, 50%) passes on dx 10 and
      // dy_percent 50 with the other two at 0.
      translate_axis(f.x, dx, dx_percent, c);
      translate_axis(f.y, dy, dy_percent, c);
      translate_in_order(dx, dy, dx_percent, dy_percent, a);
      break;
    case F::TranslateX:
      translate_axis(f.x, dx, dx_percent, c);
      translate_in_order(dx, 0, dx_percent, 0, a);
      break;
    case F::TranslateY:
      translate_axis(f.y, dy, dy_percent, c);
      translate_in_order(0, dy, 0, dy_percent, a);
      break;
    case F::Scale:
      a.scale_x *= number(0);
      a.scale_y *= number(1);
      break;
    case F::ScaleX: a.scale_x *= number(0); break;
    case F::ScaleY: a.scale_y *= number(1); break;
    case F::Rotate:
    // Angles add up: rotate(30deg) rotate(15deg) ends at 45 degrees. Translations already in the
    // record are not turned by it.
    case F::RotateZ: a.rotation += radians(f.angle); break;
    // A turn about the x axis is shown flat, as a shorter box: 60deg halves scale_y. The absolute
    // value keeps a turn beyond 90deg from mirroring the box.
    case F::RotateX: a.scale_y *= std::fabs(std::cos(radians(f.angle))); break;
    case F::RotateY: a.scale_x *= std::fabs(std::cos(radians(f.angle))); break;
    default: break;
  }
}

void apply_transform(css::Transform const& v, AnimatedStyle& a, ApplyContext const& c) {
  // Starts from the identity, since a transform replaces the weaker one as a whole and the
  // functions below only add to or multiply what is there.
  a.translate_x = a.translate_y = 0;
  a.translate_x_percent = a.translate_y_percent = 0;
  a.rotation = 0;
  a.scale_x = a.scale_y = 1;
  // Only type 1 carries functions. Other values, such as none, stop at the identity set above.
  if (v.type != 1) return;
  for (css::TransformFunction const& f : v.functions) apply_transform_function(f, a, c);
}

// An axis is either px or a percentage, so setting one clears the other. If both stayed, an origin
// of 50% followed by 10px would count twice. An unreadable value leaves both as they were.
void origin_axis(LengthPercentage const& v, float& px, float& percent, ApplyContext const& c) {
  if (v.type == kw::Percentage) {
    px = 0;
    percent = to_float_saturate(v.number);
  } else if (float value = 0; float_length(v, c, value)) {
    px = value;
    percent = 0;
  }
}

void apply_transform_origin(css::TransformOrigin const& v, AnimatedStyle& a, ApplyContext const& c) {
  origin_axis(v.x, a.origin_x, a.origin_x_percent, c);
  origin_axis(v.y, a.origin_y, a.origin_y_percent, c);
}

// ---------------------------------------------------------------------------------------------
// 5. Animation.

// The shorthand sets every setting; one without a name sets none, so "animation: none" stops an
// animation that a weaker rule started.
void apply_animation_shorthand(css::Animation const& v, ResolvedStyle::CssAnimation& out) {
  apply_animation_value(v, out);
  // Runs after the conversion, so that a shorthand without a name ends disabled whatever
  // apply_animation_value stored.
  if (!v.has_name || v.name.empty()) {
    out.name_id = 0;
    out.enabled = 0;
  }
}

void apply_animation_longhand(PropertyId id, css::Animation const& v, ResolvedStyle::CssAnimation& out) {
  switch (id) {
    case PropertyId::AnimationName: {
      // The name alone switches the animation on or off. The duration and the other settings stay,
      // so their longhands may come before or after it.
      bool named = v.has_name && !v.name.empty();
      out.name_id = named ? animation_name_id(v.name) : 0;
      out.enabled = named ? 1 : 0;
      return;
    }
    // The comparison is false for NaN as well as for negative numbers, so both become 0.
    case PropertyId::AnimationDuration: out.duration = v.duration > 0 ? to_float_saturate(v.duration) : 0; return;
    // Negative delays are valid in CSS and start an animation part of the way in, so they are
    // kept. Only NaN becomes 0.
    case PropertyId::AnimationDelay: out.delay = std::isnan(v.delay) ? 0 : to_float_saturate(v.delay); return;
    case PropertyId::AnimationIterationCount:
      out.iterations = v.iteration_count > 0 ? to_float_saturate(v.iteration_count) : 0;
      return;
    default: break;
  }
  // The keyword longhands: only the matching member of a fully converted record.
  ResolvedStyle::CssAnimation converted{};
  // Converted into a scratch record, because writing to out directly would also overwrite settings
  // that belong to other longhands.
  apply_animation_value(v, converted);
  switch (id) {
    case PropertyId::AnimationTimingFunction: out.timing = converted.timing; break;
    case PropertyId::AnimationDirection: out.direction = converted.direction; break;
    case PropertyId::AnimationFillMode: out.fill_mode = converted.fill_mode; break;
    case PropertyId::AnimationPlayState: out.play_state = converted.play_state; break;
    default: break;
  }
}

// ---------------------------------------------------------------------------------------------
// 6. Dispatch.

bool apply_border_property(PropertyId id, PropertyValue const& value, ResolvedStyle& style, ApplyContext const& c) {
  using P = PropertyId;
  using LP = LengthPercentage;
  ComputedStyle& s = style.computed;
  // Gives the position of id_ in the four ids, or -1. The ids must be passed in the order of
  // kSides, or for the radii in the order of corners, as the result is used as an index.
  auto side_of = [](P top, P right, P bottom, P left, P id_) -> int {
    return id_ == top ? 0 : id_ == right ? 1 : id_ == bottom ? 2 : id_ == left ? 3 : -1;
  };
  if (int i = side_of(P::BorderTop, P::BorderRight, P::BorderBottom, P::BorderLeft, id); i >= 0) {
    with<css::BorderSide>(value, [&](auto const& v) { apply_border_side(v, kSides[i], style, c); });
    // True says that the property belongs here, not that the style changed: it is also returned
    // when the value was refused and the old border kept.
    return true;
  }
  if (int i = side_of(P::BorderTopWidth, P::BorderRightWidth, P::BorderBottomWidth, P::BorderLeftWidth, id); i >= 0) {
    with<LP>(value, [&](LP const& v) { apply_side_width(v, kSides[i], s, c); });
    return true;
  }
  if (int i = side_of(P::BorderTopStyle, P::BorderRightStyle, P::BorderBottomStyle, P::BorderLeftStyle, id); i >= 0) {
    with<css::KeywordValue>(value, [&](auto const& v) { apply_side_style(v.id, kSides[i], s); });
    return true;
  }
  if (int i = side_of(P::BorderTopColor, P::BorderRightColor, P::BorderBottomColor, P::BorderLeftColor, id); i >= 0) {
    with<css::ColorValue>(value, [&](auto const& v) { apply_side_colour(v, kSides[i], style, c); });
    return true;
  }
  // Same clockwise order as the four ids passed to side_of below; a swap in one alone would set
  // the wrong corner.
  int16_t* corners[] = {&s.radius_top_left, &s.radius_top_right, &s.radius_bottom_right, &s.radius_bottom_left};
  if (int i = side_of(P::BorderTopLeftRadius, P::BorderTopRightRadius, P::BorderBottomRightRadius,
                      P::BorderBottomLeftRadius, id);
      i >= 0) {
    with<css::CornerRadius>(value, [&](auto const& v) { apply_radius(v, *corners[i], c); });
    return true;
  }
  switch (id) {
    case P::Border: with<css::BorderSide>(value, [&](auto const& v) { apply_border(v, style, c); }); break;
    case P::BorderStyle: with<css::BorderStyle>(value, [&](auto const& v) { apply_border_side_styles(v, s); }); break;
    case P::BorderWidth: with<css::BorderWidth>(value, [&](auto const& v) { apply_border_width(v, s, c); }); break;
    case P::BorderColor: with<css::BorderColor>(value, [&](auto const& v) { apply_border_color(v, style, c); }); break;
    case P::BorderRadius: with<css::BorderRadius>(value, [&](auto const& v) { apply_border_radius(v, s, c); }); break;
    case P::BorderCollapse:
      with<css::KeywordValue>(value, [&](auto const& v) { s.border_collapse = v.id == kw::Collapse; });
      break;
    // Tells apply_paint_property that this is no border property, so it goes on to its own list.
    default: return false;
  }
  return true;
}

}  // namespace

// Replaces all four sides at once. Each side keeps its own style, and border_style gets one style
// chosen to stand for the whole box.
void apply_border_side_styles(css::BorderStyle const& sides, ComputedStyle& style) {
  ValueId const slots[] = {sides.top, sides.right, sides.bottom, sides.left};
  uint8_t bits = 0;
  for (size_t i = 0; i < 4; ++i) {
    int const code = drawable_style_code(slots[i]);
    style.*kSides[i].style = ComputedStyle::BorderStyle(code);
    if (code) bits |= kSides[i].bit;
  }
  // Built from 0 and assigned, not merged, so sides drawn by an earlier declaration disappear
  // unless they are drawable here too.
  style.border_sides = bits;
  // Solid wins if any side has it. Otherwise the search runs left, bottom, right, top and takes
  // the first drawable style: for "dashed none dotted none" left gives 0 and bottom gives dotted,
  // so the code is 3 while the top and bottom bits are set.
  int code = 0;
  if (std::find(std::begin(slots), std::end(slots), kw::Solid) != std::end(slots))
    code = 1;
  else
    for (size_t i = 4; i-- > 0 && !code;) code = drawable_style_code(slots[i]);  // left first
  style.border_style = ComputedStyle::BorderStyle(code);
}

// Moves four equal side colours into border_color. The drawn colours do not change; only the way
// they are stored does.
void fold_border_colors(AnimatedStyle& a) {
  // With even one bit missing, that side is drawn in border_color, which its own member does not
  // show, so comparing the members would be meaningless.
  if (a.border_color_sides != kAllSides) return;
  uint32_t const top = a.border_top_color;
  for (BorderSide const& side : kSides)
    if (a.*side.color != top) return;
  a.border_color = top;
  a.border_color_sides = 0;
  for (BorderSide const& side : kSides) a.*side.color = 0;
}

namespace apply {

// Border properties are tried first, then the rest. False means that the id is not a painted
// property and the style is untouched.
bool apply_paint_property(PropertyId id, PropertyValue const& value, ResolvedStyle& style, ApplyContext const& c) {
  using P = PropertyId;
  using LP = LengthPercentage;
  if (apply_border_property(id, value, style, c)) return true;
  AnimatedStyle& a = style.animated;
  switch (id) {
    case P::BackgroundColor:
      with<css::ColorValue>(value, [&](auto const& v) {
        // A colour that cannot be read keeps the old background, as an invalid declaration should.
        if (uint32_t rgba = 0; colour_part(v, style, rgba)) a.background_color = rgba;
      });
      break;
    case P::Background: with<css::Background>(value, [&](auto const& v) { apply_background(v, style, c); }); break;
    case P::BackgroundImage:
      // Unlike the background shorthand above, this leaves the background colour alone.
      with<css::Background>(value, [&](auto const& v) { apply_background_images(v, style, c); });
      break;
    case P::BackgroundSize:
      with<css::BackgroundSize>(value, [&](auto const& v) { apply_background_size(v, a, c); });
      break;
    case P::BoxShadow: with<css::BoxShadow>(value, [&](auto const& v) { apply_box_shadow(v, style, c); }); break;
    case P::Opacity: with<LP>(value, [&](LP const& v) { apply_opacity(v, a); }); break;
    case P::Transform:
      with<css::Transform>(value, [&](auto const& v) {
        apply_transform(v, a, c);
        // Follows the type and not the resulting numbers, so scale(1) still counts as transformed
        // although it changes nothing, while none does not.
        style.computed.transformed = v.type == 1 ? 1 : 0;
      });
      break;
    case P::TransformOrigin:
      with<css::TransformOrigin>(value, [&](auto const& v) { apply_transform_origin(v, a, c); });
      break;
    case P::Animation:
      with<css::Animation>(value, [&](auto const& v) { apply_animation_shorthand(v, style.animation); });
      break;
    case P::AnimationName:
    case P::AnimationDuration:
    case P::AnimationTimingFunction:
    case P::AnimationDelay:
    case P::AnimationIterationCount:
    case P::AnimationDirection:
    case P::AnimationFillMode:
    case P::AnimationPlayState:
      // The longhands share one value type, so the id has to go along to say which setting of v
      // was written.
      with<css::Animation>(value, [&](auto const& v) { apply_animation_longhand(id, v, style.animation); });
      break;
    default: return false;
  }
  return true;
}

}  // namespace apply
}  // namespace quorvex::detail

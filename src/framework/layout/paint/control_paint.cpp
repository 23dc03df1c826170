// The built-in controls' glyphs.
//
// Sections: 1 box-pass glyphs, 2 grip texture, 3 marks, 4 knobs, 5 swatch, grip and slider,
// 6 which glyphs a block gets.
#include "framework/core/framework_names.hpp"
#include "framework/layout/paint/control_paint.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <string>

#include "framework/layout/paint/paint_geometry.hpp"
#include "dom/dom.hpp"
#include "framework/core/ascii.hpp"
#include "framework/style/css_readers.hpp"
#include "framework/style/generated_content.hpp"

namespace quorvex::detail {

namespace {

// Packed colours hold red, green, blue and alpha from the highest byte to the lowest.
constexpr uint32_t kFrameworkBlue = 0x4d9fffffu;  // rgb(77, 159, 255)
constexpr Color kWhite{255, 255, 255, 255};

constexpr Color rgb(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) { return Color{r, g, b, a}; }

// Replaces the alpha in the lowest byte rather than scaling it: 0x4d9fffff with alpha 48 becomes
// 0x4d9fff30.
Color with_alpha(uint32_t rgba, uint8_t alpha) { return to_color((rgba & 0xffffff00u) | alpha); }

}  // namespace

// ---- 1. Box-pass glyphs -----------------------------------------------------------------------

uint32_t drop_indicator_accent(CustomPropertyMap const* properties) {
  if (!properties) return kFrameworkBlue;
  auto it = properties->find(std::string_view("--plx-accent"));
  uint32_t color = kFrameworkBlue;
  // The parsed colour is returned only on success. Every other path returns the constant, so
  // whatever a failed parse leaves in the variable is not used.
  if (it != properties->end() && parse_hex_color(trim_ascii_ws(it->second), color)) return color;
  return kFrameworkBlue;
}

void paint_drop_indicator(Painter& p, Rect const& r, DropIndicator kind, uint32_t accent) {
  if (kind == DropIndicator::None || r.w < 1) return;
  Color const solid = to_color(accent);
  switch (kind) {
    case DropIndicator::Into:
      // Dropping into a row tints all of it at alpha 48 out of 255, so its content stays readable,
      // and adds a solid bar three pixels wide at the left edge.
      p.fill_rect(r, with_alpha(accent, 48));
      p.fill_rect({r.x, r.y, 3, r.h}, solid);
      break;
    // The line straddles the edge, one pixel on each side. For a row at y 100 with height 20,
    // After covers 119 to 121, and Before on a next row at 120 covers the same pixels, so both
    // name the same gap in the same place.
    case DropIndicator::Before: p.fill_rect({r.x, r.y - 1, r.w, 2}, solid); break;
    case DropIndicator::After: p.fill_rect({r.x, r.y + r.h - 1, r.w, 2}, solid); break;
    default: break;
  }
}

// Turns the stored line height into a multiple of the font size. Positive values are percentages,
// so 150 gives 1.5; negative ones are pixels, so -24 at font size 16 also gives 1.5; 0 means none
// is set and returns 0. The marker for a true zero line height is tested first, as it would
// otherwise be read as one of these.
float line_height_factor(ComputedStyle const& s) {
  if (s.line_height == ComputedStyle::kZeroLineHeight) return ComputedStyle::kZeroLineFactor;
  if (s.line_height > 0) return float(s.line_height) / 100.0f;
  if (s.line_height < 0) return s.font_size == 0 ? 0.0f : float(-int32_t(s.line_height)) / float(s.font_size);
  return 0.0f;
}

void paint_list_marker(Painter& p, Rect const& r, ComputedStyle const& s, AnimatedStyle const& a,
                       std::string_view family, int32_t ordinal) {
  using L = ComputedStyle::ListStyle;
  if (s.list_style == L::None) return;
  int32_t const size = size_or_16(s);
  // Any style other than normal asks for the slanted face.
  uint32_t const font = p.resolve_font(family, size, s.font_weight, s.font_style != ComputedStyle::FontStyle::Normal);
  TextMetrics const metrics = p.text_metrics(font);
  // A font that reports no line height is given the font size instead.
  float const m = metrics.line_height > 0 ? metrics.line_height : float(s.font_size);
  float const top = float(r.y + border_insets(s).top + padding_insets(s).top);
  float line = 0;
  // The same encoding as in line_height_factor, but resolved to pixels, because the marker has to
  // be centred on the first line: 150 at size 16 gives 24, and -24 gives 24 as well.
  if (s.line_height == ComputedStyle::kZeroLineHeight)
    line = 0;
  else if (s.line_height > 0)
    line = float(s.line_height) / 100.0f * float(size);
  else if (s.line_height < 0)
    line = float(-int32_t(s.line_height));
  else
    line = m > 0 ? m : float(size) * 1.32f;
  // Markers are placed on the first line of the content, below the top border and padding.
  // Horizontally they start from the box's left edge and lie outside it, so a clip at that edge
  // would hide them.
  float const cy = top + line / 2;
  Color const color = to_color(a.color);
  float const x = float(r.x);
  switch (s.list_style) {
    case L::Disc:
    case L::Circle: p.fill_circle(x - 16, cy, 3, color); break;
    case L::Square: p.fill_rect({round_away(x - 16 - 2.5), round_away(cy - 2.5), 5, 5}, color); break;
    case L::Decimal: {
      // Ordinals below 1 are shown as 1. The text box runs from x - 26 to x - 6 and is
      // right-aligned, so the full stops of "9." and "10." line up.
      std::string const text = std::to_string(std::max(1, ordinal)) + ".";
      p.draw_text_box(font, x - 26, top, text, color, 20, line_height_factor(s), float(s.letter_spacing) / 100.0f,
                      Painter::TextAlign::Right);
      break;
    }
    default: break;
  }
}

// ---- 2. Grip texture --------------------------------------------------------------------------

namespace {

// Tile, row by row (palette index per pixel):
//   3 1 1 2 3
//   1 0 0 1 2
//   1 1 1 1 2
//   2 2 2 2 2
// painted as layers: colour 1 everywhere, colour 2 on the last row and the last column, then the
// few pixels of colours 0 and 3 (and the one of colour 2 in the first row).
constexpr Color kGripPalette[4] = {rgb(150, 155, 166), rgb(109, 116, 132), rgb(76, 82, 98), rgb(45, 49, 61)};

// Cuts the rectangle to the bounds before adding it as a closed subpath. The tiles may hang over
// the grip's edges, and this keeps their pixels inside; one that falls wholly outside adds
// nothing.
void add_rect(std::vector<float>& path, Rect const& r, Rect const& bounds) {
  Rect const c = intersect(r, bounds);
  if (c.w <= 0 || c.h <= 0) return;
  float const x0 = float(c.x), y0 = float(c.y), x1 = float(c.x + c.w), y1 = float(c.y + c.h);
  path.insert(path.end(), {kPathMove, x0, y0, kPathLine, x1, y0, kPathLine, x1, y1, kPathLine, x0, y1, kPathClose});
}

// A small grip can leave a colour without a single pixel, in which case no path is filled.
void fill_layer(Painter& p, std::vector<float> const& path, Color color) {
  if (!path.empty()) p.fill_path(path.data(), path.size(), solid_paint(color));
}

}  // namespace

// Covers the grip with whole tiles centred on it and cut at its edges. Pixels are collected into
// one path per colour, so the number of fill calls stays the same however large the grip is.
void paint_grip_texture(Painter& p, Rect const& r) {
  if (r.w <= 0 || r.h <= 0) return;
  // Rounds up to whole tiles, at least one each way: a grip 12 by 10 gets 3 tiles across, 15
  // pixels, and 12 rows, which is 3 tiles down.
  int32_t const tiles = r.w <= 5 ? 1 : (r.w + 4) / 5;
  int32_t const rows = r.h <= 4 ? 4 : (r.h + 3) / 4 * 4;
  // The surplus is split between both sides, so the offset is zero or negative once the tiles are
  // larger than the grip: 12 wide under 15 pixels of tiles starts one pixel to the left.
  int32_t const ox = r.x + (r.w - 5 * tiles) / 2, oy = r.y + (r.h - rows) / 2;
  Rect const base = intersect({ox, oy, 5 * tiles, rows}, r);
  if (base.w <= 0 || base.h <= 0) return;
  p.fill_rect(base, kGripPalette[1]);
  std::vector<float> dark, light, darkest;
  // The last row and last column of the tiles join up across the grip, so each is added as one
  // long strip instead of pixel by pixel.
  for (int32_t j = 0; j < rows / 4; ++j) add_rect(dark, {ox, oy + 4 * j + 3, 5 * tiles, 1}, r);
  for (int32_t i = 0; i < tiles; ++i) add_rect(dark, {ox + 5 * i + 4, oy, 1, rows}, r);
  for (int32_t j = 0; j < rows / 4; ++j) {
    int32_t const y = oy + 4 * j;
    for (int32_t i = 0; i < tiles; ++i) {
      int32_t const x = ox + 5 * i;
      add_rect(dark, {x + 3, y, 1, 1}, r);
      add_rect(light, {x + 1, y + 1, 2, 1}, r);
      add_rect(darkest, {x, y, 1, 1}, r);
      add_rect(darkest, {x + 4, y, 1, 1}, r);
    }
  }
  // The order matters: the dark column strips run over the top right pixel of each tile, which
  // belongs to the darkest colour, so the darkest path has to be filled after the dark one.
  fill_layer(p, dark, kGripPalette[2]);
  fill_layer(p, light, kGripPalette[0]);
  fill_layer(p, darkest, kGripPalette[3]);
}

// ---- 3. Marks ---------------------------------------------------------------------------------

void paint_select_chevron(Painter& p, Rect const& r, bool form_select, Color text) {
  float const cy = float(r.y) + float(r.h) / 2;
  // Places the tip of the V horizontally, measured from the right edge; the arms reach a pixels to
  // either side and 2.5 up and down from the middle of the box.
  float const cx = float(r.x) + float(r.w) - (form_select ? 20.5f : 9.75f);
  float const a = form_select ? 4.0f : 3.75f;
  float const width = form_select ? 1.25f : 1.35f;
  // The form variant has a fixed grey and ignores the text colour passed in.
  Color const color = form_select ? rgb(52, 58, 64) : text;
  p.stroke_line(cx - a, cy - 2.5f, cx, cy + 2.5f, color, width);
  p.stroke_line(cx, cy + 2.5f, cx + a, cy - 2.5f, color, width);
}

void paint_check_mark(Painter& p, Rect const& r, Color color) {
  // The mark is laid out on a grid of 20 units scaled by the shorter side: at 40 by 40 the scale
  // is 2 and the points are (12, 20), (18, 26) and (30, 14). It is anchored at the top left
  // corner, not centred, so a box that is not square has its spare room to the right or below.
  float const s = float(std::min(r.w, r.h)) / 20;
  float const x = float(r.x), y = float(r.y);
  float const px[3] = {x + 6 * s, x + 9 * s, x + 15 * s}, py[3] = {y + 10 * s, y + 13 * s, y + 7 * s};
  float const lw = std::max(1.0f, 3 * s);
  p.stroke_line(px[0], py[0], px[1], py[1], color, lw);
  p.stroke_line(px[1], py[1], px[2], py[2], color, lw);
  // The two strokes are separate lines, so discs half a line width in radius round off both ends
  // and fill the notch at the bend.
  for (int i = 0; i < 3; ++i) p.fill_circle(px[i], py[i], lw / 2, color);
}

void paint_radio_dot(Painter& p, Rect const& r, float min_radius, Color color) {
  // A quarter of the shorter side, so the dot spans half the box: 16 pixels give radius 4. The
  // minimum keeps the dot visible in tiny boxes.
  float const radius = std::max(min_radius, float(std::min(r.w, r.h)) / 4);
  p.fill_circle(float(r.x) + float(r.w) / 2, float(r.y) + float(r.h) / 2, radius, color);
}

void paint_switch_knob(Painter& p, Rect const& r, bool checked) {
  // The knob keeps two pixels clear of the edges: a switch 20 high has a knob of radius 8, centred
  // 10 from the right edge when checked and 10 from the left when not.
  float const radius = float(r.h) / 2 - 2, cy = float(r.y) + float(r.h) / 2;
  if (checked)
    p.fill_circle(float(r.x) + float(r.w) - radius - 2, cy, radius, kWhite);
  else
    p.fill_circle(float(r.x) + radius + 2, cy, radius, rgb(0, 0, 0, 64));
}

// ---- 4. Knobs ---------------------------------------------------------------------------------

double control_fraction(double value, double min, double max) {
  // Written as a negation so that an empty range, a reversed one and a bound that is not a number
  // all give 0 before the division is reached.
  if (!(max > min)) return 0;
  double const t = (value - min) / (max - min);
  // The clamp would let a value that is not a number through, so that is tested first. Values
  // outside the range stop at its ends: 5 in 0 to 20 gives 0.25, and 30 gives 1.
  return std::isnan(t) ? 0 : std::clamp(t, 0.0, 1.0);
}

// Empties the path and moves to the point where the arc will begin. Call it before append_arc with
// the same centre, radius and start angle; this also lets paint_knob use one vector for both arcs.
void knob_circle_start(std::vector<float>& path, float cx, float cy, float r, float a) {
  path.clear();
  float x, y;
  arc_point(cx, cy, r, r, a, x, y);
  path.insert(path.end(), {kPathMove, x, y});
}

// Resolving the variable needs a full style record, so one is put together from the element's
// styles and custom properties.
Color knob_accent(ComputedStyle const& computed, AnimatedStyle const& animated,
                  std::shared_ptr<CustomPropertyMap const> const& properties, bool framework) {
  ResolvedStyle style;
  style.computed = computed;
  style.animated = animated;
  style.custom_properties = properties;
  // The default has to be in place before the call: its result is not checked, and the variable is
  // used either way.
  uint32_t color = framework ? kFrameworkBlue : 0x0d6efdffu;  // rgb(13, 110, 253)
  parse_generated_color("var(--plx-accent)", style, color);
  return to_color(color);
}

void paint_knob(Painter& p, Rect const& r, KnobValue const& v, bool framework, Color accent) {
  float const m = float(std::min(r.w, r.h));
  // Also leaves out sizes at which the ring would be too small to read: a shorter side of 4 pixels
  // or less paints nothing.
  if (!(m > 4)) return;
  // Measures are in units of 1/24 of the shorter side: a knob 48 wide has a unit of 2, a ring
  // radius of 21 and a track 3 pixels thick.
  float const u = m / 24, radius = 10.5f * u;
  float const cx = float(r.x) + float(r.w) / 2, cy = float(r.y) + float(r.h) / 2;
  std::vector<float> path;
  // The track runs clockwise over 270 degrees, from -225 at the lower left over -90 at the top to
  // 45 at the lower right, and leaves the gap at the bottom.
  knob_circle_start(path, cx, cy, radius, -225);
  append_arc(path, cx, cy, radius, radius, -225, 45);
  Color const track = framework ? rgb(255, 255, 255, 20) : rgb(108, 117, 125, 89);
  p.stroke_path(path.data(), path.size(), solid_paint(track), 1.5f * u, LineCap::Round, LineJoin::Round);
  double const t = control_fraction(v.value, v.min, v.max);
  float start = 0, sweep = 0;
  // A bipolar knob fills from the top towards either side: a fraction of 0.75 sweeps 67.5 degrees
  // clockwise and 0.25 the same amount back. Any other fills from the lower left end, where 0.5
  // sweeps 135 degrees and stops at the top.
  if (v.bipolar) {
    start = -90;
    sweep = float((t - 0.5) * 270);
  } else {
    start = -225;
    sweep = float(t * 270);
  }
  // With round caps even a tiny arc would show as a dot, so sweeps of up to half a degree are left
  // out. This keeps a knob at its minimum, or a bipolar one at its centre, free of accent colour.
  if (!(std::fabs(sweep) > 0.5f)) return;
  knob_circle_start(path, cx, cy, radius, start);
  append_arc(path, cx, cy, radius, radius, start, start + sweep);
  p.stroke_path(path.data(), path.size(), solid_paint(accent), 1.75f * u, LineCap::Round, LineJoin::Round);
}

void paint_knob_pointer(Painter& p, Rect const& cap, KnobValue const& v, Color accent) {
  float const m = float(std::min(cap.w, cap.h));
  float const cx = float(cap.x) + float(cap.w) / 2, cy = float(cap.y) + float(cap.h) / 2;
  // This angle is measured clockwise from straight up, from -135 to 135 degrees, so the pointer
  // aims at the end of the value arc drawn by paint_knob. A fraction of 0 points to the lower left
  // and 0.5 straight up, which is why x uses the sine and y the negated cosine.
  double const a = (control_fraction(v.value, v.min, v.max) * 270 - 135) * M_PI / 180;
  // The length is 0.59375 of the shorter side, more than half of it, so the pointer reaches past
  // the cap's edge: 19 pixels for a cap of 32.
  float const path[6] = {
      kPathMove, cx, cy, kPathLine, float(cx + std::sin(a) * 0.59375 * m), float(cy - std::cos(a) * 0.59375 * m)};
  p.stroke_path(path, 6, solid_paint(accent), 2, LineCap::Round, LineJoin::Round);
}

// ---- 5. Swatch, grip and slider ---------------------------------------------------------------

void paint_color_swatch(Painter& p, Rect const& r, ComputedStyle const& s, uint32_t color) {
  Insets const b = border_insets(s);
  // Padding above 7 pixels is halved, so 8 gives an inset of 4; smaller padding gives a fixed 3.
  // The floor of one pixel below keeps a swatch visible when borders and insets use up the box.
  int32_t const ix = s.padding_left > 7 ? s.padding_left / 2 : 3;
  int32_t const iy = s.padding_top > 7 ? s.padding_top / 2 : 3;
  p.fill_rect({r.x + b.left + ix, r.y + b.top + iy, std::max(1, r.w - b.left - b.right - 2 * ix),
               std::max(1, r.h - b.top - b.bottom - 2 * iy)},
              to_color(color));
}

void paint_textarea_grip(Painter& p, Rect const& r, ComputedStyle const& s, Color color) {
  if (s.resize == ComputedStyle::Resize::None) return;
  Insets const b = border_insets(s);
  // Both strokes are measured from a point four pixels inside the bottom right border corner. They
  // run at 45 degrees, the outer one spanning 10 pixels and the inner one 5.
  float const cx = float(r.x + r.w - b.right - 4), cy = float(r.y + r.h - b.bottom - 4);
  p.stroke_line(cx - 10, cy, cx, cy - 10, color, 1);
  p.stroke_line(cx - 5, cy, cx, cy - 5, color, 1);
}

void paint_range_slider(Painter& p, Rect const& r, double min, double max, double value, bool form_range, Color text) {
  // The value is held within the range before dividing; a maximum that is not above the minimum
  // gives 0, which puts the thumb at the left end.
  double const t = max > min ? (std::min(std::max(value, min), max) - min) / (max - min) : 0.0;
  float const cy = float(r.y) + float(r.h) / 2;
  // The thumb's radius follows the height within limits: 20 pixels give 6.8, while 40 would give
  // 13.6 and is held at 10.
  float const radius = std::clamp(float(r.h) * 0.34f, 5.0f, 10.0f);
  float const x0 = float(r.x) + radius;
  // The thumb's centre travels between x0 and x1, each a radius in from the edge, so the circle
  // does not stick out sideways at either end. A box too narrow for two radii gets a track of
  // length 0 instead of a negative one.
  float const x1 = float(r.w) - radius > radius ? float(r.x + r.w) - radius : x0;
  float const length = x1 - x0, thumb = x0 + float(std::isnan(t) ? 0.0 : t) * length;
  float const thickness = form_range ? 8.0f : 6.0f;
  Color const track = form_range ? rgb(222, 226, 230) : rgb(184, 192, 204);
  Color const fill = form_range ? rgb(13, 110, 253) : text;
  int32_t const top = round_away(cy - thickness / 2);
  p.fill_rounded_rect({round_away(x0), top, std::max(1, round_away(length)), int32_t(thickness)}, thickness / 2, track);
  // Painted over the track at the same top and thickness, so the fill covers it exactly up to the
  // thumb. The width is at least one pixel, and the thumb, drawn last, hides the joint.
  p.fill_rounded_rect({round_away(x0), top, std::max(1, round_away(thumb - x0)), int32_t(thickness)}, thickness / 2,
                      fill);
  p.fill_circle(thumb, cy, radius, fill);
}

// ---- 6. Which glyphs a block gets ---------------------------------------------------------------

namespace {

bool has_class(dom::Element const* element, std::string_view name) {
  return element && class_tokens_contain(element->class_name(), name);
}

// An absent attribute and an empty one are told apart: is_knob and data-bipolar only ask whether
// the attribute is there, whatever its value.
std::optional<std::string_view> attr_of(dom::Element const* element, std::string_view name) {
  if (element)
    for (dom::Attribute const& a : element->attributes())
      if (a.name() == name) return a.value();
  return std::nullopt;
}

// A number from the attribute's leading text; the fallback when absent, empty or not a number.
double attr_number(dom::Element const* element, std::string_view name, double fallback) {
  std::optional<std::string_view> const v = attr_of(element, name);
  if (!v) return fallback;
  std::string_view text = trim_ascii_ws(*v);
  // from_chars does not accept a leading plus sign, so one is removed: "+5" reads as 5.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  double out = 0;
  auto const [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  // Parsing stops at the first character that does not fit, so "12px" gives 12. Texts such as
  // "inf" and "nan" do parse, and the finite test turns them into the fallback to keep them out of
  // the geometry.
  return ec == std::errc() && std::isfinite(out) ? out : fallback;
}

bool is_knob(dom::Element const* element) {
  return attr_of(element, names::kAttrKnob) || attr_of(element, names::kQvxAttrKnob);
}

KnobValue knob_value(dom::Element const* element) {
  KnobValue v;
  // The minimum is read first because it is also the fallback for the value: a knob without
  // data-value rests at its lower end, also when data-min is -10.
  v.min = attr_number(element, "data-min", 0);
  v.max = attr_number(element, "data-max", 1);
  v.value = attr_number(element, "data-value", v.min);
  v.bipolar = attr_of(element, "data-bipolar").has_value();
  return v;
}

// A select shown as an open list has no chevron. The mere presence of multiple makes it one, as
// does any size other than an empty text or exactly "1".
bool single_line_select(ControlBlock const& b) {
  if (attr_of(b.element, "multiple")) return false;
  std::optional<std::string_view> const size = attr_of(b.element, "size");
  return !size || size->empty() || *size == "1";
}

void paint_native_marks(Painter& p, ControlBlock const& b) {
  Color const white{255, 255, 255, 255};
  if (b.input_type == "checkbox" && b.role != "switch") {
    if (b.checked) paint_check_mark(p, b.rect, white);
  } else if (b.input_type == "radio") {
    if (b.checked) paint_radio_dot(p, b.rect, 0, white);
  }
  // A switch shows its knob in both states, only moved, while the marks above appear just when the
  // input is checked.
  if (b.input_type == "checkbox" && b.role == "switch") paint_switch_knob(p, b.rect, b.checked);
}

void paint_knob_parts(Painter& p, ControlBlock const& b) {
  if (is_knob(b.element)) {
    // When both knob attributes are present, this one decides the track colour and the default
    // accent.
    bool const framework = attr_of(b.element, names::kAttrKnob).has_value();
    paint_knob(p, b.rect, knob_value(b.element), framework,
               knob_accent(*b.computed, *b.animated, b.custom_properties, framework));
  }
  bool const cap = has_class(b.element, names::kKnobCap) || has_class(b.element, names::kQvxKnobCap);
  // The cap is a child of the knob and carries no value itself. Value, range and accent come from
  // the parent, so the pointer agrees with the ring, and the parent's styles have to be there
  // because they are dereferenced below.
  if (cap && is_knob(b.parent_element) && b.parent_computed && b.parent_animated) {
    bool const framework = attr_of(b.parent_element, names::kAttrKnob).has_value();
    paint_knob_pointer(p, b.rect, knob_value(b.parent_element),
                       knob_accent(*b.parent_computed, *b.parent_animated, b.parent_custom_properties, framework));
  }
}

void paint_framework_marks(Painter& p, ControlBlock const& b) {
  if (!has_class(b.element, names::kCheckBox)) return;
  bool const radio = has_class(b.parent_element, names::kRadio);
  if (!radio && !has_class(b.parent_element, names::kCheck)) return;
  // The state sits on the parent while the mark is drawn in the inner box. Only the exact text
  // "true" counts, so "mixed" shows no mark.
  std::optional<std::string_view> const checked = attr_of(b.parent_element, "aria-checked");
  if (!checked || *checked != "true") return;
  Color color = to_color(b.animated->color);
  // A fully transparent text colour would make the mark invisible, so white is used instead.
  if (color.a == 0) color = Color{255, 255, 255, 255};
  if (radio)
    paint_radio_dot(p, b.rect, 2, color);
  else
    paint_check_mark(p, b.rect, color);
}

}  // namespace

// When several drop classes are set at once, dropping into wins over before, and before over
// after.
DropIndicator drop_indicator_of(std::string_view class_name) {
  auto has = [class_name](std::string_view name) { return class_tokens_contain(class_name, name); };
  if (has(names::kTreeRowDropInto) || has(names::kListItemDropInto)) return DropIndicator::Into;
  if (has(names::kTreeRowDropBefore) || has(names::kListItemDropBefore)) return DropIndicator::Before;
  if (has(names::kTreeRowDropAfter) || has(names::kListItemDropAfter)) return DropIndicator::After;
  return DropIndicator::None;
}

void paint_box_pass_controls(Painter& p, ControlBlock const& b) {
  if (!b.computed || !b.animated) return;
  // A block without an element counts as having no classes, so it gets no drop indicator but can
  // still have a list marker.
  DropIndicator const drop = drop_indicator_of(b.element ? b.element->class_name() : std::string_view());
  if (drop != DropIndicator::None)
    paint_drop_indicator(p, b.rect, drop, drop_indicator_accent(b.custom_properties.get()));
  if (b.computed->display == ComputedStyle::Display::ListItem)
    paint_list_marker(p, b.rect, *b.computed, *b.animated, b.font_family, b.list_ordinal);
}

// Runs ahead of the text so that text ends up on top of the texture. Only the rectangle is used,
// so no styles are required.
void paint_controls_before_text(Painter& p, ControlBlock const& b) {
  if (has_class(b.element, names::kGrip)) paint_grip_texture(p, b.rect);
}

void paint_controls_after_text(Painter& p, ControlBlock const& b) {
  // The helpers called below dereference both styles without testing them, so this check has to
  // stay ahead of them.
  if (!b.computed || !b.animated) return;
  Color const text = to_color(b.animated->color);
  if (b.tag == "select" && single_line_select(b))
    paint_select_chevron(p, b.rect, has_class(b.element, "form-select"), text);
  if (b.tag == "input") paint_native_marks(p, b);
  paint_knob_parts(p, b);
  paint_framework_marks(p, b);
  if (b.tag == "input" && b.input_type == "color") {
    uint32_t color = 0;
    std::optional<std::string_view> const value = attr_of(b.element, "value");
    // A missing or unreadable value paints no swatch at all, rather than a black one from the
    // initial 0.
    if (value && parse_hex_color(*value, color)) paint_color_swatch(p, b.rect, *b.computed, color);
  }
  if (b.tag == "textarea") paint_textarea_grip(p, b.rect, *b.computed, text);
  // Without usable min and max attributes the range is 0 to 100.
  if (b.tag == "input" && b.input_type == "range")
    paint_range_slider(p, b.rect, attr_number(b.element, "min", 0), attr_number(b.element, "max", 100),
                       attr_number(b.element, "value", attr_number(b.element, "min", 0)),
                       has_class(b.element, "form-range"), text);
}

}  // namespace quorvex::detail

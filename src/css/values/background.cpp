// background / background-image (a colour and up to four gradients; other components are
// skipped) and background-size (up to three width-height pairs).
#include "values/value_parsing.hpp"

namespace quorvex::css {
namespace {

// Reads background values into a colour plus gradients, and size values into width-height pairs,
// then writes them back. A gradient is read in a fixed order: its function token, an optional
// prelude that ends with a comma, then the stops up to the closing parenthesis. The prelude
// readers return true without consuming anything when there is no prelude, so the first stop is
// still on the cursor; false means the whole value is invalid. The parsers build a local result
// and assign `out` only on success.
bool expect_comma(TokenCursor& c) {
  if (c.peek().kind != ValueToken::Comma) return false;
  c.consume();
  return true;
}

// Without an angle or `to`, `g.angle` keeps its default and the token is left for the stop reader.
bool read_linear_prelude(TokenCursor& c, Gradient& g) {
  ValueToken const& t = c.peek();
  if (t.kind == ValueToken::Dimension) {
    Unit u = angle_unit_by_name(t.unit);
    if (u == Unit::None) return true;  // a stop with a length position is read later
    g.angle = angle_to_degrees(t.number, u);
    c.consume();
    return expect_comma(c);
  }
  if (!is_ident(t, "to")) return true;
  c.consume();
  // Angles run clockwise from the top, as in CSS, so `to right` is 90. One side word is taken and
  // the comma must follow it.
  switch (ident_id(c.peek())) {
    case kw::Top: g.angle = 0; break;
    case kw::Bottom: g.angle = 180; break;
    case kw::Left: g.angle = 270; break;
    case kw::Right: g.angle = 90; break;
    default: return false;
  }
  c.consume();
  return expect_comma(c);
}

// A length: absolute units in px (unit Px), the units that need the element or the viewport as
// written (the number in `unit`); false for other units and tokens. A bare 0 is 0 px.
bool gradient_length(ValueToken const& t, double& value, Unit& unit) {
  // Any other bare number fails the Dimension test below, since a length needs a unit.
  if (t.kind == ValueToken::Number && t.number == 0) {
    value = 0;
    unit = Unit::Px;
    return true;
  }
  if (t.kind != ValueToken::Dimension) return false;
  // Pixels per unit, from 96 px to the inch: an inch is 2.54 cm or 72 pt, so `36pt` becomes 36 *
  // 96 / 72 = 48 px.
  double per = 0;
  Unit const u = length_unit_by_name(t.unit);
  switch (u) {
    case Unit::Px: per = 1; break;
    case Unit::In: per = 96; break;
    case Unit::Cm: per = 96 / 2.54; break;
    case Unit::Mm: per = 96 / 25.4; break;
    case Unit::Q: per = 96 / 101.6; break;
    case Unit::Pt: per = 96.0 / 72; break;
    case Unit::Pc: per = 16; break;
    case Unit::Em:
    case Unit::Rem:
    case Unit::Vw:
    case Unit::Vh:
    case Unit::Vi:
    case Unit::Vb:
    case Unit::Vmin:
    case Unit::Vmax:
      // These sizes depend on a font or the viewport, which are not known while parsing, so the
      // number stays as written and `unit` says how to resolve it.
      value = t.number;
      unit = u;
      return true;
    default: return false;
  }
  value = t.number * per;
  unit = Unit::Px;
  return true;
}

// One coordinate of a radial gradient's centre: a keyword or a percentage, or a length (see
// gradient_length).
bool read_position_component(TokenCursor& c, double& out, bool& is_length, Unit& unit) {
  ValueToken const& t = c.peek();
  // Keywords are stored as percentages, so `center` is the same as `50%`. Only the length branch
  // sets `is_length` and a unit; for the others the unit stays None.
  is_length = false;
  unit = Unit::None;
  if (t.kind == ValueToken::Percentage)
    out = t.number;
  else if (is_ident(t, "left") || is_ident(t, "top"))
    out = 0;
  else if (is_ident(t, "center"))
    out = 50;
  else if (is_ident(t, "right") || is_ident(t, "bottom"))
    out = 100;
  else if (gradient_length(t, out, unit))
    is_length = true;
  else
    return false;
  c.consume();
  return true;
}

// `extent` is written only on a match, so the prelude loop can pass `g.extent` directly and fall
// through to its other tests.
bool radial_extent_word(ValueToken const& t, uint8_t& extent) {
  static constexpr std::pair<std::string_view, Gradient::Extent> kWords[] = {
      {"closest-side", Gradient::ClosestSide},
      {"closest-corner", Gradient::ClosestCorner},
      {"farthest-side", Gradient::FarthestSide},
      {"farthest-corner", Gradient::FarthestCorner}};
  for (auto const& [word, value] : kWords)
    if (is_ident(t, word)) {
      extent = value;
      return true;
    }
  return false;
}

// Asks only whether the word belongs to a prelude; the extent found is thrown away.
bool is_radial_shape_word(ValueToken const& t) {
  uint8_t extent = 0;
  return is_ident(t, "circle") || is_ident(t, "ellipse") || radial_extent_word(t, extent);
}

// Shape, size and centre up to the comma before the first stop: `circle`, `ellipse`, a size
// keyword, one radius (a circle's length) or two (an ellipse's lengths or percentages), `at` and
// the centre.
bool read_radial_prelude(TokenCursor& c, Gradient& g) {
  ValueToken const& first = c.peek();
  bool starts = first.kind == ValueToken::Number || first.kind == ValueToken::Percentage ||
                first.kind == ValueToken::Dimension || is_ident(first, "at") || is_radial_shape_word(first);
  // A token that cannot open a prelude, such as a colour, is taken as the first stop and left
  // unread.
  if (!starts) return true;
  bool ellipse = false;
  int sizes = 0;
  for (;;) {
    ValueToken const& t = c.peek();
    if (t.kind == ValueToken::Comma) {
      c.consume();
      break;
    }
    // The prelude must end with a comma. Stopping here also keeps the loop from running past the
    // function or the input.
    if (t.kind == ValueToken::CloseParen || t.kind == ValueToken::End) return false;
    double length = 0;
    Unit unit = Unit::None;
    if (is_ident(t, "at")) {
      c.consume();
      // A missing second coordinate stays at 50%, so `at left` means x 0% and y 50%.
      double x = 50, y = 50;
      bool x_length = false, y_length = false;
      Unit x_unit = Unit::None, y_unit = Unit::None;
      if (!read_position_component(c, x, x_length, x_unit)) return false;
      // Only a comma or the end may follow a lone first coordinate; anything else has to be a
      // valid second one.
      if (!c.at_end() && c.peek().kind != ValueToken::Comma && !read_position_component(c, y, y_length, y_unit))
        return false;
      g.center_x = x, g.center_x_px = x_length, g.center_x_unit = x_unit;
      g.center_y = y, g.center_y_px = y_length, g.center_y_unit = y_unit;
    } else if (is_ident(t, "circle")) {
      g.circle = true;
      c.consume();
    } else if (is_ident(t, "ellipse")) {
      ellipse = true;
      c.consume();
    } else if (radial_extent_word(t, g.extent)) {
      c.consume();
    } else if (t.kind == ValueToken::Percentage || gradient_length(t, length, unit)) {
      // For a percentage, `gradient_length` is not called, so `length` is unset and the number
      // comes from the token.
      bool const is_px = t.kind != ValueToken::Percentage;
      double const value = is_px ? length : t.number;
      // Radii cannot be negative, and a third size is an error.
      if (value < 0 || sizes == 2) return false;
      if (sizes == 0) {
        g.radius_x = value, g.radius_x_px = is_px, g.radius_x_unit = unit, g.has_radius = true;
      }
      // The first size goes to both axes and a second one replaces y alone: `40px 20%` gives x
      // 40px and y 20%, while `40px` gives 40px for both.
      g.radius_y = value, g.radius_y_px = is_px, g.radius_y_unit = unit, g.has_radius_y = true;
      ++sizes;
      g.extent = Gradient::Explicit;
      c.consume();
    } else if (t.kind == ValueToken::Dimension || t.kind == ValueToken::Number) {
      c.consume();  // a unit no length converts from: the default size stays
    } else {
      return false;
    }
  }
  // The words may come in any order, so the conflict between the two shapes can be tested only
  // after the loop.
  if (g.circle && ellipse) return false;
  // One length and no shape word is a circle; a circle takes one length and no percentage.
  if (sizes == 1 && !ellipse && g.radius_x_px) g.circle = true;
  // `circle 40px 20px` and `circle 50%` both fail here, while `50%` without a shape word passes.
  if (g.circle && (sizes > 1 || (sizes == 1 && !g.radius_x_px))) return false;
  return true;
}

// Tells whether a token after a stop's colour is to be read as a position.
bool is_numeric(ValueToken const& t) {
  return t.kind == ValueToken::Dimension || t.kind == ValueToken::Number || t.kind == ValueToken::Percentage;
}

// A stop's second position (`red 10% 20%`) makes two stops of one colour.
bool read_stops(TokenCursor& c, GradientStop& stop, GradientStop& second, bool& two) {
  two = false;
  stop = GradientStop{};
  if (read_color(c, stop.color) != ColorRead::Color) return false;
  for (int i = 0; i < 2 && is_numeric(c.peek()); ++i) {
    ValueToken const& t = c.peek();
    GradientStop& into = i == 0 ? stop : second;
    // The second stop takes the colour just read and starts without a position.
    if (i == 1) into = GradientStop{stop.color};
    double length = 0;
    Unit unit = Unit::None;
    if (t.kind == ValueToken::Percentage) {
      into.position = t.number;
      into.has_position = true;
    } else if (gradient_length(t, length, unit)) {
      into.position = length;
      into.unit = unit;
      // `position_px` marks any length, relative ones too; `unit` tells which kind.
      into.has_position = into.position_px = true;
    }
    // Consumed even when the unit is unknown. The stop then has no position, but the gradient is
    // still accepted.
    c.consume();
    // The second stop counts only when its own position could be read. `red 10% 20%` gives red at
    // 10 and red at 20.
    two = i == 1 && into.has_position;
  }
  return true;
}

// The cursor is past the function token. The whole stop list is read (stops with a second
// position count twice); the first eight are kept, a later one overwrites the eighth.
bool read_gradient(TokenCursor& c, Gradient& g, bool radial, bool repeating) {
  g = Gradient{};
  g.kind = radial ? (repeating ? Gradient::RepeatingRadial : Gradient::Radial)
                  : (repeating ? Gradient::RepeatingLinear : Gradient::Linear);
  if (!(radial ? read_radial_prelude(c, g) : read_linear_prelude(c, g))) return false;
  // `from` and `to` follow the first and last stop read, whatever the limit. With ten stops the
  // list holds the first seven and the tenth, so the final colour survives.
  auto keep = [&g](GradientStop const& stop) {
    if (g.stops.empty()) g.from = stop;
    g.to = stop;
    if (g.stops.size() < kMaxGradientStops)
      g.stops.push_back(stop);
    else
      g.stops.back() = stop;
  };
  // Counts stops as separated by commas, not positions. `red 0% 50%` alone fills two entries but
  // counts as one, and the gradient fails.
  size_t read = 0;
  for (;;) {
    GradientStop stop, second;
    bool two = false;
    if (!read_stops(c, stop, second, two)) return false;
    keep(stop);
    if (two) keep(second);
    ++read;
    ValueToken const& t = c.peek();
    if (t.kind == ValueToken::CloseParen) {
      c.consume();
      break;
    }
    if (t.kind != ValueToken::Comma) return false;
    c.consume();
  }
  return read >= 2;
}

}  // namespace

bool parse_background(TokenCursor& c, PropertyValue& out) {
  Background bg;
  ValueId first = ident_id(c.peek());
  // A global keyword has no field of its own and is carried in the colour's type.
  if (kw::is_global(first)) {
    bg.color.type = first;
    c.consume();
    out = std::move(bg);
    return true;
  }
  while (!c.at_end()) {
    ValueToken const& t = c.peek();
    // Tested first, so that a `var()` fails the value and is not passed over as a component that
    // is not kept.
    if (is_function(t, "var")) return false;
    bool linear = is_function(t, "linear-gradient");
    bool radial = is_function(t, "radial-gradient");
    bool repeating_linear = is_function(t, "repeating-linear-gradient");
    bool repeating_radial = is_function(t, "repeating-radial-gradient");
    if (linear || radial || repeating_linear || repeating_radial) {
      c.consume();
      Gradient g;
      // A malformed gradient makes the whole declaration fail; it is not skipped.
      if (!read_gradient(c, g, radial || repeating_radial, repeating_linear || repeating_radial)) return false;
      if (bg.gradients.size() <= kMaxGradients)
        bg.gradients.push_back(std::move(g));
      else
        bg.gradients.back() = std::move(g);
      continue;
    }
    ColorValue col;
    ColorRead r = read_color(c, col);
    // `read_color` has three outcomes: a broken colour fails the value, a colour replaces any
    // earlier one, and a token that is no colour is skipped by itself.
    if (r == ColorRead::Error) return false;
    if (r == ColorRead::Color)
      bg.color = col;
    else
      c.consume();  // images, repeat and position words, sizes: not kept
  }
  out = std::move(bg);
  return true;
}

void serialize_background(std::string& out, PropertyValue const& v) {
  if (auto const* bg = std::get_if<Background>(&v)) append_color(out, bg->color);
}

bool parse_background_size(TokenCursor& c, PropertyValue& out) {
  BackgroundSize bs;
  for (;;) {
    BackgroundSize::Pair pair;
    ValueToken const& t = c.peek();
    ValueId id = ident_id(t);
    // An empty value ends here with no pairs and is still accepted.
    if (t.kind == ValueToken::End) break;
    if (kw::is_global(id)) {
      c.consume();
      // Nothing may follow a global keyword. It is stored as both width and height of a pair.
      if (!c.at_end()) return false;
      pair.width = pair.height = LengthPercentage::keyword(id);
      if (bs.pairs.size() < kMaxBackgroundSizes) bs.pairs.push_back(pair);
      break;
    }
    if (id == kw::Auto) {
      pair.width = LengthPercentage::keyword(kw::Auto);
      c.consume();
    } else if (!(read_length(c, pair.width) || read_zero(c, pair.width) || read_percentage(c, pair.width))) {
      return false;
    }
    ValueToken const& h = c.peek();
    // A missing height means `auto`, so `50%` is stored as `50% auto`. The comma is not consumed
    // here; the check at the end of the loop does that.
    if (h.kind == ValueToken::Comma || h.kind == ValueToken::End) {
      pair.height = LengthPercentage::keyword(kw::Auto);
    } else if (h.kind == ValueToken::Ident) {
      if (ident_id(h) != kw::Auto) return false;
      pair.height = LengthPercentage::keyword(kw::Auto);
      c.consume();
    } else if (!read_length_percentage(c, pair.height)) {
      return false;
    }
    // Pairs over the limit are still parsed before being dropped, so an error in one of them fails
    // the value.
    if (bs.pairs.size() < kMaxBackgroundSizes) bs.pairs.push_back(pair);
    if (c.at_end()) break;
    if (c.peek().kind != ValueToken::Comma) return false;
    c.consume();
  }
  out = std::move(bs);
  return true;
}

void serialize_background_size(std::string& out, PropertyValue const& v) {
  auto const* bs = std::get_if<BackgroundSize>(&v);
  if (!bs) return;
  // No pairs, as after an empty value, stands for the initial `auto`.
  if (bs->pairs.empty())
    out += "auto";
  else
    append_length_percentage(out, bs->pairs.front().width);
}

}  // namespace quorvex::css

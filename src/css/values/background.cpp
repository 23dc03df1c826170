// background / background-image (a colour and up to four gradients; other components are
// skipped) and background-size (up to three width-height pairs).
#include "values/value_parsing.hpp"

namespace quorvex::css {
namespace {

bool read_position_component(TokenCursor& c, double& out) {
  ValueToken const& t = c.peek();
  if (t.kind == ValueToken::Percentage)
    out = t.number;
  else if (is_ident(t, "left") || is_ident(t, "top"))
    out = 0;
  else if (is_ident(t, "center"))
    out = 50;
  else if (is_ident(t, "right") || is_ident(t, "bottom"))
    out = 100;
  else
    return false;
  c.consume();
  return true;
}

bool expect_comma(TokenCursor& c) {
  if (c.peek().kind != ValueToken::Comma) return false;
  c.consume();
  return true;
}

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

bool is_radial_shape_word(ValueToken const& t) {
  for (std::string_view w : {"circle", "ellipse", "closest-side", "closest-corner", "farthest-side", "farthest-corner"})
    if (is_ident(t, w)) return true;
  return false;
}

bool read_radial_prelude(TokenCursor& c, Gradient& g) {
  ValueToken const& first = c.peek();
  bool starts = first.kind == ValueToken::Number || first.kind == ValueToken::Percentage ||
                first.kind == ValueToken::Dimension || is_ident(first, "at") || is_radial_shape_word(first);
  if (!starts) return true;
  for (;;) {
    ValueToken const& t = c.peek();
    if (t.kind == ValueToken::Comma) {
      c.consume();
      return true;
    }
    if (t.kind == ValueToken::CloseParen || t.kind == ValueToken::End) return false;
    if (is_ident(t, "at")) {
      c.consume();
      double x = 50, y = 50;
      if (!read_position_component(c, x)) return false;
      if (!c.at_end() && c.peek().kind != ValueToken::Comma && !read_position_component(c, y)) return false;
      g.center_x = x;
      g.center_y = y;
    } else if (is_radial_shape_word(t)) {
      c.consume();
    } else if (t.kind == ValueToken::Percentage) {
      if (!g.has_radius) {
        g.radius_x = t.number;
        g.has_radius = true;
      }
      g.radius_y = t.number;
      g.has_radius_y = true;
      c.consume();
    } else if (t.kind == ValueToken::Dimension || t.kind == ValueToken::Number) {
      c.consume();
    } else {
      return false;
    }
  }
}

bool is_numeric(ValueToken const& t) {
  return t.kind == ValueToken::Dimension || t.kind == ValueToken::Number || t.kind == ValueToken::Percentage;
}

bool read_stop(TokenCursor& c, GradientStop& stop) {
  stop = GradientStop{};
  if (read_color(c, stop.color) != ColorRead::Color) return false;
  ValueToken const& t = c.peek();
  if (!is_numeric(t)) return true;
  if (t.kind == ValueToken::Percentage) {
    stop.position = t.number;
    stop.has_position = true;
  }
  c.consume();
  if (is_numeric(c.peek())) c.consume();  // a second position is accepted and ignored
  return true;
}

// Skips to the parenthesis that closes the current function, nested functions included.
void skip_function_rest(TokenCursor& c) {
  size_t depth = 0;
  while (!c.at_end()) {
    ValueToken::Kind k = c.peek().kind;
    c.consume();
    if (k == ValueToken::Function)
      ++depth;
    else if (k == ValueToken::CloseParen && depth-- == 0)
      return;
  }
}

// The cursor is past the function token.
bool read_gradient(TokenCursor& c, Gradient& g, bool radial, bool repeating) {
  g = Gradient{};
  g.kind = radial ? Gradient::Radial : Gradient::Linear;
  if (!(radial ? read_radial_prelude(c, g) : read_linear_prelude(c, g))) return false;
  GradientStop stop;
  if (!read_stop(c, stop)) return false;
  g.from = stop;
  g.stops.push_back(stop);
  if (!expect_comma(c) || !read_stop(c, stop)) return false;
  g.to = stop;
  g.stops.push_back(stop);
  if (!radial && g.from.has_position && g.to.has_position && g.from.position == g.to.position) {
    // Two stops at one position draw hard bands: the rest of the list is not read.
    if (c.peek().kind == ValueToken::Comma) {
      g.kind = Gradient::RepeatingLinear;
      skip_function_rest(c);
      return true;
    }
    if (c.peek().kind != ValueToken::CloseParen) return false;
    c.consume();
    if (repeating) g.kind = Gradient::RepeatingLinear;
    return true;
  }
  for (;;) {
    ValueToken const& t = c.peek();
    if (t.kind == ValueToken::CloseParen) {
      c.consume();
      break;
    }
    if (t.kind != ValueToken::Comma) return false;
    c.consume();
    if (!read_stop(c, stop)) return false;
    g.to = stop;
    if (g.stops.size() < kMaxGradientStops)
      g.stops.push_back(stop);
    else
      g.stops.back() = stop;
  }
  if (repeating) g.kind = Gradient::RepeatingLinear;
  return true;
}

}  // namespace

bool parse_background(TokenCursor& c, PropertyValue& out) {
  Background bg;
  ValueId first = ident_id(c.peek());
  if (kw::is_global(first)) {
    bg.color.type = first;
    c.consume();
    out = std::move(bg);
    return true;
  }
  while (!c.at_end()) {
    ValueToken const& t = c.peek();
    if (is_function(t, "var")) return false;
    bool linear = is_function(t, "linear-gradient");
    bool radial = is_function(t, "radial-gradient");
    bool repeating = is_function(t, "repeating-linear-gradient");
    if (linear || radial || repeating) {
      c.consume();
      Gradient g;
      if (!read_gradient(c, g, radial, repeating)) return false;
      if (bg.gradients.size() <= kMaxGradients)
        bg.gradients.push_back(std::move(g));
      else
        bg.gradients.back() = std::move(g);
      continue;
    }
    ColorValue col;
    ColorRead r = read_color(c, col);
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
    if (t.kind == ValueToken::End) break;
    if (kw::is_global(id)) {
      c.consume();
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
    if (h.kind == ValueToken::Comma || h.kind == ValueToken::End) {
      pair.height = LengthPercentage::keyword(kw::Auto);
    } else if (h.kind == ValueToken::Ident) {
      if (ident_id(h) != kw::Auto) return false;
      pair.height = LengthPercentage::keyword(kw::Auto);
      c.consume();
    } else if (!read_length_percentage(c, pair.height)) {
      return false;
    }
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
  if (bs->pairs.empty())
    out += "auto";
  else
    append_length_percentage(out, bs->pairs.front().width);
}

}  // namespace quorvex::css

// The colour reader (hex, named and system colours, colour functions), the conversion of a read
// colour to RGBA, and its serialization.
#include <algorithm>
#include <array>
#include <cmath>

#include "base/guard.hpp"
#include "values/value_parsing.hpp"

namespace quorvex::css {
namespace {

// 0xRRGGBB of the named colours of CSS Color 4, in the order of their ids.
constexpr std::array<uint32_t, 148> kNamedRgb = {
    0xf0f8ff, 0xfaebd7, 0x00ffff, 0x7fffd4, 0xf0ffff, 0xf5f5dc, 0xffe4c4, 0x000000, 0xffebcd, 0x0000ff, 0x8a2be2,
    0xa52a2a, 0xdeb887, 0x5f9ea0, 0x7fff00, 0xd2691e, 0xff7f50, 0x6495ed, 0xfff8dc, 0xdc143c, 0x00ffff, 0x00008b,
    0x008b8b, 0xb8860b, 0xa9a9a9, 0x006400, 0xa9a9a9, 0xbdb76b, 0x8b008b, 0x556b2f, 0xff8c00, 0x9932cc, 0x8b0000,
    0xe9967a, 0x8fbc8f, 0x483d8b, 0x2f4f4f, 0x2f4f4f, 0x00ced1, 0x9400d3, 0xff1493, 0x00bfff, 0x696969, 0x696969,
    0x1e90ff, 0xb22222, 0xfffaf0, 0x228b22, 0xff00ff, 0xdcdcdc, 0xf8f8ff, 0xffd700, 0xdaa520, 0x808080, 0x008000,
    0xadff2f, 0x808080, 0xf0fff0, 0xff69b4, 0xcd5c5c, 0x4b0082, 0xfffff0, 0xf0e68c, 0xe6e6fa, 0xfff0f5, 0x7cfc00,
    0xfffacd, 0xadd8e6, 0xf08080, 0xe0ffff, 0xfafad2, 0xd3d3d3, 0x90ee90, 0xd3d3d3, 0xffb6c1, 0xffa07a, 0x20b2aa,
    0x87cefa, 0x778899, 0x778899, 0xb0c4de, 0xffffe0, 0x00ff00, 0x32cd32, 0xfaf0e6, 0xff00ff, 0x800000, 0x66cdaa,
    0x0000cd, 0xba55d3, 0x9370db, 0x3cb371, 0x7b68ee, 0x00fa9a, 0x48d1cc, 0xc71585, 0x191970, 0xf5fffa, 0xffe4e1,
    0xffe4b5, 0xffdead, 0x000080, 0xfdf5e6, 0x808000, 0x6b8e23, 0xffa500, 0xff4500, 0xda70d6, 0xeee8aa, 0x98fb98,
    0xafeeee, 0xdb7093, 0xffefd5, 0xffdab9, 0xcd853f, 0xffc0cb, 0xdda0dd, 0xb0e0e6, 0x800080, 0x663399, 0xff0000,
    0xbc8f8f, 0x4169e1, 0x8b4513, 0xfa8072, 0xf4a460, 0x2e8b57, 0xfff5ee, 0xa0522d, 0xc0c0c0, 0x87ceeb, 0x6a5acd,
    0x708090, 0x708090, 0xfffafa, 0x00ff7f, 0x4682b4, 0xd2b48c, 0x008080, 0xd8bfd8, 0xff6347, 0x40e0d0, 0xee82ee,
    0xf5deb3, 0xffffff, 0xf5f5f5, 0xffff00, 0x9acd32,
};

using detail::hex_value;

// The digits come without the "#". All of them are checked before out is touched, so a failed read
// leaves the caller's value as it was.
ColorRead read_hex(std::string_view digits, ColorValue& out) {
  size_t n = digits.size();
  // This test also bounds the loop below: v has room for eight digits, the longest length let
  // through.
  if (n != 3 && n != 4 && n != 6 && n != 8) return ColorRead::Error;
  uint32_t v[8];
  for (size_t i = 0; i < n; ++i) {
    int h = hex_value(digits[i]);
    if (h < 0) return ColorRead::Error;
    v[i] = uint32_t(h);
  }
  uint32_t rgba;
  if (n <= 4) {
    // Multiplying by 17 doubles a hex digit, as 0xa * 17 = 0xaa. "#f80" gives ff, 88, 00 and the
    // implied alpha ff, so rgba is 0xff8800ff.
    uint32_t a = n == 4 ? v[3] * 17 : 255;
    rgba = (v[0] * 17) << 24 | (v[1] * 17) << 16 | (v[2] * 17) << 8 | a;
  } else {
    uint32_t a = n == 8 ? (v[6] << 4 | v[7]) : 255;
    rgba = (v[0] << 4 | v[1]) << 24 | (v[2] << 4 | v[3]) << 16 | (v[4] << 4 | v[5]) << 8 | a;
  }
  out = ColorValue{};
  out.type = kw::Hex;
  out.hex = rgba;
  // The digit count is kept because rgba alone cannot tell "#f80" from "#ff8800"; append_color
  // needs it to write the form that was read.
  out.hex_digits = uint8_t(n);
  return ColorRead::Color;
}

// Components are kept as parsed (a float would turn alpha 0.9 into 229 instead of 230); huge
// numbers saturate instead of becoming infinite.
double to_component(double v) {
  // The limit is the largest finite float, though the result stays a double: 1e300 becomes about
  // 3.4e38.
  constexpr double kMax = 3.4028234663852886e38;
  return v > kMax ? kMax : v < -kMax ? -kMax : v;
}

// Relies on the order of the keyword table, where the function names run without a gap from "rgb"
// (219) to "color" (228). The 0 of an unknown name falls outside the range.
bool is_color_function(ValueId id) { return id >= kw::Rgb && id <= kw::ColorFn; }

// One argument of a colour function.
bool read_component(TokenCursor& c, ColorComponent& out, bool allow_angle) {
  ValueToken const& t = c.peek();
  switch (t.kind) {
    case ValueToken::Number: out = {to_component(t.number), ColorComponent::Number, Unit::None}; break;
    case ValueToken::Percentage: out = {to_component(t.number), ColorComponent::Percentage, Unit::None}; break;
    case ValueToken::Dimension: {
      Unit u = allow_angle ? angle_unit_by_name(t.unit) : Unit::None;
      if (u == Unit::None) return false;
      out = {to_component(t.number), ColorComponent::Angle, u};
      break;
    }
    case ValueToken::Ident:
      if (!ascii_iequals(t.text, "none")) return false;
      out = {0, ColorComponent::NoneKeyword, Unit::None};
      break;
    default: return false;
  }
  c.consume();
  return true;
}

// rgb(), rgba(), hsl(), hsla() in the legacy (commas) and modern (spaces, "/ alpha") forms of
// CSS Color 4. The cursor is after the function token; consumes through the closing parenthesis.
bool read_rgb_hsl(TokenCursor& c, ColorValue& out, bool hsl) {
  // Legacy syntax is recognised by a comma after the first argument.
  bool legacy = c.peek_at(1).kind == ValueToken::Comma;
  // Kept in the value because append_color chooses its separators by it.
  out.legacy = legacy;
  for (int i = 0; i < 3; ++i) {
    if (i > 0 && legacy) {
      if (c.peek().kind != ValueToken::Comma) return false;
      c.consume();
    }
    ColorComponent& comp = out.components[size_t(i)];
    // Only the first argument of hsl() is a hue, so an angle such as "120deg" is refused in the
    // other places and in rgb().
    if (!read_component(c, comp, hsl && i == 0)) return false;
    if (legacy && comp.kind == ColorComponent::NoneKeyword) return false;
    if (hsl && i == 0 && comp.kind == ColorComponent::Percentage) return false;
  }
  if (legacy) {
    // "rgb(10%, 20, 30)" fails on this test, while the modern "rgb(10% 20 30)" may mix the two
    // kinds.
    if (!hsl) {  // all numbers or all percentages
      auto k = out.components[0].kind;
      if (out.components[1].kind != k || out.components[2].kind != k) return false;
    } else if (out.components[1].kind != ColorComponent::Percentage ||
               out.components[2].kind != ColorComponent::Percentage) {
      return false;
    }
  }
  ValueToken const& sep = c.peek();
  // The alpha separator has to match the syntax found at the start. In "rgb(1, 2, 3 / 0.5)" the
  // slash is not taken here and the test for the closing parenthesis then fails.
  if ((legacy && sep.kind == ValueToken::Comma) || (!legacy && is_delim(sep, '/'))) {
    c.consume();
    ColorComponent& alpha = out.components[3];
    if (!read_component(c, alpha, false)) return false;
    if (legacy && alpha.kind == ColorComponent::NoneKeyword) return false;
  }
  if (c.peek().kind != ValueToken::CloseParen) return false;
  c.consume();
  return true;
}

// hwb(), lab(), lch(), oklab(), oklch(), color(): read for validity, never converted. Keeps the
// numeric arguments (up to three, then the alpha after "/"); at least one channel is required.
bool read_other_color_function(TokenCursor& c, ColorValue& out) {
  size_t n = 0;
  bool alpha = false, any = false;
  for (;;) {
    ValueToken const& t = c.peek();
    if (t.kind == ValueToken::CloseParen) {
      c.consume();
      // A name alone does not set any, so "color(srgb)" is rejected.
      return any;
    }
    if (is_delim(t, '/')) {
      if (alpha) return false;
      alpha = true;
      c.consume();
      continue;
    }
    if (t.kind == ValueToken::Comma) {
      c.consume();
      continue;
    }
    // "none" is kept out of this branch because it is a component value and has to reach
    // read_component.
    if (t.kind == ValueToken::Ident && !ascii_iequals(t.text, "none")) {
      c.consume();  // a colour space name or channel keyword
      continue;
    }
    ColorComponent comp;
    if (!read_component(c, comp, true)) return false;
    any = true;
    if (alpha) {
      // The alpha slot is still Absent until the first value after the slash, so a second one is
      // an error.
      if (out.components[3].kind != ColorComponent::Absent) return false;
      out.components[3] = comp;
    } else if (n < 3) {
      // n counts the filled channel slots; a fourth value before the slash finds n at 3 and fails.
      out.components[n++] = comp;
    } else {
      return false;
    }
  }
}

// The limits are tested before the cast, since converting an out-of-range double to uint8_t is
// undefined behaviour. Halves round up here: 127.5 gives 128.
uint8_t channel_byte(double v) {
  if (v <= 0) return 0;
  if (v >= 255) return 255;
  return uint8_t(std::round(v));
}

// A number is a fraction of one and a percentage a fraction of 100, so 0.5 and 50% both give 128.
// An absent alpha means opaque, 255.
uint8_t alpha_byte(ColorComponent const& a) {
  switch (a.kind) {
    case ColorComponent::Number: return channel_byte(double(a.value) * 255.0);
    case ColorComponent::Percentage: return channel_byte(double(a.value) * 255.0 / 100.0);
    default: return 255;
  }
}

// The channels are widened first, because a uint8_t promotes to a signed int and a red of 128 or
// more would not fit when shifted by 24.
uint32_t pack(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  return uint32_t(r) << 24 | uint32_t(g) << 16 | uint32_t(b) << 8 | a;
}

// Numbers are already on the 0 to 255 scale and percentages are scaled to it, so "rgb(100% 0%
// 50%)" gives 255, 0 and 128. A "none" channel counts as 0.
uint32_t rgb_to_rgba(ColorValue const& col) {
  uint8_t ch[3];
  for (size_t i = 0; i < 3; ++i) {
    ColorComponent const& comp = col.components[i];
    double v = comp.kind == ColorComponent::Number       ? double(comp.value)
               : comp.kind == ColorComponent::Percentage ? double(comp.value) * 255.0 / 100.0
                                                         : 0.0;
    ch[i] = channel_byte(v);
  }
  return pack(ch[0], ch[1], ch[2], alpha_byte(col.components[3]));
}

uint32_t hsl_to_rgba(ColorValue const& col) {
  ColorComponent const& h = col.components[0];
  double hue = 0;
  if (h.kind == ColorComponent::Number)
    hue = double(h.value);
  else if (h.kind == ColorComponent::Angle) {
    // Everything is brought to degrees: 0.5turn is 180 and 100grad is 90. Degrees pass through the
    // last branch unchanged.
    hue = h.unit == Unit::Rad    ? double(h.value) * 180.0 / 3.14159265358979323846
          : h.unit == Unit::Turn ? double(h.value) * 360.0
          : h.unit == Unit::Grad ? double(h.value) * 360.0 / 400.0
                                 : double(h.value);
  }
  hue = std::fmod(hue, 360.0);
  // fmod keeps the sign of its argument, so -120 stays -120 and becomes 240 here; k below would
  // otherwise go negative.
  if (hue < 0) hue += 360.0;
  auto part = [](ColorComponent const& comp) {
    // Saturation and lightness mean the same with or without the percent sign: 50 and 50% are both
    // 0.5.
    return comp.kind == ColorComponent::Number || comp.kind == ColorComponent::Percentage ? double(comp.value) / 100.0
                                                                                          : 0.0;
  };
  double s = part(col.components[1]), l = part(col.components[2]);
  double a = s * std::min(l, 1.0 - l);
  // One formula serves all three channels, with n shifting the hue. For "hsl(120, 100%, 50%)" l
  // and a are 0.5; f(0) has k = 4 and gives 0, f(8) has k = 0 and gives 255, f(4) has k = 8 and
  // gives 0, which is pure green.
  auto f = [&](double n) {
    double k = std::fmod(n + hue / 30.0, 12.0);
    return channel_byte((l - a * std::max(-1.0, std::min({k - 3.0, 9.0 - k, 1.0}))) * 255.0);
  };
  return pack(f(0), f(8), f(4), alpha_byte(col.components[3]));
}

void append_component(std::string& out, ColorComponent const& comp) {
  switch (comp.kind) {
    case ColorComponent::Number: append_number(out, double(comp.value)); break;
    case ColorComponent::Percentage:
      append_number(out, double(comp.value));
      out += '%';
      break;
    case ColorComponent::Angle:
      append_number(out, double(comp.value));
      out += unit_name(comp.unit);
      break;
    case ColorComponent::NoneKeyword: out += "none"; break;
    case ColorComponent::Absent: break;
  }
}

}  // namespace

// NotColor tells the caller that the token may be something else, while Error means it began a
// colour that is malformed. The cursor moves and out is written only when the result is Color.
ColorRead read_color(TokenCursor& c, ColorValue& out) {
  ValueToken const& t = c.peek();
  if (t.kind == ValueToken::Hash) {
    ColorRead r = read_hex(t.text, out);
    if (r == ColorRead::Color) c.consume();
    return r;
  }
  if (t.kind == ValueToken::Ident) {
    ValueId id = keyword_by_name(t.text);
    // In the keyword table the colour words run from "currentcolor" (49) to "visitedtext" (218).
    // The hex marker lies inside that range but is no word of its own; unknown names give 0 and
    // fall below it.
    if (id < kw::CurrentColor || id > kw::VisitedText || id == kw::Hex) return ColorRead::NotColor;
    out = ColorValue{};
    out.type = id;
    c.consume();
    return ColorRead::Color;
  }
  if (t.kind != ValueToken::Function) return ColorRead::NotColor;
  ValueId id = keyword_by_name(t.text);
  if (!is_color_function(id)) return ColorRead::NotColor;
  // Taken before the function token is consumed, so that rewinding after a failure puts the cursor
  // back on the function name and not on its first argument.
  size_t start = c.position();
  c.consume();
  ColorValue col;
  col.type = id;
  // Both comparisons depend on the id order rgb, rgba, hsl, hsla, then the other functions.
  bool ok = id <= kw::Hsla ? read_rgb_hsl(c, col, id >= kw::Hsl) : read_other_color_function(c, col);
  if (!ok) {
    c.rewind(start);
    return ColorRead::Error;
  }
  out = col;
  return ColorRead::Color;
}

std::optional<uint32_t> named_color_rgb(ValueId id) {
  if (id < kw::AliceBlue || id > kw::YellowGreen) return std::nullopt;
  // The array index is the distance from "aliceblue": "red" has id 172, so it reads entry 120,
  // 0xff0000. The table and the ids must therefore keep the same order.
  return kNamedRgb[id - kw::AliceBlue];
}

// Returns no value where the colour cannot be computed from the record alone, such as currentcolor
// and the system colours, and for the functions that are not converted.
std::optional<uint32_t> color_to_rgba(ColorValue const& col) {
  switch (col.type) {
    case kw::Hex: return col.hex;
    case kw::Rgb:
    case kw::Rgba: return rgb_to_rgba(col);
    case kw::Hsl:
    case kw::Hsla: return hsl_to_rgba(col);
    case kw::Transparent: return 0u;
    default:
      // The named table has no alpha, so the colour moves up a byte and gets an opaque one:
      // 0xff0000 becomes 0xff0000ff.
      if (auto rgb = named_color_rgb(col.type)) return *rgb << 8 | 0xFF;
      return std::nullopt;
  }
}

void append_color(std::string& out, ColorValue const& col) {
  if (col.type == kw::Hex) {
    static constexpr char kDigits[] = "0123456789abcdef";
    out += '#';
    bool short_form = col.hex_digits <= 4;
    // Three and six digits had no alpha, so the ff that read_hex filled in is left out again.
    size_t bytes = (col.hex_digits == 4 || col.hex_digits == 8) ? 4 : 3;
    for (size_t i = 0; i < bytes; ++i) {
      uint32_t b = (col.hex >> (24 - 8 * i)) & 0xFF;
      if (short_form)
        out += kDigits[b / 17];
      else {
        out += kDigits[b >> 4];
        out += kDigits[b & 15];
      }
    }
    return;
  }
  if (!is_color_function(col.type)) {
    append_keyword(out, col.type);
    return;
  }
  out += keyword_name(col.type);
  out += '(';
  std::string_view sep = col.legacy ? ", " : " ";
  bool first = true;
  for (size_t i = 0; i < 3; ++i) {
    // read_other_color_function may have filled fewer than three slots; skipping the empty ones
    // avoids doubled separators.
    if (col.components[i].kind == ColorComponent::Absent) continue;
    if (!first) out += sep;
    first = false;
    append_component(out, col.components[i]);
  }
  if (col.components[3].kind != ColorComponent::Absent) {
    out += col.legacy ? ", " : " / ";
    append_component(out, col.components[3]);
  }
  out += ')';
}

std::string serialize_color(ColorValue const& color) {
  // The string is built inside the guard, with an empty one passed as the fallback result.
  return detail::or_on_failure<std::string>(std::string(), [&]() -> std::string {
    std::string s;
    append_color(s, color);
    return s;
  });
}

}  // namespace quorvex::css

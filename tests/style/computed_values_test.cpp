// Resolved styles against the computed values a browser reports for the same small pages
// (tests/data/style/computed_cases.tsv, reported values in computed_chromium.tsv, made by
// tools/reference/style/computed.py).
//
// Our records are written out as the browser writes computed values, then compared token by
// token: words exactly, numbers within the precision of our encodings (whole pixels for lengths,
// one 8-bit step for colour channels and alpha), a zero equal to a zero in any unit.
//
// Deliberate differences are listed in kKnownDifferences with their reason; the test fails when
// an unlisted difference appears or a listed one starts to agree, so the list stays true.
//
// Sections: 1 reference data, 2 writing our values, 3 comparison, 4 the test.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "framework/style/css_number.hpp"
#include "styled_page.hpp"
#include "tab_separated.hpp"

namespace quorvex::detail {
namespace {

// case / element id / property -> why our value differs.
std::map<std::string, std::string> const kKnownDifferences = {
    {"sizes/c/min-width", "min-width keeps no percentage other than 0"},
    {"radii/c/border-top-left-radius", "corners keep the horizontal radius only"},
    {"radii/c/border-top-right-radius", "corners keep the horizontal radius only"},
    {"radii/c/border-bottom-right-radius", "corners keep the horizontal radius only"},
    {"radii/c/border-bottom-left-radius", "corners keep the horizontal radius only"},
    {"position-and-insets/b/position", "sticky is stored as relative"},
    {"float-visibility-overflow/b/overflow-y", "overflow-x is not kept, so overflow-y does not turn auto beside it"},
    {"flex-items/e/flex-basis", "flex-basis percentages are capped at 100%"},
    {"display-keywords/d/display", "display: contents is not supported"},
    {"inherit-keyword/c/width", "inherit acts only on inherited properties and where a property says so"},
    {"inherit-keyword/c/opacity", "inherit acts only on inherited properties and where a property says so"},
    {"font-size-keywords/a/font-size", "font sizes take lengths only (no percentages or keywords)"},
    {"font-size-keywords/b/font-size", "font sizes take lengths only (no percentages or keywords)"},
    {"font-size-keywords/c/font-size", "font sizes take lengths only (no percentages or keywords)"},
    {"form-control-presets/a/white-space", "no user-agent stylesheet here: a textarea keeps white-space normal"},
    {"form-control-presets/c/white-space", "no user-agent stylesheet here: a textarea keeps white-space normal"},
    {"form-control-presets/b/overflow-y", "no user-agent stylesheet here: an input's overflow is not clipped"},
    {"form-control-presets/b/white-space", "text inputs are preset to white-space pre (they never wrap)"},
    {"form-control-presets/b/cursor", "only textareas are preset to the text cursor"},
};

// ---------------------------------------------------------------------------------------------
// 1. Reference data.

struct Case {
  // The key of the case and the two texts its page is built from. One page serves all the reported
  // values that carry the same case name.
  std::string name, html, css;
};

struct Reported {
  // One value the browser reported, for one property of one element. The first three fields joined
  // with slashes form the key used in kKnownDifferences.
  std::string case_name, id, property, value;
};

// The values keep their file order, while the cases are looked up by name. The viewport size stays
// 0 by 0 if the data has no viewport record.
struct Reference {
  int32_t viewport_width = 0, viewport_height = 0;
  std::map<std::string, Case> cases;
  std::vector<Reported> values;
};

using test::split_tabs;

// The files are read on the first call and kept for the rest of the run, so callers can hold
// references into the result. A file that cannot be opened yields no records and no error here;
// the test's minimum count catches that for the values.
Reference const& reference() {
  static Reference const data = [] {
    Reference r;
    std::ifstream cases(QUORVEX_TEST_DATA "/style/computed_cases.tsv");
    for (std::string line; std::getline(cases, line);) {
      auto f = split_tabs(line);
      // Blank lines, lines starting with # and lines without exactly four fields are skipped. The
      // check for an empty line has to come before line[0] is compared.
      if (line.empty() || line[0] == '#' || f.size() != 4) continue;
      // The second column is not used. A case name that occurs twice keeps the later record.
      r.cases[f[0]] = {f[0], f[2], f[3]};
    }
    std::ifstream values(QUORVEX_TEST_DATA "/style/computed_chromium.tsv");
    for (std::string line; std::getline(values, line);) {
      auto f = split_tabs(line);
      // The viewport record is told apart by its three fields and its first word; the value
      // records have four. std::stoi throws if a size is not a number, which ends the test instead
      // of comparing against a wrong viewport.
      if (f.size() == 3 && f[0] == "viewport") {
        r.viewport_width = std::stoi(f[1]);
        r.viewport_height = std::stoi(f[2]);
      } else if (f.size() == 4) {
        r.values.push_back({f[0], f[1], f[2], f[3]});
      }
    }
    return r;
  }();
  return data;
}

// ---------------------------------------------------------------------------------------------
// 2. Writing our values as computed values.

std::string number(double v) {
  // Rounds to six decimals, then prints the shortest text that reads back as the same double: 128
  // / 255.0 becomes 0.501961 and 24.0 becomes 24. Without the rounding, the noise of float fields
  // and divisions would show up in the text.
  char buf[32];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, std::round(v * 1e6) / 1e6);
  return ec == std::errc() ? std::string(buf, end) : "nan";
}

std::string px(double v) { return number(v) + "px"; }

// The colour is packed as red, green, blue, alpha from the highest byte down. 0xff0000ff gives
// "rgb(255, 0, 0)", and 0xff000080 gives "rgba(255, 0, 0, 0.501961)"; the alpha is left out only
// when it is 255.
std::string colour(uint32_t rgba) {
  std::string rgb =
      std::to_string(rgba >> 24) + ", " + std::to_string((rgba >> 16) & 255) + ", " + std::to_string((rgba >> 8) & 255);
  uint32_t a = rgba & 255;
  return a == 255 ? "rgb(" + rgb + ")" : "rgba(" + rgb + ", " + number(a / 255.0) + ")";
}

// Turns an enumeration value into its keyword by position, so each list passed in must follow the
// order of the enumerators. A reordered or inserted enumerator needs the same change in the list.
// A code beyond the list gives "?", which then shows up as a difference instead of reading out of
// bounds.
std::string pick(size_t code, std::initializer_list<char const*> names) {
  return code < names.size() ? names.begin()[code] : "?";
}

// Returns 0 to 3 for top, right, bottom, left, or -1 if the name holds none of them. The same
// order is used by the arrays of side values below and by the side masks, where side n is bit 1 <<
// n: 1, 2, 4 and 8. The first match in that order wins, so a corner name such as
// border-top-left-radius would count as top; corners are handled by radius_value instead.
int side_of(std::string_view property) {
  for (int i = 0; i < 4; ++i)
    if (property.find(std::array{"top", "right", "bottom", "left"}[i]) != std::string_view::npos) return i;
  return -1;
}

// Expects a property that names a side, since the result of side_of serves as a shift count and an
// array index. The ending picks width or style, and anything else is read as the colour.
std::string border_value(ResolvedStyle const& s, std::string_view property) {
  int side = side_of(property);
  auto const bit = uint8_t(1 << side);
  bool styled = s.computed.border_sides & bit;  // consumers read a side without style as width 0
  if (property.ends_with("-width")) {
    int16_t const widths[] = {s.computed.border_top_width, s.computed.border_right_width,
                              s.computed.border_bottom_width, s.computed.border_left_width};
    return px(styled ? widths[side] : 0);
  }
  if (property.ends_with("-style"))
    return pick(size_t(s.computed.side_style(bit)), {"none", "solid", "dashed", "dotted", "double"});
  uint32_t const sides[] = {s.animated.border_top_color, s.animated.border_right_color, s.animated.border_bottom_color,
                            s.animated.border_left_color};
  // A side has a colour of its own only when its bit is set in border_color_sides; otherwise the
  // shared border colour applies, and the per-side field must not be read.
  return colour(s.animated.border_color_sides & bit ? sides[side] : s.animated.border_color);
}

std::string radius_value(ResolvedStyle const& s, std::string_view property) {
  int16_t r = property.starts_with("border-top-left")       ? s.computed.radius_top_left
              : property.starts_with("border-top-right")    ? s.computed.radius_top_right
              : property.starts_with("border-bottom-right") ? s.computed.radius_bottom_right
                                                            : s.computed.radius_bottom_left;
  // One field holds both forms: a value from 0 up is in pixels, a negative one is a percentage in
  // hundredths. So 8 is written as 8px and -2500 as 25%.
  return r >= 0 ? px(r) : number(-r / 100.0) + "%";
}

std::string inset_value(ComputedStyle const& c, int side) {
  auto const bit = uint8_t(1 << side);
  int16_t const insets[] = {c.inset_top, c.inset_right, c.inset_bottom, c.inset_left};
  // A side that was never set is auto, which differs from a set side with the value 0. This has to
  // be checked before the percentage bit. Percentages are in hundredths: 1250 is written as 12.5%.
  if (!(c.inset_set & bit)) return "auto";
  return c.inset_percent & bit ? number(insets[side] / 100.0) + "%" : px(insets[side]);
}

std::string line_height_value(ComputedStyle const& c) {
  if (c.line_height == 0) return "normal";
  // The sign tells the forms apart: negative is a fixed height in pixels, positive a percentage of
  // the font size. -20 gives 20px; 150 with a font size of 16 gives 24px.
  return px(c.line_height < 0 ? -c.line_height : c.font_size * c.line_height / 100.0);
}

// Writes the set lines in one fixed order, whatever order the stylesheet used, because the
// comparison goes by position.
std::string decoration_lines(ComputedStyle const& c) {
  std::string out;
  auto add = [&](uint8_t bit, char const* name) {
    if (c.text_decoration & bit) out += (out.empty() ? "" : " ") + std::string(name);
  };
  add(ComputedStyle::kUnderline, "underline");
  add(ComputedStyle::kOverline, "overline");
  add(ComputedStyle::kLineThrough, "line-through");
  return out.empty() ? "none" : out;
}

std::string transform_value(AnimatedStyle const& a) {
  // The identity is tested exactly, since the browser reports an untouched element as none and not
  // as a unit matrix.
  bool identity = a.translate_x == 0 && a.translate_y == 0 && a.rotation == 0 && a.scale_x == 1 && a.scale_y == 1;
  if (identity) return "none";
  double cos = std::cos(a.rotation), sin = std::sin(a.rotation);
  // The six numbers are those of a translation, then a rotation in radians, then a scale, in the
  // column order of matrix(). With no rotation, the third number is a negated zero and prints as
  // -0; the rule for zeros in same_token is there to accept it.
  return "matrix(" + number(a.scale_x * cos) + ", " + number(a.scale_x * sin) + ", " + number(-a.scale_y * sin) + ", " +
         number(a.scale_y * cos) + ", " + number(a.translate_x) + ", " + number(a.translate_y) + ")";
}

// A percentage other than 0 takes precedence over the pixel value. An origin of 0% therefore comes
// out as the pixel value.
std::string origin_axis(float value, float percent) { return percent != 0 ? number(percent) + "%" : px(value); }

// The colour comes first and inset last, as the browser orders them. The order matters because
// tokens are compared one by one.
std::string shadow_layer(BoxShadowLayer const& l) {
  return colour(l.color) + " " + px(l.x) + " " + px(l.y) + " " + px(l.blur) + " " + px(l.spread) +
         (l.inset ? " inset" : "");
}

std::string box_shadow_value(ResolvedStyle const& s) {
  AnimatedStyle const& a = s.animated;
  // The list, when there is one, holds all the layers and replaces the single shadow in the
  // animated fields. The single shadow is read only without a list.
  if (s.box_shadows) {
    std::string out;
    for (BoxShadowLayer const& l : *s.box_shadows) out += (out.empty() ? "" : ", ") + shadow_layer(l);
    return out;
  }
  BoxShadowLayer first{a.shadow_color, a.shadow_x, a.shadow_y, a.shadow_blur, a.shadow_spread, a.shadow_inset};
  // A layer with every field at its default stands for no shadow at all.
  return first == BoxShadowLayer{} ? "none" : shadow_layer(first);
}

// The animation name whose id the style holds, among the words of the page's stylesheet.
std::string animation_name(ResolvedStyle const& s, std::string_view css) {
  // The style keeps only an id made from the name, and an id cannot be turned back into text. So
  // the words of the stylesheet are hashed in turn, and the first with the same id is taken as the
  // name.
  if (!s.animation.enabled) return "none";
  std::string word;
  // The space added at the end closes the last word; without it, a name at the very end of the
  // text would never be tested.
  for (char ch : std::string(css) + " ") {
    if (std::isalnum(uint8_t(ch)) || ch == '-' || ch == '_') {
      word += ch;
    } else if (!word.empty()) {
      if (animation_name_id(word) == s.animation.name_id) return word;
      word.clear();
    }
  }
  return "?";
}

std::string seconds(float v) { return number(v) + "s"; }

// Negative sizes mean that the property is not set, and the caller supplies the keyword for that
// case: none for the maximum sizes, auto for flex-basis. A size of 0 is a real size and is written
// as 0px.
std::string size_value(int32_t value, std::string_view none) { return value >= 0 ? px(value) : std::string(none); }

// Like the three functions after it, this returns an empty string for a property it does not
// handle, which tells our_value to look at the next answer.
std::string box_value(ResolvedStyle const& s, std::string_view p) {
  ComputedStyle const& c = s.computed;
  // This is -1 for properties such as width, so it may be used only in the branches whose names
  // carry a side.
  int side = side_of(p);
  if (p.starts_with("margin-")) {
    int16_t const m[] = {c.margin_top, c.margin_right, c.margin_bottom, c.margin_left};
    // Only the left and right margins have an auto flag. It is checked before the percentage and
    // pixel fields, which say nothing about auto. Percentages are in hundredths, so 500 is written
    // as 5%.
    if ((side == 1 && c.margin_right_auto) || (side == 3 && c.margin_left_auto)) return "auto";
    if (c.margin_percent_sides & (1 << side)) return number(c.margin_percent[side] / 100.0) + "%";
    return px(m[side]);
  }
  if (p.starts_with("padding-")) {
    int16_t const m[] = {c.padding_top, c.padding_right, c.padding_bottom, c.padding_left};
    if (c.padding_percent_sides & (1 << side)) return number(c.padding_percent[side] / 100.0) + "%";
    return px(m[side]);
  }
  // Pixels win over a percentage when both are present. The two axes encode the percentage
  // differently: width_percent is in hundredths with a negative value for none, while
  // height_percent is in whole percent with 255 for none.
  if (p == "width")
    return c.width >= 0 ? px(c.width) : c.width_percent >= 0 ? number(c.width_percent / 100.0) + "%" : "auto";
  if (p == "height")
    return c.height >= 0 ? px(c.height) : c.height_percent != 255 ? number(c.height_percent) + "%" : "auto";
  if (p == "min-width") return px(std::max(c.min_width, 0));  // auto computes to 0 outside flex layout
  if (p == "max-width") return size_value(c.max_width, "none");
  if (p == "min-height") return px(c.min_height);
  if (p == "max-height") return size_value(c.max_height, "none");
  if (p == "box-sizing") return c.border_box ? "border-box" : "content-box";
  if (p == "top" || p == "right" || p == "bottom" || p == "left") return inset_value(c, side);
  return "";
}

std::string text_value(ResolvedStyle const& s, std::string_view p) {
  ComputedStyle const& c = s.computed;
  if (p == "color") return colour(s.animated.color);
  if (p == "font-size") return px(c.font_size);
  if (p == "font-weight") return std::to_string(c.font_weight);
  if (p == "font-style") return pick(size_t(c.font_style), {"normal", "italic", "oblique"});
  if (p == "line-height") return line_height_value(c);
  // Stored in hundredths of a pixel, so 50 is written as 0.5px. A stored 0 is written as normal.
  if (p == "letter-spacing") return c.letter_spacing ? px(c.letter_spacing / 100.0) : "normal";
  // The flag decides the unit of the same field: hundredths of a percent when it is set, whole
  // pixels when it is not.
  if (p == "text-indent") return c.text_indent_percent ? number(c.text_indent / 100.0) + "%" : px(c.text_indent);
  if (p == "text-align") return pick(size_t(c.text_align), {"start", "center", "right", "justify"});
  if (p == "text-transform") return pick(size_t(c.text_transform), {"none", "uppercase", "lowercase", "capitalize"});
  if (p == "white-space") return pick(size_t(c.white_space), {"normal", "pre", "nowrap", "pre-wrap", "pre-line"});
  if (p == "vertical-align")
    return pick(size_t(c.vertical_align), {"baseline", "middle", "top", "bottom", "text-top", "text-bottom"});
  if (p == "text-decoration-line") return decoration_lines(c);
  if (p == "text-decoration-color")  // 0 means the text colour
    return colour(s.animated.text_decoration_color ? s.animated.text_decoration_color : s.animated.color);
  if (p == "list-style-type") return pick(size_t(c.list_style), {"disc", "circle", "square", "decimal", "none"});
  if (p == "cursor")
    return pick(size_t(c.cursor), {"auto", "pointer", "text", "crosshair", "move", "not-allowed", "ew-resize"});
  return "";
}

std::string layout_value(ResolvedStyle const& s, std::string_view p) {
  ComputedStyle const& c = s.computed;
  if (p == "display")
    return pick(size_t(c.display), {"block", "inline", "inline-block", "flex", "inline-flex", "grid", "inline-grid",
                                    "none", "table", "table-row-group", "table-row", "table-cell", "list-item"});
  if (p == "flex-direction") return pick(size_t(c.flex_direction), {"row", "column", "row-reverse", "column-reverse"});
  if (p == "flex-wrap") return pick(size_t(c.flex_wrap), {"nowrap", "wrap", "wrap-reverse"});
  if (p == "justify-content")
    return pick(size_t(c.justify_content),
                {"flex-start", "flex-end", "center", "space-between", "space-around", "space-evenly"});
  if (p == "align-items")
    return pick(size_t(c.align_items), {"normal", "flex-start", "flex-end", "center", "baseline"});
  if (p == "align-self")
    return pick(size_t(c.align_self), {"auto", "stretch", "flex-start", "flex-end", "center", "baseline"});
  // A gap of 0 is written as normal, since the field has no separate mark for a gap that was not
  // set.
  if (p == "row-gap") return c.row_gap ? px(c.row_gap) : "normal";
  if (p == "column-gap") return c.column_gap ? px(c.column_gap) : "normal";
  if (p == "flex-grow") return number(c.flex_grow);
  if (p == "flex-shrink") return number(c.flex_shrink);
  // The percentage is in whole percent, is absent when negative, and is preferred over the pixel
  // basis.
  if (p == "flex-basis")
    return c.flex_basis_percent >= 0 ? number(c.flex_basis_percent) + "%" : size_value(c.flex_basis, "auto");
  if (p == "position") return pick(size_t(c.position), {"static", "relative", "absolute", "fixed"});
  // The index 0 is written as auto; the field does not tell the two apart here.
  if (p == "z-index") return c.z_index ? std::to_string(c.z_index) : "auto";
  if (p == "float") return pick(size_t(c.float_side), {"none", "left", "right"});
  if (p == "visibility") return pick(size_t(c.visibility), {"visible", "hidden", "collapse"});
  if (p == "overflow-y") return pick(size_t(c.overflow), {"visible", "hidden", "clip", "scroll", "auto"});
  return "";
}

// The stylesheet text is needed only to recover the animation name; everything else comes from the
// resolved style.
std::string paint_value(ResolvedStyle const& s, std::string_view p, std::string_view css) {
  AnimatedStyle const& a = s.animated;
  ResolvedStyle::CssAnimation const& an = s.animation;
  if (p == "background-color") return colour(a.background_color);
  // Must come before the general border branch: the radius names share the border- prefix and
  // would otherwise be read as colours.
  if (p.starts_with("border-") && p.ends_with("-radius")) return radius_value(s, p);
  if (p.starts_with("border-")) return border_value(s, p);
  if (p == "opacity") return number(a.opacity);
  if (p == "transform") return transform_value(a);
  if (p == "transform-origin")
    return origin_axis(a.origin_x, a.origin_x_percent) + " " + origin_axis(a.origin_y, a.origin_y_percent);
  if (p == "box-shadow") return box_shadow_value(s);
  if (p == "animation-name") return animation_name(s, css);
  if (p == "animation-duration") return seconds(an.duration);
  if (p == "animation-delay") return seconds(an.delay);
  // An iteration count of 0 stands for infinite.
  if (p == "animation-iteration-count") return an.iterations == 0 ? "infinite" : number(an.iterations);
  if (p == "animation-timing-function")
    return pick(size_t(an.timing),
                {"ease", "linear", "ease-in", "ease-out", "ease-in-out", "steps(1, start)", "steps(1)"});
  if (p == "animation-direction") return pick(an.direction, {"normal", "reverse", "alternate", "alternate-reverse"});
  if (p == "animation-fill-mode") return pick(an.fill_mode, {"none", "forwards", "backwards", "both"});
  if (p == "animation-play-state") return pick(an.play_state, {"running", "paused"});
  return "";
}

std::string our_value(ResolvedStyle const& s, std::string_view property, std::string_view css) {
  // All four functions run for every property, and the first text that is not empty is the answer.
  // A property that none of them knows gives a marker that shows up as a difference, so adding a
  // property to the data also means adding it to one of them.
  for (std::string value :
       {box_value(s, property), text_value(s, property), layout_value(s, property), paint_value(s, property, css)})
    if (!value.empty()) return value;
  return "(not written)";
}

// ---------------------------------------------------------------------------------------------
// 3. Comparison.

std::vector<std::string> tokens(std::string_view text) {
  // Commas, slashes, spaces and closing brackets only separate, so "1, 2" and "1 2" compare equal.
  // An opening bracket stays as a token of its own, which keeps a function apart from plain words:
  // "rgb(1, 2, 3)" gives rgb, (, 1, 2, 3.
  std::vector<std::string> out;
  std::string t;
  // The added space pushes out the last token.
  for (char ch : std::string(text) + " ") {
    if (ch == ' ' || ch == ',' || ch == '(' || ch == ')' || ch == '/') {
      if (!t.empty()) out.push_back(t);
      if (ch == '(') out.push_back("(");
      t.clear();
    } else {
      t += ch;
    }
  }
  return out;
}

bool same_token(std::string const& a, std::string const& b) {
  if (a == b) return true;
  NumberRead na = read_number(a), nb = read_number(b);
  // A token without a leading number can only match exactly, and that was tested above.
  if (!na.length || !nb.length) return false;
  std::string_view unit_a = std::string_view(a).substr(na.length), unit_b = std::string_view(b).substr(nb.length);
  // Must come before the units are compared, so that 0px equals 0%.
  if (na.value == 0 && nb.value == 0) return true;
  if (unit_a != unit_b) return false;
  // Half a pixel is the most that rounding to whole pixels can cost: a browser's 2.5px matches our
  // 3px. Numbers without a unit may differ by one 255th, so an alpha of 0.501961 matches 0.5,
  // which is 0.00196 away. Percentages, seconds and other units get 0.001.
  double tolerance = unit_a == "px" ? 0.5 : unit_a.empty() ? 1.0 / 255 + 1e-6 : 1e-3;
  return std::fabs(na.value - nb.value) <= tolerance;
}

bool same_value(std::string_view ours, std::string_view theirs) {
  std::vector<std::string> a = tokens(ours), b = tokens(theirs);
  // A missing or extra token is a difference in itself, and the loop below relies on equal counts
  // when it indexes both lists.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (!same_token(a[i], b[i])) return false;
  return true;
}

// ---------------------------------------------------------------------------------------------
// 4. The test.

TEST(ComputedValues, AgreeWithTheBrowserExceptWhereListed) {
  Reference const& r = reference();
  // Guards against missing or cut reference data, with which the loop below would compare little
  // or nothing.
  ASSERT_GT(r.values.size(), 300u);
  ResolvedStyle root;
  root.animated.color = 0x000000ff;  // the browser's canvas text colour
  // Many reported values belong to one case, so each page is built and resolved once and then
  // reused.
  std::map<std::string, std::unique_ptr<test::StyledPage>> pages;
  size_t agreed = 0, exact = 0;
  std::set<std::string> seen;
  for (Reported const& v : r.values) {
    // at() throws when a value names a case that was not read, instead of comparing against an
    // empty page.
    Case const& c = r.cases.at(v.case_name);
    // The reference points into the map, so filling it below stores the page for the later values
    // of the same case.
    auto& page = pages[c.name];
    if (!page) {
      page = std::make_unique<test::StyledPage>("<div style='display:none'>" + c.html + "</div>", c.css,
                                                r.viewport_width, r.viewport_height);
      page->resolve_all(root);
    }
    std::string const key = v.case_name + "/" + v.id + "/" + v.property;
    std::string const ours = our_value(page->style(v.id), v.property, c.css);
    bool const same = same_value(ours, v.value);
    agreed += same;
    // Counts the values whose text is identical. It is only printed; the test is decided by same.
    exact += ours == v.value;
    auto known = kKnownDifferences.find(key);
    seen.insert(key);
    // A listed difference is expected to differ. If it agrees, its entry is out of date and the
    // test fails, just as it does for a difference that is not listed.
    if (known == kKnownDifferences.end())
      EXPECT_TRUE(same) << key << ": ours " << ours << ", browser " << v.value;
    else
      EXPECT_FALSE(same) << key << " now agrees (" << ours << "); drop it from the known differences";
  }
  // An entry whose case, element or property is no longer in the data would never be looked up
  // above, so it is caught here.
  for (auto const& [key, reason] : kKnownDifferences) EXPECT_TRUE(seen.count(key)) << key << " is not compared";
  std::printf("computed values: %zu of %zu agree (%.1f%%), %zu written exactly alike; %zu listed differences\n", agreed,
              r.values.size(), 100.0 * double(agreed) / double(r.values.size()), exact, kKnownDifferences.size());
}

}  // namespace
}  // namespace quorvex::detail

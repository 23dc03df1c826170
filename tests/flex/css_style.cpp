/*
 * Turns CSS declarations into setter calls on a layout node and measures fixed-width text for it.
 * apply_css is a chain of branches on the property name. Most of them split the value into words,
 * parse the words into lengths or enum values, and call node setters only for what parsed, so an
 * unparsed value leaves the earlier style in place. The helpers signal bad input through an empty
 * optional or false. No state is kept between calls, so when two declarations set the same thing,
 * the later one wins. The text functions at the end use the same word splitter.
 */
#include "css_style.hpp"

#include <charconv>
#include <optional>
#include <vector>

namespace quorvex::flex::testing {

namespace {

// For Percent, value holds the number as written, so 12.5% is stored as 12.5 and not 0.125. For
// Auto it is 0 and carries no meaning.
struct Length {
  enum class Kind { Point, Percent, Auto } kind = Kind::Point;
  float value = 0.0f;
};

// The returned views point into the caller's buffer, so that text must outlive them. Only the
// space character separates words, and runs of spaces give no empty words.
std::vector<std::string_view> split_words(std::string_view s) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && s[i] == ' ') ++i;
    std::size_t j = i;
    while (j < s.size() && s[j] != ' ') ++j;
    // After trailing spaces i and j both stand at the end, and this test keeps an empty last word
    // out.
    if (j > i) out.push_back(s.substr(i, j - i));
    i = j;
  }
  return out;
}

std::optional<float> parse_number(std::string_view s) {
  float v = 0.0f;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // The whole view must be consumed, otherwise "10abc" would pass as 10. An empty view fails
  // through ec.
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return v;
}

// px, %, auto, or a bare 0; anything else (a unitless number, a typo) is invalid CSS.
std::optional<Length> parse_length(std::string_view s, bool allow_auto) {
  // Where auto is not allowed it is reported as invalid, so callers passing false need no check
  // for the Auto kind.
  if (s == "auto") return allow_auto ? std::optional<Length>(Length{Length::Kind::Auto, 0}) : std::nullopt;
  // The size test requires at least one character before the unit, so a bare "px" falls through
  // and is rejected at the end.
  if (s.size() > 2 && s.substr(s.size() - 2) == "px") {
    if (auto v = parse_number(s.substr(0, s.size() - 2))) return Length{Length::Kind::Point, *v};
    return std::nullopt;
  }
  if (s.size() > 1 && s.back() == '%') {
    if (auto v = parse_number(s.substr(0, s.size() - 1))) return Length{Length::Kind::Percent, *v};
    return std::nullopt;
  }
  if (s == "0") return Length{Length::Kind::Point, 0};
  return std::nullopt;
}

bool is_intrinsic_keyword(std::string_view v) {
  return v == "max-content" || v == "min-content" || v == "fit-content" || v == "-webkit-fill-available" ||
         v == "stretch";
}

// Expands the 1-4 value box shorthand into top, right, bottom, left.
std::optional<std::array<std::string_view, 4>> box_values(std::string_view value) {
  auto w = split_words(value);
  switch (w.size()) {
    case 1: return std::array{w[0], w[0], w[0], w[0]};
    case 2: return std::array{w[0], w[1], w[0], w[1]};
    case 3: return std::array{w[0], w[1], w[2], w[1]};
    case 4: return std::array{w[0], w[1], w[2], w[3]};
    default: return std::nullopt;
  }
}

// Must stay in the order box_values returns, because apply_css pairs the two arrays by index.
constexpr std::array<Edge, 4> kBoxOrder{Edge::Top, Edge::Right, Edge::Bottom, Edge::Left};

// Returns false and leaves the node untouched when the value does not parse. Negative margins are
// let through, unlike negative padding or border widths.
bool set_margin(Node& n, Edge e, std::string_view v) {
  auto l = parse_length(v, true);
  if (!l) return false;
  if (l->kind == Length::Kind::Auto)
    n.set_margin_auto(e);
  else if (l->kind == Length::Kind::Percent)
    n.set_margin_percent(e, l->value);
  else
    n.set_margin(e, l->value);
  return true;
}
// Auto is refused by the parser here, which leaves only points and percentages to choose between.
bool set_padding(Node& n, Edge e, std::string_view v) {
  auto l = parse_length(v, false);
  if (!l || l->value < 0) return false;
  if (l->kind == Length::Kind::Percent)
    n.set_padding_percent(e, l->value);
  else
    n.set_padding(e, l->value);
  return true;
}
bool set_border(Node& n, Edge e, std::string_view v) {
  auto l = parse_length(v, false);
  if (!l || l->kind != Length::Kind::Point || l->value < 0) return false;  // border widths take no percentages
  n.set_border(e, l->value);
  return true;
}
// Like margins, insets accept auto and negative lengths.
bool set_inset(Node& n, Edge e, std::string_view v) {
  auto l = parse_length(v, true);
  if (!l) return false;
  if (l->kind == Length::Kind::Auto)
    n.set_position_auto(e);
  else if (l->kind == Length::Kind::Percent)
    n.set_position_percent(e, l->value);
  else
    n.set_position(e, l->value);
  return true;
}

// The width of a `border` shorthand such as "10px solid black" or "solid black 5px".
std::optional<std::string_view> border_width_of(std::string_view value) {
  for (std::string_view w : split_words(value))
    if (auto l = parse_length(w, false); l && l->kind == Length::Kind::Point) return w;
  return std::nullopt;
}

// Writes out only on a match. Callers pass uninitialised enums, so they must not read them when
// this returns false.
template <class Enum>
bool pick(std::string_view v, std::initializer_list<std::pair<std::string_view, Enum>> table, Enum& out) {
  for (auto const& [name, e] : table)
    if (v == name) {
      out = e;
      return true;
    }
  return false;
}

// Serves align-items, align-self and align-content alike, so it accepts keywords that do not suit
// all three; apply_css filters auto out where needed.
bool parse_align(std::string_view v, Align& a) {
  return pick<Align>(v,
                     {{"auto", Align::Auto},
                      {"flex-start", Align::FlexStart},
                      {"start", Align::FlexStart},
                      {"center", Align::Center},
                      {"flex-end", Align::FlexEnd},
                      {"end", Align::FlexEnd},
                      {"stretch", Align::Stretch},
                      {"normal", Align::Stretch},
                      {"baseline", Align::Baseline},
                      {"space-between", Align::SpaceBetween},
                      {"space-around", Align::SpaceAround},
                      {"space-evenly", Align::SpaceEvenly}},
                     a);
}

enum class SizeProp { Width, Height, MinWidth, MinHeight, MaxWidth, MaxHeight };

// Width and height have their own auto setters, while an auto limit is passed as kUndefined,
// meaning no limit. Range checks are the caller's job.
void set_size(Node& n, SizeProp p, Length l) {
  bool const pct = l.kind == Length::Kind::Percent;
  bool const aut = l.kind == Length::Kind::Auto;
  switch (p) {
    case SizeProp::Width: aut ? n.set_width_auto() : pct ? n.set_width_percent(l.value) : n.set_width(l.value); break;
    case SizeProp::Height:
      aut ? n.set_height_auto() : pct ? n.set_height_percent(l.value) : n.set_height(l.value);
      break;
    case SizeProp::MinWidth:
      pct ? n.set_min_width_percent(l.value) : n.set_min_width(aut ? kUndefined : l.value);
      break;
    case SizeProp::MinHeight:
      pct ? n.set_min_height_percent(l.value) : n.set_min_height(aut ? kUndefined : l.value);
      break;
    case SizeProp::MaxWidth:
      pct ? n.set_max_width_percent(l.value) : n.set_max_width(aut ? kUndefined : l.value);
      break;
    case SizeProp::MaxHeight:
      pct ? n.set_max_height_percent(l.value) : n.set_max_height(aut ? kUndefined : l.value);
      break;
  }
}

std::optional<SizeProp> size_property(std::string_view p) {
  if (p == "width") return SizeProp::Width;
  if (p == "height") return SizeProp::Height;
  if (p == "min-width") return SizeProp::MinWidth;
  if (p == "min-height") return SizeProp::MinHeight;
  if (p == "max-width") return SizeProp::MaxWidth;
  if (p == "max-height") return SizeProp::MaxHeight;
  return std::nullopt;
}

// The inline sides map straight to left and right, which holds only for left-to-right horizontal
// text; apply_css reports rtl and writing-mode as unsupported.
std::optional<Edge> side_of(std::string_view suffix) {
  if (suffix == "top") return Edge::Top;
  if (suffix == "right" || suffix == "inline-end") return Edge::Right;
  if (suffix == "bottom") return Edge::Bottom;
  if (suffix == "left" || suffix == "inline-start") return Edge::Left;
  return std::nullopt;
}

}  // namespace

// The order of the branches matters. Sizing keywords come before the general size branch, which
// would silently drop them as invalid lengths, and whole-box shorthands come before the prefix
// loop, which expects a side name after the prefix.
std::string apply_css(Node& node, std::string_view property, std::string_view value) {
  // The property is tested as well because "stretch" is also a value of the align properties,
  // which must reach their own branch.
  if (is_intrinsic_keyword(value) && (size_property(property) || property == "flex-basis")) {
    if (value == "min-content") return "intrinsic sizing keyword min-content";
    // The prefixed keyword is no value of flex-basis for the browser: the declaration is dropped.
    if (value == "-webkit-fill-available" && property == "flex-basis") return {};
    // Both "stretch" and the prefixed keyword end up as stretch.
    Value const keyword = value == "max-content"   ? Value::max_content()
                          : value == "fit-content" ? Value::fit_content()
                                                   : Value::stretch();
    if (property == "flex-basis") return node.set_flex_basis(keyword), "";
    // The optional cannot be empty here: the outer condition admits size properties and flex-basis
    // only, and flex-basis has already returned.
    switch (*size_property(property)) {
      case SizeProp::Width: node.set_width(keyword); break;
      case SizeProp::Height: node.set_height(keyword); break;
      case SizeProp::MinWidth: node.set_min_width(keyword); break;
      case SizeProp::MaxWidth: node.set_max_width(keyword); break;
      case SizeProp::MinHeight: node.set_min_height(keyword); break;
      case SizeProp::MaxHeight: node.set_max_height(keyword); break;
    }
    return {};
  }
  // A ratio of zero is degenerate and behaves as auto; the engine has no other.
  if (property == "aspect-ratio") return value == "auto" || value == "0" ? "" : "aspect-ratio";
  // Other direction values fall through to the end and are accepted without effect.
  if (property == "direction" && value == "rtl") return "direction: rtl";
  if (property == "writing-mode") return "writing modes";

  if (auto sp = size_property(property)) {
    // Auto is parsed for width and height only. Negative sizes are dropped, and auto passes the
    // sign test because its value is 0.
    if (auto l = parse_length(value, *sp == SizeProp::Width || *sp == SizeProp::Height); l && l->value >= 0)
      set_size(node, *sp, *l);
    return {};
  }
  if (property == "display") {
    // Any other display value leaves the node's current display unchanged.
    if (value == "contents") node.set_display(Display::Contents);
    if (value == "none") node.set_display(Display::None);
    if (value == "flex") node.set_display(Display::Flex);
    return {};
  }
  if (property == "position") {
    PositionType t;
    if (pick<PositionType>(value,
                           {{"static", PositionType::Static},
                            {"relative", PositionType::Relative},
                            {"absolute", PositionType::Absolute}},
                           t))
      node.set_position_type(t);
    return {};
  }
  if (property == "box-sizing") {
    BoxSizing b;
    if (pick<BoxSizing>(value, {{"border-box", BoxSizing::BorderBox}, {"content-box", BoxSizing::ContentBox}}, b))
      node.set_box_sizing(b);
    return {};
  }
  if (property == "flex-direction") {
    FlexDirection d;
    if (pick<FlexDirection>(value,
                            {{"row", FlexDirection::Row},
                             {"row-reverse", FlexDirection::RowReverse},
                             {"column", FlexDirection::Column},
                             {"column-reverse", FlexDirection::ColumnReverse}},
                            d))
      node.set_flex_direction(d);
    return {};
  }
  if (property == "flex-wrap") {
    Wrap w;
    if (pick<Wrap>(value, {{"nowrap", Wrap::NoWrap}, {"wrap", Wrap::Wrap}, {"wrap-reverse", Wrap::WrapReverse}}, w))
      node.set_flex_wrap(w);
    return {};
  }
  if (property == "justify-content") {
    Justify j;
    if (pick<Justify>(value,
                      {{"flex-start", Justify::FlexStart},
                       {"start", Justify::FlexStart},
                       {"center", Justify::Center},
                       {"flex-end", Justify::FlexEnd},
                       {"end", Justify::FlexEnd},
                       {"space-between", Justify::SpaceBetween},
                       {"space-around", Justify::SpaceAround},
                       {"space-evenly", Justify::SpaceEvenly}},
                      j))
      node.set_justify_content(j);
    return {};
  }
  if (property == "align-items" || property == "align-self" || property == "align-content") {
    Align a;
    if (!parse_align(value, a)) return {};
    // Auto is a value of align-self only, where it defers to the parent; for the other two
    // properties it is ignored.
    if (property == "align-items" && a != Align::Auto) node.set_align_items(a);
    if (property == "align-self") node.set_align_self(a);
    if (property == "align-content" && a != Align::Auto) node.set_align_content(a);
    return {};
  }
  if (property == "flex-grow" || property == "flex-shrink") {
    if (auto v = parse_number(value); v && *v >= 0)
      property == "flex-grow" ? node.set_flex_grow(*v) : node.set_flex_shrink(*v);
    return {};
  }
  if (property == "flex-basis") {
    if (auto l = parse_length(value, true)) {
      if (l->kind == Length::Kind::Auto)
        node.set_flex_basis_auto();
      else if (l->kind == Length::Kind::Percent)
        node.set_flex_basis_percent(l->value);
      else
        node.set_flex_basis(l->value);
    }
    return {};
  }
  if (property == "flex") {
    // A single number n means n 1 0%.
    if (auto v = parse_number(value); v && *v >= 0) {
      // "flex: 2" sets grow 2, shrink 1 and basis 0%, overwriting any flex-grow, flex-shrink or
      // flex-basis applied before it.
      node.set_flex_grow(*v);
      node.set_flex_shrink(1);
      node.set_flex_basis_percent(0);
    }
    return {};
  }
  if (property == "gap" || property == "row-gap" || property == "column-gap") {
    auto words = split_words(value);
    auto apply = [&](Gutter g, std::string_view w) {
      auto l = parse_length(w, false);
      if (!l || l->value < 0) return;
      l->kind == Length::Kind::Percent ? node.set_gap_percent(g, l->value) : node.set_gap(g, l->value);
    };
    if (property == "row-gap" && words.size() == 1) apply(Gutter::Row, words[0]);
    if (property == "column-gap" && words.size() == 1) apply(Gutter::Column, words[0]);
    // The first word is the row gap and the second the column gap: "10px 20px" gives 10 between
    // rows and 20 between columns, while a single word serves both.
    if (property == "gap" && (words.size() == 1 || words.size() == 2)) {
      apply(Gutter::Row, words[0]);
      apply(Gutter::Column, words.size() == 2 ? words[1] : words[0]);
    }
    return {};
  }
  if (property == "margin" || property == "padding" || property == "border-width") {
    auto values = box_values(value);
    if (!values) return {};
    for (std::size_t i = 0; i < 4; ++i) {
      if (property == "margin")
        set_margin(node, kBoxOrder[i], (*values)[i]);
      else if (property == "padding")
        set_padding(node, kBoxOrder[i], (*values)[i]);
      else
        set_border(node, kBoxOrder[i], (*values)[i]);
    }
    return {};
  }
  if (property == "border") {
    // The width is found once and then applied to all four sides; the rest of the shorthand only
    // affects painting.
    if (auto w = border_width_of(value))
      for (Edge e : kBoxOrder) set_border(node, e, *w);
    return {};
  }
  if (property == "margin-inline" || property == "margin-block" || property == "padding-inline" ||
      property == "padding-block") {
    auto words = split_words(value);
    if (words.empty() || words.size() > 2) return {};
    bool const inl = property.find("inline") != std::string_view::npos;
    // Inline means left then right and block means top then bottom, so "margin-inline: 4px 8px"
    // sets left to 4 and right to 8.
    Edge const a = inl ? Edge::Left : Edge::Top, b = inl ? Edge::Right : Edge::Bottom;
    std::string_view const second = words.size() == 2 ? words[1] : words[0];
    if (property.starts_with("margin"))
      set_margin(node, a, words[0]), set_margin(node, b, second);
    else
      set_padding(node, a, words[0]), set_padding(node, b, second);
    return {};
  }
  // Handles one side at a time. "border-top-width" loses its prefix and the six characters of
  // "-width", leaving "top". Names without a side, such as "border-color", return with no effect.
  for (std::string_view prefix : {"margin-", "padding-", "border-", "inset-"}) {
    if (!property.starts_with(prefix)) continue;
    std::string_view rest = property.substr(prefix.size());
    bool const width_only = prefix == std::string_view("border-") && rest.ends_with("-width");
    if (width_only) rest = rest.substr(0, rest.size() - 6);
    auto edge = side_of(rest);
    if (!edge) return {};
    if (prefix == std::string_view("margin-"))
      set_margin(node, *edge, value);
    else if (prefix == std::string_view("padding-"))
      set_padding(node, *edge, value);
    else if (prefix == std::string_view("inset-"))
      set_inset(node, *edge, value);
    else if (width_only)
      set_border(node, *edge, value);
    else if (auto w = border_width_of(value))
      set_border(node, *edge, *w);
    return {};
  }
  // side_of also accepts "inline-start" and "inline-end", which are not CSS properties on their
  // own, so they are filtered out here.
  if (auto edge = side_of(property); edge && property.find("inline") == std::string_view::npos) {
    set_inset(node, *edge, value);
    return {};
  }
  // Paint-only or unknown properties (and misspelt names, which CSS ignores) do not affect layout.
  return {};
}

// Measured from the node's outer top edge: padding 5 and border 2 give 5 + 2 + 8 = 15. Only point
// padding is added; other units count as 0.
float ahem_text_baseline(Node const& node, float, float) {
  auto points = [](Value v) { return v.unit == Unit::Point ? v.value : 0.0f; };
  Style const& s = node.style();
  return points(s.padding(Edge::Top)) + s.border(Edge::Top) + 8.0f;
}

// A run of white space is only remembered and is written out before the next visible character.
// Leading and trailing runs therefore never reach the output: "  a \n b " becomes "a b".
std::string collapse_white_space(std::string_view text) {
  std::string out;
  bool space = false;
  for (char c : text) {
    if (c == ' ' || c == '\n' || c == '\t' || c == '\r') {
      space = true;
      continue;
    }
    if (space && !out.empty()) out += ' ';
    space = false;
    out += c;
  }
  return out;
}

// Breaks lines greedily. "aaa bb" is 60 by 10 when unconstrained. Offered at most 50, "bb" does
// not fit after "aaa" (30 + 10 + 20 > 50), so there are two lines and the result is 50 by 20.
Size measure_ahem_text(std::string_view text, float width, MeasureMode mode) {
  constexpr float kGlyph = 10.0f;
  auto words = split_words(text);
  if (words.empty()) return {0, 0};
  if (mode == MeasureMode::Undefined || std::isnan(width)) {
    // Spaces count as glyphs here, so the text should already have its white space collapsed;
    // otherwise this width would disagree with the wrapped measurement, which counts one space
    // between words.
    return {static_cast<float>(text.size()) * kGlyph, kGlyph};
  }
  float widest = 0.0f, line = 0.0f;
  int lines = 1;
  for (std::string_view w : words) {
    float const ww = static_cast<float>(w.size()) * kGlyph;
    // Words are never empty, so a zero line length means the first word. It is placed without a
    // width check, as is a word that starts a later line, so a long word can exceed the width.
    if (line == 0.0f) {
      line = ww;
    } else if (line + kGlyph + ww <= width + 0.001f) {
      line += kGlyph + ww;
    } else {
      widest = std::max(widest, line);
      line = ww;
      ++lines;
    }
  }
  // The loop records a line only when the next one begins, so the last line is added here.
  widest = std::max(widest, line);
  // Wrapped text takes the space offered, as a browser's fit-content size does.
  if (lines > 1 && mode == MeasureMode::AtMost) widest = std::max(widest, width);
  // Exactly returns the given width even when a word is wider; the height still comes from the
  // wrapped lines.
  return {mode == MeasureMode::Exactly ? width : widest, static_cast<float>(lines) * kGlyph};
}

}  // namespace quorvex::flex::testing

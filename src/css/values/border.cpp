// Border properties: border colour, style and width (four-side and per side), the border and
// border-side shorthands, corner radii, border-radius, border-collapse.
#include "values/value_parsing.hpp"

namespace quorvex::css {
namespace {

// Parses the border properties and writes them back. The four-side parsers first try a global
// keyword, which fills all sides at once, and otherwise read one to four values and expand them to
// top, right, bottom and left. The side shorthand instead takes its parts in any order and uses a
// type or style of 0 to mean not yet given. The parsers assign `out` only on success, and the
// writers add nothing when the value holds another type. Styles are recognised by an id range, so
// the ids from None to Outset must stay contiguous and contain nothing but styles.
bool is_border_style(ValueId id) { return id >= kw::None && id <= kw::Outset; }

// `thin`, `medium` and `thick` are kept as keywords and not turned into lengths here.
bool read_border_width_value(TokenCursor& c, LengthPercentage& out) {
  ValueId id = ident_id(c.peek());
  if (id == kw::Thin || id == kw::Medium || id == kw::Thick) {
    out = LengthPercentage::keyword(id);
    c.consume();
    return true;
  }
  return read_length(c, out) || read_number(c, out);
}

// The single corners and `border-radius` both read through this, so they accept the same radii.
bool read_radius(TokenCursor& c, LengthPercentage& out) { return read_length_percentage(c, out); }

}  // namespace

bool parse_border_color(TokenCursor& c, PropertyValue& out) {
  BorderColor bc;
  ValueId first = ident_id(c.peek());
  // Handled before the list reader, because a global keyword stands for all four sides and cannot
  // be one of several values.
  if (kw::is_global(first)) {
    bc.top.type = bc.right.type = bc.bottom.type = bc.left.type = first;
    c.consume();
    out = bc;
    return true;
  }
  ColorValue v[4];
  size_t n;
  // The lambda reduces the result of `read_color` to yes or no: a broken colour and a token that
  // is no colour both end as failure.
  if (!read_one_to_four(c, v, n,
                        [](TokenCursor& cur, ColorValue& col) { return read_color(cur, col) == ColorRead::Color; }))
    return false;
  // The usual CSS order applies: `red blue` gives red to top and bottom and blue to right and
  // left.
  expand_four(v, n, bc.top, bc.right, bc.bottom, bc.left);
  out = bc;
  return true;
}

// Writes all four sides even when they are equal, so the output does not depend on how many values
// were given.
void serialize_border_color(std::string& out, PropertyValue const& v) {
  auto const* bc = std::get_if<BorderColor>(&v);
  if (!bc) return;
  append_color(out, bc->top);
  out += ' ';
  append_color(out, bc->right);
  out += ' ';
  append_color(out, bc->bottom);
  out += ' ';
  append_color(out, bc->left);
}

bool parse_border_style(TokenCursor& c, PropertyValue& out) {
  BorderStyle bs;
  ValueId first = ident_id(c.peek());
  if (kw::is_global(first)) {
    bs.top = bs.right = bs.bottom = bs.left = first;
    c.consume();
    out = bs;
    return true;
  }
  ValueId v[4];
  size_t n;
  // The id is tested before the token is consumed, so a word that is no border style stays on the
  // cursor.
  if (!read_one_to_four(c, v, n, [](TokenCursor& cur, ValueId& id) {
        id = ident_id(cur.peek());
        if (!is_border_style(id)) return false;
        cur.consume();
        return true;
      }))
    return false;
  // With three values the middle one serves both sides: `solid dotted dashed` gives top solid,
  // right and left dotted, bottom dashed.
  expand_four(v, n, bs.top, bs.right, bs.bottom, bs.left);
  out = bs;
  return true;
}

void serialize_border_style(std::string& out, PropertyValue const& v) {
  auto const* bs = std::get_if<BorderStyle>(&v);
  if (!bs) return;
  append_keyword(out, bs->top);
  out += ' ';
  append_keyword(out, bs->right);
  out += ' ';
  append_keyword(out, bs->bottom);
  out += ' ';
  append_keyword(out, bs->left);
}

bool parse_border_width(TokenCursor& c, PropertyValue& out) {
  BorderWidth bw;
  ValueId first = ident_id(c.peek());
  if (kw::is_global(first)) {
    bw.top = bw.right = bw.bottom = bw.left = LengthPercentage::keyword(first);
    c.consume();
    out = bw;
    return true;
  }
  LengthPercentage v[4];
  size_t n;
  // Uses the same reader as the single-side width, so both accept the same values.
  if (!read_one_to_four(c, v, n, read_border_width_value)) return false;
  expand_four(v, n, bw.top, bw.right, bw.bottom, bw.left);
  out = bw;
  return true;
}

void serialize_border_width(std::string& out, PropertyValue const& v) {
  auto const* bw = std::get_if<BorderWidth>(&v);
  if (!bw) return;
  append_length_percentage(out, bw->top);
  out += ' ';
  append_length_percentage(out, bw->right);
  out += ' ';
  append_length_percentage(out, bw->bottom);
  out += ' ';
  append_length_percentage(out, bw->left);
}

// Stores a plain `LengthPercentage`, not a `BorderWidth`, so the four-side writer does not apply
// to it.
bool parse_side_width(TokenCursor& c, PropertyValue& out) {
  LengthPercentage w;
  ValueId first = ident_id(c.peek());
  if (kw::is_global(first)) {
    w = LengthPercentage::keyword(first);
    c.consume();
  } else if (!read_border_width_value(c, w)) {
    return false;
  }
  out = w;
  return true;
}

// border and border-<side>: <width> || <style> || <colour>, each at most once. The width takes
// a length, a unitless zero or thin / medium / thick, as CSS has it.
bool parse_border_side(TokenCursor& c, PropertyValue& out) {
  BorderSide side;
  ValueId first = ident_id(c.peek());
  if (kw::is_global(first)) {
    side.type = first;
    c.consume();
    out = side;
    return true;
  }
  bool any = false;
  while (!c.at_end()) {
    ValueToken const& t = c.peek();
    ValueId id = ident_id(t);
    // The style doubles as its own seen flag, which works as long as no style has id 0. A second
    // style word falls through to the colour branch and fails there.
    if (side.style == 0 && is_border_style(id)) {
      side.style = id;
      c.consume();
    } else if (side.width.type == 0 && (id == kw::Thin || id == kw::Medium || id == kw::Thick ||
                                        t.kind == ValueToken::Dimension || t.kind == ValueToken::Number)) {
      // Lengths and zero are tried first. What remains is a width keyword, stored by id, or a
      // number or unit that is no width, which fails.
      if (!(read_length(c, side.width) || read_zero(c, side.width))) {
        if (t.kind != ValueToken::Ident) return false;
        side.width = LengthPercentage::keyword(id);
        c.consume();
      }
    } else if (side.color.type == 0) {
      // The colour comes last because this branch takes whatever the other two did not claim;
      // anything that is not a colour fails the value.
      if (read_color(c, side.color) != ColorRead::Color) return false;
    } else {
      return false;
    }
    any = true;
  }
  // An empty value is an error, since at least one part is required.
  if (!any) return false;
  out = side;
  return true;
}

void serialize_border_side(std::string& out, PropertyValue const& v) {
  auto const* s = std::get_if<BorderSide>(&v);
  if (!s) return;
  // A global keyword replaces the three parts and is written alone.
  if (s->type != 0) {
    append_keyword(out, s->type);
    return;
  }
  bool first = true;
  // Puts a space before every part but the first, so a missing part leaves no stray space.
  auto sep = [&] {
    if (!first) out += ' ';
    first = false;
  };
  // The order is fixed as width, style, colour, whatever the order in the source: `solid 2px` is
  // written with the width first.
  if (s->width.type != 0) {
    sep();
    append_length_percentage(out, s->width);
  }
  if (s->style != 0) {
    sep();
    append_keyword(out, s->style);
  }
  if (s->color.type != 0) {
    sep();
    append_color(out, s->color);
  }
}

bool parse_corner_radius(TokenCursor& c, PropertyValue& out) {
  CornerRadius r;
  ValueId first = ident_id(c.peek());
  if (kw::is_global(first)) {
    r.horizontal = r.vertical = LengthPercentage::keyword(first);
    c.consume();
    out = r;
    return true;
  }
  // The first value is the horizontal radius and the second the vertical, with no slash between
  // them. A single value is used for both.
  if (!read_radius(c, r.horizontal)) return false;
  if (c.at_end())
    r.vertical = r.horizontal;
  else if (!read_radius(c, r.vertical))
    return false;
  out = r;
  return true;
}

void serialize_corner_radius(std::string& out, PropertyValue const& v) {
  auto const* r = std::get_if<CornerRadius>(&v);
  if (!r) return;
  append_length_percentage(out, r->horizontal);
  // The second radius is written only when it differs, so a corner given as `10px` comes back as
  // one value.
  if (!equivalent(r->horizontal, r->vertical)) {
    out += ' ';
    append_length_percentage(out, r->vertical);
  }
}

bool parse_border_radius(TokenCursor& c, PropertyValue& out) {
  BorderRadius br;
  ValueId first = ident_id(c.peek());
  if (kw::is_global(first)) {
    for (auto& corner : br.corners) corner.horizontal = corner.vertical = LengthPercentage::keyword(first);
    c.consume();
    out = br;
    return true;
  }
  LengthPercentage h[4], v[4];
  // Values before the slash count in `nh`, those after it in `nv`.
  size_t nh = 0, nv = 0;
  bool slash = false;
  while (!c.at_end()) {
    ValueToken const& t = c.peek();
    if (t.kind == ValueToken::Delim) {
      // Only one slash is allowed, and it needs a horizontal radius before it; any other delimiter
      // fails.
      if (slash || nh == 0 || t.delim != '/') return false;
      slash = true;
      c.consume();
      // A slash must be followed by a vertical radius, so `10px /` fails. This also means `nv` is
      // at least 1 when the lists are expanded.
      if (c.at_end()) return false;
      continue;
    }
    LengthPercentage* list = slash ? v : h;
    size_t& n = slash ? nv : nh;
    // The count is tested before the read, so a fifth value fails instead of being written past
    // the array.
    if (n == 4 || !read_radius(c, list[n])) return false;
    ++n;
  }
  if (nh == 0) return false;
  LengthPercentage eh[4], ev[4];
  // The corners top-left, top-right, bottom-right, bottom-left expand like the four sides.
  expand_four(h, nh, eh[0], eh[1], eh[2], eh[3]);
  // `10px 20px / 5px` gives 10px to top-left and bottom-right, 20px to the other two, and 5px as
  // every vertical radius. Without a slash the vertical radii copy the horizontal ones.
  if (slash)
    expand_four(v, nv, ev[0], ev[1], ev[2], ev[3]);
  else
    for (int i = 0; i < 4; ++i) ev[i] = eh[i];
  for (size_t i = 0; i < 4; ++i) br.corners[i] = {eh[i], ev[i]};
  out = br;
  return true;
}

void serialize_border_radius(std::string& out, PropertyValue const& v) {
  auto const* br = std::get_if<BorderRadius>(&v);
  if (!br) return;
  auto const& k = br->corners;
  append_four(out, k[0].horizontal, k[1].horizontal, k[2].horizontal, k[3].horizontal);
  bool same = true;
  // One corner with unequal radii is enough to need the part after the slash, which then lists the
  // vertical radii of all corners.
  for (auto const& corner : k) same = same && equivalent(corner.horizontal, corner.vertical);
  if (!same) {
    out += " / ";
    append_four(out, k[0].vertical, k[1].vertical, k[2].vertical, k[3].vertical);
  }
}

// `separate` is stored as id 0 and recognised by its text; the other words go through `ident_id`.
// Only `collapse` and the global keywords are accepted there.
bool parse_border_collapse(TokenCursor& c, PropertyValue& out) {
  ValueToken const& t = c.peek();
  if (t.kind != ValueToken::Ident) return false;
  ValueId id;
  if (ascii_iequals(t.text, "separate"))
    id = 0;
  else {
    id = ident_id(t);
    if (!(id == kw::Collapse || kw::is_global(id))) return false;
  }
  c.consume();
  out = KeywordValue{id};
  return true;
}

void serialize_border_collapse(std::string& out, PropertyValue const& v) {
  auto const* k = std::get_if<KeywordValue>(&v);
  if (!k) return;
  // Mirrors the parser: id 0 is written as `separate` directly and not looked up as a keyword.
  if (k->id == 0)
    out += "separate";
  else
    append_keyword(out, k->id);
}

}  // namespace quorvex::css

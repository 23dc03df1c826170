// Box and flex properties with records of their own: margin, padding, inset, gap and its
// longhands, flex, flex-flow, overflow.
#include "values/value_parsing.hpp"

namespace quorvex::css {
namespace {

// On a mismatch neither the cursor nor out changes, so the caller can try another reader on the
// same token, as read_margin_side does with ||.
bool read_auto(TokenCursor& c, LengthPercentage& out) {
  if (!is_ident(c.peek(), "auto")) return false;
  out = LengthPercentage::keyword(kw::Auto);
  c.consume();
  return true;
}

// The keyword's own id becomes the type of the LengthPercentage, so a stored "inherit" needs no
// extra field and append_length_percentage writes it through its default case.
bool read_global(TokenCursor& c, LengthPercentage& out) {
  ValueId id = ident_id(c.peek());
  if (!kw::is_global(id)) return false;
  out = LengthPercentage::keyword(id);
  c.consume();
  return true;
}

bool read_gap_value(TokenCursor& c, LengthPercentage& out) {
  if (is_ident(c.peek(), "normal")) {
    out = LengthPercentage::keyword(kw::Normal);
    c.consume();
    return true;
  }
  return read_global(c, out) || read_length_percentage(c, out);
}

bool is_flex_basis_keyword(ValueId id) {
  return id == kw::Auto || id == kw::Content || id == kw::MinContent || id == kw::MaxContent || id == kw::FitContent;
}

// A unitless zero is refused here, because parse_flex has to decide whether a number is a factor
// or the basis. A negative length is rejected after it has been consumed, so the cursor may have
// moved on a false return; out is still unchanged, since the value goes through v first.
bool read_flex_basis(TokenCursor& c, LengthPercentage& out) {
  ValueToken const& t = c.peek();
  if (t.kind == ValueToken::Ident) {
    ValueId id = ident_id(t);
    if (!is_flex_basis_keyword(id)) return false;
    out = LengthPercentage::keyword(id);
    c.consume();
    return true;
  }
  LengthPercentage v;
  if (!(read_length(c, v) || read_percentage(c, v))) return false;
  if (v.number < 0) return false;
  out = v;
  return true;
}

// The sign is tested before read_number runs, so a negative number is left unconsumed.
bool read_flex_factor(TokenCursor& c, NumberValue& out) {
  ValueToken const& t = c.peek();
  if (t.kind != ValueToken::Number || t.number < 0) return false;
  return read_number(c, out);
}

}  // namespace

namespace {

// margin, padding and inset: one to four sides expanded to all four, or one global keyword for
// all of them, the way the border shorthands store theirs.
template <class ReadOne>
bool parse_sides(TokenCursor& c, PropertyValue& out, ReadOne read_one) {
  FourSides sides;
  if (ValueId const g = ident_id(c.peek()); kw::is_global(g)) {
    c.consume();
    // A global keyword stands for the whole shorthand, so "margin: inherit 1px" fails here.
    if (!c.at_end()) return false;
    sides.top = sides.right = sides.bottom = sides.left = LengthPercentage::keyword(g);
    out = sides;
    return true;
  }
  LengthPercentage v[4];
  size_t n;
  if (!read_one_to_four(c, v, n, read_one)) return false;
  expand_four(v, n, sides.top, sides.right, sides.bottom, sides.left);
  out = sides;
  return true;
}

// Global keywords are not among the choices, because parse_sides handles a leading one before it
// reads any side.
bool read_margin_side(TokenCursor& c, LengthPercentage& v) { return read_auto(c, v) || read_length_percentage(c, v); }

}  // namespace

bool parse_margin(TokenCursor& c, PropertyValue& out) { return parse_sides(c, out, read_margin_side); }

bool parse_padding(TokenCursor& c, PropertyValue& out) { return parse_sides(c, out, read_length_percentage); }

bool parse_inset(TokenCursor& c, PropertyValue& out) { return parse_sides(c, out, read_margin_side); }

void serialize_four_sides(std::string& out, PropertyValue const& v) {
  if (auto const* s = std::get_if<FourSides>(&v)) append_four(out, s->top, s->right, s->bottom, s->left);
}

bool parse_gap(TokenCursor& c, PropertyValue& out) {
  Gap gap;
  if (!read_gap_value(c, gap.row)) return false;
  // One value serves both axes: "gap: 10px" stores 10px as row and as column. A global keyword
  // also returns here, without looking for a second value.
  if (kw::is_global(gap.row.type) || c.at_end()) {
    gap.column = gap.row;
    out = gap;
    return true;
  }
  if (c.peek().kind == ValueToken::Ident) {
    // read_gap_value is not reused for the second value because it would also take a global
    // keyword; "gap: 10px inherit" has to fail.
    if (!is_ident(c.peek(), "normal")) return false;
    gap.column = LengthPercentage::keyword(kw::Normal);
    c.consume();
  } else if (!read_length_percentage(c, gap.column)) {
    return false;
  }
  out = gap;
  return true;
}

bool parse_gap_longhand(TokenCursor& c, PropertyValue& out) {
  LengthPercentage v;
  if (!read_gap_value(c, v)) return false;
  out = v;
  return true;
}

void serialize_gap(std::string& out, PropertyValue const& v) {
  auto const* g = std::get_if<Gap>(&v);
  if (!g) return;
  append_length_percentage(out, g->row);
  // "10px 10px" is written back as "10px", while "0 0px" keeps both values, since equivalent
  // treats a unitless zero and a length as different.
  if (!equivalent(g->row, g->column)) {
    out += ' ';
    append_length_percentage(out, g->column);
  }
}

// CSS: none | [ <grow> <shrink>? || <basis> ]; an omitted grow or shrink is 1 and an omitted
// basis is 0% once a factor is given, so "flex: 1" is "1 1 0%" and "flex: auto" is "1 1 auto".
bool parse_flex(TokenCursor& c, PropertyValue& out) {
  FlexValue flex;
  ValueId first = ident_id(c.peek());
  if (kw::is_global(first) || first == kw::None) {
    flex.type = first;
    // Both factors are zeroed for code that reads the numbers; the type set above is what makes
    // serialize_flex write "none".
    if (first == kw::None) flex.grow = flex.shrink = NumberValue{0};
    c.consume();
    out = flex;
    return true;
  }
  bool has_grow = false, has_basis = false;
  // Factors and basis may come in either order. "2 3 10px" takes 2 and 3 in the first pass and
  // 10px in the second; "10px 2 3" does it the other way round.
  while (!c.at_end()) {
    ValueToken const& t = c.peek();
    if (t.kind == ValueToken::Number && !has_grow) {
      if (!read_flex_factor(c, flex.grow)) return false;
      has_grow = true;
      // Shrink has to follow grow directly. In "1 10px 2" the 2 arrives when grow and basis are
      // both taken, so the has_basis test rejects it.
      if (c.peek().kind == ValueToken::Number && !read_flex_factor(c, flex.shrink)) return false;
      continue;
    }
    if (has_basis) return false;
    if (t.kind == ValueToken::Number) {  // a unitless zero after both factors
      // In "1 1 0" the third number can only be the basis, and it must be zero: "1 1 5" fails
      // here.
      if (!read_zero(c, flex.basis)) return false;
    } else if (!read_flex_basis(c, flex.basis)) {
      return false;
    }
    has_basis = true;
  }
  if (!has_grow && !has_basis) return false;
  // An omitted shrink is not assigned anywhere in this function, so it keeps the default of
  // FlexValue; changing that default changes what "flex: 1" means.
  if (!has_grow) flex.grow = NumberValue{1};
  if (!has_basis) flex.basis = LengthPercentage::percent(0);
  out = flex;
  return true;
}

void serialize_flex(std::string& out, PropertyValue const& v) {
  auto const* f = std::get_if<FlexValue>(&v);
  if (!f) return;
  // A nonzero type marks a value that is a single keyword, so the three components are not
  // written.
  if (f->type != 0) {
    append_keyword(out, f->type);
    return;
  }
  append_number(out, f->grow.value);
  out += ' ';
  append_number(out, f->shrink.value);
  out += ' ';
  append_length_percentage(out, f->basis);
}

bool parse_flex_flow(TokenCursor& c, PropertyValue& out) {
  FlexFlow flow;
  ValueId first = ident_id(c.peek());
  if (kw::is_global(first)) {
    flow.type = first;
    c.consume();
    out = flow;
    return true;
  }
  bool has_direction = false, has_wrap = false;
  while (!c.at_end()) {
    ValueId id = ident_id(c.peek());
    // Each group is accepted once, in either order. The second word of "row column" finds
    // has_direction set, matches no wrap keyword and ends in the failing branch.
    if (!has_direction && (id == kw::Row || id == kw::Column || id == kw::RowReverse || id == kw::ColumnReverse)) {
      flow.direction = id;
      has_direction = true;
    } else if (!has_wrap && (id == kw::Nowrap || id == kw::Wrap || id == kw::WrapReverse)) {
      flow.wrap = id;
      has_wrap = true;
    } else {
      return false;
    }
    c.consume();
  }
  // Reached with both flags unset when there was no token at all; an empty value is not a valid
  // flex-flow.
  if (!has_direction && !has_wrap) return false;
  out = flow;
  return true;
}

void serialize_flex_flow(std::string& out, PropertyValue const& v) {
  auto const* f = std::get_if<FlexFlow>(&v);
  if (!f) return;
  if (f->type != 0) {
    append_keyword(out, f->type);
    return;
  }
  append_keyword(out, f->direction);
  out += ' ';
  append_keyword(out, f->wrap);
}

bool parse_overflow(TokenCursor& c, PropertyValue& out) {
  ValueId id = ident_id(c.peek());
  // The keyword lookup knows the words of every property, so the ones valid for overflow have to
  // be listed here.
  if (!(kw::is_global(id) || id == kw::Auto || id == kw::Hidden || id == kw::Visible || id == kw::Clip ||
        id == kw::Scroll))
    return false;
  c.consume();
  out = KeywordValue{id};
  return true;
}

}  // namespace quorvex::css

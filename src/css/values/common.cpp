// Readers and writers shared by all property parsers.
#include <charconv>
#include <cmath>

#include "base/guard.hpp"
#include "values/value_parsing.hpp"

namespace quorvex::css {

// Returns 0 for a token that is no identifier as well as for an unknown word, so callers can
// compare the result with keyword ids without testing the token kind first.
ValueId ident_id(ValueToken const& t) { return t.kind == ValueToken::Ident ? keyword_by_name(t.text) : 0; }

bool is_global_ident(ValueToken const& t) { return kw::is_global(ident_id(t)); }

// Compares what was written, not what it computes to: "0" and "0px" differ in type and are not
// equivalent, and no units are converted. For keywords the type is the whole value, so equal types
// are enough. The is_float flag is ignored.
bool equivalent(LengthPercentage const& a, LengthPercentage const& b) {
  if (a.type != b.type) return false;
  switch (a.type) {
    case kw::Length:
    case kw::Number: return a.number == b.number && a.unit == b.unit;
    case kw::Percentage: return a.number == b.number;
    default: return true;
  }
}

bool read_length(TokenCursor& c, LengthPercentage& out) {
  ValueToken const& t = c.peek();
  if (t.kind != ValueToken::Dimension) return false;
  Unit u = length_unit_by_name(t.unit);
  if (u == Unit::None) return false;
  out = {kw::Length, t.number, t.is_float, u};
  c.consume();
  return true;
}

// Stores a literal 0, which drops the sign of "-0". The type is Number and not Length, so the zero
// is written back without a unit.
bool read_zero(TokenCursor& c, LengthPercentage& out) {
  ValueToken const& t = c.peek();
  if (t.kind != ValueToken::Number || t.number != 0) return false;
  out = {kw::Number, 0, t.is_float, Unit::None};
  c.consume();
  return true;
}

bool read_percentage(TokenCursor& c, LengthPercentage& out) {
  ValueToken const& t = c.peek();
  if (t.kind != ValueToken::Percentage) return false;
  out = {kw::Percentage, t.number, t.is_float, Unit::None};
  c.consume();
  return true;
}

// The three readers want different token kinds and leave the cursor alone on failure, so they can
// be chained. A number other than zero, such as "5", fails all three.
bool read_length_percentage(TokenCursor& c, LengthPercentage& out) {
  return read_length(c, out) || read_zero(c, out) || read_percentage(c, out);
}

bool read_number(TokenCursor& c, LengthPercentage& out) {
  ValueToken const& t = c.peek();
  if (t.kind != ValueToken::Number) return false;
  out = {kw::Number, t.number, t.is_float, Unit::None};
  c.consume();
  return true;
}

// Unlike the overload above, the result has no type tag, for records whose field can hold nothing
// but a number. The sign is not checked; read_flex_factor does that itself.
bool read_number(TokenCursor& c, NumberValue& out) {
  ValueToken const& t = c.peek();
  if (t.kind != ValueToken::Number) return false;
  out = {t.number, t.is_float};
  c.consume();
  return true;
}

bool read_angle(TokenCursor& c, AngleValue& out) {
  ValueToken const& t = c.peek();
  if (t.kind != ValueToken::Dimension) return false;
  Unit u = angle_unit_by_name(t.unit);
  if (u == Unit::None) return false;
  out = {t.number, t.is_float, u};
  c.consume();
  return true;
}

std::string format_number(double v) {
  return detail::or_on_failure<std::string>(std::string(), [&]() -> std::string {
    if (v == 0) return "0";  // also folds -0
    char buf[32];
    // to_chars gives the shortest text that reads back as the same double, at most 24 characters,
    // so buf is large enough. It adds no terminating zero, hence the end pointer in the next line.
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
  });
}

void append_number(std::string& out, double v) { out += format_number(v); }

void append_keyword(std::string& out, ValueId id) {
  std::string_view name = keyword_name(id);
  // Ids such as the length marker have table names that begin with "_" and are no CSS words, so
  // nothing is written for them. The empty test has to come first, because name[0] needs a
  // character.
  if (!name.empty() && name[0] != '_') out += name;
}

void append_length_percentage(std::string& out, LengthPercentage const& v) {
  switch (v.type) {
    case kw::Length:
      append_number(out, v.number);
      out += unit_name(v.unit);
      break;
    case kw::Percentage:
      append_number(out, v.number);
      out += '%';
      break;
    case kw::Number: append_number(out, v.number); break;
    default: append_keyword(out, v.type); break;
  }
}

void append_four(std::string& out, LengthPercentage const& top, LengthPercentage const& right,
                 LengthPercentage const& bottom, LengthPercentage const& left) {
  // Trailing sides that CSS can infer are dropped, trying the shortest form first: 1px 2px 1px 2px
  // becomes "1px 2px", and 1px 2px 3px 2px becomes "1px 2px 3px".
  size_t n = 4;
  if (equivalent(right, top) && equivalent(bottom, top) && equivalent(left, top))
    n = 1;
  else if (equivalent(bottom, top) && equivalent(left, right))
    n = 2;
  else if (equivalent(left, right))
    n = 3;
  // In this order the first n entries are exactly the sides to write.
  LengthPercentage const* v[4] = {&top, &right, &bottom, &left};
  for (size_t i = 0; i < n; ++i) {
    if (i) out += ' ';
    append_length_percentage(out, *v[i]);
  }
}

// Generic record writers --------------------------------------------------------------------------

void serialize_keyword(std::string& out, PropertyValue const& v) {
  if (auto const* k = std::get_if<KeywordValue>(&v)) append_keyword(out, k->id);
}

void serialize_length_percentage(std::string& out, PropertyValue const& v) {
  if (auto const* lp = std::get_if<LengthPercentage>(&v)) append_length_percentage(out, *lp);
}

void serialize_color_value(std::string& out, PropertyValue const& v) {
  if (auto const* col = std::get_if<ColorValue>(&v)) append_color(out, *col);
}

}  // namespace quorvex::css

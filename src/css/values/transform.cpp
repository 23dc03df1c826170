// transform (a list of up to eight 2D functions) and transform-origin.
#include "values/value_parsing.hpp"

namespace quorvex::css {
namespace {

// Parses transform and transform-origin from a token cursor and writes them back as text. For
// transform, each function token is looked up by name in a table, which gives the kind that
// selects how its arguments are read. The parsers build a local value and assign out only on
// success, so a rejected value leaves out untouched, though the cursor may already have moved.
struct FunctionName {
  std::string_view name;
  uint32_t kind;
};

// Names are stored in lower case and compared without regard to ASCII case, so translateX finds
// "translatex".
constexpr FunctionName kFunctions[] = {
    {"matrix", TransformFunction::Matrix},         {"translate", TransformFunction::Translate},
    {"translatex", TransformFunction::TranslateX}, {"translatey", TransformFunction::TranslateY},
    {"scale", TransformFunction::Scale},           {"scalex", TransformFunction::ScaleX},
    {"scaley", TransformFunction::ScaleY},         {"rotate", TransformFunction::Rotate},
    {"rotatex", TransformFunction::RotateX},       {"rotatey", TransformFunction::RotateY},
    {"rotatez", TransformFunction::RotateZ},
};

// Consumes nothing when it fails, so a caller can use it to ask whether the argument list is over
// and otherwise read one more argument.
bool close(TokenCursor& c) {
  if (c.peek().kind != ValueToken::CloseParen) return false;
  c.consume();
  return true;
}

// Takes at most one comma and does not report whether there was one.
void skip_comma(TokenCursor& c) {
  if (c.peek().kind == ValueToken::Comma) c.consume();
}

// Reads the arguments and the closing parenthesis of one function of the given kind.
bool read_arguments(TokenCursor& c, TransformFunction& f) {
  switch (f.kind) {
    case TransformFunction::Translate:
      if (!read_length_percentage(c, f.x)) return false;
      // With one argument, as in translate(10px), f.y keeps the value that TransformFunction{}
      // gave it.
      if (close(c)) return true;
      skip_comma(c);
      return read_length_percentage(c, f.y) && close(c);
    case TransformFunction::TranslateX: return read_length_percentage(c, f.x) && close(c);
    case TransformFunction::TranslateY: return read_length_percentage(c, f.y) && close(c);
    case TransformFunction::Scale:
      f.numbers[0] = f.numbers[1] = NumberValue{1};
      if (!read_number(c, f.numbers[0])) return false;
      // The copy has to come before the test for the closing parenthesis: scale(2) returns there
      // with {2, 2}, while scale(2, 3) goes on to overwrite the second number.
      f.numbers[1] = f.numbers[0];
      if (close(c)) return true;
      skip_comma(c);
      return read_number(c, f.numbers[1]) && close(c);
    case TransformFunction::ScaleX:
    case TransformFunction::ScaleY:
      // The axis that is not named keeps factor 1, so scaley(2) gives {1, 2}.
      f.numbers[0] = f.numbers[1] = NumberValue{1};
      return read_number(c, f.numbers[f.kind == TransformFunction::ScaleX ? 0 : 1]) && close(c);
    case TransformFunction::Rotate:
    case TransformFunction::RotateX:
    case TransformFunction::RotateY:
    case TransformFunction::RotateZ: return read_angle(c, f.angle) && close(c);
    case TransformFunction::Matrix:
      // The length of f.numbers sets how many arguments are required; too few fail in read_number,
      // too many in close.
      for (NumberValue& n : f.numbers) {
        if (!read_number(c, n)) return false;
        skip_comma(c);
      }
      return close(c);
    default: return false;
  }
}

// Compares only the text, so the caller must have checked that the token is a Function. An unknown
// name fails without consuming anything.
bool read_function(TokenCursor& c, TransformFunction& f) {
  ValueToken const& t = c.peek();
  for (FunctionName const& fn : kFunctions) {
    if (!ascii_iequals(t.text, fn.name)) continue;
    // Resets f before the kind is set, because read_arguments switches on f.kind and leaves fields
    // without an argument alone.
    f = TransformFunction{};
    f.kind = fn.kind;
    c.consume();
    return read_arguments(c, f);
  }
  return false;
}

}  // namespace

bool parse_transform(TokenCursor& c, PropertyValue& out) {
  Transform tr;
  ValueToken const& first = c.peek();
  if (first.kind == ValueToken::Ident) {
    ValueId id = ident_id(first);
    // The global keywords and none all store the same default Transform, so which one was written
    // is not kept.
    if (!(kw::is_global(id) || id == kw::None)) return false;
    c.consume();
    out = std::move(tr);
    return true;
  }
  if (first.kind != ValueToken::Function) return false;
  tr.type = 1;
  // Stops at the first token that is not a function and leaves it in the cursor.
  while (c.peek().kind == ValueToken::Function) {
    // Checked before reading, so one function too many rejects the whole value instead of being
    // cut off.
    if (tr.functions.size() == kMaxTransformFunctions) return false;
    TransformFunction f;
    if (!read_function(c, f)) return false;
    tr.functions.push_back(f);
  }
  out = std::move(tr);
  return true;
}

void serialize_transform(std::string& out, PropertyValue const& v) {
  auto const* tr = std::get_if<Transform>(&v);
  out += (tr && tr->type != 0) ? "transform-list" : "none";
}

bool parse_transform_origin(TokenCursor& c, PropertyValue& out) {
  TransformOrigin o;
  if (is_global_ident(c.peek())) {
    c.consume();
    out = o;
    return true;
  }
  // These record which axis the first value has claimed, so that "top left" and "left top" give
  // the same result and "left right" is refused.
  bool x_set = false, y_set = false;
  ValueId id = ident_id(c.peek());
  switch (id) {
    case kw::Left: o.x = LengthPercentage::percent(0), x_set = true; break;
    case kw::Right: o.x = LengthPercentage::percent(100), x_set = true; break;
    case kw::Top: o.y = LengthPercentage::percent(0), y_set = true; break;
    case kw::Bottom: o.y = LengthPercentage::percent(100), y_set = true; break;
    case kw::Center: x_set = y_set = true; break;
    default:
      if (!read_length_percentage(c, o.x)) return false;
      x_set = true;
      // read_length_percentage has already consumed its token; zero keeps the consume below from
      // skipping another one.
      id = 0;
  }
  if (id != 0) c.consume();
  // With a single value the other axis keeps the default from TransformOrigin.
  if (c.at_end()) {
    out = o;
    return true;
  }
  id = ident_id(c.peek());
  switch (id) {
    case kw::Top:
    case kw::Bottom:
      if (y_set) return false;
      o.y = LengthPercentage::percent(id == kw::Top ? 0 : 100);
      break;
    case kw::Left:
    case kw::Right:
      if (x_set) return false;
      o.x = LengthPercentage::percent(id == kw::Left ? 0 : 100);
      break;
    case kw::Center:
      // A second center goes to the axis still open: "top center" sets x to 50%, "left center"
      // sets y.
      if (!x_set)
        o.x = LengthPercentage::percent(50);
      else if (!y_set)
        o.y = LengthPercentage::percent(50);
      else
        return false;
      break;
    default:
      // A bare length in second place can only be y, so "top 10px" is refused because y is already
      // taken.
      if (y_set || !read_length_percentage(c, o.y)) return false;
      id = 0;
  }
  if (id != 0) c.consume();
  out = o;
  return true;
}

void serialize_transform_origin(std::string& out, PropertyValue const& v) {
  auto const* o = std::get_if<TransformOrigin>(&v);
  if (!o) return;
  append_length_percentage(out, o->x);
  out += ' ';
  append_length_percentage(out, o->y);
}

}  // namespace quorvex::css

// Shared machinery of the property value parsers: the token cursor, the small readers every
// parser uses (lengths, percentages, keywords, colours) and the text writers of the serializers.
#pragma once
#ifndef QUORVEX_CSS_INTERNAL
#error "internal header of the CSS library: include css/css.hpp instead"
#endif

#include <span>
#include <string>
#include <string_view>

#include "base/text.hpp"
#include "css/syntax.hpp"
#include "css/values.hpp"

namespace quorvex::css {

using detail::ascii_iequals;

// A value token as the property parsers see it: whitespace and comments are gone, a function
// is its name token, then its arguments, then a CloseParen token; a simple block is one Other.
struct ValueToken {
  enum Kind : uint8_t {
    End,
    Ident,
    Function,
    String,
    Url,
    Hash,
    Delim,
    Number,
    Percentage,
    Dimension,
    Comma,
    CloseParen,
    Other,
  };
  Kind kind = End;
  bool is_float = false;  // number written with a fraction or exponent
  bool hash_is_id = false;
  char32_t delim = 0;
  double number = 0;
  std::string_view text;  // ident / function name / string / url / hash value (no '#')
  std::string_view unit;  // dimension unit
};

// Parses a value from tokens (no End token needed); see the text overload in css/values.hpp.
bool parse_property_value(PropertyId id, std::span<ValueToken const> tokens, PropertyValue& out);

// Walks a token list; past the end it yields End tokens. Whitespace never appears in the list.
class TokenCursor {
 public:
  explicit TokenCursor(std::span<ValueToken const> tokens) : tokens_(tokens) {}
  ValueToken const& peek() const { return pos_ < tokens_.size() ? tokens_[pos_] : end_; }
  ValueToken const& peek_at(size_t ahead) const { return pos_ + ahead < tokens_.size() ? tokens_[pos_ + ahead] : end_; }
  void consume() {
    if (pos_ < tokens_.size()) ++pos_;
  }
  bool at_end() const { return pos_ >= tokens_.size(); }
  size_t position() const { return pos_; }
  void rewind(size_t pos) { pos_ = pos; }

 private:
  std::span<ValueToken const> tokens_;
  size_t pos_ = 0;
  ValueToken end_{};
};

// One token as the value parsers see it (whitespace and closing tokens are the caller's).
ValueToken value_token(Token const& t);

// The value tokens of the sibling run [first, last) of a component-value list, into `out`
// (cleared first): whitespace dropped, functions opened by their name token and closed by a
// CloseParen token, simple blocks as one Other token. The views point into the tokens' text.
// Iterative: nesting depth costs no stack.
void value_tokens(ComponentValues const& values, uint32_t first, uint32_t last, std::vector<ValueToken>& out);

// --- token tests -------------------------------------------------------------------------------
inline bool is_ident(ValueToken const& t, std::string_view literal) {
  return t.kind == ValueToken::Ident && ascii_iequals(t.text, literal);
}
inline bool is_function(ValueToken const& t, std::string_view literal) {
  return t.kind == ValueToken::Function && ascii_iequals(t.text, literal);
}
inline bool is_delim(ValueToken const& t, char32_t c) { return t.kind == ValueToken::Delim && t.delim == c; }
// Value id of an identifier token, 0 for anything else.
ValueId ident_id(ValueToken const& t);
bool is_global_ident(ValueToken const& t);

// --- readers: each consumes the token only on success -----------------------------------------
// A dimension whose unit is a length unit.
bool read_length(TokenCursor& c, LengthPercentage& out);
// A number token exactly 0, stored as kw::Number 0.
bool read_zero(TokenCursor& c, LengthPercentage& out);
bool read_percentage(TokenCursor& c, LengthPercentage& out);
// A length, zero or percentage.
bool read_length_percentage(TokenCursor& c, LengthPercentage& out);
// Any number token, stored as kw::Number.
bool read_number(TokenCursor& c, LengthPercentage& out);
bool read_number(TokenCursor& c, NumberValue& out);
// A dimension whose unit is an angle unit.
bool read_angle(TokenCursor& c, AngleValue& out);

// The colour reader: a colour is read and consumed; NotColor consumes nothing; Error means a
// colour function with malformed arguments (the caller rejects the whole value).
enum class ColorRead { NotColor, Color, Error };
ColorRead read_color(TokenCursor& c, ColorValue& out);

// --- box shorthands: one to four values for top, right, bottom, left ------------------------------
// Reads up to four values with `read_one` until the end of the tokens; false when none or more.
template <class T, class ReadOne>
bool read_one_to_four(TokenCursor& c, T (&values)[4], size_t& n, ReadOne read_one) {
  n = 0;
  while (!c.at_end()) {
    if (n == 4 || !read_one(c, values[n])) return false;
    ++n;
  }
  return n > 0;
}
// One to four values expanded to top, right, bottom, left as CSS box shorthands do.
template <class T>
void expand_four(T const* v, size_t n, T& top, T& right, T& bottom, T& left) {
  top = v[0];
  right = n > 1 ? v[1] : v[0];
  bottom = n > 2 ? v[2] : v[0];
  left = n > 3 ? v[3] : right;
}
// The four-value form with as few values as reproduce the four.
void append_four(std::string& out, LengthPercentage const& top, LengthPercentage const& right,
                 LengthPercentage const& bottom, LengthPercentage const& left);

// --- writers -------------------------------------------------------------------------------------
void append_number(std::string& out, double v);
// "10px", "50%", "0", or the keyword name.
void append_length_percentage(std::string& out, LengthPercentage const& v);
void append_keyword(std::string& out, ValueId id);
void append_color(std::string& out, ColorValue const& color);

// --- property groups: parsers (return false for an invalid value) and serializers ------------
// Each group file exposes its parsers through these tables of function pointers.
using ParseFn = bool (*)(TokenCursor&, PropertyValue&);
using SerializeFn = void (*)(std::string&, PropertyValue const&);

bool parse_background(TokenCursor& c, PropertyValue& out);
bool parse_background_size(TokenCursor& c, PropertyValue& out);
void serialize_background(std::string& out, PropertyValue const& v);
void serialize_background_size(std::string& out, PropertyValue const& v);

bool parse_transform(TokenCursor& c, PropertyValue& out);
bool parse_transform_origin(TokenCursor& c, PropertyValue& out);
void serialize_transform(std::string& out, PropertyValue const& v);
void serialize_transform_origin(std::string& out, PropertyValue const& v);

bool parse_animation(TokenCursor& c, PropertyValue& out);
bool parse_animation_name(TokenCursor& c, PropertyValue& out);
bool parse_animation_duration(TokenCursor& c, PropertyValue& out);
bool parse_animation_delay(TokenCursor& c, PropertyValue& out);
bool parse_animation_timing_function(TokenCursor& c, PropertyValue& out);
bool parse_animation_iteration_count(TokenCursor& c, PropertyValue& out);
bool parse_animation_direction(TokenCursor& c, PropertyValue& out);
bool parse_animation_fill_mode(TokenCursor& c, PropertyValue& out);
bool parse_animation_play_state(TokenCursor& c, PropertyValue& out);
void serialize_animation(std::string& out, PropertyValue const& v);

bool parse_box_shadow(TokenCursor& c, PropertyValue& out);
void serialize_box_shadow(std::string& out, PropertyValue const& v);

bool parse_border_color(TokenCursor& c, PropertyValue& out);
bool parse_border_style(TokenCursor& c, PropertyValue& out);
bool parse_border_width(TokenCursor& c, PropertyValue& out);
bool parse_side_width(TokenCursor& c, PropertyValue& out);
bool parse_border_side(TokenCursor& c, PropertyValue& out);
bool parse_corner_radius(TokenCursor& c, PropertyValue& out);
bool parse_border_radius(TokenCursor& c, PropertyValue& out);
bool parse_border_collapse(TokenCursor& c, PropertyValue& out);
void serialize_border_color(std::string& out, PropertyValue const& v);
void serialize_border_style(std::string& out, PropertyValue const& v);
void serialize_border_width(std::string& out, PropertyValue const& v);
void serialize_border_side(std::string& out, PropertyValue const& v);
void serialize_corner_radius(std::string& out, PropertyValue const& v);
void serialize_border_radius(std::string& out, PropertyValue const& v);
void serialize_border_collapse(std::string& out, PropertyValue const& v);

bool parse_gap(TokenCursor& c, PropertyValue& out);
bool parse_gap_longhand(TokenCursor& c, PropertyValue& out);
bool parse_inset(TokenCursor& c, PropertyValue& out);
bool parse_margin(TokenCursor& c, PropertyValue& out);
bool parse_padding(TokenCursor& c, PropertyValue& out);
bool parse_flex(TokenCursor& c, PropertyValue& out);
bool parse_flex_flow(TokenCursor& c, PropertyValue& out);
bool parse_overflow(TokenCursor& c, PropertyValue& out);
void serialize_gap(std::string& out, PropertyValue const& v);
void serialize_four_sides(std::string& out, PropertyValue const& v);
void serialize_flex(std::string& out, PropertyValue const& v);
void serialize_flex_flow(std::string& out, PropertyValue const& v);

bool parse_font(TokenCursor& c, PropertyValue& out);
bool parse_font_family(TokenCursor& c, PropertyValue& out);
bool parse_list_style_type(TokenCursor& c, PropertyValue& out);
bool parse_content(TokenCursor& c, PropertyValue& out);
bool parse_vertical_align(TokenCursor& c, PropertyValue& out);
bool parse_text_decoration_line(TokenCursor& c, PropertyValue& out);
bool parse_text_decoration(TokenCursor& c, PropertyValue& out);
void serialize_font(std::string& out, PropertyValue const& v);
void serialize_font_family(std::string& out, PropertyValue const& v);
void serialize_list_style_type(std::string& out, PropertyValue const& v);
void serialize_content(std::string& out, PropertyValue const& v);
void serialize_vertical_align(std::string& out, PropertyValue const& v);
void serialize_text_decoration_line(std::string& out, PropertyValue const& v);
void serialize_text_decoration(std::string& out, PropertyValue const& v);

// Generic writers used by the table for plain records.
void serialize_keyword(std::string& out, PropertyValue const& v);
void serialize_length_percentage(std::string& out, PropertyValue const& v);
void serialize_color_value(std::string& out, PropertyValue const& v);

}  // namespace quorvex::css

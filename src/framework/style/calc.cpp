// Sections: 1 finding calls and viewport tokens, 2 the expression reader, 3 the text rewriter.
#include "framework/style/calc.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "framework/style/css_chars.hpp"
#include "framework/style/css_number.hpp"

namespace quorvex::detail {
namespace {

// ---------------------------------------------------------------------------------------------
// 1. Finding calls and viewport tokens.

bool is_calc_call_at(std::string_view text, size_t i) {
  // The length test comes first because it also covers the read of text[i + 4].
  return i + 5 <= text.size() && iequals_ascii(text.substr(i, 4), "calc") && text[i + 4] == '(' &&
         (i == 0 || !is_word_byte(text[i - 1]));
}

// Unlike is_word_byte, the test of the byte before lets a digit through, as "10vw" needs.
css::Unit viewport_unit_token_at(std::string_view text, size_t i) {
  if (i > 0) {
    char before = text[i - 1];
    if (is_ascii_alpha(before) || before == '-' || before == '_') return css::Unit::None;
  }
  for (size_t length : {size_t(2), size_t(4)}) {
    // The name must end at a word boundary: in "vmin" the two-byte try sees "vm" followed by "i"
    // and moves on to four bytes.
    if (i + length > text.size() || (i + length < text.size() && is_word_byte(text[i + length]))) continue;
    css::Unit unit = css::length_unit_by_name(text.substr(i, length));
    // Relies on the enumerators from Vb to Vw being the viewport units, as is_calc_unit does.
    if (unit >= css::Unit::Vb && unit <= css::Unit::Vw) return unit;
  }
  return css::Unit::None;
}

void mark_viewport_tokens(std::string_view text, ViewportFlags* flags) {
  if (!flags) return;
  for (size_t i = 0; i < text.size(); ++i)
    if (ascii_lower(text[i]) == 'v') mark_viewport_unit(viewport_unit_token_at(text, i), flags);
}

// ---------------------------------------------------------------------------------------------
// 2. The expression reader. sum := product (("+" | "-") product)*; product := factor (("*" |
// "/") factor)*; factor := ["+" | "-"] ("(" sum ")" | "calc(" sum ")") | number [unit | "%"] |
// constant, the constants being the numbers infinity, -infinity and NaN (any case).
// Each rule skips the C library's white space first; values are computed while reading.

enum class CalcKind : uint8_t { Number = 0, Length = 1, Percentage = 2 };

// Lengths are held in px from the moment they are read, so arithmetic never meets two different
// units.
struct CalcValue {
  double value = 0;
  CalcKind kind = CalcKind::Number;
};

bool is_calc_unit(css::Unit unit) {
  return unit == css::Unit::Px || unit == css::Unit::Em || unit == css::Unit::Rem ||
         (unit >= css::Unit::Vb && unit <= css::Unit::Vw);
}

// A recursive descent reader in which each rule leaves pos_ just past what it read. A failed rule
// does not restore pos_ or depth_, so a reader is of no use after a failure; evaluate_calc_text
// makes a new one for each call.
class CalcReader {
 public:
  // `pos` is the byte after "calc(". The matching ")" is left for the caller to check.
  CalcReader(std::string_view text, size_t pos, ViewportFlags* flags, double em_base, double viewport_width,
             double viewport_height)
      : text_(text), pos_(pos), flags_(flags), em_base_(em_base), vw_(viewport_width), vh_(viewport_height) {}

  // Folds from left to right, so "10px - 4px - 1px" is 5px.
  bool sum(CalcValue& out) {
    if (!product(out)) return false;
    for (;;) {
      skip_space();
      if (pos_ >= text_.size() || (text_[pos_] != '+' && text_[pos_] != '-')) return true;
      bool minus = text_[pos_++] == '-';
      CalcValue right;
      // Both sides must be of one kind: "100% - 10px" fails, since a percentage has no px value
      // here.
      if (!product(right) || right.kind != out.kind) return false;
      out.value = minus ? out.value - right.value : out.value + right.value;
    }
  }

  void skip_space() {
    while (pos_ < text_.size() && is_c_space(text_[pos_])) ++pos_;
  }
  size_t position() const { return pos_; }

 private:
  // Finishes all "*" and "/" before sum sees the value, so "2px + 3 * 4px" is 14px.
  bool product(CalcValue& out) {
    if (!factor(out)) return false;
    for (;;) {
      skip_space();
      if (pos_ >= text_.size() || (text_[pos_] != '*' && text_[pos_] != '/')) return true;
      bool divide = text_[pos_++] == '/';
      CalcValue right;
      if (!factor(right)) return false;
      if (!(divide ? divide_by(out, right) : multiply_by(out, right))) return false;
    }
  }

  static bool multiply_by(CalcValue& left, CalcValue right) {
    // At least one side must be a plain number, and the result takes the other side's kind; px
    // times px has no meaning as a length.
    if (left.kind != CalcKind::Number && right.kind != CalcKind::Number) return false;
    if (left.kind == CalcKind::Number) left.kind = right.kind;
    left.value *= right.value;
    return true;
  }

  static bool divide_by(CalcValue& left, CalcValue right) {
    if (right.value == 0) return false;
    // Equal kinds cancel to a plain number: 100px / 20px is 5. Otherwise only a number may divide,
    // and the left kind stays.
    if (right.kind == left.kind)
      left.kind = CalcKind::Number;
    else if (right.kind != CalcKind::Number)
      return false;
    left.value /= right.value;
    return true;
  }

  // Length of "(" or "calc(" at `i`, or 0.
  size_t group_opening_at(size_t i) const {
    if (i < text_.size() && text_[i] == '(') return 1;
    return i + 5 <= text_.size() && iequals_ascii(text_.substr(i, 5), "calc(") ? 5 : 0;
  }

  bool factor(CalcValue& out) {
    skip_space();
    if (pos_ >= text_.size()) return false;
    char c = text_[pos_];
    if (c == '+' || c == '-') {
      size_t after = pos_ + 1;
      while (after < text_.size() && is_c_space(text_[after])) ++after;
      // A sign belongs to this rule only when a group follows, possibly after white space.
      // Otherwise pos_ has not moved and number() reads the sign itself.
      if (size_t opening = group_opening_at(after)) {
        pos_ = after + opening;
        if (!group(out)) return false;
        if (c == '-') out.value = -out.value;
        return true;
      }
    } else if (size_t opening = group_opening_at(pos_)) {
      pos_ += opening;
      return group(out);
    }
    return number(out);
  }

  // The rest of a group whose opening was consumed: a sum and its ")".
  bool group(CalcValue& out) {
    // Every recursion passes through here, so this one counter bounds the stack. As depth_ starts
    // at 1, the outer calc() counts towards the limit.
    if (++depth_ > kMaxCalcNesting) return false;
    if (!sum(out)) return false;
    skip_space();
    if (pos_ >= text_.size() || text_[pos_] != ')') return false;
    ++pos_;
    --depth_;
    return true;
  }

  // "infinity", "-infinity" or "nan" (any case) at the reader's place, as a whole word.
  bool constant(CalcValue& out) {
    // The sign is looked at but not consumed, so that number() can read the same text again when
    // no constant matches.
    size_t end = pos_ + (pos_ < text_.size() && text_[pos_] == '-' ? 1 : 0);
    size_t const word = end;
    while (end < text_.size() && is_word_byte(text_[end])) ++end;
    // The word includes "-" and digits, so "infinity-1" is one unknown word and not a subtraction.
    std::string_view const name = text_.substr(word, end - word);
    bool const minus = word > pos_;
    double value;
    if (iequals_ascii(name, "infinity"))
      value = minus ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    else if (!minus && iequals_ascii(name, "nan"))
      value = std::numeric_limits<double>::quiet_NaN();
    else
      return false;
    pos_ = end;
    out = {value, CalcKind::Number};
    return true;
  }

  bool number(CalcValue& out) {
    // Tried first because a constant has no digits and takes no unit.
    if (constant(out)) return true;
    NumberRead read = read_number(text_.substr(pos_));
    if (read.length == 0 || read.out_of_range) return false;
    pos_ += read.length;
    size_t unit_begin = pos_;
    while (pos_ < text_.size() && is_ascii_alpha(text_[pos_])) ++pos_;
    std::string_view unit_name = text_.substr(unit_begin, pos_ - unit_begin);
    // A "%" counts only straight after the digits; after unit letters, as in "5px%", the value is
    // refused below.
    bool percent = pos_ < text_.size() && text_[pos_] == '%';
    if (unit_name.empty()) {
      pos_ += percent ? 1 : 0;
      out = {read.value, percent ? CalcKind::Percentage : CalcKind::Number};
      return true;
    }
    css::Unit unit = css::length_unit_by_name(unit_name);
    // Marked before the checks, so a viewport unit in an expression that then fails is still
    // recorded.
    mark_viewport_unit(unit, flags_);
    // css_length_to_px also accepts Unit::None as px, so units outside the calc set have to be
    // refused here.
    if (percent || !is_calc_unit(unit)) return false;
    out.kind = CalcKind::Length;
    // The flags are already marked, hence the null. A viewport unit whose extent is 0 fails here
    // and with it the whole expression.
    return css_length_to_px(unit, out.value, nullptr, read.value, em_base_, vw_, vh_);
  }

  std::string_view text_;
  size_t pos_;
  ViewportFlags* flags_;
  double em_base_, vw_, vh_;
  int depth_ = 1;  // the call being evaluated is the first group
};

// ---------------------------------------------------------------------------------------------
// 3. The text rewriter.

// Where an <integer> is taken: the nearest one (halves upwards), clamped to the 32-bit range that
// the plain integers of such properties are clamped to; NaN gives 0.
void append_calc_integer(std::string& out, double value) {
  double const lowest = double(std::numeric_limits<int32_t>::min());
  double const highest = double(std::numeric_limits<int32_t>::max());
  // NaN is handled first because clamp would let it through to the integer cast, which is
  // undefined for it. Adding 0.5 and flooring turns 2.5 into 3 and -2.5 into -2.
  double const whole = std::isnan(value) ? 0.0 : std::clamp(std::floor(value + 0.5), lowest, highest);
  out += std::to_string(int64_t(whole));
}

// Any length was converted while reading, so "px" is right whatever unit was written.
void append_calc_result(std::string& out, CalcValue const& value) {
  append_number_g(out, value.value);
  if (value.kind == CalcKind::Length) out += "px";
  if (value.kind == CalcKind::Percentage) out += '%';
}

}  // namespace

int64_t find_calc_call(std::string_view text, size_t start) {
  for (size_t i = start; i + 5 <= text.size(); ++i)
    if (is_calc_call_at(text, i)) return int64_t(i);
  return -1;
}

// Copies the text between calls and replaces each call that evaluates: "1px calc(2 * 3px)" becomes
// "1px 6px". `text` must not view `out`, which is cleared before the text is copied.
void evaluate_calc_text(std::string& out, std::string_view text, ViewportFlags* flags, double em_base,
                        double viewport_width, double viewport_height, bool integers) {
  mark_viewport_tokens(text, flags);
  out.clear();
  size_t pos = 0;
  for (int64_t found = find_calc_call(text, 0); found >= 0; found = find_calc_call(text, pos)) {
    auto call = size_t(found);
    out.append(text.substr(pos, call - pos));
    CalcReader reader(text, call + 5, flags, em_base, viewport_width, viewport_height);
    CalcValue value;
    // sum() stops at the first byte that is no operator and still succeeds, so "calc(1 2)" is only
    // caught by the test for ")" below.
    bool valid = reader.sum(value);
    reader.skip_space();
    size_t close = reader.position();
    // Only a plain number takes the integer path, which accepts infinities and NaN; lengths and
    // percentages must be finite.
    bool const integer = integers && value.kind == CalcKind::Number;
    if (valid && (integer || std::isfinite(value.value)) && close < text.size() && text[close] == ')') {
      if (integer)
        append_calc_integer(out, value.value);
      else
        append_calc_result(out, value);
      pos = close + 1;
    } else {
      // The rest of a failed expression is ordinary text; a calc() inside it is tried alone.
      out.append(text.substr(call, 5));
      // Resuming inside the failed call lets an inner one succeed: "calc(1px + calc(2 * 3))" mixes
      // kinds and becomes "calc(1px + 6)".
      pos = call + 5;
    }
  }
  out.append(text.substr(pos));
}

}  // namespace quorvex::detail

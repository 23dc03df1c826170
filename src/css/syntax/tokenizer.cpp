// CSS Syntax Level 3 tokenizer (section 4 of the standard), byte-oriented over normalised UTF-8.
//
// Token text is a view of the source wherever the source spells it out; only names, strings and
// URLs that contain escapes are decoded, once, into the tokenizer's storage.
#include <cfloat>
#include <charconv>

#include "base/arena.hpp"
#include "base/text.hpp"
#include "css/syntax.hpp"

namespace quorvex::css {

namespace {

// Character classes of the tokenizer, one table lookup each.
enum : uint8_t { kNameStart = 1, kName = 2, kDigit = 4, kHex = 8, kSpace = 16 };

// Filled at compile time. One byte may be in several classes: `a` is a name start, a name byte and
// a hex digit, while `7` is a name byte but cannot start a name.
struct CharClasses {
  uint8_t bits[256] = {};
  constexpr CharClasses() {
    for (int c = 0; c < 256; ++c) {
      bool const letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
      bool const digit = c >= '0' && c <= '9';
      // Every byte of a non-ASCII code point counts, so multi-byte sequences are copied whole.
      bool const start = letter || c == '_' || c >= 0x80;
      uint8_t b = 0;
      if (start) b |= kNameStart | kName;
      if (digit) b |= kDigit | kName | kHex;
      if (c == '-') b |= kName;
      if ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')) b |= kHex;
      if (detail::is_css_space(c)) b |= kSpace;
      bits[c] = b;
    }
  }
};
constexpr CharClasses kClasses;

// `c` is a byte value or -1 (end of input), which belongs to no class.
bool has(int c, uint8_t cls) { return c >= 0 && (kClasses.bits[c] & cls); }
bool is_hex(int c) { return has(c, kHex); }
bool is_digit(int c) { return has(c, kDigit); }
bool is_ws(int c) { return has(c, kSpace); }
bool is_name_start(int c) { return has(c, kNameStart); }
bool is_name(int c) { return has(c, kName); }
bool is_non_printable(int c) { return (c >= 0 && c <= 8) || c == 0x0b || (c >= 0x0e && c <= 0x1f) || c == 0x7f; }
using detail::hex_value;

// The value of a number as written. Short plain integers, the common case, skip from_chars.
double number_value(char const* first, char const* last, bool integer) {
  // The sign is removed first and applied at the end, because from_chars does not accept a leading
  // plus.
  bool const negative = *first == '-';
  if (*first == '+' || *first == '-') ++first;
  // Up to 15 digits fit an int64_t and are below 2^53, so the conversion to double is exact.
  if (integer && last - first <= 15) {
    int64_t v = 0;
    for (char const* p = first; p < last; ++p) v = v * 10 + (*p - '0');
    // Negating the double and not the integer keeps the sign of `-0`.
    return negative ? -double(v) : double(v);
  }
  double v = 0;
  auto [ptr, ec] = std::from_chars(first, last, v);
  (void)ptr;
  // from_chars leaves `v` unchanged when the result is out of range, so the outcome is worked out
  // from the text.
  if (ec == std::errc::result_out_of_range) {
    // Overflow keeps a finite value; underflow reads as zero.
    bool huge = false;
    char const* p = first;
    for (; p < last && *p != 'e' && *p != 'E'; ++p)
      if (*p >= '1' && *p <= '9') huge = true;
    // The scan stops at the exponent letter, so p[1] is the exponent's sign if it has one: `1e999`
    // gives DBL_MAX, `1e-999` gives 0.
    bool const negative_exp = p + 1 < last && p[1] == '-';
    v = (huge && !negative_exp) ? DBL_MAX : 0.0;
  }
  return negative ? -v : v;
}

}  // namespace

Tokenizer::Tokenizer(std::string_view input, TokenizerOptions options) : options_(options) {
  try {
    storage_ = std::make_shared<detail::Arena>(input.size() + 4096);
    src_ = detail::normalize_css_input(*storage_, input);
  } catch (std::exception const&) {
    // Without memory for its copy of the text the tokenizer reads an empty text.
    storage_.reset();
    // With an empty source read_token() reaches only Eof, so the missing storage is not used.
    src_ = {};
  }
}

Tokenizer::~Tokenizer() = default;
Tokenizer::Tokenizer(Tokenizer&&) noexcept = default;
Tokenizer& Tokenizer::operator=(Tokenizer&&) noexcept = default;

// Decoded text is built in scratch_, which the next decoded token overwrites; the copy in storage_
// is what the token can keep pointing to.
std::string_view Tokenizer::keep(std::string_view decoded) { return storage_->copy(decoded); }

void Tokenizer::next(Token& t) {
  try {
    read_token(t);
  } catch (std::exception const&) {
    // Out of memory for a decoded name or string: the rest of the text is given up.
    pos_ = src_.size();
    t = Token{};
    t.begin = t.end = static_cast<uint32_t>(pos_);
  }
}

bool Tokenizer::starts_escape(size_t at) const {
  if (at >= src_.size() || src_[at] != '\\') return false;
  // A backslash at the very end of the text counts as an escape, which consume_escape() reads as
  // U+FFFD. One before a newline does not.
  return at + 1 >= src_.size() || src_[at + 1] != '\n';
}

// Decides by looking ahead without moving pos_. After a minus, a name start, a second minus or an
// escape is needed: `-a` and `--x` qualify, `-1` and a lone `-` do not.
bool Tokenizer::starts_ident(size_t at) const {
  if (at >= src_.size()) return false;
  int const c = static_cast<unsigned char>(src_[at]);
  if (c == '-') {
    if (at + 1 >= src_.size()) return false;
    int const d = static_cast<unsigned char>(src_[at + 1]);
    return is_name_start(d) || d == '-' || starts_escape(at + 1);
  }
  if (is_name_start(c)) return true;
  return c == '\\' && starts_escape(at);
}

// Looks at most three bytes ahead: `+.5` and `.5` start a number, `+.` and `.` do not.
bool Tokenizer::starts_number(size_t at) const {
  auto at_ = [&](size_t k) -> int { return at + k < src_.size() ? static_cast<unsigned char>(src_[at + k]) : -1; };
  int const c = at_(0);
  if (c == '+' || c == '-') {
    if (is_digit(at_(1))) return true;
    return at_(1) == '.' && is_digit(at_(2));
  }
  if (c == '.') return is_digit(at_(1));
  return is_digit(c);
}

// pos_ is just past the backslash.
char32_t Tokenizer::consume_escape() {
  int const c = peek();
  if (c < 0) return 0xfffd;
  if (is_hex(c)) {
    char32_t v = 0;
    // At most six digits belong to the escape, so `\0000411` is "A" followed by "1".
    for (int k = 0; k < 6 && is_hex(peek()); ++k) v = v * 16 + hex_value(src_[pos_++]);
    // One white space after the digits is part of the escape and ends it: `\41 b` reads as "Ab".
    if (is_ws(peek())) ++pos_;
    // Zero, surrogates and values past the last code point have no valid character, so they are
    // replaced.
    if (v == 0 || v > 0x10ffff || (v >= 0xd800 && v <= 0xdfff)) return 0xfffd;
    return v;
  }
  // Anything other than a hex digit stands for itself, and all its bytes are taken so that pos_
  // does not stop inside a sequence.
  size_t n = detail::utf8_sequence(src_, pos_);
  if (n == 0) n = 1;  // cannot happen on normalised input
  char32_t const cp = detail::decode_utf8(src_, pos_, n);
  pos_ += n;
  return cp;
}

std::string_view Tokenizer::consume_name() {
  size_t const start = pos_;
  while (pos_ < src_.size() && is_name(static_cast<unsigned char>(src_[pos_]))) ++pos_;
  // A name without an escape is returned as a view, with no copy.
  if (!starts_escape(pos_)) return src_.substr(start, pos_ - start);
  // From the first escape on, the name is rebuilt by alternating plain runs and decoded escapes:
  // `a\62 c` becomes "abc".
  scratch_.assign(src_.substr(start, pos_ - start));
  for (;;) {
    if (is_name(peek())) {
      size_t const run = pos_;
      while (pos_ < src_.size() && is_name(static_cast<unsigned char>(src_[pos_]))) ++pos_;
      scratch_.append(src_.substr(run, pos_ - run));
    } else if (starts_escape(pos_)) {
      ++pos_;
      append_utf8(scratch_, consume_escape());
    } else {
      return keep(scratch_);
    }
  }
}

void Tokenizer::consume_comments() {
  // Loops because comments may follow each other directly. One that is never closed takes the rest
  // of the text.
  while (peek() == '/' && peek(1) == '*') {
    size_t const close = src_.find("*/", pos_ + 2);
    pos_ = close == std::string_view::npos ? src_.size() : close + 2;
  }
}

// The caller must have checked starts_number(); otherwise `repr` could be left without any digit.
void Tokenizer::consume_numeric(Token& t) {
  size_t const start = pos_;
  t.integer = true;
  if (peek() == '+' || peek() == '-') ++pos_;
  while (is_digit(peek())) ++pos_;
  // The dot needs a digit after it, so `1.` is the number 1 followed by a separate dot.
  if (peek() == '.' && is_digit(peek(1))) {
    t.integer = false;
    pos_ += 1;
    while (is_digit(peek())) ++pos_;
  }
  // Requiring a digit after the letter keeps `1em` a dimension with unit "em", while `1e3` is a
  // number.
  if ((peek() == 'e' || peek() == 'E') &&
      (is_digit(peek(1)) || ((peek(1) == '+' || peek(1) == '-') && is_digit(peek(2))))) {
    t.integer = false;
    // Steps over the letter and the sign or first digit, both of which the condition has just
    // seen.
    pos_ += 2;
    while (is_digit(peek())) ++pos_;
  }
  // The written form is taken before any unit or percent sign is read, so it holds the number
  // alone.
  t.repr = src_.substr(start, pos_ - start);
  t.number = number_value(t.repr.data(), t.repr.data() + t.repr.size(), t.integer);
  if (starts_ident(pos_)) {
    t.type = TokenType::Dimension;
    t.value = consume_name();
  } else if (peek() == '%') {
    ++pos_;
    t.type = TokenType::Percentage;
  } else {
    t.type = TokenType::Number;
  }
}

void Tokenizer::consume_ident_like(Token& t) {
  t.value = consume_name();
  // The parenthesis must follow directly. It is consumed for a function, but the token's value is
  // the bare name.
  if (peek() != '(') {
    t.type = TokenType::Ident;
    return;
  }
  ++pos_;
  std::string_view const v = t.value;
  // Compares the decoded name, so `u\72l(` is treated as `url(` too.
  bool const is_url = detail::ascii_iequals(v, "url");
  if (!is_url) {
    t.type = TokenType::Function;
    return;
  }
  while (is_ws(peek()) && is_ws(peek(1))) ++pos_;
  // The loop above leaves one white space unread. Before a quote the token is an ordinary
  // function, and that space then becomes a token between it and the string.
  int const c = peek();
  if (c == '"' || c == '\'' || (is_ws(c) && (peek(1) == '"' || peek(1) == '\''))) {
    t.type = TokenType::Function;
    return;
  }
  consume_url(t);
}

void Tokenizer::consume_url(Token& t) {
  t.type = TokenType::Url;
  t.value = {};
  while (is_ws(peek())) ++pos_;
  size_t const start = pos_;
  bool decoded = false;  // the value is being built in scratch_
  // Without escapes the value is the source from start to `stop`; with them `stop` is ignored and
  // scratch_ holds the text.
  auto finish = [&](size_t stop) { t.value = decoded ? keep(scratch_) : src_.substr(start, stop - start); };
  for (;;) {
    int const c = peek();
    if (c < 0) {
      // A URL cut off by the end of input remains a Url token and keeps the text read so far.
      t.unterminated = true;
      finish(pos_);
      return;
    }
    if (c == ')') {
      finish(pos_);
      ++pos_;
      return;
    }
    if (is_ws(c)) {
      // Marks where the value ends before the white space is skipped, so `url(a )` gives "a".
      // White space followed by anything but `)` or the end makes the URL bad.
      size_t const stop = pos_;
      while (is_ws(peek())) ++pos_;
      if (peek() < 0) {
        t.unterminated = true;
        finish(stop);
        return;
      }
      if (peek() == ')') {
        finish(stop);
        ++pos_;
        return;
      }
      break;
    }
    if (c == '"' || c == '\'' || c == '(' || is_non_printable(c)) break;
    if (c == '\\') {
      if (!starts_escape(pos_)) break;
      // Only the first escape copies the text before it; from then on every plain byte has to be
      // appended too.
      if (!decoded) scratch_.assign(src_.substr(start, pos_ - start));
      decoded = true;
      ++pos_;
      append_utf8(scratch_, consume_escape());
      continue;
    }
    if (decoded) scratch_.push_back(static_cast<char>(c));
    ++pos_;
  }
  // Reads on to the closing parenthesis so that the next token starts after the broken URL and not
  // in its middle.
  consume_bad_url_rest();
  t.type = TokenType::BadUrl;
  t.value = {};
}

void Tokenizer::consume_bad_url_rest() {
  for (;;) {
    int const c = peek();
    if (c < 0) return;
    if (c == ')') {
      ++pos_;
      return;
    }
    // An escaped `\)` must not end the URL, so escapes are consumed as a unit.
    if (starts_escape(pos_)) {
      ++pos_;
      consume_escape();
    } else {
      ++pos_;
    }
  }
}

// pos_ is already past the opening quote. The first loop looks for the end of the string, and only
// a backslash or a newline leads to the slower part below.
void Tokenizer::consume_string(Token& t, char quote) {
  t.type = TokenType::String;
  size_t const start = pos_;
  // The common case: no escape before the closing quote, so the value is a view.
  while (pos_ < src_.size()) {
    char const d = src_[pos_];
    if (d == quote || d == '\n' || d == '\\') break;
    ++pos_;
  }
  if (pos_ >= src_.size()) {
    t.unterminated = true;
    t.value = src_.substr(start);
    return;
  }
  if (src_[pos_] == quote) {
    t.value = src_.substr(start, pos_ - start);
    ++pos_;
    return;
  }
  // Keeps the text before the first backslash, since the value can no longer be a view.
  scratch_.assign(src_.substr(start, pos_ - start));
  for (;;) {
    int const c = peek();
    if (c < 0) {
      t.unterminated = true;
      t.value = keep(scratch_);
      return;
    }
    if (c == quote) {
      ++pos_;
      t.value = keep(scratch_);
      return;
    }
    // The newline is not consumed, so the next token starts with it as white space.
    if (c == '\n') {
      t.type = TokenType::BadString;
      t.value = {};
      return;
    }
    if (c == '\\') {
      if (peek(1) < 0) {
        // A backslash at the very end adds nothing; the next pass then finds the end of input.
        ++pos_;
      } else if (peek(1) == '\n') {
        // An escaped newline continues the string on the next line and leaves no trace in the
        // value.
        pos_ += 2;
      } else {
        ++pos_;
        append_utf8(scratch_, consume_escape());
      }
      continue;
    }
    size_t const run = pos_;
    while (pos_ < src_.size()) {
      char const d = src_[pos_];
      if (d == quote || d == '\n' || d == '\\') break;
      ++pos_;
    }
    scratch_.append(src_.substr(run, pos_ - run));
  }
}

bool Tokenizer::try_unicode_range(Token& t) {
  // Fails before pos_ has moved, so read_token() can go on to read the same `u` as a name.
  if (!options_.unicode_ranges || peek(1) != '+' || !(is_hex(peek(2)) || peek(2) == '?')) return false;
  pos_ += 2;
  uint32_t lo = 0, hi = 0;
  int digits = 0;
  while (digits < 6 && is_hex(peek())) {
    int const h = hex_value(src_[pos_++]);
    lo = lo * 16 + h;
    hi = hi * 16 + h;
    ++digits;
  }
  bool wildcard = false;
  while (digits < 6 && peek() == '?') {
    ++pos_;
    lo = lo * 16;
    hi = hi * 16 + 15;
    ++digits;
    wildcard = true;
  }
  // A second bound is read only without wildcards, and it replaces the copy of the first: `U+0-7F`
  // runs from 0 to 0x7F.
  if (!wildcard && peek() == '-' && is_hex(peek(1))) {
    ++pos_;
    hi = 0;
    for (int k = 0; k < 6 && is_hex(peek()); ++k) hi = hi * 16 + hex_value(src_[pos_++]);
  }
  t.type = TokenType::UnicodeRange;
  t.range_start = lo;
  t.range_end = hi;
  return true;
}

Token Tokenizer::next() {
  Token t;
  next(t);
  return t;
}

void Tokenizer::read_token(Token& t) {
  if (peek() == '/') consume_comments();
  // Callers reuse one Token, so values left from the last call are cleared. The range bounds are
  // not, so they mean something only for a UnicodeRange.
  t.integer = t.id_hash = t.unterminated = false;
  t.delim = 0;
  t.number = 0;
  t.value = {};
  t.repr = {};
  t.begin = static_cast<uint32_t>(pos_);
  auto simple = [&](TokenType type, size_t len) {
    t.type = type;
    pos_ += len;
  };
  auto delim = [&](int c) {
    t.type = TokenType::Delim;
    t.delim = static_cast<char32_t>(c);
    ++pos_;
  };
  int const c = peek();
  switch (c) {
    case -1: t.type = TokenType::Eof; break;
    case ' ':
    case '\t':
    case '\n':
      while (is_ws(peek())) ++pos_;
      t.type = TokenType::Whitespace;
      break;
    case '"':
    case '\'':
      ++pos_;
      consume_string(t, static_cast<char>(c));
      break;
    case '#':
      if (is_name(peek(1)) || starts_escape(pos_ + 1)) {
        t.type = TokenType::Hash;
        // Tells an id from other hashes: `#a1` sets it, `#1a` does not because a digit cannot
        // start an identifier.
        t.id_hash = starts_ident(pos_ + 1);
        ++pos_;
        t.value = consume_name();
      } else {
        delim(c);
      }
      break;
    case '(': simple(TokenType::LeftParen, 1); break;
    case ')': simple(TokenType::RightParen, 1); break;
    case '[': simple(TokenType::LeftBracket, 1); break;
    case ']': simple(TokenType::RightBracket, 1); break;
    case '{': simple(TokenType::LeftBrace, 1); break;
    case '}': simple(TokenType::RightBrace, 1); break;
    case ',': simple(TokenType::Comma, 1); break;
    case ':': simple(TokenType::Colon, 1); break;
    case ';': simple(TokenType::Semicolon, 1); break;
    case '+':
    case '.':
      if (starts_number(pos_))
        consume_numeric(t);
      else
        delim(c);
      break;
    case '-':
      // The order matters: `-->` also begins like an identifier and would be read as the name `--`
      // if it were not tested first.
      if (starts_number(pos_))
        consume_numeric(t);
      else if (peek(1) == '-' && peek(2) == '>')
        simple(TokenType::Cdc, 3);
      else if (starts_ident(pos_))
        consume_ident_like(t);
      else
        delim(c);
      break;
    case '<':
      if (peek(1) == '!' && peek(2) == '-' && peek(3) == '-')
        simple(TokenType::Cdo, 4);
      else
        delim(c);
      break;
    case '@':
      if (starts_ident(pos_ + 1)) {
        t.type = TokenType::AtKeyword;
        ++pos_;
        t.value = consume_name();
      } else {
        delim(c);
      }
      break;
    case '\\':
      if (starts_escape(pos_))
        consume_ident_like(t);
      else
        delim(c);
      break;
    case '~':
    case '|':
    case '^':
    case '$':
    case '*':
      if (peek(1) == '=') {
        TokenType const type = c == '~'   ? TokenType::IncludeMatch
                               : c == '|' ? TokenType::DashMatch
                               : c == '^' ? TokenType::PrefixMatch
                               : c == '$' ? TokenType::SuffixMatch
                                          : TokenType::SubstringMatch;
        simple(type, 2);
      } else if (c == '|' && peek(1) == '|') {
        simple(TokenType::Column, 2);
      } else {
        delim(c);
      }
      break;
    default:
      // The unicode-range test has to come before the name test, which would accept the same `u`.
      // Bytes of non-ASCII characters count as name starts, so they reach consume_ident_like()
      // too.
      if (is_digit(c))
        consume_numeric(t);
      else if ((c == 'u' || c == 'U') && try_unicode_range(t))
        break;
      else if (is_name_start(c))
        consume_ident_like(t);
      else
        delim(c);
      break;
  }
  t.end = static_cast<uint32_t>(pos_);
}

}  // namespace quorvex::css

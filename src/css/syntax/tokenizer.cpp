// CSS Syntax Level 3 tokenizer (section 4 of the standard), byte-oriented over normalised UTF-8.
#include "css/syntax.hpp"

#include <cfloat>
#include <charconv>

#include "text/text.hpp"

namespace quorvex::css {

namespace {

bool is_hex(int c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
int hex_value(int c) {
  if (c <= '9') return c - '0';
  return (c | 0x20) - 'a' + 10;
}
bool is_digit(int c) { return c >= '0' && c <= '9'; }
constexpr auto is_ws = detail::is_css_space;
bool is_letter(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
// Every byte of a non-ASCII code point counts, so multi-byte sequences are copied whole.
bool is_name_start(int c) { return is_letter(c) || c == '_' || c >= 0x80; }
bool is_name(int c) { return is_name_start(c) || is_digit(c) || c == '-'; }
bool is_non_printable(int c) { return (c >= 0 && c <= 8) || c == 0x0b || (c >= 0x0e && c <= 0x1f) || c == 0x7f; }

}  // namespace

Tokenizer::Tokenizer(std::string_view input, TokenizerOptions options)
    : src_(detail::normalize_css_input(input)), options_(options) {}

int Tokenizer::peek(size_t ahead) const {
  size_t at = pos_ + ahead;
  return at < src_.size() ? static_cast<unsigned char>(src_[at]) : -1;
}

bool Tokenizer::starts_escape(size_t at) const {
  if (at >= src_.size() || src_[at] != '\\') return false;
  return at + 1 >= src_.size() || src_[at + 1] != '\n';
}

bool Tokenizer::starts_ident(size_t at) const {
  if (at >= src_.size()) return false;
  int c = static_cast<unsigned char>(src_[at]);
  if (c == '-') {
    if (at + 1 >= src_.size()) return false;
    int d = static_cast<unsigned char>(src_[at + 1]);
    return is_name_start(d) || d == '-' || starts_escape(at + 1);
  }
  if (is_name_start(c)) return true;
  return c == '\\' && starts_escape(at);
}

bool Tokenizer::starts_number(size_t at) const {
  auto at_ = [&](size_t k) -> int { return at + k < src_.size() ? static_cast<unsigned char>(src_[at + k]) : -1; };
  int c = at_(0);
  if (c == '+' || c == '-') {
    if (is_digit(at_(1))) return true;
    return at_(1) == '.' && is_digit(at_(2));
  }
  if (c == '.') return is_digit(at_(1));
  return is_digit(c);
}

// pos_ is just past the backslash.
char32_t Tokenizer::consume_escape() {
  int c = peek();
  if (c < 0) return 0xfffd;
  if (is_hex(c)) {
    char32_t v = 0;
    for (int k = 0; k < 6 && is_hex(peek()); ++k) v = v * 16 + hex_value(src_[pos_++]);
    if (is_ws(peek())) ++pos_;
    if (v == 0 || v > 0x10ffff || (v >= 0xd800 && v <= 0xdfff)) return 0xfffd;
    return v;
  }
  size_t n = detail::utf8_sequence(src_, pos_);
  if (n == 0) n = 1;  // cannot happen on normalised input
  char32_t cp = detail::decode_utf8(src_, pos_, n);
  pos_ += n;
  return cp;
}

void Tokenizer::consume_name(std::string& out) {
  for (;;) {
    int c = peek();
    if (c >= 0 && is_name(c)) {
      size_t start = pos_;
      while (pos_ < src_.size() && is_name(static_cast<unsigned char>(src_[pos_]))) ++pos_;
      out.append(src_, start, pos_ - start);
    } else if (starts_escape(pos_)) {
      ++pos_;
      append_utf8(out, consume_escape());
    } else {
      return;
    }
  }
}

void Tokenizer::consume_comments() {
  while (peek() == '/' && peek(1) == '*') {
    size_t close = src_.find("*/", pos_ + 2);
    pos_ = close == std::string::npos ? src_.size() : close + 2;
  }
}

void Tokenizer::consume_numeric(Token& t) {
  size_t start = pos_;
  t.integer = true;
  if (peek() == '+' || peek() == '-') ++pos_;
  while (is_digit(peek())) ++pos_;
  if (peek() == '.' && is_digit(peek(1))) {
    t.integer = false;
    pos_ += 1;
    while (is_digit(peek())) ++pos_;
  }
  if ((peek() == 'e' || peek() == 'E') &&
      (is_digit(peek(1)) || ((peek(1) == '+' || peek(1) == '-') && is_digit(peek(2))))) {
    t.integer = false;
    pos_ += 2;
    while (is_digit(peek())) ++pos_;
  }
  t.repr.assign(src_, start, pos_ - start);
  char const* first = src_.data() + start;
  char const* last = src_.data() + pos_;
  if (*first == '+') ++first;
  double v = 0;
  auto [ptr, ec] = std::from_chars(first, last, v);
  (void)ptr;
  if (ec == std::errc::result_out_of_range) {
    // Overflow keeps a finite value; underflow reads as zero.
    bool huge = false;
    for (char const* p = first; p < last && *p != 'e' && *p != 'E'; ++p)
      if (*p >= '1' && *p <= '9') huge = true;
    size_t e = t.repr.find_first_of("eE");
    bool negative_exp = e != std::string::npos && t.repr.size() > e + 1 && t.repr[e + 1] == '-';
    v = (huge && !negative_exp) ? DBL_MAX : 0.0;
    if (*first == '-') v = -v;
  }
  t.number = v;
  if (starts_ident(pos_)) {
    t.type = TokenType::Dimension;
    consume_name(t.value);
  } else if (peek() == '%') {
    ++pos_;
    t.type = TokenType::Percentage;
  } else {
    t.type = TokenType::Number;
  }
}

void Tokenizer::consume_ident_like(Token& t) {
  consume_name(t.value);
  if (peek() != '(') {
    t.type = TokenType::Ident;
    return;
  }
  ++pos_;
  auto& v = t.value;
  bool is_url = v.size() == 3 && (v[0] | 0x20) == 'u' && (v[1] | 0x20) == 'r' && (v[2] | 0x20) == 'l';
  if (!is_url) {
    t.type = TokenType::Function;
    return;
  }
  while (is_ws(peek()) && is_ws(peek(1))) ++pos_;
  int c = peek();
  if (c == '"' || c == '\'' || (is_ws(c) && (peek(1) == '"' || peek(1) == '\''))) {
    t.type = TokenType::Function;
    return;
  }
  t.value.clear();
  consume_url(t);
}

void Tokenizer::consume_url(Token& t) {
  t.type = TokenType::Url;
  while (is_ws(peek())) ++pos_;
  for (;;) {
    int c = peek();
    if (c < 0) {
      t.unterminated = true;
      return;
    }
    if (c == ')') {
      ++pos_;
      return;
    }
    if (is_ws(c)) {
      while (is_ws(peek())) ++pos_;
      if (peek() < 0) {
        t.unterminated = true;
        return;
      }
      if (peek() == ')') {
        ++pos_;
        return;
      }
      break;
    }
    if (c == '"' || c == '\'' || c == '(' || is_non_printable(c)) break;
    if (c == '\\') {
      if (!starts_escape(pos_)) break;
      ++pos_;
      append_utf8(t.value, consume_escape());
      continue;
    }
    t.value.push_back(static_cast<char>(c));
    ++pos_;
  }
  consume_bad_url_rest();
  t.type = TokenType::BadUrl;
  t.value.clear();
}

void Tokenizer::consume_bad_url_rest() {
  for (;;) {
    int c = peek();
    if (c < 0) return;
    if (c == ')') {
      ++pos_;
      return;
    }
    if (starts_escape(pos_)) {
      ++pos_;
      consume_escape();
    } else {
      ++pos_;
    }
  }
}

void Tokenizer::consume_string(Token& t, char quote) {
  t.type = TokenType::String;
  for (;;) {
    int c = peek();
    if (c < 0) {
      t.unterminated = true;
      return;
    }
    if (c == quote) {
      ++pos_;
      return;
    }
    if (c == '\n') {
      t.type = TokenType::BadString;
      t.value.clear();
      return;
    }
    if (c == '\\') {
      if (peek(1) < 0) {
        ++pos_;
      } else if (peek(1) == '\n') {
        pos_ += 2;
      } else {
        ++pos_;
        append_utf8(t.value, consume_escape());
      }
      continue;
    }
    size_t start = pos_;
    while (pos_ < src_.size()) {
      char d = src_[pos_];
      if (d == quote || d == '\n' || d == '\\') break;
      ++pos_;
    }
    t.value.append(src_, start, pos_ - start);
  }
}

bool Tokenizer::try_unicode_range(Token& t) {
  if (!options_.unicode_ranges || peek(1) != '+' || !(is_hex(peek(2)) || peek(2) == '?')) return false;
  pos_ += 2;
  uint32_t lo = 0, hi = 0;
  int digits = 0;
  while (digits < 6 && is_hex(peek())) {
    int h = hex_value(src_[pos_++]);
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

void Tokenizer::next(Token& t) {
  consume_comments();
  t.integer = t.id_hash = t.unterminated = false;
  t.delim = 0;
  t.number = 0;
  t.value.clear();
  t.repr.clear();
  t.begin = static_cast<uint32_t>(pos_);
  auto simple = [&](TokenType type, size_t len) {
    t.type = type;
    pos_ += len;
  };
  int c = peek();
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
        t.id_hash = starts_ident(pos_ + 1);
        ++pos_;
        consume_name(t.value);
      } else {
        t.type = TokenType::Delim;
        t.delim = '#';
        ++pos_;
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
      if (starts_number(pos_)) {
        consume_numeric(t);
      } else {
        t.type = TokenType::Delim;
        t.delim = static_cast<char32_t>(c);
        ++pos_;
      }
      break;
    case '-':
      if (starts_number(pos_)) {
        consume_numeric(t);
      } else if (peek(1) == '-' && peek(2) == '>') {
        simple(TokenType::Cdc, 3);
      } else if (starts_ident(pos_)) {
        consume_ident_like(t);
      } else {
        t.type = TokenType::Delim;
        t.delim = '-';
        ++pos_;
      }
      break;
    case '<':
      if (peek(1) == '!' && peek(2) == '-' && peek(3) == '-') {
        simple(TokenType::Cdo, 4);
      } else {
        t.type = TokenType::Delim;
        t.delim = '<';
        ++pos_;
      }
      break;
    case '@':
      if (starts_ident(pos_ + 1)) {
        t.type = TokenType::AtKeyword;
        ++pos_;
        consume_name(t.value);
      } else {
        t.type = TokenType::Delim;
        t.delim = '@';
        ++pos_;
      }
      break;
    case '\\':
      if (starts_escape(pos_)) {
        consume_ident_like(t);
      } else {
        t.type = TokenType::Delim;
        t.delim = '\\';
        ++pos_;
      }
      break;
    case '~':
    case '|':
    case '^':
    case '$':
    case '*':
      if (peek(1) == '=') {
        TokenType type = c == '~'   ? TokenType::IncludeMatch
                         : c == '|' ? TokenType::DashMatch
                         : c == '^' ? TokenType::PrefixMatch
                         : c == '$' ? TokenType::SuffixMatch
                                    : TokenType::SubstringMatch;
        simple(type, 2);
      } else if (c == '|' && peek(1) == '|') {
        simple(TokenType::Column, 2);
      } else {
        t.type = TokenType::Delim;
        t.delim = static_cast<char32_t>(c);
        ++pos_;
      }
      break;
    default:
      if (is_digit(c)) {
        consume_numeric(t);
      } else if ((c == 'u' || c == 'U') && try_unicode_range(t)) {
        // done
      } else if (is_name_start(c)) {
        consume_ident_like(t);
      } else {
        t.type = TokenType::Delim;
        t.delim = static_cast<char32_t>(c);
        ++pos_;
      }
      break;
  }
  t.end = static_cast<uint32_t>(pos_);
}

}  // namespace quorvex::css

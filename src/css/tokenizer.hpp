// CSS Syntax Level 3 tokenizer over UTF-8 text.
//
// The input is first normalised (CR LF, CR and FF become LF, NUL and invalid UTF-8 become
// U+FFFD), so every token offset refers to the normalised text that `Tokenizer::source()`
// returns. Numbers are converted locale-independently.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quorvex::css {

enum class TokenType : uint8_t {
  Ident,
  Function,   // value = name, without the parenthesis
  AtKeyword,  // value = name, without the '@'
  Hash,       // value = name; `id_hash` when it would be a valid identifier
  String,     // value = unescaped contents; `unterminated` when the input ended inside
  BadString,
  Url,  // value = the address; `unterminated` when the input ended inside
  BadUrl,
  Delim,  // `delim` = the code point
  Number,
  Percentage,
  Dimension,     // value = the unit
  UnicodeRange,  // only with TokenizerOptions::unicode_ranges
  Whitespace,
  Cdo,  // <!--
  Cdc,  // -->
  Colon,
  Semicolon,
  Comma,
  LeftBracket,
  RightBracket,
  LeftParen,
  RightParen,
  LeftBrace,
  RightBrace,
  IncludeMatch,    // ~=
  DashMatch,       // |=
  PrefixMatch,     // ^=
  SuffixMatch,     // $=
  SubstringMatch,  // *=
  Column,          // ||
  Eof,
};

struct Token {
  TokenType type = TokenType::Eof;
  bool integer = false;       // Number/Percentage/Dimension written without fraction or exponent
  bool id_hash = false;       // Hash
  bool unterminated = false;  // String/Url cut off by the end of input
  char32_t delim = 0;
  double number = 0;
  uint32_t range_start = 0, range_end = 0;  // UnicodeRange
  std::string value;
  std::string repr;             // the number as written, sign included
  uint32_t begin = 0, end = 0;  // byte span in the normalised source

  bool is(TokenType t) const { return type == t; }
  bool is_delim(char32_t c) const { return type == TokenType::Delim && delim == c; }
};

struct TokenizerOptions {
  // `U+1F600-1F64F` as one token, as older drafts of CSS Syntax tokenized it. Off by default:
  // it turns selectors such as `u+a` into nonsense.
  bool unicode_ranges = false;
};

// Replaces line-break variants with LF, NUL and malformed UTF-8 (including surrogates and
// overlong forms) with U+FFFD.
std::string normalize_css_input(std::string_view input);

class Tokenizer {
 public:
  explicit Tokenizer(std::string_view input, TokenizerOptions options = {});

  // The next token; TokenType::Eof forever once the input is used up.
  Token next();
  void next(Token& out);

  std::string_view source() const { return src_; }
  size_t position() const { return pos_; }

 private:
  std::string src_;
  size_t pos_ = 0;
  TokenizerOptions options_;

  int peek(size_t ahead = 0) const;
  bool starts_escape(size_t at) const;
  bool starts_ident(size_t at) const;
  bool starts_number(size_t at) const;
  char32_t consume_escape();
  void consume_name(std::string& out);
  void consume_comments();
  void consume_numeric(Token& t);
  void consume_ident_like(Token& t);
  void consume_string(Token& t, char quote);
  void consume_url(Token& t);
  void consume_bad_url_rest();
  bool try_unicode_range(Token& t);
};

// Appends `cp` as UTF-8; surrogates, zero and values above U+10FFFF become U+FFFD.
void append_utf8(std::string& out, char32_t cp);

}  // namespace quorvex::css

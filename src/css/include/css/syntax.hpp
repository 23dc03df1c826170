// CSS Syntax Level 3: the tokenizer, component values, and parsing of declarations, rules and
// stylesheets; plus the choice of a stylesheet's encoding.
//
// The tokenizer's input is first normalised (CR LF, CR and FF become LF, NUL and invalid UTF-8
// become U+FFFD), so every token offset refers to the normalised text that `source()` returns.
// Numbers are converted locale-independently.
//
// Text in tokens is a view: of the normalised source, or of a decoded copy where escapes were
// written. Both live in the storage of the tokenizer (or parser) that made the token, which
// `storage()` shares, so results stay valid as long as someone holds that storage.
//
// Component values are stored flat, in pre-order: a function or simple block is followed
// directly by its contents, and every entry knows the index of its next sibling. Nothing is
// nested in memory, so neither parsing nor destruction recurses on the depth of the input.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "quorvex/memory.hpp"

namespace quorvex::css {

namespace detail {
class Arena;
class TokenStream;
}  // namespace detail
// Storage of parsed text and the records made from it; shared by everything that refers to it.
using TextStorage = std::shared_ptr<detail::Arena>;

// ---------------------------------------------------------------------------------------------
// Tokens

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
  std::string_view value;
  std::string_view repr;        // the number as written, sign included
  uint32_t begin = 0, end = 0;  // byte span in the normalised source

  bool is(TokenType t) const { return type == t; }
  bool is_delim(char32_t c) const { return type == TokenType::Delim && delim == c; }
};

struct TokenizerOptions {
  // `U+1F600-1F64F` as one token, as older drafts of CSS Syntax tokenized it. Off by default:
  // it turns selectors such as `u+a` into nonsense.
  bool unicode_ranges = false;
};

class Tokenizer {
 public:
  // Copies `input` (normalised) into storage of its own; without the memory for it, the
  // tokenizer reads an empty text (and one that runs out of memory later ends early).
  explicit Tokenizer(std::string_view input, TokenizerOptions options = {});
  ~Tokenizer();
  Tokenizer(Tokenizer&&) noexcept;
  Tokenizer& operator=(Tokenizer&&) noexcept;

  // The next token; TokenType::Eof forever once the input is used up.
  Token next();
  void next(Token& out);

  std::string_view source() const { return src_; }
  size_t position() const { return pos_; }
  // Null when the tokenizer had no memory for its text.
  TextStorage const& storage() const { return storage_; }

 private:
  TextStorage storage_;
  std::string_view src_;
  size_t pos_ = 0;
  TokenizerOptions options_;
  std::string scratch_;  // decoding buffer for text with escapes

  int peek(size_t ahead = 0) const {
    size_t const at = pos_ + ahead;
    return at < src_.size() ? static_cast<unsigned char>(src_[at]) : -1;
  }
  bool starts_escape(size_t at) const;
  bool starts_ident(size_t at) const;
  bool starts_number(size_t at) const;
  char32_t consume_escape();
  std::string_view consume_name();
  void consume_comments();
  void consume_numeric(Token& t);
  void consume_ident_like(Token& t);
  void consume_string(Token& t, char quote);
  void consume_url(Token& t);
  void consume_bad_url_rest();
  bool try_unicode_range(Token& t);
  std::string_view keep(std::string_view decoded);
  void read_token(Token& t);
};

// Appends `cp` as UTF-8; surrogates, zero and values above U+10FFFF become U+FFFD.
void append_utf8(std::string& out, char32_t cp);

// ---------------------------------------------------------------------------------------------
// Component values and the syntax parser

struct ComponentValue {
  // A preserved token; for a function `token.type` is Function and `token.value` its name;
  // for a simple block it is the opening LeftBrace, LeftBracket or LeftParen.
  Token token;
  uint32_t next = 0;   // index of the next sibling in the owning list
  uint32_t end = 0;    // source offset just past the closing token (or the end of input)
  bool closed = true;  // functions and blocks: the closing token was present

  bool is_function() const { return token.type == TokenType::Function; }
  bool is_block() const {
    return token.type == TokenType::LeftBrace || token.type == TokenType::LeftBracket ||
           token.type == TokenType::LeftParen;
  }
  bool has_children() const { return is_function() || is_block(); }
  uint32_t begin() const { return token.begin; }
  // Source span of a function's arguments or a block's contents.
  uint32_t content_begin() const { return token.end; }
  uint32_t content_end() const { return closed ? end - 1 : end; }
};

// Accounted through quorvex::mem, like the rest of the CSS layer's bulk data.
using ComponentValues = std::vector<ComponentValue, mem::StdAllocator<ComponentValue>>;

enum class SyntaxError : uint8_t { None, Empty, Invalid, ExtraInput };

struct SyntaxRule {
  bool at_rule = false;
  std::string_view name;  // at-rules
  ComponentValues prelude;
  bool has_block = false;  // always true for qualified rules
  ComponentValues block;   // contents of the {} block
  uint32_t begin = 0, end = 0;
  uint32_t prelude_begin = 0, prelude_end = 0;
  uint32_t block_begin = 0, block_end = 0;  // contents, without the braces
};

struct SyntaxDeclaration {
  std::string_view name;
  ComponentValues value;  // everything after the colon, `!important` removed
  bool important = false;
  uint32_t begin = 0;
  uint32_t value_begin = 0, value_end = 0;  // raw value span, `!important` excluded
};

struct SyntaxItem {
  enum class Kind : uint8_t { Rule, Declaration, Error } kind = Kind::Error;
  SyntaxError error = SyntaxError::None;
  SyntaxRule rule;
  SyntaxDeclaration declaration;
};

// One parse over one text. The spans in the results refer to `source()`, the normalised text;
// text views in tokens refer to `storage()`.
class SyntaxParser {
 public:
  explicit SyntaxParser(std::string_view text, TokenizerOptions options = {});

  std::string_view source() const { return tokens_.source(); }
  std::string_view text(uint32_t begin, uint32_t end) const { return source().substr(begin, end - begin); }
  TextStorage const& storage() const { return tokens_.storage(); }

  ComponentValues component_values();
  // One component value surrounded by optional whitespace; error Empty or ExtraInput otherwise.
  SyntaxError component_value(ComponentValues& out);
  std::vector<SyntaxItem> declaration_list();
  SyntaxItem declaration();
  std::vector<SyntaxItem> rule_list();
  std::vector<SyntaxItem> stylesheet();
  SyntaxItem rule();
  // One item of a rule list or stylesheet at a time; false at the end of input.
  bool next_rule(bool top_level, SyntaxItem& out);

  // Declarations (and at-rules, as the syntax allows them there) of a sibling run of
  // component values produced by this parser, e.g. a rule's block.
  std::vector<SyntaxItem> declarations_of(ComponentValues const& values) const;

 private:
  friend class detail::TokenStream;  // the library's streaming readers
  Tokenizer tokens_;
  Token cur_;
  std::vector<uint32_t> open_;

  void advance() { tokens_.next(cur_); }
  void skip_whitespace();
  bool empty_input(SyntaxItem& item);
  void consume_component_value(ComponentValues& out);
  // Consumes up to and including `closer`; false when the input ended first. `closer_begin`
  // is the closing token's offset (or the end of input).
  bool consume_contents(ComponentValues& out, TokenType closer, uint32_t& closer_begin);
  std::vector<SyntaxItem> rules(bool top_level);
  bool consume_rule_block(SyntaxRule& r);
  bool consume_at_rule(SyntaxRule& r);
  bool consume_qualified_rule(SyntaxRule& r);
};

// Component values that keep the text their tokens refer to.
struct ComponentValueList {
  ComponentValues values;
  TextStorage storage;

  size_t size() const { return values.size(); }
  bool empty() const { return values.empty(); }
  ComponentValue const& operator[](size_t i) const { return values[i]; }
};

// The component values of a whole text.
ComponentValueList parse_component_values(std::string_view text, TokenizerOptions options = {});

// The An+B microsyntax over a sibling run; false when it does not parse.
bool parse_an_plus_b(ComponentValues const& v, uint32_t first, uint32_t last, int32_t& a, int32_t& b);

// ---------------------------------------------------------------------------------------------
// Encoding

struct DecodedStylesheet {
  std::string text;      // UTF-8, byte-order mark removed
  std::string encoding;  // "utf-8", "utf-16le" or "utf-16be"
};

// Chooses the encoding as CSS Syntax Level 3 describes (byte-order mark, then the protocol
// label, then an `@charset "...";` at the very start, then the environment label, then UTF-8).
// Only the UTF-8 and UTF-16 families are supported; other labels count as unknown.
DecodedStylesheet decode_stylesheet_bytes(std::string_view bytes, std::string_view protocol_label = {},
                                          std::string_view environment_label = {});

}  // namespace quorvex::css

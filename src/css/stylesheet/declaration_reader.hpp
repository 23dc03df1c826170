// Declarations read straight from the token stream into their owner's arena: name lookup, raw
// text, `!important`, and the parsed value record, shared between declarations that spell the
// same value for the same property.
#pragma once
#ifndef QUORVEX_CSS_INTERNAL
#error "internal header of the CSS library: include css/css.hpp instead"
#endif

#include <span>
#include <string_view>
#include <vector>

#include "base/arena.hpp"
#include "css/declaration.hpp"
#include "syntax/token_stream.hpp"
#include "values/value_parsing.hpp"

namespace quorvex::css::detail {

class DeclarationReader {
 public:
  DeclarationReader(TokenStream& stream, Arena& arena) : stream_(stream), arena_(arena) {}

  // Reads a declaration list from the stream's position: to the `}` that closes a rule's block
  // (consumed) when `in_block`, else to the end of input. At-rules and invalid declarations are
  // dropped. The result lives in the arena. Throws std::bad_alloc.
  std::span<Declaration const> read(bool in_block);
  // After read(true): where the `}` that ended the list began; UINT32_MAX when the input ended
  // first.
  uint32_t closed_at() const { return closed_at_; }

 private:
  struct CachedValue {
    uint32_t hash = 0;
    PropertyId id = PropertyId::Undefined;
    std::string_view raw;
    ParsedValue const* parsed = nullptr;
  };

  TokenStream& stream_;
  Arena& arena_;
  std::vector<Declaration> declarations_;  // scratch, reused from list to list
  std::vector<ValueToken> tokens_;         // the current value's tokens
  std::vector<TokenType> closers_;         // functions and blocks open in the current value
  std::vector<CachedValue> cache_;         // open addressing, a power of two in size
  struct Gap {
    uint32_t begin, end;
  };
  std::vector<Gap> comments_;  // source spans of the comments in the current value
  size_t cached_ = 0;
  bool in_block_ = false;
  uint32_t closed_at_ = UINT32_MAX;

  // Reads one declaration from its name; false when it is not one (the stream is then inside
  // the item, to be skipped).
  bool read_declaration(Declaration& out);
  // Reads a value's tokens from `value_begin` up to its end (`;`, or `}` at depth 0 when in a
  // block), leaving the stream there; returns the source offset just past the last token read
  // that is not white space. Notes the comments met on the way.
  uint32_t read_value(uint32_t value_begin, bool in_block, bool& important, uint32_t& important_begin);
  // The value's text from `begin` to `end` without its comments (the text itself when it has
  // none): a comment between two tokens that it alone separates becomes one space.
  std::string_view text_without_comments(uint32_t begin, uint32_t end);
  ParsedValue const* parsed_value(PropertyId id, std::string_view raw);
  ParsedValue const* parse(PropertyId id);
  void grow_cache();
};

}  // namespace quorvex::css::detail

// Skipping over component values in the token stream.
#include "syntax/token_stream.hpp"

#include <vector>

namespace quorvex::css::detail {

// Eof can stand for "not an opener" because no function or block is closed by it.
TokenType closer_of_opening(TokenType t) {
  switch (t) {
    case TokenType::Function:
    case TokenType::LeftParen: return TokenType::RightParen;
    case TokenType::LeftBracket: return TokenType::RightBracket;
    case TokenType::LeftBrace: return TokenType::RightBrace;
    default: return TokenType::Eof;
  }
}

uint32_t TokenStream::skip_component_value() {
  std::vector<TokenType> closers;  // innermost last; hostile nesting costs heap, not stack
  uint32_t closed_at = UINT32_MAX;
  // The body runs at least once, so a single token is skipped even when it opens nothing.
  do {
    TokenType const t = type();
    if (t == TokenType::Eof) return UINT32_MAX;
    if (!closers.empty() && t == closers.back()) {
      closers.pop_back();
      // Each inner closing token overwrites this, so the outermost one remains: in `f(a[b])` it is
      // 5, then 6.
      closed_at = current().begin;
    } else if (TokenType const c = closer_of_opening(t); c != TokenType::Eof) {
      closers.push_back(c);
    }
    advance();
  } while (!closers.empty());
  return closed_at;
}

void TokenStream::skip_item(bool stop_at_brace, bool block_ends) {
  for (;;) {
    TokenType const t = type();
    // Braces of nested blocks are consumed by skip_component_value(), so a `}` seen here belongs
    // to the enclosing block.
    if (t == TokenType::Eof || (stop_at_brace && t == TokenType::RightBrace)) return;
    if (t == TokenType::Semicolon) {
      advance();
      return;
    }
    // Has to be noted before the skip, after which type() describes a later token.
    bool const block = t == TokenType::LeftBrace;
    skip_component_value();
    if (block && block_ends) return;
  }
}

void TokenStream::skip_to_end_of_item(bool stop_at_brace) { skip_item(stop_at_brace, false); }

void TokenStream::skip_at_rule(bool stop_at_brace) {
  advance();  // the at-keyword
  skip_item(stop_at_brace, true);
}

}  // namespace quorvex::css::detail

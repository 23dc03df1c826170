// Reading a text's tokens in one pass without building component values: the stylesheet
// builder reads rule blocks and declaration values this way, with the same nesting rules the
// component-value parser follows (a function or a simple block runs to its own closing token, or
// to the end of input).
#pragma once
#ifndef QUORVEX_CSS_INTERNAL
#error "internal header of the CSS library: include css/css.hpp instead"
#endif

#include "css/syntax.hpp"

namespace quorvex::css::detail {

class TokenStream {
 public:
  explicit TokenStream(SyntaxParser& parser) : parser_(parser) {}

  Token const& current() const { return parser_.cur_; }
  TokenType type() const { return parser_.cur_.type; }
  void advance() { parser_.advance(); }
  void skip_whitespace() {
    while (type() == TokenType::Whitespace) advance();
  }
  std::string_view source() const { return parser_.source(); }
  TextStorage const& storage() const { return parser_.storage(); }

  // One component value appended to `out`, as SyntaxParser reads it.
  void consume_component_value(ComponentValues& out) { parser_.consume_component_value(out); }
  // One component value, skipped. For a function or block, the offset where its closing token
  // begins; UINT32_MAX for other tokens and when the input ends first.
  uint32_t skip_component_value();
  // Skips to the next `;` (consumed) or, when `stop_at_brace`, to a `}` (left in place) that is
  // not inside a nested function or block; or to the end of input.
  void skip_to_end_of_item(bool stop_at_brace);
  // Skips an at-rule from its at-keyword: to its `;` or through its {} block (both consumed), or
  // to a `}` (left in place) when `stop_at_brace`, or to the end of input.
  void skip_at_rule(bool stop_at_brace);

 private:
  SyntaxParser& parser_;

  // To a `;` (consumed), a `}` (left in place) when `stop_at_brace`, through a {} block when
  // `block_ends`, or to the end of input.
  void skip_item(bool stop_at_brace, bool block_ends);
};

// The closing token of a function or simple block opened by `t`; Eof for other tokens.
TokenType closer_of_opening(TokenType t);

}  // namespace quorvex::css::detail

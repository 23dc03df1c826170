// Splitting a declaration list (a rule's block, an inline style) into its items without copying
// any component value, for the public SyntaxParser::declarations_of() and declaration(), which
// copy them into SyntaxItems. (The stylesheet builder reads declarations from the token stream
// instead: stylesheet/declaration_reader.hpp.)
#pragma once
#ifndef QUORVEX_CSS_INTERNAL
#error "internal header of the CSS library: include css/css.hpp instead"
#endif

#include <cstdint>

#include "css/syntax.hpp"

namespace quorvex::css::detail {

// One item of a declaration list, as positions in the list's component values.
struct DeclarationSlice {
  enum class Kind : uint8_t { Declaration, AtRule, Error } kind = Kind::Error;
  uint32_t first = 0;  // the name (declarations) or the at-keyword (at-rules)
  // Declarations: the value's sibling run with a trailing `!important` cut off, and the source
  // span of the value text.
  uint32_t value_first = 0, value_last = 0;
  bool important = false;
  uint32_t value_begin = 0, value_end = 0;
  // At-rules: the prelude's sibling run, and the {} block's index (UINT32_MAX when none); `end`
  // is the source offset just past the rule.
  uint32_t prelude_first = 0, prelude_last = 0;
  uint32_t block = UINT32_MAX;
  uint32_t end = 0;
};

// Reads the items of the declaration list held by the sibling run [first, last) of `v`, in
// order; `fn(DeclarationSlice const&)` sees each one. White space and stray semicolons are
// skipped.
template <class Fn>
void split_declarations(ComponentValues const& v, uint32_t first, uint32_t last, Fn fn);

// Fills the declaration fields of `out` from the run [first, last) that starts at an identifier;
// false when the run is not a declaration (no colon after the name).
bool read_declaration(ComponentValues const& v, uint32_t first, uint32_t last, DeclarationSlice& out);

template <class Fn>
void split_declarations(ComponentValues const& v, uint32_t first, uint32_t last, Fn fn) {
  auto skip_to_semicolon = [&](uint32_t i) {
    while (i < last && v[i].token.type != TokenType::Semicolon) i = v[i].next;
    return i;
  };
  uint32_t i = first;
  while (i < last) {
    Token const& t = v[i].token;
    if (t.type == TokenType::Whitespace || t.type == TokenType::Semicolon) {
      i = v[i].next;
      continue;
    }
    DeclarationSlice item;
    item.first = i;
    if (t.type == TokenType::AtKeyword) {
      item.kind = DeclarationSlice::Kind::AtRule;
      uint32_t j = v[i].next;
      item.prelude_first = j;
      item.end = t.end;
      while (j < last && v[j].token.type != TokenType::Semicolon && v[j].token.type != TokenType::LeftBrace) {
        item.end = v[j].end;
        j = v[j].next;
      }
      item.prelude_last = j;
      if (j < last && v[j].token.type == TokenType::LeftBrace) {
        item.block = j;
        item.end = v[j].end;
        i = v[j].next;
      } else {
        if (j < last) item.end = v[j].token.end;
        i = j < last ? v[j].next : last;
      }
    } else if (t.type == TokenType::Ident) {
      uint32_t const j = skip_to_semicolon(i);
      if (read_declaration(v, i, j, item))
        item.kind = DeclarationSlice::Kind::Declaration;
      else
        item.kind = DeclarationSlice::Kind::Error;
      i = j;
    } else {
      item.kind = DeclarationSlice::Kind::Error;
      i = skip_to_semicolon(i);
    }
    fn(static_cast<DeclarationSlice const&>(item));
  }
}

}  // namespace quorvex::css::detail

// Turning the syntax parser's output into stylesheet records: declarations (with their parsed
// value records) for rule blocks and inline styles. Everything is written into the arena of the
// text it was parsed from.
#pragma once
#ifndef QUORVEX_CSS_INTERNAL
#error "internal header of the CSS library: include css/css.hpp instead"
#endif

#include <span>
#include <string_view>
#include <vector>

#include "base/arena.hpp"
#include "css/declaration.hpp"
#include "values/value_parsing.hpp"

namespace quorvex::css::detail {

class DeclarationBuilder {
 public:
  // `source` is the normalised text the component values were read from.
  DeclarationBuilder(Arena& arena, std::string_view source) : arena_(arena), source_(source) {}

  // The declarations of the declaration list in the sibling run [first, last) of `v`, stored in
  // the arena. At-rules and invalid declarations are dropped. Throws std::bad_alloc.
  std::span<Declaration const> build(ComponentValues const& v, uint32_t first, uint32_t last);

 private:
  Arena& arena_;
  std::string_view source_;
  std::vector<Declaration> declarations_;  // scratch, reused from list to list
  std::vector<ValueToken> tokens_;         // scratch for value parsing

  ParsedValue const* parse_value(PropertyId id, ComponentValues const& v, uint32_t first, uint32_t last);
};

}  // namespace quorvex::css::detail

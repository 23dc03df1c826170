// A parsed stylesheet: style rules for the cascade, other at-rules kept raw for the style
// engine's own scanners (@media, @keyframes, @font-face, ...).
//
// A stylesheet owns all of its parts in one storage; the views below stay valid while the
// stylesheet lives (the cascade keeps every attached sheet alive).
#pragma once

#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "css/declaration.hpp"
#include "css/selector.hpp"

namespace quorvex::css {

struct StyleRule {
  SelectorList selectors;
  std::string_view selector_text;  // the prelude as written, trimmed
  Declarations declarations;       // shares the sheet's storage
};

struct AtRule {
  std::string_view name;     // without '@', escapes decoded
  std::string_view prelude;  // as written, trimmed
  bool has_block = false;
  std::string_view block;  // the text between the braces (to the end of input when unclosed)
};

struct Rule {
  enum class Kind : uint8_t { Style, At } kind = Kind::Style;
  StyleRule style;
  AtRule at;
};

class Stylesheet {
 public:
  // Top-level rules in source order. A style rule whose selector list does not parse is
  // dropped alone; so are stray tokens the syntax rejects.
  std::vector<Rule, mem::StdAllocator<Rule>> rules;
  size_t dropped_rules = 0;

  // Null only when memory runs out.
  static std::shared_ptr<Stylesheet> parse(std::string_view text);

  // The normalised text the rules were read from.
  std::string_view text() const { return text_; }
  // Bytes of storage held (text, selectors, declarations and value records).
  size_t storage_bytes() const;

 private:
  friend struct StylesheetBuilder;
  TextStorage storage_;
  std::string_view text_;
};

}  // namespace quorvex::css

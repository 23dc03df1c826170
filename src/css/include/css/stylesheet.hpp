// A parsed stylesheet: style rules for the cascade, other at-rules kept raw for the style
// engine's own scanners (@media, @keyframes, @font-face, ...).
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "css/declaration.hpp"
#include "css/selector.hpp"

namespace quorvex::css {

struct StyleRule {
  SelectorList selectors;
  std::string selector_text;  // the prelude as written, trimmed
  Declarations declarations;
};

struct AtRule {
  std::string name;     // without '@', as written
  std::string prelude;  // as written, trimmed
  bool has_block = false;
  std::string block;  // the text between the braces (to the end of input when unclosed)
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

  static std::shared_ptr<Stylesheet> parse(std::string_view text);
};

}  // namespace quorvex::css

// A parsed stylesheet: style rules for the cascade, and at-rules with their prelude and block as
// written; the blocks of @media, @font-face and @keyframes are read too, for the style engine,
// which applies them itself.
//
// A stylesheet owns all of its parts in one storage (a combined sheet shares its parts'); the
// views below stay valid while the stylesheet lives (the cascade keeps every attached sheet
// alive).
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

class Stylesheet;

// One block of a @keyframes rule.
struct KeyframeRule {
  std::string_view selector_text;           // the prelude as written, trimmed
  std::span<std::string_view const> items;  // its comma-separated items, each trimmed ("from", "50%")
  Declarations declarations;
};

struct AtRule {
  std::string_view name;     // without '@', escapes decoded
  std::string_view prelude;  // as written, trimmed
  bool has_block = false;
  std::string_view block;     // the text between the braces (to the end of input when unclosed)
  bool block_closed = false;  // the block ended with its `}` rather than with the input
  // The block read by the at-rule's name (in any case), for a top-level rule and for one inside
  // a top-level @media block:
  //   media (top level only)              `sheet`: the block's rules as a stylesheet of their
  //                                       own, sharing this one's storage; a @media block inside
  //                                       it is kept as written, unread;
  //   font-face                           `declarations`;
  //   keyframes, -webkit-keyframes        `keyframes`, in source order.
  std::shared_ptr<Stylesheet const> sheet;
  Declarations declarations;
  std::vector<KeyframeRule, mem::StdAllocator<KeyframeRule>> keyframes;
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
  // The browser's own defaults: the cascade ranks its rules by source order alone (specificity
  // 0), so that any rule of a sheet attached after it outranks them, as author rules outrank the
  // user agent's in CSS.
  bool user_agent = false;

  // Null only when memory runs out.
  static std::shared_ptr<Stylesheet> parse(std::string_view text);
  // One stylesheet of the rules of `sheets`, in their order, as if their texts had been parsed
  // one after the other (each on its own, so that a block one of them leaves open ends with
  // it). Nothing is parsed again: the rule records are copied and share their sheets' storage.
  // Null sheets are skipped; null only when memory runs out.
  static std::shared_ptr<Stylesheet> combine(std::span<std::shared_ptr<Stylesheet const> const> sheets);

  // The normalised text the rules were read from; a @media block's sheet has the block's text,
  // a combined sheet none.
  std::string_view text() const { return text_; }
  // Bytes of storage held (text, selectors, declarations and value records), a combined
  // sheet's parts included.
  size_t storage_bytes() const;

 private:
  friend struct StylesheetBuilder;
  TextStorage storage_;
  std::string_view text_;
  std::vector<std::shared_ptr<Stylesheet const>, mem::StdAllocator<std::shared_ptr<Stylesheet const>>> parts_;
};

}  // namespace quorvex::css

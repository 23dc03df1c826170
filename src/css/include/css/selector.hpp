// Selectors: the parsed model, specificity, and matching against DOM elements.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "css/syntax.hpp"
#include "quorvex/memory.hpp"

namespace quorvex::dom {
class Element;
}

namespace quorvex::css {

// Hostile input limits: deeper :not/:is/:where nesting, or more compounds in one selector
// (nested ones included), makes the selector invalid instead of exhausting the stack.
inline constexpr int kMaxSelectorNesting = 32;
inline constexpr int kMaxSelectorCompounds = 1024;

enum class Combinator : uint8_t {
  None,               // leftmost compound
  Descendant,         // whitespace
  Child,              // >
  NextSibling,        // +
  SubsequentSibling,  // ~
};

enum class AttrOp : uint8_t { Exists, Equals, Includes, DashMatch, Prefix, Suffix, Substring };

enum class PseudoClass : uint8_t {
  Not,
  Is,
  Where,
  Root,
  Empty,
  FirstChild,
  LastChild,
  OnlyChild,
  FirstOfType,
  LastOfType,
  OnlyOfType,
  NthChild,
  NthLastChild,
  NthOfType,
  NthLastOfType,
  Checked,
  Disabled,
  Enabled,
  // Interaction states: the style engine applies them from its own state bits, so they
  // never match here.
  Hover,
  Active,
  Focus,
  FocusWithin,
  FocusVisible,
  Unknown,  // never matches
};

enum class SimpleKind : uint8_t { Universal, Type, Id, Class, Attribute, PseudoClass, PseudoElement };

struct SelectorList;

struct SimpleSelector {
  SimpleKind kind = SimpleKind::Universal;
  PseudoClass pseudo = PseudoClass::Unknown;
  AttrOp op = AttrOp::Exists;
  bool case_insensitive = false;             // attribute `i` flag
  std::string name;                          // type (as written), id, class, attribute name (lower case), pseudo name
  std::string value;                         // attribute value
  int32_t a = 0, b = 0;                      // nth-*: An+B
  std::shared_ptr<const SelectorList> list;  // :not / :is / :where arguments
};

struct Compound {
  Combinator combinator = Combinator::None;  // relation to the compound on the left
  std::vector<SimpleSelector, mem::StdAllocator<SimpleSelector>> simples;
};

struct ComplexSelector {
  std::vector<Compound, mem::StdAllocator<Compound>> compounds;  // left to right
  uint32_t specificity = 0;                                      // packed: ids << 18 | classes << 9 | types
  bool never_matches = false;                                    // holds a pseudo-element or an unknown pseudo-class
};

struct SelectorList {
  std::vector<ComplexSelector, mem::StdAllocator<ComplexSelector>> selectors;
};

// Packs counts (each capped at 511) the way the cascade compares them.
uint32_t pack_specificity(uint32_t ids, uint32_t classes, uint32_t types);
inline constexpr uint32_t kSpecificityInline = 1u << 27;
inline constexpr uint32_t kSpecificityImportant = 1u << 28;

// Parses a selector list from a sibling run of component values; false when it is invalid.
bool parse_selector_list(ComponentValues const& v, uint32_t first, uint32_t last, SelectorList& out);
bool parse_selector_list(std::string_view text, SelectorList& out);

// True when `element` matches the selector.
bool matches(ComplexSelector const& selector, dom::Element const& element);
// The highest specificity among the selectors of `list` that match, or -1 for none.
int64_t match_specificity(SelectorList const& list, dom::Element const& element);

}  // namespace quorvex::css

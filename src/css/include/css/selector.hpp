// Selectors: the parsed model, specificity, parsing and matching against DOM elements, as
// Selectors Level 4 describes them and browsers implement them.
//
// The model is read-only and lives in the storage of whatever parsed it (a Stylesheet, or the
// owner parse_selector_list() returns): simple selectors, compounds and nested argument lists
// are views into that storage.
//
// Validity follows browsers: an unknown pseudo-class or pseudo-element, or a malformed part,
// makes the whole list invalid (a style rule with it is dropped), except inside :is() and
// :where(), whose arguments are forgiving (an invalid branch is dropped, the rest still count).
// A selector with a pseudo-element is valid but never matches an element.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "css/syntax.hpp"

namespace quorvex::dom {
class Element;
}

namespace quorvex::css {

// Hostile input limits: deeper :not/:is/:where/:has nesting, or more compounds in one selector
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
  // Logical combinations, with a selector list argument.
  Not,
  Is,
  Where,
  Has,  // relative selectors
  // Tree structure.
  Root,
  Scope,  // the root element: there is no scoping element here
  Empty,
  FirstChild,
  LastChild,
  OnlyChild,
  FirstOfType,
  LastOfType,
  OnlyOfType,
  NthChild,  // a, b, and `list` for `An+B of S`
  NthLastChild,
  NthOfType,
  NthLastOfType,
  // Links, forms and languages, from the document alone.
  Link,  // and :any-link; :visited never matches
  Visited,
  Checked,
  Disabled,
  Enabled,
  Required,
  Optional,
  ReadOnly,
  ReadWrite,
  PlaceholderShown,
  Default,
  Indeterminate,
  Defined,
  Lang,  // `value`: the language ranges, comma separated
  Dir,   // `value`: "ltr" or "rtl"
  // Interaction states: :hover, :active and :focus match by the element's states as the
  // document's owner reports them (ElementState); :focus-within and :focus-visible never match.
  Hover,
  Active,
  Focus,
  FocusWithin,
  FocusVisible,
  // Other states outside the document (targets, validity, media, full screen, ...): valid,
  // never matching.
  OtherState,
};

enum class SimpleKind : uint8_t { Universal, Type, Id, Class, Attribute, PseudoClass, PseudoElement };

struct SelectorList;

struct SimpleSelector {
  SimpleKind kind = SimpleKind::Universal;
  PseudoClass pseudo = PseudoClass::OtherState;
  AttrOp op = AttrOp::Exists;
  // Attribute value comparison: the `i` flag, or (without it) an attribute whose values HTML
  // compares case-insensitively (type, lang, dir, ...) when matched on an HTML element. Like
  // Chromium, the parser takes no `s` flag.
  bool case_insensitive = false;
  bool html_case_insensitive = false;
  // Type, id, class, attribute: as written; pseudo-class and pseudo-element: lower case, without
  // colons or parenthesis.
  std::string_view name;
  std::string_view lower_name;         // type and attribute selectors: the name in ASCII lower case
  std::string_view value;              // attribute value; :lang() and :dir() arguments
  int32_t a = 0, b = 0;                // nth-*: An+B
  SelectorList const* list = nullptr;  // :not/:is/:where/:has arguments, nth-child `of S`
};

struct Compound {
  // Relation to the compound on the left. In a relative selector (:has() arguments) the first
  // compound's combinator relates it to the element :has() is tested on.
  Combinator combinator = Combinator::None;
  std::span<SimpleSelector const> simples;
};

struct ComplexSelector {
  std::span<Compound const> compounds;  // left to right
  uint32_t specificity = 0;             // packed: ids << 18 | classes << 9 | types
  bool never_matches = false;           // holds a pseudo-element, or a type of no namespace (`|a`)
  bool relative = false;                // an argument of :has()
  // The pseudo-element that ends the selector (`before` of `p::before`, lower case); empty for
  // none. matches_originating() matches the element it belongs to.
  std::string_view pseudo_element;
  bool no_namespace = false;  // a `|a` type: matches nothing, not even an originating element
};

struct SelectorList {
  std::span<ComplexSelector const> selectors;
};

// Packs counts (each capped at 511) the way the cascade compares them.
uint32_t pack_specificity(uint32_t ids, uint32_t classes, uint32_t types);
inline constexpr uint32_t kSpecificityInline = 1u << 27;
inline constexpr uint32_t kSpecificityImportant = 1u << 28;

// A selector list that owns its storage.
struct ParsedSelectorList {
  SelectorList list;
  TextStorage storage;
};

// Parses a selector list; nullopt-like empty pointer when the list is invalid or memory runs out.
std::shared_ptr<ParsedSelectorList const> parse_selector_list(std::string_view text);

// Interaction states of an element. The DOM knows no pointer or focus: the document's owner
// keeps them and reports them through the reader it sets on the document's cascade
// (DocumentStyles::set_element_state_reader); without a reader no element has any.
enum ElementState : uint8_t { kElementHover = 1, kElementActive = 2, kElementFocus = 4 };
using ElementStateFn = uint8_t (*)(dom::Element const& element, void* user);

// True when `element` matches the selector; :hover, :active and :focus ask the states.
bool matches(ComplexSelector const& selector, dom::Element const& element);
// For a selector that ends in a pseudo-element (`li + li::before`): true when `element` is the
// element the pseudo-element belongs to, that is when the selector without its pseudo-element
// matches it. False for a selector without a pseudo-element.
bool matches_originating(ComplexSelector const& selector, dom::Element const& element);
// Whether the compound could match the element whatever the value of the attribute `attribute`
// (ASCII case-insensitive): its simple selectors that test that attribute (class selectors for
// "class", id selectors for "id", attribute selectors of that name) pass untested, and so does a
// pseudo-element; every other one must hold. An empty name passes nothing untested.
bool compound_may_match(Compound const& compound, dom::Element const& element, std::string_view attribute);
// The highest specificity among the selectors of `list` that match, or -1 for none.
int64_t match_specificity(SelectorList const& list, dom::Element const& element);
// The work selector matching has done on the calling thread so far: compounds tried against
// elements, elements a :has() walk or a sibling count visited, and remembered answers read. For
// tests that bound matching work.
uint64_t selector_match_steps();

// Calls `fn(simple, context)` for every simple selector of `list`, those inside :not(), :is(),
// :where(), :has() and `of S` arguments included (outer ones first).
using SimpleSelectorFn = void (*)(SimpleSelector const& simple, void* context);
void for_each_simple_selector(SelectorList const& list, SimpleSelectorFn fn, void* context);
// The attribute names the list's attribute selectors test (lower case, each once, in order of
// first use), nested arguments included. Id and class selectors add "id" and "class".
std::vector<std::string_view> referenced_attributes(SelectorList const& list);

}  // namespace quorvex::css

// Custom properties and var() substitution.
//
// Custom properties travel from element to element in ResolvedStyle::custom_properties; their
// values reach other properties only through var() references in texts the CSS parser rejected.
// Two substitution routines serve different callers:
//  - substitute_vars / substitute_style_vars (13 levels, exact "var(", quotes respected,
//    unknown references kept as written): generated content, pseudo-element blocks, rule fills.
//  - substitute_declaration_vars (33 levels, case-insensitive "var(" on a word boundary, values
//    trimmed, unknown references without fallback removed): the resolver's rejected declarations,
//    before calc() is evaluated and the text parsed again.
//
// Bounds: a substitution whose result would exceed kMaxSubstitutedBytes, or whose work (bytes
// scanned plus references followed) exceeds kMaxSubstitutionWork, is an invalid value and gives
// an empty string, so references that double at each level end in bounded time and memory.
//
// with_custom_properties builds an element's map the way CSS computes custom properties: a
// declared value's references take the values they have on the declaring element, so a child
// that redefines --b does not change an inherited --a: var(--b).
//
// Errors: nothing fails loudly; allocation failures propagate. UI thread or any thread: all
// routines are pure functions of their arguments.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "framework/style/style_records.hpp"

namespace quorvex::detail {

inline constexpr int kStyleVarDepth = 13;
inline constexpr int kDeclarationVarDepth = 33;
inline constexpr size_t kMaxSubstitutedBytes = 64 * 1024;
inline constexpr size_t kMaxSubstitutionWork = 1024 * 1024;

// The empty map that stands in wherever a style has none; lives for the whole process.
CustomPropertyMap const& empty_custom_properties();

// substitute_vars over the style's map (the empty map when it has none).
std::string substitute_style_vars(std::string_view text, ResolvedStyle const& style);
// Replaces var(--name) and var(--name, fallback) ("var(" as exact bytes, anywhere) by the
// referenced value as stored (or the fallback, trimmed), followed 13 levels deep; a reference to
// an unknown name without fallback, and a reference at the depth limit, stay as written.
std::string substitute_vars(std::string_view text, CustomPropertyMap const& map);
// Replaces var() calls (find_var_call) by the referenced value trimmed with trim_c_space (or the
// trimmed fallback), followed 33 levels deep; an unknown name without fallback is removed.
// Parentheses are matched without regard to quotes.
std::string substitute_declaration_vars(std::string_view text, CustomPropertyMap const& map);

// Position of the first "var(" ("var" in any case) at or after `start` that does not follow a
// letter, digit, "-" or "_"; -1 when none.
int64_t find_var_call(std::string_view text, size_t start);
// Position of the first "," outside quotes and parentheses; -1 when none. A quote runs to the
// next byte equal to it; a ")" at depth 0 is an ordinary byte.
int64_t find_top_level_comma(std::string_view text);
// Position of the ")" that closes the "(" at `open` (quotes respected); -1 when none.
int64_t find_matching_paren(std::string_view text, size_t open);

// The map of an element: a copy of `inherited` (may be null) with the `declared` names assigned.
// Each declared value that holds var() references has them replaced by the values the names
// have on this element (its own declarations first, then the inherited ones), trimmed of CSS
// white space, or by their fallbacks; the rest of the declared text is kept as written. A declared property whose
// reference cannot be resolved and has no fallback, that is part of a reference cycle, or whose value would exceed
// kMaxSubstitutedBytes is invalid and is left out of the map, as CSS computes such a property to the guaranteed-invalid
// value.
std::shared_ptr<CustomPropertyMap const> with_custom_properties(CustomPropertyMap const* inherited,
                                                                CustomPropertyMap const& declared);

}  // namespace quorvex::detail

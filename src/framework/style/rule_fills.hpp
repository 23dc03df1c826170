// Rule fills: the few properties that reach the computed style from the stylesheets' rules
// beside the cascade (font family, resize, cursor, background-clip, grid-template-columns).
// Every style rule that declares one of them becomes one RuleFill per selector of its list that
// has the shape of a rule fill (rule_selectors.hpp); the list is kept sorted by specificity and
// then source order, so applying it in order lets the most specific, then the latest, record
// win for each value.
//
// Each value is the first declaration of its property in the rule, as written. Custom
// properties visible to these values are those the ":root" rules of the same stylesheet declare.
// Threading: pure functions over their arguments (the store interns family names, UI thread).
// Nothing throws except the allocator.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "css/css.hpp"
#include "framework/style/css_readers.hpp"
#include "framework/style/style_store.hpp"

namespace quorvex::detail {

struct RuleFill {
  std::shared_ptr<css::ComplexSelector const> selector;  // shares ownership of its stylesheet
  uint32_t specificity = 0;                              // packed; the pseudo class does not count
  uint32_t source_order = 0;                             // the list length when the record was appended
  std::string font_family;                               // empty: not set
  GridTrackHints tracks{};
  uint8_t track_count = 0;  // 0: no tracks
  uint8_t resize = 0;       // ComputedStyle::Resize
  bool resize_set = false;
  uint8_t cursor = 0;  // ComputedStyle::Cursor
  bool cursor_set = false;
  uint8_t background_clip = 0;  // ComputedStyle::BackgroundClip
  bool background_clip_set = false;
  uint8_t state_mask = 0;  // the state bit of its :hover, :active or :focus; 0 none
};

// The records of the sheet's top-level style rules in source order, numbered from 0; none for a
// null sheet.
std::vector<RuleFill> scan_rule_fills(std::shared_ptr<css::Stylesheet const> const& sheet);
// Appends records in their order, numbered on from the list's length, and re-sorts the whole
// list (stable) by specificity, then source order.
void append_rule_fills(std::span<RuleFill const> records, std::vector<RuleFill>& list);
// Both: the sheet's records appended to the list.
void collect_rule_fills(std::shared_ptr<css::Stylesheet const> const& sheet, std::vector<RuleFill>& list);
// The same over a stylesheet text, parsed for the call.
void collect_rule_fills(std::string_view css, std::vector<RuleFill>& list);

// The family list that declarations name, as written: the value of `font_family` without an
// "!important", else the family of the `font` shorthand's value; empty for neither.
std::string_view declared_font_family(std::string_view font_family, std::string_view font);

// Applies, in list order, every record whose selector matches the element (css::matches, its
// state as the document reports it) and whose state mask is 0 or shares a bit with `state`. A
// family name is interned in `store`; tracks are written only when both out pointers are given.
void apply_font_family_fills(std::span<RuleFill const> fills, dom::Element const& element, uint8_t state,
                             StyleStore& store, ResolvedStyle& style, GridTrackHints* tracks_out, uint8_t* count_out);
// One record's values over `style`, as apply_font_family_fills writes them.
void apply_rule_fill(RuleFill const& fill, StyleStore& store, ResolvedStyle& style, GridTrackHints* tracks_out,
                     uint8_t* count_out);
// Whether the record applies to the element in the state `state`.
bool rule_fill_matches(RuleFill const& fill, dom::Element const& element, uint8_t state);

}  // namespace quorvex::detail

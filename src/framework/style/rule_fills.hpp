// Rule fills: the few properties that reach the computed style from the raw stylesheet text
// instead of the cascade (font family, resize, cursor, background-clip, grid-template-columns).
// Every rule that declares one of them becomes one RuleFill per selector of its list; the list
// is kept sorted by specificity and then source order, so applying it in order lets the most
// specific, then the latest, record win for each value.
//
// Custom properties visible to these values are the ":root" ones of the same stylesheet text.
// Threading: pure functions over their arguments (the store interns family names, UI thread).
// Nothing throws except the allocator.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "framework/style/css_readers.hpp"
#include "framework/style/selector_model.hpp"
#include "framework/style/style_store.hpp"

namespace quorvex::detail {

struct RuleFill {
  CompoundSelector subject;
  AncestorList ancestors;     // nearest first
  uint32_t specificity = 0;   // packed; the pseudo class does not count
  uint32_t source_order = 0;  // the list length when the record was appended
  std::string font_family;    // empty: not set
  GridTrackHints tracks{};
  uint8_t track_count = 0;  // 0: no tracks
  uint8_t resize = 0;       // ComputedStyle::Resize
  bool resize_set = false;
  uint8_t cursor = 0;  // ComputedStyle::Cursor
  bool cursor_set = false;
  uint8_t background_clip = 0;  // ComputedStyle::BackgroundClip
  bool background_clip_set = false;
  uint8_t state_mask = 0;  // required state bits; 0 none
};

// Appends the records of one stylesheet text and re-sorts the whole list (stable) by
// specificity, then source order.
void collect_rule_fills(std::string_view css, std::vector<RuleFill>& list);
// The same over the rules of a text already split (split_css_rules).
void collect_rule_fills(std::span<CssRuleText const> rules, std::vector<RuleFill>& list);

// Applies every record that matches an element (subject against tag, id and classes only, so an
// attribute test on the subject never matches; ancestors against the tree from `parent`) and
// whose state mask is 0 or shares a bit with `state`. A family name is interned in `store`;
// tracks are written only when both out pointers are given.
void apply_font_family_fills(std::span<RuleFill const> fills, ElementView const& element, int32_t parent,
                             SelectorTree const& tree, uint8_t state, StyleStore& store, ResolvedStyle& style,
                             GridTrackHints* tracks_out, uint8_t* count_out);

}  // namespace quorvex::detail

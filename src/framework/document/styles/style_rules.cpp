// The style engine's own rules as the document applies them.
#include "framework/document/styles/style_rules.hpp"

#include <algorithm>

#include "framework/document/model/dom_access.hpp"
#include "framework/style/css_readers.hpp"
#include "framework/style/custom_properties.hpp"
#include "framework/style/pseudo_rules.hpp"
#include "framework/style/rule_fills.hpp"
#include "framework/style/sheet_rules.hpp"
#include "framework/style/style_resolver.hpp"

namespace quorvex::detail {

// ---- rules over elements ----

void apply_pseudo_overlay(DocumentImpl& doc, Block const& block, ResolvedStyle& style) {
  if (!doc.styles.resolver || doc.styles.rules.pseudo_rules.empty()) return;
  dom::Element const* element = doc.styles.style_store.element_of(block.element);
  if (!element) return;
  StyleResolver& resolver = *doc.styles.resolver;
  auto apply = [&resolver](css::Declarations const& list, ResolvedStyle& target) {
    resolver.apply_declarations(&list, target);
  };
  thread_local std::vector<uint32_t> candidates;
  doc.styles.rules.pseudo_index.candidates(*element, candidates);
  detail::apply_pseudo_overlay(doc.styles.rules.pseudo_rules, candidates, *element, style, apply);
}

uint8_t element_state_of(dom::Element const& element, void* document) {
  static_assert(kStateHover == css::kElementHover && kStateActive == css::kElementActive &&
                kStateFocus == css::kElementFocus);
  StyleStore const& store = static_cast<DocumentImpl const*>(document)->styles.style_store;
  ElementId id = store.lookup(&element);
  return store.is_current(id) ? store.state_bits(id) : 0;
}

namespace {

// The value of the winning declaration of `name` in the element's "style" attribute, as the
// cascade parsed it; empty without one. The cascade lists an element's declarations by
// property, the winner of each first, and marks the inline ones.
std::string_view inline_value(dom::Element const& element, std::string_view name) {
  for (css::CascadeEntry const& entry : css::cascade_entries(element))
    if ((entry.specificity & css::kSpecificityInline) != 0 && iequals_ascii(entry.declaration->name, name))
      return trim_css_ws(entry.declaration->raw);
  return {};
}

// The family an element's "style" attribute names (its font-family, else its font shorthand),
// as a rule fill would give it; a CSS-wide keyword that keeps the inherited family is skipped.
void apply_inline_font_family(dom::Element const& element, StyleStore& store, ResolvedStyle& style) {
  std::string_view const family = inline_value(element, "font-family");
  std::string_view const font = family.empty() ? inline_value(element, "font") : std::string_view();
  if (family.empty() && font.empty()) return;
  std::string const family_text = substitute_style_vars(family, style);
  std::string const font_text = substitute_style_vars(font, style);
  std::string_view const name = declared_font_family(family_text, font_text);
  if (name.empty() || iequals_ascii(name, "inherit") || iequals_ascii(name, "unset")) return;
  style.computed.font_family = store.intern_font_family(name);
}

}  // namespace

void apply_font_family_fills(DocumentImpl& doc, dom::Element const& element, uint8_t state_bits, ResolvedStyle& style,
                             GridTrackHints* tracks, uint8_t* track_count) {
  std::span<RuleFill const> fills = doc.styles.rules.rule_fills;
  if (!fills.empty()) {
    std::span<uint32_t const> recorded = matched_rules(doc.styles.rules, element).fills;
    thread_local std::vector<uint32_t> order;
    order.assign(recorded.begin(), recorded.end());
    // The fills with a state bit, which the cascade never records, matched as the element is now.
    if (state_bits != 0 && doc.styles.rules.has_state_fills) {
      thread_local std::vector<uint32_t> candidates;
      doc.styles.rules.fill_index.candidates(element, candidates);
      for (uint32_t i : candidates)
        if (fills[i].state_mask != 0 && rule_fill_matches(fills[i], element, state_bits)) order.push_back(i);
      std::sort(order.begin(), order.end());
    }
    // In list order: the most specific, then the latest, wins.
    for (uint32_t i : order) apply_rule_fill(fills[i], doc.styles.style_store, style, tracks, track_count);
  }
  // A family named in the element's own "style" attribute outranks every rule's, as there.
  if (element.has_attribute("style")) apply_inline_font_family(element, doc.styles.style_store, style);
}

// ---- inline-style hints ----

void apply_inline_cursor_and_resize(dom::Element const* element, ComputedStyle& computed) {
  if (!element->has_attribute("style")) return;
  std::string_view cursor = inline_value(*element, "cursor");
  if (!cursor.empty()) computed.cursor = ComputedStyle::Cursor(parse_cursor_keyword(cursor) & 7);
  std::string_view clip = inline_value(*element, "background-clip");
  if (clip == "padding-box") computed.background_clip = ComputedStyle::BackgroundClip::PaddingBox;
  if (clip == "content-box") computed.background_clip = ComputedStyle::BackgroundClip::ContentBox;
  if (clip == "border-box") computed.background_clip = ComputedStyle::BackgroundClip::BorderBox;
  std::string_view resize = inline_value(*element, "resize");
  if (resize.empty()) return;
  uint16_t code = parse_resize_keyword(resize);
  if (code & kResizeRecognised) computed.resize = ComputedStyle::Resize(code & 3);
}

void apply_inline_grid_tracks(dom::Element const* element, GridTrackHints& tracks, uint8_t& count) {
  if (!element->has_attribute("style")) return;
  std::string_view inline_tracks = inline_value(*element, "grid-template-columns");
  if (!inline_tracks.empty()) count = parse_grid_template_columns(inline_tracks, tracks);
}

}  // namespace quorvex::detail

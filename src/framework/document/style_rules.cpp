// The style engine's own rules as the document applies them.
#include "framework/document/style_rules.hpp"

#include <algorithm>

#include "framework/document/dom_access.hpp"
#include "framework/style/css_readers.hpp"
#include "framework/style/pseudo_rules.hpp"
#include "framework/style/rule_fills.hpp"
#include "framework/style/style_resolver.hpp"

namespace quorvex::detail {

// ---- the subject index ----

void SubjectIndex::add(css::ComplexSelector const& selector, uint32_t index) {
  css::SimpleSelector const* key = nullptr;
  auto rank = [](css::SimpleSelector const& s) {
    return s.kind == css::SimpleKind::Id      ? 3
           : s.kind == css::SimpleKind::Class ? 2
           : s.kind == css::SimpleKind::Type  ? 1
                                              : 0;
  };
  // The last compound is the subject. The strict comparison keeps the first simple selector of the
  // highest rank, so `ul .item.open` is filed under class "item" and `div.card#main` under id
  // "main"; a subject of rank 0 alone, such as `:hover`, leaves key null.
  if (!selector.compounds.empty())
    for (css::SimpleSelector const& s : selector.compounds.back().simples)
      if (rank(s) > (key ? rank(*key) : 0)) key = &s;
  // Each rule lands in exactly one list. One required name is enough here, since the rest of the
  // selector is still tested when the candidate is matched.
  if (!key)
    any_.push_back(index);
  else if (key->kind == css::SimpleKind::Id)
    by_id_[std::string(key->name)].push_back(index);
  else if (key->kind == css::SimpleKind::Class)
    by_class_[std::string(key->name)].push_back(index);
  else
    by_tag_[std::string(key->lower_name)].push_back(index);
}

void SubjectIndex::take(Map const& map, std::string_view key, std::vector<uint32_t>& out) const {
  if (auto it = map.find(key); it != map.end()) out.insert(out.end(), it->second.begin(), it->second.end());
}

void SubjectIndex::candidates(dom::Element const& element, std::vector<uint32_t>& out) const {
  out.clear();
  dom::Document const* owner = element.owner_document();
  if (owner && owner->quirks_mode() == dom::QuirksMode::Quirks) {
    for (uint32_t i = 0; i < size_; ++i) out.push_back(i);
    return;
  }
  std::string_view id = element.id();
  if (!id.empty() && !by_id_.empty()) take(by_id_, id, out);
  if (!by_class_.empty())
    for_each_class_token(element.class_name(), [&](std::string_view c) {
      take(by_class_, c, out);
      return false;
    });
  if (!by_tag_.empty()) {
    // Type keys are stored in lower case, so the name of a non-HTML element is lowered before the
    // lookup. This may offer a rule that does not match, which costs one test; a missed rule would
    // be lost.
    if (element.is_html())
      take(by_tag_, element.local_name(), out);
    else
      take(by_tag_, ascii_lower(element.local_name()), out);
  }
  out.insert(out.end(), any_.begin(), any_.end());
  // The lists were appended by kind, and sorting the indices restores list order: 7 by id, 2 and 5
  // by class and 4 from any_ become 2, 4, 5, 7. Rules applied later write over earlier ones, so
  // callers depend on this order. Only a class token met twice can repeat an index.
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
}

// ---- rules over elements ----

void apply_pseudo_overlay(DocumentImpl& doc, Block const& block, ResolvedStyle& style) {
  if (!doc.resolver || doc.rules.pseudo_rules.empty()) return;
  dom::Element const* element = doc.style_store.element_of(block.element);
  if (!element) return;
  StyleResolver& resolver = *doc.resolver;
  auto apply = [&resolver](css::Declarations const& list, ResolvedStyle& target) {
    resolver.apply_declarations(&list, target);
  };
  // The qualified call picks the overload that takes the rule list; it changes `style` in place
  // through the callback above.
  detail::apply_pseudo_overlay(doc.rules.pseudo_rules, *element, style, apply);
}

uint8_t element_state_of(dom::Element const& element, void* document) {
  // The stored bits go to the CSS matcher unconverted, so both sets of constants must agree.
  static_assert(kStateHover == css::kElementHover && kStateActive == css::kElementActive &&
                kStateFocus == css::kElementFocus);
  StyleStore const& store = static_cast<DocumentImpl const*>(document)->style_store;
  ElementId id = store.lookup(&element);
  // The id from the lookup may be none or stale, so the bits are read only for a current slot.
  return store.is_current(id) ? store.state_bits(id) : 0;
}

void apply_font_family_fills(DocumentImpl& doc, dom::Element const& element, uint8_t state_bits, ResolvedStyle& style,
                             GridTrackHints* tracks, uint8_t* track_count, SubjectIndex const* index) {
  std::span<RuleFill const> fills = doc.rules.rule_fills;
  if (fills.empty()) return;
  if (!index) return detail::apply_font_family_fills(fills, element, state_bits, doc.style_store, style, tracks,
                                                      track_count);
  // The candidates one at a time, in list order: the same as applying the whole list.
  thread_local std::vector<uint32_t> candidates;
  // The vector is reused between calls to spare allocations, and candidates() clears it first.
  // Nothing called in the loop below may enter this function again on the same thread, as that
  // would overwrite the list being walked.
  index->candidates(element, candidates);
  // Each candidate is a position in `fills`, so the index must have been built from this same
  // list, unchanged since.
  for (uint32_t i : candidates)
    if (rule_fill_matches(fills[i], element, state_bits)) apply_rule_fill(fills[i], doc.style_store, style, tracks,
                                                                          track_count);
}

// ---- inline-style hints ----

void apply_inline_cursor_and_resize(dom::Element const* element, ComputedStyle& computed) {
  if (!element->has_attribute("style")) return;
  std::string cursor = scan_inline_keyword(element, "cursor");
  if (!cursor.empty()) computed.cursor = ComputedStyle::Cursor(parse_cursor_keyword(cursor) & 7);
  std::string resize = scan_inline_keyword(element, "resize");
  if (resize.empty()) return;
  uint16_t code = parse_resize_keyword(resize);
  // The code carries a flag beside the value in its low two bits. Without the flag, the resize
  // value already in `computed` stays.
  if (code & kResizeRecognised) computed.resize = ComputedStyle::Resize(code & 3);
}

void apply_inline_grid_tracks(dom::Element const* element, GridTrackHints& tracks, uint8_t& count) {
  if (!element->has_attribute("style")) return;
  std::string inline_tracks = scan_inline_decl_value(element, "grid-template-columns");
  // An empty scan leaves both outputs as the caller passed them, so tracks written earlier by rule
  // fills survive.
  if (!inline_tracks.empty()) count = parse_grid_template_columns(inline_tracks, tracks);
}

}  // namespace quorvex::detail

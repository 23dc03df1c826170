// The style engine's own rules as the document applies them.
#include "framework/document/styles/style_rules.hpp"

#include <algorithm>

#include "framework/document/model/dom_access.hpp"
#include "framework/document/styles/selector_deps.hpp"
#include "framework/style/css_readers.hpp"
#include "framework/style/pseudo_rules.hpp"
#include "framework/style/rule_fills.hpp"
#include "framework/style/style_resolver.hpp"

namespace quorvex::detail {

// ---- the tree over the block list ----

int32_t BlockSelectorTree::size() const { return int32_t(doc_.model.blocks.size()) + (pending_ ? 1 : 0); }

Block const& BlockSelectorTree::at(int32_t index) const {
  return size_t(index) < doc_.model.blocks.size() ? doc_.model.blocks[size_t(index)] : *pending_;
}

ElementView BlockSelectorTree::element(int32_t index) const {
  Block const& b = at(index);
  return {b.tag, b.id, b.classes, &b.attrs};
}

uint8_t BlockSelectorTree::state_bits(int32_t index) const {
  ElementId id = at(index).element;
  return doc_.styles.style_store.is_current(id) ? doc_.styles.style_store.state_bits(id) : 0;
}

// ---- the subject index ----

void SubjectIndex::add(CompoundSelector const& subject, uint32_t index) {
  SimpleSelector const* key = nullptr;
  auto rank = [](SimpleSelector const& s) {
    return s.kind == SimpleSelector::kId      ? 3
           : s.kind == SimpleSelector::kClass ? 2
           : s.kind == SimpleSelector::kTag   ? 1
                                              : 0;
  };
  for (SimpleSelector const& s : subject.simple)
    if (rank(s) > (key ? rank(*key) : 0)) key = &s;
  if (!key)
    any_.push_back(index);
  else if (key->kind == SimpleSelector::kId)
    by_id_[key->name].push_back(index);
  else if (key->kind == SimpleSelector::kClass)
    by_class_[key->name].push_back(index);
  else
    by_tag_[key->name].push_back(index);
}

void SubjectIndex::take(Map const& map, std::string_view key, std::vector<uint32_t>& out) const {
  if (auto it = map.find(key); it != map.end()) out.insert(out.end(), it->second.begin(), it->second.end());
}

// The tag's rules and those without a key, then list order without repeats.
void SubjectIndex::finish(std::string_view tag, std::vector<uint32_t>& out) const {
  if (!by_tag_.empty()) take(by_tag_, tag, out);
  out.insert(out.end(), any_.begin(), any_.end());
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
}

void SubjectIndex::candidates(std::string_view tag, std::string_view id, std::span<std::string const> classes,
                              std::vector<uint32_t>& out) const {
  out.clear();
  if (!id.empty() && !by_id_.empty()) take(by_id_, id, out);
  if (!by_class_.empty())
    for (std::string const& c : classes) take(by_class_, c, out);
  finish(tag, out);
}

void SubjectIndex::candidates(dom::Element const* element, std::vector<uint32_t>& out) const {
  out.clear();
  std::string_view id = element->id();
  if (!id.empty() && !by_id_.empty()) take(by_id_, id, out);
  if (!by_class_.empty())
    for_each_class_token(element->class_name(), [&](std::string_view c) {
      take(by_class_, c, out);
      return false;
    });
  finish(tag_view(element), out);
}

// ---- rules over blocks ----

void apply_pseudo_overlay(DocumentImpl& doc, Block const& block, ResolvedStyle& style) {
  if (!doc.styles.resolver || doc.styles.rules.pseudo_rules.empty()) return;
  bool in_list = !doc.model.blocks.empty() && &block >= doc.model.blocks.data() &&
                 &block < doc.model.blocks.data() + doc.model.blocks.size();
  BlockSelectorTree tree(doc, in_list ? nullptr : &block);
  int32_t index = in_list ? int32_t(&block - doc.model.blocks.data()) : int32_t(doc.model.blocks.size());
  StyleResolver& resolver = *doc.styles.resolver;
  auto apply = [&resolver](css::Declarations const& list, ResolvedStyle& target) {
    resolver.apply_declarations(&list, target);
  };
  detail::apply_pseudo_overlay(doc.styles.rules.pseudo_rules, tree, index, style, apply);
}

void apply_font_family_fills(DocumentImpl& doc, std::string_view tag, std::string_view id,
                             std::span<std::string const> classes, int32_t parent_index, uint8_t state_bits,
                             ResolvedStyle& style, GridTrackHints* tracks, uint8_t* track_count,
                             SubjectIndex const* index) {
  std::span<RuleFill const> fills = doc.styles.rules.rule_fills;
  if (fills.empty()) return;
  BlockSelectorTree tree(doc);
  ElementView element{tag, id, classes, nullptr};
  auto apply = [&](std::span<RuleFill const> some) {
    detail::apply_font_family_fills(some, element, parent_index, tree, state_bits, doc.styles.style_store, style,
                                    tracks, track_count);
  };
  if (!index) return apply(fills);
  // The candidates one at a time, in list order: the same as applying the whole list.
  thread_local std::vector<uint32_t> candidates;
  index->candidates(tag, id, classes, candidates);
  for (uint32_t i : candidates) apply(fills.subspan(i, 1));
}

// ---- inline-style hints ----

void apply_inline_cursor_and_resize(dom::Element const* element, ComputedStyle& computed) {
  if (!element->has_attribute("style")) return;
  std::string cursor = scan_inline_keyword(element, "cursor");
  if (!cursor.empty()) computed.cursor = ComputedStyle::Cursor(parse_cursor_keyword(cursor) & 7);
  std::string clip = scan_inline_keyword(element, "background-clip");
  if (clip == "padding-box") computed.background_clip = ComputedStyle::BackgroundClip::PaddingBox;
  if (clip == "content-box") computed.background_clip = ComputedStyle::BackgroundClip::ContentBox;
  if (clip == "border-box") computed.background_clip = ComputedStyle::BackgroundClip::BorderBox;
  std::string resize = scan_inline_keyword(element, "resize");
  if (resize.empty()) return;
  uint16_t code = parse_resize_keyword(resize);
  if (code & kResizeRecognised) computed.resize = ComputedStyle::Resize(code & 3);
}

void apply_inline_grid_tracks(dom::Element const* element, GridTrackHints& tracks, uint8_t& count) {
  if (!element->has_attribute("style")) return;
  std::string inline_tracks = scan_inline_decl_value(element, "grid-template-columns");
  if (!inline_tracks.empty()) count = parse_grid_template_columns(inline_tracks, tracks);
}

// ---- compounds over DOM elements ----

bool element_matches_compound(dom::Element const* element, CompoundSelector const& compound) {
  return compound_matches_ignoring_attr(element, compound, {});
}

}  // namespace quorvex::detail

/*
 * Keeps a document's rule lists, the subject indexes over them and a cache of which rules apply
 * per match serial. Sheets are scanned into separate records, which are appended to the lists;
 * reindex() must then run before matched_rules() is used, because both the indexes and the cache
 * hold positions in those lists. matched_rules() narrows the rules through an index, confirms each
 * candidate with css::matched and stores the result.
 */
#include "framework/style/sheet_rules.hpp"

#include <algorithm>

namespace quorvex::detail {

void SheetRules::clear() {
  clear_scanned();
  font_face_rules.clear();
  media_blocks.clear();
}

void SheetRules::clear_scanned() {
  pseudo_rules.clear();
  rule_fills.clear();
  generated_content_rules.clear();
  keyframe_sets.clear();
  // Without this the indexes and the cache would still hold positions in the emptied lists.
  reindex();
}

void SheetRules::reindex() {
  pseudo_index = SubjectIndex(pseudo_rules);
  fill_index = SubjectIndex(rule_fills);
  generated_index = SubjectIndex(generated_content_rules);
  has_state_fills = std::any_of(rule_fills.begin(), rule_fills.end(), [](RuleFill const& f) { return f.state_mask; });
  // Cached entries are list positions, which a merge can shift.
  matched.clear();
}

MatchedRules const& matched_rules(SheetRules& rules, dom::Element const& element) {
  static MatchedRules const none;
  uint64_t const serial = css::match_serial(element);
  if (serial == 0) return none;
  // Serials of elements matched again pile up; a bound keeps them from growing without end.
  constexpr size_t kMaxKept = 1 << 16;
  // A serial already present skips the clearing, so a full cache still answers it.
  if (rules.matched.size() >= kMaxKept && !rules.matched.count(serial)) rules.matched.clear();
  // The entry is made before any rule is tested, so a serial that no rule applies to is remembered
  // as empty and not worked out again.
  auto [it, fresh] = rules.matched.try_emplace(serial);
  MatchedRules& m = it->second;
  if (!fresh || serial == 1) return m;
  thread_local std::vector<uint32_t> candidates;
  rules.fill_index.candidates(element, candidates);
  for (uint32_t i : candidates) {
    RuleFill const& fill = rules.rule_fills[i];
    if (fill.state_mask == 0 && css::matched(element, *fill.selector)) m.fills.push_back(i);
  }
  rules.generated_index.candidates(element, candidates);
  for (uint32_t i : candidates) {
    GeneratedContentRule const& rule = rules.generated_content_rules[i];
    if (!rule.matches_nothing && css::matched(element, *rule.selector)) m.generated[rule.after ? 1 : 0].push_back(i);
  }
  return m;
}

SheetScan scan_stylesheet(std::shared_ptr<css::Stylesheet const> const& sheet) {
  SheetScan scan;
  if (!sheet) return scan;
  collect_pseudo_rules(sheet, scan.pseudo_rules);
  scan.rule_fills = scan_rule_fills(sheet);
  scan.generated_content_rules = scan_generated_content_rules(sheet);
  scan_keyframes(*sheet, scan.keyframe_sets);
  return scan;
}

void add_scan(SheetRules& rules, SheetScan const& scan) {
  rules.pseudo_rules.insert(rules.pseudo_rules.end(), scan.pseudo_rules.begin(), scan.pseudo_rules.end());
  append_rule_fills(scan.rule_fills, rules.rule_fills);
  append_generated_content_rules(scan.generated_content_rules, rules.generated_content_rules);
  merge_keyframes(scan.keyframe_sets, rules.keyframe_sets);
}

void scan_attached_stylesheet(SheetRules& rules, std::shared_ptr<css::Stylesheet const> const& sheet,
                              std::string_view base_url) {
  if (!sheet) return;
  add_scan(rules, scan_stylesheet(sheet));
  // Reindexes for each sheet; a caller adding several scans can use add_scan() and reindex once.
  rules.reindex();
  scan_font_face_rules(*sheet, base_url, rules.font_face_rules);
}

// The pointers refer into the caller's blocks and last only as long as that storage stays in
// place. A `first` at or past the end gives an empty list.
std::vector<MediaBlock const*> media_blocks_to_attach(std::span<MediaBlock const> blocks, size_t first,
                                                      MediaViewport viewport) {
  std::vector<MediaBlock const*> out;
  if (viewport.width <= 0) return out;
  for (size_t i = first; i < blocks.size(); ++i)
    if (media_block_applies(blocks[i], viewport)) out.push_back(&blocks[i]);
  return out;
}

}  // namespace quorvex::detail

// Scroll positions carried across a load or a rebuild of the block list.
#include "framework/document/frame/scroll_state.hpp"

#include "framework/document/model/blocks.hpp"

namespace quorvex::detail {

namespace {

std::string_view widget_name_of(dom::Element const* element) {
  return element ? element->get_attribute("data-qvx-name") : std::string_view{};
}

// How well an entry fits a block: 0 for no match.
int match_score(ScrollStateEntry const& entry, Block const& block, dom::Element const* element, std::string_view name) {
  // The bases lie at least 10 apart, more than the tag penalty of 5, so a weaker kind of match
  // cannot outrank a stronger one: a name match with another tag scores 80, an id match with the
  // same tag 75.
  int score = 0;
  if (entry.element && entry.element == element)
    score = 105;
  else if (!entry.name.empty() && entry.name == name)
    score = 85;
  else if (!entry.id.empty() && element && entry.id == element->id())
    score = 75;
  else
    return 0;
  // An entry recorded without a tag takes the penalty even when the block has none either.
  if (entry.tag.empty() || entry.tag != block.tag) score -= 5;
  return score;
}

}  // namespace

std::vector<ScrollStateEntry> snapshot_scroll_state(DocumentImpl const& doc, bool with_elements) {
  std::vector<ScrollStateEntry> out;
  for (Block const& b : doc.model.blocks) {
    if (b.scroll_y <= 0) continue;
    dom::Element* element = doc.styles.style_store.element_of(b.element);
    // The strings are copies, so name and id can still match when the element pointer is left
    // null.
    out.push_back({with_elements ? element : nullptr, std::string(element ? element->id() : std::string_view()),
                   std::string(widget_name_of(element)), b.tag.str(), b.scroll_y});
  }
  return out;
}

// Blocks choose in list order, and an entry once taken is gone: an earlier block matching by name
// (85) keeps it even if a later block is the recorded element (105).
void restore_scroll_state(DocumentImpl& doc, std::vector<ScrollStateEntry> const& entries) {
  if (entries.empty() || doc.model.blocks.empty()) return;
  std::vector<bool> used(entries.size(), false);
  size_t left = entries.size();
  for (Block& b : doc.model.blocks) {
    if (left == 0) break;
    dom::Element const* element = doc.styles.style_store.element_of(b.element);
    std::string_view name = widget_name_of(element);
    int best_score = 0;
    // The entry count stands for "no match found".
    size_t best = entries.size();
    for (size_t i = 0; i < entries.size(); ++i) {
      if (used[i]) continue;
      int score = match_score(entries[i], b, element, name);
      if (score > best_score) best_score = score, best = i;
    }
    if (best == entries.size()) continue;
    b.scroll_y = entries[best].scroll_y;
    used[best] = true;
    --left;
  }
}

}  // namespace quorvex::detail

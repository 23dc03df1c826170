#include <algorithm>
#include <functional>

#include "framework/app/view/view_state.hpp"

namespace quorvex::detail {

namespace {

uint64_t name_hash(std::string_view name) { return std::hash<std::string_view>{}(name); }

bool scan_for(WidgetNode const& parent, size_t end, StableId id, std::string_view key) {
  for (size_t i = 0; i < end; ++i) {
    WidgetNode const& sibling = parent.children[i];
    if (sibling.id == id || (!key.empty() && same_text(sibling.name, key))) return true;
  }
  return false;
}

bool scan_names(WidgetNode const& parent, size_t end, std::string_view key) {
  for (size_t i = 0; i < end; ++i) {
    if (same_text(parent.children[i].name, key)) return true;
  }
  return false;
}

}  // namespace

// Cheap: the maps are emptied only when a parent with many children needs them.
void SiblingIndex::reset() {
  covered_ = 0;
  stale_ = true;
}

bool SiblingIndex::matches(WidgetNode const& parent, size_t cursor, StableId id, std::string_view key) {
  size_t const end = std::min(cursor, parent.children.size());
  if (end < kScanBelow) return scan_for(parent, end, id, key);
  if (covered_ > end) reset();
  if (stale_) {
    ids_.clear(parent.children.size());
    names_.clear(parent.children.size());
    stale_ = false;
  }
  for (; covered_ < end; ++covered_) {
    WidgetNode const& sibling = parent.children[covered_];
    ids_.insert(sibling.id, uint32_t(covered_));
    if (!sibling.name.empty()) names_.insert(name_hash(sibling.name), uint32_t(covered_));
  }
  if (ids_.contains(id)) return true;
  if (key.empty()) return false;
  uint32_t const* first = names_.find(name_hash(key));
  if (!first) return false;
  if (same_text(parent.children[*first].name, key)) return true;
  return scan_names(parent, end, key);  // two names share a hash: decide exactly
}

void OpenStack::push(WidgetNode* node) {
  nodes_.push_back(node);
  if (frames_.size() < nodes_.size()) frames_.resize(nodes_.size());
  frames_[nodes_.size() - 1].reset();
}

void OpenStack::restore(std::vector<WidgetNode*> nodes) {
  nodes_ = std::move(nodes);
  if (frames_.size() < nodes_.size()) frames_.resize(nodes_.size());
  for (size_t i = 0; i < nodes_.size(); ++i) frames_[i].reset();
}

StableId OpenStack::child_id(size_t cursor, WidgetKind kind, std::string_view key, SourceLocation const& location,
                             uint64_t renames) {
  Frame& frame = frames_[nodes_.size() - 1];
  WidgetNode const& parent = *nodes_.back();
  // The keyless node already there was made under this parent from the same kind and source
  // position: its id is the answer, as below, without the hashing.
  if (key.empty() && cursor < parent.children.size()) {
    WidgetNode const& there = parent.children[cursor];
    if ((cursor == 0 || there.names_checked == renames) && there.keyless && there.kind == kind &&
        there.source_file == location.file_name() && there.source_line == location.line() &&
        there.source_column == location.column())
      return there.id;
  }
  StableId const id = frame.hashes.base(parent.id, kind, key, location);
  if (cursor == 0) return id;
  // Siblings never move and their ids never change, so while no name changed, the answer of
  // the search is the one the node already there was made with.
  if (cursor < parent.children.size()) {
    WidgetNode const& there = parent.children[cursor];
    if (there.names_checked == renames) {
      if (there.id == id) return id;
      StableId const mixed = mix_position(id, cursor);
      if (there.id == mixed) return mixed;
    }
  }
  if (frame.siblings.matches(parent, cursor, id, key)) return mix_position(id, cursor);
  return id;
}

void OpenStack::children_erased(WidgetNode const* parent, size_t first) {
  // Entries are distinct nodes (a pass pushes each node under the one before it; a child build
  // starts from the root and the node it builds under), except that a child build under the
  // root holds the root twice. The parent is nearly always the innermost entry, so the search
  // starts there and a deep stack is not walked on every removal.
  for (size_t i = nodes_.size(); i-- > 0;) {
    if (nodes_[i] != parent) continue;
    if (frames_[i].siblings.covered() > first) frames_[i].siblings.reset();
    if (i != 1 || nodes_[0] != parent) return;
  }
}

void OpenStack::child_renamed(WidgetNode const* child) {
  std::less<WidgetNode const*> const before;
  for (size_t i = 0; i < nodes_.size(); ++i) {
    WidgetNode const* const first = nodes_[i]->children.data();
    if (!before(child, first) && before(child, first + frames_[i].siblings.covered())) frames_[i].siblings.reset();
  }
}

}  // namespace quorvex::detail

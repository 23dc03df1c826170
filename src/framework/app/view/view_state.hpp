// The View's implementation record and the indexes behind it.
//
// Index of sections:
//   SiblingIndex  - "does an earlier sibling hash alike?" for the identity rule, O(1) per child
//   OpenStack     - the open-node stack; per entry a SiblingIndex and a ChildHashCache
//   HandlerTable  - handlers by StableId in registration order, with an id index
//   NodeIndex     - every node of the tree by its StableId, for lookups in constant time
//   ViewState     - every per-View field except the slot registration
//   ViewAccess    - the friend through which the View's source files reach the record
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "framework/app/view/flat_id_map.hpp"
#include "framework/app/view/stable_id.hpp"
#include "quorvex/view.hpp"

namespace quorvex {
class ViewFramework;
}

namespace quorvex::detail {

// Equality of short texts (tags, attribute names and values, keys) without a library call.
inline bool same_text(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  if (a.size() > 16) return a == b;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

// --- SiblingIndex -------------------------------------------------------------------------

// Answers, for the children [0, cursor) of one parent, whether one of them has a given id or a
// given widget name. Few children are scanned; many are indexed incrementally, so a flat list
// of n children costs O(n) per pass instead of O(n^2). The owner resets it whenever a covered
// child is renamed or erased.
class SiblingIndex {
 public:
  void reset();
  bool matches(WidgetNode const& parent, size_t cursor, StableId id, std::string_view key);
  size_t covered() const { return covered_; }

 private:
  static constexpr size_t kScanBelow = 8;

  size_t covered_ = 0;  // children [0, covered_) are in the maps
  bool stale_ = false;  // the maps still hold an earlier parent's children
  FlatIdMap ids_;
  FlatIdMap names_;  // hash of a name -> first child holding a name with that hash
};

// --- OpenStack ----------------------------------------------------------------------------

class OpenStack {
 public:
  std::vector<WidgetNode*> const& nodes() const { return nodes_; }
  size_t size() const { return nodes_.size(); }
  bool empty() const { return nodes_.empty(); }
  WidgetNode* back() const { return nodes_.back(); }

  void push(WidgetNode* node);
  void pop() { nodes_.pop_back(); }
  void truncate(size_t size) { nodes_.resize(std::min(size, nodes_.size())); }
  void clear() { nodes_.clear(); }
  void reset_to(WidgetNode* root) {
    clear();
    push(root);
  }
  // Hands the entries out (leaving the stack empty) and takes them back; indexes are rebuilt.
  std::vector<WidgetNode*> take() { return std::exchange(nodes_, {}); }
  void restore(std::vector<WidgetNode*> nodes);

  // The id of the innermost node's child at `cursor`: FNV-1a over the parent id, the kind and
  // the key or source position, with the position mixed in when an earlier sibling has the
  // same hash or (for a key) holds the key as its widget name.
  // `renames` is the View's rename count: a child at `cursor` whose id was checked at that count
  // still has the right id unless its key or kind changed, so the siblings are not searched.
  StableId child_id(size_t cursor, WidgetKind kind, std::string_view key, SourceLocation const& location,
                    uint64_t renames);
  // Children of `parent` from `first` on are about to be erased.
  void children_erased(WidgetNode const* parent, size_t first);
  // `child` got another widget name.
  void child_renamed(WidgetNode const* child);

 private:
  struct Frame {
    SiblingIndex siblings;
    ChildHashCache hashes;
    void reset() {
      siblings.reset();
      hashes.reset();
    }
  };
  std::vector<WidgetNode*> nodes_;
  std::vector<Frame> frames_;  // frames_[i] belongs to nodes_[i]; kept for capacity
};

// --- HandlerTable -------------------------------------------------------------------------

// Each entry remembers the build pass that last gave it (0: none, as for a handler set between
// passes), so that a pass can keep exactly the handlers it gave.
template <class Fn>
class HandlerTable {
 public:
  struct Entry {
    StableId id;
    Fn handler;
    uint64_t given = 0;
  };

  // Replaces the handler of an existing entry in place, else appends one. `pass` is the running
  // build pass, 0 outside one.
  void set(StableId id, Fn handler, uint64_t pass) {
    uint32_t at = 0;
    // A pass gives its handlers in the order of the last one: the entry after the last one set
    // is tried before the index.
    if (next_ < entries_.size() && entries_[next_].id == id) {
      at = next_;
      entries_[at].handler = std::move(handler);
    } else if (uint32_t const* found = index_.find(id)) {
      at = *found;
      entries_[at].handler = std::move(handler);
    } else {
      at = uint32_t(entries_.size());
      index_.insert(id, at);
      entries_.push_back({id, std::move(handler)});
    }
    next_ = at + 1;
    Entry& e = entries_[at];
    if (e.given == pass) return;
    if (e.given != 0 && e.given == counted_pass_) --given_count_;
    e.given = pass;
    if (pass == 0) return;
    if (counted_pass_ != pass) {
      counted_pass_ = pass;
      given_count_ = 0;
    }
    ++given_count_;
  }
  bool contains(StableId id) const { return index_.contains(id); }
  // The position of the entry of `id` in entries(), or null.
  uint32_t const* position(StableId id) const { return index_.find(id); }
  // Erases every entry whose id is in `ids`, keeping the order of the rest.
  void erase_ids(FlatIdMap const& ids) {
    if (ids.size() == 0 || entries_.empty()) return;
    std::erase_if(entries_, [&](Entry const& e) { return ids.contains(e.id); });
    reindex();
  }
  // Erases every entry that `pass` did not give, keeping the order of the rest; calls `dropped`
  // with the id of each first. Costs nothing more than a comparison when the pass gave them all.
  template <class Dropped>
  void keep_given(uint64_t pass, Dropped&& dropped) {
    if (entries_.empty()) return;
    if (counted_pass_ == pass && given_count_ == entries_.size()) return;
    std::erase_if(entries_, [&](Entry const& e) {
      if (e.given == pass) return false;
      dropped(e.id);
      return true;
    });
    reindex();
  }
  void clear() {
    entries_.clear();
    index_.clear();
    given_count_ = 0;
  }
  bool empty() const { return entries_.empty(); }
  std::vector<Entry> const& entries() const { return entries_; }

 private:
  void reindex() {
    index_.clear();
    given_count_ = 0;
    for (size_t i = 0; i < entries_.size(); ++i) {
      index_.insert(entries_[i].id, uint32_t(i));
      if (counted_pass_ != 0 && entries_[i].given == counted_pass_) ++given_count_;
    }
  }

  std::vector<Entry> entries_;
  FlatIdMap index_;
  uint32_t next_ = 0;          // the entry after the last one set
  uint64_t counted_pass_ = 0;  // the pass given_count_ counts for
  size_t given_count_ = 0;     // entries that pass gave
};

// --- NodeIndex ----------------------------------------------------------------------------

// Every node of the tree by its id, the root included. Nodes are held by value in their parent's
// child list, so the index follows the tree's own edits: a node is entered when it is made,
// re-pointed when a growing child list moves it, and dropped with its subtree. An id held by
// more than one node (two keys hashing alike under different parents) is never answered from
// the index: its lookups walk the tree, so that the first holder in pre-order still wins.
class NodeIndex {
 public:
  void add(WidgetNode* node);
  // `node` now lives at this address (its parent's child list moved).
  void moved(WidgetNode* node);
  void remove(WidgetNode const& node);
  // True when the id's holder must be found by a walk.
  bool shared(StableId id) const { return shared_.size() > 0 && shared_.contains(id); }
  // The node of an id that is not shared; null when no node has it.
  WidgetNode* find(StableId id) const {
    Slot const* slot = find_slot(id);
    return slot ? slot->node : nullptr;
  }
  size_t size() const { return size_; }
  // Counts the edits (nodes entered, moved or dropped): while it stands still, every node keeps
  // its address and every id the answer it had.
  uint64_t edits() const { return edits_; }

 private:
  // Open addressing with linear probing; a free slot has no node. Erasing shifts later entries
  // of the run back, so lookups need no tombstones.
  struct Slot {
    StableId id = 0;
    WidgetNode* node = nullptr;
  };
  size_t home(StableId id) const { return size_t((id * 0x9E3779B97F4A7C15ull) >> shift_); }
  Slot const* find_slot(StableId id) const;
  Slot* find_slot(StableId id) { return const_cast<Slot*>(std::as_const(*this).find_slot(id)); }
  void grow();

  std::vector<Slot> slots_;
  size_t size_ = 0;
  unsigned shift_ = 64;
  FlatIdMap shared_;
  uint64_t edits_ = 0;
};

using ClickHandler = std::function<void()>;
using ValueHandler = std::function<void(std::string_view)>;

// --- ViewState ----------------------------------------------------------------------------

struct NameHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

struct ViewState {
  explicit ViewState(ViewTheme view_theme);

  ViewTheme theme;
  ViewFramework const* framework;  // the personality of `theme`
  std::string pinned_version;      // empty: the framework's own version
  bool shell = false;
  bool attr_diffs_pending = false;
  // Nodes the running pass flagged with WidgetNode::text_pending and has not written since (a
  // flagged node the pass dropped still counts): View::end looks for them only when above 0.
  size_t texts_pending = 0;
  std::vector<WidgetAttribute> document_attrs;
  WidgetNode root;
  NodeIndex nodes;
  // Nodes the lookups by id, name or element id have visited (one per indexed lookup), for tests
  // that bound the work of a rebuild.
  uint64_t lookup_steps = 0;
  // The node a builder's reference was last made for, with the index's edit count then: a
  // handler or attribute chained onto that reference finds its node without a lookup while the
  // count stands still.
  struct RefHint {
    StableId id = 0;
    WidgetNode* node = nullptr;
    uint64_t edits = 0;
  } ref_hint;
  // Where the next attribute write of a node is likely to find its name: builders write a node's
  // attributes in the same order on every pass. Only a guess, checked by the name.
  WidgetNode const* attr_node = nullptr;
  size_t attr_next = 0;
  OpenStack stack;
  // Widget name -> the node that holds it (the newest holder). Names are unique here: naming
  // a second node takes the entry over.
  std::unordered_map<std::string, StableId, NameHash, std::equal_to<>> names;
  // Names a pass took from an earlier holder that may still be live. A holder that the same pass
  // removes had its name moved, not duplicated; the pass's end reports the ones still live.
  struct TakenName {
    std::string name;
    StableId earlier = 0;
  };
  std::vector<TakenName> taken_names;
  // Counts build passes (outermost begin calls): the handlers a pass gives carry its number.
  uint64_t pass_serial = 0;
  HandlerTable<ClickHandler> click_handlers;
  HandlerTable<ValueHandler> change_handlers;
  HandlerTable<ValueHandler> commit_handlers;
  std::vector<std::string> diagnostics;
  // Counts widget-name changes (other than the naming of a node just created, which has no
  // later siblings yet); see WidgetNode::names_checked.
  uint64_t renames = 1;
  bool naming_new_node = false;
  ViewSink* pass_sink = nullptr;
  View::MutationDispatch mutation_dispatch;
  std::function<void()> binding_dispatch;
  View::ScrollProvider scroll_provider;
  View::DockLayoutProvider dock_layout_provider;
  View::DockSizeProvider dock_size_provider;
  View::DockPlacementProvider dock_placement_provider;
  View::DockActiveTabProvider dock_active_tab_provider;
  // The recorder of the running document_view builder; null outside one.
  View::DockRecorder* dock_recorder = nullptr;
  bool in_pass = false;
  bool sink_lent = false;
  int32_t depth = 0;
  // The queue of the last begin(RemotePatchQueue*), for changes made between passes.
  WeakTrackable<RemotePatchQueue> remembered_queue;
  RemotePatchSink patch_sink;
  // Open-node stacks set aside by child builds, so erasing nodes can detach their entries.
  std::vector<std::vector<WidgetNode*>*> saved_stacks;
  // The providers of string lists by key, in order of creation; kept until the View goes.
  std::vector<std::pair<std::string, std::unique_ptr<View::StringListState>>> string_lists;
  // What View::hold keeps alive by name, in order of first use; released first when the View goes.
  std::vector<std::pair<std::string, std::shared_ptr<void>>> held;
};

// --- ViewAccess ---------------------------------------------------------------------------

struct ViewAccess {
  static ViewState& state(View& view) { return *view.state_; }
  static ViewState const& state(View const& view) { return *view.state_; }
};

}  // namespace quorvex::detail

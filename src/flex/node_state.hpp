// Per-node bookkeeping of the layout algorithm: results, caches and the scratch values the
// owner's pass keeps on each child. Not part of the public interface.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

#include "flex/style.hpp"

namespace quorvex::flex {

class Node;

// One line of a leaf's content as an inline flow breaks it: the width it takes and where it
// ends (past its last character, in units the break function chose; the next line starts there).
struct LinePiece {
  float width = 0.0f;
  float hang = 0.0f;  // of the width, what hangs past the line's end (spaces that end it)
  std::uint32_t end = 0;
  // The last break opportunity within the leaf's last piece, should content with none at its
  // start follow the leaf: where the piece's last word starts (the piece's start when none comes
  // after it), the width from the piece's start to there, and to the end of the content before.
  std::uint32_t tail = 0;
  float tail_x = 0.0f;
  float tail_shown = 0.0f;
};
// A piece of a broken leaf as its inline flow placed it, in its owner's border-box coordinates
// as Layout is, with the range of content it shows.
struct Fragment {
  float left = 0.0f;
  float top = 0.0f;
  float width = 0.0f;
  float height = 0.0f;
  std::uint32_t begin = 0;
  std::uint32_t end = 0;
};

// A node's box after layout, relative to its owner's border box.
struct Layout {
  float left = 0.0f;
  float top = 0.0f;
  float width = 0.0f;
  float height = 0.0f;
};

namespace detail {

// A node's children, owned. Most containers hold one child, kept in the list itself; more live
// in a block with the count, the room and the child pointers, which the list's one pointer then
// points to, marked by its low bit (nodes and blocks are aligned to 8 or more). The owner deletes
// the children (Node's destructor, without recursing); the list frees only its block.
class ChildList {
 public:
  ChildList() = default;
  ChildList(ChildList const&) = delete;
  ChildList& operator=(ChildList const&) = delete;
  ~ChildList() { ::operator delete(block()); }

  std::size_t size() const { return has_block() ? block()->size : (head_ ? 1 : 0); }
  bool empty() const { return head_ == nullptr || (has_block() && block()->size == 0); }
  Node* operator[](std::size_t i) const { return begin()[i]; }
  Node* const* begin() const { return has_block() ? items() : &head_; }
  Node* const* end() const { return begin() + size(); }

  void reserve(std::size_t count) {
    if (count <= capacity()) return;
    if (count > std::numeric_limits<std::uint32_t>::max()) throw std::length_error("flex: too many children");
    Block* grown = static_cast<Block*>(::operator new(sizeof(Block) + count * sizeof(Node*)));
    std::size_t const n = size();
    grown->size = static_cast<std::uint32_t>(n);
    grown->capacity = static_cast<std::uint32_t>(count);
    if (n) std::memcpy(grown + 1, begin(), n * sizeof(Node*));
    ::operator delete(block());
    head_ = reinterpret_cast<Node*>(reinterpret_cast<std::uintptr_t>(grown) | 1);
  }
  // Room is made before anything moves, so a failed allocation leaves the list as it was.
  void insert(std::size_t index, Node* node) {
    if (!head_) {
      head_ = node;
      return;
    }
    std::size_t const n = size();
    if (n == capacity()) reserve(n < 2 ? 2 : n * 2);
    Node** const at = items();
    std::memmove(at + index + 1, at + index, (n - index) * sizeof(Node*));
    at[index] = node;
    ++block()->size;
  }
  Node* erase(std::size_t index) {
    if (!has_block()) return std::exchange(head_, nullptr);
    Node** const at = items();
    Node* const node = at[index];
    std::memmove(at + index, at + index + 1, (block()->size - index - 1) * sizeof(Node*));
    --block()->size;
    return node;
  }
  // Forgets every child (the caller has taken them) and frees the block.
  void release() {
    ::operator delete(block());
    head_ = nullptr;
  }

 private:
  struct Block {
    std::uint32_t size;
    std::uint32_t capacity;
  };
  bool has_block() const { return reinterpret_cast<std::uintptr_t>(head_) & 1; }
  // Null without a block.
  Block* block() const {
    return has_block() ? reinterpret_cast<Block*>(reinterpret_cast<std::uintptr_t>(head_) & ~std::uintptr_t{1})
                       : nullptr;
  }
  std::size_t capacity() const { return has_block() ? block()->capacity : 1; }
  Node** items() const { return reinterpret_cast<Node**>(block() + 1); }
  Node* head_ = nullptr;  // the only child, or the block's address with its low bit set
};

// What a layout was asked for: the border-box size and how binding it is per axis, and the
// sizes that percentages of the node's own margins, padding and size refer to.
struct Request {
  float width = kUndefined;
  float height = kUndefined;
  float owner_width = kUndefined;
  float owner_height = kUndefined;
  MeasureMode width_mode = MeasureMode::Undefined;
  MeasureMode height_mode = MeasureMode::Undefined;
  // The exact height is the outcome of flexing in a column whose own height is not definite:
  // percentages of the node's children do not resolve against it.
  bool height_indefinite : 1 = false;
  // The owner needs the node's baseline from this layout, even if it only measures.
  bool baseline_needed : 1 = false;
  // A measurement of the node's content for its own intrinsic min and max sizes: its caches,
  // which hold results bounded by them, neither answer it nor keep it.
  bool uncached : 1 = false;
};

// A layout's result as the caches keep it, with the sizes of the request it answered. The
// request's modes and flags are its key (CacheKey), kept apart so that the keys of the entries
// in the node pack with the node's other small fields.
struct CacheEntry {
  float request_width = kUndefined;
  float request_height = kUndefined;
  float owner_width = kUndefined;
  float owner_height = kUndefined;
  float width = 0.0f;
  float height = 0.0f;
  float content_width = 0.0f;
  float content_height = 0.0f;
  float baseline = kUndefined;  // NaN: not found (a measurement that did not need it)
};

// The modes of a cached request and the flags it was made with, packed in a byte; the run's
// direction among them, since results hold only for the same one.
struct CacheKey {
  std::uint8_t width_mode : 2 = 0;
  std::uint8_t height_mode : 2 = 0;
  std::uint8_t height_indefinite : 1 = 0;
  std::uint8_t rtl : 1 = 0;

  static CacheKey of(Request const& r, bool rtl) {
    CacheKey k;
    k.width_mode = static_cast<std::uint8_t>(r.width_mode);
    k.height_mode = static_cast<std::uint8_t>(r.height_mode);
    k.height_indefinite = r.height_indefinite;
    k.rtl = rtl;
    return k;
  }
  MeasureMode width() const { return static_cast<MeasureMode>(width_mode); }
  MeasureMode height() const { return static_cast<MeasureMode>(height_mode); }
};

inline constexpr std::size_t kMeasureCacheSize = 4;

// Facts about a style that layout asks for again and again. They depend only on the values given
// as percentages or intrinsic keywords, so the setters find them again when such a value comes
// or goes.
struct StyleFacts {
  bool refers_to_owner : 1 = false;  // a length is a percentage of the owner's size or stretches to it
  bool size_keyword : 1 = false;     // a size, min or max size is an intrinsic keyword
  // Per axis: a length of the axis (size, limits, insets, and for the width margins and
  // paddings, which are percentages of the owner's width) is a percentage, stretch or keyword,
  // so it resolves differently in an exact owner size than in an open one of the same value.
  bool relative_width : 1 = false;
  bool relative_height : 1 = false;
  bool content_limits : 1 = false;  // a min or max size is max-content or fit-content
};
StyleFacts style_facts(Style const& style);
// Whether replacing one value by another may change the facts.
inline bool changes_facts(Value const& old, Value const& now) {
  auto notable = [](Unit u) { return u != Unit::Undefined && u != Unit::Point && u != Unit::Auto; };
  return notable(old.unit) || notable(now.unit);
}

// Border-box lengths by axis (width, height); NaN for none.
struct ContentLimits {
  std::array<float, 2> min{kUndefined, kUndefined};
  std::array<float, 2> max{kUndefined, kUndefined};
};

// Side storage of a node: created the first time the node is measured in a second way or has
// content limits measured, and kept while it lives, so that such a node stops allocating.
struct NodeExtra {
  // Min and max sizes given as max-content or fit-content, as measured before the node was laid
  // out; NaN until then.
  ContentLimits content_limits;
  std::array<CacheEntry, kMeasureCacheSize - 1> measure_more{};
  std::array<CacheKey, kMeasureCacheSize - 1> measure_more_keys{};
  // Measurements of a container that the run `spill_pass` pushed out of the cache: the first
  // of them in the run's list (Run::spilled). Valid only during that run.
  std::uint32_t spill_pass = 0;
  std::uint32_t spill_head = 0;
  // Written by an inline flow that placed the node: the pieces of a broken leaf, and an
  // absolutely positioned child's static place (its border box's, margins aside; NaN for none).
  std::vector<Fragment> fragments;
  float static_left = kUndefined;
  float static_top = kUndefined;
};

// Every node has one: members are ordered so that no padding falls between them, and flags are
// bits.
struct NodeState {
  std::unique_ptr<NodeExtra> extra;
  Layout layout;
  float measured_width = 0.0f;
  float measured_height = 0.0f;
  // The measured size before the node's own min and max sizes bounded it: a flex basis taken
  // from content ignores them, they only bound the hypothetical size.
  float content_width = 0.0f;
  float content_height = 0.0f;
  // The first baseline found by the last container pass over the node; NaN for leaves.
  float baseline = kUndefined;

  // Caches survive between passes until the node is dirtied; a dirty node drops them on its
  // first visit in a pass (cache_pass records that visit). The first measurement is kept in the
  // node; the few nodes measured in more ways keep the rest beside it (`measure_entry`).
  CacheEntry measure_first{};
  CacheEntry layout_cache{};
  std::uint32_t cache_pass = 0;

  CacheKey measure_first_key{};
  CacheKey layout_cache_key{};
  StyleFacts facts;
  std::int8_t column = -1;  // the grid track taken in the owner's last pass (below kMaxGridTracks)
  std::uint8_t measure_cache_count : 3 = 0;
  std::uint8_t measure_cache_next : 2 = 0;
  bool layout_cache_valid : 1 = false;
  bool dirty : 1 = true;
  // Some child (or the gap) has a percentage of this node's inner size or a stretch or
  // fit-content size, which only resolve once that size is exact, or an item has such children:
  // a layout for an open size then cannot stand in for an exact one of the same value.
  // Kept per axis: a child relative along one axis only makes exactness matter along that one.
  bool exact_width_matters : 1 = false;
  bool exact_height_matters : 1 = false;
  // Whether its children lay out differently when its exact height is not definite: some
  // percentage below resolves against that height through this node and columns under it.
  bool definiteness_matters : 1 = false;
  // Offered at most some width, the node takes all of it rather than its max-content width
  // (a grid row with a fraction track, or a container with such an item): a max-content
  // result then cannot answer for an at-most width it fits in.
  bool fills_width : 1 = false;
  // Written by the owner's pass for its own use.
  bool definite_basis : 1 = false;  // from a length, not from content
  bool frozen : 1 = false;
  bool performed : 1 = false;  // laid out with final sizes in this pass of the owner
  // Made in storage the caller owns (Node::make_in): deleting the node must not free it.
  bool provided_storage : 1 = false;
  std::int8_t clamped : 2 = 0;  // last flex round: +1 raised to min, -1 lowered to max
  // An item of an inline flow that continues the previous item's last word (Node::set_no_break_before).
  bool no_break_before : 1 = false;

  NodeExtra& more() {
    if (!extra) extra = std::make_unique<NodeExtra>();
    return *extra;
  }
  // Forgets every cached result, those the current run spilled included.
  void drop_caches() {
    layout_cache_valid = false;
    measure_cache_count = 0;
    measure_cache_next = 0;
    if (extra) extra->spill_pass = 0;
  }
  // The measure cache's entry `i` (below kMeasureCacheSize) and its key.
  CacheEntry const& measure_entry(std::size_t i) const { return i == 0 ? measure_first : extra->measure_more[i - 1]; }
  CacheKey measure_key(std::size_t i) const { return i == 0 ? measure_first_key : extra->measure_more_keys[i - 1]; }
  void set_measure_entry(std::size_t i, CacheEntry const& entry, CacheKey key) {
    if (i == 0) {
      measure_first = entry;
      measure_first_key = key;
    } else {
      more().measure_more[i - 1] = entry;
      extra->measure_more_keys[i - 1] = key;
    }
  }
};

}  // namespace detail
}  // namespace quorvex::flex

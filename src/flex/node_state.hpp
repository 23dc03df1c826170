// Per-node bookkeeping of the layout algorithm: results, caches and the scratch values the
// owner's pass keeps on each child. Not part of the public interface.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "flex/style.hpp"

namespace quorvex::flex {

// A node's box after layout, relative to its owner's border box.
struct Layout {
  float left = 0.0f;
  float top = 0.0f;
  float width = 0.0f;
  float height = 0.0f;
};

namespace detail {

// What a layout was asked for: the border-box size and how binding it is per axis, and the
// sizes that percentages of the node's own margins, padding and size refer to.
// Small, since every cache entry holds one.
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
  // The run's direction: in a cache entry, results hold only for the same one.
  bool rtl : 1 = false;
};

struct CacheEntry {
  Request request;
  float width = 0.0f;
  float height = 0.0f;
  float content_width = 0.0f;
  float content_height = 0.0f;
  float baseline = kUndefined;  // NaN: not found (a measurement that did not need it)
};

inline constexpr std::size_t kMeasureCacheSize = 4;

// Facts about a style that layout asks for again and again. They depend only on the values given
// as percentages or intrinsic keywords, so the setters find them again when such a value comes
// or goes.
struct StyleFacts {
  bool refers_to_owner = false;  // a length is a percentage of the owner's size or stretches to it
  bool size_keyword = false;     // a size, min or max size is an intrinsic keyword
  // Per axis: a length of the axis (size, limits, insets, and for the width margins and
  // paddings, which are percentages of the owner's width) is a percentage, stretch or keyword,
  // so it resolves differently in an exact owner size than in an open one of the same value.
  bool relative_width = false;
  bool relative_height = false;
  bool content_limits = false;   // a min or max size is max-content or fit-content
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

// Members are ordered so that no padding falls between them: every node has one.
struct NodeState {
  // Min and max sizes given as max-content or fit-content, as measured before the node was laid
  // out; null until then (few nodes have them).
  std::unique_ptr<ContentLimits> content_limits;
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
  std::unique_ptr<std::array<CacheEntry, kMeasureCacheSize - 1>> measure_more;
  CacheEntry layout_cache{};
  std::uint32_t cache_pass = 0;
  StyleFacts facts;
  std::uint8_t measure_cache_count = 0;
  std::uint8_t measure_cache_next = 0;
  bool layout_cache_valid = false;
  bool dirty = true;
  // Some child (or the gap) has a percentage of this node's inner size or a stretch or
  // fit-content size, which only resolve once that size is exact, or an item has such children:
  // a layout for an open size then cannot stand in for an exact one of the same value.
  // Kept per axis: a child relative along one axis only makes exactness matter along that one.
  bool exact_width_matters = false;
  bool exact_height_matters = false;
  // Whether its children lay out differently when its exact height is not definite: some
  // percentage below resolves against that height through this node and columns under it.
  bool definiteness_matters = false;

  // Written by the owner's pass for its own use.
  bool definite_basis = false;  // from a length, not from content
  bool frozen = false;
  std::int8_t clamped = 0;  // last flex round: +1 raised to min, -1 lowered to max
  bool performed = false;   // laid out with final sizes in this pass of the owner
  float flex_basis = 0.0f;
  float target_main = 0.0f;  // resolved border-box main size
  float main_pos = 0.0f;     // from the owner's leading content edge, margin included
  float cross_pos = 0.0f;
  std::int32_t column = -1;

  // The measure cache's entry `i` (below kMeasureCacheSize); the side entries are made on first
  // write and kept while the node lives, so that a node measured in many ways stops allocating.
  CacheEntry const& measure_entry(std::size_t i) const { return i == 0 ? measure_first : (*measure_more)[i - 1]; }
  CacheEntry& measure_slot(std::size_t i) {
    if (i == 0) return measure_first;
    if (!measure_more) measure_more = std::make_unique<std::array<CacheEntry, kMeasureCacheSize - 1>>();
    return (*measure_more)[i - 1];
  }
};

}  // namespace detail
}  // namespace quorvex::flex

// A table of per-item computed styles that share their storage: each distinct style is kept once,
// together with the style it was made from (its source), and an item holds the number of its
// entry. The layout pass keeps its blocks' styles in one: a page has a few dozen distinct styles
// over many thousand blocks, and what the pass changes in them (collapsed margins, resolved
// percentages, clearance) makes few more.
//
// Sources: an item added with push_back() is its own source; assign() gives an item another style
// made from the same source; rebase() gives it a new source and a style made from that. Entries
// are told apart by their bytes and source (two equal styles of one source share an entry).
//
// References: a style read from the table stays valid, and unchanged, until clear() or the
// table's end; entries never move or change (an item that changes style takes another entry).
// Errors: none; indexes are taken on trust. Threading: none of its own.
#pragma once

#include <cstdint>
#include <deque>
#include <unordered_map>
#include <vector>

#include "framework/style/style_records.hpp"

namespace quorvex::detail {

class StyleTable {
 public:
  StyleTable() = default;
  // One item per style, each its own source.
  explicit StyleTable(std::vector<ComputedStyle> const& styles);
  // Items read their entries by address: a copy would read the original's.
  StyleTable(StyleTable const&) = delete;
  StyleTable& operator=(StyleTable const&) = delete;
  StyleTable(StyleTable&&) noexcept = default;
  StyleTable& operator=(StyleTable&&) noexcept = default;

  size_t size() const { return of_.size(); }
  bool empty() const { return of_.empty(); }
  ComputedStyle const& operator[](size_t i) const { return *styles_[of_[i]]; }
  // The style item i's style was made from.
  ComputedStyle const& source(size_t i) const { return *styles_[entries_[of_[i]].source]; }
  // Distinct styles kept, sources included.
  size_t entry_count() const { return entries_.size(); }
  ComputedStyle const& entry(size_t e) const { return *styles_[e]; }

  // The items' styles in order.
  class Iterator {
   public:
    Iterator(StyleTable const& table, size_t i) : table_(&table), i_(i) {}
    ComputedStyle const& operator*() const { return (*table_)[i_]; }
    Iterator& operator++() {
      ++i_;
      return *this;
    }
    bool operator==(Iterator const& o) const { return i_ == o.i_; }

   private:
    StyleTable const* table_;
    size_t i_;
  };
  Iterator begin() const { return {*this, 0}; }
  Iterator end() const { return {*this, size()}; }

  // No items and no entries; the item array keeps its storage for the next fill.
  void clear();
  // Appends an item whose style and source is `style`. Reading the style store's styles, which
  // stay put while it is not written, costs a look-up by address for each one seen before.
  void push_back(ComputedStyle const& style);
  // Item i takes `style`, made from its present source.
  void assign(size_t i, ComputedStyle const& style);
  // Item i takes `source` as its source and `style`, made from it.
  void rebase(size_t i, ComputedStyle const& source, ComputedStyle const& style);

 private:
  static constexpr uint32_t kOwnSource = ~uint32_t(0);
  struct Entry {
    ComputedStyle style;
    uint32_t source = 0;  // the entry's own number for a source
  };
  // The entry of `style` made from `source` (kOwnSource: its own), made when there is none.
  uint32_t intern(ComputedStyle const& style, uint32_t source);

  std::vector<uint32_t> of_;                         // per item, its entry
  std::deque<Entry> entries_;                        // never moves an entry
  std::vector<ComputedStyle const*> styles_;         // per entry, its style (a quicker read)
  std::unordered_map<uint64_t, uint32_t> by_sum_;    // entries by fingerprint and source
  std::unordered_map<void const*, uint32_t> by_address_;  // push_back's styles seen, by address
};

}  // namespace quorvex::detail

// Which rows of a virtual list are built, and how large the spacers in place of the others are.
//
// Every size these compute with is a finite number of at least 1 (options-list entries: at least
// 0), and every index is reached by saturating arithmetic, so no input divides by zero, converts
// an infinite or out-of-range double to an index, or wraps around.
#pragma once

#include <cstddef>
#include <functional>

#include "quorvex/virtual_list.hpp"

namespace quorvex::detail {

// The largest row size in px; larger sizes (infinity included) are lowered to it.
inline constexpr double kMaxRowSize = 1e6;

// The largest extent in px a provider list takes in layout. Layout positions are floats, which
// hold every half pixel exactly only below 2^23: a longer list is laid out at this extent, and
// its scroll position is scaled onto its rows (see provider_window).
inline constexpr double kMaxListExtent = 8388608.0;

// A default row size fit to compute with: below 1 (NaN included) gives 1.
double sane_row_size(double px);
// `a + b`, saturating at SIZE_MAX.
std::size_t saturating_add(std::size_t a, std::size_t b);
// A non-negative double as an index, saturating: NaN and values of 0 or less give 0.
std::size_t index_from(double value);

// --- Fixed-window (options) lists ----------------------------------------------------------------

// size(i): entry i of item_sizes when there is one (0 or less, NaN included, counting as 0),
// else item_size made sane.
class OptionsRowSizes {
 public:
  explicit OptionsRowSizes(VirtualListOptions const& options);
  double uniform() const { return uniform_; }
  double size(std::size_t i) const;
  // The sum of size(i) for i in [begin, end); linear in the listed sizes only.
  double sum(std::size_t begin, std::size_t end) const;

 private:
  std::vector<double> const& listed_;
  double uniform_;
};

struct OptionsWindow {
  std::size_t first = 0;        // first visible row, at most item_count
  std::size_t visible_end = 0;  // end of the visible rows
  std::size_t begin = 0;        // built rows: [begin, end)
  std::size_t end = 0;
};

OptionsWindow options_window(VirtualListOptions const& options);

// --- Provider lists and trees --------------------------------------------------------------------

// size(i): item_size(i) when set, finite and above 0, else the default; made sane.
class ProviderRowSizes {
 public:
  ProviderRowSizes(std::function<double(std::size_t)> const& item_size, double default_size);
  bool uniform() const { return !item_size_ || !*item_size_; }
  double default_size() const { return default_; }
  double size(std::size_t i) const;

 private:
  std::function<double(std::size_t)> const* item_size_;
  double default_;
};

struct ProviderWindow {
  std::size_t first = 0;  // first visible row
  std::size_t begin = 0;  // built rows: [begin, end)
  std::size_t end = 0;
  double lead = 0;   // px of the rows before begin
  double trail = 0;  // px of the rows from end on
};

// The rows of `count` for the scroll position `offset` and the viewport extent `viewport` (both
// 0 when unknown): two before the first visible row; after it, the rows that cover the viewport
// and three more (four with uniform sizes), or 98 rows when the viewport is unknown. Uniform
// sizes cost O(1); per-row sizes ask every row once for the total, then the rows up to the end.
//
// A list whose rows add up to more than kMaxListExtent is laid out at that extent: the scroll
// range maps linearly onto the rows' range (the end of one onto the end of the other), and the
// spacers put the row at the mapped position where the viewport starts. Scrolling such a list
// moves through its rows faster than a pixel a pixel, always forward, down to its last rows.
ProviderWindow provider_window(std::size_t count, ProviderRowSizes const& sizes, double offset, double viewport);

}  // namespace quorvex::detail

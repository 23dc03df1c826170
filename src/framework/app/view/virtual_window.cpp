// The windows of virtual lists: built rows and spacer sizes (see virtual_window.hpp).
#include "framework/app/view/virtual_window.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace quorvex::detail {

double sane_row_size(double px) {
  if (!(px >= 1)) return 1;
  return std::min(px, kMaxRowSize);
}

std::size_t saturating_add(std::size_t a, std::size_t b) { return b > SIZE_MAX - a ? SIZE_MAX : a + b; }

std::size_t index_from(double value) {
  if (!(value > 0)) return 0;
  // 2^64 is the first double a size_t cannot hold.
  if (value >= 18446744073709551616.0) return SIZE_MAX;
  return std::size_t(value);
}

// --- Fixed-window (options) lists ----------------------------------------------------------------

namespace {

double listed_size(double px) { return px > 0 ? std::min(px, kMaxRowSize) : 0.0; }

}  // namespace

OptionsRowSizes::OptionsRowSizes(VirtualListOptions const& options)
    : listed_(options.item_sizes), uniform_(sane_row_size(options.item_size)) {}

double OptionsRowSizes::size(std::size_t i) const { return i < listed_.size() ? listed_size(listed_[i]) : uniform_; }

double OptionsRowSizes::sum(std::size_t begin, std::size_t end) const {
  if (begin >= end) return 0;
  double total = 0;
  std::size_t const listed_end = std::min(end, listed_.size());
  for (std::size_t i = begin; i < listed_end; ++i) total += listed_size(listed_[i]);
  std::size_t const uniform_begin = std::max(begin, listed_.size());
  if (end > uniform_begin) total += double(end - uniform_begin) * uniform_;
  return total;
}

OptionsWindow options_window(VirtualListOptions const& options) {
  std::size_t const n = options.item_count;
  OptionsWindow w;
  w.first = std::min(options.first_item, n);
  w.visible_end = w.first + std::min(options.visible_items, n - w.first);
  w.end = std::min(n, saturating_add(w.visible_end, options.overscan));
  w.begin = options.overscan < w.first ? w.first - options.overscan : 0;
  return w;
}

// --- Provider lists and trees --------------------------------------------------------------------

ProviderRowSizes::ProviderRowSizes(std::function<double(std::size_t)> const& item_size, double default_size)
    : item_size_(&item_size), default_(sane_row_size(default_size)) {}

double ProviderRowSizes::size(std::size_t i) const {
  if (uniform()) return default_;
  double const px = (*item_size_)(i);
  // An answer that is not a finite positive number (NaN, an infinity) is no size: the default.
  return px > 0 && std::isfinite(px) ? sane_row_size(px) : default_;
}

namespace {

// Rows that are not measured: built after the first visible row when the viewport is unknown,
// and beyond the rows covering a known viewport.
constexpr std::size_t kRowsWithoutViewport = 98;
constexpr std::size_t kRowsBeforeFirst = 2;
constexpr std::size_t kExtraUniformRows = 4;
constexpr std::size_t kExtraMeasuredRows = 3;

struct Scroll {
  double y = 0;  // clamped into the scrollable range
  double viewport = 0;
};

Scroll clamp_scroll(double total, double offset, double viewport) {
  Scroll s;
  s.viewport = viewport > 0 ? viewport : 0;  // NaN and negative extents are unknown
  double const largest = s.viewport > 0 ? total - s.viewport : total;
  double const upper = largest > 0 ? largest : 0;
  s.y = offset > 0 ? std::min(offset, upper) : 0;  // NaN gives 0
  return s;
}

std::size_t begin_of(std::size_t first, std::size_t count) {
  std::size_t const begin = first >= kRowsBeforeFirst ? first - kRowsBeforeFirst : 0;
  return std::min(begin, count);
}

ProviderWindow uniform_window(std::size_t count, double d, double total, double offset, double viewport) {
  Scroll const scroll = clamp_scroll(total, offset, viewport);
  ProviderWindow w;
  if (scroll.y > 0 && count > 0) w.first = std::min(index_from(std::floor(scroll.y / d)), count - 1);
  w.begin = begin_of(w.first, count);
  std::size_t const after = scroll.viewport > 0
                                ? saturating_add(index_from(std::floor(scroll.viewport / d)), kExtraUniformRows)
                                : kRowsWithoutViewport;
  w.end = std::min(saturating_add(w.first, after), count);
  w.lead = double(w.begin) * d;
  w.trail = std::max(0.0, total - double(w.end) * d);
  return w;
}

// The sum of size(i) for i in [begin, end).
double measured_sum(ProviderRowSizes const& sizes, std::size_t begin, std::size_t end) {
  double total = 0;
  for (std::size_t i = begin; i < end; ++i) total += sizes.size(i);
  return total;
}

ProviderWindow measured_window(std::size_t count, ProviderRowSizes const& sizes, double total, double offset,
                               double viewport) {
  Scroll const scroll = clamp_scroll(total, offset, viewport);
  ProviderWindow w;
  // below[k]: the sum of the sizes before first - k, for the leading spacer.
  double below[kRowsBeforeFirst + 1] = {0, 0, 0};
  if (scroll.y > 0 && count > 0) {
    w.first = count - 1;
    double running = 0;
    for (std::size_t i = 0; i < count; ++i) {
      double const next = running + sizes.size(i);
      if (next > scroll.y || i + 1 == count) {
        w.first = i;
        below[0] = running;
        break;
      }
      below[2] = below[1];
      below[1] = running;
      running = next;
    }
  }
  w.begin = begin_of(w.first, count);
  w.lead = below[w.first - w.begin];
  std::size_t end = saturating_add(w.first, kRowsWithoutViewport);
  if (scroll.viewport > 0) {
    double covered = 0;
    std::size_t rows = 0;
    for (std::size_t i = w.first; i < count; ++i) {
      covered += sizes.size(i);
      ++rows;
      if (covered >= scroll.viewport) break;
    }
    end = saturating_add(w.first, rows + kExtraMeasuredRows);
  }
  w.end = std::min(end, count);
  double up_to_end = below[0];
  for (std::size_t i = w.first; i < w.end; ++i) up_to_end += sizes.size(i);
  w.trail = std::max(0.0, total - up_to_end);
  return w;
}

// A list longer than the layout holds: the layout scroll range [0, kMaxListExtent - viewport]
// maps linearly onto the rows' range [0, total - viewport].
struct ScaledScroll {
  double layout_y = 0;   // the list's scroll position, clamped
  double virtual_y = 0;  // the position among the rows it stands for
};

ScaledScroll scale_scroll(double total, double offset, double viewport) {
  Scroll const layout = clamp_scroll(kMaxListExtent, offset, viewport);
  double const layout_range = std::max(kMaxListExtent - layout.viewport, 0.0);
  double const row_range = std::max(total - layout.viewport, 0.0);
  ScaledScroll s;
  s.layout_y = layout.y;
  if (layout_range > 0) s.virtual_y = layout.y / layout_range * row_range;
  return s;
}

}  // namespace

ProviderWindow provider_window(std::size_t count, ProviderRowSizes const& sizes, double offset, double viewport) {
  bool const uniform = sizes.uniform();
  double const d = sizes.default_size();
  auto const extent = [&](std::size_t begin, std::size_t end) {
    return uniform ? double(end - begin) * d : measured_sum(sizes, begin, end);
  };
  double const total = extent(0, count);
  auto const window = [&](double y) {
    return uniform ? uniform_window(count, d, total, y, viewport) : measured_window(count, sizes, total, y, viewport);
  };
  if (!(total > kMaxListExtent)) return window(offset);
  // A list longer than the layout holds is laid out at kMaxListExtent: the lead is shortened by
  // how far the rows' positions run ahead of the layout's, so that the row at the scaled
  // position starts where the viewport does (whole pixels, none below 0); the trail fills the
  // rest. Near the top the rows before the first visible one find no room and are left out.
  ScaledScroll const scaled = scale_scroll(total, offset, viewport);
  ProviderWindow w = window(scaled.virtual_y);
  double const ahead = scaled.virtual_y - scaled.layout_y;
  if (w.lead < ahead) {
    w.lead += extent(w.begin, w.first);
    w.begin = w.first;
  }
  w.lead = std::clamp(std::round(w.lead - ahead), 0.0, kMaxListExtent);
  w.trail = std::clamp(kMaxListExtent - w.lead - extent(w.begin, w.end), 0.0, kMaxListExtent);
  return w;
}

}  // namespace quorvex::detail

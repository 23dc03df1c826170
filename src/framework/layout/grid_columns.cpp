// Column widths of grid containers.
#include "framework/layout/grid_columns.hpp"

#include <algorithm>

#include "framework/layout/box_metrics.hpp"

namespace quorvex::detail {

namespace {

using CS = ComputedStyle;

bool is_grid_with_tracks(BlockLayoutInput const& in) {
  // The track count test also keeps the remainder by track_count in assign_grid_column_caps from
  // dividing by zero, since items are counted only under parents that pass here.
  CS::Display const d = in.style->display;
  return (d == CS::Display::Grid || d == CS::Display::InlineGrid) && in.track_count > 0;
}

bool is_grid_item(CS const& s) {
  return s.display != CS::Display::None && s.position != CS::Position::Absolute && s.position != CS::Position::Fixed;
}

// The width of each track (0 for fixed ones, which keep their own) in a container's content box.
std::vector<float> fraction_widths(BlockLayoutInput const& grid, int content_width) {
  // A null track list gives no widths, and the caller takes an empty result as a grid without
  // columns to cap.
  size_t const count = grid.tracks ? std::min<size_t>(grid.track_count, kMaxGridTracks) : 0;
  float fixed = 0, fractions = 0;
  for (size_t t = 0; t < count; ++t) {
    fixed += grid.tracks[t].px > 0 ? float(grid.tracks[t].px) : 0.0f;
    fractions += grid.tracks[t].px <= 0 && grid.tracks[t].fr > 0 ? float(grid.tracks[t].fr) / 100.0f : 0.0f;
  }
  float const gaps = count > 1 ? float(count - 1) * std::max<float>(grid.style->column_gap, 0) : 0.0f;
  float const free = std::max(0.0f, float(content_width) - fixed - gaps);
  std::vector<float> widths(count, 0.0f);
  // With 400 px of content, 10 px gaps and tracks of 100 px, fr 100 and fr 200, 280 px are free
  // and the widths are 0, 93.3 and 186.7. Fractions summing below 1 leave space over: a lone fr 50
  // gets half.
  for (size_t t = 0; t < count; ++t)
    if (grid.tracks[t].px <= 0 && grid.tracks[t].fr > 0)
      widths[t] = free * (float(grid.tracks[t].fr) / 100.0f) / std::max(fractions, 1.0f);
  return widths;
}

}  // namespace

bool assign_grid_column_caps(std::vector<BlockLayoutInput>& inputs, std::span<Rect const> rects) {
  size_t const n = inputs.size();
  std::vector<size_t> item_count(n, 0);
  bool any_grid = false;
  for (size_t i = 0; i < n; ++i) {
    int32_t const p = inputs[i].parent;
    if (p < 0 || size_t(p) >= i || !is_grid_with_tracks(inputs[size_t(p)]) || !is_grid_item(*inputs[i].style)) continue;
    ++item_count[size_t(p)];
    any_grid = true;
  }
  if (!any_grid || rects.size() < n) return false;
  // Widths of the fraction columns of each grid with a short line; empty for the others.
  std::vector<std::vector<float>> columns(n);
  bool any = false;
  for (size_t g = 0; g < n; ++g) {
    // Five items on three tracks leave a remainder of 2, a short last line; six fill theirs, so
    // that grid needs no caps.
    if (item_count[g] == 0 || item_count[g] % inputs[g].track_count == 0) continue;
    columns[g] = fraction_widths(inputs[g], rects[g].w - horizontal_padding_border(*inputs[g].style));
    any = true;
  }
  if (!any) return false;
  std::vector<size_t> position(n, 0);
  for (size_t i = 0; i < n; ++i) {
    int32_t const p = inputs[i].parent;
    if (p < 0 || size_t(p) >= i || columns[size_t(p)].empty() || !is_grid_item(*inputs[i].style)) continue;
    // The position advances for items on fixed tracks too, or later ones would land in the wrong
    // column. On three tracks the fourth item wraps to column 0.
    float const width = columns[size_t(p)][position[size_t(p)]++ % columns[size_t(p)].size()];
    CS const& s = *inputs[i].style;
    // Margins come out of the column, so 93.3 px with 5 px on both sides caps the item at 83. The
    // floor of 1 matters because 0 stands for no cap.
    if (width > 0) inputs[i].column_cap = std::max(1, int(width + 0.5f) - s.margin_left - s.margin_right);
  }
  return true;
}

}  // namespace quorvex::detail

// Column widths of grid containers. The flex engine's column grid shares a line's free space
// among its fraction tracks, so an item on a line with fewer items than tracks (the last line of
// most grids) takes more than its column. Between the layout pass's two flex runs, the width of
// every fraction column is computed from the container's first-run width as CSS grid sizes it
// (the space left after fixed tracks and gaps, shared by fractions) and becomes a cap on the
// items of that column, so the second run keeps them to their columns.
#pragma once

#include <span>
#include <vector>

#include "framework/layout/flex_bridge.hpp"
#include "quorvex/types.hpp"

namespace quorvex::detail {

// Sets `column_cap` on the items of fraction columns of grids with an incomplete line; true when
// one was set (a second run is due).
bool assign_grid_column_caps(std::vector<BlockLayoutInput>& inputs, std::span<Rect const> rects);

}  // namespace quorvex::detail

// Column grid: storing track hints on a container.
#include <algorithm>

#include "flex/flex.hpp"

namespace quorvex::flex {

void Node::set_grid_template_columns(GridTrack const* tracks, std::size_t count) {
  // Built aside and compared, so setting the same tracks again keeps the cached layout.
  GridTemplate grid;
  if (tracks != nullptr) {
    std::size_t const examined = std::min(count, kMaxGridTracks);
    for (std::size_t i = 0; i < examined; ++i) {
      GridTrack const& hint = tracks[i];
      bool const known_kind = hint.kind == TrackKind::Fixed || hint.kind == TrackKind::Fraction;
      if (!known_kind || !(hint.value > 0.0f)) continue;  // also drops NaN
      grid.tracks[grid.count] = hint;
      grid.tracks[grid.count].value = std::min(hint.value, Value::kMaxLength);  // infinity included
      ++grid.count;
    }
  }
  if (style_.grid == grid) return;
  style_.grid = grid;
  mark_dirty();
}

GridTrack Node::grid_template_column(std::size_t index) const {
  return index < style_.grid.count ? style_.grid.tracks[index] : GridTrack{};
}

}  // namespace quorvex::flex

// Column grid: storing track hints on a container.
#include <algorithm>

#include "flex/flex.hpp"

namespace quorvex::flex {

void Node::set_grid_template_columns(GridTrack const* tracks, std::size_t count_arg) {
  // Built aside and compared, so setting the same tracks again keeps the cached layout.
  GridTemplate::Tracks accepted{};
  std::uint8_t count = 0;
  if (tracks != nullptr) {
    std::size_t const examined = std::min(count_arg, kMaxGridTracks);
    for (std::size_t i = 0; i < examined; ++i) {
      GridTrack const& hint = tracks[i];
      bool const known_kind = hint.kind == TrackKind::Fixed || hint.kind == TrackKind::Fraction;
      if (!known_kind || !(hint.value > 0.0f)) continue;  // also drops NaN
      accepted[count] = hint;
      accepted[count].value = std::min(hint.value, Value::kMaxLength);  // infinity included
      ++count;
    }
  }
  GridTemplate const grid(accepted, count);
  if (style_.grid() == grid) return;
  style_.set_grid(grid);
  mark_dirty();
}

GridTrack Node::grid_template_column(std::size_t index) const { return style_.grid().track(index); }

}  // namespace quorvex::flex

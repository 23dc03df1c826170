// Floats. A float that is not a flex item leaves the flex flow (the bridge makes it an absolute
// box) and is placed here once its parent's box is known: left floats side by side from the left
// edge of the parent's content box, right floats from its right edge, each no higher than the
// bottom of the in-flow box before it; a float that does not fit beside the floats of its line
// starts a new line below them. Its descendants move with it.
//
// Deliberately unlike CSS: in-flow content does not flow around floats (line boxes are not
// shortened) and floats do not grow their parent.
#pragma once

#include <vector>

#include "framework/document/model/block.hpp"
#include "framework/style/style_records.hpp"
#include "quorvex/types.hpp"

namespace quorvex::detail {

// `styles`: the pass's style copies; `root_content`: the content box that top-level floats are
// placed in. Rewrites the rectangles (integer and float) of floats and their descendants.
void place_floats(BlockList& blocks, std::vector<std::vector<int>> const& children,
                  std::vector<ComputedStyle> const& styles, Rect const& root_content);

}  // namespace quorvex::detail

// Floats. A float that is not a flex item leaves the flex flow (the bridge makes it an absolute
// box) and is placed here once its parent's box is known: left floats side by side from the left
// edge of the parent's content box, right floats from its right edge, each no higher than the
// in-flow box before it ends or an earlier float's top; a float that does not fit beside the
// floats its height meets goes down past the first of them to end, until it fits or meets none.
// Its descendants move with it.
//
// A float that clears (clear: left, right or both) starts below the floats it clears. An in-flow
// box that clears starts below those floats too, where it would stand above them without it
// (CSS): add_clearance finds such boxes after a pass, and the next pass lays each out with its
// clearance as top margin, apart from the margins above it, so its parent grows with it (an
// empty box that clears as the last child makes its parent hold the floats).
//
// Deliberately unlike CSS: in-flow content does not flow around floats (line boxes are not
// shortened) and floats do not grow their parent.
#pragma once

#include <span>
#include <vector>

#include "framework/core/child_lists.hpp"
#include "framework/document/model/block.hpp"
#include "framework/style/style_table.hpp"
#include "quorvex/types.hpp"

namespace quorvex::detail {

// Absolute and fixed boxes whose insets are auto on an axis take their static place on it, as the
// engine cannot give it (it places them as their parent's only item, and fixed boxes in the
// viewport): in block flow, below the in-flow boxes before them (from where the flow put a
// relatively offset box) and the margins that adjoin their bottoms so far (`flow_ends`, per block
// from margin collapsing; without it, each one's bottom margin as collapsed); a fixed box across at
// its parent's content edge, and in a flex or grid parent where its content starts. Before
// place_floats, so that those inside floats follow them. Their descendants move with them, fixed
// ones aside. `body`: the body's style, whose content box `root_content` is.
void place_static_positions(BlockList& blocks, ChildLists const& children, StyleTable const& styles,
                            std::span<int16_t const> flow_ends, Rect const& root_content, ComputedStyle const& body);

// `styles`: the pass's styles; `flow_ends` as for place_static_positions: a float starts no higher
// than where the in-flow box before it ends; `root_content`: the content box that top-level floats
// are placed in. Rewrites the rectangles (integer and float) of floats and their descendants.
void place_floats(BlockList& blocks, ChildLists const& children, StyleTable const& styles,
                  std::span<int16_t const> flow_ends, Rect const& root_content);

// After place_floats: absolute boxes inside floats whose containing block is outside them (the
// engine places them against the float, which it lays out as an absolute box of its own) are
// placed by their insets against their containing block, the nearest positioned or transformed
// ancestor or else `initial`, the initial containing block; fixed boxes, which moved with the
// float, likewise against the nearest transformed ancestor or else `viewport`. An axis without
// insets keeps the static place in the float. Sizes stay as the engine gave them.
void place_absolute_in_floats(BlockList& blocks, ChildLists const& children, StyleTable const& styles,
                              Rect const& initial, Rect const& viewport);

// After place_floats: the clearance of the in-flow boxes that clear floats, in `clearance` (per
// block kNoClearance or the distance from where the flow before the box ends to its top border
// edge, sized to the block count when any is set). The floats a box clears are those before it
// in its block formatting context (in its parent or further out, in earlier blocks too). A box
// without clearance whose top border edge stands above their bottom margin edge gets it, enough to
// stand there; one with clearance has it mended by what it misses. True when any changed.
bool add_clearance(BlockList const& blocks, StyleTable const& styles, std::span<int16_t const> flow_ends,
                   Rect const& root_content, std::vector<int>& clearance);

}  // namespace quorvex::detail

// Block-flow margin collapsing. The flex engine adds margins; CSS block flow collapses adjoining
// vertical margins. Before the engine runs, the margins in the layout pass's own style table
// are rewritten so that adding them gives the collapsed result: a parent's margin absorbs the
// margin of its first (and, with an auto height, its last) block child, and the gap between two
// adjacent block siblings becomes the collapsed value of their margins. The style store is never
// touched.
//
// Collapsing parents have display block or list-item and do not start a block formatting context
// (floats, absolute boxes, boxes that clip their overflow, flex and grid items); block-level boxes
// have display block, flex, grid or list-item and are in flow; anonymous inline runs are neither.
// An empty block (no content, height, padding or border, and only children that are empty in
// the same way) lets the margins above and below it collapse together through it, and a parent's
// margin absorbs the margins of its first children up to the first one that is not empty. A box
// that is not block-level breaks the chain of siblings; floats, absolute, fixed and undisplayed
// boxes are passed over (a block holding only such boxes can be empty). Margins that nothing
// after them takes keep their room inside the parent. A box with clearance (below floats it
// clears) is separated by it from the margins above. Deep chains collapse one level per parent,
// innermost first, without recursion.
#pragma once

#include <cstdint>
#include <limits>
#include <span>
#include <vector>

#include "framework/core/child_lists.hpp"
#include "framework/style/style_table.hpp"

namespace quorvex::detail {

// The CSS rule for two adjoining margins: the largest positive one plus the most negative one,
// clamped to the computed style's 16-bit range.
int combine_margins(int outer, int inner);

// A block's top and bottom margins while they collapse.
struct VerticalMargins {
  int16_t top = 0, bottom = 0;
};

// Marks a block without clearance in the `clearance` list of collapse_block_flow_vertical_margins.
inline constexpr int kNoClearance = std::numeric_limits<int>::min();

// Flags of a block for margin collapsing.
inline constexpr uint8_t kFlowInlineRun = 1;   // an anonymous inline run
inline constexpr uint8_t kFlowHasContent = 2;  // text or an image of its own

// `children`: per block, its child blocks in order; `parents`: per block, its parent (negative
// for a top-level block); `flags`: per block, kFlow* bits; `styles`: per block, its style, which
// takes the collapsed margins. `outer_top`, when given, is the top margin of the box the
// top-level blocks stand in (the body), which adjoins theirs: it takes the margins of the first
// of them as a parent's takes its first children's; `outer_bottom` likewise its bottom margin
// and the last ones'. `flow_ends`, when given, takes per block how far below its border box a
// float or an absolute box at its static place after it starts: in block flow the margins that
// adjoin its bottom so far (its own bottom margin before a parent took it, and an empty box's
// margins it collapses with), elsewhere its bottom margin as collapsed. `clearance`, when given,
// holds per block kNoClearance or, for a box with clearance, how far below the end of the flow
// before it (the margins above it included) its top border edge stands: that becomes its top
// margin, which then collapses with no margin above it (its parent's or a sibling's); an empty one
// passes its margins on to what follows it but not to its parent's bottom margin.
void collapse_block_flow_vertical_margins(ChildLists const& children, std::span<int32_t const> parents,
                                          std::span<uint8_t const> flags, StyleTable& styles,
                                          int16_t* outer_top = nullptr, int16_t* outer_bottom = nullptr,
                                          std::vector<int16_t>* flow_ends = nullptr,
                                          std::span<int const> clearance = {});

}  // namespace quorvex::detail

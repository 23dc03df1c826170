// The flex style of each node of the bridge (flex_bridge.hpp), from its block's layout input: the
// value tables from computed styles to the engine's, blocks as columns, table rows as rows, grid
// containers on the column grid, flex items with their factors, automatic minimum sizes and
// struts, positioned and fixed boxes, blocked percentages. Pure functions over the inputs:
// nothing is kept.
#pragma once

#include <span>
#include <vector>

#include "flex/flex.hpp"
#include "framework/layout/flex_bridge.hpp"

namespace quorvex::detail {

// Facts of the whole input list that each node's style needs.
struct NodeStyleFacts {
  std::vector<uint8_t> ignore_auto;  // by input: auto margins of a full row of percentages ignored
  std::vector<uint8_t> looked_past;  // by input: a static box absolute boxes look past
  // By input: its percentage height, or percentage basis in a column, is one of an indefinite
  // height, which computes to auto (the content's size for a basis).
  std::vector<uint8_t> height_blocked;
  ComputedStyle const* root = nullptr;
  // By input: an item of an inline run whose text starts without a break opportunity after an
  // item whose text ends without one (a word across both, as in `<b>bo</b>ld`).
  std::vector<uint8_t> no_break_before;
};

// The list facts from the inputs' parents and styles (parents precede their children); the inputs
// themselves are read only for the chains of percentage heights.
NodeStyleFacts node_style_facts(std::span<int32_t const> parents, std::span<ComputedStyle const* const> styles,
                                std::span<BlockLayoutInput const> inputs, ComputedStyle const* root);

// By input: 1 where its percentage height is one of an indefinite height, which computes to auto
// (as node_style_facts finds); empty when no input has a percentage height. The body's own style
// is not looked at: a flex body's items count as of auto height.
std::vector<uint8_t> percent_heights_computing_to_auto(std::span<BlockLayoutInput const> inputs);

// By input: the items of inline runs that continue the previous item's last word, inline text on
// both sides of the boundary with no space there (NodeStyleFacts::no_break_before).
std::vector<uint8_t> joined_items(std::span<BlockLayoutInput const> inputs);

// Whether an inline run indents its first line: the run of a block container with a text indent.
// The run of an inline box (a link, a span) continues its parent's line, whatever it inherits.
bool run_indents(ComputedStyle const& run, ComputedStyle const* container);

// Describes input i onto a node whose style is the default; `leaf` when no input names it as
// parent.
void describe_node(flex::Node& node, std::span<BlockLayoutInput const> inputs, size_t i, NodeStyleFacts const& facts,
                   bool leaf);
// The root: the initial containing block, the viewport's size (a height of 0 or less leaves it
// as tall as its content).
void describe_root(flex::Node& node, int width, int height);
// The body: `root` its style (may be null), `box` where the layout pass put it across.
void describe_body(flex::Node& node, ComputedStyle const* root, BodyBox const& box);
// The containing block of fixed boxes: the viewport at the document's origin.
void describe_viewport(flex::Node& node, int width, int height);

}  // namespace quorvex::detail

// Hover and active chains: the hovered (pressed) block and all its ancestors carry the hover
// (active) state bit in the style store, which the pseudo-class rules read. A refresh brings the
// chain and the bits in step with `hovered_block` (`active_block`) and restyles only what the
// state rules can reach from the blocks whose bit changed (the block itself for a rule with the
// state on its subject, the blocks below it a rule's subject can match for the others, and below
// those what their new inherited values reach), marking their areas dirty (with relayout when the
// restyle says so).
// Also small queries over ancestor chains: the nearest focusable block, whether a block is
// shown, and a one-line description of a block and its ancestors for traces; and the focus,
// which moves only through set_focus and leaves a control that is no longer shown.
//
// A refresh never re-collects the block list; when `revealed` comes back true (an element the
// rules reach may show content that has no block yet) the caller does. Every rebuild of
// the block list resets the indices and empties the chains. UI thread only; nothing throws
// except the allocator.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/document/document_impl.hpp"

namespace quorvex::detail {

// `index`, its parent, ... up to the root (a parent that is not below its child ends the walk, so
// a damaged list cannot loop); empty for an index outside the list.
std::vector<int32_t> build_hover_chain(BlockList const& blocks, int32_t index);

// The chain of `index` (the block, then its ancestors) replaces `chain`: the bit is cleared on
// blocks that left it and set on blocks that joined it, and the topmost changed blocks are
// restyled with their subtrees. False, touching nothing, when the chain is unchanged.
// `revealed` (may be null) is set when a newly joined block can reveal a hidden subtree.
bool refresh_state_chain(DocumentImpl& doc, std::vector<int32_t>& chain, int32_t index, uint8_t bit, bool* revealed);
// refresh_state_chain over (hover_chain, hovered_block, hover bit).
bool refresh_hover_chain(DocumentImpl& doc, bool* revealed);
// refresh_state_chain over (active_chain, active_block, active bit).
bool refresh_active_chain(DocumentImpl& doc, bool* revealed);

// After "aria-checked" or "aria-selected" changed on the element: :hover rules skip a selected
// element, so its block restyles when it or an ancestor is hovered (the selectors need not test
// the attribute).
void restyle_after_selection_change(DocumentImpl& doc, dom::Element* element);

// The block or its nearest ancestor that can take focus: "button", "input", "textarea",
// "select", or "a" whose element has a non-empty "href"; -1 when none.
int32_t focusable_ancestor(DocumentImpl const& doc, int32_t block);

// Whether the block is shown, as focus needs it: neither it nor a block around it is
// `display: none` or a closed menu, popover or select menu (one with a "hidden" attribute), and
// its visibility is visible. A walk up the block's ancestors; false for a bad index.
bool block_shown(DocumentImpl const& doc, int32_t block);

// Moves focus to `block` (-1 blurs). False, changing nothing, when it is focused already.
// Otherwise drops a composition and the undo history (so history never spans two controls),
// restarts the caret blink, and moves the focus bit from the old block to the new one, each
// restyled with its subtree and repainted; true.
bool set_focus(DocumentImpl& doc, int32_t block);

// Blurs a focused block that is no longer shown (a rebuild, a style change or a closing layer
// hid it), as a browser moves the focus away from what it hides: the keys typed next reach the
// page. Costs the focused block's depth; true when it blurred. Nothing while a view mutation
// batch is open (its styles are not settled yet).
bool blur_focus_if_hidden(DocumentImpl& doc);

// The block and up to seven ancestors, joined with " <- ", each as
// tag ("?" when empty), "#id", "[data-qvx-name]", ".class" (three at most), "@(x,y,wxh)" of its
// laid-out rect; "none" for a bad index.
std::string hit_chain_summary(DocumentImpl const& doc, int32_t block);

}  // namespace quorvex::detail

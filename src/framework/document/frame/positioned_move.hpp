// Which computed-style changes need layout, and the in-place move of a positioned block whose
// change only moves or resizes it (restyle.hpp declares the public pair).
#pragma once

#include <cstdint>

#include "framework/document/document_impl.hpp"

namespace quorvex::detail {

// When `old_style` and `new_style` are both absolutely or both fixed positioned, differ in
// layout only by their sizes and insets, and the block has a parent block: moves the block and
// its subtree to the new insets inside the parent's border-stripped box (the viewport for a
// fixed block once its width is known), sizes it, and returns true. Otherwise false, nothing
// changed.
bool move_positioned_block_in_place(DocumentImpl& doc, int32_t block, ComputedStyle const& old_style,
                                    ComputedStyle const& new_style);

}  // namespace quorvex::detail

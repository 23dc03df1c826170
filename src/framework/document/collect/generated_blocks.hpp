// Pseudo-element blocks: the ::before and ::after content of an element, folded from the
// matching generated-content rules and appended while the block list is collected.
//
// Placement: generated text joins the container's inline run (opening one when none is open,
// after any owed space); an empty string makes a box of its own directly under the parent
// index. A box closes the open inline run first, as a block-level element does, so that inline
// items after it start a new run and every run keeps its descendants contiguous (the list stays
// in pre-order also for the generated box of a flattened inline element).
#pragma once

#include <cstdint>
#include <string>

#include "framework/document/collect/collect.hpp"
#include "framework/document/document_impl.hpp"
#include "framework/document/styles/style_rules.hpp"

namespace quorvex::detail {

// Appends the element's ::before (after = false) or ::after content, if any, under
// `parent_index` with the walk state of the container being collected. With an index, only its
// candidates are tested.
void append_generated_blocks(DocumentImpl& doc, dom::Element const* element, ResolvedStyle const& element_style,
                             int32_t parent_index, bool after, InlineWalk& walk, SubjectIndex const* index = nullptr);
// One "#before" / "#after" text block in the run, styled as anonymous text of the element with
// the rule's paddings and, when given, its colour.
void append_generated_text_block(DocumentImpl& doc, ResolvedStyle const& element_style, int32_t run_index,
                                 std::string text, int32_t padding_left_px, int32_t padding_right_px, bool has_color,
                                 uint32_t colour, bool after);

}  // namespace quorvex::detail

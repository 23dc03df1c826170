// Framework vector fields ("plx-vec"): the channels of a vector shown as inputs side by side,
// stacked one under the other by the stylesheet (keyed by classes set here) when the row would
// not fit. After every layout the layout pass asks for the decision again; when a class changed,
// the pass lays the document out once more so the new classes take effect in the same frame.
//
// Classes: "plx-vec" marks a vector, "plx-vec--stacked" stacks it; its parent, when it is a
// "plx-field", gets "plx-field--vec" and "plx-field--vec-stacked". A vector stacks as soon as its
// channels overflow the room by more than 1 px and goes back to a row only once they fit with
// 8 px to spare, so two layouts of the same widths never flip a vector back and forth.
//
// Class changes re-match the element's subtree and invalidate the resolver; the block list is
// not touched here (the caller rebuilds it before laying out again).
#pragma once

#include <string_view>
#include <vector>

#include "framework/core/child_lists.hpp"
#include "framework/document/document_impl.hpp"
#include "framework/style/style_table.hpp"

namespace quorvex::detail {

// Re-decides every vector field from the boxes of the layout that just ran (`children` and
// `styles` as the layout used them); true when a class changed.
bool update_plx_vec_compression(DocumentImpl& doc, ChildLists const& children,
                                StyleTable const& styles);

// Adds or removes one class token of an element at once; false when nothing changed (null
// element, the token already as asked) or the attribute could not be written.
bool set_element_class_now(DocumentImpl& doc, dom::Element* element, std::string_view token, bool present);

}  // namespace quorvex::detail

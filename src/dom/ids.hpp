// Elements by id, through the document's index of ids.
#pragma once

#include <cstdint>
#include <string_view>

#include "dom/dom.hpp"

namespace quorvex::dom {

// The first element in document order whose id() is `id`, among the elements of the document's
// tree that lie inside `within` (the element itself included; the whole tree when null), or null;
// null for an empty id. An index kept with every change of the tree and of ids answers without a
// walk: built on the first call after a parse(), it is kept from then on at the cost of a walk
// over each subtree linked into or out of the tree.
Element* element_by_id(Document const& document, std::string_view id, Node const* within = nullptr) noexcept;

// The work the id indexes have done on the calling thread so far: nodes visited to build and
// keep them, and entries and elements weighed by look-ups. For tests that bound that work.
uint64_t id_index_steps();

}  // namespace quorvex::dom

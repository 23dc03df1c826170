// The View's part of the record: the sink's life and what a load resets.
#include "framework/document/mutations/mutation_state.hpp"

#include "framework/document/mutations/document_view_sink.hpp"

namespace quorvex::detail {

// Defined here because the header only forward-declares DocumentViewSink; deleting through an
// incomplete type would not run its destructor.
void DocumentViewSinkDeleter::operator()(DocumentViewSink* sink) const { delete sink; }

void MutationState::reset_for_load() {
  if (view_sink) view_sink->reset_mappings();
  // These hold block indices, which would hit unrelated blocks in the new list. batch_active and
  // saved_insert_hook keep their values across the load.
  attr_settle_ops.clear();
  scoped_roots.clear();
  root_refresh_pending = false;
  batch_global = false;
}

void MutationState::forget_destroyed(dom::Node* node) {
  if (view_sink) view_sink->forget_node(node);
}

uint64_t MutationState::view_node_of(dom::Element const* element) const {
  return view_sink ? view_sink->view_node_of(element) : 0;
}

std::vector<uint64_t> MutationState::view_nodes_around(uint64_t node) const {
  return view_sink ? view_sink->view_nodes_around(node) : std::vector<uint64_t>{};
}

}  // namespace quorvex::detail

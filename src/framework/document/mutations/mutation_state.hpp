// The part of the record that serves the View: the sink a rebuild emits into, and the mutation
// batch that collects attribute and structure changes until it settles.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "dom/dom.hpp"
#include "quorvex/types.hpp"

namespace quorvex::detail {

class DocumentViewSink;
struct DocumentViewSinkDeleter {
  void operator()(DocumentViewSink* sink) const;
};

// One batched attribute change of an open mutation batch.
struct AttrSettleOp {
  int32_t block = -1;  // dirty root; -1 = the whole document
  Rect rect;           // area to repaint, taken before the change
  uint8_t rematch = 0;
  uint8_t layout = 0;
  // The block's element (or one flattened into it: `whole`) was re-matched when recorded, and
  // its matches changed: the block restyles, and below it what its new style reaches.
  uint8_t marked = 0;
  uint8_t whole = 0;
};

struct MutationState {
  bool view_mutations_seen = false;
  std::unique_ptr<DocumentViewSink, DocumentViewSinkDeleter> view_sink;
  bool batch_active = false, batch_global = false;
  std::vector<AttrSettleOp> attr_settle_ops;
  bool root_refresh_pending = false;
  std::vector<int32_t> scoped_roots;
  void (*saved_insert_hook)(dom::Node*, void*) = nullptr;

  // A load: an open batch stays open, but what it recorded names blocks of the old list, and the
  // new page is settled already; the sink forgets the old page's elements.
  void reset_for_load();
  // The node is destroyed: the sink forgets it.
  void forget_destroyed(dom::Node* node);
  // The StableId of the View node the sink built this element from; 0 when it built none.
  uint64_t view_node_of(dom::Element const* element) const;
  // The View node and those of the elements around its element, nearest first
  // (DocumentViewSink::view_nodes_around); empty without a sink.
  std::vector<uint64_t> view_nodes_around(uint64_t node) const;
};

}  // namespace quorvex::detail

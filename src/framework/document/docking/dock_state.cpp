// The docking workspace's part of the record: what a load and a removed node take from it.
#include "framework/document/docking/dock_state.hpp"

#include "framework/document/document_impl.hpp"
#include "framework/document/model/blocks.hpp"

namespace quorvex::detail {

void DockState::reset_for_load() {
  splitter_drag = {};
  float_drag = {};
  float_resize = {};
  pending_tab_press = {};
  tab_drag = {};
  // The ghost element belonged to the old DOM: its pointer and block index go with it.
  tab_drag_ghost = {};
  touched.clear();
  touched_overflow = false;
}

void DockState::forget_destroyed(dom::Node const* node) {
  if (touched.empty() || !node->as_element()) return;
  std::erase(touched, node->as_element());
}

void DockState::forget_node(dom::Node const* node) {
  dom::Element const* e = node->as_element();
  if (!e) return;
  // Each drag is checked on its own.
  auto is = [e](dom::Element const* ref) { return ref && ref == e; };
  if (is(splitter_drag.splitter_element) || is(splitter_drag.first) || is(splitter_drag.second)) splitter_drag = {};
  if (is(float_drag.element)) float_drag = {};
  if (is(float_resize.element)) float_resize = {};
  if (is(tab_drag.tab) || is(tab_drag.source_pane)) tab_drag = {};
  if (is(tab_drag_ghost.ghost)) {
    tab_drag_ghost.ghost = nullptr;
    tab_drag_ghost.block = -1;
  }
}

void restore_dock_drag_blocks(DocumentImpl& doc) {
  // Only a record that had a block: a hidden ghost keeps -1 (its display:none element still has
  // a block, which must not take the offset).
  FloatDrag& panel = doc.dock.float_drag;
  if (panel.element && panel.block >= 0) panel.block = block_index_for_exact_element(doc, panel.element);
  TabDragGhost& ghost = doc.dock.tab_drag_ghost;
  if (ghost.ghost && ghost.block >= 0) ghost.block = block_index_for_exact_element(doc, ghost.ghost);
}

}  // namespace quorvex::detail

#include "framework/layout/pass_caches.hpp"

namespace quorvex::detail {

void LayoutCaches::reset_for_load() {
  laid_out.holds = false;
  svg_path_cache.clear();
  svg_children.clear();
  paint_scene_valid = false;
}

void LayoutCaches::forget_kept_layout() {
  flex_tree.reset();
  laid_out.holds = false;
  pass.measured = false;
  pass.tree_has_base_inputs = false;
}

// A destroyed element measures the scene again; a text node's change is written down by the
// change that replaced it (the paint keeps nothing of the node).
void LayoutCaches::forget_destroyed(dom::Node* node) {
  dom::Element const* element = node->as_element();
  if (!element) return;
  svg_path_cache.erase(element);
  paint_scene_valid = false;
}

// Only this area makes the record's pass caches, so the set it holds is always ours.
LayoutCaches& layout_caches(DocumentImpl& doc) {
  if (!doc.passes) doc.passes = std::make_unique<LayoutCaches>();
  return static_cast<LayoutCaches&>(*doc.passes);
}

}  // namespace quorvex::detail

// Hit testing.
#include "framework/core/framework_names.hpp"
#include "framework/document/frame/hit_test.hpp"

#include <cmath>
#include <string>

#include "framework/document/frame/geometry.hpp"
#include "framework/document/model/blocks.hpp"

namespace quorvex::detail {

namespace {

bool pointer_events_none(Block const& b) {
  std::string const* style = block_attr_value(b, "style");
  // The attribute text as written; 'pointer-events : none' is not recognised.
  return style && (style->find("pointer-events:none") != std::string::npos ||
                   style->find("pointer-events: none") != std::string::npos);
}

bool never_hit(Block const& b) {
  return block_has_class(b, names::kPanelResizeZones) || block_has_class(b, names::kPanelResize) ||
         pointer_events_none(b);
}

bool is_dock_overlay(Block const& b) {
  return b.id == "__dropind" || b.id == "__dockghost" || block_has_class(b, names::kDrop) ||
         block_has_class(b, names::kDockpaneTabGhost) || block_has_class(b, names::kPanelResizeZone);
}

bool box_contains(Rect const& box, float x, float y) {
  return float(box.x) <= x && x < float(box.x + box.w) && float(box.y) <= y && y < float(box.y + box.h);
}

// The point, mapped back through the block's transform, lies in its scrolled border box.
bool block_contains(Block const& b, BlockPlacement const& p, int32_t x, int32_t y) {
  Rect box{b.rect.x, b.rect.y - p.scroll_y, b.rect.w, b.rect.h};
  Mat2x3 const& m = p.transform;
  if (m.is_identity()) return box.x <= x && x < box.x + box.w && box.y <= y && y < box.y + box.h;
  float det = m.a * m.d - m.b * m.c;
  if (std::fabs(det) < 1e-6f) return false;
  float dx = float(x) - m.e, dy = float(y) - m.f;
  return box_contains(box, (m.d * dx - m.c * dy) / det, (-m.b * dx + m.a * dy) / det);
}

int32_t hit_test(DocumentImpl const& doc, int32_t x, int32_t y, bool skip_dock_overlays) {
  int32_t best_z = INT32_MIN, hit = -1;
  PlacementWalk walk(doc);
  for (int32_t i = 0; i < int32_t(doc.model.blocks.size()); ++i) {
    Block const& b = doc.model.blocks[size_t(i)];
    BlockPlacement const& p = walk.place(i);
    // Containment first: it reads the block and its placement only, while the skip rules read
    // the class and attribute strings, which most blocks need not touch.
    if (!block_contains(b, p, x, y) || never_hit(b) || (skip_dock_overlays && is_dock_overlay(b))) continue;
    // Ties go to the later block: it paints over the earlier one.
    if (p.z_index >= best_z) {
      best_z = p.z_index;
      hit = i;
    }
  }
  return hit;
}

}  // namespace

int32_t hit_test_blocks(DocumentImpl const& doc, int32_t x, int32_t y) { return hit_test(doc, x, y, false); }

int32_t hit_test_blocks_for_dock_target(DocumentImpl const& doc, int32_t x, int32_t y) {
  return hit_test(doc, x, y, true);
}

}  // namespace quorvex::detail

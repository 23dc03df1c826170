// The whole-document structure refresh.
#include "framework/document/docking/dock_structure.hpp"

#include <chrono>
#include <cstdio>

#include "framework/document/frame/geometry.hpp"
#include "framework/document/model/lookups.hpp"
#include "framework/document/mutations/mutation.hpp"
#include "framework/document/styles/rebuild.hpp"
#include "framework/document/styles/restyle.hpp"

namespace quorvex::detail {

void dock_structure_changed(DocumentImpl& doc) {
  using Clock = std::chrono::steady_clock;
  Rect old_area = document_visual_rect(doc);
  auto t0 = Clock::now();
  if (doc.styles.resolver) doc.styles.resolver->clear_cache();
  bool skip_rematch = doc.mutations.view_mutations_seen && doc.dock.dock_structure_dirty;
  if (!skip_rematch) {
    if (doc.model.dom && doc.model.dom->body()) parse_inline_styles_deep(doc.model.dom->body());
    rematch_stylesheet_matches_for_subtree(doc, -1);
  }
  auto t1 = Clock::now();
  recollect_blocks_from_current_dom(doc);
  auto t2 = Clock::now();
  if (MutationTraceTimer::enabled()) {
    std::fprintf(stderr, "[settle]   rematch(all)=%.1f ms  recollect=%.1f ms%s\n",
                 std::chrono::duration<double, std::milli>(t1 - t0).count(),
                 std::chrono::duration<double, std::milli>(t2 - t1).count(),
                 skip_rematch ? "  (rematch skipped: bootstrap)" : "");
    std::fflush(stderr);
  }
  debug_validate_attr_lists(doc, "dock-structure-changed");
  doc.input.hovered_block = doc.input.active_block = -1;
  doc.input.hover_chain.clear();
  doc.input.active_chain.clear();
  mark_live_mutation_dirty(doc, -1, old_area, true);
  doc.frame.paint_dirty = true;
}

}  // namespace quorvex::detail

// The whole-document structure refresh.
#include "framework/document/dock_structure.hpp"

#include <chrono>
#include <cstdio>

#include "framework/document/geometry.hpp"
#include "framework/document/lookups.hpp"
#include "framework/document/mutation.hpp"
#include "framework/document/rebuild.hpp"
#include "framework/document/restyle.hpp"

namespace quorvex::detail {

// Re-matches styles, collects the blocks anew, then drops the indices into the old list and marks
// the page for repainting.
void dock_structure_changed(DocumentImpl& doc) {
  using Clock = std::chrono::steady_clock;
  // Taken before the blocks are replaced, so that the area they covered can still be marked dirty
  // at the end.
  Rect old_area = document_visual_rect(doc);
  auto t0 = Clock::now();
  if (doc.resolver) doc.resolver->clear_cache();
  // With both flags set the existing matches stand and only the blocks are collected again; the
  // resolver's cache is cleared either way.
  bool skip_rematch = doc.view_mutations_seen && doc.dock_structure_dirty;
  if (!skip_rematch) {
    if (doc.dom && doc.dom->body()) parse_inline_styles_deep(doc.dom->body());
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
  // These indices and chains refer to the old block list and could name different blocks in the
  // new one.
  doc.hovered_block = doc.active_block = -1;
  doc.hover_chain.clear();
  doc.active_chain.clear();
  mark_live_mutation_dirty(doc, -1, old_area, true);
  doc.paint_dirty = true;
}

}  // namespace quorvex::detail

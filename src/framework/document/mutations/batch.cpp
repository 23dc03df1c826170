// View mutation batches and their settling.
//
// Sections: 1 the insert hook, 2 the global path, 3 the structural path, 4 the attribute-only
// path, 5 the driver and the public operations.
#include "framework/document/mutations/batch.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <unordered_set>
#include <utility>
#include <vector>

#include "framework/core/trace.hpp"
#include "framework/document/docking/dock_structure.hpp"
#include "framework/document/frame/geometry.hpp"
#include "framework/document/input/hover.hpp"
#include "framework/document/model/blocks.hpp"
#include "framework/document/model/dom_access.hpp"
#include "framework/document/model/lookups.hpp"
#include "framework/document/mutations/document_view_sink.hpp"
#include "framework/document/mutations/mutation.hpp"
#include "framework/document/styles/rebuild.hpp"
#include "framework/document/styles/restyle.hpp"
#include "framework/document/styles/selector_deps.hpp"

namespace quorvex::detail {

namespace {

using Clock = std::chrono::steady_clock;

double ms_between(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

template <class... Args>
void batch_trace(char const* format, Args... args) {
  if (!MutationTraceTimer::enabled()) return;
  std::fprintf(stderr, format, args...);
  std::fflush(stderr);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// 1. The insert hook.

void park_insert_hook(DocumentImpl& doc) {
  if (!doc.model.dom) return;
  dom::Hooks hooks = doc.model.dom->hooks();
  doc.mutations.saved_insert_hook = std::exchange(hooks.inserted, nullptr);
  doc.model.dom->set_hooks(hooks);
}

void restore_insert_hook(DocumentImpl& doc) {
  if (doc.model.dom) {
    dom::Hooks hooks = doc.model.dom->hooks();
    hooks.inserted = doc.mutations.saved_insert_hook;
    doc.model.dom->set_hooks(hooks);
  }
  doc.mutations.saved_insert_hook = nullptr;
}

// ---- folding the records ----

// Sorted, with every root that lies inside an earlier one dropped. The list is in pre-order, so
// an ancestor sorts before its descendants and only the last kept root can contain the next.
std::vector<int32_t> fold_structure_roots(BlockList const& blocks, std::vector<int32_t> roots) {
  std::sort(roots.begin(), roots.end());
  std::vector<int32_t> kept;
  for (int32_t r : roots)
    if (kept.empty() || !is_descendant_of_or_self(blocks, r, kept.back())) kept.push_back(r);
  return kept;
}

// Sorted by block, each op folded into the root that equals or contains its block (-1 only into
// -1); a folded op's rectangle is not kept: the root's area covers it.
std::vector<AttrSettleOp> merge_attr_settle_ops(BlockList const& blocks, std::vector<AttrSettleOp> ops) {
  std::stable_sort(ops.begin(), ops.end(),
                   [](AttrSettleOp const& a, AttrSettleOp const& b) { return a.block < b.block; });
  std::vector<AttrSettleOp> roots;
  for (AttrSettleOp const& op : ops) {
    // Kept roots are disjoint subtrees in ascending order, so only the last can contain the op.
    AttrSettleOp* into = nullptr;
    if (!roots.empty()) {
      AttrSettleOp& last = roots.back();
      bool same = last.block == op.block;
      bool contains = last.block >= 0 && op.block >= 0 && is_descendant_of_or_self(blocks, op.block, last.block);
      if (same || contains) into = &last;
    }
    if (!into) {
      roots.push_back(op);
      continue;
    }
    into->rematch |= op.rematch;
    into->layout |= op.layout;
  }
  return roots;
}

namespace {

// ---------------------------------------------------------------------------------------------
// 2. The global path: the whole document.

void settle_global(DocumentImpl& doc) {
  TraceSpan span("settle.global");
  doc.mutations.batch_global = false;
  doc.mutations.attr_settle_ops.clear();
  doc.mutations.scoped_roots.clear();
  auto start = Clock::now();
  dock_structure_changed(doc, PointerStates::Keep);
  batch_trace("[batch] structure-changed took %.2f ms\n", ms_between(start, Clock::now()));
}

// ---------------------------------------------------------------------------------------------
// 3. The structural path: the topmost changed subtrees, then one rebuild.

bool inside_any(BlockList const& blocks, std::vector<int32_t> const& roots, int32_t block) {
  // `roots` is sorted: only the last root at or before `block` can contain it.
  auto after = std::upper_bound(roots.begin(), roots.end(), block);
  return after != roots.begin() && is_descendant_of_or_self(blocks, block, *(after - 1));
}

void rematch_root(DocumentImpl& doc, int32_t block, bool rematch) {
  if (dom::Element* e = element_for_block(doc, block)) invalidate_style_cache_subtree(doc, e);
  if (rematch) rematch_stylesheet_matches_for_subtree(doc, block);
}

// Attribute changes of the batch outside the re-matched roots, one per block, rematch ORed.
std::vector<std::pair<int32_t, bool>> ops_outside(BlockList const& blocks, std::vector<AttrSettleOp> const& ops,
                                                  std::vector<int32_t> const& roots) {
  std::vector<std::pair<int32_t, bool>> pairs;
  std::unordered_map<int32_t, size_t> index_of;
  for (AttrSettleOp const& op : ops) {
    if (op.block < 0 || inside_any(blocks, roots, op.block)) continue;
    auto [it, added] = index_of.try_emplace(op.block, pairs.size());
    if (added)
      pairs.emplace_back(op.block, op.rematch != 0);
    else
      pairs[it->second].second |= op.rematch != 0;
  }
  return pairs;
}

}  // namespace

bool rematch_changed_structure(DocumentImpl& doc, std::vector<int32_t> const& roots, bool whole) {
  StructureReach const& reach = structure_change_reach(doc);
  whole |= reach.far && reach.far_anchors.every;
  std::vector<int32_t> regions;       // subtrees re-matched whole
  std::vector<dom::Element*> beyond;  // ancestors and earlier siblings, matched in one pass
  std::unordered_set<dom::Element*> listed;
  // The block whose subtree holds the element's parent's subtree; -1 asks for the whole document.
  auto parent_region = [&](dom::Element* e) {
    dom::Element* parent = parent_element(e);
    int32_t const block = parent ? block_index_for_element_or_ancestor(doc, parent) : -1;
    whole |= block < 0;
    return block;
  };
  // An element whose :has() answers can change: matched again, and when a far :has() can sit on
  // it, what reads that answer (its parent's subtree) too.
  auto add = [&](dom::Element* e, bool self) {
    if (reach.far && is_restyle_candidate(reach.far_anchors, *e)) regions.push_back(parent_region(e));
    if (!self && e->is_html() && listed.insert(e).second) beyond.push_back(e);
  };
  for (int32_t r : roots) {
    dom::Element* e = element_for_block(doc, r);
    if (!e) {
      whole = true;
      break;
    }
    // The element's emptiness is read beside it, by its siblings.
    regions.push_back(reach.siblings ? parent_region(e) : r);
    if (!reach.ancestors) continue;
    for (dom::Element* a = e; a; a = parent_element(a)) {
      add(a, a == e);
      if (reach.earlier_siblings)
        for (dom::Node* n = a->previous_sibling(); n; n = n->previous_sibling())
          if (dom::Element* sibling = n->as_element()) add(sibling, false);
    }
  }
  if (whole) {
    rematch_stylesheet_matches_for_subtree(doc, -1);
    return true;
  }
  for (int32_t r : fold_structure_roots(doc.model.blocks, std::move(regions))) rematch_root(doc, r, true);
  if (css::DocumentStyles* styles = css::DocumentStyles::find(*doc.model.dom); styles && !beyond.empty())
    styles->rematch(beyond);
  return false;
}

namespace {

void settle_scoped(DocumentImpl& doc) {
  TraceSpan span("settle.scoped");
  auto t0 = Clock::now();
  std::vector<int32_t> roots = fold_structure_roots(doc.model.blocks, std::exchange(doc.mutations.scoped_roots, {}));
  std::vector<AttrSettleOp> ops = std::exchange(doc.mutations.attr_settle_ops, {});
  Rect old_area = document_visual_rect(doc);
  auto t1 = Clock::now();
  // An attribute change that asked for the whole document (one tested inside a :has() that
  // reaches past the ancestors) gets it here too.
  bool whole = std::any_of(ops.begin(), ops.end(), [](AttrSettleOp const& op) { return op.block < 0 && op.rematch; });
  whole = rematch_changed_structure(doc, roots, whole);
  for (auto [block, rematch] : ops_outside(doc.model.blocks, ops, roots)) rematch_root(doc, block, rematch && !whole);
  auto t2 = Clock::now();
  recollect_blocks_from_current_dom(doc);
  auto t3 = Clock::now();
  // The hovered and pressed elements keep the states the rebuilt block list carried over: the
  // page changed under a resting pointer, which is hit-tested again once the page is laid out.
  mark_live_mutation_dirty(doc, -1, old_area, true);
  doc.frame.paint_dirty = true;
  batch_trace("[batch] SCOPED structure roots=%zu rematch=%.1f recollect=%.1f total=%.1f ms\n", roots.size(),
              ms_between(t1, t2), ms_between(t2, t3), ms_between(t0, t3));
}

// ---------------------------------------------------------------------------------------------
// 4. The attribute-only path.

// The marked blocks (re-matched when recorded) outside every whole root, sorted, one per block
// (a whole mark wins).
std::vector<RestyleMark> marks_outside(BlockList const& blocks, std::vector<AttrSettleOp> const& marked,
                                       std::vector<AttrSettleOp> const& roots) {
  if (std::any_of(roots.begin(), roots.end(), [](AttrSettleOp const& r) { return r.block < 0; })) return {};
  std::vector<int32_t> starts;
  for (AttrSettleOp const& r : roots) starts.push_back(r.block);
  std::vector<RestyleMark> marks;
  for (AttrSettleOp const& op : marked)
    if (!inside_any(blocks, starts, op.block)) marks.push_back({op.block, op.whole != 0});
  sort_restyle_marks(marks);
  return marks;
}

// Changes of the batch come as whole subtrees (re-matched here when asked) and as marked blocks,
// whose elements were re-matched when recorded. The marks restyle first: a whole root below one
// then restyles from its new style.
void settle_attributes(DocumentImpl& doc) {
  TraceSpan span("settle.attr");
  auto start = Clock::now();
  std::vector<AttrSettleOp> ops = std::exchange(doc.mutations.attr_settle_ops, {});
  std::vector<AttrSettleOp> whole_ops, marked;
  for (AttrSettleOp const& op : ops) (op.marked && op.block >= 0 ? marked : whole_ops).push_back(op);
  std::vector<AttrSettleOp> roots = merge_attr_settle_ops(doc.model.blocks, whole_ops);
  bool whole = false;  // the root element re-matched too: what the page inherits may change
  for (AttrSettleOp const& r : roots) {
    if (!r.rematch) continue;
    rematch_stylesheet_matches_for_subtree(doc, r.block);
    whole |= r.block < 0;
  }
  if (doc.styles.resolver) doc.styles.resolver->clear_cache();
  if (std::exchange(doc.mutations.root_refresh_pending, false) || whole) refresh_root_style(doc);
  std::vector<RestyleMark> const marks = marks_outside(doc.model.blocks, marked, roots);
  std::vector<RestyledBlock> restyled;
  std::vector<RestyledRoot> const marked_roots = restyle_marked_blocks(doc, marks, &restyled);
  for (AttrSettleOp& r : roots) {
    bool layout = r.block < 0 ? restyle_all_blocks(doc) : restyle_subtree(doc, r.block);
    if (!r.layout) r.layout = layout;
  }
  bool rebuilt = restyled_blocks_reveal(doc, restyled);
  for (AttrSettleOp const& r : roots) {
    if (rebuilt || !selector_mutation_reveals_hidden_subtree(doc, r.block)) continue;
    rebuilt = true;
    break;
  }
  if (rebuilt) recollect_blocks_from_current_dom(doc);
  // The marks' areas were taken when they were recorded.
  if (rebuilt && !marked_roots.empty()) mark_live_mutation_dirty(doc, -1, Rect{}, true);
  for (RestyledRoot const& r : marked_roots)
    if (!rebuilt && r.layout) mark_live_mutation_dirty(doc, r.block, Rect{}, true);
  for (AttrSettleOp const& r : roots) mark_live_mutation_dirty(doc, r.block, r.rect, rebuilt || r.layout);
  batch_trace("[batch] attr settle ops=%zu roots=%zu marks=%zu restyled=%zu took %.2f ms\n", ops.size(), roots.size(),
              marks.size(), restyled.size(), ms_between(start, Clock::now()));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// 5. The driver.

void settle_view_batch(DocumentImpl& doc) {
  if (doc.mutations.batch_global)
    settle_global(doc);
  else if (!doc.mutations.scoped_roots.empty())
    settle_scoped(doc);
  else if (!doc.mutations.attr_settle_ops.empty())
    settle_attributes(doc);
}

}  // namespace quorvex::detail

namespace quorvex {

ViewSink* Document::begin_view_mutations() {
  detail::DocumentImpl& doc = *impl_;
  if (!doc.model.dom) return nullptr;
  doc.mutations.view_mutations_seen = true;
  detail::debug_validate_attr_lists(doc, "begin-view-mutations");
  if (!doc.mutations.view_sink) doc.mutations.view_sink.reset(new detail::DocumentViewSink(doc));
  if (doc.mutations.batch_active) return doc.mutations.view_sink.get();  // not nested: the first end settles all
  doc.mutations.batch_active = true;
  doc.mutations.batch_global = false;
  doc.mutations.attr_settle_ops.clear();
  doc.mutations.scoped_roots.clear();
  detail::park_insert_hook(doc);
  return doc.mutations.view_sink.get();
}

void Document::end_view_mutations() {
  detail::DocumentImpl& doc = *impl_;
  if (!doc.mutations.batch_active) {
    if (std::getenv("QUORVEX_ATTR_CHECK")) {
      std::fputs("[attrcheck] end_view_mutations: batch NOT active (early return)\n", stderr);
      std::fflush(stderr);
    }
    return;
  }
  // Before the settle, which finds the focused block again by its element's focus bit; the
  // layers while the batch is open, so that their writes settle with the rest of it, and after
  // the focus, whose control keeps the user's text over what a reopened picker writes into it.
  if (doc.mutations.view_sink) {
    doc.mutations.view_sink->settle_carried_focus();
    doc.mutations.view_sink->settle_carried_layers();
  }
  doc.mutations.batch_active = false;
  detail::restore_insert_hook(doc);
  detail::settle_view_batch(doc);
  // A rebuild that hid the focused control (or made it again in a layer it left closed) moves
  // the focus away.
  detail::blur_focus_if_hidden(doc);
  detail::debug_validate_attr_lists(doc, "end-view-mutations");
}

}  // namespace quorvex

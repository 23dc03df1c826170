// The whole-document structure refresh, the raw DOM writes of the docking workspace and the
// pane upkeep built on them.
#include "framework/document/docking/dock_structure.hpp"

#include <chrono>
#include <cstdio>
#include <string>
#include <unordered_set>

#include "framework/document/docking/dock_queries.hpp"
#include "framework/document/frame/geometry.hpp"
#include "framework/document/input/hover.hpp"
#include "framework/document/model/dom_access.hpp"
#include "framework/document/model/lookups.hpp"
#include "framework/document/model/weak_handles.hpp"
#include "framework/document/mutations/mutation.hpp"
#include "framework/document/styles/rebuild.hpp"
#include "framework/document/styles/restyle.hpp"

namespace quorvex::detail {

namespace {

// Past this many touched elements a refresh re-matches the whole document instead.
constexpr size_t kMaxTouched = 256;

// Re-parses inline styles and re-matches the subtrees the raw writes touched. A touched
// element's parent subtree is taken, so that sibling selectors see a changed neighbour; roots
// inside another root, and roots no longer in the document, are passed over.
void rematch_touched(DocumentImpl& doc, css::DocumentStyles* styles) {
  std::vector<dom::Element*> roots;
  // Built before the loop so that a root can be tested against roots that come later in the list,
  // whatever order the writes came in.
  roots.reserve(doc.dock.touched.size());
  for (dom::Element* e : doc.dock.touched) roots.push_back(e->parent_element() ? e->parent_element() : e);
  std::unordered_set<dom::Node const*> const set(roots.begin(), roots.end());
  std::unordered_set<dom::Node const*> done;
  dom::Node const* const top = doc.model.dom;
  for (dom::Element* root : roots) {
    // Several touched siblings give the same parent, so one root may stand in the list many times;
    // its subtree is matched once.
    if (done.count(root)) continue;
    bool covered = false;
    // The climb ends at the document node for an attached root and at null for a detached one, so
    // one walk answers both questions. The root itself is not tested against the set, or it would
    // cover itself.
    dom::Node const* n = root->parent();
    for (; n && n != top; n = n->parent()) covered = covered || set.count(n) != 0;
    if (covered || n != top) continue;  // inside another root, or detached
    done.insert(root);
    // Inline styles are parsed even when the document has no stylesheet matches; only the matching
    // below needs them.
    parse_inline_styles_deep(root);
    if (!styles) continue;
    for (dom::Node* m = root; m; m = m->next_in_tree(root))
      if (dom::Element* e = m->as_element(); e && e->is_html()) styles->rematch(*e);
  }
}

thread_local uint64_t t_raw_writes = 0;
thread_local int32_t t_creations_left = -1;  // negative: creation never fails on purpose

}  // namespace

// The value only grows, so callers take it before and after a sequence and compare the two; the
// number itself means nothing.
uint64_t dock_raw_write_count() { return t_raw_writes; }

void set_dock_creation_failure_after(int32_t successes) { t_creations_left = successes; }

void note_dock_touched(dom::Element* element) {
  // Counted before the tests below, so a write on an element without a document, a repeated one or
  // one after the overflow still shows as a change to callers that compare counts.
  ++t_raw_writes;
  DocumentImpl* doc = document_impl_from_node(element);
  if (!doc) return;
  std::vector<dom::Element*>& touched = doc->dock.touched;
  // Only the last entry is compared, which keeps a run of writes to one element to a single entry.
  // Writes to A, B, A give three entries, and rematch_touched sorts out the repeats.
  if (doc->dock.touched_overflow || (!touched.empty() && touched.back() == element)) return;
  // The list holds 256 entries; the next one empties it and sets the flag. From then on nothing is
  // recorded until a refresh, which has to take the whole-document path because the list no longer
  // tells what changed.
  if (touched.size() >= kMaxTouched) {
    touched.clear();
    doc->dock.touched_overflow = true;
    return;
  }
  touched.push_back(element);
}

void dock_structure_changed(DocumentImpl& doc, PointerStates states) {
  using Clock = std::chrono::steady_clock;
  // Taken before the block list is rebuilt, since the repaint at the end needs the area the
  // document covered until now.
  Rect old_area = document_visual_rect(doc);
  auto t0 = Clock::now();
  if (doc.styles.resolver) doc.styles.resolver->clear_cache();
  bool const skip_rematch = doc.mutations.view_mutations_seen && doc.dock.dock_structure_dirty;
  if (!skip_rematch || doc.dock.touched_overflow) {
    if (doc.model.dom && doc.model.dom->body()) parse_inline_styles_deep(doc.model.dom->body());
    rematch_stylesheet_matches_for_subtree(doc, -1);
  } else if (doc.model.dom) {
    // The drop's moved nodes were matched on insertion; what surgery wrote in place was not.
    rematch_touched(doc, css::DocumentStyles::find(*doc.model.dom));
  }
  // Reset whichever path ran, and only after rematch_touched has read the list, so that the next
  // refresh starts with nothing noted.
  doc.dock.touched.clear();
  doc.dock.touched_overflow = false;
  auto t1 = Clock::now();
  recollect_blocks_from_current_dom(doc);
  auto t2 = Clock::now();
  if (MutationTraceTimer::enabled()) {
    // The first figure spans the cache clear and whichever re-match path was taken; the second is
    // the block rebuild alone.
    std::fprintf(stderr, "[settle]   rematch(all)=%.1f ms  recollect=%.1f ms%s\n",
                 std::chrono::duration<double, std::milli>(t1 - t0).count(),
                 std::chrono::duration<double, std::milli>(t2 - t1).count(),
                 skip_rematch ? "  (rematch skipped: bootstrap)" : "");
    std::fflush(stderr);
  }
  debug_validate_attr_lists(doc, "dock-structure-changed");
  // The pointer's blocks are found again by the next move; the states the rebuild carried over
  // are taken off with them, or the elements would keep their hover and active styles.
  if (states == PointerStates::Forget) {
    doc.input.hovered_block = doc.input.active_block = -1;
    refresh_hover_chain(doc, nullptr);
    refresh_active_chain(doc, nullptr);
  }
  mark_live_mutation_dirty(doc, -1, old_area, true);
  doc.frame.paint_dirty = true;
}

// ---- raw DOM primitives ----

dom::Element* create_element_with_class(DocumentImpl& doc, std::string_view tag, std::string_view classes) {
  if (!doc.model.dom) return nullptr;
  // A count of 2 lets two creations through and then stops at 0, where each further call returns
  // null until the count is set again. A negative count is never decremented.
  if (t_creations_left == 0) return nullptr;
  if (t_creations_left > 0) --t_creations_left;
  dom::Element* e = doc.model.dom->create_element(tag);
  if (e && !classes.empty()) e->set_attribute("class", classes);
  return e;
}

void set_attribute_raw(dom::Element* element, std::string_view name, std::string_view value) {
  if (!element) return;
  std::string_view const old = element->get_attribute(name);
  // The data pointer tells a missing attribute from an empty one. Without that test, writing "" to
  // add "hidden" to an element that lacks it would look like no change and be dropped.
  if (old.data() && old == value) return;  // present with that value already
  if (element->set_attribute(name, value)) note_dock_touched(element);
}

void remove_attribute_raw(dom::Element* element, std::string_view name) {
  if (element && element->remove_attribute(name)) note_dock_touched(element);
}

void set_class_raw(dom::Element* element, std::string_view token, bool present) {
  if (!element || token.empty()) return;
  std::string_view const classes = element->class_name();
  // Leaving early when the class is already as wanted keeps the write count and the touched list
  // free of changes that did not happen.
  if (class_tokens_contain(classes, token) == present) return;
  std::string out;
  if (present) {
    out.assign(classes);
    // "a b" and "a b " both become "a b c" when c is added.
    if (!out.empty() && out.back() != ' ') out += ' ';
    out += token;
  } else {
    // The list is rebuilt with single spaces and each copy of the token is dropped: taking x out
    // of "a x  b x" gives "a b". Taking out the only token leaves an empty class attribute, not a
    // missing one.
    for_each_class_token(classes, [&](std::string_view t) {
      if (t != token) {
        if (!out.empty()) out += ' ';
        out += t;
      }
      return false;
    });
  }
  set_attribute_raw(element, "class", out);
}

bool move_dock_node(dom::Node* parent, dom::Node* node, dom::Node* before) {
  if (!parent || !node || node->contains(parent)) return false;
  // A node asked to go before itself would be out of the tree when it is used as the reference;
  // its next sibling marks the same place.
  if (before == node) before = node->next_sibling();
  if (before && before->parent() != parent) return false;
  dom::Node* const old_parent = node->parent();
  // Read before the removal, as the way back if the insertion is refused.
  dom::Node* const old_next = node->next_sibling();
  if (old_parent && !node->remove_without_hooks()) return false;
  if (!parent->insert_before(node, before)) {
    if (old_parent) old_parent->insert_before(node, old_next);
    return false;
  }
  // Noting the old parent has its own parent's subtree re-matched, which takes in the siblings
  // left behind. The node's note does the same for its new place. A node that had no parent needs
  // only the second.
  if (old_parent) note_dock_touched(old_parent->as_element());
  note_dock_touched(node->as_element());
  return true;
}

// ---- pane upkeep ----

void refresh_pane_tab_classes(dom::Element* pane) {
  if (!pane) return;
  size_t const n = dock_tabs(pane).size();
  set_class_raw(pane, "plx-dockpane--single-tab", n == 1);
  set_class_raw(pane, "plx-dockpane--multi-tab", n > 1);
  set_class_raw(pane, "plx-dockpane--title-only", pane_title_tab(pane) != nullptr);
}

void ensure_floating_title_bar(DocumentImpl& doc, dom::Element* pane) {
  if (!pane || dock_kind_of(pane) != "panels" || !ancestor_with_class(pane, "plx-panel--floating")) return;
  // A pane that already has the form only gets its classes refreshed, so calling this again does
  // no harm.
  if (pane_title_tab(pane)) {
    refresh_pane_tab_classes(pane);
    return;
  }
  std::vector<dom::Element*> const tabs = dock_tabs(pane);
  if (tabs.size() != 1) return;
  dom::Element* const tab = tabs.front();
  dom::Element* const tabbar = child_with_class(pane, "plx-dockpane__tabbar");
  dom::Element* bar = child_with_class(pane, "plx-dockpane__titlebar");
  if (!bar) {
    bar = create_element_with_class(doc, "header", "plx-panel__header plx-dockpane__titlebar");
    if (!bar) return;
    // Written without a note because the bar is still detached; the single note after its
    // insertion covers it.
    bar->set_attribute("data-plx-drag-handle", "");
    // The tools box may fail to be made: the move below then finds no reference child and appends
    // the tab.
    if (dom::Element* tools = create_element_with_class(doc, "div", "plx-panel__tools")) bar->append_child(tools);
    dom::Node* before = tabbar ? static_cast<dom::Node*>(tabbar) : pane->first_child();
    if (!pane->insert_before(bar, before)) return;
    note_dock_touched(bar);
  }
  set_class_raw(tab, "plx-panel__title", true);
  set_class_raw(tab, "plx-panel__title--dock-tab", true);
  set_attribute_raw(tab, "data-plx-title-tab", "");
  set_attribute_raw(tab, "aria-selected", "true");
  move_dock_node(bar, tab, child_with_class(bar, "plx-panel__tools"));
  // Hidden and not removed, because dock_move_tab_to shows the bar again when a second tab
  // arrives.
  set_attribute_raw(tabbar, "hidden", "");
  // Last, because the classes depend on where the tab has ended up.
  refresh_pane_tab_classes(pane);
}

}  // namespace quorvex::detail

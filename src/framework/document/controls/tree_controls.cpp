// Framework trees and virtual row reports: see tree_controls.hpp.
#include "framework/document/controls/tree_controls.hpp"

#include <algorithm>
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "framework/core/pixel_math.hpp"
#include "framework/document/controls/control_values.hpp"
#include "framework/document/docking/dock_queries.hpp"
#include "framework/document/docking/dock_structure.hpp"
#include "framework/document/frame/geometry.hpp"
#include "framework/document/frame/hit_test.hpp"
#include "framework/document/model/blocks.hpp"
#include "framework/document/model/parked_insert_hook.hpp"
#include "framework/document/mutations/batch.hpp"
#include "framework/document/mutations/block_move.hpp"
#include "framework/document/mutations/document_view_sink.hpp"
#include "framework/document/mutations/mutation.hpp"
#include "framework/style/css_readers.hpp"

namespace quorvex::detail {
namespace {

constexpr std::string_view kTree = "plx-tree";
constexpr std::string_view kRow = "plx-tree__row";
constexpr std::string_view kChevron = "plx-tree__chevron";
constexpr std::string_view kChevronOpen = "plx-tree__chevron--open";
constexpr std::string_view kChevronLeaf = "plx-tree__chevron--leaf";
constexpr std::string_view kRowDraggable = "plx-tree__row--draggable";
constexpr std::string_view kDropBefore = "plx-tree__row--drop-before";
constexpr std::string_view kDropAfter = "plx-tree__row--drop-after";
constexpr std::string_view kDropInto = "plx-tree__row--drop-into";
constexpr int kMaxDepth = 128;

int32_t parent_of(BlockList const& blocks, int32_t i) {
  int32_t const p = blocks[size_t(i)].parent;
  return p < i ? p : -1;
}

dom::Element* nearest_with_class(dom::Element* e, std::string_view token) {
  for (; e; e = e->parent_element())
    if (class_list_contains(e, token)) return e;
  return nullptr;
}

// Whether the row at `i` has children: after it, rows deeper than depth + 1 are passed over and
// the first row of depth + 1 before one of its own level or above decides.
bool row_has_children(std::vector<int> const& depths, size_t i) {
  int const d = depths[i];
  for (size_t j = i + 1; j < depths.size(); ++j) {
    if (depths[j] <= d) return false;
    if (depths[j] == d + 1) return true;
  }
  return false;
}

// The document's attribute setters, or raw DOM writes while a drop rebuilds everything anyway.
struct RowWriter {
  DocumentImpl& doc;
  bool raw = false;
  std::vector<dom::Element*>* shown = nullptr;  // receives the hidden rows it shows

  bool set_hidden(dom::Element* row, bool hidden) const {
    if (row->has_attribute("hidden") == hidden) return false;
    if (!hidden && shown) shown->push_back(row);
    if (!raw) return hidden ? set_attribute_on_element(doc, row, "hidden", "") : remove_attribute_on_element(doc, row, "hidden");
    if (hidden)
      set_attribute_raw(row, "hidden", "");
    else
      remove_attribute_raw(row, "hidden");
    return true;
  }
  bool set_class(dom::Element* e, std::string_view token, bool present) const {
    if (class_list_contains(e, token) == present) return false;
    if (!raw) return set_element_class(doc, e, token, present);
    set_class_raw(e, token, present);
    return true;
  }
};

// Rows shown by a settled batch of setter writes: a row hidden so far was collected without a
// display, so the blocks below it are made anew, as a fresh load makes them, rather than kept.
void rebuild_shown_rows(DocumentImpl& doc, std::vector<dom::Element*> const& shown) {
  if (shown.empty() || !doc.styles.resolver) return;
  if (doc.mutations.batch_active) {
    // The open batch holds block indices: it rebuilds them when it settles.
    for (dom::Element* row : shown) record_structure_root(doc, row);
    return;
  }
  doc.styles.resolver->clear_cache();
  std::vector<int32_t> roots;
  std::vector<dom::Element*> rows;
  std::vector<Rect> before;
  for (dom::Element* row : shown) {
    int32_t const b = block_index_for_exact_element(doc, row);
    if (b < 0 || row->has_attribute("hidden")) continue;
    roots.push_back(b);
    rows.push_back(row);
    before.push_back(subtree_visual_rect(doc, b));
  }
  rebuild_blocks_below(doc, roots);
  for (size_t k = 0; k < rows.size(); ++k)
    mark_live_mutation_dirty(doc, block_index_for_exact_element(doc, rows[k]), before[k], true);
}

// Hides or shows `rows` (consecutive, with their `depths`) under the levels `open` says are open
// above them, and sets each chevron's leaf class; `open` follows the rows. True when a write
// changed something.
bool walk_row_visibility(RowWriter const& w, std::vector<dom::Element*> const& rows, std::vector<int> const& depths,
                         std::array<bool, kMaxDepth + 1>& open) {
  bool changed = false;
  for (size_t i = 0; i < rows.size(); ++i) {
    int const k = depths[i];
    bool visible = true;
    for (int l = 0; l < k && visible; ++l) visible = open[size_t(l)];
    changed = w.set_hidden(rows[i], !visible) || changed;
    dom::Element* const chevron = first_descendant_with_class(rows[i], kChevron);
    if (chevron) changed = w.set_class(chevron, kChevronLeaf, !row_has_children(depths, i)) || changed;
    // A row without children still opens its level to the rows past a gap in levels after it (a
    // row two deeper): they hang under it, as a View builds them, and its chevron shows them
    // while it is open.
    open[size_t(k)] = !chevron || class_list_contains(chevron, kChevronOpen);
    std::fill(open.begin() + k + 1, open.end(), true);
  }
  return changed;
}

// Which rows show: a row is visible while every shallower level above it is open, that is while
// the nearest row before it that is less deep is shown and has no chevron or an open one; a
// chevron's leaf class follows whether its row has children. One pass, linear in the rows.
bool apply_tree_visibility(RowWriter const& w, dom::Element* tree) {
  std::vector<dom::Element*> rows;
  collect_tree_rows(tree, rows);
  std::vector<int> depths(rows.size());
  for (size_t i = 0; i < rows.size(); ++i) depths[i] = tree_row_depth(rows[i]);
  std::array<bool, kMaxDepth + 1> open;
  open.fill(true);
  return walk_row_visibility(w, rows, depths, open);
}

// The nearest row before `row` among its siblings that is shallower than `depth`: the row it hangs
// under. Null for a top-level row.
dom::Element* parent_row(dom::Element* row, int depth) {
  if (depth <= 0) return nullptr;
  for (dom::Element* s = row->previous_element_sibling(); s; s = s->previous_element_sibling())
    if (class_list_contains(s, kRow) && tree_row_depth(s) < depth) return s;
  return nullptr;
}

// A row's chevron follows whether the row has children (row_has_children over the rows after it
// down to its own level). False when nothing changed.
bool refresh_chevron(RowWriter const& w, dom::Element* row) {
  if (!row) return false;
  dom::Element* const chevron = first_descendant_with_class(row, kChevron);
  if (!chevron) return false;
  std::vector<int> depths{tree_row_depth(row)};
  for (dom::Element* s = row->next_element_sibling(); s; s = s->next_element_sibling()) {
    if (!class_list_contains(s, kRow)) continue;
    int const d = tree_row_depth(s);
    if (d <= depths.front()) break;
    depths.push_back(d);
  }
  return w.set_class(chevron, kChevronLeaf, !row_has_children(depths, 0));
}

// Whether rows a drop puts right under `row` are hidden. A drop changes no row's open state, read
// as the page shows it: a row with children hides them when they are hidden (a page may show
// them whatever its chevron says), a row without children when its chevron is closed. Read
// before the rows move.
bool hides_new_children(dom::Element* row) {
  std::vector<dom::Element*> const subtree = collect_tree_row_subtree(row);
  if (subtree.size() > 1) return subtree[1]->has_attribute("hidden");
  dom::Element* const chevron = first_descendant_with_class(row, kChevron);
  return chevron && !class_list_contains(chevron, kChevronOpen);
}

// After a drop that moved the rows `moving` (a subtree, in order): every other row keeps its
// ancestors and its "hidden", and so do the moved rows among themselves; they are all hidden
// when the row they joined hides its children. The row they left and the row they joined follow
// in their chevrons whether they have children.
bool keep_open_states_after_drop(RowWriter const& w, std::vector<dom::Element*> const& moving, dom::Element* left,
                                 bool hide) {
  bool changed = refresh_chevron(w, left);
  dom::Element* const joined = parent_row(moving.front(), tree_row_depth(moving.front()));
  if (joined != left) changed = refresh_chevron(w, joined) || changed;
  if (hide)
    for (dom::Element* r : moving) changed = w.set_hidden(r, true) || changed;
  return changed;
}

// Writes made through the setters while it lives are recorded and settled once at its end (one
// restyle for the whole tree instead of one per row). Inside a batch already open it does
// nothing: that batch settles them.
class SettleOnce {
 public:
  explicit SettleOnce(DocumentImpl& doc) : doc_(doc), own_(!doc.mutations.batch_active) {
    if (!own_) return;
    doc_.mutations.batch_active = true;
    doc_.mutations.batch_global = false;
    doc_.mutations.attr_settle_ops.clear();
    doc_.mutations.scoped_roots.clear();
  }
  ~SettleOnce() {
    if (!own_) return;
    doc_.mutations.batch_active = false;
    settle_view_batch(doc_);
  }
  SettleOnce(SettleOnce const&) = delete;
  SettleOnce& operator=(SettleOnce const&) = delete;

 private:
  DocumentImpl& doc_;
  bool own_;
};

Rect element_box(DocumentImpl& doc, dom::Element* e, bool& found) {
  int32_t const b = block_index_for_exact_element(doc, e);
  found = b >= 0;
  return found ? block_border_visual_rect(doc, b) : Rect{};
}

std::string_view drop_class(TreeDropPosition p) {
  switch (p) {
    case TreeDropPosition::Before: return kDropBefore;
    case TreeDropPosition::After: return kDropAfter;
    default: return kDropInto;
  }
}

bool contains_row(std::vector<dom::Element*> const& rows, dom::Node const* n) {
  return std::find(rows.begin(), rows.end(), n) != rows.end();
}

// Moves the rows before `reference` under `parent`; false (the rest left where it stood, the
// failed one put back) when a DOM edit fails.
bool move_rows(std::vector<dom::Element*> const& moving, dom::Node* parent, dom::Node* reference) {
  for (dom::Element* r : moving) {
    // Where the row stood, to put it back should the insertion fail.
    dom::Node* const home = r->parent();
    dom::Node* const home_next = r->next_sibling();
    if (!r->remove_without_hooks()) return false;
    if (!parent->insert_before(r, reference)) {
      if (!home || !home->insert_before(r, home_next)) parent->append_child(r);
      return false;
    }
  }
  return true;
}

}  // namespace

// ---- rows ----

int tree_row_depth(dom::Element const* row) {
  if (!row) return 0;
  std::string const value = find_decl_value(row->get_attribute("style"), "--depth");
  return std::clamp<int32_t>(read_int_prefix(value, 0), 0, kMaxDepth);
}

void collect_tree_rows(dom::Element* element, std::vector<dom::Element*>& out) {
  if (!element) return;
  for (dom::Node* n = element->first_child(); n; n = n->next_in_tree(element))
    if (dom::Element* e = n->as_element(); e && class_list_contains(e, kRow)) out.push_back(e);
}

std::vector<dom::Element*> collect_tree_row_subtree(dom::Element* row) {
  std::vector<dom::Element*> out;
  if (!row || !class_list_contains(row, kRow)) return out;
  out.push_back(row);
  int const d = tree_row_depth(row);
  for (dom::Element* s = row->next_element_sibling(); s && class_list_contains(s, kRow) && tree_row_depth(s) > d;
       s = s->next_element_sibling())
    out.push_back(s);
  return out;
}

// ---- opening and closing ----

bool toggle_plx_tree_chevron_control(DocumentImpl& doc, int32_t hovered) {
  BlockList const& blocks = doc.model.blocks;
  dom::Element* chevron = nullptr;
  for (int32_t i = hovered; valid_block_index(blocks, i) && !chevron; i = parent_of(blocks, i)) {
    dom::Element* const e = element_for_block(doc, i);
    if (!e || !class_list_contains(e, kChevron)) continue;
    if (class_list_contains(e, kChevronLeaf)) return false;
    chevron = e;
  }
  if (!chevron) return false;
  dom::Element* const row = nearest_with_class(chevron, kRow);
  dom::Element* const tree = nearest_with_class(row, kTree);
  if (!row || !tree) return false;
  std::vector<dom::Element*> rows;
  collect_tree_rows(tree, rows);
  auto const at = std::find(rows.begin(), rows.end(), row);
  if (at == rows.end()) return false;
  int const d = tree_row_depth(row);
  bool has_children = false;
  for (auto it = at + 1; it != rows.end(); ++it) {
    int const k = tree_row_depth(*it);
    if (k <= d) break;
    if (k == d + 1) {
      has_children = true;
      break;
    }
  }
  if (!has_children) return false;
  bool const was_open = class_list_contains(chevron, kChevronOpen);
  bool changed;
  std::vector<dom::Element*> shown;
  {
    SettleOnce settle(doc);
    changed = set_attribute_on_element(doc, chevron, "class", class_list_set(chevron, kChevronOpen, !was_open));
    changed = apply_tree_visibility(RowWriter{doc, false, &shown}, tree) || changed;
  }
  rebuild_shown_rows(doc, shown);
  emit_widget_change(doc, tree, was_open ? "closed" : "open", false);
  return changed;
}

// ---- dragging ----

bool find_plx_tree_row_at(DocumentImpl& doc, int32_t hovered, dom::Element*& tree, dom::Element*& row) {
  tree = row = nullptr;
  BlockList const& blocks = doc.model.blocks;
  for (int32_t i = hovered; valid_block_index(blocks, i); i = parent_of(blocks, i)) {
    dom::Element* const e = element_for_block(doc, i);
    if (!e || !class_list_contains(e, kRow)) continue;
    dom::Element* const t = nearest_with_class(e, kTree);
    if (!t) return false;
    tree = t;
    row = e;
    return true;
  }
  return false;
}

bool plx_tree_row_draggable(dom::Element const* row) {
  return row && row->get_attribute("draggable") != "false" && row->get_attribute("aria-disabled") != "true";
}

dom::Element* tree_row_at_point(DocumentImpl& doc, dom::Element* tree, Point p) {
  bool found = false;
  Rect const t = element_box(doc, tree, found);
  if (!found) return nullptr;
  auto holds = [&](Rect const& r) {
    int64_t left = r.x, right = rect_right(r);
    if (t.w > 0) {
      left = std::min(r.x, t.x);
      right = std::max(rect_right(r), rect_right(t));
    }
    return r.h > 0 && r.y <= p.y && p.y < rect_bottom(r) && left <= p.x && p.x < right;
  };
  // Rows do not overlap: the row the hit test finds under the point is the one, without a
  // look at every row.
  BlockList const& blocks = doc.model.blocks;
  for (int32_t i = hit_test_blocks(doc, p.x, p.y); valid_block_index(blocks, i); i = parent_of(blocks, i)) {
    dom::Element* const e = element_for_block(doc, i);
    if (!e || !class_list_contains(e, kRow)) continue;
    if (nearest_with_class(e, kTree) == tree && !e->has_attribute("hidden") && holds(block_border_visual_rect(doc, i)))
      return e;
    break;
  }
  std::vector<dom::Element*> rows;
  collect_tree_rows(tree, rows);
  for (dom::Element* row : rows) {
    if (row->has_attribute("hidden")) continue;
    // A row scrolled out of the tree's box is not painted there.
    int32_t const b = block_index_for_exact_element(doc, row);
    if (b >= 0 && holds(block_border_visual_rect(doc, b)) && point_in_block_clip(doc, b, p)) return row;
  }
  return nullptr;
}

TreeDropPosition tree_drop_position(DocumentImpl& doc, dom::Element* target, int32_t y) {
  bool found = false;
  Rect const r = element_box(doc, target, found);
  if (!found || r.h <= 0) return TreeDropPosition::Into;
  double const offset = double(y) - r.y;
  if (offset < 0.3 * r.h) return TreeDropPosition::Before;
  if (offset > 0.7 * r.h) return TreeDropPosition::After;
  return TreeDropPosition::Into;
}

bool clear_tree_drop_classes(DocumentImpl& doc, dom::Element* row) {
  if (!row) return false;
  bool changed = set_element_class(doc, row, kDropBefore, false);
  changed = set_element_class(doc, row, kDropAfter, false) || changed;
  return set_element_class(doc, row, kDropInto, false) || changed;
}

bool update_plx_tree_drag(DocumentImpl& doc, Event const& event) {
  TreeDrag& drag = doc.controls.tree_drag;
  dom::Element* const tree = drag.elements[TreeDrag::kTree];
  dom::Element* const row = drag.elements[TreeDrag::kRow];
  if (!tree || !row) return false;
  bool changed = false;
  if (!drag.dragging) {
    int64_t const dx = int64_t(event.pos.x) - drag.press.x, dy = int64_t(event.pos.y) - drag.press.y;
    if (dx * dx + dy * dy <= 36) return false;
  }
  // Found before any write, while the hit-test index still stands.
  dom::Element* const target = tree_row_at_point(doc, tree, event.pos);
  if (!drag.dragging) {
    drag.dragging = true;
    changed = set_element_class(doc, row, kRowDraggable, true);
  }
  dom::Element*& current = drag.elements[TreeDrag::kDropTarget];
  if (!target || target == row || contains_row(collect_tree_row_subtree(row), target)) {
    changed = clear_tree_drop_classes(doc, current) || changed;
    current = nullptr;
    drag.drop_position = int32_t(TreeDropPosition::None);
    return changed;
  }
  TreeDropPosition const position = tree_drop_position(doc, target, event.pos.y);
  if (target != current || int32_t(position) != drag.drop_position) {
    changed = clear_tree_drop_classes(doc, current) || changed;
    current = target;
    drag.drop_position = int32_t(position);
    changed = set_element_class(doc, target, drop_class(position), true) || changed;
  }
  return changed;
}

bool cancel_plx_tree_drag(DocumentImpl& doc) {
  TreeDrag const drag = std::exchange(doc.controls.tree_drag, {});
  bool changed = clear_tree_drop_classes(doc, drag.elements[TreeDrag::kDropTarget]);
  if (dom::Element* row = drag.elements[TreeDrag::kRow]) changed = set_element_class(doc, row, kRowDraggable, false) || changed;
  return changed;
}

bool finish_plx_tree_drag(DocumentImpl& doc, Event const& event) {
  TreeDrag& drag = doc.controls.tree_drag;
  dom::Element* const tree = drag.elements[TreeDrag::kTree];
  dom::Element* const row = drag.elements[TreeDrag::kRow];
  if (!drag.dragging || !row || !tree) return false;
  dom::Element* target = tree_row_at_point(doc, tree, event.pos);
  TreeDropPosition position;
  if (!target || target == row) {
    target = drag.elements[TreeDrag::kDropTarget];
    position = TreeDropPosition(drag.drop_position);
    if (!target || position == TreeDropPosition::None) return false;
  } else {
    position = tree_drop_position(doc, target, event.pos.y);
  }
  std::vector<dom::Element*> const moving = collect_tree_row_subtree(row);
  if (moving.empty() || contains_row(moving, target)) return false;
  int const delta = tree_row_depth(target) + (position == TreeDropPosition::Into ? 1 : 0) - tree_row_depth(row);
  dom::Node* reference = target;
  if (position == TreeDropPosition::After)
    reference = collect_tree_row_subtree(target).back()->next_sibling();
  else if (position == TreeDropPosition::Into)
    reference = target->next_sibling();
  dom::Node* const parent = target->parent();
  if (!parent) return false;

  dom::Element const* const ref_element = reference ? reference->as_element() : nullptr;
  bool const moves = !(ref_element && contains_row(moving, ref_element));
  // The block list follows the move in place when it can (the moved rows' blocks keep their
  // styles and move as a run), and every other write goes through the setters as one settled
  // batch; otherwise everything is written raw and the document is rebuilt.
  SiblingMove plan;
  bool const in_place = !doc.mutations.batch_active && doc.styles.resolver &&
                        moving.front()->parent() == parent && !selectors_read_sibling_positions(doc) &&
                        (!moves || plan_sibling_move(doc, moving, reference, plan));
  bool moved_all = true;
  // The row the moved ones hung under, which may lose its last child.
  dom::Element* const left = parent_row(row, tree_row_depth(row));
  bool const hide_moved = position == TreeDropPosition::Into && hides_new_children(target);
  if (in_place) {
    if (moves) {
      ParkedInsertHook const parked(doc.model.dom);
      moved_all = move_rows(moving, parent, reference);
    }
    if (!moved_all) {
      // The DOM is not as planned: rebuilt from what it is.
      note_dock_touched(tree);
      dock_structure_changed(doc);
      return false;
    }
    if (moves) apply_sibling_move(doc, plan);
    int32_t const tree_block = block_index_for_exact_element(doc, tree);
    Rect const before = tree_block >= 0 ? subtree_visual_rect(doc, tree_block) : document_visual_rect(doc);
    mark_live_mutation_dirty(doc, tree_block, before, true);
    {
      SettleOnce settle(doc);
      RowWriter const w{doc, false};
      if (dom::Element* marked = drag.elements[TreeDrag::kDropTarget])
        for (std::string_view mark : {kDropBefore, kDropAfter, kDropInto}) w.set_class(marked, mark, false);
      w.set_class(row, kRowDraggable, false);
      if (delta != 0)
        for (dom::Element* r : moving) {
          std::pair<std::string, std::string> const depth{"--depth", std::to_string(std::max(0, tree_row_depth(r) + delta))};
          set_attribute_on_element(doc, r, "style", style_with_properties(r->get_attribute("style"), {&depth, 1}));
        }
      keep_open_states_after_drop(w, moving, left, hide_moved);
    }
  } else {
    ParkedInsertHook const parked(doc.model.dom);
    if (dom::Element* marked = drag.elements[TreeDrag::kDropTarget]) {
      set_class_raw(marked, kDropBefore, false);
      set_class_raw(marked, kDropAfter, false);
      set_class_raw(marked, kDropInto, false);
    }
    set_class_raw(row, kRowDraggable, false);
    if (delta != 0)
      for (dom::Element* r : moving) {
        std::pair<std::string, std::string> const depth{"--depth", std::to_string(std::max(0, tree_row_depth(r) + delta))};
        set_attribute_raw(r, "style", style_with_properties(r->get_attribute("style"), {&depth, 1}));
      }
    if (moves) moved_all = move_rows(moving, parent, reference);
    keep_open_states_after_drop(RowWriter{doc, true}, moving, left, hide_moved);
    note_dock_touched(tree);
    dock_structure_changed(doc);
  }
  if (!moved_all) return false;
  emit_widget_change(doc, tree, "reorder", false);
  return true;
}

// ---- virtual rows ----

bool toggle_virtual_tree_chevron(DocumentImpl& doc, int32_t hovered) {
  BlockList const& blocks = doc.model.blocks;
  for (int32_t i = hovered; valid_block_index(blocks, i); i = parent_of(blocks, i)) {
    dom::Element* const e = element_for_block(doc, i);
    if (!e) continue;
    std::string_view const row = e->get_attribute("data-qvx-chevron");
    if (row.empty()) continue;
    for (dom::Element* c = e; c; c = c->parent_element())
      if (c->get_attribute("data-qvx-virtual") == "tree") {
        emit_widget_change(doc, c, "toggle:" + std::string(row), false);
        return true;
      }
    return false;
  }
  return false;
}

void emit_virtual_row_check(DocumentImpl& doc, int32_t block, bool checked) {
  BlockList const& blocks = doc.model.blocks;
  for (int32_t i = block; valid_block_index(blocks, i); i = parent_of(blocks, i)) {
    dom::Element* const e = element_for_block(doc, i);
    if (!e) continue;
    std::string_view const index = e->get_attribute("data-index");
    if (index.empty()) continue;
    for (dom::Element* c = e; c; c = c->parent_element())
      if (c->has_attribute("data-qvx-virtual")) {
        emit_widget_change(doc, c, "check:" + std::string(index) + (checked ? ":1" : ":0"), false);
        return;
      }
    return;
  }
}

}  // namespace quorvex::detail

// The build pass: begin, open_node, close_node, close_to, end, and the removal of children.
//
// Index of sections:
//   Removal       - forgetting and dropping subtrees, detaching open-stack entries
//   Pass          - begin, end, rebuild
//   open_node     - identity, reuse or replace, naming, announcing, class and kind attributes
//   Closing       - close_node, close_to, clear_children, unregister_tree, current_panel_id
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/app/view/framework.hpp"
#include "framework/app/view/stable_id.hpp"
#include "framework/app/view/tree_edit.hpp"
#include "framework/app/view/tree_walk.hpp"
#include "framework/app/view/view_state.hpp"

namespace quorvex {

using detail::ViewAccess;
using detail::ViewState;

// --- Removal ------------------------------------------------------------------------------

namespace detail {

namespace {

// Open-stack entries (live, and set aside by child builds) that may lie inside subtrees about
// to be erased: only entries above `parent` on a stack that holds it, or every non-root entry
// of a stack that does not. The usual case - dropping children of the innermost open node -
// watches nothing.
class StackWatch {
 public:
  StackWatch(ViewState& s, WidgetNode const* parent) : s_(s) {
    watch(s.stack.nodes(), nullptr, parent);
    for (std::vector<WidgetNode*>* saved : s.saved_stacks) watch(*saved, saved, parent);
  }
  bool empty() const { return entries_.empty(); }
  void visit(WidgetNode const* node) {
    for (Entry& e : entries_) e.hit = e.hit || e.node == node;
  }
  // Cuts each stack before its first entry found inside the erased subtrees.
  void apply() {
    for (Entry const& e : entries_) {
      if (!e.hit) continue;
      if (e.saved) {
        e.saved->resize(std::min(e.saved->size(), e.position));
      } else {
        s_.stack.truncate(e.position);
      }
    }
  }

 private:
  struct Entry {
    WidgetNode const* node;
    std::vector<WidgetNode*>* saved;  // null for the live stack
    size_t position;
    bool hit = false;
  };
  void watch(std::vector<WidgetNode*> const& stack, std::vector<WidgetNode*>* saved, WidgetNode const* parent) {
    auto const at = std::find(stack.rbegin(), stack.rend(), parent);
    size_t const from = at == stack.rend() ? 0 : size_t(stack.rend() - at);
    for (size_t i = from; i < stack.size(); ++i) {
      if (stack[i] != &s_.root) entries_.push_back({stack[i], saved, i});
    }
  }

  ViewState& s_;
  std::vector<Entry> entries_;
};

bool has_handlers(ViewState const& s) {
  return !s.click_handlers.empty() || !s.change_handlers.empty() || !s.commit_handlers.empty();
}

bool holds_handler(ViewState const& s, StableId id) {
  return s.click_handlers.contains(id) || s.change_handlers.contains(id) || s.commit_handlers.contains(id);
}

// `erased`: the subtrees are about to leave the tree, so they leave the node index too.
void forget_walk(ViewState& s, WidgetNode const* first, WidgetNode const* last, StackWatch* watch, bool erased) {
  bool const handlers = has_handlers(s);
  bool const names = !s.names.empty();
  if (!erased && !handlers && !names && (!watch || watch->empty())) return;
  FlatIdMap ids;
  for (WidgetNode const* top = first; top != last; ++top) {
    for_each_preorder(*top, [&](WidgetNode const& n) {
      if (erased) s.nodes.remove(n);
      // Only ids that hold a handler: erasing from a table costs its whole length.
      if (handlers && holds_handler(s, n.id)) ids.insert(n.id, 0);
      if (names && !n.name.empty()) {
        auto const it = s.names.find(std::string_view(n.name));
        if (it != s.names.end() && it->second == n.id) s.names.erase(it);
      }
      if (watch) watch->visit(&n);
    });
  }
  if (ids.size() > 0) {
    s.click_handlers.erase_ids(ids);
    s.change_handlers.erase_ids(ids);
    s.commit_handlers.erase_ids(ids);
  }
}

}  // namespace

void drop_handlers_not_given(View& view) {
  ViewState& s = ViewAccess::state(view);
  uint64_t const pass = s.pass_serial;
  s.change_handlers.keep_given(pass, [](StableId) {});
  s.commit_handlers.keep_given(pass, [](StableId) {});
  // A node that no longer has a click handler is no longer clickable through one, as a fresh
  // build would leave it.
  std::vector<StableId> unclickable;
  s.click_handlers.keep_given(pass, [&](StableId id) { unclickable.push_back(id); });
  for (StableId const id : unclickable) {
    if (WidgetNode* node = view.find_id(id)) view.remove_attr(*node, "data-qvx-clickable");
  }
}

void report_duplicate_names(ViewState& s) {
  if (s.taken_names.empty()) return;
  std::vector<ViewState::TakenName> const taken = std::exchange(s.taken_names, {});
  // One walk finds the name each earlier holder has at the pass's end, if it outlived the pass.
  FlatIdMap slot_of;  // earlier holder -> its entry in live_name
  std::vector<std::optional<std::string_view>> live_name;
  for (ViewState::TakenName const& t : taken) {
    if (slot_of.contains(t.earlier)) continue;
    slot_of.insert(t.earlier, uint32_t(live_name.size()));
    live_name.emplace_back();
  }
  for_each_preorder(s.root, [&](WidgetNode const& n) {
    if (uint32_t const* slot = slot_of.find(n.id)) live_name[*slot] = std::string_view(n.name);
  });
  for (ViewState::TakenName const& t : taken)
    if (live_name[*slot_of.find(t.earlier)] == std::string_view(t.name))
      s.diagnostics.push_back("Duplicate widget id: " + t.name);
}

void forget_subtrees(ViewState& s, WidgetNode const* first, WidgetNode const* last) {
  forget_walk(s, first, last, nullptr, false);
}

void drop_children(ViewState& s, WidgetNode& parent, size_t first, ViewSink* sink) {
  auto& kids = parent.children;
  if (first >= kids.size()) return;
  StackWatch watch(s, &parent);
  forget_walk(s, kids.data() + first, kids.data() + kids.size(), &watch, true);
  if (sink) {
    for (size_t i = first; i < kids.size(); ++i) sink->remove(kids[i]);
  }
  watch.apply();
  s.stack.children_erased(&parent, first);
  kids.erase(kids.begin() + std::ptrdiff_t(first), kids.end());
}

void drop_all_children_routed(View& view, WidgetNode& node) {
  ViewState& s = ViewAccess::state(view);
  if (ViewSink* sink = view.current_sink()) {
    drop_children(s, node, 0, sink);
    return;
  }
  bool done = false;
  view.with_mutation_sink([&](ViewSink* routed) {
    if (done) return;
    done = true;
    drop_children(s, node, 0, routed);
  });
  if (!done) drop_children(s, node, 0, nullptr);
}

}  // namespace detail

// --- Pass ---------------------------------------------------------------------------------

void View::begin(ViewSink* sink) {
  ViewState& s = *state_;
  if (s.depth > 0) {
    ++s.depth;  // nested: the first sink stays
  } else {
    s.depth = 1;
    s.pass_sink = sink;
    s.in_pass = true;
    ++s.pass_serial;
  }
  s.shell = false;
  s.root.cursor = 0;
  s.stack.reset_to(&s.root);
}

void View::begin(RemotePatchQueue* queue) {
  ViewState& s = *state_;
  if (s.depth > 0) {
    begin(static_cast<ViewSink*>(nullptr));
    return;
  }
  auto const ref = detail::WeakTrackable<RemotePatchQueue>::to(queue);
  s.patch_sink.attach(ref);
  s.remembered_queue = ref;
  begin(&s.patch_sink);
}

void View::end() {
  ViewState& s = *state_;
  if (s.depth > 1) {
    --s.depth;
    return;
  }
  s.depth = 0;
  while (s.stack.size() > 1) close_node();
  if (!s.stack.empty()) detail::drop_children(s, s.root, s.root.cursor, s.pass_sink);
  // A text the pass did not write goes, so that every pass leaves the tree a fresh build of the
  // same builder would make. Reported as an empty text, before the attribute changes.
  if (s.texts_pending > 0) {
    detail::for_each_preorder(s.root, [&](WidgetNode& n) {
      if (n.text_pending) set_text(n, {});
    });
    s.texts_pending = 0;
  }
  // So does a handler the pass did not give: a node reused by the pass (a keyless one now built
  // by another widget at its place, or one whose builder no longer gives the handler) has the
  // handlers of this pass only.
  if (s.in_pass) detail::drop_handlers_not_given(*this);
  if (s.attr_diffs_pending) {
    flush_attr_diffs(s.root);
    s.attr_diffs_pending = false;
  }
  detail::report_duplicate_names(s);
  s.stack.clear();
  s.pass_sink = nullptr;
  s.in_pass = false;
  s.patch_sink.detach();
}

namespace {

template <class Start>
void run_pass(View& view, Start const& start, View::Builder const& builder) {
  ViewState& s = ViewAccess::state(view);
  int32_t const outer = s.depth;
  start();
  try {
    if (builder) builder(view);
  } catch (...) {
    // A builder that moved the View away ended the pass with the move; `s` is no longer its.
    if (&ViewAccess::state(view) != &s) throw;
    if (outer > 0) {
      s.depth = outer;  // leave only the levels this rebuild opened
    } else {
      s.depth = 1;
      view.end();
    }
    throw;
  }
  view.end();
}

}  // namespace

void View::rebuild(ViewSink* sink, Builder const& builder) {
  run_pass(
      *this, [&] { begin(sink); }, builder);
}

void View::rebuild(RemotePatchQueue* queue, Builder const& builder) {
  run_pass(
      *this, [&] { begin(queue); }, builder);
}

// --- open_node ----------------------------------------------------------------------------

namespace {

// Appends a fresh child (the caller enters it in the node index once it has its id). When the
// list moves, the index follows the earlier children. The live stack never points into the
// innermost node's child list, but a stack set aside by a child build may (a builder can append
// to an ancestor of a node it holds open): those entries follow their nodes too.
WidgetNode& append_child(ViewState& s, WidgetNode& parent) {
  auto& kids = parent.children;
  if (kids.size() < kids.capacity()) return kids.emplace_back();
  auto const old_first = reinterpret_cast<uintptr_t>(kids.data());
  auto const old_end = old_first + kids.size() * sizeof(WidgetNode);
  WidgetNode& fresh = kids.emplace_back();
  for (size_t i = 0; i + 1 < kids.size(); ++i) s.nodes.moved(&kids[i]);
  for (std::vector<WidgetNode*>* saved : s.saved_stacks) {
    for (WidgetNode*& entry : *saved) {
      auto const at = reinterpret_cast<uintptr_t>(entry);
      if (at >= old_first && at < old_end) entry = kids.data() + (at - old_first) / sizeof(WidgetNode);
    }
  }
  return fresh;
}

bool reusable(WidgetNode const& node, StableId id, WidgetKind kind, std::string_view tag) {
  return node.id == id && node.kind == kind && detail::same_text(node.tag, tag);
}

// Keys beginning with "__" name parts of a widget, never the widget.
bool key_names_widget(std::string_view key) { return !key.empty() && !key.starts_with("__"); }

void announce(ViewState& s, ViewSink& sink, WidgetNode const& node, WidgetNode const* parent, size_t index) {
  switch (node.kind) {
    case WidgetKind::Text: sink.create_text(node, parent, index); break;
    case WidgetKind::RawHtml:
      // A patch queue records no raw HTML, yet the node holds its child position: a replayer
      // sees a gap in its siblings' indices. Say so where the application can read it.
      if (dynamic_cast<RemotePatchSink*>(&sink))
        s.diagnostics.push_back("Raw HTML is not sent as remote patches; later sibling indices count it: " +
                                node.element_id);
      sink.create_raw_html(node, parent, index);
      break;
    default: sink.create_element(node, parent, index); break;
  }
}

}  // namespace

WidgetNode& View::open_node(WidgetKind kind, std::string_view tag, std::string_view classes, std::string_view key,
                            SourceLocation location, bool open) {
  ViewState& s = *state_;
  if (s.stack.empty()) begin(static_cast<ViewSink*>(nullptr));
  WidgetNode& parent = *s.stack.back();
  ViewSink* const sink = current_sink();
  size_t const slot = parent.cursor++;

  // Identity. Any earlier sibling that hashes alike (a repeated key, or keyless nodes made at
  // one source position, as in a loop) makes this node mix in its position, so siblings never
  // share an id or an element id.
  StableId const id = s.stack.child_id(slot, kind, key, location, s.renames);

  WidgetNode* node = nullptr;
  bool fresh = false;
  if (slot < parent.children.size() && reusable(parent.children[slot], id, kind, tag)) {
    node = &parent.children[slot];
  } else {
    detail::drop_children(s, parent, slot, sink);
    node = &append_child(s, parent);
    node->id = id;
    s.nodes.add(node);
    node->kind = kind;
    node->element_id = detail::element_id_for(id);
    fresh = true;
  }
  node->names_checked = s.renames;
  if (!detail::same_text(node->tag, tag)) node->tag.assign(tag);
  node->source_file = location.file_name();
  node->source_line = location.line();
  node->source_column = location.column();
  node->keyless = key.empty();

  auto name_by_key = [&] {
    if (!key_names_widget(key)) {
      if (!node->name.empty()) set_widget_name(*node, {});
    } else if (fresh) {
      s.naming_new_node = true;
      set_widget_name(*node, key);
      s.naming_new_node = false;
    } else if (node->name.empty()) {
      set_widget_name(*node, key);
    }
  };
  // A new node is named after its creation. Outside a pass (a child build) the name attribute is
  // reported at once, so it must follow the creation or the sink would hear of an element it
  // does not know yet. Inside a pass it then reaches every sink as part of the pass's attribute
  // difference, like the node's other attributes: had the sink been handed it with the node,
  // a name taken away later in the pass would never be reported as removed.
  bool const name_after_creation = fresh;
  if (!name_after_creation) name_by_key();
  node->cursor = 0;
  node->style_set = false;
  if (!fresh && s.in_pass && !node->text.empty()) {
    node->text_pending = true;
    ++s.texts_pending;
  }
  if (fresh && sink) announce(s, *sink, *node, &parent == &s.root ? nullptr : &parent, slot);
  if (name_after_creation) name_by_key();

  if (!classes.empty()) {
    set_attr(*node, "class", classes);
  } else {
    remove_attr(*node, "class");
  }
  ViewFramework const& framework = *s.framework;
  if (framework.has_kind_attrs()) {
    std::vector<WidgetAttribute> attrs = node->attrs;
    framework.apply_kind_attrs(kind, attrs);
    for (WidgetAttribute const& a : attrs) {
      WidgetAttribute const* have = node->find_attr(a.name);
      if (!have || have->value != a.value) set_attr(*node, a.name, a.value);
    }
  }

  if (open) {
    s.stack.push(node);
  } else if (!node->children.empty()) {
    clear_children(*node);
  }
  return *node;
}

// --- Closing ------------------------------------------------------------------------------

void View::close_node() {
  ViewState& s = *state_;
  if (s.stack.size() <= 1) return;
  WidgetNode& node = *s.stack.back();
  detail::drop_children(s, node, std::min<size_t>(node.cursor, node.children.size()), current_sink());
  s.stack.pop();
}

std::size_t View::close_to(std::size_t depth) {
  ViewState& s = *state_;
  size_t const keep = std::max<size_t>(depth, 1);
  while (s.stack.size() > keep) close_node();
  return s.stack.size();
}

void View::clear_children(WidgetNode& node) {
  detail::drop_all_children_routed(*this, node);
  node.cursor = 0;
}

void View::unregister_tree(WidgetNode const& node) { detail::forget_subtrees(*state_, &node, &node + 1); }

StableId current_panel_id(std::vector<WidgetNode*> const& open_stack) {
  for (auto it = open_stack.rbegin(); it != open_stack.rend(); ++it) {
    WidgetKind const kind = (*it)->kind;
    if (kind == WidgetKind::Card || kind == WidgetKind::Root || kind == WidgetKind::Container) return (*it)->id;
  }
  return open_stack.empty() ? 0 : open_stack.back()->id;
}

}  // namespace quorvex

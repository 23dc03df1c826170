// The event path into the document. Every event of an App (from the window, from the frame
// loop's synthetic events, from App::dispatch) takes this one road: capture handlers, the
// document, the layout-changed callback, event handlers, and then the application callbacks of
// what the document queued during the event (widget clicks, value changes, list scrolls). The
// resting pointer, hit again after the page under it changed (a rebuild, a load, a scroll), goes
// to the document alone.
//
// Handlers and callbacks run on copies, so one may register handlers, load a view or rebuild
// while it runs; its changes apply to later events. Only the layout-changed callback and the
// widget callbacks are guarded: a failure prints one line and the rest still run. Exceptions of
// capture and event handlers, of the document and of the renderer leave the dispatch.
#include <algorithm>
#include <exception>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "framework/app/shell/app_impl.hpp"
#include "framework/app/view/handler_lookup.hpp"
#include "framework/app/view/shown_values.hpp"
#include "framework/core/trace.hpp"
#include "framework/document/controls/control_values.hpp"
#include "framework/document/document_impl.hpp"
#include "framework/document/model/blocks.hpp"
#include "framework/document/model/dom_access.hpp"

namespace quorvex {

namespace detail {

namespace {

// Calls every handler, also after one returned true; true when any did.
bool offer(AppImpl& app, std::vector<EventHandler> const& handlers, Event const& event) {
  app.document.hovered_info_chain(app.hover_chain);
  bool taken = false;
  for (EventHandler const& handler : handlers) taken = handler(event, app.hover_chain) || taken;
  return taken;
}

// The document's handlers hold it while they call the clipboard hooks and the log: what those
// ask for applies when the dispatch into the document ends, before any application handler runs.
DispatchResult renderer_dispatch(AppImpl& app, Event const& event) {
  TraceSpan span("dispatch");
  AppDocumentWork const work(app);
  return app.renderer.dispatch(app.frames, event);
}

void notify_layout_changed(AppImpl& app) {
  if (app.config.on_layout_changed) call_reported("on_layout_changed", app.config.on_layout_changed);
}

// ---- widget callbacks ----

// A callback with the value it is to receive (empty for clicks).
struct PendingCall {
  std::function<void(std::string_view)> fn;
  std::string value;
  bool own_edit = false;  // a handler of the edit the event made (see own_edit)
};

// Counts the handlers of the event's own edit while one runs: a rebuild they ask for waits for
// the frame.
class OwnEditCall {
 public:
  OwnEditCall(AppImpl& app, bool own) : app_(own ? &app : nullptr) {
    if (app_) ++app_->own_edit_calls;
  }
  ~OwnEditCall() {
    if (app_) --app_->own_edit_calls;
  }
  OwnEditCall(OwnEditCall const&) = delete;
  OwnEditCall& operator=(OwnEditCall const&) = delete;

 private:
  AppImpl* app_;
};

// Runs the collected callbacks in order; every one that returns makes the event handled and
// asks for a paint.
bool run_callbacks(AppImpl& app, std::vector<PendingCall> const& calls, char const* what) {
  bool handled = false;
  for (PendingCall const& call : calls) {
    OwnEditCall const own(app, call.own_edit);
    if (!call_reported(what, [&] { call.fn(call.value); })) continue;
    handled = true;
    app.paint_requested = true;
  }
  return handled;
}

// Whose handlers an action runs. An action on an element that a View built into the document
// carries that View node: a click runs the handlers of that node, a value change those of the
// node that hears it (changed_widget). Handlers are found by node, so a widget without a name
// answers, and widgets that share a name under other parents each answer only for themselves.
// An action without a node (on a page loaded as HTML, where the document cannot tell the View's
// nodes) runs the handlers bound to its widget name, as does a binding without a node. Names
// compare as byte strings, exactly; an empty name matches nothing.
template <class Binding>
bool answers(Binding const& b, std::string_view name, StableId node) {
  if (!b.handler) return false;
  if (node != 0 && b.node != 0) return b.node == node;
  return !name.empty() && b.name == name;
}

// Whether node `id` of the tree that made the page (the App's View, or the one load_view
// loaded) has a widget name.
bool named_node(AppImpl const& app, StableId id) {
  if (app.loaded_named) return app.loaded_named->contains(id);
  WidgetNode const* const n = app.view ? app.view->find_id(id) : nullptr;
  return n && !n->name.empty();
}

constexpr uint32_t kChainEnd = UINT32_MAX;

// Appends binding `at` to the chain `slot` names (a new one when `slot` is null).
uint32_t chain_in(BindingIndex& index, uint32_t const* slot, uint32_t at, std::vector<uint32_t>& next) {
  if (!slot) {
    index.chains.push_back({at, at});
    return uint32_t(index.chains.size() - 1);
  }
  BindingIndex::Chain& chain = index.chains[*slot];
  next[chain.last] = at;
  chain.last = at;
  return *slot;
}

// The index of `bindings` by node, made again when the list is not the one it was made for
// (replaced by a load or a rebuild, or added to in place).
BindingIndex const& indexed(AppImpl& app, BindingIndex& index, std::vector<WidgetChangeBinding> const& bindings) {
  take_pending_bindings(app);
  if (index.generation == app.bindings_generation && index.data == bindings.data() && index.size == bindings.size())
    return index;
  index.node_chain.clear(bindings.size());
  index.name_chain.clear();
  index.names_indexed = false;
  index.nodeless = false;
  index.chains.clear();
  index.next.assign(bindings.size(), kChainEnd);
  index.next_named.clear();
  for (size_t i = 0; i < bindings.size(); ++i) {
    WidgetChangeBinding const& b = bindings[i];
    if (!b.handler) continue;
    if (b.node == 0) {
      index.nodeless = index.nodeless || !b.name.empty();
      continue;
    }
    uint32_t const* const slot = index.node_chain.find(b.node);
    uint32_t const chain = chain_in(index, slot, uint32_t(i), index.next);
    if (!slot) index.node_chain.insert(b.node, chain);
  }
  index.generation = app.bindings_generation;
  index.data = bindings.data();
  index.size = bindings.size();
  return index;
}

// The index by widget name as well.
void index_names(BindingIndex& index, std::vector<WidgetChangeBinding> const& bindings) {
  if (index.names_indexed) return;
  index.next_named.assign(bindings.size(), kChainEnd);
  for (size_t i = 0; i < bindings.size(); ++i) {
    WidgetChangeBinding const& b = bindings[i];
    if (!b.handler || b.name.empty()) continue;
    auto const found = index.name_chain.find(std::string_view(b.name));
    bool const fresh = found == index.name_chain.end();
    uint32_t const chain = chain_in(index, fresh ? nullptr : &found->second, uint32_t(i), index.next_named);
    if (fresh) index.name_chain.emplace(std::string_view(b.name), chain);
  }
  index.names_indexed = true;
}

bool has_node_binding(BindingIndex const& index, StableId node) { return index.node_chain.contains(node); }

// The handlers of node `node` from the App's View's own tables, when the binding lists are the
// ones that View gave (unchanged since) and its tables can answer for the node: each binding of
// such lists has its node, so the node's handlers are all that answer a change of it. Else
// nothing is known, and the lists' index answers.
NodeValueHandlers view_handlers(AppImpl const& app, StableId node) {
  if (node == 0 || !app.bindings_of_view || !app.view || app.view->in_pass() ||
      app.change_bindings.size() != app.view_change_count || app.commit_bindings.size() != app.view_commit_count)
    return {};
  return value_handlers_of(*app.view, node);
}

// The node whose change and commit handlers hear a change of node `acting`: the nearest one,
// from `acting` up, that has either, not past one with a widget name. So a part of a widget
// (a field's inner input) reports for the widget, and an unnamed widget without handlers for
// the one around it, as a change named after the nearest name did. `acting` itself when none
// has any, or when the document no longer holds its element. The nodes around it come from a
// walk up from its element and the bindings are looked up by node, so a change costs the
// element's depth, not the size of the View or the number of bindings.
StableId changed_widget(AppImpl& app, StableId acting) {
  if (acting == 0) return acting;
  std::vector<uint64_t> around = app.document.impl().mutations.view_nodes_around(acting);
  if (around.empty()) around.push_back(acting);
  auto const stop = std::find_if(around.begin(), around.end(), [&](StableId id) { return named_node(app, id); });
  if (stop != around.end()) around.erase(stop + 1, around.end());
  for (StableId const id : around) {
    NodeValueHandlers const own = view_handlers(app, id);
    if (own.known ? own.change || own.commit
                  : has_node_binding(indexed(app, app.change_index, app.change_bindings), id) ||
                        has_node_binding(indexed(app, app.commit_index, app.commit_bindings), id))
      return id;
  }
  return acting;
}

// The bindings that answer (see answers) a change of widget `name` at `node`, in binding order:
// those bound to the node, and those bound by name alone (any binding by name when the change
// has no node).
void collect_bound(AppImpl& app, BindingIndex& index, std::vector<WidgetChangeBinding> const& bindings,
                   std::string_view name, StableId node, std::string_view value, std::vector<PendingCall>& out) {
  indexed(app, index, bindings);
  std::vector<uint32_t> found;
  if (node != 0) {
    if (uint32_t const* slot = index.node_chain.find(node)) {
      for (uint32_t at = index.chains[*slot].first; at != kChainEnd; at = index.next[at]) found.push_back(at);
    }
  }
  if (!name.empty() && (node == 0 || index.nodeless)) {
    index_names(index, bindings);
    auto const chain = index.name_chain.find(name);
    if (chain != index.name_chain.end()) {
      for (uint32_t at = index.chains[chain->second].first; at != kChainEnd; at = index.next_named[at]) {
        if (node == 0 || bindings[at].node == 0) found.push_back(at);
      }
    }
  }
  std::sort(found.begin(), found.end());
  for (uint32_t const at : found) out.push_back({bindings[at].handler, std::string(value)});
}

std::vector<PendingCall> click_calls(AppImpl& app, std::vector<WidgetActivation> const& clicked) {
  std::vector<PendingCall> calls;
  for (WidgetActivation const& widget : clicked) {
    for (WidgetClickBinding const& b : app.click_bindings) {
      if (answers(b, widget.name, widget.node)) calls.push_back({[fn = b.handler](std::string_view) { fn(); }, {}});
    }
  }
  return calls;
}

// Left-button releases over activated widgets click them; any other activation is dropped.
bool deliver_clicks(AppImpl& app, Event const& event) {
  if (event.type != EventType::MouseUp) return false;
  std::vector<WidgetActivation> const clicked = std::exchange(app.document.impl().queues.activated_widgets, {});
  take_pending_bindings(app);
  if (event.button != MouseButton::Left || app.click_bindings.empty()) return false;
  return run_callbacks(app, click_calls(app, clicked), "click callback");
}

// One entry per widget, where it first appeared, with its last value; live only while every
// merged change was live.
std::vector<Document::WidgetChange> merge_by_widget(std::vector<Document::WidgetChange> changes) {
  std::vector<Document::WidgetChange> merged;
  for (Document::WidgetChange& change : changes) {
    auto same = [&](Document::WidgetChange const& m) { return m.name == change.name && m.node == change.node; };
    auto const at = std::find_if(merged.begin(), merged.end(), same);
    if (at == merged.end()) {
      merged.push_back(std::move(change));
      continue;
    }
    at->value = std::move(change.value);
    at->committed = at->committed || change.committed;
  }
  return merged;
}

// The changes to deliver now. During a colour-field drag live changes wait in `held_changes`;
// the first dispatch without one delivers them merged with its own.
std::vector<Document::WidgetChange> changes_to_deliver(AppImpl& app, bool color_drag, bool& held_any) {
  std::vector<Document::WidgetChange> changes = app.document.take_widget_changes();
  if (color_drag) {
    std::vector<Document::WidgetChange> finals;
    for (Document::WidgetChange& change : changes) {
      if (change.committed) {
        finals.push_back(std::move(change));
      } else {
        app.held_changes.push_back(std::move(change));
        held_any = true;
      }
    }
    return finals;
  }
  if (app.held_changes.empty()) return changes;
  std::vector<Document::WidgetChange> all = std::exchange(app.held_changes, {});
  for (Document::WidgetChange& change : changes) all.push_back(std::move(change));
  return merge_by_widget(std::move(all));
}

// The App's View records what the user's edits left in a text control whose edits reach a
// handler, before any handler runs, so that a build (a handler's own included) writes its value
// whenever it differs from what the control shows. A control no handler hears keeps the user's
// text until a build gives it another value: the application has no way to keep that text in
// its state. Only for a page that View built: a loaded View's nodes are not its.
void follow_handled_edit(AppImpl& app, Document::WidgetChange const& change) {
  if (!change.committed || !app.view || !app.view_mounted || app.loaded_named) return;
  detail::follow_control_edit(*app.view, change.node, change.value);
}

// Whether the change is the edit the event made to the control it edits, which the next events
// go on editing: a live value (a drag in progress) or an edit of the focused text control (each
// of which commits). Its handlers keep the state in step with what the control shows already,
// so the rebuild they ask for can wait for the frame. Any other change (a pick, a released drag)
// may set what the next event meets.
bool own_edit(AppImpl& app, Document::WidgetChange const& change) {
  if (!change.committed) return true;
  DocumentImpl const& doc = app.document.impl();
  int32_t const focused = doc.input.focused_block;
  if (focused < 0 || size_t(focused) >= doc.model.blocks.size() || !doc.model.blocks[size_t(focused)].accepts_text)
    return false;
  dom::Element const* const element = element_for_block(doc, focused);
  if (!element) return false;
  if (change.node != 0) return view_node_acted_on(doc, element) == change.node;
  return !change.name.empty() && widget_name_for_element(element) == change.name;
}

bool deliver_changes(AppImpl& app, std::vector<Document::WidgetChange> const& changes) {
  std::vector<PendingCall> calls;
  for (Document::WidgetChange const& change : changes) {
    size_t const before = calls.size();
    StableId const node = changed_widget(app, change.node);
    if (NodeValueHandlers const own = view_handlers(app, node); own.known) {
      if (own.change) calls.push_back({*own.change, change.value});
      if (change.committed && own.commit) calls.push_back({*own.commit, change.value});
    } else {
      collect_bound(app, app.change_index, app.change_bindings, change.name, node, change.value, calls);
      if (change.committed)
        collect_bound(app, app.commit_index, app.commit_bindings, change.name, node, change.value, calls);
    }
    if (calls.size() == before) continue;
    follow_handled_edit(app, change);
    if (own_edit(app, change))
      for (size_t i = before; i < calls.size(); ++i) calls[i].own_edit = true;
  }
  return run_callbacks(app, calls, "change callback");
}

// A scrolled virtual list shows other rows: the builder runs again, and the pointer is replayed
// over the rebuilt rows. The records themselves are not needed: the rebuilt view asks the
// document for the scroll geometry.
bool request_rebuild_for_scrolls(AppImpl& app) {
  if (app.document.take_widget_scrolls().empty() || !app.view_builder) return false;
  app.rehover_pending = true;
  app.paint_requested = true;
  app.rebuild_requested = true;
  return true;
}

}  // namespace

void record_pointer(AppImpl& app, Event const& event) {
  switch (event.type) {
    case EventType::MouseMove:
    case EventType::MouseDown:
    case EventType::MouseUp:
    case EventType::MouseWheel: break;
    default: return;
  }
  app.last_pointer = event.pos;
  app.pointer_known = true;
  // A dispatched event may carry any button value; only the buttons a bit can stand for are held.
  uint32_t const button = uint32_t(event.button);
  if (button >= 8) return;
  uint8_t const bit = uint8_t(1u << button);
  if (event.type == EventType::MouseDown) app.held_buttons |= bit;
  if (event.type == EventType::MouseUp) app.held_buttons &= uint8_t(~bit);
}

// As a browser hit-tests again after layout: the move lays the changed page out before it hits.
// Only the document sees it; the application's handlers had that move already, and one that
// rebuilds on every move would otherwise rebuild on every frame. A press in progress owns the
// pointer (a drag reads every move) and its release hits again: the replay waits for it.
bool rehover_resting_pointer(AppImpl& app) {
  if (!app.rehover_pending || app.held_buttons != 0) return false;
  app.rehover_pending = false;
  if (!app.pointer_known) return false;
  Event move;
  move.type = EventType::MouseMove;
  move.pos = app.last_pointer;
  DispatchResult const r = renderer_dispatch(app, move);
  if (r.redraw_requested) app.paint_requested = true;
  if (r.layout_changed) notify_layout_changed(app);
  return r.redraw_requested;
}

bool deliver_document_queues(AppImpl& app, Event const& event, DispatchResult const& result) {
  bool handled = deliver_clicks(app, event);
  bool held_any = false;
  std::vector<Document::WidgetChange> const changes = changes_to_deliver(app, result.color_drag, held_any);
  if (held_any) {
    app.paint_requested = true;
    handled = true;
  }
  if (deliver_changes(app, changes)) handled = true;
  // While a colour-field drag holds changes back, list scrolls wait for a later dispatch.
  if (result.color_drag && changes.empty()) return handled;
  return request_rebuild_for_scrolls(app) || handled;
}

namespace {

// Counts a dispatch while it runs and tells whether it is a pointer move's: a rebuild its
// handlers ask for may have to run before the next event.
class DispatchScope {
 public:
  DispatchScope(AppImpl& app, Event const& event)
      : app_(app), outer_move_(std::exchange(app.dispatching_move, event.type == EventType::MouseMove)) {
    ++app_.dispatch_depth;
  }
  ~DispatchScope() {
    --app_.dispatch_depth;
    app_.dispatching_move = outer_move_;
  }
  DispatchScope(DispatchScope const&) = delete;
  DispatchScope& operator=(DispatchScope const&) = delete;

 private:
  AppImpl& app_;
  bool outer_move_;
};

}  // namespace

void rebuild_before_event(AppImpl& app) {
  if (!std::exchange(app.rebuild_before_event, false)) return;
  if (!app.rebuild_requested || !app.view_builder || !app.owner) return;
  app.rebuild_requested = false;
  call_reported("rebuild before an event", [&] { app.owner->rebuild_view(); });
}

bool dispatch_loaded_view_event(AppImpl& app, Event const& event) {
  DispatchScope const scope(app, event);
  // Copies: a handler may register more handlers, which then see the next event.
  std::vector<EventHandler> const capture = app.capture_handlers;
  if (!capture.empty() && offer(app, capture, event)) {
    app.paint_requested = true;
    return true;
  }
  std::vector<EventHandler> const handlers = app.event_handlers;
  if (app.pointer_captured && !handlers.empty() && event.type == EventType::MouseMove && offer(app, handlers, event)) {
    app.paint_requested = true;
    return true;
  }
  if (event.type == EventType::Resize) app.paint_requested = true;
  DispatchResult const r = renderer_dispatch(app, event);
  if (r.redraw_requested || r.invalidate_view) app.paint_requested = true;
  // A wheel that scrolled moved other content under the pointer: it is hit again.
  if (event.type == EventType::MouseWheel && r.redraw_requested) app.rehover_pending = true;
  // A switched dock tab may show a panel whose content was never built: the builder runs again
  // on the next frame (coalesced with any other rebuild request of that frame).
  if (r.invalidate_view && app.view_builder) app.rebuild_requested = true;
  if (r.layout_changed) notify_layout_changed(app);
  if (!r.event_consumed && !handlers.empty() && offer(app, handlers, event)) {
    app.paint_requested = true;
    // A handler that took the release takes its click too; value changes and scrolls wait.
    if (event.type == EventType::MouseUp) app.document.take_activated_widgets();
    return true;
  }
  bool const handled = r.redraw_requested || r.event_consumed || r.invalidate_view;
  return deliver_document_queues(app, event, r) || handled;
}

}  // namespace detail

void App::on_event_capture(EventHandler handler) { impl_->capture_handlers.push_back(std::move(handler)); }

void App::on_event(EventHandler handler) { impl_->event_handlers.push_back(std::move(handler)); }

void App::capture_pointer() { impl_->pointer_captured = true; }

void App::release_pointer() { impl_->pointer_captured = false; }

bool App::pointer_captured() const { return impl_->pointer_captured; }

bool App::dispatch(Event const& event) {
  std::shared_ptr<detail::AppImpl> const keep = impl_;
  detail::rebuild_before_event(*keep);
  // Changes made since the last event (widgets changed between passes) are hit first, where the
  // pointer rested, so that this event's handlers see what lies under it.
  if (!keep->rebuild_requested) detail::rehover_resting_pointer(*keep);
  detail::record_pointer(*keep, event);
  bool const handled = detail::dispatch_loaded_view_event(*keep, event);
  // A rebuild its callbacks ran changed the page under the pointer; one they asked for replays
  // the pointer when the frame has run it.
  if (!keep->rebuild_requested) detail::rehover_resting_pointer(*keep);
  if (keep->paint_requested) window::request_frame();
  return handled;
}

}  // namespace quorvex

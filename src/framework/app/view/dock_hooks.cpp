// The View's side of the docking workspace: the dock providers, the declaration vocabulary
// (locations, handles, the recorder), the placement resolution and the declaration calls.
#include <string>
#include <utility>

#include "framework/app/view/view_state.hpp"
#include "quorvex/view.hpp"

namespace quorvex {

// ---- locations ----

DockLocation DockLocation::docked(Dock side, int px) {
  // The side and the optional size are set here; the mode keeps the default that a new
  // DockLocation has, and floating() and tearoff() are the factories that change it.
  DockLocation out;
  out.side = side;
  // A px of 0 means no preferred size and leaves the optional unset, so a later stage can tell
  // "not given" from a real width or height.
  if (px != 0) out.px = px;
  return out;
}

DockLocation DockLocation::tab() {
  DockLocation out;
  out.side = Dock::Tab;
  return out;
}

DockLocation DockLocation::floating(DockCorner corner, std::pair<int, int> pos, std::pair<int, int> size) {
  DockLocation out;
  // Mode 1 marks a floating panel and mode 2, set by tearoff(), a torn-off one;
  // resolve_dock_placement() reports both as floating. The side stays unset, which dockpanel()
  // records as 0.
  out.mode = 1;
  out.corner = corner;
  out.pos = pos;
  out.size = size;
  return out;
}

DockLocation DockLocation::tearoff(DockCorner corner, std::pair<int, int> pos, std::pair<int, int> size) {
  DockLocation out = floating(corner, pos, size);
  out.mode = 2;
  return out;
}

DockLocation& DockLocation::sized(int value) {
  // Unlike docked(), this stores a 0 as a given size.
  px = value;
  return *this;
}

DockLocation& DockLocation::tearout_size(std::pair<int, int> value) {
  // This is the same field floating() fills. On a docked panel it becomes the tear-out size when a
  // layout is replayed.
  size = value;
  return *this;
}

DockLocation DockLocation::in(DockHandle const& panel) const {
  // Works on a copy, so one location can be reused under several parents; sized() and
  // tearout_size() change the object itself.
  DockLocation out = *this;
  out.parent = panel.id;
  return out;
}

// ---- handles ----

DockHandle::operator bool() const { return !id.empty() && view.get() != nullptr; }

DockHandle& DockHandle::toolbar(std::function<void(View&)> const& builder) {
  // A handle whose View is gone does nothing here but still returns itself, so chained calls keep
  // working.
  if (View* v = view.get()) v->attach_dock_toolbar(id, builder);
  return *this;
}

// ---- recorder ----

View::DockRecorder::Spec const* View::DockRecorder::find(std::string_view id) const {
  // A linear scan in declaration order: when two specs share an id, the earlier one is found.
  for (Spec const& spec : specs)
    if (spec.id == id) return &spec;
  return nullptr;
}

View::DockRecorder::Spec* View::DockRecorder::find(std::string_view id) {
  // The cast is sound because this overload runs on a non-const recorder, so the spec it finds is
  // not const either.
  return const_cast<Spec*>(std::as_const(*this).find(id));
}

// ---- providers ----

void View::set_dock_layout_provider(DockLayoutProvider provider) { state_->dock_layout_provider = std::move(provider); }
void View::set_dock_size_provider(DockSizeProvider provider) { state_->dock_size_provider = std::move(provider); }
void View::set_dock_placement_provider(DockPlacementProvider provider) {
  state_->dock_placement_provider = std::move(provider);
}
void View::set_dock_active_tab_provider(DockActiveTabProvider provider) {
  state_->dock_active_tab_provider = std::move(provider);
}
// These getters return the View's own slot by reference, so setting a provider changes what the
// reference sees. Copy the function before calling it if it may replace itself.
View::DockLayoutProvider const& View::dock_layout_provider() const { return state_->dock_layout_provider; }
View::DockSizeProvider const& View::dock_size_provider() const { return state_->dock_size_provider; }
View::DockPlacementProvider const& View::dock_placement_provider() const { return state_->dock_placement_provider; }
View::DockActiveTabProvider const& View::dock_active_tab_provider() const {
  return state_->dock_active_tab_provider;
}
View::DockRecorder* View::dock_recorder() const { return state_->dock_recorder; }

// ---- placement ----

detail::ResolvedDockPlacement detail::resolve_dock_placement(std::string_view id, std::string_view parent,
                                                             int32_t side, int32_t mode, std::optional<int32_t> px,
                                                             std::optional<DockCorner> corner,
                                                             std::optional<std::pair<int32_t, int32_t>> pos,
                                                             std::optional<std::pair<int32_t, int32_t>> size,
                                                             View::DockPlacementProvider const& provider) {
  // The declaration is written out first and a present answer from the provider then overrides
  // parts of it, so what the answer leaves open keeps its declared value.
  ResolvedDockPlacement out;
  out.parent.assign(parent);
  out.side = side;
  out.floating = mode == 1 || mode == 2;
  out.px = px;
  out.corner = corner;
  if (pos) {
    out.x = pos->first;
    out.y = pos->second;
  }
  if (size) {
    out.w = size->first;
    out.h = size->second;
  }
  if (!provider) return out;
  // `provider` is the View's own slot: a copy keeps it alive when the call sets it again.
  View::DockPlacementProvider const call = provider;
  Document::DockPlacement const answer = call(id);
  if (!answer.present) return out;
  out.floating = answer.floating;
  if (out.floating) {
    // The declared corner belongs to the declared position, so it is dropped once the answer's x
    // and y take over. Parent and side stay as declared.
    out.corner.reset();
    out.x = answer.x;
    out.y = answer.y;
    // A width or height of 0 or less keeps the declared one: a declared 300 by 200 with an answer
    // of 420 by 0 gives 420 by 200.
    if (answer.w > 0) out.w = answer.w;
    if (answer.h > 0) out.h = answer.h;
  } else {
    // An empty parent in a docked answer stands for the document itself.
    out.parent = answer.parent.empty() ? std::string("__document__") : answer.parent;
    out.side = answer.side;
    // With a declared px of 240, an answer of 320 gives 320 and sets the flag, while an answer of
    // 0 keeps 240 and leaves the flag alone.
    if (answer.size > 0) {
      out.px = answer.size;
      out.size_from_override = true;
    }
  }
  return out;
}

// ---- declarations ----

void View::attach_dock_toolbar(std::string_view panel_id, Builder const& builder) {
  DockRecorder* recorder = state_->dock_recorder;
  if (!recorder) {
    state_->diagnostics.emplace_back("DockHandle::toolbar() called outside document_view");
    return;
  }
  // The document has no spec of its own, so its toolbar lives on the recorder. An id that matches
  // no spec is ignored.
  if (panel_id == "__document__") {
    recorder->document_toolbar = builder;
  } else if (DockRecorder::Spec* spec = recorder->find(panel_id)) {
    spec->toolbar = builder;
  }
}

DockHandle View::document(Builder const& build, std::string_view title, std::string_view icon, Location) {
  DockRecorder* recorder = state_->dock_recorder;
  if (!recorder) {
    state_->diagnostics.emplace_back("View::document() called outside document_view");
    return {};
  }
  // The recorder holds one document, so a second call replaces the builder, title and icon of the
  // first; a toolbar already attached stays.
  recorder->document_build = build;
  recorder->document_title.assign(title);
  recorder->document_icon.assign(icon);
  return DockHandle{"__document__", detail::WeakViewRef(this)};
}

DockHandle View::dockpanel(std::string_view title, DockLocation const& where, Builder const& build,
                           std::string_view icon, std::string_view key, Location) {
  DockRecorder* recorder = state_->dock_recorder;
  if (!recorder) {
    state_->diagnostics.emplace_back("View::dockpanel() called outside document_view");
    return {};
  }
  DockRecorder::Spec spec;
  // Ids are not checked for duplicates, and lookups by id return the first match, so panels with
  // the same title need distinct keys.
  spec.id = key.empty() ? detail::slugify(title) : std::string(key);
  spec.title.assign(title);
  spec.icon.assign(icon);
  spec.parent = where.parent ? *where.parent : std::string("__document__");
  spec.side = where.side ? int32_t(*where.side) : 0;
  spec.mode = where.mode;
  spec.px = where.px;
  spec.corner = where.corner;
  spec.pos = where.pos;
  spec.size = where.size;
  spec.build = build;
  recorder->specs.push_back(std::move(spec));
  // The id is read back from the stored spec because the local one has just been moved from.
  return DockHandle{recorder->specs.back().id, detail::WeakViewRef(this)};
}

}  // namespace quorvex

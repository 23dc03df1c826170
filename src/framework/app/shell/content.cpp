// What an App shows: an HTML page, a finished View, or a view builder run into the App's
// persistent View, plus the smaller content operations (user stylesheet, custom paints, images,
// widget values) and the hooks through which the View reaches the live document.
//
// Rebuilds. The first build after set_view, after set_stylesheet and after the dock structure
// changed is a full one: the builder runs without a sink, the page shell is loaded (keeping open
// menus and popovers) and the whole widget tree is replayed into the document's sink. Every later
// rebuild runs the builder with the document's sink, so the View patches only what changed.
//
// Re-entry. A page, view, stylesheet or rebuild request that arrives while the document is
// at work (painting, dispatching, loading, or this App building its view) waits for the end of
// that work and then applies, in the order asked (deferred_changes.hpp); rebuild requests
// coalesce, so one rebuild waits at most. Exceptions of a change that waited are reported as
// "Quorvex deferred change failed".
//
// Sections: replay / view hooks / rebuild steps / requests that wait / App members.
#include <memory>
#include <string>
#include <unordered_set>
#include <utility>

#include "framework/app/shell/app_impl.hpp"
#include "framework/app/shell/format.hpp"
#include "framework/document/document_impl.hpp"
#include "framework/app/view/tree_walk.hpp"
#include "framework/core/trace.hpp"

namespace quorvex {

namespace detail {

// ---- replay ------------------------------------------------------------------------------------

void replay_view_node(ViewSink& sink, WidgetNode const& node, WidgetNode const* parent, uint64_t index) {
  auto enter = [&sink](WidgetNode const& n, WidgetNode const* p, size_t i) {
    switch (n.kind) {
      case WidgetKind::Text: sink.create_text(n, p, i); return WalkStep::Skip;
      case WidgetKind::RawHtml:
        sink.create_raw_html(n, p, i);
        if (!n.text.empty()) sink.set_raw_html(n, n.text);
        return WalkStep::Skip;
      default: sink.create_element(n, p, i); return WalkStep::Descend;
    }
  };
  // The walk reports the children of `node` under it; `node` itself comes first.
  if (enter(node, parent, index) == WalkStep::Skip) return;
  walk_children(
      node, [&](WidgetNode const& n, WidgetNode const* p, size_t i) { return enter(n, p ? p : &node, i); },
      [](WidgetNode const&) {});
}

namespace {

// Replays the tree's nodes into the document's sink, under the page shell's root element.
void mount_tree(AppImpl& app, WidgetNode const& root) {
  if (ViewSink* const sink = app.document.begin_view_mutations()) {
    std::vector<WidgetNode> const& top = root.children;
    for (size_t i = 0; i < top.size(); ++i) replay_view_node(*sink, top[i], nullptr, i);
  }
  app.document.end_view_mutations();
}

// The ids of the tree's nodes that have a widget name (a change is not routed past one).
std::shared_ptr<std::unordered_set<StableId> const> named_nodes(WidgetNode const& root) {
  auto named = std::make_shared<std::unordered_set<StableId>>();
  for_each_preorder(root, [&](WidgetNode const& n) {
    if (!n.name.empty()) named->insert(n.id);
  });
  return named;
}

// A copy of a View's tree, as much as a sink reads: identities, kinds, tags, names, texts and
// attributes. Without recursion, whatever the depth.
std::shared_ptr<WidgetNode const> copy_tree(WidgetNode const& root) {
  auto copy = std::make_shared<WidgetNode>();
  std::vector<std::pair<WidgetNode const*, WidgetNode*>> pending{{&root, copy.get()}};
  while (!pending.empty()) {
    auto const [from, to] = pending.back();
    pending.pop_back();
    to->id = from->id;
    to->kind = from->kind;
    to->tag = from->tag;
    to->name = from->name;
    to->element_id = from->element_id;
    to->source_file = from->source_file;
    to->source_line = from->source_line;
    to->text = from->text;
    to->attrs = from->attrs;
    to->children.resize(from->children.size());  // the copies' own children come later
    for (size_t i = 0; i < from->children.size(); ++i) pending.emplace_back(&from->children[i], &to->children[i]);
  }
  return copy;
}

// ---- view hooks --------------------------------------------------------------------------------

// The View's list followed by what was added to `held` in place.
template <class Binding>
void take_list(std::vector<Binding>& held, std::vector<Binding> taken) {
  for (Binding& b : held) taken.push_back(std::move(b));
  held = std::move(taken);
}

// Notes the View's lists as the App's without copying them: they are taken when first read.
void take_view_bindings(AppImpl& app) {
  if (!app.view) return;
  app.click_bindings.clear();
  app.change_bindings.clear();
  app.commit_bindings.clear();
  ++app.bindings_generation;
  app.bindings_of_view = true;
  app.bindings_pending = true;
  app.view_change_count = 0;
  app.view_commit_count = 0;
}

// A batch of view changes made outside a build (a widget reference changing its text): applied
// to the live document, which then renders three frames.
void apply_view_mutations(AppImpl& app, View::MutationStep const& apply) {
  ViewSink* const sink = app.document.begin_view_mutations();
  if (!sink) return;
  try {
    apply(*sink);
  } catch (...) {
    app.document.end_view_mutations();
    throw;
  }
  app.document.end_view_mutations();
  take_view_bindings(app);
  // The hovered element stays hovered; the pointer is hit again before the next event or frame,
  // once for any number of changes (the hit lays the page out).
  app.rehover_pending = true;
  request_settled_repaint(app);
}

// The hooks hold the record weakly: a View that outlives its App finds them inert.
void install_view_hooks(AppImpl& app, std::weak_ptr<AppImpl> const& record) {
  app.view->set_mutation_dispatch([record](View::MutationStep const& apply) {
    if (std::shared_ptr<AppImpl> const live = record.lock()) apply_view_mutations(*live, apply);
  });
  app.view->set_binding_dispatch([record] {
    if (std::shared_ptr<AppImpl> const live = record.lock()) take_view_bindings(*live);
  });
  app.view->set_scroll_provider([record](std::string_view name, Axis axis) {
    std::shared_ptr<AppImpl> const live = record.lock();
    return live ? live->document.virtual_scroll_geometry(name, axis == Axis::Horizontal) : View::ScrollGeometry{};
  });
}

// ---- rebuild steps -----------------------------------------------------------------------------

// After a builder threw: the View leaves its pass, whatever its nesting.
void close_view_pass(View& view) {
  call_reported("view cleanup", [&] {
    while (view.depth() > 1) view.end();
    if (view.in_pass()) view.end();
  });
}

// The builder and its providers run while the View holds its open nodes: work that holds the
// document, so what they ask of the App and the document waits.
void build_into(AppImpl& app, View& view, ViewSink* sink, std::function<void(View&)> const& builder) {
  DocumentWork const work(app.document.impl());
  view.begin(sink);
  try {
    builder(view);
  } catch (...) {
    close_view_pass(view);
    throw;
  }
  view.end();
}

void set_clear_color(AppImpl& app, Color color) {
  app.config.clear_color = color;
  app.renderer.set_clear_color(color);
}

void incremental_build(AppImpl& app, std::function<void(View&)> const& builder) {
  View& view = *app.view;
  ViewSink* const sink = app.document.begin_view_mutations();
  try {
    TraceSpan span("view.build");  // the builder with the comparison and patching it drives
    build_into(app, view, sink, builder);
  } catch (std::exception const& e) {
    app.document.end_view_mutations();
    log_event_loop_exception("view builder", e);
    throw;
  } catch (...) {
    app.document.end_view_mutations();
    log_event_loop_exception("view builder");
    throw;
  }
  for (WidgetAttribute const& a : view.resolved_document_attrs()) app.document.set_body_attribute(a.name, a.value);
  app.document.end_view_mutations();
}

// False when the App is gone, so there is no page to load into.
bool full_build(AppImpl& app, std::function<void(View&)> const& builder) {
  View& view = *app.view;
  build_into(app, view, nullptr, builder);
  set_clear_color(app, view.background_color());
  if (!app.owner) return false;
  load_page(app, view.to_html_shell(), &view.root());
  app.view_mounted = true;
  return true;
}

// Each distinct diagnostic is printed once per App.
void report_view_diagnostics(AppImpl& app) {
  for (std::string const& text : app.view->diagnostics()) {
    if (app.reported_diagnostics.insert(text).second)
      write_trace_line(format_text("Quorvex view diagnostic: %s\n", text));
  }
  app.view->clear_diagnostics();
}

}  // namespace

void rebuild_view(std::shared_ptr<AppImpl> const& record) {
  AppImpl& app = *record;
  if (!app.view_builder) return;
  // The App's own steps go through; what the application asks for meanwhile waits until the
  // rebuild is whole.
  DocumentWork const rebuild(app.document.impl(), DocumentWork::Kind::Sequencing);
  if (!app.view) app.view = std::make_unique<View>(ViewTheme::Pellax);
  // A drop rearranges the tree the view was built into: build in full. The count catches a drop
  // whose flag the program has taken already.
  uint64_t const dock_generation = app.document.impl().dock.structure_generation;
  if (app.view_mounted && (app.document.take_dock_structure_changed() || dock_generation != app.mounted_dock_generation))
    app.view_mounted = false;
  install_view_hooks(app, record);
  // A copy: the builder may install another one while it runs.
  std::function<void(View&)> const builder = app.view_builder;
  app.bindings_of_view = false;  // until this pass's bindings are taken
  try {
    if (app.view_mounted) {
      incremental_build(app, builder);
    } else if (!full_build(app, builder)) {
      return;
    }
  } catch (...) {
    // Lists left to be taken are taken now, from what the View holds after its pass ended.
    take_pending_bindings(app);
    throw;
  }
  app.mounted_dock_generation = dock_generation;
  app.loaded_named.reset();  // the View's own names are the ones to route by
  report_view_diagnostics(app);
  take_view_bindings(app);
  app.rebuild_requested = false;
  app.rebuild_before_event = false;
  app.rehover_pending = true;  // the page under the resting pointer changed
  request_repaint(app);
}

// ---- requests that wait ------------------------------------------------------------------------

void defer_app_change(std::shared_ptr<AppImpl> const& record, AppChange change) {
  defer_change(record->document.impl(), [weak = std::weak_ptr<AppImpl>(record), change = std::move(change)] {
    if (std::shared_ptr<AppImpl> const live = weak.lock()) call_reported("deferred change", [&] { change(live); });
  });
}

void take_pending_bindings(AppImpl& app) {
  if (!app.bindings_pending) return;
  app.bindings_pending = false;
  if (!app.view) return;
  View const& view = *app.view;
  size_t const change_count_before = app.change_bindings.size(), commit_count_before = app.commit_bindings.size();
  take_list(app.click_bindings, view.click_bindings());
  take_list(app.change_bindings, view.change_bindings());
  take_list(app.commit_bindings, view.commit_bindings());
  ++app.bindings_generation;
  app.view_change_count = app.change_bindings.size() - change_count_before;
  app.view_commit_count = app.commit_bindings.size() - commit_count_before;
}

void load_page(AppImpl& app, std::string_view html, WidgetNode const* tree) {
  AppAssetLoad const load(app);
  Document::TransientState const layers = app.document.capture_transient_state();
  app.held_changes.clear();
  app.bindings_pending = false;
  app.click_bindings.clear();
  app.change_bindings.clear();
  app.commit_bindings.clear();
  ++app.bindings_generation;
  app.bindings_of_view = false;
  app.loaded_named.reset();
  app.document.clear_scripts();
  app.document.set_html(html);
  if (tree) {
    app.document.attach_script(DocumentScript::UiControls);
    mount_tree(app, *tree);
  }
  // After the mount: the open menus of a View's page are among its widgets.
  app.document.restore_transient_state(layers);
  app.rehover_pending = true;  // a new page lies under the resting pointer
  request_settled_repaint(app);
}

namespace {

// What App::load_view takes from a View, so that a load that waits no longer needs the View: the
// page shell and a copy of the tree, which is built into it as a view builder's first build is,
// so that the document knows the View node of every element and actions find their widget.
struct ViewPage {
  Color background;
  std::string shell;
  std::shared_ptr<WidgetNode const> tree;
  std::shared_ptr<std::unordered_set<StableId> const> named;  // the tree's nodes with a name
  std::vector<WidgetClickBinding> clicks;
  std::vector<WidgetChangeBinding> changes, commits;
};

void load_view_page(AppImpl& app, ViewPage const& page) {
  set_clear_color(app, page.background);
  load_page(app, page.shell, page.tree.get());
  app.loaded_named = page.named;
  app.click_bindings = page.clicks;
  app.change_bindings = page.changes;
  app.commit_bindings = page.commits;
  ++app.bindings_generation;
  app.bindings_of_view = false;
}

void install_view(std::shared_ptr<AppImpl> const& record, std::function<void(View&)> builder) {
  record->view_builder = std::move(builder);
  record->view_mounted = false;
  rebuild_view(record);
}

// A new page or view: shown at once, with the element under the resting pointer hovered, unless
// the document is at work; then it waits, and the next event or frame hits the pointer.
void change_page(std::shared_ptr<AppImpl> const& record, AppChange const& change) {
  if (document_at_work(record->document.impl())) return defer_app_change(record, change);
  std::shared_ptr<AppImpl> const keep = record;  // a builder may drop the App's last reference
  change(keep);
  rehover_resting_pointer(*keep);
}

void apply_stylesheet(std::shared_ptr<AppImpl> const& record, std::string_view css, std::string_view base_url) {
  AppImpl& app = *record;
  AppAssetLoad const load(app);
  // The document loads its page again with the new sheet: open menus and popovers stay open.
  Document::TransientState const layers = app.document.capture_transient_state();
  app.document.set_user_stylesheet(css, base_url);
  request_repaint(app);
  if (app.view_mounted) {
    app.view_mounted = false;
    rebuild_view(record);
  }
  app.document.restore_transient_state(layers);
}

}  // namespace

}  // namespace detail

// ---- App members -------------------------------------------------------------------------------

void App::load_html(std::string_view html) {
  detail::change_page(impl_, [html = std::string(html)](auto const& app) { detail::load_page(*app, html); });
}

bool App::load_html_file(std::string_view /*path*/) { return false; }

void App::load_view(View const& view) {
  detail::ViewPage page{view.background_color(),   view.to_html_shell(),   detail::copy_tree(view.root()),
                        detail::named_nodes(view.root()), view.click_bindings(), view.change_bindings(),
                        view.commit_bindings()};
  detail::change_page(impl_, [page = std::move(page)](auto const& app) { detail::load_view_page(*app, page); });
}

void App::set_view(std::function<void(View&)> builder) {
  detail::change_page(impl_, [builder = std::move(builder)](auto const& app) { detail::install_view(app, builder); });
}

// One rebuild waits at most: requests made while it waits are the same request.
void App::rebuild_view() {
  detail::AppImpl& app = *impl_;
  if (!detail::document_at_work(app.document.impl())) {
    std::shared_ptr<detail::AppImpl> const keep = impl_;
    detail::rebuild_view(keep);
    detail::rehover_resting_pointer(*keep);
    return;
  }
  if (app.rebuild_waiting) return;
  app.rebuild_waiting = true;
  detail::defer_app_change(impl_, [](auto const& live) {
    live->rebuild_waiting = false;
    detail::rebuild_view(live);
  });
}

void App::set_stylesheet(std::string_view css, std::string_view base_url) {
  if (!detail::document_at_work(impl_->document.impl())) return detail::apply_stylesheet(impl_, css, base_url);
  detail::defer_app_change(impl_, [css = std::string(css), base = std::string(base_url)](auto const& app) {
    detail::apply_stylesheet(app, css, base);
  });
}

void App::set_stylesheet(std::string_view css) { set_stylesheet(css, {}); }

void App::set_custom_paint(std::string_view name, std::function<void(Painter&, Rect const&)> paint) {
  impl_->document.set_custom_paint(name, std::move(paint));
}

bool App::request_custom_repaint(std::string_view name) {
  if (!impl_->document.request_custom_repaint(name)) return false;
  impl_->paint_requested = true;
  window::request_frame();
  return true;
}

ImageHandle App::create_image_rgba(int width, int height, std::span<uint8_t const> rgba) {
  return impl_->renderer.create_image_rgba(width, height, rgba);
}

bool App::set_widget_value(std::string_view name, std::string_view value) {
  if (!impl_->document.set_widget_value(name, value)) return false;
  impl_->paint_requested = true;
  window::request_frame();
  return true;
}

}  // namespace quorvex

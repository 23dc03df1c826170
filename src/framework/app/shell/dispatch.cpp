// The event path into the document. Every event of an App (from the window, from the frame
// loop's synthetic events, from App::dispatch) takes this one road: capture handlers, the
// document, the layout-changed callback, event handlers.
#include <exception>

#include "framework/app/shell/app_impl.hpp"
#include "framework/app/shell/format.hpp"
#include "framework/core/trace.hpp"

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

DispatchResult renderer_dispatch(AppImpl& app, Event const& event) {
  TraceSpan span("dispatch");
  return app.renderer.dispatch(app.frames, event);
}

// A failing application callback is reported and dispatch goes on.
void notify_layout_changed(AppImpl& app) {
  if (!app.config.on_layout_changed) return;
  try {
    app.config.on_layout_changed();
  } catch (std::exception const& e) {
    write_trace_line(format_text("Quorvex on_layout_changed failed: %s\n", e.what()));
  } catch (...) {
    write_trace_line("Quorvex on_layout_changed failed\n");
  }
}

}  // namespace

bool dispatch_loaded_view_event(AppImpl& app, Event const& event) {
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
  if (r.layout_changed) notify_layout_changed(app);
  if (!r.event_consumed && !handlers.empty() && offer(app, handlers, event)) {
    app.paint_requested = true;
    return true;
  }
  // Widget activations, value changes and list scrolls queued by the event are delivered by
  // the view's bindings, which come with the view support.
  return r.redraw_requested || r.event_consumed || r.invalidate_view;
}

}  // namespace detail

void App::on_event_capture(EventHandler handler) { impl_->capture_handlers.push_back(std::move(handler)); }

void App::on_event(EventHandler handler) { impl_->event_handlers.push_back(std::move(handler)); }

void App::capture_pointer() { impl_->pointer_captured = true; }

void App::release_pointer() { impl_->pointer_captured = false; }

bool App::pointer_captured() const { return impl_->pointer_captured; }

bool App::dispatch(Event const& event) {
  std::shared_ptr<detail::AppImpl> const keep = impl_;
  bool const handled = detail::dispatch_loaded_view_event(*keep, event);
  if (keep->paint_requested) window::request_frame();
  return handled;
}

}  // namespace quorvex

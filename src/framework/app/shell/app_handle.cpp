// AppHandle: weak access to an App's record. Each call promotes the weak reference for its own
// duration and acts only while the record has an owner (an App that has been destroyed clears
// it at once, even while a call elsewhere still holds the record).
#include "quorvex/app_handle.hpp"

#include "framework/app/shell/app_impl.hpp"
#include "framework/document/document_impl.hpp"
#include "framework/render/renderer_impl.hpp"

namespace quorvex {

std::shared_ptr<detail::AppImpl> AppHandle::owned() const {
  std::shared_ptr<detail::AppImpl> app = record_.lock();
  return app && app->owner ? app : nullptr;
}

bool AppHandle::is_valid() const { return owned() != nullptr; }

void AppHandle::capture_pointer() const {
  if (std::shared_ptr<detail::AppImpl> const app = owned()) app->pointer_captured = true;
}

void AppHandle::release_pointer() const {
  if (std::shared_ptr<detail::AppImpl> const app = owned()) app->pointer_captured = false;
}

bool AppHandle::request_custom_repaint(std::string_view name) const {
  std::shared_ptr<detail::AppImpl> const app = owned();
  return app && app->owner->request_custom_repaint(name);
}

ImageHandle AppHandle::create_image_rgba(int width, int height, std::span<uint8_t const> rgba) const {
  std::shared_ptr<detail::AppImpl> const app = owned();
  return app ? app->renderer.create_image_rgba(width, height, rgba) : ImageHandle{};
}

Rect AppHandle::find_element_rect(std::string_view selector) const {
  std::shared_ptr<detail::AppImpl> const app = owned();
  if (!app) return {};
  // A page a change left stale is laid out as the next frame would lay it out, measured by the
  // App's painter (once there is one), so the answer is what the frames show.
  Document& doc = app->document;
  detail::DocumentImpl const& impl = doc.impl();
  if (Painter* const painter = app->renderer.painter();
      painter && doc.content_size().w == 0 && impl.styles.viewport_width > 0) {
    detail::DocumentImages const images(app->renderer.impl(), app->frames);
    doc.layout(impl.styles.viewport_width, impl.styles.viewport_height, painter);
  }
  return doc.find_element_rect(selector);
}

// Unlike App::set_custom_paint, a frame is asked for: the handle's callers register paints
// while the application runs.
void AppHandle::set_custom_paint(std::string_view name, std::function<void(Painter&, Rect const&)> paint) const {
  std::shared_ptr<detail::AppImpl> const app = owned();
  if (!app) return;
  app->document.set_custom_paint(name, std::move(paint));
  detail::request_repaint(*app);
}

AppHandle App::handle() const { return AppHandle(impl_); }

}  // namespace quorvex

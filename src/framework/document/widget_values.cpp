// Named widgets of a live document: values set by the application, custom paint registrations
// and repaint requests, and the scroll geometry virtual lists read.
#include "framework/document/blocks.hpp"
#include "framework/document/document_impl.hpp"

namespace quorvex {

// ---- custom paint ----

void Document::set_custom_paint(std::string_view name, CustomPaint paint) {
  if (name.empty()) return;
  if (paint)
    impl_->custom_paints[std::string(name)] = std::move(paint);
  else
    impl_->custom_paints.erase(std::string(name));
}

// ---- scroll geometry ----

View::ScrollGeometry Document::virtual_scroll_geometry(std::string_view name, bool horizontal) const {
  for (Block const& b : impl_->blocks) {
    std::string const* widget = detail::block_attr_value(b, "data-qvx-name");
    if (widget ? *widget != name : !name.empty()) continue;
    if (horizontal) return {0, double(b.rect.w), true};
    return {b.scroll_y, double(b.rect.h), true};
  }
  return {};
}

}  // namespace quorvex

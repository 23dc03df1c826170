// What the renderer draws each frame, besides the layout pass (src/framework/layout) and
// painting (draw.cpp). Animations are not reported yet: nothing asks for extra frames.
#include "framework/document/document_impl.hpp"

namespace quorvex {

bool Document::has_active_animations() const { return false; }

bool Document::load_resource(std::string_view path, std::string& bytes) {
  if (!impl_->resource_loader) return false;
  try {
    bytes = impl_->resource_loader(path);
  } catch (...) {
    // A loader that throws counts as a missing resource, as for stylesheets.
    bytes.clear();
  }
  return !bytes.empty();
}

}  // namespace quorvex

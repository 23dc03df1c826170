// What the renderer draws each frame, besides the layout pass (src/framework/layout), painting
// (draw.cpp) and the animation query (queries.cpp).
#include "framework/document/document_impl.hpp"

namespace quorvex {

bool Document::load_resource(std::string_view path, std::string& bytes) {
  if (!impl_->model.resource_loader) return false;
  try {
    bytes = impl_->model.resource_loader(path);
  } catch (...) {
    // A loader that throws counts as a missing resource, as for stylesheets.
    bytes.clear();
  }
  return !bytes.empty();
}

}  // namespace quorvex

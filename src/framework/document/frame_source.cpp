// What the renderer draws each frame, besides the layout pass (src/framework/layout) and the
// animation query (queries.cpp). Painting is not built yet: drawing paints nothing.
#include "framework/document/document_impl.hpp"

namespace quorvex {

void Document::draw(Painter& painter) { (void)painter; }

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

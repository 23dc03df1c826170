// The document as the renderer's frame source, shared by App and Ui.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "quorvex/document.hpp"
#include "quorvex/renderer.hpp"

namespace quorvex::detail {

// The document as the renderer's frame source. The layout pass lives in its own library above
// the document's, so the document does not derive from the renderer's interface itself.
class DocumentFrames final : public RenderDocument {
 public:
  explicit DocumentFrames(Document& document) : document_(document) {}
  DocumentFrames(DocumentFrames const&) = delete;
  DocumentFrames& operator=(DocumentFrames const&) = delete;

  Size content_size() const override { return document_.content_size(); }
  void layout(int width, int height, Painter* painter) override { document_.layout(width, height, painter); }
  std::vector<Rect> take_dirty_rects() override { return document_.take_dirty_rects(); }
  bool take_paint_dirty() override { return document_.take_paint_dirty(); }
  bool has_active_animations() const override { return document_.has_active_animations(); }
  void draw(Painter& painter) override { document_.draw(painter); }
  void draw_visible(Painter& painter, Rect const& visible) override { document_.draw(painter, visible); }
  bool load_resource(std::string_view path, std::string& bytes) override {
    return document_.load_resource(path, bytes);
  }
  DispatchResult dispatch(Event const& event, Painter* painter) override {
    return painter ? document_.dispatch(event, *painter) : document_.dispatch(event);
  }
  Rect caret_rect(Painter* painter) const override {
    return painter ? document_.caret_rect(*painter) : document_.caret_rect();
  }

 private:
  Document& document_;
};

}  // namespace quorvex::detail

// The preview's page: a Document (loaded from HTML, styled by the style engine, laid out by the
// document layout pass, painted by Document::draw) that the renderer draws, scrolled as a whole.
#pragma once

#include <string_view>
#include <vector>

#include "quorvex/document.hpp"
#include "quorvex/renderer.hpp"

namespace quorvex::preview {

class PreviewDocument final : public detail::RenderDocument {
 public:
  // Replaces the page; stylesheets linked by relative paths are read from `base_folder`.
  void load(std::string_view html, std::string_view base_folder = {});

  // Scrolls the page by this many CSS px (clamped to the content at the next layout).
  void scroll_by(float dy);
  // The colour behind everything: the body's background, else white.
  Color canvas_color() const;
  Document& document() { return doc_; }

  Size content_size() const override;
  void layout(int width, int height, Painter* painter) override;
  std::vector<Rect> take_dirty_rects() override;
  bool take_paint_dirty() override;
  bool has_active_animations() const override { return false; }
  void draw(Painter& painter) override;
  void draw_visible(Painter& painter, Rect const& visible) override;

 private:
  Document doc_;
  int viewport_height_ = 0;
  float scroll_ = 0;
  bool scrolled_ = false;
};

}  // namespace quorvex::preview

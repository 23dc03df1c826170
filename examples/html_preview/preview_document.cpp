// The preview's page.
#include "preview_document.hpp"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>

#include "framework/document/document_impl.hpp"
#include "quorvex/painter.hpp"

namespace quorvex::preview {

void PreviewDocument::load(std::string_view html, std::string_view base_folder) {
  std::string folder(base_folder);
  doc_.set_resource_loader([folder](std::string_view url) -> std::string {
    // Only plain relative paths inside the page's folder.
    if (folder.empty() || url.empty() || url.front() == '/' || url.find("..") != std::string_view::npos ||
        url.find(':') != std::string_view::npos)
      return {};
    std::ifstream f(folder + "/" + std::string(url), std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
  });
  doc_.set_html(html);
  scroll_ = 0;
}

void PreviewDocument::scroll_by(float dy) {
  scroll_ += dy;
  scrolled_ = true;
}

Color PreviewDocument::canvas_color() const {
  uint32_t const bg = doc_.impl().styles.root_style.animated.background_color;
  return (bg & 0xffu) != 0 ? detail::to_color(bg) : Color{255, 255, 255, 255};
}

Size PreviewDocument::content_size() const { return doc_.content_size(); }

void PreviewDocument::layout(int width, int height, Painter* painter) {
  doc_.layout(width, height, painter);
  viewport_height_ = height;
  scrolled_ = true;  // the boxes moved
}

std::vector<Rect> PreviewDocument::take_dirty_rects() { return doc_.take_dirty_rects(); }

bool PreviewDocument::take_paint_dirty() {
  bool const dirty = doc_.take_paint_dirty() || scrolled_;
  scrolled_ = false;
  return dirty;
}

// The page scrolls as a whole: the document is drawn under a translation by the scroll offset.
void PreviewDocument::draw(Painter& painter) { draw_visible(painter, Rect{0, 0, 0, 0}); }

// Only what reaches the window is recorded (an empty `visible` draws the whole page).
void PreviewDocument::draw_visible(Painter& painter, Rect const& visible) {
  Size const size = doc_.content_size();
  scroll_ = std::clamp(scroll_, 0.0f, float(std::max(0, size.h - viewport_height_)));
  bool const scrolled = scroll_ > 0;
  if (scrolled) painter.push_transform(Mat2x3{1, 0, 0, 1, 0, -scroll_});
  if (visible.w > 0 && visible.h > 0) {
    // The window's rectangle in page coordinates: the translation moved the page up by scroll_.
    int32_t const top = int32_t(std::floor(scroll_));
    doc_.draw(painter, Rect{visible.x, visible.y + top, visible.w, visible.h + 2});
  } else {
    doc_.draw(painter);
  }
  if (scrolled) painter.pop_transform();
}

}  // namespace quorvex::preview

// Small stand-ins for the renderer's tests: a document of fixed boxes and a painter that draws
// nothing.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "quorvex/painter.hpp"
#include "quorvex/renderer.hpp"

#include "../support/null_painter.hpp"

namespace quorvex::test {

// Boxes at fixed places; optionally one box that fills the laid-out viewport in a colour that
// follows its width, an opacity group around everything and an image named by path.
class BoxDocument : public detail::RenderDocument {
 public:
  std::vector<std::pair<Rect, Color>> boxes;
  bool fill_viewport = false;
  int circles = 0;   // small circles in a grid over the viewport
  float alpha = -1;  // >= 0: everything inside push_alpha
  std::string image_path;
  ImageHandle image;
  Rect image_rect{0, 0, 10, 10};
  bool zero_width = false;
  bool animating = false;
  bool paint_dirty = false;
  std::vector<Rect> dirty;

  int layouts = 0, draws = 0;
  std::vector<std::pair<EventType, Painter*>> dispatched;
  Size laid_out;
  std::vector<std::string> loads;

  Size content_size() const override { return laid_out; }
  void layout(int width, int height, Painter*) override {
    ++layouts;
    laid_out = {zero_width ? 0 : width, height};
  }
  std::vector<Rect> take_dirty_rects() override { return std::move(dirty); }
  bool take_paint_dirty() override { return std::exchange(paint_dirty, false); }
  bool has_active_animations() const override { return animating; }
  bool load_resource(std::string_view path, std::string&) override {
    loads.emplace_back(path);
    return false;
  }
  DispatchResult dispatch(Event const& event, Painter* painter) override {
    dispatched.emplace_back(event.type, painter);
    DispatchResult r;
    r.redraw_requested = true;
    return r;
  }
  void draw(Painter& p) override {
    ++draws;
    if (alpha >= 0) p.push_alpha(alpha);
    if (fill_viewport) p.fill_rect({0, 0, laid_out.w, laid_out.h}, Color{uint8_t(laid_out.w % 256), 128, 64, 255});
    for (auto const& [r, c] : boxes) p.fill_rect(r, c);
    for (int i = 0; i < circles; ++i)
      p.fill_circle(float(10 + (i % 64) * 20), float(10 + (i / 64) * 20), 7, Color{0, 255, 0, 255});
    if (!image_path.empty()) p.load_image(image_path);
    if (image.is_valid()) p.draw_image(image, image_rect, Rect{});
    if (alpha >= 0) p.pop_alpha();
  }
};

}  // namespace quorvex::test

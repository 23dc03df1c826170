// A parsed, styled page as a flex tree: built once from the DOM and the cascade, laid out at
// any viewport size, painted with the vector core and its text renderer.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dom/dom.hpp"
#include "flex/flex.hpp"
#include "page_style.hpp"
#include "vg/text/text.hpp"
#include "vg/text/text_draw.hpp"

namespace quorvex::preview {

class PageView {
 public:
  // `regular` and `bold` are font ids in `fonts`.
  PageView(vg::FontStore& fonts, int regular, int bold);
  ~PageView();

  // Parses the page, applies its <style> sheets (after a small default sheet) and inline
  // styles, and builds the box tree. False with a message when the page cannot be used.
  bool load(std::string_view html, std::string& error);
  // Lays the page out in a viewport of this many px; does nothing when the size is unchanged.
  void layout(float width, float height);
  // Paints the page moved up by `scroll_y` px.
  void paint(vg::Context& ctx, vg::TextRenderer& text, float scroll_y = 0) const;
  // The bottom of the lowest box after the last layout (may exceed the viewport).
  float content_height() const { return content_height_; }
  // The colour behind everything: the root's background, else the body's (as CSS has it).
  vg::ColorF canvas_color() const { return canvas_; }
  size_t box_count() const { return boxes_.size(); }

  struct Box;

 private:
  vg::TextStyle text_style(BoxStyle const& s) const;
  float line_height(BoxStyle const& s) const;
  static flex::Size measure_text(flex::Node const& node, float width, flex::MeasureMode width_mode, float height,
                                 flex::MeasureMode height_mode);
  static float text_baseline(flex::Node const& node, float width, float height);
  void paint_box(vg::Context& ctx, Box const& box, float x, float y, float w, float h) const;
  void paint_text(vg::TextRenderer& text, vg::Context& ctx, Box const& box, float x, float y, float w) const;

  vg::FontStore& fonts_;
  int regular_, bold_;
  dom::DocumentPtr document_;
  std::unique_ptr<flex::Node> viewport_;
  std::vector<std::unique_ptr<Box>> boxes_;
  vg::ColorF canvas_{1, 1, 1, 1};
  float width_ = -1, height_ = -1, content_height_ = 0;
};

}  // namespace quorvex::preview

// The preview's page and its interim block painter.
#include "preview_document.hpp"

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>
#include <string>

#include "framework/document/document_impl.hpp"
#include "framework/layout/box_metrics.hpp"
#include "quorvex/painter.hpp"

namespace quorvex::preview {

namespace {

using detail::ComputedStyle;
using CS = ComputedStyle;

struct Corners {
  float tl = 0, tr = 0, br = 0, bl = 0;
};

// A corner radius in px: positive values are px, negative ones hundredths of a percent of the
// box's smaller side.
float radius_px(int16_t r, Rect const& box) {
  if (r >= 0) return float(r);
  return float(-r) / 10000.0f * float(std::min(box.w, box.h));
}

Corners corners_of(CS const& s, Rect const& box) {
  return {radius_px(s.radius_top_left, box), radius_px(s.radius_top_right, box), radius_px(s.radius_bottom_right, box),
          radius_px(s.radius_bottom_left, box)};
}

bool visible(uint32_t rgba) { return (rgba & 0xff) != 0; }

void paint_shadow(Painter& p, detail::AnimatedStyle const& a, Rect const& r, Corners const& c) {
  if (!visible(a.shadow_color)) return;
  p.fill_box_shadow(r, c.tl, detail::to_color(a.shadow_color), a.shadow_x, a.shadow_y, a.shadow_blur, a.shadow_spread,
                    a.shadow_inset != 0);
}

void paint_background(Painter& p, Block const& b, detail::AnimatedStyle const& a, Rect const& r, Corners const& c) {
  if (a.gradient_kind == detail::GradientKind::Linear) {
    if (b.gradient_stops && b.gradient_stops->size() >= 2) {
      std::vector<Painter::GradientStop> stops;
      for (detail::GradientStop const& s : *b.gradient_stops) stops.push_back({s.offset, detail::to_color(s.color)});
      p.fill_linear_gradient_rect_n(r, a.gradient_angle, stops.data(), stops.size(), c.tl, c.tr, c.br, c.bl);
    } else {
      p.fill_linear_gradient_rect(r, a.gradient_angle, detail::to_color(a.gradient_from),
                                  detail::to_color(a.gradient_to), c.tl, c.tr, c.br, c.bl);
    }
    return;
  }
  if (visible(a.background_color))
    p.fill_rounded_rect_varying(r, c.tl, c.tr, c.br, c.bl, detail::to_color(a.background_color));
}

uint32_t side_color(detail::AnimatedStyle const& a, uint8_t side) {
  if (!(a.border_color_sides & side)) return a.border_color;
  switch (side) {
    case detail::kSideTop: return a.border_top_color;
    case detail::kSideRight: return a.border_right_color;
    case detail::kSideBottom: return a.border_bottom_color;
    default: return a.border_left_color;
  }
}

void paint_borders(Painter& p, CS const& s, detail::AnimatedStyle const& a, Rect const& r, Corners const& c) {
  int const top = detail::border_width(s, detail::kSideTop), right = detail::border_width(s, detail::kSideRight);
  int const bottom = detail::border_width(s, detail::kSideBottom), left = detail::border_width(s, detail::kSideLeft);
  if (top == 0 && right == 0 && bottom == 0 && left == 0) return;
  uint32_t const ct = side_color(a, detail::kSideTop);
  bool const uniform = top == right && top == bottom && top == left && ct == side_color(a, detail::kSideRight) &&
                       ct == side_color(a, detail::kSideBottom) && ct == side_color(a, detail::kSideLeft);
  if (uniform) {
    if (!visible(ct)) return;
    float const h = float(top) / 2.0f;
    Rect const inner{r.x + top / 2, r.y + top / 2, r.w - top, r.h - top};
    p.stroke_rounded_rect_varying(inner, std::max(0.0f, c.tl - h), std::max(0.0f, c.tr - h), std::max(0.0f, c.br - h),
                                  std::max(0.0f, c.bl - h), detail::to_color(ct), float(top));
    return;
  }
  struct Side {
    uint8_t bit;
    Rect rect;
  };
  Side const sides[] = {{detail::kSideTop, {r.x, r.y, r.w, top}},
                        {detail::kSideBottom, {r.x, r.y + r.h - bottom, r.w, bottom}},
                        {detail::kSideLeft, {r.x, r.y, left, r.h}},
                        {detail::kSideRight, {r.x + r.w - right, r.y, right, r.h}}};
  for (Side const& side : sides)
    if (side.rect.w > 0 && side.rect.h > 0 && visible(side_color(a, side.bit)))
      p.fill_rect(side.rect, detail::to_color(side_color(a, side.bit)));
}

Painter::TextAlign text_align(CS::TextAlign a) {
  switch (a) {
    case CS::TextAlign::Center: return Painter::TextAlign::Center;
    case CS::TextAlign::End: return Painter::TextAlign::Right;
    case CS::TextAlign::Justify: return Painter::TextAlign::Justify;
    default: return Painter::TextAlign::Left;
  }
}

void paint_text(Painter& p, detail::DocumentImpl const& doc, Block const& b, CS const& s,
                detail::AnimatedStyle const& a, Rect const& r) {
  if (b.text.empty() || b.inline_run || !visible(a.color)) return;
  uint32_t const font = p.resolve_font(doc.style_store.font_family_of(s.font_family), s.font_size, s.font_weight,
                                       s.font_style != CS::FontStyle::Normal);
  float const x = float(r.x + s.padding_left + detail::border_width(s, detail::kSideLeft));
  float const y = float(r.y + s.padding_top + detail::border_width(s, detail::kSideTop));
  float const width = std::max(1.0f, float(r.w - detail::horizontal_padding_border(s)));
  p.draw_text_box(font, x, y, b.text, detail::to_color(a.color), width, detail::line_height_factor(s),
                  float(s.letter_spacing) / 100.0f, text_align(s.text_align));
}

}  // namespace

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
  uint32_t const bg = doc_.impl().root_style.animated.background_color;
  return visible(bg) ? detail::to_color(bg) : Color{255, 255, 255, 255};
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

void PreviewDocument::draw(Painter& painter) {
  Size const size = doc_.content_size();
  scroll_ = std::clamp(scroll_, 0.0f, float(std::max(0, size.h - viewport_height_)));
  painter.fill_rect(Rect{0, 0, size.w, std::max(viewport_height_, 1)}, canvas_color());
  detail::DocumentImpl const& impl = doc_.impl();
  int const dy = -int(scroll_);
  // A box of display none hides its subtree; blocks come in pre-order, parents first.
  std::vector<uint8_t> hidden(impl.blocks.size(), 0);
  for (size_t i = 0; i < impl.blocks.size(); ++i) {
    Block const& b = impl.blocks[i];
    CS const& s = impl.style_store.computed(b.element);
    bool const parent_hidden = b.parent >= 0 && size_t(b.parent) < i && hidden[size_t(b.parent)];
    hidden[i] = parent_hidden || s.display == CS::Display::None;
    if (hidden[i] || s.visibility != CS::Visibility::Visible) continue;
    detail::AnimatedStyle const& a = impl.style_store.animated(b.element);
    Rect const r{b.rect.x, b.rect.y + dy, b.rect.w, b.rect.h};
    Corners const c = corners_of(s, r);
    bool const translucent = a.opacity < 1.0f;
    if (translucent) painter.push_alpha(std::max(0.0f, a.opacity));
    paint_shadow(painter, a, r, c);
    paint_background(painter, b, a, r, c);
    paint_borders(painter, s, a, r, c);
    paint_text(painter, impl, b, s, a, r);
    if (translucent) painter.pop_alpha();
  }
}

}  // namespace quorvex::preview

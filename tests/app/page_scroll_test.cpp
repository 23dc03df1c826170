// The page itself does not scroll: content taller than the window scrolls inside an element as
// tall as the window with overflow:auto, the pattern the README gives. A wheel over that element
// moves its content for the hit test and for painting, down to the last row. Without a window.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "quorvex/app.hpp"
#include "recording_painter.hpp"

namespace quorvex {
namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr int kRows = 10;
constexpr int kRowHeight = 50;  // the content: 500 px, more than twice the window

std::string page() {
  std::string html = "<style>.row{height:50px}</style><div id=page style='height:100vh;overflow:auto'>";
  for (int i = 0; i < kRows; ++i)
    html += "<div class=row id=r" + std::to_string(i) + ">Row " + std::to_string(i) + "</div>";
  return html + "</div>";
}

// Where each text was drawn, in the coordinates the page paints in.
class TextRecorder : public test::RecordingPainter {
 public:
  std::optional<float> y_of(std::string_view text) const {
    for (auto const& [y, drawn] : texts_)
      if (drawn == text) return y;
    return std::nullopt;
  }
  void draw_text(uint32_t font, Point const& pos, std::string_view text, Color c) override {
    texts_.emplace_back(float(pos.y), std::string(text));
    RecordingPainter::draw_text(font, pos, text, c);
  }
  void draw_text_box(uint32_t font, float x, float y, std::string_view text, Color c, float max_width, float lh,
                     float spacing, TextAlign align) override {
    texts_.emplace_back(y, std::string(text));
    RecordingPainter::draw_text_box(font, x, y, text, c, max_width, lh, spacing, align);
  }

 private:
  std::vector<std::pair<float, std::string>> texts_;
};

Event at(EventType type, int32_t x, int32_t y) {
  Event e;
  e.type = type;
  e.pos = {x, y};
  return e;
}

Event wheel(int32_t x, int32_t y, float dy) {
  Event e = at(EventType::MouseWheel, x, y);
  e.wheel_dy = dy;
  return e;
}

// The innermost element with an id under the point (a row, not its text), with its border box
// on screen.
Document::HoverInfo under(App& app, int32_t x, int32_t y) {
  app.dispatch(at(EventType::MouseMove, x, y));
  for (Document::HoverInfo const& info : app.document().hovered_info_chain())
    if (!info.elem_id.empty()) return info;
  return {};
}

std::optional<float> painted_y(App& app, std::string_view text) {
  TextRecorder painter;
  app.document().layout(kWidth, kHeight, &painter);
  app.document().draw(painter);
  return painter.y_of(text);
}

TEST(PageScroll, AWindowTallOverflowingElementScrollsTheContentByTheWheel) {
  App app;
  app.load_html(page());
  TextRecorder painter;
  app.document().layout(kWidth, kHeight, &painter);
  EXPECT_EQ(app.document().find_element_rect("#page"), (Rect{0, 0, kWidth, kHeight}));
  EXPECT_EQ(under(app, 10, 10).elem_id, "r0");
  std::optional<float> const row2_before = painted_y(app, "Row 2");
  ASSERT_TRUE(row2_before);

  // Five wheel steps of 24 px: the third row now starts 20 px above the window.
  app.dispatch(wheel(10, 100, -5));
  Document::HoverInfo const top = under(app, 10, 10);
  EXPECT_EQ(top.elem_id, "r2");
  EXPECT_EQ(top.bounds.y, 2 * kRowHeight - 120);
  std::optional<float> const row2_after = painted_y(app, "Row 2");
  ASSERT_TRUE(row2_after);
  EXPECT_FLOAT_EQ(*row2_before - *row2_after, 120.0f);

  // Far down: the last row reaches the window's bottom edge; the element itself stays put.
  app.dispatch(wheel(10, 100, -100));
  Document::HoverInfo const bottom = under(app, 10, kHeight - 5);
  EXPECT_EQ(bottom.elem_id, "r" + std::to_string(kRows - 1));
  EXPECT_EQ(bottom.bounds.y + bottom.bounds.h, kHeight);
  int32_t const end = kRows * kRowHeight - kHeight;  // the largest scroll
  Document::HoverInfo const first_shown = under(app, 10, 10);
  EXPECT_EQ(first_shown.elem_id, "r5");
  EXPECT_EQ(first_shown.bounds.y, 5 * kRowHeight - end);
  EXPECT_EQ(app.document().find_element_rect("#page"), (Rect{0, 0, kWidth, kHeight}));
}

}  // namespace
}  // namespace quorvex

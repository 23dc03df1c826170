// Documents recorded into a display list far down a long page: scrolled as a whole under a
// translation (as the preview draws a page), or moved back into view by a CSS transform (as the
// application draws one), the rows that come into the window are recorded there with their text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/render/display_list.hpp"
#include "quorvex/document.hpp"
#include "recording_painter.hpp"

namespace {

using namespace quorvex;
using detail::DisplayList;
using detail::DisplayListBuilder;
using detail::PaintOpKind;

Rect const kWindow{0, 0, 400, 300};

// The texts of the list's text ops that start inside the window.
std::vector<std::string> texts_in_window(DisplayList const& list) {
  std::vector<std::string> out;
  for (detail::PaintOp const& op : list.ops) {
    if (op.kind() != PaintOpKind::Text && op.kind() != PaintOpKind::TextBox) continue;
    Rect const at{op.get<int16_t>(8), op.get<int16_t>(10), 1, 1};
    if (detail::rects_intersect(at, kWindow)) out.emplace_back(list.op_text(op));
  }
  return out;
}

std::string rows(int count) {
  std::string html = "<style>body{margin:0}.r{height:20px;font-size:12px}</style>";
  for (int i = 0; i < count; ++i) html += "<div class=r>row " + std::to_string(i) + "</div>";
  return html;
}

TEST(ScrolledRecording, ALongPageScrolledToItsBottomUnderATranslation) {
  test::RecordingPainter measure;
  Document doc;
  doc.set_html(rows(3000));
  doc.layout(kWindow.w, kWindow.h, &measure);
  int32_t const height = doc.content_size().h;
  ASSERT_GE(height, 60000);
  for (bool culled : {false, true}) {
    SCOPED_TRACE(culled ? "culled" : "whole page");
    int32_t const top = height - kWindow.h;
    DisplayListBuilder b(&measure);
    b.begin_frame(kWindow.w, kWindow.h, 1);
    b.push_transform(Mat2x3{1, 0, 0, 1, 0, -float(top)});
    if (culled)
      doc.draw(b, Rect{0, top, kWindow.w, kWindow.h});
    else
      doc.draw(b);
    b.pop_transform();
    b.end_frame();
    std::vector<std::string> const texts = texts_in_window(b.list());
    ASSERT_EQ(texts.size(), 15u);
    EXPECT_EQ(texts.front(), "row 2985");
    EXPECT_EQ(texts.back(), "row 2999");
  }
}

TEST(ScrolledRecording, ATransformBringsFarContentIntoTheWindow) {
  test::RecordingPainter measure;
  Document doc;
  doc.set_html(
      "<style>body{margin:0}</style><div style='height:50000px'></div>"
      "<div style='height:20px;transform:translateY(-50000px);background:#ff0000'>came back</div>");
  doc.layout(kWindow.w, kWindow.h, &measure);
  DisplayListBuilder b(&measure);
  b.begin_frame(kWindow.w, kWindow.h, 1);
  doc.draw(b);
  b.end_frame();
  EXPECT_EQ(texts_in_window(b.list()), std::vector<std::string>{"came back"});
  test::RecordingPainter replayed;
  detail::replay_list(b.list(), replayed);
  bool box = false;
  for (std::string const& op : replayed.ops) box = box || op == "fill_rect 0,0 400x20 #ff0000ff";
  EXPECT_TRUE(box);
}

}  // namespace

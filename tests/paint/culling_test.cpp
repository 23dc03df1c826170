// Painting culled to a visible rectangle: what reaches the rectangle is recorded exactly as the
// whole document's recording has it, wherever the page is scrolled, including drawing that
// reaches in from blocks lying outside (overflowing children, transforms, shadows, overflowing
// text), and a changed scene is measured again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/document/document_impl.hpp"
#include "framework/render/display_list.hpp"
#include "quorvex/document.hpp"
#include "recording_painter.hpp"

namespace {

using namespace quorvex;
using detail::DisplayList;
using detail::DisplayListBuilder;
using detail::PaintOpKind;
using test::RecordingPainter;

struct MatrixProbe : RecordingPainter {
  Mat2x3 m;
  void push_transform(Mat2x3 const& pushed) override { m = pushed; }
};

// One op as the recording painter writes it.
std::string op_text(DisplayList const& list, size_t i) {
  RecordingPainter r;
  detail::replay_op(list, list.ops[i], r);
  std::string s;
  for (std::string const& line : r.ops) s += line + ";";
  for (auto const& path : r.paths)
    for (float v : path) s += test::fmt(v) + ",";
  return s;
}

// The drawing ops of a list that can touch `visible`, each with the effects around it (the
// transforms, clips and alphas open at that point), in order.
std::vector<std::string> reaching(DisplayList const& list, Rect const& visible) {
  std::vector<std::string> out, effects;
  std::vector<Mat2x3> matrices{Mat2x3{}};
  for (size_t i = 0; i < list.ops.size(); ++i) {
    PaintOpKind const k = list.ops[i].kind();
    switch (k) {
      case PaintOpKind::PushTransform:
      case PaintOpKind::PushClip:
      case PaintOpKind::PushAlpha:
        effects.push_back(op_text(list, i));
        if (k == PaintOpKind::PushTransform) {
          MatrixProbe probe;
          detail::replay_op(list, list.ops[i], probe);
          matrices.push_back(detail::compose_pushed(matrices.back(), probe.m));
        }
        continue;
      case PaintOpKind::PopTransform:
      case PaintOpKind::PopClip:
      case PaintOpKind::PopAlpha:
        if (!effects.empty()) effects.pop_back();
        if (k == PaintOpKind::PopTransform && matrices.size() > 1) matrices.pop_back();
        continue;
      default: break;
    }
    Rect b;
    if (detail::replay_op_bounds(list, i, b) &&
        !detail::rects_intersect(detail::replay_transform_bounds(b, matrices.back()), visible))
      continue;
    std::string line;
    for (std::string const& e : effects) line += e + " > ";
    out.push_back(line + op_text(list, i));
  }
  return out;
}

struct CulledPage {
  RecordingPainter measure;
  Document doc;

  explicit CulledPage(std::string const& html, int width = 400, int height = 300) {
    doc.set_html("<style>body{margin:0}</style>" + html);
    doc.layout(width, height, &measure);
  }
  DisplayList full() {
    DisplayListBuilder b(&measure);
    doc.draw(b);
    return std::move(b.list());
  }
  DisplayList culled(Rect const& visible) {
    DisplayListBuilder b(&measure);
    doc.draw(b, visible);
    return std::move(b.list());
  }
  // The culled recording keeps what reaches `visible` exactly; true when it also left something out.
  void expect_same(Rect const& visible, std::string const& what) {
    DisplayList const all = full();
    DisplayList const some = culled(visible);
    DisplayList const again = culled(visible);  // the scene stands still: measured areas reused
    std::vector<std::string> const expected = reaching(all, visible);
    EXPECT_EQ(reaching(some, visible), expected) << what;
    EXPECT_EQ(reaching(again, visible), expected) << what << " (reused)";
    EXPECT_LE(some.ops.size(), all.ops.size());
  }
};

// Rows of mixed content: text, borders, radii, shadows, overflow clips, transforms, opacity,
// positioned boxes reaching up and down out of their rows, z-index.
std::string large_page(int rows) {
  std::string html =
      "<style>.r{height:40px;border-bottom:1px solid #888;position:relative}"
      ".s{box-shadow:0 30px 20px 4px #00000080;width:60px;height:10px;background:#ddd}"
      ".c{overflow:hidden;height:20px;width:120px}.t{transform:rotate(8deg);width:80px;height:12px;background:#a0c}"
      ".o{position:absolute;top:-70px;left:200px;width:30px;height:150px;background:#3a3}"
      ".z{position:relative;z-index:3;background:#f80;width:30px;height:30px}"
      ".f{opacity:.5;border-radius:6px;border:2px dashed #123;width:50px;height:10px}</style>";
  for (int i = 0; i < rows; ++i) {
    std::string const n = std::to_string(i);
    html += "<div class=r>row " + n;
    switch (i % 6) {
      case 0: html += "<div class=s></div>"; break;
      case 1: html += "<div class=c>clipped text that runs on and on past the clip " + n + "</div>"; break;
      case 2: html += "<div class=t></div>"; break;
      case 3: html += "<div class=o></div>"; break;
      case 4: html += "<div class=z></div>"; break;
      default: html += "<div class=f></div>"; break;
    }
    html += "</div>";
  }
  return html;
}

TEST(CulledDraw, ALargePageScrolledAnywhereRecordsWhatTheFullRecordingShows) {
  CulledPage page(large_page(600));
  int32_t const height = page.doc.content_size().h;
  ASSERT_GT(height, 20000);
  ASSERT_LT(height, 30000);  // within the display list's coordinate range
  for (int32_t y : {0, 37, 5000, 12345, height / 2, height - 300}) {
    Rect const visible{0, y, 400, 300};
    page.expect_same(visible, "window at y " + std::to_string(y));
    DisplayList const some = page.culled(visible);
    DisplayList const all = page.full();
    EXPECT_LT(some.ops.size() * 20, all.ops.size()) << "the culled recording should be a small part at y " << y;
  }
}

TEST(CulledDraw, ScrollingAWindowOverAStillSceneMatchesAtEveryStep) {
  CulledPage page(large_page(80));
  for (int32_t y = 0; y < 3000; y += 173) page.expect_same(Rect{0, y, 400, 300}, "step at " + std::to_string(y));
}

// Blocks outside the window whose drawing reaches into it.
TEST(CulledDraw, DrawingThatReachesInFromOutsideIsKept) {
  struct Case {
    char const* what;
    char const* html;
    char const* color;  // an op of this colour must be recorded
  };
  Case const cases[] = {
      {"a child overflowing its parent from above",
       "<div style='height:1000px'></div><div style='height:10px;position:relative'>"
       "<div style='position:absolute;top:0;width:50px;height:900px;background:#ff0000'></div></div>",
       "#ff0000ff"},
      {"a child placed far below its parent",
       "<div style='height:10px;position:relative'>"
       "<div style='position:absolute;top:1500px;width:50px;height:50px;background:#00ff00'></div></div>",
       "#00ff00ff"},
      {"a transform moving a box from above into view",
       "<div style='height:20px;width:60px;background:#0000ff;transform:translateY(1600px)'></div>", "#0000ffff"},
      {"a rotated box whose corner reaches in",
       "<div style='height:1380px'></div><div style='height:30px;width:300px;background:#ff00ff;"
       "transform:rotate(45deg)'></div>",
       "#ff00ffff"},
      {"a shadow offset from a box above",
       "<div style='height:1000px'></div><div style='height:10px;width:60px;background:#fff;"
       "box-shadow:0 480px 30px 10px #123456'></div>",
       "#123456ff"},
      {"a blurred shadow of a box below",
       "<div style='height:1830px'></div><div style='height:10px;width:60px;background:#fff;"
       "box-shadow:0 0 40px 10px #654321'></div>",
       "#654321ff"},
      {"text overflowing a short block",
       "<div style='height:1480px'></div><div style='height:4px;color:#abcdef;width:40px'>"
       "many words on many lines running down the page far past the block</div>",
       "#abcdefff"},
  };
  Rect const visible{0, 1500, 400, 300};
  for (Case const& c : cases) {
    CulledPage page(c.html);
    page.expect_same(visible, c.what);
    RecordingPainter r;
    detail::replay_list(page.culled(visible), r);
    bool found = false;
    std::string all;
    for (std::string const& op : r.ops) {
      found = found || op.find(c.color) != std::string::npos;
      all += op + "\n";
    }
    EXPECT_TRUE(found) << c.what << "\n" << all;
  }
}

TEST(CulledDraw, AChangedSceneIsMeasuredAgain) {
  CulledPage page("<div style='height:2000px'></div><div id=m style='height:20px;background:#ff0000'></div>");
  Rect const top{0, 0, 400, 300};
  auto has_red = [&](DisplayList const& l) {
    RecordingPainter r;
    detail::replay_list(l, r);
    for (std::string const& op : r.ops)
      if (op.find("#ff0000ff") != std::string::npos) return true;
    return false;
  };
  EXPECT_FALSE(has_red(page.culled(top)));
  ASSERT_TRUE(
      page.doc.set_attribute_by_id("m", "style", "height:20px;background:#ff0000;transform:translateY(-1900px)"));
  page.doc.layout(400, 300, &page.measure);
  EXPECT_TRUE(has_red(page.culled(top)));
  page.expect_same(top, "after the change");
}

TEST(CulledDraw, AnEmptyWindowRecordsOnlyWhatIsAlwaysPainted) {
  CulledPage page(large_page(10));
  DisplayList const none = page.culled(Rect{0, 0, 0, 0});
  RecordingPainter r;
  detail::replay_list(none, r);
  for (std::string const& op : r.ops) EXPECT_EQ(op.find("text_box"), std::string::npos) << op;
}

}  // namespace

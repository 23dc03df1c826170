// Painting culled to a visible rectangle: what reaches the rectangle is recorded exactly as the
// whole document's recording has it, wherever the page is scrolled, including drawing that
// reaches in from blocks lying outside (overflowing children, transforms, shadows, overflowing
// text), and a changed scene is measured again. Changes that move no box (in-page scrolls,
// restyles that keep the layout, hover, the caret) are followed without measuring the scene
// again, and still record what a fresh document in the same state records.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "framework/document/document_impl.hpp"
#include "framework/document/docking/dock_tab_gestures.hpp"
#include "framework/document/frame/hit_test.hpp"
#include "framework/document/frame/scrollbars.hpp"
#include "framework/document/input/hover.hpp"
#include "framework/layout/pass_caches.hpp"
#include "framework/document/model/blocks.hpp"
#include "framework/document/styles/rebuild.hpp"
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

// Transforms whose factors overflow a float: the box and what it holds paint nothing, in the
// whole recording and in a culled one, and its neighbours paint as before.
TEST(CulledDraw, TransformsThatAreNotFinitePaintNothing) {
  char const* const transforms[] = {
      "scale(1e20) scale(1e20)",
      "scale(1e30) translate(1e30px)",
      "scale(1e30) rotate(1e30deg) translate(1e30px)",
  };
  for (char const* t : transforms) {
    for (bool outer : {false, true}) {
      // The transform on the box itself, or on an ancestor of it.
      std::string const transform = "transform:" + std::string(t) + ";";
      std::string const box = "<div style='" + (outer ? std::string() : transform) +
                              "width:40px;height:20px;background:#ff0000;border:2px solid #00ff00;"
                              "box-shadow:0 0 8px #0000ff'>hidden<div style='height:4px;background:#ff00ff'></div></div>";
      std::string const html = "<div style='height:30px;background:#123456'></div>" +
                               (outer ? "<div style='" + transform + "'>" + box + "</div>" : box) +
                               "<div style='height:30px;background:#654321'></div>";
      SCOPED_TRACE(std::string(t) + (outer ? " on the parent" : " on the box"));
      CulledPage page(html);
      for (Rect const visible : {Rect{0, 0, 400, 300}, Rect{0, 40, 400, 100}}) {
        page.expect_same(visible, t);
        RecordingPainter r;
        detail::replay_list(page.culled(visible), r);
        std::string all;
        for (std::string const& op : r.ops) all += op + "\n";
        for (char const* hidden : {"#ff0000ff", "#00ff00ff", "#0000ff", "#ff00ffff", "'hidden'"})
          EXPECT_EQ(all.find(hidden), std::string::npos) << hidden << "\n" << all;
        if (visible.y == 0) {
          EXPECT_NE(all.find("#123456ff"), std::string::npos) << all;
        }
        EXPECT_NE(all.find("#654321ff"), std::string::npos) << all;
      }
    }
  }
}

TEST(CulledDraw, AnEmptyWindowRecordsOnlyWhatIsAlwaysPainted) {
  CulledPage page(large_page(10));
  DisplayList const none = page.culled(Rect{0, 0, 0, 0});
  RecordingPainter r;
  detail::replay_list(none, r);
  for (std::string const& op : r.ops) EXPECT_EQ(op.find("text_box"), std::string::npos) << op;
}

// Focuses a text block with its caret shown and its next blink already due (an hour-long blink,
// so that nothing but tick_caret_blink moves it).
void focus_with_blink_due(Document& d, int32_t block) {
  detail::DocumentImpl& di = d.impl();
  di.input.focused_block = block;
  di.text.caret_blink_interval_ms = 3600e3;
  di.text.caret_visible = true;
  di.text.caret_blink_epoch = std::chrono::steady_clock::now() - std::chrono::milliseconds(3600 * 1000 + 500);
}

// Two documents of one page in a 400 x 300 window, laid out and changed alike; the first one's
// blocks are the ones named.
struct DocumentPair {
  static constexpr int width = 400, height = 300;
  RecordingPainter measure;
  Document first, second;

  explicit DocumentPair(std::string const& html) {
    for (Document* d : {&first, &second}) {
      d->set_html("<style>body{margin:0}</style>" + html);
      d->layout(width, height, &measure);
    }
  }
  void apply(std::function<void(Document&)> const& change) {
    for (Document* d : {&first, &second}) {
      change(*d);
      if (d->content_size().w == 0) d->layout(width, height, &measure);
    }
  }
  int32_t block(std::string_view id) {
    return detail::block_index_for_exact_element(first.impl(), detail::find_dom_element_by_id(first.impl(), id));
  }
  // Takes the queued repaints, as a frame does before drawing.
  void take_repaints() {
    for (Document* d : {&first, &second}) {
      (void)d->take_dirty_rects();
      (void)d->take_paint_dirty();
    }
  }
};

// `followed` is drawn culled frame after frame (its paint follows the changes), `fresh` is drawn
// whole each time.
struct Twin : DocumentPair {
  Document& followed = first;
  Document& fresh = second;
  int follows = 0, measures = 0;

  // `banded`: the followed document finds its items through the index of bands however few.
  explicit Twin(std::string const& html, bool banded = false) : DocumentPair(html) {
    if (banded) detail::layout_caches(followed.impl()).paint_state.index.from_areas = 0;
  }
  // A frame: the queued repaints are taken, then the culled recording must show what the whole
  // one shows. Returns whether the paint followed the changes (no new measuring).
  bool expect_frame(Rect const& visible, std::string const& what) {
    take_repaints();
    uint64_t const version = followed.impl().frame.scene_version;
    DisplayListBuilder some(&measure);
    followed.draw(some, visible);
    bool const followed_changes = followed.impl().frame.scene_version == version;
    ++(followed_changes ? follows : measures);
    DisplayListBuilder all(&measure);
    fresh.draw(all);
    EXPECT_EQ(reaching(some.list(), visible), reaching(all.list(), visible)) << what;
    return followed_changes;
  }
};

// A header, an in-page scroller of mixed rows (a nested scroller, a fixed box, transformed,
// shadowed, clipped, faded and stacked rows, a text input) and rows after it.
std::string scrolling_app(int rows) {
  std::string html =
      "<style>.r{height:30px;border-bottom:1px solid #888;position:relative}.r:hover{background:#fde}"
      ".hot{color:#c00;background:#eef}.turn{transform:rotate(4deg)}.fade{opacity:.4}.gone{visibility:hidden}"
      ".sh{box-shadow:0 25px 12px 3px #00000080}.st{z-index:2}"
      "#sc{overflow:auto;height:220px;position:relative}#in{overflow:auto;height:70px}</style>"
      "<div id=top style='height:30px;background:#ccd'>header</div><div id=sc>"
      "<div id=in>";
  for (int i = 0; i < 12; ++i) html += "<div class=r id=n" + std::to_string(i) + ">inner " + std::to_string(i) + "</div>";
  html += "</div><input id=t value='some text'><div style='position:fixed;top:250px;left:300px;width:40px;"
          "height:20px;background:#0a0'>fixed</div>";
  char const* const kinds[] = {"", "sh", "turn", "fade", "st", ""};
  for (int i = 0; i < rows; ++i) {
    std::string const n = std::to_string(i);
    html += "<div class='r " + std::string(kinds[i % 6]) + "' id=r" + n + ">row " + n + "<span>more " + n +
            "</span></div>";
  }
  html += "</div>";
  for (int i = 0; i < 10; ++i) html += "<div class=r>after " + std::to_string(i) + "</div>";
  return html;
}

TEST(CulledDraw, InPageScrollsRepaintsHoverAndTheCaretAreFollowedWithoutMeasuringAgain) {
  Twin twin(scrolling_app(60));
  Rect const window{0, 0, 400, 300};
  twin.expect_frame(window, "first frame");
  int32_t const sc = twin.block("sc"), in = twin.block("in"), t = twin.block("t");
  ASSERT_GE(sc, 0);
  ASSERT_GE(in, 0);
  // Scrolling by 7 px at a time, the inner scroller now and then.
  for (int step = 1; step <= 12; ++step) {
    twin.apply([&](Document& d) { detail::set_block_scroll_y(d.impl(), sc, step * 7); });
    if (step % 4 == 0) twin.apply([&](Document& d) { detail::set_block_scroll_y(d.impl(), in, step * 3); });
    EXPECT_TRUE(twin.expect_frame(window, "scroll step " + std::to_string(step)));
  }
  // A colour, a hover, a caret blink. (The first restyle of a block holding text still takes a
  // layout, as its text's font family is settled only then: each is restyled once before.)
  twin.apply([](Document& d) {
    d.set_attribute_by_id("r0", "class", "r hot");
    d.set_attribute_by_id("r6", "class", "r hot");
  });
  twin.expect_frame(window, "restyled once");
  twin.apply([](Document& d) {
    d.set_attribute_by_id("r0", "class", "r");
    d.set_attribute_by_id("r6", "class", "r");
  });
  EXPECT_TRUE(twin.expect_frame(window, "restyled back"));
  twin.apply([](Document& d) { d.set_attribute_by_id("r0", "class", "r hot"); });
  EXPECT_TRUE(twin.expect_frame(window, "a class that changes colours"));
  auto hover = [&](int32_t y) {
    twin.apply([&](Document& d) {
      d.impl().input.hovered_block = detail::hit_test_blocks(d.impl(), 20, y);
      detail::refresh_hover_chain(d.impl(), nullptr);
    });
  };
  for (int32_t const y : {60, 95, 130, 60}) {
    hover(y);
    twin.expect_frame(window, "first hover at y " + std::to_string(y));
  }
  for (int32_t const y : {95, 130, 60}) {
    hover(y);
    EXPECT_TRUE(twin.expect_frame(window, "hover at y " + std::to_string(y)));
  }
  twin.apply([&](Document& d) { focus_with_blink_due(d, t); });
  twin.expect_frame(window, "focus");
  twin.apply([](Document& d) { EXPECT_TRUE(d.tick_caret_blink()); });
  EXPECT_TRUE(twin.expect_frame(window, "the caret hidden"));
  // Scrolled after a restyle, and the other way round.
  twin.apply([](Document& d) { d.set_attribute_by_id("r6", "class", "r hot sh"); });
  twin.apply([&](Document& d) { detail::set_block_scroll_y(d.impl(), sc, 200); });
  EXPECT_TRUE(twin.expect_frame(window, "restyle then scroll"));
}

// Random walks of changes, each frame compared with a whole recording of a twin document; what
// the kept order cannot take (a new stacking, visibility, layout) is measured again. Half of the
// walks find the items through the index of bands (small as the page is).
TEST(CulledDraw, RandomWalksOfChangesRecordWhatAWholeRecordingShows) {
  for (uint32_t seed = 1; seed <= 12; ++seed) {
    std::mt19937 rng(seed);
    bool const banded = seed > 6;
    Twin twin(scrolling_app(40), banded);
    Rect const window{0, int32_t(rng() % 80), 400, 300};
    int32_t const sc = twin.block("sc"), in = twin.block("in");
    for (int step = 0; step < 40; ++step) {
      std::string const id = "r" + std::to_string(rng() % 40);
      char const* const classes[] = {"r", "r hot", "r turn", "r fade", "r gone", "r st", "r sh hot"};
      char const* const cls = classes[rng() % 7];
      int32_t const y = int32_t(rng() % 600), x = int32_t(rng() % 300);
      switch (rng() % 5) {
        case 0: twin.apply([&](Document& d) { detail::set_block_scroll_y(d.impl(), sc, y); }); break;
        case 1: twin.apply([&](Document& d) { detail::set_block_scroll_y(d.impl(), in, y / 4); }); break;
        case 2: twin.apply([&](Document& d) { d.set_attribute_by_id(id, "class", cls); }); break;
        case 3:
          twin.apply([&](Document& d) { d.set_attribute_by_id(id, "style", "background:#" + std::to_string(100 + y)); });
          break;
        default:
          twin.apply([&](Document& d) {
            d.impl().input.hovered_block = detail::hit_test_blocks(d.impl(), x, y / 2);
            detail::refresh_hover_chain(d.impl(), nullptr);
          });
          break;
      }
      twin.expect_frame(window, "seed " + std::to_string(seed) + " step " + std::to_string(step));
      if (HasFailure()) return;
    }
    EXPECT_GT(twin.follows, 20) << "most frames follow their changes (seed " << seed << ")";
    if (banded) {  // the page, the scroller and the one inside it
      EXPECT_EQ(detail::layout_caches(twin.followed.impl()).paint_state.index.groups.size(), 3u) << seed;
    }
  }
}

// A form's pane: a header, then a scroller of rows of inputs, a select and a button with their
// text, as an application builds a long table.
std::string long_form(int rows) {
  std::string html =
      "<style>#sc{overflow:auto;height:240px}.r{display:flex;height:30px;gap:4px}.r>*{flex:1}"
      ".tall{height:60px}</style><div id=total style='height:30px'>Total</div><div id=sc>";
  for (int i = 0; i < rows; ++i) {
    std::string const n = std::to_string(i);
    html += "<div class=r id=r" + n + "><input value='2026-01-" + n + "'><span>row " + n +
            "</span><select><option>Rent</option></select><input value='" + n + ".50'><button>Delete</button></div>";
  }
  return html + "</div>";
}

// The texts of a list's text ops.
std::vector<std::string> texts_of(DisplayList const& list) {
  RecordingPainter r;
  detail::replay_list(list, r);
  std::vector<std::string> out;
  for (std::string const& op : r.ops)
    if (op.starts_with("text_box") || op.starts_with("draw_text")) out.push_back(op);
  return out;
}

// After a change that lays the page out again (a text, a height, a class), the paint measures the
// items that may reach the window, not the rows scrolled far out of it; scrolled afterwards, each
// row that comes into view is measured and recorded as a whole recording shows it.
TEST(CulledDraw, AChangedSceneMeasuresOnlyWhatMayReachTheWindow) {
  int const rows = 300;
  Twin twin(long_form(rows));
  Rect const window{0, 0, 400, 300};
  twin.expect_frame(window, "first frame");
  detail::PaintState const& st = detail::layout_caches(twin.followed.impl()).paint_state;
  int32_t const sc = twin.block("sc");
  ASSERT_GE(sc, 0);
  struct Change {
    char const* what;
    std::function<void(Document&)> apply;
  };
  Change const changes[] = {
      {"the total's text", [](Document& d) { d.set_text_by_id("total", "Total: 1234.50"); }},
      {"a row's height", [](Document& d) { d.set_attribute_by_id("r2", "class", "r tall"); }},
      {"a row far below", [](Document& d) { d.set_attribute_by_id("r250", "class", "r tall"); }},
  };
  for (Change const& c : changes) {
    twin.apply(c.apply);
    uint64_t const before = st.items_measured;
    twin.expect_frame(window, c.what);
    EXPECT_LT(st.items_measured - before, st.list.size() / 10) << c.what << ": " << st.list.size() << " items";
  }
  // Down the whole pane after the changes, and back to the top.
  int32_t const bottom = twin.followed.impl().model.blocks[size_t(sc)].content_h;
  ASSERT_GT(bottom, rows * 30);
  for (int32_t y : {45, 600, 3333, 6001, bottom, 4000, 0}) {
    twin.apply([&](Document& d) { detail::set_block_scroll_y(d.impl(), sc, y); });
    EXPECT_TRUE(twin.expect_frame(window, "scrolled to " + std::to_string(y)));
  }
  // And with the wheel over the pane, a step at a time from the top.
  twin.apply([&](Document& d) { detail::set_block_scroll_y(d.impl(), sc, 0); });
  twin.expect_frame(window, "back at the top");
  Event wheel;
  wheel.type = EventType::MouseWheel;
  wheel.pos = {200, 150};
  wheel.wheel_dy = -3;
  for (int step = 1; step <= 12; ++step) {
    twin.apply([&](Document& d) { d.dispatch(wheel, twin.measure); });
    twin.expect_frame(window, "wheel step " + std::to_string(step));
  }
  EXPECT_GT(twin.followed.impl().model.blocks[size_t(sc)].scroll_y, 0) << "the wheel scrolled the pane";
  twin.apply([&](Document& d) { detail::set_block_scroll_y(d.impl(), sc, bottom); });
  twin.expect_frame(window, "the last rows");
  DisplayListBuilder list(&twin.measure);
  twin.followed.draw(list, window);
  std::string const last = "'row " + std::to_string(rows - 1) + "'";
  std::vector<std::string> const texts = texts_of(list.list());
  EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [&](std::string const& t) { return t.find(last) != std::string::npos; }))
      << "the last row is recorded when scrolled into view";
}

// Changes that lay the page out again are followed too: the layout writes down the boxes it
// moved, and the paint measures those (with what they hold) instead of the whole scene. What the
// kept order cannot take (a new stacking) and a new block list are measured again. Every frame
// records what a whole recording shows.
TEST(CulledDraw, ChangesThatLayOutAgainAreFollowedAndRecordWhatAWholeRecordingShows) {
  int const rows = 200;
  // A menu that animates as it opens, hidden until then (a dropdown's), as each row of a form has.
  Twin twin(long_form(rows) +
            "<style>.over{position:relative;z-index:2;top:12px;background:#fee}@keyframes still{from{opacity:1}"
            "to{opacity:1}}.menu{display:none;animation:still 1s linear infinite;height:40px;background:#eef}"
            ".menu.open{display:block}</style><div class=menu id=menu>menu</div>");
  Rect const window{0, 0, 400, 300};
  twin.expect_frame(window, "first frame");
  detail::PaintState const& st = detail::layout_caches(twin.followed.impl()).paint_state;
  int32_t const sc = twin.block("sc"), r3 = twin.block("r3");
  ASSERT_GE(sc, 0);
  ASSERT_GE(r3, 0);
  int32_t const cell = r3 + 1;  // the row's first input
  ASSERT_EQ(twin.followed.impl().model.blocks[size_t(cell)].tag, "input");
  twin.apply([&](Document& d) { focus_with_blink_due(d, cell); });
  twin.expect_frame(window, "focused");
  auto key = [&](char const* text) {
    return [text, &twin](Document& d) {
      Event e;
      e.type = EventType::TextInput;
      e.text = text;
      d.dispatch(e, twin.measure);
    };
  };
  // A row taken out of each document, and the node it stood before, to put it back later.
  dom::Element* removed[2] = {nullptr, nullptr};
  dom::Node* removed_before[2] = {nullptr, nullptr};
  auto remove_row = [&](Document& d) {
    int const k = &d == &twin.followed ? 0 : 1;
    removed[k] = detail::find_dom_element_by_id(d.impl(), "r5");
    removed_before[k] = removed[k]->next_sibling();
    removed[k]->remove();
    detail::recollect_blocks_from_current_dom(d.impl());
  };
  struct Change {
    char const* what;
    std::function<void(Document&)> apply;
    bool followed;  // the paint follows it without measuring the scene again
  };
  Change const changes[] = {
      {"a key typed into a cell", key("7"), true},
      {"another key", key("1"), true},
      {"the total's text", [](Document& d) { d.set_text_by_id("total", "Total: 1234.50"); }, true},
      {"a row grows: the rows below move, some into view",
       [](Document& d) { d.set_attribute_by_id("r1", "class", "r tall"); }, true},
      {"a row far below grows", [](Document& d) { d.set_attribute_by_id("r150", "class", "r tall"); }, true},
      {"the first row shrinks back", [](Document& d) { d.set_attribute_by_id("r1", "class", "r"); }, true},
      {"a row stacked above the others", [](Document& d) { d.set_attribute_by_id("r2", "class", "r over"); }, false},
      {"and back in the flow", [](Document& d) { d.set_attribute_by_id("r2", "class", "r"); }, false},
      {"a row removed", remove_row, false},
      {"a key after it", key("8"), true},
      {"the menu opens", [](Document& d) { d.set_attribute_by_id("menu", "class", "menu open"); }, true},
      {"a key while its animation runs", key("2"), false},
      {"the menu closes", [](Document& d) { d.set_attribute_by_id("menu", "class", "menu"); }, false},
      {"a key with the menu closed", key("3"), true},
  };
  for (Change const& c : changes) {
    twin.apply(c.apply);
    uint64_t const before = st.items_measured;
    EXPECT_EQ(twin.expect_frame(window, c.what), c.followed) << c.what;
    if (c.followed) {
      EXPECT_LT(st.items_measured - before, st.list.size() / 10) << c.what;
    }
  }
  // Scrolled after a change, in the same frame and in the next ones.
  twin.apply([](Document& d) { d.set_attribute_by_id("r7", "class", "r tall"); });
  twin.apply([&](Document& d) { detail::set_block_scroll_y(d.impl(), sc, 100); });
  EXPECT_TRUE(twin.expect_frame(window, "a row grows, then the pane scrolls"));
  for (int32_t const y : {160, 2000, 4100, 30}) {
    twin.apply([&](Document& d) { detail::set_block_scroll_y(d.impl(), sc, y); });
    EXPECT_TRUE(twin.expect_frame(window, "scrolled to " + std::to_string(y)));
  }
  twin.apply(key("9"));
  twin.apply([&](Document& d) { detail::set_block_scroll_y(d.impl(), sc, 3000); });
  EXPECT_TRUE(twin.expect_frame(window, "a key, then the pane scrolls far"));
  // The removed row inserted again where it was.
  ASSERT_NE(removed[0], nullptr);
  ASSERT_NE(removed[1], nullptr);
  twin.apply([&](Document& d) {
    int const k = &d == &twin.followed ? 0 : 1;
    removed_before[k]->parent()->insert_before(removed[k], removed_before[k]);
    detail::recollect_blocks_from_current_dom(d.impl());
  });
  twin.expect_frame(window, "the row inserted again");
}

TEST(CulledDraw, TheMovingTabDragGhostIsFollowed) {
  Twin twin(scrolling_app(20) +
            "<div id=__dockghost class=plx-dockpane__tab-ghost style='position:fixed;z-index:1000;"
            "pointer-events:none;left:10px;top:8px;width:80px;height:20px;background:#48c'>Tab</div>");
  twin.apply([](Document& d) {
    detail::DocumentImpl& di = d.impl();
    di.dock.tab_drag_ghost.ghost = detail::find_dom_element_by_id(di, "__dockghost");
    di.dock.tab_drag_ghost.block = detail::block_index_for_exact_element(di, di.dock.tab_drag_ghost.ghost);
  });
  Rect const window{0, 0, 400, 300};
  twin.expect_frame(window, "first frame");
  for (int step = 1; step <= 10; ++step) {
    twin.apply([&](Document& d) { EXPECT_TRUE(detail::update_tab_drag_ghost(d.impl(), "Tab", {step * 31, step * 19})); });
    EXPECT_TRUE(twin.expect_frame(window, "ghost step " + std::to_string(step)));
  }
}

// Two documents of one large page, changed alike and drawn culled: `indexed` finds the items near
// the window through its index of page bands, `walked` tests every item. Their recordings must be
// the same call for call, in the same order.
struct IndexTwin : DocumentPair {
  Document& indexed = first;
  Document& walked = second;

  explicit IndexTwin(std::string const& html) : DocumentPair(html) { state(walked).index.from_areas = UINT32_MAX; }
  static detail::PaintState& state(Document& d) { return detail::layout_caches(d.impl()).paint_state; }
  // Records both; returns whether the indexed paint followed the changes (no new measuring).
  bool expect_frame(Rect const& visible, std::string const& what) {
    take_repaints();
    uint64_t const version = indexed.impl().frame.scene_version;
    RecordingPainter some, all;
    for (Document* d : {&indexed, &walked}) {
      RecordingPainter& r = d == &indexed ? some : all;
      r.push_transform(Mat2x3{1, 0, 0, 1, 0, -float(visible.y)});
      d->draw(r, visible);
      r.pop_transform();
    }
    EXPECT_TRUE(state(indexed).index.used) << what;
    EXPECT_FALSE(state(walked).index.used) << what;
    EXPECT_EQ(some.ops, all.ops) << what;
    EXPECT_EQ(some.paths, all.paths) << what;
    if (visible.h > 0 && visible.y < walked.content_size().h) {
      EXPECT_GT(all.ops.size(), 4u) << what;  // more than the translation and the canvas
    }
    return indexed.impl().frame.scene_version == version;
  }
};

// Rows of text and small boxes (three drawing items each) inside a page-long bordered wrapper;
// in the middle a box spanning several bands, an in-page scroller of many rows (one of them
// turned, and a scroller of many rows inside), a text input, a small box and an empty one.
std::string banded_page(int rows) {
  std::string html =
      "<style>.r{height:24px;border-bottom:1px solid #888;position:relative}.k{width:40px;height:8px;"
      "background:#39c}#sc{overflow:auto;height:200px}#sc div{height:30px;border-top:1px solid #0a0}"
      "#sc #in{overflow:auto;height:120px}#sc .turn{transform:rotate(4deg)}#sc .grow{transform:scale(1.6)}</style>"
      "<div style='border:2px solid #345'>";
  for (int i = 0; i < rows; ++i) {
    if (i == rows / 2) {
      html += "<div id=long style='height:1500px;background:#eed;border:1px solid #a00'></div><div id=sc>";
      for (int j = 0; j < 300; ++j) {
        if (j == 3) {
          html += "<div id=in>";
          for (int k = 0; k < 200; ++k) html += "<div>inner " + std::to_string(k) + "</div>";
          html += "</div>";
        }
        char const* const open = j == 5 ? "<div class=turn>" : j == 7 ? "<div class=grow>" : "<div>";
        html += open + ("scrolled " + std::to_string(j)) + "</div>";
      }
      html +=
          "</div><input id=t value='typed here'><div id=mover style='width:50px;height:10px;background:#c3c'>"
          "moved</div><div id=blank style='height:10px'></div>";
    }
    html += "<div class=r>row " + std::to_string(i) + "<div class=k></div></div>";
  }
  return html + "</div>";
}

TEST(CulledDraw, TheIndexOfPageBandsRecordsWhatWalkingEveryItemRecords) {
  IndexTwin twin(banded_page(1600));
  int32_t const height = twin.indexed.content_size().h;
  auto const top_of = [&](std::string_view id) {
    return twin.indexed.impl().model.blocks[size_t(twin.block(id))].rect.y;
  };
  int32_t const sc = twin.block("sc"), t = twin.block("t"), mover = top_of("mover"), long_top = top_of("long");
  ASSERT_GE(sc, 0);
  ASSERT_GT(height, 40000);
  // Windows anywhere: the top, inside the box over several bands (found in each), across the
  // scroller, the input and the small boxes, the bottom, beyond the page, and none.
  std::vector<Rect> const windows = {{0, 0, 400, 300},
                                     {0, 255, 400, 300},
                                     {0, long_top + 700, 400, 300},
                                     {0, long_top + 1400, 400, 300},
                                     {0, mover - 250, 400, 300},
                                     {0, height / 3, 400, 777},
                                     {0, height - 300, 400, 300},
                                     {0, height + 1000, 400, 300},
                                     {100, mover - 100, 50, 30},
                                     {0, 0, 0, 0}};
  for (Rect const& w : windows) twin.expect_frame(w, "still, window at y " + std::to_string(w.y));
  ASSERT_GE(IndexTwin::state(twin.indexed).areas.size(), IndexTwin::state(twin.indexed).index.from_areas);
  Rect const around{0, mover - 250, 400, 300};
  // The page, the scroller and the one inside each have bands of their own.
  EXPECT_EQ(IndexTwin::state(twin.indexed).index.groups.size(), 3u);
  // The scrollers move their rows (the turned one is measured again), the input takes the focus
  // (always painted from then on, in its place in the list).
  int32_t const in = twin.block("in"), sc_top = top_of("sc");
  for (int32_t const y : {40, 333, 90, 4000, 8500, 0, 2}) {
    twin.apply([&](Document& d) { detail::set_block_scroll_y(d.impl(), sc, y); });
    if (y == 0) twin.apply([&](Document& d) { detail::set_block_scroll_y(d.impl(), in, 3000); });
    if (y == 2) twin.apply([&](Document& d) { detail::set_block_scroll_y(d.impl(), in, 5555); });
    EXPECT_TRUE(twin.expect_frame({0, sc_top - 50, 400, 300}, "scrolled to " + std::to_string(y)));
    EXPECT_TRUE(twin.expect_frame(around, "scrolled to " + std::to_string(y) + ", the window further down"));
  }
  twin.apply([&](Document& d) { focus_with_blink_due(d, t); });
  twin.expect_frame(around, "focused");
  twin.expect_frame({0, 0, 0, 0}, "focused, no window");
  // The small box (its box and its text draw, so a restyle measures them again in place): a new
  // colour keeps its area in the bands it is listed in; a shadow reaches far down, into bands it
  // was not listed in, and then far up.
  twin.apply([](Document& d) { d.set_attribute_by_id("mover", "style", "width:50px;height:10px;background:#c3d"); });
  EXPECT_TRUE(twin.expect_frame(around, "a new colour"));
  twin.apply([](Document& d) {
    d.set_attribute_by_id("mover", "style", "width:50px;height:10px;background:#c3c;box-shadow:0 1200px 0 4px #f00");
  });
  for (int32_t const y : {mover + 1000, mover + 1100, mover - 250})
    EXPECT_TRUE(twin.expect_frame({0, y, 400, 300}, "shadow, window at y " + std::to_string(y)));
  twin.apply([](Document& d) {
    d.set_attribute_by_id("mover", "style", "width:50px;height:10px;background:#c3c;box-shadow:0 -900px 0 4px #f00");
  });
  for (int32_t const y : {mover - 1000, mover + 1100})
    EXPECT_TRUE(twin.expect_frame({0, y, 400, 300}, "shadow up, window at y " + std::to_string(y)));
  // An item that starts drawing joins the areas.
  twin.apply([](Document& d) { d.set_attribute_by_id("blank", "style", "height:10px;background:#0f0"); });
  EXPECT_TRUE(twin.expect_frame(around, "the empty box painted"));
  // A taller box moves everything below it: what it moved is measured again, the index follows.
  twin.apply([](Document& d) { d.set_attribute_by_id("blank", "style", "height:900px;background:#0f0"); });
  EXPECT_TRUE(twin.expect_frame(around, "the box made taller"));
  for (int32_t const y : {mover + 1300, height / 2, height - 300})
    twin.expect_frame({0, y, 400, 300}, "moved down, window at y " + std::to_string(y));
}
}  // namespace

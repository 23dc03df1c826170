// The submenu trace of document painting, in its own program: the switch is read once per
// process, so it is set before anything paints.
#include <gtest/gtest.h>

#include <cstdlib>

#include "framework/layout/paint/paint_driver.hpp"
#include "recording_painter.hpp"

namespace {

using namespace quorvex;
using namespace quorvex::detail;

// Paints a tree of two fixed blocks through paint_tree and compares what reaches stderr with the
// expected trace text. This initializer runs before main, so the variable is set before any test
// can paint; setenv returns 0 on success, which the test asserts first.
int const kTraceOn = setenv("QUORVEX_PAINT_TRACE", "1", 1);

// Two blocks; the second is a submenu, clipped and half transparent.
class TwoBlocks : public PaintTree {
 public:
  ComputedStyle style;
  int32_t size() const override { return 2; }
  OrderInput order_input(int32_t b) const override { return {b - 1, 0, false, false}; }
  ComputedStyle const& computed(int32_t) const override { return style; }
  bool inline_run(int32_t) const override { return false; }
  void refresh_animation(int32_t) override {}
  float opacity(int32_t b) const override { return b == 1 ? 0.5f : 1.0f; }
  Rect rect(int32_t b) const override { return b == 1 ? Rect{10, 40, 120, 80} : Rect{0, 0, 300, 300}; }
  int32_t scroll_offset_y(int32_t b) const override { return b == 1 ? 15 : 0; }
  Mat2x3 transform(int32_t) const override { return {}; }
  // The clip is filled in for both blocks, so only the return value says that block 1 alone has
  // one.
  bool clip_rect(int32_t b, Rect& clip) const override {
    clip = {0, 0, 200, 100};
    return b == 1;
  }
  bool scrollbar_thumb(int32_t, Rect&) const override { return false; }
  bool trace_info(int32_t b, PaintTraceInfo& info) const override {
    info = {0x112233ff, 0x445566ff, 0.5f, true};
    return b == 1;
  }
  void paint_box(Painter&, PaintContext const&) override {}
  void paint_content(Painter&, PaintContext const&) override {}
};

TEST(PaintTrace, EverySubmenuItemPrintsOneLinePerPass) {
  ASSERT_EQ(kTraceOn, 0);
  TwoBlocks tree;
  test::RecordingPainter painter;
  PaintState state;
  ::testing::internal::CaptureStderr();
  paint_tree(tree, painter, state);
  // Block 1's y of 40 less its scroll offset of 15 gives the 25 in eff=10,25.
  std::string const line =
      "[paint 1] sub eff=10,25 120x80 clipped=1 clip=0,0 200x100 bg=112233ff border=445566ff opacity=0.50 anim=1\n";
  // One paint_tree call must print the line twice; a line for block 0 would fail the comparison
  // too.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), line + line);
}

}  // namespace

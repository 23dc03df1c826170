// The frame loop's decisions: settling after a change, the minimum frame time, idle samples.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "framework/app/shell/frame_rules.hpp"

namespace quorvex::detail {
namespace {

TEST(FrameRules, AChangeRendersThreeFramesThenFramesAreSkipped) {
  int32_t settle = 0;
  std::vector<bool> rendered;
  bool changed = true;
  for (int frame = 0; frame < 6; ++frame) {
    FrameWork const work = decide_frame_work(changed, false, settle);
    changed = false;
    settle = work.settle_frames;
    rendered.push_back(work.render);
    if (work.render) settle = settle_after_render(settle, false);
  }
  EXPECT_EQ(rendered, (std::vector<bool>{true, true, true, false, false, false}));
  EXPECT_EQ(settle, 0);
}

TEST(FrameRules, AnimationsAndTheOverlayKeepRendering) {
  EXPECT_EQ(settle_after_render(3, true), 3);  // animating frames do not use up settling
  EXPECT_EQ(settle_after_render(0, false), 0);
  EXPECT_TRUE(decide_frame_work(false, true, 0).render);
  EXPECT_EQ(decide_frame_work(false, true, 0).settle_frames, 0);
  EXPECT_EQ(decide_frame_work(true, false, 5).settle_frames, 5);  // a change never shortens settling
  EXPECT_FALSE(decide_frame_work(false, false, 0).render);
}

TEST(FrameRules, MinimumFrameTime) {
  EXPECT_EQ(throttle_wait_ms(0, true, 1), 0);
  EXPECT_EQ(throttle_wait_ms(-5, true, 1), 0);
  EXPECT_EQ(throttle_wait_ms(100, false, 0), 0);  // the first frame is never held back
  EXPECT_EQ(throttle_wait_ms(100, true, 40), 60);
  EXPECT_EQ(throttle_wait_ms(100, true, 100), 0);
  EXPECT_EQ(throttle_wait_ms(std::nan(""), true, 1), 0);
}

TEST(FrameRules, IdleSamplesAtMostOncePerSecondTheFirstAtOnce) {
  EXPECT_TRUE(idle_sample_due(true, 0, -1e12));
  EXPECT_FALSE(idle_sample_due(false, 0, -1e12));
  EXPECT_FALSE(idle_sample_due(true, 999.9, 0));
  EXPECT_TRUE(idle_sample_due(true, 1000, 0));
}

}  // namespace
}  // namespace quorvex::detail

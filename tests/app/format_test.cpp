// The diagnostic formats of the frame loop: the formatter under a decimal-comma locale, the
// trace lines, the overlay's ring and panel text.
#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "framework/app/shell/format.hpp"
#include "framework/app/shell/overlay.hpp"
#include "framework/app/shell/traces.hpp"

namespace quorvex::detail {
namespace {

// Compares formatted text and overlay counters with exact literals, so a change in spacing,
// rounding or flag letters fails a case. sample_stats gives the frame, input and panel cases the
// same figures, which the trace lines show with one decimal and the panel with two. The overlay
// cases need no real frames: gaps in milliseconds go in through overlay_add_gap, overlay_refresh
// turns the accumulated totals into averages and text, and compose_overlay_text works from
// averages already stored in the PerfOverlay.
TEST(Format, ConversionsWidthsAndPrecisions) {
  EXPECT_EQ(format_text("%d|%i|%u|%llu|%c|%s|%%", -5, 7, 8u, 123456789012ull, 'x', "text"),
            "-5|7|8|123456789012|x|text|%");
  // 2.25 is exact in binary, so the tie goes to the even digit and gives 2.2; the double nearest
  // -0.005 lies slightly beyond it, so it rounds to -0.01.
  EXPECT_EQ(format_text("[%7.2f][%.1f][%.2f][%f]", 3.14159, 2.25, -0.005, 1.0), "[   3.14][2.2][-0.01][1.000000]");
  // The sign counts towards a zero-padded width: -4 under %03d is -04, not -004.
  EXPECT_EQ(format_text("%02u.%02u|%5d|%-4d|%05.1f|%03d", 7u, 12u, 42, 3, 2.5, -4), "07.12|   42|3   |002.5|-04");
  EXPECT_EQ(format_text("%.3s|%s", std::string("abcdef"), std::string_view("v")), "abc|v");
  EXPECT_EQ(format_text("%d %d", 1), "1 ?");       // a missing argument
  EXPECT_EQ(format_text("%f %s", 1, 2.0), "? ?");  // arguments of the wrong kind
}

TEST(Format, DecimalCommaLocaleChangesNothing) {
  // Copied into a string because a later setlocale call may overwrite the buffer the returned
  // pointer refers to.
  std::string const saved = std::setlocale(LC_NUMERIC, nullptr);
  // A failed setlocale leaves the locale as it was, so skipping here has nothing to restore.
  if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "de_DE.utf8"))
    GTEST_SKIP() << "no decimal-comma locale installed";
  std::string const line = format_text("%.1f %7.2f", 1.5, 2.25);
  // The locale is process-wide, so it is put back before the check, and later tests do not inherit
  // it.
  std::setlocale(LC_NUMERIC, saved.c_str());
  EXPECT_EQ(line, "1.5    2.25");
}

RenderStats sample_stats() {
  RenderStats s;
  s.prep_us = 1234;
  s.layout_us = 500;
  s.record_us = 250;
  s.raster_us = 4000;
  s.composite_us = 75;
  s.changed_ops = 3;
  s.culled = 2;
  s.dirty_rects = 1;
  // Hundredths of a percent: 1234 appears as 12% in the frame line and 12.34% in the panel.
  s.dirty_pct_x100 = 1234;
  s.ops = 40;
  s.layer_width = 1024;
  s.layer_height = 768;
  s.layer_content_width = 800;
  s.layer_content_height = 600;
  s.recorded = 1;
  s.rasterized = 1;
  s.layout_dirty = 1;
  s.list_changed = 1;
  s.reused = 1;
  s.layer_allocated = 1;
  return s;
}

TEST(TraceLines, FrameLine) {
  EXPECT_EQ(frame_trace_line(6.5, sample_stats()),
            "[frame]    6.50 ms  prep=1.2 layout=0.5 record=0.2 raster=4.0 composite=0.1  dl_changed=3 culled=2 "
            "dirty_rects=1 area=12%  L-RZ-\n");
  EXPECT_EQ(frame_trace_line(0, RenderStats{}),
            "[frame]    0.00 ms  prep=0.0 layout=0.0 record=0.0 raster=0.0 composite=0.0  dl_changed=0 culled=0 "
            "dirty_rects=0 area=0%  -----\n");
}

TEST(TraceLines, InputSkipAndResizeLines) {
  InputTraceFigures f;
  f.gap_ms = 16.66;
  f.input_age_ms = 3.04;
  f.moves = 4;
  f.moves_dispatched = 4;
  f.framebuffer_width = 800;
  f.framebuffer_height = 600;
  f.window_width = 800;
  f.window_height = 600;
  f.viewport_changed = true;
  f.settle_frames = 2;
  f.input_time_us = 1500;
  f.callback_ms = 0.75;
  EXPECT_EQ(input_trace_line(f, sample_stats()),
            "[input] gap=16.7 age=3.0 raw=4 dsp=4 sc=800x600 sapp=800x600 vp_ch=1 settle=2 rndr[R--uA] rndr_vp=0 "
            "rndr_ldirty=1 rndr_pdirty=0 dlchg=1 dlops=40 cap=1024x768 ct=800x600 | input=1.5 prep=1.2 layout=0.5 "
            "dlrec=0.2 rast=4.0 comp=0.1 | cb=0.8\n");
  // vp_ch is 0 here although viewport_changed is set above; pend_resize comes from the second
  // argument.
  EXPECT_EQ(skip_trace_line(f, true),
            "[skip] gap=16.7 sc=800x600 sapp=800x600 dirty=0 anim=0 vp_ch=0 settle=2 pend_resize=1\n");
  EXPECT_EQ(resize_trace_line(640, 480, 1280, 960), "[resize-evt] sapp=640x480 fb=1280x960\n");
}

TEST(TraceSwitches, OverlayVariable) {
  // The first character decides: "0yes" is off, while " 0" below is on because the leading space
  // is not skipped.
  for (char const* off : {"0", "00", "", "0yes"}) EXPECT_FALSE(env_switch_on(off)) << off;
  for (char const* on : {"1", "yes", "true", " 0"}) EXPECT_TRUE(env_switch_on(on)) << on;
  EXPECT_FALSE(env_switch_on(nullptr));
}

TEST(Overlay, RingKeepsTheLast64GapsOldestFirst) {
  PerfOverlay o;
  overlay_add_gap(o, 0);  // the first frame has no gap
  EXPECT_EQ(o.count, 0);
  EXPECT_EQ(o.frames, 0);
  // Gaps 1 to 6 are overwritten, leaving 7 to 70; frames still counts all 70, as it is not bounded
  // by the ring.
  for (int i = 1; i <= 70; ++i) overlay_add_gap(o, i);
  float out[kOverlayRingSize];
  auto samples = overlay_samples(o, out);
  ASSERT_EQ(samples.size(), 64u);
  EXPECT_EQ(samples.front(), 7.0f);
  EXPECT_EQ(samples.back(), 70.0f);
  EXPECT_EQ(o.frames, 70);
  PerfOverlay few;
  overlay_add_gap(few, 5);
  overlay_add_gap(few, 6);
  samples = overlay_samples(few, out);
  ASSERT_EQ(samples.size(), 2u);
  EXPECT_EQ(samples[0], 5.0f);
  EXPECT_EQ(samples[1], 6.0f);
}

TEST(Overlay, RefreshesAtOnceWhenEmptyThenEveryHalfSecond) {
  PerfOverlay o;
  EXPECT_TRUE(overlay_refresh_due(o));
  OverlayFigures f;
  // No gap has been added yet, so the text is filled while fps stays 0.
  overlay_refresh(o, f);
  EXPECT_FALSE(o.text_view().empty());
  EXPECT_EQ(o.fps, 0);
  EXPECT_FALSE(overlay_refresh_due(o));
  for (int i = 0; i < 29; ++i) overlay_add_gap(o, 16.0);  // 0.464 s
  EXPECT_FALSE(overlay_refresh_due(o));
  overlay_add_gap(o, 40.0);  // 0.504 s
  EXPECT_TRUE(overlay_refresh_due(o));
  overlay_refresh(o, f);
  // 29 × 16 + 40 = 504 ms over 30 frames, hence 16.8 ms per frame; the refresh then zeroes both
  // totals to start a new interval.
  EXPECT_NEAR(o.fps, 30 / 0.504, 1e-9);
  EXPECT_NEAR(o.ms_per_frame, 16.8, 1e-9);
  EXPECT_EQ(o.seconds, 0);
  EXPECT_EQ(o.frames, 0);
}

TEST(Overlay, PanelText) {
  PerfOverlay o;
  o.ms_per_frame = 16.8;
  o.fps = 59.52;
  RenderStats const s = sample_stats();
  OverlayFigures f;
  f.max_gap_ms = 33.3f;
  f.skipped_total = 12;
  // An odd width at dpi 2 shows the CSS size being rounded: 1601 / 2 = 800.5 is printed as 801.
  f.framebuffer_width = 1601;
  f.framebuffer_height = 1200;
  f.dpi = 2;
  f.stats = &s;
  compose_overlay_text(o, f);
  EXPECT_EQ(o.text_view(),
            "16.8 ms/frame  59.5 fps\ngap^ 33.3 ms  skip 12\nfb 1601x1200 css 801x600 dpi 2.00\n"
            "work prep 1.23 layout 0.50 dl 0.25\nrast 4.00 comp 0.07 ms layer 1024x768 alloc\n"
            "ops 40 culled 2 rects 1 dirty 12.34%\nflags RD--L--");
}

}  // namespace
}  // namespace quorvex::detail

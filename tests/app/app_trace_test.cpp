// The frame loop's diagnostics as a running App writes them: the traces on standard error and
// the telemetry file. The switches are read once per process, so this program turns them on
// before anything runs.
#include <SDL.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "app_harness.hpp"

namespace quorvex {
namespace {

using namespace test;

std::string telemetry_path() {
  char const* base = std::getenv("QUORVEX_TEST_OUTPUT");
  return std::string(base && *base ? base : "/tmp") + "/app-telemetry-" + std::to_string(::getpid()) + ".jsonl";
}

[[maybe_unused]] bool const g_switches_on = [] {
  ::setenv("QUORVEX_FRAME_TRACE", "1", 1);
  ::setenv("QUORVEX_INPUT_TRACE", "1", 1);
  ::setenv("QUORVEX_ABORT_ON_FRAME_REENTRY", "1", 1);
  std::filesystem::create_directories(std::filesystem::path(telemetry_path()).parent_path());
  std::filesystem::remove(telemetry_path());
  ::setenv("QUORVEX_TELEMETRY", telemetry_path().c_str(), 1);
  return true;
}();

std::vector<std::string> lines_with(std::string const& text, std::string const& prefix) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (line.rfind(prefix, 0) == 0) out.push_back(line);
  return out;
}

TEST(AppTraces, FrameInputSkipAndResizeLines) {
  App app = hidden_app();
  std::string err = capture_stderr([&] {
    AppRun run = run_app_script(
        app, {{{}, {}, {}, {}, [](App&) { SDL_SetWindowSize(SDL_GL_GetCurrentWindow(), 200, 150); }}, 5});
    EXPECT_EQ(run.exit_code, 0);
  });
  std::string const num = R"(-?\d+\.\d)";
  std::regex const frame(R"(\[frame\] +\d+\.\d\d ms  prep=)" + num + " layout=" + num + " record=" + num +
                         " raster=" + num + " composite=" + num +
                         R"(  dl_changed=\d+ culled=\d+ dirty_rects=\d+ area=\d+%  [L-][P-][R-][Z-][A-])");
  std::regex const input(R"(\[input\] gap=)" + num + " age=" + num + R"( raw=\d+ dsp=\d+ sc=\d+x\d+ sapp=\d+x\d+ )" +
                         R"(vp_ch=[01] settle=\d+ rndr\[[R-][P-][D-][u-][A-]\] rndr_vp=[01] rndr_ldirty=[01] )" +
                         R"(rndr_pdirty=[01] dlchg=[01] dlops=\d+ cap=\d+x\d+ ct=\d+x\d+ \| input=)" + num +
                         " prep=" + num + " layout=" + num + " dlrec=" + num + " rast=" + num + " comp=" + num +
                         R"( \| cb=)" + num);
  std::regex const skip(R"(\[skip\] gap=)" + num +
                        R"( sc=\d+x\d+ sapp=\d+x\d+ dirty=0 anim=0 vp_ch=0 settle=0 pend_resize=[01])");
  auto frames = lines_with(err, "[frame]");
  auto inputs = lines_with(err, "[input]");
  auto skips = lines_with(err, "[skip]");
  auto resizes = lines_with(err, "[resize-evt]");
  ASSERT_GE(frames.size(), 6u) << err;  // three at the start, three after the resize
  EXPECT_EQ(inputs.size(), frames.size());
  EXPECT_GE(skips.size(), 1u);
  for (auto const& l : frames) EXPECT_TRUE(std::regex_match(l, frame)) << l;
  for (auto const& l : inputs) EXPECT_TRUE(std::regex_match(l, input)) << l;
  for (auto const& l : skips) EXPECT_TRUE(std::regex_match(l, skip)) << l;
  ASSERT_EQ(resizes.size(), 1u) << err;
  EXPECT_TRUE(std::regex_match(resizes[0], std::regex(R"(\[resize-evt\] sapp=\d+x\d+ fb=200x150)"))) << resizes[0];
  // The first frame's viewport is new; the first input line says so, with settling left at 2.
  EXPECT_NE(inputs[0].find("vp_ch=1 settle=2 "), std::string::npos) << inputs[0];
  EXPECT_NE(inputs[0].find("sc=320x240 sapp=320x240"), std::string::npos) << inputs[0];
}

// With the switch set, a re-entered frame stops the process where it happened.
TEST(AppReentryDeathTest, AbortsWhenAskedTo) {
  ::testing::FLAGS_gtest_death_test_style = "threadsafe";
  EXPECT_DEATH(
      {
        App app = hidden_app();
        app.on_frame([&](double) { detail::app_frame(app.impl()); });
        app.run();
      },
      "Quorvex invariant violation: recursive frame callback reached the engine");
}

// Rendered frames write "frame" records numbered from 1 with the skipped frames before them;
// skipped frames write an "idle" record at once and then at most once a second.
TEST(AppTelemetry, FrameAndIdleRecords) {
  // Other tests of this program may have written to the file already.
  std::error_code error;
  auto const offset = std::filesystem::file_size(telemetry_path(), error);
  App app = hidden_app();
  // The loop's clock moves 100 ms per frame, however busy the machine is.
  auto now = detail::SteadyClock::time_point{} + std::chrono::hours(1);
  app.impl().clock = [&] { return now; };
  int frames = 0;
  app.on_frame([&](double) {
    now += std::chrono::milliseconds(100);
    ++frames;
    if (frames == 20) app.invalidate();
    if (frames == 23) app.quit();
  });
  capture_stderr([&] { EXPECT_EQ(app.run(), 0); });
  telemetry::sink_close();
  std::ifstream in(telemetry_path());
  if (!error) in.seekg(std::streamoff(offset));
  std::vector<std::string> frame_lines, idle_lines;
  for (std::string line; std::getline(in, line);) {
    if (line.find(R"("type":"frame")") != std::string::npos) frame_lines.push_back(line);
    if (line.find(R"("type":"idle")") != std::string::npos) idle_lines.push_back(line);
  }
  // Frames 0..2 settle, 3..18 are skipped, the invalidation in frame 19 renders 19..21 and
  // frame 22 is skipped again.
  ASSERT_EQ(frame_lines.size(), 6u);
  EXPECT_EQ(frame_lines[0].rfind(R"({"v":1,"type":"frame","frame":1,"t_ms":0.00,)", 0), 0u) << frame_lines[0];
  EXPECT_EQ(frame_lines[2].rfind(R"({"v":1,"type":"frame","frame":3,"t_ms":200.00,)", 0), 0u) << frame_lines[2];
  // The fourth rendered frame came after the pause: it counts the frames skipped before it.
  EXPECT_EQ(frame_lines[3].rfind(R"({"v":1,"type":"frame","frame":4,"t_ms":1900.00,)", 0), 0u) << frame_lines[3];
  EXPECT_NE(frame_lines[3].find(R"("skipped":16,)"), std::string::npos) << frame_lines[3];
  // Idle records: the first on the first skipped frame, then one a second; the skipped frame
  // at 2200 ms is less than a second after the one at 1300 ms.
  EXPECT_EQ(idle_lines, (std::vector<std::string>{R"({"v":1,"type":"idle","t_ms":300.00,"skipped":1})",
                                                  R"({"v":1,"type":"idle","t_ms":1300.00,"skipped":11})"}));
}

}  // namespace
}  // namespace quorvex

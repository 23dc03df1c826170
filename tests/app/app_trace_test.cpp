// The frame loop's traces as a running App prints them. The switches are read once per
// process, so this program turns them on before anything runs.
#include <SDL.h>

#include <cstdlib>
#include <regex>
#include <sstream>

#include "app_harness.hpp"

namespace quorvex {
namespace {

using namespace test;

[[maybe_unused]] bool const g_switches_on = [] {
  ::setenv("QUORVEX_FRAME_TRACE", "1", 1);
  ::setenv("QUORVEX_INPUT_TRACE", "1", 1);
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

}  // namespace
}  // namespace quorvex

// Runs an App in a small window and scripts it frame by frame: step i runs inside the frame
// handler of frame i (typically pushing SDL events or changing settings), and every event that
// reaches the dispatch path is recorded by a capture handler that lets it through.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "framework/app/shell/app_impl.hpp"
#include "quorvex/app.hpp"
#include "stderr_capture.hpp"
#include "window_harness.hpp"

namespace quorvex::test {

// 320 x 240, no DPI scaling, no vsync: deterministic sizes, no pacing.
App::Config app_test_config();
// An App of that configuration whose window is never mapped: no input from the X server, no
// exposures from other windows.
App hidden_app(App::Config config = app_test_config());

struct AppScript {
  std::vector<std::function<void(App&)>> steps;
  int quiet_frames = 3;  // frames after the last step before quitting
  // Frames before the first step. The X server reports the pointer's place when a window
  // appears under it; events seen during these frames are not recorded.
  int lead_frames = 0;
};

struct AppRun {
  int exit_code = -1;
  std::vector<Event> events;             // as the capture handlers saw them
  std::vector<bool> rendered;            // per frame callback: whether the frame before it rendered
  std::vector<uint64_t> rendered_total;  // frame_telemetry().frame seen at each frame callback
};

// Registers the recorder and the script on `app`, runs it and returns what happened.
AppRun run_app_script(App& app, AppScript script);

// Only the events of the given types.
std::vector<Event> events_of(std::vector<Event> const& events, std::initializer_list<EventType> types);

// Pixels of a captured frame.
struct Capture {
  Size size;
  std::vector<uint8_t> rgba;
  Color at(int x, int y) const;
};
bool color_near(Color a, Color b, int tolerance);

}  // namespace quorvex::test

// What the window loop costs: the overhead of one frame (skipped, with one pointer event, shown
// with a clear and a swap) and the processor time of an idle window.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <chrono>
#include <ctime>

#include "window/window.hpp"

namespace {

using namespace quorvex::window;

Desc bench_desc() {
  Desc d;
  d.title = "quorvex-window-bench";
  d.width = 320;
  d.height = 240;
  d.high_dpi = false;
  d.vsync = false;
  d.hidden = true;
  return d;
}

double process_cpu_seconds() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// Runs the loop for as many frames as the benchmark wants; `body` is one frame's work.
void run_frames(benchmark::State& state, Desc d, std::function<FrameOutcome()> body) {
  d.frame = [&] {
    if (!state.KeepRunning()) {
      quit();
      return FrameOutcome::Skipped;
    }
    request_frame();
    return body();
  };
  if (run(std::move(d)) != RunStatus::Finished) state.SkipWithError("no window (is DISPLAY set?)");
}

// The bare loop: wait check, event pump, frame callback, quit check.
void BM_LoopSkippedFrame(benchmark::State& state) {
  run_frames(state, bench_desc(), [] { return FrameOutcome::Skipped; });
}
BENCHMARK(BM_LoopSkippedFrame);

// One pointer move per frame, pushed into SDL's queue and delivered as a window event.
void BM_LoopFrameWithPointerMove(benchmark::State& state) {
  Desc d = bench_desc();
  int64_t events = 0;
  d.event = [&](Event const& ev) { events += ev.type == EventType::MouseMove; };
  run_frames(state, d, [] {
    SDL_Event ev{};
    ev.type = SDL_MOUSEMOTION;
    ev.motion.x = 10;
    ev.motion.y = 20;
    SDL_PushEvent(&ev);
    return FrameOutcome::Skipped;
  });
  state.counters["events"] = benchmark::Counter(double(events), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_LoopFrameWithPointerMove);

// A shown frame: clear the 320 x 240 window and swap (the swap is the software driver's copy).
void BM_LoopShownFrame(benchmark::State& state) {
  run_frames(state, bench_desc(), [] {
    glClearColor(0.1f, 0.2f, 0.3f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    return FrameOutcome::Rendered;
  });
}
BENCHMARK(BM_LoopShownFrame);

// Processor time of a window with nothing to draw, over five seconds of its loop, with the
// default idle wait; and how many frames ran meanwhile.
void BM_IdleWindowCpu(benchmark::State& state) {
  constexpr double kSeconds = 5.0;
  double cpu = 0, wall = 0;
  int64_t frames = 0;
  for (auto _ : state) {
    Desc d = bench_desc();
    double cpu0 = 0;
    std::chrono::steady_clock::time_point t0;
    d.frame = [&] {
      auto const now = std::chrono::steady_clock::now();
      if (frames++ == 0) {
        cpu0 = process_cpu_seconds();
        t0 = now;
      } else if ((wall = std::chrono::duration<double>(now - t0).count()) >= kSeconds) {
        cpu = process_cpu_seconds() - cpu0;
        quit();
      }
      return FrameOutcome::Skipped;
    };
    if (run(d) != RunStatus::Finished) state.SkipWithError("no window (is DISPLAY set?)");
  }
  state.counters["cpu_percent"] = wall > 0 ? 100.0 * cpu / wall : 0;
  state.counters["cpu_ms_per_s"] = wall > 0 ? 1000.0 * cpu / wall : 0;
  state.counters["frames"] = double(frames);
}
BENCHMARK(BM_IdleWindowCpu)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

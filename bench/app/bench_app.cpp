// What the application shell's frame loop costs on top of the window loop: a skipped frame, a
// rendered frame of an unchanged document, the bare window loop beside them, and the processor
// time of an idle App.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <thread>

#include "quorvex/app.hpp"
#include "window/window.hpp"

namespace {

using namespace quorvex;

App::Config bench_config() {
  App::Config c;
  c.title = "quorvex-app-bench";
  c.width = 320;
  c.height = 240;
  c.high_dpi = false;
  c.vsync = false;
  return c;
}

double process_cpu_seconds() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// Runs the App for as many frames as the benchmark wants, back to back; `each` runs in every
// frame handler.
void run_app_frames(benchmark::State& state, std::function<void(App&)> each) {
  App app(bench_config());
  app.load_html("<p>bench</p>");
  int warmup = 5;  // the first frames render and settle
  app.on_frame([&](double) {
    window::request_frame();
    if (warmup > 0) {
      --warmup;
      return;
    }
    if (!state.KeepRunning()) {
      app.quit();
      return;
    }
    each(app);
  });
  if (app.run() != 0) state.SkipWithError("no window (is DISPLAY set?)");
  state.counters["rendered"] = double(app.frame_telemetry().frame);
}

// The skip path: frame handlers, caret tick, size query, the decision, an idle sample check.
void BM_AppSkippedFrame(benchmark::State& state) {
  run_app_frames(state, [](App&) {});
}
BENCHMARK(BM_AppSkippedFrame);

// A rendered frame whose document did not change: the renderer reuses its layer and
// composites it; the loop fills telemetry and swaps.
void BM_AppRenderedUnchangedFrame(benchmark::State& state) {
  run_app_frames(state, [](App& app) { app.invalidate(); });
}
BENCHMARK(BM_AppRenderedUnchangedFrame);

// The window loop alone, for the ratio.
void BM_WindowSkippedFrame(benchmark::State& state) {
  window::Desc d;
  d.width = 320;
  d.height = 240;
  d.high_dpi = false;
  d.vsync = false;
  d.hidden = true;
  d.frame = [&] {
    if (!state.KeepRunning()) window::quit();
    window::request_frame();
    return window::FrameOutcome::Skipped;
  };
  if (window::run(std::move(d)) != window::RunStatus::Finished) state.SkipWithError("no window");
}
BENCHMARK(BM_WindowSkippedFrame);

// Runs `app` until five seconds after it settled; the share of one core it used meanwhile.
double idle_cpu_share(benchmark::State& state, App& app) {
  double cpu0 = 0, cpu1 = 0;
  // Measured from the first rendered frame on: opening the window and the first frame's work
  // (which take longer on a busy machine) are not idle time.
  std::atomic<bool> shown{false};
  app.capture_next_frame([&](Size, std::vector<uint8_t> const&) { shown = true; });
  std::thread timer([&] {
    while (!shown) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the settling frames
    cpu0 = process_cpu_seconds();
    std::this_thread::sleep_for(std::chrono::seconds(5));
    cpu1 = process_cpu_seconds();
    window::request_quit();
  });
  if (app.run() != 0) state.SkipWithError("no window (is DISPLAY set?)");
  timer.join();
  return (cpu1 - cpu0) / 5.0;
}

// Processor time over five seconds of an App with nothing dirty and no frame handlers.
void BM_AppIdleCpu(benchmark::State& state) {
  double share = 0;
  uint64_t rendered = 0;
  for (auto _ : state) {
    App app(bench_config());
    app.load_html("<p>idle</p>");
    share = idle_cpu_share(state, app);
    rendered = app.frame_telemetry().frame;
  }
  state.counters["cpu_percent"] = 100.0 * share;
  state.counters["rendered"] = double(rendered);
}
BENCHMARK(BM_AppIdleCpu)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same with a frame handler registered: frames keep coming at the display rate.
void BM_AppIdleCpuWithFrameHandler(benchmark::State& state) {
  double share = 0;
  int64_t calls = 0;
  for (auto _ : state) {
    App app(bench_config());
    app.on_frame([&](double) { ++calls; });
    share = idle_cpu_share(state, app);
  }
  state.counters["cpu_percent"] = 100.0 * share;
  state.counters["handler_calls"] = double(calls);
}
BENCHMARK(BM_AppIdleCpuWithFrameHandler)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

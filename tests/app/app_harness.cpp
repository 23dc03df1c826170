/*
 * Plays a script against a running App and gathers what happened. The frame callback counts
 * frames, runs at most one step in each and finally quits, while the capture handler fills the
 * same AppRun. The other functions filter those events or check captured pixels.
 */
#include "app_harness.hpp"

#include <cstdlib>

namespace quorvex::test {

App::Config app_test_config() {
  App::Config c;
  c.title = "quorvex-app-test";
  c.width = 320;
  c.height = 240;
  c.high_dpi = false;
  c.vsync = false;
  c.devtools_hotkeys = false;
  return c;
}

App hidden_app(App::Config config) {
  App app(std::move(config));
  app.impl().hidden_window = true;
  return app;
}

AppRun run_app_script(App& app, AppScript script) {
  AppRun run;
  size_t frame = 0;
  size_t const lead = size_t(script.lead_frames);
  size_t const total = lead + script.steps.size() + size_t(script.quiet_frames);
  app.on_event_capture([&run](Event const& e, std::vector<Document::HoverInfo> const&) {
    run.events.push_back(e);
    return false;
  });
  app.on_frame([&](double) {
    run.rendered_total.push_back(app.frame_telemetry().frame);
    size_t const i = frame++;
    // Cleared before step 0 runs, so events that step dispatches at once are kept.
    if (i == lead) run.events.clear();
    // Testing i >= lead first keeps the unsigned i - lead from wrapping; an empty step just lets a
    // frame pass.
    if (i >= lead && i - lead < script.steps.size() && script.steps[i - lead]) script.steps[i - lead](app);
    if (i + 1 >= total) app.quit(0);
  });
  run.exit_code = app.run();
  // Counters 0, 1, 1 give {true, false}: one entry fewer than rendered_total.
  for (size_t i = 1; i < run.rendered_total.size(); ++i)
    run.rendered.push_back(run.rendered_total[i] != run.rendered_total[i - 1]);
  return run;
}

std::vector<Event> events_of(std::vector<Event> const& events, std::initializer_list<EventType> types) {
  std::vector<Event> out;
  for (Event const& e : events)
    for (EventType t : types)
      if (e.type == t) out.push_back(e);
  return out;
}

Color Capture::at(int x, int y) const {
  // Four bytes per pixel, row by row: at width 320, (100, 40) starts at byte 51600.
  size_t const i = (size_t(y) * size_t(size.w) + size_t(x)) * 4;
  return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
}

// Alpha is not compared.
bool color_near(Color a, Color b, int tolerance) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

}  // namespace quorvex::test

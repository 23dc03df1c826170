// Runs an App the way a script does, for the tests that start it without a display
// (no_display_test.cpp). Writes what each run answered to standard output:
//
//   app_no_display_probe app [--again DISPLAY]   "run=R frames=F": App::run, and how many frames
//                                                its frame handler saw (it quits with 5 at the
//                                                first). With --again, DISPLAY is set to the given
//                                                value and the same App runs once more, hidden.
//   app_no_display_probe free                    "run=R": the free quorvex::run.
//
// The exit code is the first run's answer.
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "framework/app/shell/app_impl.hpp"
#include "quorvex/app.hpp"

namespace {

int run_app(int argc, char** argv) {
  quorvex::App::Config config;
  config.width = 160;
  config.height = 120;
  config.vsync = false;
  quorvex::App app(config);
  app.load_html("<p>probe</p>");
  int frames = 0;
  app.on_frame([&](double) {
    ++frames;
    app.quit(5);
  });
  int const first = app.run();
  std::printf("run=%d frames=%d\n", first, frames);
  if (argc == 4 && std::string_view(argv[2]) == "--again") {
    ::setenv("DISPLAY", argv[3], 1);
    app.impl().hidden_window = true;
    frames = 0;
    int const second = app.run();
    std::printf("run=%d frames=%d\n", second, frames);
  }
  return first;
}

}  // namespace

int main(int argc, char** argv) {
  std::string_view const mode = argc > 1 ? argv[1] : "";
  int code = 2;
  if (mode == "app") {
    code = run_app(argc, argv);
  } else if (mode == "free") {
    code = quorvex::run("<p>probe</p>");
    std::printf("run=%d\n", code);
  } else {
    std::fprintf(stderr, "usage: app_no_display_probe app [--again DISPLAY] | free\n");
  }
  std::fflush(stdout);
  return code;
}

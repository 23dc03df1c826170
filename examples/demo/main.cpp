// quorvex_demo: the newest capability of the toolkit, shown through its own pipeline. `App` owns
// the window, the document and the renderer; the View API builds what it shows.
//
//   quorvex_demo [--gallery | --page | page.html] [--light] [--screenshot out.png] [--size WxH]
//
// (default)      the docking workspace (workspace.hpp): a menu bar, the widget gallery as the
//                document with a painted Wave document in a second tab, docked Files (a virtual
//                list), Outline, Properties and Console panels, a floating Inspector and a status
//                bar. Drag tabs between panes, to pane and window edges or out into floating
//                panels, drag splitters, move and resize floating panels: rebuilds keep the
//                arrangement, File > Reset Workspace forgets it.
// --gallery      the widget gallery alone, a View of every widget under the Pellax framework.
// --page         the bundled dashboard page instead (examples/html_preview/page.html), or a page
//                given as argument; its linked files are read from its own folder only.
// --light        the light theme (workspace and gallery).
// --screenshot   renders the first frame, writes it as a PNG and exits.
// --size WxH     the window's size (1100x760 by default).
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "gallery.hpp"
#include "quorvex/app.hpp"
#include "workspace.hpp"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

// Read by LeakSanitizer in sanitizer builds: the windowing library's D-Bus connection lives as
// long as the process, by D-Bus's design.
extern "C" char const* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

namespace {

enum class Mode { Workspace, Gallery, Page };

struct Options {
  std::string page = QUORVEX_DEMO_DEFAULT_PAGE;
  std::string screenshot;
  int width = 1100, height = 760;
  Mode mode = Mode::Workspace;
  bool light = false;
};

int fail(std::string const& message) {
  std::fprintf(stderr, "quorvex_demo: %s\n", message.c_str());
  return 1;
}

bool parse_size(std::string_view v, Options& o) {
  size_t const x = v.find('x');
  if (x == v.npos) return false;
  auto read = [](std::string_view s, int& out) {
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc{} && end == s.data() + s.size() && out > 0 && out <= 8192;
  };
  return read(v.substr(0, x), o.width) && read(v.substr(x + 1), o.height);
}

bool parse_options(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    std::string_view const a = argv[i];
    bool const has_value = i + 1 < argc;
    if (a == "--screenshot" && has_value)
      o.screenshot = argv[++i];
    else if (a == "--gallery")
      o.mode = Mode::Gallery;
    else if (a == "--page")
      o.mode = Mode::Page;
    else if (a == "--light")
      o.light = true;
    else if (a == "--size" && has_value) {
      if (!parse_size(argv[++i], o)) return false;
    } else if (!a.empty() && a[0] != '-') {
      o.page = std::string(a);
      o.mode = Mode::Page;
    } else
      return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!parse_options(argc, argv, o))
    return fail("usage: quorvex_demo [--gallery | --page | page.html] [--light] [--screenshot out.png] [--size WxH]");
  std::stringstream html;
  if (o.mode == Mode::Page) {
    std::ifstream file(o.page, std::ios::binary);
    if (!file) return fail("cannot open " + o.page);
    html << file.rdbuf();
  }

  quorvex::App::Config config;
  config.title = o.mode == Mode::Workspace ? "Quorvex workspace"
                 : o.mode == Mode::Gallery ? "Quorvex widget gallery"
                                           : "Quorvex demo";
  config.width = o.width;
  config.height = o.height;
  std::filesystem::path const folder = std::filesystem::absolute(o.page).parent_path();
  config.asset_folders = {folder.string()};
  quorvex::App app(config);
  quorvex::gallery::State gallery;
  quorvex::demo::Workspace workspace;
  switch (o.mode) {
    case Mode::Workspace:
      workspace.gallery.light = o.light;
      quorvex::demo::install(app, workspace);
      break;
    case Mode::Gallery:
      gallery.light = o.light;
      gallery.request_rebuild = [&app] { app.invalidate(); };
      app.set_custom_paint("gallery-canvas", quorvex::demo::paint_meter);
      app.set_view([&gallery](quorvex::View& view) { quorvex::gallery::build(view, gallery); });
      break;
    case Mode::Page:
      app.load_html(html.str());
      break;
  }

  bool written = true;
  if (!o.screenshot.empty()) {
    app.capture_next_frame([&](quorvex::Size size, std::vector<uint8_t> const& rgba) {
      written = !rgba.empty() && stbi_write_png(o.screenshot.c_str(), size.w, size.h, 4, rgba.data(), size.w * 4);
      if (written) std::printf("wrote %s (%dx%d)\n", o.screenshot.c_str(), size.w, size.h);
      app.quit(written ? 0 : 1);
    });
  }
  int const status = app.run();
  if (!written) return fail("cannot write " + o.screenshot);
  return status;
}

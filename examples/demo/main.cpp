// quorvex_demo: the widget gallery, a View of every widget under the Pellax framework (dark or,
// with --light, light), shown by the application shell. `App` owns the window, the document and
// the renderer. Given a page (or --page for the bundled dashboard) it shows that HTML page
// instead; the page's linked files are read from its own folder only.
//
//   quorvex_demo [--gallery [--light] | --page | page.html] [--screenshot out.png] [--size WxH]
//
// --screenshot renders the first frame, writes it as a PNG and exits.
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "gallery.hpp"
#include "quorvex/app.hpp"
#include "quorvex/painter.hpp"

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

struct Options {
  std::string page = QUORVEX_DEMO_DEFAULT_PAGE;
  std::string screenshot;
  int width = 1100, height = 760;
  bool gallery = true, light = false;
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
      o.gallery = true;
    else if (a == "--page")
      o.gallery = false;
    else if (a == "--light")
      o.light = true;
    else if (a == "--size" && has_value) {
      if (!parse_size(argv[++i], o)) return false;
    } else if (!a.empty() && a[0] != '-') {
      o.page = std::string(a);
      o.gallery = false;
    }
    else
      return false;
  }
  return true;
}

// The gallery's custom-paint surface: a small level meter.
void paint_meter(quorvex::Painter& painter, quorvex::Rect const& r) {
  quorvex::Color const colours[] = {{61, 214, 138, 255}, {61, 214, 138, 255}, {255, 181, 71, 255}, {255, 95, 95, 255}};
  int const bars = 12, gap = 2;
  int const w = std::max(1, (r.w - gap * (bars - 1)) / bars);
  for (int i = 0; i < bars; ++i) {
    int const h = std::max(2, r.h * (3 + (i * 7) % 10) / 12);
    painter.fill_rect({r.x + i * (w + gap), r.y + r.h - h, w, h}, colours[std::min(3, i * 4 / bars)]);
  }
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!parse_options(argc, argv, o))
    return fail("usage: quorvex_demo [--gallery [--light] | --page | page.html] [--screenshot out.png] [--size WxH]");
  std::stringstream html;
  if (!o.gallery) {
    std::ifstream file(o.page, std::ios::binary);
    if (!file) return fail("cannot open " + o.page);
    html << file.rdbuf();
  }

  quorvex::App::Config config;
  config.title = o.gallery ? "Quorvex widget gallery" : "Quorvex demo";
  config.width = o.width;
  config.height = o.height;
  std::filesystem::path const folder = std::filesystem::absolute(o.page).parent_path();
  config.asset_folders = {folder.string()};
  quorvex::App app(config);
  quorvex::gallery::State gallery;
  if (o.gallery) {
    gallery.light = o.light;
    gallery.request_rebuild = [&app] { app.invalidate(); };
    app.set_custom_paint("gallery-canvas", paint_meter);
    app.set_view([&gallery](quorvex::View& view) { quorvex::gallery::build(view, gallery); });
  } else {
    app.load_html(html.str());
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

// quorvex_html_preview: an example of the engine libraries working together, without the
// application shell. The DOM parses an HTML page, the CSS cascade styles it, the flex engine
// lays it out (text measured with a real font), and the vector core with its text renderer
// paints it through the OpenGL back end into an SDL window.
//
//   quorvex_html_preview [page.html] [--screenshot out.png] [--frames N] [--size WxH]
//
// --screenshot renders one frame offscreen, writes it as a PNG and exits; --frames exits after
// N frames. The window re-lays the page out whenever it is resized; the mouse wheel scrolls a
// page taller than the window.
#include <SDL.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "gfx/driver_modules.hpp"
#include "gfx/gfx.hpp"
#include "gfx/vg_backend.hpp"
#include "page_view.hpp"
#include "vg/text/text_draw.hpp"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

using namespace quorvex;

// Read by LeakSanitizer in sanitizer builds: the windowing library's D-Bus connection lives as
// long as the process, by D-Bus's design. Only that system library is suppressed.
extern "C" char const* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

namespace {

constexpr char kRegularFont[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr char kBoldFont[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

struct Options {
  std::string page = QUORVEX_PREVIEW_DEFAULT_PAGE;
  std::string screenshot;
  int frames = 0;  // 0: until the window is closed
  int width = 1100, height = 760;
};

int fail(std::string const& message) {
  std::fprintf(stderr, "quorvex_html_preview: %s\n", message.c_str());
  return 1;
}

bool parse_int(std::string_view s, int& out) {
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc{} && end == s.data() + s.size() && out > 0;
}

bool parse_options(int argc, char** argv, Options& o, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    std::string_view a = argv[i];
    bool const has_value = i + 1 < argc;
    if (a == "--screenshot" && has_value)
      o.screenshot = argv[++i];
    else if (a == "--frames" && has_value) {
      if (!parse_int(argv[++i], o.frames)) return error = "--frames wants a positive number", false;
    } else if (a == "--size" && has_value) {
      std::string_view v = argv[++i];
      size_t const x = v.find('x');
      if (x == v.npos || !parse_int(v.substr(0, x), o.width) || !parse_int(v.substr(x + 1), o.height) ||
          o.width > 8192 || o.height > 8192)
        return error = "--size wants WIDTHxHEIGHT, e.g. 1100x760", false;
    } else if (!a.empty() && a[0] != '-') {
      o.page = std::string(a);
    } else {
      return error = "usage: quorvex_html_preview [page.html] [--screenshot out.png] [--frames N] [--size WxH]", false;
    }
  }
  return true;
}

// One frame of the page into the pass target of `pixel_w` x `pixel_h` device pixels.
void render(gfx::Device& device, gfx::PassDesc pass, vg::Context& ctx, vg::TextRenderer& text, preview::PageView& page,
            int width, int height, float pixel_ratio, float scroll_y = 0) {
  page.layout(float(width), float(height));
  vg::ColorF const bg = page.canvas_color();
  pass.clear_color[0] = bg.r, pass.clear_color[1] = bg.g, pass.clear_color[2] = bg.b, pass.clear_color[3] = 1;
  device.begin_pass(pass);
  ctx.begin_frame(float(width), float(height), pixel_ratio);
  page.paint(ctx, text, scroll_y);
  ctx.end_frame();
  device.end_pass();
  device.commit();
  text.frame_done();
}

int screenshot(gfx::Device& device, vg::Context& ctx, vg::TextRenderer& text, preview::PageView& page,
               Options const& o) {
  gfx::Texture color = device.make_texture({.width = o.width, .height = o.height, .label = "preview-color"});
  gfx::Texture ds = device.make_texture(
      {.width = o.width, .height = o.height, .format = gfx::PixelFormat::Depth24Stencil8, .label = "preview-ds"});
  gfx::Framebuffer fb = device.make_framebuffer({.color = color, .depth_stencil = ds, .label = "preview"});
  if (!gfx::is_set(fb)) return fail("cannot make an offscreen target: " + std::string(device.last_error()));
  gfx::PassDesc pass;
  pass.framebuffer = fb;
  render(device, pass, ctx, text, page, o.width, o.height, 1.0f);
  std::vector<uint8_t> rgba(size_t(o.width) * size_t(o.height) * 4);
  bool const read = device.read_pixels(fb, 0, 0, o.width, o.height, rgba.data());
  device.destroy(fb);
  device.destroy(ds);
  device.destroy(color);
  if (!read) return fail("cannot read the frame back: " + std::string(device.last_error()));
  if (!stbi_write_png(o.screenshot.c_str(), o.width, o.height, 4, rgba.data(), o.width * 4))
    return fail("cannot write " + o.screenshot);
  std::printf("wrote %s (%dx%d)\n", o.screenshot.c_str(), o.width, o.height);
  return 0;
}

int run(Options const& o) {
  std::ifstream file(o.page, std::ios::binary);
  if (!file) return fail("cannot open " + o.page);
  std::stringstream html;
  html << file.rdbuf();

  vg::FontStore fonts;
  int const regular = fonts.add_font_file("sans", kRegularFont);
  int const bold = fonts.add_font_file("sans-bold", kBoldFont);
  if (regular < 0 || bold < 0)
    return fail(std::string("cannot load DejaVu Sans from ") + (regular < 0 ? kRegularFont : kBoldFont) +
                " (install fonts-dejavu-core: bash scripts/setup.sh)");
  fonts.add_fallback(bold, regular);

  preview::PageView page(fonts, regular, bold);
  std::string error;
  if (!page.load(html.str(), error)) return fail(o.page + ": " + error);

  // The GL driver stays loaded until exit, so leak checks can see (and name) what it keeps.
  gfx::ModuleList const modules_before_gl = gfx::loaded_modules();
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return fail(std::string("no display: ") + SDL_GetError());
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  bool const offscreen = !o.screenshot.empty();
  Uint32 const flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI |
                       (offscreen ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
  SDL_Window* window = SDL_CreateWindow("Quorvex HTML preview", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width,
                                        o.height, flags);
  SDL_GLContext gl = window ? SDL_GL_CreateContext(window) : nullptr;
  int status = 0;
  if (!gl) {
    status = fail(std::string("no OpenGL 3.3 core context: ") + SDL_GetError());
  } else {
    gfx::keep_modules_loaded_since(modules_before_gl);
    SDL_GL_SetSwapInterval(1);
    std::string_view device_error;
    std::unique_ptr<gfx::Device> device = gfx::Device::create({}, &device_error);
    std::unique_ptr<vg::Context> ctx = device ? vg::Context::create(gfx::create_vg_backend(*device), true) : nullptr;
    if (!ctx) {
      status = fail("cannot start the renderer: " + std::string(device ? device->last_error() : device_error));
    } else {
      vg::TextRenderer text(*ctx, fonts);
      if (offscreen) {
        status = screenshot(*device, *ctx, text, page, o);
      } else {
        bool dirty = true;
        float scroll = 0;  // the mouse wheel scrolls pages taller than the window
        for (int frame = 0; o.frames == 0 || frame < o.frames;) {
          SDL_Event ev;
          // Redraw only when something changed, unless frames are being counted.
          bool quit = false;
          bool const wait = !dirty && o.frames == 0;
          for (bool got = wait ? SDL_WaitEventTimeout(&ev, 500) : SDL_PollEvent(&ev); got; got = SDL_PollEvent(&ev)) {
            if (ev.type == SDL_QUIT || (ev.type == SDL_KEYDOWN && ev.key.keysym.sym == SDLK_ESCAPE)) quit = true;
            if (ev.type == SDL_WINDOWEVENT) dirty = true;
            if (ev.type == SDL_MOUSEWHEEL) {
              scroll -= float(ev.wheel.y) * 48.0f;
              dirty = true;
            }
          }
          if (quit) break;
          if (!dirty && o.frames == 0) continue;
          int w, h, pw, ph;
          SDL_GetWindowSize(window, &w, &h);
          SDL_GL_GetDrawableSize(window, &pw, &ph);
          gfx::PassDesc pass;
          pass.width = pw;
          pass.height = ph;
          page.layout(float(w), float(h));
          scroll = std::clamp(scroll, 0.0f, std::max(0.0f, page.content_height() - float(h)));
          render(*device, pass, *ctx, text, page, w, h, w > 0 ? float(pw) / float(w) : 1.0f, scroll);
          SDL_GL_SwapWindow(window);
          dirty = false;
          ++frame;
        }
      }
    }
    // The renderer's GPU objects go before the context they live in.
    ctx.reset();
    device.reset();
    SDL_GL_DeleteContext(gl);
  }
  if (window) SDL_DestroyWindow(window);
  SDL_Quit();
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  std::string error;
  if (!parse_options(argc, argv, options, error)) return fail(error);
  return run(options);
}

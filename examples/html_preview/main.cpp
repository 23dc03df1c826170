// quorvex_html_preview: an HTML page through the library's one pipeline, without the application
// shell. The document model parses the page and builds its block list, the style engine styles
// it, the document layout pass lays it out (text measured by the renderer's painter), and the
// renderer paints it through the OpenGL back end into an SDL window.
//
//   quorvex_html_preview [page.html] [--screenshot out.png] [--frames N] [--size WxH]
//
// --screenshot renders one frame offscreen, writes it as a PNG and exits; --frames exits after
// N frames. The window re-lays the page out whenever it is resized; the mouse wheel scrolls a
// page taller than the window. With QUORVEX_LAYOUT_DUMP set, every layout of the page prints its
// boxes to standard error (one line per block), to compare with a browser's.
#include <SDL.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "gfx/driver_modules.hpp"
#include "gfx/gfx.hpp"
#include "preview_document.hpp"
#include "quorvex/renderer.hpp"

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

// One frame of the page into the framebuffer `gl_framebuffer` (0: the window) of `pixel_w` x
// `pixel_h` device pixels, `width` CSS px wide.
void render(Renderer& renderer, preview::PreviewDocument& page, int width, int pixel_w, int pixel_h,
            uint32_t gl_framebuffer = 0) {
  renderer.set_clear_color(page.canvas_color());
  FrameTarget target;
  target.width = pixel_w;
  target.height = pixel_h;
  target.dpr = width > 0 ? float(pixel_w) / float(width) : 1.0f;
  target.gl_framebuffer = gl_framebuffer;
  renderer.render_to(page, target);
}

int screenshot(Renderer& renderer, preview::PreviewDocument& page, Options const& o) {
  std::string_view device_error;
  std::unique_ptr<gfx::Device> device = gfx::Device::create({}, &device_error);
  if (!device) return fail("cannot make an offscreen target: " + std::string(device_error));
  gfx::Texture color = device->make_texture({.width = o.width, .height = o.height, .label = "preview-color"});
  gfx::Texture ds = device->make_texture(
      {.width = o.width, .height = o.height, .format = gfx::PixelFormat::Depth24Stencil8, .label = "preview-ds"});
  gfx::Framebuffer fb = device->make_framebuffer({.color = color, .depth_stencil = ds, .label = "preview"});
  if (!gfx::is_set(fb)) return fail("cannot make an offscreen target: " + std::string(device->last_error()));
  render(renderer, page, o.width, o.width, o.height, device->gl_name(fb));
  std::vector<uint8_t> rgba(size_t(o.width) * size_t(o.height) * 4);
  bool const read = device->read_pixels(fb, 0, 0, o.width, o.height, rgba.data());
  device->destroy(fb);
  device->destroy(ds);
  device->destroy(color);
  if (!read) return fail("cannot read the frame back: " + std::string(device->last_error()));
  if (!stbi_write_png(o.screenshot.c_str(), o.width, o.height, 4, rgba.data(), o.width * 4))
    return fail("cannot write " + o.screenshot);
  std::printf("wrote %s (%dx%d)\n", o.screenshot.c_str(), o.width, o.height);
  return 0;
}

// Frames until the window closes (or `o.frames` were shown); drawn only when something changed.
void run_window(SDL_Window* window, Renderer& renderer, preview::PreviewDocument& page, Options const& o) {
  bool dirty = true;
  for (int frame = 0; o.frames == 0 || frame < o.frames;) {
    SDL_Event ev;
    bool quit = false;
    bool const wait = !dirty && o.frames == 0;
    for (bool got = wait ? SDL_WaitEventTimeout(&ev, 500) : SDL_PollEvent(&ev); got; got = SDL_PollEvent(&ev)) {
      if (ev.type == SDL_QUIT || (ev.type == SDL_KEYDOWN && ev.key.keysym.sym == SDLK_ESCAPE)) quit = true;
      if (ev.type == SDL_WINDOWEVENT) dirty = true;
      if (ev.type == SDL_MOUSEWHEEL) {
        page.scroll_by(-float(ev.wheel.y) * 48.0f);
        dirty = true;
      }
    }
    if (quit) break;
    if (!dirty && o.frames == 0) continue;
    int w, h, pw, ph;
    SDL_GetWindowSize(window, &w, &h);
    (void)h;
    SDL_GL_GetDrawableSize(window, &pw, &ph);
    render(renderer, page, w, pw, ph);
    SDL_GL_SwapWindow(window);
    dirty = false;
    ++frame;
  }
}

int run(Options const& o) {
  std::ifstream file(o.page, std::ios::binary);
  if (!file) return fail("cannot open " + o.page);
  std::stringstream html;
  html << file.rdbuf();
  preview::PreviewDocument page;
  page.load(html.str(), std::filesystem::path(o.page).parent_path().string());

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
    {
      Renderer renderer;
      renderer.init_gl();
      if (!renderer.ready())
        status = fail("cannot start the renderer");
      else if (offscreen)
        status = screenshot(renderer, page, o);
      else
        run_window(window, renderer, page, o);
      renderer.shutdown();  // its GPU objects go before the context they live in
    }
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

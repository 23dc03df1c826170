// The program behind the leak-check tests of sanitizer builds. It opens a hidden window with a
// GL context and the GPU layer on it, then shuts everything down as an application does (the
// driver would unload with the display if it were not kept). With --leak it also loses a block
// allocated by our own code, which the leak checker must still report.
#include <SDL.h>

#include <cstdio>
#include <string_view>

#include "gfx/driver_modules.hpp"
#include "gfx/gfx.hpp"

namespace quorvex::test {

char* volatile g_sink = nullptr;

[[gnu::noinline]] void deliberate_leak() {
  g_sink = new char[48];
  g_sink = nullptr;  // the only pointer to the block is gone
}

int open_gl_and_shut_down() {
  gfx::ModuleList const before = gfx::loaded_modules();
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "leak probe: SDL_Init failed: %s\n", SDL_GetError());
    return 1;
  }
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_Window* window = SDL_CreateWindow("quorvex-leak-probe", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  SDL_GLContext gl = window ? SDL_GL_CreateContext(window) : nullptr;
  int status = 0;
  if (!gl) {
    std::fprintf(stderr, "leak probe: no OpenGL 3.3 core context: %s\n", SDL_GetError());
    status = 1;
  } else {
    gfx::keep_modules_loaded_since(before);
    std::unique_ptr<gfx::Device> device = gfx::Device::create({});
    if (!device) status = 1;
    device.reset();
    SDL_GL_DeleteContext(gl);
  }
  if (window) SDL_DestroyWindow(window);
  SDL_Quit();
  return status;
}

}  // namespace quorvex::test

int main(int argc, char** argv) {
  bool const leak = argc > 1 && std::string_view(argv[1]) == "--leak";
  int const status = quorvex::test::open_gl_and_shut_down();
  if (leak) quorvex::test::deliberate_leak();
  return status;
}

/*
 * Opens one hidden window with a GL 3.3 core context for the whole process and turns what tests
 * draw into pixels, checks and PNG files. ensure_gl_context makes the single attempt to open the
 * pair, then on later calls only makes it current again or repeats the stored error. GlTest builds
 * on it: SetUp needs the context current before it creates the device and the target, a test draws
 * and calls read_target, and TearDown writes the images before it frees the target and then the
 * device. The pixel checks work on bytes already copied out of GL.
 */
#include "gl_harness.hpp"

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <ostream>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

// Read by LeakSanitizer in every binary that links the harness (no environment needed). The
// windowing library opens a D-Bus connection that D-Bus keeps for the life of the process;
// only that system library is suppressed, never our own code.
extern "C" char const* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

namespace quorvex::test {

namespace {

// Outcome of the one attempt to open GL. A non-null `context` marks success; after a failure
// `error` has the reason, and `window` may still be set if only the context could not be made.
struct SharedContext {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  std::string error;
  bool tried = false;
};

SharedContext& shared() {
  static SharedContext ctx;
  return ctx;
}

void open_shared(SharedContext& s) {
  // Set before anything can fail, so a failed attempt is not repeated for each test; every early
  // return below leaves its reason in `error`.
  s.tried = true;
  char const* display = std::getenv("DISPLAY");
  if (!display || !*display) {
    s.error = "GL tests need an X display with GLX (start Xvfb and set DISPLAY); DISPLAY is unset";
    return;
  }
  // The context stays open until the process ends: unloading the driver at exit would leave
  // its allocations without symbols for the leak checker.
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    s.error = std::string("GL tests need an X display with GLX: SDL_Init failed: ") + SDL_GetError();
    return;
  }
  // SDL reads these while it creates the window and the context, so they must be set after
  // SDL_Init and before SDL_CreateWindow.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  s.window = SDL_CreateWindow("quorvex-gl-test", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (!s.window) {
    s.error = std::string("GL test window could not be created: ") + SDL_GetError();
    return;
  }
  s.context = SDL_GL_CreateContext(s.window);
  if (!s.context) {
    s.error = std::string("no OpenGL 3.3 core context: ") + SDL_GetError();
    return;
  }
}

}  // namespace

std::ostream& operator<<(std::ostream& os, Rgba c) {
  // Without the int casts the uint8_t channels would be streamed as characters.
  return os << "rgba(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ", " << int(c.a) << ")";
}

// Outside the image the result is transparent black. Inside, in an image 10 wide, (3, 2) is pixel
// 23 and its bytes start at offset 92; `rgba` must hold width * height * 4 bytes, since only the
// coordinates are checked.
Rgba Pixels::at(int32_t x, int32_t y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return {};
  uint8_t const* p = rgba.data() + (size_t(y) * size_t(width) + size_t(x)) * 4;
  return {p[0], p[1], p[2], p[3]};
}

bool ensure_gl_context(std::string* error) {
  SharedContext& s = shared();
  if (!s.tried) open_shared(s);
  if (!s.context) {
    if (error) *error = s.error;
    return false;
  }
  // Done on each call, so a context made current by other code in between does not stay in effect.
  if (SDL_GL_MakeCurrent(s.window, s.context) != 0) {
    if (error) *error = std::string("SDL_GL_MakeCurrent failed: ") + SDL_GetError();
    return false;
  }
  return true;
}

bool write_png(std::string const& path, Pixels const& pixels) {
  if (pixels.width <= 0 || pixels.height <= 0) return false;
  // The last argument is the row stride in bytes; rows are packed, so 64 pixels take 256.
  return stbi_write_png(path.c_str(), pixels.width, pixels.height, 4, pixels.rgba.data(), pixels.width * 4) != 0;
}

std::string failure_image_path(std::string const& name) {
  char const* dir = std::getenv("QUORVEX_TEST_OUTPUT");
  if (!dir || !*dir) return {};
  std::error_code ec;
  // With an error code a folder that cannot be made does not throw; the path is still returned and
  // writing the file then fails.
  std::filesystem::create_directories(dir, ec);
  std::string file = name;
  // A slash, as in the names of parameterised tests, would otherwise be taken for a folder:
  // "A/B.C/0" becomes "A_B.C_0.png".
  for (char& c : file)
    if (c == '/' || c == '\\' || c == ' ') c = '_';
  return (std::filesystem::path(dir) / (file + ".png")).string();
}

::testing::AssertionResult color_near(Pixels const& pixels, int32_t x, int32_t y, Rgba expected, int tolerance) {
  // Tested here because at() gives zeros outside the image, which would match an expected
  // transparent black.
  if (x < 0 || y < 0 || x >= pixels.width || y >= pixels.height)
    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is outside the image";
  Rgba got = pixels.at(x, y);
  // A difference equal to the tolerance passes: with tolerance 2, 100 is near 102 but not 103.
  auto off = [&](uint8_t a, uint8_t b) { return std::abs(int(a) - int(b)) > tolerance; };
  if (off(got.r, expected.r) || off(got.g, expected.g) || off(got.b, expected.b) || off(got.a, expected.a))
    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << got << ", expected " << expected
                                         << " within " << tolerance;
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult partly_covered(Pixels const& pixels, int32_t x, int32_t y, uint8_t above, uint8_t below) {
  Rgba got = pixels.at(x, y);
  // The defaults accept alpha 9 to 246. Outside the image at() gives alpha 0, which is above no
  // unsigned bound, so the check fails there.
  if (got.a > above && got.a < below) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << got
                                       << ", expected a partly covered edge (alpha in (" << int(above) << ", "
                                       << int(below) << "))";
}

bool OffscreenTarget::create(gfx::Device& device, int32_t w, int32_t h) {
  width = w;
  height = h;
  color = device.make_texture({.width = w, .height = h, .format = gfx::PixelFormat::RGBA8, .label = "test-color"});
  depth_stencil =
      device.make_texture({.width = w, .height = h, .format = gfx::PixelFormat::Depth24Stencil8, .label = "test-ds"});
  framebuffer = device.make_framebuffer({.color = color, .depth_stencil = depth_stencil, .label = "test-target"});
  return gfx::is_set(framebuffer);
}

// Takes the framebuffer down before the textures attached to it, then resets the handles and the
// size.
void OffscreenTarget::destroy(gfx::Device& device) {
  device.destroy(framebuffer);
  device.destroy(depth_stencil);
  device.destroy(color);
  *this = {};
}

Pixels OffscreenTarget::read(gfx::Device& device) const {
  Pixels p;
  p.width = width;
  p.height = height;
  p.rgba.resize(size_t(width) * size_t(height) * 4);
  // A failed read gives an image of the full size in which every byte is zero.
  if (!device.read_pixels(framebuffer, 0, 0, width, height, p.rgba.data())) p.rgba.assign(p.rgba.size(), 0);
  return p;
}

void GlTest::SetUp() {
  std::string error;
  ASSERT_TRUE(ensure_gl_context(&error)) << error;
  std::string_view device_error;
  device_ = gfx::Device::create({}, &device_error);
  ASSERT_TRUE(device_) << device_error;
  ASSERT_TRUE(target_.create(*device_, width_, height_)) << device_->last_error();
}

void GlTest::TearDown() {
  // QUORVEX_TEST_KEEP_IMAGES=1 keeps the images of passing tests too, for a look by eye.
  char const* keep_all = std::getenv("QUORVEX_TEST_KEEP_IMAGES");
  if (HasFailure() || (keep_all && *keep_all == '1')) {
    auto const* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string base = std::string(info->test_suite_name()) + "." + info->name();
    // Empty when the test never read its target back.
    if (!last_.rgba.empty()) {
      std::string path = failure_image_path(base);
      if (!path.empty() && write_png(path, last_)) std::cerr << "kept " << path << "\n";
    }
    for (auto const& [suffix, pixels] : kept_) {
      std::string path = failure_image_path(base + "-" + suffix);
      if (!path.empty() && write_png(path, pixels)) std::cerr << "kept " << path << "\n";
    }
  }
  // The device is null when SetUp stopped early. The target's handles came from this device, so
  // they are released through it first.
  if (device_) {
    target_.destroy(*device_);
    device_.reset();
  }
}

bool GlTest::begin_target_pass(float r, float g, float b, float a) {
  gfx::PassDesc pass;
  pass.framebuffer = target_.framebuffer;
  pass.clear_color[0] = r;
  pass.clear_color[1] = g;
  pass.clear_color[2] = b;
  pass.clear_color[3] = a;
  return device_->begin_pass(pass);
}

// The reference is to `last_`, which the next call overwrites; copy the result to compare two
// frames.
Pixels const& GlTest::read_target() {
  last_ = target_.read(*device_);
  return last_;
}

// The suffix becomes part of the file name, so two images kept under the same suffix in one test
// end up in one file.
void GlTest::keep_image(std::string const& suffix, Pixels const& pixels) { kept_.emplace_back(suffix, pixels); }

}  // namespace quorvex::test

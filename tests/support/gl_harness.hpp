// Headless OpenGL for tests: a hidden window with a 3.3 core context, offscreen targets,
// pixel read-back and PNG files of failing tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gfx/gfx.hpp"

namespace quorvex::test {

struct Rgba {
  uint8_t r = 0, g = 0, b = 0, a = 0;
  friend bool operator==(Rgba, Rgba) = default;
};

std::ostream& operator<<(std::ostream& os, Rgba c);

// Rows top first, four bytes per pixel.
struct Pixels {
  int32_t width = 0, height = 0;
  std::vector<uint8_t> rgba;
  Rgba at(int32_t x, int32_t y) const;
};

// Makes the process's shared GL 3.3 core context current, opening it on first use. False, with
// the reason, when there is no display or no such context.
bool ensure_gl_context(std::string* error);

// Writes an 8-bit RGBA PNG.
bool write_png(std::string const& path, Pixels const& pixels);
// "$QUORVEX_TEST_OUTPUT/<name>.png" (folder created), or empty when the variable is unset.
std::string failure_image_path(std::string const& name);

// Each channel within `tolerance` of `expected`.
::testing::AssertionResult color_near(Pixels const& pixels, int32_t x, int32_t y, Rgba expected, int tolerance);
// Alpha strictly between the two bounds: an antialiased, partly covered pixel.
::testing::AssertionResult partly_covered(Pixels const& pixels, int32_t x, int32_t y, uint8_t above = 8,
                                          uint8_t below = 247);

// An RGBA8 colour texture with a depth-stencil texture behind one framebuffer.
struct OffscreenTarget {
  gfx::Texture color;
  gfx::Texture depth_stencil;
  gfx::Framebuffer framebuffer;
  int32_t width = 0, height = 0;

  bool create(gfx::Device& device, int32_t w, int32_t h);
  void destroy(gfx::Device& device);
  Pixels read(gfx::Device& device) const;
};

// Fixture: fails (never skips) without a display; gives each test a fresh device and a target,
// and keeps the last read-back as a PNG when the test fails (or always, when the environment
// variable QUORVEX_TEST_KEEP_IMAGES is 1).
class GlTest : public ::testing::Test {
 protected:
  explicit GlTest(int32_t width = 256, int32_t height = 256) : width_(width), height_(height) {}
  void SetUp() override;
  void TearDown() override;

  gfx::Device& device() { return *device_; }
  OffscreenTarget& target() { return target_; }
  // Begins a pass on the target, cleared to `clear` (straight RGBA in 0..1).
  bool begin_target_pass(float r = 0, float g = 0, float b = 0, float a = 0);
  // Reads the target back (outside a pass) and remembers it for the failure image.
  Pixels const& read_target();
  // Keeps extra pixels for the failure image under the given suffix.
  void keep_image(std::string const& suffix, Pixels const& pixels);

  std::unique_ptr<gfx::Device> device_;
  OffscreenTarget target_;
  Pixels last_;
  std::vector<std::pair<std::string, Pixels>> kept_;
  int32_t width_, height_;
};

}  // namespace quorvex::test

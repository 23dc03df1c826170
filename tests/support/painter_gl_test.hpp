// A GL test with the vector painter over the GL back end and the default font: what the pixel
// tests of the painter, inline SVG and document painting share. Header-only, so that only the
// test programs that draw link the renderer.
#pragma once

#include <functional>
#include <memory>

#include "framework/render/vector_painter.hpp"
#include "gfx/vg_backend.hpp"
#include "gl_harness.hpp"

namespace quorvex::test {

class VectorPainterGlTest : public GlTest {
 protected:
  using GlTest::GlTest;

  void SetUp() override {
    GlTest::SetUp();
    if (HasFatalFailure()) return;
    ctx_ = vg::Context::create(gfx::create_vg_backend(device()), true);
    ASSERT_TRUE(ctx_);
    detail::register_default_font(fonts_);
    painter_ = detail::make_vector_painter(*ctx_, fonts_);
  }

  void TearDown() override {
    painter_.reset();
    ctx_.reset();
    GlTest::TearDown();
  }

  // One frame of the target's size painted by `paint` over `clear` (straight RGBA in 0..1), read back.
  Pixels const& paint_frame(std::function<void(Painter&)> const& paint, float r = 0, float g = 0, float b = 0,
                            float a = 0) {
    EXPECT_TRUE(begin_target_pass(r, g, b, a));
    painter_->begin_frame(width_, height_, 1.0f);
    paint(*painter_);
    painter_->end_frame();
    device().end_pass();
    device().commit();
    return read_target();
  }

  std::unique_ptr<vg::Context> ctx_;
  vg::FontStore fonts_;
  std::unique_ptr<detail::VectorPainter> painter_;
};

}  // namespace quorvex::test

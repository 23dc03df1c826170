// The painter the document benchmarks measure text with: the vector painter over a recording
// back end, with the default UI font (real glyph metrics, no GPU).
#pragma once

#include <memory>

#include "framework/render/vector_painter.hpp"
#include "vg/recording_backend.hpp"

namespace quorvex::bench {

struct MeasuringPainter {
  MeasuringPainter() {
    context = vg::Context::create(std::make_unique<vg::RecordingBackend>(), true);
    detail::register_default_font(fonts);
    painter = std::make_unique<detail::VectorPainter>(*context, fonts);
  }
  std::unique_ptr<vg::Context> context;
  vg::FontStore fonts;
  std::unique_ptr<detail::VectorPainter> painter;
};

}  // namespace quorvex::bench

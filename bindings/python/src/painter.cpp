// Painter: the live painter a custom-paint handler draws with. It is lent for the call only
// (painter_lease.hpp): a Painter kept past its callback raises RuntimeError instead of drawing
// into a painter that may be gone. Rectangles and colours arrive as sequences of four ints; colour
// channels are clamped to 0..255.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <stdexcept>

#include "body.hpp"
#include "conduit.hpp"
#include "painter_lease.hpp"
#include "quorvex/painter.hpp"
#include "type_doc.hpp"

namespace py = pybind11;

namespace quorvex::python {

namespace {

using Quad = std::array<int32_t, 4>;

Rect to_rect(Quad const& q) { return Rect{q[0], q[1], q[2], q[3]}; }

uint8_t channel(int32_t v) { return static_cast<uint8_t>(std::clamp<int32_t>(v, 0, 255)); }

Color to_color(Quad const& q) { return Color{channel(q[0]), channel(q[1]), channel(q[2]), channel(q[3])}; }

Painter& live(PainterLease const& lease) {
  if (!lease.painter) throw std::runtime_error("Painter used after its paint callback returned");
  return *lease.painter;
}

}  // namespace

void bind_painter(py::module_& m) {
  py::class_<PainterLease> painter(m, "Painter");
  set_type_doc(painter,
               "The live painter, passed to App.set_custom_paint handlers. Rects are (x, y, w, h) tuples; colors are "
               "(r, g, b, a) tuples, 0-255. Valid only for the duration of the paint callback.");
  painter
      .def(
          "draw_image",
          [](PainterLease const& p, uint32_t image_id, Quad const& dst, Quad const& src) {
            live(p).draw_image(image_id, to_rect(dst), to_rect(src));
          },
          py::arg("image_id"), py::arg("dst"), py::arg("src"),
          "Draw an image previously created with App.create_image_rgba.")
      .def(
          "fill_rect", [](PainterLease const& p, Quad const& rect, Quad const& color) { live(p).fill_rect(to_rect(rect), to_color(color)); },
          py::arg("rect"), py::arg("color"))
      .def(
          "stroke_rect",
          [](PainterLease const& p, Quad const& rect, Quad const& color, float width) {
            live(p).stroke_rect(to_rect(rect), to_color(color), width);
          },
          py::arg("rect"), py::arg("color"), py::arg("width") = 1.0f)
      .def(
          "stroke_line",
          [](PainterLease const& p, float x0, float y0, float x1, float y1, Quad const& color, float width) {
            live(p).stroke_line(x0, y0, x1, y1, to_color(color), width);
          },
          py::arg("x0"), py::arg("y0"), py::arg("x1"), py::arg("y1"), py::arg("color"), py::arg("width") = 1.0f);
  add_conduit(painter);
}

}  // namespace quorvex::python

// The value records Color, Size, Rect and Point: constructors with defaults, one read-write
// attribute per field and a repr; equality and hashing stay those of plain objects.
#include <pybind11/pybind11.h>

#include <cstdint>
#include <string>

#include "body.hpp"
#include "conduit.hpp"
#include "quorvex/types.hpp"
#include "type_doc.hpp"

namespace py = pybind11;

namespace quorvex::python {

namespace {

// Keeps the low byte of the two's-complement value: 300 gives 44, -1 gives 255.
uint8_t low_byte(int32_t value) { return static_cast<uint8_t>(static_cast<uint32_t>(value) & 0xFFu); }

}  // namespace

// Registers the four records one after another, each in the same steps: create the class, add
// constructor, fields and repr, then pass it to add_conduit. Constructor arguments are taken as
// int32_t, so a Python integer beyond that range raises TypeError before the lambda runs.
void bind_value_types(py::module_& m) {
  py::class_<Color> color(m, "Color");
  color
      .def(py::init([](int32_t r, int32_t g, int32_t b, int32_t a) {
             // Channels wrap instead of clamping: Color(256, -2) gives r=0, g=254, b=0 and, from
             // the default, a=255.
             return Color{low_byte(r), low_byte(g), low_byte(b), low_byte(a)};
           }),
           py::arg("r") = 0, py::arg("g") = 0, py::arg("b") = 0, py::arg("a") = 255)
      .def_readwrite("r", &Color::r)
      .def_readwrite("g", &Color::g)
      .def_readwrite("b", &Color::b)
      .def_readwrite("a", &Color::a)
      .def("__repr__", [](Color const& c) {
        // std::to_string has no character overload, so a channel prints as a number: 65 appears as
        // 65, not as "A".
        return "Color(r=" + std::to_string(c.r) + ", g=" + std::to_string(c.g) + ", b=" + std::to_string(c.b) +
               ", a=" + std::to_string(c.a) + ")";
      });
  add_conduit(color);

  py::class_<Size> size(m, "Size");
  // Python sees width and height while the native fields are w and h; the constructor's keywords,
  // the attributes and the repr all use the long names and must stay in step.
  size.def(py::init([](int32_t width, int32_t height) { return Size{width, height}; }), py::arg("width") = 0,
           py::arg("height") = 0)
      .def_readwrite("width", &Size::w)
      .def_readwrite("height", &Size::h)
      .def("__repr__", [](Size const& s) {
        return "Size(width=" + std::to_string(s.w) + ", height=" + std::to_string(s.h) + ")";
      });
  add_conduit(size);

  py::class_<Rect> rect(m, "Rect");
  // Arguments go into Rect by position, so their order must match the order of its fields.
  rect.def(py::init([](int32_t x, int32_t y, int32_t w, int32_t h) { return Rect{x, y, w, h}; }), py::arg("x") = 0,
           py::arg("y") = 0, py::arg("w") = 0, py::arg("h") = 0)
      .def_readwrite("x", &Rect::x)
      .def_readwrite("y", &Rect::y)
      .def_readwrite("w", &Rect::w)
      .def_readwrite("h", &Rect::h)
      .def("__repr__", [](Rect const& r) {
        return "Rect(x=" + std::to_string(r.x) + ", y=" + std::to_string(r.y) + ", w=" + std::to_string(r.w) +
               ", h=" + std::to_string(r.h) + ")";
      });
  add_conduit(rect);

  py::class_<Point> point(m, "Point");
  // Set right after creation, because the class is made without a docstring and gets it as an
  // entry in its own dict.
  set_type_doc(point, "Integer point in Quorvex CSS/layout coordinates.");
  point.def(py::init([](int32_t x, int32_t y) { return Point{x, y}; }), py::arg("x") = 0, py::arg("y") = 0)
      .def_readwrite("x", &Point::x)
      .def_readwrite("y", &Point::y)
      .def("__repr__",
           [](Point const& p) { return "Point(x=" + std::to_string(p.x) + ", y=" + std::to_string(p.y) + ")"; });
  add_conduit(point);
}

}  // namespace quorvex::python

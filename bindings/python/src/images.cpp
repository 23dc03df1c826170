// App.create_image_rgba, update_image and destroy_image: RGBA8 images in the App's renderer that
// Python knows only by their painter id. The handles are kept in the App's own record, so an
// image lives until destroy_image or until its App is gone, and ids of one App mean nothing to
// another.
//
// Pixels are read through the buffer protocol as one read-only C-contiguous block: a strided or
// reversed view is refused by its exporter (BufferError) rather than read in the wrong order, and
// the view is released on every path.
#include <pybind11/pybind11.h>

#include <span>

#include "app_extras.hpp"
#include "framework/app/shell/app_impl.hpp"

namespace py = pybind11;

namespace quorvex::detail {

std::map<uint32_t, ImageHandle>& py_image_table_for(App& app) { return app.impl().script_images; }

}  // namespace quorvex::detail

namespace quorvex::python {

namespace {

// One held buffer view; released when this goes out of scope.
class PixelView {
 public:
  explicit PixelView(py::handle source) {
    if (PyObject_GetBuffer(source.ptr(), &view_, PyBUF_C_CONTIGUOUS) != 0) throw py::error_already_set();
  }
  PixelView(PixelView const&) = delete;
  PixelView& operator=(PixelView const&) = delete;
  ~PixelView() { PyBuffer_Release(&view_); }

  std::span<uint8_t const> bytes() const {
    return {static_cast<uint8_t const*>(view_.buf), static_cast<std::size_t>(view_.len)};
  }

 private:
  Py_buffer view_{};
};

}  // namespace

void bind_app_images(py::class_<App>& app) {
  app.def(
         "create_image_rgba",
         [](App& a, int32_t width, int32_t height, py::buffer const& rgba) -> uint32_t {
           ImageHandle handle;
           {
             PixelView const pixels(rgba);
             handle = a.create_image_rgba(width, height, pixels.bytes());
           }
           if (!handle.is_valid()) return 0;
           uint32_t const id = handle.backend_id();
           if (id == 0) return 0;
           // A reused id replaces (and so releases) the older handle.
           detail::py_image_table_for(a)[id] = std::move(handle);
           return id;
         },
         py::arg("width"), py::arg("height"), py::arg("rgba"),
         "Create a renderer-owned dynamic RGBA8 image; returns its painter id (0 on failure). The App keeps the "
         "handle alive until destroy_image.")
      .def(
          "update_image",
          [](App& a, uint32_t image_id, py::buffer const& rgba) {
            auto& table = detail::py_image_table_for(a);
            auto const found = table.find(image_id);
            if (found == table.end()) return false;
            PixelView const pixels(rgba);
            return found->second.update(pixels.bytes());
          },
          py::arg("image_id"), py::arg("rgba"),
          "Replace an image's pixels. The byte count must match width * height * 4 from creation.")
      .def(
          "destroy_image", [](App& a, uint32_t image_id) { detail::py_image_table_for(a).erase(image_id); },
          py::arg("image_id"), "Release an image created with create_image_rgba.");
}

}  // namespace quorvex::python

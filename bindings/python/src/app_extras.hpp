// Members of `App` that live in their own source files; app.cpp calls each at its place in the
// class's member order.
#pragma once

#include <pybind11/pybind11.h>

#include <cstdint>
#include <map>

#include "quorvex/app.hpp"

namespace quorvex::detail {

// The images Python created for one App, by painter image id. The map lives in the App's own
// record, so it goes with the App and no other App can see its ids (images.cpp).
std::map<uint32_t, ImageHandle>& py_image_table_for(App& app);

}  // namespace quorvex::detail

namespace quorvex::python {

// `frame_telemetry` (telemetry.cpp).
void bind_app_telemetry(pybind11::class_<App>& app);
// `create_image_rgba`, `update_image`, `destroy_image` (images.cpp).
void bind_app_images(pybind11::class_<App>& app);

}  // namespace quorvex::python

// The telemetry record as a Python dict (telemetry_dict.cpp).
#pragma once

#include <pybind11/pybind11.h>

#include "quorvex/telemetry.hpp"

namespace quorvex::detail {

// A new dict (and new nested dicts and tuple) with the keys of the telemetry file's "frame" line
// in its order and nesting, without its "type" key. Interpreter lock held.
pybind11::dict frame_telemetry_to_dict(FrameTelemetry const& t);

}  // namespace quorvex::detail

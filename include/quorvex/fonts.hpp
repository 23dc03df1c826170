// The UI fonts compiled into the library.
#pragma once

#include <cstdint>
#include <span>

namespace quorvex {

// The compiled-in TrueType bytes of the bold (true) or regular (false) UI face (Roboto);
// valid for the life of the process.
std::span<uint8_t const> embedded_font_data(bool bold);

}  // namespace quorvex

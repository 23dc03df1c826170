// The flex layout fuzzer's check, shared with the test that replays its seeds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace quorvex::flex::fuzzing {

// Builds a tree with arbitrary styles, tracks and measure results from the bytes (the same bytes
// always build the same tree), lays it out, changes it and lays it out again. Returns what went
// wrong, or an empty string when the relayout equals a fresh layout of the changed tree and no
// layout holds NaN: this checks the caches and dirty marking.
std::string check_relayout(std::uint8_t const* data, std::size_t size);

}  // namespace quorvex::flex::fuzzing

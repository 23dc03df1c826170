// WOFF 1.0 font files turned back into plain sfnt (TrueType / OpenType) data.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace quorvex::detail {

// Larger declared fonts are refused before anything is allocated.
inline constexpr uint32_t kMaxWoffSfntSize = 64u << 20;

// Rebuilds the sfnt file a WOFF 1.0 file wraps. False, with `out` left empty, for anything
// truncated, inconsistent or corrupt: every table must lie inside the file and, once
// unpacked, wholly inside the declared sfnt size.
bool woff_to_sfnt(std::string_view woff, std::vector<uint8_t>& out);

}  // namespace quorvex::detail

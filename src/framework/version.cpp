#include "quorvex/types.hpp"

namespace quorvex {
// Exported so that hosts can check which library they loaded.
char const* version() { return kVersion; }
}  // namespace quorvex

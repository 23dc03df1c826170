// The Pellax bundle's lookups. Until its files are compiled in, nothing is found; the
// application shell's resource loader and stylesheet set-up already go through these calls.
#include "quorvex/pellax.hpp"

namespace quorvex::pellax {

bool available() { return false; }

std::string css_bundle() { return {}; }

std::string load(std::string_view path) {
  (void)path;
  return {};
}

}  // namespace quorvex::pellax

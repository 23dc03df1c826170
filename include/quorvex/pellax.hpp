// The compiled-in Pellax framework files: its stylesheet, icon font and UI fonts, given out by
// their paths under "frameworks/css/" and "frameworks/fonts/".
//
// The bundle is not compiled in yet: `available` answers false and every lookup answers empty,
// which every caller treats as a missing resource. All functions may be called from any thread
// and never throw.
#pragma once

#include <string>
#include <string_view>

namespace quorvex::pellax {

// Whether the bundle is part of this program.
bool available();
// The framework stylesheet; empty when it is not compiled in or cannot be inflated.
std::string css_bundle();
// The bytes of the compiled-in file whose path equals `path` exactly; empty for any other path.
std::string load(std::string_view path);

}  // namespace quorvex::pellax

// The compiled-in Pellax framework files: its stylesheet, icon font and UI fonts, given out by
// their paths under "frameworks/css/" and "frameworks/fonts/" (as the stylesheet names them).
// The files are stored zlib-compressed and inflated afresh on every call; the UI faces, which the
// library holds already as its default fonts (fonts.hpp), are copied from that one copy.
//
// Lookups never throw; a path outside the bundle, or a damaged stream (reported with one
// warning line), gives an empty string, which every caller treats as a missing resource. All
// functions but apply may be called from any thread; apply belongs on the UI thread.
#pragma once

#include <string>
#include <string_view>

namespace quorvex {
class App;
}

namespace quorvex::pellax {

// Whether the bundle is part of this program (it always is).
bool available();
// The framework stylesheet; empty when it cannot be inflated.
std::string css_bundle();
// The bytes of the compiled-in file whose path equals `path` exactly: no case folding, no
// prefix matching, no "." or ".." resolution. Empty for any other path.
std::string load(std::string_view path);
// "frameworks/css/pellax-css-" + version + ".bundle.min.css".
std::string bundle_href(std::string_view version);
// Installs the framework stylesheet as the application document's user stylesheet, with the
// base URL "frameworks/css/"; does nothing when it cannot be inflated.
void apply(App& app);

}  // namespace quorvex::pellax

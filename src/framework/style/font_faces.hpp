// Font faces: the @font-face rules of the attached stylesheets, and their registration with the
// painter. scan_font_face_rules reads the declarations of a parsed sheet's top-level @font-face
// blocks into FontFaceRule records (each value the first declaration of its property);
// ensure_font_faces_registered (called before text is measured and before it is painted) tries
// each new rule once: its candidate sources are fetched in order through the document's resource
// loader and the first that the painter accepts registers the face.
//
// Candidates: every source the painter reads as it is (TrueType, OpenType, collections, WOFF by
// format or extension) first, then, for every source whose extension is not a TrueType one, the
// same path ending in ".ttf" (the compiled-in framework fonts are TrueType files under the
// names the framework stylesheet gives as ".woff2" and ".woff"). Data URLs get no variant.
//
// A rule is tried once: afterwards it is registered or failed for good, until a document load
// scans the sheets again. A loader that returns nothing or throws is a missing resource; a
// painter that throws propagates and leaves the rule untried.
//
// QUORVEX_FONT_TRACE (present with any value, read once per process) reports every step on
// standard error as "[font] ..." lines.
//
// Threading: the thread that owns the painter (the UI thread). Nothing recurses. Scanning needs
// nothing of the painter; registration (font_registration.cpp) calls it, so a program that uses
// it links the painter's library.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvex {
class Painter;
}

namespace quorvex::css {
class Stylesheet;
}

namespace quorvex::detail {

// The document's resource loader: the bytes of the resource at a URL or path, empty when it is
// missing.
using DocumentResourceLoader = std::function<std::string(std::string_view url)>;

struct FontFaceSource {
  std::string url;     // as written, joined to the stylesheet's base URL when relative
  std::string format;  // inside format(...), unquoted and trimmed; empty without one
  friend bool operator==(FontFaceSource const&, FontFaceSource const&) = default;
};

struct FontFaceRule {
  std::string family;  // the first family name, unquoted
  int32_t weight = 400;
  bool italic = false;
  std::vector<FontFaceSource> sources;  // in the order written
  bool registered = false;              // one source was registered with the painter
  bool failed = false;                  // every candidate was tried without success
};

// Appends one rule per top-level @font-face block of the sheet that has a family and at least
// one url() source; a block the input cut off before its "}" is dropped. Blocks nested in other
// at-rules are left to the scan of those blocks' own sheets (a media block is scanned when it is
// first attached).
void scan_font_face_rules(css::Stylesheet const& sheet, std::string_view base_url, std::vector<FontFaceRule>& out);
// The same over a stylesheet text, parsed for the call.
void scan_font_face_rules(std::string_view css, std::string_view base_url, std::vector<FontFaceRule>& out);

// The sources to try for a rule, in order (see the header comment).
std::vector<FontFaceSource> font_face_candidates(FontFaceRule const& rule);

// Tries every rule that is neither registered nor failed, once. Without a loader nothing is
// tried or marked. `trace` receives the trace lines when not null.
void ensure_font_faces_registered(std::vector<FontFaceRule>& rules, DocumentResourceLoader const& loader,
                                  Painter& painter, std::FILE* trace);
// The same with the trace of QUORVEX_FONT_TRACE (standard error when the variable is present).
void ensure_font_faces_registered(std::vector<FontFaceRule>& rules, DocumentResourceLoader const& loader,
                                  Painter& painter);

}  // namespace quorvex::detail

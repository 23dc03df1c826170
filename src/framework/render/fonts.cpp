// Fonts of the vector painter: the default faces, CSS font faces (TrueType, OpenType, WOFF 1.0),
// family resolution, the CJK fallback faces and the system faces that draw what a font lacks.
//
// Sections:
//   1. Default faces and generic families
//   2. Family lists and names
//   3. Resolution
//   4. CSS font faces
//   5. Fallback faces: CJK and system
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <span>

#include "framework/core/ascii.hpp"
#include "framework/render/vector_painter.hpp"
#include "framework/render/vg_convert.hpp"
#include "framework/render/woff.hpp"
#include "quorvex/fonts.hpp"

namespace quorvex::detail {

// ---- 1. Default faces and generic families --------------------------------------------------

namespace {

// The first file of a list that loads is registered under the name and the alias.
void register_first(vg::FontStore& fonts, char const* name, char const* alias, std::initializer_list<char const*> paths,
                    bool& found) {
  // Paths are tried in the order given and the first that loads ends the search; the same file is
  // then added again under the alias, so both names draw the same face. `found` is set but never
  // cleared here, so several calls can share one flag; when no path loads it keeps the value the
  // caller gave it.
  for (char const* path : paths) {
    if (fonts.add_font_file(name, path) >= 0) {
      fonts.add_font_file(alias, path);
      found = true;
      return;
    }
  }
}

void register_family(vg::FontStore& fonts, std::string_view name, char const* const paths[4]) {
  // Each suffix pairs with the path at the same index: regular, bold, italic, bold italic. They
  // are also the suffixes find_by_name appends, so "monospace" with weight 700 is found as
  // "monospace-bold". Changing either spelling or order breaks that lookup.
  static char const* const suffixes[4] = {"", "-bold", "-italic", "-bold-italic"};
  for (int i = 0; i < 4; ++i) {
    std::string const full = std::string(name) + suffixes[i];
    // A name the store already holds keeps its font. A file that does not load leaves its name
    // missing, and find_by_name then moves on to a plainer style of the family.
    if (fonts.find_font(full) < 0) fonts.add_font_file(full, paths[i]);
  }
}

constexpr char const* kDejaVuSans[4] = {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                        "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
                                        "/usr/share/fonts/truetype/dejavu/DejaVuSans-Oblique.ttf",
                                        "/usr/share/fonts/truetype/dejavu/DejaVuSans-BoldOblique.ttf"};
constexpr char const* kDejaVuMono[4] = {"/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf",
                                        "/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf",
                                        "/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Oblique.ttf",
                                        "/usr/share/fonts/truetype/dejavu/DejaVuSansMono-BoldOblique.ttf"};

bool register_compiled_in(vg::FontStore& fonts) {
  // These spans point into the font bytes linked into the program, which last as long as the
  // process, so the store can be handed them without a copy.
  std::span<uint8_t const> const regular = embedded_font_data(false), bold = embedded_font_data(true);
  // "sans" alone decides the result. The aliases and the bold face are extras whose failure is
  // ignored, so a missing bold face does not send the caller to the system files.
  if (fonts.add_font_memory_unowned("sans", regular) < 0) return false;
  fonts.add_font_memory_unowned("sans-serif", regular);
  fonts.add_font_memory_unowned("Roboto", regular);
  if (fonts.add_font_memory_unowned("sans-bold", bold) >= 0) {
    fonts.add_font_memory_unowned("sans-serif-bold", bold);
    fonts.add_font_memory_unowned("Roboto-bold", bold);
  }
  return true;
}

bool register_system_faces(vg::FontStore& fonts) {
  // Only the regular face decides whether this succeeds. `other` just satisfies the parameter of
  // register_first for the bold and italic faces, and its value is not read.
  bool regular = false, other = false;
  register_first(
      fonts, "sans", "sans-serif",
      {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "/usr/share/fonts/TTF/DejaVuSans.ttf",
       "/usr/share/fonts/liberation/LiberationSans-Regular.ttf",
       "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf", "/usr/share/fonts/noto/NotoSans-Regular.ttf"},
      regular);
  register_first(
      fonts, "sans-bold", "sans-serif-bold",
      {"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", "/usr/share/fonts/TTF/DejaVuSans-Bold.ttf",
       "/usr/share/fonts/liberation/LiberationSans-Bold.ttf",
       "/usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf", "/usr/share/fonts/noto/NotoSans-Bold.ttf"},
      other);
  register_first(
      fonts, "sans-italic", "sans-serif-italic",
      {"/usr/share/fonts/truetype/dejavu/DejaVuSans-Oblique.ttf",
       "/usr/share/fonts/liberation/LiberationSans-Italic.ttf",
       "/usr/share/fonts/truetype/liberation/LiberationSans-Italic.ttf", "/usr/share/fonts/noto/NotoSans-Italic.ttf"},
      other);
  register_first(fonts, "sans-bold-italic", "sans-serif-bold-italic",
                 {"/usr/share/fonts/truetype/dejavu/DejaVuSans-BoldOblique.ttf",
                  "/usr/share/fonts/liberation/LiberationSans-BoldItalic.ttf",
                  "/usr/share/fonts/truetype/liberation/LiberationSans-BoldItalic.ttf",
                  "/usr/share/fonts/noto/NotoSans-BoldItalic.ttf"},
                 other);
  return regular;
}

}  // namespace

std::string_view register_default_font(vg::FontStore& fonts) {
  // The short circuit matters: the system files are tried for the sans names only when the
  // compiled-in regular face was refused.
  bool const regular = register_compiled_in(fonts) || register_system_faces(fonts);
  // These families are registered whichever source supplied "sans". The system fallback table
  // later looks up "system-ui" and "system-ui-bold" by name to share these fonts, so renaming them
  // here would make it read the files again.
  register_family(fonts, "system-ui", kDejaVuSans);
  register_family(fonts, "ui-sans-serif", kDejaVuSans);
  register_family(fonts, "monospace", kDejaVuMono);
  register_family(fonts, "ui-monospace", kDejaVuMono);
  // An empty view tells the caller that no regular default face was registered, even if some of
  // the families above were.
  return regular ? std::string_view("sans") : std::string_view();
}

unsigned register_font_file(vg::FontStore& fonts, char const* name, char const* path) {
  int const id = fonts.add_font_file(name ? name : "", path);
  return id < 0 ? 0u : unsigned(id);
}

// ---- 2. Family lists and names --------------------------------------------------------------

bool is_sans_alias(std::string_view name) {
  // The match ignores ASCII case. A name accepted here may end at the painter's own sans fonts in
  // find_by_name, where any other unknown name yields -1.
  return iequals_ascii(name, "sans") || iequals_ascii(name, "sans-serif") || iequals_ascii(name, "ui-sans-serif") ||
         iequals_ascii(name, "system-ui");
}

// The entries are views into `list`, so the caller's string must outlive the result. Commas inside
// quotes do not split: `"A, B", sans` gives `A, B` and `sans`. Empty entries are dropped, so
// `a,,b` gives two.
std::vector<std::string_view> split_font_families(std::string_view list) {
  std::vector<std::string_view> out;
  auto add = [&](std::string_view entry) {
    // Trimming comes before the quotes are removed, so outer spaces cannot hide a quote and spaces
    // inside the quotes are kept. The size test below stops a lone quote character from counting
    // as both its opening and its closing quote.
    entry = trim_c_space(entry);
    if (entry.size() >= 2 && (entry.front() == '"' || entry.front() == '\'') && entry.back() == entry.front())
      entry = entry.substr(1, entry.size() - 2);
    if (!entry.empty()) out.push_back(entry);
  };
  size_t start = 0;
  char quote = 0;
  for (size_t i = 0; i < list.size(); ++i) {
    char const c = list[i];
    // Inside quotes only the character that opened them closes them, so an apostrophe within a
    // double-quoted name is plain text.
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == ',') {
      add(list.substr(start, i - start));
      start = i + 1;
    }
  }
  if (!quote) add(list.substr(start));  // an unclosed quote drops the last entry
  return out;
}

// Registration and lookup both build their map key here, so they must keep sharing it. Family
// "Foo", weight 700, italic gives "Foo|700|i". The family's case is kept, which makes the exact
// lookup case-sensitive.
std::string font_face_key(std::string_view family, int weight, bool italic) {
  std::string key(family);
  key += '|';
  key += std::to_string(weight);
  key += italic ? "|i" : "|n";
  return key;
}

// ---- 3. Resolution --------------------------------------------------------------------------

int VectorPainter::find_registered(std::string_view family, int weight, bool italic) const {
  // An exact match on family, weight and style skips the scoring below.
  if (auto it = face_ids_.find(font_face_key(family, weight, italic)); it != face_ids_.end()) return it->second;
  int best = -1;
  long best_score = 0;
  for (FontFaceRecord const& f : faces_) {
    if (f.family != family) continue;
    // A style mismatch costs 2000, more than any weight gap between 1 and 1000, so style outranks
    // weight. Asked for 700 italic, a 400 italic face scores 300 and beats a 700 upright face at
    // 2000.
    long const score = std::labs(long(f.weight) - weight) + (f.italic != italic ? 2000 : 0);
    // The strict comparison lets the face registered first win a tie: for weight 500, faces of 400
    // and 600 both score 100.
    if (best < 0 || score < best_score) best = f.font, best_score = score;
  }
  return best;
}

// Tries the closest style first and gives up one trait at a time: bold italic, italic, bold, then
// the plain name. At each styled step the stored name comes before the painter's own sans font,
// which only the sans aliases may use.
int VectorPainter::find_by_name(std::string_view entry, int weight, bool italic) const {
  bool const alias = is_sans_alias(entry);
  bool const bold = weight > 599;
  std::string const name(entry);
  auto named = [&](char const* suffix) { return fonts_.find_font(name + suffix); };
  int id = -1;
  if (italic && bold) {
    id = named("-bold-italic");
    if (id < 0 && alias) id = sans_bold_italic_font;
    if (id >= 0) return id;
  }
  // Italic is tried before bold, so a bold italic request without a matching face keeps its slant
  // and loses its weight.
  if (italic) {
    id = named("-italic");
    if (id < 0 && alias) id = sans_italic_font;
    if (id >= 0) return id;
  }
  if (bold) {
    id = named("-bold");
    if (id < 0 && alias) id = sans_bold_font;
    if (id >= 0) return id;
  }
  if ((id = fonts_.find_font(name)) >= 0) return id;
  // This catches spellings such as "Monospace" and a "ui-monospace" that was not registered; both
  // end at the regular monospace font, since the styled names were already tried above.
  if (iequals_ascii(entry, "monospace") || iequals_ascii(entry, "ui-monospace")) {
    if ((id = fonts_.find_font("monospace")) >= 0) return id;
  }
  // The -1 sends resolve_font on to the next family in the list.
  return alias ? sans_font : -1;
}

uint32_t VectorPainter::resolve_font(std::string_view families, int size, int weight, bool italic) {
  for (std::string_view entry : split_font_families(families)) {
    // These platform names are passed over before any lookup, so the families after them in the
    // list decide.
    if (iequals_ascii(entry, "-apple-system") || iequals_ascii(entry, "BlinkMacSystemFont")) continue;
    // CSS faces come before stored names, so a page can override a default family. Any registered
    // face of the family wins here, even when its weight or style is only the nearest one.
    int id = find_registered(entry, weight, italic);
    if (id < 0) id = find_by_name(entry, weight, italic);
    if (id >= 0) return vgconv::painter_font(id, size);
  }
  // When no entry matches, or the list is empty, the text still gets a font: the default sans at
  // the requested size.
  return vgconv::painter_font(sans_font, size);
}

// ---- 4. CSS font faces ----------------------------------------------------------------------

namespace {

bool plain_sfnt(std::string_view d) {
  if (d.size() < 4) return false;
  std::string_view const tag = d.substr(0, 4);
  // The first tag contains zero bytes, so its length is given explicitly; built from the bare
  // literal, the view would stop at the first zero and be empty.
  return tag == std::string_view("\0\1\0\0", 4) || tag == "OTTO" || tag == "ttcf" || tag == "true" || tag == "typ1";
}

}  // namespace

bool VectorPainter::register_font_face(std::string_view family, int weight, bool italic, std::string_view data) {
  if (family.empty() || data.empty()) return false;
  // `bytes` may view this buffer, so it has to live until the store has taken the data, not just
  // inside the branch that fills it.
  std::vector<uint8_t> unpacked;
  std::span<uint8_t const> bytes;
  if (plain_sfnt(data)) {
    bytes = {reinterpret_cast<uint8_t const*>(data.data()), data.size()};
  } else if (data.size() >= 44 && data.substr(0, 4) == "wOFF" && woff_to_sfnt(data, unpacked)) {
    bytes = unpacked;
  } else {
    return false;  // WOFF2, corrupt WOFF and unknown formats
  }
  // Clamping comes before the key is built, so weights 1000 and 1200 name the same face and the
  // scores in find_registered stay within their range.
  weight = std::clamp(weight, 1, 1000);
  std::string key = font_face_key(family, weight, italic);
  // The first registration of a family, weight and style stays: a repeat reports success and its
  // data is dropped. Data of an unreadable format has already returned false by this point, repeat
  // or not.
  if (face_ids_.count(key)) return true;
  // The store copies the bytes and refuses data that fails its structural checks.
  int const id = fonts_.add_font_memory("__qvx_css_font_" + key, bytes);
  // Nothing has been recorded yet, so after a refusal the same key can be registered again with
  // other data.
  if (id < 0) return false;
  face_ids_.emplace(std::move(key), id);
  faces_.push_back(FontFaceRecord{std::string(family), weight, italic, id});
  // Faces loaded earlier were attached only to the fonts that existed then, so a new font must be
  // given them here. Without this, its missing glyphs would have no fallback.
  if (cjk_loaded) attach_fallbacks(id, weight > 599, cjk_regular_fonts, cjk_bold_fonts);
  if (system_fallbacks_loaded) attach_fallbacks(id, weight > 599, system_regular_fonts, system_bold_fonts);
  return true;
}

// ---- 5. Fallback faces: CJK and system --------------------------------------------------------

namespace {

bool is_cjk(uint32_t cp) {
  return (cp >= 0x1100 && cp <= 0x11FF) || (cp >= 0x2E80 && cp <= 0x9FFF) || (cp >= 0xAC00 && cp <= 0xD7FF) ||
         (cp >= 0xF900 && cp <= 0xFAFF) || (cp >= 0xFF00 && cp <= 0xFFEF) || (cp >= 0x20000 && cp <= 0x3FFFF);
}

bool needs_cjk(std::string_view text) {
  auto const* s = reinterpret_cast<uint8_t const*>(text.data());
  size_t const n = text.size();
  for (size_t i = 0; i < n; ++i) {
    // `cp` stays 0 for ASCII, two-byte leads, continuation bytes and sequences cut off by the end
    // of the text. Two-byte characters end at U+07FF, below the first CJK range, so skipping them
    // loses nothing. For E4 B8 AD the parts are 0x4000, 0xE00 and 0x2D, giving 0x4E2D, which is
    // CJK.
    uint32_t cp = 0;
    if (s[i] >= 0xE0 && s[i] <= 0xEF && i + 2 < n)
      cp = uint32_t(s[i] & 0x0F) << 12 | uint32_t(s[i + 1] & 0x3F) << 6 | (s[i + 2] & 0x3F);
    else if (s[i] >= 0xF0 && s[i] <= 0xF7 && i + 3 < n)
      cp = uint32_t(s[i] & 0x07) << 18 | uint32_t(s[i + 1] & 0x3F) << 12 | uint32_t(s[i + 2] & 0x3F) << 6 |
           (s[i + 3] & 0x3F);
    if (cp && is_cjk(cp)) return true;
  }
  return false;
}

}  // namespace

int cjk_face_index() {
  char const* all = std::getenv("LC_ALL");
  char const* lang = std::getenv("LANG");
  // A non-empty LC_ALL overrides LANG. The result selects the face within each .ttc collection:
  // "ja_JP.UTF-8" gives 0, while "zh_CN.UTF-8", "C" or no locale at all gives 2.
  std::string_view locale = (all && *all) ? all : (lang ? lang : "");
  if (locale.starts_with("ja")) return 0;
  if (locale.starts_with("ko")) return 1;
  if (locale.starts_with("zh_TW") || locale.starts_with("zh_HK")) return 3;
  return 2;
}

void VectorPainter::attach_fallbacks(int font, bool bold, std::vector<int> const& regular,
                                     std::vector<int> const& bold_faces) {
  // The regular faces below are added for bold fonts too, after the bold ones, so a glyph that
  // only a regular face has can still be drawn.
  if (bold)
    for (int id : bold_faces) fonts_.add_fallback(font, id);
  for (int id : regular) fonts_.add_fallback(font, id);
}

// Every font below `existing` gets the faces as fallbacks, the bold ones first for a bold font
// (a default face registered under a bold name, or a CSS face of weight 600 or more); later fonts
// get them when they are registered.
void VectorPainter::attach_to_existing(int existing, std::vector<int> const& regular,
                                       std::vector<int> const& bold_faces) {
  for (int f = 0; f < existing; ++f) {
    std::string_view const name = fonts_.font_name(f);
    bool bold =
        f == sans_bold_font || f == sans_bold_italic_font || name.ends_with("-bold") || name.ends_with("-bold-italic");
    // A CSS face is stored under a name ending in "|n" or "|i", so the suffix test above cannot
    // see its weight; its record supplies it.
    for (FontFaceRecord const& rec : faces_)
      if (rec.font == f) {
        bold = bold || rec.weight > 599;
        break;
      }
    attach_fallbacks(f, bold, regular, bold_faces);
  }
}

void VectorPainter::load_cjk_fallbacks(std::string_view text) {
  if (cjk_loaded || text.empty() || !needs_cjk(text)) return;
  // Set before any file is opened, so a system without these files makes one attempt rather than
  // one for each CJK text.
  cjk_loaded = true;
  int const face = cjk_face_index();
  struct File {
    char const* path;
    bool bold;
  } const files[4] = {{"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", false},
                      {"/usr/share/fonts/noto-cjk/NotoSansCJK-Regular.ttc", false},
                      {"/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc", true},
                      {"/usr/share/fonts/noto-cjk/NotoSansCJK-Bold.ttc", true}};
  // Counted before the loop adds anything, so the faces loaded below are not themselves given
  // fallbacks.
  int const existing = fonts_.font_count();
  for (int i = 0; i < 4; ++i) {
    char name[32];
    std::snprintf(name, sizeof(name), "__qvx_cjk_%d", i);
    int const id = fonts_.add_font_file(name, files[i].path, face);
    // Every path that loads is kept, and the flag sorts it into the bold or the regular list.
    if (id >= 0) (files[i].bold ? cjk_bold_fonts : cjk_regular_fonts).push_back(id);
  }
  attach_to_existing(existing, cjk_regular_fonts, cjk_bold_fonts);
}

namespace {

// The system faces that draw what the UI and CSS faces lack (symbols, arrows, check marks, other
// scripts), tried in this order: the first path of an entry that loads is used. DejaVu Sans,
// which the generic families have registered already, is shared rather than read again.
struct SystemFallback {
  char const* registered;  // a default-face name whose font is this face, or null
  char const* paths[2];
  bool bold;
};

// Order matters within the bold entries and within the regular ones, because loading splits the
// table into those two lists.
constexpr SystemFallback kSystemFallbacks[] = {
    {"system-ui", {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "/usr/share/fonts/TTF/DejaVuSans.ttf"}, false},
    {"system-ui-bold",
     {"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", "/usr/share/fonts/TTF/DejaVuSans-Bold.ttf"},
     true},
    {nullptr,
     {"/usr/share/fonts/truetype/noto/NotoSansSymbols2-Regular.ttf",
      "/usr/share/fonts/noto/NotoSansSymbols2-Regular.ttf"},
     false},
    {nullptr,
     {"/usr/share/fonts/truetype/noto/NotoSansSymbols-Regular.ttf",
      "/usr/share/fonts/noto/NotoSansSymbols-Regular.ttf"},
     false},
    {nullptr,
     {"/usr/share/fonts/truetype/noto/NotoSansSymbols-Bold.ttf", "/usr/share/fonts/noto/NotoSansSymbols-Bold.ttf"},
     true},
    {nullptr,
     {"/usr/share/fonts/truetype/noto/NotoSansMath-Regular.ttf", "/usr/share/fonts/noto/NotoSansMath-Regular.ttf"},
     false},
    {nullptr,
     {"/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf", "/usr/share/fonts/noto/NotoSansArabic-Regular.ttf"},
     false},
    {nullptr,
     {"/usr/share/fonts/truetype/noto/NotoSansArabic-Bold.ttf", "/usr/share/fonts/noto/NotoSansArabic-Bold.ttf"},
     true},
    {nullptr,
     {"/usr/share/fonts/truetype/noto/NotoSansHebrew-Regular.ttf", "/usr/share/fonts/noto/NotoSansHebrew-Regular.ttf"},
     false},
    {nullptr,
     {"/usr/share/fonts/truetype/noto/NotoSansHebrew-Bold.ttf", "/usr/share/fonts/noto/NotoSansHebrew-Bold.ttf"},
     true},
};

}  // namespace

void VectorPainter::load_system_fallbacks(uint32_t font, std::string_view text) {
  if (system_fallbacks_loaded || text.empty()) return;
  // Only a text with a glyph its font cannot draw loads them, so no text measured before the
  // load measures differently after it.
  if (fonts_.covers(vgconv::core_font(font), text)) return;
  system_fallbacks_loaded = true;
  int const existing = fonts_.font_count();
  for (size_t i = 0; i < std::size(kSystemFallbacks); ++i) {
    SystemFallback const& entry = kSystemFallbacks[i];
    // A shared face keeps the id it already has; if its name was not registered, the entry's own
    // paths are tried like those of the others.
    int id = entry.registered ? fonts_.find_font(entry.registered) : -1;
    char name[32];
    std::snprintf(name, sizeof(name), "__qvx_system_%zu", i);
    // The loop does not stop early, but once an id is found the check keeps later paths from being
    // read.
    for (char const* path : entry.paths)
      if (id < 0) id = fonts_.add_font_file(name, path);
    if (id >= 0) (entry.bold ? system_bold_fonts : system_regular_fonts).push_back(id);
  }
  attach_to_existing(existing, system_regular_fonts, system_bold_fonts);
}

void VectorPainter::load_fallbacks(uint32_t font, std::string_view text) {
  load_cjk_fallbacks(text);  // first: CJK text takes the CJK faces, not a system face's few ideographs
  load_system_fallbacks(font, text);
}

}  // namespace quorvex::detail

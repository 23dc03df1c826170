// Sections: 1 reading a rule, 2 candidates. Registration: font_registration.cpp.
#include "framework/style/font_faces.hpp"

#include "css/css.hpp"
#include "framework/style/css_chars.hpp"
#include "framework/style/css_readers.hpp"
#include "framework/style/custom_properties.hpp"

namespace quorvex::detail {
namespace {

// Turns the @font-face blocks of a sheet into FontFaceRule records and works out which sources are
// worth trying for each. A scan hands each closed block to read_rule, which looks up the
// descriptors as views and passes each to its own reader; what a record keeps is copied into its
// own strings, so it outlives the sheet. font_face_candidates is a separate later step that needs
// a finished record and no sheet. Nothing here fetches a resource or keeps state between calls.
constexpr size_t npos = std::string_view::npos;

// ---------------------------------------------------------------------------------------------
// 1. Reading a rule.

size_t ifind(std::string_view text, std::string_view needle, size_t from = 0) {
  // Adding to `i` rather than subtracting the needle's size keeps the unsigned bound from wrapping
  // when the text is shorter than the needle; such a text, or a start past the end, finds nothing.
  for (size_t i = from; i + needle.size() <= text.size(); ++i)
    if (iequals_ascii(text.substr(i, needle.size()), needle)) return i;
  return npos;
}

// Only the first name of a family list is kept, and a comma inside quotes does not end it: "Open,
// Sans", serif gives Open, Sans.
std::string read_family(std::string_view value) {
  std::string_view v = trim_css_ws(value);
  int64_t comma = find_top_level_comma(v);
  if (comma >= 0) v = v.substr(0, size_t(comma));
  // Without a '!' find returns npos and substr keeps the whole value; with one, a trailing
  // !important goes before the quotes are removed.
  v = trim_css_ws(v.substr(0, v.find('!')));
  return std::string(unquote_css_string(v));
}

// Reads leading digits only, so a range such as 100 900 gives 100, and text that starts with no
// digit, such as bolder, gives 400.
int32_t read_weight(std::string_view value) {
  std::string_view v = trim_css_ws(value);
  if (v.empty() || v == "normal") return 400;
  if (v == "bold") return 700;
  int64_t n = 0;
  // Stopping once n passes 1000 keeps a long run of digits from overflowing: 99999 stops at 9999
  // and is returned as 1000.
  for (size_t i = 0; i < v.size() && is_ascii_digit(v[i]) && n <= 1000; ++i) n = n * 10 + (v[i] - '0');
  if (n < 1) return 400;
  return n > 1000 ? 1000 : int32_t(n);
}

// The text inside the parentheses that follow `keyword` at `at` (white space allowed before
// "("), trimmed and unquoted; false when no closed parenthesis follows. `end` is set past ")".
bool read_call_argument(std::string_view entry, size_t at, size_t keyword_size, std::string& out, size_t& end) {
  size_t open = at + keyword_size;
  while (open < entry.size() && is_css_ws(entry[open])) ++open;
  if (open >= entry.size() || entry[open] != '(') return false;
  int64_t close = find_matching_paren(entry, open);
  if (close < 0) return false;
  std::string_view inside = trim_css_ws(entry.substr(open + 1, size_t(close) - open - 1));
  // The second trim removes white space that stood inside the quotes, which the first could not
  // reach.
  out = std::string(trim_css_ws(unquote_css_string(inside)));
  end = size_t(close) + 1;
  return true;
}

bool is_absolute_url(std::string_view url) {
  if (url.find("://") != npos) return true;
  if (url.size() >= 5 && (istarts_with_ascii(url, "data:") || istarts_with_ascii(url, "file:"))) return true;
  // A path from a root is left as written, not joined to the base.
  if (url.starts_with('/') || url.starts_with('\\')) return true;
  return url.size() >= 2 && is_ascii_alpha(url[0]) && url[1] == ':';  // a drive letter
}

// The join is plain concatenation: the base must already end in its separator, as fonts/ and
// a.woff2 give fonts/a.woff2, and ../ segments stay in the result.
std::string resolve_url(std::string_view url, std::string_view base_url) {
  if (base_url.empty() || is_absolute_url(url)) return std::string(url);
  std::string joined(base_url);
  joined += url;
  return joined;
}

// One entry of a src list: url(...) and an optional format(...) after it.
bool read_source(std::string_view entry, std::string_view base_url, FontFaceSource& out) {
  size_t at = ifind(entry, "url");
  std::string url;
  size_t after_url = 0;
  // The entry is refused before `out` is touched when it has no url(), as with local(), or an
  // empty one. The 3 is the length of the keyword.
  if (at == npos || !read_call_argument(entry, at, 3, url, after_url) || url.empty()) return false;
  out.url = resolve_url(url, base_url);
  // An empty format is a valid result: readable_unchanged then judges the source by its extension
  // alone.
  out.format.clear();
  // The first "format" after the url() decides, so a path holding the word is not misread.
  size_t fmt = ifind(entry, "format", after_url);
  size_t ignored = 0;
  if (fmt != npos && !read_call_argument(entry, fmt, 6, out.format, ignored)) out.format.clear();
  return true;
}

// The entries of a src list: split at every comma outside quotes and parentheses.
std::vector<FontFaceSource> read_sources(std::string_view value, std::string_view base_url) {
  std::vector<FontFaceSource> sources;
  for (;;) {
    int64_t comma = find_top_level_comma(value);
    std::string_view entry = trim_css_ws(comma < 0 ? value : value.substr(0, size_t(comma)));
    FontFaceSource source;
    // An entry that cannot be read is skipped and the rest of the list still counts. The comma
    // inside url(data:font/woff;base64,...) lies within parentheses, so it does not split the
    // entry.
    if (entry.size() > 2 && read_source(entry, base_url, source)) sources.push_back(std::move(source));
    if (comma < 0) break;
    value.remove_prefix(size_t(comma) + 1);
  }
  return sources;
}

// The value of the block's first declaration of `name`; empty when it has none.
std::string_view first_value(css::Declarations const& declarations, std::string_view name) {
  for (css::Declaration const& d : declarations)
    if (d.name == name) return d.raw;
  return {};
}

// A missing descriptor arrives as an empty view and falls to its default: weight 400, upright, and
// an empty family or source list, for which the scan drops the rule.
FontFaceRule read_rule(css::Declarations const& block, std::string_view base_url) {
  FontFaceRule rule;
  rule.family = read_family(first_value(block, "font-family"));
  rule.weight = read_weight(first_value(block, "font-weight"));
  std::string_view style = first_value(block, "font-style");
  // A substring search, so oblique 10deg counts too; both slanted styles end up as the one italic
  // flag.
  rule.italic = ifind(style, "italic") != npos || ifind(style, "oblique") != npos;
  rule.sources = read_sources(first_value(block, "src"), base_url);
  return rule;
}

// ---------------------------------------------------------------------------------------------
// 2. Candidates.

std::string_view without_query(std::string_view url) { return url.substr(0, url.find_first_of("?#")); }

// A bare suffix test: the caller must cut the query first, or a.ttf?v=2 would not count as .ttf.
bool has_extension(std::string_view path, std::initializer_list<std::string_view> extensions) {
  for (std::string_view e : extensions)
    if (iends_with_ascii(path, e)) return true;
  return false;
}

// Either the format or the extension is enough. Both are compared to their end, so woff2 does not
// pass as woff.
bool readable_unchanged(FontFaceSource const& s) {
  for (std::string_view f : {"truetype", "opentype", "ttf", "otf", "collection", "woff"})
    if (iequals_ascii(s.format, f)) return true;
  return has_extension(without_query(s.url), {".ttf", ".otf", ".ttc", ".woff"});
}

// The same path ending in ".ttf", query and fragment kept; false when there is none to make.
bool truetype_variant(FontFaceSource const& s, FontFaceSource& out) {
  if (s.url.empty() || istarts_with_ascii(s.url, "data:")) return false;
  std::string_view path = without_query(s.url);
  std::string_view rest = std::string_view(s.url).substr(path.size());
  size_t dot = path.rfind('.');
  // A separator after the last dot means the dot belongs to a directory, as in v1.2/font, and
  // there is no extension to replace.
  if (dot == npos || path.find_first_of("/\\", dot) != npos) return false;
  if (has_extension(path.substr(dot), {".ttf", ".otf", ".ttc"})) return false;
  // For example fonts/a.woff2?v=3 becomes fonts/a.ttf?v=3.
  out.url = std::string(path.substr(0, dot)) + ".ttf" + std::string(rest);
  out.format = "truetype";
  return true;
}

}  // namespace

void scan_font_face_rules(css::Stylesheet const& sheet, std::string_view base_url, std::vector<FontFaceRule>& out) {
  for (css::Rule const& r : sheet.rules) {
    css::AtRule const& at = r.at;
    // Only the sheet's top-level rules are walked; at-rule names compare without regard to case.
    if (r.kind != css::Rule::Kind::At || !at.block_closed || !iequals_ascii(at.name, "font-face")) continue;
    FontFaceRule rule = read_rule(at.declarations, base_url);
    if (!rule.family.empty() && !rule.sources.empty()) out.push_back(std::move(rule));
  }
}

// Text that yields no sheet appends nothing. The parsed sheet may die with the call because the
// records own their strings.
void scan_font_face_rules(std::string_view css, std::string_view base_url, std::vector<FontFaceRule>& out) {
  if (auto sheet = css::Stylesheet::parse(css)) scan_font_face_rules(*sheet, base_url, out);
}

// Two passes, so that no variant is tried before a source that is readable as written. Without
// format hints, a.woff2 and a.woff give a.woff, a.ttf, a.ttf: duplicates are not removed.
std::vector<FontFaceSource> font_face_candidates(FontFaceRule const& rule) {
  std::vector<FontFaceSource> candidates;
  for (FontFaceSource const& s : rule.sources)
    if (readable_unchanged(s)) candidates.push_back(s);
  for (FontFaceSource const& s : rule.sources) {
    FontFaceSource variant;
    if (truetype_variant(s, variant)) candidates.push_back(std::move(variant));
  }
  return candidates;
}

}  // namespace quorvex::detail

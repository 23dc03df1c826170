// Sections: 1 reading a rule, 2 candidates. Registration: font_registration.cpp.
#include "framework/style/font_faces.hpp"

#include "framework/style/css_chars.hpp"
#include "framework/style/css_readers.hpp"
#include "framework/style/css_scan.hpp"
#include "framework/style/custom_properties.hpp"

namespace quorvex::detail {
namespace {

constexpr size_t npos = std::string_view::npos;

// ---------------------------------------------------------------------------------------------
// 1. Reading a rule.

size_t ifind(std::string_view text, std::string_view needle, size_t from = 0) {
  for (size_t i = from; i + needle.size() <= text.size(); ++i)
    if (iequals_ascii(text.substr(i, needle.size()), needle)) return i;
  return npos;
}

std::string read_family(std::string_view value) {
  std::string_view v = trim_css_ws(value);
  int64_t comma = find_top_level_comma(v);
  if (comma >= 0) v = v.substr(0, size_t(comma));
  v = trim_css_ws(v.substr(0, v.find('!')));
  return std::string(unquote_css_string(v));
}

int32_t read_weight(std::string_view value) {
  std::string_view v = trim_css_ws(value);
  if (v.empty() || v == "normal") return 400;
  if (v == "bold") return 700;
  int64_t n = 0;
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
  out = std::string(trim_css_ws(unquote_css_string(inside)));
  end = size_t(close) + 1;
  return true;
}

bool is_absolute_url(std::string_view url) {
  if (url.find("://") != npos) return true;
  if (url.size() >= 5 && (istarts_with_ascii(url, "data:") || istarts_with_ascii(url, "file:"))) return true;
  if (url.starts_with('/') || url.starts_with('\\')) return true;
  return url.size() >= 2 && is_ascii_alpha(url[0]) && url[1] == ':';  // a drive letter
}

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
  if (at == npos || !read_call_argument(entry, at, 3, url, after_url) || url.empty()) return false;
  out.url = resolve_url(url, base_url);
  out.format.clear();
  // The first "format" after the url() decides, so a path holding the word is not misread.
  size_t fmt = ifind(entry, "format", after_url);
  size_t ignored = 0;
  if (fmt != npos && !read_call_argument(entry, fmt, 6, out.format, ignored)) out.format.clear();
  return true;
}

std::vector<FontFaceSource> read_sources(std::string_view value, std::string_view base_url) {
  std::vector<FontFaceSource> sources;
  for (std::string_view entry : split_css_top_level(value, ',')) {
    FontFaceSource source;
    if (entry.size() > 2 && read_source(entry, base_url, source)) sources.push_back(std::move(source));
  }
  return sources;
}

FontFaceRule read_rule(std::string_view body, std::string_view base_url) {
  FontFaceRule rule;
  rule.family = read_family(find_decl_value(body, "font-family"));
  rule.weight = read_weight(find_decl_value(body, "font-weight"));
  std::string style = find_decl_value(body, "font-style");
  rule.italic = ifind(style, "italic") != npos || ifind(style, "oblique") != npos;
  rule.sources = read_sources(find_decl_value(body, "src"), base_url);
  return rule;
}

// ---------------------------------------------------------------------------------------------
// 2. Candidates.

std::string_view without_query(std::string_view url) { return url.substr(0, url.find_first_of("?#")); }

bool has_extension(std::string_view path, std::initializer_list<std::string_view> extensions) {
  for (std::string_view e : extensions)
    if (iends_with_ascii(path, e)) return true;
  return false;
}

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
  if (dot == npos || path.find_first_of("/\\", dot) != npos) return false;
  if (has_extension(path.substr(dot), {".ttf", ".otf", ".ttc"})) return false;
  out.url = std::string(path.substr(0, dot)) + ".ttf" + std::string(rest);
  out.format = "truetype";
  return true;
}

}  // namespace

void scan_font_face_rules(std::string_view css, std::string_view base_url, std::vector<FontFaceRule>& out) {
  for (CssAtRuleText const& at : split_css_at_rules(css)) {
    if (!at.has_block || !iequals_ascii(at.name, "font-face")) continue;
    FontFaceRule rule = read_rule(strip_css_comments(at.block), base_url);
    if (!rule.family.empty() && !rule.sources.empty()) out.push_back(std::move(rule));
  }
}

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

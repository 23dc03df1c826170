/*
 * Merges inline styles and normalizes selector names. A merge feeds the earlier and then the later
 * style through one list of property and declaration pairs, so the order of the two calls decides
 * which value wins. The list holds views into both inputs, which must outlive it; the joined
 * result is a string of its own.
 */
#include "framework/app/view/text_rules.hpp"

#include <utility>
#include <vector>

#include "framework/core/ascii.hpp"

namespace quorvex::detail {

namespace {

std::string_view trim_spaces_and_tabs(std::string_view s) {
  return trim_ascii(s, [](char c) { return c == ' ' || c == '\t'; });
}

// The property a declaration sets: up to the first ':', trailing spaces (not tabs) removed.
std::string_view property_key(std::string_view declaration) {
  std::string_view key = declaration.substr(0, declaration.find(':'));
  while (!key.empty() && key.back() == ' ') key.remove_suffix(1);
  return key;
}

void add_declarations(std::vector<std::pair<std::string_view, std::string_view>>& list, std::string_view style) {
  size_t start = 0;
  while (start <= style.size()) {
    // Without a further semicolon the piece runs to the end of the text, and start then passes the
    // size, which ends the loop.
    size_t const semicolon = std::min(style.find(';', start), style.size());
    std::string_view const piece = trim_spaces_and_tabs(style.substr(start, semicolon - start));
    start = semicolon + 1;
    if (piece.empty()) continue;
    std::string_view const key = property_key(piece);
    bool replaced = false;
    for (auto& entry : list) {
      if (entry.first == key) {
        // The entry keeps its place in the list: merging "color:red;top:0" with
        // "color:blue;left:0" gives "color:blue;top:0;left:0". A property repeated within one
        // style is replaced the same way.
        entry.second = piece;
        replaced = true;
        break;
      }
    }
    if (!replaced) list.emplace_back(key, piece);
  }
}

bool starts_with_prefix(std::string_view name, std::string_view prefix, size_t min_length) {
  return name.size() >= min_length && name.starts_with(prefix);
}

}  // namespace

std::string merge_style(std::string_view earlier, std::string_view later) {
  std::vector<std::pair<std::string_view, std::string_view>> list;
  add_declarations(list, earlier);
  add_declarations(list, later);
  std::string out;
  for (auto const& [key, declaration] : list) {
    if (!out.empty()) out += ';';
    out += declaration;
  }
  return out;
}

// The prefix is matched before lower-casing, so "Data-bs-x" keeps it and gives "data-bs-x". For
// "data-bs-Save__Now-" the prefix goes, the two underscores become one '-', and the trailing one
// is removed, leaving "save-now".
std::string selector_normal_form(std::string_view name) {
  if (starts_with_prefix(name, "data-qvx-", 9) || starts_with_prefix(name, "data-plx-", 9)) {
    name.remove_prefix(9);
  } else if (starts_with_prefix(name, "data-bs-", 8)) {
    name.remove_prefix(8);
  }
  std::string out;
  bool last_was_separator = false;
  for (char const c : name) {
    if (is_ascii_alpha(c) || is_ascii_digit(c)) {
      out += ascii_lower(c);
      last_was_separator = false;
    } else if (c == ' ' || c == '-' || c == '_') {
      if (!out.empty() && !last_was_separator) out += '-';
      last_was_separator = true;
    } else {
      return {};
    }
  }
  while (!out.empty() && out.back() == '-') out.pop_back();
  return out;
}

bool selector_name_valid(std::string_view name) {
  std::string const normal = selector_normal_form(name);
  return !normal.empty() && !selector_normal_form(normal).empty();
}

}  // namespace quorvex::detail

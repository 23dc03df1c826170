// Names the HTML export writes as they are.
#pragma once

#include <string_view>

namespace quorvex::detail {

// A name the HTML tokenizer reads back as the same single name: not empty, no white space or
// control characters, none of the characters that end or delimit names and values. A tag also
// begins with an ASCII letter.
inline bool valid_html_name(std::string_view name, bool tag) {
  if (name.empty()) return false;
  if (tag && !((name[0] >= 'a' && name[0] <= 'z') || (name[0] >= 'A' && name[0] <= 'Z'))) return false;
  for (char const c : name) {
    auto const b = static_cast<unsigned char>(c);
    if (b <= 0x20 || b == 0x7f) return false;
    switch (c) {
      case '"': case '\'': case '<': case '>': case '/': case '=': case '`': return false;
      default: break;
    }
  }
  return true;
}

}  // namespace quorvex::detail

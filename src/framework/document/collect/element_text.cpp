// The text of DOM subtrees as blocks show it.
#include "framework/document/collect/element_text.hpp"

#include "framework/document/model/dom_access.hpp"

namespace quorvex::detail {

namespace {

using WS = ComputedStyle::WhiteSpace;

bool preserves_white_space(WS ws) { return ws == WS::Pre || ws == WS::PreWrap || ws == WS::PreLine; }

std::string normalize_line_breaks(std::string const& raw) {
  std::string out;
  out.reserve(raw.size());
  for (size_t i = 0; i < raw.size(); ++i) {
    char c = raw[i];
    if (c == '\r') {
      if (i + 1 < raw.size() && raw[i + 1] == '\n') ++i;
      out += '\n';
    } else {
      out += c == '\t' ? ' ' : c;
    }
  }
  return out;
}

std::string collapse_white_space(std::string const& raw) {
  std::string out;
  out.reserve(raw.size());
  bool owed = false;
  for (char c : raw) {
    if (is_c_space(c)) {
      owed = !out.empty();
      continue;
    }
    if (owed) out += ' ';
    owed = false;
    out += c;
  }
  return out;
}

}  // namespace

std::string node_text(dom::Node const* node, ComputedStyle::WhiteSpace ws) {
  if (!node) return {};
  std::string raw = node->text_content();
  return preserves_white_space(ws) ? normalize_line_breaks(raw) : collapse_white_space(raw);
}

std::string select_display_text(dom::Element const* select) {
  if (!select) return {};
  dom::Element const* first = nullptr;
  for (dom::Element const* e = select->first_element_child(); e; e = e->next_element_sibling()) {
    if (tag_view(e) != "option") continue;
    if (has_attr(e, "selected")) return node_text(e, WS::Normal);
    if (!first) first = e;
  }
  return first ? node_text(first, WS::Normal) : std::string{};
}

}  // namespace quorvex::detail

// The text of DOM subtrees as blocks show it.
#include "framework/document/collect/element_text.hpp"

#include "framework/document/model/dom_access.hpp"

namespace quorvex::detail {

namespace {

using WS = ComputedStyle::WhiteSpace;

bool preserves_white_space(WS ws) { return ws == WS::Pre || ws == WS::PreWrap || ws == WS::PreLine; }

// CR LF and lone CR become LF; tabs become spaces unless `keep_tabs`.
std::string normalize_line_breaks(std::string_view raw, bool keep_tabs) {
  std::string out;
  out.reserve(raw.size());
  for (size_t i = 0; i < raw.size(); ++i) {
    char c = raw[i];
    if (c == '\r') {
      if (i + 1 < raw.size() && raw[i + 1] == '\n') ++i;
      out += '\n';
    } else {
      out += c == '\t' && !keep_tabs ? ' ' : c;
    }
  }
  return out;
}

// Runs of white space become one space between words and none at the ends; words are copied
// whole.
std::string collapse_white_space(std::string_view raw) {
  std::string out;
  out.reserve(raw.size());
  bool owed = false;
  for (size_t i = 0; i < raw.size();) {
    if (is_c_space(raw[i])) {
      owed = !out.empty();
      ++i;
      continue;
    }
    size_t const start = i;
    while (i < raw.size() && !is_c_space(raw[i])) ++i;
    if (owed) out += ' ';
    owed = false;
    out.append(raw.substr(start, i - start));
  }
  return out;
}

}  // namespace

std::string node_text(dom::Node const* node, ComputedStyle::WhiteSpace ws) {
  if (!node) return {};
  // A text node's data is read in place; an element's text is gathered first.
  std::string gathered;
  std::string_view raw;
  if (dom::CharacterData const* data = node->as_character_data()) {
    raw = data->data();
  } else {
    gathered = node->text_content();
    raw = gathered;
  }
  return preserves_white_space(ws) ? normalize_line_breaks(raw, false) : collapse_white_space(raw);
}

std::string textarea_raw_value(dom::Element const* textarea) {
  return textarea ? normalize_line_breaks(textarea->text_content(), true) : std::string();
}

namespace {

// Every option of the select in tree order: those directly under it and those in its optgroups.
template <class Fn>
void for_each_option(dom::Element const* select, Fn&& fn) {
  for (dom::Element const* e = select->first_element_child(); e; e = e->next_element_sibling()) {
    if (tag_view(e) == "option") fn(e);
    if (tag_view(e) != "optgroup") continue;
    for (dom::Element const* o = e->first_element_child(); o; o = o->next_element_sibling())
      if (tag_view(o) == "option") fn(o);
  }
}

}  // namespace

std::string select_display_text(dom::Element const* select) {
  if (!select) return {};
  // The last marked option shows, as the HTML parser leaves a single select with one mark.
  dom::Element const* first = nullptr;
  dom::Element const* marked = nullptr;
  for_each_option(select, [&](dom::Element const* e) {
    if (!first) first = e;
    if (has_attr(e, "selected")) marked = e;
  });
  dom::Element const* const shown = marked ? marked : first;
  return shown ? node_text(shown, WS::Normal) : std::string{};
}

std::vector<std::string> select_option_texts(dom::Element const* select) {
  std::vector<std::string> texts;
  if (select) for_each_option(select, [&](dom::Element const* e) { texts.push_back(node_text(e, WS::Normal)); });
  return texts;
}

}  // namespace quorvex::detail

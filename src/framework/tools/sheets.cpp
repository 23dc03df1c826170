// The stylesheets a document uses, as the developer tools list them: linked sheets and style
// elements found in the DOM in document order, then the user stylesheet. The list is built afresh
// for every request and linked sheets are fetched only when their text is asked for.
#include "framework/document/collect/element_text.hpp"
#include "framework/document/styles/stylesheets.hpp"
#include "framework/tools/answers.hpp"

namespace quorvex::detail {

namespace {

// Exact matches only: a link the document attaches under another spelling of rel ("Stylesheet",
// "alternate stylesheet") is not listed.
bool is_stylesheet_link(dom::Element const& e) {
  return e.qualified_name() == "link" && e.get_attribute("rel") == "stylesheet";
}

ToolsStylesheet style_entry(dom::Element const& e, size_t number) {
  ToolsStylesheet s{"style", "<style> #", node_text(&e, ComputedStyle::WhiteSpace::Pre), true};
  tools_append_int(s.label, int64_t(number));
  return s;
}

// One entry of the list; false when its label was cut.
bool append_sheet_entry(std::string& out, ToolsStylesheet const& sheet, size_t index) {
  out += "{\"index\":";
  tools_append_int(out, int64_t(index));
  out += ",\"origin\":\"";
  out += sheet.origin;
  out += "\",\"label\":\"";
  bool const whole = tools_escape_within(out, sheet.label, kToolsMaxResult);
  out += "\",\"bytes\":";
  tools_append_int(out, sheet.has_text ? int64_t(sheet.text.size()) : -1);
  out += '}';
  return whole;
}

}  // namespace

std::vector<ToolsStylesheet> tools_collect_stylesheets(DocumentImpl const& doc) {
  std::vector<ToolsStylesheet> sheets;
  size_t styles = 0;
  for (dom::Node const* n = doc.model.dom; n; n = n->next_in_tree(doc.model.dom)) {
    dom::Element const* e = n->as_element();
    if (!e) continue;
    if (is_stylesheet_link(*e))
      sheets.push_back({"link", std::string(e->get_attribute("href")), {}, false});
    else if (e->qualified_name() == "style")
      sheets.push_back(style_entry(*e, ++styles));
  }
  if (!doc.model.user_css.empty())
    sheets.push_back({"user", doc.model.user_css_base.empty() ? "user stylesheet" : doc.model.user_css_base,
                      doc.model.user_css, true});
  return sheets;
}

std::string tools_stylesheets_result(DocumentImpl const& doc) {
  std::vector<ToolsStylesheet> const sheets = tools_collect_stylesheets(doc);
  std::string out = "{\"sheets\":[";
  bool truncated = false;
  for (size_t i = 0; i < sheets.size(); ++i) {
    if (!tools_append_list_entry(out, i, [&](std::string& o) { return append_sheet_entry(o, sheets[i], i); })) {
      truncated = true;
      break;
    }
  }
  out += truncated ? "],\"truncated\":true}" : "]}";
  return out;
}

std::string tools_stylesheet_text_reply(DocumentImpl const& doc, ToolsCommand const& command) {
  std::vector<ToolsStylesheet> sheets = tools_collect_stylesheets(doc);
  if (command.sheet_index < 0 || size_t(command.sheet_index) >= sheets.size())
    return tools_error_message(command.id, kToolsNoSuchStylesheet, "no such stylesheet");
  ToolsStylesheet& sheet = sheets[size_t(command.sheet_index)];
  // Linked sheets are fetched afresh by their unresolved href and not kept.
  if (!sheet.has_text && !sheet.label.empty()) fetch_resource(doc, sheet.label, sheet.text);
  std::string out = "{\"index\":";
  tools_append_int(out, command.sheet_index);
  out += ",\"text\":";
  tools_append_cut_text(out, sheet.text, kToolsMaxSheetText);
  return tools_result_message(command.id, out);
}

}  // namespace quorvex::detail

// The UI thread's half of the developer tools: every waiting request gets exactly one answer from
// the live document, tagged with its connection serial so that answers for a connection that has
// gone are dropped by the listener.
//
// Sections: the DOM methods; the box model; one command; the entry.
#include "framework/document/frame/geometry.hpp"
#include "framework/document/model/blocks.hpp"
#include "framework/layout/box_metrics.hpp"
#include "framework/tools/answers.hpp"
#include "quorvex/document.hpp"

namespace quorvex {
namespace detail {

namespace {

std::string stale_node(ToolsCommand const& c) { return tools_error_message(c.id, kToolsStaleNode, "stale node"); }
std::string no_document(ToolsCommand const& c) { return tools_error_message(c.id, kToolsNoDocument, "no document"); }

// ---- The DOM methods ------------------------------------------------------------------------------

// The document element, else the document node itself; null without a DOM.
dom::Node* root_node(DocumentImpl const& doc) {
  if (!doc.model.dom) return nullptr;
  if (dom::Element* html = doc.model.dom->document_element()) return html;
  return doc.model.dom;
}

std::string dom_document(DocumentImpl& doc, ToolsCommand const& c) {
  dom::Node* root = root_node(doc);
  if (!root) return no_document(c);
  std::string out = "{\"root\":";
  bool const whole = tools_node_json(out, doc, root, kToolsMaxResult);
  out += whole ? "}" : ",\"truncated\":true}";
  return tools_result_message(c.id, out);
}

std::string dom_children(DocumentImpl& doc, ToolsCommand const& c) {
  dom::Node* node = tools_resolve_node(doc, c.node);
  if (!node) return stale_node(c);
  std::string out = "{\"nodes\":[";
  size_t written = 0;
  bool truncated = false;
  for (dom::Node* child = node->first_child(); child; child = child->next_sibling()) {
    if (!tools_listed_child(child)) continue;
    if (written == kToolsMaxChildren) {
      truncated = true;
      break;
    }
    auto const node_json = [&](std::string& o) { return tools_node_json(o, doc, child, kToolsMaxResult); };
    if (!tools_append_list_entry(out, written, node_json)) {
      truncated = true;
      break;
    }
    ++written;
  }
  out += truncated ? "],\"truncated\":true}" : "]}";
  return tools_result_message(c.id, out);
}

// Without a document id or generation the request means the root.
std::string dom_html(DocumentImpl& doc, ToolsCommand const& c) {
  bool const root = c.node.document == 0 || c.node.generation == 0;
  dom::Node* node = root ? root_node(doc) : tools_resolve_node(doc, c.node);
  if (!node) return root ? no_document(c) : stale_node(c);
  std::string html;
  dom::append_outer_html(node, html, {kToolsMaxHtml, &tools_shown_attribute_value});
  std::string out = "{\"html\":";
  tools_append_cut_text(out, html, kToolsMaxHtml);
  return tools_result_message(c.id, out);
}

// ---- The box model --------------------------------------------------------------------------------

std::string box_model_result(DocumentImpl const& doc, int32_t index) {
  Block const& b = doc.model.blocks[size_t(index)];
  ComputedStyle const& s = doc.styles.style_store.computed(b.element);
  std::string out = "{\"laid_out\":true,\"rect\":";
  tools_ints_json(out, {b.rect.x, b.rect.y, b.rect.w, b.rect.h});
  Rect const visual = block_border_visual_rect(doc, index);
  out += ",\"visual\":";
  tools_ints_json(out, {visual.x, visual.y, visual.w, visual.h});
  out += ",\"margin\":";
  tools_ints_json(out, {s.margin_top, s.margin_right, s.margin_bottom, s.margin_left});
  out += ",\"border\":";
  // A side's border counts only where layout draws it.
  tools_ints_json(out, {border_width(s, kSideTop), border_width(s, kSideRight), border_width(s, kSideBottom),
                        border_width(s, kSideLeft)});
  out += ",\"padding\":";
  tools_ints_json(out, {s.padding_top, s.padding_right, s.padding_bottom, s.padding_left});
  out += ",\"scroll_y\":";
  tools_append_int(out, b.scroll_y);
  out += ",\"content_h\":";
  tools_append_int(out, b.content_h);
  out += '}';
  return out;
}

std::string css_box_model(DocumentImpl const& doc, ToolsCommand const& c) {
  dom::Node* node = tools_resolve_node(doc, c.node);
  dom::Element* element = node ? node->as_element() : nullptr;
  if (!element) return stale_node(c);
  int32_t const index = block_index_for_exact_element(doc, element);
  return tools_result_message(c.id, index < 0 ? "{\"laid_out\":false}" : box_model_result(doc, index));
}

// ---- One command ----------------------------------------------------------------------------------

std::string answer(DocumentImpl& doc, ToolsCommand const& c) {
  switch (c.kind) {
    case ToolsCommandKind::DomDocument: return dom_document(doc, c);
    case ToolsCommandKind::DomChildren: return dom_children(doc, c);
    case ToolsCommandKind::DomHtml: return dom_html(doc, c);
    case ToolsCommandKind::CssBoxModel: return css_box_model(doc, c);
    case ToolsCommandKind::Stylesheets: return tools_result_message(c.id, tools_stylesheets_result(doc));
    case ToolsCommandKind::StylesheetText: return tools_stylesheet_text_reply(doc, c);
  }
  return tools_error_message(c.id, kToolsUnknownMethod, "unknown method");
}

}  // namespace

std::string tools_answer(DocumentImpl& doc, ToolsCommand const& command) noexcept {
  // The viewer still hears about a request that could not be answered; the error message has
  // its own small buffer.
  try {
    return answer(doc, command);
  } catch (...) {}
  try {
    return tools_error_message(command.id, kToolsInternalError, "internal error");
  } catch (...) {
    return {};
  }
}

}  // namespace detail

void tools_pump(Document& document) {
  if (!detail::tools_has_pending_commands()) return;
  std::vector<detail::ToolsCommand> commands;
  if (!detail::tools_take_commands(commands)) return;
  for (detail::ToolsCommand const& command : commands)
    detail::tools_push_response(command.serial, detail::tools_answer(document.impl(), command));
}

}  // namespace quorvex

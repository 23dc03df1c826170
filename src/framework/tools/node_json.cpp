// Node objects of the developer-tools answers: node ids from the document's weak-slot table, the
// element and text forms, the children that count, and the masked password values.
//
// Sections: bounded strings; node ids; geometry; attribute values; node objects.
#include <algorithm>

#include "framework/core/ascii.hpp"
#include "framework/document/collect/element_text.hpp"
#include "framework/document/frame/geometry.hpp"
#include "framework/document/model/blocks.hpp"
#include "framework/document/model/dom_access.hpp"
#include "framework/document/model/weak_handles.hpp"
#include "framework/tools/answers.hpp"

namespace quorvex::detail {

// ---- Bounded strings ------------------------------------------------------------------------------

bool tools_escape_within(std::string& out, std::string_view text, size_t limit) {
  // The limit counts the whole of out, not only what this call adds. With 100 bytes in out and a
  // limit of 160, the escaped text gets 60 bytes. If out is already at or past the limit, the
  // budget is 0, since the unsigned subtraction would otherwise wrap to a huge one.
  return tools_json_escape_bounded(out, text, limit > out.size() ? limit - out.size() : 0);
}

// Also closes the object around the string, so the caller must have written its brace and key.
// Either cut, the raw one at max_raw or the escaped one at kToolsMaxResult, sets the truncated
// mark. The closing bytes, at most 19, come on top of kToolsMaxResult.
void tools_append_cut_text(std::string& out, std::string_view text, size_t max_raw) {
  out += '"';
  bool const whole = tools_escape_within(out, tools_utf8_prefix(text, max_raw), kToolsMaxResult);
  out += whole && text.size() <= max_raw ? "\"}" : "\",\"truncated\":true}";
}

// ---- Node ids -------------------------------------------------------------------------------------

void tools_ints_json(std::string& out, std::initializer_list<int64_t> values) {
  out += '[';
  for (int64_t const* v = values.begin(); v != values.end(); ++v) {
    if (v != values.begin()) out += ',';
    tools_append_int(out, *v);
  }
  out += ']';
}

void tools_node_id_json(std::string& out, DocumentImpl& doc, dom::Node* node) {
  // The order document, slot, generation is the wire form of a node id, and tools_resolve_node
  // needs the same three parts to find the node again.
  DomHandle const h = weak_handle_for_node(doc, node);
  tools_ints_json(out, {h.document_id, h.node_slot, h.generation});
}

dom::Node* tools_resolve_node(DocumentImpl const& doc, ToolsNodeId id) {
  return node_for_weak_handle(doc, {id.document, id.slot, id.generation});
}

// ---- Attribute values -----------------------------------------------------------------------------

std::string_view tools_shown_attribute_value(dom::Element const& element, dom::Attribute const& attribute) {
  std::string_view value = attribute.value();
  // An empty value stays empty even for a secret attribute, so the viewer can tell an unset
  // password from a masked one.
  if (!value.empty() && is_secret_attribute(element, attribute.name())) return kToolsRedacted;
  return value;
}

// ---- Node objects ---------------------------------------------------------------------------------

namespace {

// Room kept behind a string for the rest of its node object (the longest fixed tail is
// ","children":4294967295,"rect":[...],"attrs":[]}").
constexpr size_t kNodeTail = 128;

// The tag of an element, else the name of the node's kind.
std::string_view node_name(dom::Node const& node) {
  switch (node.kind()) {
    case dom::NodeKind::Element: return node.as_element()->qualified_name();
    case dom::NodeKind::Text: return "#text";
    case dom::NodeKind::Comment: return "#comment";
    case dom::NodeKind::Document: return "#document";
    case dom::NodeKind::Doctype: return "#doctype";
    case dom::NodeKind::Fragment: return "#document-fragment";
  }
  // Reached only by a kind without a case above. With no default label, the compiler can warn when
  // a new enumerator is left out.
  return {};
}

// Counts direct children only, by the test in tools_listed_child: one element, one comment and one
// text that is not collapsible give 2.
size_t listed_child_count(dom::Node const& node) {
  size_t n = 0;
  for (dom::Node const* c = node.first_child(); c; c = c->next_sibling()) n += tools_listed_child(c);
  return n;
}

// The attribute pairs, each name and value escaped within the limit; stops after the first cut.
bool append_attrs(std::string& out, dom::Element const& e, size_t limit) {
  out += "[";
  bool whole = true;
  bool first = true;
  for (dom::Attribute const& a : e.attributes()) {
    // Strings may fill out only up to limit - kNodeTail, which leaves room for the closing quotes
    // and brackets. With a limit of 1000 they stop at 872: no pair is opened past that length, and
    // one that is cut is still closed, so the JSON stays well formed.
    if (out.size() + kNodeTail > limit) {
      whole = false;
      break;
    }
    out += first ? "[\"" : ",[\"";
    first = false;
    whole = tools_escape_within(out, a.name(), limit - kNodeTail);
    out += "\",\"";
    if (whole) whole = tools_escape_within(out, tools_shown_attribute_value(e, a), limit - kNodeTail);
    out += "\"]";
    if (!whole) break;
  }
  out += ']';
  return whole;
}

bool append_text_node(std::string& out, dom::Node const& node, size_t limit) {
  // The text is read as under normal white-space handling, whatever the element's own style. The
  // result reports only a cut by limit; shortening to kToolsMaxNodeText still returns true.
  std::string text = node_text(&node, ComputedStyle::WhiteSpace::Normal);
  out += ",\"tag\":\"#text\",\"children\":0,\"text\":\"";
  bool whole = tools_escape_within(out, tools_utf8_prefix(text, kToolsMaxNodeText), limit);
  out += "\"}";
  return whole;
}

bool append_container_node(std::string& out, DocumentImpl const& doc, dom::Node const& node, size_t limit) {
  dom::Element const* e = node.as_element();
  out += ",\"tag\":\"";
  bool whole = tools_escape_within(out, node_name(node), limit - kNodeTail);
  out += "\",\"children\":";
  tools_append_int(out, int64_t(listed_child_count(node)));
  out += ",\"rect\":";
  // A node that is not an element gets a zero rect and empty attrs, so container objects all have
  // the same keys.
  Rect const r = e ? block_border_visual_rect(doc, block_index_for_exact_element(doc, e)) : Rect{};
  tools_ints_json(out, {r.x, r.y, r.w, r.h});
  out += ",\"attrs\":";
  // A cut tag already used up the room for strings, so the attributes are skipped and the false
  // result is kept.
  if (e && whole)
    whole = append_attrs(out, *e, limit);
  else
    out += "[]";
  out += '}';
  return whole;
}

}  // namespace

bool tools_listed_child(dom::Node const* node) {
  return node->is_element() || (node->is_text() && !node_is_collapsible_whitespace(node));
}

bool tools_node_json(std::string& out, DocumentImpl& doc, dom::Node* node, size_t limit) {
  // Raises a limit that is too small, so that limit - kNodeTail cannot wrap below zero later: a
  // limit of 0 with 500 bytes in out becomes 628. The object is closed even when false is
  // returned.
  limit = std::max(limit, out.size() + kNodeTail);
  out += "{\"nid\":";
  tools_node_id_json(out, doc, node);
  if (node->is_text()) return append_text_node(out, *node, limit);
  return append_container_node(out, doc, *node, limit);
}

}  // namespace quorvex::detail

// HTML export of a View: the widget tree as a fragment, and the pages an application loads (the
// whole page, or its shell with an empty main element into which the tree is replayed).
//
// The page links the personality's stylesheet and carries the resolved document attributes on
// its body. The View's own compiled-in stylesheets are not part of the program yet, so the page
// has no style element of its own.
#include <string>
#include <string_view>

#include "framework/app/view/framework.hpp"
#include "framework/app/view/tree_walk.hpp"
#include "framework/app/view/view_state.hpp"

namespace quorvex {

namespace {

// Node texts and attribute values; apostrophes pass unchanged (values are double-quoted).
void append_escaped(std::string& out, std::string_view text) {
  for (char const c : text) {
    switch (c) {
      case '"': out += "&quot;"; break;
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      default: out += c;
    }
  }
}

// An empty value is written as the bare attribute name.
void append_attributes(std::string& out, std::vector<WidgetAttribute> const& attrs) {
  for (WidgetAttribute const& a : attrs) {
    out += ' ';
    out += a.name;
    if (a.value.empty()) continue;
    out += "=\"";
    append_escaped(out, a.value);
    out += '"';
  }
}

bool is_void_tag(std::string_view tag) {
  return tag == "input" || tag == "img" || tag == "br" || tag == "hr" || tag == "meta" || tag == "link";
}

// Writes the start of a node; Descend when its children are to be written inside it.
detail::WalkStep append_node_start(std::string& out, WidgetNode const& node) {
  using detail::WalkStep;
  switch (node.kind) {
    case WidgetKind::Text: append_escaped(out, node.text); return WalkStep::Skip;
    case WidgetKind::RawHtml: out += node.text; return WalkStep::Skip;
    default: break;
  }
  out += '<';
  out += node.tag;
  append_attributes(out, node.attrs);
  out += '>';
  if (is_void_tag(node.tag)) return WalkStep::Skip;
  append_escaped(out, node.text);
  return WalkStep::Descend;
}

void append_node_end(std::string& out, WidgetNode const& node) {
  out += "</";
  out += node.tag;
  out += '>';
}

void append_fragment(std::string& out, WidgetNode const& root) {
  detail::walk_children(
      root, [&](WidgetNode const& node, WidgetNode const*, size_t) { return append_node_start(out, node); },
      [&](WidgetNode const& node) { append_node_end(out, node); });
}

// Everything up to the open main element's class value.
std::string page_start(View const& view, bool shell) {
  detail::ViewState const& s = detail::ViewAccess::state(view);
  std::string out = "<!doctype html><html><head><meta charset=\"utf-8\">";
  std::string const href = detail::framework_bundle_href(*s.framework, s.pinned_version);
  if (!href.empty()) out.append("<link rel=\"stylesheet\" href=\"").append(href).append("\">");
  out += "</head><body";
  append_attributes(out, view.resolved_document_attrs());
  out += "><main id=\"qvx-root\" class=\"qvx-root";
  if (shell) out += " qvx-root--shell";
  out += '"';
  return out;
}

}  // namespace

std::vector<WidgetAttribute> View::resolved_document_attrs() const {
  detail::ViewState const& s = *state_;
  std::vector<WidgetAttribute> attrs = s.document_attrs;
  s.framework->apply_document_defaults(attrs);
  if (s.framework->name().empty()) return attrs;
  detail::upsert_attr(attrs, "data-qvx-framework", s.framework->name());
  std::string_view const version = s.pinned_version.empty() ? s.framework->version() : s.pinned_version;
  if (!version.empty()) detail::upsert_attr(attrs, "data-qvx-framework-version", version);
  return attrs;
}

std::string View::to_html_fragment() const {
  std::string out;
  append_fragment(out, state_->root);
  return out;
}

std::string View::to_html_shell() const { return page_start(*this, state_->shell) + "></main></body></html>"; }

std::string View::to_html_document() const {
  std::string out = page_start(*this, state_->shell);
  out += '>';
  append_fragment(out, state_->root);
  out += "</main></body></html>";
  return out;
}

}  // namespace quorvex

// HTML export of a View: the widget tree as a fragment, and the pages an application loads (the
// whole page, or its shell with an empty main element into which the tree is replayed).
//
// A page links the personality's stylesheet, embeds the View's own sheets in one style element
// and carries the resolved document attributes on its body. Each page is appended into one
// string.
//
// What export refuses, so that the text it writes parses back into the tree it came from:
//  - a tag or attribute name that is not a plain name (see valid_html_name): the element with its
//    subtree, or the attribute, is left out;
//  - style and script text that would end the element early ("</style", "</script", and for
//    scripts "<!--"): the element is written empty. Their text is otherwise written as it is
//    (escaping would change what the sheet or script says).
// A password value is never written, whichever element carries it. Raw-HTML nodes are trusted
// markup: the application's own HTML, written as it is. One warning line per export reports what
// was left out.
#include <string>
#include <string_view>

#include "framework/app/view/framework.hpp"
#include "framework/app/view/html_names.hpp"
#include "framework/app/view/tree_walk.hpp"
#include "framework/app/view/view_sheets.hpp"
#include "framework/app/view/view_state.hpp"
#include "framework/core/secret_values.hpp"
#include "quorvex/log.hpp"

namespace quorvex {

namespace {

// Node texts and attribute values; apostrophes pass unchanged (values are double-quoted).
void append_escaped(std::string& out, std::string_view text) {
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    std::string_view entity;
    switch (text[i]) {
      case '"': entity = "&quot;"; break;
      case '&': entity = "&amp;"; break;
      case '<': entity = "&lt;"; break;
      case '>': entity = "&gt;"; break;
      default: continue;
    }
    out.append(text.data() + start, i - start);
    out += entity;
    start = i + 1;
  }
  out.append(text.data() + start, text.size() - start);
}

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
  }
  return true;
}

bool icontains(std::string_view text, std::string_view needle) {
  if (needle.size() > text.size()) return false;
  for (size_t i = 0; i + needle.size() <= text.size(); ++i) {
    if (iequals(text.substr(i, needle.size()), needle)) return true;
  }
  return false;
}

bool is_void_tag(std::string_view tag) {
  return tag == "input" || tag == "img" || tag == "br" || tag == "hr" || tag == "meta" || tag == "link";
}

bool drops_leading_line_feed(std::string_view tag) {
  return iequals(tag, "textarea") || iequals(tag, "pre") || iequals(tag, "listing");
}

class Writer {
 public:
  explicit Writer(std::string& out) : out_(out) {}

  // The attributes of `node` (of the body when null). An empty value is written as the bare
  // attribute name.
  void attributes(std::vector<WidgetAttribute> const& attrs, WidgetNode const* node) {
    for (WidgetAttribute const& a : attrs) {
      if (!detail::valid_html_name(a.name, false)) {
        ++refused_;
        continue;
      }
      if (node && detail::is_secret_attribute(*node, a.name)) continue;
      out_ += ' ';
      out_ += a.name;
      if (a.value.empty()) continue;
      out_ += "=\"";
      append_escaped(out_, a.value);
      out_ += '"';
    }
  }

  void fragment(WidgetNode const& root) {
    detail::walk_children(
        root, [&](WidgetNode const& node, WidgetNode const*, size_t) { return start(node); },
        [&](WidgetNode const& node) { end(node); });
  }

  // Logs one line when anything was left out.
  void report() const {
    if (refused_ == 0) return;
    log(LogLevel::Warn, "View export left out " + std::to_string(refused_) +
                            " element(s), attribute(s) or style/script text(s) that would not read back as written");
  }

 private:
  // Writes the start of a node; Descend when its children are to be written inside it.
  detail::WalkStep start(WidgetNode const& node) {
    using detail::WalkStep;
    switch (node.kind) {
      case WidgetKind::Text: append_escaped(out_, node.text); return WalkStep::Skip;
      case WidgetKind::RawHtml: out_ += node.text; return WalkStep::Skip;
      default: break;
    }
    if (!detail::valid_html_name(node.tag, true)) {
      ++refused_;
      return WalkStep::Skip;
    }
    out_ += '<';
    out_ += node.tag;
    attributes(node.attrs, &node);
    out_ += '>';
    if (is_void_tag(node.tag)) return WalkStep::Skip;
    bool const style = iequals(node.tag, "style");
    if (style || iequals(node.tag, "script")) {
      raw_text(node, style);
      end(node);
      return WalkStep::Skip;
    }
    // The parser drops one line feed right after these start tags: a text that begins with one
    // gets another, so that a text area's value reads back whole.
    if (node.text.starts_with('\n') && drops_leading_line_feed(node.tag)) out_ += '\n';
    append_escaped(out_, node.text);
    return WalkStep::Descend;
  }

  void end(WidgetNode const& node) {
    out_ += "</";
    out_ += node.tag;
    out_ += '>';
  }

  // The text of a style or script element: its own text and that of its text children, as it
  // is; elements inside it cannot exist in HTML and are left out.
  void raw_text(WidgetNode const& node, bool style) {
    std::string text = node.text;
    for (WidgetNode const& child : node.children) {
      if (child.kind == WidgetKind::Text || child.kind == WidgetKind::RawHtml) {
        text += child.text;
      } else {
        ++refused_;
      }
    }
    bool const closes = style ? icontains(text, "</style") : icontains(text, "</script") || text.find("<!--") != std::string::npos;
    if (closes) {
      ++refused_;
      return;
    }
    out_ += text;
  }

  std::string& out_;
  size_t refused_ = 0;
};

// Everything up to the open main element's class value.
void append_page_start(std::string& out, View const& view, bool shell) {
  detail::ViewState const& s = detail::ViewAccess::state(view);
  out += "<!doctype html><html><head><meta charset=\"utf-8\">";
  std::string const href = detail::framework_bundle_href(*s.framework, s.pinned_version);
  if (!href.empty()) {
    // A pinned version is the application's text: escaped, so that it cannot end the attribute.
    out += "<link rel=\"stylesheet\" href=\"";
    append_escaped(out, href);
    out += "\">";
  }
  out += "<style>";
  for (std::string_view sheet : detail::view_sheets()) out += sheet;
  out += "</style></head><body";
  Writer writer(out);
  writer.attributes(view.resolved_document_attrs(), nullptr);
  writer.report();
  out += "><main id=\"qvx-root\" class=\"qvx-root";
  if (shell) out += " qvx-root--shell";
  out += '"';
}

// Room for the page around the tree, so that a small page is built without regrowing.
size_t page_reserve() { return 1024 + detail::view_sheets_size(); }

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
  Writer writer(out);
  writer.fragment(state_->root);
  writer.report();
  return out;
}

std::string View::to_html_shell() const {
  std::string out;
  out.reserve(page_reserve());
  append_page_start(out, *this, state_->shell);
  out += "></main></body></html>";
  return out;
}

std::string View::to_html_document() const {
  std::string out;
  out.reserve(page_reserve());
  append_page_start(out, *this, state_->shell);
  out += '>';
  Writer writer(out);
  writer.fragment(state_->root);
  writer.report();
  out += "</main></body></html>";
  return out;
}

}  // namespace quorvex

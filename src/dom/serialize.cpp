// HTML serialisation by the HTML standard's fragment serialisation algorithm, iteratively.
//
// Text inside noscript is escaped: the parser here runs with scripting disabled and so parses
// noscript content as markup; escaping keeps serialise-then-parse faithful to that.
#include "dom/internal.hpp"

namespace quorvex::dom {

namespace {

bool in_list(std::string_view name, std::initializer_list<std::string_view> list) {
  for (auto n : list)
    if (n == name) return true;
  return false;
}

// Only HTML elements qualify: a foreign element that happens to be called link still gets its
// children and end tag written. open() and close() both ask here, so they must keep agreeing on
// the answer.
bool is_void_element(Element const* e) {
  return e->is_html() &&
         in_list(e->local_name(), {"area", "base", "basefont", "bgsound", "br", "col", "embed", "frame", "hr", "img",
                                   "input", "keygen", "link", "meta", "param", "source", "track", "wbr"});
}

// A null parent, as for a detached text node, answers false, so its text is escaped.
bool is_raw_text_parent(Node const* parent) {
  Element const* e = parent ? parent->as_element() : nullptr;
  return e && e->is_html() &&
         in_list(e->local_name(), {"style", "script", "xmp", "iframe", "noembed", "noframes", "plaintext"});
}

// Copies unchanged runs whole: `start` marks the first byte not yet written. For "a<b" as text, i
// = 1 flushes "a", appends "&lt;" and sets start to 2; the tail "b" goes out after the loop.
void escape(std::string_view s, bool attribute, std::string& out) {
  size_t start = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    char const* rep = nullptr;
    size_t len = 1;
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c == '&')
      rep = "&amp;";
    else if (c == 0xC2 && i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) == 0xA0)
      rep = "&nbsp;", len = 2;
    else if (attribute && c == '"')
      rep = "&quot;";
    else if (!attribute && c == '<')
      rep = "&lt;";
    else if (!attribute && c == '>')
      rep = "&gt;";
    if (!rep) continue;
    out.append(s.substr(start, i - start));
    out.append(rep);
    // A no-break space is two bytes, C2 A0; skipping the second keeps a stray A0 out of the
    // output.
    i += len - 1;
    start = i + 1;
  }
  out.append(s.substr(start));
}

// The caller escapes whatever comes back, so a callback supplies plain text, not markup. The view
// has to stay valid until that is done.
std::string_view attribute_value(Element const& e, Attribute const& a, SerializeOptions const& options) {
  return options.attribute_value ? options.attribute_value(e, a) : a.value();
}

// Writes the start of a node (a whole leaf); true when its children follow.
bool open(Node const* n, std::string& out, SerializeOptions const& options) {
  switch (n->kind()) {
    case NodeKind::Element: {
      auto const* e = static_cast<Element const*>(n);
      out.push_back('<');
      out.append(e->qualified_name());
      for (Attribute const& a : e->attributes()) {
        out.push_back(' ');
        out.append(a.name());
        out.append("=\"");
        escape(attribute_value(*e, a, options), true, out);
        out.push_back('"');
      }
      out.push_back('>');
      if (is_void_element(e)) return false;
      if (e->is_html() && in_list(e->local_name(), {"pre", "textarea", "listing"})) {
        // The HTML parser drops one newline right after these start tags. Text "\nx" in a pre is
        // therefore written with two newlines, so that one survives parsing again.
        Node const* first = e->first_child();
        if (first && first->is_text() && static_cast<Text const*>(first)->data().starts_with('\n')) out.push_back('\n');
      }
      // False for an empty element too; its end tag still comes from close(), which callers run
      // either way.
      return e->first_child() != nullptr;
    }
    case NodeKind::Text: {
      std::string_view data = static_cast<Text const*>(n)->data();
      if (is_raw_text_parent(n->parent()))
        out.append(data);
      else
        escape(data, false, out);
      return false;
    }
    case NodeKind::Comment:
      out.append("<!--");
      out.append(static_cast<Comment const*>(n)->data());
      out.append("-->");
      return false;
    case NodeKind::Doctype:
      out.append("<!DOCTYPE ");
      out.append(static_cast<Doctype const*>(n)->name());
      out.push_back('>');
      return false;
    case NodeKind::Document:
    case NodeKind::Fragment: return n->first_child() != nullptr;
  }
  return false;
}

void close(Node const* n, std::string& out) {
  auto const* e = n->as_element();
  if (!e || is_void_element(e)) return;
  out.append("</");
  out.append(e->qualified_name());
  out.push_back('>');
}

// Children of `root` in document order, each opened and closed; false when the output outgrew
// options.stop_after before a node.
bool serialize_children(Node const* root, std::string& out, SerializeOptions const& options) {
  Node const* n = root->first_child();
  while (n) {
    // Tested only between nodes, against the whole of `out`, including what it held before the
    // call. One long text can overshoot the limit, and end tags are never held back. On a stop,
    // the elements still open stay unclosed.
    if (out.size() > options.stop_after) return false;
    if (open(n, out, options) && n->first_child()) {
      n = n->first_child();
      continue;
    }
    // Reached by leaves and childless elements; for anything but a non-void element close() writes
    // nothing.
    close(n, out);
    for (;;) {
      if (n->next_sibling()) {
        n = n->next_sibling();
        break;
      }
      // The last sibling is done, so the parent's end tag is due. Climbing by parent links needs
      // no stack, whatever the depth; `root` itself is left for the caller to close.
      n = n->parent();
      if (!n || n == root) {
        n = nullptr;
        break;
      }
      close(n, out);
    }
  }
  return true;
}

}  // namespace

void append_inner_html(Node const* root, std::string& out) {
  if (root) serialize_children(root, out, {});
}

void append_outer_html(Node const* node, std::string& out) { append_outer_html(node, out, {}); }

// False means the output was cut short, with the end tag of `node` missing as well; a null node
// counts as complete.
bool append_outer_html(Node const* node, std::string& out, SerializeOptions const& options) {
  if (!node) return true;
  if (node->is_document() || node->is_fragment()) return serialize_children(node, out, options);
  if (open(node, out, options) && !serialize_children(node, out, options)) return false;
  close(node, out);
  return true;
}

std::string outer_html(Node const* node) {
  std::string out;
  append_outer_html(node, out);
  return out;
}

std::string inner_html(Node const* node) {
  std::string out;
  append_inner_html(node, out);
  return out;
}

}  // namespace quorvex::dom

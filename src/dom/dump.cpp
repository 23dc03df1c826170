// Tree dumps in the html5lib tree-construction test format.
#include <algorithm>
#include <vector>

#include "dom/internal.hpp"

namespace quorvex::dom {

namespace {

// Depth 0 gives just "| ", and depth 2 gives "| " followed by four spaces.
void indent(size_t depth, std::string& out) {
  out.append("| ");
  out.append(depth * 2, ' ');
}

// The format separates prefix and name by a space, so "xlink:href" becomes "xlink href";
// local_name() has already dropped the "xlink:" part.
std::string display_name(Attribute const& a) {
  std::string name;
  switch (a.name_space()) {
    case AttrNamespace::None: return std::string(a.name());
    case AttrNamespace::XLink: name = "xlink "; break;
    case AttrNamespace::Xml: name = "xml "; break;
    case AttrNamespace::Xmlns: name = "xmlns "; break;
  }
  name.append(a.local_name());
  return name;
}

void line(Node const* n, size_t depth, std::string& out) {
  indent(depth, out);
  switch (n->kind()) {
    case NodeKind::Element: {
      auto const* e = static_cast<Element const*>(n);
      out.push_back('<');
      if (e->name_space() == Namespace::Svg)
        out.append("svg ");
      else if (e->name_space() == Namespace::MathMl)
        out.append("math ");
      out.append(e->local_name());
      out.append(">\n");
      // Names are built strings and need owning copies, while values can stay views into the
      // element's attributes.
      std::vector<std::pair<std::string, std::string_view>> attrs;
      for (Attribute const& a : e->attributes()) attrs.emplace_back(display_name(a), a.value());
      // Pairs compare by displayed name first, then by value.
      std::sort(attrs.begin(), attrs.end());
      for (auto const& [name, value] : attrs) {
        // Attributes are indented like the element's children, one level below its tag.
        indent(depth + 1, out);
        out.append(name);
        out.append("=\"");
        out.append(value);
        out.append("\"\n");
      }
      return;
    }
    case NodeKind::Text:
      out.push_back('"');
      out.append(static_cast<Text const*>(n)->data());
      out.append("\"\n");
      return;
    case NodeKind::Comment:
      out.append("<!-- ");
      out.append(static_cast<Comment const*>(n)->data());
      out.append(" -->\n");
      return;
    case NodeKind::Doctype: {
      auto const* d = static_cast<Doctype const*>(n);
      out.append("<!DOCTYPE ");
      out.append(d->name());
      // One identifier is enough to print both, so a system id of "x" alone gives <!DOCTYPE html
      // "" "x">.
      if (!d->public_id().empty() || !d->system_id().empty()) {
        out.append(" \"");
        out.append(d->public_id());
        out.append("\" \"");
        out.append(d->system_id());
        out.push_back('"');
      }
      out.append(">\n");
      return;
    }
    case NodeKind::Document:
    case NodeKind::Fragment: out.append(n->is_document() ? "#document\n" : "#document-fragment\n"); return;
  }
}

}  // namespace

std::string dump_tree(Node const* node) {
  std::string out;
  if (!node) return out;
  bool self = !node->is_document() && !node->is_fragment();
  Node const* root = node;
  size_t depth = 0;
  // A document or fragment prints no line of its own: its children start at depth 0, and an empty
  // one gives an empty string.
  Node const* n = self ? node : node->first_child();
  while (n) {
    line(n, depth, out);
    if (n->first_child()) {
      n = n->first_child();
      ++depth;
      continue;
    }
    for (;;) {
      // Tested before the sibling step, otherwise dumping a childless element would run on into
      // the siblings after it.
      if (n == root) {
        n = nullptr;
        break;
      }
      if (n->next_sibling()) {
        n = n->next_sibling();
        break;
      }
      n = n->parent();
      // The climb ends at the root before depth is lowered. For a document, whose children are at
      // depth 0, a decrement here would wrap the unsigned counter.
      if (!n || n == root) {
        n = nullptr;
        break;
      }
      --depth;
    }
  }
  return out;
}

}  // namespace quorvex::dom

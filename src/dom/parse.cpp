// HTML parsing: runs the HTML5 parser (gumbo) and converts its tree into ours.
//
// The parser's tree never outlives a call: it is converted with an explicit stack and then
// released. The parser's own release walks the tree recursively, so any part deeper than a
// fixed depth is first lifted up to the document node (see ParserOutput), which bounds that
// recursion whatever the document's depth.
#include <gumbo.h>

#include <cstring>
#include <vector>

#include "dom/input_guard.hpp"
#include "dom/internal.hpp"

namespace quorvex::dom {

namespace {

void* parser_allocate(void*, size_t size) {
  void* p = mem::allocate(size ? size : 1, 8);
  // The parser does not check for failure; stop cleanly instead of crashing somewhere inside.
  if (!p) std::abort();
  return p;
}

void parser_deallocate(void*, void* block) { mem::deallocate(block); }

GumboOptions parser_options() {
  GumboOptions o = kGumboDefaultOptions;
  o.allocator = parser_allocate;
  o.deallocator = parser_deallocate;
  o.userdata = nullptr;
  o.max_errors = 0;  // errors are not reported; keeps the output free of error records
  return o;
}

GumboVector const* children_of(GumboNode const* n) {
  if (n->type == GUMBO_NODE_DOCUMENT) return &n->v.document.children;
  if (n->type == GUMBO_NODE_ELEMENT || n->type == GUMBO_NODE_TEMPLATE) return &n->v.element.children;
  return nullptr;
}

// Owns the parser's output and releases it without deep recursion (see the file comment).
class ParserOutput {
 public:
  // Subtrees below this depth are lifted to the document node before release.
  static constexpr size_t kReleaseDepth = 128;

  ParserOutput(GumboOptions const& options, std::string_view html) : options_(options) {
    output_ = gumbo_parse_with_options(&options_, html.data(), html.size());
  }
  ParserOutput(ParserOutput const&) = delete;
  ParserOutput& operator=(ParserOutput const&) = delete;
  ~ParserOutput() {
    if (!output_) return;
    try {
      lift_deep_subtrees();
    } catch (std::bad_alloc const&) {
      std::abort();  // releasing a deep tree recursively could overflow the stack instead
    }
    gumbo_destroy_output(&options_, output_);
  }
  GumboOutput* get() const { return output_; }

  // The conversion reports every element at kReleaseDepth that has children; once it has
  // seen the whole tree, the release needs no search of its own. Throws std::bad_alloc.
  void note_cut(GumboNode* node) { cuts_.push_back(node); }
  void set_cuts_complete() { cuts_complete_ = true; }

 private:
  using NodeList = std::vector<GumboNode*, mem::StdAllocator<GumboNode*>>;

  // Every node below a cut becomes a direct child of the document node and every cut and
  // lifted element loses its child list, so the parser's recursive release stays within
  // kReleaseDepth levels whatever the document's depth.
  void lift_deep_subtrees() {
    if (!cuts_complete_) find_cuts();
    if (cuts_.empty()) return;
    NodeList lifted;
    for (GumboNode* cut : cuts_) {
      for_each_below(cut, [&](GumboNode* n, size_t) { lifted.push_back(n); });
      const_cast<GumboVector*>(children_of(cut))->length = 0;
    }
    for (GumboNode* n : lifted)
      if (GumboVector* v = const_cast<GumboVector*>(children_of(n))) v->length = 0;
    GumboVector& top = output_->document->v.document.children;
    size_t count = top.length + lifted.size();
    auto** all = static_cast<void**>(parser_allocate(nullptr, count * sizeof(void*)));
    for (size_t i = 0; i < top.length; ++i) all[i] = top.data[i];
    for (size_t i = 0; i < lifted.size(); ++i) all[top.length + i] = lifted[i];
    parser_deallocate(nullptr, top.data);
    top.data = all;
    top.length = unsigned(count);
    top.capacity = unsigned(count);
  }

  void find_cuts() {
    cuts_.clear();
    for_each_below(
        output_->document,
        [&](GumboNode* n, size_t depth) {
          GumboVector const* v = children_of(n);
          if (depth == kReleaseDepth && v && v->length) cuts_.push_back(n);
        },
        kReleaseDepth);
  }

  // Pre-order over the nodes below `root` with their depth (1 for its children), iteratively;
  // does not descend below `max_depth`.
  template <class F>
  static void for_each_below(GumboNode* root, F&& visit, size_t max_depth = SIZE_MAX) {
    struct Frame {
      GumboNode* node;
      unsigned next;
    };
    std::vector<Frame, mem::StdAllocator<Frame>> stack;
    stack.push_back({root, 0});
    while (!stack.empty()) {
      Frame& f = stack.back();
      GumboVector const* v = children_of(f.node);
      if (!v || f.next >= v->length) {
        stack.pop_back();
        continue;
      }
      auto* child = static_cast<GumboNode*>(v->data[f.next++]);
      size_t depth = stack.size();
      visit(child, depth);
      if (children_of(child) && depth < max_depth) stack.push_back({child, 0});
    }
  }

  GumboOptions options_;
  GumboOutput* output_ = nullptr;
  NodeList cuts_;
  bool cuts_complete_ = false;
};

Namespace namespace_of(GumboNamespaceEnum ns) {
  switch (ns) {
    case GUMBO_NAMESPACE_HTML: return Namespace::Html;
    case GUMBO_NAMESPACE_SVG: return Namespace::Svg;
    case GUMBO_NAMESPACE_MATHML: return Namespace::MathMl;
  }
  return Namespace::Other;
}

// Converts the parser's tree below `source` into children of `target`.
class Converter {
 public:
  // `base_depth`: the depth of the converted root below the parser's document node.
  Converter(Document* doc, ParserOutput& output, size_t base_depth)
      : doc_(doc), names_(TreeAccess::names(doc)), output_(output), base_depth_(base_depth) {}

  void convert_children(GumboNode const* source, Node* target) {
    struct Frame {
      GumboNode const* node;
      unsigned next;
      Node* target;
    };
    std::vector<Frame, mem::StdAllocator<Frame>> stack;
    stack.push_back({source, 0, target});
    while (!stack.empty()) {
      Frame& f = stack.back();
      GumboVector const* v = children_of(f.node);
      if (!v || f.next >= v->length) {
        stack.pop_back();
        continue;
      }
      auto* child = static_cast<GumboNode*>(v->data[f.next++]);
      Node* parent = f.target;      // `f` may dangle after a push
      size_t depth = stack.size();  // the child's depth below the converted root
      switch (child->type) {
        case GUMBO_NODE_ELEMENT:
        case GUMBO_NODE_TEMPLATE: {
          Element* e = make_element(child->v.element);
          TreeAccess::link_last(parent, e);
          if (child->v.element.children.length) {
            if (depth + base_depth_ == ParserOutput::kReleaseDepth) output_.note_cut(child);
            stack.push_back({child, 0, e});
          }
          break;
        }
        case GUMBO_NODE_TEXT:
        case GUMBO_NODE_CDATA:
        case GUMBO_NODE_WHITESPACE: add_text(parent, child->v.text.text); break;
        case GUMBO_NODE_COMMENT:
          TreeAccess::link_last(parent, TreeAccess::new_comment_raw(doc_, child->v.text.text));
          break;
        case GUMBO_NODE_DOCUMENT: break;
      }
    }
  }

 private:
  void add_text(Node* parent, char const* text) {
    std::string_view data(text ? text : "");
    if (data.empty()) return;
    // Adjacent character data forms one text node, as the tree builder's insertion does.
    if (Node* last = parent->last_child(); last && last->is_text()) {
      TreeAccess::append_data(static_cast<Text*>(last), data);
      return;
    }
    TreeAccess::link_last(parent, TreeAccess::new_text_raw(doc_, data));
  }

  std::string_view element_name(GumboElement const& e) {
    Namespace ns = namespace_of(e.tag_namespace);
    if (e.tag != GUMBO_TAG_UNKNOWN && ns != Namespace::Svg) {
      std::string_view& cached = known_[e.tag];
      if (cached.empty()) cached = names_.intern(gumbo_normalized_tagname(e.tag));
      return cached;
    }
    // Unknown tags keep their source spelling, lower-cased as the tokenizer does.
    String lowered;
    if (e.tag != GUMBO_TAG_UNKNOWN) {
      lowered = gumbo_normalized_tagname(e.tag);
    } else {
      GumboStringPiece piece = e.original_tag;
      if (piece.data && piece.length >= 2)
        gumbo_tag_from_original_text(&piece);
      else
        piece = {nullptr, 0};
      for (size_t i = 0; i < piece.length; ++i) {
        char c = piece.data[i];
        if (c == '\0')
          lowered.append("\xEF\xBF\xBD");
        else
          lowered.push_back(ascii_lower(c));
      }
      if (lowered.empty()) lowered = "unknown";
    }
    if (ns == Namespace::Svg) {
      GumboStringPiece lp{lowered.data(), lowered.size()};
      if (char const* camel = gumbo_normalize_svg_tagname(&lp)) return names_.intern(camel);
    }
    return names_.intern({lowered.data(), lowered.size()});
  }

  std::string_view attribute_name(GumboAttribute const& a, AttrNamespace& ns) {
    std::string_view local(a.name ? a.name : "");
    char const* prefix = nullptr;
    switch (a.attr_namespace) {
      case GUMBO_ATTR_NAMESPACE_NONE: ns = AttrNamespace::None; break;
      case GUMBO_ATTR_NAMESPACE_XLINK:
        ns = AttrNamespace::XLink;
        prefix = "xlink:";
        break;
      case GUMBO_ATTR_NAMESPACE_XML:
        ns = AttrNamespace::Xml;
        prefix = "xml:";
        break;
      case GUMBO_ATTR_NAMESPACE_XMLNS:
        ns = AttrNamespace::Xmlns;
        if (local != "xmlns") prefix = "xmlns:";
        break;
    }
    if (!prefix) return names_.intern(local);
    String q(prefix);
    q.append(local);
    return names_.intern({q.data(), q.size()});
  }

  Element* make_element(GumboElement const& g) {
    Element* e = TreeAccess::new_element_raw(doc_, element_name(g), namespace_of(g.tag_namespace));
    try {
      if (g.attributes.length) TreeAccess::reserve_attributes(e, g.attributes.length);
      for (unsigned i = 0; i < g.attributes.length; ++i) {
        auto const* a = static_cast<GumboAttribute const*>(g.attributes.data[i]);
        AttrNamespace ns = AttrNamespace::None;
        std::string_view name = attribute_name(*a, ns);
        if (name.empty()) continue;
        TreeAccess::push_attribute(e, TreeAccess::make_attribute(name, a->value ? a->value : "", ns));
      }
      TreeAccess::finish_attributes(e);
    } catch (std::bad_alloc const&) {
      TreeAccess::free_one(e);
      throw;
    }
    return e;
  }

  Document* doc_;
  NameTable& names_;
  ParserOutput& output_;
  size_t base_depth_;
  std::string_view known_[GUMBO_TAG_LAST + 1] = {};
};

GumboTag context_tag(std::string_view name, Namespace& ns) {
  GumboTag tag = name.empty() ? GUMBO_TAG_UNKNOWN : gumbo_tagn_enum(name.data(), unsigned(name.size()));
  if (tag != GUMBO_TAG_UNKNOWN && tag != GUMBO_TAG_LAST) return tag;
  // Foreign elements the parser has no tag for behave like the root of their vocabulary.
  if (ns == Namespace::Svg) return GUMBO_TAG_SVG;
  if (ns == Namespace::MathMl) return GUMBO_TAG_MATH;
  ns = Namespace::Html;
  return GUMBO_TAG_DIV;
}

GumboNamespaceEnum parser_namespace(Namespace ns) {
  switch (ns) {
    case Namespace::Svg: return GUMBO_NAMESPACE_SVG;
    case Namespace::MathMl: return GUMBO_NAMESPACE_MATHML;
    default: return GUMBO_NAMESPACE_HTML;
  }
}

// How the tokenizer reads a fragment's markup in its context.
detail::MarkupStart markup_start(GumboTag context, Namespace ns) {
  if (ns != Namespace::Html) return detail::MarkupStart::Foreign;
  switch (context) {
    case GUMBO_TAG_TEXTAREA:
    case GUMBO_TAG_TITLE: return detail::MarkupStart::RcData;
    case GUMBO_TAG_SCRIPT:
    case GUMBO_TAG_STYLE:
    case GUMBO_TAG_XMP:
    case GUMBO_TAG_IFRAME:
    case GUMBO_TAG_NOEMBED:
    case GUMBO_TAG_NOFRAMES:
    case GUMBO_TAG_PLAINTEXT: return detail::MarkupStart::RawText;
    default: return detail::MarkupStart::Html;
  }
}

// The parser takes 32-bit offsets.
constexpr size_t kMaxInput = size_t(1) << 31;

}  // namespace

bool Document::parse(std::string_view html, ParseOptions const& options) noexcept {
  while (Node* c = first_child()) dom::destroy(c);
  if (html.size() >= kMaxInput) return false;
  try {
    String rewritten;
    std::string_view input = detail::guard_input(html, options, detail::MarkupStart::Html, rewritten);
    ParserOutput out(parser_options(), input);
    GumboNode const* gdoc = out.get()->document;
    GumboDocument const& d = gdoc->v.document;
    try {
      if (d.has_doctype) {
        Doctype* dt =
            TreeAccess::new_doctype(this, d.name ? d.name : "", d.public_identifier ? d.public_identifier : "",
                                    d.system_identifier ? d.system_identifier : "");
        TreeAccess::link_last(this, dt);
      }
      Converter(this, out, 0).convert_children(gdoc, this);
      out.set_cuts_complete();
    } catch (std::bad_alloc const&) {
      while (Node* c = first_child()) dom::destroy(c);
      return false;
    }
    return true;
  } catch (std::bad_alloc const&) {
    return false;
  }
}

Fragment* Document::parse_fragment(std::string_view context, Namespace ns, std::string_view html,
                                   ParseOptions const& options) noexcept {
  if (html.size() >= kMaxInput) return nullptr;
  Fragment* fragment = create_fragment();
  if (!fragment) return nullptr;
  try {
    GumboOptions o = parser_options();
    o.fragment_context = context_tag(context, ns);
    o.fragment_namespace = parser_namespace(ns);
    String rewritten;
    std::string_view input = detail::guard_input(html, options, markup_start(o.fragment_context, ns), rewritten);
    ParserOutput out(o, input);
    GumboNode const* root = out.get()->root;
    if (root && root->parent == out.get()->document && out.get()->document->v.document.children.length == 1) {
      Converter(this, out, 1).convert_children(root, fragment);
      out.set_cuts_complete();
    } else if (root) {
      Converter(this, out, 1).convert_children(root, fragment);  // the release searches itself
    }
    return fragment;
  } catch (std::bad_alloc const&) {
    dom::destroy(fragment);
    return nullptr;
  }
}

Fragment* Document::parse_fragment(Element const* context, std::string_view html,
                                   ParseOptions const& options) noexcept {
  if (!context) return parse_fragment("body", Namespace::Html, html, options);
  return parse_fragment(context->local_name(), context->name_space(), html, options);
}

}  // namespace quorvex::dom

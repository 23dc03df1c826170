// HTML parsing: runs the HTML5 parser (gumbo) and converts its tree into ours.
//
// The parser's tree never outlives a call: it is converted with an explicit stack, each of its
// nodes freed as soon as it is converted (see Converter), and nothing recurses on its depth.
#include <gumbo.h>

#include <cstring>
#include <vector>

#include "dom/input_guard.hpp"
#include "dom/internal.hpp"
#include "dom/parser_heap.hpp"

namespace quorvex::dom {

namespace {

using detail::ParserHeap;

// Where a document's parse notes its sheet sources.
struct SheetSources {
  std::vector<Element*, mem::StdAllocator<Element*>>& elements;
  bool failed = false;
};

void* parser_allocate(void* heap, size_t size) {
  void* p = static_cast<ParserHeap*>(heap)->allocate(size);
  // The parser does not check for failure; stop cleanly instead of crashing somewhere inside.
  if (!p) std::abort();
  return p;
}

void parser_deallocate(void* heap, void* block) { static_cast<ParserHeap*>(heap)->release(block); }

// The allocator is set by ParserOutput, which owns the heap.
GumboOptions parser_options() {
  GumboOptions o = kGumboDefaultOptions;
  o.max_errors = 0;  // errors are not reported; keeps the output free of error records
  return o;
}

GumboVector const* children_of(GumboNode const* n) {
  if (n->type == GUMBO_NODE_DOCUMENT) return &n->v.document.children;
  if (n->type == GUMBO_NODE_ELEMENT || n->type == GUMBO_NODE_TEMPLATE) return &n->v.element.children;
  return nullptr;
}

// Frees parser nodes the way the parser's own release does, one node at a time, so the
// conversion can hand their memory back as soon as it has copied them: the parse's heap returns
// each chunk once it is empty, and the two trees never both stand in full.
void free_attributes(ParserHeap& heap, GumboElement& e) {
  for (unsigned i = 0; i < e.attributes.length; ++i) {
    auto* a = static_cast<GumboAttribute*>(e.attributes.data[i]);
    heap.release(const_cast<char*>(a->name));
    heap.release(const_cast<char*>(a->value));
    heap.release(a);
  }
  heap.release(e.attributes.data);
  e.attributes = kGumboEmptyVector;
}

GumboVector* children_of_mutable(GumboNode* n) { return const_cast<GumboVector*>(children_of(n)); }

// A node whose child list is empty (its children freed already).
void free_node(ParserHeap& heap, GumboNode* n) {
  switch (n->type) {
    case GUMBO_NODE_ELEMENT:
    case GUMBO_NODE_TEMPLATE:
      free_attributes(heap, n->v.element);
      heap.release(n->v.element.children.data);
      break;
    case GUMBO_NODE_TEXT:
    case GUMBO_NODE_CDATA:
    case GUMBO_NODE_COMMENT:
    case GUMBO_NODE_WHITESPACE: heap.release(const_cast<char*>(n->v.text.text)); break;
    case GUMBO_NODE_DOCUMENT: return;  // released with the output
  }
  heap.release(n);
}

// Frees every node below `root`, last child first, without recursion or allocation: the walk
// climbs back through parent links it sets itself on the way down.
void free_below(ParserHeap& heap, GumboNode* root) {
  GumboNode* n = root;
  for (;;) {
    GumboVector* v = children_of_mutable(n);
    if (v && v->length) {
      auto* child = static_cast<GumboNode*>(v->data[v->length - 1]);
      child->parent = n;
      n = child;
      continue;
    }
    if (n == root) return;
    GumboNode* parent = n->parent;
    free_node(heap, n);
    --children_of_mutable(parent)->length;
    n = parent;
  }
}

// Drops the first `count` entries of a child list (nodes freed already).
void drop_front(GumboVector* v, unsigned count) {
  std::memmove(v->data, v->data + count, (v->length - count) * sizeof(void*));
  v->length -= count;
}

// Owns the parser's output. The conversion frees the nodes it converts; whatever it leaves
// (all of the tree when it failed early) is freed here before the output itself, since the
// parser's own release recurses on the tree's depth.
class ParserOutput {
 public:
  ParserOutput(GumboOptions const& options, std::string_view html) : options_(options) {
    options_.allocator = parser_allocate;
    options_.deallocator = parser_deallocate;
    options_.userdata = &heap_;
    output_ = gumbo_parse_with_options(&options_, html.data(), html.size());
    heap_.drain();  // the conversion only frees: its chunks go back as they empty
  }
  ParserOutput(ParserOutput const&) = delete;
  ParserOutput& operator=(ParserOutput const&) = delete;
  ~ParserOutput() {
    if (!output_) return;
    free_below(heap_, output_->document);
    gumbo_destroy_output(&options_, output_);
  }
  GumboOutput* get() const { return output_; }
  ParserHeap& heap() { return heap_; }

 private:
  ParserHeap heap_;  // outlives the output, which the destructor releases
  GumboOptions options_;
  GumboOutput* output_ = nullptr;
};

Namespace namespace_of(GumboNamespaceEnum ns) {
  switch (ns) {
    case GUMBO_NAMESPACE_HTML: return Namespace::Html;
    case GUMBO_NAMESPACE_SVG: return Namespace::Svg;
    case GUMBO_NAMESPACE_MATHML: return Namespace::MathMl;
  }
  return Namespace::Other;
}

// Converts the parser's tree below `source` into children of `target`, freeing each parser
// node once it is converted; `source` itself is left, with an empty child list. Text, comments
// and attribute values come out as valid UTF-8 whatever the parser made of its input. Throws
// std::bad_alloc, leaving the parser's tree consistent (only unconverted nodes in it).
class Converter {
 public:
  // With `sources`, the sheet sources met are noted there (see Document::parsed_sheet_sources()).
  Converter(Document* doc, ParserHeap& heap, SheetSources* sources = nullptr)
      : doc_(doc), names_(TreeAccess::names(doc)), heap_(heap), sources_(sources) {}

  void convert_children(GumboNode* source, Node* target) {
    stack_.clear();
    stack_.push_back({source, 0, 0, target, false});
    try {
      while (!stack_.empty()) step();
    } catch (std::bad_alloc const&) {
      for (Frame& f : stack_) drop_front(children_of_mutable(f.node), f.freed);
      throw;
    }
  }

  // Doctype strings, repaired like all other text.
  Doctype* make_doctype(GumboDocument const& d) {
    String name, pub;
    name = utf8(d.name);
    pub = utf8(d.public_identifier);
    return TreeAccess::new_doctype(doc_, {name.data(), name.size()}, {pub.data(), pub.size()},
                                   utf8(d.system_identifier));
  }

 private:
  // Children [0, freed) of `node` are converted and freed; [freed, next) are being converted.
  struct Frame {
    GumboNode* node;
    unsigned next;
    unsigned freed;
    Node* target;
    bool in_style;  // `target` is or lies inside a style element
  };

  void step() {
    Frame& f = stack_.back();
    GumboVector* v = children_of_mutable(f.node);
    if (f.next >= v->length) {
      finish_frame();
      return;
    }
    auto* child = static_cast<GumboNode*>(v->data[f.next++]);
    Node* parent = f.target;
    switch (child->type) {
      case GUMBO_NODE_ELEMENT:
      case GUMBO_NODE_TEMPLATE: {
        Element* e = make_element(child->v.element);
        TreeAccess::link_last(parent, e);
        bool const in_style = note_source(e, f.in_style) || f.in_style;
        if (child->v.element.children.length) {
          stack_.push_back({child, 0, 0, e, in_style});  // `f` dangles from here on
          return;
        }
        break;
      }
      case GUMBO_NODE_TEXT:
      case GUMBO_NODE_CDATA:
      case GUMBO_NODE_WHITESPACE: add_text(parent, child->v.text.text); break;
      case GUMBO_NODE_COMMENT:
        TreeAccess::link_last(parent, TreeAccess::new_comment_raw(doc_, utf8(child->v.text.text)));
        break;
      case GUMBO_NODE_DOCUMENT: break;
    }
    free_node(heap_, child);
    ++f.freed;
  }

  // Every child of the top frame's node is converted and freed: the node goes too, unless it
  // is the source.
  void finish_frame() {
    GumboNode* done = stack_.back().node;
    children_of_mutable(done)->length = 0;
    stack_.pop_back();
    if (stack_.empty()) return;
    free_node(heap_, done);
    ++stack_.back().freed;
  }

  // Notes `e` when it is a sheet source outside a style element; true when it is a style element.
  // Running out of memory only ends the noting (the notes are then marked failed).
  bool note_source(Element* e, bool in_style) {
    std::string_view const name = e->local_name();
    bool const style = name == "style";
    if (!sources_ || in_style || !(style || name == "link")) return style;
    try {
      sources_->elements.push_back(e);
    } catch (std::bad_alloc const&) {
      sources_->failed = true;
      sources_ = nullptr;
    }
    return style;
  }

  // A view of valid UTF-8 for the parser's text; valid input (the common case) is not copied.
  std::string_view utf8(char const* text) {
    std::string_view s(text ? text : "");
    if (valid_utf8(s)) return s;
    scratch_.clear();
    append_repaired_utf8(scratch_, s);
    return {scratch_.data(), scratch_.size()};
  }

  void add_text(Node* parent, char const* text) {
    std::string_view data = utf8(text);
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
      String raw;
      for (size_t i = 0; i < piece.length; ++i) {
        char c = piece.data[i];
        if (c == '\0')
          raw.append("\xEF\xBF\xBD");
        else
          raw.push_back(ascii_lower(c));
      }
      append_repaired_utf8(lowered, {raw.data(), raw.size()});  // the source bytes may be ill-formed
      if (lowered.empty()) lowered = "unknown";
    }
    if (ns == Namespace::Svg) {
      GumboStringPiece lp{lowered.data(), lowered.size()};
      if (char const* camel = gumbo_normalize_svg_tagname(&lp)) return names_.intern(camel);
    }
    return names_.intern({lowered.data(), lowered.size()});
  }

  std::string_view attribute_name(GumboAttribute const& a, AttrNamespace& ns) {
    std::string_view local = utf8(a.name);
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

  // The element with its attributes; the parser's attributes are freed once copied.
  Element* make_element(GumboElement& g) {
    Element* e = TreeAccess::new_element_raw(doc_, element_name(g), namespace_of(g.tag_namespace));
    try {
      if (g.attributes.length) TreeAccess::reserve_attributes(e, g.attributes.length);
      for (unsigned i = 0; i < g.attributes.length; ++i) {
        auto const* a = static_cast<GumboAttribute const*>(g.attributes.data[i]);
        AttrNamespace ns = AttrNamespace::None;
        std::string_view name = attribute_name(*a, ns);
        if (name.empty()) continue;
        TreeAccess::push_attribute(e, TreeAccess::make_attribute(name, utf8(a->value), ns));
      }
      TreeAccess::finish_attributes(e);
    } catch (std::bad_alloc const&) {
      TreeAccess::free_one(e);
      throw;
    }
    free_attributes(heap_, g);
    return e;
  }

  Document* doc_;
  NameTable& names_;
  ParserHeap& heap_;
  SheetSources* sources_;
  std::vector<Frame, mem::StdAllocator<Frame>> stack_;
  String scratch_;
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
    case GUMBO_TAG_SELECT: return detail::MarkupStart::Select;
    case GUMBO_TAG_FRAMESET: return detail::MarkupStart::Frameset;
    default: return detail::MarkupStart::Html;
  }
}

// The parser takes 32-bit offsets.
constexpr size_t kMaxInput = size_t(1) << 31;

}  // namespace

bool Document::parse(std::string_view html, ParseOptions const& options) noexcept {
  impl_->sheet_sources_valid = false;
  impl_->sheet_sources.clear();
  impl_->ids.drop();  // built again on the next look-up, by one walk
  while (Node* c = first_child()) dom::destroy(c);
  quirks_mode_ = QuirksMode::NoQuirks;
  if (html.size() >= kMaxInput) return false;
  try {
    String rewritten;
    std::string_view input = detail::guard_input(html, options, detail::MarkupStart::Html, rewritten);
    ParserOutput out(parser_options(), input);
    GumboNode* gdoc = out.get()->document;
    GumboDocument const& d = gdoc->v.document;
    quirks_mode_ = d.doc_type_quirks_mode == GUMBO_DOCTYPE_QUIRKS           ? QuirksMode::Quirks
                   : d.doc_type_quirks_mode == GUMBO_DOCTYPE_LIMITED_QUIRKS ? QuirksMode::LimitedQuirks
                                                                            : QuirksMode::NoQuirks;
    SheetSources sources{impl_->sheet_sources};
    try {
      Converter converter(this, out.heap(), &sources);
      if (gdoc->v.document.has_doctype) TreeAccess::link_last(this, converter.make_doctype(gdoc->v.document));
      converter.convert_children(gdoc, this);
    } catch (std::bad_alloc const&) {
      while (Node* c = first_child()) dom::destroy(c);
      return false;
    }
    impl_->sheet_sources_valid = !sources.failed;
    impl_->sheet_sources_version = tree_version_;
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
    impl_->ids.pause(true);  // nothing it links is in the tree
    if (GumboNode* root = out.get()->root) Converter(this, out.heap()).convert_children(root, fragment);
    impl_->ids.pause(false);
    return fragment;
  } catch (std::bad_alloc const&) {
    impl_->ids.pause(false);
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

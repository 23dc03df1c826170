// HTML parsing: runs the HTML5 parser (gumbo) and converts its tree into ours.
//
// The parser's tree never outlives a call: it is converted with an explicit stack and then
// released. Its own release walks the tree recursively, so before handing it back the tree is
// flattened (every node becomes a direct child of the document node, elements keep empty
// child lists), which keeps that walk two levels deep whatever the document's depth.
#include <gumbo.h>

#include <cstring>
#include <vector>

#include "dom/depth_guard.hpp"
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

// Owns the parser's output; flattens it before releasing it (see the file comment).
class ParserOutput {
public:
    ParserOutput(GumboOptions const& options, std::string_view html) : options_(options) {
        output_ = gumbo_parse_with_options(&options_, html.data(), html.size());
    }
    ParserOutput(ParserOutput const&) = delete;
    ParserOutput& operator=(ParserOutput const&) = delete;
    ~ParserOutput() {
        if (!output_) return;
        flatten();
        gumbo_destroy_output(&options_, output_);
    }
    GumboOutput* get() const { return output_; }

private:
    void flatten() {
        GumboNode* doc = output_->document;
        // Count every node below the document.
        size_t count = 0;
        walk([&](GumboNode*) { ++count; });
        auto** all = static_cast<GumboNode**>(parser_allocate(nullptr, (count ? count : 1) * sizeof(void*)));
        size_t k = 0;
        walk([&](GumboNode* n) { all[k++] = n; });
        for (size_t i = 0; i < count; ++i)
            if (GumboVector* v = const_cast<GumboVector*>(children_of(all[i]))) v->length = 0;
        GumboVector& top = doc->v.document.children;
        parser_deallocate(nullptr, top.data);
        top.data = reinterpret_cast<void**>(all);
        top.length = unsigned(count);
        top.capacity = unsigned(count ? count : 1);
    }

    // Pre-order over the nodes below the document, iteratively.
    template <class F>
    void walk(F&& visit) {
        struct Frame {
            GumboNode* node;
            unsigned next;
        };
        std::vector<Frame, mem::StdAllocator<Frame>> stack;
        stack.push_back({output_->document, 0});
        while (!stack.empty()) {
            Frame& f = stack.back();
            GumboVector const* v = children_of(f.node);
            if (!v || f.next >= v->length) {
                stack.pop_back();
                continue;
            }
            auto* child = static_cast<GumboNode*>(v->data[f.next++]);
            visit(child);
            if (children_of(child)) stack.push_back({child, 0});
        }
    }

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

// Converts the parser's tree below `source` into children of `target`.
class Converter {
public:
    explicit Converter(Document* doc) : doc_(doc), names_(TreeAccess::names(doc)) {}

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
            auto const* child = static_cast<GumboNode const*>(v->data[f.next++]);
            Node* parent = f.target;  // `f` may dangle after a push
            switch (child->type) {
                case GUMBO_NODE_ELEMENT:
                case GUMBO_NODE_TEMPLATE: {
                    Element* e = make_element(child->v.element);
                    TreeAccess::link_last(parent, e);
                    if (child->v.element.children.length) stack.push_back({child, 0, e});
                    break;
                }
                case GUMBO_NODE_TEXT:
                case GUMBO_NODE_CDATA:
                case GUMBO_NODE_WHITESPACE:
                    add_text(parent, child->v.text.text);
                    break;
                case GUMBO_NODE_COMMENT:
                    TreeAccess::link_last(parent, TreeAccess::new_comment_raw(doc_, child->v.text.text));
                    break;
                case GUMBO_NODE_DOCUMENT:
                    break;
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
            if (piece.data && piece.length >= 2) gumbo_tag_from_original_text(&piece);
            else piece = {nullptr, 0};
            for (size_t i = 0; i < piece.length; ++i) {
                char c = piece.data[i];
                if (c == '\0') lowered.append("\xEF\xBF\xBD");
                else lowered.push_back(ascii_lower(c));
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
            case GUMBO_ATTR_NAMESPACE_XLINK: ns = AttrNamespace::XLink; prefix = "xlink:"; break;
            case GUMBO_ATTR_NAMESPACE_XML: ns = AttrNamespace::Xml; prefix = "xml:"; break;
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

bool text_only_context(GumboTag tag, Namespace ns) {
    if (ns != Namespace::Html) return false;
    switch (tag) {
        case GUMBO_TAG_SCRIPT: case GUMBO_TAG_STYLE: case GUMBO_TAG_TEXTAREA: case GUMBO_TAG_TITLE:
        case GUMBO_TAG_XMP: case GUMBO_TAG_IFRAME: case GUMBO_TAG_NOEMBED: case GUMBO_TAG_NOFRAMES:
        case GUMBO_TAG_PLAINTEXT:
            return true;
        default:
            return false;
    }
}

// The parser takes 32-bit offsets.
constexpr size_t kMaxInput = size_t(1) << 31;

}  // namespace

bool Document::parse(std::string_view html, ParseOptions const& options) {
    while (Node* c = first_child()) dom::destroy(c);
    if (html.size() >= kMaxInput) return false;
    try {
        String rewritten;
        std::string_view input = detail::limit_nesting(html, options.max_depth, false, rewritten);
        ParserOutput out(parser_options(), input);
        GumboNode const* gdoc = out.get()->document;
        GumboDocument const& d = gdoc->v.document;
        try {
            if (d.has_doctype) {
                Doctype* dt = TreeAccess::new_doctype(this, d.name ? d.name : "", d.public_identifier ? d.public_identifier : "",
                                                      d.system_identifier ? d.system_identifier : "");
                TreeAccess::link_last(this, dt);
            }
            Converter(this).convert_children(gdoc, this);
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
                                   ParseOptions const& options) {
    if (html.size() >= kMaxInput) return nullptr;
    Fragment* fragment = create_fragment();
    if (!fragment) return nullptr;
    try {
        GumboOptions o = parser_options();
        o.fragment_context = context_tag(context, ns);
        o.fragment_namespace = parser_namespace(ns);
        String rewritten;
        std::string_view input = html;
        // Raw-text contexts take the whole input as text: there is no nesting to limit.
        if (!text_only_context(o.fragment_context, ns))
            input = detail::limit_nesting(html, options.max_depth, ns != Namespace::Html, rewritten);
        ParserOutput out(o, input);
        GumboNode const* root = out.get()->root;
        if (root) Converter(this).convert_children(root, fragment);
        return fragment;
    } catch (std::bad_alloc const&) {
        dom::destroy(fragment);
        return nullptr;
    }
}

Fragment* Document::parse_fragment(Element const* context, std::string_view html, ParseOptions const& options) {
    if (!context) return parse_fragment("body", Namespace::Html, html, options);
    return parse_fragment(context->local_name(), context->name_space(), html, options);
}

}  // namespace quorvex::dom

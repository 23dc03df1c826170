// A mutable HTML document tree, filled by an HTML5 parser and serialised back to HTML.
//
// Ownership: a Document owns every node created in it, attached or not. Nodes are freed by
// destroy() (a subtree) or by destroying the document (everything, detached nodes included).
// All memory (nodes, names, attribute storage, text, and the parser's own working memory)
// goes through quorvex::mem, so mem::stats() sees it.
//
// Depth: nothing here recurses on the depth of the tree; parsing, walks, serialisation,
// dumps and destruction all use explicit loops, so hostile nesting cannot exhaust the stack.
//
// Notifications come in two independent channels:
//  - Hooks (inserted / removed / destroyed): a small record that clients read, replace,
//    chain (keep the previous record and call it from their own) and park (install an empty
//    record for a while, then put the saved one back).
//  - Layers: the engine layers that keep data on nodes (the cascade, the document model, layout,
//    developer tools) each own one slot per node and register one callback record per document
//    for their Layer. Layers never share a slot or a record, so any number of them coexist.
//    Their callbacks are never parked: attribute changes reach every registered layer, and
//    each node's data is handed to its layer's release callback before the node is freed.
//
// Parsing follows the HTML standard's tree construction with scripting disabled (so noscript
// content is markup). A template's contents are the template element's own children; there is
// no separate content fragment.
//
// Errors: invalid arguments and exhausted memory come back as false or null; only the calls
// that return a std::string (text content, serialisation, dumps) throw, std::bad_alloc, as the
// standard library does. The calls marked noexcept keep that promise against client callbacks
// too: hooks and layer callbacks are called through a guard that stops their exceptions
// (logged as a warning). A mutation whose hook or layer callback throws is undone and returns
// false: a node goes back where it was (without further notifications), an attribute change
// is reverted and every layer hears of the attribute again. Destruction always completes.
// Client callbacks should not throw all the same: the undo is a repair, not a transaction
// (what a hook did before throwing stays done).
//
// Hostile input: a pre-scan of the markup keeps the parser within linear time and valid
// output (see ParseOptions). It caps element nesting and the attributes of one tag, and turns
// numeric character references past U+10FFFF into U+FFFD; all text, names and values in the
// tree are well-formed UTF-8 (ill-formed input bytes become U+FFFD).
//
// Threading: a document and its nodes belong to one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "quorvex/memory.hpp"

namespace quorvex::dom {

class Node;
class Element;
class CharacterData;
class Text;
class Comment;
class Doctype;
class Fragment;
class Document;

// Accounted string, used for text and attribute values.
using String = std::basic_string<char, std::char_traits<char>, mem::StdAllocator<char>>;

// Numeric values follow the DOM's nodeType.
enum class NodeKind : uint8_t {
  Element = 1,
  Text = 3,
  Comment = 8,
  Document = 9,
  Doctype = 10,
  Fragment = 11,
};

enum class Namespace : uint8_t { Html, Svg, MathMl, Other };

// Namespace of an attribute; only the foreign-content adjustments of the HTML parser (xlink:,
// xml:, xmlns) produce anything but None. The attribute's name() is always its qualified name.
enum class AttrNamespace : uint8_t { None, XLink, Xml, Xmlns };

// Lifetime notifications. Any pointer may be null. Hooks must not destroy or move nodes other
// than their own records' nodes while being called from a destroy.
struct Hooks {
  // A node (the top of the inserted subtree) was inserted; called after linking it in.
  void (*inserted)(Node* node, void* user) = nullptr;
  // A node is being detached from its parent; called while it is still linked, so the
  // callee can see where it was.
  void (*removed)(Node* node, void* user) = nullptr;
  // A node is about to be freed; called for every node of a destroyed subtree or document,
  // in pre-order, while the whole subtree is still intact.
  void (*destroyed)(Node* node, void* user) = nullptr;
  void* user = nullptr;

  bool empty() const { return !inserted && !removed && !destroyed; }
};

// The engine layers that keep per-node data (see the file comment). Each has one slot on every
// node and one callback record per document.
enum class Layer : uint8_t { Cascade, Model, Layout, Tools };
inline constexpr size_t kLayerCount = 4;

// The non-parkable channel of one layer.
struct LayerCallbacks {
  // After an attribute of the element was added, changed or removed (not during parsing).
  // `name` is the attribute's stored name.
  void (*on_attribute_changed)(Element* element, std::string_view name, void* user) = nullptr;
  // Releases the layer's `data` of a node about to be freed (after the node's destroyed hook).
  // The slot is already cleared. A document node's data is released after that of every other
  // node of the document, so a per-document record there can serve the other releases.
  void (*on_node_destroy)(Node* node, void* data, void* user) = nullptr;
  void* user = nullptr;
};

namespace detail {
// A name interned by a document's name table: its bytes follow their length (4 bytes, unaligned),
// so that a node keeps one pointer for it.
inline std::string_view interned_name(char const* name) {
  uint32_t size = 0;
  std::memcpy(&size, name - sizeof size, sizeof size);
  return {name, size};
}

// A node's layer slots, allocated on first use.
struct LayerSlots {
  void* data[kLayerCount] = {};
};
}  // namespace detail

class Node {
 public:
  Node(Node const&) = delete;
  Node& operator=(Node const&) = delete;

  NodeKind kind() const { return kind_; }
  bool is_element() const { return kind_ == NodeKind::Element; }
  bool is_text() const { return kind_ == NodeKind::Text; }
  bool is_comment() const { return kind_ == NodeKind::Comment; }
  bool is_document() const { return kind_ == NodeKind::Document; }
  bool is_fragment() const { return kind_ == NodeKind::Fragment; }
  bool is_doctype() const { return kind_ == NodeKind::Doctype; }
  // Elements, documents and fragments hold children.
  bool is_container() const {
    return kind_ == NodeKind::Element || kind_ == NodeKind::Document || kind_ == NodeKind::Fragment;
  }

  // Checked downcasts: null when the node is of another kind.
  Element* as_element();
  Element const* as_element() const;
  CharacterData* as_character_data();
  CharacterData const* as_character_data() const;
  Text* as_text();
  Text const* as_text() const;

  // The owning document; a document returns itself.
  Document* owner_document() const { return owner_; }

  Node* parent() const { return parent_; }
  Node* first_child() const { return first_child_; }
  Node* last_child() const { return last_child_; }
  Node* next_sibling() const { return next_; }
  Node* previous_sibling() const { return prev_; }
  // The parent when it is an element, else null.
  Element* parent_element() const;
  Element* first_element_child() const;
  Element* next_element_sibling() const;
  Element* previous_element_sibling() const;

  // The node after this one in document order (pre-order) without leaving the subtree of
  // `root` (inclusive); null at the end. Pass null to walk to the end of the tree.
  Node* next_in_tree(Node const* root) const;
  // The node after this one's subtree in pre-order, within `root`; skips the descendants.
  Node* next_skipping_children(Node const* root) const;
  // True when `other` is this node or one of its descendants.
  bool contains(Node const* other) const;

  // Tree mutation. All return false (and change nothing) when the operation would be
  // invalid: null arguments, a node of another document, a document as child, a non-container
  // parent, `reference` not a child of this node, or inserting a node into itself or into one
  // of its own descendants. A child that is attached elsewhere is first removed (firing
  // `removed`). Inserting a fragment moves its children, in order, and leaves it empty; each
  // moved child fires `inserted`. When the `inserted` hook throws, the node goes back where it
  // was and the call returns false; for a fragment, the children moved before stay moved.
  bool append_child(Node* child) noexcept;
  // Null `reference` appends.
  bool insert_before(Node* child, Node* reference) noexcept;
  // Detaches this node from its parent, firing `removed`. False when it has no parent, or
  // when the hook threw (the node then stays).
  bool remove() noexcept;
  // The same without any notification.
  bool remove_without_hooks() noexcept;

  // Text content: for text and comments their data; for elements, fragments and documents
  // the concatenated data of all descendant text nodes (comments excluded); empty for a
  // doctype.
  std::string text_content() const;
  void append_text_content(std::string& out) const;
  // For containers: destroys every child (each fires `removed` then `destroyed`) and, when
  // the text is not empty, appends one new text node (firing `inserted`). For text and
  // comments: replaces their data. Ignored for a document and a doctype. False when memory
  // ran out or a hook refused the new text node (the children are gone by then).
  bool set_text_content(std::string_view text) noexcept;

  // The layer's data on this node; null when it keeps none.
  void* layer_data(Layer layer) const { return layers_ ? layers_->data[size_t(layer)] : nullptr; }
  // Asks for the record behind layer_data() to be brought into the cache, for a walk that reads
  // it a few nodes later.
  void prefetch_layer_data() const {
    if (layers_) __builtin_prefetch(layers_);
  }
  // False (and nothing set) when the layer has no release callback registered with the owner
  // document, so that its data could never be released, or when memory ran out (never on a
  // document node).
  bool set_layer_data(Layer layer, void* data) noexcept;

 protected:
  Node(NodeKind kind, Document* owner) : owner_(owner), kind_(kind) {}
  ~Node() = default;

 private:
  friend class Document;
  friend struct TreeAccess;

  Document* owner_;
  Node* parent_ = nullptr;
  Node* first_child_ = nullptr;
  Node* last_child_ = nullptr;
  Node* next_ = nullptr;
  Node* prev_ = nullptr;
  detail::LayerSlots* layers_ = nullptr;
  NodeKind kind_;
};

class Attribute {
 public:
  // The qualified name (e.g. "class", "viewBox", "xlink:href").
  std::string_view name() const { return detail::interned_name(name_); }
  std::string_view value() const { return {value_.data(), value_.size()}; }
  AttrNamespace name_space() const { return ns_; }
  // The name without any "xlink:" / "xml:" / "xmlns:" prefix.
  std::string_view local_name() const;

 private:
  friend class Element;
  friend struct TreeAccess;
  char const* name_ = nullptr;  // interned in the owner document
  String value_;
  AttrNamespace ns_ = AttrNamespace::None;
};

class Element final : public Node {
 public:
  // Lower case for HTML elements; the case-adjusted form for SVG (e.g. "foreignObject").
  std::string_view local_name() const { return detail::interned_name(name_); }
  // Elements here carry no prefix, so this equals local_name().
  std::string_view qualified_name() const { return local_name(); }
  Namespace name_space() const { return ns_; }
  bool is_html() const { return ns_ == Namespace::Html; }
  // Namespace and local name test (exact comparison).
  bool is(Namespace ns, std::string_view name) const { return ns_ == ns && local_name() == name; }

  // Attributes in source order. Name lookups are ASCII case-insensitive on HTML elements
  // (their stored names are lower case) and exact elsewhere.
  std::span<Attribute const> attributes() const { return {attrs_.data(), attrs_.size()}; }
  Attribute const* find_attribute(std::string_view name) const;
  bool has_attribute(std::string_view name) const { return find_attribute(name) != nullptr; }
  // The value; an absent attribute gives an empty view with null data, an empty value an
  // empty view with non-null data.
  std::string_view get_attribute(std::string_view name) const;
  // Replaces the value of the first attribute of that name, or appends a new attribute.
  // The name is lower-cased on HTML elements. False for an empty or malformed name (one with
  // white space, '"', '\'', '<', '>', '/', '=' or NUL), when memory ran out, or when a layer
  // threw on hearing of the change; the attribute is then as it was.
  bool set_attribute(std::string_view name, std::string_view value) noexcept;
  // Removes the first attribute of that name; false when there was none or when a layer threw
  // on hearing of it (the attribute is then back in its place).
  bool remove_attribute(std::string_view name) noexcept;

  // The values of the first "id" and "class" attributes (empty, null data, when absent),
  // without a search.
  std::string_view id() const;
  std::string_view class_name() const;
  // Asks for the attribute list to be brought into the cache, for a walk that reads it a few
  // elements later.
  void prefetch_attributes() const { __builtin_prefetch(attrs_.data()); }

 private:
  friend class Document;
  friend struct TreeAccess;
  Element(Document* owner, std::string_view name, Namespace ns)
      : Node(NodeKind::Element, owner), ns_(ns), name_(name.data()) {}
  ~Element() = default;
  void refresh_cached_indexes();
  Attribute* find_mutable(std::string_view name);
  bool replace_value(Attribute& attribute, std::string_view value);
  bool append_attribute(std::string_view name, std::string_view value);

  // The small fields first: they take the room after the node's own. The indexes of the first
  // "id" and "class" attributes: kNoIndex none, kFarIndex one too far back to note (searched).
  static constexpr uint16_t kNoIndex = UINT16_MAX, kFarIndex = UINT16_MAX - 1;
  std::string_view indexed_value(uint16_t index, std::string_view name) const;
  Namespace ns_;
  uint16_t id_index_ = kNoIndex;
  uint16_t class_index_ = kNoIndex;
  char const* name_;  // interned in the owner document
  std::vector<Attribute, mem::StdAllocator<Attribute>> attrs_;
};

// Text and comments.
class CharacterData : public Node {
 public:
  std::string_view data() const { return {data_.data(), data_.size()}; }
  // False when memory ran out (the old data is kept).
  bool set_data(std::string_view data) noexcept;

 protected:
  friend class Document;
  friend struct TreeAccess;
  CharacterData(NodeKind kind, Document* owner) : Node(kind, owner) {}
  ~CharacterData() = default;
  String data_;
};

class Text final : public CharacterData {
 private:
  friend class Document;
  friend struct TreeAccess;
  explicit Text(Document* owner) : CharacterData(NodeKind::Text, owner) {}
};

class Comment final : public CharacterData {
 private:
  friend class Document;
  friend struct TreeAccess;
  explicit Comment(Document* owner) : CharacterData(NodeKind::Comment, owner) {}
};

class Doctype final : public Node {
 public:
  std::string_view name() const { return {name_.data(), name_.size()}; }
  std::string_view public_id() const { return {public_id_.data(), public_id_.size()}; }
  std::string_view system_id() const { return {system_id_.data(), system_id_.size()}; }

 private:
  friend class Document;
  friend struct TreeAccess;
  explicit Doctype(Document* owner) : Node(NodeKind::Doctype, owner) {}
  ~Doctype() = default;
  String name_, public_id_, system_id_;
};

class Fragment final : public Node {
 private:
  friend class Document;
  friend struct TreeAccess;
  explicit Fragment(Document* owner) : Node(NodeKind::Fragment, owner) {}
};

// The document's mode, as the HTML parser sets it from the doctype. Quirks mode changes how
// selectors compare class and id names.
enum class QuirksMode : uint8_t { NoQuirks, Quirks, LimitedQuirks };

struct ParseOptions {
  // Elements nested deeper than this (as a quick pre-scan of the markup counts them) are
  // closed right after their start tag, so their content goes to the element at the limit.
  // The HTML tree builder checks element scopes by walking the stack of open elements, so
  // without a limit hostile nesting costs quadratic time. Major browsers cap depth likewise.
  uint32_t max_depth = 512;
  // Attributes of one tag past this many (as the pre-scan counts them) are dropped. The
  // parser checks every new attribute against those before it, so without a cap one tag with
  // many attributes costs quadratic time. Browsers keep them all; real documents stay far
  // below the cap. UINT32_MAX switches it off.
  uint32_t max_attributes = 256;
};

class Document final : public Node {
 public:
  // Null when memory ran out.
  static Document* create() noexcept;
  // Destroys the document and every node it owns, attached or not: `destroyed` fires for the
  // document node and then for every node in its tree (pre-order), then for each detached
  // subtree; each node's layer data is released right after its hook, the document node's
  // last of all.
  static void destroy(Document* document) noexcept;

  // Replaces the document's content with the parse of `html` (any bytes: invalid UTF-8 and
  // NUL are handled by the parser). The old children are destroyed first (hooks fire);
  // parsing itself fires no hooks. Empty input still gives html, head and body. False when
  // memory ran out (the document is then left empty).
  bool parse(std::string_view html, ParseOptions const& options = {}) noexcept;

  // Parses `html` as the content of an element named `context` in namespace `ns` and returns
  // a detached fragment holding the result (owned by this document; destroy() it when done,
  // after moving its children out). Context names the parser does not know parse as "div".
  // Null when memory ran out. No hooks fire.
  Fragment* parse_fragment(std::string_view context, Namespace ns, std::string_view html,
                           ParseOptions const& options = {}) noexcept;
  // Same, with the context element's name and namespace; a null context parses as "body".
  Fragment* parse_fragment(Element const* context, std::string_view html, ParseOptions const& options = {}) noexcept;

  // The elements named "style" or "link" (in any namespace) that the last parse() made, in
  // document order, leaving out those inside such a style element: where the document's sheets
  // come from, known without a walk over the tree. False once the tree has changed since that
  // parse (or when none ran, or noting them ran out of memory): the tree must be walked then.
  bool parsed_sheet_sources(std::span<Element* const>& out) const;

  // Creation: the new node is detached and owned by this document. Null on an invalid name
  // (see Element::set_attribute) or when memory ran out. HTML element names are lower-cased.
  Element* create_element(std::string_view local_name, Namespace ns = Namespace::Html) noexcept;
  Text* create_text(std::string_view data) noexcept;
  Comment* create_comment(std::string_view data) noexcept;
  Fragment* create_fragment() noexcept;

  // The html element (first element child), and its head and body children (HTML namespace);
  // null when absent.
  Element* document_element() const;
  Element* head() const;
  Element* body() const;
  Doctype* doctype() const;

  // NoQuirks for created documents; parse() sets it from the doctype.
  QuirksMode quirks_mode() const { return quirks_mode_; }

  // The framework's per-document record.
  void* user_data() const { return user_data_; }
  void set_user_data(void* data) { user_data_ = data; }

  Hooks const& hooks() const { return hooks_; }
  // Returns the previous record.
  Hooks set_hooks(Hooks const& hooks);

  // Registers a layer's callbacks. False when the layer is registered already: a layer has one
  // owner, which unregisters before another may register.
  bool register_layer(Layer layer, LayerCallbacks const& callbacks) noexcept;
  // Releases the layer's data on every node (as on destruction, the document node's last) and
  // removes its record.
  void unregister_layer(Layer layer) noexcept;
  bool layer_registered(Layer layer) const { return layer_registered_[size_t(layer)]; }
  // An empty record when the layer is not registered.
  LayerCallbacks const& layer_callbacks(Layer layer) const { return layer_records_[size_t(layer)]; }

  // Number of live nodes owned by this document (the document node included).
  size_t node_count() const { return node_count_; }
  // Changes whenever a node is linked into or out of a parent, or freed: caches of positions
  // among siblings stay valid while it holds still.
  uint64_t tree_version() const { return tree_version_; }

 private:
  friend class Node;
  friend class Element;
  friend struct TreeAccess;
  struct Impl;
  Document();
  ~Document();

  Impl* impl_ = nullptr;
  void* user_data_ = nullptr;
  Hooks hooks_;
  detail::LayerSlots own_layers_;  // the document node's slots: setting them cannot fail
  LayerCallbacks layer_records_[kLayerCount] = {};
  bool layer_registered_[kLayerCount] = {};
  size_t node_count_ = 1;
  uint64_t tree_version_ = 0;
  QuirksMode quirks_mode_ = QuirksMode::NoQuirks;
};

// Destroys a node and its subtree. An attached node is first removed (firing `removed`);
// `destroyed` then fires for every node of the subtree, in pre-order, before any is freed.
// A document node is destroyed as by Document::destroy. Null is ignored.
void destroy(Node* node) noexcept;

// Serialisation by the HTML standard's fragment serialisation algorithm (escaping, void
// elements, raw-text elements, the extra leading newline of pre/textarea/listing). outer
// includes the node itself; inner only its children. For a document both give its children.
std::string outer_html(Node const* node);
std::string inner_html(Node const* node);
void append_outer_html(Node const* node, std::string& out);
void append_inner_html(Node const* node, std::string& out);

// A bounded or filtered serialisation, for callers that show a document to someone else.
struct SerializeOptions {
  // Serialisation stops before the next node once `out` holds more than this many bytes: what
  // it wrote is then a prefix of the whole serialisation, longer than the bound.
  size_t stop_after = SIZE_MAX;
  // When set, the value it returns is written (escaped) in place of each attribute's value.
  std::string_view (*attribute_value)(Element const& element, Attribute const& attribute) = nullptr;
};
// The same as append_outer_html under the options; false when it stopped before the end.
bool append_outer_html(Node const* node, std::string& out, SerializeOptions const& options);

// A readable dump in the html5lib tree-construction test format ("| <html>", two spaces per
// level, attributes sorted, "svg " / "math " prefixes). A document dumps its children, any
// other node itself and its subtree.
std::string dump_tree(Node const* node);

// Owns a document; destroys it when it goes.
struct DocumentDeleter {
  void operator()(Document* d) const { Document::destroy(d); }
};
using DocumentPtr = std::unique_ptr<Document, DocumentDeleter>;

}  // namespace quorvex::dom

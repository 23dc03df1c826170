// Documents: creation and destruction, node factories, hooks and the well-known elements.
#include "dom/internal.hpp"

namespace quorvex::dom {

// The document is its own owner, so owner_document() on it gives itself. Its layer slots point at
// the own_layers_ member instead of a block allocated on first use.
Document::Document() : Node(NodeKind::Document, this) { TreeAccess::set_layer_slots(this, &own_layers_); }
Document::~Document() = default;

// The list holds only while tree_version_ equals the version noted with it. If it was noted at
// version 7 and a later insertion moved the tree to another version, this returns false and leaves
// `out` untouched. On success `out` views the vector inside impl_, so nothing is copied.
bool Document::parsed_sheet_sources(std::span<Element* const>& out) const {
  if (!impl_->sheet_sources_valid || impl_->sheet_sources_version != tree_version_) return false;
  out = {impl_->sheet_sources.data(), impl_->sheet_sources.size()};
  return true;
}

Document* Document::create() noexcept {
  Document* doc = TreeAccess::make<Document>();
  if (!doc) return nullptr;
  doc->impl_ = TreeAccess::make<Impl>();
  // destroy() reads impl_ and so cannot serve here: without an Impl, the half-built document is
  // destructed and deallocated by hand.
  if (!doc->impl_) {
    doc->~Document();
    mem::deallocate(doc);
    return nullptr;
  }
  return doc;
}

void Document::destroy(Document* doc) noexcept {
  if (!doc) return;
  // The tree, then every detached subtree; hooks see each node before anything is freed.
  TreeAccess::fire_destroyed(doc);
  // Roots without a parent are not reachable from the document node, so this set is the only way
  // to find them.
  auto& detached = doc->impl_->detached;
  for (Node* root : detached) TreeAccess::fire_destroyed(root);
  // Release callbacks receive the node itself, so this must come before the first free_subtree().
  TreeAccess::release_layers(doc);
  // Each root leaves the set before it is freed, so the set never holds a dangling pointer and no
  // iterator is kept across the call.
  while (!detached.empty()) {
    Node* root = *detached.begin();
    detached.erase(detached.begin());
    TreeAccess::free_subtree(root);
  }
  TreeAccess::free_subtree(doc);  // frees the children; the document node itself stays
  // Impl goes after the nodes, because elements and attributes point at names interned in its
  // table. The document's own destructor does not touch impl_, which is a plain pointer.
  doc->impl_->~Impl();
  mem::deallocate(doc->impl_);
  doc->~Document();
  mem::deallocate(doc);
}

Hooks Document::set_hooks(Hooks const& hooks) {
  Hooks previous = hooks_;
  hooks_ = hooks;
  return previous;
}

// ---- factories ----------------------------------------------------------------------------

namespace {
// Turns a null allocation into std::bad_alloc, so that the factories have a single failure path,
// and counts the node only once it exists.
template <class T>
T* adopt_new(Document* doc, T* node) {
  if (!node) throw std::bad_alloc();
  TreeAccess::set_doc_count(doc, 1);
  return node;
}

// Recording the node can itself run out of memory. Nothing would then lead to the node, so it is
// freed before the exception goes on.
template <class T>
T* register_detached(T* node) {
  try {
    TreeAccess::mark_detached(node);
  } catch (std::bad_alloc const&) {
    TreeAccess::free_one(node);
    throw;
  }
  return node;
}
}  // namespace

// `name` must already be interned: Element keeps only the data pointer and later reads the length
// from the four bytes before it. As with the other raw factories, the node is not yet recorded as
// detached, so the caller must link or register it.
Element* TreeAccess::new_element_raw(Document* doc, std::string_view name, Namespace ns) {
  return adopt_new(doc, make_node<Element>(doc, name, ns));
}

Text* TreeAccess::new_text_raw(Document* doc, std::string_view data) {
  Text* t = adopt_new(doc, make_node<Text>(doc));
  // The node is already counted when its text is copied, so a failed copy has to give it back
  // through free_one().
  try {
    t->data_.assign(data.data(), data.size());
  } catch (std::bad_alloc const&) {
    free_one(t);
    throw;
  }
  return t;
}

Comment* TreeAccess::new_comment_raw(Document* doc, std::string_view data) {
  Comment* c = adopt_new(doc, make_node<Comment>(doc));
  try {
    c->data_.assign(data.data(), data.size());
  } catch (std::bad_alloc const&) {
    free_one(c);
    throw;
  }
  return c;
}

Element* TreeAccess::new_element(Document* doc, std::string_view name, Namespace ns) {
  return register_detached(new_element_raw(doc, name, ns));
}
Text* TreeAccess::new_text(Document* doc, std::string_view data) { return register_detached(new_text_raw(doc, data)); }
Comment* TreeAccess::new_comment(Document* doc, std::string_view data) {
  return register_detached(new_comment_raw(doc, data));
}
Fragment* TreeAccess::new_fragment(Document* doc) {
  return register_detached(adopt_new(doc, make_node<Fragment>(doc)));
}

// Unlike new_fragment(), this returns the node unregistered, so the caller has to place it in the
// tree.
Doctype* TreeAccess::new_doctype(Document* doc, std::string_view name, std::string_view pub, std::string_view sys) {
  Doctype* d = adopt_new(doc, make_node<Doctype>(doc));
  try {
    d->name_.assign(name.data(), name.size());
    d->public_id_.assign(pub.data(), pub.size());
    d->system_id_.assign(sys.data(), sys.size());
  } catch (std::bad_alloc const&) {
    free_one(d);
    throw;
  }
  return d;
}

// The name is checked before it reaches the name table. For HTML "DIV" is interned as "div", while
// an SVG "foreignObject" keeps its case. Interning allocates too, hence its place inside the try
// block.
Element* Document::create_element(std::string_view local_name, Namespace ns) noexcept {
  if (!valid_name(local_name)) return nullptr;
  try {
    std::string_view name =
        ns == Namespace::Html ? impl_->names.intern_lower(local_name) : impl_->names.intern(local_name);
    return TreeAccess::new_element(this, name, ns);
  } catch (std::bad_alloc const&) {
    return nullptr;
  }
}

Text* Document::create_text(std::string_view data) noexcept {
  try {
    return TreeAccess::new_text(this, data);
  } catch (std::bad_alloc const&) {
    return nullptr;
  }
}

Comment* Document::create_comment(std::string_view data) noexcept {
  try {
    return TreeAccess::new_comment(this, data);
  } catch (std::bad_alloc const&) {
    return nullptr;
  }
}

Fragment* Document::create_fragment() noexcept {
  try {
    return TreeAccess::new_fragment(this);
  } catch (std::bad_alloc const&) {
    return nullptr;
  }
}

// ---- well-known elements ------------------------------------------------------------------

Element* Document::document_element() const { return first_element_child(); }

namespace {
// Looks at direct children only and returns the first match. A null parent is accepted, so callers
// can pass document_element() unchecked.
Element* html_child(Element* parent, std::string_view name) {
  if (!parent) return nullptr;
  for (Element* e = parent->first_element_child(); e; e = e->next_element_sibling())
    if (e->is(Namespace::Html, name)) return e;
  return nullptr;
}
}  // namespace

Element* Document::head() const { return html_child(document_element(), "head"); }

Element* Document::body() const {
  Element* root = document_element();
  // A body element under a root other than an HTML html element, such as an svg root, is not
  // reported.
  if (!root || !root->is(Namespace::Html, "html")) return nullptr;
  return html_child(root, "body");
}

Doctype* Document::doctype() const {
  for (Node* n = first_child(); n; n = n->next_sibling())
    if (n->is_doctype()) return static_cast<Doctype*>(n);
  return nullptr;
}

}  // namespace quorvex::dom

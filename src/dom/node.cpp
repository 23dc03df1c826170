// Node navigation, tree mutation with notifications, text content and destruction.
#include "dom/internal.hpp"

namespace quorvex::dom {

// ---- downcasts and navigation -------------------------------------------------------------

Element* Node::as_element() { return is_element() ? static_cast<Element*>(this) : nullptr; }
Element const* Node::as_element() const { return is_element() ? static_cast<Element const*>(this) : nullptr; }
CharacterData* Node::as_character_data() {
  return (is_text() || is_comment()) ? static_cast<CharacterData*>(this) : nullptr;
}
CharacterData const* Node::as_character_data() const {
  return (is_text() || is_comment()) ? static_cast<CharacterData const*>(this) : nullptr;
}
Text* Node::as_text() { return is_text() ? static_cast<Text*>(this) : nullptr; }
Text const* Node::as_text() const { return is_text() ? static_cast<Text const*>(this) : nullptr; }

Element* Node::parent_element() const { return parent_ ? parent_->as_element() : nullptr; }

Element* Node::first_element_child() const {
  for (Node* n = first_child_; n; n = n->next_)
    if (n->is_element()) return static_cast<Element*>(n);
  return nullptr;
}

Element* Node::next_element_sibling() const {
  for (Node* n = next_; n; n = n->next_)
    if (n->is_element()) return static_cast<Element*>(n);
  return nullptr;
}

Element* Node::previous_element_sibling() const {
  for (Node* n = prev_; n; n = n->prev_)
    if (n->is_element()) return static_cast<Element*>(n);
  return nullptr;
}

Node* Node::next_skipping_children(Node const* root) const {
  for (Node const* n = this; n && n != root; n = n->parent_)
    if (n->next_) return n->next_;
  return nullptr;
}

Node* Node::next_in_tree(Node const* root) const {
  if (first_child_) return first_child_;
  return next_skipping_children(root);
}

bool Node::contains(Node const* other) const {
  for (Node const* n = other; n; n = n->parent_)
    if (n == this) return true;
  return false;
}

// ---- raw linking --------------------------------------------------------------------------

void TreeAccess::link_last(Node* parent, Node* child) {
  ++child->owner_->tree_version_;
  child->parent_ = parent;
  child->prev_ = parent->last_child_;
  child->next_ = nullptr;
  if (parent->last_child_)
    parent->last_child_->next_ = child;
  else
    parent->first_child_ = child;
  parent->last_child_ = child;
  ids(child->owner_).linked(child);
}

void TreeAccess::link_before(Node* parent, Node* child, Node* reference) {
  if (!reference) return link_last(parent, child);
  ++child->owner_->tree_version_;
  child->parent_ = parent;
  child->next_ = reference;
  child->prev_ = reference->prev_;
  if (reference->prev_)
    reference->prev_->next_ = child;
  else
    parent->first_child_ = child;
  reference->prev_ = child;
  ids(child->owner_).linked(child);
}

void TreeAccess::unlink(Node* node) {
  Node* parent = node->parent_;
  if (!parent) return;
  ids(node->owner_).unlinking(node);
  ++node->owner_->tree_version_;
  if (node->prev_)
    node->prev_->next_ = node->next_;
  else
    parent->first_child_ = node->next_;
  if (node->next_)
    node->next_->prev_ = node->prev_;
  else
    parent->last_child_ = node->prev_;
  node->parent_ = node->next_ = node->prev_ = nullptr;
}

void TreeAccess::mark_detached(Node* node) {
  if (node->is_document()) return;
  node->owner_->impl_->detached.insert(node);
}

void TreeAccess::mark_attached(Node* node) { node->owner_->impl_->detached.erase(node); }

// ---- mutation -----------------------------------------------------------------------------

namespace {

bool fire_removed(Node* node) {
  Hooks const& h = node->owner_document()->hooks();
  return call_client(h.removed, node, h.user);
}

bool fire_inserted(Node* node) {
  Hooks const& h = node->owner_document()->hooks();
  return call_client(h.inserted, node, h.user);
}

bool detach(Node* node, bool notify) {
  Node* parent = node->parent();
  if (!parent) return false;
  // Register first: the only step that can fail, so a failure leaves the tree untouched.
  try {
    TreeAccess::mark_detached(node);
  } catch (std::bad_alloc const&) {
    return false;
  }
  if (notify && !fire_removed(node)) {
    if (node->parent()) TreeAccess::mark_attached(node);
    return false;
  }
  // The hook may have moved the node itself; only unlink it from where it was.
  if (node->parent() == parent) TreeAccess::unlink(node);
  return true;
}

bool insertable(Node* parent, Node* child, Node* reference) {
  if (!parent || !child || child == parent) return false;
  if (!parent->is_container() || child->is_document()) return false;
  if (child->owner_document() != parent->owner_document()) return false;
  if (reference && reference->parent() != parent) return false;
  // The ancestor walk costs the parent's depth; a childless node cannot hold the parent.
  if (child->first_child() && child->contains(parent)) return false;
  return true;
}

// Where a node stood before it moved, to put it back when its insertion fails.
struct Place {
  Node* parent;
  Node* next;

  void restore(Node* node) const {
    if (!parent) return;  // it was detached, and still is registered so
    TreeAccess::link_before(parent, node, next && next->parent() == parent ? next : nullptr);
    TreeAccess::mark_attached(node);
  }
};

// Links `child` in and fires `inserted`. When the hook throws, the child goes back to `from`
// without further notifications.
bool link_and_notify(Node* parent, Node* child, Node* reference, Place from) {
  TreeAccess::link_before(parent, child, reference);
  if (!fire_inserted(child)) {
    if (child->parent() == parent) {
      TreeAccess::unlink(child);
      from.restore(child);
    }
    return false;
  }
  TreeAccess::mark_attached(child);
  return true;
}

bool insert_one(Node* parent, Node* child, Node* reference) {
  Place from{child->parent(), child->next_sibling()};
  if (child->parent() && !detach(child, true)) return false;
  // A hook may have rearranged things; stay safe.
  if (reference && reference->parent() != parent) reference = nullptr;
  if (child->parent() || (child->first_child() && child->contains(parent))) return false;
  return link_and_notify(parent, child, reference, from);
}

// Moves the children in order; a failure stops the move, leaving the failed child and the
// rest in the fragment and those before it inserted.
bool insert_children_of(Fragment* fragment, Node* parent, Node* reference) {
  while (Node* c = fragment->first_child()) {
    TreeAccess::unlink(c);  // moving out of a fragment is not a removal from the tree
    if (reference && reference->parent() != parent) reference = nullptr;
    if (!link_and_notify(parent, c, reference, Place{fragment, fragment->first_child()})) return false;
  }
  return true;
}

bool insert(Node* parent, Node* child, Node* reference) {
  if (!insertable(parent, child, reference)) return false;
  if (child == reference) return true;  // already in place
  if (child->is_fragment()) return insert_children_of(static_cast<Fragment*>(child), parent, reference);
  return insert_one(parent, child, reference);
}

}  // namespace

bool Node::append_child(Node* child) noexcept { return insert(this, child, nullptr); }
bool Node::insert_before(Node* child, Node* reference) noexcept { return insert(this, child, reference); }
bool Node::remove() noexcept { return detach(this, true); }
bool Node::remove_without_hooks() noexcept { return detach(this, false); }

// ---- text content -------------------------------------------------------------------------

void Node::append_text_content(std::string& out) const {
  if (auto const* cd = as_character_data()) {
    out.append(cd->data());
    return;
  }
  if (!is_container()) return;
  for (Node const* n = first_child_; n; n = n->next_in_tree(this))
    if (n->is_text()) out.append(static_cast<Text const*>(n)->data());
}

std::string Node::text_content() const {
  std::string out;
  append_text_content(out);
  return out;
}

bool Node::set_text_content(std::string_view text) noexcept {
  if (auto* cd = as_character_data()) return cd->set_data(text);
  if (!is_element() && !is_fragment()) return false;
  while (Node* c = first_child_) {
    destroy(c);
    if (first_child_ == c) return false;  // a hook put it back
  }
  if (text.empty()) return true;
  Text* t = owner_->create_text(text);
  if (!t) return false;
  if (append_child(t)) return true;
  destroy(t);
  return false;
}

// ---- destruction --------------------------------------------------------------------------

void TreeAccess::fire_destroyed(Node* root) {
  Document* doc = root->owner_;
  for (Node* n = root; n; n = n->next_in_tree(root)) {
    Hooks const& h = doc->hooks_;
    call_client(h.destroyed, n, h.user);  // destruction goes on whatever the hook does
    if (!n->is_document()) release_layers(n);
  }
}

void TreeAccess::free_one(Node* node) {
  Document* doc = node->owner_;
  ++doc->tree_version_;  // its address may come back as another node
  free_layer_slots(node);
  size_t size = 0;
  switch (node->kind_) {
    case NodeKind::Element:
      static_cast<Element*>(node)->~Element();
      size = sizeof(Element);
      break;
    case NodeKind::Text:
      static_cast<Text*>(node)->~Text();
      size = sizeof(Text);
      break;
    case NodeKind::Comment:
      static_cast<Comment*>(node)->~Comment();
      size = sizeof(Comment);
      break;
    case NodeKind::Doctype:
      static_cast<Doctype*>(node)->~Doctype();
      size = sizeof(Doctype);
      break;
    case NodeKind::Fragment:
      static_cast<Fragment*>(node)->~Fragment();
      size = sizeof(Fragment);
      break;
    case NodeKind::Document: return;  // freed by Document::destroy
  }
  doc->impl_->pool.release(node, size);
  --doc->node_count_;
}

// Frees leaves first: always the first child of the current node, so each step is O(1).
void TreeAccess::free_subtree(Node* root) {
  Node* n = root;
  for (;;) {
    while (n->first_child_) n = n->first_child_;
    if (n == root) break;
    Node* parent = n->parent_;
    Node* next = n->next_;
    parent->first_child_ = next;
    if (next)
      next->prev_ = nullptr;
    else
      parent->last_child_ = nullptr;
    free_one(n);
    n = next ? next : parent;
  }
  free_one(root);
}

void TreeAccess::destroy_detached_subtree(Node* root) {
  fire_destroyed(root);
  free_subtree(root);
}

void destroy(Node* node) noexcept {
  if (!node) return;
  if (node->is_document()) return Document::destroy(static_cast<Document*>(node));
  if (node->parent()) fire_removed(node);  // destruction goes on whatever the hook does
  TreeAccess::unlink(node);
  TreeAccess::mark_attached(node);  // leaves the detached registry, if it was there
  TreeAccess::destroy_detached_subtree(node);
}

}  // namespace quorvex::dom

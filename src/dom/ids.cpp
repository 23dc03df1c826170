// The document's index of elements by id, and element_by_id() over it.
#include <algorithm>

#include "dom/ids.hpp"

#include "dom/internal.hpp"

namespace quorvex::dom {

namespace {

thread_local uint64_t t_steps = 0;

bool in_document(Node const* node) {
  Node const* n = node;
  for (; n->parent(); n = n->parent()) ++t_steps;
  return n->is_document();
}

// Whether `a` comes before `b` in document order; both in one tree, and not the same node.
bool precedes(Node const* a, Node const* b) {
  size_t depth_a = 0, depth_b = 0;
  for (Node const* n = a; n->parent(); n = n->parent()) ++depth_a;
  for (Node const* n = b; n->parent(); n = n->parent()) ++depth_b;
  t_steps += depth_a + depth_b;
  Node const* x = a;
  Node const* y = b;
  for (; depth_a > depth_b; --depth_a) x = x->parent();
  for (; depth_b > depth_a; --depth_b) y = y->parent();
  if (x == y) return x == a;  // one holds the other, and comes first
  while (x->parent() != y->parent()) {
    ++t_steps;
    x = x->parent();
    y = y->parent();
  }
  // Siblings: both walk on at once, so that the walk costs the distance between them.
  for (Node const *p = x->next_sibling(), *q = y->next_sibling();; p = p->next_sibling(), q = q->next_sibling()) {
    ++t_steps;
    if (p == y || !q) return true;
    if (q == x || !p) return false;
  }
}

// A walk for when the index cannot be built (memory ran out).
Element* walk_for(Node const* root, std::string_view id) {
  for (Node const* n = root; n; n = n->next_in_tree(root)) {
    ++t_steps;
    Element const* e = n->as_element();
    if (e && e->id() == id) return const_cast<Element*>(e);
  }
  return nullptr;
}

}  // namespace

uint64_t id_index_steps() { return t_steps; }

void IdIndex::add(Element* element) noexcept {
  std::string_view const id = element->id();
  try {
    auto found = map_.find(id);
    if (found == map_.end()) found = map_.try_emplace(String(id.data(), id.size())).first;
    Entry& entry = found->second;
    if (std::find(entry.elements.begin(), entry.elements.end(), element) != entry.elements.end()) return;
    entry.elements.push_back(element);
    entry.ordered = entry.elements.size() == 1;
  } catch (std::bad_alloc const&) {
    drop();
  }
}

void IdIndex::remove(Element* element) noexcept {
  auto found = map_.find(element->id());
  if (found == map_.end()) return;
  auto& list = found->second.elements;
  if (auto at = std::find(list.begin(), list.end(), element); at != list.end()) list.erase(at);  // keeps the order
  if (list.empty()) map_.erase(found);
}

void IdIndex::drop() noexcept {
  map_.clear();
  built_ = false;
}

void IdIndex::build(Document const& doc) noexcept {
  map_.clear();
  built_ = true;
  for (Node const* n = &doc; n && built_; n = n->next_in_tree(&doc)) {
    ++t_steps;
    Element const* e = n->as_element();
    if (e && !e->id().empty()) add(const_cast<Element*>(e));
  }
}

// Only a subtree that holds an element can hold an id: text, comments and doctypes cost nothing,
// and neither does a childless element without one. The rest first asks whether the subtree is
// in the document's tree.
void IdIndex::linked(Node* child) noexcept {
  if (!active() || !child->is_element()) return;
  if (!child->first_child() && child->as_element()->id().empty()) return;
  if (!in_document(child)) return;
  for (Node* n = child; n && built_; n = n->next_in_tree(child)) {
    ++t_steps;
    Element* e = n->as_element();
    if (e && !e->id().empty()) add(e);
  }
}

void IdIndex::unlinking(Node* node) noexcept {
  if (!active() || !node->is_element()) return;
  if (!node->first_child() && node->as_element()->id().empty()) return;
  if (!in_document(node)) return;
  for (Node* n = node; n; n = n->next_in_tree(node)) {
    ++t_steps;
    Element* e = n->as_element();
    if (e && !e->id().empty()) remove(e);
  }
}

void IdIndex::forget(Element* element) noexcept {
  if (!active() || element->id().empty() || !in_document(element)) return;
  remove(element);
}

void IdIndex::note(Element* element) noexcept {
  if (!active() || element->id().empty() || !in_document(element)) return;
  add(element);
}

Element* IdIndex::find(Document const& doc, std::string_view id, Node const* within) noexcept {
  if (id.empty()) return nullptr;
  if (!built_) build(doc);
  if (!built_) return walk_for(within ? within : &doc, id);
  ++t_steps;
  auto found = map_.find(id);
  if (found == map_.end()) return nullptr;
  Entry& entry = found->second;
  if (!entry.ordered) {
    std::sort(entry.elements.begin(), entry.elements.end(), [](Element* a, Element* b) { return precedes(a, b); });
    entry.ordered = true;
  }
  for (Element* e : entry.elements) {
    if (!within || within == &doc) return e;
    for (Node const* n = e; n; n = n->parent()) {
      ++t_steps;
      if (n == within) return e;
    }
  }
  return nullptr;
}

Element* element_by_id(Document const& document, std::string_view id, Node const* within) noexcept {
  return TreeAccess::ids(const_cast<Document*>(&document)).find(document, id, within);
}

}  // namespace quorvex::dom

// Node life, tree edits and dirty marking.
#include <stdexcept>
#include <utility>

#include "flex/flex.hpp"

namespace quorvex::flex {

namespace {
Config const kDefaultConfig{};
}

// A page has about one node per block, and the document pipeline's memory budget is 1 KB per
// block for everything it keeps: a node, with the allocator's 8-byte header, takes about a
// quarter of it. Fields most nodes leave unset belong in side storage, not here.
static_assert(sizeof(Node) <= 264, "flex::Node outgrew its share of the per-block memory budget");

Node::Node(Config const* config) : config_(config) {}

Node::~Node() {
  // Deleting children from their owner's destructor would recurse once per level. Gather the
  // whole subtree first, level by level, so that each node dies with no children left. On a
  // large tree that was last touched long ago every node is a trip to memory: gathering level
  // by level knows the nodes some way ahead of the one at hand, and asks for them early.
  if (children_.empty()) return;
  std::vector<Node*> all(children_.begin(), children_.end());
  children_.release();
  constexpr std::size_t kAhead = 16;
  for (std::size_t i = 0; i < all.size(); ++i) {
    if (i + kAhead < all.size()) __builtin_prefetch(&all[i + kAhead]->children_);
    Node* node = all[i];
    all.insert(all.end(), node->children_.begin(), node->children_.end());
    node->children_.release();
  }
  for (std::size_t i = 0; i < all.size(); ++i) {
    if (i + kAhead < all.size()) {
      auto const* bytes = reinterpret_cast<char const*>(all[i + kAhead]);
      for (std::size_t at = 0; at < sizeof(Node); at += 64) __builtin_prefetch(bytes + at);
    }
    delete all[i];
  }
}

std::unique_ptr<Node> Node::make_in(void* storage, Config const* config) {
  Node* node = ::new (storage) Node(config);
  node->state_.provided_storage = true;
  return std::unique_ptr<Node>(node);
}

void* Node::operator new(std::size_t size) { return ::operator new(size); }

void Node::operator delete(Node* node, std::destroying_delete_t) {
  bool const provided = node->state_.provided_storage;
  node->~Node();
  if (!provided) ::operator delete(node, sizeof(Node));
}

Config const& Node::config() const { return config_ ? *config_ : kDefaultConfig; }

Node& Node::insert_child(std::unique_ptr<Node> child, std::size_t index) {
  if (!child) throw std::invalid_argument("flex: null child");
  if (child->owner_) throw std::logic_error("flex: node already has an owner");
  if (index > children_.size()) index = children_.size();
  children_.insert(index, child.get());
  child->owner_ = this;
  Node& ref = *child.release();
  mark_dirty();
  return ref;
}

Node& Node::append_child(std::unique_ptr<Node> child) { return insert_child(std::move(child), children_.size()); }

std::unique_ptr<Node> Node::remove_child(std::size_t index) {
  if (index >= children_.size()) return nullptr;
  std::unique_ptr<Node> child(children_.erase(index));
  child->owner_ = nullptr;
  child->state_.layout = {};
  mark_dirty();
  return child;
}

void Node::set_measure_function(MeasureFunction fn) {
  if (measure_ == fn) return;
  measure_ = fn;
  mark_dirty();
}

void Node::set_baseline_function(BaselineFunction fn) {
  if (baseline_ == fn) return;
  baseline_ = fn;
  mark_dirty();
}

std::span<Fragment const> Node::fragments() const {
  return state_.extra ? std::span<Fragment const>(state_.extra->fragments) : std::span<Fragment const>();
}

void Node::mark_dirty() {
  // Walk up until an already dirty ancestor: everything above it is dirty too.
  for (Node* n = this; n && !n->state_.dirty; n = n->owner_) n->state_.dirty = true;
}

}  // namespace quorvex::flex

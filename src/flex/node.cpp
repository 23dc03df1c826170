// Node life, tree edits and dirty marking.
#include <stdexcept>
#include <utility>

#include "flex/flex.hpp"

namespace quorvex::flex {

namespace {
Config const kDefaultConfig{};
}

Node::Node(Config const* config) : config_(config) {}

Node::~Node() {
  // Unique pointers would destroy the subtree recursively, one stack frame per level. Move
  // every child list into an explicit stack first, so each node dies with no children left.
  std::vector<std::unique_ptr<Node>> pending = std::move(children_);
  while (!pending.empty()) {
    std::unique_ptr<Node> node = std::move(pending.back());
    pending.pop_back();
    for (auto& child : node->children_) pending.push_back(std::move(child));
    node->children_.clear();
  }
}

Config const& Node::config() const { return config_ ? *config_ : kDefaultConfig; }

Node& Node::insert_child(std::unique_ptr<Node> child, std::size_t index) {
  if (!child) throw std::invalid_argument("flex: null child");
  if (child->owner_) throw std::logic_error("flex: node already has an owner");
  if (index > children_.size()) index = children_.size();
  child->owner_ = this;
  Node& ref = *child;
  children_.insert(children_.begin() + static_cast<std::ptrdiff_t>(index), std::move(child));
  mark_dirty();
  return ref;
}

Node& Node::append_child(std::unique_ptr<Node> child) { return insert_child(std::move(child), children_.size()); }

std::unique_ptr<Node> Node::remove_child(std::size_t index) {
  if (index >= children_.size()) return nullptr;
  std::unique_ptr<Node> child = std::move(children_[index]);
  children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(index));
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

void Node::mark_dirty() {
  // Walk up until an already dirty ancestor: everything above it is dirty too.
  for (Node* n = this; n && !n->state_.dirty; n = n->owner_) n->state_.dirty = true;
}

}  // namespace quorvex::flex

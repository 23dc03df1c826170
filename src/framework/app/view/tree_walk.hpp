// Pre-order walks over a widget tree with an explicit stack: a hostile depth costs heap, not
// the call stack. Callbacks must not add or remove children of the nodes being walked.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

namespace quorvex::detail {

// The first node of `start`'s subtree (itself first, then children in order, each subtree
// before the next sibling) for which `pred` is true; null when none.
template <class Node, class Pred>
Node* find_preorder(Node& start, Pred&& pred) {
  if (pred(start)) return &start;
  std::vector<std::pair<Node*, size_t>> stack;
  stack.emplace_back(&start, 0);
  while (!stack.empty()) {
    Node* const node = stack.back().first;
    size_t const next = stack.back().second;
    if (next == node->children.size()) {
      stack.pop_back();
      continue;
    }
    ++stack.back().second;
    Node& child = node->children[next];
    if (pred(child)) return &child;
    if (!child.children.empty()) stack.emplace_back(&child, 0);
  }
  return nullptr;
}

// Calls `visit` on every node of `start`'s subtree in pre-order.
template <class Node, class Visit>
void for_each_preorder(Node& start, Visit&& visit) {
  find_preorder(start, [&](Node& node) {
    visit(node);
    return false;
  });
}

// Walks the children of `start` in pre-order: `enter(node, parent, index)` when a node is
// reached (`parent` is null for a child of `start`, `index` its position among its siblings) and
// returns whether to walk its children; `leave(node)` after the children of an entered node.
template <class Node, class Enter, class Leave>
void walk_children(Node& start, Enter&& enter, Leave&& leave) {
  std::vector<std::pair<Node*, size_t>> stack;
  stack.emplace_back(&start, 0);
  while (!stack.empty()) {
    Node* const node = stack.back().first;
    size_t const next = stack.back().second;
    if (next == node->children.size()) {
      stack.pop_back();
      if (node != &start) leave(*node);  // only entered nodes are stacked
      continue;
    }
    ++stack.back().second;
    Node& child = node->children[next];
    Node* const parent = node == &start ? nullptr : node;
    if (enter(child, parent, next)) stack.emplace_back(&child, 0);
  }
}

}  // namespace quorvex::detail

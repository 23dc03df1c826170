// Pre-order walks over a widget tree with an explicit stack: a hostile depth costs heap, not
// the call stack. Callbacks must not add or remove children of the nodes being walked.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

namespace quorvex::detail {

// What a pre-order walk does after reaching a node.
enum class WalkStep { Skip, Descend, Stop };

// Walks the children of `start` in pre-order: `enter(node, parent, index)` when a node is
// reached (`parent` is null for a child of `start`, `index` its position among its siblings)
// answers whether to walk its children or stop the walk; `leave(node)` comes after the
// children of a node entered with Descend, unless the walk stopped.
template <class Node, class Enter, class Leave>
void walk_children(Node& start, Enter&& enter, Leave&& leave) {
  std::vector<std::pair<Node*, size_t>> stack;
  stack.emplace_back(&start, 0);
  while (!stack.empty()) {
    Node* const node = stack.back().first;
    size_t const next = stack.back().second;
    if (next == node->children.size()) {
      stack.pop_back();
      if (node != &start) leave(*node);  // only nodes entered with Descend are stacked
      continue;
    }
    ++stack.back().second;
    Node& child = node->children[next];
    WalkStep const step = enter(child, node == &start ? nullptr : node, next);
    if (step == WalkStep::Stop) return;
    if (step == WalkStep::Descend) stack.emplace_back(&child, 0);
  }
}

// The first node of `start`'s subtree (itself first, then children in order, each subtree
// before the next sibling) for which `pred` is true; null when none.
template <class Node, class Pred>
Node* find_preorder(Node& start, Pred&& pred) {
  if (pred(start)) return &start;
  Node* found = nullptr;
  walk_children(
      start,
      [&](Node& node, Node*, size_t) {
        if (!pred(node)) return node.children.empty() ? WalkStep::Skip : WalkStep::Descend;
        found = &node;
        return WalkStep::Stop;
      },
      [](Node&) {});
  return found;
}

// Calls `visit` on every node of `start`'s subtree in pre-order.
template <class Node, class Visit>
void for_each_preorder(Node& start, Visit&& visit) {
  find_preorder(start, [&](Node& node) {
    visit(node);
    return false;
  });
}

}  // namespace quorvex::detail

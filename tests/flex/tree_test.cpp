// The tree's own bookkeeping: child lists through every edit.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "flex/flex.hpp"

namespace quorvex::flex {
namespace {

// Each node carries its own number in its context, so a node whose memory was handed out twice
// shows as a wrong number.
void* tag(std::uintptr_t n) { return reinterpret_cast<void*>(n); }

void expect_children(Node const& owner, std::vector<Node*> const& model) {
  ASSERT_EQ(owner.child_count(), model.size());
  for (std::size_t i = 0; i < model.size(); ++i) {
    EXPECT_EQ(owner.child(i), model[i]) << i;
    EXPECT_EQ(model[i]->owner(), &owner);
  }
  EXPECT_EQ(owner.child(model.size()), nullptr);
}

// Lists of no, one and more children change representation as they grow and shrink: every
// sequence of inserts (anywhere), removals and reservations keeps the order a vector keeps.
TEST(FlexTree, ChildListsFollowEveryEdit) {
  std::mt19937 rng(7);
  for (int round = 0; round < 200; ++round) {
    Node owner;
    std::vector<Node*> model;
    for (int step = 0; step < 40; ++step) {
      std::uint32_t const op = rng() % 8;
      if (op < 4 || model.empty()) {
        std::size_t const at = rng() % (model.size() + 1);
        auto child = std::make_unique<Node>();
        child->set_context(tag(step));
        model.insert(model.begin() + static_cast<std::ptrdiff_t>(at), child.get());
        owner.insert_child(std::move(child), at);
      } else if (op < 7) {
        std::size_t const at = rng() % model.size();
        std::unique_ptr<Node> removed = owner.remove_child(at);
        ASSERT_EQ(removed.get(), model[at]);
        EXPECT_EQ(removed->owner(), nullptr);
        model.erase(model.begin() + static_cast<std::ptrdiff_t>(at));
      } else {
        owner.reserve_children(rng() % 6);
      }
      expect_children(owner, model);
    }
    EXPECT_EQ(owner.remove_child(model.size()), nullptr);
  }
}

// A single child and a list that grew and shrank back lay out alike.
TEST(FlexTree, OneChildLaysOutAsInAList) {
  for (bool grown : {false, true}) {
    Node root;
    root.set_padding(Edge::Left, 5);
    Node& kept = root.append_child(std::make_unique<Node>());
    kept.set_height(20);
    kept.set_margin(Edge::Top, 3);
    if (grown) {
      root.append_child(std::make_unique<Node>());
      root.remove_child(1);
    }
    calculate_layout(root, 100, kUndefined);
    EXPECT_EQ(root.layout().height, 23.0f) << grown;
    EXPECT_EQ(kept.layout().left, 5.0f) << grown;
    EXPECT_EQ(kept.layout().top, 3.0f) << grown;
    EXPECT_EQ(kept.layout().width, 95.0f) << grown;
  }
}

// Nodes made in storage the caller owns are owned like any other, but deleting one (with its
// owner, or by dropping what remove_child gave back) must only end its life: freeing the storage
// would crash or, under the sanitizers, be reported. Trees mixing both kinds, edited and
// destroyed, lay out as heap-only trees, and a place freed by a removal takes a new node.
TEST(FlexTree, NodesInProvidedStorageAreDestroyedNotFreed) {
  // Bit i: the i-th node made comes from the storage (0 is the root).
  for (unsigned const from_storage : {0x00u, 0x3fu, 0x15u, 0x2au}) {
    alignas(Node) std::byte storage[6][sizeof(Node)];
    auto make = [&](int i) {
      return (from_storage >> i & 1) ? Node::make_in(storage[i]) : std::make_unique<Node>();
    };
    std::unique_ptr<Node> root = make(0);
    root->set_width(100);
    root->append_child(make(1)).set_height(10);
    Node& middle = root->append_child(make(2));
    middle.append_child(make(3)).set_height(5);
    middle.append_child(make(4)).set_height(6);
    root->remove_child(0);                               // dropped: destroyed alone
    std::unique_ptr<Node> moved = root->remove_child(0);  // with its children
    root->append_child(make(1)).set_height(7);            // into the place just freed
    root->append_child(std::move(moved));
    root->append_child(make(5)).set_height(2);
    middle.remove_child(0);
    calculate_layout(*root, kUndefined, kUndefined);
    EXPECT_EQ(root->layout().height, 15.0f) << from_storage;
    EXPECT_EQ(middle.layout().top, 7.0f) << from_storage;
    EXPECT_EQ(middle.layout().height, 6.0f) << from_storage;
    EXPECT_EQ(root->child(2)->layout().top, 13.0f) << from_storage;
    root.reset();  // the rest, the root last
  }
}

}  // namespace
}  // namespace quorvex::flex

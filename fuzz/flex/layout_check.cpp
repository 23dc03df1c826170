// Builds a flex tree from fuzzer bytes, lays it out, changes it and lays it out again, and
// compares the result with a fresh layout of the changed tree.
#include "layout_check.hpp"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "flex/flex.hpp"

namespace quorvex::flex::fuzzing {

namespace {

// A cursor over the input drives a small interpreter: each opcode adds a node, moves to the owner,
// attaches measuring callbacks or sets a style on the current node. The check decodes the same
// bytes twice, so nodes with equal indices in the two trees correspond. Only one tree is laid out
// before both receive the same change, so differing results point to state kept from that earlier
// layout. Reads past the end yield zero, so a truncated operation still decodes.
class Bytes {
 public:
  Bytes(std::uint8_t const* data, std::size_t size) : data_(data), size_(size) {}
  bool empty() const { return pos_ >= size_; }
  std::uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  // The first byte modulo 8 picks the kind, and 4 to 7 give ordinary values from 0 to 637.5 in
  // steps of 2.5: bytes 4, 40 give 100. Exhausted input reads as kind 0, hence NaN.
  float number() {
    std::uint8_t const kind = byte();
    switch (kind % 8) {
      case 0: return std::nanf("");
      case 1: return INFINITY;
      case 2: return -static_cast<float>(byte());
      case 3: {
        float v = 0;
        // Fills the float's own bytes, so any bit pattern can come out, including NaN, infinities
        // and subnormals.
        for (int i = 0; i < 4; ++i) reinterpret_cast<std::uint8_t*>(&v)[i] = byte();
        return v;
      }
      default: return static_cast<float>(byte()) * 2.5f;
    }
  }

 private:
  std::uint8_t const* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

Size measure(Node const& node, float width, MeasureMode mode, float, MeasureMode) {
  auto const* sizes = static_cast<float const*>(node.context());
  float w = sizes[0];
  // Only a finite limit in a constrained mode shrinks the width: a stored 100 becomes 60 under a
  // limit of 60. A stored NaN stays, because the comparison is then false.
  if (mode != MeasureMode::Undefined && std::isfinite(width) && width < w) w = width;
  return {w, sizes[1]};
}

float baseline(Node const& node, float, float height) {
  // The product is zero for a finite height but NaN for a NaN or infinite one, so such a height
  // reaches the result.
  return static_cast<float const*>(node.context())[2] + height * 0.0f;
}

void apply_property(Node& n, Bytes& in) {
  std::uint8_t const op = in.byte();
  // Read even for properties without an edge, so every property operation uses at least two bytes
  // of remaining input.
  Edge const edge = static_cast<Edge>(in.byte() % 4);
  switch (op % 28) {
    case 0: n.set_flex_direction(static_cast<FlexDirection>(in.byte() % 4)); break;
    case 1: n.set_justify_content(static_cast<Justify>(in.byte() % 6)); break;
    case 2: n.set_align_items(static_cast<Align>(in.byte() % 9)); break;
    case 3: n.set_align_self(static_cast<Align>(in.byte() % 9)); break;
    case 4: n.set_align_content(static_cast<Align>(in.byte() % 9)); break;
    case 5: n.set_flex_wrap(static_cast<Wrap>(in.byte() % 3)); break;
    case 6: n.set_position_type(static_cast<PositionType>(in.byte() % 3)); break;
    case 7: n.set_display(static_cast<Display>(in.byte() % 3)); break;
    case 8: n.set_box_sizing(static_cast<BoxSizing>(in.byte() % 2)); break;
    case 9: n.set_flex_grow(in.number()); break;
    case 10: n.set_flex_shrink(in.number()); break;
    case 11: n.set_flex_basis(in.number()); break;
    case 12: n.set_flex_basis_percent(in.number()); break;
    case 13: n.set_margin(edge, in.number()); break;
    case 14: n.set_margin_auto(edge); break;
    case 15: n.set_padding(edge, in.number()); break;
    case 16: n.set_padding_percent(edge, in.number()); break;
    case 17: n.set_border(edge, in.number()); break;
    case 18: n.set_position(edge, in.number()); break;
    case 19: n.set_position_percent(edge, in.number()); break;
    case 20:
      in.byte() % 2 ? n.set_width(in.number()) : n.set_width(Value{kUndefined, static_cast<Unit>(in.byte() % 7)});
      break;
    case 21: n.set_height_percent(in.number()); break;
    case 22: n.set_width_percent(in.number()); break;
    case 23:
      in.byte() % 2 ? n.set_height(in.number()) : n.set_height(Value{kUndefined, static_cast<Unit>(in.byte() % 7)});
      break;
    case 24: in.byte() % 2 ? n.set_min_width(in.number()) : n.set_max_width(in.number()); break;
    case 25: in.byte() % 2 ? n.set_min_height_percent(in.number()) : n.set_max_height(in.number()); break;
    case 26: n.set_gap(static_cast<Gutter>(in.byte() % 3), in.number()); break;
    case 27: {
      GridTrack tracks[20];
      // The remainder is 0 to 20, which fits the array; a byte of 41 gives 20.
      std::size_t const count = in.byte() % 21;
      // Braced initialisers evaluate left to right, so the kind byte is read before the number.
      for (std::size_t i = 0; i < count; ++i) tracks[i] = {static_cast<TrackKind>(in.byte() % 4), in.number()};
      n.set_grid_template_columns(tracks, count);
      break;
    }
  }
}

bool sane(Node const& n) {
  Layout const& l = n.layout();
  return !std::isnan(l.left) && !std::isnan(l.top) && !std::isnan(l.width) && !std::isnan(l.height);
}

// The nodes hold raw pointers into the contexts arrays, so both must stay together. The all list
// keeps creation order with the root first, and its initialiser needs root declared before it.
struct Tree {
  std::unique_ptr<Node> root = std::make_unique<Node>();
  std::vector<Node*> all{root.get()};
  std::vector<std::unique_ptr<float[]>> contexts;
};

// The same bytes always build the same tree.
Tree build(std::uint8_t const* data, std::size_t size) {
  Tree t;
  Bytes in(data, size);
  Node* current = t.root.get();
  while (!in.empty()) {
    // Values 0 to 2 append a child and descend, 3 climbs, 4 makes a childless node measurable, and
    // the rest set a property. A 4 on a node with children also sets a property.
    std::uint8_t const op = in.byte() % 8;
    if (op < 3) {
      current = &current->append_child(std::make_unique<Node>());
      t.all.push_back(current);
    } else if (op == 3) {
      if (current->owner()) current = current->owner();
    } else if (op == 4 && current->child_count() == 0) {
      auto sizes = std::make_unique<float[]>(3);
      sizes[0] = in.number(), sizes[1] = in.number(), sizes[2] = in.number();
      current->set_context(sizes.get());
      current->set_measure_function(measure);
      if (in.byte() % 2) current->set_baseline_function(baseline);
      // Moving the pointer leaves the array where it is, so the context set above stays valid even
      // when the vector grows.
      t.contexts.push_back(std::move(sizes));
    } else {
      apply_property(*current, in);
    }
  }
  return t;
}

void change(Tree& t, std::size_t size) {
  // Depends only on the input size, so both trees get the same width: size 700 gives 100.
  t.root->set_width(std::fmod(static_cast<float>(size), 300.0f));
  t.all.back()->set_margin(Edge::Top, 3);
}

// The tolerance grows with the first value: 0.01 at 0, 1.01 at 100. NaN on either side compares as
// different.
bool same(float a, float b) { return std::fabs(a - b) <= 0.01f * (1.0f + std::fabs(a)); }

std::string describe(char const* what, std::size_t index) {
  return std::string(what) + " at node " + std::to_string(index);
}

}  // namespace

std::string check_relayout(std::uint8_t const* data, std::size_t size) {
  Tree relaid = build(data, size);
  calculate_layout(*relaid.root, 400, kUndefined);
  for (std::size_t i = 0; i < relaid.all.size(); ++i)
    if (!sane(*relaid.all[i])) return describe("NaN in the first layout", i);
  change(relaid, size);
  // The available space changes along with the styles: the width becomes undefined and the height
  // definite.
  calculate_layout(*relaid.root, kUndefined, 300);

  Tree fresh = build(data, size);
  change(fresh, size);
  calculate_layout(*fresh.root, kUndefined, 300);
  for (std::size_t i = 0; i < fresh.all.size(); ++i) {
    Layout const& a = relaid.all[i]->layout();
    Layout const& b = fresh.all[i]->layout();
    // Only the fresh side needs this test, since a NaN in the relaid tree alone fails the
    // comparison below.
    if (!sane(*fresh.all[i])) return describe("NaN in the fresh layout", i);
    if (!same(a.left, b.left) || !same(a.top, b.top) || !same(a.width, b.width) || !same(a.height, b.height))
      return describe("relayout differs from a fresh layout", i);
  }
  return {};
}

}  // namespace quorvex::flex::fuzzing

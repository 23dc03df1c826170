// The paint order of blocks.
#include "framework/core/stacking.hpp"

#include <algorithm>

namespace quorvex::detail {

namespace {

// Where a block is listed: with the unit it paints in (in-flow blocks and floats) or with its
// stacking context (negative, level-0 and positive layers).
enum Layer : uint8_t { kFlow, kFloat, kInline, kNegative, kLevelZero, kPositive, kLayers };

bool opens_context(StackingInput const& b) { return opens_stacking_context(b); }

Layer layer_of(StackingInput const& b) {
  if (opens_context(b)) return b.z_index < 0 ? kNegative : b.z_index > 0 ? kPositive : kLevelZero;
  if (b.positioned) return kLevelZero;
  return b.floated ? kFloat : b.atomic_inline ? kInline : kFlow;
}

// The members of every unit's layers: blocks grouped by (unit + 1) * kLayers + layer, in document
// order within a group (the page is unit -1).
struct Layers {
  std::vector<uint32_t> start;  // per group, one more at the end
  std::vector<int32_t> members;
  std::span<int32_t const> of(int32_t unit, Layer layer) const {
    size_t const g = size_t(unit + 1) * kLayers + layer;
    return {members.data() + start[g], members.data() + start[g + 1]};
  }
};

struct Frame {
  int32_t unit;    // -1: the page
  bool context;    // a stacking context (the page is one)
  size_t pending;  // a context's first thumb in the waiting list
  uint8_t stage = 0;
  uint32_t next = 0;
  uint32_t next_inline = 0;  // the inline stage's next inline block
};

}  // namespace

bool opens_stacking_context(StackingInput const& b) { return !b.z_auto || b.z_index != 0 || b.isolated; }

bool in_level_zero_layer(StackingInput const& b) { return layer_of(b) == kLevelZero; }

void stacking_order(std::span<StackingInput const> in, std::vector<PaintItem>& list, size_t* page_flow) {
  auto const n = int32_t(in.size());
  auto parent_of = [&](int32_t i) {
    int32_t const p = in[size_t(i)].parent;
    return p >= 0 && p < i ? p : -1;
  };
  // Per block: its layer, the unit and the context it paints in, and its subtree's end.
  std::vector<uint8_t> layer(in.size());
  std::vector<int32_t> unit(in.size()), context(in.size()), end(in.size());
  std::vector<uint32_t> group(in.size());  // below (2^29 + 1) * kLayers
  for (int32_t i = 0; i < n; ++i) {
    int32_t const p = parent_of(i);
    layer[size_t(i)] = layer_of(in[size_t(i)]);
    unit[size_t(i)] = p < 0 ? -1 : layer[size_t(p)] != kFlow ? p : unit[size_t(p)];
    context[size_t(i)] = p < 0 ? -1 : opens_context(in[size_t(p)]) ? p : context[size_t(p)];
    bool const in_unit = layer[size_t(i)] == kFlow || layer[size_t(i)] == kFloat || layer[size_t(i)] == kInline;
    group[size_t(i)] = uint32_t(in_unit ? unit[size_t(i)] + 1 : context[size_t(i)] + 1) * kLayers + layer[size_t(i)];
    end[size_t(i)] = i + 1;
  }
  for (int32_t i = n - 1; i > 0; --i)
    if (int32_t const p = parent_of(i); p >= 0) end[size_t(p)] = std::max(end[size_t(p)], end[size_t(i)]);
  Layers layers;
  layers.start.assign((size_t(n) + 1) * kLayers + 1, 0);
  for (int32_t i = 0; i < n; ++i) ++layers.start[size_t(group[size_t(i)]) + 1];
  for (size_t g = 1; g < layers.start.size(); ++g) layers.start[g] += layers.start[g - 1];
  layers.members.resize(size_t(n));
  {
    std::vector<uint32_t> fill(layers.start.begin(), layers.start.end() - 1);
    for (int32_t i = 0; i < n; ++i) layers.members[fill[size_t(group[size_t(i)])]++] = i;
  }
  auto by_z = [&](int32_t a, int32_t b) { return in[size_t(a)].z_index < in[size_t(b)].z_index; };
  for (int32_t u = -1; u < n; ++u)
    for (Layer l : {kNegative, kPositive}) {
      size_t const g = size_t(u + 1) * kLayers + l;
      if (layers.start[g + 1] - layers.start[g] < 2) continue;
      std::stable_sort(layers.members.begin() + layers.start[g], layers.members.begin() + layers.start[g + 1], by_z);
    }

  list.clear();
  list.reserve(size_t(n) * 2);
  // Thumbs of scrollers waiting for their positioned descendants: block and subtree end.
  std::vector<std::pair<int32_t, int32_t>> waiting;
  auto release = [&](size_t from, int32_t before) {
    size_t kept = from;
    for (size_t k = from; k < waiting.size(); ++k) {
      if (waiting[k].second <= before)
        list.push_back({waiting[k].first, PaintPass::Scrollbar});
      else
        waiting[kept++] = waiting[k];
    }
    waiting.resize(kept);
  };
  std::vector<Frame> stack{{-1, true, 0}};
  auto enter = [&](int32_t u, size_t pending) {
    bool const ctx = opens_context(in[size_t(u)]);
    stack.push_back({u, ctx, ctx ? waiting.size() : pending});
  };
  while (!stack.empty()) {
    Frame& f = stack.back();
    int32_t const u = f.unit;
    std::span<int32_t const> const flow = layers.of(u, kFlow);
    switch (f.stage) {
      case 0:
        if (u >= 0) list.push_back({u, PaintPass::Box});
        f.stage = 1;
        break;
      case 1:  // negative layer
        if (f.context && f.next < layers.of(u, kNegative).size()) {
          enter(layers.of(u, kNegative)[f.next++], 0);
          break;
        }
        if (u < 0 && page_flow) *page_flow = list.size();
        for (int32_t m : flow) list.push_back({m, PaintPass::Box});
        f.stage = 2, f.next = 0;
        break;
      case 2:  // floats
        if (f.next < layers.of(u, kFloat).size()) {
          enter(layers.of(u, kFloat)[f.next++], f.pending);
          break;
        }
        f.stage = 3, f.next = 0, f.next_inline = 0;
        break;
      case 3: {  // the inline layer: content, and each inline block whole, in document order
        std::span<int32_t const> const inlines = layers.of(u, kInline);
        size_t const own = u >= 0 ? 1 : 0;
        for (; f.next < own + flow.size(); ++f.next) {
          int32_t const c = f.next < own ? u : flow[f.next - own];
          if (f.next_inline < inlines.size() && inlines[f.next_inline] < c) break;
          list.push_back({c, PaintPass::Content});
        }
        if (f.next_inline < inlines.size()) {
          enter(inlines[f.next_inline++], f.pending);
          break;
        }
        {
          // The level-0 layer of the context this unit paints in holds the positioned descendants
          // a thumb waits for.
          int32_t const ctx = f.context ? u : u < 0 ? -1 : context[size_t(u)];
          std::span<int32_t const> const level_zero = layers.of(ctx, kLevelZero);
          auto thumb = [&](int32_t s) {
            if (s < 0 || !in[size_t(s)].scrollbar) return;
            // It waits for the last of them it contains, with what that one holds.
            auto const first = std::upper_bound(level_zero.begin(), level_zero.end(), s);
            auto last = std::lower_bound(first, level_zero.end(), end[size_t(s)]);
            while (last != first && in[size_t(*std::prev(last))].escapes) --last;
            if (last != first)
              waiting.push_back({s, end[size_t(*std::prev(last))]});
            else
              list.push_back({s, PaintPass::Scrollbar});
          };
          thumb(u);
          for (int32_t m : flow) thumb(m);
        }
        f.stage = 4, f.next = 0;
        break;
      }
      case 4:  // level 0
        if (f.context && f.next < layers.of(u, kLevelZero).size()) {
          int32_t const z = layers.of(u, kLevelZero)[f.next++];
          release(f.pending, z);
          enter(z, f.pending);
          break;
        }
        if (f.context) release(f.pending, INT32_MAX);
        f.stage = 5, f.next = 0;
        break;
      default:  // positive layer
        if (f.context && f.next < layers.of(u, kPositive).size()) {
          enter(layers.of(u, kPositive)[f.next++], 0);
          break;
        }
        stack.pop_back();
        break;
    }
  }
}

}  // namespace quorvex::detail

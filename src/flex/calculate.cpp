// Entry point, the per-node layout dispatch and its caches, and the leaves.
#include <algorithm>
#include <cmath>

#include "flex/layout.hpp"

namespace quorvex::flex {

namespace detail {

namespace {

thread_local std::uint32_t pass_counter = 0;

// The item list of the last run, kept for the next one (up to a bound, like spare coroutine
// frames): a wide container would otherwise grow it afresh, copying and faulting in new memory,
// on every layout.
thread_local std::vector<ItemSlot> spare_scratch;
constexpr std::size_t kScratchBytesKept = 4 << 20;

// Lends the spare item list to a run and takes it back, also when a callback throws.
struct ScratchLoan {
  Run& run;
  explicit ScratchLoan(Run& r) : run(r) { run.scratch.swap(spare_scratch); }
  ~ScratchLoan() {
    run.scratch.clear();
    if (run.scratch.capacity() * sizeof(ItemSlot) <= kScratchBytesKept) run.scratch.swap(spare_scratch);
  }
};

bool close(float a, float b) { return std::fabs(a - b) < 0.0001f; }
// Strict: a result over the limit by a rounding error does not fit it, since a fresh layout in
// that room may come out otherwise (and a percentage can blow the difference up).
bool within(float result, float limit) { return result <= limit; }

// Whether a size computed for one constraint also answers another along one axis. The rules:
// the same constraint; an exact size equal to what content sizing gave, unless children size
// themselves against exact sizes only or the content overflowed an at-most size (its children
// were laid out in less room than that result); an at-most size the max-content result fits,
// unless the node fills the room it is offered; a smaller at-most size the earlier result still
// fits. Only the same constraint answers when the node's max size cut its content down.
bool axis_reusable(MeasureMode mode, float size, MeasureMode old_mode, float old_size, float old_result,
                   float old_content, bool exactness_matters, bool fills_room) {
  if (mode == old_mode && (mode == MeasureMode::Undefined || same_float(size, old_size))) return true;
  // Content cut down by the node's max size was laid out in more room than the result: another
  // constraint of that size gives it less, and it may lay out differently.
  if (!within(old_content, old_result)) return false;
  if (mode == MeasureMode::Exactly && close(size, old_result) && !exactness_matters &&
      (old_mode != MeasureMode::AtMost || within(old_result, old_size)))
    return true;
  if (mode == MeasureMode::AtMost && old_mode == MeasureMode::Undefined && !fills_room && within(old_result, size))
    return true;
  if (mode == MeasureMode::AtMost && old_mode == MeasureMode::AtMost && defined(old_size) && old_size > size &&
      within(old_result, size))
    return true;
  return false;
}

bool reusable(Node const& node, CacheEntry const& e, CacheKey k, Request const& r) {
  NodeState const& st = state(node);
  if (!axis_reusable(r.width_mode, r.width, k.width(), e.request_width, e.width, e.content_width,
                     st.exact_width_matters, st.fills_width) ||
      !axis_reusable(r.height_mode, r.height, k.height(), e.request_height, e.height, e.content_height,
                     st.exact_height_matters, false))
    return false;
  // Owner sizes only matter to a node that has percentages of them.
  if (st.facts.refers_to_owner &&
      (!same_float(e.owner_width, r.owner_width) || !same_float(e.owner_height, r.owner_height)))
    return false;
  if (bool(k.height_indefinite) != r.height_indefinite && st.definiteness_matters) return false;
  // A measurement that found no baseline cannot answer for one that needs it.
  return !r.baseline_needed || defined(e.baseline) || children(node).empty();
}

CacheEntry const* find_cached(Run const& run, Node& node, Request const& r, bool perform) {
  NodeState& st = state(node);
  bool const rtl = run.direction == Direction::Rtl;
  // A layout finds its baseline after stretching its items, which a measurement does not do:
  // its baseline cannot stand in for a measured one of a container.
  bool const baseline_differs = !perform && r.baseline_needed && !children(node).empty();
  if (st.layout_cache_valid && bool(st.layout_cache_key.rtl) == rtl && !baseline_differs &&
      reusable(node, st.layout_cache, st.layout_cache_key, r))
    return &st.layout_cache;
  // A measurement says nothing about where the children went, unless there are none.
  if (perform && !children(node).empty()) return nullptr;
  for (std::uint8_t i = 0; i < st.measure_cache_count; ++i)
    if (CacheKey const k = st.measure_key(i); bool(k.rtl) == rtl && reusable(node, st.measure_entry(i), k, r))
      return &st.measure_entry(i);
  if (!st.extra || st.extra->spill_pass != run.pass) return nullptr;
  for (std::uint32_t i = st.extra->spill_head; i != SpilledMeasure::kNoSpill; i = run.spilled[i].next)
    if (reusable(node, run.spilled[i].entry, run.spilled[i].key, r)) return &run.spilled[i].entry;
  return nullptr;
}

void drop_caches_if_dirty(Run const& run, NodeState& st) {
  if (!st.dirty || st.cache_pass == run.pass) return;
  st.cache_pass = run.pass;
  st.drop_caches();
}

// Keeps a container's measurement that a new one is about to replace in the run's list, when it
// is still valid there.
void spill_measurement(Run& run, Node const& node, NodeState& st) {
  if (st.measure_cache_count < kMeasureCacheSize || children(node).empty()) return;
  NodeExtra& extra = *st.extra;  // a full cache has its side storage
  if (extra.spill_pass != run.pass) {
    extra.spill_pass = run.pass;
    extra.spill_head = SpilledMeasure::kNoSpill;
  }
  std::size_t const i = st.measure_cache_next;
  run.spilled.push_back({st.measure_entry(i), st.measure_key(i), extra.spill_head});
  extra.spill_head = static_cast<std::uint32_t>(run.spilled.size() - 1);
}

// A measured length as the algorithm can use it: not a number or not positive is nothing;
// infinity and absurd sizes are the largest length. Content that claims to be endless is
// then wider than any room offered, as measuring at most that room will say: results the
// caches reuse stay consistent with what a fresh measurement gives.
float sane_length(float v) {
  if (!(v > 0.0f)) return 0.0f;
  return std::min(v, Value::kMaxLength);
}

// Sizes a node from its content's border-box size, unless the request fixes an axis.
void set_leaf_size(Node& node, Request const& r, float width, float height) {
  NodeState& st = state(node);
  st.baseline = kUndefined;
  if (r.width_mode == MeasureMode::Exactly) {
    st.measured_width = st.content_width = r.width;
  } else {
    st.measured_width = bound_size(node, true, width, r.owner_width, r.owner_width);
    st.content_width = std::max(width, padding_border_axis(node, true, r.owner_width));
  }
  if (r.height_mode == MeasureMode::Exactly) {
    st.measured_height = st.content_height = r.height;
  } else {
    st.measured_height = bound_size(node, false, height, r.owner_height, r.owner_width);
    st.content_height = std::max(height, padding_border_axis(node, false, r.owner_width));
  }
}

void measure_leaf(Node& node, Request const& r) {
  NodeState& st = state(node);
  float const pb_row = padding_border_axis(node, true, r.owner_width);
  float const pb_col = padding_border_axis(node, false, r.owner_width);
  if (r.width_mode == MeasureMode::Exactly && r.height_mode == MeasureMode::Exactly) {
    st.measured_width = st.content_width = r.width;
    st.measured_height = st.content_height = r.height;
    st.baseline = kUndefined;
    return;
  }
  float const inner_w = defined(r.width) ? std::max(0.0f, r.width - pb_row) : kUndefined;
  float const inner_h = defined(r.height) ? std::max(0.0f, r.height - pb_col) : kUndefined;
  Size const s = node.measure_function()(node, inner_w, r.width_mode, inner_h, r.height_mode);
  set_leaf_size(node, r, sane_length(s.width) + pb_row, sane_length(s.height) + pb_col);
}

void size_empty_node(Node& node, Request const& r) { set_leaf_size(node, r, 0.0f, 0.0f); }

// Layout without visiting children; false when the flex algorithm must run.
bool layout_without_children(Run& run, Node& node, Request const& r, bool perform) {
  NodeState& st = state(node);
  drop_caches_if_dirty(run, st);
  if (CacheEntry const* hit = r.uncached ? nullptr : find_cached(run, node, r, perform)) {
    st.measured_width = hit->width;
    st.measured_height = hit->height;
    st.content_width = hit->content_width;
    st.content_height = hit->content_height;
    st.baseline = hit->baseline;
    if (perform) {
      st.layout.width = hit->width;
      st.layout.height = hit->height;
      st.dirty = false;
    }
    return true;
  }
  if (children(node).empty()) {
    if (node.measure_function())
      measure_leaf(node, r);
    else
      size_empty_node(node, r);
  } else if (!perform && r.width_mode == MeasureMode::Exactly && r.height_mode == MeasureMode::Exactly &&
             !r.baseline_needed) {
    st.measured_width = st.content_width = r.width;
    st.measured_height = st.content_height = r.height;
    st.baseline = kUndefined;
  } else {
    return false;
  }
  finish_layout(run, node, r, perform);
  return true;
}

struct SnapState {
  Node* node;
  double abs_left;
  double abs_top;
};

// Snaps edges (not sizes) to the point grid so neighbours stay seamless.
void snap_to_grid(Node& root, float factor) {
  auto snap = [factor](double v) { return static_cast<float>(std::round(v * factor) / factor); };
  std::vector<SnapState> stack{{&root, 0.0, 0.0}};
  while (!stack.empty()) {
    SnapState s = stack.back();
    stack.pop_back();
    Layout& l = state(*s.node).layout;
    double const left = s.abs_left + l.left;
    double const top = s.abs_top + l.top;
    float const snapped_left = snap(left);
    float const snapped_top = snap(top);
    l.width = snap(left + l.width) - snapped_left;
    l.height = snap(top + l.height) - snapped_top;
    l.left = snapped_left - snap(s.abs_left);
    l.top = snapped_top - snap(s.abs_top);
    for (auto const& child : children(*s.node)) stack.push_back({child, left, top});
  }
}

// The root's request along one axis: its own size, an intrinsic keyword, or the available space.
void constrain_root(Node const& root, bool row, float available_width, float available_height, float& size,
                    MeasureMode& mode) {
  float const available = row ? available_width : available_height;
  float const margins = margin_axis(root, row, available_width);
  float const own = style_size(root, row, available, available_width);
  float const max = max_size(root, row, available, available_width);
  Unit const keyword = size_keyword(root, row);
  if (defined(own)) {
    size = bound_size(root, row, own, available, available_width);
    mode = MeasureMode::Exactly;
  } else if (keyword == Unit::MaxContent) {
    at_most(kUndefined, max, size, mode);
  } else if (keyword == Unit::FitContent || !defined(available)) {
    at_most(available - margins, max, size, mode);
  } else {
    size = bound_size(root, row, available - margins, available, available_width);
    mode = MeasureMode::Exactly;
  }
}

}  // namespace

void finish_layout(Run& run, Node& node, Request const& r, bool perform) {
  NodeState& st = state(node);
  CacheEntry const entry{.request_width = r.width,
                         .request_height = r.height,
                         .owner_width = r.owner_width,
                         .owner_height = r.owner_height,
                         .width = st.measured_width,
                         .height = st.measured_height,
                         .content_width = st.content_width,
                         .content_height = st.content_height,
                         .baseline = st.baseline};
  CacheKey const key = CacheKey::of(r, run.direction == Direction::Rtl);
  if (perform) {
    st.layout_cache = entry;
    st.layout_cache_key = key;
    st.layout_cache_valid = true;
    st.layout.width = st.measured_width;
    st.layout.height = st.measured_height;
    st.dirty = false;
  } else if (!r.uncached) {
    spill_measurement(run, node, st);
    st.set_measure_entry(st.measure_cache_next, entry, key);
    st.measure_cache_next = (st.measure_cache_next + 1) % kMeasureCacheSize;
    if (st.measure_cache_count < kMeasureCacheSize) ++st.measure_cache_count;
  }
}

Task layout_node(Run& run, Node& node, Request const& request, bool perform) {
  if (layout_without_children(run, node, request, perform)) return Task{};
  if (node.style().display == Display::Inline) return layout_inline_flow(run, node, request, perform);
  return layout_flex_container(run, node, request, perform);
}

void clear_subtree_layout(Node& node) {
  std::vector<Node*> stack{&node};
  while (!stack.empty()) {
    Node* n = stack.back();
    stack.pop_back();
    NodeState& st = state(*n);
    st.layout = {};
    st.measured_width = st.measured_height = 0.0f;
    st.baseline = kUndefined;
    st.column = -1;
    // Nothing here was laid out: forget old results so a later display change starts afresh.
    st.drop_caches();
    st.dirty = false;
    for (Node* child : children(*n)) stack.push_back(child);
  }
}

}  // namespace detail

void calculate_layout(Node& root, float available_width, float available_height, Direction direction) {
  using namespace detail;
  // No size, not a number or infinite means none; a negative one means nothing at all.
  auto usable = [](float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, Value::kMaxLength) : kUndefined; };
  available_width = usable(available_width);
  available_height = usable(available_height);
  Run run;
  run.pass = ++pass_counter;
  if (run.pass == 0) run.pass = ++pass_counter;  // 0 marks "never visited"
  run.direction = direction;
  ScratchLoan const loan(run);

  NodeState& st = state(root);
  if (root.style().display == Display::None) {
    clear_subtree_layout(root);
    return;
  }
  Request r;
  r.owner_width = available_width;
  r.owner_height = available_height;
  Trampoline trampoline;
  if (has_content_limits(root)) {
    ContentLimits const old = clear_content_limits(root);
    float const room_width = available_width - margin_axis(root, true, available_width);
    float const room_height = available_height - margin_axis(root, false, available_width);
    Request base = r;
    base.width = room_width;
    base.width_mode = defined(room_width) ? MeasureMode::AtMost : MeasureMode::Undefined;
    Task limits = measure_content_limits(run, root, base, room_width, room_height, old);
    trampoline.run(limits);
  }
  constrain_root(root, true, available_width, available_height, r.width, r.width_mode);
  constrain_root(root, false, available_width, available_height, r.height, r.height_mode);

  if (r.width_mode != MeasureMode::Exactly) {
    // Children are placed within a settled width: measure it first.
    Task measure = layout_node(run, root, r, false);
    trampoline.run(measure);
    r.width = st.measured_width;
    r.width_mode = MeasureMode::Exactly;
  }
  {
    Task task = layout_node(run, root, r, true);
    trampoline.run(task);
  }
  release_spare_frames();

  // The root sits at its margins, moved by its own insets when relatively positioned.
  st.layout.left = margin(root, Edge::Left, available_width);
  st.layout.top = margin(root, Edge::Top, available_width);
  if (root.style().position_type == PositionType::Relative) {
    Style const& s = root.style();
    float const l = resolve(s.inset(Edge::Left), available_width);
    float const rt = resolve(s.inset(Edge::Right), available_width);
    float const t = resolve(s.inset(Edge::Top), available_height);
    float const b = resolve(s.inset(Edge::Bottom), available_height);
    st.layout.left += defined(l) ? l : (defined(rt) ? -rt : 0.0f);
    st.layout.top += defined(t) ? t : (defined(b) ? -b : 0.0f);
  }
  float const factor = root.config().point_scale_factor();
  if (factor > 0.0f) snap_to_grid(root, factor);
}

}  // namespace quorvex::flex

// Min and max sizes given as max-content or fit-content: a measurement of the node's content
// answers them before the node is laid out, and its state keeps the answer for the bounds.
#include <utility>

#include "flex/layout.hpp"

namespace quorvex::flex::detail {

namespace {

bool same_limits(ContentLimits const& a, ContentLimits const& b) {
  for (std::size_t i = 0; i < 2; ++i)
    if (!same_float(a.min[i], b.min[i]) || !same_float(a.max[i], b.max[i])) return false;
  return true;
}

}  // namespace

ContentLimits clear_content_limits(Node& node) {
  NodeState& st = state(node);
  return st.extra ? std::exchange(st.extra->content_limits, ContentLimits{}) : ContentLimits{};
}

Task measure_content_limits(Run& run, Node& node, Request base, float room_width, float room_height,
                            ContentLimits old) {
  NodeState& st = state(node);
  ContentLimits found;
  // The node's caches hold results bounded by the limits: the measurement bypasses them.
  base.uncached = true;
  for (std::size_t a = 0; a < 2; ++a) {
    bool const row = a == 0;
    Value const lo = node.style().min_size(a), hi = node.style().max_size(a);
    for (Unit const keyword : {Unit::MaxContent, Unit::FitContent}) {
      if (lo.unit != keyword && hi.unit != keyword) continue;
      float const room = row ? room_width : room_height;
      bool const within = keyword == Unit::FitContent && defined(room);
      Request r = base;
      (row ? r.width : r.height) = within ? std::max(0.0f, room) : kUndefined;
      (row ? r.width_mode : r.height_mode) = within ? MeasureMode::AtMost : MeasureMode::Undefined;
      co_await layout_node(run, node, r, false);
      float const content = row ? st.content_width : st.content_height;
      if (lo.unit == keyword) found.min[a] = content;
      if (hi.unit == keyword) found.max[a] = content;
    }
  }
  st.more().content_limits = found;
  if (!same_limits(found, old)) st.drop_caches();
}

}  // namespace quorvex::flex::detail

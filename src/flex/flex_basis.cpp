// Flex basis of every in-flow item: from flex-basis, else the main size, else the content
// measured at its max-content main size. Grid items take theirs from their column track.
#include "flex/container.hpp"

namespace quorvex::flex::detail {

namespace {

// A basis that does not depend on the item's content, or NaN.
float explicit_basis(ContainerPass const& p, Node const& c) {
  Value const basis = c.style().flex_basis();
  float const length = box_length(c, p.main_is_row, basis, p.main_reference(), p.ref_width);
  if (defined(length)) return length;
  float const size = basis.is_auto() ? style_size(c, p.main_is_row, p.main_reference(), p.ref_width) : kUndefined;
  if (defined(size)) return size;
  // Stretch fills the space beside the margins, once that space is definite; until then the
  // content sizes the item.
  bool const stretch =
      basis.unit == Unit::Stretch || (basis.is_auto() && size_keyword(c, p.main_is_row) == Unit::Stretch);
  if (stretch && defined(p.main_reference())) return p.available_main - p.child_margin_main(c);
  return kUndefined;
}

// A grid item is not measured: its column's track gives the basis.
void take_grid_column(ContainerPass const& p, std::size_t i, std::uint32_t& counter) {
  GridTemplate const& g = p.node.style().grid();
  Node const& c = *p.item(i);
  NodeState& st = state(*p.item(i));
  std::size_t const column = counter % g.count;
  ++counter;
  st.column = static_cast<std::int8_t>(column);
  GridTrack const track = g.track(column);
  p.slot(i).flex_basis = track.kind == TrackKind::Fixed ? std::max(track.value, p.child_pb_main(c)) : 0.0f;
}

Request content_basis_request(ContainerPass& p, std::size_t i) {
  Node const& c = *p.item(i);
  float cross = kUndefined;
  MeasureMode cross_mode = MeasureMode::Undefined;
  item_cross_constraint(p, i, cross, cross_mode);
  // The max-content size, whatever the item's min and max sizes: they bound the hypothetical
  // size, not the basis.
  float main = kUndefined;
  MeasureMode main_mode = MeasureMode::Undefined;
  Unit const basis_keyword = c.style().flex_basis().unit;
  bool const fit = basis_keyword == Unit::FitContent ||
                   (!c.style().flex_basis().is_keyword() && size_keyword(c, p.main_is_row) == Unit::FitContent);
  if (fit && p.main_is_row && defined(p.available_main)) {
    main = std::max(0.0f, p.available_main - p.child_margin_main(c));
    main_mode = MeasureMode::AtMost;
  }
  return p.child_request(main, main_mode, cross, cross_mode);
}

// Whether the item came out larger across than the at-most room its request offered.
bool overflows_across(ContainerPass const& p, Request const& r, Node const& c) {
  MeasureMode const mode = p.main_is_row ? r.height_mode : r.width_mode;
  float const room = p.main_is_row ? r.height : r.width;
  return mode == MeasureMode::AtMost && p.measured_cross(c) > room + 0.001f;
}

}  // namespace

// Measures an item's max-content and fit-content min and max sizes in the room the container
// offers, before anything else about the item is decided.
Task measure_item_limits(ContainerPass& p, Node& c) {
  ContentLimits const old = clear_content_limits(c);
  float cross = kUndefined;
  MeasureMode cross_mode = MeasureMode::Undefined;
  cross_constraint(p, c, cross, cross_mode);
  Request const base = p.child_request(kUndefined, MeasureMode::Undefined, cross, cross_mode);
  auto room = [](float available, float margins) { return defined(available) ? available - margins : kUndefined; };
  float const main_room = room(p.available_main, p.child_margin_main(c));
  float const cross_room = room(p.available_cross, p.child_margin_cross(c));
  co_await measure_content_limits(p.run, c, base, p.main_is_row ? main_room : cross_room,
                                  p.main_is_row ? cross_room : main_room, old);
}

bool basis_without_layout(ContainerPass& p, std::size_t i, std::uint32_t& column_counter) {
  Node const& c = *p.item(i);
  NodeState& st = state(*p.item(i));
  if (p.grid) {
    st.definite_basis = true;
    take_grid_column(p, i, column_counter);
    return true;
  }
  float const basis = explicit_basis(p, c);
  st.definite_basis = defined(basis);
  if (!defined(basis)) return false;
  p.slot(i).flex_basis = std::max(basis, p.child_pb_main(c));
  return true;
}

BasisLayout basis_layout(ContainerPass& p, std::size_t i) {
  // In a single-line container sized by its content along the main axis and fixed across,
  // items do not flex and get the same cross constraint again, so their basis layout is
  // final: placing it right away lets the final request hit the cache instead of laying the
  // subtree out a second time (deep chains of blocks would otherwise be laid out twice).
  bool const likely_final =
      p.perform && p.main_mode == MeasureMode::Undefined && p.cross_mode == MeasureMode::Exactly && !p.wraps;
  return {content_basis_request(p, i), likely_final};
}

bool widen_basis_layout(ContainerPass const& p, Node const& c, Request& request) {
  // Content wider across than the room offered (a min size, an unbreakable child) ends up that
  // wide, and its children then have that room: lay it out again at that size for its basis.
  if (!overflows_across(p, request, c)) return false;
  (p.main_is_row ? request.height : request.width) = p.measured_cross(c);
  (p.main_is_row ? request.height_mode : request.width_mode) = MeasureMode::Exactly;
  return true;
}

void take_content_basis(ContainerPass& p, std::size_t i) {
  Node const& c = *p.item(i);
  p.slot(i).flex_basis = std::max(p.content_main(c), p.child_pb_main(c));
}

}  // namespace quorvex::flex::detail

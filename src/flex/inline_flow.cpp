// Inline flow: a container's children laid out as a paragraph's content rather than as flex
// items. Items follow one another along lines as wide as the container's content box. A leaf
// that the configuration's break function breaks (text) goes on where the item before it ended
// and may span lines, each piece where its line has room. Any other item is placed whole, sized
// as an item of a wrapping flex row is (its content size within the room): on the line at hand
// when it fits there, else at the start of the next. The items of a line share its baseline
// (one aligned otherwise sits at the line's top, middle or bottom), and each line is as tall as
// what it holds and at least as tall as the container's strut. One aligned to the centre has its
// middle at the container's middle height above the baseline (CSS vertical-align: middle).
// The first line starts after the container's text indent.
// Justify-content start, centre and end place each line's content; absolutely
// positioned children take no room: the static place of one aligned otherwise than by stretching
// (an inline-level box) is where the line stood when it came (at most the end of its content
// when the line ends there, the start of the next line when the spaces before it overflowed),
// that of a stretched one (a block-level box) the start of the next line.
#include <memory>

#include "flex/container.hpp"

namespace quorvex::flex::detail {

namespace {

struct InlineLine {
  float top = 0.0f;
  float ascent = 0.0f;   // of what is aligned by its baseline: above the baseline
  float descent = 0.0f;  // below it
  float edge_aligned = 0.0f;  // the tallest margin box aligned to the line's top or bottom (the first of equals)
  bool at_bottom = false;     // that one is aligned to the bottom
  float width = 0.0f;    // up to the end of the last content that takes room
  float height() const { return ascent + descent; }
  // When that box is taller than the rest of the line, the line is as tall as it, and the rest
  // stands at the line's top for one aligned to the top, at its bottom for one aligned to the
  // bottom, as in browsers.
  void settle() {
    float const more = edge_aligned - height();
    if (more > 0.0f) (at_bottom ? ascent : descent) += more;
  }
};

// One piece of a broken leaf on its line.
struct Piece {
  std::size_t item;
  std::size_t line;
  float x;
  float width;
  float content;  // of the width, up to the end of its content (spaces that end the line hang)
  std::uint32_t begin, end;
};

// What follows the last break opportunity on the line at hand: an item that continues its word
// (Node::set_no_break_before) takes it along to the next line when the word does not fit. It
// starts `x` along line `line`, within piece `piece` when `split` (before `tail`, as LinePiece
// has it), else at that piece; the whole items from `item` and the absolute children from
// `absolute` come after it.
struct Segment {
  bool open = false;
  std::size_t line = 0;
  float x = 0.0f;
  std::size_t piece = 0;
  bool split = false;
  std::uint32_t tail = 0;
  float tail_x = 0.0f, tail_shown = 0.0f;
  std::size_t item = 0;
  std::size_t absolute = 0;
};

// A child in the container's order: an item (by index) or an absolutely positioned child.
struct Entry {
  Node* node;
  bool absolute;
};

// The children that take part, in order; a display: contents child's children in its place.
void children_in_order(Node& node, std::vector<Entry>& out, std::vector<std::pair<Node*, std::size_t>>& stack) {
  stack.assign(1, {&node, 0});
  while (!stack.empty()) {
    auto& [owner, next] = stack.back();
    if (next == children(*owner).size()) {
      stack.pop_back();
      continue;
    }
    Node* child = children(*owner)[next++];
    Style const& s = child->style();
    if (s.display == Display::Contents)
      stack.emplace_back(child, 0);
    else if (s.display != Display::None)
      out.push_back({child, s.position_type == PositionType::Absolute});
  }
}

float clamp_own(ContainerPass const& p, bool row, float inner, float& unclamped) {
  std::size_t const a = axis_index(row);
  float outer = inner + p.own_pb[a];
  unclamped = std::max(0.0f, inner);
  if (defined(p.own_max[a]) && outer > p.own_max[a]) outer = p.own_max[a];
  if (defined(p.own_min[a]) && outer < p.own_min[a]) outer = p.own_min[a];
  return std::max(0.0f, outer - p.own_pb[a]);
}

// Where a line's content starts along it: the justification of what it holds in the width.
float line_shift(Justify justify, float size, float used) {
  float const free = std::max(0.0f, size - used);
  switch (justify) {
    case Justify::Center: return free / 2;
    case Justify::FlexEnd: return free;
    default: return 0.0f;
  }
}

// How far above the baseline the top of the margin box of an item aligned to the centre is.
float middle_ascent(ContainerPass const& p, float outer) { return outer / 2 + p.node.style().middle(); }

// From the line's top to the top of an item's margin box.
float offset_in_line(ContainerPass const& p, Node const& c, InlineLine const& line, float outer) {
  if (takes_part_in_baseline(p, c)) return line.ascent - item_ascent(p, c);
  float const free = line.height() - outer;
  switch (resolve_align(p.node, c)) {
    case Align::Center: return line.ascent - middle_ascent(p, outer);
    case Align::FlexEnd: return free;
    default: return 0.0f;
  }
}

// What a pass works in, kept for the next pass: a page of paragraphs lays out thousands of runs,
// each of which would otherwise allocate these afresh. Passes nest (a run waits while an inline
// block in it lays out its own), so each takes a set of its own for as long as it runs.
struct InlineScratch {
  std::vector<std::uint8_t> broken;
  std::vector<float> line_heights, text_ascents, item_end;
  std::vector<LinePiece> out;
  std::vector<Piece> pieces;
  std::vector<Entry> order;
  std::vector<std::pair<Node*, std::size_t>> stack;
  std::vector<InlineLine> lines;
  std::vector<std::size_t> item_line;
  std::vector<std::pair<std::size_t, float>> absolute_place;
  std::vector<std::size_t> absolute_next;
  std::vector<float> shifts;
  std::vector<std::size_t> first_line;
  // A set that a very wide run made large is not kept.
  bool large() const { return broken.capacity() > 4096 || pieces.capacity() > 4096 || out.capacity() > 4096; }
};

thread_local std::vector<std::unique_ptr<InlineScratch>> spare_inline_scratch;

// Lends a pass a set from the spares and takes it back, also when a callback throws.
struct InlineScratchLoan {
  std::unique_ptr<InlineScratch> set;
  InlineScratchLoan() {
    if (spare_inline_scratch.empty()) {
      set = std::make_unique<InlineScratch>();
    } else {
      set = std::move(spare_inline_scratch.back());
      spare_inline_scratch.pop_back();
    }
  }
  ~InlineScratchLoan() {
    if (!set->large()) spare_inline_scratch.push_back(std::move(set));
  }
  InlineScratchLoan(InlineScratchLoan const&) = delete;
  InlineScratchLoan& operator=(InlineScratchLoan const&) = delete;
};

}  // namespace

Task layout_inline_flow(Run& run, Node& node, Request request, bool perform) {
  ContainerPass p(run, node, request, perform);
  ScratchRelease const release{run.scratch, run.scratch.size()};
  set_up_container(p);
  BreakFunction const breaks = node.config().break_function();
  float const room = p.main_mode == MeasureMode::Undefined ? kUndefined : p.available_main;

  InlineScratchLoan const loan;
  InlineScratch& scratch = *loan.set;
  // Which items are broken leaves (their break function said so when first asked); the others
  // are sized as the items of a flex row.
  std::vector<std::uint8_t>& broken = scratch.broken;
  broken.assign(p.item_count, 0);
  std::vector<float>& line_heights = scratch.line_heights;
  line_heights.assign(p.item_count, 0.0f);
  std::vector<float>& text_ascents = scratch.text_ascents;
  text_ascents.assign(p.item_count, 0.0f);
  std::vector<float>& item_end = scratch.item_end;  // of a whole item: where its margin box ends along its line
  item_end.assign(p.item_count, 0.0f);
  std::vector<LinePiece>& out = scratch.out;
  out.clear();
  std::vector<Piece>& pieces = scratch.pieces;
  pieces.clear();
  std::uint32_t column_counter = 0;
  std::vector<Entry>& order = scratch.order;
  order.clear();
  children_in_order(node, order, scratch.stack);
  // Every line that holds something has the strut: text of the container's font would stand there.
  float const strut_ascent = node.style().strut_ascent(), strut_descent = node.style().strut_descent();
  auto strut = [&](InlineLine& line) {
    line.ascent = std::max(line.ascent, strut_ascent);
    line.descent = std::max(line.descent, strut_descent);
  };
  std::vector<InlineLine>& lines = scratch.lines;
  lines.assign(1, {});
  std::vector<std::size_t>& item_line = scratch.item_line;
  item_line.assign(p.item_count, 0);
  std::vector<std::pair<std::size_t, float>>& absolute_place = scratch.absolute_place;  // line and offset, by absolute child
  absolute_place.clear();
  std::vector<std::size_t>& absolute_next = scratch.absolute_next;  // the item after each absolute child (item_count: none)
  absolute_next.clear();
  // The first line starts after the indent; a percentage needs a width to refer to.
  float const indent = resolve_or_zero(node.style().text_indent(), room);
  auto line_start = [&](std::size_t line) { return line == 0 ? indent : 0.0f; };
  float x = indent;
  bool wrapped = false;  // a line ended for want of room
  auto new_line = [&] {
    lines.push_back({});
    x = 0.0f;
  };
  Segment seg;
  // The segment goes to a new line, before the item `next` that continues it.
  auto move_segment = [&](std::size_t next) {
    std::size_t const from = seg.line;
    float const end = x;
    new_line();
    wrapped = true;
    std::size_t const to = lines.size() - 1;
    float const dx = seg.x;
    std::size_t k = seg.piece;
    if (seg.split && k < pieces.size()) {
      Piece& left = pieces[k];
      Piece const right{left.item, to, 0.0f, std::max(0.0f, left.width - seg.tail_x),
                        std::max(0.0f, left.content - seg.tail_x), seg.tail, left.end};
      left.width = left.content = std::max(0.0f, seg.tail_shown);
      left.end = seg.tail;
      pieces.insert(pieces.begin() + std::ptrdiff_t(k) + 1, right);
      k += 2;
      seg.piece += 1;
    }
    for (; k < pieces.size(); ++k)
      if (pieces[k].line == from) {
        pieces[k].line = to;
        pieces[k].x -= dx;
      }
    for (std::size_t j = seg.item; j < next; ++j)
      if (!broken[j] && item_line[j] == from) {
        item_line[j] = to;
        p.slot(j).main_pos -= dx;
        item_end[j] -= dx;
      }
    for (std::size_t a = seg.absolute; a < absolute_place.size(); ++a)
      if (absolute_place[a].first == from) absolute_place[a] = {to, absolute_place[a].second - dx};
    x = end - dx;
    seg.line = to;
    seg.x = 0.0f;
    seg.split = false;
  };
  // Whether the segment can go to a new line: it is on the line at hand, after something.
  auto segment_movable = [&] { return seg.open && seg.x > line_start(seg.line) && seg.line + 1 == lines.size(); };
  std::size_t next_item = 0;
  for (Entry const& e : order) {
    if (e.absolute) {
      absolute_place.emplace_back(lines.size() - 1, x);
      absolute_next.push_back(p.item_count);
      continue;
    }
    std::size_t const i = next_item++;
    for (std::size_t k = absolute_next.size(); k-- > 0 && absolute_next[k] == p.item_count;) absolute_next[k] = i;
    if (i >= p.item_count || p.item(i) != e.node) continue;  // cannot happen: the same walk
    Node& c = *p.item(i);
    // Continues the word the item before ended with: no break between them.
    bool const joined = c.no_break_before() && seg.open;
    if (breaks && children(c).empty() && c.measure_function()) {
      float const first_room = defined(room) ? std::max(0.0f, room - x) : kUndefined;
      float height = 0.0f;
      out.clear();
      broken[i] = breaks(c, first_room, room, out, height) ? 1 : 0;
      // Its first word does not fit after the word it continues: the two go to the next line,
      // or, when that word starts the line, stay there together and overflow it.
      if (broken[i] && joined && out.size() > 1 && out.front().end == 0) {
        if (segment_movable()) {
          move_segment(i);
          out.clear();
          breaks(c, std::max(0.0f, room - x), room, out, height);
        }
        if (out.size() > 1 && out.front().end == 0 && seg.line + 1 == lines.size()) {
          out.clear();
          breaks(c, -1.0f, room, out, height);
        }
      }
      // Nothing but the indent before it: its first word starts the first line even when it
      // overflows there (no break opportunity comes before it).
      if (broken[i] && !joined && lines.size() == 1 && x <= indent && out.size() > 1 && out.front().end == 0) {
        out.clear();
        breaks(c, -1.0f, room, out, height);
      }
      line_heights[i] = height;
    }
    if (broken[i]) {
      float const height = line_heights[i];
      float ascent = height;
      if (BaselineFunction fn = c.baseline_function()) {
        float const b = fn(c, 0.0f, height);
        if (std::isfinite(b)) ascent = std::clamp(b, 0.0f, height);
      }
      text_ascents[i] = ascent;
      std::uint32_t begin = 0;
      if (out.size() > 1 && defined(room)) wrapped = true;
      std::size_t const first_piece = pieces.size();
      for (std::size_t k = 0; k < out.size(); ++k) {
        LinePiece const& piece = out[k];
        if (k > 0) new_line();
        // Nothing fits on the line at hand: the text starts on the next.
        if (k == 0 && piece.end == 0 && out.size() > 1) continue;
        // Spaces that end a line hang past it: its piece ends at its last word.
        float const shown = k + 1 < out.size() ? piece.width - piece.hang : piece.width;
        pieces.push_back({i, lines.size() - 1, x, std::max(0.0f, shown), std::max(0.0f, piece.width - piece.hang),
                          begin, piece.end});
        x += piece.width;
        begin = piece.end;
      }
      if (pieces.size() > first_piece) {
        Piece const& last = pieces.back();
        LinePiece const& end = out.back();
        if (end.tail > last.begin)  // a break opportunity before its last word
          seg = {true, last.line, last.x + end.tail_x, pieces.size() - 1, true, end.tail, end.tail_x, end.tail_shown,
                 i + 1, absolute_place.size()};
        else if (!joined || last.line != seg.line)  // its last piece is one word
          seg = {true, last.line, last.x, pieces.size() - 1, false, 0, 0.0f, 0.0f, i + 1, absolute_place.size()};
      }
      continue;
    }
    if (has_content_limits(c)) co_await measure_item_limits(p, c);
    if (!basis_without_layout(p, i, column_counter)) {
      BasisLayout basis = basis_layout(p, i);
      co_await layout_node(run, c, basis.request, basis.perform);
      if (widen_basis_layout(p, c, basis.request)) co_await layout_node(run, c, basis.request, basis.perform);
      take_content_basis(p, i);
    }
    {
      ItemSlot& s = p.slot(i);
      s.margin_main = p.child_margin_main(c);
      s.margin_cross = p.child_margin_cross(c);
      s.pb_main = p.child_pb_main(c);
      s.max_main = max_size(c, true, p.main_reference(), p.ref_width);
      s.min_main = min_size(c, true, p.main_reference(), p.ref_width);
      s.hypothetical_main = p.item_bound_main(i, s.flex_basis);
      s.target_main = s.hypothetical_main;
    }
    FlexLine const alone{.begin = i, .end = i + 1};
    ItemLayout const l = line_item_layout(p, alone, i);
    co_await layout_node(run, c, l.request, l.perform);
    state(c).performed = l.perform;
    float const outer = p.measured_main(c) + p.slot(i).margin_main;
    if (x > line_start(lines.size() - 1) && defined(room) && x + outer > room + 0.001f) {
      if (!joined) {
        new_line();
        wrapped = true;
      } else if (segment_movable()) {
        move_segment(i);
      }  // else the word it continues starts the line: the joined word overflows it
    }
    if (!joined) seg = {true, lines.size() - 1, x, pieces.size(), false, 0, 0.0f, 0.0f, i, absolute_place.size()};
    item_line[i] = lines.size() - 1;
    p.slot(i).main_pos = x + margin(c, Edge::Left, p.ref_width);
    x += outer;
    item_end[i] = x;
  }

  // What each line holds: its height about the baseline, and how far its content reaches.
  for (Piece const& piece : pieces) {
    InlineLine& line = lines[piece.line];
    strut(line);
    float const height = line_heights[piece.item], ascent = text_ascents[piece.item];
    line.ascent = std::max(line.ascent, ascent);
    line.descent = std::max(line.descent, height - ascent);
    if (piece.content > 0.0f) line.width = std::max(line.width, piece.x + piece.content);
  }
  for (std::size_t i = 0; i < p.item_count; ++i) {
    if (broken[i]) continue;
    Node& c = *p.item(i);
    InlineLine& line = lines[item_line[i]];
    strut(line);
    float const outer_cross = p.measured_cross(c) + p.slot(i).margin_cross;
    bool const middle = resolve_align(node, c) == Align::Center;
    if (takes_part_in_baseline(p, c) || middle) {
      float const ascent = middle ? middle_ascent(p, outer_cross) : item_ascent(p, c);
      line.ascent = std::max(line.ascent, ascent);
      line.descent = std::max(line.descent, outer_cross - ascent);
    } else if (outer_cross > line.edge_aligned) {
      line.edge_aligned = outer_cross;
      line.at_bottom = resolve_align(node, c) == Align::FlexEnd;
    }
    line.width = std::max(line.width, item_end[i]);
  }

  // The lines, top to bottom, and the container's size.
  float top = 0.0f, widest = 0.0f;
  for (InlineLine& line : lines) {
    line.settle();
    line.top = top;
    top += line.height();
    widest = std::max(widest, line.width);
  }
  // A line that holds nothing takes no room (a container of absolute children alone).
  if (lines.size() == 1 && lines.front().height() == 0.0f) top = 0.0f;
  if (p.main_mode == MeasureMode::Exactly) {
    p.main_size = p.main_content = p.available_main;
  } else {
    // Fit-content: the widest line, or all the room when the content wrapped in it (as long as
    // it takes more than the room on one line).
    float content = widest;
    if (p.main_mode == MeasureMode::AtMost && defined(p.available_main) && wrapped)
      content = std::max(content, p.available_main);
    p.main_size = clamp_own(p, true, content, p.main_content);
  }
  if (p.cross_mode == MeasureMode::Exactly)
    p.cross_size = p.cross_content = p.available_cross;
  else
    p.cross_size = clamp_own(p, false, top, p.cross_content);
  set_container_size(p);
  note_what_matters(p);
  NodeState& own = state(node);
  // Lines centred or pushed to the end move with the width: an open width does not stand in for
  // an exact one.
  Justify const justify = node.style().justify_content;
  if (justify == Justify::Center || justify == Justify::FlexEnd) own.exact_width_matters = true;
  InlineLine const& first = lines.front();
  own.baseline = first.ascent > 0.0f ? p.cross_lead_edge + first.ascent : own.measured_height;

  if (perform) {
    std::vector<float>& shifts = scratch.shifts;
    shifts.resize(lines.size());
    for (std::size_t k = 0; k < lines.size(); ++k) shifts[k] = line_shift(justify, p.main_size, lines[k].width);
    float const content_width = p.main_size, content_height = p.cross_size;
    for (std::size_t i = 0; i < p.item_count; ++i) {
      if (broken[i]) continue;
      Node& c = *p.item(i);
      NodeState& st = state(c);
      InlineLine const& line = lines[item_line[i]];
      float const outer = p.measured_cross(c) + p.slot(i).margin_cross;
      float left = p.main_lead_edge + shifts[item_line[i]] + p.slot(i).main_pos;
      float top_edge = p.cross_lead_edge + line.top + offset_in_line(p, c, line, outer) + margin(c, Edge::Top, p.ref_width);
      if (c.style().position_type == PositionType::Relative) {
        Style const& s = c.style();
        float const l = resolve(s.inset(Edge::Left), content_width);
        float const r = resolve(s.inset(Edge::Right), content_width);
        float const t = resolve(s.inset(Edge::Top), content_height);
        float const b = resolve(s.inset(Edge::Bottom), content_height);
        left += defined(l) ? l : (defined(r) ? -r : 0.0f);
        top_edge += defined(t) ? t : (defined(b) ? -b : 0.0f);
      }
      st.layout.left = left;
      st.layout.top = top_edge;
    }
    // Broken leaves: their pieces (which come in the items' order), and their box around them.
    std::size_t next_piece = 0;
    for (std::size_t i = 0; i < p.item_count; ++i) {
      if (!broken[i]) continue;
      NodeState& st = state(*p.item(i));
      std::vector<Fragment>& f = st.more().fragments;
      f.clear();
      float const height = line_heights[i], ascent = text_ascents[i];
      for (; next_piece < pieces.size() && pieces[next_piece].item <= i; ++next_piece) {
        Piece const& piece = pieces[next_piece];
        if (piece.item != i) continue;
        InlineLine const& line = lines[piece.line];
        // Spaces that end the line's content hang past it: they take no room there.
        float const width = std::min(piece.width, std::max(0.0f, line.width - piece.x));
        f.push_back({p.main_lead_edge + shifts[piece.line] + piece.x, p.cross_lead_edge + line.top + line.ascent - ascent,
                     width, height, piece.begin, piece.end});
      }
      Layout box{};
      if (!f.empty()) {
        float l = f.front().left, t = f.front().top, r = l + f.front().width, b = t + f.front().height;
        for (Fragment const& g : f) {
          l = std::min(l, g.left);
          t = std::min(t, g.top);
          r = std::max(r, g.left + g.width);
          b = std::max(b, g.top + g.height);
        }
        box = {l, t, r - l, b - t};
      }
      st.layout = box;
      st.measured_width = st.content_width = box.width;
      st.measured_height = st.content_height = box.height;
      st.dirty = false;
    }
    // The line each item starts on (a broken leaf's first piece may be empty).
    std::vector<std::size_t>& first_line = scratch.first_line;
    if (!absolute_place.empty()) {
      first_line.assign(p.item_count, lines.size());
      for (std::size_t i = 0; i < p.item_count; ++i)
        if (!broken[i]) first_line[i] = item_line[i];
      for (Piece const& piece : pieces) first_line[piece.item] = std::min(first_line[piece.item], piece.line);
    }
    for (std::size_t k = 0; k < absolute_place.size() && k < p.absolute_count; ++k) {
      auto [line, offset] = absolute_place[k];
      // One that ends its line stands at the end of the line's content: the spaces before it hang
      // past it. When those spaces overflow the line, it starts the next line instead.
      std::size_t const next = absolute_next[k];
      if (next == p.item_count || first_line[next] > line) {
        if (defined(room) && offset > room + 0.001f && next < p.item_count && line + 1 < lines.size()) {
          line = line + 1;
          offset = 0.0f;
        } else {
          offset = std::min(offset, lines[line].width);
        }
      }
      Node& c = *p.absolute(k);
      NodeExtra& extra = state(c).more();
      // A child that stretches across the line is block-level: its static place is where a
      // block would go, at the start of the next line when this one holds something already.
      if (resolve_align(node, c) == Align::Stretch) {
        extra.static_left = p.main_lead_edge;
        extra.static_top = p.cross_lead_edge + lines[line].top + (offset > 0.0f ? lines[line].height() : 0.0f);
      } else {
        extra.static_left = p.main_lead_edge + shifts[line] + offset;
        extra.static_top = p.cross_lead_edge + lines[line].top;
      }
    }
  }
  if (perform && may_have_absolute_children(p)) co_await lay_out_absolute_children(p);
  finish_layout(run, node, request, perform);
}

}  // namespace quorvex::flex::detail

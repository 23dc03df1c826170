// Block-flow margin collapsing.
#include "framework/layout/margin_collapse.hpp"

#include <algorithm>
#include <limits>

#include "framework/layout/box_metrics.hpp"
#include "framework/style/box_rules.hpp"

namespace quorvex::detail {

namespace {

using CS = ComputedStyle;
using Display = CS::Display;

struct Flow {
  ChildLists const& children;
  std::span<int32_t const> parents;
  std::span<uint8_t const> flags;
  StyleTable const& styles;
  std::vector<VerticalMargins>& margins;  // the styles' margins as they collapse
  std::span<int const> clearance;         // per block, kNoClearance or where it stands below the flow

  // A box separated from the floats before it by clearance: its top margin adjoins no margin
  // above it, neither a sibling's nor its parent's (CSS 2 8.3.1, 9.5.2).
  bool cleared(int b) const { return size_t(b) < clearance.size() && clearance[size_t(b)] != kNoClearance; }

  bool flag(int b, uint8_t bit) const { return size_t(b) < flags.size() && (flags[size_t(b)] & bit) != 0; }
  bool is_run(int b) const { return flag(b, kFlowInlineRun); }

  bool lays_out_items(int b) const {
    Display const d = styles[size_t(b)].display;
    return is_flex_container_display(d) || d == Display::Grid || d == Display::InlineGrid;
  }

  // A box that starts a new block formatting context (a float, an absolute box, one that clips
  // its overflow, a flex or grid item) keeps its children's margins inside (CSS 2 8.3.1).
  bool collapsing_parent(int b) const {
    CS const& s = styles[size_t(b)];
    bool const block = s.display == Display::Block || s.display == Display::ListItem;
    int32_t const p = parents[size_t(b)];
    bool const item = p >= 0 && size_t(p) < styles.size() && !is_run(p) && lays_out_items(p);
    return block && !is_run(b) && !is_out_of_flow(s) && s.overflow == CS::Overflow::Visible && !item;
  }

  // A block container lays its children out in block flow: adjacent ones collapse with each
  // other, also inside a box that keeps their margins from its own (an inline block too).
  bool stacks_blocks(int b) const {
    Display const d = styles[size_t(b)].display;
    return (d == Display::Block || d == Display::ListItem || d == Display::InlineBlock) && !is_run(b);
  }

  // Out-of-flow boxes never collapse their margins (CSS 2 8.3.1); they count as not block-level.
  bool block_level(int b) const {
    CS const& s = styles[size_t(b)];
    Display const d = s.display;
    bool const display_ok = d == Display::Block || d == Display::Flex || d == Display::Grid || d == Display::ListItem;
    return display_ok && !is_run(b) && !is_out_of_flow(s);
  }

  // Boxes that take no part in the flow (floats, absolute and fixed boxes, undisplayed ones):
  // they neither carry nor separate margins.
  bool ignorable(int b) const {
    CS const& s = styles[size_t(b)];
    return s.display == Display::None || is_out_of_flow(s);
  }

  // Nothing separates the block's own top and bottom margins: no content, height (auto or 0),
  // padding or border, and every in-flow child collapses through as well (CSS 2 8.3.1). Filled
  // innermost first by mark_collapsing_through.
  std::vector<uint8_t> through;
  bool collapses_through(int b) const { return through[size_t(b)] != 0; }

  void mark_collapsing_through() {
    through.assign(styles.size(), 0);
    for (size_t i = styles.size(); i-- > 0;) {
      CS const& s = styles[i];
      int const b = int(i);
      // A list item without a marker can be empty; a box that clips its overflow starts a
      // formatting context, which lets no margins through.
      bool const unmarked = s.display == Display::ListItem && s.list_style == CS::ListStyle::None;
      bool own = (s.display == Display::Block || unmarked) && !is_run(b) && !is_out_of_flow(s) &&
                 !flag(b, kFlowHasContent) && s.overflow == CS::Overflow::Visible && s.height <= 0 &&
                 !has_height_percent(s) && s.min_height <= 0 && vertical_padding_border(s) == 0;
      if (own && !children[i].empty()) {
        own = collapsing_parent(b);
        // A child with clearance stands below floats: its parent is not empty.
        for (int c : children[i])
          if (own && !ignorable(c)) own = block_level(c) && through[size_t(c)] && !cleared(c);
      }
      through[i] = own ? 1 : 0;
    }
  }
};

// Adjoining margins collapse to the largest positive one plus the most negative one.
struct MarginSet {
  int positive = 0, negative = 0;
  void add(int m) {
    positive = std::max(positive, m);
    negative = std::min(negative, m);
  }
  int value() const { return positive + negative; }
};

int16_t& top(std::vector<VerticalMargins>& margins, int b) { return margins[size_t(b)].top; }
int16_t& bottom(std::vector<VerticalMargins>& margins, int b) { return margins[size_t(b)].bottom; }

// Moves the margins of a parent's first children into `outer`: the first in-flow child's near
// margin and, while children collapse through, their far margins and the next child's near one.
// `near` and `far` pick the top or bottom margin; `kids` run from the parent's edge inwards. At
// the top a child with clearance keeps its margin (at the bottom, ends_adjoin has ruled out a
// cleared empty child).
template <class Kids>
void absorb_edge(Kids const& kids, Flow const& f, int16_t& outer, int16_t& (*near)(std::vector<VerticalMargins>&, int),
                 int16_t& (*far)(std::vector<VerticalMargins>&, int)) {
  bool const at_top = near == &top;
  MarginSet set;
  set.add(outer);
  for (int k : kids) {
    if (f.ignorable(k)) continue;
    if (!f.block_level(k) || (at_top && f.cleared(k))) break;
    set.add(near(f.margins, k));
    near(f.margins, k) = 0;
    if (!f.collapses_through(k)) break;
    set.add(far(f.margins, k));
    far(f.margins, k) = 0;
  }
  outer = clamp_css_px(set.value());
}

// Whether the margins at the end of a parent's children may join its bottom margin: not when they
// run through an empty child with clearance, whose margins stay below it (CSS 2 8.3.1).
bool ends_adjoin(std::span<int const> kids, Flow const& f) {
  for (size_t k = kids.size(); k-- > 0;) {
    int const b = kids[k];
    if (f.ignorable(b)) continue;
    if (!f.block_level(b) || !f.collapses_through(b)) return true;
    if (f.cleared(b)) return false;
  }
  return true;
}

// Where the empty children after a parent's last box stand: CSS puts each below the margins that
// collapsed before it (where its top border would be with a border below). Each gets that
// distance as its top margin and takes it back with its bottom one, so the parent's content ends
// at the last box. Appended as (child, distance) before the margins are moved.
void place_trailing_empties(std::span<int const> kids, Flow const& f, std::vector<std::pair<int, int>>& out) {
  size_t last = kids.size();
  for (size_t k = kids.size(); k-- > 0;) {
    int const b = kids[k];
    if (f.ignorable(b)) continue;
    if (!f.block_level(b)) return;
    if (!f.collapses_through(b)) {
      last = k;
      break;
    }
  }
  // With no box before them they stand below the margins from the parent's top (which has them
  // already, as 0, where they collapse with its own top margin).
  MarginSet set;
  size_t first = 0;
  if (last != kids.size()) {
    set.add(bottom(f.margins, kids[last]));
    first = last + 1;
  }
  for (size_t k = first; k < kids.size(); ++k) {
    int const b = kids[k];
    if (f.ignorable(b)) continue;
    set.add(top(f.margins, b));
    out.emplace_back(b, set.value());
    set.add(bottom(f.margins, b));
  }
}

// Marks a margin not yet noted in note_flow_ends.
constexpr int16_t kNoFlowEnd = std::numeric_limits<int16_t>::min();

// Where what follows a parent's children out of the flow (a float, an absolute box at its static
// place) starts below each of them: past the margins that adjoin the child's bottom so far, not a
// later box's top margin. A box's own bottom margin (with what it took from its last children),
// and for an empty box the margins it collapses with below the place its top border has; those
// that collapse into the parent's top margin, as the first empty children's do where `top_joins`,
// leave nothing. Read before the parent takes any of them.
void note_flow_ends(std::span<int const> kids, Flow const& f, bool top_joins, std::vector<int16_t>& ends) {
  MarginSet strut;  // the margins since the last box that is not empty
  bool leading = top_joins;
  for (int b : kids) {
    if (f.ignorable(b)) continue;
    if (!f.block_level(b) || !f.collapses_through(b)) {
      leading = false;
      strut = MarginSet{};
      if (!f.block_level(b)) continue;
      strut.add(bottom(f.margins, b));
      ends[size_t(b)] = bottom(f.margins, b);
      continue;
    }
    if (f.cleared(b)) {  // its margins stay below the clearance, apart from those above
      leading = false;
      strut = MarginSet{};
    }
    if (leading) {
      ends[size_t(b)] = 0;
      continue;
    }
    strut.add(top(f.margins, b));
    int const at = strut.value();
    strut.add(bottom(f.margins, b));
    ends[size_t(b)] = clamp_css_px(strut.value() - at);
  }
}

// A list walked from its end (clang 14 cannot compile std::ranges::reverse_view over libstdc++ 12).
struct Reversed {
  std::span<int const> items;
  auto begin() const { return items.rbegin(); }
  auto end() const { return items.rend(); }
};

// A parent and its first and last children (innermost parents first, so chains collapse upward).
// Where `ends` is given, it takes the children's flow ends before their parent moves any margin.
void collapse_parent_and_children(ChildLists const& children, Flow const& f, std::vector<std::pair<int, int>>& trailing,
                                  std::vector<int16_t>* ends) {
  for (size_t i = children.size(); i-- > 0;) {
    std::span<int const> const kids = children[i];
    if (kids.empty()) continue;
    CS const& p = f.styles[i];
    bool const collapsing = f.collapsing_parent(int(i));
    bool const top_joins = collapsing && border_width(p, kSideTop) == 0 && p.padding_top == 0;
    if (ends && f.stacks_blocks(int(i))) note_flow_ends(kids, f, top_joins, *ends);
    if (!collapsing) continue;
    VerticalMargins& own = f.margins[i];
    if (top_joins) absorb_edge(kids, f, own.top, top, bottom);
    bool const auto_height = p.height < 0 && !has_height_percent(p) && p.min_height == 0;
    if (border_width(p, kSideBottom) == 0 && p.padding_bottom == 0 && auto_height && ends_adjoin(kids, f)) {
      place_trailing_empties(kids, f, trailing);
      absorb_edge(Reversed{kids}, f, own.bottom, bottom, top);
    }
  }
}

// Adjacent block siblings. The engine adds every margin, so each top margin becomes the distance
// from where the engine stands (the previous box's bottom margin added) to where the collapsed
// margins put the box. An empty box passes its margins on to the next one; when none takes them
// (the parent's end, or a box that is not block-level), the last empty box adds what is left of
// them itself, so that they keep their room (a parent that absorbs its last margins has already
// taken them: nothing is left).
template <class Sequence>
void collapse_siblings(Sequence const& sequence, Flow const& f) {
  bool chain = false;
  MarginSet adjoining;  // the margins between the last non-empty box and the next one
  int added = 0;        // of them, what the engine adds before the next top margin
  int passing = -1;     // the chain's last box while it collapses through: it holds them
  auto end_chain = [&] {
    if (passing >= 0) bottom(f.margins, passing) = clamp_css_px(adjoining.value() - added);
    passing = -1;
    chain = false;
  };
  for (int b : sequence) {
    if (f.ignorable(b)) continue;  // floats, absolute and fixed boxes keep no margins apart
    if (!f.block_level(b)) {
      end_chain();
      continue;
    }
    // Clearance keeps the margins above apart from its own: they keep their room, and its top
    // margin becomes the clearance (set at the end). A cleared box starts a chain of its own, so
    // an empty one's margins still collapse with what follows.
    if (f.cleared(b)) end_chain();
    if (chain) {
      MarginSet with_top = adjoining;
      with_top.add(top(f.margins, b));
      top(f.margins, b) = clamp_css_px(with_top.value() - added);
      if (f.collapses_through(b)) {
        with_top.add(bottom(f.margins, b));
        adjoining = with_top;
        added += top(f.margins, b);
        bottom(f.margins, b) = 0;
        passing = b;
        continue;
      }
    }
    chain = true;
    passing = -1;
    adjoining = MarginSet{};
    if (f.collapses_through(b)) {
      // Its own top margin adjoins whatever follows: the engine has added it already.
      adjoining.add(top(f.margins, b));
      adjoining.add(bottom(f.margins, b));
      added = top(f.margins, b);
      bottom(f.margins, b) = 0;
      passing = b;
      continue;
    }
    adjoining.add(bottom(f.margins, b));
    added = bottom(f.margins, b);
  }
  end_chain();
}

}  // namespace

int combine_margins(int a, int b) {
  int r;
  if (a >= 0 && b >= 0)
    r = std::max(a, b);
  else if (a < 0 && b > 0)
    r = a + b;
  else if (a < 0)
    r = std::min(a, b);
  else
    r = a + b;  // a >= 0 > b; b alone when a is 0
  return clamp_css_px(r);
}

void collapse_block_flow_vertical_margins(ChildLists const& children, std::span<int32_t const> parents,
                                          std::span<uint8_t const> flags, StyleTable& styles, int16_t* outer_top,
                                          int16_t* outer_bottom, std::vector<int16_t>* flow_ends,
                                          std::span<int const> clearance) {
  size_t const n = styles.size();
  if (flow_ends) flow_ends->clear();
  if (children.size() != n || parents.size() != n) return;  // inconsistent inputs: margins stay
  std::vector<VerticalMargins> margins(n);
  for (size_t i = 0; i < n; ++i) margins[i] = {styles[i].margin_top, styles[i].margin_bottom};
  Flow f{children, parents, flags, styles, margins, clearance, {}};
  f.mark_collapsing_through();
  if (flow_ends) flow_ends->assign(n, kNoFlowEnd);
  std::vector<std::pair<int, int>> trailing;
  collapse_parent_and_children(children, f, trailing, flow_ends);
  std::vector<int> top_level;
  for (size_t i = 0; i < n; ++i)
    if (parents[i] < 0) top_level.push_back(int(i));
  if (flow_ends) note_flow_ends(top_level, f, outer_top != nullptr, *flow_ends);
  if (outer_top) absorb_edge(top_level, f, *outer_top, top, bottom);
  if (outer_bottom && ends_adjoin(top_level, f)) {
    place_trailing_empties(top_level, f, trailing);
    absorb_edge(Reversed{top_level}, f, *outer_bottom, bottom, top);
  }
  collapse_siblings(top_level, f);
  for (size_t i = 0; i < n; ++i)
    if (!children[i].empty() && f.stacks_blocks(int(i))) collapse_siblings(children[i], f);
  for (auto [b, distance] : trailing) {
    top(margins, b) = clamp_css_px(distance);
    bottom(margins, b) = clamp_css_px(-distance);
  }
  // A box with clearance stands that far below where the flow before it ends.
  for (size_t i = 0; i < clearance.size() && i < n; ++i)
    if (f.cleared(int(i))) top(margins, int(i)) = clamp_css_px(clearance[i]);
  // Elsewhere what follows a box starts below its bottom margin as laid out.
  if (flow_ends)
    for (size_t i = 0; i < n; ++i)
      if ((*flow_ends)[i] == kNoFlowEnd) (*flow_ends)[i] = margins[i].bottom;
  // Blocks whose margins moved take styles with the new ones (most share them).
  for (size_t i = 0; i < n; ++i) {
    CS const& s = styles[i];
    if (margins[i].top == s.margin_top && margins[i].bottom == s.margin_bottom) continue;
    CS moved = s;
    moved.margin_top = margins[i].top;
    moved.margin_bottom = margins[i].bottom;
    styles.assign(i, moved);
  }
}

}  // namespace quorvex::detail

// Block-flow margin collapsing.
#include "framework/layout/margin_collapse.hpp"

#include <algorithm>

#include "framework/layout/box_metrics.hpp"
#include "framework/layout/layout_services.hpp"

namespace quorvex::detail {

namespace {

using CS = ComputedStyle;
using Display = CS::Display;

struct Flow {
  std::vector<std::vector<int>> const& children;
  std::span<int32_t const> parents;
  std::span<uint8_t const> flags;
  std::vector<ComputedStyle>& styles;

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

  // Out-of-flow boxes never collapse their margins (CSS 2 8.3.1); they count as not block-level.
  bool block_level(int b) const {
    CS const& s = styles[size_t(b)];
    Display const d = s.display;
    bool const display_ok = d == Display::Block || d == Display::Flex || d == Display::Grid || d == Display::ListItem;
    return display_ok && !is_run(b) && !is_out_of_flow(s);
  }

  // Nothing separates the block's own top and bottom margins.
  bool collapses_through(int b) const {
    CS const& s = styles[size_t(b)];
    return s.display == Display::Block && children[size_t(b)].empty() && !flag(b, kFlowHasContent) && s.height < 0 &&
           !has_height_percent(s) && s.min_height <= 0 && vertical_padding_border(s) == 0;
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

int16_t& top(std::vector<ComputedStyle>& styles, int b) { return styles[size_t(b)].margin_top; }
int16_t& bottom(std::vector<ComputedStyle>& styles, int b) { return styles[size_t(b)].margin_bottom; }

// A parent and its first and last children (innermost parents first, so chains collapse upward).
void collapse_parent_and_children(std::vector<std::vector<int>> const& children, Flow const& f) {
  for (size_t i = children.size(); i-- > 0;) {
    std::vector<int> const& kids = children[i];
    if (kids.empty() || !f.collapsing_parent(int(i))) continue;
    CS& p = f.styles[i];
    int const first = kids.front(), last = kids.back();
    if (f.block_level(first) && border_width(p, kSideTop) == 0 && p.padding_top == 0) {
      p.margin_top = clamp_css_px(combine_margins(p.margin_top, top(f.styles, first)));
      top(f.styles, first) = 0;
    }
    bool const auto_height = p.height < 0 && !has_height_percent(p) && p.min_height == 0;
    if (f.block_level(last) && border_width(p, kSideBottom) == 0 && p.padding_bottom == 0 && auto_height) {
      p.margin_bottom = clamp_css_px(combine_margins(p.margin_bottom, bottom(f.styles, last)));
      bottom(f.styles, last) = 0;
    }
  }
}

// Adjacent block siblings. The engine adds every margin, so each top margin becomes the distance
// from where the engine stands (the previous box's bottom margin added) to where the collapsed
// margins put the box. An empty box passes its margins on to the next one.
template <class Sequence>
void collapse_siblings(Sequence const& sequence, Flow const& f) {
  bool chain = false;
  MarginSet adjoining;  // the margins between the last non-empty box and the next one
  int added = 0;        // of them, what the engine adds before the next top margin
  for (int b : sequence) {
    if (!f.block_level(b)) {
      chain = false;
      continue;
    }
    if (chain) {
      MarginSet with_top = adjoining;
      with_top.add(top(f.styles, b));
      top(f.styles, b) = clamp_css_px(with_top.value() - added);
      if (f.collapses_through(b)) {
        with_top.add(bottom(f.styles, b));
        adjoining = with_top;
        added += top(f.styles, b);
        bottom(f.styles, b) = 0;
        continue;
      }
    }
    chain = true;
    adjoining = MarginSet{};
    adjoining.add(bottom(f.styles, b));
    added = bottom(f.styles, b);
  }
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

void collapse_block_flow_vertical_margins(std::vector<std::vector<int>> const& children,
                                          std::span<int32_t const> parents, std::span<uint8_t const> flags,
                                          std::vector<ComputedStyle>& styles) {
  size_t const n = styles.size();
  if (children.size() != n || parents.size() != n) return;  // inconsistent inputs: margins stay
  Flow const f{children, parents, flags, styles};
  collapse_parent_and_children(children, f);
  std::vector<int> top_level;
  for (size_t i = 0; i < n; ++i)
    if (parents[i] < 0) top_level.push_back(int(i));
  collapse_siblings(top_level, f);
  for (size_t i = 0; i < n; ++i)
    if (!children[i].empty() && f.collapsing_parent(int(i))) collapse_siblings(children[i], f);
}

}  // namespace quorvex::detail

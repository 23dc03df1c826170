// Overlay sizing and placement: see overlay_placement.hpp.
#include "framework/document/controls/overlay_placement.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "framework/document/collect/element_text.hpp"
#include "framework/document/controls/control_values.hpp"
#include "framework/document/frame/geometry.hpp"
#include "framework/document/model/blocks.hpp"

namespace quorvex::detail {
namespace {

// Kept free at both ends of each axis, so an overlay has the viewport's extent less 16 px.
constexpr int kMargin = 8;
constexpr int kEstimateCap = 240;
constexpr int kMaxEstimateDepth = 9;  // the overlay (depth 0) and eight levels below it

// Top and bottom padding plus the top and bottom border widths of the sides whose border is set.
int vertical_box_extras(ComputedStyle const& s) {
  int extra = s.padding_top + s.padding_bottom;
  if (s.border_sides & kSideTop) extra += s.border_top_width;
  if (s.border_sides & kSideBottom) extra += s.border_bottom_width;
  return extra;
}

// The sign of the line height selects its unit: positive is a percentage of the font size,
// negative a pixel length. At font size 16, 150 gives 24, -20 gives 20, and a normal line height
// gives 22 (1.32 times 16, rounded up). A font size of 0 counts as 16 when a percentage is set.
int one_line_height(ComputedStyle const& s) {
  int const size_px = s.font_size;
  int const lh = s.line_height;
  if (lh == ComputedStyle::kZeroLineHeight) return 1;
  if (size_px == 0 && lh <= 0) return 22;
  double const font = size_px == 0 ? 16.0 : static_cast<double>(size_px);
  double factor = 0;  // 0: normal
  if (lh > 0)
    factor = lh / 100.0;
  else if (lh < 0)
    factor = std::abs(static_cast<double>(lh)) / font;
  double const h = factor > 0 ? std::ceil(factor * font) : std::ceil(1.32 * font);
  return std::max(1, static_cast<int>(h));
}

// A viewport of 300 allows at most 284; one below 18 leaves no usable room and gives 1.
int clamp_size(int wanted, int viewport) {
  if (viewport - 2 * kMargin < 2) return 1;
  if (wanted < 2) return 1;
  return std::min(wanted, viewport - 2 * kMargin);
}

}  // namespace

int viewport_width_for_overlay(DocumentImpl const& doc) {
  int const v = doc.styles.viewport_width > 0 ? doc.styles.viewport_width : doc.frame.content_size.w;
  return std::max(1, v);
}

int viewport_height_for_overlay(DocumentImpl const& doc) {
  int const v = doc.styles.viewport_height > 0 ? doc.styles.viewport_height : doc.frame.content_size.h;
  return std::max(1, v);
}

// Adds up the children's heights as if they were stacked, without margins, so children laid side
// by side are counted in full. Two items of 30 px in a menu with 8 px of padding above and below
// give 76.
int estimate_overlay_content_height(DocumentImpl const& doc, dom::Element const* element, int depth) {
  if (!element || depth >= kMaxEstimateDepth || !doc.styles.resolver) return 0;
  // Resolved against the root style: the overlay is hidden, so it has no block (and no
  // inherited style of its own) to start from.
  ResolvedStyle const resolved = doc.styles.resolver->resolve(element, doc.styles.root_style);
  ComputedStyle const& s = resolved.computed;
  // At depth 0 "display: none" is ignored, because the overlay being measured is normally hidden
  // itself.
  if (depth > 0 && s.display == ComputedStyle::Display::None) return 0;
  int content = 0;
  if (s.height >= 1) {
    // A border-box height already contains padding and borders; adding the extras would count them
    // twice.
    if (s.border_box) return s.height;
    content = s.height;
  } else {
    if (!element->first_child()) return 0;
    for (dom::Node const* n = element->first_child(); n; n = n->next_sibling()) {
      dom::Element const* child = n->as_element();
      if (!child) continue;
      ResolvedStyle const cs = doc.styles.resolver->resolve(child, doc.styles.root_style);
      // Children taken out of the flow add nothing to their parent's height.
      if (cs.computed.position == ComputedStyle::Position::Absolute ||
          cs.computed.position == ComputedStyle::Position::Fixed)
        continue;
      content += estimate_overlay_content_height(doc, child, depth + 1);
    }
    // Direct text counts only when no child element gave any height, and then as a single line,
    // since wrapping is unknown before layout.
    if (content < 1) {
      bool has_text = false;
      for (dom::Node const* n = element->first_child(); n && !has_text; n = n->next_sibling())
        if (!n->as_element() && !node_text(n, ComputedStyle::WhiteSpace::Normal).empty()) has_text = true;
      if (!has_text) return 0;
      content = one_line_height(s);
    }
  }
  return std::max(1, content + vertical_box_extras(s));
}

// Tries the sources from most to least exact. The cap applies to the guesses, not to a laid-out
// height: 3 menu items give 80, while 10 would give 248 and are cut to 240.
int overlay_height_fallback(DocumentImpl const& doc, dom::Element const* element, int fallback) {
  if (element) {
    int32_t const block = block_index_for_exact_element(doc, element);
    if (block >= 0) {
      Rect const r = block_border_visual_rect(doc, block);
      if (r.h > 0) return r.h;
    }
    int const estimate = estimate_overlay_content_height(doc, element, 0);
    if (estimate > 0) return std::min(estimate, kEstimateCap);
    int const items = count_menu_items(element);
    if (items >= 1) return std::min(items * 24 + 8, kEstimateCap);
  }
  return fallback > 0 ? fallback : 1;
}

// An explicit CSS height wins even over the laid-out box and is not capped here. A content-box
// height of 200 with 4 px padding and 1 px borders on both sides gives 210.
int overlay_height(DocumentImpl const& doc, dom::Element const* element, int fallback) {
  if (!element || !doc.styles.resolver) return overlay_height_fallback(doc, element, fallback);
  ResolvedStyle const resolved = doc.styles.resolver->resolve(element, doc.styles.root_style);
  ComputedStyle const& s = resolved.computed;
  if (s.height < 1) return overlay_height_fallback(doc, element, fallback);
  int const h = s.border_box ? s.height : s.height + vertical_box_extras(s);
  return std::max(1, h);
}

OverlayPlacement place_overlay(DocumentImpl const& doc, Rect anchor, int width, int height, std::string_view placement,
                               int gap) {
  int const vw = viewport_width_for_overlay(doc);
  int const vh = viewport_height_for_overlay(doc);
  // The size is clamped before a side is chosen, so the fit tests compare what can really be
  // shown.
  int const wc = clamp_size(width, vw);
  int const hc = clamp_size(height, vh);

  std::string side = placement.starts_with("top")     ? "top"
                     : placement.starts_with("left")  ? "left"
                     : placement.starts_with("right") ? "right"
                                                      : "bottom";
  // Matters for top and bottom only; left and right overlays line up with the anchor's top edge.
  bool const end_aligned = placement.find("end") != std::string_view::npos;

  // Whether the overlay fits is judged with the margin taken off, but the two sides are compared
  // by their raw space. In a viewport 600 high, an anchor at y 500 with height 30 leaves 62 usable
  // px below; an overlay of 200 with gap 4 does not fit, and as 70 is less than 500 it flips to
  // the top.
  int const raw_below = vh - (anchor.y + anchor.h), raw_above = anchor.y;
  int const raw_right = vw - (anchor.x + anchor.w), raw_left = anchor.x;
  int const below = raw_below - kMargin, above = raw_above - kMargin;
  int const right = raw_right - kMargin, left = raw_left - kMargin;

  // One flip at most; the raw comparisons are strict, so equal space keeps the asked side.
  if (side == "bottom" && hc + gap > below && raw_below < raw_above)
    side = "top";
  else if (side == "top" && hc + gap > above && raw_below > raw_above)
    side = "bottom";
  else if (side == "right" && wc + gap > right && raw_right < raw_left)
    side = "left";
  else if (side == "left" && wc + gap > left && raw_right > raw_left)
    side = "right";

  // Uses the side after the flip. Beside the anchor the whole viewport height less both margins is
  // available, since the overlay may slide along it.
  int usable = side == "bottom" ? std::max(1, below) : side == "top" ? std::max(1, above) : std::max(1, vh - 2 * kMargin);
  OverlayPlacement out;
  out.max_height = std::min(usable, hc);
  if (side == "bottom" || side == "top") {
    // End alignment matches the right edges: an anchor at x 400 and 100 wide with a 180 px overlay
    // gives x 320.
    out.x = end_aligned ? anchor.x + anchor.w - wc : anchor.x;
    // Above the anchor the lower edge touches it: no gap on that side.
    out.y = side == "bottom" ? anchor.y + anchor.h + gap : anchor.y - out.max_height;
  } else {
    out.x = side == "left" ? anchor.x - wc - gap : anchor.x + anchor.w + gap;
    out.y = anchor.y;
  }
  // This last shift keeps the overlay in the viewport even if it then covers the anchor. In a
  // viewport 800 wide, a 200 px overlay starts at 592 at the latest. The inner maximum lets the
  // left and top margins win when the room is too small.
  out.x = out.x < kMargin ? kMargin : std::min(out.x, std::max(kMargin, vw - wc - kMargin));
  out.y = out.y < kMargin ? kMargin : std::min(out.y, std::max(kMargin, vh - out.max_height - kMargin));
  out.side = std::move(side);
  return out;
}

}  // namespace quorvex::detail

// Painting of inline svg elements into the block that holds them: the document's path cache,
// the paint state handed from element to element, the render context of one svg element and
// the entry points that document painting calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "framework/layout/svg/svg_dom.hpp"
#include "framework/layout/svg/svg_geometry.hpp"
#include "framework/layout/svg/svg_paint.hpp"
#include "framework/style/style_records.hpp"
#include "quorvex/painter.hpp"

namespace quorvex::dom {
class Element;
}

namespace quorvex::detail {

// ---- Path cache -----------------------------------------------------------------------------

// One shape's outline in its local coordinates, before any transform.
struct SvgPathCacheEntry {
  uint64_t key_hash = 0;  // of the tag name and the geometry attributes the outline was built from
  std::vector<float> path;
  double min_x = 0, min_y = 0, max_x = 0, max_y = 0;  // over every point, control points included
  bool bounds_valid = false;
};

// Outlines by element, owned by the document: emptied when new HTML is loaded and whole when it
// holds more than kMaxEntries, never entry by entry. Keys are only compared, never followed: an
// entry left by a destroyed element is reused by a new element at the same address only when
// the key hash (name and geometry) matches, which gives the same outline.
class SvgPathCache {
 public:
  static constexpr size_t kMaxEntries = 20000;

  // The element's entry, created empty when missing.
  SvgPathCacheEntry& entry(dom::Element const* element) { return entries_[element]; }
  SvgPathCacheEntry const* find(dom::Element const* element) const;
  // Empties the cache when it holds more than kMaxEntries.
  void bound() {
    if (entries_.size() > kMaxEntries) entries_.clear();
  }
  void clear() { entries_.clear(); }
  // Forgets a destroyed node's outline (a later node may reuse its address).
  void erase(dom::Element const* element) {
    if (!entries_.empty()) entries_.erase(element);
  }
  size_t size() const { return entries_.size(); }

 private:
  std::unordered_map<dom::Element const*, SvgPathCacheEntry> entries_;
};

// The hash that decides whether a cached outline still fits: the lower-cased tag name and the
// values of the fifteen geometry attributes (an absent one hashes as empty).
uint64_t svg_shape_key_hash(std::string_view lower_name, SvgAttributes const& attributes);

// ---- Paint state and render context ---------------------------------------------------------

// What an element hands to its children; each element works on its own copy. Texts are views
// into the DOM (or literals).
struct SvgPaintState {
  std::string_view fill = "black";
  std::string_view stroke = "none";
  double opacity = 1;  // multiplied down the tree
  double fill_opacity = 1;
  double stroke_opacity = 1;
  double stroke_width = 1;  // local units
  LineCap line_cap = LineCap::Butt;
  LineJoin line_join = LineJoin::Miter;
  SvgTransform transform;  // local coordinates to painter space
};

// Applies an element's presentation attributes (fill, stroke, the opacities, stroke width,
// caps, joins and transform) to `state`, a copy of its parent's.
void apply_svg_presentation(SvgAttributes const& attributes, SvgPaintState& state);

// Alive while one svg element is painted.
struct SvgRenderContext {
  SvgRenderContext(Painter& p, SvgPathCache& c) : painter(p), cache(c) {}

  Painter& painter;
  // The block's computed and animated style with its custom properties: currentcolor and var()
  // in colour texts are read from it.
  ResolvedStyle style;
  SvgGradientTable gradients;  // filled from the svg element's subtree before painting
  SvgPathCache& cache;         // the document's
  std::vector<float> scratch;  // each shape's path in painter space; cleared per shape, never shrunk
  SvgPathBuilder builder;      // the shape being painted
  std::string name;            // lower-cased tag name of the element being visited
  SvgAttributes attributes;    // of the element being visited
};

// ---- Entry points ---------------------------------------------------------------------------

// What document painting hands over for one painted block.
struct SvgBlock {
  dom::Element const* element = nullptr;  // the block's element
  Rect rect;                              // the block rectangle, moved up by the block's scroll offset
  ComputedStyle const* computed = nullptr;
  AnimatedStyle const* animated = nullptr;
  std::shared_ptr<CustomPropertyMap const> custom_properties;  // the block's payload; null for none
};

// Paints every direct child of the block's element named exactly "svg", in document order,
// stretched onto the block rectangle. Deeper svg elements are not visited. Call it after the
// block's background and before its borders, with the block's transform, clip and opacity
// already pushed; it pushes nothing of its own.
void paint_direct_child_svgs(SvgBlock const& block, SvgPathCache& cache, Painter& painter);

// Paints one svg element: its view box mapped onto the block rectangle (stretched, aspect
// ratio not kept), then its children. A block rectangle without area, or a view box whose width
// or height is not a positive finite number, draws nothing.
void paint_svg_root(SvgBlock const& block, SvgPathCache& cache, Painter& painter, dom::Element const& svg);

// Paints the element children of `parent` with the inherited state: groups ("g", "a", nested
// "svg") pass a new state on, shapes are painted, definitions and metadata are skipped.
void paint_svg_children(dom::Element const& parent, SvgRenderContext& context, SvgPaintState const& state);

}  // namespace quorvex::detail

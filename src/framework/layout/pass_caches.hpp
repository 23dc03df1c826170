// What the passes above the model keep in a document between runs: the layout pass's flex tree and
// the storage of its working arrays, and document painting's inline-SVG outlines (warm across
// paints) and per-paint arrays. Nothing here changes a result: a fresh set gives the same boxes
// and pixels, it only saves work and allocations.
//
// The document record owns the set through its `PassCaches` interface (so a load and a destroyed
// node reach it) but never sees its type; this area creates it on first use (`layout_caches`).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "framework/document/document_impl.hpp"
#include "framework/document/frame/geometry.hpp"
#include "framework/layout/block_measure.hpp"
#include "framework/layout/flex_bridge.hpp"
#include "framework/layout/moved_boxes.hpp"
#include "framework/layout/paint/paint_driver.hpp"
#include "framework/layout/svg/svg_render.hpp"
#include "framework/style/style_table.hpp"
#include "quorvex/painter.hpp"

namespace quorvex::detail {

// Leaves an element made without a value as the memory was: the box arrays are written whole by
// the flex read-back, and zeroing them first would be a sweep of its own over several MB on a
// large page. Only for types any bytes are a valid value of.
template <class T>
struct UnfilledAllocator : std::allocator<T> {
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);
  template <class U>
  struct rebind {
    using other = UnfilledAllocator<U>;
  };
  UnfilledAllocator() = default;
  template <class U>
  UnfilledAllocator(UnfilledAllocator<U> const&) noexcept {}
  template <class U>
  void construct(U*) noexcept {}
  template <class U, class... Args>
  void construct(U* at, Args&&... args) {
    ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
  }
};

// The working arrays of the layout pass, kept between passes where the next one reuses what they
// hold; the box arrays (`rects`, `rectfs`) live for a layout only, the blocks keep the boxes.
struct BlockPass {
  // What a full pass reads of the blocks, read once at its start, and the child lists made from it.
  BlockFacts facts;
  BlockChildren children;
  // Per block its style as the pass lays it out: the store's, with margins collapsed and
  // percentages and clearance resolved. Each distinct one is kept once, with the store's style it
  // was made from (its source).
  StyleTable styles;
  // Per block, how far below its border box a float or a static place after it starts (margin
  // collapsing's flow ends).
  std::vector<int16_t> flow_ends;
  std::vector<BlockLayoutInput> inputs;
  std::vector<float> baselines;  // per block for a pass with a painter; empty without
  MeasureScratch scratch;
  // Sized for a flex run, which writes every box.
  std::vector<Rect, UnfilledAllocator<Rect>> rects;
  std::vector<RectF, UnfilledAllocator<RectF>> rectfs;

  // What the inputs were measured from, so that a pass over the same blocks, styles and painter
  // (a window width change) takes them as they were instead of measuring again. `measured` says
  // the rest is valid: it is cleared by anything that makes the kept inputs depend on more than
  // that (percentage edges and clearance, which depend on the width), and by new font faces. The
  // stored styles are compared with the sources in `styles`.
  bool measured = false;
  Painter* measured_with = nullptr;
  ComputedStyle measured_root{};
  std::vector<std::string> measured_families;  // the store's font families by index (styles name them so)
  std::vector<uint64_t> keys;  // per block, a hash of its parent and what measuring reads of it besides its style
  std::vector<uint64_t> text_keys;  // per block, a hash of its text (0 = none)
  // Blocks whose text a kept pass found changed, for the flex tree to measure again; and every
  // block whose input views its own text since (not the facts' copy), in block order.
  std::vector<int32_t> edited_texts;
  std::vector<int32_t> viewed_texts;
  // The fields of the inputs that the column and minimum height passes write, as they were
  // before those passes (the rest of the inputs stays as measured between passes), for the
  // blocks where one is not 0.
  struct BaseFields {
    uint32_t block = 0;
    int32_t intrinsic_width = 0;
    int32_t auto_min_height = 0;
    int32_t column_cap = 0;
    int16_t collapsed_edges[4] = {};
  };
  std::vector<BaseFields> base_fields;
  // The kinds of box the measured inputs hold: the column and minimum height passes have nothing
  // to do on a page without them.
  InputKinds kinds;
  // The flex tree's last layout was given the base inputs over the current styles: a pass that
  // restores them unchanged need not have the tree compare them.
  bool tree_has_base_inputs = false;
  // Some block shows an image (as the last full pass found; a kept pass has the same blocks).
  bool has_images = false;
  // The last layout's column and minimum height passes changed some input (the inputs then
  // differ from the measured ones until a sweep puts the base fields back).
  bool settled = false;
  // The style store's computed_version() when the last layout ended.
  uint64_t styles_version = 0;
  // Layouts that measured every input afresh (the others kept the measured inputs), counted.
  uint64_t measuring_passes = 0;
  // Where the top-level boxes start: the body's top margin (collapsed with its first children's
  // where they adjoin), padding and the like, as the last full pass found it.
  int body_top = 0;
};

// What the last layout was asked for, while its boxes hold: until a change clears the document's
// content size (every change that can move a box does, which is what the renderer lays out
// for), a layout for the same viewport and painter would give the same boxes.
struct LaidOut {
  int width = 0, height = 0;
  Painter* painter = nullptr;
  bool holds = false;
};

// Document painting's placement of one block, rewritten by every paint. Transforms and clips are
// shared by many blocks (most have none, siblings share their clip), so they are numbers into
// the lists of PaintPlacements.
struct PaintPlacement {
  int32_t scroll_y = 0;     // the scroll of its scrolling ancestors
  uint32_t transform = 0;   // on screen; 0 the identity
  uint32_t clip = 0;        // the intersection of the clipping ancestors' clip boxes, scrolled; 0 none
  int32_t clip_owner = -1;  // the nearest of them
  uint32_t clip_space = 0;  // the transform the clip is taken under (the nearest one's); 0 the identity
};

// Every block's placement and the transforms and clips they name. Whole placements are shared as
// well (most blocks have none, the blocks under one clip share theirs): a block names its entry.
struct PaintPlacements {
  std::vector<uint32_t> blocks;                           // per block: its entry
  std::vector<PaintPlacement> entries{PaintPlacement{}};  // entry 0: no scroll, transform or clip
  std::vector<Mat2x3> transforms{Mat2x3{}};               // entry 0: the identity
  std::vector<Rect> clips{Rect{}};                        // entry 0: unused
  size_t placed_entries = 0;                              // the lists' size after the last compaction

  PaintPlacement const& of(int32_t b) const { return entries[blocks[size_t(b)]]; }
  Mat2x3 const& transform_of(int32_t b) const { return transforms[of(b).transform]; }
  size_t size() const { return entries.size() + transforms.size() + clips.size(); }
  // Forgets the lists (the blocks are placed again as they are asked for).
  void restart();
  // The block's placement from its values; `parent` (-1 none) is tried first for a shared entry.
  void set(int32_t b, int32_t parent, int32_t scroll_y, Mat2x3 const& transform, bool clipped, BlockClip const& clip,
           int32_t clip_owner);
};

// What the last measured paint saw of the document (document painting compares it to reuse its
// order, placements and item areas).
struct PaintSceneStamp {
  SceneStamp scene;
  bool paint_dirty = false;
  int32_t focused = -1;
  friend bool operator==(PaintSceneStamp const&, PaintSceneStamp const&) = default;
};

class LayoutCaches final : public PassCaches {
 public:
  // The flex tree, kept across passes and loads; null before the first layout and after new font
  // faces changed what text measures.
  std::unique_ptr<FlexLayoutTree> flex_tree;
  BlockPass pass;
  LaidOut laid_out;

  SvgPathCache svg_path_cache;
  PaintState paint_state;
  std::vector<uint8_t> paint_inline_runs;
  PaintPlacements paint_placements;
  PaintSceneStamp paint_scene;
  bool paint_scene_valid = false;
  // What the culled paint follows between measured scenes: the changes of this paint, the blocks
  // whose kept placements may be stale (the content of scrolled blocks), placed again when
  // painted, per block the paint that last placed it, and whether it was placed since the scene
  // was measured (a block is placed when first asked for: one the paint never reaches is not).
  PaintChanges paint_changes;
  BoxSnapshot box_snapshot;  // the boxes before a layout, to tell what it moved
  std::vector<BlockRange> stale_placements;
  std::vector<uint8_t> placed_in;
  std::vector<uint8_t> placed;
  std::vector<int32_t> subtree_ends;  // per block, taken with the measured scene
  // Per block: the element last asked about and whether it has an svg child (1 no, 2 yes), while
  // the DOM tree is the one of `svg_children_tree` (dom::Document::tree_version).
  std::vector<std::pair<dom::Element const*, uint8_t>> svg_children;
  uint64_t svg_children_tree = 0;
  uint8_t paint_round = 0;

  // A load drops the outlines of the old page's drawings; the flex tree keeps its nodes for the
  // next page.
  void reset_for_load() override;
  // Drops everything kept between layouts that only saves work (the flex tree and the measured
  // inputs): the next layout starts afresh.
  void forget_kept_layout();
  void forget_destroyed(dom::Node* node) override;
};

// The document's caches, created on first use.
LayoutCaches& layout_caches(DocumentImpl& doc);

}  // namespace quorvex::detail

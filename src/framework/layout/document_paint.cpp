// Document::draw: the document paints itself. The block list is handed to document painting
// (src/framework/layout/paint) as a PaintTree: order inputs, styles, animation refresh, opacity,
// laid-out rectangles, scroll offsets, transforms, clips and scrollbar thumbs come from the
// blocks and the style store; the box pass paints backgrounds, inline SVG, custom paint, borders
// and the box-pass controls, the content pass the grip texture, the text and the control glyphs.
//
// The per-paint arrays and the inline-SVG path cache live in the document's pass caches
// (pass_caches.hpp), so a frame reuses their storage and a static drawing is parsed once. Painting writes each painted
// block's animated style (keyframe sampling) and registers @font-face faces once; it changes no layout.
//
// Placement (scroll offsets, transforms, clips, scrollbars) follows the block geometry's rules
// (geometry.hpp, scrollbars.hpp).
//
// Sections: 1 placement, 2 the tree over the blocks,
// 3 box pass, 4 content pass, 5 Document::draw.
#include <algorithm>
#include <chrono>
#include <cstring>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "css/cascade.hpp"
#include "css/property_id.hpp"
#include "framework/core/framework_names.hpp"
#include "framework/document/document_impl.hpp"
#include "framework/document/frame/geometry.hpp"
#include "framework/document/frame/scrollbars.hpp"
#include "framework/document/model/blocks.hpp"
#include "framework/layout/layout.hpp"
#include "framework/layout/paint/paint.hpp"
#include "framework/layout/pass_caches.hpp"
#include "framework/layout/percent_edges.hpp"
#include "framework/layout/svg/svg.hpp"
#include "framework/layout/text_control_source.hpp"
#include "framework/style/font_faces.hpp"
#include "framework/style/keyframes.hpp"

namespace quorvex::detail {

namespace {

// ---- 1. Placement -----------------------------------------------------------------------------

ComputedStyle const& style_of(DocumentImpl const& doc, int32_t block) {
  return doc.styles.style_store.computed(doc.model.blocks[size_t(block)].element);
}

bool valid_parent(BlockList const& blocks, int32_t block) {
  int32_t const p = blocks[size_t(block)].parent;
  return p >= 0 && p < block;
}

}  // namespace

// ---- Shared transforms and clips of the placements.

namespace {

// The entry of `list` equal to `value` (bit for bit): the block's old entry, its parent's or the
// last one when one of them holds it, else a new one. Entry 0 is the caller's.
template <class T>
uint32_t entry_of(std::vector<T>& list, T const& value, uint32_t old, uint32_t parent) {
  auto same = [&](uint32_t e) { return e != 0 && e < list.size() && std::memcmp(&list[e], &value, sizeof(T)) == 0; };
  if (same(old)) return old;
  if (same(parent)) return parent;
  if (same(uint32_t(list.size() - 1))) return uint32_t(list.size() - 1);
  list.push_back(value);
  return uint32_t(list.size() - 1);
}

// Keeps only the entries of `list` that the numbers `visit` hands out name (blocks placed again
// one by one add entries).
template <class T, class Visit>
void compact_entries(std::vector<T>& list, Visit visit) {
  std::vector<uint32_t> renamed(list.size(), 0);
  std::vector<T> kept{list[0]};
  visit([&](uint32_t& e) {
    if (e == 0) return;
    if (renamed[e] == 0) {
      renamed[e] = uint32_t(kept.size());
      kept.push_back(list[e]);
    }
    e = renamed[e];
  });
  list.swap(kept);
}

}  // namespace

void PaintPlacements::restart() {
  entries.resize(1);
  transforms.resize(1);
  clips.resize(1);
  placed_entries = size();
}

void PaintPlacements::set(int32_t b, int32_t parent, int32_t scroll_y, Mat2x3 const& transform, bool clipped,
                          BlockClip const& clip, int32_t clip_owner) {
  PaintPlacement const old = of(b);
  uint32_t const up_entry = parent >= 0 ? blocks[size_t(parent)] : 0;
  PaintPlacement const up = entries[up_entry];
  PaintPlacement own;
  own.scroll_y = scroll_y;
  own.clip_owner = clip_owner;
  static Mat2x3 const kIdentity{};
  own.transform = std::memcmp(&transform, &kIdentity, sizeof transform) == 0
                      ? 0
                      : entry_of(transforms, transform, old.transform, up.transform);
  own.clip = clipped ? entry_of(clips, clip.rect, old.clip, up.clip) : 0;
  own.clip_space = !clipped || std::memcmp(&clip.space, &kIdentity, sizeof clip.space) == 0
                       ? 0
                       : entry_of(transforms, clip.space, old.clip_space, up.clip_space);
  blocks[size_t(b)] = std::memcmp(&own, &entries[0], sizeof own) == 0
                          ? 0
                          : entry_of(entries, own, blocks[size_t(b)], up_entry);
  if (size() > 2 * placed_entries + 1024) {
    compact_entries(entries, [&](auto rename) {
      for (uint32_t& e : blocks) rename(e);
    });
    compact_entries(transforms, [&](auto rename) {
      for (PaintPlacement& p : entries) {
        rename(p.transform);
        rename(p.clip_space);
      }
    });
    compact_entries(clips, [&](auto rename) {
      for (PaintPlacement& p : entries) rename(p.clip);
    });
    placed_entries = size();
  }
}

namespace {

// Scroll offsets, transforms and clips of every block by the block geometry's rules: the walk in
// list order places each block from its parent in one step. Taken once per paint, after the
// animations were sampled (transforms animate).
void place_block(DocumentImpl const& doc, LayoutCaches& caches, PlacementWalk& walk, int32_t b) {
  BlockPlacement const& placed = walk.place(b);
  BlockClip clip;
  bool const clipped = clip_for_block(doc, b, clip);
  int32_t const parent = valid_parent(doc.model.blocks, b) ? doc.model.blocks[size_t(b)].parent : -1;
  caches.paint_placements.set(b, parent, placed.scroll_y, placed.transform, clipped, clip,
                              clipped ? nearest_clip_ancestor_for_block(doc, b) : -1);
}

// Forgets every placement: a block is placed when the paint first asks for it, so that a scene
// measured again places only the blocks it reaches.
void start_placements(DocumentImpl const& doc, LayoutCaches& caches) {
  PaintPlacements& placements = caches.paint_placements;
  size_t const n = doc.model.blocks.size();
  placements.restart();
  placements.blocks.assign(n, 0);
  caches.placed_in.assign(n, 0);
  caches.placed.assign(n, 0);
  caches.stale_placements.clear();
}

bool scrollbar_thumb_of(DocumentImpl const& doc, int32_t block, Rect& thumb) {
  ScrollbarGeometry g;
  if (!vertical_scrollbar_geometry(doc, block, g)) return false;
  thumb = g.thumb;
  return true;
}

void fill_inline_runs(DocumentImpl const& doc, LayoutCaches& caches) {
  caches.paint_inline_runs.resize(doc.model.blocks.size());
  for (size_t i = 0; i < doc.model.blocks.size(); ++i)
    caches.paint_inline_runs[i] = doc.model.blocks[i].inline_run ? 1 : 0;
}

// Each block's subtree end, in one pass from the back (a subtree is the blocks that follow it
// while their parent lies inside).
void find_subtree_ends(DocumentImpl const& doc, LayoutCaches& caches) {
  BlockList const& blocks = doc.model.blocks;
  auto const n = int32_t(blocks.size());
  caches.subtree_ends.resize(size_t(n));
  for (int32_t b = 0; b < n; ++b) caches.subtree_ends[size_t(b)] = b + 1;
  for (int32_t b = n - 1; b > 0; --b)
    if (int32_t const p = blocks[size_t(b)].parent; p >= 0 && p < b)
      caches.subtree_ends[size_t(p)] = std::max(caches.subtree_ends[size_t(p)], caches.subtree_ends[size_t(b)]);
}

// ---- 2. The tree over the blocks --------------------------------------------------------------

// The backgrounds under every block and the body's own box. The canvas (the laid-out content
// size) takes the root element's background, or the body's when the root has none; in the first
// case the body's own background paints with its box. The body's box (as the last layout laid it
// out) paints its border and shadow in either case, as the in-flow block it is: above the page's
// negative layer, below its blocks.
struct PageBackgrounds {
  uint32_t canvas = 0;
  bool body = false;             // the body has a box to paint
  bool body_background = false;  // its background paints with it (else it is the canvas's or none)
  Rect body_box;
  ResolvedStyle body_style;
};

// Whether the body's background colour is the page's own (its sheets, the user sheet or its
// style attribute) and not the user-agent sheet's white, which stands for the default canvas:
// under a root background that white is no background of the body's.
bool page_sets_body_background(DocumentImpl const& doc, dom::Element const& body) {
  css::CascadeEntry const* best = nullptr;
  for (css::CascadeEntry const& e : css::cascade_entries(body)) {
    std::span<css::Longhand const> parts = css::longhands_of(e.declaration->id);
    bool const sets = std::find(parts.begin(), parts.end(), css::longhand_of(css::PropertyId::BackgroundColor)) !=
                      parts.end();
    if (sets && (!best || css::outranks(e, *best))) best = &e;
  }
  if (!best) return false;
  // The user-agent sheet is attached first.
  if (doc.styles.stylesheets.empty() || !doc.styles.stylesheets.front().own.sheet) return true;
  for (css::Rule const& rule : doc.styles.stylesheets.front().own.sheet->rules)
    if (rule.kind == css::Rule::Kind::Style)
      for (css::Declaration const& d : rule.style.declarations)
        if (&d == best->declaration) return false;
  return true;
}

PageBackgrounds page_backgrounds(DocumentImpl& doc) {
  PageBackgrounds out;
  dom::Element* body = doc.model.dom ? doc.model.dom->body() : nullptr;
  if (!body || !doc.styles.resolver) return out;
  out.body_style = doc.styles.resolver->resolve(body, doc.styles.root_style);
  out.body_box = doc.frame.body_box;
  out.body = out.body_box.w > 0 && out.body_box.h > 0 &&
             out.body_style.computed.display != ComputedStyle::Display::None &&
             out.body_style.computed.visibility == ComputedStyle::Visibility::Visible;
  dom::Node* const root = body->parent();
  uint32_t const root_background =
      root && root->is_element()
          ? doc.styles.resolver->resolve(root->as_element(), doc.styles.root_style).animated.background_color
          : 0;
  uint32_t const body_background = out.body_style.animated.background_color;
  if ((root_background & 0xffu) == 0) {
    out.canvas = body_background;
    return out;
  }
  out.canvas = root_background;
  out.body_background = (body_background & 0xffu) != 0 && page_sets_body_background(doc, *body);
  return out;
}

// The body's box: its background when it is its own, its border and its shadows.
void paint_body_box(Painter& painter, PageBackgrounds const& page) {
  if (!page.body) return;
  ResolvedStyle const& style = page.body_style;
  AnimatedStyle animated = style.animated;
  BoxPaint box;
  box.rect = page.body_box;
  box.computed = &style.computed;
  box.animated = &animated;
  box.shadows = style.box_shadows.get();
  if (page.body_background) {
    box.gradient_stops = style.gradient_stops.get();
    box.background_layers = style.background_layers.get();
  } else {
    // The canvas took the body's background, or the user-agent's white stands for the canvas.
    AnimatedStyle const plain;
    animated.background_color = 0;
    animated.gradient_kind = plain.gradient_kind;
    animated.grid_size = plain.grid_size;
  }
  paint_box_background(painter, box);
  paint_box_borders(painter, box);
}

class DocumentPaintTree final : public PaintTree {
 public:
  // `placed`: the cached placements still hold (the scene did not move since they were taken).
  DocumentPaintTree(DocumentImpl& doc, LayoutCaches& caches, PageBackgrounds const& page, bool placed = false)
      : doc_(doc), caches_(caches), page_(page), now_(std::chrono::steady_clock::now()), placed_(placed) {
    DragOffsets const drags = drag_offsets(doc);
    coarse_ = drags.drag_block < 0 && drags.ghost_block < 0;
  }

  int32_t size() const override { return int32_t(doc_.model.blocks.size()); }

  OrderInput order_input(int32_t b) const override {
    StackingInput const s = stacking_input(doc_, b);
    Rect thumb;
    return {s.parent,
            s.z_index,
            computed(b).display == ComputedStyle::Display::ListItem,
            scrollbar_thumb_of(doc_, b, thumb),
            s.z_auto,
            s.positioned,
            s.floated,
            s.isolated,
            s.atomic_inline,
            s.escapes};
  }

  // The style store keeps percentage paddings as percentages; layout resolved them against the
  // containing block's content width, and the painted style takes the same pixels.
  ComputedStyle const& computed(int32_t b) const override {
    ComputedStyle const& s = style_of(doc_, b);
    if (!s.padding_percent_sides) return s;
    auto const [it, fresh] = padded_.try_emplace(b, s);
    if (fresh) resolve_percentage_paddings(it->second, containing_width(b));
    return it->second;
  }
  bool inline_run(int32_t b) const override { return block(b).inline_run; }

  // The block's animated style from its base, sampled at the current time when its keyframe
  // animation applies. A block without an animation keeps the resolved style in the store, the
  // base itself.
  void refresh_animation(int32_t b) override {
    Block const& blk = block(b);
    if (!blk.keyframes.has()) return;
    AnimatedStyle current = blk.keyframes.get().base_animated;
    if (blk.animation().enabled) {
      double const seconds = std::chrono::duration<double>(now_ - blk.keyframes.get().animation_start).count();
      float progress = 0;
      bool active = false;
      animation_progress_at(blk.animation(), seconds, progress, active);
      if (active) {
        auto apply = [this](css::Declarations const& list, ResolvedStyle& style) {
          if (doc_.styles.resolver) doc_.styles.resolver->apply_declarations(&list, style);
        };
        current = sample_keyframes(doc_.styles.rules.keyframe_sets, blk.animation().name_id,
                                   blk.keyframes.get().base_animated, computed(b), progress, apply);
      }
    }
    doc_.styles.style_store.set_animated(blk.element, current);
  }

  float opacity(int32_t b) const override { return animated(b).opacity; }
  Rect rect(int32_t b) const override { return block(b).rect; }
  int32_t scroll_offset_y(int32_t b) const override { return placement(b).scroll_y; }
  Mat2x3 transform(int32_t b) const override {
    (void)placement(b);
    return caches_.paint_placements.transform_of(b);
  }
  bool clip_rect(int32_t b, Rect& clip) const override {
    PaintPlacement const& p = placement(b);
    if (p.clip == 0) return false;
    clip = caches_.paint_placements.clips[p.clip];
    return true;
  }
  Mat2x3 clip_space(int32_t b) const override {
    return caches_.paint_placements.transforms[placement(b).clip_space];
  }
  bool scrollbar_thumb(int32_t b, Rect& thumb) const override { return scrollbar_thumb_of(doc_, b, thumb); }
  bool scrolls_content(int32_t b) const override {
    auto const o = style_of(doc_, b).overflow;
    return o == ComputedStyle::Overflow::Scroll || o == ComputedStyle::Overflow::Auto;
  }
  bool fixed(int32_t b) const override { return style_of(doc_, b).position == ComputedStyle::Position::Fixed; }
  int32_t own_scroll_y(int32_t b) const override { return block(b).scroll_y; }
  int32_t containing_block(int32_t b) const override {
    return containing_block_in(doc_.model.blocks, doc_.styles.style_store, b);
  }
  void begin_scene() override {
    placed_ = false;  // placed when first asked, after the animations were sampled
    fill_inline_runs(doc_, caches_);
    find_subtree_ends(doc_, caches_);
  }
  bool runs_animation(int32_t b) const override {
    Block const& blk = block(b);
    return blk.keyframes.has() && blk.animation().enabled;
  }

  // Places the blocks again whose placement moved with a change the paint follows.
  void place_again(int32_t first, int32_t end) {
    (void)placement(first);  // the kept placements hold for every other block
    for (int32_t b = first; b < end; ++b) {
      place_block(doc_, caches_, walk(), b);
      caches_.placed_in[size_t(b)] = caches_.paint_round;
      caches_.placed[size_t(b)] = 1;
    }
  }

  // The item's reach from the block's box and style, for blocks nothing but scrolling moves (the
  // driver asks only for those): every side but the page's width, which text indents, overflowing
  // lines and list markers may cross, is bounded by the box widened by what can overflow it
  // vertically (shadows, a list marker, glyphs at its edges, and its text, at most one line per
  // byte at three times the font size or its line height). None for what paints from elsewhere
  // (inline drawings, images) and while a drag moves blocks.
  bool coarse_reach(int32_t b, PaintPass pass, Rect& reach) const override {
    if (!coarse_) return false;
    Block const& blk = block(b);
    if (blk.tag == "img") return false;
    ComputedStyle const& s = computed(b);
    int64_t const font = std::max<int64_t>(s.font_size, 1);
    constexpr int64_t kGlyphs = 32;  // glyphs, strokes and rounding at the box's edges
    int64_t above = kGlyphs, below = kGlyphs;
    int64_t top = blk.rect.y, bottom = int64_t(blk.rect.y) + std::max(blk.rect.h, 0);
    if (pass == PaintPass::Box) {
      if (has_svg_child(b)) return false;
      auto shadow = [&](BoxShadowLayer const& l) {
        if (l.inset) return;
        int64_t const grow = kGlyphs + std::abs(int64_t(l.blur)) + std::abs(int64_t(l.spread)) + 2;
        above = std::max(above, grow - l.y);
        below = std::max(below, grow + l.y);
      };
      if (blk.box_shadows()) {
        for (BoxShadowLayer const& l : *blk.box_shadows()) shadow(l);
      } else {  // a single shadow lives in the animated style
        AnimatedStyle const& a = animated(b);
        shadow({a.shadow_color, a.shadow_x, a.shadow_y, a.shadow_blur, a.shadow_spread, a.shadow_inset});
      }
      if (s.display == ComputedStyle::Display::ListItem) {
        above += 4 * font;
        below += 4 * font;
      }
    } else if (pass == PaintPass::Content && !blk.text.empty()) {
      double const factor = std::max(3.0, double(line_height_factor(s)));
      int64_t const lines = int64_t(blk.text.size()) + 1;
      int64_t const height = lines * int64_t(std::ceil(factor * double(font)));
      above += 2 * height + 4;
      below += 3 * height + 4;
      // A lone label takes its place from the content box of the block that holds it.
      PaintState const& st = caches_.paint_state;
      int32_t const c = text_run_place(st.inputs, caches_.paint_inline_runs, st.scratch, b).lone_label_container;
      if (c >= 0) {
        Rect const& r = block(c).rect;
        top = std::min<int64_t>(top, r.y);
        bottom = std::max<int64_t>(bottom, int64_t(r.y) + std::max(r.h, 0));
      }
    }
    constexpr int64_t kFar = int64_t(1) << 30;
    int64_t const y0 = std::clamp(top - above, -kFar, kFar), y1 = std::clamp(bottom + below, -kFar, kFar);
    reach = Rect{int32_t(-kFar), int32_t(y0), int32_t(2 * kFar - 1), int32_t(y1 - y0)};
    return true;
  }

  // Whether the block's element has an svg child (an inline drawing that paints with its box).
  // Kept per block and element while no node is linked, unlinked or freed, so that a container of
  // many rows has its children walked once rather than on every paint of its box.
  bool has_svg_child(int32_t b) const {
    dom::Element const* element = doc_.styles.style_store.element_of(block(b).element);
    if (!element) return false;
    uint64_t const tree = doc_.model.dom ? doc_.model.dom->tree_version() : 0;
    auto& known = caches_.svg_children;
    if (caches_.svg_children_tree != tree || known.size() != doc_.model.blocks.size()) {
      known.assign(doc_.model.blocks.size(), {nullptr, 0});
      caches_.svg_children_tree = tree;
    }
    auto& entry = known[size_t(b)];
    if (entry.first != element) {
      entry = {element, 1};
      for (dom::Element const* e = element->first_element_child(); e; e = e->next_element_sibling())
        if (e->local_name() == "svg") {
          entry.second = 2;
          break;
        }
    }
    return entry.second == 2;
  }

  bool trace_info(int32_t b, PaintTraceInfo& info) const override {
    if (!block_has_class(doc_, block(b), names::kMenuSub)) return false;
    AnimatedStyle const& a = animated(b);
    info = {a.background_color, a.border_color, a.opacity, block(b).animation().enabled != 0};
    return true;
  }

  void paint_page_box(Painter& painter) override { paint_body_box(painter, page_); }
  void paint_box(Painter& painter, PaintContext const& item) override;
  void paint_content(Painter& painter, PaintContext const& item) override;

  bool always_painted(int32_t b) const override {
    if (doc_.input.focused_block == b) return true;
    if (doc_.model.custom_paints.empty()) return false;
    std::optional<std::string_view> const name = block_attr_value(doc_, block(b), "data-qvx-paint");
    return name && !name->empty();
  }

 private:
  Block const& block(int32_t b) const { return doc_.model.blocks[size_t(b)]; }
  AnimatedStyle const& animated(int32_t b) const { return doc_.styles.style_store.animated(block(b).element); }
  std::string_view family(int32_t b) const { return doc_.styles.style_store.font_family_of(computed(b).font_family); }
  // Asked for only while items are painted, after every painted block's animation was sampled.
 public:
  PaintPlacement const& placement(int32_t b) const {
    if (!placed_) start_placements(doc_, caches_);
    placed_ = true;
    if (!caches_.placed[size_t(b)]) {
      place_block(doc_, caches_, walk(), b);
      caches_.placed[size_t(b)] = 1;
      caches_.placed_in[size_t(b)] = caches_.paint_round;
    } else if (!caches_.stale_placements.empty() && caches_.placed_in[size_t(b)] != caches_.paint_round) {
      caches_.placed_in[size_t(b)] = caches_.paint_round;
      for (BlockRange const& r : caches_.stale_placements)
        if (b >= r.first && b < r.end) {
          place_block(doc_, caches_, walk(), b);
          break;
        }
    }
    return caches_.paint_placements.of(b);
  }
 private:
  // The block's box as painted: moved up by its ancestors' scroll.
  Rect scrolled_rect(int32_t b) const {
    Rect r = block(b).rect;
    r.y -= placement(b).scroll_y;
    return r;
  }
  PlacementWalk& walk() const {
    if (!walk_) walk_.emplace(doc_);
    return *walk_;
  }
  // The content width of the parent's laid-out box, or of the body's at the top, as layout took it.
  int containing_width(int32_t b) const {
    if (valid_parent(doc_.model.blocks, b)) {
      int32_t const p = block(b).parent;
      Insets const edges = add(border_insets(computed(p)), padding_insets(computed(p)));
      return std::max(0, block(p).rect.w - edges.left - edges.right);
    }
    int const width = doc_.styles.viewport_width;
    BodyEdges const body = body_edges(doc_, width);
    return std::max(0, width - body.left - body.right);
  }
  ControlBlock control_block(int32_t b, Rect const& rect) const;
  TextPaint text_paint(int32_t b, PaintContext const& item, Rect& lone_label_box) const;

  DocumentImpl& doc_;
  LayoutCaches& caches_;
  PageBackgrounds const& page_;
  std::chrono::steady_clock::time_point now_;
  mutable bool placed_;
  bool coarse_ = false;  // no drag moves blocks: items can be bounded from their boxes (coarse_reach)
  mutable std::optional<PlacementWalk> walk_;
  mutable std::unordered_map<int32_t, ComputedStyle> padded_;  // blocks with percentage paddings
};

// ---- 3. Box pass ------------------------------------------------------------------------------

ControlBlock DocumentPaintTree::control_block(int32_t b, Rect const& rect) const {
  Block const& blk = block(b);
  ControlBlock c;
  c.rect = rect;
  c.tag = blk.tag;
  c.input_type = blk.type();
  c.role = blk.role();
  c.checked = blk.checked;
  c.element = block_dom_element(doc_, blk);
  c.computed = &computed(b);
  c.animated = &animated(b);
  c.custom_properties = blk.custom_properties;
  c.font_family = family(b);
  std::vector<int32_t> const& ordinals = caches_.paint_state.scratch.list_ordinal;
  c.list_ordinal = size_t(b) < ordinals.size() ? ordinals[size_t(b)] : 0;
  if (valid_parent(doc_.model.blocks, b)) {
    int32_t const p = blk.parent;
    c.parent_element = block_dom_element(doc_, block(p));
    c.parent_computed = &computed(p);
    c.parent_animated = &animated(p);
    c.parent_custom_properties = block(p).custom_properties;
  }
  return c;
}

void DocumentPaintTree::paint_box(Painter& painter, PaintContext const& item) {
  int32_t const b = item.block;
  Block const& blk = block(b);
  BoxPaint box;
  box.rect = item.rect;
  box.computed = &computed(b);
  box.animated = &animated(b);
  box.shadows = blk.box_shadows().get();
  box.gradient_stops = blk.gradient_stops().get();
  box.background_layers = blk.background_layers().get();
  ClipContainer container;
  if (int32_t const owner = placement(b).clip_owner; item.clipped && owner >= 0) {
    container = {item.clip, scrolled_rect(owner), &computed(owner)};
    box.clip_container = &container;
  }
  if (blk.tag == "img") box.image_source = blk.src();
  paint_box_background(painter, box);
  if (dom::Element const* element = doc_.styles.style_store.element_of(blk.element)) {
    if (has_svg_child(b)) {
      SvgBlock const svg{element, item.rect, box.computed, box.animated, blk.custom_properties};
      paint_direct_child_svgs(svg, caches_.svg_path_cache, painter);
    }
    if (!doc_.model.custom_paints.empty())
      if (std::optional<std::string_view> const name = block_attr_value(doc_, blk, "data-qvx-paint");
          name && !name->empty())
        if (auto it = doc_.model.custom_paints.find(std::string(*name));
            it != doc_.model.custom_paints.end() && it->second) {
          CustomPaintFn const paint = it->second;  // a copy: the callback may change the map
          call_custom_paint(painter, *name, paint, item.rect);
        }
  }
  paint_box_borders(painter, box);
  paint_box_pass_controls(painter, control_block(b, item.rect));
}

// ---- 4. Content pass --------------------------------------------------------------------------

TextPaint DocumentPaintTree::text_paint(int32_t b, PaintContext const& item, Rect& lone_label_box) const {
  Block const& blk = block(b);
  TextPaint t;
  t.rect = item.rect;
  t.sub_x = blk.rect_f.x - float(blk.rect.x);
  t.sub_y = blk.rect_f.y - float(blk.rect.y);
  t.text = blk.text;
  t.tag = blk.tag;
  if (blk.tag == "input") t.input_type = blk.type();
  t.font_family = family(b);
  t.computed = &computed(b);
  t.animated = &animated(b);
  t.in_textarea = nearest_block_with_tag(doc_.model.blocks, b, "textarea") >= 0;
  t.form_select = block_has_class(doc_, blk, "form-select");
  PaintState const& st = caches_.paint_state;
  TextRunPlace const place = text_run_place(st.inputs, caches_.paint_inline_runs, st.scratch, b);
  t.indent = place.indent || t.computed->display != ComputedStyle::Display::Inline;
  t.several_in_run = place.several_in_run;
  if (place.lone_label_container >= 0) {
    int32_t const c = place.lone_label_container;
    lone_label_box =
        inset_rect(scrolled_rect(c), add(border_insets(computed(c)), padding_insets(computed(c))));
    t.lone_label_box = &lone_label_box;
  }
  if (item.clipped) t.clip = &item.clip;
  return t;
}

void DocumentPaintTree::paint_content(Painter& painter, PaintContext const& item) {
  int32_t const b = item.block;
  ControlBlock const controls = control_block(b, item.rect);
  paint_controls_before_text(painter, controls);
  Rect lone_label_box;
  TextPaint text = text_paint(b, item, lone_label_box);
  std::vector<TextPiece> pieces;
  if (block(b).lines.has()) {
    for (TextLine const& l : block(b).lines.get()) pieces.push_back({l.x, l.y, l.w, l.h, l.begin, l.end});
    text.lines = pieces;
  }
  // The focused text control paints from its own line layout, with caret, selection and
  // pre-edit; the others paint as plain text.
  DocumentTextControl control(doc_, b);
  if (block(b).accepts_text && doc_.input.focused_block == b) text.control = &control;
  paint_block_text(painter, text);
  paint_controls_after_text(painter, controls);
}

// The placement scene, a queued full repaint and the focused block (always painted): an
// unchanged stamp means the last paint's order, placements and areas still hold. Running
// animations change the scene on their own, so a page that shows one is measured on every paint.
PaintSceneStamp paint_scene_stamp(DocumentImpl const& doc) {
  return {scene_stamp(doc), doc.frame.paint_dirty, doc.input.focused_block};
}

PageBackgrounds prepare_draw(DocumentImpl& doc, Painter& painter) {
  ensure_font_faces_registered(doc.styles.rules.font_face_rules, doc.model.resource_loader, painter);
  PageBackgrounds backgrounds = page_backgrounds(doc);
  paint_canvas(painter, doc.frame.content_size, backgrounds.canvas);
  return backgrounds;
}

// Painting holds the blocks and styles while it calls custom paints: the changes they ask for
// wait for its end (deferred_changes.hpp).
void draw_document(DocumentImpl& doc, Painter& painter) {
  DocumentWork const work(doc);
  LayoutCaches& caches = layout_caches(doc);
  PageBackgrounds const page = prepare_draw(doc, painter);
  fill_inline_runs(doc, caches);
  DocumentPaintTree tree(doc, caches, page);
  paint_tree(tree, painter, caches.paint_state);
  caches.paint_scene_valid = false;
  ++doc.frame.scene_version;  // sampled animations may have moved or turned blocks
}

// What changed since the last measured paint, from the document's journal of changes that moved
// no box: whole measuring when anything else changed (the stamp differs beyond what those
// changes move, or the journal does not cover every change since).
void collect_changes(DocumentImpl& doc, LayoutCaches& caches, PaintSceneStamp const& now) {
  PaintChanges& changes = caches.paint_changes;
  changes.changed.clear();
  PaintSceneStamp const& kept = caches.paint_scene;
  changes.full = !caches.paint_scene_valid || kept.paint_dirty != now.paint_dirty ||
                 !same_scene_through(kept.scene, now.scene, doc.frame.paint_run);
  if (changes.full) return;
  for (PaintChange const& c : doc.frame.paint_changes) changes.changed.push_back({c.first, c.end});
  if (kept.focused != now.focused)  // the focused block is always painted
    for (int32_t const b : {kept.focused, now.focused})
      if (b >= 0) changes.changed.push_back({b, b + 1});
}

// Placements the changes moved: those of re-measured blocks are taken now, the content of a
// scrolled block is placed again when painted.
void move_placements(DocumentImpl const& doc, LayoutCaches& caches, DocumentPaintTree& tree) {
  auto const n = int32_t(doc.model.blocks.size());
  for (PaintChange const& c : doc.frame.paint_changes) {
    int32_t const first = std::max(c.moved_first, 0);
    int32_t end = std::min(c.moved_end, n);
    if (c.moved_end == PaintChange::kSubtreeEnd)
      end = c.first >= 0 && c.first < int32_t(caches.subtree_ends.size()) ? caches.subtree_ends[size_t(c.first)] : n;
    if (first >= end) continue;
    if (first >= c.first && end <= c.end) {
      tree.place_again(first, end);
      continue;
    }
    std::vector<BlockRange>& stale = caches.stale_placements;
    bool const known = std::any_of(stale.begin(), stale.end(), [&](BlockRange r) { return r.first == first && r.end == end; });
    if (!known) stale.push_back({first, end});
  }
  // Many ranges cost every painted block a walk over them: placing everything again is cheaper.
  if (caches.stale_placements.size() > 32) {
    caches.stale_placements.clear();
    tree.place_again(0, int32_t(doc.model.blocks.size()));
  }
}

void draw_document_culled(DocumentImpl& doc, Painter& painter, Rect const& visible) {
  DocumentWork const work(doc);
  LayoutCaches& caches = layout_caches(doc);
  PageBackgrounds const page = prepare_draw(doc, painter);
  collect_changes(doc, caches, paint_scene_stamp(doc));
  ++caches.paint_round;
  if (caches.paint_round == 0) {  // wrapped: no block may look placed in this round
    caches.placed_in.assign(caches.placed_in.size(), 0);
    caches.paint_round = 1;
  }
  DocumentPaintTree tree(doc, caches, page, !caches.paint_changes.full);
  if (!caches.paint_changes.full) move_placements(doc, caches, tree);
  doc.frame.paint_changes.clear();
  bool const measured = paint_tree_culled(tree, painter, caches.paint_state, visible, caches.paint_changes);
  if (measured) {
    if (!doc.model.blocks.empty()) (void)tree.placement(0);  // later paints refresh single blocks
    caches.paint_scene_valid = true;
    ++doc.frame.scene_version;  // sampled animations may have moved or turned blocks
  }
  if (caches.paint_state.shows_animation) caches.paint_scene_valid = false;
  caches.paint_scene = paint_scene_stamp(doc);
}

}  // namespace
}  // namespace quorvex::detail

// ---- 5. Document::draw ------------------------------------------------------------------------

namespace quorvex {

void Document::draw(Painter& painter) { detail::draw_document(*impl_, painter); }

void Document::draw(Painter& painter, Rect const& visible) { detail::draw_document_culled(*impl_, painter, visible); }

}  // namespace quorvex

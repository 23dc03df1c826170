// Restyle.
//
// Sections: 1 the block list, 2 parent styles, 3 element blocks, 4 blocks without element,
// 5 the drivers, 6 matching and hidden content.
#include "framework/document/styles/restyle.hpp"

#include <algorithm>
#include <chrono>
#include <iterator>
#include <new>
#include <optional>
#include <vector>

#include "css/css.hpp"
#include "framework/document/collect/inline_runs.hpp"
#include "framework/document/collect/text_controls.hpp"
#include "framework/document/frame/positioned_move.hpp"
#include "framework/document/model/blocks.hpp"
#include "framework/document/model/dom_access.hpp"
#include "framework/document/styles/style_rules.hpp"

namespace quorvex::detail {

namespace {

using CS = ComputedStyle;

bool is_grid(CS::Display d) { return d == CS::Display::Grid || d == CS::Display::InlineGrid; }

}  // namespace

// ---------------------------------------------------------------------------------------------
// 1. The block list.

bool is_descendant_of_or_self(BlockList const& blocks, int32_t block, int32_t ancestor) {
  for (int32_t i = block; valid_block_index(blocks, i); i = blocks[size_t(i)].parent) {
    if (i == ancestor) return true;
    if (blocks[size_t(i)].parent >= i) break;  // a damaged list cannot loop
  }
  return false;
}

// Every block between `block` and the one tested is a descendant, so a later block belongs to
// the subtree exactly when its parent does not lie before `block`.
int32_t subtree_end(BlockList const& blocks, int32_t block) {
  auto end = int32_t(blocks.size());
  int32_t i = block + 1;
  while (i < end && blocks[size_t(i)].parent >= block) ++i;
  return i;
}

// ---------------------------------------------------------------------------------------------
// 2. Parent styles.

ResolvedStyle stored_style_of(DocumentImpl const& doc, Block const& block) {
  ResolvedStyle s;
  s.computed = doc.styles.style_store.computed(block.element);
  s.animated = doc.styles.style_store.animated(block.element);
  s.custom_properties = block.custom_properties;
  return s;
}

namespace {

// The nearest ancestor block whose element is alive, or -1.
int32_t nearest_element_block(DocumentImpl const& doc, int32_t block) {
  BlockList const& blocks = doc.model.blocks;
  if (!valid_block_index(blocks, block)) return -1;
  for (int32_t i = blocks[size_t(block)].parent; valid_block_index(blocks, i); i = blocks[size_t(i)].parent) {
    if (doc.styles.style_store.element_of(blocks[size_t(i)].element)) return i;
    if (blocks[size_t(i)].parent >= i) break;
  }
  return -1;
}

// The styles children inherit from, kept along the chain of parents of a walk in list order. A
// parent is restyled before its children and not after them, so its children (and the runs
// among them) share one copy of its records instead of one each.
class ParentStyles {
 public:
  ResolvedStyle const& of(DocumentImpl const& doc, int32_t block) {
    int32_t const parent = nearest_element_block(doc, block);
    // A later block on the chain is not this block's ancestor: its subtree is behind the walk.
    while (!chain_.empty() && chain_.back().block > parent) chain_.pop_back();
    if (chain_.empty() || chain_.back().block != parent)
      chain_.push_back({parent, parent >= 0 ? stored_style_of(doc, doc.model.blocks[size_t(parent)])
                                            : doc.styles.root_style});
    return chain_.back().style;
  }

 private:
  struct Entry {
    int32_t block = -1;
    ResolvedStyle style;
  };
  std::vector<Entry> chain_;
};

}  // namespace

ResolvedStyle build_parent_style(DocumentImpl const& doc, int32_t block) {
  int32_t i = nearest_element_block(doc, block);
  return i >= 0 ? stored_style_of(doc, doc.model.blocks[size_t(i)]) : doc.styles.root_style;
}

// ---------------------------------------------------------------------------------------------
// 3. Element blocks.

namespace {

// A pseudo-class rule needs a state bit on the block or an ancestor: without one the overlay
// would test every rule for nothing.
bool chain_has_state_bits(DocumentImpl const& doc, int32_t block) {
  StyleStore const& store = doc.styles.style_store;
  for (int32_t i = block; valid_block_index(doc.model.blocks, i); i = doc.model.blocks[size_t(i)].parent) {
    ElementId id = doc.model.blocks[size_t(i)].element;
    if (store.is_current(id) && store.state_bits(id) != 0) return true;
    if (doc.model.blocks[size_t(i)].parent >= i) break;
  }
  return false;
}

struct NewStyle {
  ResolvedStyle style;
  GridTrackHints tracks{};
  uint8_t track_count = 0;
};

// The style collection would give the element now, from its parent block's current style.
NewStyle style_element_block(DocumentImpl& doc, int32_t index, dom::Element const* element, ParentStyles& parents) {
  Block const& b = doc.model.blocks[size_t(index)];
  NewStyle out;
  out.style = doc.styles.resolver->resolve(element, parents.of(doc, index));
  if (chain_has_state_bits(doc, index)) apply_pseudo_overlay(doc, b, out.style);
  uint8_t state = doc.styles.style_store.state_bits(b.element);
  apply_font_family_fills(doc, *element, state, out.style, &out.tracks, &out.track_count);
  // Columns count only on a grid: the inline style is not looked up for others.
  if (is_grid(out.style.computed.display))
    apply_inline_grid_tracks(element, out.tracks, out.track_count);
  else
    out.track_count = 0;
  if (out.track_count == 0) out.tracks = {};
  if (b.tag == "textarea") apply_user_textarea_size(doc, element, out.style);
  apply_inline_cursor_and_resize(element, out.style.computed);
  return out;
}

void store_element_style(DocumentImpl& doc, Block& b, NewStyle& n) {
  StyleStore& store = doc.styles.style_store;
  store.set_computed(b.element, n.style.computed);
  store.set_animated(b.element, n.style.animated);
  store.dirty(b.element) &= uint8_t(~kDirtyUnwritten);
  b.custom_properties = std::move(n.style.custom_properties);
  b.set_paint_extras(n.style, n.tracks, n.track_count);
  b.set_animation(n.style.animated, n.style.animation, b.keyframes.get().animation_start);
}

using CssAnimation = ResolvedStyle::CssAnimation;

// Floating-point fields compare with ==, so an unordered pair (NaN) counts as different.
bool same_animation_settings(CssAnimation const& a, CssAnimation const& b) {
  return a.name_id == b.name_id && a.duration == b.duration && a.delay == b.delay && a.iterations == b.iterations &&
         a.timing == b.timing && a.direction == b.direction && a.fill_mode == b.fill_mode &&
         a.play_state == b.play_state && a.enabled == b.enabled;
}

bool animation_active(CssAnimation const& a) { return a.name_id != 0 && a.enabled != 0; }

// Changed settings start the animation again, and the count and list of animated blocks follow.
void restart_animation_if_changed(DocumentImpl& doc, int32_t index, Block& b, CssAnimation const& old) {
  if (same_animation_settings(old, b.animation())) return;
  bool was = animation_active(old), is = animation_active(b.animation());
  std::vector<int32_t>& listed = doc.styles.animated_blocks;
  std::vector<int32_t>& running = doc.styles.running_animations;
  if (is && !was) {
    ++doc.styles.animated_block_count;
    listed.push_back(index);
  }
  if (was && !is && doc.styles.animated_block_count > 0) {
    --doc.styles.animated_block_count;
    listed.erase(std::remove(listed.begin(), listed.end(), index), listed.end());
  }
  running.erase(std::remove(running.begin(), running.end(), index), running.end());
  if (is) running.push_back(index);  // started again
  if (b.keyframes.has()) b.keyframes.edit().animation_start = std::chrono::steady_clock::now();
}

bool restyle_element_block(DocumentImpl& doc, int32_t index, dom::Element const* element, ParentStyles& parents) {
  NewStyle n = style_element_block(doc, index, element, parents);
  Block& b = doc.model.blocks[size_t(index)];
  CssAnimation const old_animation = b.animation();
  CS const& old = doc.styles.style_store.computed(b.element);  // read before the store below
  bool tracks_changed = !same_grid_track_hints(n.tracks, n.track_count, b.grid_tracks(), b.grid_track_count());
  bool changed = tracks_changed || layout_affecting_change(old, n.style.computed);
  // A new column list still needs layout, whatever the block's position. The move reads no
  // stored style of the block's own.
  if (changed && !tracks_changed && move_positioned_block_in_place(doc, index, old, n.style.computed)) changed = false;
  store_element_style(doc, b, n);
  restart_animation_if_changed(doc, index, b, old_animation);
  return changed;
}

// ---------------------------------------------------------------------------------------------
// 4. Blocks without element: inline runs, anonymous and generated text.

bool restyle_inline_run(DocumentImpl& doc, Block& b, ResolvedStyle const& parent) {
  StyleStore& store = doc.styles.style_store;
  CS const old = store.computed(b.element);
  CS c = old;
  copy_text_settings(parent.computed, c);
  c.justify_content = run_justify_for(parent.computed.text_align);
  AnimatedStyle a = store.animated(b.element);
  a.color = parent.animated.color;
  a.text_decoration_color = parent.animated.text_decoration_color;
  store.set_computed(b.element, c);
  store.set_animated(b.element, a);
  if (b.keyframes.has()) b.keyframes.edit().base_animated = a;
  b.custom_properties = parent.custom_properties;
  return layout_affecting_change(old, c);
}

bool restyle_anonymous_text(DocumentImpl& doc, Block& b, ResolvedStyle const& parent) {
  StyleStore& store = doc.styles.style_store;
  CS const old = store.computed(b.element);
  ResolvedStyle s = anonymous_text_style(parent);
  store.set_computed(b.element, s.computed);
  store.set_animated(b.element, s.animated);
  b.custom_properties = s.custom_properties;
  if (s.box_shadows || b.extras.has()) b.extras.edit().box_shadows = s.box_shadows;
  b.set_animation(s.animated, s.animation, b.keyframes.get().animation_start);
  return layout_affecting_change(old, s.computed);
}

// Generated text keeps the paddings of its rule and, when its rule gave one, its colour.
bool restyle_generated_text(DocumentImpl& doc, Block& b, ResolvedStyle const& parent) {
  if (b.text.empty()) return false;
  StyleStore& store = doc.styles.style_store;
  CS const old = store.computed(b.element);
  ResolvedStyle s = anonymous_text_style(parent);
  s.computed.padding_left = old.padding_left;
  s.computed.padding_right = old.padding_right;
  if (b.has_generated_color) s.animated.color = store.animated(b.element).color;
  store.set_computed(b.element, s.computed);
  store.set_animated(b.element, s.animated);
  b.custom_properties = s.custom_properties;
  if (b.keyframes.has()) b.keyframes.edit().base_animated = s.animated;
  return layout_affecting_change(old, s.computed);
}

// Text of a flattened inline element is made from that element's style, as collection made it:
// resolved under the container's current style, with its rule fills (kept in its slot). Once the
// element is gone, the container's style stands in.
ResolvedStyle flattened_source_style(DocumentImpl& doc, int32_t index, ParentStyles& parents) {
  ResolvedStyle const& parent = parents.of(doc, index);
  ElementId source_id = doc.model.blocks[size_t(index)].flattened_from;
  dom::Element const* source = doc.styles.style_store.element_of(source_id);
  if (!source || !doc.styles.resolver) return parent;
  ResolvedStyle es = doc.styles.resolver->resolve(source, parent);
  apply_font_family_fills(doc, *source, 0, es, nullptr, nullptr);
  doc.styles.style_store.set_computed(source_id, es.computed);
  doc.styles.style_store.set_animated(source_id, es.animated);
  return es;
}

bool restyle_synthetic_block(DocumentImpl& doc, int32_t index, ParentStyles& parents) {
  Block& b = doc.model.blocks[size_t(index)];
  if (!doc.styles.style_store.is_current(b.element)) return false;
  bool run = b.inline_run, text = b.tag == "#text", generated = b.tag == "#before" || b.tag == "#after";
  if (run) return restyle_inline_run(doc, b, parents.of(doc, index));
  if (!text && !generated) return false;
  if (generated && b.text.empty()) return false;
  ResolvedStyle const parent = flattened_source_style(doc, index, parents);
  return text ? restyle_anonymous_text(doc, b, parent) : restyle_generated_text(doc, b, parent);
}

// `parents` serves one walk in list order (or a single block).
bool restyle_one(DocumentImpl& doc, int32_t index, ParentStyles& parents) {
  dom::Element const* element = element_for_block(doc, index);
  if (!element) return restyle_synthetic_block(doc, index, parents);
  return doc.styles.resolver && restyle_element_block(doc, index, element, parents);
}

bool restyle_one(DocumentImpl& doc, int32_t index) {
  ParentStyles parents;
  return restyle_one(doc, index, parents);
}

// Every block of [first, end), in order, so that each sees its parent's new style.
bool restyle_range(DocumentImpl& doc, int32_t first, int32_t end) {
  bool changed = false;
  ParentStyles parents;
  for (int32_t i = first; i < end; ++i)
    if (restyle_one(doc, i, parents)) changed = true;
  return changed;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// 5. The drivers.

bool restyle_block(DocumentImpl& doc, int32_t block) {
  return valid_block_index(doc.model.blocks, block) && restyle_one(doc, block);
}

bool restyle_subtree(DocumentImpl& doc, int32_t block) {
  if (!valid_block_index(doc.model.blocks, block)) return false;
  return restyle_range(doc, block, subtree_end(doc.model.blocks, block));
}

bool restyle_all_blocks(DocumentImpl& doc) { return restyle_range(doc, 0, int32_t(doc.model.blocks.size())); }

namespace {

// What a block's descendants read from its style, copied out of the store (the whole records
// are several hundred bytes): the inherited members, the text settings anonymous text and
// inline runs copy, the colours an "inherit" takes (text, text decoration, border sides) and the
// custom properties. The resolver reads nothing else of a parent's style.
struct InheritedPart {
  decltype(CS::border_collapse) border_collapse;
  decltype(CS::background_clip) background_clip;
  decltype(CS::visibility) visibility;
  decltype(CS::font_size) font_size;
  decltype(CS::font_weight) font_weight;
  decltype(CS::line_height) line_height;
  decltype(CS::letter_spacing) letter_spacing;
  decltype(CS::text_indent) text_indent;
  decltype(CS::text_indent_percent) text_indent_percent;
  decltype(CS::white_space) white_space;
  decltype(CS::text_transform) text_transform;
  decltype(CS::font_style) font_style;
  decltype(CS::cursor) cursor;
  decltype(CS::text_align) text_align;
  decltype(CS::list_style) list_style;
  decltype(CS::font_family) font_family;
  uint8_t text_decoration;
  uint32_t colors[7];
  uint8_t border_color_sides;
  std::shared_ptr<CustomPropertyMap const> custom_properties;
};

InheritedPart inherited_part(CS const& c, AnimatedStyle const& a,
                             std::shared_ptr<CustomPropertyMap const> const& custom_properties) {
  return {c.border_collapse,
          c.background_clip,
          c.visibility,
          c.font_size,
          c.font_weight,
          c.line_height,
          c.letter_spacing,
          c.text_indent,
          c.text_indent_percent,
          c.white_space,
          c.text_transform,
          c.font_style,
          c.cursor,
          c.text_align,
          c.list_style,
          c.font_family,
          uint8_t(c.text_decoration),
          {a.color, a.text_decoration_color, a.border_color, a.border_top_color, a.border_right_color,
           a.border_bottom_color, a.border_left_color},
          a.border_color_sides,
          custom_properties};
}

InheritedPart inherited_part_of(DocumentImpl const& doc, Block const& b) {
  return inherited_part(doc.styles.style_store.computed(b.element), doc.styles.style_store.animated(b.element),
                        b.custom_properties);
}

bool same(InheritedPart const& x, InheritedPart const& y) {
  bool const fields = x.border_collapse == y.border_collapse && x.background_clip == y.background_clip &&
                      x.visibility == y.visibility && x.font_size == y.font_size && x.font_weight == y.font_weight &&
                      x.line_height == y.line_height && x.letter_spacing == y.letter_spacing &&
                      x.text_indent == y.text_indent && x.text_indent_percent == y.text_indent_percent &&
                      x.white_space == y.white_space && x.text_transform == y.text_transform &&
                      x.font_style == y.font_style && x.cursor == y.cursor && x.text_align == y.text_align &&
                      x.list_style == y.list_style && x.font_family == y.font_family &&
                      x.text_decoration == y.text_decoration && x.border_color_sides == y.border_color_sides &&
                      std::equal(std::begin(x.colors), std::end(x.colors), std::begin(y.colors));
  if (!fields) return false;
  if (x.custom_properties == y.custom_properties) return true;
  return x.custom_properties && y.custom_properties && *x.custom_properties == *y.custom_properties;
}

// Many scattered marks (a theme class reaching every card's values) lie far apart on a large
// page: the records restyling the marks some places ahead reads first (the block and its
// parent's, the element and its cascade record) are asked for, each step once the step before
// has brought in its address, so that their trips to memory overlap.
void prefetch_marked_blocks(DocumentImpl const& doc, std::vector<RestyleMark> const& marks, size_t k) {
  constexpr size_t kBlock = 8, kLinks = 4;
  BlockList const& blocks = doc.model.blocks;
  auto record = [](Block const& b) {
    for (size_t line = 0; line < sizeof(Block); line += 64) __builtin_prefetch(reinterpret_cast<char const*>(&b) + line);
  };
  if (k + kBlock < marks.size() && valid_block_index(blocks, marks[k + kBlock].block))
    record(blocks[size_t(marks[k + kBlock].block)]);
  if (k + kLinks < marks.size() && valid_block_index(blocks, marks[k + kLinks].block)) {
    Block const& b = blocks[size_t(marks[k + kLinks].block)];
    if (valid_block_index(blocks, b.parent)) record(blocks[size_t(b.parent)]);
    if (dom::Element const* e = doc.styles.style_store.element_of(b.element)) {
      __builtin_prefetch(e);
      e->prefetch_layer_data();
    }
  }
}

}  // namespace

void sort_restyle_marks(std::vector<RestyleMark>& marks) {
  std::sort(marks.begin(), marks.end(), [](RestyleMark const& a, RestyleMark const& b) {
    return a.block != b.block ? a.block < b.block : a.whole > b.whole;
  });
  marks.erase(std::unique(marks.begin(), marks.end(),
                          [](RestyleMark const& a, RestyleMark const& b) { return a.block == b.block; }),
              marks.end());
}

std::vector<RestyledRoot> restyle_marked_blocks(DocumentImpl& doc, std::vector<RestyleMark> const& marks,
                                                std::vector<RestyledBlock>* restyled) {
  std::vector<RestyledRoot> roots;
  BlockList const& blocks = doc.model.blocks;
  std::vector<uint8_t> changed;  // per block of the current root's subtree: its style changed for below
  ParentStyles parents;
  size_t k = 0;
  while (k < marks.size()) {
    int32_t const root = marks[k].block;
    if (!valid_block_index(blocks, root)) {
      ++k;
      continue;
    }
    prefetch_marked_blocks(doc, marks, k);
    changed.clear();
    bool layout = false;
    // The subtree ends at the first later block whose parent lies before the root.
    auto const count = int32_t(blocks.size());
    for (int32_t i = root; i < count && (i == root || blocks[size_t(i)].parent >= root); ++i) {
      changed.push_back(0);
      bool const marked = k < marks.size() && marks[k].block == i;
      bool const whole = marked && marks[k].whole;
      if (marked) ++k;
      int32_t const parent = blocks[size_t(i)].parent;
      bool const parent_changed = i != root && parent >= root && changed[size_t(parent - root)];
      if (!marked && !parent_changed) continue;
      // A block without blocks below it passes nothing down but to hidden children, which the
      // caller's reveal check then looks at.
      bool const leaf = i + 1 >= count || blocks[size_t(i) + 1].parent != i;
      if (leaf) {
        if (restyle_one(doc, i, parents)) layout = true;
        if (restyled) restyled->push_back({i, marked, true});
        continue;
      }
      InheritedPart const before = inherited_part_of(doc, blocks[size_t(i)]);
      if (restyle_one(doc, i, parents)) layout = true;
      // A block without an element of its own (an inline run) is passed over by its children,
      // which inherit from the nearest element block: its parent's change reaches them too.
      bool const passes_through = parent_changed && !doc.styles.style_store.element_of(blocks[size_t(i)].element);
      bool const reaches_below = whole || passes_through || !same(before, inherited_part_of(doc, blocks[size_t(i)]));
      changed[size_t(i - root)] = reaches_below;
      if (restyled) restyled->push_back({i, marked, reaches_below});
    }
    roots.push_back({root, layout});
  }
  return roots;
}

// ---------------------------------------------------------------------------------------------
// 6. Matching and hidden content.

bool rematch_stylesheet_matches_for_subtree(DocumentImpl& doc, int32_t block) {
  if (!doc.model.dom) return false;
  // The whole document from its node: the root element's matches (:has() on it, "of S" among
  // its siblings) hold what the whole page inherits.
  dom::Node* start = element_for_block(doc, block);
  return rematch_stylesheet_matches_below(doc, start ? start : doc.model.dom);
}

bool rematch_stylesheet_matches_below(DocumentImpl& doc, dom::Node* start) {
  css::DocumentStyles* styles = doc.model.dom ? css::DocumentStyles::find(*doc.model.dom) : nullptr;
  if (!styles || !start) return false;
  // Foreign content (SVG) is not matched itself, but HTML inside it is.
  auto for_each_html = [start](auto fn) {
    for (dom::Node* n = start; n; n = n->next_in_tree(start))
      if (dom::Element* e = n->as_element(); e && e->is_html()) fn(e);
  };
  // One matching pass for all: the :has() answers of ancestors are found once, not once per
  // descendant.
  std::vector<dom::Element*> elements;
  try {
    for_each_html([&elements](dom::Element* e) { elements.push_back(e); });
  } catch (std::bad_alloc const&) {
    // No room for the list: one element at a time.
    for_each_html([styles](dom::Element* e) { styles->rematch(*e); });
    return true;
  }
  styles->rematch(elements);
  return true;
}

bool is_hidden_html_child(DocumentImpl const& doc, dom::Node const* node) {
  dom::Element const* e = node->as_element();
  return e && e->is_html() && e->local_name() != "svg" && block_index_for_exact_element(doc, e) < 0;
}

}  // namespace quorvex::detail

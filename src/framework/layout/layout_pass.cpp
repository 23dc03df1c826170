// The document layout pass.
//
// Sections: 1 per-pass data, 2 the body, 3 the block pass (measure, collapse, flex runs, write
// back, floats), 4 what follows from the boxes (content size, content heights, text areas,
// scroll clamps, dirty rectangles), 5 the driver.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iterator>
#include <limits>
#include <string_view>

#include "framework/core/pixel_math.hpp"
#include "framework/core/trace.hpp"
#include "framework/document/controls/vector_fields.hpp"
#include "framework/document/docking/dock_trace.hpp"
#include "framework/document/frame/geometry.hpp"
#include "framework/document/input/hover.hpp"
#include "framework/document/model/blocks.hpp"
#include "framework/document/model/lookups.hpp"
#include "framework/document/mutations/batch.hpp"
#include "framework/document/styles/rebuild.hpp"
#include "framework/layout/block_measure.hpp"
#include "framework/layout/box_metrics.hpp"
#include "framework/layout/float_placement.hpp"
#include "framework/layout/grid_columns.hpp"
#include "framework/layout/layout.hpp"
#include "framework/layout/layout_dump.hpp"
#include "framework/style/box_rules.hpp"
#include "framework/layout/margin_collapse.hpp"
#include "framework/layout/pass_caches.hpp"
#include "framework/layout/table_columns.hpp"
#include "framework/style/font_faces.hpp"
#include "framework/style/keyframes.hpp"
#include "quorvex/document.hpp"

namespace quorvex::detail {

namespace {

using CS = ComputedStyle;

// ---------------------------------------------------------------------------------------------
// 1. Per-pass data: the working arrays kept in the document's pass caches (pass_caches.hpp).

FlexLayoutTree& kept_tree(DocumentImpl& doc) {
  LayoutCaches& caches = layout_caches(doc);
  if (!caches.flex_tree) caches.flex_tree = std::make_unique<FlexLayoutTree>();
  return *caches.flex_tree;
}

void fill_child_lists(BlockList const& blocks, BlockChildren& children) {
  children.fill(blocks.size(), [&blocks](size_t i) { return blocks[i].parent; });
}

void fill_styles(std::span<ElementId const> elements, StyleStore const& store, StyleTable& styles) {
  styles.clear();
  for (ElementId e : elements) styles.push_back(store.computed(e));
}

// A box whose keyframe animation moves it (its steps declare a transform) is transformed while
// the animation is set, whatever the step at hand: the containing block of its absolute and
// fixed descendants throughout, not only in the frames that move it. Pages without such
// keyframes skip the sweep.
void mark_animated_transforms(DocumentImpl const& doc, StyleTable& styles) {
  std::vector<uint32_t> moving;  // names of the keyframe sets that declare a transform
  for (KeyframeSet const& set : doc.styles.rules.keyframe_sets)
    for (KeyframeStep const& step : set.steps)
      if (step.declarations && std::any_of(step.declarations->begin(), step.declarations->end(), [](auto const& d) {
            return d.id == css::PropertyId::Transform;
          })) {
        moving.push_back(set.name_id);
        break;
      }
  BlockList const& blocks = doc.model.blocks;
  if (moving.empty() || styles.size() != blocks.size()) return;
  for (size_t i = 0; i < blocks.size(); ++i) {
    Block const& b = blocks[i];
    if (!b.keyframes.has() || !b.animation().enabled || styles[i].transformed) continue;
    if (std::find(moving.begin(), moving.end(), b.animation().name_id) == moving.end()) continue;
    CS s = styles[i];
    s.transformed = 1;
    styles.assign(i, s);
  }
}

// Font faces that became available change what text measures: the kept tree starts afresh.
void register_font_faces(DocumentImpl& doc, Painter& painter) {
  auto registered = [&doc] {
    size_t n = 0;
    for (FontFaceRule const& r : doc.styles.rules.font_face_rules) n += r.registered ? 1 : 0;
    return n;
  };
  size_t const before = registered();
  ensure_font_faces_registered(doc.styles.rules.font_face_rules, doc.model.resource_loader, painter);
  if (registered() != before) layout_caches(doc).flex_tree.reset();
}

// Percentage margins and paddings are resolved against the width of the containing block's
// content box (CSS: vertical ones too) into the pass's styles, before margins collapse.
// `widths` holds that width per block; the first round estimates it top-down (a block is as wide
// as its own width says or as the room beside its margins), later rounds read it off the boxes.
bool has_percentage_edges(StyleTable const& styles) {
  for (size_t e = 0; e < styles.entry_count(); ++e)  // just filled: each entry has a block
    if (styles.entry(e).margin_percent_sides || styles.entry(e).padding_percent_sides) return true;
  return false;
}

int percent_of(int16_t hundredths, int width) { return percent_edge_px(hundredths, width); }

void resolve_edges(CS& s, int width) {
  int16_t* margins[] = {&s.margin_top, &s.margin_right, &s.margin_bottom, &s.margin_left};
  for (int side = 0; side < 4; ++side)
    if (s.margin_percent_sides & (1u << side)) *margins[side] = clamp_css_px(percent_of(s.margin_percent[side], width));
  resolve_percentage_paddings(s, width);
}

void resolve_percentage_edges(StyleTable& styles, std::vector<int> const& widths) {
  for (size_t i = 0; i < styles.size(); ++i) {
    if (!styles[i].margin_percent_sides && !styles[i].padding_percent_sides) continue;
    CS s = styles[i];
    resolve_edges(s, widths[i]);
    styles.assign(i, s);
  }
}

// The first round's containing widths, top-down over the resolved parents.
std::vector<int> estimated_containing_widths(std::span<int32_t const> parents, StyleTable const& styles,
                                             int root_width) {
  std::vector<int> widths(parents.size(), root_width), content(parents.size(), root_width);
  for (size_t i = 0; i < parents.size(); ++i) {
    int32_t const p = parents[i];
    widths[i] = p >= 0 && size_t(p) < i ? content[size_t(p)] : root_width;
    CS r = styles[i];
    resolve_edges(r, widths[i]);
    int const edges = horizontal_layout_edges(r);
    int outer;
    if (r.width > 0)
      outer = r.width + (r.border_box ? 0 : edges);
    else if (has_width_percent(r))
      outer = percent_of(r.width_percent, widths[i]) + (r.border_box ? 0 : edges);
    else
      outer = widths[i] - (r.margin_left_auto ? 0 : r.margin_left) - (r.margin_right_auto ? 0 : r.margin_right);
    content[i] = std::max(0, outer - edges);
  }
  return widths;
}

// Later rounds' containing widths: the content box widths of the laid-out parents.
std::vector<int> laid_out_containing_widths(std::span<int32_t const> parents, StyleTable const& styles,
                                            std::span<Rect const> rects, int root_width) {
  std::vector<int> widths(parents.size(), root_width);
  for (size_t i = 0; i < parents.size(); ++i) {
    int32_t const p = parents[i];
    if (p >= 0 && size_t(p) < i)
      widths[i] = std::max(0, rects[size_t(p)].w - horizontal_layout_edges(styles[size_t(p)]));
  }
  return widths;
}

// What measuring a block reads besides its style: its place, text, image and control facts.
uint64_t mix(uint64_t h, uint64_t v) { return (h ^ v) * 0x9e3779b97f4a7c15ull + (h >> 29); }

// The key holds whether the block has text (which decides margin collapsing, baselines and an
// empty control's line); the text itself is compared apart (text_key), as a new text that no
// other input reads is measured again by the engine alone.
uint64_t block_key(Block const& b) {
  uint64_t h = uint64_t(b.text.empty());
  h = mix(h, std::hash<std::string_view>{}(b.src()));
  bool const textarea = b.tag == "textarea";
  h = mix(h, uint64_t(b.inline_run) | uint64_t(b.accepts_text) << 1 | uint64_t(textarea) << 2);
  if (!b.type().empty()) h = mix(h, std::hash<std::string_view>{}(b.type()));
  h = mix(h, b.grid_track_count());
  if (b.grid_track_count() > 0)
    for (GridTrackHint const& t : b.grid_tracks()) h = mix(h, uint64_t(uint16_t(t.px)) << 16 | uint16_t(t.fr));
  if (textarea) h = mix(h, uint64_t(uint32_t(b.control.get().rows)) << 32 | uint32_t(b.control.get().cols));
  return mix(h, uint64_t(uint32_t(b.parent)));
}

uint64_t text_key(Block const& b) {
  return b.text.empty() ? 0 : mix(std::hash<std::string_view>{}(b.text), b.text.size());
}

// Whether a block's text reaches nothing but its own input's text (which the engine measures):
// a text control's box does not follow its value (an input is a number of characters wide, a
// text area as many rows and columns as it says), and the min-content width of other text is
// read only inside a row flex item or a table cell (`wanted`, as the last full pass left it). A
// select shows one of its options, whose list its width follows: it is measured afresh.
bool text_only_measured(Block const& b, size_t i, std::vector<uint8_t> const& wanted) {
  return b.accepts_text || (i < wanted.size() && !wanted[i] && b.tag != "select");
}

bool same_style_bytes(CS const& a, CS const& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The fields of a style that only the flex node's description reads (where a box sits in its
// container and how it is aligned and flexed), never measuring or margin collapsing: a control
// that moves its thumb or fills its track writes only these. A text area's percentage width
// also decides its intrinsic width, so there it is not one of them.
void copy_placement_fields(CS& to, CS const& from, bool textarea) {
  to.inset_top = from.inset_top;
  to.inset_right = from.inset_right;
  to.inset_bottom = from.inset_bottom;
  to.inset_left = from.inset_left;
  to.inset_set = from.inset_set;
  to.inset_percent = from.inset_percent;
  to.z_index = from.z_index;
  to.z_index_auto = from.z_index_auto;
  to.cursor = from.cursor;
  to.radius_top_left = from.radius_top_left;
  to.radius_top_right = from.radius_top_right;
  to.radius_bottom_right = from.radius_bottom_right;
  to.radius_bottom_left = from.radius_bottom_left;
  to.visibility = from.visibility;
  to.text_align = from.text_align;
  to.text_decoration = from.text_decoration;
  to.justify_content = from.justify_content;
  to.align_items = from.align_items;
  to.align_self = from.align_self;
  to.align_content = from.align_content;
  to.flex_grow = from.flex_grow;
  to.flex_shrink = from.flex_shrink;
  to.flex_basis = from.flex_basis;
  to.flex_basis_percent = from.flex_basis_percent;
  if (!textarea) to.width_percent = from.width_percent;
}

// Whether two styles differ in placement fields only.
bool same_but_placement(CS const& a, CS const& b, bool textarea) {
  CS x = a, y = b;
  copy_placement_fields(x, CS{}, textarea);
  copy_placement_fields(y, CS{}, textarea);
  return same_style_bytes(x, y);
}

// Whether the inputs measured by the last pass still hold: the same blocks (by what measuring
// reads), the same stored styles but for placement fields, painter and root style, and no
// images. Styles that changed in placement fields only are taken into the pass's styles (then
// `restyled` is set). When they hold, the inputs are as measured again (the column and minimum
// height passes wrote into them since), in the same sweep over the list; when they do not, they
// are left for a full pass to build again.
bool kept_inputs_hold(DocumentImpl& doc, BlockPass& p, Painter* painter, CS const* root, bool& restyled) {
  restyled = false;
  BlockList const& blocks = doc.model.blocks;
  if (!p.measured || !layout_caches(doc).flex_tree || p.measured_with != painter || blocks.size() != p.keys.size() ||
      blocks.size() != p.inputs.size() || blocks.size() != p.styles.size() || !same_style_bytes(*root, p.measured_root))
    return false;
  StyleStore const& store = doc.styles.style_store;
  // Styles name their font family by its index in the store, which a rebuild may renumber.
  if (store.font_family_count() != p.measured_families.size()) return false;
  for (size_t f = 0; f < p.measured_families.size(); ++f)
    if (store.font_family_of(uint8_t(f)) != p.measured_families[f]) return false;
  std::vector<int32_t> moved;  // blocks whose placement fields changed
  // No stored style changed since the last layout, whose styles' sources are the store's: a
  // block of the element it was measured for has the style it was laid out with.
  bool const styles_as_laid_out = layout_caches(doc).laid_out.holds && p.styles_version == store.computed_version();
  p.edited_texts.clear();
  if (p.text_keys.size() != blocks.size()) return false;
  for (size_t i = 0; i < blocks.size(); ++i) {
    Block const& b = blocks[i];
    if (block_key(b) != p.keys[i]) return false;
    if (uint64_t const text = text_key(b); text != p.text_keys[i]) {
      if (!text_only_measured(b, i, p.scratch.wanted)) return false;
      p.text_keys[i] = text;
      p.edited_texts.push_back(int32_t(i));
    }
    // A picture may have arrived since: pages with images measure them with the rest.
    if (!b.src().empty() && painter) return false;
    if (!styles_as_laid_out || i >= p.facts.elements.size() || !(p.facts.elements[i] == b.element)) {
      CS const& now = store.computed(b.element);
      CS const& was = p.styles.source(i);
      if (!same_style_bytes(now, was)) {
        if (!same_but_placement(now, was, b.tag == "textarea")) return false;
        moved.push_back(int32_t(i));
      }
    }
    // The block may have moved in memory: its long text and grid tracks are viewed afresh (the
    // short texts are the facts' copies, which the equal keys say still hold).
    BlockLayoutInput& in = p.inputs[i];
    in.intrinsic_width = 0;
    in.auto_min_height = 0;
    in.column_cap = 0;
    std::fill(std::begin(in.collapsed_edges), std::end(in.collapsed_edges), int16_t(0));
    if (in.text.size() > TextCopies::kMaxText) in.text = b.text;
    if (in.tracks) in.tracks = b.grid_tracks().data();
  }
  for (BlockPass::BaseFields const& f : p.base_fields) {
    BlockLayoutInput& in = p.inputs[f.block];
    in.intrinsic_width = f.intrinsic_width;
    in.auto_min_height = f.auto_min_height;
    in.column_cap = f.column_cap;
    std::copy(std::begin(f.collapsed_edges), std::end(f.collapsed_edges), in.collapsed_edges);
  }
  // A new text is the block's own from now on (the facts' copy is the old one): it is viewed
  // afresh on every kept pass, as a long one.
  if (!p.edited_texts.empty()) {
    p.viewed_texts.insert(p.viewed_texts.end(), p.edited_texts.begin(), p.edited_texts.end());
    std::sort(p.viewed_texts.begin(), p.viewed_texts.end());
    p.viewed_texts.erase(std::unique(p.viewed_texts.begin(), p.viewed_texts.end()), p.viewed_texts.end());
  }
  for (int32_t i : p.viewed_texts)
    if (BlockLayoutInput& in = p.inputs[size_t(i)]; !in.text.empty()) in.text = blocks[size_t(i)].text;
  restyled = !moved.empty();
  for (int32_t i : moved) {
    CS const& now = store.computed(blocks[size_t(i)].element);
    CS s = p.styles[size_t(i)];
    copy_placement_fields(s, now, blocks[size_t(i)].tag == "textarea");
    p.styles.rebase(size_t(i), now, s);
    p.inputs[size_t(i)].style = &p.styles[size_t(i)];
  }
  return true;
}

// Nothing measuring reads can have changed since the last layout: the document asked for none
// (its content size is still set, which every change that can move a box clears), no stored
// style changed, and that layout's column and minimum height passes left the inputs as
// measured. Then a new viewport takes the inputs as they are, without the sweep that compares
// every block.
bool inputs_untouched(DocumentImpl& doc, BlockPass const& p, Painter* painter, CS const* root) {
  LayoutCaches& caches = layout_caches(doc);
  StyleStore const& store = doc.styles.style_store;
  size_t const n = doc.model.blocks.size();
  return caches.laid_out.holds && doc.frame.content_size.w != 0 && p.measured && !p.settled && caches.flex_tree &&
         p.measured_with == painter && !p.has_images && p.styles_version == store.computed_version() &&
         p.keys.size() == n && p.inputs.size() == n && p.styles.size() == n &&
         p.measured_families.size() == store.font_family_count() && same_style_bytes(*root, p.measured_root);
}

bool has_base_fields(BlockLayoutInput const& in) {
  return in.intrinsic_width != 0 || in.auto_min_height != 0 || in.column_cap != 0 || in.collapsed_edges[0] != 0 ||
         in.collapsed_edges[1] != 0 || in.collapsed_edges[2] != 0 || in.collapsed_edges[3] != 0;
}

// Keeps what the inputs just measured were made from; `kinds` are what their building found. The
// block keys were taken with the facts, at the start of the pass.
void keep_measured_inputs(DocumentImpl& doc, BlockPass& p, Painter* painter, CS const* root, InputKinds kinds) {
  StyleStore const& store = doc.styles.style_store;
  p.measured_with = painter;
  p.measured_root = *root;
  p.measured_families.resize(store.font_family_count());
  for (size_t f = 0; f < p.measured_families.size(); ++f) p.measured_families[f] = store.font_family_of(uint8_t(f));
  p.base_fields.clear();
  p.kinds = kinds;
  // Inputs just built, before the column and minimum height passes, have no base field but the
  // intrinsic width, which only images and text controls get: only theirs are read.
  for (size_t i = 0; i < p.inputs.size(); ++i) {
    if (!(p.facts.flags[i] & (kBlockHasSrc | kBlockAcceptsText))) continue;
    BlockLayoutInput const& in = p.inputs[i];
    if (!has_base_fields(in)) continue;
    BlockPass::BaseFields& f = p.base_fields.emplace_back();
    f.block = uint32_t(i);
    f.intrinsic_width = in.intrinsic_width;
    f.auto_min_height = in.auto_min_height;
    f.column_cap = in.column_cap;
    std::copy(std::begin(in.collapsed_edges), std::end(in.collapsed_edges), f.collapsed_edges);
  }
  p.measured = true;
}

// ---------------------------------------------------------------------------------------------
// 2. The body: a box of the flex tree, laid out across before the engine runs (body_edges,
// layout.hpp). Its top margin collapses with the first children's in block flow.

// Margin collapsing reads the facts' inline-run and content bits. Where the body's top margin
// collapses, it takes the first children's top margins: the top-level boxes then start below the
// collapsed margin (`p.body_top`). Where its bottom one does, the last children's bottom margins
// leave its box (the document's height still counts the body's own bottom margin).
// `clearance`: per block, as add_clearance found it (empty when no box has any).
void collapse_margins(BlockPass& p, BodyEdges const& body, std::span<int const> clearance = {}) {
  int16_t top = int16_t(body.margin_top), bottom = 0;
  collapse_block_flow_vertical_margins(p.children, p.facts.parents, p.facts.flags, p.styles,
                                       body.top_margin_collapses ? &top : nullptr,
                                       body.bottom_margin_collapses ? &bottom : nullptr, &p.flow_ends, clearance);
  p.body_top = body.top - body.margin_top + top;
}

// ---------------------------------------------------------------------------------------------
// 3. The block pass.

using Kept = FlexLayoutTree::Kept;

// `edited`: inputs whose texts changed since the tree's last layout, which `kept` does not promise.
void run_flex(DocumentImpl& doc, BlockPass& p, int width, int height, BodyEdges const& pad, Painter* painter,
              CS const* root, Kept kept = Kept::Nothing, std::span<int32_t const> edited = {}) {
  BodyBox body = pad.box;
  body.y = p.body_top - (pad.top - pad.margin_top);  // the top margin as collapsed
  kept_tree(doc).layout(width, height, p.inputs, p.rects, painter, p.rectfs, root, body, kept, edited);
}

// What calls for a second flex run: tables and grids line their columns up, column items take
// their content height (pages without such boxes skip those sweeps). True when an input changed.
bool settle_columns(BlockPass& p, InputKinds kinds, Painter* painter, std::span<TableGrid> tables) {
  assign_table_column_widths(p.inputs, p.rects, tables, p.scratch.min_content);
  bool again = !tables.empty();
  again = (kinds.grids && assign_grid_column_caps(p.inputs, p.rects)) || again;
  return (kinds.column_flex && assign_automatic_min_heights(p.children, p.inputs, p.rects, painter, p.scratch)) ||
         again;
}

// The spans a table cell's colspan and rowspan attributes ask for (inputs are in block order).
CellSpans cell_spans(DocumentImpl const& doc) {
  return [&doc](size_t i) {
    Block const& b = doc.model.blocks[i];
    if (b.tag != "td" && b.tag != "th") return CellSpan{};
    return CellSpan{block_attr_int(doc, b, "colspan", 1, 1, 1000), block_attr_int(doc, b, "rowspan", 1, 0, 65534)};
  };
}

// The runs after the first (`rerun` runs the engine again): the second when columns were settled
// (and one more where that grew a column past its percentage items' minimums); on a page with
// tables another once their rows are as tall as their cells, after which cells move past the slots
// that cells spanning rows take.
template <class Rerun>
void run_again_where_settled(DocumentImpl const& doc, BlockPass& p, InputKinds kinds, Painter* painter, Rerun&& rerun) {
  std::vector<TableGrid> tables;
  if (kinds.tables) tables = collect_table_grids(p.inputs, cell_spans(doc));
  if (settle_columns(p, kinds, painter, tables)) {
    rerun();
    // A column given its minimum in the second run is taller than when its own items took theirs:
    // those whose percentage of it capped their minimum take theirs in one more run.
    if (kinds.column_flex && assign_automatic_min_heights(p.children, p.inputs, p.rects, painter, p.scratch, true))
      rerun();
  }
  if (tables.empty()) return;
  if (assign_table_row_heights(p.inputs, p.rects, tables)) rerun();
  place_table_cells(p.inputs, tables, p.rects, p.rectfs);
}

// An inline element placed whole in its line (its text in a run of its own): its box is its
// font's content area with its vertical padding and borders, not the line it stands in.
void inline_box_to_content_area(Block& b, size_t i, BlockPass const& p, FlexLayoutTree const& tree) {
  CS const& s = p.styles[i];
  size_t const j = i + 1;  // its text's run, or its text
  bool const positioned_out = s.position == CS::Position::Absolute || s.position == CS::Position::Fixed;
  if (s.display != CS::Display::Inline || positioned_out || b.tag == "#before" || b.tag == "#after" || j >= p.inputs.size() ||
      p.inputs[j].parent != int32_t(i))
    return;
  float top = 0, height = 0;
  if (!tree.font_box(j, top, height)) return;
  float const above = float(s.padding_top + layout_border_width(s, kSideTop));
  float const below = float(s.padding_bottom + layout_border_width(s, kSideBottom));
  float const y = p.rectfs[j].y + top - above;
  b.rect.y += int(std::lround(y - b.rect_f.y));
  b.rect.h = int(std::lround(height + above + below));
  b.rect_f.y = y;
  b.rect_f.h = height + above + below;
}

// A block's box and, for text a run broke over lines, its pieces; whether it has pieces. They are
// written over the ones it kept from the last layout, which a relayout mostly finds there. An
// inline element's box is its content area, as in browsers (the font's ascent and descent on each
// of its lines, not the lines' height): its lines stay where the run put them, relative to that box.
bool write_back_block(Block& b, size_t i, BlockPass const& p, FlexLayoutTree const& tree,
                      std::vector<flex::Fragment>& pieces) {
  b.rect = p.rects[i];
  b.rect_f = p.rectfs[i];
  if (!p.inputs[i].in_inline_run) return false;
  if (b.text.empty()) {
    inline_box_to_content_area(b, i, p, tree);
    return false;
  }
  tree.text_lines(i, pieces);
  bool const element = b.tag != "#text" && b.tag != "#before" && b.tag != "#after" &&
                       p.styles[i].display == CS::Display::Inline && !pieces.empty();
  float dy = 0;
  if (element) {
    float content_top = 0, content_height = 0;
    tree.text_content_area(i, pieces.front().height, content_top, content_height);
    float const top = pieces.front().top + content_top;
    float bottom = top;
    for (flex::Fragment const& f : pieces) bottom = std::max(bottom, f.top + content_top + content_height);
    dy = top;
    b.rect_f.y += top;
    b.rect_f.h = bottom - top;
    b.rect.y += int(std::lround(top));
    b.rect.h = int(std::lround(bottom - top));
  }
  if (pieces.size() < 2 && dy == 0) return false;
  std::vector<TextLine>& lines = b.lines.edit();
  lines.clear();
  for (flex::Fragment const& f : pieces) lines.push_back({f.left, f.top - dy, f.width, f.height, f.begin, f.end});
  return true;
}

void write_back(BlockList& blocks, BlockPass const& p, FlexLayoutTree const& tree) {
  std::vector<flex::Fragment> pieces;
  for (size_t i = 0; i < blocks.size(); ++i) {
    Block& b = blocks[i];
    if (!write_back_block(b, i, p, tree, pieces) && b.lines.has()) b.lines.reset();
  }
}

// What absolute boxes without a positioned ancestor are placed in: the viewport, or the body's
// padding box when the body is positioned.
Rect initial_containing_block(DocumentImpl& doc, int width, int height, BodyEdges const& pad, CS const& root) {
  if (root.position == CS::Position::Static) return Rect{0, 0, width, height};
  Rect const body = kept_tree(doc).body();
  int const* border = pad.box.border;  // top, right, bottom, left
  return Rect{body.x + border[3], body.y + border[0], std::max(0, body.w - border[1] - border[3]),
              std::max(0, body.h - border[0] - border[2])};
}

// Blocks of display none, and those inside them, have no box: they answer an empty one at the
// origin, not the place the engine or a float left them (their parent's origin), wherever the body
// and their parents sit. Pages without such blocks skip the sweep.
void empty_hidden_boxes(BlockList& blocks, StyleTable const& styles) {
  bool any = false;
  for (size_t e = 0; e < styles.entry_count() && !any; ++e) any = styles.entry(e).display == CS::Display::None;
  if (!any || styles.size() != blocks.size()) return;
  std::vector<uint8_t> hidden(blocks.size(), 0);
  for (size_t i = 0; i < blocks.size(); ++i) {
    Block& b = blocks[i];
    bool const in_hidden = b.parent >= 0 && size_t(b.parent) < i && hidden[size_t(b.parent)];
    if (!in_hidden && styles[i].display != CS::Display::None) continue;
    hidden[i] = 1;
    b.rect = Rect{};
    b.rect_f = RectF{};
  }
}

// The content box the top-level blocks stand in (no height).
Rect root_content_box(BlockPass const& p, int width, BodyEdges const& pad) {
  return Rect{pad.left, p.body_top, width - pad.left - pad.right, 0};
}

// What is placed once the flow is written back, in this order: static positions of absolute and
// fixed boxes, floats, absolute boxes inside floats, and the empty boxes of hidden blocks.

void place_after_flow(DocumentImpl& doc, BlockPass const& p, int width, int height, BodyEdges const& pad,
                      CS const& root) {
  BlockList& blocks = doc.model.blocks;
  Rect const root_content = root_content_box(p, width, pad);
  place_static_positions(blocks, p.children, p.styles, p.flow_ends, root_content, root);
  place_floats(blocks, p.children, p.styles, p.flow_ends, root_content);
  place_absolute_in_floats(blocks, p.children, p.styles, initial_containing_block(doc, width, height, pad, root),
                           Rect{0, 0, width, height});
  empty_hidden_boxes(blocks, p.styles);
}

BlockPass const& lay_out_blocks(DocumentImpl& doc, int width, int height, Painter* painter, BodyEdges const& pad) {
  BlockList& blocks = doc.model.blocks;
  BlockPass& p = layout_caches(doc).pass;
  CS const* const root = &doc.styles.root_style.computed;
  bool restyled = false;
  bool const untouched = inputs_untouched(doc, p, painter, root);
  p.settled = false;
  p.edited_texts.clear();
  if (untouched || kept_inputs_hold(doc, p, painter, root, restyled)) {
    // Nothing measuring reads changed: only the flex runs and what follows them depend on the
    // width. The flex tree then lays out again only what the new constraints reach. The child
    // lists were filled for blocks of these parents (the block keys hold them).
    if (p.children.size() != blocks.size()) fill_child_lists(blocks, p.children);
    p.rects.resize(blocks.size());
    p.rectfs.resize(blocks.size());
    // The block keys compared the texts: the tree need not, but for the edited ones; when no
    // style moved either, and the tree's last layout had these inputs, it compares nothing else
    // (and when nothing was touched since, their texts are where they were).
    Kept const kept = !p.tree_has_base_inputs || restyled ? Kept::Texts
                      : untouched                         ? Kept::Everything
                                                          : Kept::Inputs;
    run_flex(doc, p, width, height, pad, painter, root, kept, p.edited_texts);
    p.tree_has_base_inputs = true;
    // The kept styles are the measured ones in all but placement: the kinds of box are the same.
    run_again_where_settled(doc, p, p.kinds, painter, [&] {
      run_flex(doc, p, width, height, pad, painter, root, Kept::Texts);
      p.tree_has_base_inputs = false;
      p.settled = true;
    });
    write_back(blocks, p, kept_tree(doc));
    place_after_flow(doc, p, width, height, pad, *root);
    // Boxes that now need clearance make it a full pass (the clearance is laid out as margin).
    std::vector<int> clearance;
    if (!add_clearance(blocks, p.styles, p.flow_ends, root_content_box(p, width, pad), clearance)) return p;
  }
  p.measured = false;
  p.tree_has_base_inputs = false;
  ++p.measuring_passes;
  // The block keys are taken in the same sweep: only a pass whose inputs are kept needs them, but
  // that is most, and reading the records again later costs more than the hashing.
  p.keys.resize(blocks.size());
  p.text_keys.resize(blocks.size());
  p.edited_texts.clear();
  p.viewed_texts.clear();
  p.facts.fill(blocks, [&p](size_t i, Block const& b) {
    p.keys[i] = block_key(b);
    p.text_keys[i] = text_key(b);
  });
  p.has_images = std::any_of(p.facts.flags.begin(), p.facts.flags.end(), [](uint8_t f) { return f & kBlockHasSrc; });
  p.children.fill(blocks.size(), [&p](size_t i) { return p.facts.parents[i]; });
  PassMeasurer measurer(painter, doc.styles.style_store);
  p.baselines.clear();
  if (painter) measure_baselines(p.facts, doc.styles.style_store, p.children, measurer, p.baselines);
  int const root_width = width - pad.left - pad.right;
  // Percentage margins and paddings need the boxes they depend on: a page that has them is laid
  // out once more when the widths the first round assumed turn out otherwise.
  std::vector<int> widths;
  // Boxes that clear floats: the clearance passes found them to have, laid out as top margin.
  std::vector<int> clearance;
  for (int clearing = 0;; ++clearing) {
    for (int round = 0;; ++round) {
      fill_styles(p.facts.elements, doc.styles.style_store, p.styles);
      mark_animated_transforms(doc, p.styles);
      bool const percents = has_percentage_edges(p.styles);
      if (percents) {
        if (round == 0) widths = estimated_containing_widths(p.facts.parents, p.styles, root_width);
        resolve_percentage_edges(p.styles, widths);
      }
      collapse_margins(p, pad, clearance);
      InputKinds const kinds =
          build_layout_inputs(blocks, p.facts, p.children, p.styles, p.baselines, measurer, root, p.inputs, p.scratch);
      assign_automatic_min_widths(p.facts, p.children, p.styles, p.inputs, p.scratch);
      // Inputs that depend on nothing but the blocks and their styles are kept for the next pass
      // (the body's top, where it collapses, depends on its percentage margins and on the width).
      bool const kept = !percents && clearance.empty() && !pad.percentages;
      if (kept) keep_measured_inputs(doc, p, painter, root, kinds);
      p.rects.resize(blocks.size());
      p.rectfs.resize(blocks.size());
      run_flex(doc, p, width, height, pad, painter, root);
      p.tree_has_base_inputs = kept;
      run_again_where_settled(doc, p, kinds, painter, [&] {
        run_flex(doc, p, width, height, pad, painter, root);
        p.tree_has_base_inputs = false;
        p.settled = true;
      });
      if (!percents || round == 1) break;
      std::vector<int> laid_out = laid_out_containing_widths(p.facts.parents, p.styles, p.rects, root_width);
      if (laid_out == widths) break;
      widths = std::move(laid_out);
    }
    write_back(blocks, p, kept_tree(doc));
    place_after_flow(doc, p, width, height, pad, *root);
    // Clearance found in one pass is laid out in the next, which may move the floats (a box with
    // clearance no longer takes its parent along) or find more: a third mends what is missing.
    if (clearing == 2 || !add_clearance(blocks, p.styles, p.flow_ends, root_content_box(p, width, pad), clearance))
      break;
    p.measured = false;  // the inputs now hold clearance, which the width decides
  }
  return p;
}

// ---------------------------------------------------------------------------------------------
// 4. What follows from the boxes.

// What follows from the boxes, in one sweep over the list from the end, where a block's
// descendants are done before it (on a large page each sweep reads the blocks from memory, not
// from cache): the content heights grown by the children, a text area's own text, the scroll
// clamps and the bottom of what grows the document. What the children pass up is kept beside
// the list in absolute coordinates, so a block never reads its parent's record.

// A text area's own text can be taller than its box: the height its text needs, border box.
int textarea_text_height(DocumentImpl& doc, Block const& b, CS const& s, Painter* painter) {
  float const inner = std::max(1.0f, float(b.rect.w - horizontal_padding_border(s)));
  float const f = line_height_factor(s);
  float const spacing = float(s.letter_spacing) / 100.0f;
  float h;
  if (painter) {
    h = float(painter->measure_text_box(block_font(s, doc.styles.style_store, painter), b.text, inner, f, spacing).h);
  } else {
    float const lines = std::ceil(float(b.text.size()) * (float(s.font_size) * 0.52f + std::max(spacing, 0.0f)) / inner);
    h = (f > 0 ? f : 1.32f) * float(s.font_size) * std::max(lines, 1.0f);
  }
  return int(std::ceil(h)) + vertical_padding_border(s);
}

// How far down a box and what it overflows reach once its own transform moves them (a box that
// stays put: its top plus `height`).
int64_t transformed_bottom(DocumentImpl const& doc, Block const& b, int height) {
  int64_t const bottom = int64_t(b.rect.y) + height;
  AnimatedStyle const& a = doc.styles.style_store.animated(b.element);
  if (!moves_box(a)) return bottom;
  Mat2x3 const m = local_transform_for(a, b.rect_f);
  if (!is_finite(m)) return bottom;
  float const xs[2] = {b.rect_f.x, b.rect_f.x + b.rect_f.w};
  float const ys[2] = {b.rect_f.y, b.rect_f.y + float(height)};
  float lowest = -INFINITY;
  for (float x : xs)
    for (float y : ys) lowest = std::max(lowest, m.b * x + m.d * y + m.f);
  return int64_t(std::ceil(std::clamp(lowest, -1e15f, 1e15f)));
}

void finish_boxes(DocumentImpl& doc, StyleTable const& styles, int width, int height, BodyEdges const& pad,
                  Painter* painter) {
  BlockList& blocks = doc.model.blocks;
  size_t const n = blocks.size();
  constexpr int64_t kNone = std::numeric_limits<int64_t>::min();
  // Per block, the lowest bottom of what its children reach (their boxes where offsets and
  // transforms put them, with what they overflow), of its in-flow children's margin boxes where
  // the flow put them, and of the boxes below it that grow the document: boxes in fixed position
  // (or inside one) stay in the viewport, they never do.
  std::vector<int64_t> content_bottom(n, kNone), flow_bottom(n, kNone), document_bottom(n, kNone);
  int64_t max_bottom = 0;
  auto const clamp_int = [](int64_t v) {
    return int(std::clamp<int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
  };
  for (size_t i = n; i-- > 0;) {
    Block& b = blocks[i];
    CS const& s = styles[i];
    int64_t const top = b.rect.y;
    // What a box clips or scrolls stays inside it (a text area's text too): its parent's content
    // and the document take its own box.
    bool const contains = s.overflow != CS::Overflow::Visible || b.tag == "textarea";
    int64_t extent = b.rect.h;
    if (content_bottom[i] != kNone) extent = std::max(extent, content_bottom[i] - top);
    if (contains) {
      // A scroller scrolls its padding box: what its children reach is measured from there, and
      // the flow's end (the last box's bottom margin included) takes the bottom padding below it.
      int const bottom_border = layout_border_width(s, kSideBottom);
      if (content_bottom[i] != kNone) extent = std::max(extent, content_bottom[i] + bottom_border - top);
      if (flow_bottom[i] != kNone)
        extent = std::max(extent, flow_bottom[i] + s.padding_bottom + bottom_border - top);
    }
    b.content_h = clamp_int(extent);
    if (b.accepts_text && !b.text.empty() && b.tag == "textarea")
      b.content_h = std::max(b.content_h, textarea_text_height(doc, b, s, painter));
    int const passed_up = contains ? b.rect.h : b.content_h;
    if (s.overflow == CS::Overflow::Scroll || s.overflow == CS::Overflow::Auto)
      b.scroll_y = std::clamp(b.scroll_y, 0, std::max(0, b.content_h - b.rect.h));
    else
      b.scroll_y = 0;
    // What the block spans counts where its containing block is: an absolutely positioned block
    // passes over the boxes between it and its positioned ancestor (they do not clip or scroll
    // it), a fixed one reaches neither the document nor a scroller outside a transformed ancestor.
    bool const positioned_out = s.position == CS::Position::Absolute || s.position == CS::Position::Fixed;
    int32_t const container = positioned_out ? containing_block_in(blocks, doc.styles.style_store, int32_t(i))
                              : b.parent >= 0 && size_t(b.parent) < i ? b.parent
                                                                      : -1;
    if (s.position == CS::Position::Fixed && container < 0) continue;
    int64_t const below = contains ? top + b.rect.h : std::max(top + b.rect.h, document_bottom[i]);
    if (container < 0) {
      max_bottom = std::max(max_bottom, below);
      continue;
    }
    size_t const p = size_t(container);
    content_bottom[p] = std::max(content_bottom[p], transformed_bottom(doc, b, passed_up));
    // The flow keeps the place an offset moved the box from (and a float's margin box). Read
    // from the exact box: the whole-pixel one of a box moved up can be a pixel short.
    if (s.display != CS::Display::None && !positioned_out) {
      double const unmoved_bottom = double(b.rect_f.y) + double(b.rect_f.h) - relative_dy(s) + s.margin_bottom;
      flow_bottom[p] = std::max(flow_bottom[p], int64_t(std::llround(unmoved_bottom)));
    }
    document_bottom[p] = std::max(document_bottom[p], below);
  }
  doc.frame.content_size = Size{width, std::max(height, clamp_int(max_bottom + pad.bottom))};
}

// The boxes of a block and its descendants (a contiguous run after it).
Rect subtree_box(BlockList const& blocks, size_t root) {
  Rect r = blocks[root].rect;
  for (size_t k = root + 1; k < blocks.size(); ++k) {
    if (blocks[k].parent < int32_t(root)) break;  // the run is contiguous: its end
    r = union_visual_rects(r, blocks[k].rect);
  }
  return r;
}

void dirty_relayout_roots(DocumentImpl& doc) {
  for (int32_t root : doc.frame.relayout_roots) {
    if (root < 0 || size_t(root) >= doc.model.blocks.size()) continue;
    Rect const r = subtree_box(doc.model.blocks, size_t(root));
    if (r.w >= 1 && r.h >= 1) doc.frame.dirty_rects.push_back(r);
  }
  doc.frame.relayout_roots.clear();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// 5. The driver.

namespace {

// Nothing changed since the last layout for this viewport and painter: its boxes stand. Pages
// with images are laid out every time, as a picture may have arrived since; new font faces drop
// the kept flex tree, and with it the last layout.
bool last_layout_holds(DocumentImpl& doc, int width, int height, Painter* painter) {
  LayoutCaches& caches = layout_caches(doc);
  LaidOut const& last = caches.laid_out;
  if (!last.holds || doc.frame.content_size.w == 0 || last.width != width || last.height != height ||
      last.painter != painter || caches.pass.has_images || caches.pass.keys.size() != doc.model.blocks.size())
    return false;
  if (painter) register_font_faces(doc, *painter);
  return caches.flex_tree != nullptr;
}

}  // namespace

constexpr int kMaxLayoutPasses = 3;

void layout_document(DocumentImpl& doc, int width, int height, Painter* painter) {
  TraceSpan span("layout");
  BoxSnapshot& moves = layout_caches(doc).box_snapshot;
  // Only a layout of the same viewport that changes named as relayout roots asked for (not one
  // forced by an emptied content size alone) is followed.
  if (width == doc.styles.viewport_width && height == doc.styles.viewport_height &&
      (doc.frame.content_size.w != 0 || !doc.frame.relayout_roots.empty()))
    take_box_snapshot(doc, moves);
  apply_viewport_size(doc, width, height);
  if (painter) register_font_faces(doc, *painter);
  // Framework controls restyled by their laid-out width ask for another pass; their own margins
  // keep them from flipping, and the count of passes is capped all the same.
  BodyEdges pad;
  for (int pass = 1;; ++pass) {
    pad = body_edges(doc, width);
    BlockPass const& p = lay_out_blocks(doc, width, height, painter, pad);
    if (pass == kMaxLayoutPasses || !update_plx_vec_compression(doc, p.children, p.styles)) break;
    recollect_blocks_from_current_dom(doc);
  }
  BlockPass const& p = layout_caches(doc).pass;
  if (layout_dump_enabled()) write_layout_dump(stderr, doc, p.styles);
  finish_boxes(doc, p.styles, width, height, pad, painter);
  doc.frame.body_box = doc.model.dom && doc.model.dom->body() ? kept_tree(doc).body() : Rect{};
  dirty_relayout_roots(doc);
  // The boxes are the blocks' now: the pass's box arrays are made again by the next one.
  BlockPass& done = layout_caches(doc).pass;
  decltype(done.rects)().swap(done.rects);
  decltype(done.rectfs)().swap(done.rectfs);
  report_moved_boxes(doc, moves);  // boxes and scroll offsets moved
  done.styles_version = doc.styles.style_store.computed_version();
  layout_caches(doc).laid_out = {width, height, painter, true};
  doc.frame.measured_layout = painter != nullptr;
}

namespace {

// The body's border box across a viewport `viewport` wide, as a block's: its width from width,
// min-width and max-width, then its side margins, auto ones sharing the room left (none when
// the width is auto or nothing is left; with no auto margin the right one gives way).
void lay_out_across(CS const& s, int viewport, BodyBox& b) {
  int const edges = b.padding[1] + b.padding[3] + b.border[1] + b.border[3];
  int const ml = s.margin_left_auto ? 0 : s.margin_left, mr = s.margin_right_auto ? 0 : s.margin_right;
  auto content = [&](int size) { return s.border_box ? size - edges : size; };  // a size of the style
  bool settled = has_width_percent(s) || s.width >= 0;  // the width is not auto
  int w = has_width_percent(s) ? content(percent_of(s.width_percent, viewport))
          : s.width >= 0       ? content(s.width)
                               : viewport - ml - mr - edges;
  if (s.max_width >= 0 && w > content(s.max_width)) {
    w = content(s.max_width);
    settled = true;
  }
  if (s.min_width > 0 && w < content(s.min_width)) {
    w = content(s.min_width);
    settled = true;
  }
  b.width = std::max(w, 0) + edges;
  int const room = viewport - b.width - ml - mr;
  if (!settled || room <= 0 || (!s.margin_left_auto && !s.margin_right_auto))
    b.x = ml;
  else
    b.x = s.margin_right_auto && s.margin_left_auto ? room / 2 : s.margin_left_auto ? room : ml;
}

}  // namespace

BodyEdges body_edges(DocumentImpl& doc, int width) {
  dom::Element* body = doc.model.dom ? doc.model.dom->body() : nullptr;
  if (!body || !doc.styles.resolver) return {};
  CS s = doc.styles.resolver->resolve(body, doc.styles.root_style).computed;
  BodyEdges e;
  e.percentages = s.margin_percent_sides || s.padding_percent_sides;
  // The body's containing block is the root element's content box: the viewport.
  int const viewport = std::max(width, 0);
  resolve_edges(s, viewport);
  BodyBox& b = e.box;
  int16_t const paddings[] = {s.padding_top, s.padding_right, s.padding_bottom, s.padding_left};
  uint8_t const sides[] = {kSideTop, kSideRight, kSideBottom, kSideLeft};
  for (int k = 0; k < 4; ++k) {
    b.padding[k] = std::max<int>(paddings[k], 0);
    b.border[k] = border_width(s, sides[k]);
  }
  lay_out_across(s, viewport, b);
  b.y = s.margin_top;
  e.margin_top = s.margin_top;
  e.top = s.margin_top + b.padding[0] + b.border[0];
  e.bottom = s.margin_bottom + b.padding[2] + b.border[2];
  e.left = b.x + b.border[3] + b.padding[3];
  e.right = viewport - b.x - b.width + b.border[1] + b.padding[1];
  bool const flow = s.display == CS::Display::Block || s.display == CS::Display::ListItem;
  e.top_margin_collapses = flow && s.padding_top == 0 && border_width(s, kSideTop) == 0;
  bool const auto_height = s.height < 0 && !has_height_percent(s) && s.min_height <= 0;
  e.bottom_margin_collapses = flow && auto_height && s.padding_bottom == 0 && border_width(s, kSideBottom) == 0;
  return e;
}

}  // namespace quorvex::detail

namespace quorvex {

void Document::layout(int width, int height, Painter* painter) {
  // Changes of an open view batch are settled first; the batch stays open.
  if (impl_->mutations.batch_active) {
    detail::settle_view_batch(*impl_);
    detail::debug_validate_attr_lists(*impl_, "layout-entry");
  }
  // A change since the last frame may have hidden the focused control: it shows unfocused.
  detail::blur_focus_if_hidden(*impl_);
  if (!detail::last_layout_holds(*impl_, width, height, painter)) detail::layout_document(*impl_, width, height, painter);
  detail::dock_trace_state_if_changed(*impl_, "layout");
}

}  // namespace quorvex

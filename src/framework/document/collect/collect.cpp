// Block collection.
//
// Sections: 1 the walk stack, 2 text children, 3 element children (skipped, flattened, with a
// block), 4 leaf content, 5 the driver.
#include "framework/document/collect/collect.hpp"

#include <array>

#include "framework/document/collect/element_text.hpp"
#include "framework/document/collect/generated_blocks.hpp"
#include "framework/document/collect/inline_runs.hpp"
#include "framework/document/collect/text_controls.hpp"
#include "framework/document/model/blocks.hpp"
#include "framework/document/model/dom_access.hpp"
#include "framework/document/styles/style_rules.hpp"
#include "framework/style/box_rules.hpp"
#include "framework/style/style_resolver.hpp"

namespace quorvex::detail {

namespace {

using CS = ComputedStyle;
using Display = CS::Display;

// ---------------------------------------------------------------------------------------------
// 1. The walk stack: one frame per open container, instead of recursion.

struct Frame {
  // A constructor, not an aggregate, so that open() builds each frame in place on every compiler.
  Frame() = default;
  Frame(dom::Node* container, ResolvedStyle&& inherited, int32_t under, int32_t own, bool has_state)
      : node(container), next(container->first_child()), style(std::move(inherited)), index(under), block(own),
        stateful(has_state) {}
  dom::Node* node = nullptr;    // the container whose children are walked
  dom::Node* next = nullptr;    // the next child to visit
  ResolvedStyle style;          // the style its children inherit
  int32_t index = -1;           // the block its children hang under
  InlineWalk walk;              // its open inline run
  int32_t block = -1;           // the container's own block (-1 for the start node)
  bool stateful = false;        // the container's block or an ancestor block has state bits
  size_t blocks_after_own = 0;  // list size right after the container's block was appended
};

void fill_leaf(DocumentImpl& doc, Frame const& frame);

class Collector {
 public:
  explicit Collector(DocumentImpl& doc) : doc_(doc) {}
  void run(dom::Node* node, ResolvedStyle const& parent_style, int32_t parent_index);
  // The children of an element whose block is `block` (already in the list), appended.
  void run_below(dom::Element* element, ResolvedStyle const& style, int32_t block, bool stateful);

 private:
  void open(dom::Node* node, ResolvedStyle&& style, int32_t index, int32_t block, bool stateful);
  void generated(dom::Element const* element, ResolvedStyle const& style, int32_t index, bool after, InlineWalk& walk) {
    append_generated_blocks(doc_, element, style, index, after, walk);
  }
  void close(Frame& frame);
  void visit(Frame& frame, dom::Node* child);
  void text_child(Frame& frame, dom::Node* child);
  void element_child(Frame& frame, dom::Element* child);
  void flatten(Frame& frame, dom::Element* child, ResolvedStyle const& es);
  ElementId store_flattened_style(dom::Element* element, ResolvedStyle const& es);
  void mark_generated_text(size_t first, ElementId source);
  void element_block(Frame& frame, dom::Element* element, BlockTag tag);

  // What the walk asks of an element name, kept per name: elements name their tag by a pointer
  // into the document's name table, so equal pointers are equal names while the walk runs.
  struct TagFacts {
    char const* name = nullptr;
    size_t size = 0;
    BlockTag tag;
    bool skipped = false;
    bool block = false;
  };
  TagFacts const& tag_facts(std::string_view name) {
    TagFacts& f = tag_facts_[(uint64_t(reinterpret_cast<uintptr_t>(name.data())) * 0x9E3779B97F4A7C15ull) >> 59];
    if (f.name != name.data() || f.size != name.size())
      f = {name.data(), name.size(), BlockTag(name), is_skipped_tag(name), is_block_tag(name)};
    return f;
  }

  DocumentImpl& doc_;
  std::vector<Frame> stack_;
  std::array<TagFacts, 32> tag_facts_{};
};

bool is_grid(Display d) { return d == Display::Grid || d == Display::InlineGrid; }
bool lays_out_items(Display d) { return is_flex_container_display(d) || is_grid(d); }

void close_run(InlineWalk& walk) { walk = {}; }

// The run of the container, with an owed space appended first. An absolutely positioned box
// comes after that space, and a space after it collapses with the one before.
int32_t run_for_item(DocumentImpl& doc, Frame& frame, bool out_of_flow = false) {
  int32_t run = ensure_inline_run(doc, frame.style, frame.index, frame.walk.run);
  if (frame.walk.pending_space) {
    append_anonymous_inline_text(doc, frame.style, run, " ");
    frame.walk.pending_space = false;
    frame.walk.space_before_out_of_flow = out_of_flow;
  } else if (!out_of_flow) {
    frame.walk.space_before_out_of_flow = false;
  }
  return run;
}

// A space in the source owes one before the next item unless the line already ends in one.
void owe_space(InlineWalk& walk) {
  if (walk.run >= 0 && !walk.space_before_out_of_flow) walk.pending_space = true;
}

std::string display_text(dom::Node const* node, ResolvedStyle const& style) {
  return apply_text_transform(node_text(node, style.computed.white_space), style.computed.text_transform);
}

// ---------------------------------------------------------------------------------------------
// 2. Text children.

void Collector::text_child(Frame& frame, dom::Node* child) {
  if (node_is_collapsible_whitespace(child)) {
    owe_space(frame.walk);
    return;
  }
  std::string_view raw = child->as_text()->data();
  bool leading_ws = !raw.empty() && is_c_space(raw.front());
  bool trailing_ws = !raw.empty() && is_c_space(raw.back());
  std::string text = display_text(child, frame.style);
  if (text.empty()) return;
  if (leading_ws) owe_space(frame.walk);
  int32_t run = run_for_item(doc_, frame);
  append_anonymous_inline_text(doc_, frame.style, run, std::move(text));
  if (trailing_ws) frame.walk.pending_space = true;
}

// ---------------------------------------------------------------------------------------------
// 3. Element children.

void Collector::element_child(Frame& frame, dom::Element* child) {
  TagFacts const& facts = tag_facts(tag_view(child));
  if (facts.skipped) return;
  BlockTag const tag = facts.tag;
  if (facts.block) return element_block(frame, child, tag);
  // Any other tag: a trial style decides between no box, flattening and a block.
  ResolvedStyle es = doc_.styles.resolver->resolve(child, frame.style);
  apply_font_family_fills(doc_, *child, 0, es, nullptr, nullptr);
  // A :hover or :active rule of a state-carrying ancestor may show what is hidden otherwise, so
  // the trial style has its overlay as the block's own style would.
  if (frame.stateful && !doc_.styles.rules.pseudo_rules.empty()) {
    Block probe;
    probe.element = doc_.styles.style_store.acquire(child);
    probe.parent = frame.index;
    apply_pseudo_overlay(doc_, probe, es);
  }
  if (es.computed.display == Display::None) return;  // nothing in the line: what follows continues it
  if (lays_out_items(frame.style.computed.display)) return element_block(frame, child, tag);
  if (es.computed.display == Display::Inline && es.computed.vertical_align == CS::VerticalAlign::Baseline)
    return flatten(frame, child, es);
  element_block(frame, child, tag);
}

// An inline element becomes text of the container's run; its descendants get no blocks. Its
// text and generated text remember the element (whose style the store keeps), so that a restyle
// makes them with the element's style again rather than the container's.
void Collector::flatten(Frame& frame, dom::Element* child, ResolvedStyle const& es) {
  ElementId source = store_flattened_style(child, es);
  size_t first = doc_.model.blocks.size();
  generated(child, es, frame.index, false, frame.walk);
  mark_generated_text(first, source);
  std::string text = display_text(child, es);
  if (!text.empty()) {
    int32_t run = run_for_item(doc_, frame);
    append_anonymous_inline_text(doc_, es, run, std::move(text));
    doc_.model.blocks.back().flattened_from = source;
  }
  first = doc_.model.blocks.size();
  generated(child, es, frame.index, true, frame.walk);
  mark_generated_text(first, source);
}

ElementId Collector::store_flattened_style(dom::Element* element, ResolvedStyle const& es) {
  StyleStore& store = doc_.styles.style_store;
  ElementId id = store.acquire(element);
  store.set_computed(id, es.computed);
  store.set_animated(id, es.animated);
  store.dirty(id) &= uint8_t(~kDirtyUnwritten);
  return id;
}

void Collector::mark_generated_text(size_t first, ElementId source) {
  for (size_t i = first; i < doc_.model.blocks.size(); ++i)
    if (doc_.model.blocks[i].tag == "#before" || doc_.model.blocks[i].tag == "#after")
      doc_.model.blocks[i].flattened_from = source;
}

// Inline-level boxes join the container's run unless the container lays out its items itself
// or the box floats.
bool joins_inline_run(Display container, ResolvedStyle const& st) {
  if (lays_out_items(container) || st.computed.float_side != CS::FloatSide::None) return false;
  Display d = st.computed.display;
  return d == Display::Inline || d == Display::InlineBlock || d == Display::InlineFlex || d == Display::InlineGrid;
}

void Collector::element_block(Frame& frame, dom::Element* element, BlockTag tag) {
  StyleStore& store = doc_.styles.style_store;
  ElementId id = store.acquire(element);
  ResolvedStyle st = doc_.styles.resolver->resolve(element, frame.style);
  uint8_t state = store.state_bits(id);

  Block b;
  b.element = id;
  b.tag = tag;
  b.parent = frame.index;
  refresh_block_metadata_from_element(b, element);
  // A pseudo-class rule needs a state bit on the element or an ancestor block.
  bool stateful = state != 0 || frame.stateful;
  if (stateful && !doc_.styles.rules.pseudo_rules.empty()) apply_pseudo_overlay(doc_, b, st);
  GridTrackHints tracks{};
  uint8_t track_count = 0;
  apply_font_family_fills(doc_, *element, state, st, &tracks, &track_count);
  // Both inline hints read the "style" attribute: looked for once.
  bool const inline_style = element->has_attribute("style");
  if (inline_style) apply_inline_grid_tracks(element, tracks, track_count);
  if (tag == "textarea") apply_user_textarea_size(doc_, element, st);

  CS stored = st.computed;
  if (inline_style) apply_inline_cursor_and_resize(element, stored);  // the stored style only
  store.set_computed(id, stored);
  store.set_animated(id, st.animated);
  store.dirty(id) &= uint8_t(~kDirtyUnwritten);

  // An absolutely positioned box takes no room in a line: it joins a line its siblings started
  // (whatever its display, which its position made a block's), so that the content after it
  // continues that line, but opens none of its own.
  CS::Position const position = st.computed.position;
  bool const out_of_flow = position == CS::Position::Absolute || position == CS::Position::Fixed;
  bool const hidden = st.computed.display == Display::None;
  bool const in_line = !hidden && (out_of_flow ? frame.walk.run >= 0 && !lays_out_items(frame.style.computed.display)
                                               : joins_inline_run(frame.style.computed.display, st));
  if (hidden && frame.walk.run >= 0) {
    // A hidden box (its block still comes) takes no room in a line either: it stays in the run it
    // stands in, a space owed before it still owed, and the content after it continues the line.
    b.parent = frame.walk.run;
  } else if (in_line) {
    b.parent = run_for_item(doc_, frame, out_of_flow);
  } else {
    close_run(frame.walk);
  }
  b.custom_properties = st.custom_properties;
  bool const grid_tracks = is_grid(st.computed.display) && track_count != 0;
  b.set_paint_extras(st, grid_tracks ? tracks : GridTrackHints{}, grid_tracks ? track_count : 0);
  b.set_animation(st.animated, st.animation, doc_.styles.animation_epoch);
  int32_t index = append_block(doc_, std::move(b));

  if (tag == "textarea") {
    // Its children are its value: no blocks, no generated content.
    Frame leaf;
    leaf.node = element;
    leaf.style = std::move(st);
    leaf.block = index;
    fill_leaf(doc_, leaf);
    return;
  }
  // Pushes a frame: `frame` may move and is not used after this.
  open(element, std::move(st), index, index, stateful);
}

// ---------------------------------------------------------------------------------------------
// 4. Leaf content: a block whose children produced no block gets its text (re-read by index:
// appends may have moved the list).

void fill_leaf(DocumentImpl& doc, Frame const& frame) {
  dom::Element const* e = frame.node->as_element();
  Block& b = doc.model.blocks[size_t(frame.block)];
  ResolvedStyle const& st = frame.style;
  if (b.tag == "img") return;
  if (b.tag == "select") {
    b.text = select_display_text(e);
    b.edit_control().options = select_option_texts(e);
    return;
  }
  bool input = b.tag == "input";
  if (!input && b.tag != "textarea") {
    b.text = display_text(e, st);
    return;
  }
  if (input && !b.accepts_text) return;
  if (!input) return fill_textarea_state(doc, e, b);
  fill_text_control_state(doc, e, b, e->get_attribute("value"));
  b.text = text_control_display_value(b, b.value());
  apply_placeholder(b);
  splice_composition_display(doc, e, b);
}

// ---------------------------------------------------------------------------------------------
// 5. The driver.

void Collector::open(dom::Node* node, ResolvedStyle&& style, int32_t index, int32_t block, bool stateful) {
  // Made in place: a default style first would be written only to be replaced.
  Frame& f = stack_.emplace_back(node, std::move(style), index, block, stateful);
  if (dom::Element* element = node->as_element()) generated(element, f.style, f.index, false, f.walk);
  f.blocks_after_own = block >= 0 ? size_t(block) + 1 : 0;
}

void Collector::close(Frame& frame) {
  if (dom::Element* element = frame.node->as_element()) generated(element, frame.style, frame.index, true, frame.walk);
  if (frame.block >= 0 && doc_.model.blocks.size() == frame.blocks_after_own) fill_leaf(doc_, frame);
}

void Collector::visit(Frame& frame, dom::Node* child) {
  if (child->is_text()) return text_child(frame, child);
  if (dom::Element* e = child->as_element()) element_child(frame, e);
}

void Collector::run_below(dom::Element* element, ResolvedStyle const& style, int32_t block, bool stateful) {
  open(element, ResolvedStyle(style), block, block, stateful);
  stack_.back().blocks_after_own = doc_.model.blocks.size();
  run(nullptr, style, block);
}

void Collector::run(dom::Node* node, ResolvedStyle const& parent_style, int32_t parent_index) {
  if (node) open(node, ResolvedStyle(parent_style), parent_index, -1, false);
  while (!stack_.empty()) {
    size_t top = stack_.size() - 1;
    dom::Node* child = stack_[top].next;
    if (!child) {
      close(stack_[top]);  // pushes nothing
      stack_.pop_back();
      continue;
    }
    stack_[top].next = child->next_sibling();
    visit(stack_[top], child);  // may push a frame: `stack_[top]` is re-read on the next turn
  }
}

}  // namespace

void collect_blocks(DocumentImpl& doc, dom::Node* node, ResolvedStyle const& parent_style, int32_t parent_index) {
  if (!node || !doc.styles.resolver) return;
  // The list and the store are sized once: a node gives at most its own block and the anonymous
  // run it opens, so twice the node count is rarely passed (generated content can), and a list
  // that grew would hold its old and new storage at once. What stays unused is never touched.
  if (doc.model.dom) {
    size_t const bound = 2 * doc.model.dom->node_count() + 64;
    doc.model.blocks.reserve(doc.model.blocks.size() + bound);
    doc.styles.style_store.reserve(doc.styles.style_store.slot_count() + bound, doc.model.dom->node_count());
    doc.model.block_of_slot.reserve(doc.styles.style_store.slot_count() + bound);
  }
  Collector(doc).run(node, parent_style, parent_index);
}

void collect_blocks_in_place(DocumentImpl& doc, dom::Element* element, ResolvedStyle const& parent_style,
                             int32_t parent_index) {
  if (!element || !doc.styles.resolver || !valid_block_index(doc.model.blocks, parent_index)) return;
  // A pseudo-class rule needs a state bit on the element or an ancestor block.
  bool stateful = false;
  for (int32_t i = parent_index, below = INT32_MAX; !stateful && valid_block_index(doc.model.blocks, i) && i < below;
       below = i, i = doc.model.blocks[size_t(i)].parent) {
    ElementId const id = doc.model.blocks[size_t(i)].element;
    stateful = doc.styles.style_store.is_current(id) && doc.styles.style_store.state_bits(id) != 0;
  }
  Collector(doc).run_below(element, parent_style, parent_index, stateful);
}

bool is_skipped_tag(std::string_view tag) {
  static constexpr std::array<std::string_view, 9> kSkipped = {"head",  "script", "style",  "meta",    "link",
                                                               "title", "svg",    "option", "optgroup"};
  for (std::string_view s : kSkipped)
    if (s == tag) return true;
  return false;
}

}  // namespace quorvex::detail

// Anonymous inline text and inline runs.
#include "framework/document/collect/inline_runs.hpp"

#include "framework/document/model/blocks.hpp"

namespace quorvex::detail {

using CS = ComputedStyle;

// Builds the blocks that have no DOM element of their own: runs that lay inline items out in a
// row, and the text blocks placed in them. A caller first obtains a run index, which opens a run
// when none is open, and then appends text with that index as parent. Both kinds store their style
// in a synthetic slot and take their text settings through the same copy routine, so a run and its
// text agree with the container. Appending may move the block list, so indexes are kept across
// appends and references are not.
CS::JustifyContent run_justify_for(CS::TextAlign align) {
  switch (align) {
    case CS::TextAlign::Center: return CS::JustifyContent::Center;
    case CS::TextAlign::End: return CS::JustifyContent::End;
    default: return CS::JustifyContent::Start;  // start and justify
  }
}

// Shared by runs and anonymous text; a text setting added here reaches both. Colours are not part
// of it: they live in the animated style and are copied by anonymous_text_style.
void copy_text_settings(CS const& from, CS& to) {
  to.font_size = from.font_size;
  to.font_weight = from.font_weight;
  to.font_style = from.font_style;
  to.cursor = from.cursor;
  to.line_height = from.line_height;
  to.letter_spacing = from.letter_spacing;
  to.text_indent = from.text_indent;
  to.text_indent_percent = from.text_indent_percent;
  to.white_space = from.white_space;
  to.text_transform = from.text_transform;
  to.text_align = from.text_align;
  to.text_decoration = from.text_decoration;
  to.font_family = from.font_family;
}

// Both halves of the style are written before the unwritten bit is cleared, so the slot is not
// marked as written while it still lacks values.
ElementId store_synthetic_style(DocumentImpl& doc, ResolvedStyle const& style) {
  ElementId id = doc.styles.style_store.acquire_synthetic();
  doc.styles.style_store.set_computed(id, style.computed);
  doc.styles.style_store.set_animated(id, style.animated);
  doc.styles.style_store.dirty(id) &= uint8_t(~kDirtyUnwritten);
  return id;
}

Block& append_synthetic_block(DocumentImpl& doc, ResolvedStyle const& style, char const* tag, int32_t parent) {
  // The style is stored first because the new block needs its slot id; the append then returns an
  // index, from which the reference is taken.
  Block& b = doc.model.blocks[size_t(append_empty_block(doc, store_synthetic_style(doc, style)))];
  b.tag = tag;
  b.parent = parent;
  if (style.box_shadows) b.extras.edit().box_shadows = style.box_shadows;
  b.set_animation(style.animated, style.animation, doc.styles.animation_epoch);
  return b;
}

// The index is returned through the caller's own variable as well, so the next inline item finds
// the run open and joins it.
int32_t ensure_inline_run(DocumentImpl& doc, ResolvedStyle const& container_style, int32_t container_index,
                          int32_t& run) {
  if (run >= 0) return run;
  ElementId slot = doc.styles.style_store.acquire_synthetic();
  // Starts from a default style, not a copy of the container's, so the container's padding, size
  // and borders are not applied a second time on the run.
  CS cs;
  cs.display = CS::Display::Flex;
  cs.flex_direction = CS::FlexDirection::Row;
  cs.flex_wrap = CS::FlexWrap::Wrap;
  cs.align_items = CS::AlignItems::Baseline;
  // Items in a flex row are placed by justify-content, so the alignment has to be translated: a
  // centred container gives a run with centred items.
  cs.justify_content = run_justify_for(container_style.computed.text_align);
  // The container's text settings, as a restyle gives them: a run collected without them would
  // read as changed, layout and all, on the first restyle that reaches it.
  copy_text_settings(container_style.computed, cs);
  doc.styles.style_store.set_computed(slot, cs);
  run = append_empty_block(doc, slot);
  Block& b = doc.model.blocks[size_t(run)];
  b.inline_run = true;
  b.parent = container_index;
  b.custom_properties = container_style.custom_properties;
  return run;
}

void append_anonymous_inline_text(DocumentImpl& doc, ResolvedStyle const& parent_style, int32_t run_index,
                                  std::string text) {
  // Returns before a synthetic slot is taken, as slots are not given back one by one.
  if (text.empty()) return;
  append_synthetic_block(doc, anonymous_text_style(parent_style), "#text", run_index).text = std::move(text);
}

// Begins with a default style, so box settings such as padding and background stay unset unless
// the caller adds them, as generated text does with its paddings.
ResolvedStyle anonymous_text_style(ResolvedStyle const& parent) {
  ResolvedStyle s;
  s.computed.display = CS::Display::Inline;
  s.animated.color = parent.animated.color;
  s.animated.text_decoration_color = parent.animated.text_decoration_color;
  copy_text_settings(parent.computed, s.computed);
  s.custom_properties = parent.custom_properties;
  return s;
}

}  // namespace quorvex::detail

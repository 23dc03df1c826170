// Text controls as block collection sees them.
#include "framework/document/collect/text_controls.hpp"

#include <algorithm>
#include <array>

#include "framework/document/collect/element_text.hpp"
#include "framework/document/model/blocks.hpp"
#include "framework/document/text_edit/text_editing.hpp"

namespace quorvex::detail {

// Turns the recorded editing state of text controls into what their blocks hold and show. A
// block's value, caret and selection are filled first; the shown text is then derived from the
// value, replaced by the placeholder when empty, and finally overwritten by a running composition.
// That order matters, since each step reads what the one before it wrote. The block's value stays
// the real text throughout, while its display text may be bullets, a placeholder or uncommitted
// input.
bool input_type_accepts_text(std::string_view type) {
  static constexpr std::array<std::string_view, 8> kTypes = {"",    "text", "search",   "email",
                                                             "url", "tel",  "password", "number"};
  return std::find(kTypes.begin(), kTypes.end(), type) != kTypes.end();
}

// Bullets are three bytes each, so byte offsets in the value do not fit the displayed text. A
// value of é1 is the bytes C3 A9 31: A9 is a continuation byte and is skipped, giving two bullets,
// six bytes for a value of three.
std::string text_control_display_value(Block const& block, std::string_view value) {
  if (block.tag != "input" || block.type() != "password" || value.empty()) return std::string(value);
  std::string out;
  for (char c : value)
    if ((uint8_t(c) & 0xC0) != 0x80) out += "\xE2\x80\xA2";  // continuation bytes add nothing
  return out;
}

void splice_composition_display(DocumentImpl& doc, dom::Element const* element, Block& block) {
  CompositionState& comp = doc.text.composition;
  if (!element || comp.element != element || comp.preedit.empty()) return;
  // Inserting beyond the end of a string throws, hence the clamp. With value abcd, caret 2 and
  // pre-edit xy, the composed text is abxycd; the block's value itself stays abcd.
  size_t at = std::min<uint64_t>(block.caret(), block.value().size());
  comp.composed = block.value();
  comp.composed.insert(at, comp.preedit);
  block.text = text_control_display_value(block, comp.composed);
  block.showing_placeholder = false;
}

void fill_text_control_state(DocumentImpl const& doc, dom::Element const* element, Block& block,
                             std::string_view fallback_value) {
  BlockControl& control = block.edit_control();
  auto live = doc.text.text_values.find(element);
  // The presence of an entry decides, not its content: a control the user has emptied stays empty
  // and does not fall back to its markup.
  control.value = live != doc.text.text_values.end() ? live->second : std::string(fallback_value);
  uint64_t n = control.value.size();
  auto caret = doc.text.text_carets.find(element);
  // Without a recorded caret it goes to the end. A recorded caret of 9 on a five-byte value
  // becomes 5.
  control.caret = caret != doc.text.text_carets.end() ? std::min(caret->second, n) : n;
  auto selection = doc.text.text_selections.find(element);
  if (selection != doc.text.text_selections.end()) {
    control.selection_start = std::min(selection->second.first, n);
    control.selection_end = std::min(selection->second.second, n);
  } else {
    // No recorded selection means a collapsed one at the caret, which is why the caret is settled
    // first.
    control.selection_start = control.selection_end = control.caret;
  }
}

void apply_placeholder(Block& block) {
  if (!block.text.empty() || block.placeholder().empty()) return;
  block.text = block.placeholder();
  block.showing_placeholder = true;
}

void fill_textarea_state(DocumentImpl& doc, dom::Element const* element, Block& block) {
  fill_text_control_state(doc, element, block, textarea_raw_value(element));
  block.text = block.value();
  // Cleared here because apply_placeholder only ever turns the flag on.
  block.showing_placeholder = false;
  apply_placeholder(block);
  // Runs last: it replaces a placeholder that was just put in and switches its flag off again.
  splice_composition_display(doc, element, block);
}

void set_live_text_value(DocumentImpl& doc, int32_t block, Block& b, std::string value) {
  // Taken before the call, since the order in which arguments are evaluated is not fixed and the
  // value is moved in the same call.
  size_t const end = value.size();
  set_live_text_state(doc, block, b, std::move(value), end);
}

// Each axis is handled on its own: a recorded size of 300 by 0 changes the width and leaves the
// height to the style.
void apply_user_textarea_size(DocumentImpl const& doc, dom::Element const* element, ResolvedStyle& style) {
  if (!element) return;
  auto found = doc.text.user_textarea_sizes.find(element);
  if (found == doc.text.user_textarea_sizes.end()) return;
  if (found->second.width > 0) {
    style.computed.width = found->second.width;
    // The percentage is overwritten together with the pixel length, so one from the resolved style
    // does not linger beside the dragged size.
    style.computed.width_percent = -1;
  }
  if (found->second.height > 0) {
    style.computed.height = found->second.height;
    style.computed.height_percent = ComputedStyle::kNoHeightPercent;
  }
}

}  // namespace quorvex::detail

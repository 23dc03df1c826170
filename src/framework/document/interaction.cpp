// What the application shell asks of input dispatch, until input dispatch is built. The least
// that clicks need stands in for it: a pointer move hovers the block hit testing finds under the
// pointer, and a release over the block pressed with the same button activates the widget it
// belongs to (its element's or nearest ancestor's "data-qvx-name", else "id"). The hovered and
// pressed blocks carry the hover and active state bits, so :hover and :active rules restyle them
// (the answer then asks for a redraw); nothing else changes. The hover chain, the cursor,
// text input and the caret blink follow the interaction state of the record.
#include <chrono>
#include <utility>

#include "framework/document/document_impl.hpp"
#include "framework/document/frame/hit_test.hpp"
#include "framework/document/input/hover.hpp"
#include "framework/document/model/blocks.hpp"
#include "framework/document/model/dom_access.hpp"
#include "framework/document/styles/rebuild.hpp"

namespace quorvex {

namespace {

Block const* focused_text_control(detail::DocumentImpl const& doc) {
  int32_t const i = doc.input.focused_block;
  if (i < 0 || size_t(i) >= doc.model.blocks.size()) return nullptr;
  Block const& block = doc.model.blocks[size_t(i)];
  return block.accepts_text && !block.disabled ? &block : nullptr;
}

bool is_password_type(std::string_view type) {
  constexpr std::string_view kPassword = "password";
  if (type.size() != kPassword.size()) return false;
  for (size_t i = 0; i < type.size(); ++i) {
    char const c = type[i] >= 'A' && type[i] <= 'Z' ? char(type[i] - 'A' + 'a') : type[i];
    if (c != kPassword[i]) return false;
  }
  return true;
}

// A password input's value is never handed out: the host sees it as empty.
Document::HoverInfo hover_info_of(Block const& block) {
  Document::HoverInfo info{true, block.tag, block.id, block.classes, block.attrs, block.rect};
  if (block.tag == "input" && is_password_type(block.type)) {
    for (auto& [name, value] : info.attrs) {
      if (name == "value") value.clear();
    }
  }
  return info;
}

void dirty_block(detail::DocumentImpl& doc, Block const& block) {
  if (block.rect.w >= 1 && block.rect.h >= 1) doc.frame.dirty_rects.push_back(block.rect);
}

bool block_within(detail::DocumentImpl const& doc, int32_t block, int32_t ancestor) {
  // Parents come before their children in the list, so the walk ends.
  for (int32_t i = block; i >= 0 && size_t(i) < doc.model.blocks.size(); i = doc.model.blocks[size_t(i)].parent) {
    if (i == ancestor) return true;
  }
  return false;
}

void activate_on_release(detail::DocumentImpl& doc, Event const& event) {
  detail::DispatchPress const press = std::exchange(doc.input.dispatch_press, {});
  if (press.block < 0 || press.button != int32_t(event.button)) return;
  if (!block_within(doc, detail::hit_test_blocks(doc, event.pos.x, event.pos.y), press.block)) return;
  std::string name = detail::widget_name_for_element(detail::element_for_block_or_ancestor(doc, press.block));
  if (!name.empty()) doc.queues.activated_widgets.push_back(std::move(name));
}

// Brings the hover or active chain in step with its block; true when any style changed. A newly
// hovered or pressed element can show content that has no block yet: the list is collected again.
bool refresh_chain(detail::DocumentImpl& doc, bool (*refresh)(detail::DocumentImpl&, bool*)) {
  bool revealed = false;
  if (!refresh(doc, &revealed)) return false;
  if (revealed) detail::recollect_blocks_from_current_dom(doc);
  return true;
}

}  // namespace

DispatchResult Document::dispatch(Event const& event) {
  detail::DocumentImpl& doc = *impl_;
  DispatchResult result;
  switch (event.type) {
    case EventType::MouseMove:
      doc.input.hovered_block = detail::hit_test_blocks(doc, event.pos.x, event.pos.y);
      result.redraw_requested = refresh_chain(doc, detail::refresh_hover_chain);
      break;
    case EventType::MouseDown:
      doc.input.dispatch_press = {detail::hit_test_blocks(doc, event.pos.x, event.pos.y), event.pos.x, event.pos.y,
                                  int32_t(event.button)};
      // Only the primary button makes elements :active.
      if (event.button != MouseButton::Left) break;
      doc.input.active_block = doc.input.dispatch_press.block;
      result.redraw_requested = refresh_chain(doc, detail::refresh_active_chain);
      break;
    case EventType::MouseUp:
      activate_on_release(doc, event);
      if (event.button != MouseButton::Left) break;
      doc.input.active_block = -1;
      result.redraw_requested = refresh_chain(doc, detail::refresh_active_chain);
      break;
    default: break;
  }
  return result;
}

DispatchResult Document::dispatch(Event const& event, Painter& painter) {
  (void)painter;
  return dispatch(event);
}

int32_t Document::hovered_cursor() const { return 0; }

void Document::hovered_info_chain(std::vector<HoverInfo>& chain) const {
  chain.clear();
  detail::DocumentImpl const& doc = *impl_;
  // Parents come before their children in the list, so the walk ends.
  for (int32_t i = doc.input.hovered_block; i >= 0 && size_t(i) < doc.model.blocks.size();
       i = doc.model.blocks[size_t(i)].parent)
    chain.push_back(hover_info_of(doc.model.blocks[size_t(i)]));
}

bool Document::text_input_active() const { return focused_text_control(*impl_) != nullptr; }

// The caret blinks in a focused text control without a selection or a composition; it shows
// during even intervals since the blink started, and stays shown otherwise.
bool Document::tick_caret_blink() {
  detail::DocumentImpl& doc = *impl_;
  Block const* block = focused_text_control(doc);
  bool const blinking = block && block->selection_start == block->selection_end && !doc.text.composition.element &&
                        doc.text.caret_blink_interval_ms > 0;
  auto const now = std::chrono::steady_clock::now();
  if (blinking) {
    double const ms = std::chrono::duration<double, std::milli>(now - doc.text.caret_blink_epoch).count();
    bool const visible = uint64_t(ms > 0 ? ms / doc.text.caret_blink_interval_ms : 0) % 2 == 0;
    if (visible == doc.text.caret_visible) return false;
    doc.text.caret_visible = visible;
    dirty_block(doc, *block);
    return true;
  }
  if (doc.text.caret_visible || !block) return false;
  doc.text.caret_visible = true;
  doc.text.caret_blink_epoch = now;
  dirty_block(doc, *block);
  return true;
}

}  // namespace quorvex

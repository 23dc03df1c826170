// The one door of input events into a document, and the steps its handlers share.
#include <chrono>

#include "framework/document/model/blocks.hpp"
#include "framework/document/frame/hit_test.hpp"
#include "framework/document/input/hover.hpp"
#include "framework/document/styles/rebuild.hpp"
#include "framework/document/frame/scrollbars.hpp"
#include "framework/input/dispatch_steps.hpp"

namespace quorvex {

namespace detail {

void ensure_layout(DispatchContext& c) {
  if (c.doc.frame.content_size.w == 0 && c.doc.styles.viewport_width > 0)
    c.document.layout(c.doc.styles.viewport_width, c.doc.styles.viewport_height, c.painter);
}

void refresh_chains(DispatchContext& c, bool active) {
  bool revealed_hover = false, revealed_active = false;
  c.redraw_if(refresh_hover_chain(c.doc, &revealed_hover));
  if (active) c.redraw_if(refresh_active_chain(c.doc, &revealed_active));
  if (revealed_hover || revealed_active) rehit(c);
}

void rehit(DispatchContext& c) {
  DocumentImpl& doc = c.doc;
  dom::Element* const active = element_for_block(doc, doc.input.active_block);
  recollect_blocks_from_current_dom(doc);
  ensure_layout(c);
  doc.input.hovered_block = hit_test_blocks(doc, doc.input.pointer_pos.x, doc.input.pointer_pos.y);
  doc.input.active_block = active ? block_index_for_exact_element(doc, active) : -1;
  refresh_hover_chain(doc, nullptr);
  refresh_active_chain(doc, nullptr);
  c.result.redraw_requested = true;
}

int32_t hover_target_at(DocumentImpl const& doc, Point point) {
  int32_t scrollbar = -1;
  int32_t const hit = hit_test_blocks_and_scrollbar(doc, point, scrollbar);
  if (hit < 0) return -1;
  ScrollbarGeometry geometry;
  return scrollbar >= 0 && vertical_scrollbar_geometry(doc, scrollbar, geometry) ? -1 : hit;
}

int64_t dispatch_now(DocumentImpl const& doc) {
  if (doc.input.clock) return doc.input.clock();
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace detail

DispatchResult Document::dispatch(Event const& event) { return dispatch_impl(event, nullptr); }

DispatchResult Document::dispatch(Event const& event, Painter& painter) { return dispatch_impl(event, &painter); }

// The handlers hold blocks while they call the clipboard hooks and the log: the changes those ask
// for wait for the end of the dispatch (deferred_changes.hpp).
DispatchResult Document::dispatch_impl(Event const& event, Painter* painter) {
  detail::DocumentWork const work(*impl_);
  detail::DispatchContext c{*this, *impl_, painter, {}};
  // What changed since the last event (a rebuild, a style change) may have hidden the focused
  // control: the event must not reach it.
  c.redraw_if(detail::blur_focus_if_hidden(*impl_));
  switch (event.type) {
    case EventType::MouseMove: detail::pointer_move(c, event); break;
    case EventType::MouseDown: detail::pointer_press(c, event); break;
    case EventType::MouseUp: detail::pointer_release(c, event); break;
    case EventType::MouseWheel: detail::wheel(c, event); break;
    case EventType::KeyDown: detail::key_down(c, event); break;
    case EventType::TextInput: detail::text_input(c, event); break;
    case EventType::Composition: detail::composition(c, event); break;
    // KeyUp, Resize, FocusLost, FocusGained and unknown types change nothing.
    default: break;
  }
  // The event itself may have hidden it (a closing layer).
  c.redraw_if(detail::blur_focus_if_hidden(*impl_));
  return c.result;
}

}  // namespace quorvex

// Input dispatch's own records in the document (src/framework/input gives them their meaning):
// the last pointer position, a scrollbar thumb drag, a text-selection drag, the last press on a
// text control (for double clicks), the menu-toggle and pressed-button marks of a press.
//
// The document model keeps them honest: a load puts them back to idle; a removed or destroyed
// element is dropped from them; every rebuild of the block list finds their blocks again by
// element (-1 when the element has no block any more), so no index outlives its list.
#pragma once

#include <cstdint>

#include "dom/dom.hpp"
#include "quorvex/types.hpp"

namespace quorvex::detail {

struct DocumentImpl;

// A press on a block's vertical scrollbar being dragged; block -1: idle.
struct ScrollbarThumbDrag {
  int32_t block = -1;
  int32_t grab_offset = 0;  // from the thumb's top edge to the pointer, CSS px
};

// The previous press on a text control, for double-click detection.
struct LastClick {
  bool valid = false;
  int32_t block = -1;
  Point pos;
  int64_t time = 0;  // steady clock, nanoseconds
};

struct DispatchState {
  Point pointer_pos;
  ScrollbarThumbDrag scrollbar_drag;
  int32_t text_drag_block = -1;
  uint64_t text_drag_anchor = 0;
  LastClick last_click;
  bool menu_toggled_on_press = false;
  dom::Element* pressed_button = nullptr;
  // The clock double clicks are measured with (steady clock in nanoseconds); null: the real one.
  int64_t (*clock)() = nullptr;

  // A load: every record idle (the clock stays).
  void reset_for_load();
  // An element that leaves the tree or is destroyed is never used again.
  void forget_element(dom::Element const* element);
};

// The elements of the blocks the records hold, taken before the block list is rebuilt.
struct DispatchBlockElements {
  dom::Element* scrollbar = nullptr;
  dom::Element* text_drag = nullptr;
  dom::Element* last_click = nullptr;
};
DispatchBlockElements dispatch_block_elements(DocumentImpl const& doc);
// After a rebuild: each record's block is its element's block now; a record whose element has
// no block becomes idle.
void restore_dispatch_blocks(DocumentImpl& doc, DispatchBlockElements const& kept);

}  // namespace quorvex::detail

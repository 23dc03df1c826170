// Input dispatch's part of the record: the hovered, pressed and focused blocks with their
// chains, the cursor cache and the host clipboard, and the records dispatch keeps between events
// (the last pointer position, a scrollbar thumb drag, a text-selection drag, the last press on a
// text control, the menu-toggle and pressed-button marks of a press). The document model creates
// them, resets them on load, drops a removed or destroyed element from them, and after every
// rebuild of the block list finds their blocks again by element (-1 when the element has no
// block any more), so no index outlives its list. Input dispatch (src/framework/input) gives
// them their meaning.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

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

struct InputState {
  std::function<std::string()> clipboard_get;
  std::function<void(std::string_view)> clipboard_set;
  std::string clipboard_text;
  int32_t hovered_block = -1, active_block = -1, focused_block = -1;
  std::vector<int32_t> hover_chain, active_chain;
  int32_t hover_cursor_cache[2] = {0, 0};

  Point pointer_pos;
  ScrollbarThumbDrag scrollbar_drag;
  int32_t text_drag_block = -1;
  uint64_t text_drag_anchor = 0;
  LastClick last_click;
  bool menu_toggled_on_press = false;
  dom::Element* pressed_button = nullptr;
  // The clock double clicks are measured with (steady clock in nanoseconds); null: the real one.
  int64_t (*clock)() = nullptr;

  // A load: nothing hovered, pressed or focused, every dispatch record idle (the clock stays).
  void reset_for_load();
  // An element that leaves the tree or is destroyed is never used again.
  void forget_node(dom::Node const* node);
};

// The elements of the blocks the dispatch records hold, taken before the block list is rebuilt.
struct InputBlockElements {
  dom::Element* scrollbar = nullptr;
  dom::Element* text_drag = nullptr;
  dom::Element* last_click = nullptr;
};
InputBlockElements input_block_elements(DocumentImpl const& doc);
// After a rebuild: each record's block is its element's block now; a record whose element has
// no block becomes idle.
void restore_input_blocks(DocumentImpl& doc, InputBlockElements const& kept);

}  // namespace quorvex::detail

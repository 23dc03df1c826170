// Text editing's part of the record: the live values, carets and selections of text controls,
// the undo history, the caret blink, the input-method composition, the layout cache and the
// sizes set by resizing text areas. The document model creates them, clears them on load and
// drops what refers to a removed node; text editing gives them their meaning.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "dom/dom.hpp"

namespace quorvex::detail {

// One undo step, and the history.
struct TextEditSnapshot {
  dom::Element* element = nullptr;
  std::string value;
  uint64_t caret = 0, selection_start = 0, selection_end = 0;
};
struct TextEditHistory {
  std::vector<TextEditSnapshot> undo;
  std::vector<TextEditSnapshot> redo;
  bool coalescing = false;
  std::string coalesce_key;
};

// Input-method composition in progress on `element`.
struct CompositionState {
  dom::Element* element = nullptr;
  std::string preedit;   // the pre-edit text
  std::string composed;  // the control's value with the pre-edit text spliced in
  uint64_t range_start = 0, range_end = 0;
};

// The layout cache entry of a text control.
struct TextLayoutEntry {
  std::string text;
  float width = 0;
};

// Sizes set by dragging a text area's resize handle; 0 or less: that axis was not set.
struct UserTextAreaSize {
  int32_t width = 0;
  int32_t height = 0;
};

struct TextEditState {
  using NodeMapString = std::unordered_map<dom::Node const*, std::string>;
  using NodeMapOffset = std::unordered_map<dom::Node const*, uint64_t>;
  using NodeMapRange = std::unordered_map<dom::Node const*, std::pair<uint64_t, uint64_t>>;

  NodeMapString text_values;     // live value of a text control
  NodeMapRange text_selections;  // selection (start, end) byte offsets
  NodeMapOffset text_carets;     // caret byte offset
  TextEditHistory text_history;
  double caret_blink_interval_ms = 500.0;
  std::chrono::steady_clock::time_point caret_blink_epoch = std::chrono::steady_clock::now();
  bool caret_visible = true;
  CompositionState composition;
  std::unordered_map<uint64_t, TextLayoutEntry> text_layouts;
  NodeMapOffset text_scroll_offsets;  // the further node-keyed text-control map
  std::unordered_map<dom::Node const*, UserTextAreaSize> user_textarea_sizes;

  // A load: the old page's values, carets, selections, layouts and scroll offsets go.
  void reset_for_load();
  // The node was removed or destroyed: what refers to it goes (a composition on a freed element
  // must not match a new element at the same address).
  void forget_node(dom::Node const* node);
};

}  // namespace quorvex::detail

// Text editing's part of the record: the live values, carets and selections of text controls,
// the undo history, the caret blink, the input-method composition, the layout cache and the
// sizes set by resizing text areas. The document model creates them, clears them on load and
// drops what refers to a removed node; text editing gives them their meaning.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "dom/dom.hpp"

namespace quorvex::detail {

// Why a text edit was made; undo groups runs of the same kind into one step.
enum class TextEditKind : uint8_t {
  None = 0,
  Typing = 1,  // typed text and newlines
  Backspace = 2,
  ForwardDelete = 3,
  DeleteSelection = 4,
  Cut = 5,
  Paste = 6,
  Composition = 7,  // input-method start and commit
};

// One control's state at one moment: its emitted value, caret and selection.
struct TextEditSnapshot {
  std::string value;
  uint64_t caret = 0, anchor = 0, focus = 0;
};
// The document's one undo history, bound to the element whose edits it holds.
struct TextEditHistory {
  std::vector<TextEditSnapshot> undo;  // most recent last
  std::vector<TextEditSnapshot> redo;
  size_t undo_cost = 0, redo_cost = 0;  // value bytes + 56 per snapshot
  dom::Element const* owner = nullptr;
  std::string owner_value;  // the owner's emitted value after the last recorded or restored edit
  TextEditKind last_kind = TextEditKind::None;
};

// Input-method composition in progress on `element`.
struct CompositionState {
  dom::Element const* element = nullptr;
  std::string preedit;  // the pre-edit text
  uint64_t cursor = 0, clause_begin = 0, clause_end = 0;  // byte offsets into the pre-edit
  std::string composed;  // the control's value with the pre-edit text spliced in
};

// The line layout of a text control: caret stops (byte offsets into the composed value, x from
// the unaligned line start, line index) and per line its measured width.
struct TextLayoutEntry {
  uint64_t key = 0;
  std::vector<uint64_t> stop_offsets;
  std::vector<float> stop_x;
  std::vector<uint16_t> stop_lines;
  std::vector<float> line_widths;
  std::vector<float> line_origins;  // x where each line starts after alignment
  float line_height = 1.0f;
  float natural_line_height = 1.0f;
  int32_t x = 0, y = 0;
  float width = 1.0f;
  uint8_t alignment = 0;  // 0 left, 1 centre, 2 right, 3 justify (laid out as left)
  uint8_t no_wrap = 0;
};

// Sizes set by dragging a text area's resize handle; 0 or less: that axis was not set.
struct UserTextAreaSize {
  int32_t width = 0;
  int32_t height = 0;
};

// One control's state taken off its element, for another element to take over: a rebuild that
// makes the focused control again keeps what the user had in it. What the control did not have
// stays empty.
struct TextControlCarry {
  std::optional<std::string> value;
  std::optional<uint64_t> caret;
  std::optional<std::pair<uint64_t, uint64_t>> selection;
  std::optional<uint64_t> scroll_offset;
  std::optional<UserTextAreaSize> user_size;
  std::optional<CompositionState> composition;
  std::optional<TextEditHistory> history;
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
  std::unordered_map<dom::Node const*, uint64_t> text_layout_keys;  // element -> its last layout
  // Element -> the layout it had before its last one. An element keeps at most these two
  // entries (painting and the caret may measure two boxes); older ones are dropped, so typing
  // into a long value does not pile up one layout per keystroke.
  std::unordered_map<dom::Node const*, uint64_t> text_layout_previous_keys;
  NodeMapOffset text_scroll_offsets;  // the further node-keyed text-control map
  std::unordered_map<dom::Node const*, UserTextAreaSize> user_textarea_sizes;

  // A load: the old page's values, carets, selections, layouts and scroll offsets go.
  void reset_for_load();
  // The node was removed or destroyed: what refers to it goes (a composition on a freed element
  // must not match a new element at the same address).
  void forget_node(dom::Node const* node);
  // Moves the element's state out (the composition and the history only when they are its own);
  // the element keeps none of it.
  TextControlCarry take_control(dom::Element const* element);
  // The element takes the state over, the composition and the history as its own; entries the
  // carry lacks are left as they are.
  void give_control(dom::Element const* element, TextControlCarry carry);
};

}  // namespace quorvex::detail

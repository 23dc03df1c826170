// Input dispatch's part of the record: the hovered, pressed and focused blocks with their
// chains, the press and pointer-gesture records, the cursor cache and the host clipboard. The
// document model creates them, resets them on load and for a removed element; input dispatch
// (src/framework/input) gives them their meaning.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvex::detail {

// A press of input dispatch.
struct DispatchPress {
  int32_t block = -1;
  int32_t x = 0, y = 0, button = 0;
};

// Click and double-click tracking of input dispatch.
struct PointerGesture {
  int32_t block = -1;
  std::chrono::steady_clock::time_point time{};
  bool pending = false;
  int32_t x = 0, y = 0;
  uint64_t count = 0;
};

struct InputState {
  std::function<std::string()> clipboard_get;
  std::function<void(std::string_view)> clipboard_set;
  std::string clipboard_text;
  int32_t hovered_block = -1, active_block = -1, focused_block = -1;
  std::vector<int32_t> hover_chain, active_chain;
  int32_t hover_cursor_cache[2] = {0, 0};
  DispatchPress dispatch_press;
  PointerGesture pointer_gesture;

  // A load: nothing hovered, pressed or focused, no press or pending gesture.
  void reset_for_load();
};

}  // namespace quorvex::detail

// Input dispatch's part of the record: what a load resets.
#include "framework/document/input/input_state.hpp"

namespace quorvex::detail {

void InputState::reset_for_load() {
  dispatch_press = {};
  pointer_gesture.block = -1;
  pointer_gesture.pending = false;
  hover_chain.clear();
  active_chain.clear();
  hovered_block = active_block = focused_block = -1;
}

}  // namespace quorvex::detail

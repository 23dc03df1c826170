// What a View's text controls show after the user edited them, for the App that delivers the
// edits.
#pragma once

#include <string_view>

#include "quorvex/view.hpp"

namespace quorvex::detail {

// The user's edit left `value` in the control the View built as node `id` (an input of a text
// type, whose "value" the View writes, or a textarea, whose text it writes). The node's record
// takes the value without reporting it (the control holds it already), so the next build writes
// its own value whenever it differs from what the control shows: a reset to the value of the
// build before the edit reaches the control. Nothing happens for another node, a node the View
// no longer has, or during a build pass.
void follow_control_edit(View& view, StableId id, std::string_view value);

}  // namespace quorvex::detail

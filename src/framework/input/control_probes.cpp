// Whether a control drag is in progress; see the header.
#include "framework/input/control_probes.hpp"

#include "framework/document/model/blocks.hpp"

namespace quorvex::detail {

bool colorfield_drag_active(DocumentImpl const& doc) { return doc.controls.colorfield_drag.dragged_part != 0; }
bool tree_press_pending(DocumentImpl const& doc) { return doc.controls.tree_drag.elements[1] != nullptr; }
bool live_control_drag_active(DocumentImpl const& doc) { return doc.controls.live_control_drag.kind != 0; }

}  // namespace quorvex::detail

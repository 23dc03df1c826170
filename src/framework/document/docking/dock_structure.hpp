// The whole-document refresh after the DOM's structure changed in ways no block can scope (a
// dock drop, a tree drag, a global settle of a view batch): styles re-matched everywhere, the
// block list rebuilt, hover and active state forgotten and the old document area repainted.
// The docking workspace builds its gestures on it. UI thread only.
#pragma once

#include "framework/document/document_impl.hpp"

namespace quorvex::detail {

// Skips the re-parse and re-match while a view batch has been seen and the dock structure flag
// is set (the drop that set it moved nodes with the insert hook live, so they are matched).
void dock_structure_changed(DocumentImpl& doc);

}  // namespace quorvex::detail

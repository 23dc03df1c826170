// The scroll state of a named scrolling widget in the live document, as virtual lists read it
// (View::ScrollGeometry, Document::virtual_scroll_geometry). A header of its own so that the
// document's header need not include the View's.
#pragma once

#include <cstdint>

namespace quorvex {

struct ScrollGeometry {
  int64_t offset = 0;   // pixels scrolled
  double viewport = 0;  // visible extent in pixels
  bool found = false;   // false: no widget of that name
};

}  // namespace quorvex

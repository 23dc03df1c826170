// Scroll positions carried across a load or a rebuild of the block list: the non-zero offsets of
// the old blocks are recorded before and handed back afterwards to the best-matching new block
// (same element when the DOM survived, else same widget name, else same id; the tag breaks ties).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/document/document_impl.hpp"

namespace quorvex::detail {

struct ScrollStateEntry {
  dom::Element* element = nullptr;  // null when element pointers were not recorded
  std::string id;
  std::string name;  // "data-qvx-name"; empty when absent
  std::string tag;
  int32_t scroll_y = 0;  // always > 0 in a snapshot
};

// The scrolled blocks in block order; element pointers only `with_elements` (the DOM stays).
std::vector<ScrollStateEntry> snapshot_scroll_state(DocumentImpl const& doc, bool with_elements);
// Gives each entry to at most one block: the best score wins (element 105, name 85, id 75; 5 less
// when the tag differs), the earliest entry among equals. Offsets are not clamped here.
void restore_scroll_state(DocumentImpl& doc, std::vector<ScrollStateEntry> const& entries);

}  // namespace quorvex::detail

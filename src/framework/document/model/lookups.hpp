// Small document lookups that several subsystems share (the first input or tag below an element,
// the keyframe set of an animation, the focused text control), and the attribute-list check:
// a diagnostic that sweeps every block's element when QUORVEX_ATTR_CHECK is set (any value;
// read once per process) and reports broken lists to standard error under a call-site name.
//
// The descendant searches visit element children only, in child order, depth first, without
// recursion. The check only reports; it never repairs the DOM. UI thread only; nothing throws
// except the allocator.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string_view>

#include "framework/document/document_impl.hpp"

namespace quorvex::detail {

// ---- lookups ----
// The element itself when it is an "input", else its first "input" descendant; null when none.
dom::Element* first_descendant_input(dom::Element* element);
// The same for any qualified tag name (exact, case-sensitive).
dom::Element* first_descendant_tag(dom::Element* element, std::string_view tag);
// The document's first keyframe set with that animation-name id; null for id 0 or none.
KeyframeSet const* find_keyframes(DocumentImpl const& doc, uint32_t name_id);
// True when the focused block is a text control; `block` receives it (null in every other case).
// The pointer is valid until the block list changes.
bool focused_text_control(DocumentImpl& doc, Block*& block);

// ---- the attribute-list check ----
// Nothing unless QUORVEX_ATTR_CHECK is set; then validate_attr_lists to standard error.
void debug_validate_attr_lists(DocumentImpl const& doc, std::string_view site);
// Checks the attribute list of every block's element and writes the report for the site: the
// first three corrupt blocks with up to eight of their attributes, then the summary line
// "[attrcheck:<site>] swept <blocks> blocks, <corrupt> corrupt". Returns the corrupt count.
size_t validate_attr_lists(DocumentImpl const& doc, std::string_view site, std::FILE* out);

}  // namespace quorvex::detail

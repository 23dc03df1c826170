// Rebuilding from the DOM the document already has: the root style, the whole block list after
// structural changes (interaction state bits, scroll offsets and focus carried across), and the
// media blocks once the viewport is known or changes.
//
// A rebuild invalidates every block index: the hovered, active and focused blocks are found
// again from the carried state bits (the hovered and active ones as the deepest block carrying
// the bit, their chains innermost first), so what hover, press and focus style stays what the
// document reports until the pointer is hit-tested again.
#pragma once

#include "framework/document/document_impl.hpp"

namespace quorvex::detail {

// Default root style (16 px, weight 400, text 0xdcdce6ff), then, with a body and a resolver,
// the html and body elements resolved over it and the "body" rule fills applied.
void refresh_root_style(DocumentImpl& doc);
// The block list rebuilt from the current DOM; nothing without a DOM or a resolver.
void recollect_blocks_from_current_dom(DocumentImpl& doc);
// Once the viewport is known (and whenever it crosses a media breakpoint): attaches the media
// blocks that apply and detaches those that no longer do, then a new resolver, the signature and
// a rebuilt block list. Nothing without a DOM, without a resolver or for a width of 0 or less.
void attach_matching_media_blocks_for_viewport(DocumentImpl& doc);
// The viewport step of a layout pass, for every document alike: nothing for an unchanged size
// or without a page; the first known size attaches the media blocks that apply; a size that
// crosses a media breakpoint attaches and detaches blocks and rebuilds (the DOM, live text,
// focus and scroll positions stay); otherwise a resolver that used the changed extent is made
// anew and the blocks rebuilt, and any other resolver just hears of the new size.
void apply_viewport_size(DocumentImpl& doc, int32_t width, int32_t height);

}  // namespace quorvex::detail

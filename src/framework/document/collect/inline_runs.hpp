// Anonymous inline text and inline runs. Consecutive inline items of a container (text, the
// text of flattened inline elements, owed spaces, generated text, inline-level element blocks)
// share one anonymous block, the inline run, laid out as a wrapping flex row. A run is appended
// right before its first item, so it precedes its items and the list stays in pre-order; the
// caller closes a run by setting its `run` variable to -1.
//
// Runs and text blocks take synthetic style-store slots, which live until the store is reset.
#pragma once

#include <cstdint>
#include <string>

#include "framework/document/document_impl.hpp"

namespace quorvex::detail {

// `run` when it is open (>= 0); otherwise appends a run under the container, stores its index in
// `run` and returns it.
int32_t ensure_inline_run(DocumentImpl& doc, ResolvedStyle const& container_style, int32_t container_index,
                          int32_t& run);
// Appends one "#text" block holding `text` into the run; nothing for empty text.
void append_anonymous_inline_text(DocumentImpl& doc, ResolvedStyle const& parent_style, int32_t run_index,
                                  std::string text);
// The style of anonymous text: display inline, the parent's text colours, font, line and text
// settings and custom properties; nothing else is inherited.
ResolvedStyle anonymous_text_style(ResolvedStyle const& parent);
// The font, line and text settings that anonymous text and inline runs take from their parent:
// font size, weight, style and family, cursor, line height, letter spacing, text indent (and its
// percentage flag), white-space, text-transform, text-align and the text-decoration lines.
void copy_text_settings(ComputedStyle const& from, ComputedStyle& to);
// How a run places its items for the container's text-align.
ComputedStyle::JustifyContent run_justify_for(ComputedStyle::TextAlign align);

// Stores a style in a fresh synthetic slot (dirty bit kDirtyUnwritten cleared) and returns it.
ElementId store_synthetic_style(DocumentImpl& doc, ResolvedStyle const& style);
// Appends a block without an element ("#text", "#before", "#after"): the style in a fresh
// synthetic slot, its box-shadow layers, animated style and animation, started at the
// document's epoch. The reference is valid until the next append.
Block& append_synthetic_block(DocumentImpl& doc, ResolvedStyle const& style, char const* tag, int32_t parent);

}  // namespace quorvex::detail

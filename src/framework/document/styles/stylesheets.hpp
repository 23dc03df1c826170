// The document side of stylesheet attachment: every sheet of a document (user-agent, author,
// user, and the @media blocks that apply at the viewport) enters the cascade and the engine's
// own scanners through here, and the author sheets are gathered from the page.
//
// Media blocks follow the viewport both ways: when the set of blocks that apply changes, the
// document detaches every sheet and attaches them again in their canonical order (each top-level
// sheet followed by its applying blocks), so the styles of a document are the same whatever
// viewport sizes it went through, and the same as a fresh load at that size. Font faces stay
// registered once scanned (a painter cannot forget a face).
//
// The resource loader is called through fetch_resource: a loader that throws or returns nothing
// is a missing resource, and a loader that replaces itself while it runs is safe.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "framework/document/document_impl.hpp"

namespace quorvex::detail {

// Parses, attaches and scans one top-level stylesheet, records its @media blocks and attaches
// those that apply when the viewport is known, together as one stylesheet right after it. Nothing for empty text or
// without a DOM. `scan_font_faces` false leaves the @font-face rules to a caller that scanned them already.
void attach_stylesheet(DocumentImpl& doc, std::string_view css, std::string_view base_url, bool scan_font_faces = true);
// Appends the page's style elements and linked stylesheets below `node`, in document order,
// each followed by "\n"; scans each one's @font-face rules with its own base URL.
void collect_author_stylesheets(dom::Node* node, DocumentImpl& doc, std::string& out);

// Which media blocks apply at a viewport width (the document's height), as a signature that is
// only compared for equality.
uint64_t media_match_signature(DocumentImpl const& doc, int32_t width);
// Makes the attached media blocks those that apply at the document's viewport; true when the
// set changed (the styles then need a new resolver and a rebuilt block list).
bool sync_media_blocks(DocumentImpl& doc);

// The resource at `url` through the document's loader; false (and `out` empty) without a loader,
// when it throws or when it returns nothing.
bool fetch_resource(DocumentImpl const& doc, std::string_view url, std::string& out);

}  // namespace quorvex::detail

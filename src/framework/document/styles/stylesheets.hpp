// The document side of stylesheet attachment: every sheet of a document (user-agent, author,
// user, and the @media blocks that apply at the viewport) enters the cascade and the engine's
// own scanners through here, and the author sheets are gathered from the page.
//
// Each text is parsed once. The engine's scanners read the parsed sheet once, and the @media
// blocks are read with it (their rules as sheets of their own); a set of applying blocks is
// combined into one sheet, without parsing anything again, and kept with what the scanners found
// in it.
//
// Media blocks follow the viewport both ways: when the set of blocks that apply changes, the
// document detaches every sheet and attaches them again in their canonical order (each top-level
// sheet followed by its applying blocks), so the styles of a document are the same whatever
// viewport sizes it went through, and the same as a fresh load at that size. Font faces stay
// registered once read (a painter cannot forget a face).
//
// The resource loader is called through fetch_resource: a loader that throws or returns nothing
// is a missing resource, and a loader that replaces itself while it runs is safe.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/document/document_impl.hpp"

namespace quorvex::detail {

// Parses, attaches and scans one top-level stylesheet, records its @media blocks and attaches
// those that apply when the viewport is known, together as one stylesheet right after it.
// Nothing for empty text or without a DOM.
void attach_stylesheet(DocumentImpl& doc, std::string_view css, std::string_view base_url);
// The same for a sheet parsed already; `scan_font_faces` false leaves its @font-face rules to a
// caller that read them already. A sheet the cascade cannot take (memory ran out) is forgotten.
void attach_parsed_stylesheet(DocumentImpl& doc, std::shared_ptr<css::Stylesheet const> sheet,
                              std::string_view base_url, bool scan_font_faces = true);
// Records and scans a sheet as attach_parsed_stylesheet() does, leaving the cascade to the next
// sync_cascade(), so that a load attaches all its sheets in one walk over the document.
void add_stylesheet(DocumentImpl& doc, std::shared_ptr<css::Stylesheet const> sheet, std::string_view base_url,
                    bool scan_font_faces = true);
// Makes the cascade's sheets those recorded (each top-level sheet followed by its chosen media
// blocks), and the engine's rule lists theirs; false when the cascade ran out of memory (it then
// keeps the sheets it had).
bool sync_cascade(DocumentImpl& doc);

// One author stylesheet of the page: a style element's text or a linked sheet's, with the base
// URL its relative font sources are joined to.
struct AuthorSheet {
  std::string text;
  std::string base_url;
};
// The page's style elements and linked stylesheets below `node`, in document order.
std::vector<AuthorSheet> author_stylesheets(dom::Node* node, DocumentImpl const& doc);
// The author sheets parsed each on its own, their font faces read with their own base URLs, and
// combined into the one sheet the document attaches; null when there are none.
std::shared_ptr<css::Stylesheet const> parse_author_stylesheets(DocumentImpl& doc,
                                                                std::vector<AuthorSheet> const& sheets);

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

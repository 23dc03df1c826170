// The UI thread's half of the developer tools: the answers to the six document requests, built
// from the live document by tools_pump (pump.cpp) and handed to the listener as reply messages.
//
// Node ids: every node written carries the document's weak handle (document id, 1-based slot,
// generation), taken from the document's weak-slot table when the node is written; writing a node
// is the only change an answer makes to the document. A request names a node only while that
// handle is valid: removal, destruction and a reload make it stale.
//
// Limits: at most 512 children per list, 160 bytes of text per text node, 512 KiB of HTML and
// 768 KiB of stylesheet text, cut at UTF-8 character boundaries and marked "truncated". Beyond
// those, a reply never outgrows one protocol frame: escaping can make a text up to six times
// longer, so escaped texts are cut to fit (and marked), lists end early with the same mark, and
// the strings of a single oversized node are cut.
//
// Privacy: a password value (of a password input, or on a View password field's own element) is
// never shown; attribute lists and HTML carry a fixed mask in its place.
//
// Threading: UI thread only, the thread that owns the document. Nothing is kept between calls.
// Errors: each command gets exactly one reply, a result or an error; nothing throws out of
// tools_answer (memory exhaustion while answering becomes an error reply).
//
// Sections: limits and records; node objects (node_json.cpp); stylesheets (sheets.cpp); answers
// (pump.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "framework/document/document_impl.hpp"
#include "framework/tools/tools.hpp"

namespace quorvex::detail {

// ---- Limits and records -------------------------------------------------------------------------

inline constexpr size_t kToolsMaxChildren = 512;
inline constexpr size_t kToolsMaxNodeText = 160;
inline constexpr size_t kToolsMaxHtml = 524288;
inline constexpr size_t kToolsMaxSheetText = 786432;
// The most a result object may take: one frame less room for the reply around it and for the
// closing punctuation and truncation mark that follow a cut.
inline constexpr size_t kToolsMaxResult = kToolsMaxBody - 1024;
// Shown instead of a password input's value.
inline constexpr std::string_view kToolsRedacted = "\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022";
// Error replies of the answers (the listener's own are in tools.hpp).
inline constexpr int kToolsInternalError = -32603;

// One stylesheet the document uses besides the built-in user-agent sheet.
struct ToolsStylesheet {
  std::string_view origin;  // "link", "style" or "user"
  std::string label;        // the href, "<style> #N", or the user sheet's base URL
  std::string text;         // empty for "link" until fetched
  bool has_text = false;    // false for "link"
};

// ---- Node objects (node_json.cpp) ---------------------------------------------------------------

// Appends text escaped while `out` stays within `limit` bytes; false when the text was cut.
bool tools_escape_within(std::string& out, std::string_view text, size_t limit);
// Ends a result object with a long text: the quoted, escaped text cut to `max_raw` bytes at a
// character boundary and to what keeps `out` within kToolsMaxResult, then "truncated": true when
// anything was cut, then the closing brace.
void tools_append_cut_text(std::string& out, std::string_view text, size_t max_raw);
// Appends one entry of a result list through `append` (which returns false when it cut the
// entry). A list that would outgrow a frame ends early: false, and the entry is taken back
// unless it is the lone first one, which is kept cut.
template <class Append>
bool tools_append_list_entry(std::string& out, size_t written, Append&& append) {
  size_t const mark = out.size();
  if (written > 0) out += ',';
  if (append(out) && out.size() <= kToolsMaxResult) return true;
  if (written > 0) out.resize(mark);
  return false;
}
// "[a,b,...]": the values as decimals.
void tools_ints_json(std::string& out, std::initializer_list<int64_t> values);
// "[a,b,c]" of the node's weak handle, assigning a slot when the node has none.
void tools_node_id_json(std::string& out, DocumentImpl& doc, dom::Node* node);
// The node object of an element (or the document node), a text node, or another node (written
// as an element without attributes, under its "#kind" name). Strings are cut so that `out` stays
// within about `limit` bytes; false when anything was cut.
bool tools_node_json(std::string& out, DocumentImpl& doc, dom::Node* node, size_t limit);
// Children that answers list and count: elements and text nodes that are not only white space.
bool tools_listed_child(dom::Node const* node);
// The node's weak handle resolved strictly: null when it names no live node of this document.
dom::Node* tools_resolve_node(DocumentImpl const& doc, ToolsNodeId id);

// The value to show for an attribute: kToolsRedacted for a non-empty password value (of a
// password input, or on a View password field's own element), else the attribute's own value.
std::string_view tools_shown_attribute_value(dom::Element const& element, dom::Attribute const& attribute);

// ---- Stylesheets (sheets.cpp) -------------------------------------------------------------------

// Linked sheets and style elements in document order, then the user stylesheet when not empty.
std::vector<ToolsStylesheet> tools_collect_stylesheets(DocumentImpl const& doc);
// The "resource.stylesheets" result; the "resource.stylesheet_text" reply.
std::string tools_stylesheets_result(DocumentImpl const& doc);
std::string tools_stylesheet_text_reply(DocumentImpl const& doc, ToolsCommand const& command);

// ---- Answers (pump.cpp) -------------------------------------------------------------------------

// The complete reply message to one command.
std::string tools_answer(DocumentImpl& doc, ToolsCommand const& command) noexcept;

}  // namespace quorvex::detail

// Document load: replacing the DOM with the parse of an HTML string, attaching the user-agent,
// author and user stylesheets, building the resolver and the root style, collecting the block
// list and keeping the scroll positions of the previous page.
//
// A load is refused while another one runs (a resource loader that loads a page from inside a
// load). A load that fails part-way (memory) leaves the reset state: no DOM, no resolver, no
// blocks, so that every later call finds a consistent, empty document.
#pragma once

#include <string_view>

#include "framework/document/document_impl.hpp"

namespace quorvex::detail {

// The full load (see the header comment); false when it was refused or failed.
bool set_html(DocumentImpl& doc, std::string_view html);
// Destroys the resolver, forgets the stylesheets and destroys the DOM (its destroy hooks run).
void destroy_dom(DocumentImpl& doc);

}  // namespace quorvex::detail

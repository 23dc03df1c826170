// A quick pre-scan of HTML markup that keeps hostile input within what the HTML parser handles
// well: it limits element nesting and the attributes of one tag (see ParseOptions), and turns
// numeric character references past U+10FFFF into U+FFFD before the parser sees them (its own
// arithmetic overflows on them and can emit invalid UTF-8 or misread the markup after them).
#pragma once

#include <cstdint>
#include <string_view>

#include "dom/dom.hpp"

namespace quorvex::dom::detail {

// The tokenizer state the markup starts in.
enum class MarkupStart : uint8_t {
  Html,      // document content, or a fragment in an ordinary HTML element
  Select,    // a fragment in a select: the tree builder ignores most raw-text start tags
  Frameset,  // a fragment in a frameset: likewise
  Foreign,   // a fragment inside SVG or MathML content
  RcData,    // a fragment in title or textarea: all text, with character references
  RawText,   // a fragment in script, style and the like: all text, nothing to do
};

// Returns `html` itself when nothing needs changing; otherwise fills `rewritten` with the
// guarded markup and returns a view of it. Throws std::bad_alloc.
std::string_view guard_input(std::string_view html, ParseOptions const& options, MarkupStart start, String& rewritten);

}  // namespace quorvex::dom::detail

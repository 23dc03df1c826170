// Turning stylesheet bytes into the UTF-8 text the tokenizer reads.
#pragma once

#include <string>
#include <string_view>

namespace quorvex::css {

struct DecodedStylesheet {
  std::string text;      // UTF-8, byte-order mark removed
  std::string encoding;  // "utf-8", "utf-16le" or "utf-16be"
};

// Chooses the encoding as CSS Syntax Level 3 describes (byte-order mark, then the protocol
// label, then an `@charset "...";` at the very start, then the environment label, then UTF-8).
// Only the UTF-8 and UTF-16 families are supported; other labels count as unknown.
DecodedStylesheet decode_stylesheet_bytes(std::string_view bytes, std::string_view protocol_label = {},
                                          std::string_view environment_label = {});

}  // namespace quorvex::css

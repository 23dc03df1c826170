/*
 * Gives vg its own decode_utf8 by forwarding straight to utf8::decode.
 */
#include "quorvex/utf8.hpp"
#include "vg/text/text.hpp"

namespace quorvex::vg {

uint32_t decode_utf8(std::string_view text, size_t& pos) { return utf8::decode(text, pos); }

}  // namespace quorvex::vg

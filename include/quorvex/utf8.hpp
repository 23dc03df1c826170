// UTF-8 for every library: one decoder and one encoder. Surrogates are not characters in
// UTF-8: the decoder never returns one and the encoder refuses them, so no code path can turn a
// surrogate into invalid UTF-8.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quorvex::utf8 {

inline constexpr uint32_t kReplacement = 0xFFFD;

// Decodes one code point from text at pos and advances pos. Never reads past the end;
// malformed, overlong, surrogate and out-of-range sequences give U+FFFD and consume one
// byte (or the maximal valid prefix of the sequence). At or past the end: U+FFFD, pos = size.
uint32_t decode(std::string_view text, size_t& pos);

// Bytes of the UTF-8 form of a code point: 1 to 4, or 0 for surrogates and values above
// U+10FFFF.
size_t encoded_length(uint32_t code_point);
// Writes the UTF-8 form (at most 4 bytes) and returns its length; 0, writing nothing, where
// encoded_length is 0.
size_t encode(uint32_t code_point, char* out);
// Appends the UTF-8 form; false, appending nothing, where encoded_length is 0.
bool append(std::string& out, uint32_t code_point);

// The longest start of `text` of at most `limit` bytes that does not split a character.
std::string_view prefix(std::string_view text, size_t limit);

}  // namespace quorvex::utf8

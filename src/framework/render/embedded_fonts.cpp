// The compiled-in UI fonts, assembled straight from the font files: no generated source, so
// the build stays fast. The paths come from the build; their checksums are part of the compile
// flags so that a cached object never outlives a changed font.
#include "quorvex/fonts.hpp"

#define QUORVEX_EMBED(symbol, path)       \
  __asm__(                                \
      ".pushsection .rodata\n"            \
      ".balign 16\n"                      \
      ".hidden " #symbol                  \
      "\n"                                \
      ".global " #symbol "\n" #symbol     \
      ":\n"                               \
      ".incbin \"" path                   \
      "\"\n"                              \
      ".hidden " #symbol                  \
      "_end\n"                            \
      ".global " #symbol "_end\n" #symbol \
      "_end:\n"                           \
      ".popsection\n")

QUORVEX_EMBED(quorvex_font_regular, QUORVEX_FONT_REGULAR_PATH);
QUORVEX_EMBED(quorvex_font_bold, QUORVEX_FONT_BOLD_PATH);

extern "C" {
extern uint8_t const quorvex_font_regular[], quorvex_font_regular_end[];
extern uint8_t const quorvex_font_bold[], quorvex_font_bold_end[];
}

namespace quorvex {

std::span<uint8_t const> embedded_font_data(bool bold) {
  if (bold) return {quorvex_font_bold, quorvex_font_bold_end};
  return {quorvex_font_regular, quorvex_font_regular_end};
}

}  // namespace quorvex

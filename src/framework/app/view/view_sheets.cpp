// The View's stylesheets, assembled straight from the files under sheets/ (as the UI fonts
// are): the paths come from the build, and the files' checksums are part of the compile flags
// so that a cached object never outlives a changed sheet.
#include "framework/app/view/view_sheets.hpp"

#include <cstdint>

#define QUORVEX_EMBED_SHEET(symbol, path) \
  __asm__(".pushsection .rodata\n"        \
          ".hidden " #symbol              \
          "\n"                            \
          ".global " #symbol "\n" #symbol \
          ":\n"                           \
          ".incbin \"" path               \
          "\"\n"                          \
          ".hidden " #symbol              \
          "_end\n"                        \
          ".global " #symbol "_end\n" #symbol \
          "_end:\n"                       \
          ".popsection\n")

QUORVEX_EMBED_SHEET(quorvex_view_sheet_base, QUORVEX_VIEW_SHEET_BASE);
QUORVEX_EMBED_SHEET(quorvex_view_sheet_demo, QUORVEX_VIEW_SHEET_DEMO);
QUORVEX_EMBED_SHEET(quorvex_view_sheet_icons, QUORVEX_VIEW_SHEET_ICONS);
QUORVEX_EMBED_SHEET(quorvex_view_sheet_test_pages, QUORVEX_VIEW_SHEET_TEST_PAGES);

extern "C" {
extern char const quorvex_view_sheet_base[], quorvex_view_sheet_base_end[];
extern char const quorvex_view_sheet_demo[], quorvex_view_sheet_demo_end[];
extern char const quorvex_view_sheet_icons[], quorvex_view_sheet_icons_end[];
extern char const quorvex_view_sheet_test_pages[], quorvex_view_sheet_test_pages_end[];
}

namespace quorvex::detail {

namespace {

std::string_view span_of(char const* first, char const* last) { return {first, size_t(last - first)}; }

}  // namespace

std::array<std::string_view, 4> const& view_sheets() {
  static std::array<std::string_view, 4> const sheets{
      span_of(quorvex_view_sheet_base, quorvex_view_sheet_base_end),
      span_of(quorvex_view_sheet_demo, quorvex_view_sheet_demo_end),
      span_of(quorvex_view_sheet_icons, quorvex_view_sheet_icons_end),
      span_of(quorvex_view_sheet_test_pages, quorvex_view_sheet_test_pages_end),
  };
  return sheets;
}

size_t view_sheets_size() {
  size_t total = 0;
  for (std::string_view sheet : view_sheets()) total += sheet.size();
  return total;
}

}  // namespace quorvex::detail

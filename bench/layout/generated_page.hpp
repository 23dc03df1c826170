// A generated application-like page of about N blocks for the layout benchmarks, shared with
// the browser timing page (tools/reference/layout/browser_timing.sh writes the same markup):
// sections of a heading, a paragraph and a wrapping row of cards, each card a column of a title,
// a line of text and a row of two badges.
#pragma once

#include <string>

namespace quorvex::bench {

inline constexpr char kGeneratedPageStyle[] =
    "body{margin:0;font-family:sans-serif;font-size:14px;line-height:1.4}"
    "section{margin:12px 16px;padding:8px;border:1px solid #ccc}"
    "h3{margin:0 0 6px;font-size:16px}"
    "p{margin:4px 0}"
    ".cards{display:flex;flex-wrap:wrap;gap:8px}"
    ".card{flex:1 1 160px;display:flex;flex-direction:column;gap:4px;padding:6px;border:1px solid #ddd}"
    ".badges{display:flex;gap:4px}"
    ".badge{padding:2px 6px;border-radius:8px;background:#eef}";

// Blocks per section as the document model collects them: the section, the heading with its
// line and text, the paragraph with its line and text, the card row, and per card the card, its
// title (3), its text (3), the badge row and two badges with their lines and texts (7).
inline constexpr int kCardsPerSection = 4;
inline constexpr int kBlocksPerSection = 1 + 3 + 3 + 1 + kCardsPerSection * (1 + 3 + 3 + 7);

inline std::string generated_page_body(int blocks) {
  std::string body;
  int const sections = blocks / kBlocksPerSection > 0 ? blocks / kBlocksPerSection : 1;
  for (int s = 0; s < sections; ++s) {
    std::string const n = std::to_string(s);
    body += "<section><h3>Section " + n + "</h3><p>Paragraph " + n +
            " with enough words to wrap onto a second line when the page is narrow.</p><div class=cards>";
    for (int c = 0; c < kCardsPerSection; ++c)
      body += "<div class=card><div>Card " + std::to_string(c) +
              "</div><div>Details of the card</div><div class=badges><span class=badge>new</span>"
              "<span class=badge>" +
              n + "</span></div></div>";
    body += "</div></section>";
  }
  return body;
}

inline std::string generated_page(int blocks) {
  return std::string("<!doctype html><html><head><style>") + kGeneratedPageStyle + "</style></head><body>" +
         generated_page_body(blocks) + "</body></html>";
}

}  // namespace quorvex::bench

// The second page the side-by-side benchmark (side_by_side_bench.cpp) and the browser's timing
// page (tools/reference/speed/chromium_timing.sh, fed by `bench_side_by_side --write-theme-page`)
// both run: a themed application page of panels, each a heading over a wrapping grid of cards of
// a fixed 320 px width, each card a column of five flex rows (a title and a badge, three
// label/value fields, two buttons), under a stylesheet of about 300 rules.
//
// Themes are classes: the body carries one, and so do some of the cards. Each theme class is
// named by one rule of the shape `.theme-N .row:nth-child(4) .value` (a class in a non-subject
// position beside a structural pseudo-class and a subject class), so switching the body's theme
// can restyle only the values of every card's fourth row. "idle" is named by no rule.
//
// The grid's cards keep their size whatever the window's width: narrowing the window (1280 px to
// 1000 px) only wraps them into other rows.
#pragma once

#include <string>

#include "side_by_side_page.hpp"

namespace quorvex::bench {

inline constexpr char kThemeA[] = "theme-1";
inline constexpr char kThemeB[] = "theme-2";
inline constexpr char kThemeIdleClass[] = "idle";
inline constexpr int kThemeCount = 40;

// Elements per card and per panel (the panel, its heading and its grid, and ten cards).
inline constexpr int kThemeElementsPerCard = 16;
inline constexpr int kThemeCardsPerPanel = 10;
inline constexpr int kThemeElementsPerPanel = 3 + kThemeCardsPerPanel * kThemeElementsPerCard;

// The stylesheet: 22 component rules, then per theme its value rule and four rules of other
// families (variants the page partly uses and classes it never uses): 22 + 40 × 7 rules.
inline std::string theme_grid_style() {
  auto colour = [](int i) { return rgb_hex((i * 67) % 190 + 40, (i * 29) % 190 + 40, (i * 113) % 190 + 40); };
  std::string css =
      "html{background:#eef0f3}"
      "body{margin:0;font-family:sans-serif;font-size:13px;line-height:1.4;color:#20242c}"
      ".app{display:flex;flex-direction:column;padding:12px;gap:12px}"
      ".panel{display:flex;flex-direction:column;gap:8px;padding:10px;border:1px solid #d3d8df;"
      "border-radius:6px;background:#fff}"
      ".panel-title{margin:0;font-size:15px;font-weight:bold}"
      ".grid{display:flex;flex-wrap:wrap;gap:8px}"
      ".card{flex:0 0 auto;width:320px;box-sizing:border-box;display:flex;flex-direction:column;gap:4px;"
      "padding:8px;border:1px solid #e0e3e8;border-radius:4px;background:#fbfbfc}"
      ".row{display:flex;flex-direction:row;align-items:center;gap:6px}"
      ".head{justify-content:space-between}"
      ".title{font-weight:bold;font-size:14px}"
      ".badge{padding:1px 6px;border-radius:8px;font-size:11px;background:#e6ecfb;color:#2a48c4}"
      ".label{flex:0 0 72px;color:#687080}"
      ".value{flex:1 1 auto}"
      ".actions{justify-content:flex-end}"
      ".btn{padding:2px 10px;border:1px solid #c5cad4;border-radius:3px;background:#fff}"
      ".btn-primary{background:#2c5ac4;color:#fff;border-color:#2c5ac4}"
      ".btn:hover{background:#edf0f5}"
      ".card:hover{border-color:#98a3b6}"
      ".row:first-child .title{letter-spacing:0}"
      ".row:last-child{margin-top:2px}"
      ".panel:first-child{border-color:#b9c2cf}"
      ".grid > .card:nth-child(odd){background:#fcfcfd}";
  for (int i = 0; i < kThemeCount; ++i) {
    std::string const n = std::to_string(i);
    css += ".theme-" + n + " .row:nth-child(4) .value{color:" + colour(i) + "}";
    css += ".accent-" + n + "{border-left:3px solid " + colour(i + 5) + "}";
    css += ".accent-" + n + " .badge{background:" + colour(i + 11) + "}";
    css += ".tag-" + n + "{background:" + colour(i + 17) + "}";
    css += ".mark-" + n + " .label{font-style:italic;color:" + colour(i + 23) + "}";
    css += ".hover-" + n + ":hover{background:" + colour(i + 31) + "}";
    css += ".panel > .gap-" + n + "{margin-top:" + std::to_string(i % 4) + "px}";
  }
  return css;
}

// About `elements` elements under the body (whole panels of 163, at least one). Every third card
// carries a theme class of its own.
inline std::string theme_grid_body(int elements) {
  int const panels = elements / kThemeElementsPerPanel > 0 ? elements / kThemeElementsPerPanel : 1;
  std::string body = "<div class=app>";
  for (int p = 0, card = 0; p < panels; ++p) {
    body += "<section class=panel><h2 class=panel-title>Board " + std::to_string(p) + "</h2><div class=grid>";
    for (int c = 0; c < kThemeCardsPerPanel; ++c, ++card) {
      std::string const cn = std::to_string(card);
      std::string cls = "card accent-" + std::to_string(card % 12);
      if (card % 3 == 0) cls += " theme-" + std::to_string(card % kThemeCount);
      body += "<div class=\"" + cls + "\">";
      body += "<div class=\"row head\"><span class=title>Item " + cn + "</span><span class=\"badge tag-" +
              std::to_string(card % 6) + "\">" + (card % 4 ? "open" : "closed") + "</span></div>";
      body += field_row("Owner", "Member " + std::to_string(card % 89));
      body += field_row("Due", "Week " + std::to_string(card % 52 + 1));
      body += field_row("State", card % 5 ? "In progress" : "Waiting on review");
      body += std::string(kActionsRow) + "</div>";
    }
    body += "</div></section>";
  }
  return body + "</div>";
}

inline std::string theme_grid_page(int elements) {
  return page_markup(theme_grid_style(), std::string(" class=\"") + kThemeA + "\"", theme_grid_body(elements));
}

}  // namespace quorvex::bench

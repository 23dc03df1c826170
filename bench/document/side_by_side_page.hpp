// The page the side-by-side benchmark (side_by_side_bench.cpp) and the browser's timing page
// (tools/reference/speed/chromium_timing.sh, fed by `bench_side_by_side --write-page`) both run:
// an application-like page of panels, each a heading over a wrapping grid of cards, each card a
// column of flex rows with text (a title and a badge, two label/value fields, two buttons), under
// a stylesheet of about 300 rules: the page's own components, colour variants the page partly
// uses, rules for classes it never uses, and rules that apply only under `body.dense`.
//
// Body class toggles: "dense" is named by descendant selectors (kNamedBodyClass); "idle" is named
// by no selector (kUnnamedBodyClass), so toggling it should cost nothing.
#pragma once

#include <cstdio>
#include <string>

namespace quorvex::bench {

inline constexpr char kNamedBodyClass[] = "dense";
inline constexpr char kUnnamedBodyClass[] = "idle";
inline constexpr int kSideBySideWidth = 1280;
inline constexpr int kSideBySideHeight = 800;
inline constexpr int kSideBySideNarrowWidth = 1000;

// Elements per card and per panel (the panel, its heading and its grid, and eight cards).
inline constexpr int kElementsPerCard = 13;
inline constexpr int kCardsPerPanel = 8;
inline constexpr int kElementsPerPanel = 3 + kCardsPerPanel * kElementsPerCard;

// "#rrggbb" of three channels of 0 to 255 (the generated pages' colours).
inline std::string rgb_hex(int r, int g, int b) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "#%02x%02x%02x", r, g, b);
  return buf;
}

// A card's label/value row and its closing row of two buttons, as both generated pages write them.
inline std::string field_row(std::string const& label, std::string const& value) {
  return "<div class=\"row field\"><span class=label>" + label + "</span><span class=value>" + value + "</span></div>";
}
inline constexpr char kActionsRow[] =
    "<div class=\"row actions\"><span class=btn>Edit</span><span class=\"btn btn-primary\">Open</span></div>";

// A whole page: its stylesheet, the body's attributes (each after a space) and the body's markup.
inline std::string page_markup(std::string const& css, std::string const& body_attributes, std::string const& body) {
  return "<!doctype html><html><head><meta charset=utf-8><style>" + css + "</style></head><body" + body_attributes +
         ">" + body + "</body></html>";
}

namespace side_by_side_detail {

inline std::string hex_colour(int i) { return rgb_hex((i * 53) % 200 + 30, (i * 97) % 200 + 30, (i * 151) % 200 + 30); }

}  // namespace side_by_side_detail

// The stylesheet: 18 component rules, 6 under body.dense, then 7 families of 40 generated rules.
inline std::string side_by_side_style() {
  using side_by_side_detail::hex_colour;
  std::string css =
      "html{background:#f4f5f7}"
      "body{margin:0;font-family:sans-serif;font-size:13px;line-height:1.35;color:#1d2330}"
      ".app{display:flex;flex-direction:column;padding:12px;gap:12px}"
      ".panel{display:flex;flex-direction:column;gap:8px;padding:10px;border:1px solid #d5d9e0;"
      "border-radius:6px;background:#fff}"
      ".panel-title{margin:0;font-size:15px;font-weight:bold}"
      ".grid{display:flex;flex-wrap:wrap;gap:8px}"
      ".card{flex:1 1 220px;display:flex;flex-direction:column;gap:4px;padding:8px;border:1px solid #e1e4ea;"
      "border-radius:4px;background:#fafbfc}"
      ".row{display:flex;flex-direction:row;align-items:center;gap:6px}"
      ".card-head{justify-content:space-between}"
      ".title{font-weight:bold;font-size:14px}"
      ".badge{padding:1px 6px;border-radius:8px;font-size:11px;background:#e8eefc;color:#2b4acb}"
      ".label{flex:0 0 64px;color:#6b7280}"
      ".value{flex:1 1 auto}"
      ".actions{justify-content:flex-end}"
      ".btn{padding:2px 10px;border:1px solid #c7ccd6;border-radius:3px;background:#fff}"
      ".btn-primary{background:#2b59c3;color:#fff;border-color:#2b59c3}"
      ".btn:hover{background:#eef1f6}"
      ".card:hover{border-color:#9aa5b8}"
      "body.dense .panel{padding:6px;gap:4px}"
      "body.dense .card{padding:4px;gap:2px}"
      "body.dense .row{gap:3px}"
      "body.dense .title{font-size:13px}"
      "body.dense .badge{padding:0 4px}"
      "body.dense .btn{padding:1px 6px}";
  for (int i = 0; i < 40; ++i) {
    std::string const n = std::to_string(i);
    css += ".c" + n + "{border-left:3px solid " + hex_colour(i) + "}";
    css += ".c" + n + " .title{color:" + hex_colour(i + 7) + "}";
    css += ".b" + n + "{background:" + hex_colour(i + 13) + "}";
    css += ".tone-" + n + " .value{color:" + hex_colour(i + 19) + ";font-style:italic}";
    css += ".w" + n + ":hover{background:" + hex_colour(i + 23) + "}";
    css += ".panel > .k" + n + "{margin-top:" + std::to_string(i % 5) + "px}";
    css += ".m" + n + " .row .label{font-weight:bold;color:" + hex_colour(i + 29) + "}";
  }
  return css;
}

// About `elements` elements under the body (whole panels of 107, at least one).
inline std::string side_by_side_body(int elements) {
  int const panels = elements / kElementsPerPanel > 0 ? elements / kElementsPerPanel : 1;
  std::string body = "<div class=app>";
  for (int p = 0, card = 0; p < panels; ++p) {
    std::string const pn = std::to_string(p);
    body += "<section class=panel><h2 class=panel-title>Group " + pn + "</h2><div class=grid>";
    for (int c = 0; c < kCardsPerPanel; ++c, ++card) {
      std::string const cn = std::to_string(card);
      body += "<div class=\"card c" + std::to_string(card % 16) + "\">";
      body += "<div class=\"row card-head\"><span class=title>Card " + cn + "</span><span class=\"badge b" +
              std::to_string(card % 8) + "\">" + (card % 3 ? "new" : "updated") + "</span></div>";
      body += field_row("Owner", "Person " + std::to_string(card % 97));
      body += field_row("Status", card % 5 ? "Ready for review" : "Blocked by a dependency");
      body += std::string(kActionsRow) + "</div>";
    }
    body += "</div></section>";
  }
  return body + "</div>";
}

inline std::string side_by_side_page(int elements) {
  return page_markup(side_by_side_style(), "", side_by_side_body(elements));
}

}  // namespace quorvex::bench

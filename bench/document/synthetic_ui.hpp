// Generated pages and a framework-size stylesheet for the document benchmarks: panels of
// headings, text with inline markup, form rows and lists whose classes hit the stylesheet.
#pragma once

#include <string>

namespace quorvex::detail::bench {

// About `elements` elements inside the body (16 per panel).
inline std::string synthetic_ui_page(int elements) {
  std::string html = "<!doctype html><html><head></head><body class=\"fw-app\">";
  for (int s = 0, made = 0; made < elements; ++s, made += 16) {
    std::string n = std::to_string(s % 60);
    html += "<div class=\"fw-panel fw-c" + n + " fw-c" + n + "--3\" id=\"panel" + std::to_string(s) + "\">";
    html += "<h3 class=\"fw-title\">Panel " + std::to_string(s) + "</h3>";
    html += "<p class=\"fw-text\">Some <b>bold</b> and <em>quiet</em> words, then a ";
    html += "<a href=\"#\" class=\"fw-link\">link</a>.</p>";
    html += "<div class=\"fw-row\"><label class=\"fw-label\">Name</label>";
    html += "<input class=\"fw-input\" placeholder=\"type\"></div>";
    html += "<div class=\"fw-row\"><button class=\"fw-btn fw-btn--" + std::to_string(s % 7) + "\">Go</button>";
    html += "<select class=\"fw-select\"><option>one</option><option selected>two</option></select></div>";
    html += "<ul class=\"fw-list\"><li class=\"fw-item\">first</li><li class=\"fw-item is-active\">second</li></ul>";
    html += "</div>";
  }
  return html + "</body></html>";
}

// About `bytes` of CSS in the framework's style: custom properties, some 600 component classes
// with modifiers (the page uses a few dozen of them), descendant and child combinators, :hover
// and :focus rules, ::before and ::after content, font families and media blocks.
inline std::string synthetic_framework_sheet(size_t bytes) {
  std::string css =
      ":root{--fw-accent:#3a7bd5;--fw-bg:#1e1f22;--fw-text:#dcdce6;--fw-pad:6px;--fw-font:'Plex Sans',sans-serif}"
      ".fw-app{background:var(--fw-bg);color:var(--fw-text);font-family:var(--fw-font)}"
      ".fw-panel{padding:var(--fw-pad);border:1px solid #333;border-radius:4px}"
      ".fw-title{font-size:14px;font-weight:600}.fw-text{line-height:1.4}.fw-link{color:var(--fw-accent)}"
      ".fw-row{display:flex;gap:6px;align-items:center}.fw-label{width:120px;text-align:right}"
      ".fw-input{flex:1 1 auto;padding:2px 6px}.fw-input:focus{border-color:var(--fw-accent)}"
      ".fw-btn{padding:2px 10px;cursor:pointer}.fw-btn:hover{background:#2a2b30}.fw-btn:active{background:#111}"
      ".fw-list{list-style:none;padding:0}.fw-item{padding:2px 8px}.fw-item.is-active::before{content:'\\2022 '}";
  for (int i = 0; css.size() < bytes; ++i) {
    std::string c = "fw-c" + std::to_string(i % 600);
    std::string m = std::to_string(i % 7);
    switch (i % 8) {
      case 0: css += "." + c + "{padding:var(--fw-pad);border:1px solid #333;margin:" + m + "px}"; break;
      case 1:
        css += "." + c + "--" + m + "{color:var(--fw-text);font-size:" + std::to_string(12 + i % 8) + "px}";
        break;
      case 2: css += "." + c + ":hover{background:#2a2b30;color:#fff}"; break;
      case 3: css += ".fw-row > ." + c + "{width:120px;display:inline-block;text-align:right}"; break;
      case 4: css += "." + c + "::before{content:'\\2022 ';color:var(--fw-accent)}"; break;
      case 5: css += ".fw-panel ." + c + ".is-open{display:flex;align-items:center;gap:4px}"; break;
      case 6:
        css += "@media (min-width:" + std::to_string(400 + (i % 5) * 200) + "px){." + c + "{max-width:640px}}";
        break;
      default: css += "." + c + "__part{font-family:'JetBrains Mono',monospace;cursor:pointer;min-height:24px}"; break;
    }
  }
  return css;
}

}  // namespace quorvex::detail::bench

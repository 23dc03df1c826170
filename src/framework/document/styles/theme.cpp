// The compiled-in user-agent stylesheet and the theme presets.
#include "quorvex/theme.hpp"

namespace quorvex::theme {

namespace {

// One rule per line here; the text itself has nothing between the rules.
constexpr std::string_view kUserAgentSheet =
    "html,body{margin:0;padding:0}"
    "body{font-family:sans-serif;font-size:16px;color:#1f2328;background:#ffffff}"
    "h1{font-size:2em;font-weight:bold;margin:.67em 0}"
    "h2{font-size:1.5em;font-weight:bold;margin:.75em 0}"
    "h3{font-size:1.17em;font-weight:bold;margin:.83em 0}"
    "h4{font-weight:bold;margin:1.12em 0}"
    "h5{font-size:.83em;font-weight:bold;margin:1.5em 0}"
    "h6{font-size:.67em;font-weight:bold;margin:1.67em 0}"
    "p{margin:1em 0}"
    "a{color:#0366d6;text-decoration:underline}"
    "strong,b{font-weight:bold}"
    "em,i{font-style:italic}"
    "ul{padding-left:40px;margin:1em 0;list-style-type:disc}"
    "ol{padding-left:40px;margin:1em 0;list-style-type:decimal}"
    "li{display:list-item}"
    "img{display:inline-block}"
    "button,input,select,textarea{font:inherit;display:inline-block}"
    "textarea{resize:both}"
    "a,span,strong,b,em,i,code,kbd,samp{display:inline}"
    "code,pre,kbd,samp{font-family:monospace}"
    "table{display:table}"
    "thead{display:table-header-group}"
    "tbody{display:table-row-group}"
    "tfoot{display:table-footer-group}"
    "tr{display:table-row}"
    "td{display:table-cell}"
    "th{display:table-cell;font-weight:bold;text-align:center}"
    // A dock split keeps its flex layout when its whole inline style is rewritten (a splitter
    // drag writes only the flex basis into a nested split).
    ".plx-dock{display:flex}"
    ".plx-dock--v{flex-direction:column}"
    // Last, so that no rule of this sheet shows what the attribute hides; a page's rule still can.
    "[hidden]{display:none}";

static_assert(kUserAgentSheet.size() == 1131);

}  // namespace

std::string_view ua_default() { return kUserAgentSheet; }

std::string_view material_dark() { return {}; }
std::string_view material_light() { return {}; }
std::string_view bootstrap_dark() { return {}; }
std::string_view bootstrap_light() { return {}; }

}  // namespace quorvex::theme

// The page the control benchmarks drive: the synthetic UI page of about `blocks` blocks under the
// framework-size stylesheet, with a control's markup first in the body and the controls' script
// attached, laid out in a 1280 x 800 window; and the pointer events they send.
#pragma once

#include <string>
#include <string_view>

#include "framework/document/document_impl.hpp"
#include "quorvex/document.hpp"
#include "quorvex/event.hpp"
#include "synthetic_ui.hpp"

namespace quorvex::detail::bench {

inline void load_control_page(Document& doc, int blocks, std::string_view control) {
  DocumentImpl& d = doc.impl();
  d.styles.viewport_width = 1280;
  d.styles.viewport_height = 800;
  d.model.user_css = synthetic_framework_sheet(90 * 1024);
  std::string html = synthetic_ui_page(blocks * 16 / 29);
  std::string_view const body = "<body class=\"fw-app\">";
  html.insert(html.find(body) + body.size(), control);
  doc.set_html(html);
  doc.attach_script(DocumentScript::UiControls);
  doc.layout(1280, 800);
}

inline Event pointer(EventType type, Point p) {
  Event e;
  e.type = type;
  e.pos = p;
  return e;
}

}  // namespace quorvex::detail::bench

// Shared helpers of the text-control tests: key and text events, a painter with fixed advances,
// and a page of bare text controls whose boxes are known.
#pragma once

#include <string>
#include <string_view>

#include "framework/document/collect/text_controls.hpp"
#include "framework/input/text_focus.hpp"
#include "input_helpers.hpp"

namespace quorvex::detail::test {

inline Event key(Key k, bool ctrl = false, bool shift = false) {
  Event e;
  e.type = EventType::KeyDown;
  e.key = k;
  e.ctrl = ctrl;
  e.shift = shift;
  return e;
}

inline Event typed(std::string_view text) {
  Event e;
  e.type = EventType::TextInput;
  e.text = std::string(text);
  return e;
}

inline Event composing(std::string_view text, int32_t cursor, int32_t clause_begin = 0, int32_t clause_end = 0) {
  Event e;
  e.type = EventType::Composition;
  e.text = std::string(text);
  e.composition_cursor = cursor;
  e.composition_clause_begin = clause_begin;
  e.composition_clause_end = clause_end;
  return e;
}

inline Event wheel_at(int32_t x, int32_t y, float dy) {
  Event e;
  e.type = EventType::MouseWheel;
  e.pos = {x, y};
  e.wheel_dy = dy;
  return e;
}

// Every character advances 8 px; lines are 20 px.
class FixedAdvancePainter : public NullPainter {
 public:
  static constexpr int kAdvance = 8;
  static constexpr float kLine = 20;
  uint32_t resolve_font(std::string_view, int, int, bool) override { return 1; }
  int measure_text(uint32_t, std::string_view text) override {
    int n = 0;
    for (char c : text)
      if ((uint8_t(c) & 0xC0) != 0x80) ++n;
    return n * kAdvance;
  }
  TextMetrics text_metrics(uint32_t) override { return {14, 6, kLine}; }
};

// Text controls without borders or padding, 100 px wide, at known places: #i at (0, 0) 100 x 20,
// #t (a text area) at (0, 20) 100 x 60, #p (a password) at (0, 80).
constexpr std::string_view kControlsStyle =
    "<style>body{margin:0} input,textarea{display:block;border:0;padding:0;margin:0;font-size:16px;"
    "line-height:20px;width:100px;height:20px;text-align:left} textarea{height:60px}</style>";

struct TextPage {
  Document doc;
  FixedAdvancePainter painter;

  explicit TextPage(std::string_view body) {
    load_page(doc, std::string(kControlsStyle) + std::string(body));
    doc.layout(400, 300, &painter);
  }
  DocumentImpl& impl() { return doc.impl(); }
  int32_t index(std::string_view id) { return block_of(doc, id); }
  Block& block(std::string_view id) { return impl().model.blocks[size_t(index(id))]; }
  void focus(std::string_view id) { set_focus(impl(), index(id)); }
  DispatchResult send(Event const& e) { return doc.dispatch(e, painter); }
  std::string value(std::string_view id) { return emitted_text_control_value(block(id)); }
};

}  // namespace quorvex::detail::test

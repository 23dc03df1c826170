// Helpers of the framework-control tests: a page with the controls' script attached, and the
// queued widget changes as short texts ("name=value" then "~" for a live record, "!" for a final
// one) so that a whole sequence compares in one expectation.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "input_helpers.hpp"

namespace quorvex::detail::test {

struct ControlPage {
  Document doc;
  explicit ControlPage(std::string_view html) {
    load_page(doc, html);
    doc.attach_script(DocumentScript::UiControls);
    doc.layout(400, 300);
  }
  DocumentImpl& impl() { return doc.impl(); }
  dom::Element* el(std::string_view id) { return element_by_id(doc, id); }
  std::string attr(std::string_view id, std::string_view name) {
    dom::Element* e = el(id);
    return e ? std::string(e->get_attribute(name)) : std::string("<no element>");
  }
  bool has(std::string_view id, std::string_view name) { return el(id) && el(id)->has_attribute(name); }
  std::vector<std::string> changes() {
    std::vector<std::string> out;
    for (auto const& c : doc.take_widget_changes()) out.push_back(c.name + "=" + c.value + (c.committed ? "!" : "~"));
    return out;
  }
  DispatchResult press(int32_t x, int32_t y) { return doc.dispatch(down(x, y)); }
  DispatchResult drag(int32_t x, int32_t y, bool shift = false) {
    Event e = move(x, y);
    e.shift = shift;
    return doc.dispatch(e);
  }
  DispatchResult release(int32_t x, int32_t y) { return doc.dispatch(up(x, y)); }
  // A press and release at one point.
  void click(int32_t x, int32_t y) {
    press(x, y);
    release(x, y);
  }
};

using Changes = std::vector<std::string>;

}  // namespace quorvex::detail::test

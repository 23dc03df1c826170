// The content builders of the View: headings, paragraphs and bare text. Each passes the native
// builder its own fixed source location (view_binding.hpp) and returns a new WidgetRef.
#include <pybind11/pybind11.h>

#include <string>
#include <string_view>

#include "view_binding.hpp"

namespace py = pybind11;

namespace quorvex::python {

namespace {

// The View's own content builders are not in the library yet; these make the same nodes through
// its node operations: a closed node of the kind and tag, its text, and a reference under the
// innermost panel.
WidgetRef text_node(View& v, WidgetKind kind, std::string_view tag, std::string_view classes, std::string_view key,
                    std::string_view text, std::source_location location) {
  WidgetNode& node = v.open_node(kind, tag, classes, key, location, false);
  v.set_text(node, text);
  return v.ref_for_node(node, current_panel_id(v.open_nodes()), {});
}

WidgetRef heading(View& v, int level, std::string_view text, std::string_view classes, std::string_view key,
                  std::source_location location) {
  int const clamped = level < 1 ? 1 : level > 6 ? 6 : level;
  return text_node(v, WidgetKind::Heading, "h" + std::to_string(clamped), classes, key, text, location);
}

WidgetRef paragraph(View& v, std::string_view text, std::string_view classes, std::string_view key,
                    std::source_location location) {
  return text_node(v, WidgetKind::Container, "p", classes, key, text, location);
}

WidgetRef text(View& v, std::string_view text, std::string_view key, std::source_location location) {
  return text_node(v, WidgetKind::Text, "#text", {}, key, text, location);
}

}  // namespace

void bind_view_text_builders(ViewClass& view) {
  view.def(
          "heading",
          [](View& v, int level, std::string_view text, std::string_view classes, std::string_view key) {
            return heading(v, level, text, classes, key, builder_location(BuilderSite::Heading));
          },
          py::arg("level"), py::arg("text"), py::arg("classes") = "", py::arg("key") = "",
          "Add a heading and return a stable WidgetRef tied to this View.")
      .def(
          "paragraph",
          [](View& v, std::string_view text, std::string_view classes, std::string_view key) {
            return paragraph(v, text, classes, key, builder_location(BuilderSite::Paragraph));
          },
          py::arg("text"), py::arg("classes") = "", py::arg("key") = "",
          "Add a paragraph and return a stable WidgetRef tied to this View.")
      .def(
          "text",
          [](View& v, std::string_view text, std::string_view key) {
            return quorvex::python::text(v, text, key, builder_location(BuilderSite::Text));
          },
          py::arg("text"), py::arg("key") = "", "Add a bare text node and return a WidgetRef tied to this View.");
}

}  // namespace quorvex::python

// The content builders of the View: headings, paragraphs, bare text and raw HTML. Each passes the native
// builder its own fixed source location (view_binding.hpp) and returns a new WidgetRef.
#include <pybind11/pybind11.h>

#include <string>
#include <string_view>

#include "view_binding.hpp"

namespace py = pybind11;

namespace quorvex::python {

void bind_view_text_builders(ViewClass& view) {
  view.def(
          "heading",
          [](View& v, int level, std::string_view text, std::string_view classes, std::string_view key) {
            return v.heading(level, text, classes, key, builder_location(BuilderSite::Heading));
          },
          py::arg("level"), py::arg("text"), py::arg("classes") = "", py::arg("key") = "",
          "Add a heading and return a stable WidgetRef tied to this View.")
      .def(
          "paragraph",
          [](View& v, std::string_view text, std::string_view classes, std::string_view key) {
            return v.paragraph(text, classes, key, builder_location(BuilderSite::Paragraph));
          },
          py::arg("text"), py::arg("classes") = "", py::arg("key") = "",
          "Add a paragraph and return a stable WidgetRef tied to this View.")
      .def(
          "text",
          [](View& v, std::string_view text, std::string_view key) {
            return v.text(text, key, builder_location(BuilderSite::Text));
          },
          py::arg("text"), py::arg("key") = "", "Add a bare text node and return a WidgetRef tied to this View.");
}

// Raw HTML is trusted markup, inserted unescaped. A pass into a patch queue sends nothing for it
// but the node keeps its child position; the native View notes that in its diagnostics.
void bind_view_raw_html(ViewClass& view) {
  view.def(
      "html",
      [](View& v, std::string_view markup, std::string_view key) {
        return v.html(markup, key, builder_location(BuilderSite::Html));
      },
      py::arg("markup"), py::arg("key") = "",
      "Append trusted raw HTML to the current View. The markup is parsed when the View is loaded into the App "
      "document.");
}

}  // namespace quorvex::python

// Heading, paragraph and text through the View's node operations; see text_builders.hpp.
#include "text_builders.hpp"

#include <string>

namespace quorvex::python {

namespace {

// Makes heading, paragraph and text nodes in a View through one shared helper. Each builder picks
// a kind and a tag; the helper opens the node, sets its text and returns a reference tied to the
// current panel. The caller's source location is passed through unchanged.
WidgetRef closed_node_with_text(View& v, WidgetKind kind, std::string_view tag, std::string_view classes,
                                std::string_view key, std::string_view text, std::source_location location) {
  WidgetNode& node = v.open_node(kind, tag, classes, key, location, false);
  v.set_text(node, text);
  return v.ref_for_node(node, current_panel_id(v.open_nodes()), {});
}

}  // namespace

WidgetRef heading(View& v, int level, std::string_view text, std::string_view classes, std::string_view key,
                  std::source_location location) {
  // Level 0 becomes "h1", 3 stays "h3" and 9 becomes "h6".
  int const clamped = level < 1 ? 1 : level > 6 ? 6 : level;
  // The temporary tag string lives until the whole call returns, so the helper's string_view stays
  // valid.
  return closed_node_with_text(v, WidgetKind::Heading, "h" + std::to_string(clamped), classes, key, text, location);
}

WidgetRef paragraph(View& v, std::string_view text, std::string_view classes, std::string_view key,
                    std::source_location location) {
  return closed_node_with_text(v, WidgetKind::Container, "p", classes, key, text, location);
}

WidgetRef text_node(View& v, std::string_view text, std::string_view key, std::source_location location) {
  return closed_node_with_text(v, WidgetKind::Text, "#text", {}, key, text, location);
}

}  // namespace quorvex::python

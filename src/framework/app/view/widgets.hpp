// Shared helpers of the widget library's builders (widgets_*.cpp).
#pragma once

#include <string>
#include <string_view>

#include "framework/app/view/view_state.hpp"
#include "quorvex/view.hpp"
#include "quorvex/view_framework.hpp"

namespace quorvex::detail {

// The personality of the View's theme.
inline ViewFramework const& framework_of(View& view) { return *ViewAccess::state(view).framework; }

inline ElementSpec role_spec(View& view, MarkupRole role, bool primary = false) {
  return framework_of(view).element_spec(role, primary);
}

inline bool is_pellax(View& view) { return view.theme() == ViewTheme::Pellax; }

// The role's classes, then a space only when both parts are non-empty, then the builder's own.
inline std::string join_classes(std::string_view first, std::string_view second) {
  std::string out(first);
  if (!out.empty() && !second.empty()) out += ' ';
  out += second;
  return out;
}

// Sets the attribute while `condition` holds and removes it otherwise, so that a rebuild where
// the condition no longer holds does not leave the old value behind.
inline void set_attr_when(View& view, WidgetNode& node, std::string_view name, std::string_view value,
                          bool condition) {
  if (condition) {
    view.set_attr(node, name, value);
  } else {
    view.remove_attr(node, name);
  }
}

// A node without children of its own.
inline WidgetNode& leaf(View& view, WidgetKind kind, std::string_view tag, std::string_view classes,
                        std::string_view key, SourceLocation const& loc) {
  return view.open_node(kind, tag, classes, key, loc, false);
}

// A node left open for children; close it with View::close_node or View::close_to.
inline WidgetNode& branch(View& view, WidgetKind kind, std::string_view tag, std::string_view classes,
                          std::string_view key, SourceLocation const& loc) {
  return view.open_node(kind, tag, classes, key, loc, true);
}

// A reference to `node` for a builder to return, scoped by the current open-node stack.
inline WidgetRef builder_ref(View& view, WidgetNode const& node) {
  ViewState& s = ViewAccess::state(view);
  // The node is in the tree and, unless its id is held twice, the one its id looks up.
  if (!s.nodes.shared(node.id)) s.ref_hint = {node.id, const_cast<WidgetNode*>(&node), s.nodes.edits()};
  return view.ref_for_node(node, current_panel_id(view.open_nodes()), {});
}

// A leaf with a text.
inline WidgetNode& text_leaf(View& view, WidgetKind kind, std::string_view tag, std::string_view classes,
                             std::string_view key, std::string_view text, SourceLocation const& loc) {
  WidgetNode& node = leaf(view, kind, tag, classes, key, loc);
  view.set_text(node, text);
  return node;
}

// Closes what a builder opened from `depth` on and returns a reference to its outer node `outer`
// (id `id`), which stood at `depth` on the open-node stack. Closing never moves that node; only a
// build function that closed it early and added siblings after it can have, and then it is
// looked up by its id.
inline WidgetRef close_and_ref(View& view, size_t depth, WidgetNode* outer, StableId id) {
  auto const& stack = view.open_nodes();
  bool const in_place = stack.size() > depth && stack[depth] == outer;
  view.close_to(depth);
  WidgetNode const* node = in_place ? outer : view.find_id(id);
  return node ? builder_ref(view, *node) : WidgetRef();
}

// The View's shell flag: set by bars opened directly under the root.
void mark_shell_if_top(View& view);

// What a Pellax number field shows for a value text: the number its combo carries ("aria-valuenow"
// and "data-value"), and the fill range around it its inner input carries. The builder and a
// TextField write both set them from here.
struct NumberFieldParts {
  std::string shown, fill_min, fill_max;
};
NumberFieldParts number_field_parts(std::string_view value);

// The classes of a dropdown's menu under a theme: the menu's, each row's, and the token a row adds
// while its option is the chosen one (empty where the theme marks it by "aria-selected" only).
// The builder and a Dropdown write both set them from here.
struct DropdownMenuClasses {
  std::string_view menu, item, active;
};
DropdownMenuClasses dropdown_menu_classes(ViewTheme theme);
// The row classes of a menu option, chosen or not.
std::string dropdown_row_classes(DropdownMenuClasses const& classes, bool chosen);
// Whether the node's class attribute holds the token (whitespace-separated, compared exactly).
bool has_class_token(WidgetNode const& node, std::string_view token);

}  // namespace quorvex::detail

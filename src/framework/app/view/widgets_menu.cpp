// Menus, foldouts, splitters and trees. Menus are linked to their triggers by element ids and
// start closed ("hidden"); opening and closing them is the document's business.
#include <algorithm>
#include <string>

#include "framework/app/view/widgets.hpp"
#include "framework/core/framework_names.hpp"

namespace quorvex {

using detail::branch;
using detail::builder_ref;
using detail::close_and_ref;
using detail::leaf;
using detail::has_class_token;
using detail::role_spec;
using detail::set_attr_when;
using detail::text_leaf;

namespace {

void icon_leaf(View& view, std::string_view icon, std::string_view key, SourceLocation const& loc) {
  leaf(view, WidgetKind::Container, "i", "qxi qxi-" + std::string(icon), key, loc);
}

// The depth of a Pellax tree row built earlier in this pass ("--depth" of its style); -1 for a
// node that is no tree row.
int built_row_depth(WidgetNode const& node) {
  if (!has_class_token(node, "plx-tree__row")) return -1;
  WidgetAttribute const* const style = node.find_attr("style");
  if (!style) return 0;
  std::string_view const name = "--depth:";
  size_t const at = style->value.find(name);
  if (at == std::string::npos) return 0;
  int depth = 0;
  for (size_t i = at + name.size(); i < style->value.size() && style->value[i] >= '0' && style->value[i] <= '9'; ++i)
    depth = std::min(depth * 10 + (style->value[i] - '0'), 1000);
  return depth;
}

// Whether the rows built before a row of `depth` under `parent` hide it: its parent row is the
// nearest earlier row less deep (past a gap in levels too), which hides its children while it is
// hidden itself or its chevron is closed, as the tree's chevron clicks read the rows; an earlier
// row as deep shares that parent, and its answer. Rows deeper than
// the row are passed over, so each row is passed over by at most as many later rows as it is
// deep.
bool hidden_by_rows_before(WidgetNode const& parent, int depth) {
  if (depth <= 0) return false;
  for (size_t i = std::min<size_t>(parent.cursor, parent.children.size()); i-- > 0;) {
    WidgetNode const& row = parent.children[i];
    int const d = built_row_depth(row);
    if (d < 0 || d > depth) continue;
    if (row.find_attr("hidden")) return true;
    if (d == depth) return false;
    return row.children.empty() || !has_class_token(row.children.front(), "plx-tree__chevron--open");
  }
  return false;
}

// The menu-bar button, before it is linked to its menu.
WidgetNode& menu_trigger(View& view, std::string_view key, SourceLocation const& loc) {
  ElementSpec const spec = role_spec(view, MarkupRole::MenuBarItem);
  return leaf(view, WidgetKind::Button, spec.tag, spec.classes, key, loc);
}

void link_trigger(View& view, WidgetNode& button, std::string_view label, std::string_view menu_id) {
  view.set_attr(button, "type", "button");
  view.set_attr(button, names::kAttrToggle, "menu");
  view.set_attr(button, names::kAttrTarget, "#" + std::string(menu_id));
  view.set_text(button, label);
}

}  // namespace

View::Scope View::menu_bar(std::string_view key, Location loc) {
  ElementSpec const spec = role_spec(*this, MarkupRole::MenuBar);
  size_t const depth = open_nodes().size();
  WidgetNode& bar = branch(*this, WidgetKind::Container, spec.tag, spec.classes, key, loc);
  detail::mark_shell_if_top(*this);
  return View::Scope(this, &bar, depth);
}

WidgetRef View::menu_button(std::string_view label, std::string_view menu_id, std::string_view key, Location loc) {
  WidgetNode& button = menu_trigger(*this, key, loc);
  link_trigger(*this, button, label, menu_id);
  return builder_ref(*this, button);
}

WidgetRef View::menu_button(std::string_view label, Builder const& build, std::string_view key, Location loc) {
  WidgetNode& button = menu_trigger(*this, key, loc);
  std::string const menu_id = "qvx-menu-" + detail::slugify(key.empty() ? std::string_view(button.element_id) : key);
  link_trigger(*this, button, label, menu_id);
  WidgetRef ref = builder_ref(*this, button);
  menu(menu_id, build, loc);  // the menu follows the button as its sibling
  return ref;
}

WidgetRef View::menu(std::string_view menu_id, Builder const& build, Location loc) {
  size_t const depth = open_nodes().size();
  WidgetNode& menu = branch(*this, WidgetKind::Container, "div", names::kMenu, menu_id, loc);
  StableId const id = menu.id;
  set_attr(menu, "id", menu_id);
  set_attr(menu, "hidden", "");
  if (build) build(*this);
  return close_and_ref(*this, depth, &menu, id);
}

WidgetRef View::menu_brand(std::string_view title, std::string_view icon, std::string_view key, Location loc) {
  bool const pellax = theme() == ViewTheme::Pellax;
  size_t const depth = open_nodes().size();
  WidgetNode& brand = branch(*this, WidgetKind::Container, pellax ? "div" : "span",
                             pellax ? "plx-menubar__brand" : "navbar-brand", key, loc);
  StableId const id = brand.id;
  if (!icon.empty()) icon_leaf(*this, icon, "__icon", loc);
  text_leaf(*this, WidgetKind::Container, "span", {}, "__title", title, loc);
  return close_and_ref(*this, depth, &brand, id);
}

WidgetRef View::menu_spacer(std::string_view key, Location loc) {
  if (theme() == ViewTheme::Pellax) {
    return builder_ref(*this, leaf(*this, WidgetKind::Container, "div", "plx-menubar__spacer", key, loc));
  }
  WidgetNode& spacer = leaf(*this, WidgetKind::Container, "div", "ms-auto", key, loc);
  set_attr(spacer, "style", "flex:1");
  return builder_ref(*this, spacer);
}

WidgetRef View::menu_meta(std::string_view text, std::string_view key, Location loc) {
  std::string_view const classes =
      theme() == ViewTheme::Pellax ? "plx-menubar__meta" : "navbar-text text-body-secondary";
  return builder_ref(*this, text_leaf(*this, WidgetKind::Container, "div", classes, key, text, loc));
}

WidgetRef View::menu_item(std::string_view label, std::string_view icon, std::string_view shortcut,
                          std::string_view key, Location loc) {
  size_t const depth = open_nodes().size();
  WidgetNode& item = branch(*this, WidgetKind::Button, "div", "plx-menu__item", key, loc);
  StableId const id = item.id;
  branch(*this, WidgetKind::Container, "span", "plx-menu__icon", "__icon", loc);
  if (!icon.empty()) icon_leaf(*this, icon, "__icon-glyph", loc);
  close_node();
  text_leaf(*this, WidgetKind::Container, "span", "plx-menu__label-text", "__label", label, loc);
  if (!shortcut.empty()) {
    text_leaf(*this, WidgetKind::Container, "span", "plx-menu__shortcut", "__shortcut", shortcut, loc);
  }
  return close_and_ref(*this, depth, &item, id);
}

View::Scope View::menu_item_custom(std::string_view key, Location loc) {
  size_t const depth = open_nodes().size();
  WidgetNode& item = branch(*this, WidgetKind::Button, "div", "plx-menu__item", key, loc);
  return View::Scope(this, &item, depth);
}

WidgetRef View::menu_separator(std::string_view key, Location loc) {
  return builder_ref(*this, leaf(*this, WidgetKind::Container, "div", "plx-menu__sep", key, loc));
}

WidgetRef View::submenu(std::string_view label, Builder const& build, std::string_view icon, std::string_view key,
                        Location loc) {
  size_t const depth = open_nodes().size();
  WidgetNode& item =
      branch(*this, WidgetKind::Container, "div", "plx-menu__item plx-menu__item--has-sub", key, loc);
  StableId const id = item.id;
  if (!icon.empty()) {
    branch(*this, WidgetKind::Container, "span", "plx-menu__icon", "__icon", loc);
    icon_leaf(*this, icon, "__icon-glyph", loc);
    close_node();
  }
  text_leaf(*this, WidgetKind::Container, "span", "plx-menu__label-text", "__label", label, loc);
  branch(*this, WidgetKind::Container, "span", "plx-menu__caret", "__caret", loc);
  icon_leaf(*this, "chevron-right", "__caret-glyph", loc);
  close_node();
  branch(*this, WidgetKind::Container, "div", "plx-menu plx-menu__sub", "__sub", loc);
  if (build) build(*this);
  return close_and_ref(*this, depth, &item, id);
}

View::Scope View::foldout(std::string_view title, bool expanded, std::string_view key, Location loc) {
  std::string const p = theme() == ViewTheme::Pellax ? "plx-" : "qvx-";
  size_t const depth = open_nodes().size();
  branch(*this, WidgetKind::Container, "div", expanded ? p + "foldout" : p + "foldout " + p + "foldout--collapsed", key,
         loc);
  branch(*this, WidgetKind::Container, "div", p + "foldout__header", "__header", loc);
  branch(*this, WidgetKind::Container, "span",
         expanded ? p + "foldout__chevron " + p + "foldout__chevron--open" : p + "foldout__chevron", "__chevron",
         loc);
  icon_leaf(*this, "chevron-right", "__chevron-icon", loc);
  close_node();
  text_leaf(*this, WidgetKind::Container, "span", p + "foldout__title", "__title", title, loc);
  close_node();
  WidgetNode& body = branch(*this, WidgetKind::Container, "div", p + "foldout__body", "__body", loc);
  set_text(body, "");
  return View::Scope(this, &body, depth);
}

WidgetRef View::splitter(bool horizontal, std::string_view key, Location loc) {
  ElementSpec const spec = role_spec(*this, MarkupRole::Splitter);
  std::string classes(spec.classes);
  if (horizontal && theme() == ViewTheme::Pellax) classes += " plx-splitter--h";
  WidgetNode& bar = leaf(*this, WidgetKind::Container, spec.tag, classes, key, loc);
  set_attr(bar, "data-plx-splitter", horizontal ? "h" : "v");
  set_attr(bar, "style", horizontal ? "cursor:row-resize" : "cursor:col-resize");
  return builder_ref(*this, bar);
}

View::Scope View::tree(std::string_view key, Location loc) {
  ElementSpec const spec = role_spec(*this, MarkupRole::Tree);
  size_t const depth = open_nodes().size();
  WidgetNode& tree = branch(*this, WidgetKind::Container, spec.tag, spec.classes, key, loc);
  set_attr(tree, "data-plx-select", "single");
  return View::Scope(this, &tree, depth);
}

WidgetRef View::tree_row(std::string_view label, TreeRowOptions const& options, std::string_view key, Location loc) {
  ElementSpec const spec = role_spec(*this, MarkupRole::TreeRow);
  bool const pellax = theme() == ViewTheme::Pellax;
  size_t const depth = open_nodes().size();
  // Every build shows the children of open rows only. What the user opens or closes later lives
  // in the document; a rebuild that declares the same leaves it as it is.
  bool const hidden = pellax && hidden_by_rows_before(*open_nodes().back(), options.depth);
  // Under Pellax a "div" holding the row's parts; otherwise the role's element with the label.
  WidgetNode& row = pellax ? branch(*this, WidgetKind::Container, "div", spec.classes, key, loc)
                           : leaf(*this, WidgetKind::Container, spec.tag, spec.classes, key, loc);
  StableId const id = row.id;
  set_attr(row, "aria-selected", options.selected ? "true" : "false");
  set_attr_when(*this, row, "draggable", "true", options.draggable);
  set_attr_when(*this, row, "style", "--depth:" + std::to_string(options.depth), options.depth > 0);
  if (pellax) set_attr_when(*this, row, "hidden", "", hidden);
  if (!pellax) {
    set_attr(row, "type", "button");
    set_text(row, label);
    return builder_ref(*this, row);
  }
  // Closed only when declared so: a row that is not expandable shows whatever rows follow it, and
  // the tree's gestures read a chevron without the open class as hiding them.
  bool const open = options.expanded || !options.expandable;
  branch(*this, WidgetKind::Container, "span", open ? "plx-tree__chevron plx-tree__chevron--open" : "plx-tree__chevron",
         "__chevron", loc);
  if (options.expandable) icon_leaf(*this, "chevron-right", "__chevron-icon", loc);
  close_node();
  if (!options.icon.empty()) {
    branch(*this, WidgetKind::Container, "span", "plx-tree__icon", "__icon", loc);
    icon_leaf(*this, options.icon, "__icon-glyph", loc);
    close_node();
  }
  text_leaf(*this, WidgetKind::Container, "span", "plx-tree__label", "__label", label, loc);
  if (!options.meta_icon.empty()) {
    branch(*this, WidgetKind::Container, "span", "plx-tree__meta", "__meta", loc);
    icon_leaf(*this, options.meta_icon, "__meta-glyph", loc);
    close_node();
  }
  return close_and_ref(*this, depth, &row, id);
}

WidgetRef View::tree_row(std::string_view label, bool selected, int depth, std::string_view key, Location loc) {
  TreeRowOptions options;
  options.depth = depth;
  options.selected = selected;
  options.expandable = false;
  options.expanded = true;
  options.draggable = true;
  return tree_row(label, options, key, loc);
}

}  // namespace quorvex

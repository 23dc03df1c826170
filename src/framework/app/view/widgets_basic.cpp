// The basic builders: containers, elements, panels, cards, headings, paragraphs, text, raw HTML,
// buttons, canvases, toolbars, floating toolbars, separators, icon buttons and status bars.
#include <string>

#include "framework/app/view/widgets.hpp"

namespace quorvex {

using detail::branch;
using detail::builder_ref;
using detail::leaf;
using detail::role_spec;

// Call it after the bar has been opened: the stack then holds the root and the bar, which makes 2.
// A bar inside a container makes 3 and leaves the flag as it was; nothing here clears it.
void detail::mark_shell_if_top(View& view) {
  if (view.open_nodes().size() == 2) ViewAccess::state(view).shell = true;
}

namespace {

// Opens an element left open and returns a scope that closes it (and whatever is left open
// inside it) when it ends.
View::Scope open_scope(View& view, WidgetKind kind, std::string_view tag, std::string_view classes,
                       std::string_view key, std::source_location const& loc) {
  // Taken before the element is pushed, so closing back to `depth` closes the element too. With 2
  // nodes open, depth is 2, the element stands at index 2, and closing to 2 removes it and what
  // lies above it.
  size_t const depth = view.open_nodes().size();
  WidgetNode& node = branch(view, kind, tag, classes, key, loc);
  return View::Scope(&view, &node, depth);
}

// The counterpart of open_scope for an element without children: nothing stays open, so the next
// node built becomes its sibling.
WidgetRef closed_ref(View& view, WidgetKind kind, std::string_view tag, std::string_view classes,
                     std::string_view key, std::source_location const& loc) {
  return builder_ref(view, leaf(view, kind, tag, classes, key, loc));
}

// An empty tag does not stop the build: it is reported in the View's diagnostics under the
// builder's name, and a "div" takes its place so that the children still have a parent.
std::string_view checked_tag(View& view, std::string_view tag, std::string_view builder) {
  if (!tag.empty()) return tag;
  detail::ViewAccess::state(view).diagnostics.push_back("View::" + std::string(builder) +
                                                        " requires a non-empty tag");
  return "div";
}

}  // namespace

View::Scope View::container(std::string_view classes, std::string_view key, Location loc) {
  return open_scope(*this, WidgetKind::Container, "div", classes, key, loc);
}

WidgetRef View::container_ref(std::string_view classes, std::string_view key, Location loc) {
  return closed_ref(*this, WidgetKind::Container, "div", classes, key, loc);
}

View::Scope View::element(std::string_view tag, std::string_view classes, std::string_view key, Location loc) {
  return open_scope(*this, WidgetKind::Container, checked_tag(*this, tag, "element"), classes, key, loc);
}

WidgetRef View::element_ref(std::string_view tag, std::string_view classes, std::string_view key, Location loc) {
  return closed_ref(*this, WidgetKind::Container, checked_tag(*this, tag, "element_ref"), classes, key, loc);
}

View::Scope View::panel(std::string_view key, Location loc) {
  ElementSpec const spec = role_spec(*this, MarkupRole::FormPanel);
  return open_scope(*this, WidgetKind::Panel, spec.tag, spec.classes, key, loc);
}

WidgetRef View::panel_ref(std::string_view key, Location loc) {
  ElementSpec const spec = role_spec(*this, MarkupRole::FormPanel);
  return closed_ref(*this, WidgetKind::Panel, spec.tag, spec.classes, key, loc);
}

// The role's classes come first and the caller's after them. The returned scope leaves the card
// open, so what the caller builds next lands inside it.
View::Scope View::card(std::string_view title, std::string_view classes, std::string_view key, Location loc) {
  ElementSpec const spec = role_spec(*this, MarkupRole::Card);
  View::Scope scope =
      open_scope(*this, WidgetKind::Card, spec.tag, detail::join_classes(spec.classes, classes), key, loc);
  // Built while the card is open, which makes the title its first child. An empty title adds no
  // heading at all.
  if (!title.empty()) heading(3, title, role_spec(*this, MarkupRole::CardTitle).classes, "__title", loc);
  return scope;
}

WidgetRef View::heading(int level, std::string_view text, std::string_view classes, std::string_view key,
                        Location loc) {
  // Keeps the tag within "h1" to "h6": level 0 becomes 1 and level 9 becomes 6.
  level = level < 1 ? 1 : level > 6 ? 6 : level;
  std::string const tag = "h" + std::to_string(level);
  WidgetNode& node = detail::text_leaf(*this, WidgetKind::Heading, tag, classes, key, text, loc);
  return builder_ref(*this, node);
}

WidgetRef View::paragraph(std::string_view text, std::string_view classes, std::string_view key, Location loc) {
  return builder_ref(*this, detail::text_leaf(*this, WidgetKind::Container, "p", classes, key, text, loc));
}

WidgetRef View::text(std::string_view text, std::string_view key, Location loc) {
  return builder_ref(*this, detail::text_leaf(*this, WidgetKind::Text, "#text", {}, key, text, loc));
}

// The markup travels as the node's text, just as in text(); the RawHtml kind and the "#html" tag
// are what tell the two apart.
WidgetRef View::html(std::string_view markup, std::string_view key, Location loc) {
  return builder_ref(*this, detail::text_leaf(*this, WidgetKind::RawHtml, "#html", {}, key, markup, loc));
}

WidgetRef View::button(std::string_view label, bool primary, std::string_view key, Location loc) {
  ElementSpec const spec = role_spec(*this, MarkupRole::Button, primary);
  WidgetNode& node = leaf(*this, WidgetKind::Button, spec.tag, spec.classes, key, loc);
  // A button element without a type acts as a submit button inside a form.
  set_attr(node, "type", "button");
  set_text(node, label);
  return builder_ref(*this, node);
}

// Without a key the paint name serves as one, so canvases that paint different things still get
// different keys.
WidgetRef View::canvas(std::string_view paint_name, std::string_view classes, std::string_view key, Location loc) {
  // Written on the node directly: the same change as through the returned reference, without
  // looking the node up again.
  WidgetNode& node = leaf(*this, WidgetKind::Container, "div", classes, key.empty() ? paint_name : key, loc);
  detail::set_attr_when(*this, node, "data-qvx-paint", paint_name, !paint_name.empty());
  return builder_ref(*this, node);
}

View::Scope View::toolbar(std::string_view key, Location loc) {
  ElementSpec const spec = role_spec(*this, MarkupRole::Toolbar);
  View::Scope scope = open_scope(*this, WidgetKind::Container, spec.tag, spec.classes, key, loc);
  // Has to follow open_scope, since the check counts the bar itself among the open nodes.
  detail::mark_shell_if_top(*this);
  return scope;
}

// Unlike toolbar(), the classes are fixed here and not asked of the theme, and the shell flag is
// not touched. A small vertical bar gets "plx-toolbar plx-toolbar--v plx-toolbar--sm
// plx-toolbar--floating".
View::Scope View::floating_toolbar(FloatingToolbarOptions const& options, std::string_view key, Location loc) {
  std::string classes = "plx-toolbar";
  classes += options.vertical ? " plx-toolbar--v" : " plx-toolbar--h";
  if (options.small) classes += " plx-toolbar--sm";
  classes += " plx-toolbar--floating";
  size_t const depth = open_nodes().size();
  WidgetNode& bar = branch(*this, WidgetKind::Container, "div", classes, key, loc);
  // Style and drag bounds are removed when empty, so a rebuild without them drops the values of
  // the build before.
  detail::set_attr_when(*this, bar, "style", options.style, !options.style.empty());
  set_attr(bar, "data-plx-drag", "");
  detail::set_attr_when(*this, bar, "data-plx-drag-bounds", options.drag_bounds, !options.drag_bounds.empty());
  // The grip lies across the bar's direction, so a vertical bar takes the "--h" grip. As a leaf
  // built first, it precedes whatever the caller adds to the bar.
  WidgetNode& grip = leaf(*this, WidgetKind::Container, "span",
                          options.vertical ? "plx-grip plx-grip--h" : "plx-grip plx-grip--v", "__grip", loc);
  set_attr(grip, "data-plx-drag-handle", "");
  return View::Scope(this, &bar, depth);
}

WidgetRef View::toolbar_separator(std::string_view key, Location loc) {
  ElementSpec const spec = role_spec(*this, MarkupRole::ToolbarSeparator);
  return closed_ref(*this, WidgetKind::Container, spec.tag, spec.classes, key, loc);
}

WidgetRef View::icon_button(std::string_view icon, std::string_view key, Location loc) {
  ElementSpec const spec = role_spec(*this, MarkupRole::IconButton);
  size_t const depth = open_nodes().size();
  WidgetNode& button = branch(*this, WidgetKind::Button, spec.tag, spec.classes, key, loc);
  set_attr(button, "type", "button");
  // The icon name is appended as it is: "save" gives the class "qxi qxi-save".
  leaf(*this, WidgetKind::Container, "i", "qxi qxi-" + std::string(icon), "__icon", loc);
  // Closed before the reference is made, because builder_ref scopes it by the nodes open at that
  // moment and the button must not be one of them.
  close_to(depth);
  return builder_ref(*this, button);
}

View::Scope View::status_bar(std::string_view key, Location loc) {
  ElementSpec const spec = role_spec(*this, MarkupRole::StatusBar);
  View::Scope scope = open_scope(*this, WidgetKind::Container, spec.tag, spec.classes, key, loc);
  detail::mark_shell_if_top(*this);
  return scope;
}

}  // namespace quorvex

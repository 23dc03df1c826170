// Menus, popovers and transient layers: see transient_layers.hpp.
#include "framework/document/controls/transient_layers.hpp"

#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/core/ascii.hpp"
#include "framework/core/framework_names.hpp"
#include "framework/core/pixel_math.hpp"
#include "framework/document/controls/colorfield.hpp"
#include "framework/document/controls/control_values.hpp"
#include "framework/document/controls/overlay_placement.hpp"
#include "framework/document/frame/geometry.hpp"
#include "framework/document/frame/hit_test.hpp"
#include "framework/document/model/blocks.hpp"
#include "framework/document/model/dom_access.hpp"
#include "framework/document/mutations/mutation.hpp"
#include "framework/style/css_readers.hpp"

namespace quorvex::detail {
namespace {

constexpr std::string_view kSelectMenu = "qvx-select__menu";
constexpr std::string_view kMenuItem = "plx-menu__item";

// Accepts a parent only at a lower index, so the upward walks in this file end even on a malformed
// list. Block 5 with parent 2 gives 2; with parent 8 it gives -1.
int32_t parent_of(BlockList const& blocks, int32_t i) {
  int32_t const p = blocks[size_t(i)].parent;
  return p < i ? p : -1;
}

// The lower bound is tested first, because the cast to size_t would turn a negative index into a
// huge one.
bool valid_block(DocumentImpl const& doc, int32_t i) { return i >= 0 && size_t(i) < doc.model.blocks.size(); }

// The presence of "hidden" alone decides, whatever its value; showing a layer therefore means
// removing the attribute. The element must not be null.
bool is_hidden(dom::Element const* e) { return e->has_attribute("hidden"); }

// Pre-order from the DOM root (the root included), every element the test accepts.
template <typename Test>
void collect_elements(DocumentImpl const& doc, std::vector<dom::Element*>& out, Test test) {
  dom::Node* root = document_dom_root(doc);
  // The walk follows the live tree, so a test may collect but must not change the DOM. Callers
  // apply their changes to the finished list.
  for (dom::Node* n = root; n; n = n->next_in_tree(root))
    if (dom::Element* e = n->as_element(); e && test(e)) out.push_back(e);
}

// The on-screen border box of the element's block or its nearest ancestor's; false without one.
bool anchor_rect(DocumentImpl const& doc, dom::Element const* element, Rect& out) {
  int32_t const block = block_index_for_element_or_ancestor(doc, element);
  // On failure the output is left untouched; callers fill it with a fallback rectangle beforehand
  // and rely on that.
  if (!valid_block(doc, block)) return false;
  out = block_border_visual_rect(doc, block);
  return true;
}

// Hides a dropdown or menu layer: "hidden" set, its placement style removed.
bool hide_plain_layer(DocumentImpl& doc, dom::Element* e) {
  // Both writes must happen, so the first result is kept in a variable and the second call stands
  // left of the "||".
  bool changed = set_attribute_on_element(doc, e, "hidden", "");
  return remove_attribute_on_element(doc, e, "style") || changed;
}

// The menu messages on stderr share the switch of the mutation trace.
bool trace_on() { return MutationTraceTimer::enabled(); }

// The field a swatch menu names: the one around the menu when it has that id (fields built alike
// under different parents share it), else the first in the document.
dom::Element* colorfield_of_menu(DocumentImpl const& doc, dom::Element* menu, std::string_view field_id) {
  // The search starts at the menu's parent, so the menu itself is never taken for its field.
  for (dom::Element* e = menu->parent_element(); e; e = e->parent_element())
    if (e->id() == field_id) return e;
  return find_dom_element_by_id(doc, field_id);
}

}  // namespace

// ---- triggers and targets ----

bool is_plx_menu_trigger(dom::Element const* element) {
  // A disabled trigger is no trigger at all: the probes pass over it, and the closing rule does
  // not reset its "aria-expanded".
  return element && element->get_attribute(names::kAttrToggle) == "menu" && !element->has_attribute("disabled");
}

bool is_plx_popover_trigger(dom::Element const* element) {
  return element && element->get_attribute(names::kAttrToggle) == "popover" && !element->has_attribute("disabled");
}

dom::Element* plx_target_for_trigger(DocumentImpl const& doc, dom::Element const* trigger) {
  if (!trigger) return nullptr;
  std::string_view text = trigger->get_attribute(names::kAttrTarget);
  // The target attribute wins over "href", and an empty one counts as missing. Only a "#"
  // reference names a layer; any other link yields null.
  if (text.empty()) text = trigger->get_attribute("href");
  text = trim_ascii_ws(text);
  if (!text.starts_with('#')) return nullptr;
  text = trim_ascii_ws(text.substr(1));
  // Only the first word after the "#" is the id: " # file extra " is trimmed to "# file extra",
  // then to "file extra", and gives "file". A lone "#" gives null.
  size_t const end = text.find_first_of(" \t\n\r\f");
  if (end != std::string_view::npos) text = text.substr(0, end);
  if (text.empty()) return nullptr;
  // A layer built with its trigger follows it. Ids made from widget keys repeat where widgets
  // under different parents share a key; the one beside the trigger is the trigger's own.
  if (dom::Element* const next = trigger->next_element_sibling(); next && next->id() == text) return next;
  return find_dom_element_by_id(doc, text);
}

// ---- probes ----

namespace {

template <typename IsTrigger>
bool find_trigger_at(DocumentImpl& doc, int32_t block, dom::Element*& trigger, dom::Element*& target, IsTrigger is_trigger,
                     std::string_view target_class) {
  trigger = target = nullptr;
  for (int32_t i = block; valid_block(doc, i); i = parent_of(doc.model.blocks, i)) {
    dom::Element* const e = element_for_block(doc, i);
    if (!e || !is_trigger(e)) continue;
    dom::Element* const t = plx_target_for_trigger(doc, e);
    // A trigger whose target is missing or has another class does not stop the search; a valid
    // trigger farther up may still match. The outputs are set as a pair, so a caller never sees a
    // trigger without its layer.
    if (t && class_list_contains(t, target_class)) {
      trigger = e;
      target = t;
      return true;
    }
  }
  return false;
}

}  // namespace

bool find_plx_menu_trigger_at(DocumentImpl& doc, int32_t block, dom::Element*& trigger, dom::Element*& menu) {
  return find_trigger_at(doc, block, trigger, menu, is_plx_menu_trigger, names::kMenu);
}

bool find_plx_popover_trigger_at(DocumentImpl& doc, int32_t block, dom::Element*& trigger, dom::Element*& popover) {
  return find_trigger_at(doc, block, trigger, popover, is_plx_popover_trigger, names::kPopover);
}

bool find_plx_menu_item_at(DocumentImpl& doc, int32_t block, dom::Element*& menu, dom::Element*& item) {
  menu = item = nullptr;
  for (int32_t i = block; valid_block(doc, i); i = parent_of(doc.model.blocks, i)) {
    dom::Element* const e = element_for_block(doc, i);
    if (!e || !class_list_contains(e, kMenuItem)) continue;
    // Unlike a trigger, a disabled item ends the search, so a press on it cannot fall through to
    // an enabled item that encloses it.
    if (e->has_attribute("disabled") || e->get_attribute("aria-disabled") == "true" ||
        class_list_contains(e, "plx-menu__item--disabled"))
      return false;
    // This is the nearest menu, possibly a submenu; activate_plx_menu_item climbs to the outermost
    // one itself.
    dom::Element* const m = nearest_ancestor_with_class(e, names::kMenu);
    if (!m) return false;
    menu = m;
    item = e;
    return true;
  }
  return false;
}

// ---- menu items ----

bool press_plx_menu_item(DocumentImpl& doc, dom::Element* item) {
  // At most one item is recorded as pressed. The former one is released first, otherwise its
  // active class would stay behind once the record is overwritten.
  bool changed = clear_pressed_plx_menu_item(doc);
  if (!item) return changed;
  PressedMenuItem& p = doc.controls.pressed_menu_item;
  p.item = item;
  // Remembers whether the class was there before the press, so that the release removes only what
  // the press added.
  p.had_active_class = class_list_contains(item, "plx-menu__item--active");
  int32_t const block = block_index_for_exact_element(doc, item);
  // An item without a block of its own gets an empty rectangle, never that of an ancestor.
  p.rect = valid_block(doc, block) ? block_border_visual_rect(doc, block) : Rect{};
  return set_element_class(doc, item, "plx-menu__item--active", true) || changed;
}

bool clear_pressed_plx_menu_item(DocumentImpl& doc) {
  // The record is emptied before the class is written, so a second call finds nothing pressed and
  // returns false.
  PressedMenuItem const p = std::exchange(doc.controls.pressed_menu_item, {});
  if (!p.item) return false;
  if (!p.had_active_class) set_element_class(doc, p.item, "plx-menu__item--active", false);
  // True means that a press was ended, even when the active class belonged to the item beforehand
  // and stays on.
  return true;
}

bool activate_plx_menu_item(DocumentImpl& doc, dom::Element* menu, dom::Element* item) {
  if (!menu || !item) return false;
  dom::Element* root = menu;
  // The loop does not stop at the first match, so root ends as the outermost menu. For an item in
  // a submenu of a submenu, the value is reported for the top menu and that one is hidden.
  for (dom::Node* n = menu->parent(); n; n = n->parent())
    if (dom::Element* e = n->as_element(); e && class_list_contains(e, names::kMenu)) root = e;

  // Hides only the outermost menu, which takes the submenus inside it out of view, and sets the
  // expanded menu triggers of the whole document to "false".
  auto close_root = [&]() {
    bool changed = hide_plain_layer(doc, root);
    return set_menu_triggers_expanded(doc, "false") || changed;
  };

  bool changed = false;
  // An own copy, which stays valid while the writes below change attributes. Presence is kept
  // apart from the value, because an item with an empty value still reports a change.
  std::string const value(item->get_attribute(names::kAttrValue));
  bool const has_value = item->has_attribute(names::kAttrValue);
  std::string_view const field_id = root->get_attribute("data-qvx-colorfield");
  // A swatch menu reports for its colour field instead of for itself, and its items queue no
  // activation. An item without a value takes the ordinary path below.
  if (!field_id.empty() && has_value) {
    if (dom::Element* field = colorfield_of_menu(doc, root, field_id)) {
      changed = set_attribute_on_element(doc, field, "data-value", value) || changed;
      // Only a colour goes into the chip's style: any other text could carry declarations.
      std::string const color = normalize_hex_color(value);
      if (dom::Element* chip = first_descendant_with_class(field, "plx-colorfield__chip"); chip && !color.empty())
        changed = set_attribute_on_element(doc, chip, "style", "--c:" + color + ";background:" + color) || changed;
      // The field's value and the visible text take the item's value as written; only the chip
      // needs the normalized colour.
      if (dom::Element* hex = first_descendant_with_class(field, "plx-colorfield__hex"))
        changed = set_text_on_element(doc, hex, value) || changed;
      emit_widget_change(doc, field, value, false);
    }
    // The menu closes even when its field was not found.
    return close_root() || changed;
  }
  if (has_value) emit_widget_change(doc, root, value, false);
  // An item that leads to a submenu stops here and leaves the root menu shown. A value it carries
  // has been queued by then, but no activation follows.
  if (class_list_contains(item, "plx-menu__item--has-sub")) return false;
  // The item itself only: a nameless item is not its menu or a named panel around it.
  if (queue_widget_activation(doc, item)) changed = true;
  return close_root() || changed;
}

// ---- menus ----

std::string menu_style(DocumentImpl& doc, dom::Element* trigger, dom::Element* menu) {
  bool const color_menu = class_list_contains(menu, "qvx-color-menu");
  // Used when neither the trigger nor an ancestor has a block: a strip at the top left corner.
  Rect anchor{0, 0, 80, 1};
  int width = color_menu ? 160 : 180;
  // A colour menu is as wide as its anchor and at least 1 pixel; other menus keep 180. With an
  // anchor 120 wide, a colour menu gets 120; without an anchor it keeps 160.
  if (anchor_rect(doc, trigger, anchor)) width = color_menu ? std::max(1, anchor.w) : 180;
  int const height = overlay_height(doc, menu, 160);
  OverlayPlacement const p = place_overlay(doc, anchor, width, height, "bottom", 0);
  std::string style = "display:flex;position:fixed;left:" + std::to_string(p.x) + "px;top:" + std::to_string(p.y) +
                      "px;flex-direction:column;align-items:stretch;z-index:400";
  // Scrolling is added only when the menu does not fit. A height of 300 with 200 available gives
  // "max-height:200px"; with 300 or more available, nothing is added.
  if (p.max_height < height) style += ";max-height:" + std::to_string(p.max_height) + "px;overflow:auto";
  // Minimum and maximum are pinned along with the width, so neither the content nor a style
  // sheet's limits can make the menu differ from the width used for placement.
  if (color_menu) {
    std::string const w = std::to_string(width);
    style += ";width:" + w + "px;min-width:" + w + "px;max-width:" + w + "px";
  }
  return style;
}

bool toggle_plx_menu(DocumentImpl& doc, dom::Element* trigger, dom::Element* menu) {
  if (!trigger || !menu) return false;
  // A menu that is already shown is closed by the same trigger. This path touches only the given
  // menu and trigger and leaves other layers alone.
  if (!is_hidden(menu)) {
    bool changed = hide_plain_layer(doc, menu);
    return set_attribute_on_element(doc, trigger, "aria-expanded", "false") || changed;
  }
  // The placement is taken before the writes below, while the trigger and other layers still stand
  // as they were when pressed.
  std::string const style = menu_style(doc, trigger, menu);
  bool changed = close_transient_layers(doc, menu);
  changed = remove_attribute_on_element(doc, menu, "hidden") || changed;
  changed = set_attribute_on_element(doc, menu, "style", style) || changed;
  // Must follow the closing call, which sets the expanded menu triggers to "false"; set earlier,
  // this trigger's "true" would be lost again.
  return set_attribute_on_element(doc, trigger, "aria-expanded", "true") || changed;
}

// ---- popovers ----

std::string popover_style(DocumentImpl& doc, dom::Element* trigger, dom::Element* popover) {
  int width = 220;
  int32_t const own_block = popover ? block_index_for_exact_element(doc, popover) : -1;
  // The popover's own block, when it has one, gives its real size; an empty rectangle means that
  // the size must come from the style or the defaults.
  Rect const own = valid_block(doc, own_block) ? block_border_visual_rect(doc, own_block) : Rect{};
  if (popover && doc.styles.resolver) {
    ResolvedStyle const resolved = doc.styles.resolver->resolve(popover, doc.styles.root_style);
    ComputedStyle const& s = resolved.computed;
    if (s.width >= 1) {
      int w = s.width;
      // A content-box width leaves out padding and borders, while placement needs the outer width.
      // A width of 200 with padding 10 on both sides and 1 pixel borders on both sides gives 222.
      // Only sides that have a border are added.
      if (!s.border_box) {
        w += s.padding_left + s.padding_right;
        if (s.border_sides & kSideLeft) w += s.border_left_width;
        if (s.border_sides & kSideRight) w += s.border_right_width;
      }
      width = std::max(1, w);
    } else {
      width = own.w > 0 ? own.w : 220;
    }
  }
  // A measured width beats the one derived from the style: 222 from the style gives way to a block
  // 240 wide.
  if (own.w > 0) width = own.w;
  int const height_fallback = own.h > 0 ? own.h : 64;

  // In a colour field the popover is placed against the whole field rather than the trigger inside
  // it.
  dom::Element* const field = nearest_ancestor_with_class(trigger, "plx-colorfield");
  dom::Element* const anchor_element = field ? field : trigger;
  Rect anchor{0, 0, 1, 1};
  anchor_rect(doc, anchor_element, anchor);
  // The field's width only ever widens the popover: 240 becomes 300 under a field 300 wide, but
  // stays 240 under one 100 wide.
  if (field && anchor.w > width) width = anchor.w;

  std::string_view placement = trigger ? trigger->get_attribute(names::kAttrPlacement) : std::string_view{};
  if (placement.empty()) placement = "bottom";
  int const height = overlay_height(doc, popover, height_fallback);
  OverlayPlacement const p = place_overlay(doc, anchor, width, height, placement, 6);
  std::pair<std::string, std::string> const props[] = {
      {"display", "flex"},
      {"position", "fixed"},
      {"left", std::to_string(p.x) + "px"},
      {"top", std::to_string(p.y) + "px"},
      {"width", std::to_string(width) + "px"},
      {"max-height", std::to_string(p.max_height) + "px"},
      {"overflow", "auto"},
      {"z-index", "400"},
  };
  // The placement is merged into the popover's existing style attribute, so declarations the
  // placement does not set can remain. A menu's style, in contrast, is replaced whole.
  return style_with_properties(popover ? popover->get_attribute("style") : std::string_view{}, props);
}

bool toggle_plx_popover(DocumentImpl& doc, dom::Element* trigger, dom::Element* popover) {
  if (!trigger || !popover) return false;
  // Popovers are hidden through hide_layer_element rather than hide_plain_layer, since their style
  // attribute may hold declarations of its own that simple removal would lose.
  if (!is_hidden(popover)) {
    bool changed = hide_layer_element(doc, popover);
    return set_attribute_on_element(doc, trigger, "aria-expanded", "false") || changed;
  }
  bool changed = false;
  // The field is synchronised before the style is read, so that the base copy and the placement
  // below start from what this call leaves in the DOM.
  if (dom::Element* field = nearest_ancestor_with_class(trigger, "plx-colorfield"))
    changed = sync_plx_colorfield(doc, field, current_plx_colorfield_hsv(field), false, false);
  // Copied before the placement is written. Taken later, the stored base style would contain the
  // position of this one opening.
  std::string const base(popover->get_attribute("style"));
  std::string const style = popover_style(doc, trigger, popover);
  changed = close_transient_layers(doc, popover) || changed;
  changed = set_attribute_on_element(doc, popover, names::kAttrBaseStyle, base) || changed;
  changed = remove_attribute_on_element(doc, popover, "hidden") || changed;
  changed = set_attribute_on_element(doc, popover, "style", style) || changed;
  // Last for the same reason as in toggle_plx_menu: the closing call resets popover triggers, this
  // one included.
  return set_attribute_on_element(doc, trigger, "aria-expanded", "true") || changed;
}

// ---- the menu-bar hover switch ----

dom::Element* find_open_menubar_sibling(DocumentImpl const& doc, dom::Element* bar, dom::Element* hovered_trigger) {
  if (!bar) return nullptr;
  for (dom::Node* n = bar; n; n = n->next_in_tree(bar)) {
    dom::Element* const e = n->as_element();
    // The hovered trigger is left out, as the question is whether another menu of the same bar is
    // open.
    if (!e || e == hovered_trigger || !is_plx_menu_trigger(e)) continue;
    dom::Element* const target = plx_target_for_trigger(doc, e);
    if (trace_on()) {
      std::fprintf(stderr, "[menu] hover-switch: sibling trigger id='%s' expanded='%s' menu=%p hidden=%d\n",
                   std::string(e->get_attribute("id")).c_str(), std::string(e->get_attribute("aria-expanded")).c_str(),
                   static_cast<void*>(target), target ? (is_hidden(target) ? 1 : 0) : -1);
    }
    // The trigger's state and the menu itself must agree. A trigger still marked expanded over a
    // hidden menu does not count as open.
    if (e->get_attribute("aria-expanded") == "true" && target && class_list_contains(target, names::kMenu) &&
        !is_hidden(target))
      return e;
  }
  return nullptr;
}

bool hover_switch_plx_menubar_menu(DocumentImpl& doc, int32_t hovered) {
  dom::Element *trigger = nullptr, *menu = nullptr;
  if (!find_plx_menu_trigger_at(doc, hovered, trigger, menu)) {
    if (trace_on()) std::fprintf(stderr, "[menu] hover-switch: no trigger at %d\n", hovered);
    return false;
  }
  // The menu under the pointer is already shown. Without this test, toggle_plx_menu below would
  // close it.
  if (!is_hidden(menu)) return false;
  dom::Element* const bar = nearest_ancestor_with_class(trigger, "plx-menubar");
  if (!bar) {
    if (trace_on()) std::fprintf(stderr, "[menu] hover-switch: trigger not in menubar\n");
    return false;
  }
  // Hovering only moves an open menu along the bar. While none is open there, a click is needed to
  // open the first.
  if (!find_open_menubar_sibling(doc, bar, trigger)) return false;
  return toggle_plx_menu(doc, trigger, menu);
}

// ---- the closing rule ----

namespace {

// The layers the closing rule closes, each when shown: select menus, root menus, popovers.
bool is_select_menu(dom::Element const* e) { return class_list_contains(e, kSelectMenu); }
// Submenus are left out: they go out of view with the root menu around them and keep their own
// "hidden" state and style.
bool is_root_menu(dom::Element const* e) {
  return class_list_contains(e, names::kMenu) && !class_list_contains(e, names::kMenuSub);
}
bool is_popover(dom::Element const* e) { return class_list_contains(e, names::kPopover); }

}  // namespace

void collect_open_select_menus(DocumentImpl const& doc, std::vector<dom::Element*>& out) {
  collect_elements(doc, out, [](dom::Element* e) { return is_select_menu(e) && !is_hidden(e); });
}

void collect_open_menus(DocumentImpl const& doc, std::vector<dom::Element*>& out) {
  collect_elements(doc, out, [](dom::Element* e) { return is_root_menu(e) && !is_hidden(e); });
}

void collect_open_popovers(DocumentImpl const& doc, std::vector<dom::Element*>& out) {
  collect_elements(doc, out, [](dom::Element* e) { return is_popover(e) && !is_hidden(e); });
}

void collect_menu_triggers(DocumentImpl const& doc, std::vector<dom::Element*>& out) {
  collect_elements(doc, out, [](dom::Element* e) { return is_plx_menu_trigger(e); });
}

void collect_popover_triggers(DocumentImpl const& doc, std::vector<dom::Element*>& out) {
  collect_elements(doc, out, [](dom::Element* e) { return is_plx_popover_trigger(e); });
}

namespace {

bool set_triggers_expanded(DocumentImpl& doc, std::vector<dom::Element*> const& triggers, std::string_view value) {
  bool changed = false;
  for (dom::Element* t : triggers) {
    // For "false", a missing attribute already means closed, so closing does not add one to
    // triggers that never opened. Setting "true" does write a missing attribute.
    if (value == "false" && (!t->has_attribute("aria-expanded") || t->get_attribute("aria-expanded") == "false"))
      continue;
    if (t->has_attribute("aria-expanded") && t->get_attribute("aria-expanded") == value) continue;
    changed = set_attribute_on_element(doc, t, "aria-expanded", value) || changed;
  }
  return changed;
}

}  // namespace

bool set_menu_triggers_expanded(DocumentImpl& doc, std::string_view value) {
  std::vector<dom::Element*> triggers;
  collect_menu_triggers(doc, triggers);
  return set_triggers_expanded(doc, triggers, value);
}

namespace {

// A stamp of the four things that tell one DOM state from another: the document, its generation,
// the tree version and the count of attribute changes. Without a DOM it is empty, and known_closed
// never accepts that.
ControlState::ClosedLayers dom_state(DocumentImpl const& doc) {
  dom::Document const* const dom = doc.model.dom;
  if (!dom) return {};
  return {dom, doc.model.dom_generation, dom->tree_version(), doc.controls.attribute_changes};
}

// The closing rule found nothing open when the DOM last stood as it stands now. Whether a layer
// is open reads only the DOM's nodes and attributes (classes, "hidden", the triggers' toggle,
// "disabled" and "aria-expanded"), so while neither changed nothing can have opened.
bool known_closed(DocumentImpl const& doc) {
  ControlState::ClosedLayers const& seen = doc.controls.closed_layers;
  ControlState::ClosedLayers const now = dom_state(doc);
  return now.dom && seen.dom == now.dom && seen.generation == now.generation && seen.tree == now.tree &&
         seen.attributes == now.attributes;
}

}  // namespace

bool close_transient_layers(DocumentImpl& doc, dom::Element* keep) {
  // This relies on the stamp alone, so a DOM write that did not show in the tree version or the
  // attribute count would leave an opened layer unclosed.
  if (known_closed(doc)) return false;  // no walk while nothing can have opened
  // One walk collects every group (what the separate collectors would find, in the same order);
  // the changes follow it, so a change cannot disturb the walk.
  std::vector<dom::Element*> selects, menus, menu_triggers, popovers, popover_triggers;
  collect_elements(doc, selects, [&](dom::Element* e) {
    // Triggers are gathered before the hidden test, because a hidden trigger can also be marked
    // expanded and needs its reset.
    if (is_plx_menu_trigger(e)) menu_triggers.push_back(e);
    if (is_plx_popover_trigger(e)) popover_triggers.push_back(e);
    if (is_hidden(e)) return false;
    if (is_root_menu(e)) menus.push_back(e);
    if (is_popover(e)) popovers.push_back(e);
    // The return value sends select menus into the first list; the other lists are filled along
    // the way.
    return is_select_menu(e);
  });
  bool changed = false;
  // Only the layer to keep is spared. An open layer with several of these classes can appear in
  // more than one list.
  for (dom::Element* e : selects)
    if (e != keep) changed = hide_plain_layer(doc, e) || changed;
  for (dom::Element* e : menus)
    if (e != keep) changed = hide_plain_layer(doc, e) || changed;
  // The trigger of the kept layer is reset as well, which is why the toggles write "true" after
  // this call.
  changed = set_triggers_expanded(doc, menu_triggers, "false") || changed;
  for (dom::Element* e : popovers)
    if (e != keep) changed = hide_layer_element(doc, e) || changed;
  for (dom::Element* t : popover_triggers)
    if (t->has_attribute("aria-expanded") && t->get_attribute("aria-expanded") != "false")
      changed = set_attribute_on_element(doc, t, "aria-expanded", "false") || changed;
  // Remember a DOM where the rule found nothing to close and changed nothing; after a change the
  // next release walks once more.
  bool const none_open = selects.empty() && menus.empty() && popovers.empty() && !changed;
  // A kept layer still sits in its list, so the lists are not empty and the DOM is not remembered
  // as closed. An empty stamp forces the next call to walk.
  doc.controls.closed_layers = none_open ? dom_state(doc) : ControlState::ClosedLayers{};
  return changed;
}

// ---- clicks that keep layers open ----

namespace {

// Submenus count here, unlike in the closing rule: a click on one is a click inside a layer.
bool is_transient_layer(dom::Element const* element) {
  return class_list_contains(element, kSelectMenu) || class_list_contains(element, names::kMenu) ||
         class_list_contains(element, names::kPopover);
}

}  // namespace

bool is_open_transient_layer(dom::Element const* element) {
  return element && !is_hidden(element) && is_transient_layer(element);
}

bool is_closed_transient_layer(dom::Element const* element) {
  return element && is_hidden(element) && is_transient_layer(element);
}

// Decides in two steps: first the pressed block and its ancestors, then any block of an open layer
// under the point. The second step catches layers that are not ancestors of the pressed block.
bool click_preserves_transient_layers(DocumentImpl& doc, int32_t block, Point point) {
  auto open_ancestor = [](dom::Element* e, std::string_view cls) {
    dom::Element* const a = nearest_ancestor_with_class(e, cls);
    return a && !is_hidden(a);
  };
  for (int32_t i = block; valid_block(doc, i); i = parent_of(doc.model.blocks, i)) {
    dom::Element* const e = element_for_block(doc, i);
    if (!e) continue;
    // Triggers, dropdowns and selects count as well, because they toggle their own layer. If the
    // click closed it first, the toggle would find it hidden and open it again.
    if (open_ancestor(e, names::kPopover) || is_open_transient_layer(e) || is_plx_menu_trigger(e) ||
        is_plx_popover_trigger(e) || e->get_attribute("data-qvx-widget") == "dropdown" || tag_view(e) == "select")
      return true;
  }
  // With nothing the closing rule would close, no layer needs keeping: the blocks need no walk.
  if (known_closed(doc)) return false;
  // Runs from the last block to the first and stops at the first block of an open layer under the
  // point.
  for (int32_t i = int32_t(doc.model.blocks.size()) - 1; i >= 0; --i) {
    dom::Element* const e = element_for_block(doc, i);
    if (!e) continue;
    Rect const r = block_border_visual_rect(doc, i);
    // A block counts only where it can be seen: empty boxes are skipped, and a point outside the
    // block's clip, as in a scrolled-away part, does not keep the layer open.
    if (r.w <= 0 || r.h <= 0 || !rect_contains(r, point) || !point_in_block_clip(doc, i, point)) continue;
    if (is_open_transient_layer(e) || open_ancestor(e, names::kPopover) || open_ancestor(e, names::kMenu) ||
        open_ancestor(e, kSelectMenu))
      return true;
  }
  return false;
}

}  // namespace quorvex::detail

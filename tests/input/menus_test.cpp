// Menus, popovers and the transient-layer rules: trigger targets, opening styles, item presses
// and choices, the menu-bar hover switch, the closing rule on release and Escape, and colour
// swatch menus.
#include <gtest/gtest.h>

#include <string>

#include "control_test_helpers.hpp"
#include "framework/core/pixel_math.hpp"
#include "framework/document/controls/overlay_placement.hpp"
#include "framework/document/controls/transient_layers.hpp"
#include "framework/document/collect/element_text.hpp"
#include "framework/document/controls/control_values.hpp"
#include "framework/document/frame/geometry.hpp"
#include "framework/document/mutations/mutation.hpp"
#include "framework/document/model/lookups.hpp"
#include "text_helpers.hpp"

namespace quorvex::detail {
namespace {

using test::Changes;
using test::ControlPage;

// m1 carries a style of its own, a submenu inside an item and a disabled item. The "dead" trigger
// is disabled yet marked as expanded and points at m2, so a test can tell whether a rule touched
// it. "plain" is a place to click that belongs to no menu.
constexpr char const* kMenuPage =
    "<style>body{margin:0} .plx-menubar{display:flex} .t{display:block;width:100px;height:20px}"
    " .plx-menu__item{height:20px}</style>"
    "<div class=plx-menubar>"
    "<button id=t1 class=t data-plx-toggle=menu data-plx-target='#m1' aria-expanded=false>File</button>"
    "<button id=t2 class=t data-plx-toggle=menu data-plx-target='#m2' aria-expanded=false>Edit</button>"
    "</div>"
    "<div id=m1 class=plx-menu hidden style='color:red'>"
    "<div id=open class=plx-menu__item>Open</div>"
    "<div id=more class='plx-menu__item plx-menu__item--has-sub' data-plx-value=sub>More"
    "<div id=sub class='plx-menu plx-menu__sub'><div id=deep class=plx-menu__item data-qvx-name=deep>Deep</div></div>"
    "</div>"
    "<div id=off class='plx-menu__item plx-menu__item--disabled'>Off</div>"
    "</div>"
    "<div id=m2 class=plx-menu hidden><div id=cut class=plx-menu__item>Cut</div></div>"
    "<button id=dead class=t data-plx-toggle=menu data-plx-target='#m2' disabled aria-expanded=true>Dead</button>"
    "<div id=plain style='height:40px'>plain</div>";

// The rectangle is that of the block's border box in the current layout. Tests that open a menu
// therefore call layout() before they measure its items.
Rect rect_of(ControlPage& p, std::string_view id) {
  return block_border_visual_rect(p.impl(), test::block_of(p.doc, id));
}

Point center(ControlPage& p, std::string_view id) {
  Rect const r = rect_of(p, id);
  return {r.x + r.w / 2, r.y + r.h / 2};
}

void click_at(ControlPage& p, Point pt) { p.click(pt.x, pt.y); }

// The first word of data-plx-target counts, and it must start with "#". The href is read only
// where that attribute is absent, as on "c"; a target without "#" does not fall back to it. A lone
// "#", an unknown id and a null trigger all give null.
TEST(MenuTriggers, TargetsResolveFromHashAndFirstWord) {
  ControlPage p(
      "<div id=menu class=plx-menu hidden></div>"
      "<a id=a data-plx-target='  #menu extra'></a><a id=b data-plx-target='menu' href='#menu'></a>"
      "<a id=c href=' # menu'></a><a id=d data-plx-target='#'></a><a id=e data-plx-target='#nothing'></a>");
  DocumentImpl& d = p.impl();
  EXPECT_EQ(plx_target_for_trigger(d, p.el("a")), p.el("menu"));
  EXPECT_EQ(plx_target_for_trigger(d, p.el("b")), nullptr);  // no "#", and href is not consulted
  EXPECT_EQ(plx_target_for_trigger(d, p.el("c")), p.el("menu"));
  EXPECT_EQ(plx_target_for_trigger(d, p.el("d")), nullptr);
  EXPECT_EQ(plx_target_for_trigger(d, p.el("e")), nullptr);
  EXPECT_EQ(plx_target_for_trigger(d, nullptr), nullptr);
}

TEST(MenuTriggers, DisabledTriggerIsNoTrigger) {
  ControlPage p(kMenuPage);
  dom::Element *trigger = nullptr, *menu = nullptr;
  // A failed lookup returns false and leaves the trigger pointer as the caller set it.
  EXPECT_FALSE(find_plx_menu_trigger_at(p.impl(), test::block_of(p.doc, "dead"), trigger, menu));
  EXPECT_EQ(trigger, nullptr);
  ASSERT_TRUE(find_plx_menu_trigger_at(p.impl(), test::block_of(p.doc, "t2"), trigger, menu));
  EXPECT_EQ(menu, p.el("m2"));
  // The closing rule leaves the disabled trigger's aria-expanded alone.
  click_at(p, center(p, "plain"));
  EXPECT_EQ(p.attr("dead", "aria-expanded"), "true");
}

TEST(Menus, PressOpensWithPlacementStyleAndReleaseKeepsIt) {
  ControlPage p(kMenuPage);
  // Anchor, height and position are worked out before the press, while the menu is still hidden.
  // The expected text then follows the layout and needs no fixed coordinates.
  Rect const anchor = rect_of(p, "t1");
  int const h = overlay_height(p.impl(), p.el("m1"), 160);
  OverlayPlacement const pl = place_overlay(p.impl(), anchor, 180, h, "bottom", 0);
  std::string const want = "display:flex;position:fixed;left:" + std::to_string(pl.x) + "px;top:" +
                           std::to_string(pl.y) + "px;flex-direction:column;align-items:stretch;z-index:400";
  EXPECT_EQ(pl.y, anchor.y + anchor.h);
  Point const at = center(p, "t1");
  p.press(at.x, at.y);
  EXPECT_FALSE(p.has("m1", "hidden"));
  EXPECT_EQ(p.attr("m1", "style"), want);  // the author's style is replaced
  EXPECT_EQ(p.attr("t1", "aria-expanded"), "true");
  p.release(at.x, at.y);
  EXPECT_FALSE(p.has("m1", "hidden")) << "the press that opened the menu keeps it open on release";
  // A second click on the trigger closes the menu again. The whole style attribute goes with it:
  // the color:red that opening replaced is not brought back, where a popover would restore its own
  // style.
  click_at(p, at);
  EXPECT_TRUE(p.has("m1", "hidden"));
  EXPECT_FALSE(p.has("m1", "style"));
  EXPECT_EQ(p.attr("t1", "aria-expanded"), "false");
}

TEST(Menus, ChoosingAnItemActivatesAndClosesTheRootMenu) {
  ControlPage p(kMenuPage);
  click_at(p, center(p, "t1"));
  // The items have no place on the page while their menu is hidden, so the page is laid out again
  // before one is measured.
  p.doc.layout(400, 300);
  Point const item = center(p, "open");
  p.press(item.x, item.y);
  EXPECT_TRUE(class_list_contains(p.el("open"), "plx-menu__item--active"));
  p.release(item.x, item.y);
  // The press only marks the item; the choice is made on release. The item has no data-qvx-name,
  // so it activates under its id.
  EXPECT_EQ(p.doc.take_activated_widgets(), std::vector<std::string>{"open"});
  EXPECT_TRUE(p.has("m1", "hidden"));
  EXPECT_FALSE(class_list_contains(p.el("open"), "plx-menu__item--active"));
  EXPECT_EQ(p.attr("t1", "aria-expanded"), "false");
}

// A menu and the panel around it carry names; an item activates under its own name or id only,
// as a button does, and an item with neither activates nothing (the menu still closes).
TEST(Menus, AnItemActivatesUnderItsOwnNameOnly) {
  // The panel, the trigger and the menu all carry names, so a lookup that climbed past the item
  // would report one of them. The ids sit on the inner spans because the last item has neither id
  // nor name and the test still needs a way to find it.
  constexpr char const* kNamedMenuPage =
      "<style>body{margin:0} .t{display:block;width:100px;height:20px} .plx-menu__item{height:20px}</style>"
      "<div data-qvx-name=panel>"
      "<button id=view class=t data-qvx-name=view-trigger data-plx-toggle=menu data-plx-target='#vm'>View</button>"
      "<div id=vm class=plx-menu data-qvx-name=view-menu hidden>"
      "<div class=plx-menu__item data-qvx-name=zoom><span id=in-zoom>Zoom</span></div>"
      "<div class=plx-menu__item id=grid><span id=in-grid>Grid</span></div>"
      "<div class=plx-menu__item><span id=in-plain>Plain</span></div>"
      "</div></div>";
  struct Case {
    char const* label;
    std::vector<std::string> activated;
  } const cases[] = {{"in-zoom", {"zoom"}}, {"in-grid", {"grid"}}, {"in-plain", {}}};
  for (Case const& c : cases) {
    SCOPED_TRACE(c.label);
    ControlPage p(kNamedMenuPage);
    click_at(p, center(p, "view"));
    // Empties the list after the click that opened the menu, so that the comparison below sees
    // only what the item click activated.
    p.doc.take_activated_widgets();
    p.doc.layout(400, 300);
    click_at(p, center(p, c.label));
    EXPECT_EQ(p.doc.take_activated_widgets(), c.activated);
    EXPECT_TRUE(p.has("vm", "hidden"));
    EXPECT_EQ(p.attr("view", "aria-expanded"), "false");
  }
}

TEST(Menus, ReleaseOffThePressedItemChoosesNothing) {
  ControlPage p(kMenuPage);
  click_at(p, center(p, "t1"));
  p.doc.layout(400, 300);
  Rect const r = rect_of(p, "open");
  p.press(r.x + 2, r.y + 2);
  // The release lands 30 px below the bottom edge of the pressed item. A choice needs press and
  // release on the same item; the pressed mark is taken off either way.
  p.release(r.x + 2, r.y + r.h + 30);
  EXPECT_TRUE(p.doc.take_activated_widgets().empty());
  EXPECT_FALSE(class_list_contains(p.el("open"), "plx-menu__item--active"));
  // An item that already had the pressed class keeps it.
  set_element_class(p.impl(), p.el("cut"), "plx-menu__item--active", true);
  // The item sits in a hidden menu, so the press is made by a direct call and not through a hit
  // test. The record keeps whether the class was there before the press, and clearing takes off
  // only a class that the press itself added.
  press_plx_menu_item(p.impl(), p.el("cut"));
  EXPECT_EQ(p.impl().controls.pressed_menu_item.item, p.el("cut"));
  // The result is true because a pressed item was forgotten, even though its class stays.
  EXPECT_TRUE(clear_pressed_plx_menu_item(p.impl()));
  EXPECT_TRUE(class_list_contains(p.el("cut"), "plx-menu__item--active"));
}

TEST(Menus, SubmenuItemsAndDisabledItems) {
  ControlPage p(kMenuPage);
  DocumentImpl& d = p.impl();
  toggle_plx_menu(d, p.el("t1"), p.el("m1"));
  // A has-sub item queues its value and closes nothing.
  EXPECT_FALSE(activate_plx_menu_item(d, p.el("m1"), p.el("more")));
  // The change is final and named after the menu, with the item's data-plx-value as its value.
  EXPECT_EQ(p.changes(), (Changes{"m1=sub!"}));
  EXPECT_FALSE(p.has("m1", "hidden"));
  // A submenu item closes the root menu; the submenu keeps no "hidden" of its own.
  EXPECT_TRUE(activate_plx_menu_item(d, p.el("sub"), p.el("deep")));
  EXPECT_EQ(p.doc.take_activated_widgets(), std::vector<std::string>{"deep"});
  EXPECT_TRUE(p.has("m1", "hidden"));
  EXPECT_FALSE(p.has("sub", "hidden"));
  p.doc.layout(400, 300);
  dom::Element *menu = nullptr, *item = nullptr;
  // The choice above closed the menu, so it is opened once more and laid out before its items are
  // looked up by block.
  toggle_plx_menu(d, p.el("t1"), p.el("m1"));
  p.doc.layout(400, 300);
  // A disabled item is not found at all, and the item pointer stays null; a press on it therefore
  // has nothing to choose.
  EXPECT_FALSE(find_plx_menu_item_at(d, test::block_of(p.doc, "off"), menu, item));
  EXPECT_EQ(item, nullptr);
  ASSERT_TRUE(find_plx_menu_item_at(d, test::block_of(p.doc, "open"), menu, item));
  EXPECT_EQ(menu, p.el("m1"));
}

TEST(Menus, EscapeClosesTheRootMenuOfAnOpenSubmenu) {
  ControlPage p(kMenuPage);
  click_at(p, center(p, "t1"));
  ASSERT_FALSE(p.has("m1", "hidden"));
  // The submenu has no "hidden" of its own even while its parent is closed, so Escape must act on
  // the outer menu and leave the inner one as it is.
  EXPECT_TRUE(p.doc.dispatch(test::key(Key::Escape)).redraw_requested);
  EXPECT_TRUE(p.has("m1", "hidden"));
  EXPECT_FALSE(p.has("sub", "hidden"));
  EXPECT_EQ(p.attr("t1", "aria-expanded"), "false");
}

TEST(Menus, MenubarHoverSwitchesOnlyWhileOneIsOpen) {
  ControlPage p(kMenuPage);
  Point const t1 = center(p, "t1"), t2 = center(p, "t2");
  // With no press before it, drag() is a plain pointer move. Passing over both triggers while
  // every menu is closed opens nothing.
  p.drag(t2.x, t2.y);
  p.drag(t1.x, t1.y);
  EXPECT_TRUE(p.has("m1", "hidden"));
  EXPECT_TRUE(p.has("m2", "hidden"));
  click_at(p, t1);
  ASSERT_FALSE(p.has("m1", "hidden"));
  // With m1 open the same move switches menus: m2 opens, m1 closes, and aria-expanded changes on
  // both triggers. No press is involved.
  p.drag(t2.x, t2.y);
  EXPECT_FALSE(p.has("m2", "hidden"));
  EXPECT_TRUE(p.has("m1", "hidden"));
  EXPECT_EQ(p.attr("t2", "aria-expanded"), "true");
  EXPECT_EQ(p.attr("t1", "aria-expanded"), "false");
}

TEST(Menus, ReleaseInsideAnOpenMenusRectangleKeepsIt) {
  ControlPage p(kMenuPage);
  click_at(p, center(p, "t1"));
  p.doc.layout(400, 300);
  Rect const r = rect_of(p, "m1");
  // An empty rectangle would contain no point, and the checks below would say nothing about the
  // rule.
  ASSERT_GT(r.h, 0);
  // The hit-tested block is plain content, yet the point lies inside the menu.
  EXPECT_TRUE(click_preserves_transient_layers(p.impl(), test::block_of(p.doc, "plain"), {r.x + 1, r.y + 1}));
  // Neither the block nor the point belongs to a menu here, so the click is not kept. The call
  // after this one shows that a trigger's block is enough by itself, wherever the point is.
  EXPECT_FALSE(click_preserves_transient_layers(p.impl(), test::block_of(p.doc, "plain"), {r.x + r.w + 5, 290}));
  EXPECT_TRUE(click_preserves_transient_layers(p.impl(), test::block_of(p.doc, "t2"), {0, 0}));
  // This spot near the far corner of the 400 by 300 page lies outside the open menu, so the
  // release closes it.
  click_at(p, {390, 290});
  EXPECT_TRUE(p.has("m1", "hidden"));
}

TEST(Popovers, OwnStyleIsParkedWhileOpenAndRestored) {
  ControlPage p(
      "<style>body{margin:0}</style>"
      "<button id=t data-plx-toggle=popover data-plx-target='#pop' style='display:block;width:60px;height:20px'>"
      "P</button><div id=pop class=plx-popover hidden style='width:204px'><p>text</p></div>"
      "<button id=mt data-plx-toggle=menu data-plx-target='#m' style='display:block;height:20px'>M</button>"
      "<div id=m class=plx-menu hidden><div class=plx-menu__item>x</div></div>");
  // The middle of the 60 by 20 px trigger at the page origin.
  Point const at{30, 10};
  click_at(p, at);
  ASSERT_FALSE(p.has("pop", "hidden"));
  // The popover's own style moves to this attribute while it is open. Closing copies it back and
  // removes the attribute, so the width survives any number of openings.
  EXPECT_EQ(p.attr("pop", "data-plx-base-style"), "width:204px");
  // The open style joins the popover's own declarations with those for its placement. Only three
  // parts are searched for, which leaves the rest of the text free to change.
  std::string const style = p.attr("pop", "style");
  EXPECT_NE(style.find("width:204px"), std::string::npos) << style;
  EXPECT_NE(style.find("position:fixed"), std::string::npos) << style;
  EXPECT_NE(style.find("top:26px"), std::string::npos) << style;  // 6 px below the trigger
  EXPECT_EQ(p.attr("t", "aria-expanded"), "true");
  // Opening a menu closes the popover through the closing rule.
  toggle_plx_menu(p.impl(), p.el("mt"), p.el("m"));
  EXPECT_TRUE(p.has("pop", "hidden"));
  EXPECT_EQ(p.attr("pop", "style"), "width:204px");
  EXPECT_FALSE(p.has("pop", "data-plx-base-style"));
  EXPECT_EQ(p.attr("t", "aria-expanded"), "false");
}

// data-qvx-colorfield on the menu holds the id of the field to set. The field and its text keep
// the colour as the swatch writes it, in lower case, while the chip's style gets it in upper case.
TEST(ColorMenus, SwatchSetsTheFieldAndClosesTheMenu) {
  ControlPage p(
      "<div id=field class=plx-colorfield data-qvx-name=tint data-value='#000000'>"
      "<span class=plx-colorfield__chip></span><span class=plx-colorfield__hex>#000000</span></div>"
      "<div id=m class='plx-menu qvx-color-menu' data-qvx-colorfield=field>"
      "<div id=red class=plx-menu__item data-plx-value='#ff0000'></div>"
      "<div id=bad class=plx-menu__item data-plx-value='red;position:fixed'></div></div>");
  DocumentImpl& d = p.impl();
  dom::Element* chip = first_descendant_with_class(p.el("field"), "plx-colorfield__chip");
  dom::Element* hex = first_descendant_with_class(p.el("field"), "plx-colorfield__hex");
  EXPECT_TRUE(activate_plx_menu_item(d, p.el("m"), p.el("red")));
  EXPECT_EQ(p.attr("field", "data-value"), "#ff0000");
  EXPECT_EQ(chip->get_attribute("style"), "--c:#FF0000;background:#FF0000");
  ASSERT_NE(hex->first_child(), nullptr);
  EXPECT_EQ(node_text(hex->first_child(), ComputedStyle::WhiteSpace::Normal), "#ff0000");
  // The change carries the field's data-qvx-name, not the id of the menu or the swatch.
  EXPECT_EQ(p.changes(), (Changes{"tint=#ff0000!"}));
  EXPECT_TRUE(p.has("m", "hidden"));
  // The swatch has an id, yet picking a colour activates no widget; the change above is the only
  // thing reported.
  EXPECT_TRUE(p.doc.take_activated_widgets().empty());
  // Text that is not a colour never reaches the chip's style.
  remove_attribute_on_element(d, p.el("m"), "hidden");
  // The value holds a second declaration after the semicolon. It is refused as a whole, so the
  // chip keeps the last colour it was given, and the menu closes all the same.
  activate_plx_menu_item(d, p.el("m"), p.el("bad"));
  EXPECT_EQ(chip->get_attribute("style"), "--c:#FF0000;background:#FF0000");
  EXPECT_TRUE(p.has("m", "hidden"));
}

// A press goes to what is painted on top: a swatch of an open menu that lies over another colour
// field's chip picks its colour and closes the menu; the chip under it starts no drag.
TEST(ColorMenus, ASwatchOverAnotherFieldsChipPicksItsColour) {
  // The first button takes y 0 to 20. The menu is positioned at top 20 and takes no space in the
  // flow, so field b's chip lands on the same 20 px as the swatch, below it because of the
  // z-index. The menu has no "hidden" and is open from the start.
  ControlPage p(
      "<style>body{margin:0} .plx-colorfield__chip{display:block;width:40px;height:20px}"
      " #m{position:absolute;left:0;top:20px;z-index:10;width:60px} .plx-menu__item{display:block;height:20px}"
      "</style>"
      "<div id=a data-qvx-widget=color data-qvx-name=text data-value='#000000'>"
      "<button class='plx-swatch plx-colorfield__chip' data-plx-toggle=menu data-plx-target='#m'></button>"
      "<div id=m class='plx-menu plx-menu--swatches' data-qvx-colorfield=a>"
      "<button id=red class='plx-swatch plx-menu__item' data-plx-value='#ff0000'></button></div></div>"
      "<div id=b class=plx-colorfield data-qvx-widget=colorfield data-qvx-name=fill data-value='#0000FF'>"
      "<span id=chip class=plx-colorfield__chip></span></div>");
  Point const swatch = center(p, "red");
  // Guards the setup: without the overlap the press could not tell which of the two is on top.
  ASSERT_TRUE(rect_contains(rect_of(p, "chip"), swatch));
  p.press(swatch.x, swatch.y);
  // 0 means that no part of a colour field is being dragged.
  EXPECT_EQ(p.impl().controls.colorfield_drag.dragged_part, 0);
  p.release(swatch.x, swatch.y);
  EXPECT_EQ(p.attr("a", "data-value"), "#ff0000");
  EXPECT_TRUE(p.has("m", "hidden"));
  EXPECT_EQ(p.attr("b", "data-value"), "#0000FF");
  EXPECT_EQ(p.changes(), (Changes{"text=#ff0000!"}));
}

TEST(Menus, PressedItemIsForgottenWhenItGoes) {
  ControlPage p(kMenuPage);
  press_plx_menu_item(p.impl(), p.el("cut"));
  ASSERT_NE(p.impl().controls.pressed_menu_item.item, nullptr);
  // New text replaces the children of the menu, and the pressed item is one of them. The record
  // holds a bare pointer, so it has to be cleared here, before the release below could use it.
  EXPECT_TRUE(set_text_on_element(p.impl(), p.el("m2"), "gone"));  // the item is removed
  EXPECT_EQ(p.impl().controls.pressed_menu_item.item, nullptr);
  Point const at = center(p, "plain");
  p.release(at.x, at.y);  // nothing left to unpress
  EXPECT_TRUE(p.doc.take_activated_widgets().empty());
}

// The closing rule remembers a DOM where it found nothing to close. Whatever opens a layer after
// that (a class, "hidden" or "aria-expanded" change, an inserted node, a reload) must bring the
// walk back, so that the next plain click still closes the layer.
constexpr char const* kClosedPage =
    "<style>body{margin:0}</style>"
    "<button id=t data-plx-toggle=menu data-plx-target='#m' aria-expanded=false "
    "style='display:block;width:60px;height:20px'>M</button>"
    "<div id=m class=plx-menu hidden><div class=plx-menu__item>x</div></div>"
    "<div id=latent>latent</div>"
    "<div id=plain style='height:40px'>plain</div>";

// The rule's record matches the DOM as it stands: a release would walk nothing.
bool rule_skips_walk(ControlPage& p) {
  DocumentImpl const& d = p.impl();
  ControlState::ClosedLayers const& seen = d.controls.closed_layers;
  return d.model.dom && seen.dom == d.model.dom && seen.generation == d.model.dom_generation &&
         seen.tree == d.model.dom->tree_version() && seen.attributes == d.controls.attribute_changes;
}

TEST(ClosingRule, PlainClicksSkipTheWalkUntilSomethingOpensALayer) {
  struct Case {
    char const* name;
    // The lambdas capture nothing, so they convert to a plain function pointer. Only the "insert"
    // case uses the detached element; the others ignore it.
    void (*open)(ControlPage&, dom::Element* detached);
    char const* id;  // the opened layer, or the trigger for "aria-expanded"
  };
  Case const cases[] = {
      {"class",
       [](ControlPage& p, dom::Element*) {
         // The element is visible and has no "hidden", so the class alone turns it into an open
         // popover.
         set_attribute_on_element(p.impl(), p.el("latent"), "class", "plx-popover");
       },
       "latent"},
      {"hidden", [](ControlPage& p, dom::Element*) { remove_attribute_on_element(p.impl(), p.el("m"), "hidden"); },
       "m"},
      {"aria-expanded",
       [](ControlPage& p, dom::Element*) { set_attribute_on_element(p.impl(), p.el("t"), "aria-expanded", "true"); },
       "t"},
      // Its attributes were set before the rule last walked: only the tree changes.
      {"insert",
       [](ControlPage& p, dom::Element* detached) { ASSERT_TRUE(p.impl().model.dom->body()->append_child(detached)); },
       "inserted"},
      {"reload",
       [](ControlPage& p, dom::Element*) {
         std::string html = kClosedPage;
         // The search text is 15 characters long. Putting "plx-menu" in its place drops only the
         // "hidden" attribute, so the reloaded page starts with the menu open.
         html.replace(html.find("plx-menu hidden"), 15, "plx-menu");
         p.doc.set_html(html);
       },
       "m"},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    ControlPage p(kClosedPage);
    // Unless inserted, the DOM frees it with itself.
    dom::Element* const detached = p.impl().model.dom->create_element("div");
    ASSERT_NE(detached, nullptr);
    ASSERT_TRUE(detached->set_attribute("id", "inserted"));
    ASSERT_TRUE(detached->set_attribute("class", "qvx-select__menu"));
    // This click walks the document, finds nothing open and stores the record. The second one must
    // leave the record valid, or every plain click would pay for a walk.
    click_at(p, center(p, "plain"));
    EXPECT_TRUE(rule_skips_walk(p)) << "nothing open: the rule remembers the DOM";
    click_at(p, center(p, "plain"));
    EXPECT_TRUE(rule_skips_walk(p)) << "a plain click changes nothing the rule reads";
    // In the reload case the old DOM goes, and the detached element with it, so nothing after this
    // call may use that pointer.
    c.open(p, detached);
    EXPECT_FALSE(rule_skips_walk(p));
    // The change may have moved "plain", so its centre is measured on a new layout.
    p.doc.layout(400, 300);
    click_at(p, center(p, "plain"));
    // In this case the menu was hidden all along and only the trigger claimed to be open, so the
    // attribute is what has to be put back. In the other cases the layer itself must be hidden
    // again.
    if (std::string_view(c.name) == "aria-expanded")
      EXPECT_EQ(p.attr(c.id, "aria-expanded"), "false");
    else
      EXPECT_TRUE(p.has(c.id, "hidden"));
    // The closing click changed the DOM; the next one finds nothing and remembers again.
    EXPECT_FALSE(rule_skips_walk(p));
    // Closing wrote attributes and so made the record stale. It takes one more click, with nothing
    // left to close, to store a new one.
    click_at(p, center(p, "plain"));
    EXPECT_TRUE(rule_skips_walk(p));
  }
}

// The record says only that no layer was open. It must not lead to the answer that no click is to
// be kept, because a press on a trigger opens its menu before the release asks.
TEST(ClosingRule, KnownClosedDocumentStillKeepsTriggerClicks) {
  ControlPage p(kClosedPage);
  click_at(p, center(p, "plain"));
  ASSERT_TRUE(rule_skips_walk(p));
  // The hit block's own chain is still looked at: a trigger press keeps (and opens) its menu.
  EXPECT_TRUE(click_preserves_transient_layers(p.impl(), test::block_of(p.doc, "t"), center(p, "t")));
  EXPECT_FALSE(click_preserves_transient_layers(p.impl(), test::block_of(p.doc, "plain"), center(p, "plain")));
  // The press opens the menu, which makes the record stale, and the release that follows has to
  // keep what the press has just opened.
  click_at(p, center(p, "t"));
  EXPECT_FALSE(p.has("m", "hidden"));
  EXPECT_EQ(p.attr("t", "aria-expanded"), "true");
}

}  // namespace
}  // namespace quorvex::detail

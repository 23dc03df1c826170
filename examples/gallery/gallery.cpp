// The widget gallery page. Sections are cards in a wrapping grid under an application shell
// (menu bar, toolbar, status bar); every builder of the widget library appears at least once.
#include "gallery.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace quorvex::gallery {
namespace {

// The first node of the subtree (itself included) whose attribute `name` is `value`.
WidgetNode* node_with_attr(WidgetNode& node, std::string_view name, std::string_view value) {
  // A node's own attributes are tested before its children, and each child's subtree is finished
  // before the next one starts, so with several matches the earliest in document order wins.
  for (WidgetAttribute const& a : node.attrs)
    if (a.name == name && a.value == value) return &node;
  for (WidgetNode& child : node.children)
    if (WidgetNode* found = node_with_attr(child, name, value)) return found;
  // Null is a normal answer here: callers test it and skip their edit.
  return nullptr;
}
WidgetNode* node_with_id(WidgetNode& node, std::string_view id) { return node_with_attr(node, "id", id); }
// The whole attribute value is compared, so a node whose class lists several names is found only
// by that exact list, not by one name from it.
WidgetNode* node_with_class(WidgetNode& node, std::string_view cls) { return node_with_attr(node, "class", cls); }

// Gives a view of the attribute's value, not a copy made for the caller. A missing attribute and
// an empty one both come back empty.
std::string_view attr_of(WidgetNode const& node, std::string_view name) {
  for (WidgetAttribute const& a : node.attrs)
    if (a.name == name) return a.value;
  return {};
}

// A "#rrggbb" colour as hue (degrees), saturation and value (0 to 1); black when it does not parse.
struct Hsv {
  double h = 0, s = 0, v = 0;
};
// Hue comes from which channel is largest and how far apart the other two are. For #3d8bfd (61,
// 139, 253) blue leads with a spread of 192, so the hue is ((61 - 139) / 192 + 4) * 60, about
// 215.6 degrees; saturation is 192 / 253, about 0.76, and value 253 / 255, about 0.99.
Hsv hsv_of(std::string_view hex) {
  unsigned rgb = 0;
  // The length and the # are tested first. The digits are copied into a string because sscanf
  // needs a terminating zero, which a string_view does not promise.
  if (hex.size() != 7 || hex[0] != '#' || std::sscanf(std::string(hex.substr(1)).c_str(), "%6x", &rgb) != 1) return {};
  double const r = ((rgb >> 16) & 255) / 255.0, g = ((rgb >> 8) & 255) / 255.0, b = (rgb & 255) / 255.0;
  double const hi = std::max({r, g, b}), lo = std::min({r, g, b}), d = hi - lo;
  // Black has hi == 0 and would divide by zero, so its saturation is set to 0.
  Hsv out{0, hi > 0 ? d / hi : 0, hi};
  // Greys have no spread between channels: their hue stays 0 and the divisions by d are skipped.
  if (d > 0) {
    // hi is a copy of one of the three channels, so comparing it with == is exact. On a tie the
    // earlier channel is taken.
    double const h = hi == r ? std::fmod((g - b) / d, 6.0) : hi == g ? (b - r) / d + 2 : (r - g) / d + 4;
    // A red that leans to blue gives a negative h: #ff0080 yields about -0.5, so -30 degrees,
    // which the added turn brings to about 330. The result stays from 0 up to, but not including,
    // 360.
    out.h = std::fmod(h * 60 + 360, 360.0);
  }
  return out;
}
// The fully saturated colour of a hue, as "#rrggbb".
std::string hue_colour(double h) {
  // In each 60 degree sector one channel is full, one is zero and the third is x, which rises and
  // falls between 0 and 1. At hue 215.6, h / 60 is about 3.59 and x about 0.41; sector 3 then
  // gives {0, x, 1}, which is #0068ff.
  double const x = 1 - std::fabs(std::fmod(h / 60, 2.0) - 1);
  double rgb[3] = {0, 0, 0};
  // The remainder maps 360 back to sector 0. A negative hue would index before the table, so h
  // must not be below 0; hsv_of() keeps to that.
  int const sector = int(h / 60) % 6;
  double const order[6][3] = {{1, x, 0}, {x, 1, 0}, {0, 1, x}, {0, x, 1}, {x, 0, 1}, {1, 0, x}};
  for (int i = 0; i < 3; ++i) rgb[i] = order[sector][i];
  // Exactly room for the #, six digits and the terminating zero. Each channel lies between 0 and
  // 255, so it takes two digits.
  char out[8];
  std::snprintf(out, sizeof out, "#%02x%02x%02x", int(std::lround(rgb[0] * 255)), int(std::lround(rgb[1] * 255)),
                int(std::lround(rgb[2] * 255)));
  return out;
}

// The card of one section, in the demo sheet's grid.
View::Scope section(View& v, std::string_view title, std::string_view key) {
  // Callers keep the returned scope in a local variable, so what they build next goes inside the
  // card until that variable ends.
  return v.card(title, "qvx-demo-section", key);
}

// A card's content, padded; `form` lines the labels up in one column.
View::Scope card_body(View& v, std::string_view key, bool form, std::string_view extra_style = {}) {
  View::Scope body = v.container(form ? "plx-form" : "", key);
  // The extra style is joined straight onto the padding, which has no closing semicolon, so a
  // caller's text must begin with one, as in ";min-height:330px".
  body.ref().attr("style", std::string("display:flex;flex-direction:column;gap:var(--plx-s-3);padding:12px 14px 14px") +
                               std::string(extra_style));
  return body;
}

void file_menu(View& v) {
  v.menu_item("New", "file", "Ctrl+N", "file-new");
  v.menu_item("Open…", "folder-open", "Ctrl+O", "file-open");
  v.menu_item("Save", "save", "Ctrl+S", "file-save");
  v.menu_separator("file-sep");
  v.menu_item("Quit", "", "Ctrl+Q", "file-quit");
}

// The Edit menu; `prefix` keeps the item names of its two copies apart.
void edit_menu(View& v, std::string const& prefix) {
  v.menu_item("Undo", "undo", "Ctrl+Z", prefix + "undo");
  v.menu_item("Redo", "redo", "Ctrl+Shift+Z", prefix + "redo");
  v.menu_separator(prefix + "sep-1");
  v.menu_item("Cut", "cut", "Ctrl+X", prefix + "cut");
  v.menu_item("Copy", "copy", "Ctrl+C", prefix + "copy");
  v.menu_item("Paste", "paste", "Ctrl+V", prefix + "paste");
  v.menu_separator(prefix + "sep-2");
  v.submenu(
      "Transform",
      [&prefix](View& sub) {
        sub.menu_item("Move", "move", "G", prefix + "move");
        sub.menu_item("Rotate", "refresh", "R", prefix + "rotate");
        sub.menu_item("Scale", "expand", "S", prefix + "scale");
      },
      "gizmo", prefix + "transform");
  {
    // An item assembled by hand: its icon, label and shortcut are separate spans, built while the
    // item's scope is open.
    auto custom = v.menu_item_custom(prefix + "preferences");
    v.element_ref("span", "plx-menu__icon", "__custom-icon");
    v.element_ref("span", "plx-menu__label-text", "__custom-label").text("Preferences…");
    v.element_ref("span", "plx-menu__shortcut", "__custom-shortcut").text("Ctrl+,");
  }
}

void view_menu(View& v) {
  v.menu_item("Zoom in", "zoom-in", "Ctrl++", "view-zoom-in");
  v.menu_item("Zoom out", "zoom-out", "Ctrl+-", "view-zoom-out");
  v.menu_item("Full screen", "expand", "F11", "view-full");
}

void menu_bar(View& v) {
  auto bar = v.menu_bar("gallery-menubar");
  v.menu_brand("Quorvex", "pellax", "gallery-brand");
  v.menu_button("File", file_menu, "file");
  // The lambda fits the two-argument edit_menu() to a builder that takes only the view. Its prefix
  // makes names such as edit-undo, while the copy in the Menus card makes demo-edit-undo.
  v.menu_button("Edit", [](View& m) { edit_menu(m, "edit-"); }, "edit");
  v.menu_button("View", view_menu, "view");
  v.menu_spacer("gallery-menu-spacer");
  v.menu_meta("Pellax 0.6.2", "gallery-menu-meta");
}

// The handlers hold a reference to the State, so it must outlive the view that keeps them.
void form_section(View& v, State& s) {
  auto card = section(v, "Form controls", "section-form");
  auto form = card_body(v, "form-body", true);
  // Changes arrive as text: "true" sets the flag and any other text clears it.
  v.checkbox("Enabled", s.enabled, "enabled").on_change([&s](std::string_view value) { s.enabled = value == "true"; });
  v.checkbox("Wireframe", s.wireframe, "wireframe").on_change([&s](std::string_view value) {
    s.wireframe = value == "true";
  });
  v.toggle("Snap to grid", s.snap, "snap").on_change([&s](std::string_view value) { s.snap = value == "true"; });
  v.input("Name", s.name, "", "name").on_change([&s](std::string_view value) { s.name = std::string(value); });
  // The password, the opacity and the notes below are fixed samples without a handler, so no State
  // field follows them.
  v.password("Password", "correct horse", "password");
  v.input("Opacity", "0.8", "number", "opacity");
  v.dropdown("Quality", {"Low", "Medium", "High", "Ultra"}, s.quality, "quality").on_change([&s](std::string_view value) {
    s.quality = std::string(value);
  });
  v.button_group("Align", {"Left", "Center", "Right"}, s.align, "align").on_change([&s](std::string_view value) {
    s.align = std::string(value);
  });
  v.textarea("Notes", "Lit from the left, soft shadows.", 3, "notes");
}

void values_section(View& v, State& s) {
  auto card = section(v, "Values", "section-values");
  auto body = card_body(v, "values-body", true);
  v.slider("Volume", s.volume, 0, 10, "volume").on_change([&s](std::string_view value) {
    // The copy supplies the terminating zero strtod needs. Text that does not start with a number
    // becomes 0.
    s.volume = std::strtod(std::string(value).c_str(), nullptr);
  });
  v.knob("Gain", s.gain, 0, 1, false, "gain").on_change([&s](std::string_view value) {
    s.gain = std::strtod(std::string(value).c_str(), nullptr);
  });
  v.knob("Pan", s.pan, -1, 1, true, "pan").on_change([&s](std::string_view value) {
    s.pan = std::strtod(std::string(value).c_str(), nullptr);
  });
  v.combo("Scale", 1.25, 0.01, "scale");
  v.vec("Position", {"X", "Y", "Z"}, {1.5, 0, -2}, "position");
  v.vec("Size", {"W", "H"}, {640, 480}, "size", 1, true);
}

// Builds the three fields first, then, if layers are to be shown open, edits the nodes just made
// for Tint so that its picker looks opened at the current colour.
void colour_section(View& v, State& s) {
  auto card = section(v, "Colour", "section-colour");
  // Room below the last field for its open picker.
  auto body = card_body(v, "colour-body", true, ";min-height:330px");
  v.color_field("Swatch", "#ff8a3a", {"#ff5f5f", "#ffb547", "#3dd68a", "#4cc3ff", "#4d9fff", "#b47cff", "#ff6fae", "#ffffff"},
                "swatch");
  v.input("Accent", "#8b6dff", "color", "accent");
  // The reference is kept because the searches below start at this field's node, which keeps them
  // from matching parts of the other colour fields.
  WidgetRef tint = v.colorfield("Tint", s.tint, "tint").on_change([&s](std::string_view value) {
    s.tint = std::string(value);
  });
  if (!s.open_layers) return;
  // The picker as its caret opens it: 6 px below the field, its own width kept.
  WidgetNode* field = tint.node();
  // The id contains the key "tint" given to the field above, so a change of key needs the same
  // change here; otherwise the lookup finds nothing and the picker stays closed without an error.
  if (WidgetNode* picker = field ? node_with_id(*field, "qvx-cf-tint-picker") : nullptr) {
    v.remove_attr(*picker, "hidden");
    v.set_attr(*picker, "data-plx-base-style", "width:204px");
    v.set_attr(*picker, "style",
               "width:204px;display:flex;position:absolute;left:0px;top:100%;margin-top:6px;overflow:auto;z-index:400");
  }
  if (WidgetNode* caret = field ? node_with_class(*field, "plx-colorfield__caret") : nullptr)
    v.set_attr(*caret, "aria-expanded", "true");
  // What the picker shows when it opens: the hue behind the square, the cursors at the colour.
  Hsv const c = hsv_of(s.tint);
  // Setting the style replaces it, so the square's existing declarations are read and put back in
  // front of the hue.
  if (WidgetNode* square = field ? node_with_class(*field, "plx-color-square") : nullptr)
    v.set_attr(*square, "style", std::string(attr_of(*square, "style")) + ";--hue:" + hue_colour(c.h));
  // Saturation runs from left to right and value from bottom to top, hence 1 - c.v for the top.
  // The default tint puts the cursor about 76% across and under 1% down.
  if (WidgetNode* cursor = field ? node_with_class(*field, "plx-color-square__cursor") : nullptr)
    v.set_attr(*cursor, "style", "left:" + format_percent(c.s) + ";top:" + format_percent(1 - c.v));
  // The bar spans the full 360 degrees, so hue 215.6 sits about 60% along it.
  if (WidgetNode* cursor = field ? node_with_class(*field, "plx-hue-bar__cursor") : nullptr)
    v.set_attr(*cursor, "style", "left:" + format_percent(c.h / 360));
}

void menus_section(View& v, State& s) {
  auto card = section(v, "Menus", "section-menus");
  // Room below the bar for the open menu.
  auto body = card_body(v, "menus-body", false, ";min-height:236px");
  {
    auto bar = v.menu_bar("demo-menubar");
    // Makes the bar the reference box for absolutely positioned content inside it, which the left
    // and top of the opened menu rely on.
    bar.ref().attr("style", "position:relative");
    v.menu_button("Edit", [](View& m) { edit_menu(m, "demo-edit-"); }, "demo-edit");
    // Passes the id of a menu instead of a builder. Menu ids are qvx-menu- followed by the
    // button's key, so this one names the File menu that menu_bar() makes.
    v.menu_button("Help", "qvx-menu-file", "demo-help");
  }
  // Has to follow the block above, because the menu and its trigger are looked up by names which
  // those calls create.
  if (s.open_layers) {
    // Opened as a click on its trigger opens it: under the trigger, a flex column on top.
    v.find_widget("qvx-menu-demo-edit")
        .remove_attr("hidden")
        .attr("style", "display:flex;position:absolute;left:6px;top:100%;flex-direction:column;align-items:stretch;z-index:400");
    v.find_widget("demo-edit").attr("aria-expanded", "true");
  }
}

void tree_and_text_section(View& v) {
  auto card = section(v, "Tree and text", "section-tree");
  {
    auto tree = v.tree("scene-tree");
    // Rows are added as one flat list; the leading number gives the depth. Camera, Cube and Key
    // light at 1 therefore sit under World at 0, and Materials at 0 starts a new branch.
    v.tree_row("World", TreeRowOptions{0, false, "layers", true, true, false, {}}, "row-world");
    v.tree_row("Camera", TreeRowOptions{1, false, "gizmo", false, false, true, "eye"}, "row-camera");
    v.tree_row("Cube", TreeRowOptions{1, true, "cube", true, false, true, "eye"}, "row-cube");
    v.tree_row("Key light", TreeRowOptions{1, false, "sun", false, false, true, "lock"}, "row-light");
    v.tree_row("Materials", TreeRowOptions{0, false, "image", true, false, false, {}}, "row-materials");
    // The short form takes its flag before the depth, the reverse of the order in TreeRowOptions.
    v.tree_row("Untitled", false, 1, "row-untitled");
  }
  auto body = card_body(v, "text-body", false);
  v.heading(2, "Heading", {}, "h2");
  v.heading(6, "Overline", {}, "h6");
  v.paragraph("Body copy in IBM Plex Sans; numbers and code in JetBrains Mono.", {}, "para");
  {
    auto line = v.element("p", {}, "mixed");
    v.text("Press ", "mixed-1");
    // Goes through html() because the kbd and code tags must become elements; text() is used for
    // the plain words before it.
    v.html("<kbd>Ctrl</kbd> + <kbd>K</kbd> to search, or see <code>View::button</code>.", "mixed-2");
  }
  {
    auto panel = v.panel("nested-panel");
    panel.ref().attr("style", "padding:10px 12px");
    v.element_ref("div", "plx-text-dim", "panel-note").text("A form panel: bordered and raised.");
    // Stays in the tree but takes no room in the card.
    v.panel_ref("empty-panel").attr("style", "display:none");
  }
}

void layout_section(View& v) {
  auto card = section(v, "Layout", "section-layout");
  auto body = card_body(v, "layout-body", false);
  {
    auto open = v.foldout("Transform", true, "fold-transform");
    v.paragraph("A foldout's body holds any content; its header toggles it.", {}, "fold-text");
  }
  {
    // The body's content is built even though the foldout starts closed.
    auto closed = v.foldout("Material", false, "fold-material");
    v.paragraph("Hidden while collapsed.", {}, "fold-hidden");
  }
  {
    auto split = v.container({}, "split-row");
    split.ref().attr("style", "display:flex;height:56px;border:1px solid var(--plx-line);border-radius:var(--plx-r-2)");
    // A zero flex basis with equal growth splits the row evenly, whatever the length of each
    // pane's text.
    char const* pane = "flex:1 1 0px;display:flex;align-items:center;justify-content:center;color:var(--plx-text-dim)";
    v.container_ref({}, "split-left").attr("style", pane).text("Left");
    v.splitter(false, "split-v");
    v.container_ref({}, "split-right").attr("style", pane).text("Right");
  }
  {
    // The stage is positioned so that the floating toolbars can be placed by left and top within
    // it, while its column packs the canvas and the splitter at the bottom.
    auto stage = v.container({}, "stage");
    stage.ref().attr("style",
                     "position:relative;display:flex;flex-direction:column;justify-content:flex-end;height:150px;"
                     "border-radius:var(--plx-r-2);background:var(--plx-stage)");
    {
      auto tools = v.floating_toolbar(FloatingToolbarOptions{true, false, {}, "left:8px;top:8px"}, "float-v");
      v.icon_button("cursor", "float-select");
      v.icon_button("move", "float-move");
      v.toolbar_separator("float-sep");
      v.icon_button("pencil", "float-draw");
    }
    {
      // Starting at 64px leaves the first toolbar, which starts at 8px, 56px of width before the
      // two would overlap.
      auto tools = v.floating_toolbar(FloatingToolbarOptions{false, true, {}, "left:64px;top:8px"}, "float-h");
      v.icon_button("play", "float-play");
      v.icon_button("pause", "float-pause");
      v.icon_button("stop", "float-stop");
    }
    v.canvas("gallery-canvas").attr("style", "align-self:flex-end;width:96px;height:48px;margin:8px");
    v.splitter(true, "split-h");
  }
}

void status(View& v, State& s) {
  auto bar = v.status_bar("gallery-status");
  v.element_ref("span", "plx-statusbar__item", "status-ready").text("Ready");
  // The theme and the name are read while building, so the bar shows what the State held at the
  // last rebuild.
  v.element_ref("span", "plx-statusbar__item", "status-theme").text(s.light ? "Light theme" : "Dark theme");
  v.element_ref("span", "plx-statusbar__item", "status-name").text(s.name);
}

}  // namespace

void toolbar(View& v, State& s) {
  auto tools = v.toolbar("gallery-toolbar");
  v.icon_button("folder-open", "tool-open");
  v.icon_button("save", "tool-save");
  v.toolbar_separator("tool-sep-1");
  v.icon_button("undo", "tool-undo");
  v.icon_button("redo", "tool-redo");
  v.toolbar_separator("tool-sep-2");
  v.button("Run", true, "tool-run");
  v.button("Stop", false, "tool-stop");
  v.toolbar_separator("tool-sep-3");
  v.button_group("Theme", {"Dark", "Light"}, s.light ? "Light" : "Dark", "theme").on_change([&s](std::string_view value) {
    // The State is changed before the rebuild is requested, so the next build already sees the new
    // theme.
    s.light = value == "Light";
    // A host may leave this callback unset, and calling an empty std::function throws.
    if (s.request_rebuild) s.request_rebuild();
  });
}

void sections(View& v, State& s) {
  // The grid keeps its rows packed at the top of whatever height its parent gives it.
  auto grid = v.container("qvx-demo-grid", "gallery-grid");
  grid.ref().attr("style", "padding:16px");
  // The order of these calls is the order of the cards in the grid.
  form_section(v, s);
  values_section(v, s);
  colour_section(v, s);
  menus_section(v, s);
  tree_and_text_section(v);
  layout_section(v);
}

void build(View& v, State& s) {
  // A selector holds its value until it is set again: the dark theme sets its own (empty, which
  // no Pellax variant rule keys on) so that switching back from light takes effect.
  v.selector("dark", s.light ? "lighter" : "");
  menu_bar(v);
  toolbar(v, s);
  {
    // The body takes the height the bars leave.
    auto page = v.container({}, "gallery-body");
    page.ref().attr("style", "flex:1 1 auto");
    sections(v, s);
  }
  status(v, s);
}

std::string page_html(State& state) {
  View view(ViewTheme::Pellax);
  // build() has to run inside a build pass, which rebuild() provides. The handlers that refer to
  // the State belong to this local view, and the caller receives only the finished text.
  view.rebuild(nullptr, [&](View& v) { build(v, state); });
  return view.to_html_document();
}

}  // namespace quorvex::gallery

"""The widget gallery from Python: the same page as the native gallery (menu bar, toolbar, cards
of form controls, values, colours, menus, tree and text, layout, lists, status bar) built through the
`_quorvex` View bindings, in the application shell's window.

    python gallery.py [--light] [--frames N] [--headless]

--frames N quits after N frames; --headless builds the page without a window and prints its
size and the View's diagnostics (exit status 1 when there are any).
"""

import argparse
import sys

import _quorvex as qv


class State:
    """Values the controls show; changes made in the page are written back here."""

    def __init__(self, light=False):
        self.light = light
        self.enabled, self.wireframe, self.snap = True, False, True
        self.name = "Cube.001"
        self.quality = "Medium"
        self.align = "Center"
        self.volume, self.gain, self.pan = 6.0, 0.65, -0.35
        self.tint = "#3d8bfd"
        self.running = False
        self.layers = {2}  # the selected rows of the layer list
        self.fruit = qv.IndexSelection()
        self.request_rebuild = None


def setter(state, attr, convert=str):
    return lambda value: setattr(state, attr, convert(value))


def card_body(v, key, form, build, extra_style=""):
    """A card's content, padded; `form` lines the labels up in one column."""
    body = v.container("plx-form" if form else "", key, build)
    body.attr("style", "display:flex;flex-direction:column;gap:var(--plx-s-3);padding:12px 14px 14px" + extra_style)


def file_menu(v):
    v.menu_item("New", "file", "Ctrl+N", "file-new")
    v.menu_item("Open…", "folder-open", "Ctrl+O", "file-open")
    v.menu_item("Save", "save", "Ctrl+S", "file-save")
    v.menu_separator("file-sep")
    v.menu_item("Quit", "", "Ctrl+Q", "file-quit")


def edit_menu(prefix):
    def build(v):
        v.menu_item("Undo", "undo", "Ctrl+Z", prefix + "undo")
        v.menu_item("Redo", "redo", "Ctrl+Shift+Z", prefix + "redo")
        v.menu_separator(prefix + "sep-1")
        v.menu_item("Cut", "cut", "Ctrl+X", prefix + "cut")
        v.menu_item("Copy", "copy", "Ctrl+C", prefix + "copy")
        v.menu_item("Paste", "paste", "Ctrl+V", prefix + "paste")
        v.menu_separator(prefix + "sep-2")

        def transform(sub):
            sub.menu_item("Move", "move", "G", prefix + "move")
            sub.menu_item("Rotate", "refresh", "R", prefix + "rotate")
            sub.menu_item("Scale", "expand", "S", prefix + "scale")
        v.submenu("Transform", transform, "gizmo", prefix + "transform")

        def preferences(v):
            v.element("span", "plx-menu__icon", "__custom-icon")
            v.element("span", "plx-menu__label-text", "__custom-label").text("Preferences…")
            v.element("span", "plx-menu__shortcut", "__custom-shortcut").text("Ctrl+,")
        v.menu_item_custom(prefix + "preferences", preferences)
    return build


def view_menu(v):
    v.menu_item("Zoom in", "zoom-in", "Ctrl++", "view-zoom-in")
    v.menu_item("Zoom out", "zoom-out", "Ctrl+-", "view-zoom-out")
    v.menu_item("Full screen", "expand", "F11", "view-full")


def shell_bars(v, s):
    def bar(v):
        v.menu_brand("Quorvex", "pellax", "gallery-brand")
        v.menu_button("File", file_menu, "file")
        v.menu_button("Edit", edit_menu("edit-"), "edit")
        v.menu_button("View", view_menu, "view")
        v.menu_spacer("gallery-menu-spacer")
        v.menu_meta("Pellax 0.6.2", "gallery-menu-meta")
    v.menu_bar("gallery-menubar", bar)

    def switch_theme(value):
        s.light = value == "Light"
        if s.request_rebuild:
            s.request_rebuild()

    def tools(v):
        v.icon_button("folder-open", "tool-open")
        v.icon_button("save", "tool-save")
        v.toolbar_separator("tool-sep-1")
        v.icon_button("undo", "tool-undo")
        v.icon_button("redo", "tool-redo")
        v.toolbar_separator("tool-sep-2")
        v.button("Run", True, "tool-run")
        v.button("Stop", False, "tool-stop")
        v.toolbar_separator("tool-sep-3")
        v.button_group("Theme", ["Dark", "Light"], "Light" if s.light else "Dark", "theme").on_change(switch_theme)
    v.toolbar("gallery-toolbar", tools)


def section(v, title, key, build):
    v.card(title, "qvx-demo-section", key, build)


def form_section(v, s):
    def body(v):
        v.checkbox("Enabled", s.enabled, "enabled").on_change(lambda value: setattr(s, "enabled", value == "true"))
        v.checkbox("Wireframe", s.wireframe, "wireframe").on_change(
            lambda value: setattr(s, "wireframe", value == "true"))
        v.toggle("Snap to grid", s.snap, "snap").on_change(lambda value: setattr(s, "snap", value == "true"))
        v.input("Name", s.name, "", "name").on_change(setter(s, "name"))
        v.password("Password", "correct horse", "password")
        v.input("Opacity", "0.8", "number", "opacity")
        v.dropdown("Quality", ["Low", "Medium", "High", "Ultra"], s.quality, "quality")
        v.button_group("Align", ["Left", "Center", "Right"], s.align, "align").on_change(setter(s, "align"))
        v.textarea("Notes", "Lit from the left, soft shadows.", 3, "notes")
    section(v, "Form controls", "section-form", lambda v: card_body(v, "form-body", True, body))


def values_section(v, s):
    def body(v):
        v.slider("Volume", s.volume, 0, 10, "volume")
        v.knob("Gain", s.gain, 0, 1, False, "gain")
        v.knob("Pan", s.pan, -1, 1, True, "pan")
        v.combo("Scale", 1.25, 0.01, "scale")
        # The multi-channel field, laid out as the native vector builder lays it out: a field
        # with a label and one drag combo per channel.
        for label, values, step, linear, key in (("Position", (("X", 1.5), ("Y", 0), ("Z", -2)), 0.01, False,
                                                  "position"),
                                                 ("Size", (("W", 640), ("H", 480)), 1, True, "size")):
            def field(v, label=label, values=values, step=step, linear=linear, key=key):
                v.element("span", "plx-field__label", "__label").text(label)

                def channels(v):
                    for index, (channel, value) in enumerate(values):
                        v.combo(channel, value, step, "%s-%d" % (key, index), linear)
                v.container("plx-vec", "__vec", channels)
            v.element("div", "plx-field plx-field--vec", key, field).attr("data-qvx-widget", "vec")
    section(v, "Values", "section-values", lambda v: card_body(v, "values-body", True, body))


def colour_section(v, s):
    def body(v):
        v.color_field("Swatch", "#ff8a3a", ["#ff5f5f", "#ffb547", "#3dd68a", "#4cc3ff", "#4d9fff", "#b47cff",
                                            "#ff6fae", "#ffffff"], "swatch")
        v.input("Accent", "#8b6dff", "color", "accent")
        v.colorfield("Tint", s.tint, "tint").on_change(setter(s, "tint"))
    section(v, "Colour", "section-colour", lambda v: card_body(v, "colour-body", True, body, ";min-height:330px"))


def menus_section(v, s, open_layers):
    def body(v):
        def bar(v):
            v.menu_button("Edit", edit_menu("demo-edit-"), "demo-edit")
            v.menu_button("Help", "qvx-menu-file", "demo-help")
        v.menu_bar("demo-menubar", bar).attr("style", "position:relative")
        if open_layers:
            # Opened as a click on its trigger opens it: under the trigger, a flex column on top.
            (v.find_widget("qvx-menu-demo-edit").remove_attr("hidden")
             .attr("style", "display:flex;position:absolute;left:6px;top:100%;flex-direction:column;"
                            "align-items:stretch;z-index:400"))
            v.find_widget("demo-edit").attr("aria-expanded", "true")
    section(v, "Menus", "section-menus", lambda v: card_body(v, "menus-body", False, body, ";min-height:236px"))


def tree_and_text_section(v):
    def content(v):
        def rows(v):
            for label, selected, depth, key in (("World", False, 0, "row-world"), ("Camera", False, 1, "row-camera"),
                                                ("Cube", True, 1, "row-cube"), ("Key light", False, 1, "row-light"),
                                                ("Materials", False, 0, "row-materials"),
                                                ("Untitled", False, 1, "row-untitled")):
                v.tree_row(label, selected, depth, key)
        v.tree("scene-tree", rows)

        def text(v):
            v.heading(2, "Heading", "", "h2")
            v.heading(6, "Overline", "", "h6")
            v.paragraph("Body copy in IBM Plex Sans; numbers and code in JetBrains Mono.", "", "para")

            def mixed(v):
                v.text("Press ", "mixed-1")
                v.html("<kbd>Ctrl</kbd> + <kbd>K</kbd> to search, or see <code>View.button</code>.", "mixed-2")
            v.element("p", "", "mixed", mixed)

            def panel(v):
                v.element("div", "plx-text-dim", "panel-note").text("A form panel: bordered and raised.")
                v.panel("empty-panel").attr("style", "display:none")
            v.panel("nested-panel", panel).attr("style", "padding:10px 12px")
        card_body(v, "text-body", False, text)
    section(v, "Tree and text", "section-tree", content)


def layout_section(v):
    pane = "flex:1 1 0px;display:flex;align-items:center;justify-content:center;color:var(--plx-text-dim)"

    def body(v):
        v.foldout("Transform", True, "fold-transform",
                  lambda v: v.paragraph("A foldout's body holds any content; its header toggles it.", "", "fold-text"))
        v.foldout("Material", False, "fold-material",
                  lambda v: v.paragraph("Hidden while collapsed.", "", "fold-hidden"))

        def split(v):
            v.container("", "split-left").attr("style", pane).text("Left")
            v.splitter(False, "split-v")
            v.container("", "split-right").attr("style", pane).text("Right")
        v.container("", "split-row", split).attr(
            "style", "display:flex;height:56px;border:1px solid var(--plx-line);border-radius:var(--plx-r-2)")

        def stage(v):
            v.canvas("gallery-canvas").attr("style", "align-self:flex-end;width:96px;height:48px;margin:8px")
            v.splitter(True, "split-h")
        v.container("", "stage", stage).attr(
            "style", "position:relative;display:flex;flex-direction:column;justify-content:flex-end;height:150px;"
                     "border-radius:var(--plx-r-2);background:var(--plx-stage)")
    section(v, "Layout", "section-layout", lambda v: card_body(v, "layout-body", False, body))


def lists_section(v, s):
    """A recycling list of 10,000 layers from a provider (only the rows in view are built) and a
    string list whose selection lives in an IndexSelection."""
    def activate(index, mode):
        if mode == qv.SelectMod.Toggle:
            s.layers ^= {index}
        else:
            s.layers = {index}
        if s.request_rebuild:
            s.request_rebuild()
    layers = (qv.VirtualListProvider()
              .on_item_count(lambda: 10_000)
              .on_item_text(lambda i: "Layer %d" % i)
              .on_is_selected(lambda i: i in s.layers)
              .on_activate(activate))

    def body(v):
        v.container("qvx-virtual-host", "layers-host", lambda v: v.virtual_list("layers", layers)).attr(
            "style", "height:180px")
        v.container("qvx-virtual-host", "fruit-host", lambda v: v.virtual_string_list(
            "fruit", ["Apple", "Banana", "Cherry", "Damson", "Elderberry"], 24.0, s.fruit)).attr(
            "style", "height:128px")
    section(v, "Lists", "section-lists", lambda v: card_body(v, "lists-body", False, body))


def status(v, s):
    def items(v):
        v.element("span", "plx-statusbar__item", "status-ready").text("Ready")
        v.element("span", "plx-statusbar__item", "status-theme").text("Light theme" if s.light else "Dark theme")
        v.element("span", "plx-statusbar__item", "status-name").text(s.name)
    v.status_bar("gallery-status", items)


def wire(v, s):
    """Widgets built above, reached again by name through typed handles: a lookup that finds no
    widget of the handle's kind leaves a diagnostic, which --headless reports."""
    v.slider_at("volume").on_change(setter(s, "volume", float))
    v.dropdown_at("quality").on_change(setter(s, "quality"))

    def run(running):
        def click():
            s.running = running
            if s.request_rebuild:
                s.request_rebuild()
        return click
    v.button_at("tool-run").on_click(run(True))
    v.button_at("tool-stop").on_click(run(False))
    v.button_at("tool-run").enabled = not s.running
    v.button_at("tool-stop").enabled = s.running


def build(v, s, open_layers=True):
    """The whole page into `v` (inside a build pass)."""
    # A selector keeps its value until it is set again: the dark theme writes its own (empty, which
    # no Pellax variant rule keys on), so switching back from light takes effect.
    v.selector("dark", "lighter" if s.light else "")
    shell_bars(v, s)

    def grid(v):
        form_section(v, s)
        values_section(v, s)
        colour_section(v, s)
        menus_section(v, s, open_layers)
        tree_and_text_section(v)
        layout_section(v)
        lists_section(v, s)

    # The body takes the height the bars leave; the grid inside keeps its rows packed at the top.
    v.container("", "gallery-body",
                lambda v: v.container("qvx-demo-grid", "gallery-grid", grid).attr("style", "padding:16px")
                ).attr("style", "flex:1 1 auto")
    status(v, s)
    wire(v, s)


def paint_meter(painter, r):
    """The gallery's custom-paint surface: a small level meter."""
    colours = [(61, 214, 138, 255), (61, 214, 138, 255), (255, 181, 71, 255), (255, 95, 95, 255)]
    bars, gap = 12, 2
    w = max(1, (r.w - gap * (bars - 1)) // bars)
    for i in range(bars):
        h = max(2, r.h * (3 + (i * 7) % 10) // 12)
        painter.fill_rect((r.x + i * (w + gap), r.y + r.h - h, w, h), colours[min(3, i * 4 // bars)])


def page_html(state):
    """The page of a fresh Pellax View built with `state`, and the View's diagnostics."""
    view = qv.View(qv.ViewTheme.Pellax)
    view.begin()
    try:
        build(view, state)
    finally:
        view.end()
    return view.to_html_document(), view.diagnostics()


def main(argv):
    parser = argparse.ArgumentParser(description="The Quorvex widget gallery, built from Python.")
    parser.add_argument("--light", action="store_true", help="the light theme")
    parser.add_argument("--frames", type=int, default=0, help="quit after this many frames")
    parser.add_argument("--headless", action="store_true", help="build the page without a window")
    args = parser.parse_args(argv)
    state = State(light=args.light)
    if args.headless:
        html, diagnostics = page_html(state)
        print("gallery page: %d bytes" % len(html))
        for line in diagnostics:
            print("diagnostic: " + line)
        return 1 if diagnostics else 0

    app = qv.App(title="Quorvex widget gallery (Python)", width=1100, height=760)
    state.request_rebuild = app.invalidate
    app.set_custom_paint("gallery-canvas", paint_meter)
    app.set_view(lambda view: build(view, state))
    if args.frames > 0:
        count = [0]

        def tick(dt):
            count[0] += 1
            if count[0] >= args.frames:
                app.quit(0)
        app.on_frame(tick)
    status_code = app.run()
    print("gallery closed with %d after the values: volume %g, quality %s" % (status_code, state.volume,
                                                                                state.quality))
    return status_code


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

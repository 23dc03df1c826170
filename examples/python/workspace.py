"""A docking workspace written with the View API from Python: a menu bar, a painted document area,
docked Files, Properties and Console panels, a floating Inspector and a status bar. The four dock
providers are wired to the App's document, so the arrangement the user makes with the mouse is
replayed by every rebuild instead of the declared seed; File > Reset Workspace forgets it.

    python workspace.py [--frames N] [--headless] [--check]

--frames N quits after N frames; --headless builds the page without a window and prints the
View's diagnostics (exit status 1 when there are any); --check runs in the window for a few
frames, drags the Console tab to the window's right edge with App.dispatch, rebuilds, and fails
unless the arrangement after the rebuild is the one before it and no diagnostic was recorded.
"""

import argparse
import math
import sys

import _quorvex as qv

FILES = ["README.md", "CMakeLists.txt", "src/main.cpp", "src/view.cpp", "src/dock.cpp", "include/app.hpp",
         "include/view.hpp", "tests/test_view.py", "tests/test_dock.py", "examples/workspace.py"]


class State:
    """What the panels show, and what the user changed in them."""

    def __init__(self):
        self.selected = FILES[2]
        self.name = "Wave"
        self.amplitude = 0.6
        self.frequency = 3.0
        self.filled = True
        self.blend = "Normal"
        self.console = ["workspace started"]
        self.diagnostics = []
        self.app = None
        self.wired = True  # the dock providers; off for the one rebuild after a reset

    def log(self, line):
        self.console = (self.console + [line])[-8:]
        if self.app:
            self.app.invalidate()


# ---- panels ----

def document_area(s):
    def build(v):
        v.canvas("wave", "", "wave-canvas").attr("style", "flex:1 1 auto;min-height:120px;width:100%;height:100%")
    return build


def files_panel(s):
    def row(name):
        def pick():
            s.selected = name
            s.log("opened " + name)
        return pick

    def build(v):
        def rows(v):
            for i, name in enumerate(FILES):
                v.tree_row(name, name == s.selected, name.count("/"), "file-%d" % i).on_click(row(name))
        v.tree("files-tree", rows)
    return build


def properties_panel(s):
    def build(v):
        def form(v):
            v.input("Name", s.name, "text", "prop-name").on_change(lambda value: setattr(s, "name", value))
            v.slider("Amplitude", s.amplitude, 0.0, 1.0, "prop-amplitude").on_change(
                lambda value: setattr(s, "amplitude", float(value)))
            v.slider("Frequency", s.frequency, 1.0, 8.0, "prop-frequency").on_change(
                lambda value: setattr(s, "frequency", float(value)))
            v.checkbox("Filled", s.filled, "prop-filled").on_change(lambda value: setattr(s, "filled", value == "true"))
            v.dropdown("Blend", ["Normal", "Add", "Multiply"], s.blend, "prop-blend").on_change(
                lambda value: setattr(s, "blend", value))
        v.container("plx-form", "props-form", form).attr(
            "style", "display:flex;flex-direction:column;gap:8px;padding:10px")
    return build


def console_panel(s):
    def build(v):
        def lines(v):
            for i, line in enumerate(s.console):
                v.element("div", "", "console-%d" % i).text("> " + line)
        v.container("", "console-lines", lines).attr("style", "font-family:monospace;padding:6px 10px")
    return build


def inspector_panel(s):
    def build(v):
        v.paragraph("Selected: " + s.selected, "", "inspect-selected")
        v.paragraph("Amplitude %.2f, frequency %.1f" % (s.amplitude, s.frequency), "", "inspect-wave")
    return build


# ---- the page ----

def menus(v, s):
    def file_menu(v):
        v.menu_item("Reset Workspace", "refresh", "", "file-reset").on_click(lambda: reset_workspace(s))
        v.menu_separator("file-sep")
        v.menu_item("Quit", "", "Ctrl+Q", "file-quit").on_click(lambda: s.app and s.app.quit(0))

    def help_menu(v):
        v.menu_item("About", "info", "", "help-about").on_click(lambda: s.log("Quorvex workspace example"))

    def bar(v):
        v.menu_brand("Workspace", "", "brand")
        v.menu_button("File", file_menu, "menu-file")
        v.menu_button("Help", help_menu, "menu-help")
        v.menu_spacer("menu-spacer")
        v.menu_meta(s.selected, "menu-meta")
    v.menu_bar("menubar", bar)


def wire_dock_providers(v, doc):
    """Every rebuild replays what the user did: the live layout when there is one, else the
    recorded overrides over the declared seed."""
    v.set_dock_layout_provider(doc.dock_layout)
    v.set_dock_placement_provider(lambda panel: dict(doc.dock_overrides()).get(panel, qv.DockPlacement()))
    # Pane sizes and active tabs live in the layout snapshot; without one the declared ones hold.
    v.set_dock_size_provider(lambda panel: 0)
    v.set_dock_active_tab_provider(lambda pane: "")


def unwire_dock_providers(v):
    v.set_dock_layout_provider(qv.DockLayout)
    v.set_dock_placement_provider(lambda panel: qv.DockPlacement())


def build(v, s, doc=None):
    if doc is not None and s.wired:
        wire_dock_providers(v, doc)
    else:
        unwire_dock_providers(v)
        s.wired = True
    menus(v, s)

    def declare(v):
        v.document(document_area(s), "Wave", "file")
        files = v.dockpanel("Files", qv.DockLocation.docked(qv.Dock.Left, 220), files_panel(s), "folder")
        v.dockpanel("Properties", qv.DockLocation.docked(qv.Dock.Right, 260), properties_panel(s), "sliders")
        v.dockpanel("Console", qv.DockLocation.docked(qv.Dock.Bottom, 140), console_panel(s), "terminal")
        v.dockpanel("Outline", qv.DockLocation.tab().in_(files), lambda v: v.paragraph("No symbols", "", "outline"))
        v.dockpanel("Inspector", qv.DockLocation.floating(qv.DockCorner.TopRight, (24, 24), (240, 140)),
                    inspector_panel(s), "info")
    v.document_view("workspace", declare)

    def items(v):
        v.element("span", "plx-statusbar__item", "status-file").text(s.selected)
        v.element("span", "plx-statusbar__item", "status-lines").text("%d console lines" % len(s.console))
    v.status_bar("status", items)
    s.diagnostics = list(v.diagnostics())


def reset_workspace(s):
    doc = s.app.document()
    doc.reset_dock_state()
    s.wired = False  # one rebuild from the declared seed
    s.app.rebuild_view()
    s.log("workspace reset")


def paint_wave(state):
    def paint(painter, r):
        painter.fill_rect((r.x, r.y, r.w, r.h), (24, 26, 32, 255))
        mid, steps = r.y + r.h // 2, max(2, r.w // 4)
        last = None
        for i in range(steps + 1):
            x = r.x + i * r.w // steps
            y = mid - int(state.amplitude * r.h * 0.4 * math.sin(state.frequency * 2 * math.pi * i / steps))
            if last:
                painter.stroke_line(last[0], last[1], x, y, (61, 139, 253, 255), 2.0)
            if state.filled:
                painter.fill_rect((x, min(y, mid), max(1, r.w // steps), abs(mid - y)), (61, 139, 253, 60))
            last = (x, y)
    return paint


# ---- the check ----

def probe_grid(app, width, height, step=24):
    """Which dock pane or floating panel lies under each point of a grid: the arrangement."""
    seen = []
    for y in range(step // 2, height, step):
        for x in range(step // 2, width, step):
            app.dispatch(mouse(qv.EventType.MouseMove, x, y))
            owner = ""
            for info in app.document().hovered_info_chain():
                attrs = dict(info.attrs)
                name = attrs.get("data-plx-dock-id") or attrs.get("data-qvx-name", "")
                if name.startswith("pane-") or "data-plx-dock-id" in attrs:
                    owner = name
                    break
            seen.append(owner)
    return seen


def find_tab(app, target, width, height, step=6):
    """The centre of the tab button whose panel is `target`, found by hovering."""
    for y in range(step // 2, height, step):
        for x in range(step // 2, width, step):
            app.dispatch(mouse(qv.EventType.MouseMove, x, y))
            for info in app.document().hovered_info_chain():
                if dict(info.attrs).get("data-plx-target") == "#" + target + "-body":
                    b = info.bounds
                    return b.x + b.w // 2, b.y + b.h // 2
    return None


def mouse(kind, x, y):
    event = qv.Event()
    event.type = kind
    event.pos = qv.Point(x, y)
    event.button = qv.MouseButton.Left
    return event


def run_check(app, s, width, height):
    """Drives the drag and the rebuild from frame callbacks; quits with 0 on success."""
    steps = {"frame": 0}
    failures = []

    def tick(dt):
        steps["frame"] += 1
        frame = steps["frame"]
        if frame == 3:
            tab = find_tab(app, "console", width, height)
            if tab is None:
                failures.append("the Console tab was not found")
            else:
                app.dispatch(mouse(qv.EventType.MouseDown, *tab))
                for i in range(1, 9):
                    x = tab[0] + (width - 3 - tab[0]) * i // 8
                    y = tab[1] + (height // 2 - tab[1]) * i // 8
                    app.dispatch(mouse(qv.EventType.MouseMove, x, y))
                app.dispatch(mouse(qv.EventType.MouseUp, width - 3, height // 2))
        elif frame == 5:
            steps["before"] = probe_grid(app, width, height)
            app.rebuild_view()
        elif frame == 7:
            after = probe_grid(app, width, height)
            if after != steps["before"]:
                failures.append("the arrangement changed across the rebuild")
            if not any(owner.startswith("pane-console") for owner in after):
                failures.append("the Console pane is gone")
            failures.extend("diagnostic: " + line for line in s.diagnostics)
            for line in failures:
                print("workspace check: " + line)
            app.quit(1 if failures else 0)
    app.on_frame(tick)


def page_html(state):
    view = qv.View(qv.ViewTheme.Pellax)
    view.begin()
    try:
        build(view, state)
    finally:
        view.end()
    return view.to_html_document(), view.diagnostics()


def main(argv):
    parser = argparse.ArgumentParser(description="A docking workspace built from Python.")
    parser.add_argument("--frames", type=int, default=0, help="quit after this many frames")
    parser.add_argument("--headless", action="store_true", help="build the page without a window")
    parser.add_argument("--check", action="store_true", help="drag a tab, rebuild and compare")
    args = parser.parse_args(argv)
    state = State()
    if args.headless:
        html, diagnostics = page_html(state)
        print("workspace page: %d bytes" % len(html))
        for line in diagnostics:
            print("diagnostic: " + line)
        return 1 if diagnostics else 0

    width, height = 1100, 720
    app = qv.App(title="Quorvex workspace (Python)", width=width, height=height)
    state.app = app
    app.set_custom_paint("wave", paint_wave(state))
    doc = app.document()
    app.set_view(lambda view: build(view, state, doc))
    if args.check:
        run_check(app, state, width, height)
    elif args.frames > 0:
        count = [0]

        def tick(dt):
            count[0] += 1
            if count[0] >= args.frames:
                app.quit(0)
        app.on_frame(tick)
    return app.run()


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

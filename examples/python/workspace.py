"""A docking workspace written with the View API from Python: a menu bar, a painted document area,
docked Files, Properties and Console panels, a floating Inspector and a status bar. The four dock
providers are wired to the App's document, so the arrangement the user makes with the mouse is
replayed by every rebuild instead of the declared seed; File > Reset Workspace forgets it.

    python workspace.py [--frames N] [--headless] [--check]

--frames N quits after N frames; --headless builds the page without a window and prints the
View's diagnostics (exit status 1 when there are any); --check runs in the window for a few
frames, drags the Console tab to the window's right edge with App.dispatch (press, moves past the
drag threshold, release on the edge), checks that the Console pane now runs down the right edge,
rebuilds, and fails unless the rebuilt workspace is the dropped one (each pane and tab once) and no
diagnostic was recorded; after a reset it does the same with the floating Inspector, dragged by its
title. --headless --check does the same without a window, laying the App's document out itself
between the steps.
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

def mouse(kind, x, y):
    event = qv.Event()
    event.type = kind
    event.pos = qv.Point(x, y)
    event.button = qv.MouseButton.Left
    return event


def survey(app, width, height, step=8):
    """What lies under a grid of points, found by hovering as a user would: the workspace host,
    every dock pane and floating panel with its bounds, and every tab with its pane and whether it
    is selected. Keys are ("host"|"pane"|"float"|"tab", name); values list one entry per element."""
    found = {}

    def note(key, info, extra=None):
        b = info.bounds
        entry = ((b.x, b.y, b.w, b.h), extra)
        if entry not in found.setdefault(key, []):
            found[key].append(entry)

    doc = app.document()
    for y in range(step // 2, height, step):
        for x in range(step // 2, width, step):
            app.dispatch(mouse(qv.EventType.MouseMove, x, y))
            chain = doc.hovered_info_chain()
            for i, info in enumerate(chain):
                attrs = dict(info.attrs)
                target = attrs.get("data-plx-target", "")
                if "plx-dockpane__tab" in info.classes and target.endswith("-body"):
                    pane = next((dict(o.attrs).get("data-qvx-name") for o in chain[i + 1:]
                                 if "plx-dockpane" in o.classes), None)
                    note(("tab", target[1:-5]), info, (pane, attrs.get("aria-selected") == "true"))
                elif "plx-dockpane" in info.classes:
                    note(("pane", attrs.get("data-qvx-name", "")), info)
                elif "plx-panel--floating" in info.classes:
                    note(("float", attrs.get("data-plx-dock-id", "")), info)
                elif "plx-dock--floathost" in info.classes:
                    note(("host", attrs.get("data-qvx-name", "")), info)
    return found


def one(found, key, failures):
    """The bounds and details of the single element under `key`, or None (noted as a failure)."""
    entries = found.get(key, [])
    if len(entries) != 1:
        failures.append("%s %s: %d elements where one was expected" % (key[0], key[1], len(entries)))
        return None
    return entries[0]


def check_steps(app, s, width, height):
    """The check as seven steps, each run on a laid-out document: drag the Console tab to the
    right window edge; see it there and rebuild; see the same arrangement, each pane once, and
    reset the workspace as its menu item does; see the declared arrangement again; drag the
    floating Inspector by its title to the right window edge; see it docked there and rebuild; see
    the same arrangement, each pane once. Each returns the failures so far, with the diagnostics
    of the builds."""
    failures = []
    doc = app.document()
    seen = {}

    def drag_to_right_edge(panel):
        """Presses on the panel's tab (the title of a floating panel), moves past the drag
        threshold and releases on the right window edge."""
        def step():
            if doc.dock_overrides() or doc.take_dock_structure_changed():
                failures.append("dock state before dragging " + panel)
            found = survey(app, width, height)
            host, tab = one(found, ("host", "workspace"), failures), one(found, ("tab", panel), failures)
            if not host or not tab:
                return failures
            seen["host"], seen["before"], seen["panel"] = host[0], found, panel
            (tx, ty, tw, th), (hx, hy, hw, hh) = tab[0], host[0]
            start, end = (tx + tw // 2, ty + th // 2), (width - 3, hy + hh // 2)
            app.dispatch(mouse(qv.EventType.MouseMove, *start))
            app.dispatch(mouse(qv.EventType.MouseDown, *start))
            for i in range(1, 9):
                app.dispatch(mouse(qv.EventType.MouseMove, start[0] + (end[0] - start[0]) * i // 8,
                                   start[1] + (end[1] - start[1]) * i // 8))
            app.dispatch(mouse(qv.EventType.MouseUp, *end))
            # The structure flag is left to the App: its next rebuild takes it and rebuilds the whole view.
            return failures
        return step

    def rebuild():
        if "host" not in seen:
            return failures
        found = survey(app, width, height)
        panel = seen["panel"]
        pane = one(found, ("pane", "pane-" + panel), failures)
        hx, hy, hw, hh = seen["host"]
        if pane and not (pane[0][0] + pane[0][2] == hx + hw and pane[0][1] == hy and pane[0][3] == hh):
            failures.append("the %s pane is not along the right edge: %r in %r" % (panel, pane[0], seen["host"]))
        if ("float", panel) in found:
            failures.append("the %s panel still floats" % panel)
        if found == seen["before"]:
            failures.append("the drop changed nothing")
        if not doc.dock_layout().present:
            failures.append("no live dock layout")
        seen["dropped"] = found
        app.rebuild_view()
        if doc.take_dock_structure_changed():
            failures.append("the rebuild left the structure flag set")
        return failures

    def unique(found, when):
        for key, entries in sorted(found.items()):
            if len(entries) != 1:
                failures.append("%s %s: %d elements %s" % (key[0], key[1], len(entries), when))

    def compare(then_reset):
        def step():
            if "dropped" in seen:
                found = survey(app, width, height)
                if found != seen["dropped"]:
                    failures.append("the arrangement changed across the rebuild")
                unique(found, "after the rebuild")
                failures.extend("diagnostic: " + line for line in s.diagnostics)
                if then_reset:
                    reset_workspace(s)  # what File > Reset Workspace does
            return failures
        return step

    def after_reset():
        if "dropped" in seen:
            found = survey(app, width, height)
            if doc.dock_overrides():
                failures.append("overrides after the reset")
            if found != seen["before"]:
                failures.append("the reset did not bring the declared workspace back")
            unique(found, "after the reset")
            seen.clear()
        failures.extend("diagnostic: " + line for line in s.diagnostics)
        return failures
    return (drag_to_right_edge("console"), rebuild, compare(True), after_reset,
            drag_to_right_edge("inspector"), rebuild, compare(False))


def report(failures):
    for line in failures:
        print("workspace check: " + line)
    return 1 if failures else 0


def run_check(app, s, width, height):
    """In the window: one step every other frame from the third; quits with the check's status."""
    steps = check_steps(app, s, width, height)
    frames = {"n": 0}

    def tick(dt):
        frames["n"] += 1
        n = frames["n"]
        if n >= 3 and n % 2 == 1:
            step = (n - 3) // 2
            failures = steps[step]()
            if step == len(steps) - 1 or (failures and step == 0):
                app.quit(report(failures))
    app.on_frame(tick)


def run_headless_check(s, width, height):
    """Without a window: an App that never runs, its document laid out before each step."""
    app = qv.App(title="Quorvex workspace (Python)", width=width, height=height)
    s.app = app
    doc = app.document()
    app.set_view(lambda view: build(view, s, doc))
    failures = []
    for step in check_steps(app, s, width, height):
        doc.layout(width, height)
        failures = step()
    return report(failures)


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
    width, height = 1100, 720
    if args.headless and args.check:
        return run_headless_check(state, width, height)
    if args.headless:
        html, diagnostics = page_html(state)
        print("workspace page: %d bytes" % len(html))
        for line in diagnostics:
            print("diagnostic: " + line)
        return 1 if diagnostics else 0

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

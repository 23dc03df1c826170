"""Dock gestures driven through App.dispatch in a running App (under Xvfb in the test runs), and
the dock state the App's Document hands Python afterwards: placement overrides from a floating
panel's title-bar drag, the active tab from a tab click, the one-shot structure flag from tab
drops, and Reset Workspace. Elements are found the way a user finds them: by hovering a grid of
points and reading the hovered chain's attributes and bounds."""

import faulthandler
import unittest

from _quorvex import (App, Dock, DockCorner, DockLayout, DockLocation, DockPlacement, Event, EventType, MouseButton,
                      Point)
from quorvex_testing import QuorvexTestCase

faulthandler.dump_traceback_later(300, exit=True)

W, H = 900, 640
FLOAT_AT, FLOAT_SIZE = (300, 60), (320, 240)


def event(kind, p):
    e = Event()
    e.type = kind
    e.pos = Point(*p)
    e.button = MouseButton.Left
    return e


def centre(r):
    return r[0] + r[2] // 2, r[1] + r[3] // 2


def only(found, key):
    """The bounds (and details) of the one element under `key`; fails on none or several."""
    entries = found.get(key, [])
    if len(entries) != 1:
        raise AssertionError("%s: %d elements, expected one: %r" % (key, len(entries), entries))
    return entries[0]


class Workspace:
    """An App showing Files (with an Outline tab) docked left, Log docked below, the document and
    a floating Tools panel. With `wired`, the layout and placement providers replay the document's
    dock state, as an application that keeps the user's arrangement does."""

    def __init__(self):
        self.built = []  # panel contents in the order their builders ran
        self.wired = True
        self.app = App(width=W, height=H, vsync=False)
        self.doc = self.app.document()
        doc = self.doc

        def content(name):
            def build(v):
                self.built.append(name)
                v.text(name)
            return build

        def declare(v):
            v.document(content("doc"), "Doc")
            files = v.dockpanel("Files", DockLocation.docked(Dock.Left, 220), content("files"))
            v.dockpanel("Outline", DockLocation.tab().in_(files), content("outline"))
            v.dockpanel("Log", DockLocation.docked(Dock.Bottom, 160), content("log"))
            v.dockpanel("Tools", DockLocation.floating(DockCorner.TopLeft, FLOAT_AT, FLOAT_SIZE), content("tools"))

        def build(v):
            if self.wired:
                v.set_dock_layout_provider(doc.dock_layout)
                v.set_dock_placement_provider(lambda panel: dict(doc.dock_overrides()).get(panel, DockPlacement()))
            else:
                # A View keeps its providers from pass to pass: neutral ones give the declared seed.
                v.set_dock_layout_provider(DockLayout)
                v.set_dock_placement_provider(lambda panel: DockPlacement())
            v.document_view("ws", declare)
            self.diagnostics.extend(v.diagnostics())  # the App reports and clears them after the build
        self.diagnostics = []
        self.build = build
        self.app.set_view(build)

    # ---- input ----

    def send(self, kind, p):
        return self.app.dispatch(event(kind, p))

    def click(self, p):
        self.send(EventType.MouseMove, p)
        self.send(EventType.MouseDown, p)
        self.send(EventType.MouseUp, p)

    def drag(self, start, end, steps=6):
        """Press, moves past the drag threshold in steps, release."""
        self.send(EventType.MouseMove, start)
        self.send(EventType.MouseDown, start)
        for i in range(1, steps + 1):
            self.send(EventType.MouseMove, (start[0] + (end[0] - start[0]) * i // steps,
                                            start[1] + (end[1] - start[1]) * i // steps))
        self.send(EventType.MouseUp, end)

    # ---- reading the arrangement back ----

    def scan(self, step=8):
        """Every pane, tab, floating panel and title bar under a grid of points: a dict from
        ("pane"|"tab"|"float"|"titlebar"|"layer", name) to a list of (bounds, details) entries,
        one per distinct element."""
        found = {}

        def note(key, info, details=None):
            b = info.bounds
            entry = ((b.x, b.y, b.w, b.h), details)
            if entry not in found.setdefault(key, []):
                found[key].append(entry)

        for y in range(step // 2, H, step):
            for x in range(step // 2, W, step):
                self.send(EventType.MouseMove, (x, y))
                chain = self.doc.hovered_info_chain()
                for i, info in enumerate(chain):
                    attrs = dict(info.attrs)
                    name = attrs.get("data-qvx-name", "")
                    if "plx-dockpane__tab" in info.classes and attrs.get("data-plx-target", "").endswith("-body"):
                        pane = next((dict(o.attrs).get("data-qvx-name") for o in chain[i + 1:]
                                     if "plx-dockpane" in o.classes), None)
                        note(("tab", attrs["data-plx-target"][1:-5]), info, (pane, attrs.get("aria-selected")))
                    elif "plx-dockpane" in info.classes:
                        note(("pane", name), info)
                    elif "plx-panel--floating" in info.classes:
                        note(("float", attrs.get("data-plx-dock-id")), info)
                    elif "plx-dockpane__titlebar" in info.classes:
                        owner = next((dict(o.attrs).get("data-plx-dock-id") for o in chain[i + 1:]
                                      if "plx-panel--floating" in o.classes), None)
                        note(("titlebar", owner), info)
                    elif name == "dock-float-layer":
                        note(("layer", name), info)
        return found

    def arrangement(self, found):
        """Pane names with their tabs (and which is selected); the bounds of panes and floats."""
        tabs = {}
        for (kind, name), entries in found.items():
            if kind == "tab":
                for _, (pane, selected) in entries:
                    tabs.setdefault(pane, []).append((name, selected == "true"))
        bounds = {key: [b for b, _ in entries] for key, entries in found.items() if key[0] in ("pane", "float")}
        return {pane: sorted(names) for pane, names in tabs.items()}, bounds

    # ---- running ----

    def run(self, test, script):
        """Runs the App, advancing the generator `script` once per frame; quits when it ends.
        A failing step stops the loop and is raised here."""
        errors = []
        steps = script()

        def tick(dt):
            try:
                next(steps)
            except StopIteration:
                self.app.quit(0)
            except BaseException as e:  # noqa: B902 - handed to the test below
                errors.append(e)
                self.app.quit(1)
        self.app.on_frame(tick)
        with test.capture_fd2() as printed:
            code = self.app.run()
        if errors:
            raise errors[0]
        test.assertEqual(code, 0)
        test.assertNotIn("Quorvex", printed.text)
        test.assertEqual(self.diagnostics, [])


class OverridesTest(QuorvexTestCase):
    def test_a_title_bar_drag_records_a_copy_safe_override_and_reset_forgets_it(self):
        ws = Workspace()
        doc = ws.doc

        def script():
            yield
            yield
            self.assertEqual(doc.dock_overrides(), [])
            self.assertFalse(doc.take_dock_structure_changed())
            found = ws.scan()
            start, _ = only(found, ("float", "tools"))
            layer, _ = only(found, ("layer", "dock-float-layer"))
            bar, _ = only(found, ("titlebar", "tools"))
            self.assertEqual(start[2:], FLOAT_SIZE)
            grab = (bar[0] + bar[2] - 30, bar[1] + bar[3] // 2)  # the empty end of the title bar
            ws.drag(grab, (grab[0] + 50, grab[1] + 40))

            overrides = doc.dock_overrides()
            self.assertEqual([panel for panel, _ in overrides], ["tools"])
            placed = overrides[0][1]
            self.assertEqual((placed.present, placed.floating, placed.parent, placed.side, placed.size),
                             (True, True, "", 0, 0))
            moved = (start[0] + 50 - layer[0], start[1] + 40 - layer[1]) + FLOAT_SIZE
            self.assertEqual((placed.x, placed.y, placed.w, placed.h), moved)
            self.assertFalse(doc.take_dock_structure_changed(), "a move restructures nothing")

            # What came back is the caller's: changing it leaves the document's placement alone.
            placed.x, placed.y, placed.floating, placed.parent = 1, 2, False, "files"
            overrides.clear()
            again = doc.dock_overrides()
            self.assertEqual(len(again), 1)
            self.assertIsNot(again[0][1], placed)
            self.assertEqual((again[0][1].x, again[0][1].y, again[0][1].floating, again[0][1].parent),
                             moved[:2] + (True, ""))
            self.assertIsNot(doc.dock_layout(), doc.dock_layout())

            ws.app.rebuild_view()
            yield
            found = ws.scan()
            self.assertEqual(only(found, ("float", "tools"))[0], (start[0] + 50, start[1] + 40) + FLOAT_SIZE,
                             "the rebuild replays the moved panel")

            doc.reset_dock_state()
            self.assertEqual(doc.dock_overrides(), [])
            ws.wired = False  # Reset Workspace: one rebuild from the declared seed
            ws.app.rebuild_view()
            ws.wired = True
            yield
            found = ws.scan()
            self.assertEqual(only(found, ("float", "tools"))[0], FLOAT_AT + FLOAT_SIZE)
            self.assertEqual(doc.dock_overrides(), [])
        ws.run(self, script)


class ActiveTabTest(QuorvexTestCase):
    def test_a_tab_click_switches_builds_the_panel_and_survives_rebuilds(self):
        ws = Workspace()
        doc = ws.doc

        def script():
            yield
            yield
            found = ws.scan()
            self.assertNotIn("outline", ws.built, "an inactive tab's content is not built")
            outline, (pane, selected) = only(found, ("tab", "outline"))
            self.assertEqual((pane, selected), ("pane-files", "false"))
            ws.click(centre(outline))
            self.assertEqual(only(ws.scan(), ("tab", "outline"))[1], ("pane-files", "true"))
            self.assertFalse(doc.take_dock_structure_changed(), "a switch restructures nothing")
            self.assertEqual(doc.dock_overrides(), [], "nor is it a placement")
            yield  # the App rebuilds its view after the switch
            self.assertIn("outline", ws.built)
            yield
            ws.app.rebuild_view()
            yield
            found = ws.scan()
            self.assertEqual(only(found, ("tab", "outline"))[1], ("pane-files", "true"))
            self.assertEqual(only(found, ("tab", "files"))[1], ("pane-files", "false"))

            doc.reset_dock_state()
            ws.wired = False
            ws.app.rebuild_view()
            ws.wired = True
            yield
            found = ws.scan()
            self.assertEqual(only(found, ("tab", "files"))[1], ("pane-files", "true"), "the declared tab again")
            self.assertEqual(only(found, ("tab", "outline"))[1], ("pane-files", "false"))
        ws.run(self, script)


class StructureFlagTest(QuorvexTestCase):
    """Each drop is checked twice: Python takes the flag (True once, then False) and rebuilds the
    whole view itself, as the flag's docstring tells an application to; or Python leaves it to the
    App, whose rebuild takes it. Either way the rebuilt workspace keeps the drop, once."""

    def drop(self, source, target, expected, python_takes_flag):
        ws = Workspace()
        doc = ws.doc

        def script():
            yield
            yield
            found = ws.scan()
            before = ws.arrangement(found)
            tab, _ = only(found, ("tab", source))
            ws.drag(centre(tab), target(found))
            self.assertEqual(doc.dock_overrides(), [])
            if python_takes_flag:
                self.assertTrue(doc.take_dock_structure_changed())
                self.assertFalse(doc.take_dock_structure_changed())
                ws.app.set_view(ws.build)  # a whole rebuild: the App no longer sees the flag
            yield
            dropped = ws.arrangement(ws.scan())
            self.assertNotEqual(dropped, before)
            self.assertEqual(dropped[0], expected)
            ws.app.rebuild_view()
            self.assertFalse(doc.take_dock_structure_changed(), "taken already")
            yield
            found = ws.scan()
            self.assertEqual(ws.arrangement(found), dropped, "the rebuild keeps the arrangement")
            for (kind, name), entries in found.items():
                self.assertEqual(len(entries), 1, (kind, name, entries))
            ws.found = found
        ws.run(self, script)
        return ws

    def test_a_tab_dropped_on_another_pane(self):
        expected = {"pane-__document__": [("__document__", True)], "pane-files": [("files", True)],
                    "pane-log": [("log", False), ("outline", True)], "pane-tools": [("tools", True)]}

        def log_tab_bar(found):
            log, _ = only(found, ("pane", "pane-log"))
            return log[0] + log[2] // 2, log[1] + 15
        for takes in (True, False):
            with self.subTest(python_takes_flag=takes):
                self.drop("outline", log_tab_bar, expected, takes)

    def test_a_tab_dropped_on_the_window_edge(self):
        expected = {"pane-__document__": [("__document__", True)], "pane-files": [("files", True), ("outline", False)],
                    "pane-log": [("log", True)], "pane-tools": [("tools", True)]}
        for takes in (True, False):
            with self.subTest(python_takes_flag=takes):
                ws = self.drop("log", lambda found: (W - 3, H // 2), expected, takes)
                # Log now runs the whole height along the right edge.
                log, _ = only(ws.found, ("pane", "pane-log"))
                self.assertEqual((log[0] + log[2], log[1], log[3]), (W, 0, H))
                self.assertLess(log[2], W // 2)


if __name__ == "__main__":
    unittest.main()

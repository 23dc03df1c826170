"""The docking workspace from Python: the dock records, the View's workspace builders and dock
providers, and the dock state a Document hands out."""

import gc
import re
import unittest

import _quorvex
from _quorvex import (App, Dock, DockCorner, DockHandle, DockLayout, DockLocation, DockPlacement, Document,
                      View, WidgetRef)
from quorvex_testing import QuorvexTestCase
from test_view_containers import exists, inside

OUTSIDE = "View::{}() called outside document_view"


def workspace(declare, view=None, key="ws"):
    """Builds one pass with a document_view whose build is `declare(view)`; returns the export."""
    view = view or View()
    view.begin()
    view.document_view(key, declare)
    view.end()
    return view.to_html_fragment()


def document_and(*panels):
    """A declare function: the document, then dockpanel(title, where) for each pair."""
    def declare(v):
        v.document(lambda v: v.text("doc"))
        for title, where in panels:
            v.dockpanel(title, where, lambda v: None)
    return declare


def pane_tag(html, panel_id):
    """The start tag of the pane whose primary panel is `panel_id`."""
    at = html.find('"pane-' + panel_id + '"')
    start = html.rfind("<section", 0, at)
    return html[start:html.find(">", at) + 1]


def pane_style(html, panel_id):
    return re.search(r'style="([^"]*)"', pane_tag(html, panel_id)).group(1)


def pane_tabs(html, panel_id):
    """The tab bar of that pane: from its start tag to its shelf."""
    at = html.find('"pane-' + panel_id + '"')
    return html[at:html.find("plx-dockpane__shelf", at)]


def floating_tag(html, panel_id):
    at = html.find('data-plx-dock-id="' + panel_id + '"')
    start = html.rfind("<", 0, at)
    return html[start:html.find(">", at) + 1]


class DockEnumTest(QuorvexTestCase):
    def test_values_and_construction(self):
        self.assertEqual(Dock.Tab.value, 4)
        self.assertEqual([m.value for m in Dock.__members__.values()], [0, 1, 2, 3, 4])
        self.assertEqual(DockCorner(3), DockCorner.BottomRight)
        self.assertEqual(list(DockCorner.__members__), ["TopLeft", "TopRight", "BottomLeft", "BottomRight"])
        self.assertEqual(int(Dock(7)), 7)  # any 32-bit value, member or not
        self.assertEqual(int(Dock(-2**31)), -2**31)
        with self.assertRaises(TypeError):
            Dock(2**31)
        self.assertNotEqual(Dock.Tab, 4)

    def test_members_stay_on_their_enum(self):
        for name in ("Left", "Tab", "TopRight", "BottomRight"):
            with self.assertRaises(AttributeError):
                getattr(_quorvex, name)


class DockPlacementTest(QuorvexTestCase):
    FIELDS = {"present": False, "floating": False, "parent": "", "side": 0, "size": 0, "x": 0, "y": 0, "w": 0,
              "h": 0}

    def test_defaults(self):
        p = DockPlacement()
        self.assertEqual({name: getattr(p, name) for name in self.FIELDS}, self.FIELDS)

    def test_values_read_back(self):
        p = DockPlacement()
        values = {"present": True, "floating": True, "parent": "files \u00e9", "side": 3, "size": -5, "x": 7,
                  "y": -8, "w": 2**31 - 1, "h": -2**31}
        for name, value in values.items():
            setattr(p, name, value)
        self.assertEqual({name: getattr(p, name) for name in values}, values)

    def test_out_of_range_is_refused_and_changes_nothing(self):
        p = DockPlacement()
        p.size = 12
        for name in ("side", "size", "x", "y", "w", "h"):
            for bad in (2**31, -2**31 - 1, "1", 1.5, None):
                with self.subTest(name=name, bad=bad), self.assertRaises(TypeError):
                    setattr(p, name, bad)
        self.assertEqual(p.size, 12)
        with self.assertRaises(TypeError):
            p.parent = None


class DockLayoutTest(QuorvexTestCase):
    def test_empty_and_read_only(self):
        layout = DockLayout()
        self.assertFalse(layout.present)
        with self.assertRaises(AttributeError):
            layout.present = True


class DockLocationTest(QuorvexTestCase):
    def test_factories_are_static(self):
        self.assertIs(type(DockLocation.tab()), DockLocation)
        self.assertIs(type(DockLocation().docked(Dock.Top)), DockLocation)  # on an instance too
        self.assertIs(type(DockLocation.tearoff(DockCorner.TopLeft, (0, 0), (1, 1))), DockLocation)

    def test_chainers_return_the_receiver(self):
        ref = {}

        def declare(v):
            ref["doc"] = v.document(lambda v: None)
        workspace(declare)
        location = DockLocation.tab()
        self.assertIs(location.sized(120), location)
        self.assertIs(location.tearout_size((640, 480)), location)
        self.assertIs(location.in_(ref["doc"]), location)

    def test_arguments_that_do_not_convert(self):
        refused = [
            lambda: DockLocation.docked(1),
            lambda: DockLocation.docked(DockCorner.TopLeft),
            lambda: DockLocation.docked(Dock.Left, 2**31),
            lambda: DockLocation.floating(DockCorner.TopRight, (16, 16, 1), (320, 240)),
            lambda: DockLocation.floating(DockCorner.TopRight, (16,), (320, 240)),
            lambda: DockLocation.floating(Dock.Left, (16, 16), (320, 240)),
            lambda: DockLocation.floating(DockCorner.TopRight, (16, 2**31), (320, 240)),
            lambda: DockLocation.floating(DockCorner.TopRight, ("a", "b"), (320, 240)),
            lambda: DockLocation().in_(None),
            lambda: DockLocation().sized(None),
            lambda: DockLocation().tearout_size(5),
            lambda: DockHandle(),
        ]
        for call in refused:
            with self.subTest(call=call), self.assertRaises(TypeError):
                call()

    def test_seed_size_unset_by_default_and_set_by_sized(self):
        # Unset: the default 280 px across; sized(0) switches the default off (a flexible pane).
        for where, style in ((DockLocation.docked(Dock.Right), "flex:0 0 280px"),
                             (DockLocation.docked(Dock.Right, 0), "flex:0 0 280px"),
                             (DockLocation.docked(Dock.Right, px=0).sized(0), "flex:1 1 0px"),
                             (DockLocation.docked(side=Dock.Right, px=200), "flex:0 0 200px"),
                             (DockLocation.docked(Dock.Bottom), "flex:0 0 160px")):
            with self.subTest(style=style):
                html = workspace(document_and(("Files", where)))
                self.assertTrue(pane_style(html, "files").startswith(style), pane_style(html, "files"))

    def test_floating_pairs_as_tuples_or_lists(self):
        a = workspace(document_and(("Inspector", DockLocation.floating(DockCorner.TopRight, (16, 16), (320, 240)))))
        b = workspace(document_and(("Inspector", DockLocation.floating(DockCorner.TopRight, [16, 16], [320, 240]))))
        self.assertEqual(a, b)
        tag = floating_tag(a, "inspector")
        self.assertIn("right:16px", tag)
        self.assertIn("width:320px", tag)

    def test_tearout_size_replaces_the_floating_size(self):
        where = DockLocation.floating(anchor=DockCorner.TopLeft, pos=(0, 0), size=(300, 200))
        where.tearout_size((500, 400))
        tag = floating_tag(workspace(document_and(("Inspector", where))), "inspector")
        self.assertIn("width:500px", tag)
        self.assertIn("height:400px", tag)

    def test_in_twice_keeps_the_second_parent(self):
        def declare(v):
            doc = v.document(lambda v: None)
            first = v.dockpanel("A", DockLocation.docked(Dock.Left), lambda v: None)
            second = v.dockpanel("B", DockLocation.docked(Dock.Left), lambda v: None)
            v.dockpanel("C", DockLocation.tab().in_(first).in_(second), lambda v: None)
            self.assertTrue(doc)
        html = workspace(declare)
        self.assertIn('data-plx-target="#c-body"', pane_tabs(html, "b"))
        self.assertNotIn('data-plx-target="#c-body"', pane_tabs(html, "a"))

    def test_unknown_sides_and_corners_reach_the_emission_safely(self):
        view = View()
        html = workspace(document_and(("Odd", DockLocation.docked(Dock(7))),
                                      ("Neg", DockLocation.docked(Dock(-2**31), 40)),
                                      ("Far", DockLocation.floating(DockCorner(99), (3, 4), (50, 60))),
                                      ("Low", DockLocation.tearoff(DockCorner(-1), (3, 4), (50, 60)))), view)
        self.assertIn('data-qvx-dock-side="7"', pane_tag(html, "odd"))
        self.assertIn('data-qvx-dock-side="-2147483648"', pane_tag(html, "neg"))
        for panel in ("far", "low"):
            tag = floating_tag(html, panel)
            self.assertIn("left:3px", tag)  # an unknown corner anchors like top-left
            self.assertIn("top:4px", tag)
        self.assertEqual(view.diagnostics(), [])


class DockHandleTest(QuorvexTestCase):
    def test_toolbar_returns_a_copy_and_fills_the_strip(self):
        seen = {}

        def declare(v):
            v.document(lambda v: None)
            files = v.dockpanel("Files", DockLocation.docked(Dock.Left), lambda v: None)
            copy = files.toolbar(lambda v: v.button("Refresh", key="refresh"))
            seen.update(files=files, copy=copy)
            with self.assertRaises(TypeError):
                files.toolbar(None)
        html = workspace(declare)
        self.assertIsNot(seen["copy"], seen["files"])
        self.assertEqual((seen["copy"].id, bool(seen["copy"])), (seen["files"].id, bool(seen["files"])))
        toolbar = html[html.find('data-plx-tabtoolbar="#files-body"'):]
        self.assertIn("Refresh", toolbar[:toolbar.find("</div>")])

    def test_toolbar_outside_document_view_and_on_a_dead_view(self):
        view = View()
        held = []
        workspace(lambda v: held.append(v.dockpanel("Files", DockLocation(), lambda v: None)), view)
        handle = held[0]
        self.assertTrue(handle)
        copy = handle.toolbar(lambda v: None)
        self.assertEqual(copy.id, "files")
        self.assertIn("DockHandle::toolbar() called outside document_view", view.diagnostics())
        del view
        gc.collect()
        self.assertFalse(handle)
        self.assertEqual(handle.id, "files")
        self.assertFalse(handle.toolbar(lambda v: None))  # nothing happens, nothing raised

    def test_a_raising_toolbar_builder_propagates(self):
        def declare(v):
            v.document(lambda v: None).toolbar(lambda v: 1 / 0)
        view = View()
        view.begin()
        with self.assertRaises(ZeroDivisionError):
            view.document_view("ws", declare)
        view.end()
        self.assertEqual(view.diagnostics(), [])


class DocumentViewTest(QuorvexTestCase):
    def test_key_has_no_default_and_build_runs_once_with_the_view(self):
        view = View()
        view.begin()
        with self.assertRaises(TypeError):
            view.document_view(lambda v: None)
        with self.assertRaises(TypeError):
            view.document_view("ws", None)
        calls = []
        ref = view.document_view(key="ws", build=lambda v: calls.append(v))
        view.end()
        self.assertEqual(len(calls), 1)
        self.assertIs(calls[0], view)
        self.assertIs(type(ref), WidgetRef)
        self.assertEqual(ref.name(), "ws")

    def test_handles_and_ids(self):
        got = {}

        def declare(v):
            got["doc"] = v.document(lambda v: None, "Main", "file")
            got["files"] = v.dockpanel("Project Files", DockLocation(), lambda v: None)
            got["keyed"] = v.dockpanel("Console", DockLocation.docked(Dock.Bottom), lambda v: None, key="out")
        view = View()  # kept alive: handles are true only while their View lives
        html = workspace(declare, view)
        self.assertEqual([(h.id, bool(h)) for h in got.values()],
                         [("__document__", True), ("project-files", True), ("out", True)])
        self.assertIn('"pane-project-files"', html)
        self.assertIn('"pane-out"', html)
        self.assertIn('data-qvx-dock-side="0"', pane_tag(html, "project-files"))  # DockLocation(): left

    def test_declarations_outside_document_view(self):
        view = View()
        view.begin()
        for name, call in (("dockpanel", lambda: view.dockpanel("Files", DockLocation(), lambda v: None)),
                           ("document", lambda: view.document(lambda v: None))):
            handle = call()
            self.assertFalse(handle)
            self.assertEqual(handle.id, "")
            self.assertIn(OUTSIDE.format(name), view.diagnostics())
        view.end()

    def test_wrong_argument_types_record_nothing(self):
        def declare(v):
            with self.assertRaises(TypeError):
                v.dockpanel("Files", None, lambda v: None)
            with self.assertRaises(TypeError):
                v.dockpanel("Files", DockLocation(), "not callable")
            with self.assertRaises(TypeError):
                v.document(None)
            v.document(lambda v: None)
        html = workspace(declare)
        self.assertNotIn("pane-files", html)

    def test_a_raising_build_restores_the_recorder(self):
        view = View()
        view.begin()
        with self.assertRaises(KeyError):
            view.document_view("ws", lambda v: (v.document(lambda v: None), {}["missing"]))
        handle = view.dockpanel("Files", DockLocation(), lambda v: None)
        self.assertFalse(handle)
        self.assertEqual(view.diagnostics(), [OUTSIDE.format("dockpanel")])
        view.end()

    def test_raising_content_propagates_and_restores_the_open_stack(self):
        for raising in ("document", "panel"):
            with self.subTest(raising=raising):
                view = View()
                view.begin()

                def declare(v):
                    v.document(lambda v: (v.paragraph("half", key="half"), raising == "document" and 1 / 0))
                    v.dockpanel("P", DockLocation(), lambda v: raising == "panel" and 1 / 0)
                with self.assertRaises(ZeroDivisionError):
                    view.document_view("ws", declare)
                self.assertFalse(view.dockpanel("X", DockLocation(), lambda v: None))
                view.paragraph("after", key="after")
                view.end()
                self.assertEqual(view.diagnostics(), [OUTSIDE.format("dockpanel")])
                # The emission's open elements were closed: "after" is not inside the workspace.
                self.assertTrue(exists(view, "after"))
                self.assertFalse(inside(view, "ws", "after"))

    def test_nested_document_view_restores_the_outer_recorder(self):
        def declare(v):
            v.document(lambda v: None)
            v.document_view("inner", document_and(("Inner", DockLocation())))
            v.dockpanel("Outer", DockLocation.docked(Dock.Right), lambda v: None)
        view = View()
        html = workspace(declare, view)
        self.assertEqual([d for d in view.diagnostics() if "outside document_view" in d], [])
        outer_ws = html[html.find('data-qvx-name="dock-__workspace__"'):]
        self.assertIn('"pane-outer"', html)
        # The outer panel belongs to the outer workspace: its pane comes after the inner host ends.
        self.assertGreater(html.find('"pane-outer"'), html.find('"pane-inner"'))
        self.assertTrue(outer_ws)

    def test_inactive_tabs_content_is_not_called(self):
        called = []

        def declare(v):
            v.document(lambda v: called.append("doc"))
            files = v.dockpanel("Files", DockLocation.docked(Dock.Left), lambda v: called.append("files"))
            v.dockpanel("Search", DockLocation.tab().in_(files), lambda v: called.append("search"))
        view = View()
        workspace(declare, view)
        self.assertEqual(sorted(called), ["doc", "files"])
        called.clear()
        view.set_dock_active_tab_provider(lambda pane: "search" if pane == "files" else "")
        workspace(declare, view)
        self.assertEqual(sorted(called), ["doc", "search"])


DECLARE = document_and(("Files", DockLocation.docked(Dock.Left)),
                       ("Console", DockLocation.docked(Dock.Bottom, 120)),
                       ("Outline", DockLocation.tab()),
                       ("Inspector", DockLocation.floating(DockCorner.TopRight, (16, 16), (320, 240))))


class ProviderTest(QuorvexTestCase):
    def setUp(self):
        super().setUp()
        self.plain = workspace(DECLARE)

    def test_neutral_answers_give_the_declared_workspace(self):
        view = View()
        view.set_dock_layout_provider(DockLayout)
        view.set_dock_placement_provider(lambda panel: DockPlacement())
        view.set_dock_size_provider(lambda panel: 0)
        view.set_dock_active_tab_provider(lambda pane: "")
        self.assertEqual(workspace(DECLARE, view), self.plain)

    def test_providers_are_called_with_ids_after_build(self):
        order = []
        view = View()
        view.set_dock_layout_provider(lambda: order.append("layout") or DockLayout())
        view.set_dock_placement_provider(lambda panel: order.append(("place", panel)) or DockPlacement())
        view.set_dock_size_provider(lambda panel: order.append(("size", panel)) or 0)
        view.set_dock_active_tab_provider(lambda pane: order.append(("tab", pane)) or "")
        workspace(lambda v: (order.append("build"), DECLARE(v)), view)
        self.assertEqual(order[:2], ["build", "layout"])
        self.assertEqual(order.count("layout"), 1)
        for entry in (("place", "files"), ("size", "console"), ("tab", "__document__")):
            self.assertIn(entry, order)
        self.assertTrue(all(type(e[1]) is str for e in order[2:]))

    def test_each_placement_is_asked_once_per_pass(self):
        asked = []
        view = View()
        view.set_dock_placement_provider(lambda panel: asked.append(panel) or DockPlacement())
        workspace(DECLARE, view)
        self.assertEqual(sorted(asked), ["console", "files", "inspector", "outline"])
        asked.clear()
        workspace(DECLARE, view)  # and again in the next pass
        self.assertEqual(len(asked), 4)

    def test_answers_win_over_the_declaration(self):
        view = View()

        def placement(panel):
            p = DockPlacement()
            if panel == "console":
                p.present, p.parent, p.side, p.size = True, "", int(Dock.Right), 333
            return p
        view.set_dock_placement_provider(placement)
        view.set_dock_size_provider(lambda panel: 222 if panel == "files" else 0)
        html = workspace(DECLARE, view)
        self.assertTrue(pane_style(html, "console").startswith("flex:0 0 333px"))
        self.assertIn('data-qvx-dock-side="1"', pane_tag(html, "console"))
        self.assertTrue(pane_style(html, "files").startswith("flex:0 0 222px"))

    def test_answers_that_do_not_convert(self):
        cases = [
            ("set_dock_layout_provider", lambda: None),
            ("set_dock_layout_provider", lambda: DockPlacement()),
            ("set_dock_placement_provider", lambda panel: None),
            ("set_dock_placement_provider", lambda panel: DockLayout()),
            ("set_dock_size_provider", lambda panel: "12"),
            ("set_dock_size_provider", lambda panel: 2**31),
            ("set_dock_size_provider", lambda panel: 1.5),
            ("set_dock_active_tab_provider", lambda pane: None),
            ("set_dock_active_tab_provider", lambda pane: 3),
        ]
        for setter, fn in cases:
            with self.subTest(setter=setter, fn=fn):
                view = View()
                getattr(view, setter)(fn)
                view.begin()
                with self.assertRaises(RuntimeError):
                    view.document_view("ws", DECLARE)
                self.assertFalse(view.dockpanel("X", DockLocation(), lambda v: None))  # recorder restored
                view.end()

    def test_a_raising_provider_raises_its_exception(self):
        for setter, fn in (("set_dock_layout_provider", lambda: {}["k"]),
                           ("set_dock_placement_provider", lambda panel: {}["k"]),
                           ("set_dock_size_provider", lambda panel: {}["k"]),
                           ("set_dock_active_tab_provider", lambda pane: {}["k"])):
            with self.subTest(setter=setter):
                view = View()
                getattr(view, setter)(fn)
                view.begin()
                with self.assertRaises(KeyError):
                    view.document_view("ws", DECLARE)
                view.end()

    def test_setters_refuse_non_callables_and_keep_the_provider(self):
        view = View()
        calls = []
        view.set_dock_size_provider(lambda panel: calls.append(panel) or 0)
        for bad in (None, 3, "f"):
            for setter in ("set_dock_layout_provider", "set_dock_placement_provider", "set_dock_size_provider",
                           "set_dock_active_tab_provider"):
                with self.assertRaises(TypeError):
                    getattr(view, setter)(bad)
        self.assertIsNone(view.set_dock_size_provider(lambda panel: calls.append(panel) or 0))
        workspace(DECLARE, view)
        self.assertIn("files", calls)

    def test_setting_twice_calls_only_the_second(self):
        view = View()
        first, second = [], []
        view.set_dock_active_tab_provider(lambda pane: first.append(pane) or "")
        view.set_dock_active_tab_provider(lambda pane: second.append(pane) or "")
        workspace(DECLARE, view)
        self.assertEqual(first, [])
        self.assertNotEqual(second, [])

    def test_providers_that_set_providers_while_they_run_keep_running(self):
        view = View()
        log = []

        def layout():
            view.set_dock_layout_provider(lambda: DockLayout())
            log.append("layout")
            return DockLayout()

        def placement(panel):
            view.set_dock_placement_provider(lambda panel: DockPlacement())
            gc.collect()
            log.append(panel)
            return DockPlacement()

        def size(panel):
            view.set_dock_size_provider(lambda panel: 0)
            gc.collect()
            return 0

        def tab(pane):
            view.set_dock_active_tab_provider(lambda pane: "")
            gc.collect()
            return ""
        view.set_dock_layout_provider(layout)
        view.set_dock_placement_provider(placement)
        view.set_dock_size_provider(size)
        view.set_dock_active_tab_provider(tab)
        del layout, placement, size, tab  # the View holds the only references
        self.assertEqual(workspace(DECLARE, view), self.plain)
        self.assertEqual(log[:2], ["layout", "files"])


class DocumentDockStateTest(QuorvexTestCase):
    def test_a_document_without_a_workspace(self):
        doc = Document()
        doc.set_html("<p>no dock</p>")
        layout = doc.dock_layout()
        self.assertIs(type(layout), DockLayout)
        self.assertFalse(layout.present)
        self.assertEqual(doc.dock_overrides(), [])
        self.assertFalse(doc.take_dock_structure_changed())
        self.assertIsNone(doc.reset_dock_state())
        self.assertEqual(doc.dock_overrides(), [])
        for name in ("dock_layout", "dock_overrides", "take_dock_structure_changed", "reset_dock_state"):
            with self.subTest(name=name), self.assertRaises(TypeError):
                getattr(doc, name)(1)

    def test_the_live_arrangement_replays(self):
        app = App()

        def build(v):
            v.document_view("ws", DECLARE)
        app.set_view(build)
        doc = app.document()
        first = doc.dock_layout()
        self.assertTrue(first.present)
        self.assertEqual(doc.dock_overrides(), [])
        self.assertFalse(doc.take_dock_structure_changed())
        replays = []

        def wired(v):
            v.set_dock_layout_provider(lambda: replays.append(1) or doc.dock_layout())
            v.set_dock_placement_provider(lambda panel: dict(doc.dock_overrides()).get(panel, DockPlacement()))
            v.document_view("ws", DECLARE)
        app.set_view(wired)
        app.rebuild_view()
        self.assertGreaterEqual(len(replays), 1)
        self.assertTrue(doc.dock_layout().present)
        doc.reset_dock_state()
        self.assertEqual(doc.dock_overrides(), [])


if __name__ == "__main__":
    unittest.main()

"""Row actions of virtual lists and trees in an App: the change a row gesture queues on the list
(activation with its mode, a row's check box, a tree chevron) reaches the provider's Python
callbacks or the string list's IndexSelections; a failing callback is reported and dispatch goes
on; rows of a provider that is gone call nothing. A list of a billion rows scrolls forward to its
last row.

The gestures are queued the way the document's controls queue them, through the test probe, and
an ordinary pointer move lets the App hand them to the list."""

import gc
import unittest
import weakref

import _quorvex_entry_probe as probe
from _quorvex import (App, Event, EventType, IndexSelection, Point, SelectMod, View, VirtualListProvider,
                      VirtualTreeProvider)
from quorvex_testing import QuorvexTestCase


def gesture(app, name, value):
    probe.queue_widget_change(app, name, value)
    e = Event()
    e.type = EventType.MouseMove
    e.pos = Point(5, 5)
    app.dispatch(e)


def recording_list(calls, count=100):
    return (VirtualListProvider().on_item_count(lambda: count).on_item_text(lambda i: f"row {i}")
            .on_activate(lambda i, mode: calls.append(("activate", i, mode)))
            .on_set_checked(lambda i, on: calls.append(("check", i, on))).checkboxes(True))


class ListActionsTest(QuorvexTestCase):
    def test_activations_and_checks_reach_the_provider(self):
        calls = []
        app = App(width=320, height=240, vsync=False)
        p = recording_list(calls)
        app.set_view(lambda v: v.virtual_list("rows", p))
        for value in ("activate:12:", "activate:4:toggle", "activate:5:range", "check:3:1", "check:3:0",
                      "activate:100:", "check:x:1"):
            gesture(app, "rows", value)
        self.assertEqual(calls, [("activate", 12, SelectMod.Replace), ("activate", 4, SelectMod.Toggle),
                                 ("activate", 5, SelectMod.Range), ("check", 3, True), ("check", 3, False)])
        self.assertIs(calls[0][2], SelectMod.Replace)  # the enumeration's own member

    def test_a_raising_action_is_reported_and_dispatch_goes_on(self):
        self.expect_unraisable = True
        calls = []

        def activate(i, mode):
            calls.append(i)
            raise ValueError("activate")
        app = App(width=320, height=240, vsync=False)
        p = VirtualListProvider().on_item_count(lambda: 10).on_activate(activate)
        app.set_view(lambda v: v.virtual_list("rows", p))
        gesture(app, "rows", "activate:1:")
        gesture(app, "rows", "activate:2:")
        self.assertEqual(calls, [1, 2])
        self.assertEqual([(u.exc_type, u.object) for u in self.unraisable], [(ValueError, "on_activate")] * 2)

    def test_an_action_that_replaces_itself_finishes(self):
        calls = []
        app = App(width=320, height=240, vsync=False)
        p = VirtualListProvider().on_item_count(lambda: 10)

        def second(i, mode):
            calls.append(("second", i))

        def first(i, mode):
            p.on_activate(second)  # destroys the function this call runs in
            gc.collect()
            calls.append(("first", i))
        p.on_activate(first)
        app.set_view(lambda v: v.virtual_list("rows", p))
        gesture(app, "rows", "activate:1:")
        gesture(app, "rows", "activate:2:")
        self.assertEqual(calls, [("first", 1), ("second", 2)])

    def test_tree_chevrons_toggle_nodes(self):
        calls = []
        app = App(width=320, height=240, vsync=False)
        t = (VirtualTreeProvider().on_item_count(lambda: 5).on_is_expandable(lambda i: True)
             .on_toggle(lambda i: calls.append(("toggle", i)))
             .on_activate(lambda i, mode: calls.append(("activate", i, mode))))
        app.set_view(lambda v: v.virtual_tree("tree", t))
        gesture(app, "tree", "toggle:2")
        gesture(app, "tree", "activate:3:toggle")
        self.assertEqual(calls, [("toggle", 2), ("activate", 3, SelectMod.Toggle)])

    def test_a_string_list_updates_its_selections(self):
        selection, checked = IndexSelection(), IndexSelection()
        changes = []
        selection.on_change(lambda: changes.append("selection"))
        app = App(width=320, height=240, vsync=False)
        app.set_view(lambda v: v.virtual_string_list("fruit", ["apple", "banana", "cherry"], selection=selection,
                                                      checked=checked))
        gesture(app, "fruit", "activate:1:")
        self.assertTrue(selection.contains(1))
        gesture(app, "fruit", "activate:2:toggle")
        self.assertEqual([selection.contains(i) for i in range(3)], [False, True, True])
        gesture(app, "fruit", "check:0:1")
        self.assertTrue(checked.contains(0))
        self.assertEqual(changes, ["selection", "selection"])


class LongListTest(QuorvexTestCase):
    def test_a_billion_rows_scroll_forward_to_the_last_row(self):
        count = 10**9
        built = []
        p = VirtualListProvider().on_item_count(lambda: count).on_item_text(lambda i: built.append(i) or f"row {i}")
        app = App(width=320, height=480, vsync=False)
        app.set_view(lambda v: v.container(classes="qvx-virtual-host", build=lambda v: v.virtual_list("rows", p)))
        app.document().layout(320, 480)

        def wheel(dy):
            """The rows built after a wheel turn over the list (negative: down) and the rebuild."""
            e = Event()
            e.type = EventType.MouseWheel
            e.pos = Point(100, 100)
            e.wheel_dy = dy
            app.dispatch(e)
            built.clear()
            app.rebuild_view()
            app.document().layout(320, 480)
            return list(built)

        previous = 0
        for dy in (-1, -1, -3, -40, -1000, -10000):
            rows = wheel(dy)
            self.assertTrue(rows)
            self.assertEqual(rows, list(range(rows[0], rows[0] + len(rows))))
            self.assertGreater(rows[0], previous, dy)  # always forward, never back up
            previous = rows[0]
        rows = wheel(-1e9)  # past the end
        self.assertGreater(rows[0], previous)
        self.assertEqual(rows[-1], count - 1)


class LifetimeInAppTest(QuorvexTestCase):
    def test_after_the_provider_is_gone_a_row_calls_nothing(self):
        calls = []
        view = View()
        view.begin()
        view.virtual_list("rows", recording_list(calls))
        view.end()
        app = App(width=320, height=240, vsync=False)
        app.load_view(view)  # the App copies the handlers; the View keeps the provider
        gesture(app, "rows", "activate:1:")
        self.assertEqual(len(calls), 1)
        del view
        gc.collect()
        # A provider made now may take the freed slot, under a new generation: the old rows never
        # reach it.
        other_calls = []
        other = View()
        other.begin()
        other.virtual_list("rows", recording_list(other_calls))
        other.end()
        gesture(app, "rows", "activate:2:")
        gesture(app, "rows", "check:2:1")
        self.assertEqual(len(calls), 1)
        self.assertEqual(other_calls, [])

    def test_an_app_view_rebuilt_with_fresh_providers_keeps_the_last(self):
        calls, refs = [], []

        def page(v):
            p = recording_list(calls)
            refs.append(weakref.ref(p))
            v.virtual_list("rows", p)
        app = App(width=320, height=240, vsync=False)
        app.set_view(page)
        for _ in range(3):
            app.rebuild_view()
        gc.collect()
        self.assertEqual([r() is not None for r in refs], [False, False, False, True])
        gesture(app, "rows", "activate:7:")
        self.assertEqual(calls, [("activate", 7, SelectMod.Replace)])
        del app
        gc.collect()
        self.assertIsNone(refs[-1]())


if __name__ == "__main__":
    unittest.main()

"""The App without a window: construction from keywords, views and builders, event and frame
handlers, custom paint registration, how the library holds Python callables, and the Python
gallery example's theme switch."""

import gc
import importlib.util
import os
import socket
import subprocess
import sys
import unittest

from _quorvex import (App, Color, Event, EventType, HoverInfo, Point, Size, View, VirtualListProvider,
                      VirtualTreeProvider)
import _quorvex_entry_probe as probe
from quorvex_testing import QuorvexTestCase


def mouse_move(x=5, y=5):
    event = Event()
    event.type = EventType.MouseMove
    event.pos = Point(x, y)
    return event


def key_down():
    event = Event()
    event.type = EventType.KeyDown
    return event


class ConstructionTest(QuorvexTestCase):
    def test_no_window_before_run(self):
        app = App()
        for size in (app.framebuffer_size(), app.window_size()):
            self.assertIs(type(size), Size)
            self.assertEqual((size.width, size.height), (1, 1))  # at least 1 x 1, also without a window
        self.assertEqual(app.dpi_scale(), 0.0)
        self.assertFalse(app.perf_overlay_enabled())
        self.assertTrue(App(perf_overlay=True).perf_overlay_enabled())

    def test_keywords_and_positions_that_convert(self):
        accepted = [
            {}, {"asset_folders": ("a", "b")}, {"asset_folders": []}, {"title": "", "width": 0, "height": -1},
            {"clear_color": Color(1, 2, 3, 4), "high_dpi": False, "vsync": False, "default_font_family": "serif",
             "default_font_size": 0, "perf_overlay": False, "no_bundle_pellax": True},
        ]
        for kwargs in accepted:
            with self.subTest(kwargs=kwargs):
                self.assertIs(type(App(**kwargs)), App)
        App("t", 10, 20)  # title, width, height by position

    def test_arguments_that_are_refused(self):
        refused = [
            {"asset_folders": "."}, {"asset_folders": b"."}, {"asset_folders": [b"x"]}, {"asset_folders": ["a", 1]},
            {"asset_folders": None}, {"width": 1.0}, {"height": "1"}, {"width": 2**31}, {"clear_color": None},
            {"clear_color": (1, 2, 3, 4)}, {"title": None}, {"unknown": 1},
        ]
        for kwargs in refused:
            with self.subTest(kwargs=kwargs):
                with self.assertRaises(TypeError):
                    App(**kwargs)

    def test_an_asset_folder_with_a_nul_byte_is_refused(self):
        # Cut at the NUL, such a path would name a wider folder than the one given.
        base = "/tmp/quorvex-assets"
        for folders, index in (([base + "/root\x00/sub"], 0), ([base, base + "/root\x00"], 1), (["\x00"], 0)):
            with self.subTest(folders=folders):
                with self.assertRaises(ValueError) as raised:
                    App(asset_folders=folders)
                self.assertEqual(str(raised.exception), f"asset_folders[{index}]: a folder path cannot hold a NUL byte")

    def test_defaults_are_fresh_per_call(self):
        # The default folder list is converted afresh on every call: a change of the list the
        # signature shows would appear here.
        signature = App.__init__.__doc__
        App(asset_folders=["x"])
        App()
        self.assertEqual(App.__init__.__doc__, signature)
        self.assertIn("asset_folders: Sequence[str] = ['.']", signature)


class ViewBuilderTest(QuorvexTestCase):
    def test_rebuild_without_a_builder_does_nothing(self):
        self.assertIsNone(App().rebuild_view())

    def test_set_view_builds_once_and_a_second_replaces_the_first(self):
        app, calls = App(), []
        app.set_view(lambda v: calls.append(("first", type(v))))
        self.assertEqual(calls, [("first", View)])
        app.set_view(lambda v: calls.append(("second", type(v))))
        app.rebuild_view()
        self.assertEqual(calls, [("first", View), ("second", View), ("second", View)])

    def test_a_builder_that_raises(self):
        app, fail = App(), [False]

        def builder(v):
            v.paragraph("x", key="p")
            if fail[0]:
                raise ValueError("bad state")
        app.set_view(builder)
        fail[0] = True
        with self.capture_fd2() as err:
            with self.assertRaises(RuntimeError) as caught:
                app.rebuild_view()
        self.assertIn("ValueError: bad state", str(caught.exception))
        self.assertIn("Quorvex view builder failed: ValueError: bad state", err.text)
        fail[0] = False
        app.rebuild_view()  # the builder stays installed and works again
        with self.assertRaises(RuntimeError):
            App().set_view(lambda v: 1 / 0)  # the first build raises too

    def test_the_lent_view_is_cut_off_after_the_call(self):
        app, kept = App(), []
        app.set_view(lambda v: kept.append(v) or v.paragraph("x", key="p"))
        app.rebuild_view()
        self.assertEqual(len(kept), 2)
        for view in kept:
            with self.assertRaises(RuntimeError):
                view.paragraph("late")
            with self.assertRaises(RuntimeError):
                view.to_html_fragment()

    def test_a_builder_that_replaces_itself_keeps_running(self):
        app, calls = App(), []

        def second(v):
            calls.append("second")

        def first(v):
            app.set_view(second)  # waits for this build to end, then runs `second` once
            gc.collect()
            calls.append("first continues")
            v.paragraph("still here", key="p")
        app.set_view(first)
        self.assertEqual(calls, ["first continues", "second"])
        app.rebuild_view()
        self.assertEqual(calls[-1], "second")

    def test_a_builder_that_asks_for_a_rebuild_does_not_build_into_its_open_view(self):
        app, builds = App(), []

        def builder(v):
            builds.append(len(builds))
            v.paragraph(f"build {len(builds)}", key="p")
            app.rebuild_view()
        app.set_view(builder)
        # The build and the one it asked for; that one's own request waits for the next work.
        self.assertEqual(builds, [0, 1])

    def test_a_rebuild_asked_for_by_a_provider_query_runs_when_the_build_ends(self):
        for query in ("on_item_count", "on_item_size", "on_is_selected", "on_depth", "on_is_expandable",
                      "on_is_expanded"):
            with self.subTest(query):
                app, builds, asked = App(), [], []

                def asking(answer):
                    def call(*args):
                        if not asked:
                            asked.append(query)
                            app.rebuild_view()
                        return answer
                    return call
                tree = query in ("on_depth", "on_is_expandable", "on_is_expanded")
                p = (VirtualTreeProvider() if tree else VirtualListProvider()).on_item_count(lambda: 50)
                p.on_item_text(lambda i: f"row {i}")
                if tree:
                    p.on_is_expandable(lambda i: True)
                answers = {"on_item_count": 50, "on_item_size": 20.0, "on_is_selected": False, "on_depth": 0,
                           "on_is_expandable": True, "on_is_expanded": True}
                getattr(p, query)(asking(answers[query]))

                def builder(v):
                    builds.append(1)
                    (v.virtual_tree if tree else v.virtual_list)("l", p)
                app.set_view(builder)
                self.assertEqual(asked, [query])
                self.assertEqual(len(builds), 2)  # the first build, then the one asked for

    def test_load_view_and_arguments(self):
        app, view = App(), View()
        view.begin()
        view.paragraph("p", key="p")
        view.end()
        self.assertIsNone(app.load_view(view=view))
        for call in (lambda: app.load_view(None), lambda: app.set_view(None), lambda: app.set_view(1),
                     lambda: app.on_event("x"), lambda: app.on_frame(None), lambda: app.quit(1.0),
                     lambda: app.dispatch(None)):
            with self.assertRaises(TypeError):
                call()


    def test_a_loaded_view_keeps_its_handlers_alive_until_the_app_goes(self):
        def clicked():
            pass
        view = View()
        view.begin()
        view.button("Go", key="go").on_click(clicked)
        view.end()
        held = sys.getrefcount(clicked)  # the View's holder counts once
        app = App()
        app.load_view(view)
        self.assertEqual(sys.getrefcount(clicked), held)  # the App's copy shares that holder
        del view
        gc.collect()
        self.assertEqual(sys.getrefcount(clicked), held)  # the App's copy still holds it
        del app
        gc.collect()
        self.assertEqual(sys.getrefcount(clicked), held - 1)


class TreeRowsTest(QuorvexTestCase):
    """Tree rows built by a View: drags keep what is shown, chevrons open and close their own rows."""

    ROWS = [("World", 0), ("Camera", 1), ("Cube", 1), ("Materials", 0), ("Untitled", 1)]

    def shown_rows(self, app):
        """The rows the pointer finds, top to bottom, with their tops (hidden rows have no box)."""
        found = {}
        for y in range(0, 400, 4):
            app.dispatch(mouse_move(60, y))
            for info in app.document().hovered_info_chain():
                name = dict(info.attrs).get("data-qvx-name", "")
                if "plx-tree__row" in info.classes and name not in found:
                    found[name] = (info.bounds.y, info.bounds.h)
        return sorted(found, key=lambda name: found[name][0]), found

    def pointer(self, app, kind, x, y):
        event = mouse_move(x, y)
        event.type = kind
        app.dispatch(event)
        app.document().layout(400, 600)

    def click_chevron(self, app, row):
        """Clicks the centre of the chevron the pointer finds in the row named `row`."""
        top, height = self.shown_rows(app)[1][row]
        for x in range(0, 400, 2):
            app.dispatch(mouse_move(x, top + height // 2))
            chain = app.document().hovered_info_chain()
            names = [dict(info.attrs).get("data-qvx-name", "") for info in chain]
            for i, info in enumerate(chain):
                if "plx-tree__chevron" in info.classes and row in names[i:]:
                    b = info.bounds
                    self.pointer(app, EventType.MouseDown, b.x + b.w // 2, b.y + b.h // 2)
                    self.pointer(app, EventType.MouseUp, b.x + b.w // 2, b.y + b.h // 2)
                    return
        self.fail(f"no chevron in row {row}")

    def test_a_row_past_a_gap_in_levels_stays_under_the_row_before_it(self):
        # B (depth 2) hangs under A, which has no children of its own; C's chevron opens and
        # closes D alone.
        app = App()
        app.set_view(lambda v: v.tree("tree", lambda v: [v.tree_row(label, False, depth, label)
                                                         for label, depth in (("A", 0), ("B", 2), ("C", 0), ("D", 1))]))
        app.document().layout(400, 600)
        self.assertEqual(self.shown_rows(app)[0], ["A", "B", "C", "D"])
        self.click_chevron(app, "C")
        self.assertEqual(self.shown_rows(app)[0], ["A", "B", "C"])
        app.rebuild_view()
        app.document().layout(400, 600)
        self.assertEqual(self.shown_rows(app)[0], ["A", "B", "C"])
        self.click_chevron(app, "C")
        self.assertEqual(self.shown_rows(app)[0], ["A", "B", "C", "D"])

    def test_dragging_a_parent_row_keeps_every_row_shown(self):
        app = App()

        def build(v):
            v.tree("tree", lambda v: [v.tree_row(label, False, depth, label) for label, depth in self.ROWS])
        app.set_view(build)
        app.document().layout(400, 600)
        order, boxes = self.shown_rows(app)
        self.assertEqual(order, ["World", "Camera", "Cube", "Materials", "Untitled"])
        materials, world = boxes["Materials"], boxes["World"]
        press, drop = materials[0] + materials[1] // 2, world[0] + world[1] // 10
        self.pointer(app, EventType.MouseDown, 60, press)
        self.pointer(app, EventType.MouseMove, 60, press - 12)
        self.pointer(app, EventType.MouseMove, 60, drop)
        self.pointer(app, EventType.MouseUp, 60, drop)
        self.assertEqual(self.shown_rows(app)[0], ["Materials", "Untitled", "World", "Camera", "Cube"])
        app.rebuild_view()
        app.document().layout(400, 600)
        self.assertEqual(self.shown_rows(app)[0], ["Materials", "Untitled", "World", "Camera", "Cube"])


class ElementTextTest(QuorvexTestCase):
    """An element's text stands before its children: after every rebuild the live page is what a
    fresh build of the same View state makes."""

    # Builds of the element keyed "P", one after the other: None for no element, else its text
    # (None: not written) and its children's keys (a key starting with "#" makes a text node, any
    # other a span).
    CASES = {
        "text given beside a child": [("", ["s"]), ("t", ["s"])],
        "text changed beside a child": [("t", ["s"]), ("u", ["s"]), ("t", ["s"])],
        "text cleared beside a child": [("t", ["s"]), ("", ["s"])],
        "text cleared as a child comes": [("t", []), ("", ["s"]), ("u", ["s", "r"])],
        "element created with text and children": [None, ("t", ["a", "b"])],
        "children go, the text stays": [("t", ["a", "b"]), ("u", []), ("t", ["a"])],
        "text beside a text node": [("", ["#x"]), ("t", ["#x", "s"]), ("", ["#y"])],
        "text, then a child and no text": [("t", []), (None, ["s"]), ("u", ["s"])],
        "text beside a child, then no text": [("t", ["s"]), (None, ["s"]), (None, ["s", "#x"])],
        "text, then nothing": [("t", []), (None, []), ("t", [])],
        "text, then another text": [("t", []), ("u", []), (None, []), ("u", [])],
    }

    @staticmethod
    def builder(states, text_first):
        def children(v, text, keys):
            if text_first and text is not None:
                v.find_widget("P").text(text)
            for key in keys:
                if key.startswith("#"):
                    v.text(key[1:], key[1:])
                else:
                    v.element("span", "", key)

        def build(v):
            if states[0] is not None:
                text, keys = states[0]
                ref = v.element("div", "", "P", lambda v: children(v, text, keys))
                if not text_first and text is not None:
                    ref.text(text)
        return build

    def test_the_live_page_equals_a_fresh_build(self):
        for what, states in self.CASES.items():
            for text_first in (True, False):
                with self.subTest(what, text_first=text_first):
                    live, now = App(), [states[0]]
                    live.set_view(self.builder(now, text_first))
                    for i, state in enumerate(states[1:], 2):
                        now[0] = state
                        live.rebuild_view()
                        fresh = App()
                        fresh.set_view(self.builder([state], text_first))
                        self.assertEqual(probe.view_root_html(live), probe.view_root_html(fresh), f"after build {i}")


class HoverThroughRebuildsTest(QuorvexTestCase):
    """A kanban board: the card under a resting pointer stays hovered through the board's rebuilds."""

    def hovered_names(self, app):
        return [dict(info.attrs).get("data-qvx-name", "") for info in app.document().hovered_info_chain()]

    def named(self, app):
        return [name for name in self.hovered_names(app) if name]

    def card_centre(self, app, name, xs=(40,)):
        """Where the pointer finds the card (a scan of moves over the board), or None."""
        for x in xs:
            for y in range(0, 400, 2):
                app.dispatch(mouse_move(x, y))
                for info in app.document().hovered_info_chain():
                    if dict(info.attrs).get("data-qvx-name") == name:
                        return info.bounds.x + info.bounds.w // 2, info.bounds.y + info.bounds.h // 2
        return None

    def test_a_resting_pointer_keeps_its_card_hovered_through_rebuilds(self):
        board = {"toasts": [], "title": "Board", "clicked": []}
        app = App()

        def build(v):
            v.paragraph(board["title"], key="title")
            for card in ("todo", "doing", "done"):
                v.button(f"card {card}", key=f"card-{card}").on_click(
                    lambda card=card: (board["clicked"].append(card), app.rebuild_view()))
            for toast in board["toasts"]:
                v.paragraph(f"toast {toast}", key=f"toast-{toast}")
        app.set_view(build)
        app.document().layout(400, 600)
        centre = self.card_centre(app, "card-doing")
        self.assertIsNotNone(centre)
        app.dispatch(mouse_move(*centre))
        self.assertIn("card-doing", self.hovered_names(app))
        for change in (lambda: board["toasts"].append("saved"), lambda: board.update(title="Board, 3 cards")):
            change()
            app.rebuild_view()
            app.document().layout(400, 600)
            self.assertIn("card-doing", self.hovered_names(app))
        press = mouse_move(*centre)
        press.type = EventType.MouseDown
        app.dispatch(press)
        press.type = EventType.MouseUp
        app.dispatch(press)
        self.assertEqual(board["clicked"], ["doing"])
        app.document().layout(400, 600)
        self.assertIn("card-doing", self.hovered_names(app))

    def test_a_resting_pointer_keeps_its_element_hovered_through_changes_and_wheel_steps(self):
        refs = {}
        app = App()

        def build(v):
            refs["shelf"] = v.container(key="shelf", build=lambda v: (
                v.button("item a", key="item-a"), v.button("item b", key="item-b")))
        app.set_view(build)
        app.document().layout(400, 600)
        centre = self.card_centre(app, "item-b", xs=range(40, 400, 40))
        self.assertIsNotNone(centre)
        app.dispatch(mouse_move(*centre))
        for change in (lambda: refs["shelf"].append(lambda v: v.paragraph("appended", key="appended")),
                       lambda: refs["shelf"].text("Shelf")):
            change()
            # Hovered at once, innermost first, with no event or frame after the change.
            self.assertEqual(self.named(app)[:2], ["item-b", "shelf"])
            self.assertEqual(dict(app.document().hovered_info().attrs).get("data-qvx-name"), "item-b")

        # Items of 50 px in a 60 px scroller: a wheel step scrolls the second under the pointer.
        app.load_html("<style>body{margin:0} #box{overflow:auto;height:60px} .i{height:50px}</style>"
                      "<div id=box><div class=i data-qvx-name=item0>0</div>"
                      "<div class=i data-qvx-name=item1>1</div></div>")
        app.document().layout(400, 600)
        app.dispatch(mouse_move(100, 40))
        self.assertEqual(self.named(app), ["item0"])
        wheel = mouse_move(100, 40)
        wheel.type = EventType.MouseWheel
        wheel.wheel_dy = -1
        app.dispatch(wheel)
        self.assertEqual(self.named(app), ["item1"])


class ContentTest(QuorvexTestCase):
    def test_pages_stylesheets_and_files(self):
        app = App()
        self.assertIsNone(app.load_html("<p>x</p>"))
        self.assertIs(app.load_html_file(__file__), False)
        app.set_stylesheet("p { color: red }")
        app.set_stylesheet(css="p { color: red }", base_url="file:///tmp/")
        app.set_stylesheet("p {}", None)
        with self.assertRaises(RuntimeError):
            app.set_stylesheet("p {}", 42)  # the cast error of the base URL
        app.invalidate()
        app.set_perf_overlay_enabled(True)
        self.assertTrue(app.perf_overlay_enabled())

    def test_pointer_capture(self):
        app = App()
        self.assertFalse(app.pointer_captured())
        app.capture_pointer()
        self.assertTrue(app.pointer_captured())
        app.release_pointer()
        self.assertFalse(app.pointer_captured())

    def test_custom_paint_registration(self):
        app = App()
        with self.assertRaises(TypeError):
            app.set_custom_paint("p", 42)  # refused now, not at the first paint
        app.set_custom_paint("none", None)
        app.set_custom_paint("", lambda p, r: None)
        self.assertIsNone(app.request_custom_repaint("nothing-carries-this"))

    def test_launch_refuses_remote(self):
        app = App()
        with self.assertRaises(ValueError) as caught:
            app.launch(native=False)
        self.assertEqual(str(caught.exception),
                         "Only native=True is available in this POC; remote browser transport is not implemented yet.")

    def test_docstrings_say_what_works_today(self):
        self.assertFalse(App().load_html_file("page.html"))
        docs = {
            "load_html_file": "Not supported: loads nothing and returns False.",
            "launch": "native=True is the only mode; native=False raises ValueError.",
            "set_view": "Keep the state in step: each change handler stores the new value and calls invalidate()",
            "invalidate": "with a set_view() builder rebuild the view first",
            "load_html": "so here it is taken and dropped: to read a form, build it with a View",
            "on_frame": "1/60 for the first and at most 0.1",
            "dispatch": "A Resize event resizes nothing",
        }
        for name, text in docs.items():
            with self.subTest(member=name):
                self.assertIn(text, getattr(App, name).__doc__)


GALLERY_EXAMPLE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "examples", "python",
                               "gallery.py")


def load_gallery_example():
    spec = importlib.util.spec_from_file_location("quorvex_gallery_example", GALLERY_EXAMPLE)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


class ExampleGalleryTest(QuorvexTestCase):
    SIZE = (1100, 760)

    def painted(self, app):
        """The page's background colour (its first fill, the whole width from the top left) and
        the texts one paint of the App's document draws."""
        ops = probe.paint_document(app, *self.SIZE)
        fills = [op.split() for op in ops if op.startswith("fill_rect 0,0 %dx" % self.SIZE[0])]
        self.assertTrue(fills, "no page background painted")
        return fills[0][-1], [op for op in ops if op.startswith(("draw_text", "text_box"))]

    def press(self, app, selector):
        probe.paint_document(app, *self.SIZE)  # laid out as it shows now
        x, y, w, h = probe.element_box(app, selector)
        self.assertGreater(w, 0, selector)
        for kind in (EventType.MouseMove, EventType.MouseDown, EventType.MouseUp):
            event = Event()
            event.type = kind
            event.pos = Point(x + w // 2, y + h // 2)
            app.dispatch(event)

    def test_the_theme_switched_to_light_and_back_paints_dark_again(self):
        # The example's own build and theme buttons: dark, light, then dark again. A builder that
        # set the "dark" selector only for the light theme left the page light.
        gallery = load_gallery_example()
        state = gallery.State()
        app = App(width=self.SIZE[0], height=self.SIZE[1])
        state.request_rebuild = app.rebuild_view  # headless; the example's window uses invalidate()
        # Without the menu and popover it shows open, which would take the first click to close.
        app.set_view(lambda v: gallery.build(v, state, open_layers=False))
        dark, _ = self.painted(app)
        self.press(app, "[data-qvx-name=theme] .plx-btn:last-child")
        self.assertTrue(state.light)
        light, texts = self.painted(app)
        self.assertTrue(any("'Light theme'" in op for op in texts))
        self.press(app, "[data-qvx-name=theme] .plx-btn:first-child")
        self.assertFalse(state.light)
        again, texts = self.painted(app)
        self.assertTrue(any("'Dark theme'" in op for op in texts))
        self.assertNotEqual(light, dark)
        self.assertEqual(again, dark)


class EventHandlerTest(QuorvexTestCase):
    PAGE = "<body style='margin:0'><div id=box style='width:50px;height:50px'></div></body>"

    def test_results_of_a_handler(self):
        cases = [(None, False, ""), (1, True, ""), (0, False, ""), (True, True, ""),
                 ([1], False, "Quorvex Python callback failed (App.on_event): ")]
        for result, handled, printed in cases:
            with self.subTest(result=result):
                app = App()
                app.on_event(lambda event, chain: result)
                with self.capture_fd2() as err:
                    self.assertIs(app.dispatch(key_down()), handled)
                if printed:
                    self.assertTrue(err.text.startswith(printed), err.text)
                else:
                    self.assertEqual(err.text, "")

    def test_handlers_receive_copies(self):
        app, seen = App(), []
        app.load_html(self.PAGE)
        app.on_event_capture(lambda event, chain: seen.append(("capture", event, chain)))
        app.on_event(lambda event, chain: seen.append(("event", event, chain)))
        sent = mouse_move(10, 10)
        app.dispatch(sent)
        self.assertEqual([s[0] for s in seen], ["capture", "event"])
        for _, event, chain in seen:
            self.assertIsNot(event, sent)
            self.assertEqual(event.type, EventType.MouseMove)
            self.assertEqual((event.pos.x, event.pos.y), (10, 10))
            self.assertIs(type(chain), list)
            self.assertTrue(all(type(info) is HoverInfo for info in chain))

    def test_errors_go_to_the_unraisable_hook_under_the_context_name(self):
        self.expect_unraisable = True
        app = App()

        def raises(event, chain):
            raise KeyError("handler")
        app.on_event_capture(raises)
        app.on_event(raises)
        self.assertFalse(app.dispatch(key_down()))
        self.assertEqual([(u.exc_type, u.object) for u in self.unraisable],
                         [(KeyError, "App.on_event_capture"), (KeyError, "App.on_event")])

    def test_handlers_run_in_registration_order_and_stay(self):
        app, order = App(), []
        for name in "abc":
            app.on_event(lambda event, chain, name=name: order.append(name))
        app.dispatch(key_down())
        app.dispatch(key_down())
        self.assertEqual(order, list("abcabc"))


class ReferenceTest(QuorvexTestCase):
    def test_each_registration_holds_one_reference_until_the_app_goes(self):
        def handler(*args):
            return None
        before = sys.getrefcount(handler)
        app = App()
        app.on_event(handler)
        app.on_event_capture(handler)
        app.on_frame(handler)
        app.set_custom_paint("p", handler)
        self.assertEqual(sys.getrefcount(handler), before + 4)
        app.set_custom_paint("p", None)
        self.assertEqual(sys.getrefcount(handler), before + 3)
        del app
        gc.collect()
        self.assertEqual(sys.getrefcount(handler), before)

    def test_a_builder_is_released_when_replaced(self):
        def builder(v):
            pass
        before = sys.getrefcount(builder)
        app = App()
        app.set_view(builder)
        self.assertEqual(sys.getrefcount(builder), before + 1)
        app.set_view(lambda v: None)
        self.assertEqual(sys.getrefcount(builder), before)

    def test_interpreter_exit_with_a_live_app_is_clean(self):
        script = ("import _quorvex as q\n"
                  "app = q.App()\n"
                  "app.on_event(lambda e, c: None)\n"
                  "app.on_frame(lambda dt: None)\n"
                  "app.set_custom_paint('p', lambda p, r: None)\n"
                  "app.set_view(lambda v: v.paragraph('x'))\n"
                  "cycle = [app]\n"
                  "cycle.append(cycle)\n")
        done = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True, timeout=120)
        self.assertEqual((done.returncode, done.stderr), (0, ""))


def display_without_server():
    """A display name no X server answers to (no lock file, no socket), or None."""
    for n in range(199, 129, -1):
        if os.path.exists(f"/tmp/.X{n}-lock"):
            continue
        answered = False
        for address in (f"\0/tmp/.X11-unix/X{n}", f"/tmp/.X11-unix/X{n}"):
            with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as probe:
                try:
                    probe.connect(address)
                    answered = True
                except OSError:
                    pass
        if not answered:
            return f":{n}"
    return None


class RunWithoutDisplayTest(QuorvexTestCase):
    # Only a safety net, so that a run that never ends fails the test instead of hanging it.
    SAFETY_SECONDS = 60

    SCRIPT = ("from _quorvex import App\n"
              "app = App(width=160, height=120, vsync=False)\n"
              "frames = []\n"
              "def tick(dt):\n"
              "    frames.append(dt)\n"
              "    app.quit(5)\n"
              "app.on_frame(tick)\n"
              "print(app.run(), len(frames))\n")

    def test_run_says_why_runs_no_frame_and_returns_1(self):
        absent = display_without_server()
        self.assertIsNotNone(absent, "every display from :130 to :199 is taken")
        wayland = "quorvex-no-such-display"  # a Wayland display no compositor serves
        cases = (
            ({}, "(DISPLAY is unset)"),
            ({"DISPLAY": absent}, f"(DISPLAY={absent})"),
            # Set but empty, as scripts export it: it names no driver, so SDL's offscreen one
            # must stay out.
            ({"SDL_VIDEODRIVER": ""}, "(DISPLAY is unset)"),
            ({"SDL_VIDEODRIVER": "", "DISPLAY": absent}, f"(DISPLAY={absent})"),
            ({"WAYLAND_DISPLAY": wayland}, f"(DISPLAY is unset, WAYLAND_DISPLAY={wayland})"),
        )
        for extra, note in cases:
            with self.subTest(env=extra):
                env = {k: v for k, v in os.environ.items()
                       if k not in ("DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER")}
                env.update(extra)
                try:
                    done = subprocess.run([sys.executable, "-c", self.SCRIPT], capture_output=True, text=True,
                                          env=env, timeout=self.SAFETY_SECONDS)
                except subprocess.TimeoutExpired as expired:
                    self.fail(f"App.run did not return; stderr: {expired.stderr!r}")
                self.assertEqual((done.returncode, done.stdout), (0, "1 0\n"), done.stderr)  # no frame ran
                said = [line for line in done.stderr.splitlines()
                        if line.startswith("Quorvex: cannot open a window: ")]
                self.assertEqual(len(said), 1, done.stderr)
                self.assertTrue(said[0].startswith("Quorvex: cannot open a window: no display: "), said[0])
                self.assertTrue(said[0].endswith(note), said[0])


if __name__ == "__main__":
    unittest.main()

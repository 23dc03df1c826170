"""Whose handlers a user's action runs in a View the App builds: those of the widget acted on,
found from its own node whether or not it has a key, and only those, also when widgets under
other cards share its key. The App runs without a window: the page is laid out and the pointer
and the typed text are dispatched."""

import unittest

from _quorvex import App, Event, EventType, MouseButton, Point
from quorvex_testing import QuorvexTestCase

WIDTH, HEIGHT = 480, 480


def event(kind, x=0, y=0, text=""):
    e = Event()
    e.type = kind
    e.pos = Point(x, y)
    e.button = MouseButton.Left
    e.text = text
    return e


def centre_of(app, wanted):
    """The centre of the first element, from the top down, that `wanted` accepts (a HoverInfo)
    when the pointer passes over the page's left half."""
    app.document().layout(WIDTH, HEIGHT)
    for y in range(0, HEIGHT, 2):
        for x in range(4, WIDTH // 2, 8):
            app.dispatch(event(EventType.MouseMove, x, y))
            for info in app.document().hovered_info_chain():
                if wanted(info):
                    b = info.bounds
                    return b.x + b.w // 2, b.y + b.h // 2
    raise AssertionError("no such element on the page")


def click(app, wanted):
    x, y = centre_of(app, wanted)
    for kind in (EventType.MouseMove, EventType.MouseDown, EventType.MouseUp):
        app.dispatch(event(kind, x, y))


def type_into(app, wanted, text):
    click(app, wanted)
    app.dispatch(event(EventType.TextInput, text=text))


def nth_of(matches, nth):
    """Accepts the nth element (0: the first) that `matches` accepts, as centre_of's scan meets
    them (it meets an element at each point it probes)."""
    seen = []

    def wanted(info):
        if not matches(info):
            return False
        key = (info.bounds.x, info.bounds.y)
        if key not in seen:
            seen.append(key)
        return seen.index(key) == nth
    return wanted


def tag(name, nth=0):
    """Accepts the nth element (0: the first) with this tag met by centre_of's scan."""
    return nth_of(lambda info: info.tag == name, nth)


def check_box(nth=0):
    return nth_of(lambda info: "plx-check" in info.classes, nth)


def two_cards(build):
    def page(v):
        for name in ("a", "b"):
            v.card("", classes="card-" + name, build=lambda v, name=name: build(v, name))
    return page


class WidgetHandlerTest(QuorvexTestCase):
    def run_case(self, page, act):
        calls = []
        app = App(width=WIDTH, height=HEIGHT, vsync=False)
        with self.capture_fd2():  # keys shared under two cards are reported once
            app.set_view(lambda v: page(v, calls))
        act(app)
        return calls

    def test_each_widget_runs_its_own_handlers(self):
        cases = [
            ("a keyless button",
             lambda v, calls: v.button("Save").on_click(lambda: calls.append("save")),
             lambda app: click(app, tag("button")), ["save"]),
            ("a keyless text input",
             lambda v, calls: v.input("Name").on_change(lambda s: calls.append("change " + s)),
             lambda app: type_into(app, tag("input"), "Ada"), ["change Ada"]),
            ("a keyless checkbox",
             lambda v, calls: v.checkbox("Agree", False).on_change(lambda s: calls.append("change " + s)),
             lambda app: click(app, check_box()), ["change true"]),
            ("the second of two buttons keyed alike under two cards",
             lambda v, calls: two_cards(
                 lambda v, name: v.button("OK", False, "ok").on_click(lambda: calls.append(name)))(v),
             lambda app: click(app, tag("button", 1)), ["b"]),
            ("the first of two inputs keyed alike under two cards",
             lambda v, calls: two_cards(
                 lambda v, name: v.input("Name", key="name").on_change(lambda s: calls.append(name + " " + s)))(v),
             lambda app: type_into(app, tag("input"), "Ada"), ["a Ada"]),
            ("the second of two checkboxes keyed alike under two cards",
             lambda v, calls: two_cards(
                 lambda v, name: v.checkbox("Agree", False, "agree").on_change(lambda s: calls.append(name + " " + s)))(v),
             lambda app: click(app, check_box(1)), ["b true"]),
        ]
        for what, page, act, expected in cases:
            with self.subTest(what):
                self.assertEqual(self.run_case(page, act), expected)


# After each build a widget's handlers are those that build gave it. Three builds of one page: the
# first gives the first widget of a kind a handler ("x"), the second no longer gives one to the
# widget that now stands first, the third gives that widget its own ("y"). The first widget is
# acted on after each: a handler the second build did not give never runs.
HANDLER_KINDS = [
    ("click",
     lambda v, label, key: v.button(label, False, key),
     lambda ref, calls, name: ref.on_click(lambda: calls.append(name)),
     lambda app: click(app, tag("button"))),
    ("change",
     lambda v, label, key: v.input(label, key=key),
     lambda ref, calls, name: ref.on_change(lambda s: calls.append(name)),
     lambda app: type_into(app, tag("input"), "a")),
]

# (what, each widget in a row of its own, the widgets of each build as (label, handler or None))
HANDLER_PASSES = [
    ("the builder stops giving the handler", False,
     ([("X", "x")], [("X", None)], [("X", "y")])),
    ("the widget is removed and the next one takes its place", False,
     ([("X", "x"), ("Y", None)], [("Y", None)], [("Y", "y")])),
    ("the widget's row is removed and the next row moves into its place", True,
     ([("X", "x"), ("Y", None)], [("Y", None)], [("Y", "y")])),
]


class HandlersOfABuildTest(QuorvexTestCase):
    def test_a_build_keeps_only_the_handlers_it_gives(self):
        for kind, build, give, act in HANDLER_KINDS:
            for what, rows, builds in HANDLER_PASSES:
                for key in ("", "w"):  # keyless, or keyed alike as in rows under other parents
                    with self.subTest(kind=kind, case=what, key=key):
                        calls, step = [], [0]

                        def widget(v, label, handler):
                            ref = build(v, label, key)
                            if handler:
                                give(ref, calls, handler)

                        def page(v):
                            for label, handler in builds[step[0]]:
                                if rows:
                                    v.container("row", build=lambda v, l=label, h=handler: widget(v, l, h))
                                else:
                                    widget(v, label, handler)
                        app = App(width=WIDTH, height=HEIGHT, vsync=False)
                        for step[0], expected in enumerate((["x"], ["x"], ["x", "y"])):
                            # A key repeated under one parent is reported; not what is tested here.
                            with self.capture_fd2():
                                if step[0] == 0:
                                    app.set_view(page)
                                else:
                                    app.rebuild_view()
                            act(app)
                            self.assertEqual(calls, expected, f"after build {step[0] + 1}")


if __name__ == "__main__":
    unittest.main()

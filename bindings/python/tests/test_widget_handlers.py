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


if __name__ == "__main__":
    unittest.main()

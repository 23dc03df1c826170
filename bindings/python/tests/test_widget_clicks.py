"""Click callbacks of WidgetRef in a running App (under Xvfb in the test runs): a dispatched
click calls on_click, a raising callable is reported and the loop goes on, and a callable that
replaces itself while it runs finishes."""

import faulthandler
import unittest

from _quorvex import App, Event, EventType, MouseButton, Point
from quorvex_testing import QuorvexTestCase

# A loop that never ends would otherwise hang the suite.
faulthandler.dump_traceback_later(300, exit=True)

BUTTON_STYLE = "position:absolute;left:0;top:0;width:200px;height:100px;margin:0"


def mouse(kind, x=20, y=20):
    e = Event()
    e.type = kind
    e.pos = Point(x, y)
    e.button = MouseButton.Left
    return e


def run_clicks(app, clicks, after=None):
    """Runs the loop: once a frame has laid the page out, clicks the button `clicks` times, then
    quits with 0 on the next frame."""
    frames = [0]

    def tick(dt):
        frames[0] += 1
        if frames[0] == 2:
            for _ in range(clicks):
                app.dispatch(mouse(EventType.MouseMove))
                app.dispatch(mouse(EventType.MouseDown))
                app.dispatch(mouse(EventType.MouseUp))
            if after:
                after()
        elif frames[0] > 2:
            app.quit(0)
    app.on_frame(tick)
    return app.run()


class ClickTest(QuorvexTestCase):
    def app_with_button(self, handler):
        app = App(width=320, height=200, vsync=False)
        app.set_view(lambda v: v.button("Go", key="go").attr("style", BUTTON_STYLE).on_click(handler))
        return app

    def test_a_dispatched_click_calls_on_click(self):
        calls = []
        app = self.app_with_button(lambda: calls.append("click"))
        self.assertEqual(run_clicks(app, 2), 0)
        self.assertEqual(calls, ["click", "click"])

    def test_a_raising_callable_is_reported_and_the_loop_goes_on(self):
        self.expect_unraisable = True
        calls = []

        def broken():
            calls.append("click")
            raise ValueError("broken handler")
        app = self.app_with_button(broken)
        self.assertEqual(run_clicks(app, 2), 0)
        self.assertEqual(calls, ["click", "click"])
        self.assertEqual([(u.exc_type, u.object) for u in self.unraisable], [(ValueError, "quorvex.on_click")] * 2)

    def test_a_callable_that_replaces_itself_finishes(self):
        calls, refs = [], {}

        def second():
            calls.append("second")

        def first():
            refs["go"].on_click(second)  # drops `first` from the View's table while it runs
            del refs["go"]
            calls.append("first after replacing itself")

        def page(v):
            refs["go"] = v.button("Go", key="go").attr("style", BUTTON_STYLE)
            refs["go"].on_click(first)
        app = App(width=320, height=200, vsync=False)
        app.set_view(page)
        self.assertEqual(run_clicks(app, 1), 0)
        self.assertEqual(calls, ["first after replacing itself"])


if __name__ == "__main__":
    unittest.main()

"""Component handle callbacks in a running App (under Xvfb in the test runs): a dispatched click
reaches Button.on_click, typed text reaches TextField.on_change and, once the view is rebuilt from
the program's state, TextField.value; raising callables report under their class's context; the
handles outlive the App's View."""

import faulthandler
import gc
import unittest
import weakref

from _quorvex import App, Event, EventType, MouseButton, Point, WidgetKind
from quorvex_testing import QuorvexTestCase

faulthandler.dump_traceback_later(300, exit=True)

# The button and the text input in fixed places, whatever the framework's layout.
SHEET = """
[data-qvx-name="go"] { position:absolute; left:0; top:0; width:200px; height:60px; margin:0; }
input[data-qvx-name="name"] { position:absolute; left:0; top:100px; width:300px; height:40px; margin:0; }
"""


def event(kind, x=0, y=0, text=""):
    e = Event()
    e.type = kind
    e.pos = Point(x, y)
    e.button = MouseButton.Left
    e.text = text
    return e


def click(app, x, y):
    for kind in (EventType.MouseMove, EventType.MouseDown, EventType.MouseUp):
        app.dispatch(event(kind, x, y))


class ComponentCallbackTest(QuorvexTestCase):
    def run_app(self, on_click, on_change, after_edit=None):
        state = {"name": "Ada"}
        handles = {}

        def page(v):
            v.button("Go", key="go")
            v.input("Name", state["name"], key="name")
            handles["go"] = v.button_at("go")
            handles["name"] = v.text_field_at("name")
            handles["go"].on_click(on_click)
            handles["name"].on_change(lambda value: (state.__setitem__("name", value), on_change(value)))

        app = App(width=480, height=320, vsync=False)
        app.set_stylesheet(SHEET)
        app.set_view(page)
        frames = [0]
        # The frame callable is held by the App natively, where the collector cannot see a cycle
        # back to the App: it reaches the App weakly, so the App can die with its last name.
        app_ref = weakref.ref(app)

        def tick(dt):
            app = app_ref()
            frames[0] += 1
            if frames[0] == 2:
                click(app, 20, 20)
                click(app, 290, 120)  # the caret goes to the end of "Ada"
                app.dispatch(event(EventType.TextInput, text="!"))
                app.rebuild_view()
                if after_edit:
                    after_edit(handles)
            elif frames[0] > 2:
                app.quit(0)
        app.on_frame(tick)
        self.assertEqual(app.run(), 0)
        return state, handles, app

    def test_click_edit_and_value_read(self):
        clicks, changes, seen = [], [], {}

        def after_edit(handles):
            seen["value"] = handles["name"].value
            seen["valid"] = handles["name"].valid
        state, handles, app = self.run_app(lambda: clicks.append(1), changes.append, after_edit)
        self.assertEqual(clicks, [1])
        self.assertEqual(changes, ["Ada!"])
        self.assertEqual(state["name"], "Ada!")
        self.assertEqual(seen, {"value": "Ada!", "valid": True})
        # The handles outlive the App and its View and answer every member without raising.
        del app
        gc.collect()
        for h in handles.values():
            self.assertFalse(h)
            self.assertFalse(h.attached)
            self.assertEqual(h.kind, WidgetKind.Root)
            self.assertEqual(h.text, "")
            h.text = "x"
            h.visible = False
        self.assertEqual(handles["name"].value, "")
        self.assertEqual(handles["go"].label, "")
        handles["go"].on_click(print)

    def test_raising_callables_report_under_their_context(self):
        self.expect_unraisable = True

        def boom(*args):
            raise ValueError("boom")
        self.run_app(boom, boom)
        self.assertEqual([(u.exc_type, u.object) for u in self.unraisable],
                         [(ValueError, "Button.on_click"), (ValueError, "TextField.on_change")])


if __name__ == "__main__":
    unittest.main()

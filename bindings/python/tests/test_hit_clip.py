"""Clicks land on what is painted: a filter field directly above a virtual list, after the list
scrolled, takes the click on its lower edge; the list's rows scrolled out above the list (and so
not painted there) do not. Driven through App.dispatch, without a window."""

import unittest

from _quorvex import App, Event, EventType, IndexSelection, Point, VirtualListProvider
from quorvex_testing import QuorvexTestCase

# The field at 0..40 and the list right under it at 40..240, whatever the framework's layout.
SHEET = ('input[data-qvx-name="filter"] { position:absolute; left:0; top:0; width:300px; height:40px; margin:0 }'
         '[data-qvx-name="log"] { position:absolute; left:0; top:40px; width:300px; height:200px; }')
ROWS = 100_000


def event(kind, x, y, wheel_dy=0.0):
    e = Event()
    e.type = kind
    e.pos = Point(x, y)
    e.wheel_dy = wheel_dy
    return e


def provider_list(picked):
    """A virtual_list over a provider; a click on a row calls on_activate."""
    provider = VirtualListProvider().on_item_count(lambda: ROWS).on_item_text(lambda i: f"row {i}")
    provider.on_activate(lambda index, mod: picked.append(index))
    return lambda v: v.virtual_list("log", provider)


def string_list(picked):
    """A virtual_string_list with a selection; a click on a row selects it."""
    selection = IndexSelection()
    selection.on_change(lambda: picked.append(selection.anchor()))
    items = [f"row {i}" for i in range(ROWS)]
    return lambda v: v.virtual_string_list("log", items, selection=selection)


class FieldAboveAScrolledListTest(QuorvexTestCase):
    def test_a_click_on_the_field_focuses_it_and_selects_no_hidden_row(self):
        for name, make_list in (("virtual_list", provider_list), ("virtual_string_list", string_list)):
            for steps in (1, 3):
                with self.subTest(list=name, wheel_steps=steps):
                    picked = []
                    add_list = make_list(picked)

                    def page(v):
                        v.input("Filter", "", key="filter")
                        add_list(v)
                    app = App(width=480, height=320)
                    app.set_stylesheet(SHEET)
                    app.set_view(page)
                    app.document().layout(480, 320)
                    for _ in range(steps):
                        self.assertTrue(app.dispatch(event(EventType.MouseWheel, 100, 140, -1.0)), "the list scrolls")
                    # Over the field's lower edge, where the rows scrolled out of the list lie.
                    app.dispatch(event(EventType.MouseMove, 100, 34))
                    hovered = app.document().hovered_info_chain()
                    self.assertTrue(hovered)
                    self.assertIn(("data-qvx-name", "filter"), hovered[0].attrs)
                    app.dispatch(event(EventType.MouseDown, 100, 34))
                    app.dispatch(event(EventType.MouseUp, 100, 34))
                    self.assertTrue(app.document().text_input_active(), "the field has focus")
                    self.assertEqual(picked, [])
                    # The list's own rows still take clicks inside it.
                    app.dispatch(event(EventType.MouseDown, 100, 60))
                    app.dispatch(event(EventType.MouseUp, 100, 60))
                    self.assertEqual(len(picked), 1)
                    self.assertFalse(app.document().text_input_active())


if __name__ == "__main__":
    unittest.main()

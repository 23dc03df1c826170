"""The Document binding with its records: DomHandle, DispatchResult, HoverInfo snapshots and the
DocumentScript enum, driven headless."""

import pickle
import unittest

from _quorvex import (DispatchResult, Document, DocumentScript, DomHandle, Event, EventType, HoverInfo, Key,
                      MouseButton, Point, Rect, Size)
from quorvex_testing import QuorvexTestCase

PAGE = ("<html><head><style>body{margin:0} #a{width:200px;height:100px} #a:hover{background:red}"
        " #p{cursor:pointer;width:50px;height:20px}</style></head>"
        "<body><div id='a' class='box big' data-k='v'><span id='inner'>x</span></div>"
        "<div id='p'>link</div><div id='t'>text</div></body></html>")


def mouse(kind, x, y, button=MouseButton.Left):
    e = Event()
    e.type = kind
    e.pos = Point(x, y)
    e.button = button
    return e


def loaded(html=PAGE):
    d = Document()
    d.set_html(html)
    d.layout(800, 600)
    return d


class DocumentLoadTest(QuorvexTestCase):
    def test_a_fresh_document(self):
        d = Document()
        self.assertEqual((d.content_size().width, d.content_size().height), (0, 0))
        self.assertTrue(d.take_paint_dirty())
        self.assertFalse(d.take_paint_dirty())
        self.assertFalse(d.set_attribute_by_id("a", "class", "x"))
        self.assertFalse(d.weak_handle_for_id("a"))
        self.assertEqual(d.hovered_info_chain(), [])
        self.assertFalse(d.text_input_active())
        self.assertFalse(d.text_editing_active())

    def test_layout_arguments(self):
        d = Document()
        d.set_html(b"<body style='margin:0'><div style='height:900px'></div></body>")  # bytes load as they are
        d.layout(800)
        self.assertEqual((d.content_size().width, d.content_size().height), (800, 900))
        d.layout(width=640, height=1000)
        size = d.content_size()
        self.assertEqual((size.width, size.height), (640, 1000))
        size.width = 1  # a snapshot: the document keeps its own
        self.assertEqual(d.content_size().width, 640)
        for call in (lambda: d.layout(800.0), lambda: d.layout(2**31), lambda: d.set_html(html="<p></p>"),
                     lambda: d.set_html(None)):
            with self.assertRaises(TypeError):
                call()

    def test_user_stylesheet_and_base_url(self):
        d = loaded("<body style='margin:0'><div id='x' style='height:10px'></div></body>")
        d.set_user_stylesheet("#x { height: 300px !important }")
        d.layout(800, 100)
        self.assertEqual(d.content_size().height, 300)
        for base in (None, "file:///sheets/", b"file:///sheets/", bytearray(b"x/")):
            d.set_user_stylesheet("#x { height: 40px !important }", base)
        with self.assertRaises(RuntimeError):
            d.set_user_stylesheet("#x { height: 500px !important }", 42)
        d.layout(800, 10)
        self.assertEqual(d.content_size().height, 40)  # the refused sheet was not installed
        d.reload_stylesheets()
        d.layout(800, 10)
        self.assertEqual(d.content_size().height, 40)

    def test_by_id_edits(self):
        d = loaded()
        cases = [
            (lambda: d.set_attribute_by_id("a", "title", "hi"), True),
            (lambda: d.set_attribute_by_id("missing", "class", "x"), False),
            (lambda: d.set_attribute_by_id("", "class", "x"), False),
            (lambda: d.set_attribute_by_id("a", "", "x"), False),
            (lambda: d.remove_attribute_by_id("a", "title"), True),
            (lambda: d.remove_attribute_by_id("a", ""), False),
            (lambda: d.set_text_by_id("t", "changed"), True),
            (lambda: d.set_text_by_id("a", "has element children"), False),
            (lambda: d.set_text_by_id("", "x"), False),
        ]
        for i, (call, expected) in enumerate(cases):
            with self.subTest(case=i):
                self.assertIs(call(), expected)
        with self.assertRaises(TypeError):
            d.set_text_by_id(id="t", text="x")  # positional only

    def test_take_members_consume(self):
        d = loaded()
        d.take_dirty_rects()
        d.take_paint_dirty()
        d.set_attribute_by_id("a", "style", "background:blue")
        rects = d.take_dirty_rects()
        self.assertTrue(rects)
        self.assertTrue(all(isinstance(r, Rect) for r in rects))
        self.assertEqual((rects[0].x, rects[0].y, rects[0].w, rects[0].h), (0, 0, 200, 100))
        self.assertEqual(d.take_dirty_rects(), [])
        d.set_html("<p>new page</p>")
        self.assertTrue(d.take_paint_dirty())
        self.assertFalse(d.take_paint_dirty())
        self.assertFalse(d.has_active_animations())

    def test_scripts(self):
        d = loaded()
        d.attach_script(DocumentScript.UiControls)
        d.attach_script(DocumentScript(1))  # no such script: nothing happens
        d.detach_script(DocumentScript.UiControls)
        d.clear_scripts()
        for call in (lambda: d.attach_script(0), lambda: d.detach_script(None), lambda: d.attach_script(Key.A)):
            with self.assertRaises(TypeError):
                call()
        self.assertEqual(DocumentScript.UiControls.value, 0)
        self.assertEqual(DocumentScript(-5).value, -5)
        self.assertEqual(pickle.loads(pickle.dumps(DocumentScript.UiControls)), DocumentScript.UiControls)

    def test_docstrings(self):
        docs = {
            "set_user_stylesheet": "Install the user stylesheet. base_url (optional)",
            "dispatch": "Dispatch an event directly to this document and return a DispatchResult snapshot.",
            "hovered_info": "Return a HoverInfo snapshot for the deepest hovered element.",
            "hovered_info_chain": "Return HoverInfo snapshots from deepest hovered element toward the root.",
            "weak_handle_for_id": "Invalid handles are empty and safe to pass back to weak_handle_valid().",
            "weak_handle_valid": "Return whether a DomHandle still resolves inside this document.",
            "hovered_cursor": "It also returns 9=nesw-resize, over the top-right and bottom-left corners",
            "text_input_active": "the host should enable platform text input / IME while this holds",
            "caret_rect": "for IME candidate-window placement (w<=0 when no text control is focused).",
            "set_caret_blink_interval": "zero keeps the caret continuously visible.",
            "tick_caret_blink": "Advance caret timing for a custom/headless Document driver.",
            "text_editing_active": "app-level keyboard shortcuts should stand down.",
        }
        for name, text in docs.items():
            with self.subTest(member=name):
                self.assertIn(text, getattr(Document, name).__doc__)
        self.assertIsNone(Document.__doc__)


class DispatchTest(QuorvexTestCase):
    def test_pointer_moves_hover_and_report(self):
        d = loaded()
        d.take_paint_dirty()
        over = d.dispatch(mouse(EventType.MouseMove, 10, 10))
        self.assertIsInstance(over, DispatchResult)
        self.assertTrue(over.redraw_requested)  # #a:hover restyles
        chain = d.hovered_info_chain()
        self.assertTrue(all(isinstance(h, HoverInfo) and h.valid for h in chain))
        self.assertEqual(chain[0].bounds.y, d.hovered_info().bounds.y)  # the deepest block first
        info = [h for h in chain if h.elem_id == "a"][0]
        self.assertEqual(info.tag, "div")
        self.assertEqual(info.classes, ["box", "big"])
        self.assertIn(("data-k", "v"), info.attrs)
        self.assertEqual((info.bounds.x, info.bounds.y, info.bounds.w, info.bounds.h), (0, 0, 200, 100))
        again = d.dispatch(mouse(EventType.MouseMove, 11, 10))
        self.assertFalse(again.redraw_requested)  # nothing changed
        self.assertEqual(d.hovered_cursor(), 0)  # the code passes through as an int
        d.dispatch(mouse(EventType.MouseMove, 10, 110))
        self.assertTrue(over.redraw_requested)  # a kept result is a snapshot
        d.dispatch(mouse(EventType.MouseDown, 10, 110))
        d.dispatch(mouse(EventType.MouseUp, 10, 110))

    def test_hover_texts_that_are_not_utf8_read_repaired(self):
        d = loaded()
        self.assertTrue(d.set_attribute_by_id("a", "data-k", b"v\xff"))  # bytes are written as given
        self.assertTrue(d.set_attribute_by_id("a", "class", b"box \xe2\x82"))
        d.dispatch(mouse(EventType.MouseMove, 10, 10))
        info = [h for h in d.hovered_info_chain() if h.elem_id == "a"][0]
        self.assertIn(("data-k", "v\ufffd"), info.attrs)
        self.assertIn(("class", "box \ufffd"), info.attrs)
        self.assertEqual(info.classes, ["box", "\ufffd"])

    def test_caret_rect_without_a_focused_text_control(self):
        d = loaded("<body style='margin:0'><input id='i' value='abc' style='width:200px;height:24px'></body>")
        caret = d.caret_rect()
        self.assertIsInstance(caret, Rect)
        self.assertEqual((caret.x, caret.y, caret.w, caret.h), (0, 0, 0, 0))
        d.dispatch(mouse(EventType.MouseDown, 20, 10))
        d.dispatch(mouse(EventType.MouseUp, 20, 10))
        self.assertTrue(d.text_input_active())
        d.dispatch(mouse(EventType.MouseDown, 400, 300))  # a press outside blurs it
        self.assertFalse(d.text_input_active())
        self.assertEqual(d.caret_rect().w, 0)

    def test_caret_blink_interval(self):
        d = Document()
        self.assertEqual(d.caret_blink_interval(), 500.0)
        d.set_caret_blink_interval(250)
        self.assertEqual(d.caret_blink_interval(), 250.0)
        for odd in (-5, float("nan"), float("inf"), float("-inf")):
            with self.subTest(value=odd):
                d.set_caret_blink_interval(odd)
                self.assertEqual(d.caret_blink_interval(), 0.0)
        with self.assertRaises(TypeError):
            d.set_caret_blink_interval("fast")

    def test_nothing_hovered(self):
        d = loaded()
        info = d.hovered_info()
        self.assertFalse(info.valid)
        self.assertEqual((info.tag, info.elem_id, info.classes, info.attrs), ("", "", [], []))
        self.assertEqual((info.bounds.x, info.bounds.y, info.bounds.w, info.bounds.h), (0, 0, 0, 0))
        self.assertEqual(d.hovered_info_chain(), [])

    def test_kinds_without_document_handling_and_unknown_values(self):
        d = loaded()
        d.dispatch(mouse(EventType.MouseMove, 10, 10))
        odd = []
        for kind in (EventType.KeyUp, EventType.FocusLost, EventType.Resize, EventType(200), EventType(255)):
            odd.append(mouse(kind, 10, 10))
        for button in (MouseButton(9), MouseButton(255)):
            odd += [mouse(EventType.MouseDown, 10, 10, button), mouse(EventType.MouseUp, 10, 10, button)]
        key = Event()
        key.type = EventType.KeyDown
        key.key = Key(60000)
        odd.append(key)
        for e in odd:
            with self.subTest(type=e.type.value, button=e.button.value):
                r = d.dispatch(e)
                if e.type.value not in (2, 3):
                    self.assertEqual((r.redraw_requested, r.invalidate_view, r.event_consumed),
                                     (False, False, False))
        with self.assertRaises(TypeError):
            d.dispatch(None)

    def test_the_app_path_takes_unknown_values_too(self):
        from _quorvex import App
        app = App()
        app.load_html(PAGE)
        for e in (mouse(EventType(200), 10, 10), mouse(EventType.MouseDown, 10, 10, MouseButton(9)),
                  mouse(EventType.MouseUp, 10, 10, MouseButton(255))):
            with self.subTest(type=e.type.value, button=e.button.value):
                self.assertIsInstance(app.dispatch(e), bool)

    def test_hover_info_is_a_snapshot(self):
        d = loaded()
        d.dispatch(mouse(EventType.MouseMove, 10, 10))
        second = [h for h in d.hovered_info_chain() if h.elem_id == "a"][0]
        classes = second.classes
        classes.append("extra")
        self.assertEqual(second.classes, ["box", "big"])
        bounds = second.bounds
        bounds.x = 77
        self.assertEqual(second.bounds.x, 77)  # the Rect refers into this snapshot
        self.assertEqual([h for h in d.hovered_info_chain() if h.elem_id == "a"][0].bounds.x, 0)
        d.set_html("<p>other</p>")
        self.assertEqual((second.tag, second.elem_id), ("div", "a"))
        del second
        self.assertEqual(bounds.x, 77)  # keeps its HoverInfo alive


class RecordTest(QuorvexTestCase):
    def test_records_without_constructors(self):
        for cls in (DispatchResult, HoverInfo):
            with self.subTest(cls=cls.__name__):
                with self.assertRaisesRegex(TypeError, "No constructor defined!"):
                    cls()
        self.assertEqual([n for n in vars(DispatchResult) if not n.startswith("_")],
                         ["redraw_requested", "invalidate_view", "event_consumed"])

    def test_read_only_attributes(self):
        d = loaded()
        result = d.dispatch(mouse(EventType.MouseMove, 10, 10))
        cases = [(result, "redraw_requested"), (result, "color_drag"), (DomHandle(), "document_id"),
                 (DomHandle(), "extra"), (d.hovered_info(), "tag"), (d.hovered_info(), "bounds")]
        for obj, name in cases:
            with self.subTest(obj=type(obj).__name__, name=name):
                with self.assertRaises(AttributeError):
                    setattr(obj, name, 1)

    def test_dom_handles(self):
        d = loaded()
        blank = DomHandle()
        self.assertEqual((blank.document_id, blank.node_slot, blank.generation), (0, 0, 0))
        self.assertFalse(blank)
        self.assertFalse(d.weak_handle_valid(blank))
        h = d.weak_handle_for_id("t")
        h2 = d.weak_handle_for_id("t")
        self.assertTrue(h)
        self.assertGreater(h.document_id, 0)
        self.assertEqual((h.document_id, h.node_slot, h.generation), (h2.document_id, h2.node_slot, h2.generation))
        self.assertNotEqual(h, h2)  # no equality of their own
        self.assertTrue(d.weak_handle_valid(h))
        self.assertFalse(loaded().weak_handle_valid(h))  # another document's handle
        empty = d.weak_handle_for_id("")
        self.assertFalse(empty)
        self.assertFalse(d.weak_handle_valid(empty))
        d.set_html("<p>the element is gone</p>")
        self.assertTrue(h)  # still issued by a document...
        self.assertFalse(d.weak_handle_valid(h))  # ...but no longer resolves
        with self.assertRaises(TypeError):
            d.weak_handle_valid(None)
        with self.assertRaises(TypeError):
            pickle.dumps(h)


if __name__ == "__main__":
    unittest.main()

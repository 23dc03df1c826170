"""The callable bridge and the Painter: holders of Python callables, guarded calls and their
reports, and a painter lent to Python for the length of one call."""

import sys
import unittest

import _quorvex_entry_probe as probe
from _quorvex import Painter
from quorvex_testing import QuorvexTestCase


class HolderTest(QuorvexTestCase):
    def test_copies_hold_one_reference(self):
        def fn():
            pass
        before = sys.getrefcount(fn)
        self.assertEqual(probe.share_copies(fn, 10), (1, 1))  # with 11 holders, then with 6
        self.assertEqual(sys.getrefcount(fn), before)


class GuardedCallTest(QuorvexTestCase):
    def test_a_text_reaches_the_callable_as_str(self):
        got = []
        probe.call_guarded("Slider.on_change", got.append, "caf\u00e9".encode())
        self.assertEqual(got, ["caf\u00e9"])

    def test_python_errors_go_to_the_hook_under_the_context(self):
        self.expect_unraisable = True

        def raises(value):
            raise ValueError(value)
        probe.call_guarded("Button.on_click", raises, b"v")
        self.assertEqual([(u.exc_type, u.object) for u in self.unraisable], [(ValueError, "Button.on_click")])
        self.assertIsNone(sys.exc_info()[1])

    def test_a_text_that_is_not_utf8_arrives_repaired(self):
        got = []
        probe.call_guarded("TextField.on_change", got.append, b"a\xffb\xe2\x82")
        self.assertEqual(got, ["a\ufffdb\ufffd"])


class PainterTest(QuorvexTestCase):
    def test_calls_reach_the_painter(self):
        def paint(p):
            p.fill_rect((0, 0, 10, 10), (300, -5, 128, 255))
            p.fill_rect(rect=[1, 2, 3, 4], color=[0, 0, 0, 255])
            p.stroke_rect((1, 1, 2, 2), (1, 2, 3, 4))
            p.stroke_rect((1, 1, 2, 2), (1, 2, 3, 4), width=2.5)
            p.stroke_line(0, 0, 10, 10, (255, 255, 255, 2**31 - 1))
            p.stroke_line(x0=0.5, y0=1, x1=2, y1=3, color=(0, 0, 0, 0), width=3)
            p.draw_image(0, (0, 0, 8, 8), (0, 0, 0, 0))
            p.draw_image(image_id=7, dst=(1, 2, 3, 4), src=[5, 6, 7, 8])
        self.assertEqual(probe.record_paint(paint), [
            "fill_rect 0,0 10x10 #ff0080ff",
            "fill_rect 1,2 3x4 #000000ff",
            "stroke_rect 1,1 2x2 #01020304 1",
            "stroke_rect 1,1 2x2 #01020304 2.5",
            "stroke_line 0,0 10,10 #ffffffff 1",
            "stroke_line 0.5,1 2,3 #00000000 3",
            "image 0 0,0 8x8 from 0,0 0x0",
            "image 7 1,2 3x4 from 5,6 7x8",
        ])

    def test_arguments_that_do_not_convert_draw_nothing(self):
        calls = [
            lambda p: p.fill_rect((0, 0, 1, 1), (0, 0, 0)),
            lambda p: p.fill_rect((0, 0, 1), (0, 0, 0, 0)),
            lambda p: p.fill_rect((0, 0, 1, 1.5), (0, 0, 0, 0)),
            lambda p: p.fill_rect("abcd", (0, 0, 0, 0)),
            lambda p: p.fill_rect((0, 0, 1, 1), (0, 0, 0, 2**31)),
            lambda p: p.draw_image(-1, (0, 0, 1, 1), (0, 0, 1, 1)),
            lambda p: p.draw_image(2**32, (0, 0, 1, 1), (0, 0, 1, 1)),
            lambda p: p.stroke_line(0, 0, 1, "1", (0, 0, 0, 0)),
        ]
        for call in calls:
            with self.subTest(call=call):
                def paint(p):
                    with self.assertRaises(TypeError):
                        call(p)
                self.assertEqual(probe.record_paint(paint), [])

    def test_a_kept_painter_raises_afterwards(self):
        kept = []
        probe.record_paint(kept.append)
        with self.assertRaises(RuntimeError):
            kept[0].fill_rect((0, 0, 1, 1), (0, 0, 0, 255))
        self.assertEqual(probe.record_paint(lambda p: p.fill_rect((0, 0, 1, 1), (0, 0, 0, 255))),
                         ["fill_rect 0,0 1x1 #000000ff"])

    def test_no_constructor(self):
        with self.assertRaises(TypeError):
            Painter()
        self.assertTrue(Painter.__doc__.startswith("The live painter, passed to App.set_custom_paint handlers."))
        self.assertIn("Draw an image previously created", Painter.draw_image.__doc__)


if __name__ == "__main__":
    unittest.main()

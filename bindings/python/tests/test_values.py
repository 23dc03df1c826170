"""Color, Size, Rect and Point: constructors, attributes, reprs and plain-object identity."""

import unittest

from _quorvex import Color, Point, Rect, Size
from quorvex_testing import QuorvexTestCase


def fields(obj):
    names = {Color: "rgba", Size: ("width", "height"), Rect: "xywh", Point: "xy"}[type(obj)]
    return tuple(getattr(obj, n) for n in names)


class ConstructionTest(QuorvexTestCase):
    def test_construction_table(self):
        cases = [
            (Color, (), {}, (0, 0, 0, 255)),
            (Color, (300, -1, 0), {}, (44, 255, 0, 255)),
            (Color, (256, 511, -256, 0), {}, (0, 255, 0, 0)),
            (Color, (), {"a": 7, "r": 1}, (1, 0, 0, 7)),
            (Color, (2**31 - 1, -2**31), {}, (255, 0, 0, 255)),
            (Size, (), {}, (0, 0)),
            (Size, (-5, 3), {}, (-5, 3)),
            (Size, (), {"height": 9}, (0, 9)),
            (Rect, (), {}, (0, 0, 0, 0)),
            (Rect, (1, -2, 30, 40), {}, (1, -2, 30, 40)),
            (Rect, (2**31 - 1, -2**31), {}, (2**31 - 1, -2**31, 0, 0)),
            (Point, (), {}, (0, 0)),
            (Point, (), {"y": -4}, (0, -4)),
        ]
        for cls, args, kwargs, expected in cases:
            with self.subTest(cls=cls.__name__, args=args, kwargs=kwargs):
                self.assertEqual(fields(cls(*args, **kwargs)), expected)

    def test_refused_arguments(self):
        cases = [
            (Color, (1.5,)), (Color, ("1",)), (Color, (2**31,)), (Color, (None,)),
            (Size, (0.0, 1)), (Rect, (1, 2, 3, 2**31)), (Point, (2**31,)), (Point, (-2**31 - 1,)),
            (Point, (1, 2, 3)),
        ]
        for cls, args in cases:
            with self.subTest(cls=cls.__name__, args=args):
                with self.assertRaises(TypeError):
                    cls(*args)


class AttributeTest(QuorvexTestCase):
    def test_color_channels_take_bytes_only(self):
        color = Color()
        color.r = 255
        self.assertEqual(color.r, 255)
        for value in (256, -1, 1.0, "1"):
            with self.subTest(value=value):
                with self.assertRaises(TypeError):
                    color.g = value
                self.assertEqual(color.g, 0)

    def test_integer_fields_take_32_bit_values(self):
        rect = Rect()
        rect.x, rect.w = -7, 2**31 - 1
        self.assertEqual(fields(rect), (-7, 0, 2**31 - 1, 0))
        size = Size()
        size.width, size.height = -1, 5
        self.assertEqual(fields(size), (-1, 5))
        for obj, name in ((rect, "y"), (size, "height"), (Point(), "x")):
            for value in (2**31, 0.5):
                with self.subTest(cls=type(obj).__name__, value=value):
                    before = fields(obj)
                    with self.assertRaises(TypeError):
                        setattr(obj, name, value)
                    self.assertEqual(fields(obj), before)


class ReprTest(QuorvexTestCase):
    def test_reprs(self):
        cases = [
            (Color(), "Color(r=0, g=0, b=0, a=255)"),
            (Color(300, -1, 0), "Color(r=44, g=255, b=0, a=255)"),
            (Size(7, 8), "Size(width=7, height=8)"),
            (Rect(), "Rect(x=0, y=0, w=0, h=0)"),
            (Rect(1, -2, 30, 40), "Rect(x=1, y=-2, w=30, h=40)"),
            (Point(-3, 4), "Point(x=-3, y=4)"),
        ]
        for obj, text in cases:
            with self.subTest(text=text):
                self.assertEqual(repr(obj), text)


class IdentityTest(QuorvexTestCase):
    def test_equality_is_identity(self):
        for make in (lambda: Rect(1, 2, 3, 4), lambda: Color(1, 2, 3), lambda: Size(1, 2), lambda: Point(1, 2)):
            a, b = make(), make()
            with self.subTest(cls=type(a).__name__):
                self.assertFalse(a == b)
                self.assertTrue(a != b)
                self.assertTrue(a == a)
                self.assertEqual(len({a, b}), 2)

    def test_docstrings(self):
        self.assertEqual(Point.__doc__, "Integer point in Quorvex CSS/layout coordinates.")
        for cls in (Color, Size, Rect):
            with self.subTest(cls=cls.__name__):
                self.assertIsNone(cls.__doc__)


if __name__ == "__main__":
    unittest.main()

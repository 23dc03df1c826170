"""IndexSelection with its change callback, the list enums and the VirtualListOptions holder."""

import unittest

import _quorvex
from _quorvex import Axis, DropPos, IndexSelection, SelectMod, VirtualListOptions
from quorvex_testing import QuorvexTestCase

R, T, G = SelectMod.Replace, SelectMod.Toggle, SelectMod.Range


def selected(s, upto=20):
    return [i for i in range(upto) if s.contains(i)]


class IndexSelectionTest(QuorvexTestCase):
    def test_apply_sequences(self):
        # (steps, selected indices, anchor); each step is (index, mod, count)
        cases = [
            ([], [], 0),
            ([(3, R, 0)], [3], 3),
            ([(10, R, 5)], [10], 10),
            ([(4, T, 0)], [4], 4),
            ([(4, T, 0), (4, T, 0)], [], 4),
            ([(2, R, 0), (5, G, 0)], [2, 3, 4, 5], 2),
            ([(2, R, 0), (5, G, 0), (0, G, 0)], [0, 1, 2], 2),
            ([(2, R, 0), (9, G, 5)], [2, 3, 4], 2),
            ([(8, R, 0), (9, G, 5)], [], 8),
            ([(3, G, 0)], [0, 1, 2, 3], 0),
            ([(4, R, 0), ("clear",), (6, G, 0)], [4, 5, 6], 4),
            ([(1, R, 0), (3, G, 0), (7, T, 0), (2, T, 0)], [1, 3, 7], 2),
            ([(5, SelectMod(7), 0)], [5], 5),  # no member: treated as Replace
        ]
        for steps, expected, anchor in cases:
            with self.subTest(steps=steps):
                s, calls = IndexSelection(), []
                s.on_change(lambda: calls.append(1))
                for step in steps:
                    if step == ("clear",):
                        s.clear()
                    else:
                        s.apply(*step)
                self.assertEqual(selected(s), expected)
                self.assertEqual(s.size(), len(expected))
                self.assertEqual(s.anchor(), anchor)
                self.assertEqual(len(calls), len(steps))

    def test_keywords_and_positional_members(self):
        s = IndexSelection()
        s.apply(index=4, mod=R)
        s.apply(index=9, mod=G, count=7)
        self.assertEqual(selected(s), [4, 5, 6])
        with self.assertRaises(TypeError):
            s.contains(index=4)
        with self.assertRaises(TypeError):
            s.on_change(callback=print)

    def test_callback_runs_once_per_change_and_the_last_one_wins(self):
        s, first, second = IndexSelection(), [], []
        s.clear()  # no callback yet
        s.on_change(lambda *args: first.append(args))
        s.apply(1, R)
        s.apply(1, R)
        s.clear()
        s.clear()
        self.assertEqual(first, [(), (), (), ()])
        s.on_change(lambda: second.append(1))
        s.apply(2, T)
        self.assertEqual((len(first), len(second)), (4, 1))

    def test_a_callback_that_replaces_itself_finishes(self):
        s, calls = IndexSelection(), []

        def first():
            s.on_change(lambda: calls.append("second"))
            calls.append("first still running")
        s.on_change(first)
        s.apply(1, R)
        s.apply(2, R)
        self.assertEqual(calls, ["first still running", "second"])

    def test_a_raising_callback_is_unraisable_and_the_change_kept(self):
        self.expect_unraisable = True
        s = IndexSelection()
        s.on_change(lambda: 1 / 0)
        self.assertIsNone(s.apply(3, R))
        self.assertTrue(s.contains(3))
        s.clear()
        self.assertEqual(s.size(), 0)
        self.assertEqual([(u.exc_type, u.object) for u in self.unraisable], [(ZeroDivisionError, "on_change")] * 2)

    def test_refused_arguments_change_nothing(self):
        s, calls = IndexSelection(), []
        s.apply(2, R)
        s.on_change(lambda: calls.append(1))
        for call in (lambda: s.apply(-1, R), lambda: s.apply(1, 0), lambda: s.apply(1.0, R),
                     lambda: s.apply(1, R, -1), lambda: s.apply(1, Axis.Vertical), lambda: s.apply(2**64, R),
                     lambda: s.on_change(None), lambda: s.on_change(5)):
            with self.assertRaises(TypeError):
                call()
        self.assertEqual(calls, [])
        s.apply(3, R)
        self.assertEqual(calls, [1])  # the callback set before the refused one stays

    def test_a_range_too_large_is_refused_with_the_selection_intact(self):
        s, calls = IndexSelection(), []
        s.apply(5, R)
        s.apply(7, T)
        s.on_change(lambda: calls.append(1))
        for index in (2**62, 2**40, 2**64 - 1):
            with self.subTest(index=index):
                with self.assertRaises(MemoryError):
                    s.apply(index, G)
                self.assertEqual((selected(s), s.anchor(), calls), ([5, 7], 7, []))
        s.apply(2**62, G, count=10)  # bounded by the count: 7, 8, 9
        self.assertEqual(selected(s), [7, 8, 9])

    def test_large_ranges_answer_contains(self):
        s = IndexSelection()
        s.apply(1_000_000 - 1, G)
        self.assertEqual(s.size(), 1_000_000)
        self.assertTrue(s.contains(999_999))
        self.assertFalse(s.contains(1_000_000))
        s.apply(500, T)  # a hole in the middle
        self.assertFalse(s.contains(500))
        self.assertTrue(s.contains(501))
        self.assertEqual(s.size(), 999_999)


class EnumTest(QuorvexTestCase):
    def test_members(self):
        for enum, members in ((Axis, [("Vertical", 0), ("Horizontal", 1)]),
                              (SelectMod, [("Replace", 0), ("Toggle", 1), ("Range", 2)]),
                              (DropPos, [("Before", 0), ("Into", 1), ("After", 2)])):
            with self.subTest(enum=enum.__name__):
                self.assertEqual([(n, m.value) for n, m in enum.__members__.items()], members)
        self.assertEqual(SelectMod(2), SelectMod.Range)
        self.assertEqual(Axis.Horizontal.value, 1)
        self.assertEqual(int(DropPos.After), 2)
        self.assertNotEqual(SelectMod.Toggle, 1)
        self.assertFalse(hasattr(_quorvex, "Replace"))


class VirtualListOptionsTest(QuorvexTestCase):
    def test_defaults(self):
        o = VirtualListOptions()
        self.assertEqual((o.item_count, o.first_item, o.visible_items, o.overscan, o.item_size, o.item_sizes),
                         (0, 0, 16, 2, 24.0, []))

    def test_item_sizes_reads_a_copy(self):
        o = VirtualListOptions()
        o.item_sizes = (1, 2.5)
        first, second = o.item_sizes, o.item_sizes
        self.assertEqual(first, [1.0, 2.5])
        self.assertIsNot(first, second)
        first.append(9.0)
        self.assertEqual(o.item_sizes, [1.0, 2.5])

    def test_writes(self):
        o = VirtualListOptions()
        o.item_size = 3
        self.assertEqual(o.item_size, 3.0)
        o.item_size = -2.0
        self.assertEqual(o.item_size, -2.0)  # stored as written
        o.item_count, o.first_item = 5, 9
        self.assertEqual((o.item_count, o.first_item), (5, 9))
        o.visible_items = 2**64 - 1
        self.assertEqual(o.visible_items, 2**64 - 1)
        o.item_size = float("inf")
        self.assertEqual(o.item_size, float("inf"))
        refused = [("item_count", -1), ("item_count", 2.0), ("item_count", 2**64), ("item_count", None),
                   ("overscan", "3"), ("item_size", "big"), ("item_size", None),
                   ("item_sizes", "12"), ("item_sizes", 3), ("item_sizes", [1.0, "x"])]
        o.item_sizes = [4.0]
        for name, value in refused:
            with self.subTest(name=name, value=value):
                before = getattr(o, name)
                with self.assertRaises(TypeError):
                    setattr(o, name, value)
                self.assertEqual(getattr(o, name), before)


if __name__ == "__main__":
    unittest.main()

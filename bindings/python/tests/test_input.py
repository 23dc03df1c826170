"""The input enums, the Event value object and the HoverInfo snapshot class."""

import pickle
import unittest

from _quorvex import App, Event, EventType, HoverInfo, Key, MouseButton, Point
from quorvex_testing import QuorvexTestCase

LETTERS = [(chr(ord("A") + i), 12 + i) for i in range(26)]
DIGITS = [("Digit%d" % i, 38 + i) for i in range(10)]
KEYS = ([("Unknown", 0), ("Escape", 1), ("Tab", 2), ("Enter", 3), ("Backspace", 4), ("Delete", 5),
         ("ArrowLeft", 6), ("ArrowRight", 7), ("ArrowUp", 8), ("ArrowDown", 9), ("Home", 10), ("End", 11)]
        + LETTERS + DIGITS + [("Space", 48), ("Minus", 49), ("Equal", 50), ("BracketLeft", 51), ("BracketRight", 52)])
EVENT_TYPES = ["None", "MouseMove", "MouseDown", "MouseUp", "MouseWheel", "KeyDown", "KeyUp", "TextInput", "Resize",
               "FocusLost", "FocusGained", "Composition"]


class EnumTest(QuorvexTestCase):
    def test_members(self):
        tables = ((Key, KEYS), (EventType, list(zip(EVENT_TYPES, range(12)))),
                  (MouseButton, [("Left", 0), ("Right", 1), ("Middle", 2)]))
        for enum, members in tables:
            with self.subTest(enum=enum.__name__):
                self.assertEqual([(n, m.value) for n, m in enum.__members__.items()], members)
        self.assertEqual(Key.Z.value, 37)
        self.assertEqual(getattr(EventType, "None").value, 0)
        self.assertTrue(Key.__doc__.startswith("Portable non-text key code."))

    def test_values_within_the_width_only(self):
        self.assertEqual(Key(53).value, 53)
        self.assertEqual(EventType(200).value, 200)
        for make in (lambda: Key(65536), lambda: MouseButton(256), lambda: EventType(-1), lambda: Key(1.0)):
            with self.assertRaises(TypeError):
                make()
        self.assertNotEqual(Key.Tab, 2)
        with self.assertRaises(TypeError):
            sorted([Key.B, Key.A])

    def test_equality_conversion_and_pickling(self):
        self.assertNotEqual(EventType.MouseDown, 2)
        self.assertEqual(int(EventType.MouseDown), 2)
        self.assertEqual(EventType(2), EventType.MouseDown)
        self.assertEqual((Key.Escape.value, MouseButton.Right.value), (1, 1))
        self.assertNotEqual(Key.Escape, MouseButton.Right)
        self.assertEqual((Key.BracketRight.value, Key(53).name), (52, "???"))
        for member in (Key.Z, Key(53), MouseButton.Middle, EventType.Composition, EventType(200)):
            with self.subTest(member=member):
                again = pickle.loads(pickle.dumps(member))
                self.assertEqual(again, member)
                self.assertIs(type(again), type(member))
        self.assertEqual(hash(Key.A), hash(Key(12)))


class EventTest(QuorvexTestCase):
    def test_defaults(self):
        e = Event()
        self.assertEqual((e.type, e.button, e.key), (EventType(0), MouseButton.Left, Key.Unknown))
        self.assertEqual((e.pos.x, e.pos.y, e.wheel_dx, e.wheel_dy, e.key_code, e.text), (0, 0, 0.0, 0.0, 0, ""))
        self.assertEqual((e.composition_cursor, e.composition_clause_begin, e.composition_clause_end), (0, 0, 0))
        self.assertEqual((e.shift, e.ctrl, e.alt, e.super), (False, False, False, False))
        with self.assertRaises(TypeError):
            Event(1)

    def test_assignment(self):
        e = Event()
        cases = [("type", EventType.KeyDown, EventType.KeyDown), ("button", MouseButton.Middle, MouseButton.Middle),
                 ("alt", 2, True), ("composition_clause_begin", 1, 1), ("composition_clause_end", -1, -1),
                 ("key_code", 2**31 - 1, 2**31 - 1), ("text", b"ab", "ab"), ("text", bytearray(b"c"), "c"),
                 ("key", Key.Enter, Key.Enter), ("wheel_dy", 0.1, 0.10000000149011612), ("wheel_dx", 2, 2.0),
                 ("key_code", -7, -7), ("text", "\u00e9", "\u00e9"), ("composition_cursor", 3, 3),
                 ("shift", True, True), ("ctrl", None, False), ("super", 1, True)]
        for name, value, read in cases:
            with self.subTest(name=name):
                setattr(e, name, value)
                self.assertEqual(getattr(e, name), read)
        for name, value in (("key_code", 2**31), ("key_code", 1.0), ("type", 1), ("key", EventType.KeyDown),
                            ("button", Key.A), ("pos", (1, 2)), ("text", "\ud800"), ("wheel_dx", "1"),
                            ("composition_cursor", -2**31 - 1)):
            with self.subTest(name=name, value=value):
                with self.assertRaises(TypeError):
                    setattr(e, name, value)

    def test_text_bytes_and_position_alias(self):
        e = Event()
        e.text = b"\xff"
        self.assertEqual(e.text, "\ufffd")  # kept as given, read as the library writes it
        e.text = "\u00e9"
        e.composition_cursor = len(e.text.encode())  # byte offsets: after the character is 2
        self.assertEqual(e.composition_cursor, 2)
        source = Point(3, 4)
        e.pos = source
        source.x = 100  # assigning copies the point
        self.assertEqual(e.pos.x, 3)
        pos = e.pos
        pos.x = 9
        self.assertEqual(e.pos.x, 9)
        del e
        self.assertEqual(pos.x, 9)  # the alias keeps its event alive

    def test_hover_info_cannot_be_made(self):
        with self.assertRaises(TypeError):
            HoverInfo()


class PunctuationKeyTest(QuorvexTestCase):
    """A handler written from the enum finds the punctuation keys by their names."""

    NAMED = [Key.Space, Key.Minus, Key.Equal, Key.BracketLeft, Key.BracketRight]

    def test_a_dispatched_key_compares_equal_to_its_member(self):
        app, seen = App(), []
        app.on_event(lambda event, chain: seen.append(event.key))
        for key in self.NAMED:
            event = Event()
            event.type = EventType.KeyDown
            event.key = key
            app.dispatch(event)
        self.assertEqual(seen, self.NAMED)
        self.assertTrue(seen[0] == Key.Space)
        self.assertEqual([k.value for k in seen], [48, 49, 50, 51, 52])


if __name__ == "__main__":
    unittest.main()

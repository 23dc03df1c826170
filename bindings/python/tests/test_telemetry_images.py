"""App.frame_telemetry and the image methods without a window: the dict's shape on a fresh App,
and what create, update and destroy do while no renderer can take images."""

import array
import gc
import unittest

import _quorvex_entry_probe as probe
from _quorvex import App, Document
from quorvex_testing import QuorvexTestCase

TOP_KEYS = ["v", "frame", "t_ms", "gap_ms", "cb_ms", "skipped", "fb", "dpi", "stage_us", "ops", "flags", "mem"]
NESTED_KEYS = {
    "stage_us": ["prep", "layout", "dl", "rast", "comp"],
    "ops": ["cached", "culled", "changed", "rects", "dirty_pct"],
    "flags": ["rec", "dl", "rast", "partial", "direct", "reused", "anim"],
    "mem": ["live", "blocks", "allocs", "frees"],
}


class FrameTelemetryTest(QuorvexTestCase):
    def test_a_fresh_app_has_the_shape_all_zero(self):
        d = App().frame_telemetry()
        self.assertEqual(list(d), TOP_KEYS)
        for key, nested in NESTED_KEYS.items():
            with self.subTest(key=key):
                self.assertEqual(list(d[key]), nested)
                self.assertFalse(any(d[key].values()))
        self.assertEqual([d[k] for k in TOP_KEYS[:8]], [0, 0, 0.0, 0.0, 0.0, 0, (0, 0), 0.0])
        self.assertEqual([type(d[k]) for k in TOP_KEYS[:8]], [int, int, float, float, float, int, tuple, float])
        self.assertIs(d["flags"]["rec"], False)
        self.assertIs(type(d["ops"]["dirty_pct"]), float)

    def test_each_call_is_a_new_snapshot(self):
        app = App()
        first, second = app.frame_telemetry(), app.frame_telemetry()
        self.assertEqual(first, second)
        self.assertIsNot(first, second)
        self.assertIsNot(first["ops"], second["ops"])
        first["ops"]["cached"] = 99
        first["v"] = 7
        self.assertEqual(app.frame_telemetry(), second)

    def test_conversions(self):
        cases = [
            # (dirty hundredths, dpi, fb, live bytes, anim) -> (dirty_pct, dpi, fb, live, anim)
            ((5, 1.0, 1920, 1080, 0, 0), (0.05, 1.0, (1920, 1080), 0, False)),
            ((10000, 1.1, -1, 0, 2**64 - 1, 1), (100.0, 1.100000023841858, (-1, 0), 2**64 - 1, True)),
            ((1234, 2.0, 0, 0, 7, 255), (12.34, 2.0, (0, 0), 7, True)),
        ]
        for fields, (pct, dpi, fb, live, anim) in cases:
            with self.subTest(fields=fields):
                d = probe.telemetry_dict(*fields)
                self.assertEqual(list(d), TOP_KEYS)
                self.assertEqual((d["ops"]["dirty_pct"], d["dpi"], d["fb"], d["mem"]["live"], d["flags"]["anim"]),
                                 (pct, dpi, fb, live, anim))
                self.assertEqual(d["v"], 1)  # a record made natively starts at version 1

    def test_docstring(self):
        doc = App.frame_telemetry.__doc__
        self.assertIn(
            "The most recent presented frame's telemetry record as a dict (same shape as a telemetry.frame JSONL "
            "record). Zeroed until the first frame presents", doc)
        self.assertIn("No build of this library has that switch: every rendered frame fills the record.", doc)
        # Every key of the record is described: "key (" at the top level, "key:" inside a group.
        described = doc[doc.index("Keys: "):]
        for key in TOP_KEYS:
            with self.subTest(key=key):
                self.assertIn(f" {key} (", described)
        for group, nested in NESTED_KEYS.items():
            part = described[described.index(f" {group} ("):]
            part = part[:part.index(")")]
            for key in nested:
                with self.subTest(group=group, key=key):
                    self.assertRegex(part, rf"[(;] ?{key}:")


class ImagesWithoutRendererTest(QuorvexTestCase):
    def test_before_run_nothing_is_created(self):
        app = App()
        for rgba in (bytes(16), bytearray(16), memoryview(bytes(16)), array.array("I", [0] * 4)):
            with self.subTest(kind=type(rgba).__name__):
                self.assertEqual(app.create_image_rgba(2, 2, rgba), 0)

    def test_unknown_ids(self):
        app = App()

        class Exploding:
            def __buffer__(self, flags):
                raise AssertionError("the buffer of an unknown id must not be requested")
        self.assertFalse(app.update_image(5, Exploding()))
        self.assertIsNone(app.destroy_image(5))
        app.destroy_image(5)
        self.assertFalse(app.update_image(0, b""))

    def test_argument_conversion(self):
        app = App()
        for call in (lambda: app.create_image_rgba(2, 2, "text"), lambda: app.create_image_rgba(2, 2, None),
                     lambda: app.create_image_rgba(2.0, 2, bytes(16)), lambda: app.create_image_rgba(2**31, 2, b""),
                     lambda: app.update_image(-1, b""), lambda: app.update_image(2**32, b""),
                     lambda: app.update_image(1, [0, 0, 0, 0]), lambda: app.destroy_image(-1),
                     lambda: app.destroy_image("1")):
            with self.assertRaises(TypeError):
                call()
        with self.assertRaises(BufferError):
            app.create_image_rgba(2, 2, memoryview(bytes(32))[::2])  # strided: refused, not read wrongly

    def test_docstrings(self):
        self.assertIn("returns its painter id (0 on failure)", App.create_image_rgba.__doc__)
        self.assertIn("The byte count must match width * height * 4 from creation.", App.update_image.__doc__)
        self.assertIn("Release an image created with create_image_rgba.", App.destroy_image.__doc__)


class AppDocumentTest(QuorvexTestCase):
    def test_the_app_document_is_the_apps_own_and_keeps_it_alive(self):
        app = App()
        app.load_html("<body><p id='x'>hello</p></body>")
        doc = app.document()
        self.assertIsInstance(doc, Document)
        self.assertTrue(doc.set_text_by_id("x", "changed"))
        self.assertTrue(app.document().weak_handle_valid(doc.weak_handle_for_id("x")))
        del app
        gc.collect()
        self.assertTrue(doc.set_text_by_id("x", "still there"))


if __name__ == "__main__":
    unittest.main()

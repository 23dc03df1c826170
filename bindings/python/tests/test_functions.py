"""The module-level functions: version, back end, the compiled-in font, the framework bundle
probes and the developer-tools server controls."""

import os
import tempfile
import unittest

import _quorvex
from quorvex_testing import QuorvexTestCase

TRUETYPE_SIGNATURE = b"\x00\x01\x00\x00"


class VersionTest(QuorvexTestCase):
    def test_version_and_back_end(self):
        self.assertEqual(_quorvex.version(), "0.4.2")
        self.assertEqual(_quorvex.native_backend(), "sdl2")


class EmbeddedFontTest(QuorvexTestCase):
    def test_faces_by_argument(self):
        cases = [((), 305_608), ((False,), 305_608), ((None,), 305_608), ((True,), 306_940), ((1,), 306_940),
                 ((0,), 305_608)]
        for args, size in cases:
            with self.subTest(args=args):
                data = _quorvex.embedded_font_data(*args)
                self.assertIsInstance(data, bytes)
                self.assertEqual(len(data), size)
                self.assertEqual(data[:4], TRUETYPE_SIGNATURE)
        self.assertEqual(len(_quorvex.embedded_font_data(bold=True)), 306_940)

    def test_each_call_copies(self):
        self.assertIsNot(_quorvex.embedded_font_data(), _quorvex.embedded_font_data())
        self.assertNotEqual(_quorvex.embedded_font_data(False), _quorvex.embedded_font_data(True))

    def test_refuses_text(self):
        with self.assertRaises(TypeError):
            _quorvex.embedded_font_data("yes")

    def test_docstring(self):
        self.assertIn("Raw bytes of the embedded UI font \u2014 for a native core that rasterizes its own glyphs.",
                      _quorvex.embedded_font_data.__doc__)


class PellaxTest(QuorvexTestCase):
    def test_the_bundle_is_compiled_in(self):
        self.assertIs(_quorvex._pellax_available(), True)

    def test_apply_needs_an_app(self):
        for argument in (None, 1, "app", _quorvex.Color()):
            with self.subTest(argument=argument):
                with self.assertRaises(TypeError):
                    _quorvex._pellax_apply(argument)
        with self.assertRaises(TypeError):
            _quorvex._pellax_apply()


class ToolsServerTest(QuorvexTestCase):
    def setUp(self):
        super().setUp()
        # The discovery file goes to $TMPDIR/quorvex-tools; keep it in a folder of this test.
        folder = tempfile.TemporaryDirectory()
        self.addCleanup(folder.cleanup)
        saved = os.environ.get("TMPDIR")
        os.environ["TMPDIR"] = folder.name
        self.addCleanup(lambda: os.environ.__setitem__("TMPDIR", saved) if saved is not None
                        else os.environ.pop("TMPDIR", None))
        self.discovery = os.path.join(folder.name, "quorvex-tools", f"{os.getpid()}.json")
        self.addCleanup(_quorvex.tools_shutdown)
        _quorvex.tools_shutdown()

    def test_listen_port_shutdown_sequence(self):
        with self.capture_fd2() as stderr:
            port = self.listen_port_shutdown_sequence()
        # The server announces itself once, from the native side.
        self.assertEqual(stderr.text, f"[tools] listening on 127.0.0.1:{port} (pid {os.getpid()})\n")

    def listen_port_shutdown_sequence(self):
        self.assertFalse(_quorvex.tools_active())
        self.assertEqual(_quorvex.tools_port(), 0)
        self.assertIsNone(_quorvex.tools_shutdown())

        self.assertIs(_quorvex.tools_listen(), True)
        self.assertTrue(_quorvex.tools_active())
        port = _quorvex.tools_port()
        self.assertGreater(port, 0)
        self.assertTrue(os.path.exists(self.discovery))
        self.assertIs(_quorvex.tools_listen(12345), True)  # already running: nothing changes
        self.assertEqual(_quorvex.tools_port(), port)

        self.assertIsNone(_quorvex.tools_shutdown())
        self.assertFalse(_quorvex.tools_active())
        self.assertEqual(_quorvex.tools_port(), 0)
        self.assertFalse(os.path.exists(self.discovery))
        _quorvex.tools_shutdown()
        self.assertFalse(_quorvex.tools_active())
        return port

    def test_port_by_keyword(self):
        self.assertTrue(_quorvex.tools_listen(port=0))
        self.assertGreater(_quorvex.tools_port(), 0)

    def test_ports_outside_the_range_fail_without_raising(self):
        for port in (70000, -1):
            with self.subTest(port=port):
                self.assertIs(_quorvex.tools_listen(port), False)
                self.assertFalse(_quorvex.tools_active())

    def test_arguments_that_do_not_convert(self):
        for port in (1.5, "8080", 2**31, None):
            with self.subTest(port=port):
                with self.assertRaises(TypeError):
                    _quorvex.tools_listen(port)
        self.assertFalse(_quorvex.tools_active())


if __name__ == "__main__":
    unittest.main()

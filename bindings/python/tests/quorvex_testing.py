"""Shared base of the _quorvex test suites.

Every test runs with sys.unraisablehook replaced by a collector: callbacks that fail inside the
library report there, and a test that did not expect a report fails in tearDown. capture_fd2()
redirects file descriptor 2 itself (not just sys.stderr), so lines the native side prints with
fprintf are seen too.
"""

import contextlib
import os
import sys
import tempfile
import unittest


class Unraisable:
    """What the unraisable hook was given, kept beyond the hook call."""

    def __init__(self, args):
        self.exc_type = args.exc_type
        self.exc_value = args.exc_value
        self.object = args.object
        self.err_msg = args.err_msg


class CapturedText:
    """Filled with what was written to fd 2 when the capture block ends."""

    text = ""


class QuorvexTestCase(unittest.TestCase):
    def setUp(self):
        super().setUp()
        self.unraisable = []
        self.expect_unraisable = False
        saved = sys.unraisablehook
        sys.unraisablehook = lambda args: self.unraisable.append(Unraisable(args))
        self.addCleanup(setattr, sys, "unraisablehook", saved)

    def tearDown(self):
        if self.unraisable and not self.expect_unraisable:
            reports = ", ".join(f"{u.object!r}: {u.exc_type.__name__}: {u.exc_value}" for u in self.unraisable)
            self.fail(f"unexpected unraisable exceptions: {reports}")
        super().tearDown()

    @contextlib.contextmanager
    def capture_fd2(self):
        captured = CapturedText()
        sys.stderr.flush()
        saved = os.dup(2)
        with tempfile.TemporaryFile() as sink:
            os.dup2(sink.fileno(), 2)
            try:
                yield captured
            finally:
                sys.stderr.flush()
                os.dup2(saved, 2)
                os.close(saved)
                sink.seek(0)
                captured.text = sink.read().decode("utf-8", "replace")

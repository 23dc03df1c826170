"""The App's loop in a window (under Xvfb in the test runs): quitting with a code, frame handlers,
custom paint with the live painter, a failing paint, and the interpreter lock while the loop
idles."""

import faulthandler
import threading
import unittest

from _quorvex import App, Painter, Rect
from quorvex_testing import QuorvexTestCase

PAINT_PAGE = ("<body style='margin:0'><div data-qvx-paint='dial' "
              "style='margin:10px;width:120px;height:40px'></div></body>")

# A loop that never ends would otherwise hang the suite.
faulthandler.dump_traceback_later(300, exit=True)


def small_app():
    return App(width=320, height=200, vsync=False)


def quit_after(app, frames, code):
    count = [0]

    def tick(dt):
        count[0] += 1
        if count[0] == frames:
            app.quit(code)
    app.on_frame(tick)
    return count


class LoopTest(QuorvexTestCase):
    def test_quit_from_a_frame_handler_ends_run_with_its_code(self):
        app, order, metrics = small_app(), [], []
        app.on_frame(lambda dt: order.append(("a", type(dt))))
        app.on_frame(lambda dt: order.append(("b", type(dt))))
        app.on_frame(lambda dt: metrics.append((app.framebuffer_size().width, app.dpi_scale())))
        quit_after(app, 3, 3)
        self.assertEqual(app.run(), 3)
        self.assertEqual(order[:4], [("a", float), ("b", float), ("a", float), ("b", float)])
        width, dpi = metrics[-1]
        self.assertGreater(width, 0)  # a window exists while the loop runs
        self.assertGreater(dpi, 0.0)

    def test_launch_after_a_refused_remote_launch(self):
        app = small_app()
        with self.assertRaises(ValueError):
            app.launch(native=False)
        quit_after(app, 1, 5)
        self.assertEqual(app.launch(), 5)

    def test_a_second_run_ends_on_its_own_quit(self):
        app, frames, plan = small_app(), [0], [(2, 3), (4, 0)]

        def tick(dt):
            frames[0] += 1
            if frames[0] == plan[0][0]:
                app.quit(plan[0][1])
        app.on_frame(tick)
        self.assertEqual(app.run(), 3)
        plan.pop(0)
        frames[0] = 0
        self.assertEqual(app.launch(), 0)
        self.assertEqual(frames[0], 4)

    def test_a_failing_frame_handler_is_reported_and_the_loop_goes_on(self):
        self.expect_unraisable = True
        app = small_app()
        app.on_frame(lambda dt: 1 / 0)
        count = quit_after(app, 3, 0)
        self.assertEqual(app.run(), 0)
        self.assertEqual(count[0], 3)
        self.assertGreaterEqual(len(self.unraisable), 3)
        self.assertEqual({(u.exc_type, u.object) for u in self.unraisable}, {(ZeroDivisionError, "App.on_frame")})


class CustomPaintTest(QuorvexTestCase):
    def test_a_paint_handler_gets_the_live_painter_and_the_element_rect(self):
        app, seen, kept = small_app(), [], []
        app.load_html(PAINT_PAGE)

        def paint(painter, rect):
            seen.append((type(painter), type(rect), (rect.x, rect.y, rect.w, rect.h)))
            painter.fill_rect((rect.x, rect.y, rect.w, rect.h), (300, -5, 128, 255))
            painter.stroke_line(rect.x, rect.y, rect.x + rect.w, rect.y + rect.h, [0, 0, 0, 255])
            kept.append(painter)
            app.quit(4)
        app.set_custom_paint("dial", paint)
        self.assertEqual(app.run(), 4)
        self.assertGreaterEqual(len(seen), 1)
        self.assertEqual(seen[0], (Painter, Rect, (10, 10, 120, 40)))
        with self.assertRaises(RuntimeError):
            kept[0].fill_rect((0, 0, 1, 1), (0, 0, 0, 255))

    def test_a_raising_paint_handler_ends_the_loop_with_code_1(self):
        app = small_app()
        app.load_html(PAINT_PAGE)

        def paint(painter, rect):
            raise ValueError("paint broke")
        app.set_custom_paint("dial", paint)
        with self.capture_fd2() as err:
            self.assertEqual(app.run(), 1)
        self.assertIn("Quorvex custom paint callback failed: dial: ValueError: paint broke", err.text)

    def test_a_handler_that_replaces_itself_keeps_running(self):
        app, calls = small_app(), []
        app.load_html(PAINT_PAGE)

        def second(painter, rect):
            calls.append("second")
            app.quit(0)

        def first(painter, rect):
            app.set_custom_paint("dial", second)  # drops `first` while it runs
            painter.fill_rect((0, 0, 1, 1), (0, 0, 0, 255))
            calls.append("first")
            app.request_custom_repaint("dial")
        app.set_custom_paint("dial", first)
        self.assertEqual(app.run(), 0)
        self.assertEqual(calls[:2], ["first", "second"])

    def test_a_page_a_paint_handler_loads_replaces_the_page_when_the_frame_is_painted(self):
        app, painted = small_app(), []
        app.load_html("<body style='margin:0'><div data-qvx-paint='p' style='height:20px'></div><input>"
                      "<div data-qvx-paint='p' style='height:20px'></div></body>")

        def paint(painter, rect):
            painted.append(rect.y)
            app.load_html("<p id=replaced>replaced</p>")  # waits for the frame's paint to end
        app.set_custom_paint("p", paint)
        quit_after(app, 4, 0)
        self.assertEqual(app.run(), 0)
        self.assertEqual(len(painted), 2)  # both blocks of the first page, once
        self.assertLess(painted[0], painted[1])
        self.assertTrue(app.document().set_text_by_id("replaced", "shown"))

    def test_a_change_a_paint_handler_asks_for_that_then_fails_is_logged(self):
        app, answers = small_app(), []
        app.load_html(PAINT_PAGE)

        def paint(painter, rect):
            answers.append(app.document().set_text_by_id("nope", "x"))  # waits: answers True
            app.quit(0)
        app.set_custom_paint("dial", paint)
        with self.capture_fd2() as err:
            self.assertEqual(app.run(), 0)
        self.assertEqual(answers[:1], [True])
        self.assertIn('[error] Quorvex deferred change failed: set_text_by_id("nope"): no such element', err.text)


class InterpreterLockTest(QuorvexTestCase):
    def test_other_threads_run_while_the_loop_idles(self):
        # No Python callback runs in this loop: the worker can only run, and end the loop, when
        # the loop lets the interpreter lock go while it sleeps.
        app = small_app()
        done = []

        def worker():
            total = sum(range(100000))
            done.append(total)
            app.quit(7)
        thread = threading.Timer(0.3, worker)
        thread.start()
        self.assertEqual(app.run(), 7)
        thread.join()
        self.assertEqual(done, [sum(range(100000))])
        self.assertIn("releases it while it sleeps waiting for events", App.run.__doc__)


if __name__ == "__main__":
    unittest.main()

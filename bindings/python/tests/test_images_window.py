"""Frame telemetry and images in a running window (under Xvfb in the test runs): the dict after
rendered frames and its agreement with the telemetry file, images created, updated, drawn and
destroyed from inside the loop, and pictures a page names that arrive after its first load."""

import array
import faulthandler
import gc
import json
import os
import tempfile
import unittest

# The telemetry file is opened once per process, by the first App: set before any exists.
_TELEMETRY_DIR = tempfile.TemporaryDirectory()
TELEMETRY_PATH = os.path.join(_TELEMETRY_DIR.name, "frames.jsonl")
os.environ["QUORVEX_TELEMETRY"] = TELEMETRY_PATH

from _quorvex import App, Event, EventType, MouseButton, Point  # noqa: E402
from quorvex_testing import QuorvexTestCase  # noqa: E402

faulthandler.dump_traceback_later(300, exit=True)

PAINT_PAGE = ("<body style='margin:0'><div data-qvx-paint='img' "
              "style='margin:10px;width:64px;height:64px'></div></body>")
RED_2x2 = bytes([255, 0, 0, 255] * 4)
# Pictures of the tests' data: 40 x 30 red and 24 x 36 green.
PICTURES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "tests", "data", "images")
SIZES = {"red_40x30.png": (40, 30), "green_24x36.png": (24, 36)}


def small_app():
    return App(width=320, height=200, vsync=False)


def run_frames(app, on_frame, frames=3):
    """Runs the loop for `frames` frames, calling on_frame(app, n) in each (n from 1)."""
    count = [0]

    def tick(dt):
        count[0] += 1
        on_frame(app, count[0])
        if count[0] >= frames:
            app.quit(0)
    app.on_frame(tick)
    return app.run()


def frame_lines():
    with open(TELEMETRY_PATH) as f:
        return [json.loads(line) for line in f if '"type":"frame"' in line]


class TelemetryInWindowTest(QuorvexTestCase):
    def test_the_dict_after_rendered_frames(self):
        seen = []
        app = small_app()
        app.load_html("<p>frames</p>")
        self.assertEqual(run_frames(app, lambda a, n: seen.append((a.frame_telemetry(), a.framebuffer_size(),
                                                                    a.dpi_scale(), frame_lines())), 4), 0)
        d, fb, dpi, lines = seen[-1]
        self.assertEqual(d["v"], 1)
        self.assertGreaterEqual(d["frame"], 1)
        self.assertEqual(d["fb"], (fb.width, fb.height))
        self.assertEqual(d["dpi"], dpi)  # the single-precision value, widened the same way
        self.assertGreaterEqual(d["t_ms"], 0.0)
        # The file's line of that frame agrees key by key (the file keeps two decimals).
        line = [x for x in lines if x["frame"] == d["frame"]][-1]
        self.assertEqual(list(line), ["v", "type"] + list(d)[1:])
        for key, value in d.items():
            with self.subTest(key=key):
                expected = line[key]
                if key == "fb":
                    self.assertEqual(list(value), expected)
                elif isinstance(value, dict):
                    self.assertEqual(list(value), list(expected))
                    for k, v in value.items():
                        self.assertAlmostEqual(float(v), float(expected[k]), delta=0.006, msg=k)
                elif isinstance(value, float):
                    self.assertAlmostEqual(value, expected, delta=0.006)
                else:
                    self.assertEqual(value, expected)
        self.assertEqual(d["ops"]["dirty_pct"], line["ops"]["dirty_pct"])


class ImagesInWindowTest(QuorvexTestCase):
    def test_create_update_destroy_inside_the_loop(self):
        results = {}

        def frame(app, n):
            if n != 2:
                return
            ids = [app.create_image_rgba(2, 2, rgba) for rgba in
                   (RED_2x2, bytearray(RED_2x2), memoryview(RED_2x2), array.array("I", [0xFF0000FF] * 4))]
            results["ids"] = ids
            results["short"] = app.create_image_rgba(2, 2, bytes(15))
            results["long"] = app.create_image_rgba(2, 2, bytes(17))
            results["empty"] = app.create_image_rgba(0, 2, b"")
            try:
                app.create_image_rgba(2, 2, memoryview(RED_2x2 * 2)[::-2])
            except BufferError:
                results["reversed"] = "BufferError"
            first = ids[0]
            results["update"] = app.update_image(first, bytes(16))
            results["update_wrong_size"] = app.update_image(first, bytes(12))
            app.destroy_image(first)
            results["after_destroy"] = app.update_image(first, bytes(16))
            app.destroy_image(first)  # harmless twice
            results["other"] = ids[1]
        app = small_app()
        self.assertEqual(run_frames(app, frame), 0)
        ids = results["ids"]
        self.assertTrue(all(i > 0 for i in ids), ids)
        self.assertEqual(len(set(ids)), 4)
        self.assertEqual((results["short"], results["long"], results["empty"]), (0, 0, 0))
        self.assertEqual(results["reversed"], "BufferError")
        self.assertEqual((results["update"], results["update_wrong_size"], results["after_destroy"]),
                         (True, False, False))
        # The renderer's graphics are gone after run(): the kept handles refuse updates.
        self.assertFalse(app.update_image(results["other"], bytes(16)))
        self.assertEqual(app.create_image_rgba(2, 2, RED_2x2), 0)
        # Another App never sees these ids.
        other = small_app()
        self.assertFalse(other.update_image(results["other"], bytes(16)))

    def test_a_second_app_gets_no_stale_ids(self):
        first_ids, second_results = [], []
        app = small_app()
        run_frames(app, lambda a, n: n == 1 and first_ids.append(a.create_image_rgba(2, 2, RED_2x2)))
        del app
        gc.collect()
        again = small_app()  # may well reuse the first App's address

        def frame(a, n):
            if n == 1:
                second_results.append(a.update_image(first_ids[0], RED_2x2))
        run_frames(again, frame)
        self.assertGreater(first_ids[0], 0)
        self.assertEqual(second_results, [False])

    def test_an_image_draws_through_a_paint_handler(self):
        # Each frame repaints the element; the frames alternate between drawing the image and not,
        # and the display list of a frame that draws it holds one more operation. The plan is kept
        # by rendered-frame number, so a frame the loop skipped cannot shift it.
        state = {"id": 0, "draw": False, "plan": {}, "ops": {}}

        def paint(painter, rect):
            painter.fill_rect((rect.x, rect.y, rect.w, rect.h), (0, 0, 255, 255))
            if state["draw"]:
                painter.draw_image(state["id"], (rect.x, rect.y, rect.w, rect.h), (0, 0, 2, 2))

        def frame(a, n):
            t = a.frame_telemetry()
            if n == 1:
                state["id"] = a.create_image_rgba(2, 2, RED_2x2)
            elif t["frame"] in state["plan"]:
                state["ops"][t["frame"]] = t["ops"]["cached"]
            state["draw"] = n % 2 == 0
            state["plan"][t["frame"] + 1] = state["draw"]
            a.request_custom_repaint("img")
        app = small_app()
        app.load_html(PAINT_PAGE)
        app.set_custom_paint("img", paint)
        self.assertEqual(run_frames(app, frame, 10), 0)
        self.assertGreater(state["id"], 0)
        measured = [(state["plan"][f], ops) for f, ops in state["ops"].items() if f > 2]
        with_image = {ops for drawn, ops in measured if drawn}
        without = {ops for drawn, ops in measured if not drawn}
        self.assertEqual(len(with_image), 1, measured)
        self.assertEqual(len(without), 1, measured)
        self.assertEqual(with_image.pop(), without.pop() + 1)


def pointer(kind, x, y):
    e = Event()
    e.type = kind
    e.pos = Point(x, y)
    e.button = MouseButton.Left
    return e


class PictureArrivingLaterTest(QuorvexTestCase):
    """An image preview: a list of files whose click shows the file's picture. The picture is not
    there at the first build (or the first page), then another one takes its place; each is laid
    out at its own size wherever the pointer rests."""

    ROW = "position:absolute;top:0;height:20px;width:60px;margin:0;left:"
    PICTURE = "position:absolute;left:100px;top:60px;margin:0"

    def preview(self, way):
        app = App(width=320, height=200, vsync=False, asset_folders=[PICTURES])
        chosen = [None]

        def choose(name):
            chosen[0] = name
            if way == "page":
                app.load_html(self.page(name))
            else:
                app.invalidate()

        def build(v):
            for i, name in enumerate(SIZES):
                v.button(name, key=name).attr("style", self.ROW + f"{i * 70}px").on_click(lambda n=name: choose(n))
            if chosen[0] is None:
                v.paragraph("No file chosen", key="none")
            elif way == "html":
                v.html(f"<img src='{chosen[0]}' style='{self.PICTURE}'>", key="picture")
            else:
                v.element("img", key="picture").attr("src", chosen[0]).attr("style", self.PICTURE)
        if way == "page":
            app.load_html(self.page(None))
            app.on_event(lambda e, chain: self.page_click(e, chain, choose))
        else:
            app.set_view(build)
        return app

    def page(self, name):
        rows = "".join(f"<button id='{n}' style='{self.ROW}{i * 70}px'>{n}</button>" for i, n in enumerate(SIZES))
        shown = f"<img src='{name}' style='{self.PICTURE}'>" if name else "<p>No file chosen</p>"
        return f"<body style='margin:0'>{rows}{shown}</body>"

    @staticmethod
    def page_click(e, chain, choose):
        if e.type == EventType.MouseUp:
            for info in chain:
                if info.tag == "button":
                    choose(info.elem_id)
                    return True
        return False

    def test_each_chosen_picture_is_laid_out_at_its_size(self):
        for way in ("html", "attribute", "page"):
            with self.subTest(way=way):
                app = self.preview(way)
                seen = []

                def frame(a, n):
                    # A click on a row leaves the pointer resting there; two frames later the
                    # picture's place is hovered.
                    if n in (2, 6):
                        x = 30 + 70 * (n // 4)
                        for kind in (EventType.MouseMove, EventType.MouseDown, EventType.MouseUp):
                            a.dispatch(pointer(kind, x, 10))
                    elif n in (4, 8):
                        a.dispatch(pointer(EventType.MouseMove, 102, 62))
                        info = a.document().hovered_info()
                        seen.append((info.tag, (info.bounds.x, info.bounds.y, info.bounds.w, info.bounds.h)))
                        a.dispatch(pointer(EventType.MouseMove, 30, 10))
                self.assertEqual(run_frames(app, frame, 9), 0)
                self.assertEqual(seen, [("img", (100, 60) + SIZES["red_40x30.png"]),
                                        ("img", (100, 60) + SIZES["green_24x36.png"])])


if __name__ == "__main__":
    unittest.main()

"""A key typed into a household budget form, written as a new user writes it with a View: a title
and the total above an editable table of expenses (each row a date, a description, a category
dropdown, an amount input and a Delete button in their boxes) in a pane that scrolls and shows
about twenty rows. Each frame one key goes into one amount cell through App.dispatch; the cell's
change handler stores the value and asks for a rebuild (invalidate), and the frame rebuilds and
renders. The App's frame telemetry of that frame gives the recording of the display list, the
raster and the frame's whole work; the builder is timed around the application's build function
(the View calls it makes included); the library's timing spans (QUORVEX_TRACE_JSON, written into a
temporary folder) give the View's pass ("view.build": the builder with the comparison and patching
it drives), the restyle after it ("settle.*") and layout, which runs where the page is first
needed (the key's dispatch, the hit re-test, the frame).

    PYTHONPATH=<build>/python python3 bench/python/budget_form.py [--rows 30 2000] [--keys 40]

It needs a display (run it under Xvfb as the other App benchmarks). Per row count it prints the
mean per key, in milliseconds: builder, comparison and patching, restyle, layout, recording the
display list, raster (rasterising and compositing), the frame's whole work and the library's part
of it (the whole without the builder); and, with two row counts, the ratios of the last to the
first.
"""

import argparse
import os
import re
import sys
import tempfile
import time

# The timing spans are switched on before the module runs its first one; the trace file is
# written into the working folder (module folders given relative to the caller's stay found).
sys.path[:] = [os.path.abspath(p) if p else p for p in sys.path]
os.chdir(tempfile.mkdtemp(prefix="quorvex-budget-"))
os.environ["QUORVEX_TRACE_JSON"] = "1"
TRACE_FILE = os.path.join(os.getcwd(), "quorvex_trace.json")

import _quorvex as qv  # noqa: E402

CATEGORIES = ["Groceries", "Rent", "Transport", "Utilities", "Leisure", "Health"]

# The pane shows twenty rows of 30 px.
STYLESHEET = (".budget-pane{height:600px;overflow-y:auto;border:1px solid #889}"
              ".budget-row{display:flex;gap:6px;align-items:center;height:30px;padding:0 6px}"
              ".budget-cell{flex:1}")

STAGES = ("builder", "compare_patch", "restyle", "layout", "record", "raster", "frame", "library")
SPAN = re.compile(r'\{"name":"([^"]*)","ph":"X","ts":(-?\d+),"dur":(-?\d+)')


def now_us():
    return time.monotonic_ns() // 1000


def span_ms(prefix, start, end):
    """Milliseconds of the spans whose name starts with `prefix` that began in [start, end) (µs of
    the monotonic clock, as the spans are stamped)."""
    total = 0
    with open(TRACE_FILE) as f:
        for line in f:
            m = SPAN.match(line)
            if m and m.group(1).startswith(prefix) and start <= int(m.group(2)) < end:
                total += int(m.group(3))
    return total / 1000.0


class Expense:
    def __init__(self, i):
        self.date = "2026-%02d-%02d" % (1 + i % 12, 1 + i % 28)
        self.description = "Expense %d" % (i + 1)
        self.category = CATEGORIES[i % len(CATEGORIES)]
        self.amount = "%d.%02d" % (5 + (i * 37) % 200, (i * 13) % 100)


class Budget:
    def __init__(self, rows):
        self.rows = [Expense(i) for i in range(rows)]

    def total(self):
        return "Total: %.2f" % sum(float(e.amount or 0) for e in self.rows)


def build_budget(v, budget, app):
    def setter(expense, field):
        def changed(value):
            setattr(expense, field, value)
            app.invalidate()
        return changed

    def delete(i):
        def clicked():
            del budget.rows[i]
            app.invalidate()
        return clicked

    def row(i, e):
        def build(v):
            v.container("budget-cell", "", lambda v: v.input("", e.date).on_change(setter(e, "date")))
            v.container("budget-cell", "",
                        lambda v: v.input("", e.description).on_change(setter(e, "description")))
            v.container("budget-cell", "",
                        lambda v: v.dropdown("", CATEGORIES, e.category).on_change(setter(e, "category")))
            v.container("budget-cell", "",
                        lambda v: v.input("", e.amount, "text", "amount-%d" % i).on_change(setter(e, "amount")))
            v.button("Delete").on_click(delete(i))
        return build

    v.heading(2, "Household budget", "", "title")
    v.text(budget.total(), "total")

    def pane(v):
        for i, e in enumerate(budget.rows):
            v.container("budget-row", "row-%d" % i, row(i, e))
    v.container("budget-pane", "pane", pane)


def event(kind, x=0, y=0, text="", key=None):
    e = qv.Event()
    e.type = kind
    e.pos = qv.Point(x, y)
    e.button = qv.MouseButton.Left
    e.text = text
    if key is not None:
        e.key = key
    return e


def find_cell(app, name, width, height):
    """The centre of the element named `name`, found by passing the pointer over the page."""
    for y in range(0, height, 4):
        for x in range(4, width, 12):
            app.dispatch(event(qv.EventType.MouseMove, x, y))
            for info in app.document().hovered_info_chain():
                if ("data-qvx-name", name) in info.attrs:
                    b = info.bounds
                    return b.x + b.w - 8, b.y + b.h // 2
    raise SystemExit("budget_form: no element named %s on the page" % name)


def measure(rows, keys, width=900, height=760):
    """Mean per-key figures (ms) of `keys` keys typed into the sixth row's amount cell."""
    budget = Budget(rows)
    app = qv.App(title="quorvex-budget-bench", width=width, height=height, high_dpi=False, vsync=False)
    app.set_stylesheet(STYLESHEET)
    builder_ms = [0.0]

    def builder(v):
        start = time.perf_counter()
        build_budget(v, budget, app)
        builder_ms[0] = (time.perf_counter() - start) * 1000.0
    app.set_view(builder)

    sums = dict.fromkeys(STAGES, 0.0)
    state = {"settle": 5, "focused": False, "pending": False, "digit": True, "typed": 0,
             "first_key": 0, "last_frame": 0}

    def tick(dt):
        if state["settle"] > 0:
            state["settle"] -= 1
            app.invalidate()  # keeps frames coming while the page settles
            return
        if not state["focused"]:
            x, y = find_cell(app, "amount-5", width, height)
            for kind in (qv.EventType.MouseMove, qv.EventType.MouseDown, qv.EventType.MouseUp):
                app.dispatch(event(kind, x, y))
            state["focused"] = True
            state["settle"] = 3
            return
        if state["pending"]:  # the last key's frame was rendered: take its figures
            t = app.frame_telemetry()
            stage = t["stage_us"]
            sums["builder"] += builder_ms[0]
            sums["record"] += stage["dl"] / 1000.0
            sums["raster"] += (stage["rast"] + stage["comp"]) / 1000.0
            sums["frame"] += t["cb_ms"]
            sums["library"] += t["cb_ms"] - builder_ms[0]
            state["pending"] = False
            state["last_frame"] = now_us()
        if state["typed"] == keys:
            app.quit()
            return
        if state["first_key"] == 0:
            state["first_key"] = now_us()
        if state["digit"]:
            app.dispatch(event(qv.EventType.TextInput, text="7"))
        else:
            app.dispatch(event(qv.EventType.KeyDown, key=qv.Key.Backspace))
        state["digit"] = not state["digit"]
        state["typed"] += 1
        state["pending"] = True

    app.on_frame(tick)
    if app.run() != 0:
        raise SystemExit("budget_form: the App did not run (is DISPLAY set?)")
    window = (state["first_key"], state["last_frame"])
    sums["compare_patch"] = span_ms("view.build", *window) - sums["builder"]
    sums["restyle"] = span_ms("settle.", *window)
    sums["layout"] = span_ms("layout", *window)
    return {k: v / keys for k, v in sums.items()}


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--rows", type=int, nargs="+", default=[30, 2000])
    parser.add_argument("--keys", type=int, default=40)
    args = parser.parse_args(argv)
    results = [(rows, measure(rows, args.keys)) for rows in args.rows]
    print("%-8s" % "rows" + "".join("%14s" % s for s in STAGES))
    for rows, r in results:
        print("%-8d" % rows + "".join("%14.3f" % r[s] for s in STAGES))
    if len(results) > 1:
        first, last = results[0][1], results[-1][1]
        print("%-8s" % "ratio" + "".join("%14.1f" % (last[s] / first[s] if first[s] > 0 else 0.0) for s in STAGES))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

// The document, selection, telemetry and image bindings seen from an embedded interpreter:
// Document.dispatch of pointer moves on a 1,000-row page from Python next to the same dispatch in
// C++, IndexSelection ranges, lookups and change callbacks, App.frame_telemetry, and creating and
// updating a 1024x1024 image once per frame inside a running App (that one needs a display; it is
// skipped without one).
#include <Python.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "quorvex/document.hpp"
#include "quorvex/event.hpp"

#include "embedded_python.hpp"

namespace {

using quorvex::bench::Ref;

// One interpreter for the whole program, with the module's folder first on sys.path and the
// shared set-up below run once in the namespace every benchmark reads.
char const* const kSetup = R"(
import time
import _quorvex as q

def page(rows):
    return "<body style='margin:0'>" + "".join(
        "<div id='r%d' class='row' style='height:10px'>row %d</div>" % (i, i) for i in range(rows)) + "</body>"

def move(x, y):
    e = q.Event()
    e.type = q.EventType.MouseMove
    e.pos = q.Point(x, y)
    return e

doc = q.Document()
doc.set_html(page(1000))
doc.layout(1280, 800)
moves = [move(20, 105), move(20, 5005)]
same = [move(20, 105), move(21, 105)]

def dispatch_moves(n, events):
    dispatch = doc.dispatch
    for i in range(n):
        dispatch(events[i & 1])

def noop():
    pass

def image_frames(frames, size):
    """Runs an App for `frames` frames, creating (and destroying) one image of size x size and
    updating it in every frame; returns the seconds spent in create and in update."""
    app = q.App(width=320, height=200, vsync=False)
    pixels = bytes(size * size * 4)
    times = [0.0, 0.0, 0]
    def tick(dt):
        t0 = time.perf_counter()
        image = app.create_image_rgba(size, size, pixels)
        t1 = time.perf_counter()
        ok = app.update_image(image, pixels)
        t2 = time.perf_counter()
        app.destroy_image(image)
        if image and ok:
            times[0] += t1 - t0
            times[1] += t2 - t1
            times[2] += 1
        if times[2] >= frames:
            app.quit(0)
    app.on_frame(tick)
    app.run()
    return times
)";

PyObject* globals() {
  static PyObject* const g = quorvex::bench::run_in_new_namespace(kSetup);
  return g;
}

PyObject* eval(char const* expression) { return PyRun_String(expression, Py_eval_input, globals(), globals()); }

// Times a Python expression per evaluation, compiled once.
void python_expression(benchmark::State& state, char const* expression) {
  quorvex::bench::time_expression(state, globals(), expression);
}

// ---- Document.dispatch: Python against C++ ------------------------------------------------------

// Moves alternating between a row near the top and one further down: the hover changes each time.
void BM_DispatchHoverChangePython(benchmark::State& state) {
  python_expression(state, "doc.dispatch(moves[0]) and doc.dispatch(moves[1])");
  state.SetItemsProcessed(int64_t(state.iterations()) * 2);
}
BENCHMARK(BM_DispatchHoverChangePython)->Unit(benchmark::kMicrosecond);

// Moves within one row: a hit test and an unchanged hover chain.
void BM_DispatchSameRowPython(benchmark::State& state) {
  python_expression(state, "doc.dispatch(same[0]) and doc.dispatch(same[1])");
  state.SetItemsProcessed(int64_t(state.iterations()) * 2);
}
BENCHMARK(BM_DispatchSameRowPython)->Unit(benchmark::kMicrosecond);

quorvex::Document& native_page() {
  static quorvex::Document* const doc = [] {
    Ref const html(eval("page(1000)"));
    auto* d = new quorvex::Document;
    d->set_html(PyUnicode_AsUTF8(html.p));
    d->layout(1280, 800);
    return d;
  }();
  return *doc;
}

quorvex::Event native_move(int x, int y) {
  quorvex::Event e;
  e.type = quorvex::EventType::MouseMove;
  e.pos = {x, y};
  return e;
}

void native_dispatch(benchmark::State& state, quorvex::Event const& a, quorvex::Event const& b) {
  quorvex::Document& doc = native_page();
  for (auto _ : state) {
    benchmark::DoNotOptimize(doc.dispatch(a));
    benchmark::DoNotOptimize(doc.dispatch(b));
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * 2);
}

void BM_DispatchHoverChangeNative(benchmark::State& state) {
  native_dispatch(state, native_move(20, 105), native_move(20, 5005));
}
BENCHMARK(BM_DispatchHoverChangeNative)->Unit(benchmark::kMicrosecond);

void BM_DispatchSameRowNative(benchmark::State& state) {
  native_dispatch(state, native_move(20, 105), native_move(21, 105));
}
BENCHMARK(BM_DispatchSameRowNative)->Unit(benchmark::kMicrosecond);

// ---- IndexSelection ------------------------------------------------------------------------------

// A Range of 1,000,000 indices from anchor 0, rebuilt each time.
void BM_SelectionRangeOfAMillion(benchmark::State& state) {
  Ref const setup(eval("[globals().__setitem__('big', q.IndexSelection()), big.apply(0, q.SelectMod.Replace)]"));
  python_expression(state, "big.apply(999999, q.SelectMod.Range)");
}
BENCHMARK(BM_SelectionRangeOfAMillion)->Unit(benchmark::kMillisecond);

// contains on a 1,000,000-index selection: a range (its ends answer), and the same with one
// index toggled out of its middle (a hash lookup).
void BM_SelectionContainsRange(benchmark::State& state) {
  Ref const setup(eval("[globals().__setitem__('run', q.IndexSelection()), run.apply(999999, q.SelectMod.Range)]"));
  python_expression(state, "run.contains(765432)");
}
BENCHMARK(BM_SelectionContainsRange);

void BM_SelectionContainsScattered(benchmark::State& state) {
  Ref const setup(eval("[globals().__setitem__('holes', q.IndexSelection()), holes.apply(999999, q.SelectMod.Range),"
                       " holes.apply(500000, q.SelectMod.Toggle), holes.contains(1)]"));
  python_expression(state, "holes.contains(765432)");
}
BENCHMARK(BM_SelectionContainsScattered);

// For scale: contains on a selection of one index.
void BM_SelectionContainsOne(benchmark::State& state) {
  Ref const setup(eval("[globals().__setitem__('one', q.IndexSelection()), one.apply(765432, q.SelectMod.Replace)]"));
  python_expression(state, "one.contains(765432)");
}
BENCHMARK(BM_SelectionContainsOne);

// One apply that calls a Python change callback.
void BM_SelectionApplyWithCallback(benchmark::State& state) {
  Ref const setup(eval("[globals().__setitem__('cb', q.IndexSelection()), cb.on_change(noop)]"));
  python_expression(state, "cb.apply(3, q.SelectMod.Replace)");
}
BENCHMARK(BM_SelectionApplyWithCallback);

// ---- Telemetry and images -----------------------------------------------------------------------

void BM_FrameTelemetryDict(benchmark::State& state) {
  Ref const setup(eval("globals().__setitem__('telemetry_app', q.App())"));
  python_expression(state, "telemetry_app.frame_telemetry()");
}
BENCHMARK(BM_FrameTelemetryDict);

// Per frame: one create_image_rgba and one update_image of a 1024x1024 image inside on_frame.
// Manual time: the create and update calls only; counters split the two.
void BM_ImageCreateAndUpdate1024PerFrame(benchmark::State& state) {
  if (!std::getenv("DISPLAY")) {
    state.SkipWithError("needs a display");
    return;
  }
  double create = 0, update = 0, frames = 0;
  for (auto _ : state) {
    Ref const times(eval("image_frames(10, 1024)"));
    double const c = PyFloat_AsDouble(PyList_GetItem(times.p, 0));
    double const u = PyFloat_AsDouble(PyList_GetItem(times.p, 1));
    long const n = PyLong_AsLong(PyList_GetItem(times.p, 2));
    if (n <= 0) {
      state.SkipWithError("no image was created");
      return;
    }
    state.SetIterationTime((c + u) / double(n));
    create += c;
    update += u;
    frames += double(n);
  }
  state.counters["create_ms"] = create * 1e3 / frames;
  state.counters["update_ms"] = update * 1e3 / frames;
}
BENCHMARK(BM_ImageCreateAndUpdate1024PerFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

// Typed component lookups and property reads from an embedded interpreter: View.button_at among
// 10,000 named buttons, for the newest name (the first the widget-name table tries) and the
// oldest (the last), next to the native View::component; and one property read on a kept handle.
#include <Python.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "quorvex/component.hpp"

#include "embedded_python.hpp"

namespace {

using quorvex::bench::Ref;

char const* const kSetup = R"(
import _quorvex as q

view = q.View()
view.begin()
for i in range(10000):
    view.button("b%d" % i, key="b%d" % i)
view.end()
slider_view = q.View()
slider_view.begin()
slider_view.slider("Level", 0.25, 0, 1, key="level")
slider_view.input("Name", "Ada", key="name")
slider_view.end()
button = view.button_at("b5000")
slider = slider_view.slider_at("level")
field = slider_view.text_field_at("name")
)";

PyObject* globals() {
  static PyObject* const g = quorvex::bench::run_in_new_namespace(kSetup);
  return g;
}

void python_expression(benchmark::State& state, char const* expression) {
  quorvex::bench::time_expression(state, globals(), expression);
}

void BM_ButtonAtNewestPython(benchmark::State& state) { python_expression(state, "view.button_at('b9999')"); }
BENCHMARK(BM_ButtonAtNewestPython)->Unit(benchmark::kMicrosecond);

void BM_ButtonAtOldestPython(benchmark::State& state) { python_expression(state, "view.button_at('b0')"); }
BENCHMARK(BM_ButtonAtOldestPython)->Unit(benchmark::kMicrosecond);

// A name no widget carries: the table and then the whole tree are searched.
void BM_ButtonAtMissingPython(benchmark::State& state) { python_expression(state, "view.button_at('none')"); }
BENCHMARK(BM_ButtonAtMissingPython)->Unit(benchmark::kMicrosecond);

void BM_LabelReadPython(benchmark::State& state) { python_expression(state, "button.label"); }
BENCHMARK(BM_LabelReadPython)->Unit(benchmark::kMicrosecond);

void BM_SliderValuePython(benchmark::State& state) { python_expression(state, "slider.value()"); }
BENCHMARK(BM_SliderValuePython)->Unit(benchmark::kMicrosecond);

void BM_TextFieldValuePython(benchmark::State& state) { python_expression(state, "field.value"); }
BENCHMARK(BM_TextFieldValuePython)->Unit(benchmark::kMicrosecond);

quorvex::View& native_view() {
  static quorvex::View* const view = [] {
    auto* v = new quorvex::View;
    v->rebuild(nullptr, [](quorvex::View& b) {
      for (int i = 0; i < 10000; ++i) b.button("b" + std::to_string(i), false, "b" + std::to_string(i));
    });
    return v;
  }();
  return *view;
}

void native_lookup(benchmark::State& state, char const* name) {
  quorvex::View& view = native_view();
  for (auto _ : state) benchmark::DoNotOptimize(view.component<quorvex::Button>(name));
}

void BM_ButtonAtNewestNative(benchmark::State& state) { native_lookup(state, "b9999"); }
BENCHMARK(BM_ButtonAtNewestNative)->Unit(benchmark::kMicrosecond);

void BM_ButtonAtOldestNative(benchmark::State& state) { native_lookup(state, "b0"); }
BENCHMARK(BM_ButtonAtOldestNative)->Unit(benchmark::kMicrosecond);

}  // namespace

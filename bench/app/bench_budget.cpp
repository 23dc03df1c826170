// A household budget form as a new user writes it with a View: a title and the total above an
// editable table of expenses (each row a date, a description, a category dropdown, an amount
// input and a Delete button in their boxes) in a pane that scrolls and shows about twenty rows.
// One key is typed into one amount cell per frame, through App::dispatch: the cell's change
// handler stores the value and asks for a rebuild, and the frame rebuilds and renders. Reported
// per key, in microseconds, as counters: the builder (the application's code and the View calls
// it makes), the View's comparison and patching after it, the restyle, layout, recording the
// display list, rasterising and compositing, and the frame's whole work; with 30 and 2,000 rows.
//
// Needs a display (Xvfb): the App runs a real window, as the other App frame benchmarks do.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "quorvex/app.hpp"
#include "window/window.hpp"

namespace {

using namespace quorvex;
using Clock = std::chrono::steady_clock;

struct Expense {
  std::string date, description, category, amount;
};

struct Budget {
  std::vector<Expense> rows;
};

std::vector<std::string> const kCategories{"Groceries", "Rent", "Transport", "Utilities", "Leisure", "Health"};

Budget make_budget(int rows) {
  Budget b;
  for (int i = 0; i < rows; ++i) {
    char date[16], amount[16];
    std::snprintf(date, sizeof date, "2026-%02d-%02d", 1 + i % 12, 1 + i % 28);
    std::snprintf(amount, sizeof amount, "%d.%02d", 5 + (i * 37) % 200, (i * 13) % 100);
    b.rows.push_back({date, "Expense " + std::to_string(i + 1), kCategories[size_t(i) % kCategories.size()], amount});
  }
  return b;
}

std::string total_of(Budget const& b) {
  double sum = 0;
  for (Expense const& e : b.rows) sum += std::strtod(e.amount.c_str(), nullptr);
  char text[48];
  std::snprintf(text, sizeof text, "Total: %.2f", sum);
  return text;
}

// The pane shows twenty rows of 30 px.
constexpr char const* kStylesheet =
    ".budget-pane{height:600px;overflow-y:auto;border:1px solid #889}"
    ".budget-row{display:flex;gap:6px;align-items:center;height:30px;padding:0 6px}"
    ".budget-cell{flex:1}";

void build_budget(View& v, Budget& b, App& app) {
  v.heading(2, "Household budget", "", "title");
  v.text(total_of(b), "total");
  auto pane = v.container("budget-pane", "pane");
  for (size_t i = 0; i < b.rows.size(); ++i) {
    Expense& e = b.rows[i];
    std::string const id = std::to_string(i);
    auto row = v.container("budget-row", "row-" + id);
    {
      auto cell = v.container("budget-cell");
      v.input("", e.date).on_change([&e, &app](std::string_view s) {
        e.date = s;
        app.invalidate();
      });
    }
    {
      auto cell = v.container("budget-cell");
      v.input("", e.description).on_change([&e, &app](std::string_view s) {
        e.description = s;
        app.invalidate();
      });
    }
    {
      auto cell = v.container("budget-cell");
      v.dropdown("", kCategories, e.category).on_change([&e, &app](std::string_view s) {
        e.category = s;
        app.invalidate();
      });
    }
    {
      auto cell = v.container("budget-cell");
      v.input("", e.amount, "text", "amount-" + id).on_change([&e, &app](std::string_view s) {
        e.amount = s;
        app.invalidate();
      });
    }
    v.button("Delete").on_click([&b, i, &app] {
      b.rows.erase(b.rows.begin() + std::ptrdiff_t(i));
      app.invalidate();
    });
  }
}

App::Config bench_config() {
  App::Config c;
  c.title = "quorvex-budget-bench";
  c.width = 900;
  c.height = 760;
  c.high_dpi = false;
  c.vsync = false;
  return c;
}

// The library's timing spans (QUORVEX_TRACE_JSON) give what the frame telemetry does not split:
// the View's pass ("view.build": the builder with the comparison and patching it drives), the
// settle after it ("settle.*": restyle) and layout, which runs where the page is first needed
// (the key's dispatch, the hit re-test, the frame). Switched on before the first span; the file
// is written into a folder of its own.
std::string const& trace_file() {
  static std::string const path = [] {
    char folder[] = "/tmp/quorvex-budget-XXXXXX";
    if (!mkdtemp(folder) || chdir(folder) != 0) return std::string();
    setenv("QUORVEX_TRACE_JSON", "1", 1);
    return std::string(folder) + "/quorvex_trace.json";
  }();
  return path;
}

int64_t now_us() {
  return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now().time_since_epoch()).count();
}

// Microseconds of the spans named `name` (or starting with it, with a trailing '*') that began in
// [from, to).
double span_us(std::string const& file, std::string const& name, int64_t from, int64_t to) {
  std::FILE* const f = std::fopen(file.c_str(), "r");
  if (!f) return 0;
  bool const prefix = !name.empty() && name.back() == '*';
  std::string const stem = prefix ? name.substr(0, name.size() - 1) : name;
  char line[512], span[128];
  long long ts = 0, dur = 0;
  double total = 0;
  while (std::fgets(line, sizeof line, f))
    if (std::sscanf(line, "{\"name\":\"%127[^\"]\",\"ph\":\"X\",\"ts\":%lld,\"dur\":%lld", span, &ts, &dur) == 3 &&
        ts >= from && ts < to && (prefix ? std::string(span).starts_with(stem) : stem == span))
      total += double(dur);
  std::fclose(f);
  return total;
}

// Sums of the per-key figures the frame telemetry gives.
struct Frames {
  double builder = 0, record = 0, raster = 0, frame = 0;
  int keys = 0;
};

void BM_BudgetFormKey(benchmark::State& state) {
  std::string const& trace = trace_file();
  if (trace.empty()) {
    state.SkipWithError("no folder for the trace file");
    return;
  }
  int const rows = int(state.range(0));
  Budget budget = make_budget(rows);
  App app(bench_config());
  app.set_stylesheet(kStylesheet);
  double builder_us = 0;
  app.set_view([&](View& v) {
    Clock::time_point const start = Clock::now();
    build_budget(v, budget, app);
    builder_us = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
  });
  std::string const amount = "[data-qvx-name=amount-5]";
  Frames sum;
  int settle = 5;        // frames before the cell is focused
  bool focused = false;  // the amount cell was clicked
  bool pending = false;  // a key was typed and its frame not yet read
  bool digit = true;     // the keys alternate a digit and Backspace, so the text keeps its length
  int64_t first_key = 0, last_frame = 0;
  app.on_frame([&](double) {
    window::request_frame();
    if (settle > 0) {
      --settle;
      return;
    }
    if (!focused) {
      Rect const r = app.document().find_element_rect(amount);
      Event e;
      e.button = MouseButton::Left;
      e.pos = {r.x + r.w - 8, r.y + r.h / 2};
      for (EventType type : {EventType::MouseMove, EventType::MouseDown, EventType::MouseUp}) {
        e.type = type;
        app.dispatch(e);
      }
      focused = true;
      settle = 3;
      return;
    }
    if (pending) {  // the frame of the last key was rendered: take its figures
      FrameTelemetry const& t = app.frame_telemetry();
      sum.builder += builder_us;
      sum.record += t.dl_us;
      sum.raster += double(t.rast_us) + double(t.comp_us);
      sum.frame += t.cb_ms * 1000.0;
      ++sum.keys;
      pending = false;
      last_frame = now_us();
    }
    if (!state.KeepRunning()) {
      app.quit();
      return;
    }
    if (first_key == 0) first_key = now_us();
    Event key;
    if (digit) {
      key.type = EventType::TextInput;
      key.text = "7";
    } else {
      key.type = EventType::KeyDown;
      key.key = Key::Backspace;
    }
    digit = !digit;
    app.dispatch(key);
    pending = true;
  });
  if (app.run() != 0) {
    state.SkipWithError("no window (is DISPLAY set?)");
    return;
  }
  if (sum.keys == 0) {
    state.SkipWithError("no key reached a rendered frame");
    return;
  }
  double const n = sum.keys;
  double const pass = span_us(trace, "view.build", first_key, last_frame);
  state.counters["builder_us"] = sum.builder / n;
  state.counters["compare_patch_us"] = (pass - sum.builder) / n;
  state.counters["restyle_us"] = span_us(trace, "settle.*", first_key, last_frame) / n;
  state.counters["layout_us"] = span_us(trace, "layout", first_key, last_frame) / n;
  state.counters["record_us"] = sum.record / n;
  state.counters["raster_us"] = sum.raster / n;
  state.counters["frame_us"] = sum.frame / n;
  state.counters["library_us"] = (sum.frame - sum.builder) / n;
  state.counters["keys"] = n;
}
BENCHMARK(BM_BudgetFormKey)->Arg(30)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(60);

}  // namespace

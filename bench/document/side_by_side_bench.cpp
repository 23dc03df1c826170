// The operations a user drives between frames, on the pages the browser comparison also runs
// (side_by_side_page.hpp: cards of flex rows with text, about 300 rules; theme_grid_page.hpp:
// themed fixed-width cards in wrapping grids, about 300 rules; viewport 1280 x 800), at 1k / 10k /
// 100k elements (the last on request), text measured by the vector painter on a recording back
// end:
//   load/N             set_html + layout of a fresh document (style and block list included);
//                      counters split it into set_html and layout. Timed after a warm-up load,
//                      as the browser's median of 15 loads in one process is: the first load
//                      also pays for the memory the process first touches (reported apart, by
//                      memory/N)
//   reload/N           set_html + layout of the same page again in the same document, as an app
//                      reloads its page (the old page's teardown is timed here, and the layout
//                      finds the measurements it kept for the same blocks); split as load/N
//   teardown/N         destroying the document of a loaded, laid-out page (as closing it does;
//                      the browser's figures have no counterpart)
//   width_change/N     a layout after the viewport width changed (1280 -> 1000, then back)
//   restyle_named/N    body's class "dense" toggled (descendant rules name it), then a layout
//   restyle_unnamed/N  body's class "idle" toggled (no selector names it), then a layout when
//                      the change asked for one (as the frame pipeline decides); both
//                      restyles split into the class change and the layout by counters
//   frame_middle/N     recording a frame culled to the viewport over the page's middle while it
//                      scrolls (48 px a frame, back and forth); counters: ops and text ops
//                      recorded (the page is translated as a whole, as the preview scrolls it,
//                      so ops carry page coordinates)
//   theme_width_change/N  the theme page's layout after the viewport width changed (1280 -> 1000,
//                      then back): its cards keep their size and only wrap into other rows
//   theme_switch/N     the theme page's body class switched between two themes (each named by a
//                      descendant rule whose subject is a card's value), then a layout when the
//                      change asked for one; split into the class change and the layout
//   theme_idle_layout/N  the theme page's body class "idle" toggled (no rule names it), then a
//                      layout (always, as the browser's forced layout); split likewise
//   memory/N           one load + layout + frame; counters: the growth of the process's peak
//                      resident size (VmHWM, reset first) per block and per element, the
//                      peak of the accounted (mem::) allocations and the time of this first
//                      load + layout (first_load_ms)
// Load and reload also count the process's minor page faults of each phase per operation
// (set_html_faults, layout_faults): memory the system hands out afresh is faulted in page by
// page, a cost that grows with the page and shows in no profile of our code.
// The browser side forces the same work (style and layout) after the same changes.
//
// Extra options (the rest go to Google Benchmark):
//   --write-page N FILE   writes the page of N elements, exactly as measured here, and exits
//   --write-theme-page N FILE  the same for the theme page (theme_grid_page.hpp)
//   --sizes N[,N...]      page sizes to run (default 1000,10000, a short run of about 15 s; the
//                         full comparison adds 100000 and takes about two minutes)
//   --chromium FILE       after the run, prints each operation next to the browser's figures in
//                         FILE (bench/data/chromium_speed.json) with the ratio ours / browser
// With --benchmark_repetitions the table uses the medians.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../layout/measuring_painter.hpp"
#include "../layout/process_memory.hpp"
#include "framework/document/document_impl.hpp"
#include "framework/core/large_arrays.hpp"
#include "framework/render/display_list.hpp"
#include "quorvex/document.hpp"
#include "quorvex/memory.hpp"
#include "side_by_side_page.hpp"
#include "theme_grid_page.hpp"

namespace quorvex {
namespace {

using bench::MeasuringPainter;
constexpr int kWidth = bench::kSideBySideWidth;
constexpr int kHeight = bench::kSideBySideHeight;

std::string const& page(int elements) {
  static std::map<int, std::string> pages;
  auto& html = pages[elements];
  if (html.empty()) html = bench::side_by_side_page(elements);
  return html;
}

std::string const& theme_page(int elements) {
  static std::map<int, std::string> pages;
  auto& html = pages[elements];
  if (html.empty()) html = bench::theme_grid_page(elements);
  return html;
}

size_t element_count(Document const& doc) {
  size_t n = 0;
  for (dom::Node* node = doc.impl().model.dom; node; node = node->next_in_tree(nullptr)) n += node->is_element();
  return n;
}

void set_counters(benchmark::State& state, Document const& doc) {
  state.counters["blocks"] = double(doc.impl().model.blocks.size());
  state.counters["elements"] = double(element_count(doc));
}

// The process's minor page faults so far: memory the system hands out afresh is faulted in page
// by page, a cost that grows with the page and shows nowhere else.
double minor_faults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_minflt);
}

// The split of a timed operation into two phases, as counters in ms and in page faults per
// iteration (for finding where the time goes; the benchmark's own time is the whole).
struct Phases {
  using Clock = std::chrono::steady_clock;
  Clock::time_point mark;
  double mark_faults = 0;
  double ms[2] = {0, 0};
  double faults[2] = {0, 0};
  int64_t laps = 0;
  void start() {
    mark = Clock::now();
    mark_faults = minor_faults();
  }
  void lap(int phase) {
    Clock::time_point const now = Clock::now();
    double const now_faults = minor_faults();
    ms[phase] += std::chrono::duration<double, std::milli>(now - mark).count();
    faults[phase] += now_faults - mark_faults;
    mark = now;
    mark_faults = now_faults;
    laps += phase;
  }
  void report(benchmark::State& state, char const* first, char const* second) const {
    if (laps == 0) return;
    state.counters[first] = ms[0] / double(laps);
    state.counters[second] = ms[1] / double(laps);
    state.counters[std::string(first, std::strlen(first) - 3) + "_faults"] = faults[0] / double(laps);
    state.counters[std::string(second, std::strlen(second) - 3) + "_faults"] = faults[1] / double(laps);
  }
};

// A loaded page laid out at the full viewport, with no repaint or damage left pending.
struct LoadedPage {
  explicit LoadedPage(int elements, std::string const& (*markup)(int) = page) {
    doc.set_html(markup(elements));
    doc.layout(kWidth, kHeight, m.painter.get());
    (void)doc.take_paint_dirty();
    (void)doc.take_dirty_rects();
  }
  MeasuringPainter m;
  Document doc;
};

void load(benchmark::State& state) {
  MeasuringPainter m;
  std::string const& html = page(int(state.range(0)));
  std::unique_ptr<Document> doc;
  Phases phases;
  for (auto _ : state) {
    state.PauseTiming();
    doc.reset();  // the previous page's teardown is not timed
    doc = std::make_unique<Document>();
    state.ResumeTiming();
    phases.start();
    doc->set_html(html);
    phases.lap(0);
    doc->layout(kWidth, kHeight, m.painter.get());
    phases.lap(1);
  }
  set_counters(state, *doc);
  phases.report(state, "set_html_ms", "layout_ms");
}

void reload(benchmark::State& state) {
  LoadedPage p(int(state.range(0)));
  std::string const& html = page(int(state.range(0)));
  Phases phases;
  for (auto _ : state) {
    phases.start();
    p.doc.set_html(html);
    phases.lap(0);
    p.doc.layout(kWidth, kHeight, p.m.painter.get());
    phases.lap(1);
  }
  set_counters(state, p.doc);
  phases.report(state, "set_html_ms", "layout_ms");
}

void teardown(benchmark::State& state) {
  MeasuringPainter m;
  std::string const& html = page(int(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    auto doc = std::make_unique<Document>();
    doc->set_html(html);
    doc->layout(kWidth, kHeight, m.painter.get());
    state.ResumeTiming();
    doc.reset();
  }
}

void change_width(benchmark::State& state, std::string const& (*markup)(int)) {
  LoadedPage p(int(state.range(0)), markup);
  bool narrow = false;
  double const faults = minor_faults();
  for (auto _ : state) {
    narrow = !narrow;
    p.doc.layout(narrow ? bench::kSideBySideNarrowWidth : kWidth, kHeight, p.m.painter.get());
  }
  set_counters(state, p.doc);
  state.counters["faults"] = (minor_faults() - faults) / double(state.iterations());
}

void width_change(benchmark::State& state) { change_width(state, page); }
void theme_width_change(benchmark::State& state) { change_width(state, theme_page); }

// The body's class written `off` and `on` in turns, each write followed by a layout: always, or
// (as the renderer decides each frame) only when the change dropped the last one.
enum class Layout { Always, WhenDropped };
void switch_body_class(benchmark::State& state, std::string const& (*markup)(int), char const* off, char const* on,
                       Layout when) {
  LoadedPage p(int(state.range(0)), markup);
  bool is_on = false;
  Phases phases;
  for (auto _ : state) {
    is_on = !is_on;
    phases.start();
    p.doc.set_body_attribute("class", is_on ? on : off);
    phases.lap(0);
    if (when == Layout::Always || p.doc.content_size().w == 0) p.doc.layout(kWidth, kHeight, p.m.painter.get());
    phases.lap(1);
  }
  set_counters(state, p.doc);
  phases.report(state, "set_class_ms", "layout_ms");
}

void restyle_named(benchmark::State& state) {
  switch_body_class(state, page, "", bench::kNamedBodyClass, Layout::WhenDropped);
}
void restyle_unnamed(benchmark::State& state) {
  switch_body_class(state, page, "", bench::kUnnamedBodyClass, Layout::WhenDropped);
}
void theme_switch(benchmark::State& state) {
  switch_body_class(state, theme_page, bench::kThemeA, bench::kThemeB, Layout::WhenDropped);
}
// The body keeps its theme: "idle" is written beside it and taken away again.
void theme_idle_layout(benchmark::State& state) {
  static std::string const with_idle = std::string(bench::kThemeA) + " " + bench::kThemeIdleClass;
  switch_body_class(state, theme_page, bench::kThemeA, with_idle.c_str(), Layout::Always);
}

void frame_middle(benchmark::State& state) {
  LoadedPage p(int(state.range(0)));
  int32_t const middle = std::max(0, p.doc.content_size().h / 2 - kHeight / 2);
  detail::DisplayListBuilder builder(p.m.painter.get());
  builder.begin_frame(kWidth, kHeight, 1);
  p.doc.draw(builder, Rect{0, middle, kWidth, kHeight});  // the first frame after a layout
  builder.end_frame();
  int32_t step = 0;
  for (auto _ : state) {
    step = step == 0 ? 48 : 0;
    builder.begin_frame(kWidth, kHeight, 1);
    builder.push_transform(Mat2x3{1, 0, 0, 1, 0, -float(middle + step)});
    p.doc.draw(builder, Rect{0, middle + step, kWidth, kHeight});
    builder.pop_transform();
    builder.end_frame();
    benchmark::DoNotOptimize(builder.list());
  }
  set_counters(state, p.doc);
  // The recorded ops, and how many draw text: a frame whose text went missing is no measure.
  state.counters["ops"] = double(builder.list().ops.size());
  state.counters["text_ops"] = double(std::count_if(builder.list().ops.begin(), builder.list().ops.end(), [](auto const& op) {
    return op.kind() == detail::PaintOpKind::TextBox || op.kind() == detail::PaintOpKind::Text;
  }));
}

void memory(benchmark::State& state) {
  MeasuringPainter m;
  std::string const& html = page(int(state.range(0)));
  detail::DisplayListBuilder builder(m.painter.get());
  {
    // One-time costs (fonts, caches) are paid before the measure.
    Document warm;
    warm.set_html("<p>x</p>");
    warm.layout(kWidth, kHeight, m.painter.get());
    builder.begin_frame(kWidth, kHeight, 1);
    warm.draw(builder, Rect{0, 0, kWidth, kHeight});
    builder.end_frame();
  }
  for (auto _ : state) {
    // Earlier runs' freed memory goes back to the system first, so the growth is this page's.
    detail::release_kept_chunks();
    malloc_trim(0);
    bench::reset_peak();
    double const base_rss = bench::status_bytes("VmRSS");
    mem::Stats const base = mem::stats();
    uint64_t peak_accounted = 0;
    {
      Document doc;
      auto const t0 = std::chrono::steady_clock::now();
      doc.set_html(html);
      doc.layout(kWidth, kHeight, m.painter.get());
      double const first_load_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
      int32_t const middle = std::max(0, doc.content_size().h / 2 - kHeight / 2);
      builder.begin_frame(kWidth, kHeight, 1);
      builder.push_transform(Mat2x3{1, 0, 0, 1, 0, -float(middle)});
      doc.draw(builder, Rect{0, middle, kWidth, kHeight});
      builder.pop_transform();
      builder.end_frame();
      double const grown = bench::status_bytes("VmHWM") - base_rss;
      peak_accounted = mem::stats().peak_bytes - base.live_bytes;
      double const blocks = double(doc.impl().model.blocks.size());
      set_counters(state, doc);
      state.counters["peak_rss_MB"] = grown / (1024.0 * 1024.0);
      state.counters["B_per_block"] = grown / blocks;
      state.counters["B_per_element"] = grown / state.counters["elements"];
      state.counters["accounted_peak_MB"] = double(peak_accounted) / (1024.0 * 1024.0);
      state.counters["first_load_ms"] = first_load_ms;
    }
  }
}

// ---- the side-by-side table ----

struct Figure {
  double ms = 0;
  bool median = false;
  std::map<std::string, double> counters;
};

// Keeps each run's time per iteration (the median aggregate when repetitions ran) by
// "operation/size" while printing as usual.
class CollectingReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, Figure> figures;

  void ReportRuns(std::vector<Run> const& reports) override {
    for (Run const& run : reports) {
      if (run.error_occurred) continue;
      bool const aggregate = run.run_type == Run::RT_Aggregate;
      if (aggregate && run.aggregate_name != "median") continue;
      std::string key = run.run_name.function_name + "/" + run.run_name.args;
      Figure& f = figures[key];
      if (f.median && !aggregate) continue;
      double const to_ms = run.time_unit == benchmark::kSecond        ? 1e3
                           : run.time_unit == benchmark::kMillisecond ? 1.0
                           : run.time_unit == benchmark::kMicrosecond ? 1e-3
                                                                      : 1e-6;
      f.ms = run.GetAdjustedRealTime() * to_ms;
      f.median = aggregate;
      for (auto const& [name, counter] : run.counters) f.counters[name] = counter.value;
    }
    ConsoleReporter::ReportRuns(reports);
  }
};

// The browser's figures: the "name": number pairs of the file's "figures_ms" object, and its
// "browser" and "date" texts. Enough for the file chromium_timing.sh writes.
struct BrowserFigures {
  std::string browser, date;
  std::map<std::string, double> ms;
};

std::string json_text(std::string const& json, std::string const& key) {
  size_t at = json.find("\"" + key + "\"");
  if (at == std::string::npos) return {};
  at = json.find('"', json.find(':', at) + 1);
  size_t const end = at == std::string::npos ? at : json.find('"', at + 1);
  return end == std::string::npos ? std::string() : json.substr(at + 1, end - at - 1);
}

bool read_browser_figures(char const* path, BrowserFigures& out) {
  std::ifstream f(path);
  if (!f) return false;
  std::stringstream ss;
  ss << f.rdbuf();
  std::string const json = ss.str();
  out.browser = json_text(json, "browser");
  out.date = json_text(json, "date");
  size_t at = json.find("\"figures_ms\"");
  if (at == std::string::npos) return false;
  size_t const end = json.find('}', at);
  at = json.find('{', at);
  while (at < end) {
    size_t const k0 = json.find('"', at);
    if (k0 >= end) break;
    size_t const k1 = json.find('"', k0 + 1);
    size_t const colon = json.find(':', k1);
    out.ms[json.substr(k0 + 1, k1 - k0 - 1)] = std::strtod(json.c_str() + colon + 1, nullptr);
    at = json.find_first_of(",}", colon);
  }
  return !out.ms.empty();
}

void print_table(std::map<std::string, Figure> const& ours, BrowserFigures const& browser,
                 std::vector<int> const& sizes) {
  std::printf("\nSide by side (ours / %s, %s), ms per operation, viewport %dx%d\n", browser.browser.c_str(),
              browser.date.c_str(), kWidth, kHeight);
  std::printf("%-18s", "operation");
  for (int n : sizes) std::printf(" | %9d: ours  browser   ratio", n);
  std::printf("\n");
  for (char const* op : {"load", "reload", "teardown", "width_change", "restyle_named", "restyle_unnamed",
                         "frame_middle", "theme_width_change", "theme_switch", "theme_idle_layout"}) {
    std::printf("%-18s", op);
    for (int n : sizes) {
      std::string const key = std::string(op) + "/" + std::to_string(n);
      auto o = ours.find(key);
      auto b = browser.ms.find(key);
      char cell[64];
      std::snprintf(cell, sizeof cell, "%9s %9s %7s", "-", "-", "-");
      if (o != ours.end() && b != browser.ms.end() && b->second > 0)
        std::snprintf(cell, sizeof cell, "%9.3f %9.3f %6.2fx", o->second.ms, b->second, o->second.ms / b->second);
      else if (o != ours.end())
        std::snprintf(cell, sizeof cell, "%9.3f %9s %7s", o->second.ms, "-", "-");
      else if (b != browser.ms.end())
        std::snprintf(cell, sizeof cell, "%9s %9.3f %7s", "-", b->second, "-");
      std::printf(" | %s", cell);
    }
    std::printf("\n");
  }
  for (int n : sizes) {
    auto o = ours.find("memory/" + std::to_string(n));
    if (o == ours.end()) continue;
    auto c = [&](char const* name) {
      auto it = o->second.counters.find(name);
      return it == o->second.counters.end() ? 0.0 : it->second;
    };
    std::printf("memory/%d: peak RSS growth %.1f MiB = %.0f B per block (%.0f blocks), %.0f B per element; "
                "accounted allocations peak %.1f MiB; first load + layout in the process %.1f ms\n",
                n, c("peak_rss_MB"), c("B_per_block"), c("blocks"), c("B_per_element"), c("accounted_peak_MB"),
                c("first_load_ms"));
  }
}

std::vector<int> parse_sizes(char const* text) {
  std::vector<int> sizes;
  for (char const* p = text; *p;) {
    char* end = nullptr;
    long const v = std::strtol(p, &end, 10);
    if (end == p || v <= 0) return {};
    sizes.push_back(int(v));
    p = *end == ',' ? end + 1 : end;
    if (*end && *end != ',') return {};
  }
  return sizes;
}

}  // namespace
}  // namespace quorvex

int main(int argc, char** argv) {
  using namespace quorvex;
  std::vector<int> sizes{1000, 10000};
  char const* chromium = nullptr;
  std::vector<char*> rest{argv[0]};
  for (int i = 1; i < argc; ++i) {
    bool const theme = std::strcmp(argv[i], "--write-theme-page") == 0;
    if ((theme || std::strcmp(argv[i], "--write-page") == 0) && i + 2 < argc) {
      int const n = std::atoi(argv[i + 1]);
      std::ofstream out;
      if (n > 0) {
        out.open(argv[i + 2], std::ios::binary);
        out << (theme ? bench::theme_grid_page(n) : bench::side_by_side_page(n));
      }
      if (n <= 0 || !out) {
        std::fprintf(stderr, "cannot write a page of %s elements to %s\n", argv[i + 1], argv[i + 2]);
        return 1;
      }
      return 0;
    }
    if (std::strcmp(argv[i], "--sizes") == 0 && i + 1 < argc) {
      sizes = parse_sizes(argv[++i]);
      if (sizes.empty()) {
        std::fprintf(stderr, "--sizes takes page sizes such as 1000,10000\n");
        return 1;
      }
    } else if (std::strcmp(argv[i], "--chromium") == 0 && i + 1 < argc) {
      chromium = argv[++i];
    } else {
      rest.push_back(argv[i]);
    }
  }
  BrowserFigures browser;
  if (chromium && !read_browser_figures(chromium, browser)) {
    std::fprintf(stderr, "no browser figures in %s\n", chromium);
    return 1;
  }

  // The memory runs come first, while the process has not grown yet.
  for (int n : sizes) benchmark::RegisterBenchmark("memory", memory)->Arg(n)->Iterations(1)->Unit(benchmark::kMillisecond);
  for (auto [name, fn] : std::initializer_list<std::pair<char const*, void (*)(benchmark::State&)>>{
           {"load", load},
           {"reload", reload},
           {"teardown", teardown},
           {"width_change", width_change},
           {"restyle_named", restyle_named},
           {"restyle_unnamed", restyle_unnamed},
           {"frame_middle", frame_middle},
           {"theme_width_change", theme_width_change},
           {"theme_switch", theme_switch},
           {"theme_idle_layout", theme_idle_layout}})
    for (int n : sizes) {
      auto* b = benchmark::RegisterBenchmark(name, fn)->Arg(n)->Unit(benchmark::kMillisecond);
      // A load of 100k takes about a second: a warm-up load, then several timed ones.
      if (fn == load || fn == reload) b->MinWarmUpTime(0.05)->MinTime(n >= 50000 ? 3.0 : 0.5);
      // Each teardown follows an untimed load that takes far longer: a fixed count keeps it short.
      if (fn == teardown) b->Iterations(n >= 50000 ? 7 : 25);
    }

  int rest_argc = int(rest.size());
  rest.push_back(nullptr);
  benchmark::Initialize(&rest_argc, rest.data());
  if (benchmark::ReportUnrecognizedArguments(rest_argc, rest.data())) return 1;
  CollectingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  if (chromium) print_table(reporter.figures, browser, sizes);
  benchmark::Shutdown();
  return 0;
}

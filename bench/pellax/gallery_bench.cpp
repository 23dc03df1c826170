// The widget gallery's page as the application shell shows it: loaded with the compiled-in
// Pellax stylesheet as the user sheet and its fonts from the bundle, styled and laid out at
// 1280 x 960 (text measured by the vector painter over a recording back end: real glyph metrics,
// no GPU). Also the build and export of the gallery View alone, and, as counters, the bundle's
// inflated and compressed sizes.
#include <benchmark/benchmark.h>

#include "framework/app/shell/bundle.hpp"
#include "gallery.hpp"
#include "measuring_painter.hpp"
#include "quorvex/document.hpp"
#include "quorvex/pellax.hpp"
#include "shell_loader.hpp"

namespace {

using namespace quorvex;

// The six files the framework stylesheet names (its own and the five fonts), and everything the
// bundle holds.
void bundle_counters(benchmark::State& state) {
  uint64_t inflated = 0, compressed = 0, all_inflated = 0, all_compressed = 0;
  for (pellax::detail::BundleAsset const& asset : pellax::detail::bundle_directory()) {
    std::string_view const path = asset.path;
    bool const framework = path.find("pellax") != std::string_view::npos ||
                           path.find("ibm-plex-sans") != std::string_view::npos ||
                           path.find("jetbrains-mono") != std::string_view::npos;
    if (framework) {
      inflated += asset.inflated_size;
      compressed += asset.compressed_size;
    }
    all_inflated += asset.inflated_size;
    all_compressed += asset.compressed_size;
  }
  state.counters["pellax_inflated_bytes"] = double(inflated);
  state.counters["pellax_compressed_bytes"] = double(compressed);
  state.counters["bundle_inflated_bytes"] = double(all_inflated);
  state.counters["bundle_compressed_bytes"] = double(all_compressed);
}

std::string gallery_html(bool light) {
  gallery::State s;
  s.light = light;
  return gallery::page_html(s);
}

// Load (parse, attach the sheets, collect blocks), style and lay out the page in a new document.
void BM_GalleryLoadStyleLayout(benchmark::State& state) {
  std::string const html = gallery_html(state.range(0) != 0);
  std::string const sheet = pellax::css_bundle();
  auto const loader = test::shell_bundle_loader();
  bench::MeasuringPainter measure;
  for (auto _ : state) {
    Document doc;
    doc.set_resource_loader(loader);
    doc.set_user_stylesheet(sheet, "frameworks/css/");
    doc.set_html(html);
    doc.layout(1280, 960, measure.painter.get());
    benchmark::DoNotOptimize(doc.content_size());
  }
  state.counters["html_bytes"] = double(html.size());
  bundle_counters(state);
}

// The same with the stylesheet inflated from the bundle each time, as a new App does.
void BM_GalleryFirstPage(benchmark::State& state) {
  std::string const html = gallery_html(false);
  auto const loader = test::shell_bundle_loader();
  bench::MeasuringPainter measure;
  for (auto _ : state) {
    Document doc;
    doc.set_resource_loader(loader);
    doc.set_user_stylesheet(pellax::css_bundle(), "frameworks/css/");
    doc.set_html(html);
    doc.layout(1280, 960, measure.painter.get());
    benchmark::DoNotOptimize(doc.content_size());
  }
}

// Building the gallery View and exporting its page.
void BM_GalleryBuildExport(benchmark::State& state) {
  for (auto _ : state) {
    std::string html = gallery_html(false);
    benchmark::DoNotOptimize(html.data());
  }
}

}  // namespace

BENCHMARK(BM_GalleryLoadStyleLayout)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GalleryFirstPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GalleryBuildExport)->Unit(benchmark::kMillisecond);

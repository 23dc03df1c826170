// Attaching a 300 KB stylesheet with every scanner of the engine's own rules on: the CSS parse
// alone as the baseline, then the parse with every scanner, the parse with every scanner and the
// cascade attach onto a small document, and each scanner alone to show where the time goes.
// Beside them: the media signature at a resize and keyframe sampling per element.
#include <benchmark/benchmark.h>

#include <string>

#include "../css/synthetic.hpp"
#include "dom/dom.hpp"
#include "framework/style/style.hpp"

namespace quorvex::detail {
namespace {

// One rule of a framework-like sheet: the CSS benchmarks' mixed rules, with the engine's own
// rules among them (state overlays, rule fills, generated content, font faces, keyframes, media).
std::string framework_rule(int i) {
  std::string n = std::to_string(i), m = std::to_string(i % 97);
  switch (i % 16) {
    case 1: return ".btn" + m + ":hover, .menu" + m + " > li:active { background-color: #eee; color: #333 }\n";
    case 3: return ".ui" + m + " .label" + m + " { font-family: \"Plex Sans\", sans-serif; cursor: pointer }\n";
    case 5: return ".chip" + m + "::before, li + li.sep" + m + "::after { content: \"\\2022\"; padding-left: 4px }\n";
    case 7:
      return "@font-face { font-family: \"Face" + m + "\"; font-weight: 600; src: url(f" + n +
             ".woff2) format(\"woff2\"), url(f" + n + ".woff) format(\"woff\") }\n";
    case 9:
      return "@keyframes spin" + n +
             " { from { transform: rotate(0deg) } 50% { opacity: .5 } to { transform: "
             "rotate(360deg) } }\n";
    case 11:
      return "@media (min-width: " + n + "px) and (max-width: " + std::to_string(i + 400) + "px) { .c" + m +
             ":focus { outline: none } }\n";
    case 13: return ".grid" + m + " { grid-template-columns: repeat(3, 1fr) 120px; resize: both }\n";
    default: return css::bench::synthetic_rule(i);
  }
}

std::string const& framework_sheet() {
  static std::string const sheet = [] {
    std::string out = ":root { --accent: #36c; --font: Inter }\n";
    for (int i = 0; out.size() < 300 * 1024; ++i) out += framework_rule(i);
    return out;
  }();
  return sheet;
}

void report(benchmark::State& state) {
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(framework_sheet().size()));
}

// The sheet as attachment scans it: every scanner and the media blocks.
void scan_everything(SheetRules& rules, std::shared_ptr<css::Stylesheet const> const& sheet) {
  scan_attached_stylesheet(rules, sheet, "frameworks/css/");
  record_media_blocks(*sheet, rules.media_blocks);
}

void BM_AttachParseOnly(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(css::Stylesheet::parse(framework_sheet()));
  report(state);
}
BENCHMARK(BM_AttachParseOnly)->Unit(benchmark::kMillisecond);

void BM_AttachEveryScanner(benchmark::State& state) {
  size_t records = 0;
  for (auto _ : state) {
    SheetRules rules;
    scan_everything(rules, css::Stylesheet::parse(framework_sheet()));
    records = rules.pseudo_rules.size() + rules.rule_fills.size() + rules.font_face_rules.size() +
              rules.generated_content_rules.size() + rules.keyframe_sets.size() + rules.media_blocks.size();
    benchmark::DoNotOptimize(records);
  }
  state.counters["records"] = double(records);
  report(state);
}
BENCHMARK(BM_AttachEveryScanner)->Unit(benchmark::kMillisecond);

// A small page (about 200 elements) the sheet is matched onto.
dom::DocumentPtr make_page() {
  dom::DocumentPtr doc(dom::Document::create());
  doc->parse("");
  for (int s = 0; s < 20; ++s) {
    dom::Element* section = doc->create_element("section");
    section->set_attribute("class", "ui" + std::to_string(s) + " c" + std::to_string(s));
    doc->body()->append_child(section);
    for (int k = 0; k < 9; ++k) {
      dom::Element* e = doc->create_element(k % 2 ? "span" : "p");
      e->set_attribute("class", "label" + std::to_string(s) + " btn" + std::to_string(k) + " d" + std::to_string(k));
      section->append_child(e);
    }
  }
  return doc;
}

void BM_AttachWithCascade(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    dom::DocumentPtr doc = make_page();
    state.ResumeTiming();
    auto sheet = css::Stylesheet::parse(framework_sheet());
    css::DocumentStyles::of(*doc)->attach(sheet);
    SheetRules rules;
    scan_everything(rules, sheet);
    benchmark::DoNotOptimize(rules.media_blocks.data());
    state.PauseTiming();
    doc.reset();
    state.ResumeTiming();
  }
  report(state);
}
BENCHMARK(BM_AttachWithCascade)->Unit(benchmark::kMillisecond);

// Each scanner alone over the parsed sheet.
enum Scanner : int64_t { kPseudo, kFills, kFontFaces, kGenerated, kKeyframes, kMedia };

void BM_Scanner(benchmark::State& state) {
  std::shared_ptr<css::Stylesheet const> sheet = css::Stylesheet::parse(framework_sheet());
  for (auto _ : state) {
    SheetRules rules;
    switch (state.range(0)) {
      case kPseudo: collect_pseudo_rules(sheet, rules.pseudo_rules); break;
      case kFills: collect_rule_fills(sheet, rules.rule_fills); break;
      case kFontFaces: scan_font_face_rules(*sheet, "frameworks/css/", rules.font_face_rules); break;
      case kGenerated: collect_generated_content_rules(sheet, rules.generated_content_rules); break;
      case kKeyframes: scan_keyframes(*sheet, rules.keyframe_sets); break;
      default: record_media_blocks(*sheet, rules.media_blocks); break;
    }
    benchmark::DoNotOptimize(rules);
  }
  static char const* const kNames[] = {"pseudo rules",      "rule fills", "font faces",
                                       "generated content", "keyframes",  "media blocks"};
  state.SetLabel(kNames[state.range(0)]);
  report(state);
}
BENCHMARK(BM_Scanner)->DenseRange(kPseudo, kMedia)->Unit(benchmark::kMillisecond);

// The signature over every media block of the sheet, as a resize computes it.
void BM_MediaSignature(benchmark::State& state) {
  SheetRules rules;
  record_media_blocks(*css::Stylesheet::parse(framework_sheet()), rules.media_blocks);
  int32_t width = 300;
  for (auto _ : state) {
    benchmark::DoNotOptimize(media_match_signature(rules.media_blocks, {width, 800}));
    width = width % 2000 + 37;
  }
  state.counters["blocks"] = double(rules.media_blocks.size());
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(rules.media_blocks.size()));
}
BENCHMARK(BM_MediaSignature)->Unit(benchmark::kMicrosecond);

// One element's animated style per frame between two steps, with a trivial applier so that the
// figure is the sampling's own cost.
void BM_SampleKeyframes(benchmark::State& state) {
  std::vector<KeyframeSet> sets;
  auto sheet = css::Stylesheet::parse(framework_sheet());
  scan_keyframes(*sheet, sets);
  uint32_t id = sets[sets.size() / 2].name_id;
  AnimatedStyle base;
  ComputedStyle computed;
  auto apply = [](css::Declarations const& list, ResolvedStyle& style) {
    style.animated.opacity = float(list.size()) * 0.1f;
  };
  float t = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(sample_keyframes(sets, id, base, computed, t, apply));
    t = t > 1 ? 0 : t + 0.013f;
  }
  state.counters["sets"] = double(sets.size());
}
BENCHMARK(BM_SampleKeyframes);

}  // namespace
}  // namespace quorvex::detail

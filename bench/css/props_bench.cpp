// Parse and value-parse the declarations of a framework-size stylesheet (about 90 KB minified),
// generated here in the style of utility-and-component CSS frameworks.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "css/declaration.hpp"
#include "css/stylesheet.hpp"
#include "css/values.hpp"

namespace {

using namespace quorvex::css;

// Builds a large stylesheet as text and times three kinds of work on it: parsing the whole sheet,
// parsing each non-custom value again from its raw text, and turning each value back into text.
// The text is built once and shared. The whole-sheet benchmark parses it anew in each iteration,
// while the other two copy their declarations from one parsed sheet that lives until the program
// ends, which keeps syntax and selector work out of their timing.
std::string framework_stylesheet(size_t target_bytes) {
  static char const* const colors[] = {"#0d6efd",         "#6c757d", "#198754",
                                       "#dc3545",         "#ffc107", "#0dcaf0",
                                       "#f8f9fa",         "#212529", "rgba(13,110,253,.25)",
                                       "hsl(210 11% 15%)"};
  static char const* const names[] = {"primary", "secondary", "success", "danger", "warning",
                                      "info",    "light",     "dark",    "focus",  "muted"};
  // Each pair holds the class-name letter and the property suffix: with size 3, "s" and "left"
  // give .ms-3{margin-left:1rem!important}.
  static char const* const sides[][2] = {{"t", "top"}, {"b", "bottom"}, {"s", "left"}, {"e", "right"}};
  static char const* const spaces[] = {"0", ".25rem", ".5rem", "1rem", "1.5rem", "3rem"};
  std::string css;
  // Adds whole rounds until the target is reached, so the text usually runs past it and is cut
  // back at the end.
  for (size_t round = 0; css.size() < target_bytes; ++round) {
    // Round 0 has no suffix and round 1 gives "-r1", so .m0 and .m0-r1 stay different classes and
    // no round repeats another's selectors.
    std::string r = round ? "-r" + std::to_string(round) : "";
    for (size_t i = 0; i < 6; ++i) {
      std::string n = std::to_string(i);
      css += ".m" + n + r + "{margin:" + spaces[i] + "!important}";
      // The second padding value walks the table backwards: size 1 gives "padding:.25rem 1.5rem".
      // The index 5 - i ties this line to a table of six entries.
      css += ".p" + n + r + "{padding:" + spaces[i] + " " + spaces[5 - i] + "!important}";
      for (auto const& s : sides) {
        css += ".m" + std::string(s[0]) + "-" + n + r + "{margin-" + s[1] + ":" + spaces[i] + "!important}";
        css += ".p" + std::string(s[0]) + "-" + n + r + "{padding-" + s[1] + ":" + spaces[i] + "!important}";
      }
      css += ".gap-" + n + r + "{gap:" + spaces[i] + "}";
    }
    for (size_t i = 0; i < 10; ++i) {
      // Colors and names are paired by index, so both tables need at least as many entries as the
      // loop bound of 10.
      std::string c = colors[i], nm = names[i] + r;
      css += ".text-" + nm + "{color:" + c + "!important}";
      css += ".bg-" + nm + "{background-color:" + c + "!important}";
      css += ".border-" + nm + "{border-color:" + c + "!important}";
      css += ".btn-" + nm + "{color:#fff;background-color:" + c + ";border:1px solid " + c +
             ";padding:.375rem .75rem;font-size:1rem;font-weight:400;line-height:1.5;border-radius:.375rem;"
             "transition:color .15s ease-in-out,background-color .15s ease-in-out;"
             "box-shadow:inset 0 1px 0 rgba(255,255,255,.15),0 1px 1px rgba(0,0,0,.075);"
             "--bs-btn-bg:" +
             c + "}";
      css += ".btn-" + nm +
             ":hover{background-image:linear-gradient(180deg,rgba(255,255,255,.15),"
             "rgba(255,255,255,0));transform:translateY(-1px);opacity:.9}";
      css += ".alert-" + nm +
             "{position:relative;padding:1rem 1rem;margin-bottom:1rem;border:1px solid "
             "transparent;border-radius:.375rem;color:" +
             c + ";background:" + c + " url(x.png) no-repeat;width:calc(100% - 2rem)}";
    }
    for (size_t i = 1; i <= 12; ++i) {
      // std::to_string writes six decimals and the cut keeps nine characters: 1 of 12 gives
      // 8.333333, 2 gives 16.666667 and 12 gives 100.00000.
      std::string pct = std::to_string(100.0 * double(i) / 12.0).substr(0, 9);
      css += ".col-" + std::to_string(i) + r + "{flex:0 0 auto;width:" + pct + "%;max-width:" + pct + "%}";
      css += ".offset-" + std::to_string(i) + r + "{margin-left:" + pct + "%}";
    }
    css += ".d-none" + r + "{display:none!important}.d-flex" + r + "{display:flex!important}";
    css += ".justify-content-evenly" + r + "{justify-content:space-evenly!important}";
    css += ".align-items-center" + r + "{align-items:center!important}";
    css += ".flex-fill" + r + "{flex:1 1 auto!important}.flex-grow-1" + r + "{flex-grow:1!important}";
    css += ".card" + r +
           "{position:relative;display:flex;flex-direction:column;min-width:0;"
           "word-wrap:break-word;background-color:#fff;background-clip:border-box;"
           "border:1px solid rgba(0,0,0,.175);border-radius:.375rem;box-shadow:0 .5rem 1rem rgba(0,0,0,.15)}";
    css += ".navbar" + r +
           "{display:flex;flex-wrap:wrap;align-items:center;justify-content:space-between;"
           "padding:.5rem 1rem;font:600 14px/1.4 Inter, system-ui, sans-serif;z-index:1030;"
           "transform-origin:left top;animation:fade .3s ease-in 0s 1 normal both}";
    css += ".spinner" + r +
           "{width:2rem;height:2rem;border:.25em solid currentcolor;"
           "border-right-color:transparent;border-radius:50%;animation:spin .75s linear infinite;"
           "background:radial-gradient(circle at 30% 40%,#fff,#000 80%)}";
    css += ".text-truncate" + r + "{overflow:hidden;text-overflow:ellipsis;white-space:nowrap}";
    css += ".list" + r + "{list-style:none;padding-left:0;font-family:var(--bs-font-sans-serif)}";
  }
  // Keeps everything up to the last brace at or before index target_bytes, so the result is at
  // most target_bytes + 1 long. This works because no rule above nests a block, so each closing
  // brace ends a rule. If no brace is found, npos + 1 wraps to 0 and the sheet is empty.
  css.resize(css.rfind('}', target_bytes) + 1);  // whole rules only
  return css;
}

std::string const& stylesheet() {
  // Built on the first call, so callers fetch it before their timed loop.
  static std::string const css = framework_stylesheet(90 * 1024);
  return css;
}

// Every declaration of the sheet, parsed once; the sheet keeps them alive.
std::vector<Declaration> all_declarations() {
  // Static, so the sheet outlives this call and the copies returned from it.
  static auto const sheet = Stylesheet::parse(stylesheet());
  std::vector<Declaration> all;
  for (Rule const& r : sheet->rules)
    if (r.kind == Rule::Kind::Style)
      for (Declaration const& d : r.style.declarations) all.push_back(d);
  return all;
}

// The whole sheet: syntax, selectors, declarations and the value record of every declaration.
void BM_ParseStylesheetAndValues(benchmark::State& state) {
  std::string const& css = stylesheet();
  size_t decls = 0, parsed = 0;
  for (auto _ : state) {
    auto sheet = Stylesheet::parse(css);
    // Reset for each parse, so the counters describe one sheet and not the sum over the
    // iterations. The walk below reads r.style without checking the kind, which suits a text made
    // of style rules only.
    decls = parsed = 0;
    for (Rule const& r : sheet->rules)
      for (Declaration const& d : r.style.declarations) {
        ++decls;
        // Adds 1 or 0, so parsed never exceeds decls.
        parsed += d.is_parsed();
      }
    benchmark::DoNotOptimize(sheet);
  }
  state.counters["bytes"] = double(css.size());
  state.counters["declarations"] = double(decls);
  state.counters["parsed"] = double(parsed);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(css.size()));
}
BENCHMARK(BM_ParseStylesheetAndValues)->Unit(benchmark::kMillisecond);

// The value layer from text: every declaration's value tokenized and parsed into its record again.
void BM_ValueParsersFromText(benchmark::State& state) {
  std::vector<Declaration> const all = all_declarations();
  // One record is passed to each call, which leaves its construction out of the timing.
  PropertyValue value;
  for (auto _ : state)
    for (Declaration const& d : all)
      if (d.id != PropertyId::Custom) benchmark::DoNotOptimize(parse_property_value(d.id, d.raw, value));
  // Counts the whole list, including the custom properties, such as --bs-btn-bg, that the loop
  // passes over.
  state.counters["declarations"] = double(all.size());
}
BENCHMARK(BM_ValueParsersFromText)->Unit(benchmark::kMillisecond);

// Writing every value back as text.
void BM_SerializeValues(benchmark::State& state) {
  // Custom properties are serialized too, unlike in the benchmark above.
  std::vector<Declaration> const all = all_declarations();
  for (auto _ : state)
    for (Declaration const& d : all) benchmark::DoNotOptimize(serialize_declaration_value(d));
}
BENCHMARK(BM_SerializeValues)->Unit(benchmark::kMillisecond);

}  // namespace

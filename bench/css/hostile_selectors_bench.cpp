// Pages whose rules make selector matching search hard: :not() and :has() holding combinators
// around deep nests and long sibling rows, `>` before `~`, and a thousand `~` rules over one
// list. Each run loads the page into a fresh App (no window) and lays it out.
#include <benchmark/benchmark.h>

#include <source_location>
#include <string>

#include "quorvex/app.hpp"
#include "quorvex/document.hpp"
#include "quorvex/view.hpp"

namespace {

using namespace quorvex;

std::string repeat(std::string_view s, int n) {
  std::string out;
  out.reserve(s.size() * size_t(n));
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

std::string styled(std::string const& css, std::string const& body) {
  return "<!doctype html><style>" + css + "</style><body>" + body + "</body>";
}

// `div:not(:has(.sel)) i`: `levels` nested divs, each with 40 <i>, the .sel at the bottom.
std::string nested_has(int levels) {
  return styled("div:not(:has(.sel)) i{color:red}",
                repeat("<div>" + repeat("<i></i>", 40), levels) + "<b class=sel></b>" + repeat("</div>", levels));
}

// One row: a div.first, `n` divs, `n` div.s; `rule` picks among them.
std::string row(std::string const& rule, int n) {
  return styled(rule + "{color:red}",
                "<div class=first></div>" + repeat("<div></div>", n) + repeat("<div class=s></div>", n));
}

// `.a > .b ~ .c` over a list of `n` li.b.c under <body class=a>.
std::string child_then_sibling(int n) {
  return "<!doctype html><style>.a > .b ~ .c{color:red}</style><body class=a><ul>" +
         repeat("<li class='b c'></li>", n) + "</ul></body>";
}

// `rules` rules `.cN ~ li` over a list of `items` li, the last `rules` of them carrying c0 ....
std::string many_sibling_rules(int rules, int items) {
  std::string css;
  for (int i = 0; i < rules; ++i) css += ".c" + std::to_string(i) + " ~ li{color:red}";
  std::string list = "<ul>" + repeat("<li></li>", items - rules);
  for (int i = 0; i < rules; ++i) list += "<li class=c" + std::to_string(i) + "></li>";
  return styled(css, list + "</ul>");
}

void load_and_layout(benchmark::State& state, std::string const& page) {
  for (auto _ : state) {
    App app;
    app.load_html(page);
    app.document().layout(1280, 800);
  }
}

void BM_NotHasDescendant(benchmark::State& state) { load_and_layout(state, nested_has(int(state.range(0)))); }
BENCHMARK(BM_NotHasDescendant)->Arg(200)->Arg(500)->Unit(benchmark::kMillisecond);

void BM_NotSiblingThenSibling(benchmark::State& state) {
  load_and_layout(state, row(":not(.first ~ div) ~ .s", int(state.range(0))));
}
BENCHMARK(BM_NotSiblingThenSibling)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_NestedNotSiblings(benchmark::State& state) {
  load_and_layout(state, row(":not(:not(.first ~ div) ~ div) ~ .s", int(state.range(0))));
}
BENCHMARK(BM_NestedNotSiblings)->Arg(402)->Unit(benchmark::kMillisecond);

// `:not(:has(.leaf)) div` over a View of divs nested `depth` deep, the innermost one .leaf.
void BM_NotHasInDeepView(benchmark::State& state) {
  int const depth = int(state.range(0));
  for (auto _ : state) {
    App app;
    app.set_stylesheet(":not(:has(.leaf)) div{color:red}");
    app.set_view([depth](View& v) {
      for (int i = 0; i < depth; ++i)
        v.open_node(WidgetKind::Container, "div", i + 1 == depth ? "leaf" : "", {}, std::source_location::current(),
                    true);
      v.close_to(0);
    });
    app.document().layout(1280, 800);
  }
}
BENCHMARK(BM_NotHasInDeepView)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_ChildThenSibling(benchmark::State& state) { load_and_layout(state, child_then_sibling(int(state.range(0)))); }
BENCHMARK(BM_ChildThenSibling)->Arg(40000)->Unit(benchmark::kMillisecond);

void BM_ManySiblingRules(benchmark::State& state) { load_and_layout(state, many_sibling_rules(1000, 5000)); }
BENCHMARK(BM_ManySiblingRules)->Unit(benchmark::kMillisecond);

}  // namespace

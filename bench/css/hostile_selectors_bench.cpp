// Pages whose rules make selector matching search hard: :not() and :has() holding combinators
// around deep nests and long sibling rows, `>` before `~`, a thousand `~` rules over one list,
// and rules over long rows that ask about the whole row (`:has(~ ...)`, `:nth-child(... of S)`,
// `~` between rows nested in rows). Each run loads the page into a fresh App (no window) and
// lays it out; the toggles change one class on a loaded page and lay it out again.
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

// A list of `n` items <li id=dN>, each with the classes `classes(i)` and holding `inside`.
template <class Classes>
std::string list_of(std::string const& rule, int n, Classes classes, std::string const& inside = "") {
  std::string body = "<ul>";
  for (int i = 0; i < n; ++i)
    body += "<li id=d" + std::to_string(i) + " class='" + classes(i) + "'>" + inside + "</li>";
  return styled(rule + "{color:red}", body + "</ul>");
}

// `li:has(~ .s)`: every item asks whether a later one is .s; only the last is.
std::string later_sibling_has(int n) {
  return list_of("li:has(~ .s)", n, [n](int i) { return i + 1 == n ? "s" : ""; });
}

// `li:nth-child(2n of .a)`: every item is .a.
std::string nth_child_of(int n) {
  return list_of("li:nth-child(2n of .a)", n, [](int) { return "a"; });
}

// `.a ~ .b` over items (the first .a, the others .b) that each hold a row of one i.a and nine i.b.
std::string nested_rows(int n) {
  return list_of(
      ".a ~ .b", n, [](int i) { return i == 0 ? "a" : "b"; }, "<i class=a></i>" + repeat("<i class=b></i>", 9));
}

void BM_HasLaterSibling(benchmark::State& state) { load_and_layout(state, later_sibling_has(int(state.range(0)))); }
BENCHMARK(BM_HasLaterSibling)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_NthChildOf(benchmark::State& state) { load_and_layout(state, nth_child_of(int(state.range(0)))); }
BENCHMARK(BM_NthChildOf)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_NestedRowSiblings(benchmark::State& state) { load_and_layout(state, nested_rows(int(state.range(0)))); }
BENCHMARK(BM_NestedRowSiblings)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);

// One class of one item of a loaded page set to `on` and back to `off` in turn, laid out after each.
void toggle_and_layout(benchmark::State& state, std::string const& page, std::string const& id, char const* on,
                       char const* off) {
  App app;
  app.load_html(page);
  app.document().layout(1280, 800);
  bool set = false;
  for (auto _ : state) {
    set = !set;
    app.document().set_attribute_by_id(id, "class", set ? on : off);
    app.document().layout(1280, 800);
  }
}

// .s taken off the last item and put back: every earlier item's answer changes.
void BM_HasLaterSiblingToggle(benchmark::State& state) {
  int const n = int(state.range(0));
  toggle_and_layout(state, later_sibling_has(n), "d" + std::to_string(n - 1), "", "s");
}
BENCHMARK(BM_HasLaterSiblingToggle)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);

// .a taken off the first item and put back: every later item's position changes.
void BM_NthChildOfToggle(benchmark::State& state) {
  toggle_and_layout(state, nth_child_of(int(state.range(0))), "d0", "", "a");
}
BENCHMARK(BM_NthChildOfToggle)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);

// .a taken off the first item and put back: every later item stops or starts matching.
void BM_NestedRowSiblingsToggle(benchmark::State& state) {
  toggle_and_layout(state, nested_rows(int(state.range(0))), "d0", "", "a");
}
BENCHMARK(BM_NestedRowSiblingsToggle)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace

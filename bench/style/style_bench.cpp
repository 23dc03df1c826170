// Growth of the style engine's text work with the size of its input: calc() with many terms,
// var() chains of growing depth, custom properties declared as long chains, and slot churn in
// the style store. Each family reports its complexity fit.
#include <benchmark/benchmark.h>

#include <string>

#include "dom/dom.hpp"
#include "framework/style/style.hpp"

namespace quorvex::detail {
namespace {

// calc(1px + 2px + ... ) with `terms` terms, products and groups mixed in.
std::string calc_text(int64_t terms) {
  std::string text = "width: calc(";
  for (int64_t i = 0; i < terms; ++i) {
    if (i) text += i % 7 == 0 ? " - " : " + ";
    text += i % 5 == 0 ? "(2px * 3)" : i % 3 == 0 ? "1.5em" : "1px";
  }
  return text + ")";
}

void BM_CalcTerms(benchmark::State& state) {
  std::string text = calc_text(state.range(0));
  std::string out;
  ViewportFlags flags;
  for (auto _ : state) {
    evaluate_calc_text(out, text, &flags, 16, 1280, 800);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetComplexityN(state.range(0));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_CalcTerms)->RangeMultiplier(2)->Range(1250, 20000)->Complexity(benchmark::oN);

// --v1: var(--v2) ... --vN: 10px, each level adding a little text of its own.
CustomPropertyMap chain(int64_t levels) {
  CustomPropertyMap map;
  for (int64_t i = 1; i < levels; ++i)
    map["--v" + std::to_string(i)] = " calc(var(--v" + std::to_string(i + 1) + ") + 1px)";
  map["--v" + std::to_string(levels)] = " 10px";
  return map;
}

void BM_DeclarationVarChain(benchmark::State& state) {
  CustomPropertyMap map = chain(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(substitute_declaration_vars("var(--v1)", map));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_DeclarationVarChain)->DenseRange(2, 32, 6)->Arg(10)->Complexity(benchmark::oN);

void BM_StyleVarChain(benchmark::State& state) {
  CustomPropertyMap map = chain(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(substitute_vars("var(--v1)", map));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_StyleVarChain)->DenseRange(2, 12, 2)->Arg(10)->Complexity(benchmark::oN);

// Doubling references hit the bounds: constant time however deep the chain.
void BM_DoublingVarChain(benchmark::State& state) {
  CustomPropertyMap map;
  map["--l0"] = std::string(16, 'x');
  for (int64_t i = 1; i <= state.range(0); ++i) {
    std::string below = "var(--l" + std::to_string(i - 1) + ")";
    map["--l" + std::to_string(i)] = below + below;
  }
  std::string text = "var(--l" + std::to_string(state.range(0)) + ")";
  for (auto _ : state) benchmark::DoNotOptimize(substitute_declaration_vars(text, map));
}
BENCHMARK(BM_DoublingVarChain)->Arg(8)->Arg(16)->Arg(32);

// An element declaring N custom properties that each refer to the next (values of one size, so
// the work is the graph's, not the text's).
void BM_ElementPropertyChain(benchmark::State& state) {
  CustomPropertyMap declared;
  for (int64_t i = 1; i < state.range(0); ++i)
    declared["--c" + std::to_string(i)] = "var(--c" + std::to_string(i + 1) + ")";
  declared["--c" + std::to_string(state.range(0))] = "10px";
  for (auto _ : state) benchmark::DoNotOptimize(with_custom_properties(nullptr, declared));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ElementPropertyChain)->RangeMultiplier(4)->Range(64, 16384)->Complexity(benchmark::oN);

void BM_StoreChurn(benchmark::State& state) {
  dom::DocumentPtr doc{dom::Document::create()};
  std::vector<dom::Element*> elements;
  for (int64_t i = 0; i < state.range(0); ++i) elements.push_back(doc->create_element("div"));
  StyleStore store;
  for (auto _ : state) {
    for (dom::Element* e : elements) benchmark::DoNotOptimize(store.acquire(e));
    for (dom::Element* e : elements) store.release(e);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_StoreChurn)->Arg(1000)->Arg(10000);

}  // namespace
}  // namespace quorvex::detail

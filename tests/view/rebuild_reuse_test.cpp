// A rebuild reuses what it can from the last pass (node ids, the handler entries and attribute
// slots in the order the last pass gave them, the node of the reference a builder just made).
// Whatever the sequence of passes, the tree and the handlers equal what a fresh View builds from
// the same builder: keyless widgets made in a loop whose length changes, attributes written in
// another order, handlers given in another order, a reference used after its parent's child list
// grew, a widget renamed.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <source_location>
#include <string>
#include <utility>
#include <vector>

#include "quorvex/view.hpp"

namespace {

using namespace quorvex;

struct Variant {
  int loop;         // keyless buttons made at one source position
  int appended;     // texts appended after the kept reference, before it is used
  bool attrs_swapped;
  bool handlers_reversed;
  char const* name;  // the key of the last button
};

void build(View& v, Variant const& s, std::vector<std::string>& log) {
  auto list = v.container("list", "list");
  std::vector<WidgetRef> loop;
  for (int i = 0; i < s.loop; ++i) loop.push_back(v.button("b" + std::to_string(i)));
  for (int k = 0; k < s.loop; ++k) {
    int const i = s.handlers_reversed ? s.loop - 1 - k : k;
    loop[size_t(i)].on_click([&log, i] { log.push_back("loop " + std::to_string(i)); });
  }
  WidgetRef kept = v.button("kept", false, "kept");
  // Appended without a builder's reference: the kept reference is the last one made.
  for (int i = 0; i < s.appended; ++i)
    v.set_text(v.open_node(WidgetKind::Text, "#text", {}, "__t" + std::to_string(i), std::source_location::current(), false),
               "t");
  kept.on_click([&log] { log.push_back("kept"); });
  kept.attr(s.attrs_swapped ? "data-b" : "data-a", "1").attr(s.attrs_swapped ? "data-a" : "data-b", "2");
  v.input("", "value", "text", s.name).on_change([&log](std::string_view value) { log.push_back(std::string(value)); });
}

struct Shape {
  std::vector<std::pair<StableId, std::vector<std::pair<std::string, std::string>>>> nodes;  // pre-order
  std::map<StableId, std::string> clicks;  // node -> what its handler logs
  std::map<StableId, std::string> changes;
  bool operator==(Shape const&) const = default;
};

void add_nodes(WidgetNode const& n, Shape& out) {
  std::vector<std::pair<std::string, std::string>> attrs;
  for (WidgetAttribute const& a : n.attrs) attrs.emplace_back(a.name, a.value);
  std::sort(attrs.begin(), attrs.end());
  out.nodes.emplace_back(n.id, std::move(attrs));
  for (WidgetNode const& c : n.children) add_nodes(c, out);
}

Shape shape_of(View& v, std::vector<std::string>& log) {
  Shape out;
  add_nodes(v.root(), out);
  for (WidgetClickBinding const& b : v.click_bindings()) {
    log.clear();
    b.handler();
    out.clicks[b.node] = log.empty() ? "" : log.back();
  }
  for (WidgetChangeBinding const& b : v.change_bindings()) {
    log.clear();
    b.handler("x");
    out.changes[b.node] = log.empty() ? "" : log.back();
  }
  return out;
}

TEST(RebuildReuse, EveryPassEqualsAFreshBuildOfTheSameBuilder) {
  Variant const passes[] = {
      {2, 0, false, false, "field"},  {3, 5, true, false, "field"},   {1, 40, false, true, "field"},
      {4, 2, false, true, "renamed"}, {4, 2, true, false, "renamed"}, {0, 0, false, false, "field"},
      {5, 70, true, true, "field"},   {2, 0, false, false, "field"},
  };
  std::vector<std::string> log;
  View kept;
  for (size_t k = 0; k < std::size(passes); ++k) {
    SCOPED_TRACE("pass " + std::to_string(k));
    Variant const& s = passes[k];
    kept.rebuild(nullptr, [&](View& v) { build(v, s, log); });
    View fresh;
    fresh.rebuild(nullptr, [&](View& v) { build(v, s, log); });
    Shape const got = shape_of(kept, log), want = shape_of(fresh, log);
    EXPECT_EQ(got.nodes, want.nodes);
    EXPECT_EQ(got.clicks, want.clicks);
    EXPECT_EQ(got.changes, want.changes);
    EXPECT_EQ(got.clicks.size(), size_t(s.loop) + 1);
  }
}

}  // namespace

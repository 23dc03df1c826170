// Index selections (replace, toggle and range with an anchor, change notification) and string
// lists: the View's provider per key, selection and check boxes in selections the application
// owns and may destroy, and the row actions that reach them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "view_test_support.hpp"

namespace {

using namespace quorvex;
using namespace quorvex::testing_support;

using Indices = std::vector<std::size_t>;

// --- IndexSelection ----------------------------------------------------------------------------

struct Step {
  std::size_t index;
  SelectMod mod;
  std::size_t count;
};

TEST(IndexSelection, AppliesReplaceToggleAndRangeAroundTheAnchor) {
  struct Case {
    char const* name;
    std::vector<Step> steps;
    Indices selected;
    std::size_t anchor;
  };
  Case const cases[] = {
      {"fresh", {}, {}, 0},
      {"replace", {{3, SelectMod::Replace, 0}}, {3}, 3},
      {"replace ignores the count", {{10, SelectMod::Replace, 5}}, {10}, 10},
      {"unknown mods replace", {{4, SelectMod(7), 0}}, {4}, 4},
      {"range bounded by count", {{1, SelectMod::Replace, 0}, {5, SelectMod::Range, 3}}, {1, 2}, 1},
      {"range with count 0 is unbounded", {{1, SelectMod::Replace, 0}, {5, SelectMod::Range, 0}}, {1, 2, 3, 4, 5}, 1},
      {"range below the anchor ascends",
       {{7, SelectMod::Replace, 0}, {1, SelectMod::Range, 10}},
       {1, 2, 3, 4, 5, 6, 7},
       7},
      {"range from a fresh anchor", {{3, SelectMod::Range, 0}}, {0, 1, 2, 3}, 0},
      {"ranges extend from one anchor",
       {{2, SelectMod::Replace, 0}, {5, SelectMod::Range, 0}, {0, SelectMod::Range, 0}},
       {0, 1, 2},
       2},
      {"range wholly past the count", {{8, SelectMod::Replace, 0}, {9, SelectMod::Range, 5}}, {}, 8},
      {"range clipped by the count", {{2, SelectMod::Replace, 0}, {9, SelectMod::Range, 5}}, {2, 3, 4}, 2},
      {"toggle twice restores",
       {{1, SelectMod::Replace, 0}, {2, SelectMod::Toggle, 9}, {2, SelectMod::Toggle, 9}},
       {1},
       2},
      {"toggle keeps the order of the rest",
       {{5, SelectMod::Replace, 0}, {3, SelectMod::Toggle, 0}, {8, SelectMod::Toggle, 0}, {3, SelectMod::Toggle, 0}},
       {5, 8},
       3},
      {"replace of the largest index",
       {{4, SelectMod::Replace, 0}, {SIZE_MAX, SelectMod::Replace, 0}},
       {SIZE_MAX},
       SIZE_MAX},
      {"range at the top of the index range",
       {{SIZE_MAX - 2, SelectMod::Replace, 0}, {SIZE_MAX, SelectMod::Range, 0}},
       {SIZE_MAX - 2, SIZE_MAX - 1, SIZE_MAX},
       SIZE_MAX - 2},
  };
  for (Case const& c : cases) {
    IndexSelection s;
    int changes = 0;
    s.on_change = [&] { ++changes; };
    for (Step const& step : c.steps) s.apply(step.index, step.mod, step.count);
    EXPECT_EQ(s.indices(), c.selected) << c.name;
    EXPECT_EQ(s.size(), c.selected.size()) << c.name;
    EXPECT_EQ(s.anchor(), c.anchor) << c.name;
    EXPECT_EQ(changes, int(c.steps.size())) << c.name;  // once per apply, changed or not
    for (std::size_t i : c.selected) EXPECT_TRUE(s.contains(i)) << c.name;
  }
}

TEST(IndexSelection, ClearNotifiesEvenWhenEmptyAndKeepsTheAnchor) {
  IndexSelection s;
  int changes = 0;
  s.clear();  // no function: nothing to call
  s.on_change = [&] { ++changes; };
  s.clear();
  EXPECT_EQ(changes, 1);
  s.apply(4, SelectMod::Replace);
  s.clear();
  EXPECT_EQ(changes, 3);
  EXPECT_EQ(s.size(), 0u);
  EXPECT_FALSE(s.contains(4));
  s.apply(6, SelectMod::Range);
  EXPECT_EQ(s.indices(), (Indices{4, 5, 6}));
}

TEST(IndexSelection, ARangeTooLargeToStoreFailsAndChangesNothing) {
  IndexSelection s;
  int changes = 0;
  s.apply(3, SelectMod::Replace);
  s.on_change = [&] { ++changes; };
  // Anchor 3 to SIZE_MAX without a count: more indices than any vector holds.
  EXPECT_THROW(s.apply(SIZE_MAX, SelectMod::Range), std::length_error);
  EXPECT_EQ(s.indices(), Indices{3});
  EXPECT_EQ(s.anchor(), 3u);
  EXPECT_EQ(changes, 0);
}

// contains() answers from the ends of a run, from an index built on demand, or by a scan; every
// way must agree with the stored indices, also across toggles that split and rejoin a run.
TEST(IndexSelection, ContainsAgreesWithTheIndicesThroughEveryChange) {
  IndexSelection s;
  std::vector<Step> const steps{
      {10, SelectMod::Replace, 0}, {50, SelectMod::Range, 0},  {30, SelectMod::Toggle, 0},
      {60, SelectMod::Toggle, 0},  {51, SelectMod::Toggle, 0}, {10, SelectMod::Toggle, 0},
      {30, SelectMod::Toggle, 0},  {5, SelectMod::Range, 0},   {5, SelectMod::Toggle, 0},
      {29, SelectMod::Toggle, 0},  {29, SelectMod::Toggle, 0}, {2, SelectMod::Replace, 0},
      {2, SelectMod::Toggle, 0},   {3, SelectMod::Toggle, 0},  {4, SelectMod::Toggle, 0}};
  for (Step const& step : steps) {
    s.apply(step.index, step.mod, step.count);
    for (std::size_t i = 0; i < 70; ++i) {
      bool const stored = std::find(s.indices().begin(), s.indices().end(), i) != s.indices().end();
      ASSERT_EQ(s.contains(i), stored) << "index " << i << " after " << step.index;
    }
  }
  s.clear();
  EXPECT_FALSE(s.contains(3));
}

TEST(IndexSelection, ARangeOneBeyondTheCapIsRefused) {
  IndexSelection s;
  s.apply(0, SelectMod::Replace);
  EXPECT_THROW(s.apply(IndexSelection::kMaxRange, SelectMod::Range), std::length_error);
  EXPECT_EQ(s.indices(), Indices{0});
  s.apply(1000, SelectMod::Range, 0);
  EXPECT_EQ(s.size(), 1001u);
}

TEST(IndexSelection, AChangeFunctionMayReplaceItselfOrDestroyTheSelection) {
  auto s = std::make_unique<IndexSelection>();
  std::vector<std::string> calls;
  s->on_change = [&] {
    calls.push_back("first");
    s->on_change = [&] { calls.push_back("second"); };
  };
  s->apply(1, SelectMod::Replace);
  s->apply(2, SelectMod::Replace);
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "second"}));
  s->on_change = [&] {
    calls.push_back("last");
    s.reset();
  };
  s->clear();
  EXPECT_EQ(s, nullptr);
  EXPECT_EQ(calls.back(), "last");
}

// --- String lists ------------------------------------------------------------------------------

std::string attr(WidgetNode const& n, std::string_view name) {
  WidgetAttribute const* a = n.find_attr(name);
  return a ? a->value : "<none>";
}

// The rows of a list node (its children between the two spacers).
std::vector<WidgetNode const*> rows_of(WidgetRef const& ref) {
  std::vector<WidgetNode const*> rows;
  WidgetNode const* list = ref.node();
  if (!list) return rows;
  for (std::size_t i = 1; i + 1 < list->children.size(); ++i) rows.push_back(&list->children[i]);
  return rows;
}

// The text a string-list row shows (its last child: after the check box when there is one).
std::string row_text(WidgetNode const& row) { return row.children.empty() ? "" : row.children.back().text; }

void send(View& v, std::string_view name, std::string_view value) {
  for (auto const& b : v.change_bindings()) {
    if (b.name == name) b.handler(value);
  }
}

std::vector<std::string> const kFruit{"apple", "banana", "cherry", "date"};

TEST(StringList, ShowsItsStringsWithSelectionAndCheckBoxes) {
  View v;
  IndexSelection selected, checked;
  selected.apply(1, SelectMod::Replace);
  checked.apply(2, SelectMod::Replace);
  View::StringListOptions o;
  o.selection = &selected;
  o.checked = &checked;
  o.classes = "fruit";
  o.item_size = 30;
  WidgetRef ref;
  v.rebuild(nullptr, [&](View& view) { ref = view.virtual_list("fruit", kFruit, o); });
  EXPECT_EQ(ref.own_name(), "fruit");
  EXPECT_EQ(attr(*ref.node(), "class"), "qvx-virtual-list qvx-virtual-list--vertical fruit");
  auto const rows = rows_of(ref);
  ASSERT_EQ(rows.size(), 4u);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(row_text(*rows[i]), kFruit[i]);
    EXPECT_EQ(attr(*rows[i], "aria-selected"), i == 1 ? "true" : "false");
    EXPECT_EQ(attr(*rows[i], "style"), "height:30px;flex:0 0 30px");
    ASSERT_EQ(rows[i]->children.size(), 2u);
    EXPECT_EQ(attr(rows[i]->children[0], "aria-checked"), i == 2 ? "true" : "<none>");
  }
  View::StringListState const* state = v.string_list_state("fruit");
  EXPECT_TRUE(state->configured);
  EXPECT_TRUE(state->checkboxes);
  EXPECT_EQ(state->items, kFruit);
}

TEST(StringList, RowActionsSelectAndCheckThroughTheSelections) {
  View v;
  IndexSelection selected, checked;
  int selection_changes = 0, check_changes = 0;
  selected.on_change = [&] { ++selection_changes; };
  checked.on_change = [&] { ++check_changes; };
  View::StringListOptions o;
  o.selection = &selected;
  o.checked = &checked;
  v.rebuild(nullptr, [&](View& view) { view.virtual_list("fruit", kFruit, o); });

  send(v, "fruit", "activate:1:");
  send(v, "fruit", "activate:3:range");
  EXPECT_EQ(selected.indices(), (Indices{1, 2, 3}));
  send(v, "fruit", "activate:2:toggle");
  EXPECT_EQ(selected.indices(), (Indices{1, 3}));
  EXPECT_EQ(selected.anchor(), 2u);
  send(v, "fruit", "activate:4:");  // past the last string
  EXPECT_EQ(selection_changes, 3);

  // The box's reported state is honoured: a repeated report changes nothing.
  send(v, "fruit", "check:3:1");
  EXPECT_EQ(checked.indices(), Indices{3});
  send(v, "fruit", "check:3:1");
  EXPECT_EQ(checked.indices(), Indices{3});
  send(v, "fruit", "check:0:0");
  EXPECT_TRUE(!checked.contains(0));
  send(v, "fruit", "check:3:0");
  EXPECT_TRUE(checked.indices().empty());
  EXPECT_EQ(check_changes, 2);
  EXPECT_EQ(selection_changes, 3);
}

TEST(StringList, StateIsSharedPerKeyAndConfiguredOnce) {
  View v;
  IndexSelection selected;
  View::StringListOptions first;
  first.item_size = 40;
  first.selection = &selected;
  WidgetRef ref;
  v.rebuild(nullptr, [&](View& view) { ref = view.virtual_list("list", kFruit, first); });
  View::StringListState* const state = v.string_list_state("list");
  EXPECT_EQ(state->default_item_size, 40);

  // Later builds change the items and handles, but never the row size.
  View::StringListOptions later;
  later.item_size = 10;
  later.selection = &selected;
  std::vector<std::string> const fewer{"x", "y"};
  v.rebuild(nullptr, [&](View& view) { ref = view.virtual_list("list", fewer, later); });
  EXPECT_EQ(v.string_list_state("list"), state);
  EXPECT_EQ(state->items, fewer);
  auto rows = rows_of(ref);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(attr(*rows[0], "style"), "height:40px;flex:0 0 40px");
  EXPECT_EQ(row_text(*rows[1]), "y");

  // A second list of the same key in the same build shares the state: its items win.
  v.rebuild(nullptr, [&](View& view) {
    view.virtual_list("list", kFruit, later);
    view.virtual_list("list", fewer, later);
  });
  EXPECT_EQ(state->items, fewer);
  send(v, "list", "activate:1:");
  EXPECT_EQ(selected.indices(), Indices{1});

  // Other keys, the empty one included, get states of their own; a first item size of 0 or less
  // keeps the default.
  View::StringListOptions zero;
  zero.item_size = 0;
  v.rebuild(nullptr, [&](View& view) {
    view.virtual_list("", kFruit, zero);
    view.virtual_list("other", kFruit);
  });
  View::StringListState* const empty_key = v.string_list_state("");
  ASSERT_NE(empty_key, nullptr);
  EXPECT_NE(empty_key, state);
  EXPECT_EQ(empty_key->default_item_size, 24);
  EXPECT_NE(v.string_list_state("other"), empty_key);
  EXPECT_EQ(v.string_list_state(""), empty_key);

  // Nor is a size that is not finite one.
  for (double const odd : {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                           std::numeric_limits<double>::quiet_NaN()}) {
    View::StringListOptions options;
    options.item_size = odd;
    View w;
    w.rebuild(nullptr, [&](View& view) { view.virtual_list("odd", kFruit, options); });
    EXPECT_EQ(w.string_list_state("odd")->default_item_size, 24);
  }
}

TEST(StringList, DestroyedSelectionsStopBeingRead) {
  View v;
  auto selected = std::make_unique<IndexSelection>();
  auto checked = std::make_unique<IndexSelection>();
  selected->apply(0, SelectMod::Replace);
  checked->apply(0, SelectMod::Replace);
  View::StringListOptions o;
  o.selection = selected.get();
  o.checked = checked.get();
  auto build = [&] {
    WidgetRef ref;
    v.rebuild(nullptr, [&](View& view) { ref = view.virtual_list("fruit", kFruit, o); });
    return ref;
  };
  build();
  View::StringListState* const state = v.string_list_state("fruit");
  checked.reset();
  selected.reset();
  // Until the next build the handles still exist but resolve to nothing.
  EXPECT_FALSE(state->is_selected(0));
  EXPECT_FALSE(state->is_checked(0));
  send(v, "fruit", "activate:1:");
  send(v, "fruit", "check:1:1");
  // A selection created now may take a freed slot; the old handles never reach it.
  IndexSelection successor;
  int changes = 0;
  successor.on_change = [&] { ++changes; };
  send(v, "fruit", "activate:1:");
  send(v, "fruit", "check:1:1");
  EXPECT_EQ(changes, 0);
  // The next build passes no selections: no check boxes, nothing selected.
  o.selection = nullptr;
  o.checked = nullptr;
  WidgetRef ref = build();
  EXPECT_FALSE(state->checkboxes);
  for (WidgetNode const* row : rows_of(ref)) {
    EXPECT_EQ(attr(*row, "aria-selected"), "false");
    EXPECT_EQ(row->children.size(), 1u);  // the text only
  }
}

TEST(StringList, AnEmptyListSelectsNothing) {
  View v;
  IndexSelection selected, checked;
  int changes = 0;
  selected.on_change = [&] { ++changes; };
  checked.on_change = [&] { ++changes; };
  View::StringListOptions o;
  o.selection = &selected;
  o.checked = &checked;
  v.rebuild(nullptr, [&](View& view) { view.virtual_list("none", std::vector<std::string>{}, o); });
  View::StringListState* const state = v.string_list_state("none");
  // Called directly, past the row actions' own checks: a range over a count of 0 would have no
  // bound, so nothing is applied (and nothing allocated).
  state->activate(SIZE_MAX, SelectMod::Range);
  state->activate(2, SelectMod::Replace);
  state->set_checked(2, true);
  EXPECT_EQ(selected.size(), 0u);
  EXPECT_EQ(checked.size(), 0u);
  EXPECT_EQ(changes, 0);
}

TEST(StringList, StatesDieWithTheirViewAndMoveWithIt) {
  auto v = std::make_unique<View>();
  IndexSelection selected;
  View::StringListOptions o;
  o.selection = &selected;
  v->rebuild(nullptr, [&](View& view) { view.virtual_list("fruit", kFruit, o); });
  auto const handler = v->change_bindings().at(0).handler;
  View::StringListState* const state = v->string_list_state("fruit");
  // A moved View takes its states along: the same provider answers the old handler.
  View moved(std::move(*v));
  EXPECT_EQ(moved.string_list_state("fruit"), state);
  handler("activate:2:");
  EXPECT_EQ(selected.indices(), Indices{2});
  v.reset();
  { View gone(std::move(moved)); }
  // The state (and its slot) is gone: the handler calls nothing.
  handler("activate:3:");
  EXPECT_EQ(selected.indices(), Indices{2});
}

}  // namespace

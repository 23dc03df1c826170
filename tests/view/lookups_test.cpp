// Finding widgets again: references by id and name, scopes, what a dead View answers, and what
// lookups cost.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "framework/app/view/tree_walk.hpp"
#include "framework/app/view/view_state.hpp"
#include "view_test_support.hpp"

namespace {

using namespace quorvex;
using namespace quorvex::testing_support;

// An id is derived from the parent, the kind and the key, so the button gets its old id back after
// a pass without it, and the old reference works again. In between the reference is merely
// unresolved, not dead.
TEST(Lookups, AReferenceSurvivesItsNodeBeingRecreatedUnderTheSameKey) {
  View v;
  v.rebuild(nullptr, [](View& view) { open(view, WidgetKind::Button, "button", "ok"); });
  WidgetRef ref = v.find_widget("ok");
  v.rebuild(nullptr, [](View& view) { open(view, WidgetKind::Button, "button", "ok", false, "other-class"); });
  v.rebuild(nullptr, [](View&) {});
  EXPECT_FALSE(ref);
  v.rebuild(nullptr, [](View& view) { open(view, WidgetKind::Button, "button", "ok"); });
  EXPECT_TRUE(ref);
  // Compared with the node now in the tree, since the one the reference first found was removed.
  EXPECT_EQ(ref.node(), &v.root().children[0]);
}

TEST(Lookups, AReferenceByNameResolvesOnceTheWidgetExists) {
  View v;
  WidgetRef ref = v.find_widget("later");
  EXPECT_FALSE(ref);
  // An id of 0 marks a reference that has not resolved yet; it keeps the name and tries again on
  // later use.
  EXPECT_EQ(ref.id(), 0u);
  v.rebuild(nullptr, [](View& view) {
    // The button sits one level down, so the lookup by name has to go deeper than the root's own
    // children.
    View::Scope s(&view, &open(view, WidgetKind::Card, "section", "__card", true), 1);
    open(view, WidgetKind::Button, "button", "later");
  });
  EXPECT_TRUE(ref);
  EXPECT_EQ(ref.id(), v.root().children[0].children[0].id);
  // Once resolved, the reference remembers the id it found.
  EXPECT_EQ(ref.cached_id(), ref.id());
}

TEST(Lookups, NewestNameHolderForTheViewFirstInPreOrderUnderAScope) {
  View v;
  v.rebuild(nullptr, [](View& view) {
    View::Scope a(&view, &open(view, WidgetKind::Container, "div", "__a", true), 1);
    open(view, WidgetKind::Button, "button", "dup");
    // Assigning an empty scope closes "__a". Without it "__b" would open inside "__a" and the root
    // would have no second child.
    a = View::Scope();
    View::Scope b(&view, &open(view, WidgetKind::Container, "div", "__b", true), 1);
    open(view, WidgetKind::Button, "button", "dup");
  });
  WidgetNode const& first = v.root().children[0].children[0];
  WidgetNode const& second = v.root().children[1].children[0];
  EXPECT_EQ(v.find_widget("dup").node(), &second);
  // A reference that has lost its id resolves by name under its scope (here the root).
  WidgetRef by_name(detail::WeakViewRef(&v), kRootStableId, 0, "dup");
  EXPECT_EQ(by_name.node(), &first);
  // With the same name but "__b" as scope, the earlier "dup" under "__a" is out of reach.
  WidgetRef under_b(detail::WeakViewRef(&v), v.root().children[1].id, 0, "dup");
  EXPECT_EQ(under_b.node(), &second);
}

TEST(Lookups, ADeadViewAnswersWithFallbacks) {
  auto v = std::make_unique<View>();
  // The stored title "t" differs from the fallback "x" used below, so the checks show which of the
  // two answered.
  v->rebuild(nullptr, [](View& view) { view.set_attr(open(view, WidgetKind::Button, "button", "ok"), "title", "t"); });
  WidgetRef ref = v->find_widget("ok");
  EXPECT_EQ(ref.attr_value("title", "x"), "t");
  EXPECT_TRUE(ref.has_attr("title"));
  v.reset();
  EXPECT_FALSE(ref);
  EXPECT_EQ(ref.name(), "ok");
  EXPECT_EQ(ref.attr_value("title", "x"), "x");
  EXPECT_FALSE(ref.has_attr("title"));
  EXPECT_EQ(ref.text_value(), "");
  EXPECT_EQ(ref.node(), nullptr);
  // A lookup through a dead reference gives a reference with no View at all, so chains of lookups
  // need no check in between.
  WidgetRef below = ref.find_widget("anything");
  EXPECT_EQ(below.view_ref(), detail::WeakViewRef());
  ref.attr("a", "b").text("t").named("n").on_click([] {}).clear();  // all no-ops
  EXPECT_FALSE(WidgetRef());
}

TEST(Lookups, AnEmptyNameNeverResolves) {
  View v;
  // A node under such a "__" key gets no name attribute, so the tree holds a nameless node that an
  // empty name could wrongly match.
  v.rebuild(nullptr, [](View& view) { open(view, WidgetKind::Text, "#text", "__unnamed"); });
  WidgetRef ref = v.find_widget("");
  EXPECT_FALSE(ref);
  EXPECT_EQ(ref.scope_id(), kRootStableId);
}

TEST(Lookups, ScopesAndReferencesSearchBelowThemselves) {
  View v;
  // Declared outside the builder so that the scope outlives its pass and can be asked again once
  // its node is gone.
  View::Scope kept;
  WidgetRef from_scope, below_scope, missing;
  v.rebuild(nullptr, [&](View& view) {
    View::Scope card(&view, &open(view, WidgetKind::Card, "section", "card", true), 1);
    open(view, WidgetKind::Button, "button", "inner");
    // These three are taken while the card is still being built and checked after the pass, so
    // they must not depend on the pass being open.
    from_scope = card.ref();
    below_scope = card.find_widget("inner");
    missing = card.find_widget("nowhere");
    kept = View::Scope(&view, &view.root().children[0], 1);
  });
  uint64_t const card = v.root().children[0].id;
  EXPECT_EQ(from_scope.node(), &v.root().children[0]);
  EXPECT_EQ(from_scope.scope_id(), card);
  EXPECT_EQ(from_scope.name(), "card");
  EXPECT_EQ(below_scope.node(), &v.root().children[0].children[0]);
  EXPECT_EQ(below_scope.scope_id(), card);
  EXPECT_FALSE(missing);
  EXPECT_EQ(missing.scope_id(), card);
  EXPECT_EQ(v.find_widget("card").find_widget("inner").node(), below_scope.node());
  WidgetRef unresolved = v.find_widget("ghost");
  // "ghost" never resolved, so its last known id is 0, and that becomes the scope of the new
  // reference.
  EXPECT_EQ(unresolved.find_widget("x").scope_id(), 0u);  // its last known id as scope
  // An empty pass removes the card. The kept scope then gives a dead reference, and a lookup
  // through it one without a View.
  v.rebuild(nullptr, [](View&) {});
  EXPECT_FALSE(kept.ref());
  EXPECT_EQ(kept.find_widget("inner").view_ref(), detail::WeakViewRef());
}

TEST(Lookups, FindRemoteByElementId) {
  View v;
  v.rebuild(nullptr, [](View& view) {
    View::Scope s(&view, &open(view, WidgetKind::Container, "div", "__a", true), 1);
    open(view, WidgetKind::Container, "p", "__b");
  });
  WidgetNode const& b = v.root().children[0].children[0];
  EXPECT_EQ(v.find_remote(b.element_id), &b);
  EXPECT_EQ(v.find_remote("qvx-root"), &v.root());
  // A well-formed id that no node has gives null.
  EXPECT_EQ(v.find_remote("qvx-0000000000000000"), nullptr);
}

// ---- cost -------------------------------------------------------------------------------------

// The nodes the View's lookups visited while `work` ran.
uint64_t lookup_steps(View& v, std::function<void()> const& work) {
  // The counter runs for the whole life of the View, so only the difference belongs to `work`.
  uint64_t const before = detail::ViewAccess::state(v).lookup_steps;
  work();
  return detail::ViewAccess::state(v).lookup_steps - before;
}

// For n = 3 the keys are row0, row1 and row2. A shorter list is the start of a longer one, so
// cutting the list keeps the ids of the rows that stay.
std::vector<std::string> row_keys(int n) {
  std::vector<std::string> keys;
  for (int i = 0; i < n; ++i) keys.push_back("row" + std::to_string(i));
  return keys;
}

// A list whose rows each set an attribute and a text through their scope, beside a child.
void scoped_rows(View& v, std::vector<std::string> const& keys, std::string_view text) {
  // The list stays open until the function returns, while each row closes at the end of its turn,
  // which makes the rows siblings.
  View::Scope list = v.element("ul", "", "list");
  for (std::string const& key : keys) {
    View::Scope row = v.element("li", "row", key);
    row.attr("data-row", key);
    v.element("i", "", "__mark");
    // Set after the child was added, so the row's scope is used again across a change to the tree
    // and has to find its node once more.
    row.text(text);
  }
}

TEST(LookupCost, RowsSettingAttributesAndTextsThroughScopesCostInProportionToTheRows) {
  struct Step {
    char const* what;
    char const* text;
  };
  Step const steps[] = {{"first build", "a"}, {"unchanged rebuild", "a"}, {"every text changed", "b"}};
  int const n = 500;
  std::vector<uint64_t> cost[2];
  for (int scale : {1, 2}) {
    std::vector<std::string> const keys = row_keys(n * scale);
    // One View goes through the three steps in order; the second and third measure a rebuild only
    // because the first has filled it.
    View v;
    for (Step const& step : steps) {
      cost[scale - 1].push_back(
          lookup_steps(v, [&] { v.rebuild(nullptr, [&](View& view) { scoped_rows(view, keys, step.text); }); }));
    }
  }
  for (size_t i = 0; i < std::size(steps); ++i) {
    SCOPED_TRACE(steps[i].what);
    // Without this lower bound a counter that never moved would pass the next check as 0 <= 0.
    EXPECT_GE(cost[0][i], uint64_t(n));  // every row's scope looks its node up
    // Twice the rows should cost about twice the steps. If 500 rows take 1000 steps, 1000 rows may
    // take 2500; a search through all the rows for each row would take about 4000.
    EXPECT_LE(double(cost[1][i]), 2.5 * double(cost[0][i])) << cost[0][i] << " -> " << cost[1][i];
  }
}

// Every node of the tree is found at its place in one step; the ids of removed nodes find nothing.
void expect_indexed(View& v, std::vector<StableId> const& gone) {
  std::vector<WidgetNode*> nodes;  // the root first
  detail::for_each_preorder(v.root(), [&](WidgetNode& n) { nodes.push_back(&n); });
  for (WidgetNode* n : nodes) {
    WidgetNode* found = nullptr;
    EXPECT_EQ(lookup_steps(v, [&] { found = v.find_id(n->id); }), 1u) << n->element_id;
    EXPECT_EQ(found, n) << n->element_id;
  }
  for (StableId id : gone) {
    // Starts at a real node, so the null checked below must have come from the lookup.
    WidgetNode* found = &v.root();
    EXPECT_EQ(lookup_steps(v, [&] { found = v.find_id(id); }), 1u);
    EXPECT_EQ(found, nullptr);
  }
}

std::vector<StableId> ids_below(WidgetNode const& node) {
  // The node itself comes first, then everything below it.
  std::vector<StableId> ids;
  detail::for_each_preorder(node, [&](WidgetNode const& n) { ids.push_back(n.id); });
  return ids;
}

TEST(LookupCost, LookupsByIdFollowTheTreeThroughGrowthRemovalsChildBuildsAndMoves) {
  View v;
  std::vector<std::string> keys = row_keys(40);  // the row list grows its storage several times
  // Captures `keys` by reference, so cutting the list later changes what the next rebuild makes.
  auto build = [&](View& view) { scoped_rows(view, keys, "t"); };
  v.rebuild(nullptr, build);
  // The traces share one scope and add up, so a failure shows the stages so far, its own among
  // them.
  SCOPED_TRACE("grown");
  expect_indexed(v, {});

  std::vector<StableId> gone;
  WidgetNode const& list = v.root().children[0];
  for (size_t i = 20; i < list.children.size(); ++i) {
    // The ids are copied before the rebuild that destroys these nodes. Each dropped row gives two,
    // its own and its mark's, so 20 rows give 40.
    std::vector<StableId> const below = ids_below(list.children[i]);
    gone.insert(gone.end(), below.begin(), below.end());
  }
  keys.resize(20);
  v.rebuild(nullptr, build);
  SCOPED_TRACE("tail dropped");
  expect_indexed(v, gone);

  // The rows come back childless, the sixth one as another element under the same id.
  for (WidgetNode const& row : v.root().children[0].children) {
    // Only the marks are gone after the next pass; the rows keep their ids and must not be listed.
    std::vector<StableId> const below = ids_below(row.children[0]);
    gone.insert(gone.end(), below.begin(), below.end());
  }
  v.rebuild(nullptr, [&](View& view) {
    View::Scope list_scope = view.element("ul", "", "list");
    for (size_t i = 0; i < keys.size(); ++i) view.element(i == 5 ? "p" : "li", "row", keys[i]);
  });
  SCOPED_TRACE("replaced from the sixth row on, children trimmed");
  expect_indexed(v, gone);

  // The new children use other keys than the removed marks, so no id in `gone` comes back to life.
  v.find_widget("row7").append([](View& view) {
    for (int i = 0; i < 20; ++i) view.element("b", "", "__b" + std::to_string(i));
  });
  SCOPED_TRACE("children built outside a pass");
  expect_indexed(v, gone);

  View moved(std::move(v));
  SCOPED_TRACE("moved to another View");
  expect_indexed(moved, gone);
  // Collected before clearing. Afterwards the root is the only node that may still be found.
  std::vector<StableId> const all = ids_below(moved.root().children[0]);
  moved.clear();
  SCOPED_TRACE("cleared");
  expect_indexed(moved, all);
}

// Rebuilds that keep, drop and bring back rows at random: the index's runs of colliding slots are
// emptied and refilled in every order.
TEST(LookupCost, LookupsByIdStayRightThroughRebuildsOfChangingRows) {
  View v;
  std::vector<std::string> const keys = row_keys(300);
  std::vector<StableId> seen;
  // A fixed seed makes every run keep and drop the same rows.
  uint32_t random = 12345;
  for (int round = 0; round < 12; ++round) {
    std::vector<std::string> kept;
    for (std::string const& key : keys) {
      // The unsigned product wraps at 32 bits. The choice uses the upper bits, as the low ones of
      // such a generator repeat quickly. The first value is 3554416254, its upper half 54236, and
      // 54236 % 3 is 2, so row0 is kept in the first round. About two rows in three stay.
      random = random * 1103515245u + 12345u;
      if ((random >> 16) % 3 != 0) kept.push_back(key);
    }
    v.rebuild(nullptr, [&](View& view) { scoped_rows(view, kept, "t"); });
    std::vector<StableId> const live = ids_below(v.root());
    seen.insert(seen.end(), live.begin(), live.end());
    // Worked out afresh each round, because a row dropped earlier may be back. Ids seen in several
    // rounds are simply checked more than once.
    std::vector<StableId> gone;
    for (StableId id : seen)
      if (std::find(live.begin(), live.end(), id) == live.end()) gone.push_back(id);
    SCOPED_TRACE("round " + std::to_string(round));
    expect_indexed(v, gone);
  }
}

}  // namespace

// Finding widgets again: references by id and name, scopes, and what a dead View answers.
#include <gtest/gtest.h>

#include "view_test_support.hpp"

namespace {

using namespace quorvex;
using namespace quorvex::testing_support;

TEST(Lookups, AReferenceSurvivesItsNodeBeingRecreatedUnderTheSameKey) {
  View v;
  v.rebuild(nullptr, [](View& view) { open(view, WidgetKind::Button, "button", "ok"); });
  WidgetRef ref = v.find_widget("ok");
  v.rebuild(nullptr, [](View& view) { open(view, WidgetKind::Button, "button", "ok", false, "other-class"); });
  v.rebuild(nullptr, [](View&) {});
  EXPECT_FALSE(ref);
  v.rebuild(nullptr, [](View& view) { open(view, WidgetKind::Button, "button", "ok"); });
  EXPECT_TRUE(ref);
  EXPECT_EQ(ref.node(), &v.root().children[0]);
}

TEST(Lookups, AReferenceByNameResolvesOnceTheWidgetExists) {
  View v;
  WidgetRef ref = v.find_widget("later");
  EXPECT_FALSE(ref);
  EXPECT_EQ(ref.id(), 0u);
  v.rebuild(nullptr, [](View& view) {
    View::Scope s(&view, &open(view, WidgetKind::Card, "section", "__card", true), 1);
    open(view, WidgetKind::Button, "button", "later");
  });
  EXPECT_TRUE(ref);
  EXPECT_EQ(ref.id(), v.root().children[0].children[0].id);
  EXPECT_EQ(ref.cached_id(), ref.id());
}

TEST(Lookups, NewestNameHolderForTheViewFirstInPreOrderUnderAScope) {
  View v;
  v.rebuild(nullptr, [](View& view) {
    View::Scope a(&view, &open(view, WidgetKind::Container, "div", "__a", true), 1);
    open(view, WidgetKind::Button, "button", "dup");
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
  WidgetRef under_b(detail::WeakViewRef(&v), v.root().children[1].id, 0, "dup");
  EXPECT_EQ(under_b.node(), &second);
}

TEST(Lookups, ADeadViewAnswersWithFallbacks) {
  auto v = std::make_unique<View>();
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
  WidgetRef below = ref.find_widget("anything");
  EXPECT_EQ(below.view_ref(), detail::WeakViewRef());
  ref.attr("a", "b").text("t").named("n").on_click([] {}).clear();  // all no-ops
  EXPECT_FALSE(WidgetRef());
}

TEST(Lookups, AnEmptyNameNeverResolves) {
  View v;
  v.rebuild(nullptr, [](View& view) { open(view, WidgetKind::Text, "#text", "__unnamed"); });
  WidgetRef ref = v.find_widget("");
  EXPECT_FALSE(ref);
  EXPECT_EQ(ref.scope_id(), kRootStableId);
}

TEST(Lookups, ScopesAndReferencesSearchBelowThemselves) {
  View v;
  View::Scope kept;
  WidgetRef from_scope, below_scope, missing;
  v.rebuild(nullptr, [&](View& view) {
    View::Scope card(&view, &open(view, WidgetKind::Card, "section", "card", true), 1);
    open(view, WidgetKind::Button, "button", "inner");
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
  EXPECT_EQ(unresolved.find_widget("x").scope_id(), 0u);  // its last known id as scope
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
  EXPECT_EQ(v.find_remote("qvx-0000000000000000"), nullptr);
}

}  // namespace

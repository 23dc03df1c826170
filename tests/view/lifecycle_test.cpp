// Slots, moves, destruction and clearing of Views.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>

#include "view_test_support.hpp"

namespace {

using namespace quorvex;
using namespace quorvex::testing_support;

// Replaces the whole tree of `v` with one root button and looks it up only after the pass has
// ended. No sink is given, so the build reports to nobody.
WidgetRef build_named(View& v, std::string_view name) {
  v.rebuild(nullptr, [&](View& view) { open(view, WidgetKind::Button, "button", name); });
  return v.find_widget(name);
}

// Counts its live instances; its destructor runs a hook (which may reach the holding View).
struct Held {
  // One counter serves every test in the process, so each test that reads it sets it to 0 first.
  static inline int live = 0;
  std::function<void()> on_destroy;
  Held() { ++live; }
  ~Held() {
    // The count drops before the hook runs, so a hook that creates another Held does not see the
    // dying one counted as well.
    --live;
    if (on_destroy) on_destroy();
  }
};

TEST(Lifecycle, HeldObjectsAreOnePerNameAndLiveExactlyAsLongAsTheView) {
  Held::live = 0;
  auto view = std::make_unique<View>();
  std::weak_ptr<Held> first;
  {
    auto a = std::make_shared<Held>();
    first = a;
    view->hold("rows/provider", a);
  }
  EXPECT_FALSE(first.expired());  // the View alone keeps it
  view->hold("rows/provider", first.lock());  // the same object again: still one entry
  EXPECT_EQ(view->held_count(), 1u);
  // A thousand rebuilds with fresh objects hold one per name, the last one.
  for (int i = 0; i < 1000; ++i) {
    view->hold("rows/provider", std::make_shared<Held>());
    view->hold("rows/selection", std::make_shared<Held>());
  }
  // The first pass of the loop replaced this object under its name, and nothing else owned it.
  EXPECT_TRUE(first.expired());
  EXPECT_EQ(view->held_count(), 2u);
  EXPECT_EQ(Held::live, 2);
  view->hold("rows/selection", nullptr);  // an empty object releases the name
  EXPECT_EQ(view->held_count(), 1u);
  EXPECT_EQ(Held::live, 1);
  view->clear();  // clearing the widgets keeps what is held
  EXPECT_EQ(Held::live, 1);
  // Moving the View hands the held objects over.
  View moved(std::move(*view));
  // Destroying the moved-from View must not release the object: the count stays at 1 because
  // `moved` is now its only owner.
  view.reset();
  EXPECT_EQ(Held::live, 1);
  EXPECT_EQ(moved.held_count(), 1u);
}

TEST(Lifecycle, ReleasingAHeldObjectMayReachTheWholeViewAndHoldAgain) {
  Held::live = 0;
  // Declared outside the block because the last hook writes to it while `view` is being destroyed.
  bool saw_whole_view = false;
  {
    View view;
    build_named(view, "ok");
    auto held = std::make_shared<Held>();
    // The hook calls `hold` on the View that is just letting its object go, so releasing has to
    // cope with a nested change to the held entries.
    held->on_destroy = [&view, &saw_whole_view] {
      // The View is still registered and intact, and what it is given now is released too.
      saw_whole_view = detail::WeakViewRef(&view).get() == &view && view.find_widget("ok");
      view.hold("late", std::make_shared<Held>());
    };
    view.hold("first", std::move(held));
    // Replacing runs the hook after the new object is in place.
    view.hold("first", std::make_shared<Held>());
    EXPECT_TRUE(saw_whole_view);
    // The two entries are the replacement under "first" and the "late" one the hook added.
    EXPECT_EQ(view.held_count(), 2u);
    // Cleared so that the check after the block can only pass if the second hook ran too.
    saw_whole_view = false;
    auto again = std::make_shared<Held>();
    again->on_destroy = [&view, &saw_whole_view] {
      saw_whole_view = detail::WeakViewRef(&view).get() == &view && view.find_widget("ok");
      view.hold("later", std::make_shared<Held>());
    };
    // The object replaced here has no hook. The hook of `again` runs when `view` goes out of
    // scope, and the "later" object it adds then must also be gone for the final count of 0.
    view.hold("first", std::move(again));
  }
  EXPECT_TRUE(saw_whole_view);
  EXPECT_EQ(Held::live, 0);
}

TEST(Lifecycle, ARecreatedViewTakesTheSlotUnderTheNextGeneration) {
  detail::SlotTable const& table = detail::slot_table();
  // Has to be read before the first View exists. In a process that ran other tests, slot 1 was
  // used before, so its generation can only be compared with the one before it, not with a fixed
  // number.
  bool const fresh_process = table.entries().empty();
  auto first = std::make_unique<View>();
  EXPECT_EQ(first->slot_index(), 1u);  // nothing else holds a slot now
  uint32_t const generation = table.generation_of(1);
  if (fresh_process) {
    EXPECT_EQ(generation, 1u);  // under ctest every test has its own process
  }
  WidgetRef ref = build_named(*first, "ok");
  EXPECT_TRUE(ref);
  // The slot has to be free before `second` is made, otherwise `second` would get a different one.
  first.reset();
  View second;
  // The same widget is built again, so `ref` would find a match by id and by name; only the
  // changed generation keeps it dead.
  build_named(second, "ok");
  EXPECT_EQ(second.slot_index(), 1u);
  EXPECT_EQ(table.generation_of(1), detail::next_slot_generation(generation));
  if (fresh_process) {
    EXPECT_EQ(table.generation_of(1), 2u);
  }
  EXPECT_FALSE(ref);  // never reaches the View that took the slot over
  EXPECT_EQ(ref.name(), "ok");
}

TEST(Lifecycle, MoveConstructionHandsEverythingOverAndKillsOldHandles) {
  View a(ViewTheme::Bootstrap);
  WidgetRef ref = build_named(a, "ok");
  int clicks = 0;
  // The handler and the diagnostic from the rejected selector name below give the move one of each
  // to carry over.
  ref.on_click([&] { ++clicks; });
  a.selector("!", "x");
  View b(std::move(a));
  // The button lives on in `b`, but a reference belongs to the View it came from and does not
  // follow the content.
  EXPECT_FALSE(ref);
  EXPECT_FALSE(a.registered());
  EXPECT_FALSE(detail::WeakViewRef(&a).get());  // an unregistered View gives dead handles
  EXPECT_TRUE(a.root().children.empty());
  EXPECT_EQ(b.theme(), ViewTheme::Bootstrap);
  ASSERT_EQ(b.click_bindings().size(), 1u);
  b.click_bindings()[0].handler();
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(b.diagnostics(), std::vector<std::string>{"Invalid selector name: !"});
  EXPECT_TRUE(b.find_widget("ok"));
}

TEST(Lifecycle, MoveAssignmentKillsTheHandlesOfBothSides) {
  // The use count tells whether the target's handler still exists: 2 while the binding holds its
  // copy, 1 once the move assignment has dropped it.
  auto alive = std::make_shared<int>(0);
  View target;
  WidgetRef old_target = build_named(target, "t");
  old_target.on_click([alive] {});
  target.note_component_type_mismatch("t");
  View source;
  WidgetRef old_source = build_named(source, "s");
  old_source.on_click([] {});
  source.note_component_type_mismatch("s");
  EXPECT_EQ(alive.use_count(), 2);
  target = std::move(source);
  EXPECT_FALSE(old_target);
  EXPECT_FALSE(old_source);
  EXPECT_EQ(alive.use_count(), 1);  // the target's old handlers are gone
  EXPECT_TRUE(target.registered());
  EXPECT_TRUE(target.find_widget("s"));
  EXPECT_FALSE(target.find_widget("t"));
  // The target owns the source's handlers and diagnostics; the source is left empty.
  ASSERT_EQ(target.click_bindings().size(), 1u);
  EXPECT_EQ(target.click_bindings()[0].name, "s");
  EXPECT_EQ(target.diagnostics(),
            std::vector<std::string>{"component<T>(\"s\"): widget exists but is not of the requested type"});
  EXPECT_TRUE(source.root().children.empty());
  EXPECT_TRUE(source.diagnostics().empty());
  EXPECT_TRUE(source.click_bindings().empty());
  EXPECT_FALSE(source.registered());
  // Moving a View onto itself must keep its tree instead of emptying it first.
  target = std::move(target);
  EXPECT_TRUE(target.find_widget("s"));
}

TEST(Lifecycle, MovingDuringAPassLeavesBothIdle) {
  View a;
  RecordingSink sink;
  // The pass is started by hand and never ended, and the container stays open, so the move meets a
  // View with a sink, a depth and an open node.
  a.begin(&sink);
  open(a, WidgetKind::Container, "div", "x", true);
  View b(std::move(a));
  EXPECT_FALSE(b.in_pass());
  EXPECT_EQ(b.depth(), 0);
  EXPECT_TRUE(b.open_nodes().empty());
  EXPECT_FALSE(a.in_pass());
  // A pass on the new owner starts at the root again: "x" is the one root child, not nested in the
  // container that was left open.
  b.rebuild(&sink, [](View& view) { open(view, WidgetKind::Container, "div", "x"); });
  EXPECT_EQ(b.root().children.size(), 1u);
}

TEST(Lifecycle, ClearTellsTheSinkSoTheNextPassLeavesNoDuplicates) {
  View v;
  MirrorSink mirror;
  // `clear()` is given no sink, so this dispatch supplies the mirror to the steps made outside a
  // rebuild.
  v.set_mutation_dispatch([&](View::MutationStep const& step) { step(mirror); });
  auto build = [](View& view) {
    View::Scope s(&view, &open(view, WidgetKind::Panel, "section", "panel", true), 1);
    open(view, WidgetKind::Button, "button", "ok");
  };
  v.rebuild(&mirror, build);
  v.find_widget("ok").on_click([] {});
  v.clear();
  EXPECT_TRUE(v.root().children.empty());
  EXPECT_TRUE(mirror.elements.empty());
  EXPECT_TRUE(v.click_bindings().empty());
  EXPECT_FALSE(v.find_widget("ok"));
  v.rebuild(&mirror, build);
  mirror.expect_mirrors(v);
}

TEST(Lifecycle, ClearKeepsDiagnosticsThemeAndDocumentAttributes) {
  View v(ViewTheme::Plain);
  // The first name is accepted and becomes a document attribute, the second is rejected and
  // becomes a diagnostic, which gives the two counts of 1 below.
  v.selector("size", "lg").selector("?", "x");
  build_named(v, "ok");
  v.clear();
  EXPECT_EQ(v.diagnostics().size(), 1u);
  EXPECT_EQ(v.document_attrs().size(), 1u);
  EXPECT_EQ(v.theme(), ViewTheme::Plain);
}

TEST(Lifecycle, BackgroundFollowsTheTheme) {
  EXPECT_EQ(View(ViewTheme::Plain).background_color(), (Color{30, 30, 46, 255}));
  EXPECT_EQ(View(ViewTheme::Bootstrap).background_color(), (Color{255, 255, 255, 255}));
  EXPECT_EQ(View(static_cast<ViewTheme>(1)).background_color(), (Color{255, 255, 255, 255}));
  View v;
  EXPECT_EQ(v.background_color(), (Color{31, 34, 42, 255}));
  v.set_theme(static_cast<ViewTheme>(7));  // unknown values are Bootstrap
  EXPECT_EQ(v.background_color(), (Color{255, 255, 255, 255}));
}

TEST(Lifecycle, DiagnosticsAndPinnedVersion) {
  View v;
  // The message is made from the name alone; this View has no widgets.
  v.note_component_type_mismatch("volume");
  EXPECT_EQ(v.diagnostics(),
            std::vector<std::string>{"component<T>(\"volume\"): widget exists but is not of the requested type"});
  EXPECT_EQ(v.framework_version(), "");
  v.set_framework_version("5.3.2");
  EXPECT_EQ(v.framework_version(), "5.3.2");
}

TEST(Lifecycle, ManyLiveViewsTakeDistinctSlotsAndFreeThem) {
  std::vector<std::unique_ptr<View>> views;
  for (int i = 0; i < 100; ++i) views.push_back(std::make_unique<View>());
  // The set drops repeated values, so equal sizes mean that no two live Views share a slot.
  std::set<uint32_t> slots;
  for (auto const& v : views) slots.insert(v->slot_index());
  EXPECT_EQ(slots.size(), views.size());
  // Read before the View is gone. The temporary View then has to take this gap, although the other
  // 99 Views still hold theirs.
  uint32_t const third = views[2]->slot_index();
  views[2].reset();
  EXPECT_EQ(View().slot_index(), third);
}

}  // namespace

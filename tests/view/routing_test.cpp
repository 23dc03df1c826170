// Where changes made outside a build pass go.
#include <gtest/gtest.h>

#include "view_test_support.hpp"

namespace {

using namespace quorvex;
using namespace quorvex::testing_support;

// With no pass open, no dispatch and no remembered queue, the two calls differ: emit_mutation
// skips its step, while with_mutation_sink still runs its function once, with a null sink.
// Functions given to the latter must therefore check the pointer.
TEST(Routing, WithNothingToReachAChangeOnlyEditsTheTree) {
  View v;
  int steps = 0, nulls = 0;
  v.emit_mutation([&](ViewSink&) { ++steps; });
  v.with_mutation_sink([&](ViewSink* sink) { nulls += sink == nullptr; });
  EXPECT_EQ(steps, 0);
  EXPECT_EQ(nulls, 1);
  // Empty functions are accepted as well; the check is simply that neither call throws.
  v.emit_mutation({});
  v.with_mutation_sink({});
}

// Which receiver gets an attribute change made through a WidgetRef between passes.
struct RouteCase {
  char const* what;
  bool dispatch;
  bool queue;
  // The queue is destroyed after the build that used it but before the change is made.
  bool queue_dies;
  char const* expected;  // "dispatch", "queue" or "none"
};

TEST(Routing, OutOfPassChangesGoToTheDispatchElseTheRememberedQueue) {
  RouteCase const cases[] = {
      {"queue only", false, true, false, "queue"},       {"dispatch wins", true, true, false, "dispatch"},
      {"dispatch only", true, false, false, "dispatch"}, {"dead queue", false, true, true, "none"},
      {"nothing", false, false, false, "none"},
  };
  for (RouteCase const& c : cases) {
    View v;
    auto queue = std::make_unique<RemotePatchQueue>();
    RecordingSink dispatched;
    // Building into the queue is what makes the View remember it. The patches of the build itself
    // are cleared next, so only the later changes are counted.
    v.rebuild(c.queue ? queue.get() : nullptr, [](View& view) { open(view, WidgetKind::Button, "button", "ok"); });
    queue->clear();
    // Set after the rebuild, because a dispatch makes the View forget the queue it remembered.
    if (c.dispatch) v.set_mutation_dispatch([&](View::MutationStep const& step) { step(dispatched); });
    if (c.queue_dies) queue.reset();
    // Each of the three calls really changes the node (new attribute, new text, removal of the
    // attribute just added), hence the 3 reports expected below.
    v.find_widget("ok").attr("title", "t").text("label").remove_attr("title");
    std::string got = "none";
    if (!dispatched.calls.empty()) got = "dispatch";
    // "both" equals no expected value, so a change that reaches two receivers fails the case.
    if (queue && !queue->empty()) got = got == "none" ? "queue" : "both";
    EXPECT_EQ(got, c.expected) << c.what;
    if (got == "dispatch") {
      EXPECT_EQ(dispatched.calls.size(), 3u) << c.what;
    }
    if (got == "queue") {
      EXPECT_EQ(queue->size(), 3u) << c.what;
    }
    // The tree is edited in every case, even when nobody receives the change.
    EXPECT_EQ(v.root().children[0].text, "label") << c.what;
  }
}

TEST(Routing, InsideAPassThePassSinkIsUsedAndTheDispatchIsNot) {
  View v;
  int dispatched = 0;
  v.set_mutation_dispatch([&](View::MutationStep const&) { ++dispatched; });
  RecordingSink sink;
  v.begin(&sink);
  int reached = 0;
  // Comparing addresses shows that the step gets the very sink given to begin(), not just some
  // sink.
  v.emit_mutation([&](ViewSink& s) { reached += &s == &sink; });
  v.end();
  EXPECT_EQ(reached, 1);
  EXPECT_EQ(dispatched, 0);
}

TEST(Routing, APassWithoutASinkHandsTextChangesToTheDispatch) {
  View v;
  RecordingSink dispatched;
  v.set_mutation_dispatch([&](View::MutationStep const& step) { step(dispatched); });
  v.rebuild(nullptr, [](View& view) {
    WidgetNode& n = open(view, WidgetKind::Text, "#text", "__t");
    view.set_text(n, "hello");
    view.set_attr(n, "title", "not reported");
  });
  // The id is computed from the root id, kind and key, independently of the View. As the whole
  // list is compared, it also shows that neither opening the node nor set_attr was reported.
  EXPECT_EQ(
      dispatched.calls,
      std::vector<std::string>{"set_text " + element_id(keyed_id(kRootStableId, WidgetKind::Text, "__t")) + " hello"});
}

TEST(Routing, SettingADispatchForgetsTheRememberedQueue) {
  View v;
  RemotePatchQueue q;
  v.rebuild(&q, [](View& view) { open(view, WidgetKind::Button, "button", "ok"); });
  q.clear();
  // Even an empty dispatch drops the queue, so the change below has no receiver although q is
  // still alive.
  v.set_mutation_dispatch({});
  v.find_widget("ok").attr("title", "t");
  EXPECT_TRUE(q.empty());
}

TEST(Routing, OutOfPassChangesAreReportedAtOnceAndOnlyWhenTheyChangeSomething) {
  View v;
  RemotePatchQueue q;
  v.rebuild(&q, [](View& view) { view.set_attr(open(view, WidgetKind::Button, "button", "ok"), "title", "a"); });
  q.clear();
  WidgetRef ok = v.find_widget("ok");
  // Three changes without effect: the title is already "a", "absent" was never set and the text is
  // already empty.
  ok.attr("title", "a").remove_attr("absent").text("");
  EXPECT_TRUE(q.empty());
  ok.attr("style", "a:1").attr("style", "b:2");
  ASSERT_EQ(q.size(), 2u);
  EXPECT_EQ(q.patches()[1].value, "b:2");  // replaced, not merged
}

TEST(Routing, ADispatchThatNeverRunsTheStepStillChangesTheTree) {
  View v;
  v.rebuild(nullptr, [](View& view) {
    // The box is opened with keep_open and stays open until the Scope ends, so "inner" becomes its
    // child and clear() has something to remove.
    View::Scope s(&view, &open(view, WidgetKind::Container, "div", "box", true), 1);
    open(view, WidgetKind::Button, "button", "inner");
  });
  v.find_widget("inner").on_click([] {});
  // The step is dropped unrun, so the tree, the click bindings and the lookup by name must all be
  // updated outside it.
  v.set_mutation_dispatch([](View::MutationStep const&) {});  // its document is gone
  v.find_widget("box").clear();
  EXPECT_TRUE(v.root().children[0].children.empty());
  EXPECT_TRUE(v.click_bindings().empty());
  EXPECT_FALSE(v.find_widget("inner"));
}

}  // namespace

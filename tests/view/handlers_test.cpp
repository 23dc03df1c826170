// Handler tables, binding lists and children built between passes.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <stdexcept>

#include "view_test_support.hpp"

namespace {

using namespace quorvex;
using namespace quorvex::testing_support;

// Builds small trees in rebuild passes, sets handlers on their nodes and checks the binding lists,
// the recorded patches and the tree itself. A node's id follows from its parent, kind and key, so
// a later pass that opens the same key reuses the node. Between passes a WidgetRef can set
// handlers or append, replace and clear children, and those changes go to the queue or dispatch
// the view remembers. The later tests interrupt such child builds by throwing, clearing, nesting
// or moving the view, and check that it ends up idle and consistent. Each test has its own View.
TEST(Handlers, OnClickMarksTheElementAndNotifiesOnceOutsideAPass) {
  View v;
  int notified = 0;
  v.set_binding_dispatch([&] { ++notified; });
  RemotePatchQueue q;
  v.rebuild(&q, [](View& view) { open(view, WidgetKind::Button, "button", "ok"); });
  // Drops the patches that created the button, so the single patch counted below can only come
  // from on_click.
  q.clear();
  WidgetRef ok = v.find_widget("ok");
  int clicks = 0;
  ok.on_click([&] { ++clicks; });
  EXPECT_EQ(notified, 1);
  EXPECT_EQ(ok.attr_value("data-qvx-clickable"), "1");
  ASSERT_EQ(q.size(), 1u);
  EXPECT_EQ(q.patches()[0].name, "data-qvx-clickable");
  auto bindings = v.click_bindings();
  ASSERT_EQ(bindings.size(), 1u);
  EXPECT_EQ(bindings[0].name, "ok");
  // Called through the binding, not the ref, to show that the list carries the registered function
  // itself.
  bindings[0].handler();
  EXPECT_EQ(clicks, 1);
  // Registered inside a pass: stored, but nobody is notified until the pass is over.
  v.rebuild(nullptr, [](View& view) {
    view.ref_for_node(open(view, WidgetKind::Button, "button", "ok"), kRootStableId, {}).on_change([](auto) {});
    // Asks for a notification in the middle of the pass. The count is still 1 after the pass, so
    // this call did not reach the dispatch.
    view.notify_bindings_changed();
  });
  EXPECT_EQ(notified, 1);
  EXPECT_EQ(v.change_bindings().size(), 1u);
}

TEST(Handlers, BindingsSkipRemovedNodesAndEmptyHandlersAndKeepUnnamedOnes) {
  View v;
  v.rebuild(nullptr, [](View& view) {
    view.ref_for_node(open(view, WidgetKind::Button, "button", "named"), kRootStableId, {}).on_click([] {});
    // A key that begins with two underscores identifies the node but gives it no widget name,
    // which is why its binding is expected with an empty name.
    view.ref_for_node(open(view, WidgetKind::Button, "button", "__unnamed"), kRootStableId, {}).on_click([] {});
    // The empty braces make an empty std::function. The node exists and was given a handler, yet
    // it must not appear in the list.
    view.ref_for_node(open(view, WidgetKind::Button, "button", "empty"), kRootStableId, {}).on_click({});
    view.ref_for_node(open(view, WidgetKind::Button, "button", "gone"), kRootStableId, {}).on_click([] {});
  });
  // Taken while the node exists and kept across its removal, to be checked at the end when the
  // node is back.
  WidgetRef gone = v.find_widget("gone");
  // Leaves out "gone", so the end of this pass removes that node together with its handler. The
  // other three are given again because a pass drops what it is not given.
  v.rebuild(nullptr, [](View& view) {
    view.ref_for_node(open(view, WidgetKind::Button, "button", "named"), kRootStableId, {}).on_click([] {});
    view.ref_for_node(open(view, WidgetKind::Button, "button", "__unnamed"), kRootStableId, {}).on_click([] {});
    view.ref_for_node(open(view, WidgetKind::Button, "button", "empty"), kRootStableId, {}).on_click({});
  });
  auto bindings = v.click_bindings();
  ASSERT_EQ(bindings.size(), 2u);
  EXPECT_EQ(bindings[0].name, "named");
  EXPECT_EQ(bindings[0].node, v.root().children[0].id);
  // A node without a widget name is bound by its id alone.
  EXPECT_EQ(bindings[1].name, "");
  EXPECT_EQ(bindings[1].node, v.root().children[1].id);
  // The handler of the removed node is gone for good, even if the node comes back.
  v.rebuild(nullptr, [](View& view) { open(view, WidgetKind::Button, "button", "gone"); });
  EXPECT_EQ(v.click_bindings().size(), 0u);
  // The old ref works again because the same key under the same parent gives the node its former
  // id. Only the handler does not come back.
  EXPECT_TRUE(gone);
}

// A pass keeps the handlers it gives and drops the others of the nodes it reuses: those its
// builder no longer gives and those set between passes. A node that loses its click handler
// loses its clickable mark with it.
TEST(Handlers, APassKeepsOnlyTheHandlersItGives) {
  View v;
  RemotePatchQueue q;
  // Opens the same button in each pass, so that what differs between the passes is just the
  // handlers set on it.
  auto const ok_button = [](View& view) {
    return view.ref_for_node(open(view, WidgetKind::Button, "button", "ok"), kRootStableId, {});
  };
  v.rebuild(&q, [&](View& view) { ok_button(view).on_click([] {}).on_commit([](auto) {}); });
  v.find_widget("ok").on_change([](auto) {});  // between passes
  ASSERT_EQ(v.change_bindings().size(), 1u);
  // Gives only the click handler again. The commit handler from the first pass and the change
  // handler set between passes must both be dropped.
  v.rebuild(&q, [&](View& view) { ok_button(view).on_click([] {}); });
  EXPECT_EQ(v.click_bindings().size(), 1u);
  EXPECT_EQ(v.change_bindings().size(), 0u);
  EXPECT_EQ(v.commit_bindings().size(), 0u);
  q.clear();
  v.rebuild(&q, [&](View& view) { ok_button(view); });
  EXPECT_EQ(v.click_bindings().size(), 0u);
  EXPECT_FALSE(v.find_widget("ok").has_attr("data-qvx-clickable"));
  // Exactly one patch: the node is reused and otherwise unchanged, so the lost mark is the only
  // thing to report.
  ASSERT_EQ(q.size(), 1u);
  EXPECT_EQ(q.patches()[0].op, RemotePatchOp::RemoveAttribute);
  EXPECT_EQ(q.patches()[0].name, "data-qvx-clickable");
}

// Registration order decides the order of the list, and a second registration keeps the place of
// the first. "a" therefore stays ahead of "b" although it was set again after it.
TEST(Handlers, RegisteringTwiceReplacesTheFunctionInPlace) {
  View v;
  v.rebuild(nullptr, [](View& view) {
    open(view, WidgetKind::Slider, "input", "a");
    open(view, WidgetKind::Slider, "input", "b");
  });
  std::string seen;
  v.find_widget("a").on_change([&](std::string_view x) { seen += "first:" + std::string(x); });
  v.find_widget("b").on_change([&](std::string_view x) { seen += "b:" + std::string(x); });
  v.find_widget("a").on_change([&](std::string_view x) { seen += "second:" + std::string(x); });
  // Commit handlers are kept apart from change handlers, so this must not replace the function set
  // just before on the same node.
  v.find_widget("a").on_commit([&](std::string_view x) { seen += "commit:" + std::string(x); });
  auto changes = v.change_bindings();
  ASSERT_EQ(changes.size(), 2u);
  EXPECT_EQ(changes[0].name, "a");
  changes[0].handler("1");
  // Only the replacement ran. Had both functions been kept, "first:1" would be in the text too.
  EXPECT_EQ(seen, "second:1");
  ASSERT_EQ(v.commit_bindings().size(), 1u);
}

// The keys "__a" and "__b" give two ids, and named then gives both nodes the name "x". Bindings
// belong to nodes, so equal names must not merge them.
TEST(Handlers, TwoNodesWithOneNameGiveTwoBindings) {
  View v;
  v.rebuild(nullptr, [](View& view) {
    view.ref_for_node(open(view, WidgetKind::Button, "button", "__a"), kRootStableId, {}).named("x").on_click([] {});
    view.ref_for_node(open(view, WidgetKind::Button, "button", "__b"), kRootStableId, {}).named("x").on_click([] {});
  });
  auto bindings = v.click_bindings();
  ASSERT_EQ(bindings.size(), 2u);
  EXPECT_EQ(bindings[0].name, "x");
  EXPECT_EQ(bindings[1].name, "x");
}

// The binding lists equal the plain search: for each handler in registration order, the first
// node with its id in pre-order, kept when it has a name and the handler is not empty.
TEST(Handlers, BindingListsEqualThePlainSearch) {
  // A fixed seed makes the tree the same in each run, so a failure can be repeated.
  std::mt19937 rng(3);
  View v;
  // The simple model that the view is compared with. It is a flat list searched from the front,
  // which keeps the order of first registration.
  std::vector<std::pair<StableId, bool>> registered;  // id, handler not empty; first registration
  auto build = [&](View& view) {
    for (int i = 0; i < 600; ++i) {
      // Closes a node in about one round of five, but never the last one on the stack, so there is
      // still a parent to build under.
      if (rng() % 5 == 0 && view.open_nodes().size() > 1) view.close_node();
      // Three keys in four come from a pool of 300 names and so repeat, often under different
      // parents. The others contain the loop index and are unique.
      std::string const key = rng() % 4 ? "w" + std::to_string(rng() % 300) : "__p" + std::to_string(i);
      // About a third of the nodes are left open, so the ones that follow are nested inside them.
      WidgetNode& n = open(view, WidgetKind::Container, "div", key, rng() % 3 == 0);
      if (rng() % 2 == 0) continue;
      bool const live = rng() % 7 != 0;
      view.set_click_handler(n, live ? std::function<void()>([] {}) : nullptr);
      // An id seen before keeps its place and only its flag changes, in the same way as
      // registering twice replaces the function in place.
      auto at = std::find_if(registered.begin(), registered.end(), [&](auto const& r) { return r.first == n.id; });
      if (at == registered.end()) {
        registered.emplace_back(n.id, live);
      } else {
        at->second = live;
      }
    }
  };
  v.rebuild(nullptr, build);
  std::vector<std::string> expected;
  for (auto const& [id, live] : registered) {
    WidgetNode const* node = v.find_id(id);
    if (node && live) expected.push_back(node->name + "@" + std::to_string(node->id));
  }
  std::vector<std::string> got;
  for (auto const& b : v.click_bindings()) got.push_back(b.name + "@" + std::to_string(b.node));
  // Keeps the comparison from passing on two empty or tiny lists. Of 600 nodes about half get a
  // handler and six in seven of those are not empty, roughly 257, so 50 leaves ample room.
  EXPECT_GT(got.size(), 50u);
  EXPECT_EQ(got, expected);
}

TEST(Handlers, AppendBetweenPassesRecordsIntoTheRememberedQueue) {
  View v;
  RemotePatchQueue q;
  v.rebuild(&q, [](View& view) { open(view, WidgetKind::Container, "div", "list"); });
  q.clear();
  // No queue is passed here. The patches must go to the one given to the last rebuild.
  v.find_widget("list").append([](View& view) {
    view.set_text(open(view, WidgetKind::Text, "#text", "__t"), "row");
    view.set_attr(open(view, WidgetKind::Button, "button", "more"), "type", "button");
  });
  // The expected ids are computed by hand from the root downwards: the list from the root, then
  // each child from the list. This also pins that an appended child is keyed under the node it is
  // appended to.
  std::string const list = element_id(keyed_id(kRootStableId, WidgetKind::Container, "list"));
  std::string const t =
      element_id(keyed_id(keyed_id(kRootStableId, WidgetKind::Container, "list"), WidgetKind::Text, "__t"));
  std::string const more =
      element_id(keyed_id(keyed_id(kRootStableId, WidgetKind::Container, "list"), WidgetKind::Button, "more"));
  std::vector<std::string> got;
  // Each patch becomes "operation id name". Patches that carry no name end in a space, which the
  // expected texts have to include.
  for (auto const& p : q.patches()) got.push_back(std::string(remote_patch_op_name(p.op)) + " " + p.id + " " + p.name);
  // The name attribute follows the creation of its element.
  EXPECT_EQ(got,
            (std::vector<std::string>{"create_text " + t + " ", "set_text " + t + " ", "create_element " + more + " ",
                                      "set_attr " + more + " data-qvx-name", "set_attr " + more + " type"}));
  EXPECT_EQ(q.patches()[0].parent_id, list);
}

TEST(Handlers, AppendWithoutReceiversChangesTheTreeOnlyAndTheNextPassTrimsIt) {
  View v;
  // The pass builds the list without children, so whatever append adds is unknown to the next pass
  // and gets trimmed by it.
  auto build = [](View& view) { open(view, WidgetKind::Container, "div", "list", true); };
  v.rebuild(nullptr, build);
  int notified = 0;
  v.set_binding_dispatch([&] { ++notified; });
  v.find_widget("list").append([](View& view) {
    view.ref_for_node(open(view, WidgetKind::Button, "button", "b"), kRootStableId, {}).on_click([] {});
  });
  EXPECT_EQ(notified, 0);  // handlers of a child build wait for the next notification or pass
  EXPECT_EQ(v.root().children[0].children.size(), 1u);
  EXPECT_FALSE(v.in_pass());
  v.rebuild(nullptr, build);
  EXPECT_TRUE(v.root().children[0].children.empty());
  EXPECT_TRUE(v.click_bindings().empty());
}

TEST(Handlers, AppendAddsAfterTheExistingChildrenAndReplaceSwapsThem) {
  View v;
  MirrorSink mirror;
  // During a pass the mirror is the sink itself. Between passes the changes reach it as steps
  // through this dispatch, without which it would fall behind after the append.
  v.set_mutation_dispatch([&](View::MutationStep const& step) { step(mirror); });
  v.rebuild(&mirror, [](View& view) {
    View::Scope s(&view, &open(view, WidgetKind::Container, "div", "list", true), 1);
    open(view, WidgetKind::Container, "p", "__row");
  });
  WidgetRef list = v.find_widget("list");
  // Uses the same key as the row that is already there. It must become a second node with an id of
  // its own, not reuse the first.
  list.append([](View& view) { open(view, WidgetKind::Container, "p", "__row"); });
  ASSERT_EQ(v.root().children[0].children.size(), 2u);
  EXPECT_NE(v.root().children[0].children[0].id, v.root().children[0].children[1].id);
  mirror.expect_mirrors(v);
  list.replace([](View& view) { view.set_text(open(view, WidgetKind::Text, "#text", "__only"), "x"); });
  ASSERT_EQ(v.root().children[0].children.size(), 1u);
  EXPECT_EQ(v.root().children[0].children[0].text, "x");
  mirror.expect_mirrors(v);
}

TEST(Handlers, AppendAndReplaceInsideAPassAreRefused) {
  View v;
  v.rebuild(nullptr, [](View& view) {
    View::Scope s(&view, &open(view, WidgetKind::Container, "div", "list", true), 1);
    open(view, WidgetKind::Container, "p", "__row");
  });
  v.rebuild(nullptr, [](View& view) {
    View::Scope s(&view, &open(view, WidgetKind::Container, "div", "list", true), 1);
    open(view, WidgetKind::Container, "p", "__row");
    // Looks the list up while the pass that builds it is still running, which is the state in
    // which both calls have to be refused.
    WidgetRef list = view.find_widget("list");
    list.append([](View& inner) { open(inner, WidgetKind::Container, "p", "__extra"); });
    list.replace([](View& inner) { open(inner, WidgetKind::Container, "p", "__extra"); });
    // Checked inside the pass, so that a child added now and trimmed at the end cannot go
    // unnoticed.
    EXPECT_EQ(view.root().children[0].children.size(), 1u);
  });
  // One entry for each refused call, in the order of the calls.
  EXPECT_EQ(v.diagnostics(), (std::vector<std::string>{"Illegal WidgetRef::append during view generation",
                                                       "Illegal WidgetRef::replace during view generation"}));
  EXPECT_EQ(v.root().children[0].children.size(), 1u);
}

TEST(Handlers, ClearInsideAPassGoesThroughThePassSink) {
  View v;
  RecordingSink sink;
  v.rebuild(nullptr,
            [](View& view) { View::Scope s(&view, &open(view, WidgetKind::Container, "div", "list", false), 1); });
  v.find_widget("list").append([](View& view) { open(view, WidgetKind::Container, "p", "__row"); });
  v.rebuild(&sink, [](View& view) {
    // Reopens the list but not its row, so the row is still in the tree when clear is called.
    open(view, WidgetKind::Container, "div", "list", true);
    view.find_widget("list").clear();
  });
  // One call in all: clear reports the row, and the trimming at the end of the pass must not
  // report it a second time.
  ASSERT_EQ(sink.calls.size(), 1u);
  // rfind with position 0 only matches at the start, so this tests for the prefix "remove ".
  EXPECT_EQ(sink.calls[0].rfind("remove ", 0), 0u);
}

TEST(Handlers, AThrowingChildBuilderRestoresThePassState) {
  View v;
  RemotePatchQueue q;
  v.rebuild(&q, [](View& view) { open(view, WidgetKind::Container, "div", "list"); });
  EXPECT_THROW(v.find_widget("list").append([](View& view) {
    // Left open on purpose, so the exception leaves a stack with more on it than the list.
    open(view, WidgetKind::Container, "p", "__row", true);
    throw std::runtime_error("no");
  }),
               std::runtime_error);
  EXPECT_FALSE(v.in_pass());
  EXPECT_EQ(v.current_sink(), nullptr);
  EXPECT_TRUE(v.open_nodes().empty());
  v.rebuild(&q, [](View& view) { open(view, WidgetKind::Container, "div", "list"); });
  // The row built before the exception stayed in the tree, and the next normal pass trims it like
  // any other child it is not given.
  EXPECT_TRUE(v.root().children[0].children.empty());
}

TEST(Handlers, ClearingAnAncestorInsideAChildBuildCutsTheSetAsideStack) {
  View v;
  MirrorSink mirror;
  v.set_mutation_dispatch([&](View::MutationStep const& step) { step(mirror); });
  v.rebuild(&mirror, [](View& view) {
    View::Scope s(&view, &open(view, WidgetKind::Container, "div", "outer", true), 1);
    open(view, WidgetKind::Container, "div", "inner");
  });
  v.find_widget("inner").append([](View& view) {
    open(view, WidgetKind::Container, "p", "__a", true);
    view.find_widget("outer").clear();  // takes the node being built under with it
    // Opened after its parents have gone. Nothing may come back into the tree from it, so "outer"
    // is expected to stay empty.
    open(view, WidgetKind::Container, "p", "__b");
  });
  EXPECT_TRUE(v.root().children[0].children.empty());
  mirror.expect_mirrors(v);
}

TEST(Handlers, AppendingToAnAncestorInsideAChildBuildKeepsTheSetAsideStackValid) {
  // The inner build grows the child list that holds a node open in the outer build; the outer
  // build must go on under that node, wherever the list has moved it.
  View v;
  MirrorSink mirror;
  v.set_mutation_dispatch([&](View::MutationStep const& step) { step(mirror); });
  v.rebuild(&mirror, [](View& view) { open(view, WidgetKind::Container, "div", "list"); });
  v.find_widget("list").append([](View& view) {
    open(view, WidgetKind::Container, "div", "__open", true);
    // A second child build starts while the first still has "__open" on its stack, and it adds
    // siblings of that very node.
    view.find_widget("list").append([](View& inner) {
      for (int i = 0; i < 40; ++i) open(inner, WidgetKind::Container, "p", "__more" + std::to_string(i));
    });
    open(view, WidgetKind::Container, "p", "__inside");
  });
  WidgetNode const& list = v.root().children.at(0);
  // The open node and the 40 added after it. "__inside" is not among them, as it belongs under the
  // first.
  ASSERT_EQ(list.children.size(), 41u);
  ASSERT_EQ(list.children[0].children.size(), 1u);
  EXPECT_EQ(list.children[0].children[0].id, keyed_id(list.children[0].id, WidgetKind::Container, "__inside"));
  mirror.expect_mirrors(v);
}

TEST(Handlers, MovingTheViewAwayInsideAChildBuildLeavesBothSidesIdle) {
  auto v = std::make_unique<View>();
  v->rebuild(nullptr, [](View& view) { open(view, WidgetKind::Container, "div", "list"); });
  std::unique_ptr<View> moved;
  v->find_widget("list").append([&](View& view) {
    open(view, WidgetKind::Container, "p", "__row", true);
    // Moves the view out from under the append that is still running. When append returns, it must
    // not write the state it set aside back into either object in a way that leaves a pass open.
    moved = std::make_unique<View>(std::move(view));
  });
  for (View const* side : {v.get(), moved.get()}) {
    EXPECT_FALSE(side->in_pass());
    EXPECT_EQ(side->depth(), 0);
    EXPECT_TRUE(side->open_nodes().empty());
    EXPECT_EQ(side->current_sink(), nullptr);
  }
  RemotePatchQueue q;
  moved->rebuild(&q, [](View&) {});
  EXPECT_EQ(q.size(), 1u);  // the list goes, reported: the pass is a pass of its own
}

TEST(Handlers, ClearingTheViewInsideAChildBuildLeavesItIdle) {
  View v;
  RemotePatchQueue q;
  v.rebuild(&q, [](View& view) { open(view, WidgetKind::Container, "div", "list"); });
  v.find_widget("list").append([](View& view) {
    view.clear();
    open(view, WidgetKind::Container, "p", "__orphan");  // starts a pass of its own
  });
  EXPECT_EQ(v.depth(), 0);
  EXPECT_FALSE(v.in_pass());
  // Whatever was recorded during the interrupted build is dropped, so the last check sees only
  // patches of the new pass.
  q.clear();
  v.rebuild(&q, [](View& view) { open(view, WidgetKind::Container, "div", "list"); });
  EXPECT_FALSE(q.empty());  // the next pass reports to its own queue again
}

}  // namespace

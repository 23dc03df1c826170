// The build pass: reuse, replacement, trimming, nesting, scopes and failure in a builder.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <stdexcept>

#include "view_test_support.hpp"

namespace {

using namespace quorvex;
using namespace quorvex::testing_support;

// A small form: a panel with a label text and a button, and a trailing note.
void form(View& v, std::string_view label, bool with_first = false) {
  // The scope keeps the panel open, so the nodes below become its children, and closes it when the
  // function returns.
  View::Scope panel(&v, &open(v, WidgetKind::Panel, "section", "panel", true, "box"), v.open_nodes().size() - 1);
  // Inserted ahead of the others, this shifts the label and the button by one slot.
  if (with_first) open(v, WidgetKind::Container, "div", "first");
  v.set_text(open(v, WidgetKind::Text, "#text", "label"), label);
  v.set_attr(open(v, WidgetKind::Button, "button", "ok"), "type", "button");
}

TEST(BuildPass, RebuildingTheSameDescriptionSendsNothing) {
  View v;
  RecordingSink first, second;
  v.rebuild(&first, [](View& view) { form(view, "Name"); });
  EXPECT_FALSE(first.calls.empty());
  // The same keys, kinds, tags and values meet the existing nodes slot by slot, so there is
  // nothing to send.
  v.rebuild(&second, [](View& view) { form(view, "Name"); });
  EXPECT_TRUE(second.calls.empty());
}

TEST(BuildPass, ChangedLabelSendsOneSetText) {
  View v;
  RecordingSink sink;
  v.rebuild(nullptr, [](View& view) { form(view, "Name"); });
  v.rebuild(&sink, [](View& view) { form(view, "Title"); });
  // An id derives from the parent's id, the kind and the key, so the label's id has to be built by
  // way of the panel's.
  std::string const label =
      element_id(keyed_id(keyed_id(kRootStableId, WidgetKind::Panel, "panel"), WidgetKind::Text, "label"));
  EXPECT_EQ(sink.calls, std::vector<std::string>{"set_text " + label + " Title"});
}

TEST(BuildPass, NewFirstChildReplacesEverySiblingFromThere) {
  View v;
  MirrorSink mirror;
  v.rebuild(&mirror, [](View& view) { form(view, "Name"); });
  RecordingSink sink;
  // Nodes are reused by position. The first slot now holds another key, so the children from there
  // on are dropped and created again.
  v.rebuild(&sink, [](View& view) { form(view, "Name", true); });
  uint64_t const panel = keyed_id(kRootStableId, WidgetKind::Panel, "panel");
  std::string const p = element_id(panel);
  std::string const first = element_id(keyed_id(panel, WidgetKind::Container, "first"));
  std::string const label = element_id(keyed_id(panel, WidgetKind::Text, "label"));
  std::string const ok = element_id(keyed_id(panel, WidgetKind::Button, "ok"));
  // The label and the button come back under their old ids, which is why the removals must go out
  // before the creations. Their attributes are sent again as well, since the new elements start
  // without them.
  EXPECT_EQ(sink.calls, (std::vector<std::string>{
                            "remove " + label,
                            "remove " + ok,
                            "create_element " + first + " " + p + " 0 div",
                            "create_text " + label + " " + p + " 1",
                            "set_text " + label + " Name",
                            "create_element " + ok + " " + p + " 2 button",
                            "set_attribute " + first + " data-qvx-name=first",
                            "set_attribute " + label + " data-qvx-name=label",
                            "set_attribute " + ok + " data-qvx-name=ok",
                            "set_attribute " + ok + " type=button",
                        }));
}

TEST(BuildPass, ChangingOnlyTheTagReplacesTheNode) {
  View v;
  v.rebuild(nullptr, [](View& view) { open(view, WidgetKind::Container, "div", "x"); });
  RecordingSink sink;
  // The kind and key are unchanged, so the id is too, but an element's tag cannot be changed in
  // place. The node is removed and created again under the same id.
  v.rebuild(&sink, [](View& view) { open(view, WidgetKind::Container, "span", "x"); });
  std::string const x = element_id(keyed_id(kRootStableId, WidgetKind::Container, "x"));
  ASSERT_GE(sink.calls.size(), 2u);
  EXPECT_EQ(sink.calls[0], "remove " + x);
  EXPECT_EQ(sink.calls[1], "create_element " + x + " - 0 span");
}

TEST(BuildPass, ReopeningANodeClosedDropsItsChildren) {
  View v;
  v.rebuild(nullptr, [](View& view) {
    View::Scope s(&view, &open(view, WidgetKind::Container, "div", "box", true), 1);
    open(view, WidgetKind::Container, "p", "inner");
  });
  RecordingSink sink;
  // Opened without being kept open, the node takes no children in this pass, so the one from
  // before is removed.
  v.rebuild(&sink, [](View& view) { open(view, WidgetKind::Container, "div", "box", false); });
  uint64_t const box = keyed_id(kRootStableId, WidgetKind::Container, "box");
  EXPECT_EQ(sink.calls,
            std::vector<std::string>{"remove " + element_id(keyed_id(box, WidgetKind::Container, "inner"))});
  EXPECT_TRUE(v.root().children[0].children.empty());
}

TEST(BuildPass, EndRemovesRootChildrenNotVisited) {
  View v;
  v.rebuild(nullptr, [](View& view) {
    open(view, WidgetKind::Container, "div", "a");
    open(view, WidgetKind::Container, "div", "b");
  });
  RecordingSink sink;
  // "b" is not visited, so it stays until end() trims what lies beyond the last visited child.
  v.rebuild(&sink, [](View& view) { open(view, WidgetKind::Container, "div", "a"); });
  EXPECT_EQ(sink.calls,
            std::vector<std::string>{"remove " + element_id(keyed_id(kRootStableId, WidgetKind::Container, "b"))});
}

TEST(BuildPass, OpenNodeOutsideAPassStartsAnUnreportedPass) {
  View v;
  // Opening a node while idle begins a pass without a sink, which the caller has to end. If it
  // stayed open, the rebuild below would nest inside it and its sink would be ignored.
  open(v, WidgetKind::Container, "div", "a");
  EXPECT_TRUE(v.in_pass());
  EXPECT_EQ(v.depth(), 1);
  v.end();
  RecordingSink sink;
  v.rebuild(&sink, [](View& view) { open(view, WidgetKind::Container, "div", "a"); });
  EXPECT_TRUE(sink.calls.empty());
}

TEST(BuildPass, NestedBeginWalksFromTheRootAgainAndKeepsTheFirstSink) {
  View v;
  RecordingSink outer, inner;
  v.begin(&outer);
  open(v, WidgetKind::Container, "div", "a");
  // A nested begin raises the depth and sets the walk back to the root's first slot. The new sink
  // is ignored because the pass already has one.
  v.begin(&inner);
  EXPECT_EQ(v.depth(), 2);
  open(v, WidgetKind::Container, "div", "b");  // replaces "a" from the first slot
  // Ends only the inner level; the pass goes on until the outer end().
  v.end();
  EXPECT_TRUE(v.in_pass());
  v.end();
  EXPECT_FALSE(v.in_pass());
  EXPECT_TRUE(inner.calls.empty());
  std::string const a = element_id(keyed_id(kRootStableId, WidgetKind::Container, "a"));
  std::string const b = element_id(keyed_id(kRootStableId, WidgetKind::Container, "b"));
  ASSERT_GE(outer.calls.size(), 3u);
  EXPECT_EQ(outer.calls[0], "create_element " + a + " - 0 div");
  EXPECT_EQ(outer.calls[1], "remove " + a);
  EXPECT_EQ(outer.calls[2], "create_element " + b + " - 0 div");
}

TEST(BuildPass, CloseNodeNeverClosesTheRootAndCloseToZeroKeepsIt) {
  View v;
  v.begin(nullptr);
  // Only the root is open here, and it has to stay as the parent for whatever comes next.
  v.close_node();
  EXPECT_EQ(v.open_nodes().size(), 1u);
  open(v, WidgetKind::Container, "div", "a", true);
  open(v, WidgetKind::Container, "div", "b", true);
  // Three nodes are open. Asked to go down to zero, it stops at one, the root, which only end()
  // takes off the stack.
  EXPECT_EQ(v.close_to(0), 1u);
  v.end();
  EXPECT_TRUE(v.open_nodes().empty());
}

TEST(BuildPass, ScopeClosesWhatWasLeftOpenInside) {
  View v;
  v.begin(nullptr);
  {
    // The scope remembers the level 1 to go back to, so its destructor closes the card and also
    // "inner", which the builder left open.
    View::Scope s(&v, &open(v, WidgetKind::Card, "section", "card", true), 1);
    open(v, WidgetKind::Container, "div", "inner", true);
    EXPECT_EQ(v.open_nodes().size(), 3u);
  }
  EXPECT_EQ(v.open_nodes().size(), 1u);
  v.end();
}

TEST(BuildPass, MovedScopeClosesOnceAndAssignmentClosesTheTarget) {
  View v;
  v.begin(nullptr);
  View::Scope a(&v, &open(v, WidgetKind::Container, "div", "a", true), 1);
  // The move empties the source. Otherwise both destructors would try to close "a".
  View::Scope moved(std::move(a));
  EXPECT_FALSE(a);
  EXPECT_TRUE(moved);
  // "b" opens inside "a", so its level is 2: the root and "a" stay open once it closes.
  View::Scope b(&v, &open(v, WidgetKind::Container, "div", "b", true), 2);
  EXPECT_EQ(v.open_nodes().size(), 3u);
  b = View::Scope();  // closes "b"
  EXPECT_EQ(v.open_nodes().size(), 2u);
  // Assigning a scope to itself must not close its node, so the stack keeps its two entries.
  moved = std::move(moved);
  EXPECT_EQ(v.open_nodes().size(), 2u);
  // "moved" still holds "a" here; its destructor runs after the pass is over and finds the stack
  // empty.
  v.end();
}

TEST(BuildPass, ScopeOutlivingItsViewDoesNothing) {
  auto v = std::make_unique<View>();
  v->begin(nullptr);
  View::Scope s(v.get(), &open(*v, WidgetKind::Container, "div", "a", true), 1);
  // The view goes first, in the middle of a pass. The scope must learn of it, since its destructor
  // runs later and would otherwise use a dead view.
  v.reset();
  EXPECT_FALSE(s);
  EXPECT_EQ(s.resolve_owner(), nullptr);
}

TEST(BuildPass, CurrentPanelIdIsTheInnermostCardRootOrContainer) {
  View v;
  v.begin(nullptr);
  open(v, WidgetKind::Panel, "section", "p", true);
  // A Panel node does not count in this search, so the answer skips it and falls to the root.
  EXPECT_EQ(current_panel_id(v.open_nodes()), kRootStableId);
  v.close_node();
  WidgetNode& card = open(v, WidgetKind::Card, "section", "c", true);
  open(v, WidgetKind::Panel, "section", "p2", true);
  // The card wins although "p2" lies deeper, again because that one is a Panel.
  EXPECT_EQ(current_panel_id(v.open_nodes()), card.id);
  v.end();
  EXPECT_EQ(current_panel_id({}), 0u);
  WidgetNode lone;
  lone.id = 7;
  lone.kind = WidgetKind::Button;
  // With no node of a matching kind on the stack, the result is the id of the single entry and not
  // 0.
  EXPECT_EQ(current_panel_id({&lone}), 7u);
}

TEST(BuildPass, ThrowingBuilderLeavesTheViewIdleAndTheSinkConsistent) {
  View v;
  MirrorSink mirror;
  v.rebuild(&mirror, [](View& view) {
    form(view, "Name");
    open(view, WidgetKind::Container, "div", "tail");
  });
  EXPECT_THROW(v.rebuild(&mirror,
                         [](View& view) {
                           view.begin(nullptr);  // a nested level the builder never ends
                           View::Scope panel(&view, &open(view, WidgetKind::Panel, "section", "panel", true), 1);
                           // Text goes to the sink at once, whereas the title set below is still
                           // waiting when the exception is thrown.
                           view.set_text(open(view, WidgetKind::Text, "#text", "label"), "Changed");
                           open(view, WidgetKind::Container, "div", "deep", true);
                           view.set_attr(open(view, WidgetKind::Button, "button", "b"), "title", "t");
                           throw std::runtime_error("builder failed");
                         }),
               std::runtime_error);
  // Both levels must be unwound: the one of rebuild() and the one begun inside the builder.
  EXPECT_EQ(v.depth(), 0);
  EXPECT_FALSE(v.in_pass());
  EXPECT_TRUE(v.open_nodes().empty());
  // The tree is half changed, but the sink's model must match it exactly, or later diffs would
  // build on a wrong state.
  mirror.expect_mirrors(v);
  // The View is usable again.
  v.rebuild(&mirror, [](View& view) { form(view, "Again"); });
  EXPECT_EQ(v.depth(), 0);
  mirror.expect_mirrors(v);
}

TEST(BuildPass, ThrowingNestedRebuildLeavesOnlyItsOwnLevel) {
  View v;
  v.begin(nullptr);
  // The throw unwinds the inner level alone. The outer pass was begun by the test, so ending it is
  // left to the test.
  EXPECT_THROW(v.rebuild(nullptr, [](View&) { throw 1; }), int);
  EXPECT_EQ(v.depth(), 1);
  EXPECT_TRUE(v.in_pass());
  v.end();
  EXPECT_EQ(v.depth(), 0);
}

TEST(BuildPass, ABuilderThatMovesTheViewAwayAndThrowsLeavesBothIdle) {
  View v;
  std::unique_ptr<View> moved;
  EXPECT_THROW(v.rebuild(nullptr,
                         [&](View& view) {
                           open(view, WidgetKind::Container, "div", "a");
                           // Moves the view away while its pass is running, so the cleanup after
                           // the throw has to reset the new object as well as the emptied one.
                           moved = std::make_unique<View>(std::move(view));
                           throw std::runtime_error("builder failed");
                         }),
               std::runtime_error);
  EXPECT_EQ(v.depth(), 0);
  EXPECT_EQ(moved->depth(), 0);
  RecordingSink sink;
  moved->rebuild(&sink, [](View&) {});
  EXPECT_EQ(sink.calls.size(), 1u);  // "a" goes, reported: not swallowed as a nested level
}

TEST(BuildPass, ClearingAnOpenAncestorCutsTheOpenStack) {
  View v;
  MirrorSink mirror;
  v.rebuild(&mirror, [](View& view) {
    WidgetNode& outer = open(view, WidgetKind::Container, "div", "outer", true);
    open(view, WidgetKind::Container, "div", "mid", true);
    open(view, WidgetKind::Container, "div", "leaf", true);
    view.clear_children(outer);  // "mid" and "leaf" were open
    // Clearing must also cut the stack back to the root and "outer". The entries for "mid" and
    // "leaf" would otherwise point at destroyed nodes.
    EXPECT_EQ(view.open_nodes().size(), 2u);
    // Lands under "outer", now the innermost open node.
    open(view, WidgetKind::Container, "div", "after");
  });
  ASSERT_EQ(v.root().children.size(), 1u);
  ASSERT_EQ(v.root().children[0].children.size(), 1u);
  EXPECT_EQ(v.root().children[0].children[0].name, "after");
  mirror.expect_mirrors(v);
}

TEST(BuildPass, KeysOfChildrenClearedMidPassAreFreeAgain) {
  // Enough children for the sibling index: clearing them under an open descendant must not
  // leave their ids behind to make the same keys look repeated.
  View v;
  MirrorSink mirror;
  v.rebuild(&mirror, [](View& view) {
    WidgetNode& outer = open(view, WidgetKind::Container, "div", "__outer", true);
    for (int i = 0; i < 20; ++i) open(view, WidgetKind::Container, "p", "k" + std::to_string(i));
    // Kept open so that the clearing is done from below the node that loses its children.
    open(view, WidgetKind::Container, "div", "__mid", true);
    view.clear_children(outer);
    for (int i = 0; i < 20; ++i) open(view, WidgetKind::Container, "p", "k" + std::to_string(i));
  });
  WidgetNode const& outer = v.root().children.at(0);
  ASSERT_EQ(outer.children.size(), 20u);
  for (int i = 0; i < 20; ++i) {
    // A key taken for a repeat would get another id, so equality with the plain keyed id shows
    // that the old ones were forgotten.
    EXPECT_EQ(outer.children[i].id, keyed_id(outer.id, WidgetKind::Container, "k" + std::to_string(i))) << i;
  }
  mirror.expect_mirrors(v);
}

TEST(BuildPass, DeepTreesBuildFlushAndDieWithoutRecursion) {
  constexpr int kDepth = 100000;
  auto v = std::make_unique<View>();
  RemotePatchQueue queue;
  v->rebuild(&queue, [](View& view) {
    // Each node opens inside the previous one, giving a single chain 100000 levels deep. Recursion
    // over it could exhaust the call stack.
    for (int i = 0; i < kDepth; ++i) view.set_attr(open(view, WidgetKind::Container, "div", "__n", true), "k", "v");
  });
  EXPECT_EQ(queue.size(), size_t(kDepth) * 2);  // create, attribute
  queue.clear();
  v->rebuild(&queue, [](View&) {});
  // One removal of the topmost node stands for the whole chain.
  EXPECT_EQ(queue.size(), 1u);
  // Builds the chain again so that destroying the view below has a deep tree to take down.
  v->rebuild(nullptr, [](View& view) {
    for (int i = 0; i < kDepth; ++i) open(view, WidgetKind::Container, "div", "__n", true);
  });
  v.reset();
}

// A node created in a pass reaches the sink with the attributes it has then (its name among
// them); what the pass changes afterwards, taking the name away included, follows as a change.
TEST(BuildPass, ANameGivenAtCreationAndTakenAwayIsReportedAsRemoved) {
  View v;
  MirrorSink mirror;
  v.rebuild(&mirror, [](View&) {});
  v.rebuild(&mirror, [](View& view) {
    WidgetNode& n = open(view, WidgetKind::Container, "div", "ok");
    // The creation already carried the name taken from the key, so it has to be withdrawn by an
    // explicit removal. Comparing only the start and end of the pass would miss it.
    view.set_widget_name(n, "");
    view.set_attr(n, "title", "t");
    // Set and removed within the pass, the title must leave no trace in the tree or in the sink.
    view.remove_attr(n, "title");
  });
  mirror.expect_mirrors(v);
  EXPECT_TRUE(v.root().children.at(0).attrs.empty());
}

// Every node of the tree in pre-order as "<element id> <text>".
std::vector<std::string> node_texts(View const& v) {
  std::vector<std::string> out;
  // An explicit stack replaces recursion. Children are pushed in reverse so that the first one is
  // popped first, which gives pre-order.
  std::vector<WidgetNode const*> work{&v.root()};
  while (!work.empty()) {
    WidgetNode const* n = work.back();
    work.pop_back();
    out.push_back(n->element_id + " " + n->text);
    for (auto c = n->children.rbegin(); c != n->children.rend(); ++c) work.push_back(&*c);
  }
  return out;
}

// Random rebuilds of a random tree: the model kept by the sink must equal the View's tree, whose
// nodes and texts are those of a fresh build of the same description.
TEST(BuildPass, RandomRebuildsKeepTheSinkInStep) {
  // A fixed seed makes a failing round repeatable.
  std::mt19937 rng(7);
  View v;
  MirrorSink mirror;
  for (int round = 0; round < 200; ++round) {
    // Each round keeps its own seed so that the same description can be produced a second time.
    uint32_t const seed = rng();
    std::mt19937 shape(seed);
    auto build = [&](View& view) {
      int const count = int(shape() % 40);
      for (int i = 0; i < count; ++i) {
        int const action = int(shape() % 8);
        // A third of the nodes get an empty key and the rest share twelve keys, so with up to 39
        // steps a round repeated keys are common.
        std::string const key = shape() % 3 ? "k" + std::to_string(shape() % 12) : std::string();
        // With only the root open there is nothing to close, and action 0 falls through to
        // building an element.
        if (action == 0 && view.open_nodes().size() > 1) {
          view.close_node();
        } else if (action == 1) {
          view.set_text(open(view, WidgetKind::Text, "#text", key), std::to_string(shape() % 3));
        } else {
          // Two of the eight actions keep the node open, which is how the tree gains depth.
          bool const keep_open = action == 2 || action == 3;
          char const* tag = shape() % 4 ? "div" : "span";
          WidgetNode& n = open(view, WidgetKind::Container, tag, key, keep_open, shape() % 2 ? "c" : "");
          if (shape() % 3 == 0) view.set_attr(n, "title", std::to_string(shape() % 3));
          if (shape() % 5 == 0) view.remove_attr(n, "title");
          if (shape() % 4 == 0) view.set_attr(n, "style", shape() % 2 ? "a:1" : "b:2");
          if (shape() % 3 == 0) view.set_text(n, std::to_string(shape() % 3));
        }
      }
    };
    v.rebuild(&mirror, build);
    mirror.expect_mirrors(v);
    View fresh;
    // The builder draws from this generator as it runs, so it has to be rewound before the second
    // build or the two descriptions would differ.
    shape.seed(seed);
    fresh.rebuild(static_cast<ViewSink*>(nullptr), build);
    // Only ids and texts are compared here, as node_texts leaves attributes out.
    EXPECT_EQ(node_texts(v), node_texts(fresh)) << "round " << round;
    // Stops after the first bad round, since later ones would start from a tree that is already
    // wrong.
    if (HasFatalFailure() || HasNonfatalFailure()) break;
  }
}

}  // namespace

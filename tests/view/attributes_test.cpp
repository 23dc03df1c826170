// Attribute diffs, style merging, texts, widget names and selectors.
#include <gtest/gtest.h>

#include "framework/app/view/text_rules.hpp"
#include "view_test_support.hpp"

namespace {

using namespace quorvex;
using namespace quorvex::testing_support;

std::string const kBox = element_id(keyed_id(kRootStableId, WidgetKind::Container, "box"));

// Runs `edit` on the node "box" in a pass reporting to a fresh recorder; returns the calls.
template <class Edit>
std::vector<std::string> pass_calls(View& v, Edit edit) {
  RecordingSink sink;
  // The key's "__" prefix keeps it from becoming the widget name, so no data-qvx-name change mixes
  // with the expected calls. Calling this again on the same View finds the node from the previous
  // pass, and only the changes show up.
  v.rebuild(&sink, [&](View& view) { edit(view, open(view, WidgetKind::Container, "div", "__box")); });
  return sink.calls;
}

// The edit is a plain function pointer, so the lambdas in the table cannot capture. The calls are
// those expected from the second pass, in order.
struct DiffCase {
  char const* what;
  void (*edit)(View&, WidgetNode&);
  std::vector<std::string> calls;
};

TEST(AttributeDiff, OnlyTheNetDifferenceOfAPassIsReported) {
  std::string const box = element_id(keyed_id(kRootStableId, WidgetKind::Container, "__box"));
  DiffCase const cases[] = {
      {"a to b", [](View& v, WidgetNode& n) { v.set_attr(n, "title", "b"); }, {"set_attribute " + box + " title=b"}},
      {"b and back to a",
       [](View& v, WidgetNode& n) {
         // Both writes happen, but the end of the pass compares with the value held before it,
         // "a", so nothing is left to report.
         v.set_attr(n, "title", "b");
         v.set_attr(n, "title", "a");
       },
       {}},
      {"unchanged", [](View& v, WidgetNode& n) { v.set_attr(n, "title", "a"); }, {}},
      {"removed and set again",
       [](View& v, WidgetNode& n) {
         // Removing and restoring the same value leaves no net difference either.
         v.remove_attr(n, "title");
         v.set_attr(n, "title", "a");
       },
       {}},
      {"removed after a set",
       [](View& v, WidgetNode& n) {
         // The removal is made first but expected last: a node's set attributes are reported ahead
         // of its removed ones.
         v.remove_attr(n, "title");
         v.set_attr(n, "lang", "en");
       },
       {"set_attribute " + box + " lang=en", "remove_attribute " + box + " title"}},
      {"absent attribute removed", [](View& v, WidgetNode& n) { v.remove_attr(n, "hidden"); }, {}},
  };
  for (DiffCase const& c : cases) {
    View v;
    // Builds the baseline title=a. Its create calls land in a recorder of their own and do not
    // reach the comparison below.
    pass_calls(v, [](View& view, WidgetNode& n) { view.set_attr(n, "title", "a"); });
    EXPECT_EQ(pass_calls(v, c.edit), c.calls) << c.what;
  }
}

TEST(AttributeDiff, AttributesComeAfterEveryStructuralChangeInPreOrder) {
  View v;
  RemotePatchQueue q;
  v.rebuild(&q, [](View& view) {
    WidgetNode& outer = open(view, WidgetKind::Container, "div", "__outer", true);
    // Set before the children exist, yet expected after their create patches: attributes wait for
    // the end of the pass, while structure and text go out as they happen.
    view.set_attr(outer, "title", "o");
    view.set_text(open(view, WidgetKind::Text, "#text", "__t"), "hi");
    view.set_attr(open(view, WidgetKind::Container, "span", "__s"), "title", "s");
  });
  std::vector<RemotePatchOp> ops;
  for (auto const& p : q.patches()) ops.push_back(p.op);
  EXPECT_EQ(ops, (std::vector<RemotePatchOp>{RemotePatchOp::CreateElement, RemotePatchOp::CreateText,
                                             RemotePatchOp::SetText, RemotePatchOp::CreateElement,
                                             RemotePatchOp::SetAttribute, RemotePatchOp::SetAttribute}));
  // Patch 4 is the first attribute patch. It belongs to the outer node, since a parent comes
  // before its children in pre-order.
  EXPECT_EQ(q.patches()[4].id, element_id(keyed_id(kRootStableId, WidgetKind::Container, "__outer")));
}

TEST(AttributeDiff, APassWithoutASinkDropsItsDiffs) {
  View v;
  v.rebuild(nullptr,
            [](View& view) { view.set_attr(open(view, WidgetKind::Container, "div", "__box"), "title", "a"); });
  // Without a sink the pass must still clear the pending flag and the saved old values. If they
  // stayed, the next pass would compare against a stale state.
  EXPECT_FALSE(v.root().children[0].diff_pending);
  EXPECT_TRUE(v.root().children[0].snapshot.empty());
  RecordingSink sink;
  v.rebuild(&sink, [](View& view) { view.set_attr(open(view, WidgetKind::Container, "div", "__box"), "title", "a"); });
  // The node already matches the description, so this sink hears nothing, not even of the creation
  // the earlier pass left unreported.
  EXPECT_TRUE(sink.calls.empty());
}

TEST(StyleMerge, LaterDeclarationsReplaceEarlierOnesInPlace) {
  // The new width takes the old one's position and keeps its own spacing, while margin is new and
  // goes to the end.
  EXPECT_EQ(detail::merge_style("color: red; width:10px", "width: 20px;margin:0"), "color: red;width: 20px;margin:0");
  // Empty declarations vanish and blanks around a key are ignored, so "b " and "b" name the same
  // property.
  EXPECT_EQ(detail::merge_style(" ; a:1;;\tb :2\t", "b:3"), "a:1;b:3");
  EXPECT_EQ(detail::merge_style("A:1", "a:2"), "A:1;a:2");  // property keys are case-sensitive
  // A piece without a colon is kept as it stands.
  EXPECT_EQ(detail::merge_style("", "flag"), "flag");
}

TEST(StyleMerge, StylesOfOneVisitMergeAndTheNextVisitReplaces) {
  View v;
  auto style_of = [&] { return v.root().children[0].find_attr("style")->value; };
  pass_calls(v, [](View& view, WidgetNode& n) {
    view.set_attr(n, "style", "a:1");
    // A second style within the same visit adds to the first instead of replacing it.
    view.set_attr(n, "style", "b:2");
  });
  EXPECT_EQ(style_of(), "a:1;b:2");
  // The first style set in a new visit starts afresh: "a:1" from the previous pass must not
  // survive, or a dropped declaration could not disappear.
  pass_calls(v, [](View& view, WidgetNode& n) { view.set_attr(n, "style", "b:2"); });
  EXPECT_EQ(style_of(), "b:2");
  v.set_attr(v.root().children[0], "style", "c:3");  // outside a pass: replaced, never merged
  EXPECT_EQ(style_of(), "c:3");
}

TEST(Text, ChangesInAPassArriveAtOnceAndRawHtmlAsMarkup) {
  View v;
  RecordingSink sink;
  v.rebuild(&sink, [](View& view) {
    WidgetNode& n = open(view, WidgetKind::Container, "p", "__p");
    // Set before the text but expected as the last call, because text is sent at once and
    // attributes at the end of the pass.
    view.set_attr(n, "title", "t");
    view.set_text(n, "para");
    view.set_text(open(view, WidgetKind::RawHtml, "#html", "__h"), "<b>x</b>");
    view.set_text(view.root().children[0], "para");  // unchanged: nothing (`n` moved with its siblings)
  });
  std::string const p = element_id(keyed_id(kRootStableId, WidgetKind::Container, "__p"));
  std::string const h = element_id(keyed_id(kRootStableId, WidgetKind::RawHtml, "__h"));
  // A create call shows the id, the parent, the index among its siblings and, for elements, the
  // tag. A "-" stands for the root as parent.
  EXPECT_EQ(sink.calls, (std::vector<std::string>{"create_element " + p + " - 0 p", "set_text " + p + " para",
                                                  "create_raw_html " + h + " - 1", "set_raw_html " + h + " <b>x</b>",
                                                  "set_attribute " + p + " title=t"}));
}

TEST(Names, DuplicateNamesAreReportedAndTheNewestHolderWins) {
  View v;
  v.begin(nullptr);
  open(v, WidgetKind::Button, "button", "__a");
  open(v, WidgetKind::Button, "button", "__b");
  // The references are taken only after both nodes are open, since opening a sibling can move the
  // earlier ones in memory.
  WidgetNode& a = v.root().children[0];
  WidgetNode& b = v.root().children[1];
  v.set_widget_name(a, "save");
  v.set_widget_name(a, "save");  // its own name again: no diagnostic
  EXPECT_TRUE(v.diagnostics().empty());
  v.set_widget_name(b, "save");
  // Repeating the clash must not add a second message.
  v.set_widget_name(b, "save");
  v.end();
  // Read after end(), because only a finished pass can tell a duplicate from a name that has
  // moved.
  EXPECT_EQ(v.diagnostics(), std::vector<std::string>{"Duplicate widget id: save"});
  // This lookup walks the tree, so it finds the first holder even though the second took the name
  // later.
  EXPECT_EQ(v.find_widget_node_under(kRootStableId, "save"), &v.root().children[0]);  // first in pre-order
  v.clear_diagnostics();
  EXPECT_TRUE(v.diagnostics().empty());
}

// A widget whose place in the tree changes between passes (a panel docked elsewhere) takes its
// name along: no diagnostic, whether its new place comes before or after the old one. A name held
// at two places after the pass is a duplicate, reported once.
TEST(Names, ANameThatMovesInAPassIsNoDuplicate) {
  // Two containers, "__b" before "__a"; each holds the widget "moving" when asked to.
  auto build = [](View& v, bool in_b, bool in_a) {
    // Both containers are built in each pass, so only the button changes its place.
    v.rebuild(static_cast<ViewSink*>(nullptr), [&](View& view) {
      for (auto [key, holds] : {std::pair{"__b", in_b}, std::pair{"__a", in_a}}) {
        open(view, WidgetKind::Container, "div", key, true);
        if (holds) open(view, WidgetKind::Button, "button", "moving");
        // Without this the second container would open inside the first and not beside it.
        view.close_node();
      }
    });
  };
  struct Case {
    // The first pair of flags places the widget in pass one, the second pair in pass two. The last
    // two rows keep the old holder and add another, which makes a real duplicate.
    char const* what;
    bool first_b, first_a, then_b, then_a;
    std::vector<std::string> diagnostics;
  } const cases[] = {
      {"forward, to an earlier place", false, true, true, false, {}},
      {"back, to a later place", true, false, false, true, {}},
      {"kept and added before it", false, true, true, true, {"Duplicate widget id: moving"}},
      {"kept and added after it", true, false, true, true, {"Duplicate widget id: moving"}},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    View v;
    build(v, c.first_b, c.first_a);
    ASSERT_TRUE(v.diagnostics().empty());
    build(v, c.then_b, c.then_a);
    EXPECT_EQ(v.diagnostics(), c.diagnostics);
    // The name belongs to the widget at its new place.
    WidgetNode const& added = v.root().children[c.first_b ? 1 : 0].children.at(0);
    EXPECT_EQ(added.name, "moving");
    // Lookup by name gives the newly added holder, even in the last row, where the older one comes
    // first in the tree.
    EXPECT_EQ(v.find_id(v.find_widget("moving").id()), &added);
    // And the next pass, with nothing moving, reports nothing.
    v.clear_diagnostics();
    build(v, c.then_b, c.then_a);
    EXPECT_TRUE(v.diagnostics().empty());
  }
}

TEST(Names, EmptyNameRemovesTheNameAttribute) {
  View v;
  // A key without the "__" prefix also becomes the widget's name, so the node starts out as
  // "save".
  v.rebuild(nullptr, [](View& view) { open(view, WidgetKind::Button, "button", "save"); });
  WidgetRef ref = v.ref_for_node(v.root().children[0], kRootStableId, {});
  EXPECT_EQ(ref.own_name(), "save");
  // The reference still works after the pass has ended, and an empty name drops the attribute
  // instead of storing an empty value.
  ref.named("");
  EXPECT_EQ(v.root().children[0].find_attr("data-qvx-name"), nullptr);
  EXPECT_EQ(ref.own_name(), "");
}

struct NormalCase {
  std::string_view name;
  std::string_view normal;
};

// The normal form trims blanks, strips one known prefix, lowercases, and turns runs of "-" and "_"
// into a single "-". The prefix is matched before lowercasing, so "Data-Bs-Theme" keeps its prefix
// while "data-bs-theme" becomes "theme". An empty result means that the name is invalid or nothing
// is left of it.
TEST(Selectors, NormalForm) {
  NormalCase const cases[] = {
      {"Data-Bs-Theme", "data-bs-theme"},
      {"data-qvx-Size", "size"},
      {"  accent_color ", "accent-color"},
      {"size!", ""},
      {"data-bs-theme", "theme"},
      {"data-plx-a--b__c", "a-b-c"},
      {"data-qvx-", ""},
      {"data-bs-", ""},
      {"\xc3\xa9", ""},
      {"ACCENT", "accent"},
      {"data-qvx-data-plx-x", "data-plx-x"},
  };
  for (NormalCase c : cases) EXPECT_EQ(detail::selector_normal_form(c.name), c.normal) << c.name;
}

TEST(Selectors, DocumentSelectorsFollowThePersonality) {
  View pellax(ViewTheme::Pellax);
  // Under this theme density is written under two prefixes, while size gets only the data-qvx one
  // and has "medium" shortened to "md".
  pellax.selector("data-qvx-density", "compact").selector("size", "medium");
  EXPECT_EQ(pellax.document_attrs(),
            (std::vector<WidgetAttribute>{
                {"data-qvx-density", "compact"}, {"data-plx-density", "compact"}, {"data-qvx-size", "md"}}));
  View plain(ViewTheme::Plain);
  // The plain theme adds no second attribute and leaves the value as it was given.
  plain.selector("size", "medium");
  EXPECT_EQ(plain.document_attrs(), (std::vector<WidgetAttribute>{{"data-qvx-size", "medium"}}));
  View bootstrap(ViewTheme::Bootstrap);
  // Here theme gets a data-bs twin, the attribute Bootstrap itself reads.
  bootstrap.selector("theme", "dark");
  EXPECT_EQ(bootstrap.document_attrs(),
            (std::vector<WidgetAttribute>{{"data-qvx-theme", "dark"}, {"data-bs-theme", "dark"}}));
}

TEST(Selectors, InvalidNamesAreReportedAsPassed) {
  View v;
  v.selector("\xc3\xa9", "x");
  // Nothing is left of "--" once normalised. The message quotes the name as the caller wrote it,
  // and no attribute is stored.
  v.selector("--", "x");
  EXPECT_EQ(v.diagnostics(),
            (std::vector<std::string>{"Invalid selector name: \xc3\xa9", "Invalid selector name: --"}));
  EXPECT_TRUE(v.document_attrs().empty());
}

TEST(Selectors, NodeSelectorsAreAttributeChanges) {
  View v(ViewTheme::Pellax);
  // "Accent" is normalised first, so the lowercase spelling in the second pass below leads to the
  // same two attributes and sends nothing.
  auto calls = pass_calls(v, [](View& view, WidgetNode& n) { view.set_selector(n, "Accent", "teal"); });
  std::string const box = element_id(keyed_id(kRootStableId, WidgetKind::Container, "__box"));
  EXPECT_EQ(calls, (std::vector<std::string>{"create_element " + box + " - 0 div",
                                             "set_attribute " + box + " data-qvx-accent=teal",
                                             "set_attribute " + box + " data-plx-accent=teal"}));
  EXPECT_TRUE(pass_calls(v, [](View& view, WidgetNode& n) { view.set_selector(n, "accent", "teal"); }).empty());
}

struct ClassCase {
  std::string_view before;  // "-" for no class attribute
  std::string_view token;
  std::string_view after;
};

TEST(Classes, AddClassAppendsAMissingToken) {
  // The token is compared whole with the parts between spaces. "a b" therefore matches neither "a"
  // nor "b" and is appended, giving "a b a b". A tab does not separate, so "x\ty" counts as one
  // token and "y" is added. An empty token changes nothing, and existing double spaces stay.
  ClassCase const cases[] = {{"a b", "a", "a b"},   {"-", "a", "a"}, {"a b", "a b", "a b a b"},
                             {"x  y", "y", "x  y"}, {"x", "", "x"},  {"x\ty", "y", "x\ty y"}};
  for (ClassCase c : cases) {
    View v;
    v.rebuild(nullptr, [&](View& view) {
      WidgetNode& n = open(view, WidgetKind::Container, "div", "__n");
      if (c.before != "-") view.set_attr(n, "class", c.before);
      view.ref_for_node(n, kRootStableId, {}).add_class(c.token);
    });
    WidgetAttribute const* cls = v.root().children[0].find_attr("class");
    // A missing attribute is shown as "-", the same mark the table uses.
    EXPECT_EQ(cls ? cls->value : "-", c.after) << c.before << " + " << c.token;
  }
}

TEST(Classes, OpenNodeSetsAndRemovesTheClassAttribute) {
  View v;
  v.rebuild(nullptr, [](View& view) { open(view, WidgetKind::Container, "div", "__n", false, "a b"); });
  EXPECT_EQ(v.root().children[0].find_attr("class")->value, "a b");
  RecordingSink sink;
  // Opening the node without a class means it should have none, so the one left by the first pass
  // is removed and reported.
  v.rebuild(&sink, [](View& view) { open(view, WidgetKind::Container, "div", "__n"); });
  EXPECT_EQ(sink.calls,
            std::vector<std::string>{"remove_attribute " +
                                     element_id(keyed_id(kRootStableId, WidgetKind::Container, "__n")) + " class"});
}

TEST(ScopeForms, ChangeTheScopeNodeWhileItLives) {
  View v(ViewTheme::Plain);
  RecordingSink sink;
  View::Scope kept;
  v.rebuild(&sink, [&](View& view) {
    // The last argument is the number of open nodes to go back to when the scope closes: 1 leaves
    // just the root.
    View::Scope s(&view, &open(view, WidgetKind::Container, "div", "__box", true), 1);
    s.attr("title", "t").cls("c").text("hello").named("box").selector("size", "lg");
    // A second handle on the same node, declared outside the builder so that it outlives the pass.
    kept = View::Scope(&view, &view.root().children[0], 1);
  });
  WidgetNode const& box = v.root().children[0];
  EXPECT_EQ(box.text, "hello");
  EXPECT_EQ(box.name, "box");
  EXPECT_EQ(box.find_attr("class")->value, "c");
  EXPECT_EQ(box.find_attr("data-qvx-size")->value, "lg");
  // An empty description trims the node. The handle must notice this and turn false instead of
  // reaching a node that is gone.
  v.rebuild(nullptr, [](View&) {});  // the node goes away
  EXPECT_FALSE(kept);
  kept.attr("title", "x").text("y");  // nothing to change, nothing fails
  EXPECT_FALSE(View::Scope());
}

}  // namespace

// Stable identities: the hash, repeated keys, keyless siblings, names by key, element ids.
#include <gtest/gtest.h>

#include <set>

#include "view_test_support.hpp"

namespace {

using namespace quorvex;
using namespace quorvex::testing_support;

// The parent's id is mixed into the child's hash, so the button's expected id starts from
// panel_id. The same key under another parent therefore yields another id, and moving a keyed
// widget changes its identity.
TEST(Identity, KeyedIdIsFnv1aOverParentKindAndKey) {
  View v;
  v.begin(nullptr);
  open(v, WidgetKind::Panel, "section", "settings", true);
  open(v, WidgetKind::Button, "button", "save");
  v.end();
  uint64_t const panel_id = keyed_id(kRootStableId, WidgetKind::Panel, "settings");
  EXPECT_EQ(v.root().children.at(0).id, panel_id);
  EXPECT_EQ(v.root().children.at(0).children.at(0).id, keyed_id(panel_id, WidgetKind::Button, "save"));
}

TEST(Identity, ElementIdIsQvxAndSixteenLowerHexDigits) {
  View v;
  v.begin(nullptr);
  open(v, WidgetKind::Container, "div", "a");
  v.end();
  WidgetNode const& n = v.root().children.at(0);
  EXPECT_EQ(n.element_id, element_id(n.id));
  // Four characters of prefix and 16 hex digits make 20. The root is the exception, with the fixed
  // element id checked below.
  EXPECT_EQ(n.element_id.size(), 20u);
  EXPECT_EQ(v.root().element_id, "qvx-root");
  EXPECT_EQ(v.root().id, 0xcbf29ce484222325ull);
  EXPECT_EQ(v.root().tag, "#root");
}

TEST(Identity, KindIsMixedAsASignExtended64BitValue) {
  View v;
  v.begin(nullptr);
  open(v, WidgetKind::Card, "section", "x");
  // The value -2 must be widened with its sign to 0xfffffffffffffffe before hashing. Widened as an
  // unsigned 32-bit number it would be 0x00000000fffffffe and give a different id.
  open(v, static_cast<WidgetKind>(-2), "div", "y");  // beyond the named kinds
  v.end();
  EXPECT_EQ(v.root().children[0].id, keyed_id(kRootStableId, WidgetKind::Card, "x"));
  EXPECT_EQ(v.root().children[1].id, TestFnv{}.u64(kRootStableId).u64(0xfffffffffffffffeull).bytes("y").h);
}

TEST(Identity, KeylessIdComesFromTheSourcePosition) {
  View v;
  v.begin(nullptr);
  // Captured once and passed explicitly, so the test can compute the same hash from the same file,
  // line and column.
  auto const here = std::source_location::current();
  v.open_node(WidgetKind::Text, "#text", {}, {}, here, false);
  // A different location is enough to tell the two keyless text nodes apart, so neither needs a
  // position mixed in.
  v.open_node(WidgetKind::Text, "#text", {}, {}, std::source_location{}, false);
  v.end();
  EXPECT_EQ(v.root().children[0].id, located_id(kRootStableId, WidgetKind::Text, here));
  // A default location mixes 16 zero bytes (line 0, column 0) after no file bytes.
  EXPECT_EQ(v.root().children[1].id, TestFnv{}.u64(kRootStableId).u64(2).u64(0).u64(0).h);
  EXPECT_STREQ(v.root().children[0].source_file, here.file_name());
  EXPECT_EQ(v.root().children[0].source_line, here.line());
}

// The number mixed into a repeated key is the node's index among all its siblings, not a count of
// repeats: the text node between the buttons makes it 2. Both buttons keep the name ok, and the
// single repeat produces a single diagnostic.
TEST(Identity, RepeatedKeyGetsItsPositionAndTheDuplicateDiagnostic) {
  View v;
  v.begin(nullptr);
  open(v, WidgetKind::Button, "button", "ok");
  open(v, WidgetKind::Text, "#text", "note");
  open(v, WidgetKind::Button, "button", "ok");
  v.end();
  auto const& kids = v.root().children;
  EXPECT_EQ(kids[0].id, keyed_id(kRootStableId, WidgetKind::Button, "ok"));
  EXPECT_EQ(kids[2].id, keyed_id_at(kRootStableId, WidgetKind::Button, "ok", 2));
  EXPECT_EQ(kids[0].name, "ok");
  EXPECT_EQ(kids[2].name, "ok");
  ASSERT_EQ(v.diagnostics().size(), 1u);
  EXPECT_EQ(v.diagnostics()[0], "Duplicate widget id: ok");
}

TEST(Identity, SameKeyOfAnotherKindCollidesByNameOnly) {
  // The sibling check also fires when an earlier sibling holds the key as its widget name.
  View v;
  v.begin(nullptr);
  open(v, WidgetKind::Button, "button", "go");
  // Button and Checkbox would hash to different ids for this key anyway. The checkbox still gets
  // its index, 1, because the earlier button carries go as its name.
  open(v, WidgetKind::Checkbox, "input", "go");
  v.end();
  EXPECT_EQ(v.root().children[1].id, keyed_id_at(kRootStableId, WidgetKind::Checkbox, "go", 1));
}

TEST(Identity, KeylessSiblingsFromOneSourcePositionAreDistinct) {
  // A loop of keyless nodes: every one must have its own id and element id, so later changes
  // reach the right element.
  View v;
  RecordingSink sink;
  auto build = [&](std::vector<std::string> const& labels) {
    v.rebuild(&sink, [&](View& view) {
      // Each pass through the loop opens its node from this same place, so the source position
      // alone would give all the labels one id.
      for (auto const& label : labels) view.set_text(open(view, WidgetKind::Text, "#text", {}), label);
    });
  };
  build({"a", "b", "c"});
  std::set<std::string> ids;
  for (auto const& n : v.root().children) ids.insert(n.element_id);
  EXPECT_EQ(ids.size(), 3u);
  // Drops the calls made by the first build, so that only the difference between the two builds is
  // counted.
  sink.calls.clear();
  // Only the middle label changes, so exactly one call is expected, addressed to the second node.
  // With shared ids the update could land on a sibling.
  build({"a", "B", "c"});
  ASSERT_EQ(sink.calls.size(), 1u);
  EXPECT_EQ(sink.calls[0], "set_text " + v.root().children[1].element_id + " B");
}

TEST(Identity, ManyRepeatedKeysUnderOneParentStayDistinctAndStable) {
  // Enough siblings for the sibling index rather than the scan; results must not differ.
  View v;
  auto build = [&](View& view) {
    // Even positions get unique numeric keys and the 100 odd ones share a single key. The first of
    // those, at index 1, keeps the plain keyed id, and later ones such as 3 and 199 mix in their
    // index.
    for (int i = 0; i < 200; ++i) open(view, WidgetKind::Container, "div", i % 2 ? "odd" : std::to_string(i));
  };
  v.rebuild(nullptr, build);
  std::set<uint64_t> ids;
  for (auto const& n : v.root().children) ids.insert(n.id);
  EXPECT_EQ(ids.size(), 200u);
  EXPECT_EQ(v.root().children[1].id, keyed_id(kRootStableId, WidgetKind::Container, "odd"));
  EXPECT_EQ(v.root().children[3].id, keyed_id_at(kRootStableId, WidgetKind::Container, "odd", 3));
  EXPECT_EQ(v.root().children[199].id, keyed_id_at(kRootStableId, WidgetKind::Container, "odd", 199));
  RecordingSink sink;
  // An identical second pass must find each node again by its id, and so has nothing to send to
  // the sink.
  v.rebuild(&sink, build);
  EXPECT_TRUE(sink.calls.empty());
}

TEST(Identity, RenamingAVisitedSiblingIsSeenByTheSiblingIndex) {
  // A sibling renamed mid-pass to a later key makes that key collide, index or not.
  for (int count : {3, 40}) {
    View v;
    v.begin(nullptr);
    for (int i = 0; i < count; ++i) open(v, WidgetKind::Container, "div", "k" + std::to_string(i));
    WidgetNode& first = v.root().children[0];
    // Renames k0 after it has been visited. The lookup has to pick up the new name, or the node
    // opened next would keep its plain keyed id instead of one mixed with its index, 3 or 40.
    v.set_widget_name(first, "late");
    open(v, WidgetKind::Container, "div", "late");
    v.end();
    EXPECT_EQ(v.root().children.back().id, keyed_id_at(kRootStableId, WidgetKind::Container, "late", uint64_t(count)))
        << count;
  }
}

// A key passed in and the widget name it should produce.
struct NameCase {
  std::string_view key;
  std::string_view name;
};

TEST(Identity, KeysNameWidgetsExceptPartKeys) {
  for (NameCase c : {NameCase{"save", "save"}, NameCase{"__label", ""}, NameCase{"", ""}}) {
    View v;
    v.begin(nullptr);
    WidgetNode& n = open(v, WidgetKind::Button, "button", c.key);
    v.end();
    EXPECT_EQ(n.name, c.name) << c.key;
    WidgetAttribute const* attr = v.root().children[0].find_attr("data-qvx-name");
    // A missing attribute is read as an empty name, which is what part keys and the empty key
    // expect.
    EXPECT_EQ(attr ? attr->value : "", c.name) << c.key;
  }
}

// The id comes from the key, not the name, so the second pass finds the renamed node again.
// Reusing it must not reset the name to the key save.
TEST(Identity, ReusedNodeKeepsAName) {
  View v;
  auto build = [](View& view) { open(view, WidgetKind::Button, "button", "save"); };
  v.rebuild(nullptr, build);
  WidgetRef ref = v.ref_for_node(v.root().children[0], kRootStableId, {});
  ref.named("store");
  v.rebuild(nullptr, build);
  EXPECT_EQ(v.root().children[0].name, "store");
}

}  // namespace

// Remote patches: what the sink records, and the JSON it is written as.
#include <gtest/gtest.h>

#include "view_test_support.hpp"

namespace {

using namespace quorvex;
using namespace quorvex::testing_support;

// Pins the exact text, including the order: creations and texts come first in tree order, then the
// attributes node by node. The panel's attributes therefore follow the button's creation, although
// the builder set them earlier.
TEST(RemotePatches, ABuildSerialisesExactly) {
  View v;
  RemotePatchQueue q;
  auto build = [](View& view) {
    // Left open, so the text and the button become its children; its id is their parent in the
    // patches.
    WidgetNode& form = open(view, WidgetKind::Panel, "section", "form", true, "panel");
    view.set_attr(form, "title", "Form \"1\"");
    view.set_text(open(view, WidgetKind::Text, "#text", "__hint"), "Name:\tx");
    view.set_attr(open(view, WidgetKind::Button, "button", "ok", false, "btn"), "type", "button");
  };
  v.rebuild(&q, build);
  // The ids are computed from parent, kind and key rather than read from the tree, so a change in
  // how ids are derived fails here too.
  uint64_t const panel = keyed_id(kRootStableId, WidgetKind::Panel, "form");
  std::string const p = element_id(panel);
  std::string const t = element_id(keyed_id(panel, WidgetKind::Text, "__hint"));
  std::string const b = element_id(keyed_id(panel, WidgetKind::Button, "ok"));
  // A field with an empty string is left out: the panel, a child of the root, has no "parent", and
  // no creation has a "value". The index is written even when it is 0.
  std::string const expected =
      "[{\"op\":\"create_element\",\"id\":\"" + p + "\",\"tag\":\"section\",\"index\":0}," +
      "{\"op\":\"create_text\",\"id\":\"" + t + "\",\"parent\":\"" + p + "\",\"index\":0}," +
      "{\"op\":\"set_text\",\"id\":\"" + t + "\",\"value\":\"Name:\\tx\",\"index\":0}," +
      "{\"op\":\"create_element\",\"id\":\"" + b + "\",\"parent\":\"" + p + "\",\"tag\":\"button\",\"index\":1}," +
      "{\"op\":\"set_attr\",\"id\":\"" + p + "\",\"name\":\"data-qvx-name\",\"value\":\"form\",\"index\":0}," +
      "{\"op\":\"set_attr\",\"id\":\"" + p + "\",\"name\":\"class\",\"value\":\"panel\",\"index\":0}," +
      "{\"op\":\"set_attr\",\"id\":\"" + p + "\",\"name\":\"title\",\"value\":\"Form \\\"1\\\"\",\"index\":0}," +
      "{\"op\":\"set_attr\",\"id\":\"" + b + "\",\"name\":\"data-qvx-name\",\"value\":\"ok\",\"index\":0}," +
      "{\"op\":\"set_attr\",\"id\":\"" + b + "\",\"name\":\"class\",\"value\":\"btn\",\"index\":0}," +
      "{\"op\":\"set_attr\",\"id\":\"" + b + "\",\"name\":\"type\",\"value\":\"button\",\"index\":0}]";
  EXPECT_EQ(q.to_json(), expected);
  q.clear();
  // The same builder changes nothing, so nothing is recorded, and an empty queue is still a valid
  // JSON array.
  v.rebuild(&q, build);
  EXPECT_TRUE(q.empty());
  EXPECT_EQ(q.to_json(), "[]");
}

TEST(RemotePatches, ARemovedSubtreeIsOnePatchAndRawHtmlIsNotRecorded) {
  View v;
  RemotePatchQueue q;
  v.rebuild(&q, [](View& view) {
    // The box stays open and holds both other nodes, so removing it has to cover them without
    // patches of their own.
    open(view, WidgetKind::Container, "div", "__box", true);
    open(view, WidgetKind::Container, "p", "__inner");
    view.set_text(open(view, WidgetKind::RawHtml, "#html", "__raw"), "<i>x</i>");
  });
  EXPECT_EQ(q.size(), 2u);  // the two creations; no names, no raw HTML
  q.clear();
  v.rebuild(&q, [](View&) {});
  ASSERT_EQ(q.size(), 1u);
  EXPECT_EQ(q.patches()[0], (RemotePatch{.op = RemotePatchOp::Remove,
                                         .id = element_id(keyed_id(kRootStableId, WidgetKind::Container, "__box"))}));
}

TEST(RemotePatches, RawHtmlKeepsItsPositionAndIsNotedInTheDiagnostics) {
  View v;
  RemotePatchQueue q;
  auto build = [](View& view) {
    view.set_text(open(view, WidgetKind::RawHtml, "#html", "__raw"), "<i>x</i>");
    open(view, WidgetKind::Container, "p", "__after");
  };
  v.rebuild(&q, build);
  // Only the paragraph is recorded. A receiver never learns of the raw HTML, which is why the
  // diagnostic below explains the gap in the indices.
  ASSERT_EQ(q.size(), 1u);
  EXPECT_EQ(q.patches()[0].tag, "p");
  EXPECT_EQ(q.patches()[0].index, 1u);  // the raw HTML before it counts
  std::string const raw = element_id(keyed_id(kRootStableId, WidgetKind::RawHtml, "__raw"));
  ASSERT_EQ(v.diagnostics().size(), 1u);
  EXPECT_EQ(v.diagnostics()[0], "Raw HTML is not sent as remote patches; later sibling indices count it: " + raw);
  v.rebuild(&q, build);  // reused, not created again: nothing new to say
  EXPECT_EQ(v.diagnostics().size(), 1u);
  View other;
  RecordingSink sink;
  // The same builder with another sink leaves no diagnostic, so the note depends on the kind of
  // sink and not on the raw HTML alone.
  other.rebuild(&sink, build);  // other sinks take raw HTML
  EXPECT_TRUE(other.diagnostics().empty());
}

TEST(RemotePatches, RawHtmlChangesAreNotRecordedButItsRemovalIs) {
  View v;
  RemotePatchQueue q;
  auto raw = [](std::string_view markup) {
    // The returned builder keeps only a view of the markup, so the text has to outlive it; the
    // calls below pass string literals.
    return [markup](View& view) { view.set_text(open(view, WidgetKind::RawHtml, "#html", "__raw"), markup); };
  };
  v.rebuild(&q, raw("<i>a</i>"));
  v.rebuild(&q, raw("<i>b</i>"));
  EXPECT_TRUE(q.empty());
  // The tree did take the new markup; only the patch is missing.
  EXPECT_EQ(v.root().children[0].text, "<i>b</i>");
  v.rebuild(&q, [](View&) {});
  ASSERT_EQ(q.size(), 1u);
  EXPECT_EQ(q.patches()[0].op, RemotePatchOp::Remove);
}

// A grid cell that shows a text in one build and an input in the next: the text the second
// build does not write is removed with an empty "set_text" after the input's creation, and the
// View exports what a fresh build of the second state exports. Its next text comes back.
TEST(RemotePatches, ATextTheBuildNoLongerWritesIsRemoved) {
  // Captured by reference, so flipping it between rebuilds switches the cell from text to input
  // and back.
  bool editing = false;
  auto build = [&](View& view) {
    View::Scope cell = view.element("div", "cell", "cell");
    if (editing) {
      view.element_ref("input", "", "edit");
    } else {
      cell.text("OLD TEXT");
    }
  };
  View v;
  RemotePatchQueue q;
  v.rebuild(&q, build);
  q.clear();
  editing = true;
  v.rebuild(&q, build);
  std::string const cell = element_id(keyed_id(kRootStableId, WidgetKind::Container, "cell"));
  std::string const edit =
      element_id(keyed_id(keyed_id(kRootStableId, WidgetKind::Container, "cell"), WidgetKind::Container, "edit"));
  // The removed text appears as a "set_text" without a "value" field, because empty strings are
  // not written. A receiver has to read the missing field as empty text.
  EXPECT_EQ(q.to_json(), "[{\"op\":\"create_element\",\"id\":\"" + edit + "\",\"parent\":\"" + cell +
                             "\",\"tag\":\"input\",\"index\":0},{\"op\":\"set_text\",\"id\":\"" + cell +
                             "\",\"index\":0},{\"op\":\"set_attr\",\"id\":\"" + edit +
                             "\",\"name\":\"data-qvx-name\",\"value\":\"edit\",\"index\":0}]");
  View fresh;
  fresh.rebuild(static_cast<ViewSink*>(nullptr), build);
  EXPECT_EQ(v.to_html_fragment(), fresh.to_html_fragment());
  q.clear();
  editing = false;
  v.rebuild(&q, build);
  // The input is gone and the text is back, even though the pass before had emptied it.
  EXPECT_EQ(v.to_html_fragment(), "<div data-qvx-name=\"cell\" class=\"cell\">OLD TEXT</div>");
}

TEST(RemotePatches, ADestroyedQueueStopsRecordingAndItsSlotIsNotInherited) {
  View v;
  auto q = std::make_unique<RemotePatchQueue>();
  v.rebuild(q.get(), [](View& view) { open(view, WidgetKind::Container, "div", "a"); });
  EXPECT_FALSE(q->empty());
  // The sink holds a weak handle to the queue, so it can outlive the queue it was made for.
  RemotePatchSink old_sink(detail::WeakTrackable<RemotePatchQueue>::to(q.get()));
  // Read before the queue is destroyed, to show that the successor really sits in the same slot.
  // Otherwise the check that it stays empty would prove nothing.
  uint32_t const slot = q->slot_index();
  q.reset();
  RemotePatchQueue successor;  // takes the freed slot under a new generation
  EXPECT_EQ(successor.slot_index(), slot);
  WidgetNode const& node = v.root().children[0];
  // The node is still alive in `v`, so the dead queue is the only reason these calls record
  // nothing.
  old_sink.set_attribute(node, "x", "y");
  old_sink.remove(node);
  EXPECT_TRUE(successor.empty());
}

TEST(RemotePatches, RemoveOfANodeWithoutElementIdRecordsNothing) {
  RemotePatchQueue q;
  RemotePatchSink sink(detail::WeakTrackable<RemotePatchQueue>::to(&q));
  WidgetNode bare;
  sink.remove(bare);
  EXPECT_TRUE(q.empty());
  // Unlike a removal, an attribute change is recorded without an element id. The "id" field is
  // written even when empty, while the empty value is dropped.
  sink.set_attribute(bare, "a", "");
  EXPECT_EQ(q.to_json(), "[{\"op\":\"set_attr\",\"id\":\"\",\"name\":\"a\",\"index\":0}]");
}

// `value` holds the raw bytes put into a patch, `json` the text expected between the quotes.
struct EscapeCase {
  std::string value;
  std::string json;
};

TEST(RemotePatches, JsonEscapesEveryStringAndStaysValidUtf8) {
  // Control characters and NUL are escaped; valid UTF-8 and 0x7f pass through unchanged. Broken
  // input becomes U+FFFD (ef bf bd), one for each longest valid start of a sequence: the cut-off
  // f0 9f 98 gives one, while in ed a0 80 no byte can continue the one before, so it gives three.
  // Strings with a NUL inside need their length given, or they would end there.
  EscapeCase const cases[] = {
      {"a\tb\"c\\d", "a\\tb\\\"c\\\\d"},
      {std::string("\x01\x1f\b\f\n\r", 6), "\\u0001\\u001f\\b\\f\\n\\r"},
      {std::string("nul\0x", 5), "nul\\u0000x"},
      {"\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80 \x7f", "\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80 \x7f"},
      {"bad \xff end", "bad \xef\xbf\xbd end"},
      {"cut \xe2\x82", "cut \xef\xbf\xbd"},
      {"stray \x80\x80", "stray \xef\xbf\xbd\xef\xbf\xbd"},
      {"overlong \xc0\xaf", "overlong \xef\xbf\xbd\xef\xbf\xbd"},
      {"surrogate \xed\xa0\x80", "surrogate \xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},
      {"too big \xf4\x90\x80\x80", "too big \xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},
      {"prefix \xf0\x9f\x98x", "prefix \xef\xbf\xbdx"},
  };
  for (EscapeCase const& c : cases) {
    RemotePatchQueue q;
    // Pushed straight into the queue, so the bytes reach the JSON writer without passing through a
    // View.
    q.push({.op = RemotePatchOp::SetText, .id = "i", .value = c.value});
    EXPECT_EQ(q.to_json(), "[{\"op\":\"set_text\",\"id\":\"i\",\"value\":\"" + c.json + "\",\"index\":0}]");
  }
}

TEST(RemotePatches, OpNamesAndFieldOrder) {
  RemotePatchQueue q;
  q.push({.op = RemotePatchOp::CreateText, .id = "t", .parent_id = "p", .index = 3});
  q.push({.op = RemotePatchOp::RemoveAttribute, .id = "e", .name = "n"});
  // A value outside the named operations is written as "unknown" instead of being dropped. The
  // patch also fills the remaining fields to pin their order, and its index, the largest 64-bit
  // number, must come out with every digit.
  q.push({.op = static_cast<RemotePatchOp>(9),
          .id = "u",
          .tag = "t",
          .name = "n",
          .value = "v",
          .index = 18446744073709551615ull});
  EXPECT_EQ(
      q.to_json(),
      "[{\"op\":\"create_text\",\"id\":\"t\",\"parent\":\"p\",\"index\":3},"
      "{\"op\":\"remove_attr\",\"id\":\"e\",\"name\":\"n\",\"index\":0},"
      "{\"op\":\"unknown\",\"id\":\"u\",\"tag\":\"t\",\"name\":\"n\",\"value\":\"v\",\"index\":18446744073709551615}]");
  EXPECT_EQ(remote_patch_op_name(RemotePatchOp::Remove), "remove");
  EXPECT_EQ(remote_patch_op_name(RemotePatchOp::SetAttribute), "set_attr");
}

}  // namespace

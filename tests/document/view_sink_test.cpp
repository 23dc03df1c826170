// The document's view sink and mutation batches: sink sequences checked by the DOM they leave and
// the block list after settling, the id maps kept free of destroyed nodes, the folding of batch
// records, and the three settling paths.
#include <gtest/gtest.h>

#include <functional>

#include "block_dump.hpp"
#include "doc_helpers.hpp"
#include "framework/document/mutations/batch.hpp"
#include "framework/document/mutations/document_view_sink.hpp"
#include "framework/document/mutations/mutation.hpp"
#include "framework/document/text_edit/text_editing.hpp"
#include "quorvex/view.hpp"

namespace {

using namespace quorvex::detail;
using namespace quorvex::detail::test;
using quorvex::Block;
using quorvex::Document;
using quorvex::WidgetKind;
using quorvex::WidgetNode;

// A widget node as the View makes them: the element id is "qvx-" + a number here, and an element
// carries it as its "id" attribute so that tests can find it.
WidgetNode node(WidgetKind kind, std::string key, std::string tag = "div", std::string text = "",
                std::vector<quorvex::WidgetAttribute> attrs = {}) {
  WidgetNode n;
  n.kind = kind;
  n.element_id = "qvx-" + key;
  n.tag = std::move(tag);
  n.text = std::move(text);
  n.attrs = std::move(attrs);
  if (kind != WidgetKind::Text && kind != WidgetKind::RawHtml) n.attrs.insert(n.attrs.begin(), {"id", n.element_id});
  return n;
}

std::string root_html(Document& doc) { return quorvex::dom::inner_html(element_by_id(doc, "qvx-root")); }

DocumentViewSink& sink_of(Document& doc) { return *doc.impl().mutations.view_sink; }

class ViewSinkTest : public ::testing::Test {
 protected:
  void SetUp() override { doc.set_html("<style>.red{color:#ff0000}</style><div id=qvx-root></div><p id=tail>t</p>"); }
  Document doc;
};

// ---- animations ----

// Each step is a batch of view changes; only a shown block with a running animation counts,
// however its animation came, went, ended or started again, it or its ancestor was hidden or
// shown, or it was removed.
// The list of animated blocks the question reads has to follow every step.
TEST(ViewAnimations, OnlyShownRunningAnimationsCountThroughChanges) {
  Document doc;
  doc.set_html("<style>@keyframes fade{from{opacity:0}to{opacity:1}}.hide{display:none}"
               ".anim{animation:fade 2s linear}.slow{animation-duration:10s}</style><div id=qvx-root></div>");
  WidgetNode wrap = node(WidgetKind::Panel, "1");
  WidgetNode a = node(WidgetKind::Panel, "2", "div", "x");
  WidgetNode b = node(WidgetKind::Panel, "3", "div", "y");
  WidgetNode c = node(WidgetKind::Panel, "4", "div", "z", {{"class", "anim"}});
  using Change = std::function<void(quorvex::ViewSink&)>;
  auto set_class = [](WidgetNode const& n, char const* value) {
    return Change([&n, value](quorvex::ViewSink& sink) { sink.set_attribute(n, "class", value); });
  };
  struct Step {
    char const* what;
    Change change;
    bool animating;
  } const steps[] = {
      {"plain blocks made", [&](quorvex::ViewSink& sink) {
         sink.create_element(wrap, nullptr, 0);
         sink.create_element(a, &wrap, 0);
         sink.create_element(b, nullptr, 1);
       }, false},
      {"animation given by a class", set_class(a, "anim"), true},
      {"ancestor hidden", set_class(wrap, "hide"), false},
      {"ancestor shown again", set_class(wrap, ""), true},
      {"block itself hidden", set_class(a, "anim hide"), false},
      {"shown again", set_class(a, "anim"), true},
      {"animation taken away", set_class(a, ""), false},
      {"given again", set_class(a, "anim"), true},
      {"animated block removed", [&](quorvex::ViewSink& sink) { sink.remove(wrap); }, false},
      {"animated block made", [&](quorvex::ViewSink& sink) { sink.create_element(c, &b, 0); }, true},
      {"its animation ended", [&](quorvex::ViewSink&) { doc.set_animation_time_for_testing(5); }, false},
      {"started again by new settings", set_class(c, "anim slow"), true},
      {"its parent hidden", set_class(b, "hide"), false},
  };
  for (Step const& step : steps) {
    SCOPED_TRACE(step.what);
    quorvex::ViewSink* sink = doc.begin_view_mutations();
    ASSERT_NE(sink, nullptr);
    step.change(*sink);
    doc.end_view_mutations();
    doc.layout(400, 300);
    EXPECT_EQ(doc.has_active_animations(), step.animating);
    EXPECT_EQ(int32_t(doc.impl().styles.animated_blocks.size()), doc.impl().styles.animated_block_count);
  }
}

// ---- sequences ----

TEST_F(ViewSinkTest, CreatesAppendNodesUnderTheRootMountAndTheirParents) {
  WidgetNode panel = node(WidgetKind::Panel, "1", "section", "", {{"class", "red"}});
  WidgetNode text = node(WidgetKind::Text, "2", "#text", "hello");
  WidgetNode button = node(WidgetKind::Button, "3", "button", "Go");
  quorvex::ViewSink* sink = doc.begin_view_mutations();
  ASSERT_NE(sink, nullptr);
  sink->create_element(panel, nullptr, 7);  // the index is not used: always appended
  sink->create_text(text, &panel, 0);
  sink->create_element(button, &panel, 0);
  doc.end_view_mutations();
  EXPECT_EQ(root_html(doc), "<section id=\"qvx-1\" class=\"red\">hello<button id=\"qvx-3\">Go</button></section>");
  EXPECT_EQ(check_preorder(doc.impl().model.blocks), "");
  EXPECT_EQ(colour_of(doc, "qvx-1"), 0xff0000ffu);  // styled by the settle
  EXPECT_GE(block_of(doc, "qvx-3"), 0);
  std::string dump = dump_blocks(doc.impl());
  EXPECT_NE(dump.find("\"hello\""), std::string::npos) << dump;
  EXPECT_EQ(sink_of(doc).elements().size(), 2u);
  EXPECT_EQ(sink_of(doc).texts().size(), 1u);
}

TEST_F(ViewSinkTest, AMissingParentDropsTheNodeAndItsChildren) {
  WidgetNode ghost = node(WidgetKind::Panel, "9");
  WidgetNode child = node(WidgetKind::Panel, "10");
  quorvex::ViewSink* sink = doc.begin_view_mutations();
  sink->create_element(child, &ghost, 0);
  sink->create_text(node(WidgetKind::Text, "11", "#text", "x"), &child, 0);
  doc.end_view_mutations();
  EXPECT_EQ(root_html(doc), "");
  EXPECT_TRUE(sink_of(doc).elements().empty());
}

TEST_F(ViewSinkTest, RemovingANestedSubtreeForgetsEveryId) {
  WidgetNode outer = node(WidgetKind::Panel, "1");
  outer.children.push_back(node(WidgetKind::Panel, "2"));
  outer.children[0].children.push_back(node(WidgetKind::Text, "3", "#text", "deep"));
  quorvex::ViewSink* sink = doc.begin_view_mutations();
  sink->create_element(outer, nullptr, 0);
  sink->create_element(outer.children[0], &outer, 0);
  sink->create_text(outer.children[0].children[0], &outer.children[0], 0);
  doc.end_view_mutations();
  ASSERT_EQ(root_html(doc), "<div id=\"qvx-1\"><div id=\"qvx-2\">deep</div></div>");
  ASSERT_GE(block_of(doc, "qvx-2"), 0);

  sink = doc.begin_view_mutations();
  sink->remove(outer);
  doc.end_view_mutations();
  EXPECT_EQ(root_html(doc), "");
  EXPECT_TRUE(sink_of(doc).elements().empty());
  EXPECT_TRUE(sink_of(doc).texts().empty());
  EXPECT_EQ(block_of(doc, "qvx-2"), -1);
  EXPECT_EQ(dump_blocks(doc.impl()).find("deep"), std::string::npos);
}

TEST_F(ViewSinkTest, RemovingANodeNeverCreatedAsksForAGlobalSettle) {
  doc.begin_view_mutations()->remove(node(WidgetKind::Panel, "404"));
  EXPECT_TRUE(doc.impl().mutations.batch_global);
  doc.end_view_mutations();
  EXPECT_FALSE(doc.impl().mutations.batch_global);
}

TEST_F(ViewSinkTest, TextChangesGoThroughTheTextPathAndKeepTheMapCurrent) {
  WidgetNode label = node(WidgetKind::Panel, "1", "p");
  WidgetNode text = node(WidgetKind::Text, "2", "#text", "a b");
  quorvex::ViewSink* sink = doc.begin_view_mutations();
  sink->create_element(label, nullptr, 0);
  sink->create_text(text, &label, 0);
  doc.end_view_mutations();

  sink = doc.begin_view_mutations();
  sink->set_text(text, "a b");  // unchanged: nothing recorded
  EXPECT_TRUE(doc.impl().mutations.scoped_roots.empty());
  EXPECT_FALSE(doc.impl().mutations.batch_global);
  sink->set_text(text, "a  b");  // white space counts
  EXPECT_EQ(element_by_id(doc, "qvx-1")->text_content(), "a  b");
  // The text node was replaced: the id now names the new one.
  ASSERT_EQ(sink_of(doc).texts().count("qvx-2"), 1u);
  EXPECT_EQ(sink_of(doc).texts().at("qvx-2"), element_by_id(doc, "qvx-1")->first_child());
  sink->set_text(text, "c");
  doc.end_view_mutations();
  EXPECT_EQ(root_html(doc), "<p id=\"qvx-1\">c</p>");
  EXPECT_NE(dump_blocks(doc.impl()).find("\"c\""), std::string::npos);
}

// A text emptied and given again: the node stays known, so the second text arrives.
TEST_F(ViewSinkTest, AnEmptiedTextNodeTakesItsNextText) {
  WidgetNode label = node(WidgetKind::Panel, "1", "p");
  WidgetNode text = node(WidgetKind::Text, "2", "#text", "a");
  quorvex::ViewSink* sink = doc.begin_view_mutations();
  sink->create_element(label, nullptr, 0);
  sink->create_text(text, &label, 0);
  doc.end_view_mutations();
  for (char const* step : {"", "b", "", "", "c"}) {
    sink = doc.begin_view_mutations();
    sink->set_text(text, step);
    doc.end_view_mutations();
    EXPECT_EQ(root_html(doc), std::string("<p id=\"qvx-1\">") + step + "</p>") << step;
    EXPECT_EQ(sink_of(doc).texts().count("qvx-2"), 1u) << step;
  }
  EXPECT_NE(dump_blocks(doc.impl()).find("\"c\""), std::string::npos);
}

// An element's text beside children: its own text node before them, written, changed and taken
// away without touching the children, their entries, their blocks or their per-node records.
TEST_F(ViewSinkTest, TextBesideChildrenIsTheElementsOwnNodeBeforeThem) {
  WidgetNode box = node(WidgetKind::Panel, "1");
  WidgetNode inner = node(WidgetKind::Button, "2", "button", "x");
  WidgetNode text = node(WidgetKind::Text, "3", "#text", "y");
  quorvex::ViewSink* sink = doc.begin_view_mutations();
  sink->create_element(box, nullptr, 0);
  sink->create_element(inner, &box, 0);
  sink->create_text(text, &box, 1);
  doc.end_view_mutations();
  ASSERT_GE(block_of(doc, "qvx-2"), 0);
  doc.impl().text.text_values[element_by_id(doc, "qvx-2")] = "typed";

  struct Step {
    char const* text;
    char const* html;
  };
  Step const steps[] = {
      {"plain", "<div id=\"qvx-1\">plain<button id=\"qvx-2\">x</button>y</div>"},
      {"again", "<div id=\"qvx-1\">again<button id=\"qvx-2\">x</button>y</div>"},
      {"", "<div id=\"qvx-1\"><button id=\"qvx-2\">x</button>y</div>"},
      {"", "<div id=\"qvx-1\"><button id=\"qvx-2\">x</button>y</div>"},
      {"last", "<div id=\"qvx-1\">last<button id=\"qvx-2\">x</button>y</div>"},
  };
  for (Step const& step : steps) {
    SCOPED_TRACE(step.text);
    sink = doc.begin_view_mutations();
    sink->set_text(box, step.text);
    doc.end_view_mutations();
    EXPECT_EQ(root_html(doc), step.html);
    EXPECT_EQ(sink_of(doc).elements().count("qvx-2"), 1u);
    ASSERT_EQ(sink_of(doc).texts().count("qvx-3"), 1u);
    EXPECT_EQ(sink_of(doc).texts().at("qvx-3"), element_by_id(doc, "qvx-1")->last_child());
    EXPECT_EQ(doc.impl().text.text_values.size(), 1u);
    EXPECT_EQ(check_preorder(doc.impl().model.blocks), "");
    EXPECT_GE(block_of(doc, "qvx-2"), 0);
  }
  EXPECT_NE(dump_blocks(doc.impl()).find("\"last\""), std::string::npos);

  // The View's text node keeps taking its own texts.
  sink = doc.begin_view_mutations();
  sink->set_text(text, "z");
  doc.end_view_mutations();
  EXPECT_EQ(root_html(doc), "<div id=\"qvx-1\">last<button id=\"qvx-2\">x</button>z</div>");
}

// A View's text node beside widgets (a total between a heading and a table) changed to another
// shown text with the same spaces around it: its anonymous block takes the text at once, with no
// re-collection of its parent's blocks; a text that appears, disappears, changes the spaces
// around it or cannot be told from another is collected again. Either way the blocks are those
// of a fresh load of the same page.
TEST_F(ViewSinkTest, ATextBesideWidgetsChangesItsOwnBlockAlone) {
  struct Case {
    char const* first;
    char const* second;
    bool in_place;
  };
  Case const cases[] = {
      {"Total: 1.00", "Total: 12.50", true},
      {"Total: 1.00", "T", true},
      {"Total: 1.00", " Total: 2.00", false},  // a space now joins the run before it
      {"Total: 1.00", "", false},
      {"   ", "Total", false},
      {"Budget", "Spent", false},  // the title shows the same text as the node: which is it?
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(std::string(c.first) + " -> " + c.second);
    Document page;
    page.set_html("<style>.red{color:#ff0000}</style><div id=qvx-root></div><p id=tail>t</p>");
    WidgetNode box = node(WidgetKind::Panel, "1");
    WidgetNode title = node(WidgetKind::Text, "2", "#text", "Budget");
    WidgetNode before = node(WidgetKind::Button, "3", "span", "x");
    WidgetNode text = node(WidgetKind::Text, "4", "#text", c.first);
    WidgetNode after = node(WidgetKind::Panel, "5", "div", "rows");
    quorvex::ViewSink* sink = page.begin_view_mutations();
    sink->create_element(box, nullptr, 0);
    sink->create_text(title, &box, 0);
    sink->create_element(before, &box, 1);
    sink->create_text(text, &box, 2);
    sink->create_element(after, &box, 3);
    page.end_view_mutations();

    sink = page.begin_view_mutations();
    sink->set_text(text, c.second);
    EXPECT_EQ(page.impl().mutations.scoped_roots.empty() && !page.impl().mutations.batch_global, c.in_place);
    page.end_view_mutations();
    EXPECT_EQ(check_preorder(page.impl().model.blocks), "");
    Document fresh;
    fresh.set_html("<style>.red{color:#ff0000}</style><div id=qvx-root>" + root_html(page) + "</div><p id=tail>t</p>");
    EXPECT_EQ(dump_blocks(page.impl()), dump_blocks(fresh.impl()));
  }
}

// The mutation path's text write replaces the whole content: the children's DOM nodes are
// destroyed, and with them the sink's entries, their blocks and every per-node record.
TEST_F(ViewSinkTest, ReplacingTextContentOverElementChildrenPurgesTheirEntries) {
  WidgetNode box = node(WidgetKind::Panel, "1");
  WidgetNode inner = node(WidgetKind::Button, "2", "button", "x");
  quorvex::ViewSink* sink = doc.begin_view_mutations();
  sink->create_element(box, nullptr, 0);
  sink->create_element(inner, &box, 0);
  doc.end_view_mutations();
  ASSERT_GE(block_of(doc, "qvx-2"), 0);
  doc.impl().text.text_values[element_by_id(doc, "qvx-2")] = "typed";
  ASSERT_TRUE(set_text_on_element(doc.impl(), element_by_id(doc, "qvx-1"), "again"));
  EXPECT_EQ(sink_of(doc).elements().count("qvx-2"), 0u);
  EXPECT_TRUE(doc.impl().text.text_values.empty());
  EXPECT_EQ(root_html(doc), "<div id=\"qvx-1\">again</div>");
  EXPECT_EQ(check_preorder(doc.impl().model.blocks), "");
  EXPECT_EQ(dump_blocks(doc.impl()).find("button"), std::string::npos);
}

TEST_F(ViewSinkTest, AttributesGoThroughTheMutationPath) {
  WidgetNode box = node(WidgetKind::Panel, "1");
  quorvex::ViewSink* sink = doc.begin_view_mutations();
  sink->create_element(box, nullptr, 0);
  doc.end_view_mutations();
  sink = doc.begin_view_mutations();
  sink->set_attribute(box, "class", "red");
  sink->set_attribute(box, "style", "width: 5px");
  ASSERT_EQ(doc.impl().mutations.attr_settle_ops.size(), 2u);
  EXPECT_EQ(doc.impl().mutations.attr_settle_ops[1].rematch, 0);  // no selector tests "style"
  doc.end_view_mutations();
  EXPECT_EQ(colour_of(doc, "qvx-1"), 0xff0000ffu);
  sink = doc.begin_view_mutations();
  sink->remove_attribute(box, "class");
  doc.end_view_mutations();
  EXPECT_NE(colour_of(doc, "qvx-1"), 0xff0000ffu);
}

// ---- text controls ----

// The View writes an input's value as its "value" and a textarea's as its text.
void write_value(quorvex::ViewSink& sink, WidgetNode const& control, std::string_view value) {
  if (control.tag == "textarea") return sink.set_text(control, value);
  sink.set_attribute(control, "value", value);
}

// The chat box of the README's recipe: the application stores what the user typed and rebuilds
// (the View writes that value), sends it and writes "": the control shows the new value, whether
// it is an input or a textarea, and the next message is typed onto it alone.
TEST(ViewSinkTextControls, AValueWrittenAfterTypingReachesTheControl) {
  for (char const* tag : {"input", "textarea"}) {
    SCOPED_TRACE(tag);
    Document doc;
    doc.set_html("<div id=qvx-root></div>");
    WidgetNode control = node(WidgetKind::Panel, "1", tag);
    quorvex::ViewSink* sink = doc.begin_view_mutations();
    sink->create_element(control, nullptr, 0);
    doc.end_view_mutations();
    auto value = [&] { return std::string(block_by_id(doc, "qvx-1").value()); };
    auto type = [&](std::string_view text) {
      int32_t const i = block_of(doc, "qvx-1");
      ASSERT_GE(i, 0);
      replace_text_selection_or_insert(doc.impl(), i, doc.impl().model.blocks[size_t(i)], text, TextEditKind::Typing);
    };
    type("hello");
    ASSERT_EQ(value(), "hello");

    // The View's record follows the typed text: the control keeps it, caret and all.
    sink = doc.begin_view_mutations();
    write_value(*sink, control, "hello");
    doc.end_view_mutations();
    EXPECT_EQ(value(), "hello");
    EXPECT_EQ(block_by_id(doc, "qvx-1").caret(), 5u);

    // The reset: shown at once and after the control is collected again.
    sink = doc.begin_view_mutations();
    write_value(*sink, control, "");
    doc.end_view_mutations();
    EXPECT_EQ(value(), "");
    EXPECT_EQ(block_by_id(doc, "qvx-1").text, "");
    // A sibling created after it: the blocks under the root, the control's too, are collected anew.
    sink = doc.begin_view_mutations();
    sink->create_element(node(WidgetKind::Panel, "2", "p", "sent"), nullptr, 1);
    doc.end_view_mutations();
    ASSERT_GE(block_of(doc, "qvx-2"), 0);
    EXPECT_EQ(value(), "");
    type("x");
    EXPECT_EQ(value(), "x");

    // A written value with line breaks reads back as the textarea's value.
    if (std::string_view(tag) == "textarea") {
      sink = doc.begin_view_mutations();
      write_value(*sink, control, "a\r\nb");
      doc.end_view_mutations();
      EXPECT_EQ(value(), "a\nb");
    }
  }
}

// ---- raw HTML ----

TEST_F(ViewSinkTest, RawHtmlReplacesItsNodesInPlace) {
  WidgetNode box = node(WidgetKind::Panel, "1");
  WidgetNode raw = node(WidgetKind::RawHtml, "2", "#html");
  WidgetNode after = node(WidgetKind::Text, "3", "#text", "|end");
  quorvex::ViewSink* sink = doc.begin_view_mutations();
  sink->create_element(box, nullptr, 0);
  sink->set_raw_html(raw, "<b>ignored</b>");  // before create_raw_html
  EXPECT_EQ(root_html(doc), "<div id=\"qvx-1\"></div>");
  sink->create_raw_html(raw, &box, 0);
  sink->set_raw_html(raw, "<i style='color:#ff0000'>1</i><i>2</i>");
  sink->create_text(after, &box, 0);
  sink->set_raw_html(raw, "<u>3</u>");
  doc.end_view_mutations();
  EXPECT_EQ(root_html(doc), "<div id=\"qvx-1\"><u>3</u>|end</div>");
  ASSERT_EQ(sink_of(doc).raw_nodes().at("qvx-2").size(), 1u);

  sink = doc.begin_view_mutations();
  sink->set_raw_html(raw, "");
  EXPECT_FALSE(doc.impl().mutations.scoped_roots.empty());
  sink->remove(raw);
  doc.end_view_mutations();
  EXPECT_EQ(root_html(doc), "<div id=\"qvx-1\">|end</div>");
  EXPECT_EQ(sink_of(doc).raw_nodes().count("qvx-2"), 0u);
}

// Raw HTML that comes after later siblings were made (its own was empty until then) still takes
// its place before them.
TEST_F(ViewSinkTest, RawHtmlKeepsItsPlaceWhileEmpty) {
  WidgetNode box = node(WidgetKind::Panel, "1");
  WidgetNode raw = node(WidgetKind::RawHtml, "2", "#html");
  WidgetNode after = node(WidgetKind::Panel, "3", "p");
  quorvex::ViewSink* sink = doc.begin_view_mutations();
  sink->create_element(box, nullptr, 0);
  sink->create_raw_html(raw, &box, 0);
  sink->create_element(after, &box, 1);
  doc.end_view_mutations();
  for (char const* html : {"<b>1</b>", "", "<i>2</i>"}) {
    sink = doc.begin_view_mutations();
    sink->set_raw_html(raw, html);
    doc.end_view_mutations();
    EXPECT_EQ(root_html(doc), std::string("<div id=\"qvx-1\">") + html + "<p id=\"qvx-3\"></p></div>") << html;
  }
  EXPECT_EQ(check_preorder(doc.impl().model.blocks), "");
}

TEST_F(ViewSinkTest, RawHtmlInsideSvgOnlyRepaints) {
  WidgetNode svg = node(WidgetKind::Panel, "5", "svg");
  WidgetNode raw = node(WidgetKind::RawHtml, "6", "#html");
  quorvex::ViewSink* sink = doc.begin_view_mutations();
  sink->create_element(svg, nullptr, 0);
  sink->create_raw_html(raw, &svg, 0);
  doc.end_view_mutations();
  doc.impl().model.blocks[size_t(block_of(doc, "qvx-root"))].rect = {0, 0, 50, 50};
  doc.impl().frame.dirty_rects.clear();
  sink = doc.begin_view_mutations();
  sink->set_raw_html(raw, "<circle r=4></circle>");
  EXPECT_TRUE(doc.impl().mutations.scoped_roots.empty());
  EXPECT_FALSE(doc.impl().mutations.batch_global);
  ASSERT_FALSE(doc.impl().frame.dirty_rects.empty());  // the drawing's nearest block repaints
  EXPECT_EQ(doc.impl().frame.dirty_rects[0], (quorvex::Rect{0, 0, 50, 50}));
  doc.end_view_mutations();
  EXPECT_NE(root_html(doc).find("<circle"), std::string::npos) << root_html(doc);
}

// ---- batches ----

TEST(MutationBatch, NoDomNoBatchNestedBeginsShareOneBatch) {
  Document empty;
  EXPECT_EQ(empty.begin_view_mutations(), nullptr);
  EXPECT_FALSE(empty.impl().mutations.batch_active);
  empty.end_view_mutations();  // harmless

  Document doc;
  doc.set_html("<div id=a>x</div>");
  quorvex::ViewSink* first = doc.begin_view_mutations();
  EXPECT_EQ(doc.begin_view_mutations(), first);
  EXPECT_TRUE(doc.impl().mutations.view_mutations_seen);
  EXPECT_EQ(doc.impl().model.dom->hooks().inserted, nullptr);  // parked while open
  doc.end_view_mutations();
  EXPECT_FALSE(doc.impl().mutations.batch_active);
  EXPECT_NE(doc.impl().model.dom->hooks().inserted, nullptr);
  EXPECT_EQ(doc.impl().mutations.saved_insert_hook, nullptr);
  doc.end_view_mutations();  // the second end changes nothing
}

TEST(MutationBatch, StructureRootsFoldToTheTopmostSubtrees) {
  // 0 ─ 1 ─ 2
  //   └ 3 ─ 4 ─ 5
  //       └ 6 ─ 7
  // 8
  quorvex::BlockList blocks(9);
  int32_t parents[] = {-1, 0, 1, 0, 3, 4, 3, 6, -1};
  for (size_t i = 0; i < blocks.size(); ++i) blocks[i].parent = parents[i];
  EXPECT_EQ(fold_structure_roots(blocks, {7, 3, 5}), (std::vector<int32_t>{3}));
  EXPECT_EQ(fold_structure_roots(blocks, {8, 2, 2, 5, 7}), (std::vector<int32_t>{2, 5, 7, 8}));
  EXPECT_TRUE(fold_structure_roots(blocks, {}).empty());

  using Op = AttrSettleOp;
  std::vector<Op> ops = {{6, {0, 60, 1, 1}, 1, 1},
                         {2, {0, 20, 1, 1}, 0, 0},
                         {1, {0, 10, 1, 1}, 0, 0},
                         {-1, {}, 0, 0},
                         {8, {}, 0, 1},
                         {-1, {}, 1, 0}};
  std::vector<Op> roots = merge_attr_settle_ops(blocks, ops);
  ASSERT_EQ(roots.size(), 4u);  // -1, 1 (with 2), 6, 8
  EXPECT_EQ(roots[0].block, -1);
  EXPECT_EQ(roots[0].rematch, 1);
  EXPECT_EQ(roots[1].block, 1);
  EXPECT_EQ(roots[1].rect.y, 10);  // the root keeps its own rectangle
  EXPECT_EQ(roots[2].block, 6);
  EXPECT_EQ(roots[3].block, 8);

  // A descendant's flags are ORed into its ancestor's root: 2 (nothing) and 6 under 3.
  std::vector<Op> nested = merge_attr_settle_ops(blocks, {{3, {0, 30, 1, 1}, 0, 0}, {6, {0, 60, 1, 1}, 1, 1}});
  ASSERT_EQ(nested.size(), 1u);
  EXPECT_EQ(nested[0].block, 3);
  EXPECT_EQ(nested[0].rematch, 1);
  EXPECT_EQ(nested[0].layout, 1);
}

TEST(MutationBatch, AClassChangeRematchesItsCandidatesAndRestylesTheirBlocksAtSettle) {
  Document doc;
  doc.set_html("<style>.on p{color:#ff0000}</style><div id=a><p id=p>x</p></div>");
  ASSERT_TRUE(doc.begin_view_mutations());
  ASSERT_TRUE(doc.set_attribute_by_id("a", "class", "on"));
  // The paragraph's matches changed: its block is recorded, with nothing left to re-match.
  ASSERT_EQ(doc.impl().mutations.attr_settle_ops.size(), 1u);
  EXPECT_EQ(doc.impl().mutations.attr_settle_ops[0].rematch, 0);
  EXPECT_EQ(doc.impl().mutations.attr_settle_ops[0].marked, 1);
  EXPECT_EQ(doc.impl().mutations.attr_settle_ops[0].block, block_of(doc, "p"));
  EXPECT_NE(colour_of(doc, "p"), 0xff0000ffu);  // not yet
  doc.end_view_mutations();
  EXPECT_EQ(colour_of(doc, "p"), 0xff0000ffu);
  EXPECT_TRUE(doc.impl().mutations.attr_settle_ops.empty());
}

TEST(MutationBatch, ElementOnlyTestsRematchAtOnceAndBodyChangesRefreshTheRoot) {
  Document doc;
  doc.set_html("<style>.x{color:#ff0000} body.dark{background:#000}</style><div id=a>x</div>");
  doc.begin_view_mutations();
  ASSERT_TRUE(doc.set_attribute_by_id("a", "class", "x"));
  ASSERT_EQ(doc.impl().mutations.attr_settle_ops.size(), 1u);
  EXPECT_EQ(doc.impl().mutations.attr_settle_ops[0].rematch, 0);
  EXPECT_EQ(doc.impl().mutations.attr_settle_ops[0].marked, 1);
  // The body's own matches changed: every block restyles from a refreshed root.
  ASSERT_TRUE(doc.set_body_attribute("class", "dark"));
  EXPECT_TRUE(doc.impl().mutations.root_refresh_pending);
  EXPECT_EQ(doc.impl().mutations.attr_settle_ops.back().block, -1);
  EXPECT_EQ(doc.impl().mutations.attr_settle_ops.back().marked, 0);
  doc.end_view_mutations();
  EXPECT_FALSE(doc.impl().mutations.root_refresh_pending);
  EXPECT_EQ(colour_of(doc, "a"), 0xff0000ffu);
}

TEST(MutationBatch, AGeneratedContentChangeRefreshesTheWholeDocument) {
  Document doc;
  doc.set_html("<style>.on::after{content:'!'}</style><div id=a>t</div>");
  doc.begin_view_mutations();
  ASSERT_TRUE(doc.set_attribute_by_id("a", "class", "on"));
  EXPECT_TRUE(doc.impl().mutations.batch_global);
  EXPECT_TRUE(doc.impl().mutations.attr_settle_ops.empty());
  doc.end_view_mutations();
  EXPECT_NE(dump_blocks(doc.impl()).find("\"!\""), std::string::npos);
}

TEST(MutationBatch, AStructuralSettleDropsHoverAndKeepsARootRefreshPending) {
  Document doc;
  doc.set_html("<div id=qvx-root></div><div id=a>x</div>");
  doc.impl().input.hovered_block = doc.impl().input.active_block = 0;
  doc.impl().input.hover_chain = {0};
  quorvex::ViewSink* sink = doc.begin_view_mutations();
  sink->create_element(node(WidgetKind::Panel, "1"), nullptr, 0);
  doc.set_body_attribute("class", "dark");
  doc.end_view_mutations();
  EXPECT_EQ(doc.impl().input.hovered_block, -1);
  EXPECT_EQ(doc.impl().input.active_block, -1);
  EXPECT_TRUE(doc.impl().input.hover_chain.empty());
  EXPECT_TRUE(doc.impl().mutations.root_refresh_pending);
  EXPECT_GE(block_of(doc, "qvx-1"), 0);
}

TEST(MutationBatch, TheLayoutPassSettlesAnOpenBatchAndLeavesItOpen) {
  Document doc;
  doc.set_html("<style>.on p{color:#ff0000}</style><div id=a><p id=p>x</p></div>");
  doc.begin_view_mutations();
  ASSERT_TRUE(doc.set_attribute_by_id("a", "class", "on"));
  doc.layout(800, 600);
  EXPECT_TRUE(doc.impl().mutations.batch_active);
  EXPECT_TRUE(doc.impl().mutations.attr_settle_ops.empty());
  EXPECT_EQ(colour_of(doc, "p"), 0xff0000ffu);
  doc.end_view_mutations();
  EXPECT_FALSE(doc.impl().mutations.batch_active);
}

TEST(MutationBatch, ALoadDuringAnOpenBatchLeavesNoStaleRecords) {
  Document doc;
  doc.set_html("<div id=qvx-root></div><div id=a>x</div>");
  quorvex::ViewSink* sink = doc.begin_view_mutations();
  sink->create_element(node(WidgetKind::Panel, "1"), nullptr, 0);
  doc.set_attribute_by_id("a", "class", "y");
  sink->remove(node(WidgetKind::Panel, "404"));
  ASSERT_TRUE(doc.impl().mutations.batch_global);
  doc.set_html("<div id=qvx-root></div><p id=b>new</p>");
  EXPECT_TRUE(doc.impl().mutations.batch_active);
  EXPECT_TRUE(doc.impl().mutations.attr_settle_ops.empty());
  EXPECT_TRUE(doc.impl().mutations.scoped_roots.empty());
  EXPECT_FALSE(doc.impl().mutations.batch_global);
  EXPECT_TRUE(sink_of(doc).elements().empty());
  EXPECT_EQ(doc.impl().model.dom->hooks().inserted, nullptr);  // the new DOM's hook parked too
  sink->create_element(node(WidgetKind::Panel, "2"), nullptr, 0);
  doc.end_view_mutations();
  EXPECT_NE(doc.impl().model.dom->hooks().inserted, nullptr);
  EXPECT_GE(block_of(doc, "qvx-2"), 0);
  EXPECT_GE(block_of(doc, "b"), 0);
  EXPECT_EQ(check_preorder(doc.impl().model.blocks), "");
}

}  // namespace

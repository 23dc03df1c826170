// The docking workspace's shared DOM upkeep: pane identity, raw writes and the pane classes, the
// structure refresh after surgery, the placement overrides and pane sizes the document answers,
// and element rectangles by id, attribute or widget name.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "framework/document/docking/dock_queries.hpp"
#include "framework/document/docking/dock_structure.hpp"
#include "framework/document/document_impl.hpp"
#include "framework/document/model/blocks.hpp"
#include "quorvex/view.hpp"

namespace {

using quorvex::Dock;
using quorvex::DockLocation;
using quorvex::Document;
using quorvex::Rect;
using quorvex::RemotePatchQueue;
using quorvex::View;
namespace qd = quorvex::detail;
using quorvex::dom::Element;

// Returns the raw element pointer from the document's own tree, so a test may keep it across moves
// but not past the point where the element is destroyed.
Element* by_id(Document& doc, std::string_view id) { return qd::find_dom_element_by_id(doc.impl(), id); }
// A negative result means the element has no block of its own. Tests use it to tell "not laid out"
// from "laid out with an empty rectangle".
int32_t block_of(Document& doc, std::string_view id) { return qd::block_index_for_exact_element(doc.impl(), by_id(doc, id)); }
// The element takes part in layout: it has a block whose style is not display none (block-level
// tags keep a block when hidden).
bool displayed(Document& doc, std::string_view id) {
  int32_t const b = block_of(doc, id);
  // This check must come before the index below: -1 cast to size_t would be a huge index into the
  // block list.
  if (b < 0) return false;
  qd::DocumentImpl const& impl = doc.impl();
  // The style is found through the block, whose element index keys the style store, so the answer
  // is the style that layout works from.
  return impl.styles.style_store.computed(impl.model.blocks[size_t(b)].element).display != qd::ComputedStyle::Display::None;
}

// ---- readers ----

TEST(DockReaders, IntAttrSideNamesAndFlex) {
  Document doc;
  doc.set_html("<div id=e></div>");
  Element* e = by_id(doc, "e");
  // The fallback passed in is 9, so 9 in the table means "no number found". "240px" stops at the
  // unit, 3000000000 is above 2147483647 and is clamped to it, and "0" shows that a real zero is
  // not mistaken for a missing value.
  struct IntCase {
    char const* value;
    int32_t expected;
  } const ints[] = {{"240px", 240}, {"-12px", -12}, {"3000000000", INT32_MAX}, {"", 9}, {"px", 9}, {"0", 0}};
  for (IntCase const& c : ints) {
    e->set_attribute("data-n", c.value);
    EXPECT_EQ(qd::int_attr(e, "data-n", 9), c.expected) << c.value;
  }
  // An attribute that was not set gives the fallback, just as an empty one does.
  EXPECT_EQ(qd::int_attr(e, "data-absent", 9), 9);

  // Codes 0 to 4 have names. Any other code comes back as its decimal text, as with 7 and -1, so
  // an unexpected side can still be read in output.
  struct SideCase {
    int32_t side;
    char const* name;
  } const sides[] = {{0, "left"}, {1, "right"}, {2, "top"}, {3, "bottom"}, {4, "tab"}, {7, "7"}, {-1, "-1"}};
  for (SideCase const& c : sides) EXPECT_EQ(qd::dock_side_name(c.side), c.name) << c.side;

  // Only the first number of a flex declaration counts. "width:3px;flex: 3 1 auto" gives 3
  // although flex is not first and a space follows the colon; flex:auto, a missing flex and
  // flex-grow:4 all give 0.
  struct FlexCase {
    char const* style;
    double flex;
  } const flexes[] = {{"flex:0 0 240px", 0}, {"flex:2.5 1 0px", 2.5}, {"width:3px;flex: 3 1 auto", 3},
                      {"flex:auto", 0},      {"width:1px", 0},         {"flex-grow:4", 0}};
  for (FlexCase const& c : flexes) {
    e->set_attribute("style", c.style);
    EXPECT_DOUBLE_EQ(qd::inline_flex_value(e), c.flex) << c.style;
  }
  // A null element reads as "no flex", so callers need no check of their own.
  EXPECT_EQ(qd::inline_flex_value(nullptr), 0);
}

// Checks where a pane's id comes from. A pane- name wins over the tab target, and a floating
// panel's dock id wins over the selected tab; failing those, the target of the selected tab, or of
// the first one, is used without its # and -body.
TEST(DockReaders, PanePanelIds) {
  Document doc;
  doc.set_html(
      "<body>"
      "<section id=named class=plx-dockpane data-qvx-name=pane-files>"
      "<div class=plx-dockpane__tabs><button class=plx-dockpane__tab data-plx-target=#x-body></button></div></section>"
      "<section id=bare class=plx-dockpane data-qvx-name=pane->"
      "<div class=plx-dockpane__tabs><button class=plx-dockpane__tab data-plx-target=#x-body></button></div></section>"
      "<section id=second class=plx-dockpane data-qvx-name=other><div class=plx-dockpane__tabs>"
      "<button class=plx-dockpane__tab data-plx-target=#a-body></button>"
      "<button class=plx-dockpane__tab aria-selected=true data-plx-target=#b-body></button></div></section>"
      "<section id=first class=plx-dockpane><div class=plx-dockpane__tabs>"
      "<button class=plx-dockpane__tab aria-selected=false data-plx-target=#c-body></button></div></section>"
      "<section id=empty class=plx-dockpane></section>"
      "<section class='plx-panel plx-panel--floating' data-plx-dock-id=tools>"
      "<section id=floated class=plx-dockpane><div class=plx-dockpane__tabs>"
      "<button class=plx-dockpane__tab aria-selected=true data-plx-target=#d-body></button></div></section></section>"
      "<section class='plx-panel plx-panel--floating' data-plx-dock-id=''>"
      "<section id=floated-noid class=plx-dockpane><div class=plx-dockpane__tabs>"
      "<button class=plx-dockpane__tab data-plx-target=#e-body></button></div></section></section>"
      "</body>");
  // "bare" has the name pane- with nothing after it and gives an empty id, not the x of its tab.
  // "second" is named other, which lacks the prefix, so its selected tab #b-body gives b.
  // "floated-noid" has an empty dock id and falls through to its tab, e.
  struct Case {
    char const* pane;
    char const* id;
  } const cases[] = {{"named", "files"},  {"bare", ""},       {"second", "b"},   {"first", "c"},
                     {"empty", ""},       {"floated", "tools"}, {"floated-noid", "e"}};
  for (Case const& c : cases) EXPECT_EQ(qd::pane_panel_id(by_id(doc, c.pane)), c.id) << c.pane;
  EXPECT_EQ(qd::pane_panel_id(nullptr), "");
}

// The collectors include the starting element, match whole class tokens, stay inside the subtree
// and append in document order. The element "outside" is there to show that siblings of the start
// are left out.
TEST(DockReaders, SubtreeCollectorsAndAttributeSearch) {
  Document doc;
  doc.set_html(
      "<body><div id=top class=plx-dock data-plx-tabtoolbar=files>"
      "<div id=a class='x plx-dock' data-plx-tabtoolbar=log><p id=p title=''></p></div>"
      "<div id=b class=plx-panel--floating data-plx-tabtoolbar=files><div id=c class='plx-dock'></div></div>"
      "</div><div id=outside class=plx-dock></div></body>");
  // Comparing ids instead of pointers makes a failed check readable and also pins the order of the
  // list.
  auto ids = [](std::vector<Element*> const& list) {
    std::vector<std::string> out;
    for (Element* e : list) out.emplace_back(e->id());
    return out;
  };
  std::vector<Element*> list;
  qd::collect_dock_splits(by_id(doc, "top"), list);
  EXPECT_EQ(ids(list), (std::vector<std::string>{"top", "a", "c"}));
  // The collectors add to the list they are given, so it is cleared between calls.
  list.clear();
  qd::collect_tab_toolbars(by_id(doc, "top"), list);
  EXPECT_EQ(ids(list), (std::vector<std::string>{"top", "a", "b"}));
  list.clear();
  // Of the three toolbars only those whose value is exactly "files" are taken; a carries "log" and
  // drops out.
  qd::collect_toolbars_for_target(by_id(doc, "top"), "files", list);
  EXPECT_EQ(ids(list), (std::vector<std::string>{"top", "b"}));
  list.clear();
  qd::collect_floating_panels(by_id(doc, "top"), list);
  EXPECT_EQ(ids(list), (std::vector<std::string>{"b"}));
  // The list is left uncleared here on purpose: it still holds b, so the size of 1 below proves
  // that the null call added nothing.
  qd::collect_dock_splits(nullptr, list);  // nothing for null
  EXPECT_EQ(list.size(), 1u);

  EXPECT_EQ(qd::find_element_with_attr_value(by_id(doc, "top"), "id", "c"), by_id(doc, "c"));
  EXPECT_EQ(qd::find_element_with_attr_value(by_id(doc, "top"), "title", ""), by_id(doc, "top"));  // absent reads empty
  EXPECT_EQ(qd::find_element_with_attr_value(by_id(doc, "a"), "id", "outside"), nullptr);  // stays in the subtree
  // The element itself is tested first and then its descendants. Top lacks the class, so the
  // search goes down to b.
  EXPECT_EQ(qd::self_or_descendant_with_class(by_id(doc, "top"), "plx-panel--floating"), by_id(doc, "b"));
}

TEST(DockReaders, DeepTreesAreWalkedWithoutRecursion) {
  std::string html = "<body><div id=root>";
  // A walk that recursed once per level would need 20000 stack frames here, enough to risk running
  // out of stack.
  int const depth = 20000;
  for (int i = 0; i < depth; ++i) html += "<div class=plx-dock>";
  html += "<i id=leaf class=target data-plx-tabtoolbar=t></i>";
  for (int i = 0; i < depth; ++i) html += "</div>";
  html += "</div></body>";
  Document doc;
  doc.set_html(html);
  Element* root = by_id(doc, "root");
  // The later calls would say nothing about depth if the root were missing, so the test stops here
  // in that case.
  ASSERT_NE(root, nullptr);
  std::vector<Element*> list;
  qd::collect_dock_splits(root, list);
  // A loose lower bound: the test wants proof that the walk went deep, not an exact count of the
  // splits the parser kept.
  EXPECT_GT(list.size(), 100u);
  EXPECT_NE(qd::self_or_descendant_with_class(root, "target"), nullptr);
  EXPECT_NE(qd::find_element_with_attr_value(root, "id", "leaf"), nullptr);
  list.clear();
  qd::collect_toolbars_for_target(root, "t", list);
  // Only the leaf has the toolbar attribute, so one hit means the walk reached the bottom.
  EXPECT_EQ(list.size(), 1u);
}

// ---- raw writes and pane classes ----

char const* const kPanes =
    "<body>"
    "<section id=one class='plx-dockpane keep'><div class=plx-dockpane__tabbar><div class=plx-dockpane__tabs>"
    "<button id=one-t class=plx-dockpane__tab data-plx-target=#a-body></button></div></div></section>"
    "<section id=two class='plx-dockpane plx-dockpane--single-tab'><div class=plx-dockpane__tabbar>"
    "<div class=plx-dockpane__tabs>"
    "<button class=plx-dockpane__tab data-plx-target=#a-body></button>"
    "<button class=plx-dockpane__tab data-plx-target=#b-body></button></div></div></section>"
    "<section id=titled class=plx-dockpane><header class=plx-dockpane__titlebar>"
    "<button class=plx-dockpane__tab data-plx-title-tab data-plx-target=#t-body></button></header>"
    "<div class=plx-dockpane__tabbar><div class=plx-dockpane__tabs>"
    "<button class=plx-dockpane__tab data-plx-target=#u-body></button></div></div></section>"
    "<section id=none class='plx-dockpane plx-dockpane--multi-tab plx-dockpane--title-only'></section>"
    "</body>";

// The count covers title tabs and strip tabs together: "titled" has one of each, so it is
// multi-tab and title-only at once. "two" starts with a stale single-tab class that must be
// replaced, and "none" must lose both of its classes.
TEST(DockPaneClasses, TabCountsSetTheirClasses) {
  Document doc;
  doc.set_html(kPanes);
  struct Case {
    char const* pane;
    char const* classes;
  } const cases[] = {
      {"one", "plx-dockpane keep plx-dockpane--single-tab"},
      {"two", "plx-dockpane plx-dockpane--multi-tab"},
      {"titled", "plx-dockpane plx-dockpane--multi-tab plx-dockpane--title-only"},
      {"none", "plx-dockpane"},
  };
  for (Case const& c : cases) {
    qd::refresh_pane_tab_classes(by_id(doc, c.pane));
    // The whole class string is compared, so a lost "keep" token or a changed order would fail as
    // well.
    EXPECT_EQ(by_id(doc, c.pane)->class_name(), c.classes) << c.pane;
  }
  qd::refresh_pane_tab_classes(nullptr);
}

// Follows one class list through removals and additions. Rewriting it also turns runs of spaces
// and tabs into single spaces, so "a  b\tc" without b becomes "a c".
TEST(DockPaneClasses, RawClassWritesKeepTheOtherTokensInOrder) {
  Document doc;
  doc.set_html("<div id=e class='a  b\tc'></div>");
  Element* e = by_id(doc, "e");
  qd::set_class_raw(e, "b", false);
  EXPECT_EQ(e->class_name(), "a c");
  qd::set_class_raw(e, "d", true);
  EXPECT_EQ(e->class_name(), "a c d");
  qd::set_class_raw(e, "d", true);  // present already: unchanged
  EXPECT_EQ(e->class_name(), "a c d");
  qd::set_class_raw(e, "a", false);
  qd::set_class_raw(e, "c", false);
  qd::set_class_raw(e, "d", false);
  // Taking out the last token leaves an empty string with no stray space.
  EXPECT_EQ(e->class_name(), "");
  qd::set_attribute_raw(e, "hidden", "");
  // An empty value still counts as present, which is what boolean attributes such as hidden need.
  EXPECT_TRUE(e->has_attribute("hidden"));
  EXPECT_NE(qd::create_element_with_class(doc.impl(), "header", "x y"), nullptr);
  // This document was given no HTML, so there is no tree to create an element in and the call
  // gives null.
  Document empty;
  EXPECT_EQ(qd::create_element_with_class(empty.impl(), "header", "x"), nullptr);
}

// Declared early because the title-bar test needs it; the definition is at the end of the
// namespace.
std::string outer_html(Element* e);

// Only p qualifies: it floats, holds one tab and is not of kind documents. Each of the other three
// panes breaks exactly one of those conditions and must come out untouched.
TEST(DockPaneClasses, FloatingSinglePanelsGetTheTitleBarOnce) {
  Document doc;
  doc.set_html(
      "<body>"
      "<section class='plx-panel plx-panel--floating'><section id=p class=plx-dockpane>"
      "<div class=plx-dockpane__tabbar><div class=plx-dockpane__tabs>"
      "<button id=t class=plx-dockpane__tab data-plx-target=#log-body>Log</button></div></div>"
      "<div class=plx-dockpane__body></div></section></section>"
      "<section class='plx-panel plx-panel--floating'><section id=docs class=plx-dockpane data-plx-dock-kind=documents>"
      "<div class=plx-dockpane__tabbar><div class=plx-dockpane__tabs>"
      "<button class=plx-dockpane__tab data-plx-target=#d-body></button></div></div></section></section>"
      "<section class='plx-panel plx-panel--floating'><section id=pair class=plx-dockpane>"
      "<div class=plx-dockpane__tabbar><div class=plx-dockpane__tabs>"
      "<button class=plx-dockpane__tab data-plx-target=#a-body></button>"
      "<button class=plx-dockpane__tab data-plx-target=#b-body></button></div></div></section></section>"
      "<section id=docked class=plx-dockpane><div class=plx-dockpane__tabbar><div class=plx-dockpane__tabs>"
      "<button class=plx-dockpane__tab data-plx-target=#c-body></button></div></div></section>"
      "</body>");
  // The snapshots are taken before the loop so that any write to these panes, even a class, shows
  // up as a difference.
  std::string const untouched_docs = outer_html(by_id(doc, "docs"));
  std::string const untouched_pair = outer_html(by_id(doc, "pair"));
  std::string const untouched_docked = outer_html(by_id(doc, "docked"));
  for (char const* id : {"p", "docs", "pair", "docked"}) qd::ensure_floating_title_bar(doc.impl(), by_id(doc, id));
  // The button keeps its id, target and text and the strip is left empty, so the tab is moved into
  // the header, not copied. It also becomes selected, which the fixture did not say, and the
  // emptied tab bar is hidden but kept.
  EXPECT_EQ(outer_html(by_id(doc, "p")),
            "<section id=\"p\" class=\"plx-dockpane plx-dockpane--single-tab plx-dockpane--title-only\">"
            "<header class=\"plx-panel__header plx-dockpane__titlebar\" data-plx-drag-handle>"
            "<button id=\"t\" class=\"plx-dockpane__tab plx-panel__title plx-panel__title--dock-tab\" "
            "data-plx-target=\"#log-body\" data-plx-title-tab aria-selected=\"true\">Log</button>"
            "<div class=\"plx-panel__tools\"></div></header>"
            "<div class=\"plx-dockpane__tabbar\" hidden><div class=\"plx-dockpane__tabs\"></div></div>"
            "<div class=\"plx-dockpane__body\"></div></section>");
  EXPECT_EQ(outer_html(by_id(doc, "docs")), untouched_docs);
  EXPECT_EQ(outer_html(by_id(doc, "pair")), untouched_pair);
  EXPECT_EQ(outer_html(by_id(doc, "docked")), untouched_docked);
  // A second call finds the title tab and only refreshes the classes.
  std::string const once = outer_html(by_id(doc, "p"));
  qd::ensure_floating_title_bar(doc.impl(), by_id(doc, "p"));
  EXPECT_EQ(outer_html(by_id(doc, "p")), once);
  // The tab still counts as one of the pane's tabs while it sits in the header.
  EXPECT_EQ(qd::dock_tabs(by_id(doc, "p")).size(), 1u);
}

// ---- the structure refresh ----

// A workspace built by a View: a batch has been seen, so a drop skips the whole-document rematch.
struct ViewBuiltWorkspace {
  Document doc;
  ViewBuiltWorkspace() {
    View v;
    RemotePatchQueue queue;
    v.rebuild(&queue, [](View& view) {
      view.document_view("ws", [](View& w) {
        w.document([](View& d) { d.text("doc", "__c"); });
        // The handle names the pane of Files, which lets the next call place Log as a second tab
        // beside it.
        quorvex::DockHandle files =
            w.dockpanel("Files", DockLocation::docked(Dock::Left), [](View& p) { p.text("files", "__c"); });
        w.dockpanel("Log", DockLocation::tab().in(files), [](View& p) { p.text("log", "__c"); });
      });
    });
    // Each rule tests one way a write spreads: to the element itself, from a pane class down to
    // its tab panels, and from a selected tab to its next sibling.
    doc.set_user_stylesheet("[hidden]{display:none} .zz [data-plx-tabpanel]{display:none} "
                            "[aria-selected=true] + .sib{display:none}");
    doc.set_html(v.to_html_document());
    // The batch is empty; opening and closing it is enough to mark the document as driven by a
    // View, which the first test below asserts.
    doc.begin_view_mutations();
    doc.end_view_mutations();
  }
};

// Checks that a refresh limited to the touched elements still reaches what depends on them: the
// element itself, the sibling after it and the descendants below it.
TEST(DockStructure, RawWritesOfADropRestyleTheSubtreesTheyTouched) {
  ViewBuiltWorkspace w;
  Document& doc = w.doc;
  ASSERT_TRUE(doc.impl().mutations.view_mutations_seen);
  ASSERT_TRUE(displayed(doc, "files-body"));
  ASSERT_FALSE(displayed(doc, "log-body"));  // the second tab's panel starts hidden
  Element* pane = qd::ancestor_with_class(by_id(doc, "files-body"), "plx-dockpane");
  ASSERT_NE(pane, nullptr);
  std::vector<Element*> const tabs = qd::dock_tabs(pane);
  ASSERT_EQ(tabs.size(), 2u);
  Element* sib = qd::create_element_with_class(doc.impl(), "span", "sib");
  sib->set_attribute("id", "sib");
  // A null reference node appends, which puts the span right after the second tab, where the
  // adjacent-sibling rule can apply.
  tabs[1]->parent()->insert_before(sib, nullptr);  // matched on insertion
  // Set by hand because the insertion went through the plain DOM call. The raw writes further down
  // are refreshed without it.
  doc.impl().dock.dock_structure_dirty = true;
  qd::dock_structure_changed(doc.impl());
  ASSERT_TRUE(displayed(doc, "sib"));

  // Tab selection and surgery as a drop writes them: raw, then one refresh.
  qd::set_attribute_raw(by_id(doc, "files-body"), "hidden", "");
  qd::remove_attribute_raw(by_id(doc, "log-body"), "hidden");
  qd::set_attribute_raw(tabs[1], "aria-selected", "true");
  qd::dock_structure_changed(doc.impl());
  EXPECT_FALSE(displayed(doc, "files-body"));
  EXPECT_TRUE(displayed(doc, "log-body"));
  EXPECT_FALSE(displayed(doc, "sib"));  // the sibling rule saw the changed neighbour
  // The refresh uses up the list, so the next drop starts with nothing noted.
  EXPECT_TRUE(doc.impl().dock.touched.empty());

  // A class written on the pane reaches its descendants.
  ASSERT_TRUE(displayed(doc, "log-body"));
  // Only the pane is written here, yet log-body must change: the .zz rule matches the tab panel
  // through its ancestor.
  qd::set_class_raw(pane, "zz", true);
  qd::dock_structure_changed(doc.impl());
  EXPECT_FALSE(displayed(doc, "log-body"));
  // The refreshes are also reported through the public call, which the application can poll.
  EXPECT_TRUE(doc.take_dock_structure_changed());
}

TEST(DockStructure, ManyTouchedElementsFallBackToTheWholeDocument) {
  ViewBuiltWorkspace w;
  Document& doc = w.doc;
  Element* body = by_id(doc, "files-body");
  // Each new span gets a raw write, so 300 different elements are noted, more than the list
  // accepts.
  for (int i = 0; i < 300; ++i) {
    Element* e = qd::create_element_with_class(doc.impl(), "span", "");
    body->append_child(e);
    qd::set_attribute_raw(e, "data-i", std::to_string(i));
  }
  EXPECT_TRUE(doc.impl().dock.touched_overflow);
  // Written after the overflow, so this element can only be restyled if the refresh gives up on
  // the list and matches everything.
  qd::set_attribute_raw(body, "hidden", "");
  doc.impl().dock.dock_structure_dirty = true;
  qd::dock_structure_changed(doc.impl());
  EXPECT_FALSE(displayed(doc, "files-body"));
  // The overflow mark is cleared as well; otherwise each later refresh would go on matching the
  // whole document.
  EXPECT_FALSE(doc.impl().dock.touched_overflow);
}

// The list holds plain pointers, so an element destroyed before the refresh has to leave it, while
// one merely detached may stay and must be coped with.
TEST(DockStructure, DestroyedAndDetachedTouchedElementsAreSafe) {
  ViewBuiltWorkspace w;
  Document& doc = w.doc;
  Element* gone = qd::create_element_with_class(doc.impl(), "span", "");
  by_id(doc, "files-body")->append_child(gone);
  qd::set_attribute_raw(gone, "data-x", "1");
  Element* detached = qd::create_element_with_class(doc.impl(), "span", "");
  by_id(doc, "files-body")->append_child(detached);
  qd::set_attribute_raw(detached, "data-x", "1");
  // Detached before the text is replaced below, so it is not among the children that get
  // destroyed.
  detached->remove();  // stays alive, out of the document
  ASSERT_EQ(doc.impl().dock.touched.size(), 2u);
  by_id(doc, "files-body")->set_text_content("");  // destroys `gone`
  // Only the entry for the destroyed span goes: 2 becomes 1, and the detached one is still noted.
  EXPECT_EQ(doc.impl().dock.touched.size(), 1u);
  doc.impl().dock.dock_structure_dirty = true;
  qd::dock_structure_changed(doc.impl());
  EXPECT_TRUE(doc.impl().dock.touched.empty());
}

// The opposite case to a View-built document: with no batch seen, the refresh cannot rely on the
// touched list and has to match all elements.
TEST(DockStructure, AnHtmlDocumentRematchesEverything) {
  Document doc;
  doc.set_user_stylesheet("[hidden]{display:none}");
  doc.set_html("<body><div id=a>a</div><div id=b>b</div></body>");
  by_id(doc, "a")->set_attribute("hidden", "");  // not through the raw writer: nothing noted
  doc.impl().dock.dock_structure_dirty = true;     // no view batch: the rematch runs anyway
  qd::dock_structure_changed(doc.impl());
  EXPECT_FALSE(displayed(doc, "a"));
  EXPECT_TRUE(displayed(doc, "b"));
}

// ---- overrides, tabs, sizes ----

TEST(DockOverrides, LookupsListingsAndReset) {
  Document doc;
  EXPECT_TRUE(doc.dock_overrides().empty());
  // An unknown id gives a placement with present false, so callers can tell "not moved" from a
  // real one.
  EXPECT_FALSE(doc.dock_override("anything").present);
  Document::DockPlacement moved;
  moved.present = moved.floating = true;
  moved.x = 40;
  moved.y = 30;
  moved.w = 320;
  moved.h = 240;
  doc.impl().dock.dock_overrides["log"] = moved;
  // The map holds its own copy, so this change reaches it only through the assignment that
  // follows.
  moved.x = 41;
  doc.impl().dock.dock_overrides["log"] = moved;  // a later write replaces
  Document::DockPlacement docked;
  docked.present = true;
  docked.parent = "files";
  // Side 4 is the code that the side names above give as "tab".
  docked.side = 4;
  doc.impl().dock.dock_overrides["out"] = docked;
  doc.impl().dock.dock_active_tabs["files"] = "outline";

  EXPECT_EQ(doc.dock_override("log").x, 41);
  EXPECT_EQ(doc.dock_override("out").parent, "files");
  EXPECT_FALSE(doc.dock_override("Log").present);  // exact key
  auto list = doc.dock_overrides();
  ASSERT_EQ(list.size(), 2u);
  // Sorted first because the test makes no claim about the order of the listing.
  std::sort(list.begin(), list.end(), [](auto const& a, auto const& b) { return a.first < b.first; });
  EXPECT_EQ(list[0].first, "log");
  EXPECT_EQ(list[1].first, "out");
  EXPECT_EQ(doc.dock_active_tab("files"), "outline");
  EXPECT_EQ(doc.dock_active_tab("nope"), "");

  // Placements and active tabs belong to the document object, not to the loaded page; only the
  // explicit reset drops them.
  doc.set_html("<p>new page</p>");  // a load keeps both
  EXPECT_EQ(doc.dock_overrides().size(), 2u);
  EXPECT_EQ(doc.dock_active_tab("files"), "outline");
  doc.reset_dock_state();
  EXPECT_TRUE(doc.dock_overrides().empty());
  EXPECT_EQ(doc.dock_active_tab("files"), "");
}

// A size is listed for panes whose name starts with pane- and whose flex is 0 0 with a positive
// basis. Zero, negative, growing, unreadable and too-large sizes are skipped: 3000000000 is left
// out, not clamped.
TEST(DockOverrides, PaneSizesInBlockOrder) {
  Document doc;
  doc.set_html(
      "<body>"
      "<section class=plx-dockpane data-qvx-name=pane-b style='flex:0 0 280px;min-width:0'></section>"
      "<section class=plx-dockpane data-qvx-name=pane-a style='min-width:0;flex:0 0 120'></section>"
      "<section class=plx-dockpane data-qvx-name=pane-zero style='flex:0 0 0px'></section>"
      "<section class=plx-dockpane data-qvx-name=pane-neg style='flex:0 0 -5px'></section>"
      "<section class=plx-dockpane data-qvx-name=pane-grow style='flex:1 1 0'></section>"
      "<section class=plx-dockpane data-qvx-name=pane-huge style='flex:0 0 3000000000px'></section>"
      "<section class=plx-dockpane data-qvx-name=pane-x style='flex:0 0 px'></section>"
      "<section class=plx-dockpane data-qvx-name=other style='flex:0 0 50px'></section>"
      "<section class=plx-dockpane data-qvx-name=pane- style='flex:0 0 60px'></section>"
      "<section class=not-a-pane data-qvx-name=pane-c style='flex:0 0 70px'></section>"
      "</body>");
  using Sizes = std::vector<std::pair<std::string, int32_t>>;
  // b comes before a, so the list follows the page and is not sorted. The unit is optional (120),
  // and the bare name pane- is listed with an empty id.
  EXPECT_EQ(doc.dock_pane_sizes(), (Sizes{{"b", 280}, {"a", 120}, {"", 60}}));
}

// ---- element rectangles ----

TEST(DockElementRect, SelectorForms) {
  Document doc;
  doc.set_html(
      "<body style='margin:0'><div id=main style='height:40px'>"
      "<section data-qvx-name=pane-files style='height:10px'></section>"
      "<div class=plx-panel--floating data-plx-dock-id=files style='height:20px'></div>"
      "<div id=gone style='display:none'><span id=inner></span></div>"
      "<div role=note style='height:5px'></div></div></body>");
  // The expected boxes stack from the top: 10 for the section, then 20 for the floating panel from
  // y 10, nothing for the hidden div, and the note at 10 + 20 = 30.
  doc.layout(200, 100);
  int32_t const root_block = qd::block_index_for_exact_element(doc.impl(), doc.impl().model.dom->document_element());
  // Read from the block list instead of written as numbers, since the root's height is not what
  // this test is about.
  Rect const whole = root_block >= 0 ? doc.impl().model.blocks[size_t(root_block)].rect : Rect{};
  // A leading # means an id, a closed [name=value] an attribute, and anything else a widget name.
  // Both parts of an attribute form are needed, so [=x], [role] and [] find nothing.
  struct Case {
    char const* selector;
    Rect expected;
  } const cases[] = {
      {"#main", {0, 0, 200, 40}},
      {"#", whole},  // the first element without an id: the document element
      {"[data-plx-dock-id=files]", {0, 10, 200, 20}},
      {"pane-files", {0, 0, 200, 10}},
      {"[=x]", {}},
      {"[role]", {}},
      {"[]", {}},
      {"[role=note]", {0, 30, 200, 5}},
      {"#inner", {}},  // matched, but inside a hidden subtree: no block
      {"#nope", {}},
      {"", {}},
      {"[role=note", {}},  // no closing bracket: a widget name
  };
  for (Case const& c : cases) EXPECT_EQ(doc.find_element_rect(c.selector), c.expected) << c.selector;
  Document empty;
  // With no page and no layout the answer is an empty rectangle.
  EXPECT_EQ(empty.find_element_rect("#main"), Rect{});
}

// A raw write followed by a refresh drops the old layout. Asking for a rectangle must then lay out
// again at the last viewport instead of answering from old blocks.
TEST(DockElementRect, AStaleLayoutIsLaidOutAgain) {
  Document doc;
  doc.set_html("<body style='margin:0'><div id=box style='width:30px;height:10px'></div></body>");
  doc.layout(200, 100);
  EXPECT_EQ(doc.find_element_rect("#box").w, 30);
  qd::set_attribute_raw(by_id(doc, "box"), "style", "width:70px;height:10px");
  qd::dock_structure_changed(doc.impl());
  // Asserted before the query, because the query itself brings the layout up to date.
  ASSERT_EQ(doc.content_size().w, 0);  // stale
  EXPECT_EQ(doc.find_element_rect("#box").w, 70);
  // The content is 200 wide again, so the new layout used the viewport given earlier.
  EXPECT_EQ(doc.content_size().w, 200);
}

// A small serializer for these fixtures. It recurses, escapes nothing and closes every element, so
// its output is meant for comparing and not for parsing.
std::string outer_html(Element* e) {
  std::string out = "<" + std::string(e->local_name());
  for (quorvex::dom::Attribute const& a : e->attributes()) {
    out += " " + std::string(a.name());
    // An empty value is printed as a bare name, which is why the expected strings show hidden and
    // data-plx-drag-handle without quotes.
    if (!a.value().empty()) out += "=\"" + std::string(a.value()) + "\"";
  }
  out += ">";
  for (quorvex::dom::Node* n = e->first_child(); n; n = n->next_sibling()) {
    if (Element* c = n->as_element())
      out += outer_html(c);
    else
      out += n->text_content();
  }
  return out + "</" + std::string(e->local_name()) + ">";
}

}  // namespace

// Attribute and text mutation outside batches: which names count as style-relevant, which inline
// styles restyle one block, and the work each kind of change gets (repaint only, element or
// subtree re-match, restyle, rebuild), with text replacement over element children.
#include <gtest/gtest.h>

#include "block_dump.hpp"
#include "doc_helpers.hpp"
#include "framework/document/frame/geometry.hpp"
#include "framework/document/mutations/mutation.hpp"
#include "framework/document/styles/restyle.hpp"

namespace {

using namespace quorvex::detail;
using namespace quorvex::detail::test;
using quorvex::Block;
using quorvex::Document;
using quorvex::Rect;

// ---- names and inline styles ----

TEST(MutationNames, StyleRelevantNames) {
  // The comparison is exact and case-sensitive, so "Class" does not count as "class". The two
  // prefixes need their hyphen: "data-" counts with nothing after it, while plain "data" and
  // "aria" do not. "style", "value" and "src" answer false here although changing them still has
  // effects, as the tests on inline styles, values and image sources show.
  struct Case {
    char const* name;
    bool relevant;
  } const cases[] = {
      {"class", true},   {"id", true},       {"type", true},          {"role", true},   {"hidden", true},
      {"checked", true}, {"disabled", true}, {"aria-expanded", true}, {"data-x", true}, {"data-", true},
      {"aria", false},   {"data", false},    {"style", false},        {"value", false}, {"src", false},
      {"Class", false},  {"", false},
  };
  for (Case const& c : cases) EXPECT_EQ(attr_affects_style(c.name), c.relevant) << c.name;
}

// One declaration outside the local set makes the whole text non-local: "width: 10px; font-size:
// 12px" fails although its width alone would pass. Property names are compared without regard to
// case, and empty declarations between semicolons are skipped, so both "" and " ; ;" stay local.
TEST(MutationNames, LocalInlineStyles) {
  struct Case {
    char const* text;
    bool local;
  } const cases[] = {
      {"", true},
      {"width: 10px", true},
      {"WIDTH:10px; Opacity: .5;;", true},
      {" ; ;", true},
      {"width: 20px; opacity: 0.5", true},
      {"gap: 4px; box-shadow: none; border-radius: 2px", true},
      {":10px", true},  // an empty name is passed over
      {"color: red", false},
      {"width: 10px; font-size: 12px", false},
      {"width 10px", false},  // no colon
      {"--pos: 10%", false},
  };
  for (Case const& c : cases) EXPECT_EQ(inline_style_is_local(c.text), c.local) << c.text;
}

// ---- fixtures ----

// A page laid out by hand: every block gets a distinct rectangle so that dirty areas can be told
// apart without a layout pass.
void place_blocks(Document& doc) {
  // Blocks are stacked in list order, so block n gets {0, 10n, 100, 10}; the third one is {0, 20,
  // 100, 10}. Nesting is ignored: a child lies below its parent's rectangle, not inside it.
  int32_t y = 0;
  for (Block& b : doc.impl().model.blocks) {
    b.rect = {0, y, 100, 10};
    y += 10;
  }
  // Work recorded by the load or by an earlier change would otherwise be counted as the work of
  // the change under test. Tests that measure several changes call this function again between
  // them for the same reason.
  doc.impl().frame.dirty_rects.clear();
  doc.impl().frame.relayout_roots.clear();
  doc.impl().frame.paint_dirty = false;
}

// A colour no stylesheet gives: a block that keeps it was not restyled.
constexpr uint32_t kSentinel = 0x01020304;

// Writes the sentinel into the style store under the element's slot. Nothing is marked dirty or
// re-matched here, so the colour lasts until some later step writes that element's style again.
// The id must name an element that has a block.
void poison_colour(Document& doc, std::string_view id) {
  StyleStore& store = doc.impl().styles.style_store;
  ElementId const slot = block_by_id(doc, id).element;
  // The record is read whole and written back whole, so the other animated fields, such as
  // opacity, keep their values.
  AnimatedStyle a = store.animated(slot);
  a.color = kSentinel;
  store.set_animated(slot, a);
}

// Means something only after poison_colour was called for the same id; without it an ordinary
// colour differs from the sentinel and the answer is true.
bool restyled(Document& doc, std::string_view id) { return colour_of(doc, id) != kSentinel; }

// ---- attribute changes ----

TEST(AttributeMutation, AnUnchangedValueOrAMissingAttributeChangesNothing) {
  Document doc;
  doc.set_html("<div id=a class=x data-k=1>t</div>");
  place_blocks(doc);
  EXPECT_FALSE(doc.set_attribute_by_id("a", "class", "x"));
  EXPECT_FALSE(doc.set_attribute_by_id("a", "data-k", "1"));
  EXPECT_FALSE(doc.remove_attribute_by_id("a", "title"));
  EXPECT_FALSE(doc.set_attribute_by_id("missing", "class", "y"));
  EXPECT_FALSE(doc.set_attribute_by_id("a", "", "y"));
  // place_blocks emptied this list and cleared the flag, so anything found here would come from
  // one of the five refused calls.
  EXPECT_TRUE(doc.impl().frame.dirty_rects.empty());
  EXPECT_FALSE(doc.impl().frame.paint_dirty);

  // Without set_html there is no DOM to search, and each of the three entry points must answer
  // false instead of reaching into a missing tree.
  Document empty;
  EXPECT_FALSE(empty.set_attribute_by_id("a", "class", "y"));
  EXPECT_FALSE(empty.remove_attribute_by_id("a", "class"));
  EXPECT_FALSE(empty.set_text_by_id("a", "y"));
}

TEST(AttributeMutation, AnUnreferencedDataAttributeOnlyRepaintsTheElement) {
  Document doc;
  doc.set_html("<style>.x{color:red}</style><div id=p><div id=a>t</div><div id=b>u</div></div>");
  place_blocks(doc);
  poison_colour(doc, "a");
  ASSERT_TRUE(doc.set_attribute_by_id("a", "data-state", "open"));
  EXPECT_FALSE(restyled(doc, "a"));
  auto const& rects = doc.impl().frame.dirty_rects;
  // Checked first, because the loop over the areas would pass on an empty list.
  ASSERT_FALSE(rects.empty());
  // place_blocks gave a, b and p different rectangles, so an area widened to the parent or taken
  // from the sibling would fail the comparison.
  Rect a = subtree_visual_rect(doc.impl(), block_of(doc, "a"));
  for (Rect const& r : rects) EXPECT_EQ(r, a);  // the element's area, not its parent's
  EXPECT_TRUE(doc.impl().frame.relayout_roots.empty());
  // The block's attributes follow the DOM.
  EXPECT_EQ(block_attr_value(doc.impl(), block_by_id(doc, "a"), "data-state"), "open");
}

TEST(AttributeMutation, AReferencedClassRestylesTheSubtree) {
  Document doc;
  // The class is tested on the element itself and as an ancestor of the span, so one attribute
  // write has to change the colour of both.
  doc.set_html("<style>.on{color:#ff0000}.on span{color:#00ff00}</style><div id=a>t<span id=s>u</span></div>");
  place_blocks(doc);
  ASSERT_TRUE(doc.set_attribute_by_id("a", "class", "on"));
  // Colours are packed as red, green, blue, alpha from the high byte down, so an opaque #ff0000
  // reads 0xff0000ff.
  EXPECT_EQ(colour_of(doc, "a"), 0xff0000ffu);
  EXPECT_EQ(colour_of(doc, "s"), 0x00ff00ffu);
  // Removal has to undo both matches. The checks ask only that the two rule colours are gone, not
  // which colour takes their place.
  ASSERT_TRUE(doc.remove_attribute_by_id("a", "class"));
  EXPECT_NE(colour_of(doc, "a"), 0xff0000ffu);
  EXPECT_NE(colour_of(doc, "s"), 0x00ff00ffu);
}

// Attributes that a selector tests only inside :not() / :is(), or through a state pseudo-class,
// are referenced: the change re-matches (also the following sibling through "+").
TEST(AttributeMutation, AttributesBehindNestedTestsAndStatePseudoClassesRematch) {
  // Each row loads a page on which the rule does not match yet, makes one change to the target and
  // expects the probe to turn red. In the "+" rows target and probe are different elements, so
  // re-matching the changed element alone would not be enough.
  struct Case {
    char const* css;
    char const* html;
    char const* target;  // element changed
    char const* name;
    char const* value;  // nullptr: remove
    char const* probe;  // element whose colour changes
  } const cases[] = {
      {"input:checked + label{color:#ff0000}", "<input id=c type=checkbox><label id=l>x</label>", "c", "checked", "",
       "l"},
      {"input:checked + label{color:#ff0000}",
       "<div><input id=c type=checkbox><label id=l>x</label></div><label id=o>o</label>", "c", "checked", "", "l"},
      {"input:disabled + label{color:#ff0000}", "<input id=c><label id=l>x</label>", "c", "disabled", "", "l"},
      {"input:enabled + label{color:#ff0000}", "<input id=c disabled><label id=l>x</label>", "c", "disabled", nullptr,
       "l"},
      {"div:not([data-off]){color:#ff0000}", "<div id=d data-off>x</div>", "d", "data-off", nullptr, "d"},
      {"div:is(.a, .b){color:#ff0000}", "<div id=d>x</div>", "d", "class", "b", "d"},
  };
  for (auto const& c : cases) {
    Document doc;
    doc.set_html(std::string("<style>") + c.css + "</style>" + c.html);
    place_blocks(doc);
    // The probe must not be red beforehand, or the last check would pass without any re-match.
    ASSERT_NE(colour_of(doc, c.probe), 0xff0000ffu) << c.css;
    // A null value selects removal and must be kept apart from the empty string: "checked" is set
    // to "" in the first row, and its mere presence turns :checked on.
    bool changed =
        c.value ? doc.set_attribute_by_id(c.target, c.name, c.value) : doc.remove_attribute_by_id(c.target, c.name);
    ASSERT_TRUE(changed) << c.css;
    EXPECT_EQ(colour_of(doc, c.probe), 0xff0000ffu) << c.css;
  }
}

TEST(AttributeMutation, ASiblingCombinatorTestRestylesTheFollowingSiblingsItReaches) {
  Document doc;
  doc.set_html(
      "<style>.x ~ p{color:#ff0000}</style><div id=p><p id=z>z</p><p id=a>a</p><p id=b>b</p></div><p id=o>o</p>");
  place_blocks(doc);
  poison_colour(doc, "z");
  ASSERT_TRUE(doc.set_attribute_by_id("a", "class", "x"));
  // "~" reaches later siblings under the same parent. b follows a and turns red; o lies outside
  // the div, and z comes before a.
  EXPECT_EQ(colour_of(doc, "b"), 0xff0000ffu);
  EXPECT_NE(colour_of(doc, "o"), 0xff0000ffu);
  EXPECT_FALSE(restyled(doc, "z"));  // an earlier sibling: re-matched, its matches kept
  // The dirty area is the restyled sibling's, taken before the change (and, the change being a
  // colour that lays nothing out, again after it).
  ASSERT_FALSE(doc.impl().frame.dirty_rects.empty());
  // The changed element is not in the list either: .x alone styles nothing, so a gains no match
  // and its own rectangle must not appear.
  for (Rect const& r : doc.impl().frame.dirty_rects)
    EXPECT_EQ(r, subtree_visual_rect(doc.impl(), block_of(doc, "b")));
  EXPECT_TRUE(doc.impl().frame.relayout_roots.empty()) << "a colour change lays nothing out";
}

// A class on the body that descendant selectors test restyles the subtrees of the elements whose
// matches change, not the document; one that only subject compounds test, or whose descendant
// selectors name subjects the page does not have, restyles nothing.
TEST(AttributeMutation, ABodyClassRestylesOnlyTheElementsItsSelectorsReach) {
  Document doc;
  doc.set_html(
      "<style>.dark .item{color:#ff0000;padding-left:3px}.panel.open{color:#00ff00}"
      ".dense .absent{color:#0000ff}</style>"
      "<div id=a>t<p id=i class=item>i <b>k</b></p><p id=j>j</p></div><div id=b class=panel>u</div>");
  place_blocks(doc);
  // The body has no id here, so the change goes in by element pointer through
  // set_attribute_on_element instead of the by-id call.
  quorvex::dom::Element* body = doc.impl().model.dom->body();
  // i is left out because it is the one expected to change. The other three keep the sentinel only
  // if the restyle stays away from the container, the plain paragraph and the panel.
  for (char const* id : {"a", "j", "b"}) poison_colour(doc, id);
  ASSERT_TRUE(set_attribute_on_element(doc.impl(), body, "class", "dark"));
  EXPECT_EQ(colour_of(doc, "i"), 0xff0000ffu);
  for (char const* id : {"a", "j", "b"}) EXPECT_FALSE(restyled(doc, id)) << id;
  // One area is enough for the item and the bold text inside it, since the rectangle is that of
  // the whole subtree.
  ASSERT_EQ(doc.impl().frame.dirty_rects.size(), 1u);
  EXPECT_EQ(doc.impl().frame.dirty_rects[0], subtree_visual_rect(doc.impl(), block_of(doc, "i")));
  // Its padding changed: the item's subtree lays out again.
  ASSERT_EQ(doc.impl().frame.relayout_roots.size(), 1u);
  EXPECT_EQ(doc.impl().frame.relayout_roots[0], block_of(doc, "i"));

  // Each step adds a class that some rule names, yet no element gains or loses a match.
  // .panel.open needs both classes on one element and the body lacks "panel"; .dense .absent finds
  // no element with class "absent". "dark" stays in both values, so the item keeps its match.
  for (char const* classes : {"dark open", "dark open dense"}) {
    // Placing the blocks again also drops the relayout root left by the previous step, so the
    // check for no roots speaks for this step alone.
    place_blocks(doc);
    poison_colour(doc, "i");
    poison_colour(doc, "b");
    ASSERT_TRUE(set_attribute_on_element(doc.impl(), body, "class", classes));
    EXPECT_FALSE(restyled(doc, "i")) << classes;
    EXPECT_FALSE(restyled(doc, "b")) << classes;
    EXPECT_TRUE(doc.impl().frame.relayout_roots.empty()) << classes;
  }
  ASSERT_TRUE(set_attribute_on_element(doc.impl(), body, "class", ""));
  EXPECT_NE(colour_of(doc, "i"), 0xff0000ffu);
}

// Reaching many scattered subtrees, the change repaints everything once instead of an area per
// subtree, and lays out only subtrees it restyled.
TEST(AttributeMutation, ABodyClassReachingManySubtreesRepaintsOnce) {
  std::string html = "<style>.dark .item{padding-left:3px}.dark .note{color:#ff0000}</style>";
  // Each of the 40 groups holds a paragraph whose padding changes, one whose colour alone changes
  // and one that matches nothing. That makes 80 restyled subtrees, of which 40 need a layout for
  // their padding.
  for (int i = 0; i < 40; ++i) html += "<div><p class=item>i</p><p class=note>n</p><p>o</p></div>";
  Document doc;
  doc.set_html(html);
  place_blocks(doc);
  ASSERT_TRUE(set_attribute_on_element(doc.impl(), doc.impl().model.dom->body(), "class", "dark"));
  // The flag covers the whole page, so keeping separate areas beside it would be pointless: the
  // list must be empty.
  EXPECT_TRUE(doc.impl().frame.paint_dirty);
  EXPECT_TRUE(doc.impl().frame.dirty_rects.empty());
  // Every item's padding changed: each item lays out again; untouched paragraphs do not.
  auto const& roots = doc.impl().frame.relayout_roots;
  int items = 0;
  // The divs and the plain paragraphs carry no class, so one of them among the roots stops the
  // test at the assertion. Notes have a class and pass it, but they do not count towards the 40.
  for (int32_t root : roots) {
    std::optional<std::string_view> const cls = block_attr_value(doc.impl(), doc.impl().model.blocks[size_t(root)], "class");
    ASSERT_TRUE(cls.has_value());
    items += *cls == "item";
  }
  EXPECT_EQ(items, 40);
}

TEST(AttributeMutation, LocalInlineStylesRestyleTheBlockAloneOthersTheSubtree) {
  Document doc;
  doc.set_html("<div id=a style='width: 10px'>t<span id=s>u</span></div>");
  place_blocks(doc);
  poison_colour(doc, "s");
  // Both properties are in the local set, so only the div's own style is written again and the
  // span keeps its sentinel.
  ASSERT_TRUE(doc.set_attribute_by_id("a", "style", "width: 20px; opacity: 0.5"));
  EXPECT_FALSE(restyled(doc, "s"));
  EXPECT_EQ(doc.impl().styles.style_store.animated(block_by_id(doc, "a").element).opacity, 0.5f);
  // Colour is not in the local set and is inherited, so the restyle has to go down to the span,
  // where blue replaces the sentinel.
  ASSERT_TRUE(doc.set_attribute_by_id("a", "style", "color: #0000ff"));
  EXPECT_EQ(colour_of(doc, "s"), 0x0000ffffu);
}

TEST(AttributeMutation, AValueChangeOnlyRefreshesAndRepaints) {
  Document doc;
  doc.set_html("<style>[value=x]{color:#ff0000}</style><div id=a>t</div>");
  place_blocks(doc);
  poison_colour(doc, "a");
  ASSERT_TRUE(doc.set_attribute_by_id("a", "value", "x"));
  // The selector does test this attribute, but attr_affects_style answers false for "value", so
  // writing it re-matches nothing. The sentinel therefore stays although [value=x] now describes
  // the element.
  EXPECT_FALSE(restyled(doc, "a"));
  EXPECT_FALSE(doc.impl().frame.dirty_rects.empty());
  EXPECT_TRUE(doc.impl().frame.relayout_roots.empty());
}

TEST(AttributeMutation, AnImageSourceAlwaysAsksForLayout) {
  Document doc;
  doc.set_html("<img id=i src=a.png>");
  place_blocks(doc);
  ASSERT_TRUE(doc.set_attribute_by_id("i", "src", "b.png"));
  // Read from the block and not from the DOM, which shows that the block's copy of the attribute
  // was brought up to date.
  EXPECT_EQ(block_by_id(doc, "i").src(), "b.png");
  // The new picture can have another size, so the image's own block is queued for layout even
  // though no style changed.
  ASSERT_EQ(doc.impl().frame.relayout_roots.size(), 1u);
  EXPECT_EQ(doc.impl().frame.relayout_roots[0], block_of(doc, "i"));
}

TEST(AttributeMutation, ACellSpanAsksForLayoutSetOrRemoved) {
  Document doc;
  doc.set_html("<table><tr><td id=c>a</td><td>b</td></tr><tr><td>c</td><td>d</td></tr></table>");
  place_blocks(doc);
  ASSERT_TRUE(doc.set_attribute_by_id("c", "rowspan", "2"));
  ASSERT_EQ(doc.impl().frame.relayout_roots.size(), 1u);
  EXPECT_EQ(doc.impl().frame.relayout_roots[0], block_of(doc, "c"));
  // Clears the root left by setting the span, so that the removal is measured on its own.
  place_blocks(doc);
  ASSERT_TRUE(doc.remove_attribute_by_id("c", "rowspan"));
  EXPECT_EQ(doc.impl().frame.relayout_roots.size(), 1u);
  place_blocks(doc);
  ASSERT_TRUE(doc.set_attribute_by_id("c", "title", "2"));
  EXPECT_TRUE(doc.impl().frame.relayout_roots.empty()) << "other names lay nothing out";
}

TEST(AttributeMutation, AnElementWithoutABlockOnlyRepaintsItsAncestor) {
  Document doc;
  doc.set_html("<div id=p><em id=h style='display:none'>x</em></div>");
  place_blocks(doc);
  // block_of answers -1 for an element that has no block, which display:none causes here.
  ASSERT_EQ(block_of(doc, "h"), -1);
  // Unlike the class change in the next test, an inline style that would show the element does not
  // rebuild the blocks. The DOM takes the new value, and the nearest ancestor with a block is
  // repainted.
  ASSERT_TRUE(doc.set_attribute_by_id("h", "style", "display:block"));
  EXPECT_EQ(block_of(doc, "h"), -1);  // until the next rebuild
  ASSERT_FALSE(doc.impl().frame.dirty_rects.empty());
  EXPECT_EQ(doc.impl().frame.dirty_rects[0], subtree_visual_rect(doc.impl(), block_of(doc, "p")));
}

TEST(AttributeMutation, AClassThatRevealsAHiddenChildRebuildsTheBlocks) {
  Document doc;
  doc.set_html("<style>.k{display:none}.open .k{display:block}</style><div id=a><em id=k class=k>x</em></div>");
  ASSERT_EQ(block_of(doc, "k"), -1);
  ASSERT_TRUE(doc.set_attribute_by_id("a", "class", "open"));
  // The block list was collected again within the call, so k has an index at once, without a batch
  // or a later settle.
  EXPECT_GE(block_of(doc, "k"), 0);
  // New blocks shift the indices after them, so the order of the list is checked again; an empty
  // string means that it holds.
  EXPECT_EQ(check_preorder(doc.impl().model.blocks), "");
  ASSERT_TRUE(doc.remove_attribute_by_id("a", "class"));
}

// Elements that never get a block of their own (options, inline elements flattened into their
// parent's text) are not hidden ones: they reveal nothing, so no rebuild follows.
TEST(AttributeMutation, ElementsWithoutBlocksByDesignRevealNothing) {
  Document doc;
  doc.set_html(
      "<style>.k{display:none}</style><div id=a><p>some <b>bold</b></p>"
      "<select><option>1</option></select><em class=k>hidden</em></div>");
  int32_t a = block_of(doc, "a");
  // The bold text, the option and the hidden em all lack a block at this point, but none of them
  // would be shown now, so the answer is false.
  EXPECT_FALSE(selector_mutation_reveals_hidden_subtree(doc.impl(), a));
  // -1 is what block_of gives for an element without a block, so the function has to accept it as
  // an index and answer false.
  EXPECT_FALSE(selector_mutation_reveals_hidden_subtree(doc.impl(), -1));
  // Steps from the paragraph over the select to the em and takes its class k away. This writes to
  // the DOM directly, so none of the document's mutation handling runs and the next two statements
  // have to do the needed parts by hand.
  element_by_id(doc, "a")->first_element_child()->next_element_sibling()->next_element_sibling()->set_attribute("class",
                                                                                                                "");
  ASSERT_TRUE(rematch_stylesheet_matches_for_subtree(doc.impl(), a));
  // The resolver may still hold the style computed while the em had class k; without emptying its
  // cache the question below could be answered from display:none.
  doc.impl().styles.resolver->clear_cache();
  EXPECT_TRUE(selector_mutation_reveals_hidden_subtree(doc.impl(), a));
}

TEST(AttributeMutation, AGeneratedContentChangeRebuildsTheBlocks) {
  Document doc;
  doc.set_html("<style>.on::after{content:'!'}</style><div id=a>t</div>");
  size_t before = doc.impl().model.blocks.size();
  ASSERT_TRUE(doc.set_attribute_by_id("a", "class", "on"));
  // The ::after text takes a block of its own, which a restyle of existing blocks could not add;
  // hence the rebuild.
  EXPECT_GT(doc.impl().model.blocks.size(), before);
  EXPECT_NE(dump_blocks(doc.impl()).find("\"!\""), std::string::npos);
  // Collecting the blocks again drops the measured content size, which stays zero until the next
  // layout.
  EXPECT_TRUE(doc.impl().frame.content_size.w == 0 && doc.impl().frame.content_size.h == 0);
}

TEST(AttributeMutation, TheBodyAttributeGoesThroughTheSamePath) {
  Document none;
  EXPECT_FALSE(none.set_body_attribute("class", "dark"));
  Document doc;
  doc.set_html("<style>body.dark div{color:#ff0000}</style><div id=a>t</div>");
  ASSERT_TRUE(doc.set_body_attribute("class", "dark"));
  EXPECT_EQ(colour_of(doc, "a"), 0xff0000ffu);
  // The body path also compares with the current value first, so writing "dark" a second time
  // reports no change.
  EXPECT_FALSE(doc.set_body_attribute("class", "dark"));
}

// ---- text ----

TEST(TextMutation, ReplacingElementChildrenRemovesTheirBlocksAndMaps) {
  Document doc;
  doc.set_html("<div id=a>one<b id=b>two</b><i id=c>three</i></div><p id=after>z</p>");
  quorvex::dom::Element* b = element_by_id(doc, "b");
  doc.impl().text.text_values[b] = "stale";  // a per-node map entry the destroy hook must purge
  // The call destroys b and its text, so the pointer taken above must not be used after this line;
  // the checks below look the element up by id again.
  ASSERT_TRUE(set_text_on_element(doc.impl(), element_by_id(doc, "a"), "plain"));
  EXPECT_EQ(element_by_id(doc, "b"), nullptr);
  EXPECT_EQ(block_of(doc, "b"), -1);
  EXPECT_EQ(block_of(doc, "c"), -1);
  EXPECT_TRUE(doc.impl().text.text_values.empty());
  EXPECT_EQ(check_preorder(doc.impl().model.blocks), "");
  std::string dump = dump_blocks(doc.impl());
  EXPECT_NE(dump.find("\"plain\""), std::string::npos) << dump;
  EXPECT_EQ(dump.find("two"), std::string::npos) << dump;
  EXPECT_GE(block_of(doc, "after"), 0);
  // Every block's element is alive.
  for (size_t i = 0; i < doc.impl().model.blocks.size(); ++i) {
    // Text blocks and inline runs are passed over; the lookup is asked only of blocks that stand
    // for an element themselves.
    if (doc.impl().model.blocks[i].tag != "#text" && !doc.impl().model.blocks[i].inline_run) {
      EXPECT_NE(element_for_block(doc.impl(), int32_t(i)), nullptr) << i;
    }
  }
}

TEST(TextMutation, WhiteSpaceIsComparedRaw) {
  Document doc;
  doc.set_html("<style>pre{white-space:pre}</style><pre id=p>a b</pre>");
  quorvex::dom::Element* p = element_by_id(doc, "p");
  EXPECT_FALSE(set_text_on_element(doc.impl(), p, "a b"));
  // With runs of spaces collapsed, the old and the new text would be equal and the write would be
  // lost. The raw comparison sees one space against two.
  ASSERT_TRUE(set_text_on_element(doc.impl(), p, "a  b"));
  EXPECT_EQ(p->text_content(), "a  b");
  ASSERT_TRUE(doc.set_text_by_id("p", "a   b\n"));
  EXPECT_EQ(p->text_content(), "a   b\n");
  // The dump writes a line break as a backslash and an n, so the needle holds those two characters
  // and not a real line break.
  EXPECT_NE(dump_blocks(doc.impl()).find("a   b\\n"), std::string::npos);
}

TEST(TextMutation, OneTextBlockTakesTheTextAnAbsoluteBlockNeedsNoLayout) {
  Document doc;
  doc.set_html("<div id=a>old</div><div id=abs style='position:absolute'>x</div>");
  place_blocks(doc);
  ASSERT_TRUE(set_text_on_element(doc.impl(), element_by_id(doc, "a"), "new"));
  EXPECT_NE(dump_blocks(doc.impl()).find("\"new\""), std::string::npos);
  // The in-flow div can change size with its text, so exactly one layout root is queued for it.
  // The list is then cleared so that the absolute block is judged alone.
  EXPECT_EQ(doc.impl().frame.relayout_roots.size(), 1u);
  doc.impl().frame.relayout_roots.clear();
  ASSERT_TRUE(set_text_on_element(doc.impl(), element_by_id(doc, "abs"), "y"));
  EXPECT_TRUE(doc.impl().frame.relayout_roots.empty());
  EXPECT_FALSE(set_text_on_element(doc.impl(), nullptr, "y"));
}

// A text area's text is its value: both writes give it the raw text, value and shown text alike.
TEST(TextMutation, ATextAreasNewTextBecomesItsValue) {
  Document doc;
  doc.set_html("<textarea id=t>old</textarea>");
  // The reference is kept over both writes, which holds only because neither of them collects the
  // block list again.
  Block const& t = block_by_id(doc, "t");
  ASSERT_TRUE(set_text_on_element(doc.impl(), element_by_id(doc, "t"), "one\n  two"));
  EXPECT_EQ(t.value(), "one\n  two");
  EXPECT_EQ(t.text, "one\n  two");
  // The caret goes to the end of the new value: three letters, a line break, two spaces and three
  // letters make 9.
  EXPECT_EQ(t.caret(), 9u);
  ASSERT_TRUE(doc.set_text_by_id("t", "x   y\n"));
  EXPECT_EQ(t.value(), "x   y\n");
  EXPECT_EQ(t.text, "x   y\n");
}

TEST(TextMutation, SetTextByIdRefusesElementChildrenAndAppliesTextTransform) {
  Document doc;
  doc.set_html("<div id=a>x<b>y</b></div><div id=u style='text-transform:uppercase'>abc</div>");
  // The by-id call refuses an element that has element children, where set_text_on_element would
  // replace them.
  EXPECT_FALSE(doc.set_text_by_id("a", "z"));
  EXPECT_NE(element_by_id(doc, "a")->first_child()->next_sibling(), nullptr);  // untouched
  // Equal text counts as success here, while set_text_on_element answers false for it.
  EXPECT_TRUE(doc.set_text_by_id("u", "abc"));                                 // unchanged: true
  ASSERT_TRUE(doc.set_text_by_id("u", "def"));
  // The transform is applied to the shown text only: the DOM keeps "def" while the block holds
  // "DEF".
  EXPECT_EQ(element_by_id(doc, "u")->text_content(), "def");
  EXPECT_NE(dump_blocks(doc.impl()).find("\"DEF\""), std::string::npos);
  EXPECT_FALSE(doc.set_text_by_id("missing", "q"));
}

}  // namespace

// Rebuilding the block list from the current DOM, pseudo-class overlays by state bits, and
// media blocks that follow the viewport.
#include <gtest/gtest.h>

#include "block_dump.hpp"
#include "doc_helpers.hpp"
#include "framework/document/input/hover.hpp"
#include "framework/document/styles/rebuild.hpp"
#include "framework/document/styles/stylesheets.hpp"

namespace {

using namespace quorvex::detail;
using namespace quorvex::detail::test;
using quorvex::Block;
using quorvex::Document;

// ---- rebuild ----

TEST(Rebuild, KeepsHoverBitsChainsAndTheHoveredElement) {
  Document doc;
  doc.set_html("<style>a:hover{color:#ff0000}</style><div id=d><p id=p><a id=a href=#>x</a></p></div>");
  auto& d = doc.impl();
  EXPECT_NE(colour_of(doc, "a"), 0xff0000ffu);
  // The bits go on the link and its two named ancestors, as a pointer over the link would leave
  // them.
  for (char const* id : {"d", "p", "a"}) set_state(doc, id, kStateHover);
  d.input.hovered_block = block_of(doc, "a");
  // A root index and a content size that belong to the old block list; the rebuild has to drop
  // both, since the indices no longer name the same blocks.
  d.frame.relayout_roots.push_back(1);
  d.frame.content_size = {10, 10};
  (void)doc.take_paint_dirty();
  // Structure changes: a new element before everything moves every index.
  quorvex::dom::Element* first = d.model.dom->create_element("section");
  // The section comes before the div, so d, p and a all move to later indices and the hovered
  // index stored above goes out of date.
  d.model.dom->body()->insert_before(first, d.model.dom->body()->first_child());
  recollect_blocks_from_current_dom(d);
  // The hovered element found again by its bit, its chain innermost first.
  EXPECT_EQ(d.input.hovered_block, block_of(doc, "a"));
  EXPECT_EQ(d.input.hover_chain, build_hover_chain(d.model.blocks, block_of(doc, "a")));
  std::vector<int32_t> stated;
  // The chain may hold other ancestors too; keeping only the three named blocks, in chain order,
  // leaves a list that can be compared exactly.
  for (int32_t b : d.input.hover_chain)
    if (b == block_of(doc, "a") || b == block_of(doc, "p") || b == block_of(doc, "d")) stated.push_back(b);
  EXPECT_EQ(stated, (std::vector<int32_t>{block_of(doc, "a"), block_of(doc, "p"), block_of(doc, "d")}));
  EXPECT_EQ(colour_of(doc, "a"), 0xff0000ffu);  // hover styling carried
  EXPECT_TRUE(d.frame.relayout_roots.empty());
  EXPECT_EQ(d.frame.content_size, (quorvex::Size{0, 0}));
  EXPECT_TRUE(doc.take_paint_dirty());
}

TEST(Rebuild, FocusFollowsItsElementAndNeverSticksWithoutABlock) {
  Document doc;
  doc.set_html("<style>input:focus{color:#00ff00}</style><input id=a><input id=b><p id=p>x</p>");
  auto& d = doc.impl();
  // The bit is set on the element and the index in the input state; the rebuild has to bring the
  // two back together after the index has moved.
  set_state(doc, "b", kStateFocus);
  d.input.focused_block = block_of(doc, "b");
  quorvex::dom::Element* a = find_dom_element_by_id(d, "a");
  a->remove();  // the focused element moves to index 0 of the body
  recollect_blocks_from_current_dom(d);
  EXPECT_EQ(d.input.focused_block, block_of(doc, "b"));
  EXPECT_EQ(colour_of(doc, "b"), 0x00ff00ffu);
  // Removing the focused element: focus and its bit go with its block.
  quorvex::dom::Element* b = find_dom_element_by_id(d, "b");
  // remove only detaches the element, it does not destroy it, so the pointer stays usable and the
  // same element can be appended again below.
  b->remove();
  recollect_blocks_from_current_dom(d);
  EXPECT_EQ(d.input.focused_block, -1);
  d.model.dom->body()->append_child(b);
  recollect_blocks_from_current_dom(d);
  // The bit has to be cleared along with the index. If it stayed on the element, the :focus colour
  // would return on re-insertion while no block has the focus.
  EXPECT_EQ(d.input.focused_block, -1);
  EXPECT_NE(colour_of(doc, "b"), 0x00ff00ffu);  // :focus does not come back with it
  (void)a;
}

TEST(Rebuild, ScrolledBlocksKeepTheirOffsetByElement) {
  Document doc;
  doc.set_html("<div id=x>a</div><div id=pane>b</div>");
  auto& d = doc.impl();
  d.model.blocks[size_t(block_of(doc, "pane"))].scroll_y = 77;
  quorvex::dom::Element* pane = find_dom_element_by_id(d, "pane");
  // Taken away after the load and before the rebuild, so a match by id cannot find the pane again.
  pane->remove_attribute("id");  // no id to match by: only the element pointer
  // The new div in front shifts the pane, so an offset carried over by index would land on the
  // wrong block.
  d.model.dom->body()->insert_before(d.model.dom->create_element("div"), d.model.dom->body()->first_child());
  recollect_blocks_from_current_dom(d);
  int32_t moved = block_index_for_exact_element(d, pane);
  ASSERT_GE(moved, 0);
  EXPECT_EQ(d.model.blocks[size_t(moved)].scroll_y, 77);
}

TEST(Rebuild, WithoutABodyCollectsFromTheDocumentNode) {
  Document doc;
  doc.set_html("<p>x</p>");
  auto& d = doc.impl();
  // Destroying the root element takes the body with it, so the paragraph appended next is a direct
  // child of the document node.
  quorvex::dom::destroy(d.model.dom->document_element());
  quorvex::dom::Element* p = d.model.dom->create_element("p");
  d.model.dom->append_child(p);
  p->set_text_content("alone");
  recollect_blocks_from_current_dom(d);
  ASSERT_EQ(d.model.blocks.size(), 3u);
  // The paragraph is the first block: with no body there is no body block in front of it.
  EXPECT_EQ(d.model.blocks[0].tag, "p");
  EXPECT_EQ(d.model.blocks[2].text, "alone");
}

TEST(Rebuild, ElementsInsertedAfterALoadAreMatchedByTheCascade) {
  // The document's hooks chain to the cascade's insertion hook installed before them.
  Document doc;
  doc.set_html("<style>.late{color:#0a0b0c}</style><p>x</p>");
  auto& d = doc.impl();
  quorvex::dom::Element* e = d.model.dom->create_element("div");
  e->set_attribute("class", "late");
  e->set_attribute("id", "late");
  // The class was set while the element was still detached, so the insertion is what lets the
  // cascade match it against .late. Without that hook the rebuild would collect the div with no
  // match for the rule.
  d.model.dom->body()->append_child(e);
  recollect_blocks_from_current_dom(d);
  EXPECT_EQ(colour_of(doc, "late"), 0x0a0b0cffu);
}

TEST(Rebuild, WithoutADomNothingChanges) {
  Document doc;
  (void)doc.take_paint_dirty();
  // take_paint_dirty reads the flag and clears it, so the call above removes anything set earlier
  // and a false afterwards speaks for this rebuild alone.
  recollect_blocks_from_current_dom(doc.impl());
  EXPECT_FALSE(doc.take_paint_dirty());
}

// ---- pseudo-class overlays ----

TEST(PseudoOverlay, RulesApplyByStateBitsOfTheElementOrItsAncestors) {
  Document doc;
  doc.set_html(
      "<style>li:hover > a{color:#ff0000} a:active{color:#0000ff} .row:hover{color:#00ff00}</style>"
      "<ul><li id=li><a id=a>x</a></li></ul><div id=r class=row aria-selected=true>s</div>"
      "<div id=r2 class=row aria-selected=True>t</div>");
  set_state(doc, "li", kStateHover);
  set_state(doc, "r", kStateHover);
  set_state(doc, "r2", kStateHover);
  recollect_blocks_from_current_dom(doc.impl());
  // The hover bit is on the li and not on the link; the rule reaches the link through its parent's
  // state.
  EXPECT_EQ(colour_of(doc, "a"), 0xff0000ffu);
  EXPECT_NE(colour_of(doc, "r"), 0x00ff00ffu);   // selected rows keep their look under the pointer
  EXPECT_EQ(colour_of(doc, "r2"), 0x00ff00ffu);  // only "true" counts
  // The li keeps its hover bit, so from here on li:hover > a and a:active both match the link.
  set_state(doc, "a", kStateActive);
  recollect_blocks_from_current_dom(doc.impl());
  EXPECT_EQ(colour_of(doc, "a"), 0x0000ffffu);  // the later rule wins
}

// ---- media blocks ----

class Media : public ::testing::Test {
 protected:
  // The viewport is set before the load, so set_html already picks the media blocks that apply.
  // The order matters: a width set afterwards would need a resize.
  void load(int width) {
    doc.impl().styles.viewport_width = width;
    doc.impl().styles.viewport_height = 600;
    doc.set_html(
        "<style>p{color:#000001} @media (min-width:600px){p{color:#000002}} "
        "@media (max-width:400px){p{color:#000003}} @media print{p{color:#000004}}</style><p id=p>x</p>");
  }
  // Changes the width on the loaded page and lets the media blocks follow, with no new set_html.
  // The height stays at the value given by load.
  void resize(int width) {
    doc.impl().styles.viewport_width = width;
    attach_matching_media_blocks_for_viewport(doc.impl());
  }
  uint32_t colour() { return colour_of(doc, "p"); }
  Document doc;
};

TEST_F(Media, BlocksApplyByInclusiveBoundsAtLoad) {
  struct Case {
    // Widths on both sides of each bound: 600 is inside min-width:600px and 599 is not; 400 is
    // inside max-width:400px and 401 is not. Between the two bounds the plain rule shows. The
    // print block comes last and would win everywhere if it ever applied.
    int width;
    uint32_t colour;
  } cases[] = {{600, 0x000002ff}, {1000, 0x000002ff}, {599, 0x000001ff}, {400, 0x000003ff}, {401, 0x000001ff}};
  for (auto const& c : cases) {
    load(c.width);
    EXPECT_EQ(colour(), c.colour) << c.width;
  }
}

TEST_F(Media, BeforeTheFirstLayoutNothingIsAttachedAndWidthZeroChangesNothing) {
  load(0);
  EXPECT_EQ(colour(), 0x000001ffu);
  // All three blocks are recorded although none is attached, which is what lets the later resize
  // to 800 bring one of them in without parsing the page again.
  EXPECT_EQ(doc.impl().styles.rules.media_blocks.size(), 3u);
  uint64_t signature = doc.impl().styles.media_signature;
  resize(0);
  EXPECT_EQ(colour(), 0x000001ffu);
  EXPECT_EQ(doc.impl().styles.media_signature, signature);
  // The first real width attaches the min-width block, so the earlier call with 0 did not use up
  // this step.
  resize(800);
  EXPECT_EQ(colour(), 0x000002ffu);
}

TEST_F(Media, StylesFollowTheViewportAcrossBreakpointsBothWays) {
  load(800);
  EXPECT_EQ(colour(), 0x000002ffu);
  resize(300);  // the min-width block detaches, the max-width block attaches
  EXPECT_EQ(colour(), 0x000003ffu);
  // 500 lies between the two bounds, so both blocks are detached and the plain rule has to show
  // again.
  resize(500);
  EXPECT_EQ(colour(), 0x000001ffu);
  resize(700);
  EXPECT_EQ(colour(), 0x000002ffu);
  // The same as a fresh load at that width, scanned records included.
  Document fresh;
  fresh.impl().styles.viewport_width = 700;
  fresh.impl().styles.viewport_height = 600;
  // The model keeps the page's source, so the second document loads exactly the same text.
  fresh.set_html(doc.impl().model.html);
  EXPECT_EQ(dump_blocks(fresh.impl()), dump_blocks(doc.impl()));
  EXPECT_EQ(fresh.impl().styles.media_signature, doc.impl().styles.media_signature);
}

TEST_F(Media, NestedMediaRulesNeverApply) {
  doc.impl().styles.viewport_width = 800;
  doc.set_html("<style>@media (min-width:100px){@media (min-width:200px){p{color:#000005}}}</style><p id=p>x</p>");
  // Only the outer block is recorded. Its condition holds at 800, as the inner one would, so the
  // rule is absent because of the nesting and not because of the width.
  EXPECT_EQ(doc.impl().styles.rules.media_blocks.size(), 1u);
  EXPECT_NE(colour(), 0x000005ffu);
}

TEST_F(Media, SignatureOfADocumentWithoutMediaBlocks) {
  Document plain;
  plain.set_html("<p>x</p>");
  uint64_t expected = (0ull ^ 0x14650fb0739d0383ull) * 0x100000001b3ull;
  // With no media block to mix in, the width has no part in the result: 0 and 1234 give the same
  // signature.
  EXPECT_EQ(media_match_signature(plain.impl(), 0), expected);
  EXPECT_EQ(media_match_signature(plain.impl(), 1234), expected);
}

TEST_F(Media, PseudoRulesAndGeneratedContentInMediaBlocksFollowToo) {
  doc.impl().styles.viewport_width = 800;
  doc.set_html("<style>@media (min-width:600px){p::after{content:'wide'} p:hover{color:#00ff00}}</style><p id=p>x</p>");
  // The generated text is collected after the paragraph's own, so it is the last block; once the
  // media block is detached, the last block is the "x" again.
  EXPECT_EQ(doc.impl().model.blocks.back().text, "wide");
  EXPECT_EQ(doc.impl().styles.rules.pseudo_rules.size(), 1u);
  resize(500);
  EXPECT_EQ(doc.impl().model.blocks.back().text, "x");
  // Detaching has to take the hover rule and the generated content out of their lists as well, or
  // they would go on applying below the breakpoint.
  EXPECT_TRUE(doc.impl().styles.rules.pseudo_rules.empty());
  EXPECT_TRUE(doc.impl().styles.rules.generated_content_rules.empty());
}

TEST(ViewportSize, BreakpointsKeepTheDomAndWhatTheUserTyped) {
  Document doc;
  doc.set_html("<style>@media (max-width:500px){input{color:#000009}}</style><input id=i>");
  auto& d = doc.impl();
  apply_viewport_size(d, 800, 600);  // first known size
  EXPECT_EQ(d.styles.viewport_width, 800);
  quorvex::dom::Element* input = find_dom_element_by_id(d, "i");
  // Typed text is stored under the element's address, so it survives the breakpoint only if the
  // DOM is kept and not parsed again; the pointer comparison below checks that.
  d.text.text_values[input] = "typed";
  // Only the state bit is set and focused_block is left alone. The rebuild finds the focused block
  // from the bit, which the check on focused_block relies on.
  set_state(doc, "i", kStateFocus);
  apply_viewport_size(d, 400, 600);  // crosses the breakpoint
  EXPECT_EQ(find_dom_element_by_id(d, "i"), input);
  EXPECT_EQ(block_by_id(doc, "i").value(), "typed");
  EXPECT_EQ(d.input.focused_block, block_of(doc, "i"));
  EXPECT_EQ(colour_of(doc, "i"), 0x000009ffu);
  apply_viewport_size(d, 900, 600);
  EXPECT_NE(colour_of(doc, "i"), 0x000009ffu);
  EXPECT_EQ(block_by_id(doc, "i").value(), "typed");
}

TEST(ViewportSize, ViewportUnitsResolveAgainOnlyWhenUsed) {
  Document doc;
  doc.set_html("<div id=v style='width:50vw'>v</div><div id=h style='height:10vh'>h</div>");
  auto& d = doc.impl();
  apply_viewport_size(d, 1000, 500);
  // 50vw of 1000 is 500, and after the change to 800 it is 400, so the stored width must be
  // resolved again.
  EXPECT_EQ(computed_of(doc, "v").width, 500);
  (void)doc.take_paint_dirty();
  apply_viewport_size(d, 800, 500);
  EXPECT_EQ(computed_of(doc, "v").width, 400);
  EXPECT_TRUE(doc.take_paint_dirty());
  apply_viewport_size(d, 800, 500);  // unchanged: nothing at all
  EXPECT_FALSE(doc.take_paint_dirty());

  Document plain;
  plain.set_html("<p>x</p>");
  apply_viewport_size(plain.impl(), 1000, 500);
  (void)plain.take_paint_dirty();
  // Both dimensions change, but nothing on the page depends on them: the new size is stored and no
  // repaint is asked for.
  apply_viewport_size(plain.impl(), 640, 480);  // no viewport units, no media: no rebuild
  EXPECT_FALSE(plain.take_paint_dirty());
  EXPECT_EQ(plain.impl().styles.viewport_width, 640);

  Document empty;
  // The size is dropped, not kept for later: the width is still 0 after the call.
  apply_viewport_size(empty.impl(), 640, 480);  // no page: nothing stored
  EXPECT_EQ(empty.impl().styles.viewport_width, 0);
}

// The load styles for an unknown viewport; the first known size collects the blocks again only
// when a media block starts to apply or a viewport unit was used. A marker written into the
// block's text survives exactly when nothing was collected; either way the blocks then equal a
// fresh load at that size.
TEST(ViewportSize, TheFirstKnownSizeCollectsAgainOnlyWhatDependsOnIt) {
  struct Case {
    char const* html;
    bool collects;
  } const cases[] = {
      {"<p id=p>x</p>", false},
      {"<style>p{color:#000001}</style><p id=p>x</p>", false},
      {"<style>@media (min-width:2000px){p{color:#000002}}</style><p id=p>x</p>", false},
      {"<style>@media (min-width:600px){p{color:#000002}}</style><p id=p>x</p>", true},
      {"<style>@media (max-height:900px){p::after{content:'h'}}</style><p id=p>x</p>", true},
      {"<p id=p style='width:50vw'>x</p>", true},
      {"<style>p{padding-top:calc(1px + 2vh)}</style><p id=p>x</p>", true},
  };
  // At 1280 by 800 the min-width:2000px block stays out, so having a media block is not enough to
  // collect again, while max-height:900px applies. In the unit rows 50vw resolves to 640 and
  // calc(1px + 2vh) to 17.
  for (Case const& c : cases) {
    Document doc;
    doc.set_html(c.html);
    auto& d = doc.impl();
    std::string const original = block_by_id(doc, "p").text;
    d.model.blocks[size_t(block_of(doc, "p"))].text = "#marker";
    apply_viewport_size(d, 1280, 800);
    EXPECT_EQ(block_by_id(doc, "p").text == "#marker", !c.collects) << c.html;
    // The marker has to go before the dumps are compared, or each case that collected nothing
    // would differ from the fresh load.
    d.model.blocks[size_t(block_of(doc, "p"))].text = original;
    Document fresh;
    // The second document knows its size before it loads, so it is styled for 1280 by 800 from the
    // start and gives the result to be matched.
    fresh.impl().styles.viewport_width = 1280;
    fresh.impl().styles.viewport_height = 800;
    fresh.set_html(c.html);
    EXPECT_EQ(dump_blocks(fresh.impl()), dump_blocks(d)) << c.html;
    EXPECT_EQ(fresh.impl().styles.media_signature, d.styles.media_signature) << c.html;
    EXPECT_EQ(colour_of(fresh, "p"), colour_of(doc, "p")) << c.html;
    EXPECT_EQ(computed_of(fresh, "p").width, computed_of(doc, "p").width) << c.html;
    EXPECT_EQ(computed_of(fresh, "p").padding_top, computed_of(doc, "p").padding_top) << c.html;
    // The last block shows the generated "h" of the max-height case, which has to appear although
    // that block did not apply at load.
    EXPECT_EQ(d.model.blocks.back().text, fresh.impl().model.blocks.back().text) << c.html;
  }
}

TEST(StylesheetAttachment, EmptyTextLeavesTheCachesAndAnAttachEmptiesThem) {
  Document doc;
  doc.set_html("<p>x</p>");
  auto& d = doc.impl();
  // One entry is put into the cache by hand: a count of 1 afterwards means that it was left alone,
  // an empty cache that it was cleared.
  d.styles.attr_referenced["class"] = true;
  attach_stylesheet(d, "", {});
  EXPECT_EQ(d.styles.attr_referenced.size(), 1u);
  // What decides is whether the text is empty, not whether it holds rules: a lone comment is
  // attached as a sheet and clears the cache.
  attach_stylesheet(d, "/* no rules */", {});
  EXPECT_TRUE(d.styles.attr_referenced.empty());
  EXPECT_EQ(d.styles.stylesheets.size(), 2u);  // the user-agent sheet, then this one
}

}  // namespace

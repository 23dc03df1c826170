// Hover and active chains: state bits along the chain, restyling only the blocks the state rules
// reach, the reveal flag; focusable ancestors and the chain summary line.
#include <gtest/gtest.h>

#include "doc_helpers.hpp"
#include "framework/document/input/hover.hpp"

namespace {

using namespace quorvex::detail;
using namespace quorvex::detail::test;
using quorvex::Block;
using quorvex::Document;
using quorvex::Rect;

// P holds A (which holds X) and B; every element turns red under :hover (green under :active).
class Chains : public ::testing::Test {
 protected:
  void SetUp() override {
    doc.set_html(
        "<style>div:hover{color:#ff0000} div:active{color:#00ff00}</style>"
        "<div id=p><div id=a><div id=x>x</div></div><div id=b>b</div></div>");
    int32_t y = 0;
    for (char const* id : {"p", "a", "x", "b"}) place(id, {0, y += 10, 100, 5});
  }
  void place(std::string_view id, Rect r) { place_block(doc, id, r); }
  uint8_t bits(std::string_view id) { return doc.impl().styles.style_store.state_bits(block_by_id(doc, id).element); }
  // A background no rule gives (and no child inherits): a block still showing it was not
  // restyled.
  void poison(std::string_view id) {
    StyleStore& store = doc.impl().styles.style_store;
    ElementId const slot = block_by_id(doc, id).element;
    AnimatedStyle a = store.animated(slot);
    a.background_color = 0x12345678;
    store.set_animated(slot, a);
  }
  bool restyled(std::string_view id) {
    return doc.impl().styles.style_store.animated(block_by_id(doc, id).element).background_color != 0x12345678;
  }
  bool hover(std::string_view id, bool* revealed = nullptr) {
    doc.impl().input.hovered_block = id.empty() ? -1 : block_of(doc, id);
    return refresh_hover_chain(doc.impl(), revealed);
  }
  Rect area(std::string_view id) { return block_by_id(doc, id).rect; }
  Document doc;
};

TEST_F(Chains, ARefreshWithoutChangeDoesNothing) {
  EXPECT_TRUE(hover("x"));
  std::vector<int32_t> chain;
  for (int32_t i = block_of(doc, "x"); i >= 0; i = doc.impl().model.blocks[size_t(i)].parent) chain.push_back(i);
  EXPECT_EQ(doc.impl().input.hover_chain, chain);  // the block, then every ancestor
  EXPECT_EQ(chain[2], block_of(doc, "p"));
  for (char const* id : {"p", "a", "x", "b"}) poison(id);
  doc.impl().frame.dirty_rects.clear();
  EXPECT_FALSE(hover("x"));
  for (char const* id : {"p", "a", "x", "b"}) EXPECT_FALSE(restyled(id)) << id;
  EXPECT_TRUE(doc.impl().frame.dirty_rects.empty());
}

TEST_F(Chains, MovingToASiblingRestylesOnlyTheTopmostChangedBlocks) {
  hover("x");
  doc.impl().frame.relayout_roots.clear();
  EXPECT_EQ(bits("x") & kStateHover, kStateHover);
  EXPECT_EQ(colour_of(doc, "x"), 0xff0000ffu);
  for (char const* id : {"p", "a", "x", "b"}) poison(id);
  doc.impl().frame.dirty_rects.clear();
  EXPECT_TRUE(hover("b"));
  EXPECT_EQ(bits("x") & kStateHover, 0);
  EXPECT_EQ(bits("a") & kStateHover, 0);
  EXPECT_EQ(bits("b") & kStateHover, kStateHover);
  EXPECT_EQ(bits("p") & kStateHover, kStateHover);
  // A (with X below it) and B are restyled, P is not.
  EXPECT_TRUE(restyled("a"));
  EXPECT_TRUE(restyled("x"));
  EXPECT_TRUE(restyled("b"));
  EXPECT_FALSE(restyled("p"));
  EXPECT_EQ(colour_of(doc, "a"), 0xff0000ffu);  // not hovered, but inheriting the hovered P's colour
  EXPECT_EQ(colour_of(doc, "b"), 0xff0000ffu);
  // Paint only: each topmost block queues its area before and after, once.
  Rect a_subtree{0, 20, 100, 15};
  EXPECT_EQ(doc.impl().frame.dirty_rects, (std::vector<Rect>{a_subtree, a_subtree, area("b"), area("b")}));
  EXPECT_TRUE(doc.impl().frame.relayout_roots.empty());
}

TEST_F(Chains, LeavingTheDocumentClearsTheWholeChainThroughItsTop) {
  hover("x");
  poison("x");
  doc.impl().frame.dirty_rects.clear();
  EXPECT_TRUE(hover(""));
  EXPECT_TRUE(doc.impl().input.hover_chain.empty());
  for (char const* id : {"p", "a", "x"}) EXPECT_EQ(bits(id) & kStateHover, 0) << id;
  EXPECT_TRUE(restyled("x"));
  // One topmost block (the root of the old chain): its area twice.
  EXPECT_EQ(doc.impl().frame.dirty_rects.size(), 2u);
}

TEST_F(Chains, TheActiveChainKeepsItsOwnBit) {
  hover("x");
  doc.impl().input.active_block = block_of(doc, "b");
  EXPECT_TRUE(refresh_active_chain(doc.impl(), nullptr));
  EXPECT_EQ(bits("b"), kStateActive);
  EXPECT_EQ(bits("x"), kStateHover);
  EXPECT_EQ(bits("p"), kStateHover | kStateActive);
  EXPECT_EQ(colour_of(doc, "b"), 0x00ff00ffu);
  EXPECT_FALSE(refresh_active_chain(doc.impl(), nullptr));
}

// A rule whose state sits on an ancestor restyles the blocks below that its subject matches, not
// the stated block: the changed one becomes the relayout root.
TEST_F(Chains, ALayoutChangeMakesTheRestyledBlockARelayoutRoot) {
  doc.set_html("<style>#a:hover #x{padding:4px}</style><div id=a><div id=x>x</div><div id=y>y</div></div>");
  hover("a");
  EXPECT_EQ(doc.impl().frame.relayout_roots, std::vector<int32_t>{block_of(doc, "x")});
  EXPECT_EQ(computed_of(doc, "x").padding_left, 4);
}

TEST(HoverChain, FromTheBlockToTheRoot) {
  Document doc;
  doc.set_html("<div id=a><p id=b>x <span id=c>y</span></p></div>");
  auto const& blocks = doc.impl().model.blocks;
  int32_t a = block_of(doc, "a"), c = block_of(doc, "c");
  std::vector<int32_t> chain = build_hover_chain(blocks, c);
  ASSERT_GE(chain.size(), 3u);  // the span, the inline run it sits in, the paragraph, the div
  EXPECT_EQ(chain.front(), c);
  EXPECT_EQ(chain.back(), a);
  for (size_t i = 1; i < chain.size(); ++i) EXPECT_EQ(blocks[size_t(chain[i - 1])].parent, chain[i]);
  EXPECT_EQ(build_hover_chain(blocks, a), (std::vector<int32_t>{a}));
  EXPECT_TRUE(build_hover_chain(blocks, -1).empty());
  EXPECT_TRUE(build_hover_chain(blocks, int32_t(blocks.size())).empty());
}

TEST(Reveal, AHoveredMenuRevealsItsHiddenItems) {
  Document doc;
  doc.set_html(
      "<style>.menu .items{display:none} .menu:hover .items{display:inline}</style>"
      "<div class=menu id=m><i class=items>i</i></div><div id=other>o</div>");
  bool revealed = false;
  doc.impl().input.hovered_block = block_of(doc, "other");
  EXPECT_TRUE(refresh_hover_chain(doc.impl(), &revealed));
  EXPECT_FALSE(revealed);
  doc.impl().input.hovered_block = block_of(doc, "m");
  EXPECT_TRUE(refresh_hover_chain(doc.impl(), &revealed));
  EXPECT_TRUE(revealed);
  // The block list is the caller's to rebuild: the hidden items still have no block.
  EXPECT_EQ(block_index_for_exact_element(doc.impl(), element_by_id(doc, "m")->first_element_child()), -1);
}

// ---- focusable ancestors ----

TEST(Focusable, ControlsAndLinksWithAnAddress) {
  Document doc;
  doc.set_html(
      "<a id=nolink><span id=s1>a</span></a><a id=empty href=''><span id=s2>b</span></a>"
      "<a id=link href='#x'><span id=s3>c</span></a><button id=btn><span id=s4>d</span></button>"
      "<div id=plain>e</div>");
  auto const& d = doc.impl();
  EXPECT_EQ(focusable_ancestor(d, block_of(doc, "s1")), -1);
  EXPECT_EQ(focusable_ancestor(d, block_of(doc, "s2")), -1);
  EXPECT_EQ(focusable_ancestor(d, block_of(doc, "s3")), block_of(doc, "link"));
  EXPECT_EQ(focusable_ancestor(d, block_of(doc, "s4")), block_of(doc, "btn"));
  EXPECT_EQ(focusable_ancestor(d, block_of(doc, "btn")), block_of(doc, "btn"));
  EXPECT_EQ(focusable_ancestor(d, block_of(doc, "plain")), -1);
  EXPECT_EQ(focusable_ancestor(d, -1), -1);
}

// ---- the chain summary ----

TEST(Summary, OneLineFromTheBlockUp) {
  Document doc;
  doc.set_html(
      "<section id=top><div id=side data-qvx-name=tools class='plx-panel'>"
      "<button class='plx-btn' id=go style='display:block'>Go</button></div></section>");
  auto& d = doc.impl();
  auto place = [&](std::string_view id, Rect r) { d.model.blocks[size_t(block_of(doc, id))].rect = r; };
  place("go", {10, 40, 80, 24});
  place("side", {0, 0, 200, 600});
  place("top", {0, 0, 1024, 768});
  int32_t const go = block_of(doc, "go");
  // Elements without an id show none (the DOM is written behind the document's back).
  for (char const* id : {"go", "top"}) ASSERT_TRUE(find_dom_element_by_id(d, id)->remove_attribute("id"));
  EXPECT_EQ(hit_chain_summary(d, go),
            "button.plx-btn@(10,40,80x24) <- div#side[tools].plx-panel@(0,0,200x600) <- section@(0,0,1024x768)");
  EXPECT_EQ(hit_chain_summary(d, -1), "none");
  EXPECT_EQ(hit_chain_summary(d, int32_t(d.model.blocks.size())), "none");
}

TEST(Summary, DeepChainsAreCutAfterEightPiecesAndEmptyTagsPrintAQuestionMark) {
  Document doc;
  std::string html;
  for (int i = 0; i < 10; ++i) html += "<div class='a b c d'>";
  html += "<b>x</b> y";
  for (int i = 0; i < 10; ++i) html += "</div>";
  doc.set_html(html);
  auto& d = doc.impl();
  int32_t leaf = int32_t(d.model.blocks.size()) - 1;
  std::string line = hit_chain_summary(d, leaf);
  size_t pieces = 1;
  for (size_t at = line.find(" <- "); at != std::string::npos; at = line.find(" <- ", at + 1)) ++pieces;
  EXPECT_EQ(pieces, 8u) << line;
  EXPECT_NE(line.find("div.a.b.c@("), std::string::npos) << line;  // three classes at most
  int32_t run = -1;
  for (size_t i = 0; i < d.model.blocks.size(); ++i)
    if (d.model.blocks[i].inline_run) run = int32_t(i);
  ASSERT_GE(run, 0);
  EXPECT_EQ(hit_chain_summary(d, run).substr(0, 5), "?@(0,");
}

}  // namespace

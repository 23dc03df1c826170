// Scroll positions carried across rebuilds: snapshot and restore scoring.
#include <gtest/gtest.h>

#include "dom/dom.hpp"
#include "framework/document/frame/scroll_state.hpp"
#include "framework/document/model/blocks.hpp"
#include "quorvex/document.hpp"

namespace {

using namespace quorvex::detail;
using quorvex::Block;

// A block over a detached element of its own carrying the id and widget name (blocks read those
// from their element).
Block make_block(DocumentImpl& d, std::string tag, std::string id = {}, std::string name = {}, int32_t scroll = 0) {
  // Static, so this one DOM outlives each test's Document and the element pointers its blocks
  // refer to. The elements are created but never inserted into a tree, which is why several blocks
  // can carry the same id.
  static quorvex::dom::DocumentPtr const elements{quorvex::dom::Document::create()};
  quorvex::dom::Element* e = elements->create_element(tag);
  if (!id.empty()) e->set_attribute("id", id);
  if (!name.empty()) e->set_attribute("data-qvx-name", name);
  Block b;
  b.tag = std::move(tag);
  // The block holds a handle from this document's style store, not the raw pointer; element_of
  // turns it back, as the snapshot test below does.
  b.element = d.styles.style_store.acquire(e);
  b.scroll_y = scroll;
  return b;
}

TEST(ScrollSnapshot, RecordsOnlyScrolledBlocksInOrder) {
  quorvex::Document doc;
  auto& d = doc.impl();
  d.model.blocks.push_back(make_block(d, "div", "a", "", 0));
  d.model.blocks.push_back(make_block(d, "div", "b", "list", 30));
  d.model.blocks.push_back(make_block(d, "ul", "", "", -4));
  d.model.blocks.push_back(make_block(d, "ul", "c", "", 7));
  // Offsets 0 and -4 are skipped and 30 and 7 are kept, so only positive offsets produce an entry.
  // Passing true makes each entry carry its element pointer.
  auto snap = snapshot_scroll_state(d, true);
  ASSERT_EQ(snap.size(), 2u);
  EXPECT_EQ(snap[0].id, "b");
  EXPECT_EQ(snap[0].name, "list");
  EXPECT_EQ(snap[0].tag, "div");
  EXPECT_EQ(snap[0].scroll_y, 30);
  EXPECT_EQ(snap[0].element, d.styles.style_store.element_of(d.model.blocks[1].element));
  EXPECT_EQ(snap[1].id, "c");
  // With false the pointer stays null while the name, id and tag are still recorded, so an entry
  // can be matched without its old element.
  EXPECT_EQ(snapshot_scroll_state(d, false)[0].element, nullptr);
  EXPECT_EQ(snapshot_scroll_state(d, false)[0].name, "list");
}

TEST(ScrollRestore, ANamedBlockGetsItsOffsetBackWhereverItMoved) {
  quorvex::Document doc;
  auto& d = doc.impl();
  // Fields in order: element, id, name, tag, offset. The first block below shares only the tag div
  // with this entry, and a tag alone is no match, so it stays at 0.
  std::vector<ScrollStateEntry> snap = {{nullptr, "", "feed", "div", 120}};
  d.model.blocks.push_back(make_block(d, "div", "new1"));
  d.model.blocks.push_back(make_block(d, "p"));
  d.model.blocks.push_back(make_block(d, "div", "", "feed"));
  restore_scroll_state(d, snap);
  EXPECT_EQ(d.model.blocks[0].scroll_y, 0);
  EXPECT_EQ(d.model.blocks[2].scroll_y, 120);
}

TEST(ScrollRestore, EqualScoresGoToTheEarliestEntryAndEachEntryOnce) {
  quorvex::Document doc;
  auto& d = doc.impl();
  std::vector<ScrollStateEntry> snap = {{nullptr, "x", "", "div", 10}, {nullptr, "x", "", "div", 20}};
  d.model.blocks.push_back(make_block(d, "div", "x"));
  d.model.blocks.push_back(make_block(d, "div", "x"));
  d.model.blocks.push_back(make_block(d, "div", "x"));
  // Both entries score 75 (id 70 plus tag 5) against each block. The first block takes the earlier
  // entry, 10; that entry is then used up, so the second takes 20 and the third finds nothing
  // left.
  restore_scroll_state(d, snap);
  EXPECT_EQ(d.model.blocks[0].scroll_y, 10);
  EXPECT_EQ(d.model.blocks[1].scroll_y, 20);
  EXPECT_EQ(d.model.blocks[2].scroll_y, 0);
}

TEST(ScrollRestore, ScoresRankElementOverNameOverIdAndTagBreaksTies) {
  quorvex::Document doc;
  doc.set_html("<div id=pane></div>");
  auto& d = doc.impl();
  quorvex::dom::Element* pane = find_dom_element_by_id(d, "pane");
  ASSERT_TRUE(pane);
  // Element (105) beats an earlier name match (85).
  std::vector<ScrollStateEntry> snap = {{nullptr, "", "side", "div", 5}, {pane, "", "", "div", 9}};
  Block b = make_block(d, "div", "pane", "side");
  // Replaces the detached element's handle, so the block sits on the very element the second entry
  // points to.
  b.element = d.styles.style_store.acquire(pane);
  d.model.blocks.push_back(std::move(b));
  restore_scroll_state(d, snap);
  EXPECT_EQ(d.model.blocks[0].scroll_y, 9);

  // Same id, other tag (70) loses against same id and tag (75) even when it comes first.
  d.model.blocks.clear();
  snap = {{nullptr, "x", "", "span", 1}, {nullptr, "x", "", "div", 2}};
  d.model.blocks.push_back(make_block(d, "div", "x"));
  restore_scroll_state(d, snap);
  EXPECT_EQ(d.model.blocks[0].scroll_y, 2);

  // A different tag still matches, with 5 points less.
  d.model.blocks.clear();
  // The empty tag differs from div, so the entry scores 70 for its id alone, which is still enough
  // to restore 3.
  snap = {{nullptr, "x", "", "", 3}};
  d.model.blocks.push_back(make_block(d, "div", "x"));
  restore_scroll_state(d, snap);
  EXPECT_EQ(d.model.blocks[0].scroll_y, 3);
}

TEST(ScrollRestore, NothingMatchesNothingChanges) {
  quorvex::Document doc;
  auto& d = doc.impl();
  // Starts at 4 rather than 0, so a restore that reset unmatched blocks would show up.
  d.model.blocks.push_back(make_block(d, "div", "a", "", 4));
  restore_scroll_state(d, {{nullptr, "b", "", "div", 50}});
  EXPECT_EQ(d.model.blocks[0].scroll_y, 4);
  restore_scroll_state(d, {});
  EXPECT_EQ(d.model.blocks[0].scroll_y, 4);
}

}  // namespace

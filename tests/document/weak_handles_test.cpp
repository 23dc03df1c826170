// Weak DOM handles and the DOM lifetime hooks.
#include <gtest/gtest.h>

#include "framework/document/model/blocks.hpp"
#include "framework/document/model/weak_handles.hpp"
#include "quorvex/document.hpp"

namespace {

namespace qd = quorvex::dom;
using quorvex::Document;
using quorvex::DomHandle;
using namespace quorvex::detail;

// Exercises weak DOM handles, each made of a document id, a slot number and a generation, and the
// clean-up that follows when nodes are removed or destroyed. The handle tests load markup into a
// Document, take handles, change the tree and check which handles still resolve. Slots are given
// out when a handle is first requested, not at load, so the order of the handle calls decides the
// slot numbers expected. The lifetime tests instead write element pointers straight into the state
// behind doc.impl() and check that they are gone once the element is.
qd::Element* element(Document& doc, std::string_view id) { return find_dom_element_by_id(doc.impl(), id); }

TEST(WeakHandles, OneElementHasOneHandle) {
  Document doc;
  doc.set_html("<p id=a>x</p><p id=b>y</p>");
  DomHandle a1 = doc.weak_handle_for_id("a");
  DomHandle a2 = doc.weak_handle_for_id("a");
  DomHandle b = doc.weak_handle_for_id("b");
  EXPECT_EQ(a1, a2);
  EXPECT_EQ(a1.document_id, doc.id());
  // Slots count from 1 in order of request. The second request for "a" took no new slot, so b gets
  // 2.
  EXPECT_EQ(a1.node_slot, 1u);
  EXPECT_EQ(a1.generation, 1u);
  EXPECT_EQ(b.node_slot, 2u);
  EXPECT_TRUE(doc.weak_handle_valid(a1));
  EXPECT_TRUE(doc.weak_handle_valid(b));
}

TEST(WeakHandles, RemovalInvalidatesAndAFreedSlotIsReusedWithANewGeneration) {
  Document doc;
  doc.set_html("<p id=a>x</p><p id=b>y</p>");
  DomHandle a = doc.weak_handle_for_id("a");
  qd::Element* pa = element(doc, "a");
  ASSERT_TRUE(pa);
  // Removal alone frees the slot and advances its generation. The element itself lives on
  // detached, which is why pa can be appended again below.
  ASSERT_TRUE(pa->remove());
  EXPECT_FALSE(doc.weak_handle_valid(a));
  DomHandle b = doc.weak_handle_for_id("b");
  EXPECT_EQ(b.node_slot, a.node_slot);
  // Slot 1 went from generation 1 to 2 when a left. Both handles name slot 1, so only the
  // generation tells the stale one from b's.
  EXPECT_EQ(b.generation, 2u);
  EXPECT_TRUE(doc.weak_handle_valid(b));
  EXPECT_FALSE(doc.weak_handle_valid(a));
  // The removed element, put back, gets a new slot: its old handle stays dead.
  doc.impl().model.dom->body()->append_child(pa);
  // Slot 1 is now held by b, so this request has to add a slot.
  DomHandle again = doc.weak_handle_for_id("a");
  EXPECT_TRUE(doc.weak_handle_valid(again));
  EXPECT_NE(again, a);
  EXPECT_FALSE(doc.weak_handle_valid(a));
}

TEST(WeakHandles, ALoadInvalidatesEveryOldHandle) {
  Document doc;
  doc.set_html("<p id=a>x</p>");
  DomHandle before = doc.weak_handle_for_id("a");
  // Identical markup still builds new nodes, so the handle goes from slot 1, generation 1 to slot
  // 1, generation 2.
  doc.set_html("<p id=a>x</p>");
  EXPECT_FALSE(doc.weak_handle_valid(before));
  DomHandle after = doc.weak_handle_for_id("a");
  EXPECT_TRUE(doc.weak_handle_valid(after));
  EXPECT_EQ(after.node_slot, before.node_slot);
  EXPECT_EQ(after.generation, before.generation + 1);
  EXPECT_EQ(doc.impl().model.weak_slots.size(), 1u);  // the table keeps its size
}

TEST(WeakHandles, InvalidHandles) {
  Document doc;
  EXPECT_EQ(doc.weak_handle_for_id("a"), DomHandle{});  // no DOM yet
  doc.set_html("<p id=a>x</p>");
  EXPECT_EQ(doc.weak_handle_for_id(""), DomHandle{});
  EXPECT_EQ(doc.weak_handle_for_id("nope"), DomHandle{});
  DomHandle good = doc.weak_handle_for_id("a");
  EXPECT_FALSE(doc.weak_handle_valid(DomHandle{}));
  // Slot 0 is never given out, slot 2 lies past a table of one, and the last handle names a
  // generation the slot has not reached.
  EXPECT_FALSE(doc.weak_handle_valid({good.document_id, 0, good.generation}));
  EXPECT_FALSE(doc.weak_handle_valid({good.document_id, 2, good.generation}));
  EXPECT_FALSE(doc.weak_handle_valid({good.document_id, 1, good.generation + 1}));
  Document other;
  other.set_html("<p id=a>x</p>");
  EXPECT_FALSE(other.weak_handle_valid(good));  // another document's id
}

TEST(WeakHandles, TextAndDocumentNodesHaveHandlesToo) {
  Document doc;
  doc.set_html("<p id=a>words</p>");
  auto& d = doc.impl();
  qd::Node* text = element(doc, "a")->first_child();
  ASSERT_TRUE(text && text->is_text());
  // Looking up the paragraph with element() takes no slot, so the text node gets slot 1 and the
  // document node slot 2.
  DomHandle ht = weak_handle_for_node(d, text);
  DomHandle hd = weak_handle_for_node(d, d.model.dom);
  EXPECT_EQ(ht, (DomHandle{doc.id(), 1, 1}));
  EXPECT_EQ(hd, (DomHandle{doc.id(), 2, 1}));
  EXPECT_EQ(weak_handle_for_node(d, text), ht);
  EXPECT_EQ(node_for_weak_handle(d, ht), text);
  EXPECT_EQ(node_for_weak_handle(d, hd), d.model.dom);
  EXPECT_EQ(weak_handle_for_node(d, nullptr), DomHandle{});
  qd::destroy(text);
  EXPECT_EQ(node_for_weak_handle(d, ht), nullptr);
  EXPECT_EQ(node_for_weak_handle(d, {doc.id(), 9, 1}), nullptr);
}

// Freed slots are taken lowest first, each keeping its advanced generation; only then does the
// table grow.
TEST(WeakHandles, TheFirstFreeSlotIsTakenFirst) {
  Document doc;
  doc.set_html("<p id=a></p><p id=b></p><p id=c></p><p id=d></p><p id=e></p>");
  // Gives a to d the slots 1 to 4. The element e is left without a handle so that it can claim a
  // freed slot later.
  for (char const* id : {"a", "b", "c", "d"}) ASSERT_TRUE(doc.weak_handle_valid(doc.weak_handle_for_id(id)));
  element(doc, "c")->remove();
  element(doc, "a")->remove();
  // Slot 3 was freed before slot 1, yet e gets 1: the slot number decides, not the order of
  // freeing.
  EXPECT_EQ(doc.weak_handle_for_id("e"), (DomHandle{doc.id(), 1, 2}));
  // A node that was created but never attached can have a handle too. It takes slot 3, the last
  // free one.
  qd::Element* p = doc.impl().model.dom->create_element("p");
  EXPECT_EQ(weak_handle_for_element(doc.impl(), p), (DomHandle{doc.id(), 3, 2}));
  // Slots 2 and 4 still belong to b and d, so the table grows to slot 5, which starts at
  // generation 1.
  qd::Node* t = doc.impl().model.dom->create_text("t");
  EXPECT_EQ(weak_handle_for_node(doc.impl(), t), (DomHandle{doc.id(), 5, 1}));
  EXPECT_EQ(doc.impl().model.weak_slots.size(), 5u);
}

TEST(WeakHandles, GenerationsWrapPastZero) {
  // One more than the largest 32-bit value would wrap to 0. That value is skipped, so the next
  // generation is 1.
  DomWeakSlot slot{nullptr, 0xffffffffu};
  advance_generation(slot);
  EXPECT_EQ(slot.generation, 1u);
  advance_generation(slot);
  EXPECT_EQ(slot.generation, 2u);
}

TEST(LifetimeHooks, DestroyingAnElementCancelsOnlyTheDragsThatReferToIt) {
  Document doc;
  doc.set_html("<div id=slider></div><div id=other></div><div id=tab></div>");
  auto& d = doc.impl();
  qd::Element* slider = element(doc, "slider");
  qd::Element* tab = element(doc, "tab");
  d.controls.live_control_drag.element = slider;
  d.controls.live_control_drag.block = 3;
  d.dock.tab_drag.tab = tab;
  d.controls.pressed_menu_item.related = tab;
  // No drag refers to this element, so both must survive its destruction.
  qd::destroy(element(doc, "other"));
  EXPECT_EQ(d.controls.live_control_drag.element, slider);
  EXPECT_EQ(d.dock.tab_drag.tab, tab);
  qd::destroy(slider);
  EXPECT_EQ(d.controls.live_control_drag.element, nullptr);
  // The whole drag is reset, not just its pointer: block was set to 3 above and must not outlast
  // the element.
  EXPECT_EQ(d.controls.live_control_drag.block, -1);
  EXPECT_EQ(d.dock.tab_drag.tab, tab);
  qd::destroy(tab);
  EXPECT_EQ(d.dock.tab_drag.tab, nullptr);
  EXPECT_EQ(d.dock.tab_drag.source_kind, "panels");
  EXPECT_EQ(d.controls.pressed_menu_item.related, nullptr);
}

TEST(LifetimeHooks, RemovalDropsTextControlStateAndSelectLinks) {
  Document doc;
  doc.set_html("<input id=i><div id=menu></div><select id=s></select>");
  auto& d = doc.impl();
  qd::Element* input = element(doc, "i");
  qd::Element* menu = element(doc, "menu");
  qd::Element* select = element(doc, "s");
  d.text.text_values[input] = "typed";
  d.text.text_carets[input] = 3;
  d.text.text_selections[input] = {1, 2};
  d.text.user_textarea_sizes[input] = {10, 20};
  // Linked in both directions, so removing menu alone must drop one entry by key and the other by
  // value.
  d.controls.select_links[select] = menu;
  d.controls.select_links[menu] = select;
  // Detaching is enough to drop the state; the element need not be destroyed.
  input->remove();
  EXPECT_TRUE(d.text.text_values.empty());
  EXPECT_TRUE(d.text.text_carets.empty());
  EXPECT_TRUE(d.text.text_selections.empty());
  EXPECT_TRUE(d.text.user_textarea_sizes.empty());
  menu->remove();
  EXPECT_TRUE(d.controls.select_links.empty());  // the entry keyed by it and the one pointing at it
}

TEST(LifetimeHooks, DestroyReleasesTheStyleSlotAndSubtreeInvalidationReachesDescendants) {
  Document doc;
  doc.set_html("<div id=a><p id=b>x</p></div>");
  auto& d = doc.impl();
  qd::Element* a = element(doc, "a");
  qd::Element* b = element(doc, "b");
  ElementId slot = d.styles.style_store.acquire(b);
  DomHandle hb = doc.weak_handle_for_id("b");
  // Called directly on the parent, with no node destroyed. Both checks below look at the child, so
  // they pass only if the walk goes below a.
  invalidate_dom_subtree_on_destroy(d, a);
  EXPECT_FALSE(d.styles.style_store.is_current(slot));
  EXPECT_FALSE(doc.weak_handle_valid(hb));
  invalidate_dom_subtree_on_destroy(d, nullptr);  // nothing
}

TEST(LifetimeHooks, HooksInstalledBeforeAreChained) {
  Document doc;
  doc.set_html("<div id=a></div>");
  auto& d = doc.impl();
  // Static, so that the captureless lambda below can reach destroyed and still convert to a plain
  // function pointer.
  static int removed = 0, destroyed = 0;
  // Statics keep their values if the test runs again in the same process.
  removed = destroyed = 0;
  qd::Hooks const original = d.model.saved_hooks;
  d.model.saved_hooks.removed = [](qd::Node*, void* user) { ++*static_cast<int*>(user); };
  d.model.saved_hooks.destroyed = [](qd::Node*, void*) { ++destroyed; };
  // The removed hook counts through this pointer, which also checks that user is passed along to a
  // chained hook.
  d.model.saved_hooks.user = &removed;
  qd::Element* a = element(doc, "a");
  a->remove();
  EXPECT_EQ(removed, 1);
  // The element is already detached here, so this step counts the destroyed hook separately from
  // the removal.
  qd::destroy(a);
  EXPECT_EQ(destroyed, 1);
  // Restored before doc goes out of scope, so its teardown does not run with the counting hooks.
  d.model.saved_hooks = original;
}

}  // namespace

// The style store's slot, generation, reuse, state, dirty and font-family rules.
#include <gtest/gtest.h>

#include "dom/dom.hpp"
#include "framework/style/style_store.hpp"

namespace quorvex::detail {
namespace {

class StoreTest : public ::testing::Test {
 protected:
  dom::Element* element() { return doc->create_element("div"); }
  dom::DocumentPtr doc{dom::Document::create()};
  StyleStore store;
};

TEST_F(StoreTest, ReacquireKeepsIdStylesAndStateButDirtiesAll) {
  dom::Element* e = element();
  ElementId id = store.acquire(e);
  EXPECT_EQ(id, (ElementId{0, 1}));
  store.computed(id).font_size = 30;
  store.animated(id).opacity = 0.5f;
  store.state_bits(id) = kStateHover | kStateFocus;
  store.dirty(id) = 0;
  EXPECT_EQ(store.acquire(e), id);
  EXPECT_EQ(store.dirty(id), kDirtyAll);
  EXPECT_EQ(store.computed(id).font_size, 30);
  EXPECT_EQ(store.animated(id).opacity, 0.5f);
  EXPECT_EQ(store.state_bits(id), kStateHover | kStateFocus);
  EXPECT_EQ(store.slot_count(), 1u);
}

TEST_F(StoreTest, ReleasedSlotIsReusedWithNextGeneration) {
  dom::Element *a = element(), *b = element();
  ElementId first = store.acquire(a);
  store.computed(first).width = 99;
  store.state_bits(first) = kStateActive;
  store.release(a);
  EXPECT_EQ(store.lookup(a), ElementId{});
  EXPECT_EQ(store.computed(first).width, -1);  // a released slot holds defaults
  EXPECT_EQ(store.state_bits(first), 0);
  EXPECT_EQ(store.dirty(first), 0);
  ElementId second = store.acquire(b);
  EXPECT_EQ(second, (ElementId{first.index, 2}));
  EXPECT_EQ(store.element_of(first), nullptr);
  EXPECT_EQ(store.element_of(second), b);
  EXPECT_EQ(store.dirty(second), kDirtyAll);
  EXPECT_EQ(store.slot_count(), 1u);
}

TEST_F(StoreTest, FreeSlotsAreReusedLastInFirstOut) {
  dom::Element *a = element(), *b = element(), *c = element(), *d = element();
  ElementId ia = store.acquire(a), ib = store.acquire(b);
  store.release(a);
  store.release(b);
  EXPECT_EQ(store.free_slot_count(), 2u);
  EXPECT_EQ(store.acquire(c).index, ib.index);
  EXPECT_EQ(store.acquire(d).index, ia.index);
  EXPECT_EQ(store.free_slot_count(), 0u);
}

TEST_F(StoreTest, SlotAtLastGenerationIsRetired) {
  ElementId id = store.acquire(element());
  // Cycle one slot through every generation; each release of the previous element frees it.
  dom::Element* current = store.element_of(id);
  for (uint32_t g = 2; g <= 65535; ++g) {
    store.release(current);
    current = element();
    ASSERT_EQ(store.acquire(current), (ElementId{0, uint16_t(g)}));
  }
  store.release(current);
  EXPECT_EQ(store.free_slot_count(), 0u);
  ElementId next = store.acquire(element());
  EXPECT_EQ(next, (ElementId{1, 1}));  // appended, never generation 0 or a reissued id
  EXPECT_EQ(store.element_of(ElementId{0, 65535}), nullptr);
}

TEST_F(StoreTest, ElementOfChecksGenerationRangeAndSynthetic) {
  dom::Element* e = element();
  ElementId id = store.acquire(e);
  ElementId synthetic = store.acquire_synthetic();
  EXPECT_EQ(synthetic, (ElementId{1, 1}));
  EXPECT_TRUE(store.is_current(synthetic));
  EXPECT_EQ(store.element_of(synthetic), nullptr);
  EXPECT_EQ(store.element_of(ElementId{id.index, 0}), nullptr);
  EXPECT_EQ(store.element_of(ElementId{2, 1}), nullptr);  // past the slot count
  EXPECT_EQ(store.element_of(ElementId{99, 1}), nullptr);
  EXPECT_EQ(store.element_of(id), e);
  EXPECT_EQ(store.lookup(element()), ElementId{});  // never acquired
  // A synthetic slot cannot be found by element or released.
  store.release(nullptr);
  EXPECT_TRUE(store.is_current(synthetic));
}

TEST_F(StoreTest, MarkDirtyIgnoresStaleIds) {
  dom::Element *a = element(), *b = element();
  ElementId stale = store.acquire(a);
  store.release(a);
  ElementId live = store.acquire(b);
  store.dirty(live) = 0;
  store.mark_dirty(stale, 8);
  EXPECT_EQ(store.dirty(live), 0);
  store.mark_dirty(ElementId{live.index, 0}, 8);
  store.mark_dirty(ElementId{50, 1}, 8);
  EXPECT_EQ(store.dirty(live), 0);
  store.mark_dirty(live, 8 | 2);
  EXPECT_EQ(store.dirty(live), 10);
}

TEST_F(StoreTest, ResetInvalidatesIdsAndRestoresSans) {
  dom::Element* e = element();
  ElementId id = store.acquire(e);
  store.acquire_synthetic();
  store.intern_font_family("Roboto");
  store.reset();
  EXPECT_EQ(store.slot_count(), 0u);
  EXPECT_EQ(store.element_of(id), nullptr);
  EXPECT_EQ(store.lookup(e), ElementId{});
  EXPECT_EQ(store.font_family_of(0), "sans");
  EXPECT_EQ(store.font_family_of(1), "");
  EXPECT_EQ(store.intern_font_family("sans"), 0);
  EXPECT_EQ(store.intern_font_family("Sans"), 1);  // case-sensitive
  EXPECT_EQ(store.acquire(e), (ElementId{0, 1}));
}

TEST_F(StoreTest, FontFamiliesStopAt255) {
  for (int i = 1; i < 255; ++i) ASSERT_EQ(store.intern_font_family("f" + std::to_string(i)), i);
  EXPECT_EQ(store.font_family_count(), 255u);
  EXPECT_EQ(store.intern_font_family("one too many"), 0);
  EXPECT_EQ(store.font_family_count(), 255u);
  EXPECT_EQ(store.intern_font_family("f254"), 254);
  EXPECT_EQ(store.intern_font_family("f1"), 1);
  EXPECT_EQ(store.font_family_of(254), "f254");
  StyleStore other;
  EXPECT_EQ(store.font_family_of(255), "");
  EXPECT_EQ(&store.font_family_of(255), &other.font_family_of(1));  // one shared empty string
}

TEST_F(StoreTest, MovedStoreKeepsSlots) {
  dom::Element* e = element();
  ElementId id = store.acquire(e);
  StyleStore moved = std::move(store);
  EXPECT_EQ(moved.element_of(id), e);
  EXPECT_EQ(moved.lookup(e), id);
}

}  // namespace
}  // namespace quorvex::detail

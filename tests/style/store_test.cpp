// The style store's slot, generation, reuse, state, dirty and font-family rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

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
  ComputedStyle c;
  c.font_size = 30;
  AnimatedStyle a;
  a.opacity = 0.5f;
  store.set_computed(id, c);
  store.set_animated(id, a);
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
  ComputedStyle c;
  c.width = 99;
  store.set_computed(first, c);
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

// Equal styles are kept once; a style no slot holds any more is dropped and its entry reused.
TEST_F(StoreTest, EqualStylesShareOneEntry) {
  std::vector<ElementId> ids;
  for (int i = 0; i < 200; ++i) ids.push_back(store.acquire(element()));
  EXPECT_EQ(store.distinct_computed_count(), 1u);  // the defaults
  ComputedStyle wide, narrow;
  wide.width = 300;
  narrow.width = 20;
  AnimatedStyle red;
  red.color = 0xff0000ff;
  for (size_t i = 0; i < ids.size(); ++i) {
    store.set_computed(ids[i], i % 2 ? wide : narrow);
    store.set_animated(ids[i], red);
  }
  EXPECT_EQ(store.distinct_computed_count(), 3u);
  EXPECT_EQ(store.distinct_animated_count(), 2u);
  for (size_t i = 0; i < ids.size(); ++i) {
    ASSERT_EQ(store.computed(ids[i]).width, i % 2 ? 300 : 20);
    ASSERT_EQ(store.animated(ids[i]).color, 0xff0000ffu);
  }
  // Rewriting every narrow slot drops the narrow style; released slots go back to the defaults.
  ComputedStyle tall;
  tall.height = 50;
  for (size_t i = 0; i < ids.size(); i += 2) store.set_computed(ids[i], tall);
  EXPECT_EQ(store.distinct_computed_count(), 3u);  // defaults, wide, tall
  for (size_t i = 1; i < ids.size(); i += 2) store.release(store.element_of(ids[i]));
  EXPECT_EQ(store.distinct_computed_count(), 2u);  // defaults, tall
  EXPECT_EQ(store.distinct_animated_count(), 2u);  // the even slots still hold red
  for (size_t i = 0; i < ids.size(); i += 2) {
    ASSERT_EQ(store.computed(ids[i]).height, 50);
    ASSERT_EQ(store.computed(ids[i]).width, -1);
  }
  // A slot written with its own style keeps it.
  store.set_computed(ids[0], store.computed(ids[0]));
  EXPECT_EQ(store.computed(ids[0]).height, 50);
  EXPECT_EQ(store.distinct_computed_count(), 2u);
  store.reset();
  EXPECT_EQ(store.distinct_computed_count(), 1u);
  EXPECT_EQ(store.distinct_animated_count(), 1u);
}

// Many distinct styles written, rewritten and dropped in a shuffled order: every slot reads back
// what was last written to it, and the pool keeps only the styles still held.
TEST_F(StoreTest, ManyDistinctStylesReadBackAfterChurn) {
  constexpr int kSlots = 3000;
  std::vector<ElementId> ids;
  std::vector<int> written(kSlots);
  for (int i = 0; i < kSlots; ++i) ids.push_back(store.acquire(element()));
  uint32_t seed = 7;
  auto next = [&] { return seed = seed * 1103515245u + 12345u, int(seed >> 16); };
  for (int round = 0; round < 6; ++round)
    for (int k = 0; k < kSlots; ++k) {
      int const slot = next() % kSlots, value = next() % 700;
      ComputedStyle c;
      c.width = value;
      store.set_computed(ids[size_t(slot)], c);
      written[size_t(slot)] = value + 1;  // 0: never written
    }
  std::vector<bool> seen(701, false);  // by written value + 1; 0 the defaults
  for (int i = 0; i < kSlots; ++i) {
    ASSERT_EQ(store.computed(ids[size_t(i)]).width, written[size_t(i)] ? written[size_t(i)] - 1 : -1) << i;
    seen[size_t(written[size_t(i)])] = true;
  }
  // The defaults entry stays even when no slot holds it.
  size_t const held = size_t(std::count(seen.begin() + 1, seen.end(), true));
  EXPECT_EQ(store.distinct_computed_count(), held + 1);
}

}  // namespace
}  // namespace quorvex::detail

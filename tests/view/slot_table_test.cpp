// The slot table behind every weak reference.
#include <gtest/gtest.h>

#include "quorvex/trackable.hpp"

namespace {

using namespace quorvex;
using detail::SlotEntry;
using detail::SlotTable;

TEST(SlotTable, EntryZeroIsReservedAndFreedSlotsAreReusedLowestFirst) {
  SlotTable t;
  int a = 0, b = 0, c = 0;
  EXPECT_EQ(t.take(&a), 1u);
  EXPECT_EQ(t.entries().size(), 2u);
  EXPECT_EQ(t.entries()[0].object, nullptr);
  EXPECT_EQ(t.entries()[0].generation, 1u);
  EXPECT_EQ(t.take(&b), 2u);
  EXPECT_EQ(t.take(&c), 3u);
  // Slot 1 is handed out first although 2 was freed first, and the table grows to slot 4 only once
  // both are in use again.
  t.release(2);
  t.release(1);
  EXPECT_EQ(t.take(&c), 1u);
  EXPECT_EQ(t.generation_of(1), 2u);
  EXPECT_EQ(t.take(&c), 2u);
  EXPECT_EQ(t.take(&c), 4u);
}

TEST(SlotTable, ReferencesResolveOnlyUnderTheirGeneration) {
  SlotTable t;
  int a = 0, b = 0;
  uint32_t const slot = t.take(&a);
  auto const ref = detail::WeakSlot<int>::to(&t, slot);
  EXPECT_EQ(ref.resolve(), &a);
  t.release(slot);
  EXPECT_EQ(ref.resolve(), nullptr);
  // The slot now holds b under generation 2, so the old reference, made under generation 1, must
  // stay null rather than reach b.
  EXPECT_EQ(t.take(&b), slot);
  EXPECT_EQ(ref.resolve(), nullptr);
  EXPECT_EQ(detail::WeakSlot<int>::to(&t, slot).resolve(), &b);
  // 0 is the answer for the reserved entry and for slots out of range, although entry 0 stores
  // generation 1.
  EXPECT_EQ(t.generation_of(0), 0u);
  EXPECT_EQ(t.generation_of(99), 0u);
  EXPECT_EQ(t.resolve(0, 1), nullptr);
  // Releasing the reserved slot or one out of range must be harmless.
  t.release(0);
  t.release(99);
}

TEST(SlotTable, GenerationWrapsToOneNeverZero) {
  int a = 0;
  // Starting at UINT32_MAX makes one release enough to wrap. A plain increment would give 0, which
  // generation_of returns for slots that do not exist.
  SlotTable t(std::vector<SlotEntry>{{nullptr, 1}, {&a, UINT32_MAX}});
  t.release(1);
  EXPECT_EQ(t.generation_of(1), 1u);
  EXPECT_EQ(detail::next_slot_generation(7), 8u);
}

struct Probe : Trackable {};

TEST(Trackable, CopiesHaveTheirOwnSlotAndReleaseItOnDestruction) {
  auto first = std::make_unique<Probe>();
  // A shared slot would be released by whichever object died first, cutting off references to the
  // other.
  Probe copy(*first);
  EXPECT_NE(copy.slot_index(), first->slot_index());
  auto const ref = detail::WeakTrackable<Probe>::to(first.get());
  EXPECT_EQ(ref.get(), first.get());
  first.reset();
  EXPECT_EQ(ref.get(), nullptr);
  EXPECT_EQ(detail::WeakTrackable<Probe>::to(nullptr).get(), nullptr);
}

}  // namespace

/*
 * Checks the accounted allocator in mem: alignment, counters, reallocation, refused sizes and
 * frees, and host allocators that can be swapped in. The counters cover the whole process, so
 * tests take a snapshot first and compare differences, not absolute values. Tests that install
 * their own allocator put the previous one back before their local one goes out of scope.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "quorvex/memory.hpp"

namespace {

using namespace quorvex;

// What happened between snapshots a and b. The peak is set to 0 because it is a high-water mark,
// and subtracting two of them gives nothing useful.
mem::Stats delta(mem::Stats const& a, mem::Stats const& b) {
  return {b.live_bytes - a.live_bytes, b.live_blocks - a.live_blocks, 0, b.allocs - a.allocs, b.frees - a.frees};
}

// An allocator that keeps every block until the test ends, so freed headers stay readable,
// and counts what reaches it.
struct KeepingAllocator {
  std::vector<void*> blocks;
  int allocs = 0, frees = 0;
  Allocator record{};
  // The callbacks are captureless lambdas that find their object through the user pointer. That
  // pointer is this, so the object must stay where it was built; a copy's record would still count
  // into the original.
  KeepingAllocator() {
    record.alloc = [](size_t size, size_t, void* user) -> void* {
      auto* self = static_cast<KeepingAllocator*>(user);
      void* p = std::malloc(size);
      self->blocks.push_back(p);
      ++self->allocs;
      return p;
    };
    // Counts the call but releases nothing; the destructor frees the memory.
    record.free = [](void*, void* user) { ++static_cast<KeepingAllocator*>(user)->frees; };
    record.user = this;
  }
  ~KeepingAllocator() {
    for (void* p : blocks) std::free(p);
  }
};

struct AlignmentCase {
  uint64_t size, requested, expected;
};

TEST(Memory, AlignmentRoundsUpToPowerOfTwoAtLeastEight) {
  // A request is raised to the next power of two and never drops below 8: 9 becomes 16, 24 becomes
  // 32, and 0 or 1 becomes 8.
  for (AlignmentCase c : std::vector<AlignmentCase>{{0, 1, 8},
                                                    {1, 0, 8},
                                                    {100, 8, 8},
                                                    {100, 9, 16},
                                                    {100, 16, 16},
                                                    {100, 24, 32},
                                                    {7, 64, 64},
                                                    {3, 4096, 4096}}) {
    void* p = mem::allocate(c.size, c.requested);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % c.expected, 0u) << "size " << c.size << " align " << c.requested;
    std::memset(p, 0xab, c.size);  // the whole requested size is usable
    mem::deallocate(p);
  }
}

TEST(Memory, CountersFollowAllocateAndFree) {
  mem::Stats before = mem::stats();
  void* zero = mem::allocate(0, 1);
  ASSERT_NE(zero, nullptr);
  void* hundred = mem::allocate(100, 16);
  mem::Stats mid = mem::stats();
  mem::Stats d = delta(before, mid);
  EXPECT_EQ(d.allocs, 2u);
  EXPECT_EQ(d.live_blocks, 2u);
  EXPECT_EQ(d.live_bytes, 100u);  // a zero-size block adds a block but no bytes
  EXPECT_GE(mid.peak_bytes, mid.live_bytes);
  mem::deallocate(zero);
  mem::deallocate(hundred);
  d = delta(before, mem::stats());
  EXPECT_EQ(d.frees, 2u);
  EXPECT_EQ(d.live_blocks, 0u);
  EXPECT_EQ(d.live_bytes, 0u);
}

// A refused request returns null and leaves the counters alone. The sizes near UINT64_MAX leave no
// room to add anything to them, and an alignment of 2^63 + 1 has no power of two above it that
// fits 64 bits.
TEST(Memory, ImpossibleSizesFailWithoutCounting) {
  mem::Stats before = mem::stats();
  EXPECT_EQ(mem::allocate(UINT64_MAX, 8), nullptr);
  EXPECT_EQ(mem::allocate(UINT64_MAX - 16, 16), nullptr);
  EXPECT_EQ(mem::allocate(16, UINT64_MAX), nullptr);
  EXPECT_EQ(mem::allocate(16, (uint64_t(1) << 63) + 1), nullptr);
  EXPECT_EQ(mem::allocate_zeroed(UINT64_MAX / 2, 3), nullptr);  // count x size overflows
  mem::Stats after = mem::stats();
  EXPECT_EQ(after.allocs, before.allocs);
  EXPECT_EQ(after.live_blocks, before.live_blocks);
}

TEST(Memory, AllocateZeroedClearsTheBlock) {
  auto* p = static_cast<unsigned char*>(mem::allocate_zeroed(10, 7));
  ASSERT_NE(p, nullptr);
  // The arguments are count and size, so 10 x 7 gives 70 bytes to check.
  for (int i = 0; i < 70; ++i) EXPECT_EQ(p[i], 0) << i;
  mem::deallocate(p);
}

// Whether a block can stay is judged by the size and alignment recorded when it was made.
// Shrinking does not change that record, which is why the block can grow back to 100 in place but
// 101 needs a new one.
TEST(Memory, ReallocateKeepsBlockWhenItFitsAndMovesWhenNot) {
  mem::Stats before = mem::stats();
  auto* p = static_cast<char*>(mem::allocate(100, 16));
  std::memset(p, 'x', 100);
  EXPECT_EQ(mem::reallocate(p, 10, 16), p);  // shrink: same block, still counts 100
  EXPECT_EQ(delta(before, mem::stats()).live_bytes, 100u);
  EXPECT_EQ(mem::reallocate(p, 100, 16), p);  // back to the recorded size: same block
  auto* q = static_cast<char*>(mem::reallocate(p, 101, 16));
  ASSERT_NE(q, nullptr);
  EXPECT_NE(q, p);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(q[i], 'x');
  mem::Stats d = delta(before, mem::stats());
  // The move to 101 bytes counts as a second allocation plus one free, leaving only the 101 bytes
  // live.
  EXPECT_EQ(d.allocs, 2u);
  EXPECT_EQ(d.frees, 1u);
  EXPECT_EQ(d.live_bytes, 101u);
  // A larger alignment than recorded moves the block even though the size fits.
  void* r = mem::reallocate(q, 50, 64);
  EXPECT_NE(r, q);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(r) % 64, 0u);
  mem::deallocate(r);
  EXPECT_EQ(delta(before, mem::stats()).live_blocks, 0u);
}

TEST(Memory, ReallocateNullAndZero) {
  mem::Stats before = mem::stats();
  void* p = mem::reallocate(nullptr, 32, 16);
  ASSERT_NE(p, nullptr);
  // Size zero acts as a free and returns null, so a null result here is not a failure and the old
  // pointer is dead.
  EXPECT_EQ(mem::reallocate(p, 0, 16), nullptr);
  mem::Stats d = delta(before, mem::stats());
  EXPECT_EQ(d.allocs, 1u);
  EXPECT_EQ(d.frees, 1u);
  EXPECT_EQ(d.live_blocks, 0u);
}

TEST(Memory, ForeignAndDoubleFreesAreIgnored) {
  // With ordinary malloc a second free would look at memory already given back; this allocator
  // holds on to it, so the test can do so legally.
  KeepingAllocator keep;
  Allocator const* previous = mem::set_allocator(&keep.record);
  mem::Stats before = mem::stats();
  void* p = mem::allocate(40, 8);
  mem::deallocate(p);
  mem::deallocate(p);  // header intact (memory kept): finds the freed marker
  // Reallocating a freed block is refused: null comes back and neither an allocation nor a free is
  // counted.
  EXPECT_EQ(mem::reallocate(p, 80, 8), nullptr);
  mem::Stats d = delta(before, mem::stats());
  EXPECT_EQ(d.frees, 1u);
  EXPECT_EQ(keep.frees, 1);
  alignas(16) unsigned char foreign[64] = {};
  // Pointing 32 bytes in leaves part of the array readable in front of the pointer as well as
  // behind it.
  mem::deallocate(foreign + 32);
  EXPECT_EQ(mem::stats().frees, before.frees + 1);
  mem::deallocate(nullptr);
  // The installed record lives inside keep, so it must be replaced before keep is destroyed.
  mem::set_allocator(previous);
}

// Each block is released through the allocator that created it, whichever is current at the time.
// A host allocator must therefore outlive its blocks, not just its time as the current one.
TEST(Memory, BlocksReturnToTheAllocatorThatMadeThem) {
  KeepingAllocator first, second;
  Allocator const* previous = mem::set_allocator(&first.record);
  EXPECT_EQ(mem::current_allocator(), &first.record);
  void* a = mem::allocate(16, 8);
  mem::set_allocator(&second.record);
  void* b = mem::allocate(16, 8);
  mem::deallocate(a);  // made by the first, freed while the second is current
  mem::deallocate(b);
  EXPECT_EQ(first.allocs, 1);
  EXPECT_EQ(first.frees, 1);
  EXPECT_EQ(second.allocs, 1);
  EXPECT_EQ(second.frees, 1);
  mem::set_allocator(nullptr);
  void* c = mem::allocate(16, 8);  // malloc again; must not reach either host allocator
  mem::deallocate(c);
  EXPECT_EQ(first.frees + second.frees, 2);
  mem::set_allocator(previous);
}

TEST(Memory, HostAllocatorFailureReturnsNull) {
  Allocator failing{};
  // A null from the host must reach the caller as null and must not be counted as an allocation.
  failing.alloc = [](size_t, size_t, void*) -> void* { return nullptr; };
  failing.free = [](void*, void*) {};
  Allocator const* previous = mem::set_allocator(&failing);
  mem::Stats before = mem::stats();
  EXPECT_EQ(mem::allocate(8, 8), nullptr);
  EXPECT_EQ(mem::stats().allocs, before.allocs);
  mem::set_allocator(previous);
}

TEST(Memory, StdAllocatorIsAccounted) {
  mem::Stats before = mem::stats();
  {
    std::vector<int, mem::StdAllocator<int>> v(1000, 7);
    // 1000 ints of 4 bytes make 4000; the test asks for at least that, since a vector may reserve
    // more.
    EXPECT_GE(mem::stats().live_bytes - before.live_bytes, 4000u);
  }
  EXPECT_EQ(mem::stats().live_bytes, before.live_bytes);
}

TEST(Memory, PeakFollowsTheHighestLiveTotal) {
  mem::Stats before = mem::stats();
  std::vector<void*> blocks;
  for (int i = 0; i < 3; ++i) blocks.push_back(mem::allocate(1 << 20, 16));
  for (void* p : blocks) mem::deallocate(p);
  // Made after the large blocks are gone, so a peak that followed the current total would now fall
  // short of the 3 MiB reached earlier.
  void* small = mem::allocate(10, 8);
  mem::Stats after = mem::stats();
  EXPECT_GE(after.peak_bytes, before.live_bytes + 3 * (1 << 20));
  EXPECT_GE(after.peak_bytes, after.live_bytes);
  mem::deallocate(small);
}

TEST(Memory, CountsSurviveThreadsAndCrossThreadFrees) {
  mem::Stats before = mem::stats();
  // Filled by the maker thread and read here only after the join, so it needs no lock.
  std::vector<void*> made;
  std::thread maker([&] {
    for (int i = 0; i < 100; ++i) made.push_back(mem::allocate(32, 8));
  });
  maker.join();  // the maker's counts outlive it
  mem::Stats mid = mem::stats();
  EXPECT_EQ(mid.live_blocks - before.live_blocks, 100u);
  EXPECT_EQ(mid.live_bytes - before.live_bytes, 3200u);
  for (void* p : made) mem::deallocate(p);  // freed on another thread than the one that made them
  mem::Stats after = mem::stats();
  EXPECT_EQ(after.live_blocks, before.live_blocks);
  EXPECT_EQ(after.live_bytes, before.live_bytes);
  EXPECT_EQ(after.allocs - before.allocs, 100u);
  EXPECT_EQ(after.frees - before.frees, 100u);
  // The leak report returns the number of live blocks, which need not be zero: blocks held
  // elsewhere in the process count too.
  EXPECT_EQ(mem::report_leaks(), after.live_blocks);
}

TEST(Memory, ParserHooksInstallOnce) {
  mem::install_parser_hooks();
  mem::install_parser_hooks();
  EXPECT_TRUE(mem::parser_hooks_installed());
}

}  // namespace

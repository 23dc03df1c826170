// Accounted allocation: every block carries a header and process-wide counters track it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "quorvex/types.hpp"

namespace quorvex::mem {

struct Stats {
  uint64_t live_bytes = 0;  // sum of the requested sizes of live blocks
  uint64_t live_blocks = 0;
  uint64_t peak_bytes = 0;  // highest live_bytes ever reached
  uint64_t allocs = 0;      // successful allocations since start
  uint64_t frees = 0;       // successful frees since start
};

// A block aligned to max(8, alignment) rounded up to a power of two; null on failure or
// when the size cannot be represented.
void* allocate(uint64_t size, uint64_t alignment);
void* reallocate(void* block, uint64_t size, uint64_t alignment);
// Ignores null, foreign pointers and blocks already freed.
void deallocate(void* block);
// zero-filled allocate(count * size, 16); null when the product overflows.
void* allocate_zeroed(uint64_t count, uint64_t size);

Stats stats();
uint64_t report_leaks();

// Routes the underlying requests to host callbacks (null: malloc and free). Every block
// remembers the allocator that made it and is returned to that one, so a swap while blocks
// are live is safe; the record must outlive every block it made.
Allocator const* set_allocator(Allocator const* allocator);
Allocator const* current_allocator();

// Scope label for allocations; tags nothing (kept for call sites that document intent).
class Tag {
 public:
  explicit Tag(char const*) {}
};

// Installs the parser memory hooks once per process. The HTML and CSS libraries of this
// project call mem:: directly, so this only records that the hooks are in place.
void install_parser_hooks();
bool parser_hooks_installed();

// Standard-allocator adaptor over mem::, for containers whose memory must be accounted.
template <class T>
struct StdAllocator {
  using value_type = T;
  StdAllocator() noexcept = default;
  template <class U>
  StdAllocator(StdAllocator<U> const&) noexcept {}
  T* allocate(size_t n);
  void deallocate(T* p, size_t) noexcept { mem::deallocate(p); }
  template <class U>
  bool operator==(StdAllocator<U> const&) const noexcept {
    return true;
  }
};

}  // namespace quorvex::mem

#include <new>

template <class T>
T* quorvex::mem::StdAllocator<T>::allocate(size_t n) {
  if (n > SIZE_MAX / sizeof(T)) throw std::bad_array_new_length();
  void* p = mem::allocate(uint64_t(n) * sizeof(T), alignof(T));
  if (!p) throw std::bad_alloc();
  return static_cast<T*>(p);
}

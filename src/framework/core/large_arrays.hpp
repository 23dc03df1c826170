// Storage of the large per-document arrays (the block list, the layout pass's inputs, the style
// store's element map, the flex tree's node chunks). Memory the system hands out afresh is mapped
// in on first touch, one fault per 4 KiB page, and on a virtual machine each fault costs tens of
// microseconds: a page of 100k elements faults tens of thousands of times on its first load.
// Advising the array's storage for huge pages before it is first touched has it mapped 2 MiB
// at a time instead. Only the storage of these arrays is advised, never the process's heap
// settings; where the system has no such pages (or another system) nothing changes.
#pragma once

#include <cstddef>

namespace quorvex::detail {

inline constexpr size_t kHugePageBytes = size_t(2) << 20;

// Asks for huge pages over the whole 2 MiB pages inside [data, data + bytes). Spans too small
// to hold one are left alone; failures are ignored (the advice only saves time).
void advise_huge_pages(void const* data, size_t bytes);

// A block of `bytes` from mem::allocate (free it with mem::deallocate), aligned to 2 MiB and
// advised for huge pages when it spans one or more, so that its whole pages are huge; smaller
// blocks are plainly aligned (to 64 bytes) and never advised. Null on failure.
void* allocate_chunk(size_t bytes);

// reserve(count), then the advice when the array got new storage, before anything touches it.
template <class Vector>
void reserve_large(Vector& v, size_t count) {
  auto const* before = v.data();
  v.reserve(count);
  if (v.data() != before) advise_huge_pages(v.data(), v.capacity() * sizeof(*v.data()));
}

}  // namespace quorvex::detail

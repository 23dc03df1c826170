// Storage of the large per-document arrays (the block list, the layout pass's inputs, the style
// store's element map, the flex tree's node chunks). Memory the system hands out afresh is mapped
// in on first touch, one fault per 4 KiB page, and on a virtual machine each fault costs tens of
// microseconds: a page of 100k elements faults tens of thousands of times on its first load.
// Advising the array's storage for huge pages before it is first touched has it mapped 2 MiB
// at a time instead. Only the storage of these arrays is advised, never the process's heap
// settings; where the system has no such pages (or another system) nothing changes.
//
// A page's arrays are made anew on every load, and the largest take tens of MB: blocks that
// large, handed back to the C library, go back to the system, to be mapped and zeroed afresh for
// the next page. Those handed back through keep_chunk are kept instead (up to kKeptBytes for the
// whole process, as a document may be made on one thread and dropped on another), and the next
// large array of about their size takes one of them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

namespace quorvex::detail {

inline constexpr size_t kHugePageBytes = size_t(2) << 20;
inline constexpr size_t kKeptBytes = size_t(128) << 20;

// Asks for huge pages over the whole 2 MiB pages inside [data, data + bytes). Spans too small
// to hold one are left alone; failures are ignored (the advice only saves time).
void advise_huge_pages(void const* data, size_t bytes);

// A block of `bytes` from mem::allocate (free it with mem::deallocate), aligned to 2 MiB and
// advised for huge pages when it spans one or more, so that its whole pages are huge; smaller
// blocks are plainly aligned (to 64 bytes) and never advised. Null on failure.
void* allocate_chunk(size_t bytes);

// A chunk of `bytes` or more, its size in `size`. Requests of a huge page or more are rounded up
// to whole huge pages, so that a kept chunk fits any later request up to its size; they take the
// smallest kept chunk of at most twice the rounded size there is. Otherwise a new chunk from
// allocate_chunk. Null on failure.
void* take_chunk(size_t bytes, size_t& size);
// Gives back a chunk from take_chunk, of the size it asked for or was given: kept when it spans
// a huge page and there is room, freed otherwise.
void keep_chunk(void* data, size_t size);
// Frees every kept chunk: the memory a process keeps after its last large document, and what a
// measure of memory wants gone before it starts.
void release_kept_chunks();

// The allocator of the arrays that grow with the page: storage of a huge page or more comes from
// take_chunk and goes back through keep_chunk; smaller storage is the heap's.
template <class T>
struct LargeArrayAllocator {
  using value_type = T;
  LargeArrayAllocator() noexcept = default;
  template <class U>
  LargeArrayAllocator(LargeArrayAllocator<U> const&) noexcept {}

  T* allocate(size_t n) {
    if (n > SIZE_MAX / sizeof(T)) throw std::bad_array_new_length();
    size_t const bytes = n * sizeof(T);
    if (bytes < kHugePageBytes) return std::allocator<T>{}.allocate(n);
    size_t size = 0;
    void* p = take_chunk(bytes, size);
    if (!p) throw std::bad_alloc();
    return static_cast<T*>(p);
  }
  void deallocate(T* p, size_t n) noexcept {
    if (n * sizeof(T) < kHugePageBytes) return std::allocator<T>{}.deallocate(p, n);
    keep_chunk(p, n * sizeof(T));
  }
  template <class U>
  bool operator==(LargeArrayAllocator<U> const&) const noexcept {
    return true;
  }
};

// reserve(count), then the advice when the array got new storage, before anything touches it.
template <class Vector>
void reserve_large(Vector& v, size_t count) {
  auto const* before = v.data();
  v.reserve(count);
  if (v.data() != before) advise_huge_pages(v.data(), v.capacity() * sizeof(*v.data()));
}

}  // namespace quorvex::detail

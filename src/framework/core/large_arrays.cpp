/*
 * Hands out large blocks on huge-page boundaries and recycles them through one process-wide list
 * guarded by a mutex. A request is rounded to whole huge pages and matched against the list before
 * anything new is allocated; a returned block joins the list if the byte budget has room, or is
 * freed. Blocks under one huge page never enter the list.
 */
#include "framework/core/large_arrays.hpp"

#include <mutex>
#include <vector>

#include "quorvex/memory.hpp"

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace quorvex::detail {

void advise_huge_pages(void const* data, size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  constexpr uintptr_t kHuge = kHugePageBytes;
  auto const start = reinterpret_cast<uintptr_t>(data);
  // The last test keeps start + bytes from wrapping; with bytes at least kHuge, rounding start up
  // cannot wrap either.
  if (!data || bytes < kHuge || start > UINTPTR_MAX - bytes) return;
  uintptr_t const begin = (start + kHuge - 1) & ~(kHuge - 1);
  uintptr_t const end = (start + bytes) & ~(kHuge - 1);
  // A 2 MiB span starting at 1 MiB gives 2 MiB for both begin and end: no whole page, so no
  // advice.
  if (end > begin) (void)madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
  (void)data;
  (void)bytes;
#endif
}

void* allocate_chunk(size_t bytes) {
  if (bytes < kHugePageBytes) return mem::allocate(bytes, 64);
  void* chunk = mem::allocate(bytes, kHugePageBytes);
  advise_huge_pages(chunk, bytes);
  return chunk;
}

namespace {

// Whole huge pages from one up; unchanged below.
size_t chunk_bytes(size_t bytes) {
  return bytes < kHugePageBytes ? bytes : (bytes + kHugePageBytes - 1) & ~(kHugePageBytes - 1);
}

class KeptChunks {
 public:
  void* take(size_t bytes, size_t& size) {
    std::lock_guard lock(mutex_);
    size_t best = chunks_.size();
    for (size_t i = 0; i < chunks_.size(); ++i) {
      size_t const s = chunks_[i].size;
      // Twice the size asked at most: a small array would hold a large one's storage unused.
      if (s >= bytes && s / 2 <= bytes && (best == chunks_.size() || s < chunks_[best].size)) best = i;
    }
    if (best == chunks_.size()) return nullptr;
    Chunk const c = chunks_[best];
    // The scan ignores order, so the last entry can fill the gap.
    chunks_[best] = chunks_.back();
    chunks_.pop_back();
    kept_ -= c.size;
    size = c.size;
    return c.data;
  }
  void give(void* data, size_t size) {
    {
      std::lock_guard lock(mutex_);
      // kept_ never exceeds kKeptBytes, so the subtraction cannot wrap.
      if (size >= kHugePageBytes && size <= kKeptBytes - kept_) {
        try {
          // Pushed before kept_ is raised: if the vector cannot grow, the total stays right and
          // the block is freed below.
          chunks_.push_back({data, size});
          kept_ += size;
          return;
        } catch (std::bad_alloc const&) {
        }
      }
    }
    mem::deallocate(data);
  }
  void clear() {
    // Swapped out under the lock and freed after it, so other threads need not wait for the
    // deallocations.
    std::vector<Chunk> chunks;
    {
      std::lock_guard lock(mutex_);
      chunks.swap(chunks_);
      kept_ = 0;
    }
    for (Chunk const& c : chunks) mem::deallocate(c.data);
  }

 private:
  struct Chunk {
    void* data;
    size_t size;
  };
  std::mutex mutex_;
  std::vector<Chunk> chunks_;
  size_t kept_ = 0;
};

// Never destroyed: a document may be dropped while static objects are being destroyed.
KeptChunks& kept_chunks() {
  static auto* kept = new KeptChunks;
  return *kept;
}

}  // namespace

void* take_chunk(size_t bytes, size_t& size) {
  bytes = chunk_bytes(bytes);
  if (bytes >= kHugePageBytes)
    if (void* kept = kept_chunks().take(bytes, size)) return kept;
  size = bytes;
  return allocate_chunk(bytes);
}

void keep_chunk(void* data, size_t size) {
  if (data) kept_chunks().give(data, chunk_bytes(size));
}

void release_kept_chunks() { kept_chunks().clear(); }

}  // namespace quorvex::detail

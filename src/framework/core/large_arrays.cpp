#include "framework/core/large_arrays.hpp"

#include <cstdint>

#include "quorvex/memory.hpp"

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace quorvex::detail {

void advise_huge_pages(void const* data, size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  constexpr uintptr_t kHuge = kHugePageBytes;
  auto const start = reinterpret_cast<uintptr_t>(data);
  if (!data || bytes < kHuge || start > UINTPTR_MAX - bytes) return;
  uintptr_t const begin = (start + kHuge - 1) & ~(kHuge - 1);
  uintptr_t const end = (start + bytes) & ~(kHuge - 1);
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

}  // namespace quorvex::detail

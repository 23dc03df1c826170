#include "framework/core/large_arrays.hpp"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace quorvex::detail {

void advise_huge_pages(void const* data, size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  constexpr uintptr_t kHuge = uintptr_t(2) << 20;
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

}  // namespace quorvex::detail

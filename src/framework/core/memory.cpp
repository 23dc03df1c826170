#include "quorvex/memory.hpp"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace quorvex::mem {
namespace {

constexpr uint32_t kLiveMarker = 0xa11f0cedu;
constexpr uint32_t kFreedMarker = 0xdeadbeefu;

// Layout before every user pointer p (lowest address first):
//   [allocator that made the block] [raw pointer] [size] [marker] [alignment] p
// The last 24 bytes are the classic header; the allocator slot in front of it lets a block
// go back to the allocator that made it even after the host swapped allocators.
struct Header {
  Allocator const* maker;
  void* raw;
  uint64_t size;
  uint32_t marker;
  uint32_t alignment;
};
static_assert(sizeof(Header) == 32);
constexpr uint64_t kHeaderSize = sizeof(Header);

// Counters are sharded per thread so the allocation path takes no lock-prefixed instruction and
// threads do not fight over one cache line: each shard is written only by its owning thread and
// summed by stats(). Totals are exact whenever stats() runs with no allocation in flight.
//
// The peak needs a process-wide live total on every allocation. Each thread folds its live-byte
// changes into g_flushed_live once they exceed kFlushBytes, and checks the peak against
// g_flushed_live plus its own unfolded change: exact for a single allocating thread, and short by
// at most kFlushBytes for each other thread that allocates at the same moment.
constexpr int64_t kFlushBytes = 64 * 1024;

struct alignas(64) Shard {
  std::atomic<uint64_t> allocs{0};
  std::atomic<uint64_t> frees{0};
  std::atomic<int64_t> live_bytes{0};  // may go negative: blocks freed by another thread
  std::atomic<int64_t> live_blocks{0};
  int64_t unflushed = 0;  // owner only
  bool in_use = false;    // guarded by g_registry_mutex
  Shard* next = nullptr;
};

std::mutex g_registry_mutex;
Shard* g_shards = nullptr;
// Counts of threads that have exited, and of work done when no shard is available.
std::atomic<uint64_t> g_retired_allocs{0};
std::atomic<uint64_t> g_retired_frees{0};
std::atomic<int64_t> g_retired_live_bytes{0};
std::atomic<int64_t> g_retired_live_blocks{0};
std::atomic<int64_t> g_flushed_live{0};
std::atomic<uint64_t> g_peak_bytes{0};

// Initial-exec TLS: a direct offset from the thread pointer instead of a resolver call on every
// allocation. Two words of static TLS are well within what the loader keeps for late-loaded modules.
#define QV_FAST_TLS __attribute__((tls_model("initial-exec")))
QV_FAST_TLS thread_local Shard* t_shard = nullptr;
QV_FAST_TLS thread_local bool t_shard_retired = false;

void retire_shard();

struct ShardRetirer {
  ~ShardRetirer() { retire_shard(); }
};
thread_local ShardRetirer t_retirer;

// Owner-only update: a relaxed load and store, no read-modify-write.
template <class T>
inline void bump(std::atomic<T>& a, T by) {
  a.store(a.load(std::memory_order_relaxed) + by, std::memory_order_relaxed);
}

Shard* my_shard() {
  if (t_shard) return t_shard;
  if (t_shard_retired) return nullptr;  // the thread is exiting: use the shared counters
  (void)&t_retirer;                     // registers the thread-exit hook
  std::lock_guard lock(g_registry_mutex);
  Shard* s = g_shards;
  while (s && s->in_use) s = s->next;
  if (!s) {
    s = new Shard;  // kept for the life of the process and reused by later threads
    s->next = g_shards;
    g_shards = s;
  }
  s->in_use = true;
  t_shard = s;
  return s;
}

void retire_shard() {
  Shard* s = t_shard;
  t_shard = nullptr;
  t_shard_retired = true;
  if (!s) return;
  std::lock_guard lock(g_registry_mutex);
  g_retired_allocs.fetch_add(s->allocs.exchange(0));
  g_retired_frees.fetch_add(s->frees.exchange(0));
  g_retired_live_bytes.fetch_add(s->live_bytes.exchange(0));
  g_retired_live_blocks.fetch_add(s->live_blocks.exchange(0));
  g_flushed_live.fetch_add(s->unflushed);
  s->unflushed = 0;
  s->in_use = false;
}

void raise_peak(uint64_t candidate) {
  uint64_t peak = g_peak_bytes.load(std::memory_order_relaxed);
  while (peak < candidate && !g_peak_bytes.compare_exchange_weak(peak, candidate, std::memory_order_relaxed)) {}
}

void count_allocation(uint64_t size) {
  int64_t bytes = int64_t(size);
  if (Shard* s = my_shard()) {
    bump<uint64_t>(s->allocs, 1);
    bump<int64_t>(s->live_blocks, 1);
    bump<int64_t>(s->live_bytes, bytes);
    s->unflushed += bytes;
    int64_t flushed = (s->unflushed > kFlushBytes) ? g_flushed_live.fetch_add(s->unflushed) + s->unflushed
                                                   : g_flushed_live.load(std::memory_order_relaxed);
    int64_t estimate = flushed + (s->unflushed > kFlushBytes ? 0 : s->unflushed);
    if (s->unflushed > kFlushBytes) s->unflushed = 0;
    if (estimate > 0) raise_peak(uint64_t(estimate));
    return;
  }
  g_retired_allocs.fetch_add(1);
  g_retired_live_blocks.fetch_add(1);
  g_retired_live_bytes.fetch_add(bytes);
  raise_peak(uint64_t(std::max<int64_t>(0, g_flushed_live.fetch_add(bytes) + bytes)));
}

void count_free(uint64_t size) {
  int64_t bytes = int64_t(size);
  if (Shard* s = my_shard()) {
    bump<uint64_t>(s->frees, 1);
    bump<int64_t>(s->live_blocks, -1);
    bump<int64_t>(s->live_bytes, -bytes);
    s->unflushed -= bytes;
    if (s->unflushed < -kFlushBytes) {
      g_flushed_live.fetch_add(s->unflushed);
      s->unflushed = 0;
    }
    return;
  }
  g_retired_frees.fetch_add(1);
  g_retired_live_blocks.fetch_sub(1);
  g_retired_live_bytes.fetch_sub(bytes);
  g_flushed_live.fetch_sub(bytes);
}

std::atomic<Allocator const*> g_allocator{nullptr};
std::atomic<bool> g_hooks_installed{false};

Header* header_of(void* p) { return reinterpret_cast<Header*>(static_cast<char*>(p) - kHeaderSize); }

uint64_t effective_alignment(uint64_t align) {
  uint64_t a = 8;
  while (a < align) {
    if (a > (uint64_t(1) << 62)) return 0;  // no power of two can hold it
    a <<= 1;
  }
  return a;
}

}  // namespace

void* allocate(uint64_t size, uint64_t align) {
  uint64_t a = effective_alignment(align);
  if (a == 0 || a > UINT32_MAX) return nullptr;
  Allocator const* al = g_allocator.load(std::memory_order_acquire);
  bool host = al && al->alloc;
  // raw = size + A + header; any overflow means the request cannot be met. malloc's own
  // alignment already covers A up to 16, and the header is a multiple of 16, so no padding then.
  uint64_t pad = (!host && a <= alignof(std::max_align_t)) ? 0 : a;
  uint64_t raw_size = 0;
  if (__builtin_add_overflow(size, pad, &raw_size) || __builtin_add_overflow(raw_size, kHeaderSize, &raw_size) ||
      raw_size > SIZE_MAX)
    return nullptr;
  void* raw = host ? al->alloc(size_t(raw_size), size_t(a), al->user) : std::malloc(size_t(raw_size));
  if (!raw) return nullptr;
  uintptr_t p = (reinterpret_cast<uintptr_t>(raw) + kHeaderSize + a - 1) & ~uintptr_t(a - 1);
  void* user = reinterpret_cast<void*>(p);
  Header* h = header_of(user);
  h->maker = al;
  h->raw = raw;
  h->size = size;
  h->marker = kLiveMarker;
  h->alignment = uint32_t(a);
  count_allocation(size);
  return user;
}

void deallocate(void* p) {
  if (!p) return;
  Header* h = header_of(p);
  if (h->marker != kLiveMarker) return;
  h->marker = kFreedMarker;
  count_free(h->size);
  Allocator const* al = h->maker;
  void* raw = h->raw;
  if (al && al->free)
    al->free(raw, al->user);
  else if (!al)
    std::free(raw);
  // An allocator without a free callback keeps its memory: handing it to the C library
  // would free memory malloc never made.
}

void* reallocate(void* p, uint64_t size, uint64_t align) {
  if (!p) return allocate(size, align);
  if (size == 0) {
    deallocate(p);
    return nullptr;
  }
  Header* h = header_of(p);
  if (h->marker != kLiveMarker) return nullptr;
  if (h->size >= size && h->alignment >= align) return p;
  void* q = allocate(size, align);
  if (!q) return nullptr;
  std::memcpy(q, p, size_t(h->size < size ? h->size : size));
  deallocate(p);
  return q;
}

void* allocate_zeroed(uint64_t count, uint64_t size) {
  uint64_t total = 0;
  if (__builtin_mul_overflow(count, size, &total)) return nullptr;
  void* p = allocate(total, 16);
  if (p) std::memset(p, 0, size_t(total));
  return p;
}

Stats stats() {
  uint64_t allocs = g_retired_allocs.load(), frees = g_retired_frees.load();
  int64_t live_bytes = g_retired_live_bytes.load(), live_blocks = g_retired_live_blocks.load();
  {
    std::lock_guard lock(g_registry_mutex);
    for (Shard* s = g_shards; s; s = s->next) {
      allocs += s->allocs.load(std::memory_order_relaxed);
      frees += s->frees.load(std::memory_order_relaxed);
      live_bytes += s->live_bytes.load(std::memory_order_relaxed);
      live_blocks += s->live_blocks.load(std::memory_order_relaxed);
    }
  }
  Stats out;
  out.live_bytes = uint64_t(std::max<int64_t>(0, live_bytes));
  out.live_blocks = uint64_t(std::max<int64_t>(0, live_blocks));
  out.allocs = allocs;
  out.frees = frees;
  // Keep the peak honest against the exact live total.
  raise_peak(out.live_bytes);
  out.peak_bytes = g_peak_bytes.load();
  return out;
}

uint64_t report_leaks() { return stats().live_blocks; }

Allocator const* set_allocator(Allocator const* allocator) {
  return g_allocator.exchange(allocator, std::memory_order_acq_rel);
}

Allocator const* current_allocator() { return g_allocator.load(std::memory_order_acquire); }

void install_parser_hooks() {
  bool expected = false;
  g_hooks_installed.compare_exchange_strong(expected, true);
}

bool parser_hooks_installed() { return g_hooks_installed.load(); }

}  // namespace quorvex::mem

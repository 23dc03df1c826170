#include "quorvex/memory.hpp"

#include <atomic>
#include <cstdlib>
#include <cstring>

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

std::atomic<uint64_t> g_live_bytes{0};
std::atomic<uint64_t> g_live_blocks{0};
std::atomic<uint64_t> g_peak_bytes{0};
std::atomic<uint64_t> g_allocs{0};
std::atomic<uint64_t> g_frees{0};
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
    // raw = size + A + header; any overflow means the request cannot be met.
    uint64_t raw_size = 0;
    if (__builtin_add_overflow(size, a, &raw_size) || __builtin_add_overflow(raw_size, kHeaderSize, &raw_size) ||
        raw_size > SIZE_MAX)
        return nullptr;
    Allocator const* al = g_allocator.load(std::memory_order_acquire);
    void* raw = (al && al->alloc) ? al->alloc(size_t(raw_size), size_t(a), al->user) : std::malloc(size_t(raw_size));
    if (!raw) return nullptr;
    uintptr_t p = (reinterpret_cast<uintptr_t>(raw) + kHeaderSize + a - 1) & ~uintptr_t(a - 1);
    void* user = reinterpret_cast<void*>(p);
    Header* h = header_of(user);
    h->maker = al;
    h->raw = raw;
    h->size = size;
    h->marker = kLiveMarker;
    h->alignment = uint32_t(a);
    g_allocs.fetch_add(1);
    g_live_blocks.fetch_add(1);
    uint64_t sum = g_live_bytes.fetch_add(size) + size;
    uint64_t peak = g_peak_bytes.load();
    while (peak < sum && !g_peak_bytes.compare_exchange_weak(peak, sum)) {
    }
    return user;
}

void deallocate(void* p) {
    if (!p) return;
    Header* h = header_of(p);
    if (h->marker != kLiveMarker) return;
    g_frees.fetch_add(1);
    g_live_blocks.fetch_sub(1);
    g_live_bytes.fetch_sub(h->size);
    h->marker = kFreedMarker;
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
    Stats s;
    s.live_bytes = g_live_bytes.load();
    s.live_blocks = g_live_blocks.load();
    s.peak_bytes = g_peak_bytes.load();
    s.allocs = g_allocs.load();
    s.frees = g_frees.load();
    return s;
}

uint64_t report_leaks() { return g_live_blocks.load(); }

Allocator const* set_allocator(Allocator const* allocator) {
    return g_allocator.exchange(allocator, std::memory_order_acq_rel);
}

Allocator const* current_allocator() { return g_allocator.load(std::memory_order_acquire); }

void install_lexbor_hooks() {
    bool expected = false;
    g_hooks_installed.compare_exchange_strong(expected, true);
}

bool lexbor_hooks_installed() { return g_hooks_installed.load(); }

}  // namespace quorvex::mem

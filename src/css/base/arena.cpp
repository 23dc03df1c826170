// Arena chunks and teardown.
#include "base/arena.hpp"

#include <algorithm>
#include <cstdint>

#include "quorvex/memory.hpp"

namespace quorvex::css::detail {

// Takes chunks from quorvex::mem for the bump allocator in the header and gives them back on
// teardown. The destructor records and their objects live inside the chunks, so the whole
// destructor list must run before the first chunk is released.
Arena::~Arena() {
  for (Destructor* d = destructors_; d; d = d->prev) d->destroy(d->object);
  for (Chunk* c = chunks_; c;) {
    Chunk* prev = c->prev;
    mem::deallocate(c);
    c = prev;
  }
}

void* Arena::allocate_slow(size_t size, size_t align) {
  size_t const header = sizeof(Chunk);
  // Counting `align` on top of `size` leaves room for whatever padding the start needs, so the
  // allocate() call at the end fits in the new chunk and does not come back here.
  size_t const need = header + size + align;
  if (need < size) throw std::bad_alloc();  // overflow
  size_t const chunk = std::max(need, next_chunk_);
  auto* c = static_cast<Chunk*>(mem::allocate(chunk, alignof(std::max_align_t)));
  if (!c) throw std::bad_alloc();
  c->prev = chunks_;
  chunks_ = c;
  bytes_ += chunk;
  // Grow geometrically, but keep large chunks bounded so small owners stay small.
  next_chunk_ = std::min(std::max(next_chunk_ * 2, kMinChunk), kMaxChunk);
  cur_ = reinterpret_cast<char*>(c) + header;
  end_ = reinterpret_cast<char*>(c) + chunk;
  return allocate(size, align);
}

}  // namespace quorvex::css::detail

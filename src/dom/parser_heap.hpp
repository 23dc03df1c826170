// Storage for the HTML parser's own blocks during one parse (see parse.cpp).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>

#include "quorvex/memory.hpp"

namespace quorvex::dom::detail {

// Storage for one parse. The parser makes and frees a few small blocks per token and per node
// (names, values, text, child lists, string buffers as they grow); taking them from size-class
// free lists over a few chunks spares a general-purpose allocation for each, which on a heap
// fragmented by that very churn costs more than the tokenizing around it. Every block carries a
// word in front naming its class (0: a large block of its own), since the parser frees without a
// size. The chunks go back when the parse ends.
class ParserHeap {
 public:
  ParserHeap() = default;
  ParserHeap(ParserHeap const&) = delete;
  ParserHeap& operator=(ParserHeap const&) = delete;
  ~ParserHeap() {
    for (Chunk* c = chunks_; c;) {
      Chunk* next = c->next;
      mem::deallocate(c);
      c = next;
    }
  }

  // Null when memory ran out. Blocks are 8-byte aligned.
  void* allocate(size_t size) {
    size_t const cls = (size + kTag + kGranule - 1) / kGranule;
    if (cls > kClasses) {
      if (size > SIZE_MAX - kGranule) return nullptr;  // NOLINT: the limits of size_t
      auto* raw = static_cast<char*>(mem::allocate(size + kTag, kGranule));
      if (!raw) return nullptr;
      return tagged(raw, 0);
    }
    if (FreeBlock* f = free_[cls - 1]) {
      free_[cls - 1] = f->next;
      return tagged(reinterpret_cast<char*>(f), cls);
    }
    size_t const bytes = cls * kGranule;
    if (left_ < bytes && !add_chunk()) return nullptr;
    char* block = bump_;
    bump_ += bytes;
    left_ -= bytes;
    return tagged(block, cls);
  }

  void release(void* p) {
    if (!p) return;
    char* block = static_cast<char*>(p) - kTag;
    uint64_t cls = 0;
    std::memcpy(&cls, block, sizeof cls);
    if (cls == 0) return mem::deallocate(block);
    auto* f = reinterpret_cast<FreeBlock*>(block);
    f->next = free_[cls - 1];
    free_[cls - 1] = f;
  }

 private:
  static constexpr size_t kGranule = 16;
  static constexpr size_t kTag = 8;
  static constexpr size_t kClasses = 16;        // blocks up to 256 bytes, tag included
  static constexpr size_t kChunk = 64 * 1024;  // kept below the C library's mmap threshold
  struct FreeBlock {
    FreeBlock* next;
  };
  struct alignas(16) Chunk {
    Chunk* next;
  };

  static void* tagged(char* block, uint64_t cls) {
    std::memcpy(block, &cls, sizeof cls);
    return block + kTag;
  }

  bool add_chunk() {
    auto* c = static_cast<Chunk*>(mem::allocate(kChunk, kGranule));
    if (!c) return false;
    // Whatever remained of the previous chunk is handed to the free lists.
    while (left_ >= kGranule) {
      size_t const k = std::min(left_ / kGranule, kClasses);
      auto* f = reinterpret_cast<FreeBlock*>(bump_);
      f->next = free_[k - 1];
      free_[k - 1] = f;
      bump_ += k * kGranule;
      left_ -= k * kGranule;
    }
    c->next = chunks_;
    chunks_ = c;
    bump_ = reinterpret_cast<char*>(c) + sizeof(Chunk);
    left_ = kChunk - sizeof(Chunk);
    return true;
  }

  FreeBlock* free_[kClasses] = {};
  Chunk* chunks_ = nullptr;
  char* bump_ = nullptr;
  size_t left_ = 0;
};

}  // namespace quorvex::dom::detail

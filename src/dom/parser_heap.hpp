// Storage for the HTML parser's own blocks during one parse (see parse.cpp).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "quorvex/memory.hpp"

namespace quorvex::dom::detail {

// Storage for one parse. The parser makes and frees a few small blocks per token and per node
// (names, values, text, child lists, string buffers as they grow); taking them from size-class
// free lists over 64 KiB chunks spares a general-purpose allocation for each, which on a heap
// fragmented by that very churn costs more than the tokenizing around it.
//
// Every block carries a word in front: its class and its chunk's number (0: a large block of its
// own), since the parser frees without a size. Once the parser is done, drain() stops reuse: from
// then on blocks are only given back, and a chunk goes as soon as its last block does, so the
// parser's tree shrinks while it is converted instead of standing in full until the end. Whatever
// is left goes with the heap. While the parser runs, a chunk counts only the blocks carved from it;
// drain() takes off those waiting in the free lists, which leaves its live ones. That keeps the
// reuse of a block, by far the commonest call, to a pop and a push.
//
// Errors: allocate() answers null when memory runs out; nothing throws.
class ParserHeap {
 public:
  ParserHeap() = default;
  ParserHeap(ParserHeap const&) = delete;
  ParserHeap& operator=(ParserHeap const&) = delete;
  ~ParserHeap() {
    for (Chunk const& c : chunks_)
      if (c.memory) mem::deallocate(c.memory);
  }

  // A block of at least `size` bytes, 8-byte aligned; null when memory ran out.
  void* allocate(size_t size) {
    size_t const cls = (size + kTag + kGranule - 1) / kGranule;
    if (cls > kClasses || draining_) {
      if (size > SIZE_MAX - kGranule) return nullptr;  // NOLINT: the limits of size_t
      auto* raw = static_cast<char*>(mem::allocate(size + kTag, kGranule));
      if (!raw) return nullptr;
      write_tag(raw, 0);
      return raw + kTag;
    }
    if (FreeBlock* f = free_[cls - 1]) {
      free_[cls - 1] = f->next;
      return f;
    }
    size_t const bytes = cls * kGranule;
    if (left_ < bytes && !add_chunk()) return nullptr;
    char* block = bump_;
    bump_ += bytes;
    left_ -= bytes;
    ++chunks_.back().live;
    write_tag(block, cls | (uint64_t(chunks_.size() - 1) << 8));
    return block + kTag;
  }

  void release(void* p) {
    if (!p) return;
    char* block = static_cast<char*>(p) - kTag;
    uint64_t const tag = read_tag(block);
    if (tag == 0) return mem::deallocate(block);
    if (draining_) {
      Chunk& chunk = chunks_[tag >> 8];
      if (--chunk.live == 0) {
        mem::deallocate(chunk.memory);
        chunk.memory = nullptr;
      }
      return;
    }
    size_t const cls = tag & 0xff;
    auto* f = static_cast<FreeBlock*>(p);  // the tag stays in front
    f->next = free_[cls - 1];
    free_[cls - 1] = f;
  }

  // No block is reused from now on; emptied chunks go at once.
  void drain() {
    draining_ = true;
    for (FreeBlock*& head : free_) {
      for (FreeBlock* f = head; f; f = f->next) --chunks_[read_tag(reinterpret_cast<char*>(f) - kTag) >> 8].live;
      head = nullptr;
    }
    bump_ = nullptr;
    left_ = 0;
    for (Chunk& c : chunks_)
      if (c.memory && c.live == 0) {
        mem::deallocate(c.memory);
        c.memory = nullptr;
      }
  }

 private:
  static constexpr size_t kGranule = 16;
  static constexpr size_t kTag = 8;
  static constexpr size_t kClasses = 16;       // blocks up to 256 bytes, tag included
  static constexpr size_t kChunk = 64 * 1024;  // kept below the C library's mmap threshold
  struct FreeBlock {
    FreeBlock* next;
  };
  struct Chunk {
    void* memory = nullptr;
    size_t live = 0;  // until drain(): the blocks carved from it, free or not
  };

  static void write_tag(char* block, uint64_t tag) { std::memcpy(block, &tag, sizeof tag); }
  static uint64_t read_tag(char const* block) {
    uint64_t tag = 0;
    std::memcpy(&tag, block, sizeof tag);
    return tag;
  }

  bool add_chunk() {
    try {
      if (chunks_.size() == chunks_.capacity()) chunks_.reserve(std::max<size_t>(16, 2 * chunks_.size()));
    } catch (std::bad_alloc const&) {
      return false;
    }
    void* memory = mem::allocate(kChunk, kGranule);
    if (!memory) return false;
    // Whatever remained of the previous chunk is handed to the free lists.
    while (left_ >= kGranule) {
      size_t const k = std::min(left_ / kGranule, kClasses);
      write_tag(bump_, k | (uint64_t(chunks_.size() - 1) << 8));
      ++chunks_.back().live;
      auto* f = reinterpret_cast<FreeBlock*>(bump_ + kTag);
      f->next = free_[k - 1];
      free_[k - 1] = f;
      bump_ += k * kGranule;
      left_ -= k * kGranule;
    }
    chunks_.push_back({memory, 0});
    bump_ = static_cast<char*>(memory);
    left_ = kChunk;
    return true;
  }

  FreeBlock* free_[kClasses] = {};
  std::vector<Chunk, mem::StdAllocator<Chunk>> chunks_;
  char* bump_ = nullptr;
  size_t left_ = 0;
  bool draining_ = false;
};

}  // namespace quorvex::dom::detail

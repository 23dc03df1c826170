// A cache of generated GPU images (shadows, ramps, tiles) bounded by bytes, least recently used
// first out. Images are deleted only between frames, after the frame that may still draw them
// was flushed.
#pragma once

#include <cstdint>
#include <unordered_map>

#include "vg/vg.hpp"

namespace quorvex::detail {

class GpuImageCache {
 public:
  explicit GpuImageCache(uint64_t budget_bytes) : budget_(budget_bytes) {}

  // The cached image, marked as used now; 0 when absent.
  int32_t find(uint64_t key);
  void insert(uint64_t key, int32_t image, uint64_t bytes);
  // Deletes least recently used images until the cache is within its budget.
  void trim(vg::Context& ctx);
  void clear(vg::Context& ctx);

  uint64_t bytes() const { return bytes_; }
  size_t size() const { return entries_.size(); }
  uint64_t budget() const { return budget_; }

 private:
  struct Entry {
    int32_t image = 0;
    uint64_t bytes = 0;
    uint64_t last_used = 0;
  };
  std::unordered_map<uint64_t, Entry> entries_;
  uint64_t budget_;
  uint64_t bytes_ = 0;
  uint64_t clock_ = 0;
};

}  // namespace quorvex::detail

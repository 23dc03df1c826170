/*
 * Maps 64-bit keys to GPU images and keeps their total size in bytes, with a counter that steps on
 * find and insert serving as the clock for recency.
 */
#include "framework/render/image_cache.hpp"

#include <algorithm>
#include <vector>

namespace quorvex::detail {

int32_t GpuImageCache::find(uint64_t key) {
  auto it = entries_.find(key);
  if (it == entries_.end()) return 0;
  it->second.last_used = ++clock_;
  return it->second.image;
}

// A new key starts as a zeroed entry, so the subtraction takes nothing off; for a known key it
// must run before the entry is overwritten.
void GpuImageCache::insert(uint64_t key, int32_t image, uint64_t bytes) {
  Entry& e = entries_[key];
  bytes_ -= e.bytes;  // a replaced entry's image is the caller's (never happens for value keys)
  e = Entry{image, bytes, ++clock_};
  bytes_ += bytes;
}

void GpuImageCache::trim(vg::Context& ctx) {
  if (bytes_ <= budget_) return;
  std::vector<std::pair<uint64_t, uint64_t>> by_age;  // last use, key
  by_age.reserve(entries_.size());
  for (auto const& [key, e] : entries_) by_age.emplace_back(e.last_used, key);
  std::sort(by_age.begin(), by_age.end());
  // With a budget of 100 and images of 60, 30 and 40 bytes, oldest first, deleting the 60 leaves
  // 70 and the loop stops.
  for (auto const& [age, key] : by_age) {
    if (bytes_ <= budget_) break;
    auto it = entries_.find(key);
    ctx.delete_image(it->second.image);
    bytes_ -= it->second.bytes;
    entries_.erase(it);
  }
}

void GpuImageCache::clear(vg::Context& ctx) {
  for (auto const& [key, e] : entries_) ctx.delete_image(e.image);
  entries_.clear();
  bytes_ = 0;
}

}  // namespace quorvex::detail

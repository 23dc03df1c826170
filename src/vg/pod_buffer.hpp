// Growable storage of plain values for the hot loops of path building and expansion.
//
// Appending is reserve-then-write: a step asks once for room for everything it is about to
// write and fills that room through a plain pointer, so no element pays for a capacity check
// or a call. Memory comes from mem:: and is kept across frames (clear() keeps capacity).
// Growth throws std::bad_alloc like the standard containers; the drawing calls catch it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <new>
#include <type_traits>

#include "quorvex/memory.hpp"

namespace quorvex::vg {

template <class T>
class PodBuffer {
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

 public:
  PodBuffer() = default;
  PodBuffer(PodBuffer const&) = delete;
  PodBuffer& operator=(PodBuffer const&) = delete;
  ~PodBuffer() { mem::deallocate(data_); }

  T* data() { return data_; }
  T const* data() const { return data_; }
  size_t size() const { return size_; }
  size_t capacity() const { return capacity_; }
  bool empty() const { return size_ == 0; }
  T& operator[](size_t i) { return data_[i]; }
  T const& operator[](size_t i) const { return data_[i]; }
  T* begin() { return data_; }
  T* end() { return data_ + size_; }
  T const* begin() const { return data_; }
  T const* end() const { return data_ + size_; }

  void clear() { size_ = 0; }
  // Forgets the elements from `n` on (n <= size()).
  void truncate(size_t n) { size_ = n; }

  void reserve(size_t n) {
    if (n > capacity_) grow_to(n);
  }

  // Room for `n` more elements, counted as written: the caller writes all of them.
  T* extend(size_t n) {
    if (capacity_ - size_ < n) grow_to(size_ + n);
    T* out = data_ + size_;
    size_ += n;
    return out;
  }

  // extend() that reports running out of memory as null instead of throwing.
  T* try_extend(size_t n) noexcept {
    if (capacity_ - size_ < n && !try_grow_to(size_ + n)) return nullptr;
    T* out = data_ + size_;
    size_ += n;
    return out;
  }

 private:
  void grow_to(size_t n) {
    if (!try_grow_to(n)) throw std::bad_alloc();
  }

  // Out of line: only the rare growth pays for a call.
  [[gnu::noinline]] bool try_grow_to(size_t n) noexcept {
    if (n > SIZE_MAX / sizeof(T) / 2) return false;
    size_t const next = std::max({n, capacity_ * 2, size_t(64)});
    void* fresh = mem::allocate(uint64_t(next) * sizeof(T), alignof(T));
    if (!fresh) return false;
    if (size_) std::memcpy(fresh, data_, size_ * sizeof(T));
    mem::deallocate(data_);
    data_ = static_cast<T*>(fresh);
    capacity_ = next;
    return true;
  }

  T* data_ = nullptr;
  size_t size_ = 0;
  size_t capacity_ = 0;
};

}  // namespace quorvex::vg

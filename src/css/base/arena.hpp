// Bump allocation for data that lives and dies with one owner (a stylesheet, a declaration
// list, a parsed selector list): its text, decoded strings, selectors, declarations and value
// records. Chunks come from quorvex::mem. Objects with destructors are destroyed, newest first,
// when the arena goes; everything else is simply released with the chunks.
#pragma once
#ifndef QUORVEX_CSS_INTERNAL
#error "internal header of the CSS library: include css/css.hpp instead"
#endif

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <span>
#include <string_view>
#include <type_traits>
#include <utility>

namespace quorvex::css::detail {

class Arena {
 public:
  // `first_chunk`: bytes of the first chunk, for owners that know roughly what they will hold.
  explicit Arena(size_t first_chunk = 0) : next_chunk_(first_chunk ? first_chunk : kMinChunk) {}
  Arena(Arena const&) = delete;
  Arena& operator=(Arena const&) = delete;
  ~Arena();

  // Throws std::bad_alloc when memory runs out (the library's public calls catch it).
  void* allocate(size_t size, size_t align) {
    auto p = (reinterpret_cast<uintptr_t>(cur_) + (align - 1)) & ~uintptr_t(align - 1);
    if (cur_ && p + size <= reinterpret_cast<uintptr_t>(end_)) {
      cur_ = reinterpret_cast<char*>(p + size);
      return reinterpret_cast<void*>(p);
    }
    return allocate_slow(size, align);
  }

  template <class T, class... Args>
  T* make(Args&&... args) {
    void* p = allocate(sizeof(T), alignof(T));
    if constexpr (std::is_trivially_destructible_v<T>) {
      return new (p) T(std::forward<Args>(args)...);
    } else {
      // Reserve the record first so that registering cannot fail after construction.
      auto* d = static_cast<Destructor*>(allocate(sizeof(Destructor), alignof(Destructor)));
      T* obj = new (p) T(std::forward<Args>(args)...);
      *d = {[](void* o) { static_cast<T*>(o)->~T(); }, obj, destructors_};
      destructors_ = d;
      return obj;
    }
  }

  // For objects whose destructor has nothing to do in the state they are made in (a variant
  // holding a trivially destructible alternative).
  template <class T, class... Args>
  T* make_untracked(Args&&... args) {
    return new (allocate(sizeof(T), alignof(T))) T(std::forward<Args>(args)...);
  }

  // Copies of trivially copyable arrays and of text.
  template <class T>
  std::span<T const> copy(std::span<T const> items) {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);
    if (items.empty()) return {};
    void* p = allocate(items.size_bytes(), alignof(T));
    std::memcpy(p, items.data(), items.size_bytes());
    return {static_cast<T const*>(p), items.size()};
  }
  std::string_view copy(std::string_view text) {
    if (text.empty()) return {};
    char* p = static_cast<char*>(allocate(text.size(), 1));
    std::memcpy(p, text.data(), text.size());
    return {p, text.size()};
  }

  // Bytes taken from quorvex::mem.
  size_t bytes() const { return bytes_; }

 private:
  static constexpr size_t kMinChunk = 1024;
  static constexpr size_t kMaxChunk = 1u << 20;
  struct Chunk {
    Chunk* prev;
  };
  struct Destructor {
    void (*destroy)(void*);
    void* object;
    Destructor* prev;
  };

  void* allocate_slow(size_t size, size_t align);

  char* cur_ = nullptr;
  char* end_ = nullptr;
  Chunk* chunks_ = nullptr;
  Destructor* destructors_ = nullptr;
  size_t next_chunk_;
  size_t bytes_ = 0;
};

}  // namespace quorvex::css::detail

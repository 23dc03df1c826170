// Slots addressed by generation-checked 32-bit handles.
#pragma once

#include <cstdint>
#include <new>
#include <vector>

#include "quorvex/memory.hpp"

namespace quorvex::gfx::detail {

template <class T>
using Vector = std::vector<T, mem::StdAllocator<T>>;

// Handle layout: high 16 bits the slot's generation (never 0), low 16 bits the slot index plus
// one. A slot's generation moves on when it is freed, so old handles to it stop resolving.
template <class T>
class HandlePool {
 public:
  static constexpr uint32_t kMaxSlots = 0xffff;

  // 0 when the pool is full or memory runs out.
  uint32_t add(T const& value) noexcept {
    try {
      uint32_t index;
      if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
      } else {
        if (slots_.size() >= kMaxSlots) return 0;
        slots_.push_back(Slot{});
        index = uint32_t(slots_.size() - 1);
      }
      Slot& s = slots_[index];
      s.value = value;
      s.alive = true;
      ++live_;
      return (uint32_t(s.generation) << 16) | (index + 1);
    } catch (std::bad_alloc const&) {
      return 0;
    }
  }

  T* get(uint32_t id) noexcept {
    Slot* s = slot(id);
    return s ? &s->value : nullptr;
  }
  T const* get(uint32_t id) const noexcept { return const_cast<HandlePool*>(this)->get(id); }

  // Frees the slot and hands back its value; false for invalid or stale handles.
  bool remove(uint32_t id, T* out) noexcept {
    Slot* s = slot(id);
    if (!s) return false;
    if (out) *out = s->value;
    s->value = T{};
    s->alive = false;
    s->generation = uint16_t(s->generation + 1);
    if (s->generation == 0) s->generation = 1;
    --live_;
    try {
      free_.push_back(uint16_t((id & 0xffff) - 1));
    } catch (std::bad_alloc const&) {
      // The slot is lost for reuse; handles stay correct.
    }
    return true;
  }

  uint32_t live() const noexcept { return live_; }

  template <class F>
  void for_each(F&& f) {
    for (Slot& s : slots_)
      if (s.alive) f(s.value);
  }

 private:
  struct Slot {
    T value{};
    uint16_t generation = 1;
    bool alive = false;
  };

  Slot* slot(uint32_t id) noexcept {
    uint32_t index = (id & 0xffff);
    if (index == 0 || index > slots_.size()) return nullptr;
    Slot& s = slots_[index - 1];
    if (!s.alive || s.generation != (id >> 16)) return nullptr;
    return &s;
  }

  Vector<Slot> slots_;
  Vector<uint16_t> free_;
  uint32_t live_ = 0;
};

}  // namespace quorvex::gfx::detail

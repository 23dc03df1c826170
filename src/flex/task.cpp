// The coroutine loop and a free list for coroutine frames (layout makes and drops many small
// frames of a few sizes; reusing them avoids most allocator traffic).
#include "flex/task.hpp"

#include <array>
#include <cstdlib>
#include <new>
#include <stdexcept>

namespace quorvex::flex::detail {

namespace {

thread_local Trampoline* current_trampoline = nullptr;

constexpr std::size_t kGranule = 64;
constexpr std::size_t kClasses = 32;  // pooled frames up to 2 KiB

struct FreeFrame {
  FreeFrame* next;
};

struct FramePool {
  std::array<FreeFrame*, kClasses> heads{};
  ~FramePool() {
    for (FreeFrame*& head : heads)
      while (head) {
        FreeFrame* next = head->next;
        ::operator delete(head);
        head = next;
      }
  }
};

thread_local FramePool frame_pool;

std::size_t size_class(std::size_t size) { return (size + kGranule - 1) / kGranule; }

}  // namespace

void* allocate_frame(std::size_t size) {
  std::size_t const cls = size_class(size);
  if (cls < kClasses) {
    if (FreeFrame* frame = frame_pool.heads[cls]) {
      frame_pool.heads[cls] = frame->next;
      return frame;
    }
    return ::operator new(cls * kGranule);
  }
  return ::operator new(size);
}

void free_frame(void* frame, std::size_t size) {
  std::size_t const cls = size_class(size);
  if (cls < kClasses) {
    auto* node = static_cast<FreeFrame*>(frame);
    node->next = frame_pool.heads[cls];
    frame_pool.heads[cls] = node;
    return;
  }
  ::operator delete(frame);
}

Trampoline& Trampoline::current() {
  if (!current_trampoline) throw std::logic_error("flex: layout coroutine awaited outside a layout run");
  return *current_trampoline;
}

void Trampoline::run(Task& task) {
  Trampoline* const previous = current_trampoline;
  current_trampoline = this;
  if (!task.await_ready()) stack_.push_back(task.handle());
  while (!stack_.empty()) {
    std::coroutine_handle<> top = stack_.back();
    if (top.done()) {
      stack_.pop_back();
      continue;
    }
    top.resume();
  }
  current_trampoline = previous;
  task.await_resume();
}

}  // namespace quorvex::flex::detail

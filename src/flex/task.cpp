// The coroutine loop and the memory of coroutine frames.
#include "flex/task.hpp"

#include <cstddef>
#include <cstdlib>
#include <new>
#include <stdexcept>

namespace quorvex::flex::detail {

namespace {

thread_local Trampoline* current_trampoline = nullptr;

// Coroutine frames live and die strictly nested (each task is awaited where it is made), so
// they come from a stack of chunks: a bump to allocate, a pop to free, memory kept for reuse.
class FrameStack {
 public:
  ~FrameStack() {
    for (Chunk& c : chunks_) ::operator delete(c.data);
  }

  void* allocate(std::size_t size) {
    size = round_up(size);
    for (;;) {
      if (current_ == chunks_.size()) chunks_.push_back(new_chunk(size));
      Chunk& c = chunks_[current_];
      if (c.size - c.used >= size) {
        void* p = c.data + c.used;
        c.used += size;
        return p;
      }
      if (c.used == 0) {  // an empty chunk too small for this frame: replace it
        ::operator delete(c.data);
        c = new_chunk(size);
        continue;
      }
      ++current_;
    }
  }

  void free(void* frame, std::size_t size) {
    size = round_up(size);
    while (current_ > 0 && (current_ == chunks_.size() || chunks_[current_].used == 0)) --current_;
    Chunk& c = chunks_[current_];
    // Anything but the top frame would mean the nesting invariant broke: stop rather than corrupt.
    if (c.used < size || c.data + (c.used - size) != frame) std::abort();
    c.used -= size;
  }

  // Once nothing is in use, keeps what ordinary trees need (4 MiB) but not a huge tree's peak.
  void trim() {
    for (Chunk const& c : chunks_)
      if (c.used != 0) return;
    while (chunks_.size() > kChunksKept) {
      ::operator delete(chunks_.back().data);
      chunks_.pop_back();
    }
    current_ = 0;
  }

 private:
  struct Chunk {
    std::byte* data;
    std::size_t size;
    std::size_t used;
  };
  // Below the allocator's usual threshold for mapping memory per allocation, so chunks given
  // back are reused from the heap instead of being faulted in afresh.
  static constexpr std::size_t kChunkSize = 64 * 1024;
  static constexpr std::size_t kChunksKept = 64;
  static std::size_t round_up(std::size_t n) { return (n + 15) & ~std::size_t{15}; }
  static Chunk new_chunk(std::size_t at_least) {
    std::size_t const size = at_least > kChunkSize ? at_least : kChunkSize;
    return {static_cast<std::byte*>(::operator new(size)), size, 0};
  }

  std::vector<Chunk> chunks_;
  std::size_t current_ = 0;
};

thread_local FrameStack frame_stack;

}  // namespace

void* allocate_frame(std::size_t size) { return frame_stack.allocate(size); }
void release_spare_frames() {
  if (!current_trampoline) frame_stack.trim();
}
void free_frame(void* frame, std::size_t size) { frame_stack.free(frame, size); }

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

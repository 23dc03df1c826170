// Layout coroutines and the loop that runs them.
//
// The flex algorithm is naturally recursive: sizing a container lays out its children, which
// lay out theirs. Each such step is a coroutine whose frame lives on the heap, and every layout
// of a subtree starts and resumes from Trampoline::run, so the machine stack stays flat however
// deep the tree is.
#pragma once

#include <coroutine>
#include <cstddef>
#include <exception>
#include <utility>
#include <vector>

namespace quorvex::flex::detail {

void* allocate_frame(std::size_t size);
void free_frame(void* frame, std::size_t size);
// Returns spare frame memory once no layout is running on this thread.
void release_spare_frames();

class Trampoline;

// A coroutine handed back as a Task. Lazy ones (Task) start when awaited, from the trampoline: a
// layout of a subtree is one, so that the depth of the tree never reaches the machine stack. Eager
// ones (Stage) start at once, within their caller, and most end there without suspending: the
// stages of one container's pass, which only recurse through the lazy layouts they await. A
// stage that does suspend has left what it awaits on the trampoline's stack; awaiting it then
// slips it in below that, where it belongs.
template <bool Eager>
class [[nodiscard]] BasicTask {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;
  struct promise_type {
    std::exception_ptr error;
    std::size_t depth = 0;  // eager: the trampoline's stack height when it started
    BasicTask get_return_object() { return BasicTask{Handle::from_promise(*this)}; }
    auto initial_suspend() noexcept {
      if constexpr (Eager) {
        depth = trampoline_depth();
        return std::suspend_never{};
      } else {
        return std::suspend_always{};
      }
    }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept { error = std::current_exception(); }
    static void* operator new(std::size_t size) { return allocate_frame(size); }
    static void operator delete(void* frame, std::size_t size) { free_frame(frame, size); }
  };

  // An empty task stands for work already done synchronously.
  BasicTask() = default;
  BasicTask(BasicTask&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  BasicTask& operator=(BasicTask&&) = delete;
  ~BasicTask() {
    if (handle_) handle_.destroy();
  }

  bool await_ready() const noexcept { return !handle_ || handle_.done(); }
  void await_suspend(std::coroutine_handle<> awaiting) const;
  void await_resume() const {
    if (handle_ && handle_.promise().error) std::rethrow_exception(handle_.promise().error);
  }
  Handle handle() const { return handle_; }

 private:
  // The current trampoline's stack height (its absence throws, as awaiting outside a run does).
  static std::size_t trampoline_depth();
  explicit BasicTask(Handle handle) : handle_(handle) {}
  Handle handle_;
};

using Task = BasicTask<false>;
using Stage = BasicTask<true>;

class Trampoline {
 public:
  // Runs `task` and everything it awaits to completion; rethrows what escaped it.
  void run(Task& task);
  void push(std::coroutine_handle<> handle) { stack_.push_back(handle); }
  // Puts `handle` at `depth`, below what was pushed since then.
  void insert(std::size_t depth, std::coroutine_handle<> handle) {
    stack_.insert(stack_.begin() + static_cast<std::ptrdiff_t>(depth), handle);
  }
  std::size_t depth() const { return stack_.size(); }
  static Trampoline& current();

 private:
  // Invariant: the top is the innermost unfinished coroutine; each entry awaits the one above.
  std::vector<std::coroutine_handle<>> stack_;
};

template <bool Eager>
std::size_t BasicTask<Eager>::trampoline_depth() {
  return Trampoline::current().depth();
}

template <bool Eager>
void BasicTask<Eager>::await_suspend(std::coroutine_handle<>) const {
  if constexpr (Eager)
    Trampoline::current().insert(handle_.promise().depth, handle_);
  else
    Trampoline::current().push(handle_);
}

}  // namespace quorvex::flex::detail

// Layout coroutines and the loop that runs them.
//
// The flex algorithm is naturally recursive: sizing a container lays out its children, which
// lay out theirs. Each such step is a coroutine whose frame lives on the heap, and every resume
// happens from Trampoline::run, so the machine stack stays flat however deep the tree is.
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

class [[nodiscard]] Task {
 public:
  struct promise_type {
    std::exception_ptr error;
    Task get_return_object() { return Task{Handle::from_promise(*this)}; }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept { error = std::current_exception(); }
    static void* operator new(std::size_t size) { return allocate_frame(size); }
    static void operator delete(void* frame, std::size_t size) { free_frame(frame, size); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  // An empty task stands for work already done synchronously.
  Task() = default;
  Task(Task&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Task& operator=(Task&&) = delete;
  ~Task() {
    if (handle_) handle_.destroy();
  }

  bool await_ready() const noexcept { return !handle_ || handle_.done(); }
  void await_suspend(std::coroutine_handle<> awaiting) const;
  void await_resume() const {
    if (handle_ && handle_.promise().error) std::rethrow_exception(handle_.promise().error);
  }
  Handle handle() const { return handle_; }

 private:
  explicit Task(Handle handle) : handle_(handle) {}
  Handle handle_;
};

class Trampoline {
 public:
  // Runs `task` and everything it awaits to completion; rethrows what escaped it.
  void run(Task& task);
  void push(std::coroutine_handle<> handle) { stack_.push_back(handle); }
  static Trampoline& current();

 private:
  // Invariant: the top is the innermost unfinished coroutine; each entry awaits the one above.
  std::vector<std::coroutine_handle<>> stack_;
};

inline void Task::await_suspend(std::coroutine_handle<>) const { Trampoline::current().push(handle_); }

}  // namespace quorvex::flex::detail

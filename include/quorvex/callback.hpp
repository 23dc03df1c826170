// A callback as native handles take it: the target function and an optional alive check that
// tells whether whatever the target captured is still there. Handles store the function that
// to_function() makes, so the check (when there is one) runs before every call.
#pragma once

#include <functional>
#include <utility>

namespace quorvex {

template <class... Args>
struct Callback {
  std::function<bool()> alive;          // empty: always alive
  std::function<void(Args...)> target;  // destroyed before `alive` (reverse declaration order)

  Callback() = default;
  explicit Callback(std::function<void(Args...)> fn, std::function<bool()> check = {})
      : alive(std::move(check)), target(std::move(fn)) {}

  // Empty when there is no target; the target itself without an alive check; otherwise a
  // function that calls the target only while the check answers true.
  std::function<void(Args...)> to_function() const {
    if (!target) return {};
    if (!alive) return target;
    return [check = alive, fn = target](Args... args) {
      if (check()) fn(std::forward<Args>(args)...);
    };
  }
};

}  // namespace quorvex

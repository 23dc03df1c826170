// The library's public calls promise not to throw: this turns running out of memory inside one
// into the call's documented failure result.
#pragma once
#ifndef QUORVEX_CSS_INTERNAL
#error "internal header of the CSS library: include css/css.hpp instead"
#endif

#include <exception>
#include <utility>

namespace quorvex::css::detail {

// `f()`, or `fallback` when it throws (std::bad_alloc, or a length_error from a container).
template <class R, class F>
R or_on_failure(R fallback, F&& f) noexcept {
  try {
    return std::forward<F>(f)();
  } catch (std::exception const&) {
    return fallback;
  }
}

}  // namespace quorvex::css::detail

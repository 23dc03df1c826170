// The seam through which the engine's own rules (pseudo-class overlays, keyframe steps) hand a
// parsed declaration list to the style resolver's apply-declarations operation.
#pragma once

#include <type_traits>
#include <utility>

#include "css/css.hpp"
#include "framework/style/style_records.hpp"

namespace quorvex::detail {

// A non-owning reference to a callable `void(css::Declarations const&, ResolvedStyle&)`. The
// callable must outlive every call; an empty applier applies nothing. Cheap to copy, never
// allocates.
class DeclarationApplier {
 public:
  DeclarationApplier() = default;
  template <class F>
  requires(!std::is_same_v<std::remove_cvref_t<F>, DeclarationApplier>)
      DeclarationApplier(F&& fn)  // NOLINT(google-explicit-constructor): used like a function argument
      : object_(const_cast<void*>(static_cast<void const*>(&fn))), call_(&invoke<std::remove_reference_t<F>>) {}

  explicit operator bool() const { return call_ != nullptr; }
  void operator()(css::Declarations const& declarations, ResolvedStyle& style) const {
    if (call_) call_(object_, declarations, style);
  }

 private:
  template <class F>
  static void invoke(void* object, css::Declarations const& declarations, ResolvedStyle& style) {
    (*static_cast<F*>(object))(declarations, style);
  }

  void* object_ = nullptr;
  void (*call_)(void*, css::Declarations const&, ResolvedStyle&) = nullptr;
};

}  // namespace quorvex::detail

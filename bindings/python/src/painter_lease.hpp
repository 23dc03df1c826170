// What the Python class Painter holds: the painter lent to one custom-paint call. The lease is a
// Python-owned record, so nothing about the binding library's instance bookkeeping is bent; when
// the call returns the lease is emptied and every later method call raises RuntimeError.
#pragma once

#include <pybind11/pybind11.h>

#include <utility>

#include "quorvex/painter.hpp"

namespace quorvex::python {

struct PainterLease {
  Painter* painter = nullptr;
};

// Calls `use(wrapper)` with a new Painter object over `painter`, emptied when `use` returns or
// throws. Interpreter lock held.
template <class Use>
void lend_painter(Painter& painter, Use&& use) {
  pybind11::object const wrapper = pybind11::cast(PainterLease{&painter});
  struct Revoke {
    pybind11::handle wrapper;
    ~Revoke() { wrapper.cast<PainterLease&>().painter = nullptr; }
  } const revoke{wrapper};
  std::forward<Use>(use)(pybind11::handle(wrapper));
}

}  // namespace quorvex::python

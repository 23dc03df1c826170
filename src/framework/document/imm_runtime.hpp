// The immediate-mode runtime a document hosts: a view function that builds elements under the
// body on each run, and the click handlers it registers. The document creates it on demand,
// keeps it across loads and reads two of its fields (whether a view function is set, and the
// dirty flag). The build and click dispatch come with the immediate-mode view.
#pragma once

#include <functional>
#include <utility>

#include "dom/dom.hpp"

namespace quorvex::detail {

struct DocumentImpl;

class ImmRuntime {
 public:
  ImmRuntime() = default;

  // Remembers the record and its DOM; nothing else.
  void bind(DocumentImpl* doc, dom::Document* dom) {
    doc_ = doc;
    dom_ = dom;
  }
  // Replaces the view function and marks the runtime dirty.
  void set_view_fn(std::function<void()> fn) {
    view_fn_ = std::move(fn);
    dirty_ = true;
  }

  bool has_view_fn() const { return static_cast<bool>(view_fn_); }
  bool dirty() const { return dirty_; }
  void set_dirty(bool dirty) { dirty_ = dirty; }

 private:
  DocumentImpl* doc_ = nullptr;
  dom::Document* dom_ = nullptr;
  std::function<void()> view_fn_;
  bool dirty_ = true;
};

}  // namespace quorvex::detail

// The immediate-mode runtime a document hosts: a view function that builds elements under the
// body on each run, and the click handlers that run registers by 64-bit key (an element made for
// key k carries the id "qvx-imm-" and 16 lower-case hex digits of k). The document creates it on
// demand, keeps it across loads (binding it to the current DOM before every run) and reads two
// of its fields: whether a view function is set, and the dirty flag.
//
// The element operations of the runtime (opening elements by tag and key, texts, reconciling the
// children a run no longer makes, state slots) come with the immediate-mode builder; this is the
// part the document drives.
//
// Threading: UI thread. Exceptions of the view function and of click handlers pass through.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "dom/dom.hpp"

namespace quorvex::detail {

struct DocumentImpl;
class ImmRuntime;

// The runtime whose view function or click handler is running; null outside.
ImmRuntime*& imm_active_runtime();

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
  // One run: nothing without a view function, a bound DOM or a body; otherwise the previous
  // run's click handlers are dropped, the view function runs with this runtime active, and the
  // runtime is clean.
  void run_view_fn();
  // Stores (or replaces) the click handler of a key.
  void register_click(uint64_t key, std::function<void()> handler);
  // Runs the handler registered for an element id of the runtime's form ("qvx-imm-" and 16
  // lower-case hex digits), with this runtime active, and marks the runtime dirty; false for any
  // other id or a key without a handler.
  bool invoke_click(std::string_view id);

  bool has_view_fn() const { return static_cast<bool>(view_fn_); }
  bool dirty() const { return dirty_; }
  void set_dirty(bool dirty) { dirty_ = dirty; }
  DocumentImpl* document() const { return doc_; }
  dom::Document* dom() const { return dom_; }

 private:
  DocumentImpl* doc_ = nullptr;
  dom::Document* dom_ = nullptr;
  std::function<void()> view_fn_;
  bool dirty_ = true;
  std::unordered_map<uint64_t, std::function<void()>> click_handlers_;
};

}  // namespace quorvex::detail

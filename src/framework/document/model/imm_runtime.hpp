// The immediate-mode runtime a document hosts: a view function that writes elements straight
// into the document's DOM under the body on each run, the click handlers that run registers by
// 64-bit key, and typed state slots by key. An element made for key k carries the id "qvx-imm-"
// and 16 lower-case hex digits of k. The document creates it on demand, keeps it across loads
// (binding it to the current DOM before every run) and reads two of its fields: whether a view
// function is set, and the dirty flag.
//
// Reconciling. There is no node tree: each open_element / append_text_to_current matches the
// next existing child of the open element that this run has not matched yet. A match (same tag
// and id, or a text node) is reused in place; on a mismatch that child and every sibling after
// it are destroyed, and new nodes are appended. So an unchanged run writes nothing, and a change
// costs everything after it among its siblings. Closing an element (and the end of a run, for
// the innermost level still open) destroys its children the run did not match.
//
// Destroyed subtrees are reported to the document record once, directly; the DOM's removal and
// destruction hooks are detached meanwhile (and put back on every path out).
//
// Exceptions of the view function and of click handlers pass through; the active-runtime pointer
// and the hooks are restored and the stacks emptied on the way out, so that nothing works
// outside a run. A view function replaced while it runs (set_view_fn from inside it) finishes
// first; the runtime then stays dirty so that the new one runs next. A view function that loads
// a new page into the document ends its run's building (the open elements went with the old DOM)
// and leaves the runtime dirty; one that starts a run from inside a run starts nothing.
//
// Threading: UI thread; the active-runtime pointer is a plain process-wide variable.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "dom/dom.hpp"

namespace quorvex::detail {

struct DocumentImpl;
class ImmRuntime;

// The runtime whose view function or click handler is running; null outside.
ImmRuntime*& imm_active_runtime();

class ImmRuntime {
 public:
  using SlotConstruct = void (*)(void* storage);
  using SlotDestroy = void (*)(void* storage);

  ImmRuntime() = default;
  // Destroys the slots (their destroy functions first), the handlers and the view function.
  ~ImmRuntime();
  ImmRuntime(ImmRuntime const&) = delete;
  ImmRuntime& operator=(ImmRuntime const&) = delete;

  // Remembers the record and its DOM; nothing else.
  void bind(DocumentImpl* doc, dom::Document* dom);
  // Replaces the view function and marks the runtime dirty. Safe from inside the running view
  // function: the running one is kept alive until it returns.
  void set_view_fn(std::function<void()> fn);
  // One run: nothing without a view function, a bound DOM or a body; otherwise the previous
  // run's click handlers are dropped, the view function runs with this runtime active, the
  // innermost level still open loses its unmatched children, and the runtime is clean.
  void run_view_fn();

  // ---- element operations (inside a run; outside one they do nothing and return null) ----
  // The element of `tag` and `key` at the next position of the open element: reused when the
  // next unmatched child is one (its "class" set to `classes`, or removed when they are empty),
  // else made new after destroying that child and all after it. The element stays open until
  // close_element. Null when no run is in progress or the element cannot be made (the stacks
  // stay balanced: close_element is still due).
  dom::Element* open_element(std::string_view tag, uint64_t key, std::string_view classes = {});
  // Closes the innermost open element, destroying its children this run did not match.
  void close_element();
  // Sets "class" when the element is not null and the classes are not empty. Any element.
  static void set_class(dom::Element* element, std::string_view classes);
  // Sets an attribute when the element is not null and the name is not empty. Any element.
  static void set_attr(dom::Element* element, std::string_view name, std::string_view value);
  // A text node with `text` at the next position of the open element (reused when it is one).
  // An empty text does nothing at all.
  void append_text_to_current(std::string_view text);

  // ---- clicks ----
  // Stores (or replaces) the click handler of a key.
  void register_click(uint64_t key, std::function<void()> handler);
  // Runs the handler registered for an element id of the runtime's form ("qvx-imm-" and 16
  // lower-case hex digits), with this runtime active, and marks the runtime dirty; false for any
  // other id or a key without a handler.
  bool invoke_click(std::string_view id);

  // ---- state slots ----
  // The storage of the key's slot: made on first use (`size` bytes aligned to `alignment`, then
  // `construct` when given), the same storage after. A later call asking for more bytes or a
  // stricter alignment than the slot has gets null rather than storage it would overrun; so does
  // an alignment that is not a power of two. Slots live as long as the runtime; `destroy` (when
  // given) runs on the storage then. An exception of `construct` leaves no slot.
  void* get_or_create_slot(uint64_t key, size_t size, size_t alignment, SlotConstruct construct,
                           SlotDestroy destroy);
  // The typed form: a value-initialised T on first use. Null when the key's slot was made
  // smaller or less aligned than T (by another type).
  template <class T>
  T* state(uint64_t key) {
    return static_cast<T*>(get_or_create_slot(
        key, sizeof(T), alignof(T), [](void* p) { ::new (p) T(); }, [](void* p) { static_cast<T*>(p)->~T(); }));
  }

  bool has_view_fn() const { return view_fn_ && *view_fn_; }
  bool dirty() const { return dirty_; }
  void set_dirty(bool dirty) { dirty_ = dirty; }
  DocumentImpl* document() const { return doc_; }
  dom::Document* dom() const { return dom_; }
  // Whether a run is in progress (an element is open).
  bool running() const { return !elements_.empty(); }

 private:
  struct Slot {
    void* storage = nullptr;
    size_t size = 0;
    size_t alignment = 0;
    SlotDestroy destroy = nullptr;
  };
  // Destroys `node` and every sibling after it.
  void destroy_from(dom::Node* node);
  // A run is in progress on the document's current DOM; a run whose DOM was replaced ends here.
  bool building();
  void reset_stacks();

  DocumentImpl* doc_ = nullptr;
  dom::Document* dom_ = nullptr;
  uint64_t dom_generation_ = 0;  // the record's DOM generation when bound
  // Shared so that a run holds the callable it is calling when set_view_fn replaces it.
  std::shared_ptr<std::function<void()>> view_fn_;
  uint64_t view_fn_generation_ = 0;
  bool dirty_ = true;
  std::vector<dom::Element*> elements_;
  std::vector<dom::Node*> cursors_;
  std::unordered_map<uint64_t, Slot> slots_;
  std::unordered_map<uint64_t, std::function<void()>> click_handlers_;
};

}  // namespace quorvex::detail

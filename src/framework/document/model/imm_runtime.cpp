// The immediate-mode runtime: runs, positional reconciling of elements and texts, clicks and
// state slots.
#include "framework/document/model/imm_runtime.hpp"

#include <charconv>
#include <cstdio>

#include "framework/document/document_impl.hpp"
#include "framework/document/model/weak_handles.hpp"

namespace quorvex::detail {

namespace {

// Makes a runtime the active one for a scope, restoring the previous one after (also when the
// scope ends by an exception).
class ActiveRuntime {
 public:
  explicit ActiveRuntime(ImmRuntime* runtime) : previous_(std::exchange(imm_active_runtime(), runtime)) {}
  ~ActiveRuntime() { imm_active_runtime() = previous_; }
  ActiveRuntime(ActiveRuntime const&) = delete;
  ActiveRuntime& operator=(ActiveRuntime const&) = delete;

 private:
  ImmRuntime* previous_;
};

// Detaches the DOM's removal and destruction hooks for a scope and puts them back after, on
// every way out.
class QuietHooks {
 public:
  explicit QuietHooks(dom::Document* dom) : dom_(dom), saved_(dom->hooks()) {
    dom::Hooks quiet = saved_;
    quiet.removed = nullptr;
    quiet.destroyed = nullptr;
    dom_->set_hooks(quiet);
  }
  ~QuietHooks() { dom_->set_hooks(saved_); }
  QuietHooks(QuietHooks const&) = delete;
  QuietHooks& operator=(QuietHooks const&) = delete;

 private:
  dom::Document* dom_;
  dom::Hooks saved_;
};

constexpr std::string_view kIdPrefix = "qvx-imm-";
constexpr size_t kIdSize = 24;

// "qvx-imm-" and 16 lower-case hex digits of the key, in a fixed buffer (no allocation).
struct ImmId {
  char text[kIdSize + 1];
  explicit ImmId(uint64_t key) { std::snprintf(text, sizeof text, "qvx-imm-%016llx", static_cast<unsigned long long>(key)); }
  std::string_view view() const { return {text, kIdSize}; }
};

// The key of an element id "qvx-imm-" + 16 lower-case hex digits; false for anything else.
bool parse_imm_id(std::string_view id, uint64_t& key) {
  if (id.size() != kIdSize || id.substr(0, kIdPrefix.size()) != kIdPrefix) return false;
  std::string_view digits = id.substr(kIdPrefix.size());
  for (char c : digits)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return std::from_chars(digits.data(), digits.data() + digits.size(), key, 16).ec == std::errc{};
}

bool power_of_two(size_t n) { return n != 0 && (n & (n - 1)) == 0; }

}  // namespace

ImmRuntime*& imm_active_runtime() {
  static ImmRuntime* active = nullptr;
  return active;
}

ImmRuntime::~ImmRuntime() {
  if (imm_active_runtime() == this) imm_active_runtime() = nullptr;
  for (auto& [key, slot] : slots_) {
    if (slot.destroy) slot.destroy(slot.storage);
    ::operator delete(slot.storage, std::align_val_t(slot.alignment));
  }
}

void ImmRuntime::set_view_fn(std::function<void()> fn) {
  view_fn_ = std::make_shared<std::function<void()>>(std::move(fn));
  ++view_fn_generation_;
  dirty_ = true;
}

void ImmRuntime::reset_stacks() {
  elements_.clear();
  cursors_.clear();
}

void ImmRuntime::bind(DocumentImpl* doc, dom::Document* dom) {
  doc_ = doc;
  dom_ = dom;
  dom_generation_ = doc ? doc->model.dom_generation : 0;
}

bool ImmRuntime::building() {
  if (elements_.empty()) return false;
  // The view function replaced the document's DOM (a load from inside it): the open elements are
  // gone with the old one, so the rest of this run builds nothing.
  if (doc_ && (doc_->model.dom != dom_ || doc_->model.dom_generation != dom_generation_)) {
    reset_stacks();
    return false;
  }
  return true;
}

void ImmRuntime::run_view_fn() {
  // A run started from inside the view function would pull the open elements from under it.
  if (running() || !has_view_fn() || !dom_) return;
  dom::Element* body = dom_->body();
  if (!body) return;
  click_handlers_.clear();
  reset_stacks();
  elements_.push_back(body);
  cursors_.push_back(body->first_child());
  // The stacks are emptied on every way out, so that nothing can be opened outside a run.
  struct StacksGuard {
    ImmRuntime& runtime;
    ~StacksGuard() { runtime.reset_stacks(); }
  } stacks_guard{*this};
  uint64_t const generation = view_fn_generation_;
  {
    std::shared_ptr<std::function<void()>> running = view_fn_;
    ActiveRuntime active(this);
    (*running)();
  }
  if (!building()) return;  // the DOM went during the run: run again on the new one
  destroy_from(cursors_.back());
  // A view function set during the run has not run yet.
  if (generation == view_fn_generation_) dirty_ = false;
}

void ImmRuntime::destroy_from(dom::Node* node) {
  if (!node || !dom_) return;
  QuietHooks quiet(dom_);
  while (node) {
    dom::Node* next = node->next_sibling();
    if (doc_) invalidate_dom_subtree_on_destroy(*doc_, node);
    dom::destroy(node);
    node = next;
  }
}

dom::Element* ImmRuntime::open_element(std::string_view tag, uint64_t key, std::string_view classes) {
  if (!building() || !dom_) return nullptr;
  dom::Element* parent = elements_.back();
  dom::Node* candidate = cursors_.back();
  ImmId const id(key);
  if (candidate && candidate->is_element()) {
    dom::Element* element = candidate->as_element();
    if (element->qualified_name() == tag && element->id() == id.view()) {
      if (!classes.empty()) {
        dom::Attribute const* current = element->find_attribute("class");
        if (!current || current->value() != classes) element->set_attribute("class", classes);
      } else if (element->has_attribute("class")) {
        element->remove_attribute("class");
      }
      cursors_.back() = element->next_sibling();
      elements_.push_back(element);
      cursors_.push_back(element->first_child());
      return element;
    }
  }
  if (candidate) destroy_from(candidate);
  cursors_.back() = nullptr;
  dom::Element* element = dom_->create_element(tag);
  if (element && element->set_attribute("id", id.view()) &&
      (classes.empty() || element->set_attribute("class", classes)) && parent->append_child(element)) {
    elements_.push_back(element);
    cursors_.push_back(nullptr);
    return element;
  }
  if (element) dom::destroy(element);  // detached: no hook concerns it
  // Keeps the caller's close_element balanced.
  elements_.push_back(parent);
  cursors_.push_back(nullptr);
  return nullptr;
}

void ImmRuntime::close_element() {
  if (elements_.size() <= 1 || !building()) return;
  destroy_from(cursors_.back());
  elements_.pop_back();
  cursors_.pop_back();
}

void ImmRuntime::set_class(dom::Element* element, std::string_view classes) {
  if (element && !classes.empty()) element->set_attribute("class", classes);
}

void ImmRuntime::set_attr(dom::Element* element, std::string_view name, std::string_view value) {
  if (element && !name.empty()) element->set_attribute(name, value);
}

void ImmRuntime::append_text_to_current(std::string_view text) {
  if (text.empty() || !building() || !dom_) return;
  dom::Node* candidate = cursors_.back();
  if (candidate && candidate->is_text()) {
    dom::Text* node = candidate->as_text();
    if (node->data() != text) node->set_data(text);
    cursors_.back() = node->next_sibling();
    return;
  }
  if (candidate) destroy_from(candidate);
  cursors_.back() = nullptr;
  dom::Text* node = dom_->create_text(text);
  if (node && !elements_.back()->append_child(node)) dom::destroy(node);
}

void ImmRuntime::register_click(uint64_t key, std::function<void()> handler) {
  click_handlers_[key] = std::move(handler);
}

bool ImmRuntime::invoke_click(std::string_view id) {
  uint64_t key = 0;
  if (!parse_imm_id(id, key)) return false;
  auto found = click_handlers_.find(key);
  if (found == click_handlers_.end()) return false;
  {
    ActiveRuntime active(this);
    // A copy: the handler may register handlers (or replace its own) while it runs.
    std::function<void()> handler = found->second;
    handler();
  }
  dirty_ = true;
  return true;
}

void* ImmRuntime::get_or_create_slot(uint64_t key, size_t size, size_t alignment, SlotConstruct construct,
                                     SlotDestroy destroy) {
  if (!power_of_two(alignment)) return nullptr;
  if (auto found = slots_.find(key); found != slots_.end()) {
    Slot const& slot = found->second;
    // Handing out storage smaller or less aligned than asked for would let the caller overrun it.
    if (size > slot.size || alignment > slot.alignment) return nullptr;
    return slot.storage;
  }
  size_t const bytes = size ? size : 1;
  void* storage = ::operator new(bytes, std::align_val_t(alignment));
  try {
    if (construct) construct(storage);
  } catch (...) {
    ::operator delete(storage, std::align_val_t(alignment));
    throw;
  }
  try {
    slots_.emplace(key, Slot{storage, size, alignment, destroy});
  } catch (...) {
    if (destroy) destroy(storage);
    ::operator delete(storage, std::align_val_t(alignment));
    throw;
  }
  return storage;
}

}  // namespace quorvex::detail

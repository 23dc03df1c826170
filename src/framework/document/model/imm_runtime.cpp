// The immediate-mode runtime: runs and click dispatch.
#include "framework/document/model/imm_runtime.hpp"

#include <charconv>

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

// The key of an element id "qvx-imm-" + 16 lower-case hex digits; false for anything else.
bool parse_imm_id(std::string_view id, uint64_t& key) {
  constexpr std::string_view kPrefix = "qvx-imm-";
  if (id.size() != kPrefix.size() + 16 || id.substr(0, kPrefix.size()) != kPrefix) return false;
  std::string_view digits = id.substr(kPrefix.size());
  for (char c : digits)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return std::from_chars(digits.data(), digits.data() + digits.size(), key, 16).ec == std::errc{};
}

}  // namespace

ImmRuntime*& imm_active_runtime() {
  static ImmRuntime* active = nullptr;
  return active;
}

void ImmRuntime::run_view_fn() {
  if (!view_fn_ || !dom_ || !dom_->body()) return;
  click_handlers_.clear();
  {
    ActiveRuntime active(this);
    view_fn_();
  }
  dirty_ = false;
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

}  // namespace quorvex::detail

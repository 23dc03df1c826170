// The DOM's node-insertion hook set aside while the guard lives and put back on every path out,
// for edits that move existing nodes (the insertion hook is for new ones; the mover refreshes the
// document itself). Composes with an open view batch, which has parked the hook already: it stays
// parked.
#pragma once

#include <utility>

#include "dom/dom.hpp"

namespace quorvex::detail {

class ParkedInsertHook {
 public:
  explicit ParkedInsertHook(dom::Document* dom) : dom_(dom) {
    if (!dom_) return;
    dom::Hooks hooks = dom_->hooks();
    saved_ = std::exchange(hooks.inserted, nullptr);
    dom_->set_hooks(hooks);
  }
  ~ParkedInsertHook() {
    if (!dom_) return;
    dom::Hooks hooks = dom_->hooks();
    hooks.inserted = saved_;
    dom_->set_hooks(hooks);
  }
  ParkedInsertHook(ParkedInsertHook const&) = delete;
  ParkedInsertHook& operator=(ParkedInsertHook const&) = delete;

 private:
  dom::Document* dom_;
  void (*saved_)(dom::Node*, void*) = nullptr;
};

}  // namespace quorvex::detail

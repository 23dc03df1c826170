// Document queries that reach into other areas: the body's attributes, text editing, running
// animations and the animation clock, and the immediate-mode view the document hosts.
#include <algorithm>
#include <chrono>

#include "framework/document/document_impl.hpp"
#include "framework/document/model/imm_runtime.hpp"
#include "framework/document/model/load.hpp"
#include "framework/document/model/lookups.hpp"
#include "framework/document/mutations/mutation.hpp"
#include "framework/document/styles/rebuild.hpp"
#include "framework/style/keyframes.hpp"

namespace quorvex {

// ---- body and text editing ----

namespace {

bool set_body_attribute_now(detail::DocumentImpl& doc, std::string_view name, std::string_view value) {
  dom::Element* body = doc.model.dom ? doc.model.dom->body() : nullptr;
  return body && detail::set_attribute_on_element(doc, body, name, value);
}

// texts: the attribute's name and value.
char const* set_body_attribute_refusal(detail::DocumentImpl& doc, std::span<std::string_view const> texts) {
  dom::Element const* body = doc.model.dom ? doc.model.dom->body() : nullptr;
  return body ? detail::attribute_change_refusal(body, texts[0], &texts[1]) : "no body";
}

constexpr detail::ChangeLabel kSetBodyAttribute{"set_body_attribute", 1, &set_body_attribute_refusal};

}  // namespace

// While the document is at work the change waits (deferred_changes.hpp) and the call answers true.
bool Document::set_body_attribute(std::string_view name, std::string_view value) {
  return detail::change_now_or_later(*impl_, kSetBodyAttribute, &set_body_attribute_now, name, value);
}

bool Document::text_editing_active() const {
  Block* block = nullptr;
  return detail::focused_text_control(*impl_, block);
}

// ---- animations ----

namespace {

// As the paint decides: a block displaying none hides itself and every block inside it, and a
// hidden block runs no animation.
bool block_shown(detail::DocumentImpl const& doc, int32_t index) {
  auto const& blocks = doc.model.blocks;
  for (int32_t i = index; i >= 0 && size_t(i) < blocks.size(); i = blocks[size_t(i)].parent) {
    if (doc.styles.style_store.computed(blocks[size_t(i)].element).display == detail::ComputedStyle::Display::None) return false;
    if (blocks[size_t(i)].parent >= i) break;
  }
  return true;
}

}  // namespace

// Only the animated blocks whose animation may still run are asked (not the page); one the clock
// has ended is dropped from them, so the question costs what is animating. Of those, only the
// shown ones count.
bool Document::has_active_animations() const {
  detail::DocumentImpl& doc = *impl_;
  if (doc.styles.animated_block_count == 0) return false;
  auto now = std::chrono::steady_clock::now();
  std::vector<int32_t>& running = doc.styles.running_animations;
  bool any = false;
  auto const ended = [&](int32_t index) {
    if (any || index < 0 || size_t(index) >= doc.model.blocks.size()) return !any;
    Block const& b = doc.model.blocks[size_t(index)];
    if (!b.keyframes.has() || !b.animation().enabled || b.animation().name_id == 0) return true;
    double seconds = double(std::chrono::nanoseconds(now - b.keyframes.get().animation_start).count()) / 1e9;
    float progress = 0;
    bool applies = false;
    if (!detail::animation_progress_at(b.animation(), seconds, progress, applies)) return true;
    any = detail::find_keyframes(doc.styles.rules.keyframe_sets, b.animation().name_id) && block_shown(doc, index);
    return false;
  };
  running.erase(std::remove_if(running.begin(), running.end(), ended), running.end());
  return any;
}

void Document::set_animation_time_for_testing(double seconds) {
  detail::DocumentImpl& doc = *impl_;
  // Truncated to whole nanoseconds; negative times (and NaN) count as 0.
  auto back = std::chrono::nanoseconds(seconds > 0 ? int64_t(seconds * 1e9) : 0);
  doc.styles.animation_epoch = std::chrono::steady_clock::now() - back;
  for (Block& b : doc.model.blocks)
    if (b.keyframes.has()) b.keyframes.edit().animation_start = doc.styles.animation_epoch;
  doc.styles.running_animations = doc.styles.animated_blocks;  // every animation starts again
}

// ---- immediate-mode view ----

namespace {

bool imm_dirty_of(detail::DocumentImpl const& doc) {
  detail::ImmRuntime const* runtime = doc.model.imm_runtime.get();
  return runtime && runtime->has_view_fn() && runtime->dirty();
}

void set_imm_view_now(detail::DocumentImpl& doc, std::function<void()> view) {
  if (!doc.model.imm_runtime) doc.model.imm_runtime.reset(new detail::ImmRuntime());
  if (!doc.model.dom) detail::set_html(doc, {});
  doc.model.imm_runtime->bind(&doc, doc.model.dom);
  doc.model.imm_runtime->set_view_fn(std::move(view));
}

// The view function's own changes apply at once: the runtime ends a run whose DOM a load
// replaced and builds into the new one next time.
void tick_imm_now(detail::DocumentImpl& doc) {
  if (!imm_dirty_of(doc)) return;
  // A load since the view was set replaced the DOM: the runtime must never build into the old
  // one, which is gone.
  doc.model.imm_runtime->bind(&doc, doc.model.dom);
  try {
    doc.model.imm_runtime->run_view_fn();
  } catch (...) {
    // The run may have destroyed elements that blocks refer to before it threw.
    detail::recollect_blocks_from_current_dom(doc);
    throw;
  }
  detail::recollect_blocks_from_current_dom(doc);
}

}  // namespace

// While the document is at work these wait (deferred_changes.hpp).
void Document::set_imm_view(std::function<void()> view) {
  if (!detail::document_changes_wait(*impl_)) return set_imm_view_now(*impl_, std::move(view));
  detail::defer_change(*impl_,
                       [&doc = *impl_, view = std::move(view)]() mutable { set_imm_view_now(doc, std::move(view)); });
}

bool Document::imm_dirty() const { return imm_dirty_of(*impl_); }

void Document::invalidate_imm() {
  if (impl_->model.imm_runtime) impl_->model.imm_runtime->set_dirty(true);
}

void Document::tick_imm() {
  if (!detail::document_changes_wait(*impl_)) return tick_imm_now(*impl_);
  detail::defer_change(*impl_, [&doc = *impl_] { tick_imm_now(doc); });
}

bool Document::invoke_imm_click(std::string_view id) {
  return impl_->model.imm_runtime ? impl_->model.imm_runtime->invoke_click(id) : false;
}

}  // namespace quorvex

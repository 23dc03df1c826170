/*
 * Records each clip, alpha and transform push on its way to the target painter, and lets a pop
 * through only when it matches the newest record. Custom paint callbacks run against such a guard,
 * so whatever they leave open is undone before painting goes on, whether they return or throw.
 */
#include "framework/layout/paint/push_guard.hpp"

#include <exception>
#include <string>

#include "quorvex/log.hpp"

namespace quorvex::detail {

namespace {

void pop_on(Painter& p, uint8_t kind) {
  // The numbers follow the order of the guard's private Push enum: Clip 0, Alpha 1, Transform 2.
  if (kind == 0)
    p.pop_clip();
  else if (kind == 1)
    p.pop_alpha();
  else
    p.pop_transform();
}

}  // namespace

// A second call finds the list empty and returns 0, so the destructor may follow an explicit
// close.
size_t PushGuardPainter::close() {
  size_t const left = open_.size();
  while (!open_.empty()) {
    pop_on(target_, uint8_t(open_.back()));
    open_.pop_back();
  }
  return left;
}

void PushGuardPainter::pop(Push kind) {
  if (open_.empty() || open_.back() != kind) return;  // not ours to pop: dropped
  open_.pop_back();
  pop_on(target_, uint8_t(kind));
}

void PushGuardPainter::push_clip(Rect const& r) {
  open_.push_back(Push::Clip);
  target_.push_clip(r);
}
void PushGuardPainter::pop_clip() { pop(Push::Clip); }

void PushGuardPainter::push_alpha(float alpha) {
  open_.push_back(Push::Alpha);
  target_.push_alpha(alpha);
}
void PushGuardPainter::pop_alpha() { pop(Push::Alpha); }

void PushGuardPainter::push_transform(Mat2x3 const& m) {
  open_.push_back(Push::Transform);
  target_.push_transform(m);
}
void PushGuardPainter::pop_transform() { pop(Push::Transform); }

bool call_custom_paint(Painter& painter, std::string_view name, CustomPaintFn const& paint, Rect const& rect) {
  if (!paint) return true;
  CustomPaintFn const copy = paint;  // the callback may replace itself in the document's map
  PushGuardPainter guard(painter);
  std::string failure;
  // On a normal return the guard's destructor closes what is still open.
  try {
    copy(guard, rect);
    return true;
  } catch (std::exception const& e) {
    // Copied because the exception object may be gone once the handler ends.
    failure = e.what();
  } catch (...) {
    failure = "unknown exception";
  }
  guard.close();
  std::string const text = "Quorvex custom paint callback failed: " + std::string(name) + ": " + failure;
  log_msg(LogLevel::Error, text.c_str());
  return false;
}

}  // namespace quorvex::detail

// AppHandle: what a stored callback (a custom paint function, a timer, a script object) keeps
// instead of an `App&`. It refers to the application weakly: while the `App` lives every call
// acts on it; once the `App` is destroyed every call is a no-op with a neutral answer (false, an
// invalid image, a zero rectangle), never a crash. A handle taken before an `App` is moved into
// another stays valid and acts on the new owner.
//
// Copyable; belongs to the loop thread like the App itself (only the weak-to-strong promotion
// is atomic). Obtained from App::handle().
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string_view>

#include "quorvex/image.hpp"
#include "quorvex/types.hpp"

namespace quorvex {

class Painter;

namespace detail {
struct AppImpl;
}

class AppHandle {
 public:
  AppHandle() = default;
  explicit AppHandle(std::weak_ptr<detail::AppImpl> record) : record_(std::move(record)) {}

  // The application is alive and still owned by an App.
  bool is_valid() const;
  void capture_pointer() const;
  void release_pointer() const;
  // Queues a repaint of the elements painted by `name`; false when none is, or the App is gone.
  bool request_custom_repaint(std::string_view name) const;
  ImageHandle create_image_rgba(int width, int height, std::span<uint8_t const> rgba) const;
  // Document::find_element_rect: "#id", "[name=value]" or a widget's "data-qvx-name"; zeros
  // when nothing matches or the App is gone. The box as laid out, in CSS px from the page's
  // top left corner, without scroll offsets or transforms. A stale page is laid out first with
  // the App's painter (once its window has one), as the next frame lays it out.
  Rect find_element_rect(std::string_view selector) const;
  // Registers a custom paint function and asks for a frame; dropped when the App is gone.
  void set_custom_paint(std::string_view name, std::function<void(Painter&, Rect const&)> paint) const;

 private:
  // The record while it lives and has an owner; null otherwise.
  std::shared_ptr<detail::AppImpl> owned() const;

  std::weak_ptr<detail::AppImpl> record_;
};

}  // namespace quorvex

// Leases of GPU image slots. Handles may be copied and dropped on any thread.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

namespace quorvex {
namespace detail {
struct ImageLease;
class ImageRegistry;
}  // namespace detail

class ImageHandle {
 public:
  ImageHandle() = default;
  explicit ImageHandle(std::shared_ptr<detail::ImageLease> lease) : lease_(std::move(lease)) {}

  void reset() { lease_.reset(); }
  // The registry is alive, the slot still holds the image this lease was made for.
  bool is_valid() const;
  // The painter's image id, 0 when invalid.
  uint32_t backend_id() const;
  // Replaces every pixel (width x height x 4 bytes, as created). Render thread only; false
  // when the handle is invalid or the byte count differs.
  bool update(std::span<uint8_t const> rgba) const;
  detail::ImageLease const* lease() const { return lease_.get(); }

 private:
  std::shared_ptr<detail::ImageLease> lease_;
};

}  // namespace quorvex

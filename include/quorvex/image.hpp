// Leases of GPU image slots. Handles may be copied and dropped on any thread.
#pragma once

#include <cstdint>
#include <memory>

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
  detail::ImageLease const* lease() const { return lease_.get(); }

 private:
  std::shared_ptr<detail::ImageLease> lease_;
};

}  // namespace quorvex

// The renderer's table of image slots; leases carry a generation so stale handles read as invalid.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "quorvex/image.hpp"

namespace quorvex {
class Painter;
namespace detail {

struct ImageSlot {
  uint32_t image_id = 0;  // 0: free
  uint32_t generation = 1;
  uint64_t byte_size = 0;
  bool pending_delete = false;
};

struct ImageLease {
  std::weak_ptr<ImageRegistry> registry;
  uint32_t slot = 0;
  uint32_t generation = 0;
  bool armed = false;
};

class ImageRegistry : public std::enable_shared_from_this<ImageRegistry> {
 public:
  static std::shared_ptr<ImageRegistry> create();

  // Takes ownership of a painter image id and returns the first handle to it.
  ImageHandle adopt(uint32_t image_id, uint64_t byte_size);
  // The image id of a lease's slot when the generation still matches, else 0.
  uint32_t backend_id(uint32_t slot, uint32_t generation) const;

  Painter* painter = nullptr;
  std::thread::id render_thread;
  mutable std::mutex mutex;
  std::vector<ImageSlot> slots;

 private:
  ImageRegistry() = default;
};

}  // namespace detail
}  // namespace quorvex

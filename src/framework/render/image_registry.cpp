#include "framework/render/image_registry.hpp"

namespace quorvex {
namespace detail {

std::shared_ptr<ImageRegistry> ImageRegistry::create() {
  std::shared_ptr<ImageRegistry> r(new ImageRegistry);
  r->slots.push_back(ImageSlot{});  // slot 0 stands for "no slot" and is never handed out
  return r;
}

ImageHandle ImageRegistry::adopt(uint32_t image_id, uint64_t byte_size) {
  if (image_id == 0) return {};
  std::lock_guard lock(mutex);
  uint32_t index = 0;
  for (uint32_t i = 1; i < slots.size(); ++i) {
    if (slots[i].image_id == 0 && !slots[i].pending_delete) {
      index = i;
      break;
    }
  }
  if (index == 0) {
    index = uint32_t(slots.size());
    slots.push_back(ImageSlot{});
  }
  ImageSlot& s = slots[index];
  s.image_id = image_id;
  s.byte_size = byte_size;
  auto lease = std::make_shared<ImageLease>();
  lease->registry = weak_from_this();
  lease->slot = index;
  lease->generation = s.generation;
  lease->armed = true;
  return ImageHandle(std::move(lease));
}

uint32_t ImageRegistry::backend_id(uint32_t slot, uint32_t generation) const {
  std::lock_guard lock(mutex);
  if (slot == 0 || slot >= slots.size()) return 0;
  ImageSlot const& s = slots[slot];
  if (s.generation != generation || s.pending_delete) return 0;
  return s.image_id;
}

}  // namespace detail

bool ImageHandle::is_valid() const { return backend_id() != 0; }

uint32_t ImageHandle::backend_id() const {
  if (!lease_ || !lease_->armed) return 0;
  auto registry = lease_->registry.lock();
  if (!registry) return 0;
  return registry->backend_id(lease_->slot, lease_->generation);
}

}  // namespace quorvex

/*
 * Hands out textures as generation-checked leases and takes them back from whichever thread drops
 * the last handle. create_image puts the texture in a free slot and arms the lease; the lease's
 * destructor then calls release, which deletes at once on the render thread or leaves the slot
 * pending for sweep. Handles reach the registry through a weak pointer, so one that outlives it
 * reads as invalid. The mutex is not recursive: methods that lock it call only helpers that expect
 * it held.
 */
#include "framework/render/image_registry.hpp"

#include "quorvex/painter.hpp"

namespace quorvex {
namespace detail {

std::shared_ptr<ImageRegistry> ImageRegistry::create() {
  std::shared_ptr<ImageRegistry> r(new ImageRegistry);
  r->slots_.push_back(ImageSlot{});  // slot 0 stands for "no slot" and is never handed out
  return r;
}

void ImageRegistry::bind(Painter* painter, std::thread::id render_thread) {
  std::lock_guard lock(mutex_);
  painter_ = painter;
  render_thread_ = render_thread;
}

void ImageRegistry::delete_texture(uint32_t id) {
  try {
    painter_->delete_image(id);
  } catch (...) {
    // The slot is freed whatever the painter says.
  }
}

void ImageRegistry::release_all() {
  std::lock_guard lock(mutex_);
  if (painter_) {
    for (size_t i = 1; i < slots_.size(); ++i) {
      ImageSlot& s = slots_[i];
      if (s.image_id != 0) delete_texture(s.image_id);
      s.image_id = 0;
      s.byte_size = 0;
      s.pending_delete = false;
      // Free slots advance too, so no lease from before the shutdown matches a slot that is filled
      // after a later bind.
      advance(s);
    }
  }
  painter_ = nullptr;
}

bool ImageRegistry::slot_ok(uint32_t slot, uint32_t generation) const {
  if (!painter_ || slot == 0 || slot >= slots_.size()) return false;
  ImageSlot const& s = slots_[slot];
  return s.generation == generation && s.image_id != 0 && !s.pending_delete;
}

// Off the render thread this returns quietly, which lets backend_id call it from any thread. The
// generation is left alone because release already advanced it when it marked the slot.
void ImageRegistry::sweep() {
  if (!on_render_thread()) return;
  for (size_t i = 1; i < slots_.size(); ++i) {
    ImageSlot& s = slots_[i];
    if (!s.pending_delete || s.image_id == 0) continue;
    delete_texture(s.image_id);
    s.image_id = 0;
    s.pending_delete = false;
  }
}

ImageHandle ImageRegistry::create_image(int width, int height, std::span<uint8_t const> rgba) {
  std::lock_guard lock(mutex_);
  if (!painter_ || width <= 0 || height <= 0 || !on_render_thread()) return {};
  // Widened before multiplying: 40000 x 40000 pixels need 6.4 billion bytes, more than 32 bits
  // hold.
  uint64_t const needed = uint64_t(width) * uint64_t(height) * 4;
  if (slots_.size() > 1) sweep();
  if (rgba.size() != needed) return {};
  uint32_t index = 0;
  // A slot still pending keeps its image_id, so it is not reused before its texture has been
  // deleted.
  for (uint32_t i = 1; i < slots_.size() && index == 0; ++i)
    if (slots_[i].image_id == 0) index = i;
  if (index == 0) {
    index = uint32_t(slots_.size());
    slots_.push_back(ImageSlot{});
  }
  auto lease = std::make_shared<ImageLease>();
  lease->registry = weak_from_this();
  lease->slot = index;
  lease->generation = slots_[index].generation;
  ImageHandle handle(lease);  // unarmed: dropping it on failure releases nothing
  uint32_t const id = painter_->create_image_rgba(width, height, rgba.data());
  if (id == 0) return {};
  slots_[index].image_id = id;
  slots_[index].byte_size = needed;
  // Armed last: an armed lease dropped on the failure path above would call release and lock the
  // mutex this function already holds.
  lease->armed = true;
  return handle;
}

bool ImageRegistry::is_valid(ImageLease const& lease) const {
  std::lock_guard lock(mutex_);
  return slot_ok(lease.slot, lease.generation);
}

uint32_t ImageRegistry::backend_id(ImageLease const& lease) {
  std::lock_guard lock(mutex_);
  sweep();
  return slot_ok(lease.slot, lease.generation) ? slots_[lease.slot].image_id : 0;
}

// The pixels must match the byte size recorded at creation exactly, so an image cannot change its
// dimensions here.
bool ImageRegistry::update(ImageLease const& lease, std::span<uint8_t const> rgba) {
  std::lock_guard lock(mutex_);
  if (!on_render_thread()) return false;
  sweep();
  if (!slot_ok(lease.slot, lease.generation) || rgba.size() != slots_[lease.slot].byte_size) return false;
  painter_->update_image_rgba(slots_[lease.slot].image_id, rgba.data());
  return true;
}

void ImageRegistry::release(ImageLease const& lease) {
  std::lock_guard lock(mutex_);
  if (!slot_ok(lease.slot, lease.generation)) return;  // released already, or shut down
  ImageSlot& s = slots_[lease.slot];
  if (on_render_thread()) {
    delete_texture(s.image_id);
    s.image_id = 0;
    s.pending_delete = false;
  } else {
    s.pending_delete = true;  // the texture waits for the render thread's next sweep
  }
  s.byte_size = 0;
  // The generation moves now, even when deletion waits, so the old lease stops matching at once. A
  // slot at generation 1 goes to 2 and is leased as 2 when reused.
  advance(s);
}

void ImageRegistry::collect() {
  std::lock_guard lock(mutex_);
  sweep();
}

Painter* ImageRegistry::painter() const {
  std::lock_guard lock(mutex_);
  return painter_;
}

bool ImageRegistry::is_render_thread() const {
  std::lock_guard lock(mutex_);
  return on_render_thread();
}

// Returns a copy, so the result stays readable after the lock is gone; an index out of range gives
// a default slot, which reads as free.
ImageSlot ImageRegistry::slot(uint32_t index) const {
  std::lock_guard lock(mutex_);
  return index < slots_.size() ? slots_[index] : ImageSlot{};
}

size_t ImageRegistry::slot_count() const {
  std::lock_guard lock(mutex_);
  return slots_.size();
}

ImageLease::~ImageLease() {
  if (!armed) return;
  // The shared pointer keeps the registry alive until release has returned.
  if (auto r = registry.lock()) r->release(*this);
}

}  // namespace detail

bool ImageHandle::is_valid() const {
  if (!lease_) return false;
  auto registry = lease_->registry.lock();
  return registry && registry->is_valid(*lease_);
}

uint32_t ImageHandle::backend_id() const {
  if (!lease_) return 0;
  auto registry = lease_->registry.lock();
  return registry ? registry->backend_id(*lease_) : 0;
}

bool ImageHandle::update(std::span<uint8_t const> rgba) const {
  if (!lease_) return false;
  auto registry = lease_->registry.lock();
  return registry && registry->update(*lease_, rgba);
}

}  // namespace quorvex

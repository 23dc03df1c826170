// The renderer's table of image slots. Handles lease a slot with its generation, so a handle
// whose image was released (and whose slot was perhaps reused) reads as invalid.
//
// Rules: every field and slot is guarded by `mutex`. Textures are made, updated and deleted by
// the bound painter, only on the render thread and only with the mutex held. A handle dropped
// on another thread only marks its slot; the render thread deletes the texture at its next
// create, backend_id or update (the sweep). Exceptions of the painter's delete are swallowed.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

#include "quorvex/image.hpp"

namespace quorvex {
class Painter;
namespace detail {

// A slot's generation after a release: one more, skipping 0 when it wraps (0 never names a
// generation, so a zeroed lease can never match).
constexpr uint32_t next_generation(uint32_t g) { return g == UINT32_MAX ? 1 : g + 1; }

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
  bool armed = false;  // the lease owns its slot's image
  ~ImageLease();
};

class ImageRegistry : public std::enable_shared_from_this<ImageRegistry> {
 public:
  static std::shared_ptr<ImageRegistry> create();

  // Binds the painter that makes textures and the thread that may call it.
  void bind(Painter* painter, std::thread::id render_thread);
  // Deletes every image through the painter, advances every slot's generation and unbinds:
  // every existing handle becomes invalid for good.
  void release_all();

  ImageHandle create_image(int width, int height, std::span<uint8_t const> rgba);
  bool is_valid(ImageLease const& lease) const;
  uint32_t backend_id(ImageLease const& lease);
  bool update(ImageLease const& lease, std::span<uint8_t const> rgba);
  // The last handle of an armed lease went away.
  void release(ImageLease const& lease);
  // Deletes the textures of images released on other threads (render thread only).
  void collect();

  Painter* painter() const;
  // A painter is bound and the caller runs on the thread it was bound for.
  bool is_render_thread() const;
  ImageSlot slot(uint32_t index) const;
  size_t slot_count() const;

 private:
  ImageRegistry() = default;
  bool slot_ok(uint32_t slot, uint32_t generation) const;
  bool on_render_thread() const { return painter_ && std::this_thread::get_id() == render_thread_; }
  void sweep();
  void delete_texture(uint32_t id);
  static void advance(ImageSlot& s) { s.generation = next_generation(s.generation); }

  Painter* painter_ = nullptr;
  std::thread::id render_thread_;
  mutable std::mutex mutex_;
  std::vector<ImageSlot> slots_;
};

}  // namespace detail
}  // namespace quorvex

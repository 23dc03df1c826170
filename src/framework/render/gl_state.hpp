// The OpenGL state a host may rely on across an embedded render: captured before the renderer
// touches the context and put back afterwards, so the host finds its state as it left it.
#pragma once

#include <cstdint>

namespace quorvex::detail {

struct HostGlState {
  int32_t draw_framebuffer = 0, read_framebuffer = 0;
  int32_t viewport[4] = {}, scissor_box[4] = {};
  bool scissor_test = false;
  bool blend = false;
  int32_t blend_src_rgb = 0, blend_dst_rgb = 0, blend_src_alpha = 0, blend_dst_alpha = 0;
  int32_t blend_eq_rgb = 0, blend_eq_alpha = 0;
  bool depth_test = false, depth_mask = true;
  int32_t depth_func = 0;
  double depth_clear = 1;
  bool stencil_test = false;
  struct StencilFace {
    int32_t func = 0, ref = 0, value_mask = 0, fail = 0, depth_fail = 0, pass = 0, write_mask = 0;
  } stencil_front, stencil_back;
  int32_t stencil_clear = 0;
  bool color_mask[4] = {true, true, true, true};
  float color_clear[4] = {};
  bool cull_face = false;
  int32_t cull_mode = 0, front_face = 0;
  int32_t program = 0, vertex_array = 0, array_buffer = 0, uniform_buffer = 0;
  struct UniformBinding {
    int32_t buffer = 0;
    int64_t start = 0, size = 0;
  } uniform_bindings[2];
  int32_t active_texture = 0;
  int32_t textures[4] = {}, samplers[4] = {};
  int32_t unpack_alignment = 4, pack_alignment = 4, unpack_row_length = 0;

  // Reads the state of the current context.
  void capture();
  // Puts it back.
  void restore() const;
};

// The draw framebuffer and the viewport (OpenGL's bottom-left x, y, w, h) bound now.
struct BoundTarget {
  uint32_t framebuffer = 0;
  int32_t viewport[4] = {};
};
BoundTarget bound_target();

// Sets what the graphics layer assumes between its own calls (tight pixel rows), after a host
// may have changed it.
void apply_layer_assumptions();

// Captures the host's state on entry (when active) and puts it back on exit.
class HostStateScope {
 public:
  explicit HostStateScope(bool active) : active_(active) {
    if (!active_) return;
    state_.capture();
    apply_layer_assumptions();
  }
  ~HostStateScope() {
    if (active_) state_.restore();
  }
  HostStateScope(HostStateScope const&) = delete;
  HostStateScope& operator=(HostStateScope const&) = delete;

 private:
  bool active_;
  HostGlState state_;
};

}  // namespace quorvex::detail

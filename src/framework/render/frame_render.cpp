// Frame rendering: the retained root layer, direct frames during large resizes, the
// textured-quad composite (with a vector-core fallback) and the performance overlay.
//
// Sections:
//   1. Whole-list replay and the drawing area
//   2. Root layer
//   3. Composite
//   4. render_to and render
//   5. Performance overlay
//
// Orientation: the layer is drawn with a top-left viewport, so in OpenGL's bottom-up texture
// space its used part spans v from 1 - (used height / layer height) to 1. The quad maps that
// back upright; the fallback wraps the layer with FlipY for the same reason.
#include <algorithm>
#include <cmath>

#include "framework/render/gl_state.hpp"
#include "framework/render/renderer_impl.hpp"
#include "framework/render/vg_convert.hpp"
#include "quorvex/log.hpp"

namespace quorvex {

namespace detail {

using Clock = std::chrono::steady_clock;

// ---- 1. Whole-list replay and the drawing area ----------------------------------------------

void replay_whole_list(RendererImpl& impl, int logical_width, int logical_height, float dpr) {
  impl.painter->begin_frame(logical_width, logical_height, effective_dpr(dpr));
  replay_list(impl.list, *impl.painter);
  impl.painter->end_frame();
  ++impl.stats.replays;
}

namespace {

struct Area {
  int32_t x = 0, y = 0, w = 0, h = 0;
  bool sub = false;  // a viewport rectangle of the target
};

// The part of the target a frame draws into; empty when nothing is to be drawn.
Area drawing_area(FrameTarget const& t) {
  Area a{0, 0, t.width, t.height, false};
  if (t.viewport_width > 0 && t.viewport_height > 0) {
    a.sub = true;
    a.x = t.viewport_x < 0 ? 0 : std::min(t.viewport_x, t.width);
    a.y = t.viewport_y < 0 ? 0 : std::min(t.viewport_y, t.height);
    a.w = std::min(t.width - a.x, t.viewport_width);
    a.h = std::min(t.height - a.y, t.viewport_height);
  }
  return a;
}

bool begin_target_pass(RendererImpl& impl, FrameTarget const& t, Area const& a) {
  gfx::PassDesc pass;
  pass.external_framebuffer = t.gl_framebuffer;
  pass.width = t.width;
  pass.height = t.height;
  pass.color_action = (t.clear == 1 && !a.sub) ? gfx::LoadAction::Clear : gfx::LoadAction::Load;
  Color const c = impl.clear_color;
  pass.clear_color[0] = float(c.r) / 255, pass.clear_color[1] = float(c.g) / 255;
  pass.clear_color[2] = float(c.b) / 255, pass.clear_color[3] = float(c.a) / 255;
  if (!impl.device->begin_pass(pass)) return false;
  impl.device->apply_viewport(a.x, a.y, a.w, a.h);
  impl.device->apply_scissor(a.x, a.y, a.w, a.h);
  return true;
}

bool large_damage(PreparedFrame const& f) {
  if (f.damage.w <= 0 || f.damage.h <= 0) return true;
  uint64_t const damage = uint64_t(f.damage.w) * uint64_t(f.damage.h) * 100;
  uint64_t const viewport = uint64_t(std::max(f.logical_width, 1)) * uint64_t(std::max(f.logical_height, 1)) * 80;
  return damage >= viewport;
}

// ---- 2. Root layer --------------------------------------------------------------------------

int32_t round_up_256(int32_t v) { return (v + 255) / 256 * 256; }

// Makes a layer for the area; false (with the layer released) when any object cannot be made.
bool allocate_root_layer(RendererImpl& impl, Area const& a) {
  impl.release_root_layer();
  int32_t const w = round_up_256(a.w), h = round_up_256(a.h);
  gfx::Device& dev = *impl.device;
  impl.layer_color = dev.make_texture({.width = w, .height = h, .label = "quorvex-root-layer-color"});
  impl.layer_depth = dev.make_texture(
      {.width = w, .height = h, .format = gfx::PixelFormat::Depth24Stencil8, .label = "quorvex-root-layer-depth"});
  if (gfx::is_set(impl.layer_color) && gfx::is_set(impl.layer_depth)) {
    impl.layer_framebuffer = dev.make_framebuffer(
        {.color = impl.layer_color, .depth_stencil = impl.layer_depth, .label = "quorvex-root-layer"});
    impl.layer_vg_image =
        impl.backend->wrap_texture(impl.layer_color, {}, w, h, vg::ImageFlags::NoDelete | vg::ImageFlags::FlipY);
  }
  if (!gfx::is_set(impl.layer_color) || !gfx::is_set(impl.layer_depth) || !gfx::is_set(impl.layer_framebuffer) ||
      impl.layer_vg_image == 0) {
    impl.release_root_layer();
    return false;
  }
  impl.layer_width = w;
  impl.layer_height = h;
  impl.layer_content_width = a.w;
  impl.layer_content_height = a.h;
  impl.layer_valid = false;
  impl.stats.layer_allocated = 1;
  return true;
}

void raster_full(RendererImpl& impl, PreparedFrame const& f, float dpr) {
  Clock::time_point const start = Clock::now();
  gfx::PassDesc pass;
  pass.framebuffer = impl.layer_framebuffer;
  if (!impl.device->begin_pass(pass)) return;
  float const s = effective_dpr(dpr);
  int32_t const w = std::clamp(int32_t(float(f.logical_width) * s + 0.5f), 0, impl.layer_width);
  int32_t const h = std::clamp(int32_t(float(f.logical_height) * s + 0.5f), 0, impl.layer_height);
  impl.device->apply_viewport(0, 0, w, h);
  impl.device->apply_scissor(0, 0, w, h);
  replay_whole_list(impl, f.logical_width, f.logical_height, dpr);
  impl.device->end_pass();
  ++impl.stats.full_rasters;
  impl.layer_valid = true;
  impl.stats.rasterized = 1;
  impl.stats.raster_us = elapsed_us(start);
}

// A list that changed only inside the damage (the diff bounded it, no full repaint was asked
// for, the layer holds the last frame at this size): only the damaged pixels are drawn again.
bool damage_only(RendererImpl const& impl, PreparedFrame const& f) {
  return impl.layer_valid && f.changed && f.diff_bounded && !f.paint_dirty && !f.viewport_changed && !large_damage(f);
}

// Clears the damaged pixels of the layer and draws into them, under a scissor, the ops of the
// list that can touch them; the rest of the layer keeps the last frame, which the damage says
// the new list draws alike. False when nothing could be drawn (the caller rasterises in full).
bool raster_damage(RendererImpl& impl, PreparedFrame const& f, float dpr) {
  Clock::time_point const start = Clock::now();
  float const s = effective_dpr(dpr);
  int32_t const w = std::clamp(int32_t(float(f.logical_width) * s + 0.5f), 0, impl.layer_width);
  int32_t const h = std::clamp(int32_t(float(f.logical_height) * s + 0.5f), 0, impl.layer_height);
  // The damage out to whole pixels.
  auto px = [s](int32_t v, bool up) { return int32_t(up ? std::ceil(float(v) * s) : std::floor(float(v) * s)); };
  int32_t const x0 = std::clamp(px(f.damage.x, false), 0, w), y0 = std::clamp(px(f.damage.y, false), 0, h);
  int32_t const x1 = std::clamp(px(f.damage.x + f.damage.w, true), 0, w);
  int32_t const y1 = std::clamp(px(f.damage.y + f.damage.h, true), 0, h);
  if (x0 >= x1 || y0 >= y1) return false;
  gfx::PassDesc pass;
  pass.framebuffer = impl.layer_framebuffer;
  pass.color_action = pass.depth_action = pass.stencil_action = gfx::LoadAction::Load;
  if (!impl.device->begin_pass(pass)) return false;
  impl.device->apply_viewport(0, 0, w, h);
  impl.device->apply_scissor(x0, y0, x1 - x0, y1 - y0);
  float const transparent[4] = {0, 0, 0, 0};  // as a full raster clears
  impl.device->clear_scissored(transparent);
  // Every op whose bounds reach the scissored pixels, in CSS pixels with a pixel to spare.
  Rect const area{int32_t(std::floor(float(x0) / s)) - 1, int32_t(std::floor(float(y0) / s)) - 1,
                  int32_t(std::ceil(float(x1 - x0) / s)) + 3, int32_t(std::ceil(float(y1 - y0) / s)) + 3};
  impl.painter->begin_frame(f.logical_width, f.logical_height, s);
  ReplayCounts const counts = replay_clipped(impl.list, *impl.painter, area);
  impl.painter->end_frame();
  ++impl.stats.replays;
  impl.device->end_pass();
  ++impl.stats.partial_rasters;
  impl.stats.partial = 1;
  impl.stats.rasterized = 1;
  impl.stats.culled = counts.culled;
  impl.stats.culled_total += counts.culled;
  impl.stats.raster_us = elapsed_us(start);
  return true;
}

// ---- 3. Composite ---------------------------------------------------------------------------

char const* const kCompositeVertex = R"(#version 330
layout(location = 0) in vec2 position;
layout(location = 1) in vec2 texcoord;
out vec2 uv;
void main() {
  gl_Position = vec4(position, 0.0, 1.0);
  uv = texcoord;
}
)";

char const* const kCompositeFragment = R"(#version 330
uniform sampler2D tex;
in vec2 uv;
out vec4 frag_color;
void main() { frag_color = texture(tex, uv); }
)";

bool composite_pipeline_ready(RendererImpl& impl, int32_t samples) {
  if (impl.composite_ready && impl.composite_color_format == int32_t(impl.color_format) &&
      impl.composite_depth_format == int32_t(impl.depth_format) && impl.composite_sample_count == samples)
    return true;
  impl.release_composite_pipeline();
  gfx::Device& dev = *impl.device;
  gfx::ProgramDesc prog;
  prog.vertex_source = kCompositeVertex;
  prog.fragment_source = kCompositeFragment;
  prog.attributes[0] = "position";
  prog.attributes[1] = "texcoord";
  prog.textures[0] = "tex";
  prog.label = "quorvex-root-composite-shader";
  impl.composite_shader = dev.make_program(prog);
  if (!dev.valid(impl.composite_shader)) {
    impl.release_composite_pipeline();
    return false;
  }
  impl.composite_quad =
      dev.make_buffer({.size = 64, .usage = gfx::BufferUsage::Dynamic, .label = "quorvex-root-composite-quad"});
  impl.composite_sampler = dev.make_sampler({.min_filter = gfx::Filter::Nearest, .mag_filter = gfx::Filter::Nearest});
  gfx::PipelineDesc p;
  p.program = impl.composite_shader;
  p.stride = 16;
  p.attributes[0] = {gfx::VertexFormat::Float2, 0, true};
  p.attributes[1] = {gfx::VertexFormat::Float2, 8, true};
  p.primitive = gfx::Primitive::TriangleStrip;
  p.blend = {true, gfx::BlendFactor::One, gfx::BlendFactor::OneMinusSrcAlpha, gfx::BlendFactor::One,
             gfx::BlendFactor::OneMinusSrcAlpha};
  p.label = "quorvex-root-composite-pipeline";
  impl.composite_pipeline = dev.make_pipeline(p);
  impl.composite_color_format = int32_t(impl.color_format);
  impl.composite_depth_format = int32_t(impl.depth_format);
  impl.composite_sample_count = samples;
  if (!dev.valid(impl.composite_quad) || !dev.valid(impl.composite_sampler) || !dev.valid(impl.composite_pipeline)) {
    impl.release_composite_pipeline();
    return false;
  }
  impl.composite_ready = true;
  return true;
}

void composite_with_quad(RendererImpl& impl, Area const& a) {
  float sx = impl.layer_width > 0 ? std::clamp(float(a.w) / float(impl.layer_width), 0.0f, 1.0f) : 1.0f;
  float sy = impl.layer_height > 0 ? std::clamp(float(a.h) / float(impl.layer_height), 0.0f, 1.0f) : 1.0f;
  if (sx != impl.composite_uv_scale[0] || sy != impl.composite_uv_scale[1]) {
    float const quad[16] = {-1, -1, 0, 1 - sy, 1, -1, sx, 1 - sy, -1, 1, 0, 1, 1, 1, sx, 1};
    impl.device->update_buffer(impl.composite_quad, quad, sizeof(quad));
    impl.composite_uv_scale[0] = sx;
    impl.composite_uv_scale[1] = sy;
  }
  impl.device->apply_pipeline(impl.composite_pipeline);
  gfx::Bindings b;
  b.vertex_buffer = impl.composite_quad;
  b.textures[0] = impl.layer_color;
  b.samplers[0] = impl.composite_sampler;
  impl.device->apply_bindings(b);
  impl.device->draw(0, 4, 1);
  ++impl.stats.composites;
  ++impl.stats.pipeline_composites;
  impl.stats.direct = 1;
}

void composite_with_vector_core(RendererImpl& impl, PreparedFrame const& f, float dpr) {
  vg::Context& ctx = *impl.vg;
  float const s = effective_dpr(dpr);
  ctx.begin_frame(float(f.logical_width), float(f.logical_height), s);
  ctx.begin_path();
  ctx.rect(0, 0, float(f.logical_width), float(f.logical_height));
  ctx.set_fill_paint(
      vg::image_pattern(0, 0, float(impl.layer_width) / s, float(impl.layer_height) / s, 0, impl.layer_vg_image, 1));
  ctx.fill();
  ctx.end_frame();
  ++impl.stats.composites;
}

void composite(RendererImpl& impl, PreparedFrame const& f, Area const& a, FrameTarget const& t) {
  Clock::time_point const start = Clock::now();
  if (impl.quad_composite && gfx::is_set(impl.layer_color) &&
      composite_pipeline_ready(impl, std::max(t.sample_count, 1)))
    composite_with_quad(impl, a);
  else
    composite_with_vector_core(impl, f, t.dpr);
  impl.stats.reused = impl.stats.rasterized ? 0 : 1;
  impl.stats.composite_us = elapsed_us(start);
}

}  // namespace

}  // namespace detail

// ---- 4. render_to and render ----------------------------------------------------------------

namespace {

using namespace detail;

void log_error(char const* text) { detail::log_msg(LogLevel::Error, text); }

// The pass of a caller that draws with render or draw_debug_overlay: when none is open on the
// device, one is opened over the framebuffer and viewport the caller has bound, keeping their
// content, and ended (with the GPU frame's bookkeeping) when the call is done.
class CallerPass {
 public:
  explicit CallerPass(RendererImpl& impl) : device_(*impl.device) {
    if (device_.in_pass()) return;
    BoundTarget const t = bound_target();
    if (t.viewport[2] <= 0 || t.viewport[3] <= 0) return;
    gfx::PassDesc pass;
    pass.external_framebuffer = t.framebuffer;
    // The device's rectangles run from the top left: a target as tall as the viewport's top
    // edge puts the viewport where the caller has it.
    pass.width = t.viewport[0] + t.viewport[2];
    pass.height = t.viewport[1] + t.viewport[3];
    pass.color_action = pass.depth_action = pass.stencil_action = gfx::LoadAction::Load;
    opened_ = device_.begin_pass(pass);
    if (!opened_) return;
    device_.apply_viewport(t.viewport[0], 0, t.viewport[2], t.viewport[3]);
    device_.apply_scissor(t.viewport[0], 0, t.viewport[2], t.viewport[3]);
  }
  ~CallerPass() {
    if (opened_) device_.commit();
  }
  CallerPass(CallerPass const&) = delete;
  CallerPass& operator=(CallerPass const&) = delete;

 private:
  gfx::Device& device_;
  bool opened_ = false;
};

// Draws into the target from the layer (or directly), then the overlay; the pass is left open.
void draw_frame(Renderer& self, RendererImpl& impl, RenderDocument& doc, FrameTarget const& t, Area const& a) {
  PreparedFrame const f = prepare_frame(impl, doc, a.w, a.h, t.dpr);
  bool const has_layer = gfx::is_set(impl.layer_color);
  if (has_layer && !a.sub && f.viewport_changed && f.changed && large_damage(f)) {
    // A resize step that changed most of the page: straight into the target, layer untouched.
    Clock::time_point const start = Clock::now();
    impl.layer_valid = false;
    begin_target_pass(impl, t, a);
    replay_whole_list(impl, f.logical_width, f.logical_height, t.dpr);
    impl.stats.direct = 1;
    impl.stats.raster_us = elapsed_us(start);
    return;
  }
  if (!has_layer || a.w > impl.layer_width || a.h > impl.layer_height) {
    if (!allocate_root_layer(impl, a)) {
      begin_target_pass(impl, t, a);
      replay_whole_list(impl, f.logical_width, f.logical_height, t.dpr);
      return;
    }
  } else if (a.w != impl.layer_content_width || a.h != impl.layer_content_height) {
    impl.layer_content_width = a.w;
    impl.layer_content_height = a.h;
    impl.layer_valid = false;  // a layer that only changes its used part is refilled whole
  }
  impl.stats.layer_width = uint32_t(impl.layer_width);
  impl.stats.layer_height = uint32_t(impl.layer_height);
  impl.stats.layer_content_width = uint32_t(impl.layer_content_width);
  impl.stats.layer_content_height = uint32_t(impl.layer_content_height);
  if (f.changed || f.paint_dirty || !impl.layer_valid)
    if (!damage_only(impl, f) || !raster_damage(impl, f, t.dpr)) raster_full(impl, f, t.dpr);
  begin_target_pass(impl, t, a);
  composite(impl, f, a, t);
  (void)self;
}

}  // namespace

void Renderer::render_to(detail::RenderDocument& document, FrameTarget const& target) {
  RendererImpl& impl = *impl_;
  if (!impl.ready) init_gl();
  if (!impl.ready)
    return log_error(
        "[quorvex] render_to: renderer is not initialized; ensure the graphics layer is set up or call Ui::init() "
        "with a GpuContext.");
  if (target.width <= 0 || target.height <= 0) return;
  Area const a = drawing_area(target);
  if (a.w <= 0 || a.h <= 0) return;
  HostStateScope host(impl.owns_gpu_layer);
  draw_frame(*this, impl, document, target, a);
  if (!target.overlay_text.empty())
    draw_overlay(impl, target.overlay_text, target.overlay_values, target.width, target.height, target.dpr,
                 target.overlay_corner);
  if (impl.device->in_pass()) impl.device->end_pass();
  if (target.commit != 0) impl.device->commit();
}

void Renderer::render(detail::RenderDocument& document, int width, int height, float dpr) {
  RendererImpl& impl = *impl_;
  if (!impl.ready) init_gl();
  if (!impl.ready) return;
  HostStateScope host(impl.owns_gpu_layer);
  PreparedFrame const f = prepare_frame(impl, document, width, height, dpr);
  CallerPass pass(impl);
  replay_whole_list(impl, f.logical_width, f.logical_height, dpr);
}

// ---- 5. Performance overlay -----------------------------------------------------------------

void Renderer::draw_debug_overlay(std::string_view text, std::span<float const> values, int width, int height,
                                  float dpr, DebugOverlayCorner corner) {
  RendererImpl& impl = *impl_;
  if (!impl.ready || !impl.vg || text.empty()) return;
  HostStateScope host(impl.owns_gpu_layer);
  CallerPass pass(impl);
  draw_overlay(impl, text, values, width, height, dpr, corner);
}

namespace detail {

void draw_overlay(RendererImpl& impl, std::string_view text, std::span<float const> values, int width, int height,
                  float dpr, DebugOverlayCorner corner) {
  float const s = effective_dpr(dpr);
  int const lw = int(float(width) / s + 0.5f), lh = int(float(height) / s + 0.5f);
  if (lw <= 0 || lh <= 0) return;
  float x = 0, y = 0;
  float const right = std::max(float(lw) - 340, 10.0f), bottom = std::max(float(lh) - 142, 10.0f);
  switch (corner) {
    case DebugOverlayCorner::TopLeft: x = 10, y = 10; break;
    case DebugOverlayCorner::TopRight: x = right, y = 10; break;
    case DebugOverlayCorner::BottomRight: x = right, y = bottom; break;
    case DebugOverlayCorner::BottomLeft: x = 10, y = bottom; break;
  }
  vg::Context& ctx = *impl.vg;
  ctx.begin_frame(float(lw), float(lh), s);
  ctx.begin_path();
  ctx.rounded_rect(x, y, 330, 132, 6);
  ctx.set_fill_color(vg::rgba(10, 12, 18, 210));
  ctx.fill();
  ctx.set_stroke_color(vg::rgba(255, 255, 255, 42));
  ctx.set_stroke_width(1);
  ctx.stroke();
  ctx.set_font_id(impl.painter->sans_font);
  ctx.set_font_size(12);
  ctx.set_fill_color(vg::rgba(236, 241, 248, 245));
  ctx.set_text_align(vgconv::kLeftTop);
  impl.painter->text_renderer().text_box(x + 8, y + 7, 314, text);
  if (!values.empty()) {
    ctx.begin_path();
    ctx.rect(x + 8, y + 93, 314, 14);
    ctx.set_fill_color(vg::rgba(255, 255, 255, 18));
    ctx.fill();
    size_t const n = values.size();
    float const step = n - 1 > 1 ? 314.0f / float(n - 1) : 314.0f;
    ctx.begin_path();
    for (size_t i = 0; i < n; ++i) {
      float const v = values[i];
      float const h = v > 50 ? 14.0f : v / 50 * 14;
      float const px = x + 8 + float(i) * step, py = y + 107 - h;
      i == 0 ? ctx.move_to(px, py) : ctx.line_to(px, py);
    }
    ctx.set_stroke_color(vg::rgba(103, 232, 249, 230));
    ctx.set_stroke_width(1.5f);
    ctx.stroke();
  }
  ctx.end_frame();
  impl.painter->text_renderer().frame_done();
}

}  // namespace detail

}  // namespace quorvex

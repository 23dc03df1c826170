// Renderer lifecycle: construction, initialisation on the current OpenGL context or a host's,
// shutdown, and the small forwarding operations.
#include <thread>

#include "framework/render/gl_state.hpp"
#include "framework/render/renderer_impl.hpp"
#include "quorvex/log.hpp"

namespace quorvex {

namespace detail {

// Brings the GPU side of a renderer up and takes it down again. init_embedded records the host's
// formats and allocator, makes the device and then runs init_gl, which builds the vector context,
// fonts and painter on it. shutdown undoes this and leaves the record ready for another init. The
// ready flag marks a finished init, while owns_gpu_layer marks host mode and decides whether GPU
// work runs inside an active HostStateScope. The release functions also reset the cached values
// beside the handles, so they can run repeatedly.
void RendererImpl::release_root_layer() {
  if (layer_vg_image != 0 && vg) vg->delete_image(layer_vg_image);
  layer_vg_image = 0;
  if (device) {
    device->destroy(layer_framebuffer);
    device->destroy(layer_depth);
    device->destroy(layer_color);
  }
  layer_framebuffer = {};
  layer_depth = {};
  layer_color = {};
  layer_valid = false;
  layer_width = layer_height = layer_content_width = layer_content_height = 0;
}

// Puts the formats, sample count and scale back to their initial values, so the record looks as it
// did before a pipeline was made.
void RendererImpl::release_composite_pipeline() {
  if (device) {
    device->destroy(composite_pipeline);
    device->destroy(composite_shader);
    device->destroy(composite_quad);
    device->destroy(composite_sampler);
  }
  composite_pipeline = {};
  composite_shader = {};
  composite_quad = {};
  composite_sampler = {};
  composite_ready = false;
  composite_color_format = composite_depth_format = kNoFormat;
  composite_sample_count = 0;
  composite_uv_scale[0] = composite_uv_scale[1] = -1;
}

namespace {

// Values outside the three listed become RGBA8, so an unknown number from a host still gives a
// usable format.
GpuPixelFormat color_format_of(GpuPixelFormat f) {
  switch (f) {
    case GpuPixelFormat::BGRA8:
    case GpuPixelFormat::Depth:
    case GpuPixelFormat::DepthStencil: return f;
    default: return GpuPixelFormat::RGBA8;
  }
}

GpuPixelFormat depth_format_of(GpuPixelFormat f) {
  switch (f) {
    case GpuPixelFormat::RGBA8:
    case GpuPixelFormat::BGRA8:
    case GpuPixelFormat::Depth: return f;
    default: return GpuPixelFormat::DepthStencil;
  }
}

void log_error(char const* text) { detail::log_msg(LogLevel::Error, text); }

}  // namespace

}  // namespace detail

using detail::RendererImpl;

Renderer::Renderer() : impl_(std::make_unique<RendererImpl>()) {}

Renderer::~Renderer() {
  shutdown();
  // shutdown returns early on a renderer that was never initialised, and then the list is still
  // uncleared.
  impl_->list.clear();
}

bool Renderer::ready() const { return impl_->ready; }
void Renderer::set_clear_color(Color color) { impl_->clear_color = color; }
Color Renderer::clear_color() const { return impl_->clear_color; }
RenderStats const& Renderer::stats() const { return impl_->stats; }
// Null before init and after shutdown; a pointer kept across shutdown dangles.
Painter* Renderer::painter() { return impl_->painter.get(); }

Rect Renderer::caret_rect(detail::RenderDocument& document) const { return document.caret_rect(impl_->painter.get()); }

// An event may lay a changed page out with the painter, images included.
DispatchResult Renderer::dispatch(detail::RenderDocument& document, Event const& event) const {
  // Named so that it lives until dispatch returns; a temporary would restore the previous loader
  // before the layout ran.
  detail::DocumentImages const images(*impl_, document);
  return document.dispatch(event, impl_->painter.get());
}

void Renderer::init_gl() {
  RendererImpl& d = *impl_;
  if (d.ready) return;
  detail::HostStateScope host(d.owns_gpu_layer);
  if (!d.device) {
    d.device = gfx::Device::create();
    if (!d.device) return detail::log_error("[quorvex] init_gl: no OpenGL 3.3 core context is current");
  }
  auto backend = gfx::create_vg_backend(*d.device, gfx::vg_flags::Antialias | gfx::vg_flags::StencilStrokes);
  // Taken before the move, because the vector context owns the backend from then on.
  gfx::VgBackend* raw = backend.get();
  d.vg = vg::Context::create(std::move(backend), true);
  if (!d.vg) {
    // In host mode the device stays, and shutdown releases it later.
    if (!d.owns_gpu_layer) d.device.reset();
    return detail::log_error("[quorvex] vector context creation failed");
  }
  d.backend = raw;
  d.fonts = std::make_unique<vg::FontStore>();
  detail::register_default_font(*d.fonts);
  d.painter = detail::make_vector_painter(*d.vg, *d.fonts);
  d.painter->set_native_image_wrapper([raw](uint64_t texture, int32_t w, int32_t h, vg::ImageFlags flags) {
    // The texture name is cut to 32 bits below, so 4294967296 would turn into 0; larger values
    // give image 0 instead.
    if (texture > UINT32_MAX) return int32_t(0);
    return raw->wrap_texture(gfx::Texture{uint32_t(texture)}, {}, w, h, flags);
  });
  d.images->bind(d.painter.get(), std::this_thread::get_id());
  d.ready = true;
}

void Renderer::init_embedded(GpuContext const& context, Allocator const* allocator) {
  RendererImpl& d = *impl_;
  if (d.ready) return;
  if (context.backend != kOpenGlBackend)
    return detail::log_error(
        "[quorvex] init_embedded: GpuContext backend does not match the backend Quorvex was compiled for; rebuild "
        "with the matching QUORVEX_BACKEND.");
  d.color_format = detail::color_format_of(context.color_format);
  d.depth_format = detail::depth_format_of(context.depth_format);
  if (allocator && allocator->alloc && allocator->free) {
    d.allocator = *allocator;
    d.has_allocator = true;
  }
  {
    // The flag is not set yet, so the scope is forced on, and it closes before init_gl opens its
    // own.
    detail::HostStateScope host(true);
    d.device = gfx::Device::create();
  }
  if (!d.device) return detail::log_error("[quorvex] init_embedded: graphics layer setup failed");
  // Must precede init_gl, which reads it for its scope and its failure path.
  d.owns_gpu_layer = true;
  init_gl();
}

void Renderer::shutdown() {
  RendererImpl& d = *impl_;
  d.images->release_all();
  // owns_gpu_layer alone is enough to go on: init_embedded may have made the device before init_gl
  // failed.
  if (!d.ready && !d.owns_gpu_layer) return;
  detail::HostStateScope host(d.owns_gpu_layer && d.device);
  // Users go before what they use: the painter draws with the vector context and fonts, and the
  // layer needs both the context and the device to be released.
  d.painter.reset();
  d.release_root_layer();
  d.release_composite_pipeline();
  d.vg.reset();
  d.backend = nullptr;
  d.fonts.reset();
  d.ready = false;
  d.device.reset();
  d.owns_gpu_layer = false;
  // The next init lays the document out again.
  d.force_layout = true;
  d.has_list = false;
  d.list.clear();
}

ImageHandle Renderer::create_image_rgba(int width, int height, std::span<uint8_t const> rgba) {
  // Other threads get an empty handle and never touch the context.
  detail::HostStateScope host(impl_->owns_gpu_layer && impl_->ready && impl_->images->is_render_thread());
  return impl_->images->create_image(width, height, rgba);
}

}  // namespace quorvex

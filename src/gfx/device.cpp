// Device creation and teardown, handle validity, error reporting.
#include <cstring>
#include <new>

#include "gfx/device_impl.hpp"
#include "quorvex/log.hpp"

namespace quorvex::gfx {

// Sets up a device's OpenGL objects in the caller's current context, tears them down, and resolves
// or retires the handles that name resources. create builds the Impl in memory from mem::allocate
// and passes it to a Device, whose destructor has to release it by hand in the same two steps.
// Handles go through the pools in Impl: a lookup yields a record or null, and a removal yields the
// record whose OpenGL name is then deleted. Destroying a buffer, program or pipeline can also
// reset the pass state cached in Impl.
void Device::Impl::fail(char const* what, std::string_view detail_text, char const* label) noexcept {
  try {
    // With what "a", detail "b" and label "c" the text becomes "gfx: a (c): b".
    error.assign("gfx: ");
    error.append(what);
    if (label && *label) {
      error.append(" (");
      error.append(label);
      error.append(")");
    }
    if (!detail_text.empty()) {
      error.append(": ");
      error.append(detail_text);
    }
    quorvex::detail::log_msg(LogLevel::Error, error.c_str());
  } catch (...) {
    // Building the text can run out of memory; what is already a complete string, so it can still
    // be logged.
    quorvex::detail::log_msg(LogLevel::Error, what);
  }
}

Device::Device(Impl* impl) noexcept : impl_(impl) {}

std::unique_ptr<Device> Device::create(DeviceDesc const& desc, std::string_view* error) noexcept {
  // No Impl exists yet to hold an error, so the caller gets a view of the text itself. Pass string
  // literals only, since the view outlives this call.
  auto report = [&](char const* text) -> std::unique_ptr<Device> {
    quorvex::detail::log_msg(LogLevel::Error, text);
    if (error) *error = text;
    return nullptr;
  };
  // epoxy answers 0 without a current context.
  if (!epoxy_is_desktop_gl() || epoxy_gl_version() < 33)
    return report("gfx: an OpenGL 3.3 core context must be current");

  void* mem_block = mem::allocate(sizeof(Impl), alignof(Impl));
  if (!mem_block) return report("gfx: out of memory");
  Impl* impl = new (mem_block) Impl();

  // epoxy reports ten times the major version plus the minor, so 43 is OpenGL 4.3, where object
  // labels became core.
  impl->has_debug_labels = epoxy_gl_version() >= 43 || epoxy_has_gl_extension("GL_KHR_debug");
  glGenVertexArrays(1, &impl->vao);
  // The core profile cannot draw without a bound vertex array object, so this one is left bound.
  glBindVertexArray(impl->vao);

  glGenSamplers(1, &impl->default_sampler);
  // OpenGL's default minifying filter expects mip levels, and a texture without them would be
  // incomplete.
  glSamplerParameteri(impl->default_sampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glSamplerParameteri(impl->default_sampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glSamplerParameteri(impl->default_sampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glSamplerParameteri(impl->default_sampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

  GLint align = 256;
  glGetIntegerv(GL_UNIFORM_BUFFER_OFFSET_ALIGNMENT, &align);
  impl->uniform_align = align > 0 ? uint32_t(align) : 256;
  // A request for 1000 bytes is raised to 65536, while 100000 stays as it is.
  impl->uniform_ring_size = desc.uniform_ring_bytes < 65536 ? 65536 : desc.uniform_ring_bytes;
  glGenBuffers(1, &impl->uniform_ring);
  glBindBuffer(GL_UNIFORM_BUFFER, impl->uniform_ring);
  glBufferData(GL_UNIFORM_BUFFER, impl->uniform_ring_size, nullptr, GL_STREAM_DRAW);
  glBindBuffer(GL_UNIFORM_BUFFER, 0);

  // Tightly packed rows for every upload and read-back.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // Both alignments default to 4, which would pad a row of three one-byte texels to 4 bytes.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);

  // An error flag stays set until it is read, so one check covers all the calls above.
  if (glGetError() != GL_NO_ERROR) {
    impl->~Impl();
    mem::deallocate(mem_block);
    return report("gfx: OpenGL setup failed");
  }
  Device* device = new (std::nothrow) Device(impl);
  if (!device) {
    impl->~Impl();
    mem::deallocate(mem_block);
    return report("gfx: out of memory");
  }
  return std::unique_ptr<Device>(device);
}

Device::~Device() {
  Impl& d = *impl_;
  // An open pass is ended while the objects it uses still exist.
  if (d.in_pass) end_pass();
  // for_each skips freed slots, so names already deleted through destroy are not deleted twice.
  // Pipelines own no OpenGL object and need no loop.
  d.programs.for_each([](detail::ProgramRec& r) { glDeleteProgram(r.gl); });
  d.framebuffers.for_each([](detail::FramebufferRec& r) { glDeleteFramebuffers(1, &r.gl); });
  d.samplers.for_each([](detail::SamplerRec& r) { glDeleteSamplers(1, &r.gl); });
  d.textures.for_each([](detail::TextureRec& r) { glDeleteTextures(1, &r.gl); });
  d.buffers.for_each([](detail::BufferRec& r) { glDeleteBuffers(1, &r.gl); });
  glDeleteBuffers(1, &d.uniform_ring);
  glDeleteSamplers(1, &d.default_sampler);
  glBindVertexArray(0);
  glDeleteVertexArrays(1, &d.vao);
  impl_->~Impl();
  mem::deallocate(impl_);
}

// A first handle 0x00010001 stops resolving once destroyed, because its slot moves to generation 2
// and is next handed out as 0x00020001.
bool Device::valid(Buffer h) const noexcept { return impl_->buffers.get(h.id) != nullptr; }
bool Device::valid(Texture h) const noexcept { return impl_->textures.get(h.id) != nullptr; }
bool Device::valid(Sampler h) const noexcept { return impl_->samplers.get(h.id) != nullptr; }
bool Device::valid(Framebuffer h) const noexcept { return impl_->framebuffers.get(h.id) != nullptr; }
bool Device::valid(Program h) const noexcept { return impl_->programs.get(h.id) != nullptr; }
bool Device::valid(Pipeline h) const noexcept { return impl_->pipelines.get(h.id) != nullptr; }

void Device::destroy(Buffer h) noexcept {
  detail::BufferRec r;
  // remove copies the record out before resetting the slot, which keeps the name available for
  // deletion.
  if (impl_->buffers.remove(h.id, &r)) glDeleteBuffers(1, &r.gl);
  if (impl_->bindings.vertex_buffer.id == h.id) impl_->bindings_set = false;
}

void Device::destroy(Texture h) noexcept {
  detail::TextureRec r;
  if (impl_->textures.remove(h.id, &r)) glDeleteTextures(1, &r.gl);
}

void Device::destroy(Sampler h) noexcept {
  detail::SamplerRec r;
  if (impl_->samplers.remove(h.id, &r)) glDeleteSamplers(1, &r.gl);
}

void Device::destroy(Framebuffer h) noexcept {
  detail::FramebufferRec r;
  if (impl_->framebuffers.remove(h.id, &r)) glDeleteFramebuffers(1, &r.gl);
}

void Device::destroy(Program h) noexcept {
  detail::ProgramRec r;
  // A stale handle returns here and leaves the cached pipeline state alone.
  if (!impl_->programs.remove(h.id, &r)) return;
  glDeleteProgram(r.gl);
  // A later program may get the same OpenGL name: forget which one is in use.
  impl_->state_known = false;
  impl_->pipeline_id = 0;
  impl_->pipeline = nullptr;
}

void Device::destroy(Pipeline h) noexcept {
  // Destroying a pipeline other than the current one leaves the cached pair untouched.
  if (impl_->pipelines.remove(h.id, nullptr) && impl_->pipeline_id == h.id) {
    impl_->pipeline_id = 0;
    impl_->pipeline = nullptr;
  }
}

uint32_t Device::gl_name(Texture h) const noexcept {
  auto const* r = impl_->textures.get(h.id);
  return r ? r->gl : 0;
}

uint32_t Device::gl_name(Framebuffer h) const noexcept {
  auto const* r = impl_->framebuffers.get(h.id);
  return r ? r->gl : 0;
}

// The view points into the stored string, so it holds only until the next failure or clear_error
// changes that string.
std::string_view Device::last_error() const noexcept { return {impl_->error.data(), impl_->error.size()}; }

// The uniform ring and default sampler live outside the pools and are not counted.
ResourceCounts Device::live_counts() const noexcept {
  ResourceCounts c;
  c.buffers = impl_->buffers.live();
  c.textures = impl_->textures.live();
  c.samplers = impl_->samplers.live();
  c.framebuffers = impl_->framebuffers.live();
  c.programs = impl_->programs.live();
  c.pipelines = impl_->pipelines.live();
  return c;
}

// Counting starts at 1 while a new buffer's append_frame is 0, so a fresh buffer never looks as if
// it was appended to in the current frame.
uint64_t Device::frame_index() const noexcept { return impl_->frame; }

}  // namespace quorvex::gfx

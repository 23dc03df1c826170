// Buffers, textures, samplers and framebuffers.
#include <cstring>

#include "gfx/device_impl.hpp"

namespace quorvex::gfx {

namespace {

struct TexFormat {
  GLenum internal, format, type;
  // Size of one pixel in client memory; update_texture uses it to turn a row stride in bytes into
  // pixels.
  uint32_t bytes;
};

TexFormat tex_format(PixelFormat f) {
  switch (f) {
    case PixelFormat::R8: return {GL_R8, GL_RED, GL_UNSIGNED_BYTE, 1};
    case PixelFormat::Depth24Stencil8: return {GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, 4};
    case PixelFormat::RGBA8: break;
  }
  return {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 4};
}

GLenum gl_usage(BufferUsage u) {
  switch (u) {
    case BufferUsage::Immutable: return GL_STATIC_DRAW;
    case BufferUsage::Stream: return GL_STREAM_DRAW;
    case BufferUsage::Dynamic: break;
  }
  return GL_DYNAMIC_DRAW;
}

GLint gl_filter(Filter f) { return f == Filter::Nearest ? GL_NEAREST : GL_LINEAR; }

// Always picks a mipmapped filter. Textures without mipmaps still work with it, because
// make_texture limits them to level 0 and the choice between levels then has a single candidate.
GLint gl_min_filter(Filter min, Filter mip) {
  if (min == Filter::Nearest) return mip == Filter::Nearest ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_LINEAR;
  return mip == Filter::Nearest ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR_MIPMAP_LINEAR;
}

GLint gl_wrap(Wrap w) {
  switch (w) {
    case Wrap::Repeat: return GL_REPEAT;
    case Wrap::MirroredRepeat: return GL_MIRRORED_REPEAT;
    case Wrap::ClampToEdge: break;
  }
  return GL_CLAMP_TO_EDGE;
}

char const* framebuffer_status_text(GLenum status) {
  switch (status) {
    case GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT: return "incomplete attachment";
    case GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT: return "missing attachment";
    case GL_FRAMEBUFFER_UNSUPPORTED: return "unsupported combination of formats";
    case GL_FRAMEBUFFER_INCOMPLETE_MULTISAMPLE: return "incomplete multisample";
    case GL_FRAMEBUFFER_INCOMPLETE_DRAW_BUFFER: return "incomplete draw buffer";
    case GL_FRAMEBUFFER_INCOMPLETE_READ_BUFFER: return "incomplete read buffer";
    default: return "incomplete";
  }
}

// A driver with a lower limit of its own raises an error in glTexImage2D, which make_texture
// checks for.
constexpr int32_t kMaxTextureSide = 16384;

}  // namespace

// Writes into the buffer currently bound to the target without waiting for the GPU. The caller
// must make sure that no issued draw still reads the range; the uniform ring and append_buffer do
// so by moving forward and replacing the storage when they start over. The size must not be 0, as
// OpenGL refuses to map an empty range.
void detail::write_unsynchronized(GLenum target, GLintptr offset, GLsizeiptr size, void const* data) {
  void* p = glMapBufferRange(target, offset, size,
                             GL_MAP_WRITE_BIT | GL_MAP_UNSYNCHRONIZED_BIT | GL_MAP_INVALIDATE_RANGE_BIT);
  if (p) {
    std::memcpy(p, data, size_t(size));
    // A false result from glUnmapBuffer means the mapped contents were lost, so the data is sent
    // again below. The same path serves when mapping fails.
    if (glUnmapBuffer(target) == GL_TRUE) return;
  }
  glBufferSubData(target, offset, size, data);
}

// ---- buffers -------------------------------------------------------------------------------

Buffer Device::make_buffer(BufferDesc const& desc) noexcept {
  Impl& d = *impl_;
  if (desc.size == 0 || desc.size > (uint64_t(1) << 31)) {
    d.fail("buffer size out of range", {}, desc.label);
    return {};
  }
  detail::BufferRec r;
  r.size = desc.size;
  r.usage = desc.usage;
  glGenBuffers(1, &r.gl);
  glBindBuffer(GL_ARRAY_BUFFER, r.gl);
  // Null data is allowed and leaves the contents undefined until an update or append fills them.
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(desc.size), desc.data, gl_usage(desc.usage));
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  // glBufferData returns nothing, so the error flag is how a failed allocation shows.
  if (glGetError() != GL_NO_ERROR) {
    glDeleteBuffers(1, &r.gl);
    d.fail("buffer creation failed", {}, desc.label);
    return {};
  }
  d.label(GL_BUFFER, r.gl, desc.label);
  uint32_t id = d.buffers.add(r);
  if (!id) {
    glDeleteBuffers(1, &r.gl);
    d.fail("too many buffers", {}, desc.label);
  }
  return Buffer{id};
}

// Writes from the start of the buffer. A smaller size leaves the remaining bytes as they were, and
// then the storage is kept, because replacing it would lose them.
bool Device::update_buffer(Buffer h, void const* data, uint64_t size) noexcept {
  Impl& d = *impl_;
  auto* r = d.buffers.get(h.id);
  if (!r || r->usage == BufferUsage::Immutable || !data || size > r->size) {
    d.fail(r ? "buffer update out of range or on an immutable buffer" : "update of an invalid buffer");
    return false;
  }
  glBindBuffer(GL_ARRAY_BUFFER, r->gl);
  // A whole replacement gets fresh storage first, so draws already issued keep reading the old
  // contents without a stall.
  if (size == r->size) glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(r->size), nullptr, gl_usage(r->usage));
  glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(size), data);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  return true;
}

// Places data after the frame's earlier appends and returns its byte offset, or -1 on failure. An
// append that does not fit starts over at 0 in new storage, where earlier data is reachable only
// to draws already issued. Draw from an append before making another that might start over;
// append_position and buffer_size tell how much room is left.
int64_t Device::append_buffer(Buffer h, void const* data, uint64_t size) noexcept {
  Impl& d = *impl_;
  auto* r = d.buffers.get(h.id);
  if (!r || r->usage != BufferUsage::Stream) {
    d.fail(r ? "append to a buffer that is not a stream buffer" : "append to an invalid buffer");
    return -1;
  }
  if (size > r->size || (size > 0 && !data)) {
    d.fail("append larger than the buffer");
    return -1;
  }
  // The first append after a commit sees an old frame number and starts at 0, which leads to new
  // storage below.
  if (r->append_frame != d.frame) {
    r->append_frame = d.frame;
    r->append_pos = 0;
  }
  // Offsets keep four-byte alignment for every vertex format.
  uint64_t offset = (r->append_pos + 3) & ~uint64_t(3);
  glBindBuffer(GL_ARRAY_BUFFER, r->gl);
  if (offset == 0 || offset + size > r->size) {
    // Orphan: new storage for this frame's data, the old stays with the draws issued from it.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(r->size), nullptr, GL_STREAM_DRAW);
    offset = 0;
  }
  // An empty append skips the write, since a range of 0 bytes cannot be mapped, but still returns
  // a valid offset.
  if (size) detail::write_unsynchronized(GL_ARRAY_BUFFER, GLintptr(offset), GLsizeiptr(size), data);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  r->append_pos = offset + size;
  return int64_t(offset);
}

// A position from an earlier frame counts as 0, because the next append will start over.
uint64_t Device::append_position(Buffer h) const noexcept {
  auto const* r = impl_->buffers.get(h.id);
  return (r && r->append_frame == impl_->frame) ? r->append_pos : 0;
}

uint64_t Device::buffer_size(Buffer h) const noexcept {
  auto const* r = impl_->buffers.get(h.id);
  return r ? r->size : 0;
}

// ---- textures ------------------------------------------------------------------------------

Texture Device::make_texture(TextureDesc const& desc) noexcept {
  Impl& d = *impl_;
  if (desc.width <= 0 || desc.height <= 0 || desc.width > kMaxTextureSide || desc.height > kMaxTextureSide) {
    d.fail("texture size out of range", {}, desc.label);
    return {};
  }
  TexFormat f = tex_format(desc.format);
  detail::TextureRec r;
  r.width = desc.width;
  r.height = desc.height;
  r.format = desc.format;
  glGenTextures(1, &r.gl);
  glBindTexture(GL_TEXTURE_2D, r.gl);
  // The source rows are tightly packed here. Row length is global unpack state, so it is set
  // explicitly.
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glTexImage2D(GL_TEXTURE_2D, 0, GLint(f.internal), desc.width, desc.height, 0, f.format, f.type,
               desc.format == PixelFormat::Depth24Stencil8 ? nullptr : desc.data);
  // One level unless mipmaps are generated: a texture without its levels would not sample.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glBindTexture(GL_TEXTURE_2D, 0);
  if (glGetError() != GL_NO_ERROR) {
    glDeleteTextures(1, &r.gl);
    d.fail("texture creation failed", {}, desc.label);
    return {};
  }
  d.label(GL_TEXTURE, r.gl, desc.label);
  // Ownership of the OpenGL texture passes to the table on success. When the table is full, the
  // texture must be deleted here, as no handle would lead to it.
  uint32_t id = d.textures.add(r);
  if (!id) {
    glDeleteTextures(1, &r.gl);
    d.fail("too many textures", {}, desc.label);
  }
  return Texture{id};
}

bool Device::update_texture(Texture h, int32_t x, int32_t y, int32_t w, int32_t hh, void const* data,
                            uint32_t row_stride) noexcept {
  Impl& d = *impl_;
  auto* r = d.textures.get(h.id);
  if (!r || r->format == PixelFormat::Depth24Stencil8 || !data) {
    d.fail(r ? "update of a depth-stencil texture or without data" : "update of an invalid texture");
    return false;
  }
  // Subtracting on the right avoids overflow in x + w. In a texture 256 wide, w = 64 allows x up
  // to 192.
  if (x < 0 || y < 0 || w <= 0 || hh <= 0 || x > r->width - w || y > r->height - hh) {
    d.fail("texture update outside the texture");
    return false;
  }
  TexFormat f = tex_format(r->format);
  // OpenGL takes the row length in pixels, so the stride must divide evenly and hold at least w
  // pixels. For RGBA8 with w = 10, a stride of 64 gives 16 pixels and passes, while 42 is refused.
  // A stride of 0 means tightly packed rows.
  if (row_stride != 0 && (row_stride % f.bytes != 0 || row_stride / f.bytes < uint32_t(w))) {
    d.fail("texture update with a bad row stride");
    return false;
  }
  glBindTexture(GL_TEXTURE_2D, r->gl);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, GLint(row_stride / f.bytes));
  glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, w, hh, f.format, f.type, data);
  // Left in place, the row length would apply to later uploads that expect packed rows.
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glBindTexture(GL_TEXTURE_2D, 0);
  return true;
}

// Either output pointer may be null. An invalid handle writes zeros and returns false.
bool Device::texture_size(Texture h, int32_t* width, int32_t* height) const noexcept {
  auto const* r = impl_->textures.get(h.id);
  if (width) *width = r ? r->width : 0;
  if (height) *height = r ? r->height : 0;
  return r != nullptr;
}

// An invalid handle also yields RGBA8, so the result alone does not show that the texture exists.
PixelFormat Device::texture_format(Texture h) const noexcept {
  auto const* r = impl_->textures.get(h.id);
  return r ? r->format : PixelFormat::RGBA8;
}

bool Device::generate_mipmaps(Texture h) noexcept {
  auto* r = impl_->textures.get(h.id);
  if (!r || r->format == PixelFormat::Depth24Stencil8) {
    impl_->fail("mipmaps of an invalid or depth-stencil texture");
    return false;
  }
  glBindTexture(GL_TEXTURE_2D, r->gl);
  // Lifts the limit of level 0 set by make_texture. This must come before glGenerateMipmap, which
  // creates no levels beyond the maximum. Later calls to update_texture change level 0 alone, so
  // the mipmaps must then be generated again.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 1000);
  glGenerateMipmap(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, 0);
  return true;
}

// ---- samplers ------------------------------------------------------------------------------

Sampler Device::make_sampler(SamplerDesc const& desc) noexcept {
  detail::SamplerRec r;
  glGenSamplers(1, &r.gl);
  glSamplerParameteri(r.gl, GL_TEXTURE_MIN_FILTER, gl_min_filter(desc.min_filter, desc.mipmap_filter));
  glSamplerParameteri(r.gl, GL_TEXTURE_MAG_FILTER, gl_filter(desc.mag_filter));
  glSamplerParameteri(r.gl, GL_TEXTURE_WRAP_S, gl_wrap(desc.wrap_u));
  glSamplerParameteri(r.gl, GL_TEXTURE_WRAP_T, gl_wrap(desc.wrap_v));
  uint32_t id = impl_->samplers.add(r);
  if (!id) {
    glDeleteSamplers(1, &r.gl);
    impl_->fail("too many samplers");
  }
  return Sampler{id};
}

// ---- framebuffers --------------------------------------------------------------------------

Framebuffer Device::make_framebuffer(FramebufferDesc const& desc) noexcept {
  Impl& d = *impl_;
  auto const* color = d.textures.get(desc.color.id);
  auto const* ds = d.textures.get(desc.depth_stencil.id);
  // An unset handle means the attachment is not wanted; a handle that is set but does not resolve
  // is an error. With neither texture, the size stays 0 and the status check below reports the
  // missing attachment.
  if ((is_set(desc.color) && !color) || (is_set(desc.depth_stencil) && !ds)) {
    d.fail("framebuffer with an invalid texture", {}, desc.label);
    return {};
  }
  detail::FramebufferRec r;
  r.width = color ? color->width : ds ? ds->width : 0;
  r.height = color ? color->height : ds ? ds->height : 0;
  glGenFramebuffers(1, &r.gl);
  glBindFramebuffer(GL_FRAMEBUFFER, r.gl);
  if (color) glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color->gl, 0);
  if (ds) glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, ds->gl, 0);
  GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  // Left pending, the error would make the next make_buffer or make_texture report a failure that
  // is not its own.
  glGetError();  // attaching a wrong format may also raise an error; the status says it all
  if (status != GL_FRAMEBUFFER_COMPLETE) {
    glDeleteFramebuffers(1, &r.gl);
    d.fail("framebuffer incomplete", framebuffer_status_text(status), desc.label);
    return {};
  }
  // OpenGL may accept attachments of different sizes, so the status does not catch this. The
  // framebuffer has one recorded size, which begin_pass uses for the viewport, the scissor and the
  // vertical flip.
  if (color && ds && (color->width != ds->width || color->height != ds->height)) {
    glDeleteFramebuffers(1, &r.gl);
    d.fail("framebuffer incomplete", "attachments differ in size", desc.label);
    return {};
  }
  d.label(GL_FRAMEBUFFER, r.gl, desc.label);
  uint32_t id = d.framebuffers.add(r);
  if (!id) {
    glDeleteFramebuffers(1, &r.gl);
    d.fail("too many framebuffers", {}, desc.label);
  }
  return Framebuffer{id};
}

}  // namespace quorvex::gfx

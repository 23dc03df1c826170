// The vector back end: GPU objects, textures and the per-frame queues.
#include <algorithm>
#include <cstring>
#include <new>

#include "gfx/vg_backend_impl.hpp"
#include "quorvex/log.hpp"

namespace quorvex::gfx {

using namespace vgb;

namespace {

// Owns the GPU objects and texture table of the vector back end and turns fill, stroke and
// triangle requests into queued records. Each request appends its vertices, path ranges and
// uniform blocks to shared queues, then a call that refers to them by index. Drawing waits until
// flush(), which replays the calls in order and empties the queues; cancel() empties them without
// drawing. create() has to succeed first, since flush() drops frames while there is no program.
// Images are known by positive integer ids, and 0 stands for no image or a failed creation.
constexpr uint64_t kInitialVertexBytes = 65536 * sizeof(vg::Vertex);

PixelFormat pixel_format(vg::TextureType type) {
  return type == vg::TextureType::Rgba ? PixelFormat::RGBA8 : PixelFormat::R8;
}

bool valid_type(vg::TextureType type) { return type == vg::TextureType::Rgba || type == vg::TextureType::Alpha; }

// Grows a queue by at least `extra` elements with headroom; false when memory runs out.
template <class T>
bool reserve_more(Vector<T>& v, size_t extra, size_t minimum) {
  // Growth adds half the old capacity to the larger of need and minimum. With 100 elements,
  // capacity 128 and 50 more wanted, 150 exceeds 128, so the queue reserves 150 + 64 = 214. An
  // empty queue starts at the minimum or the need, whichever is larger.
  size_t needed = v.size() + extra;
  if (needed <= v.capacity()) return true;
  try {
    v.reserve(std::max(needed, minimum) + v.capacity() / 2);
    return true;
  } catch (std::bad_alloc const&) {
    return false;
  }
}

}  // namespace

// ---- setup ---------------------------------------------------------------------------------

VgBackend::VgBackend(Device& device, uint32_t flags) : impl_(std::make_unique<Impl>(device, flags)) {}

VgBackend::~VgBackend() { impl_->release_all(); }

// Makes no GPU objects, so a non-null result still needs create() before it can draw.
std::unique_ptr<VgBackend> create_vg_backend(Device& device, uint32_t flags) {
  try {
    return std::make_unique<VgBackend>(device, flags);
  } catch (std::bad_alloc const&) {
    return nullptr;
  }
}

bool VgBackend::create() {
  Impl& d = *impl_;
  ProgramDesc p;
  p.vertex_source = kVertexShader;
  p.fragment_source = kFragmentShader;
  // Attribute slots 0 and 1 must match the order in describe(), which feeds them from byte offsets
  // 0 and 8 of a vertex.
  p.attributes[0] = "vertex";
  p.attributes[1] = "tcoord";
  // Block slots 0 and 1 are the ones flush() uploads to. The 16 bytes are its four floats: view
  // width, view height and two zeros.
  p.uniform_blocks[0] = {"VertexUniforms", 16};
  p.uniform_blocks[1] = {"FragmentUniforms", sizeof(FragUniforms)};
  p.textures[0] = "tex";
  p.label = "vg-program";
  d.program = d.device.make_program(p);
  d.vertex_buffer =
      d.device.make_buffer({.size = kInitialVertexBytes, .usage = BufferUsage::Stream, .label = "vg-vertices"});
  if (!is_set(d.program) || !is_set(d.vertex_buffer)) {
    quorvex::detail::log_msg(LogLevel::Error, "vg back end: shader or vertex buffer could not be made");
    d.release_all();
    return false;
  }
  // Bound wherever a draw has no image, so the sampler always reads a defined texture. It
  // holds full coverage: triangles without an image then draw in their paint colour.
  uint8_t full = 255;
  // Made through create_texture(), so it has an ordinary id and an owning record, and
  // release_all() destroys it along with the other textures.
  d.dummy_texture = create_texture(vg::TextureType::Alpha, 1, 1, vg::ImageFlags::None, &full);
  if (!d.dummy_texture) {
    d.release_all();
    return false;
  }
  return true;
}

// Leaves handles unset and containers empty, so the destructor can run it again after a failed
// create() has already done so. Textures wrapped with NoDelete are skipped here and stay with
// whoever made them. The texture id counter is not reset, so old ids do not come back to life.
void VgBackend::Impl::release_all() {
  for (auto& [key, pipe] : pipelines) device.destroy(pipe);
  pipelines.clear();
  for (auto& [id, rec] : textures)
    if (rec.owns_texture) device.destroy(rec.texture);
  textures.clear();
  for (Sampler& s : samplers) {
    device.destroy(s);
    s = {};
  }
  device.destroy(vertex_buffer);
  device.destroy(program);
  vertex_buffer = {};
  program = {};
  dummy_texture = 0;
  clear_queues();
}

Sampler VgBackend::Impl::sampler_for(vg::ImageFlags f) {
  bool nearest = vg::has_flag(f, vg::ImageFlags::Nearest);
  bool mips = vg::has_flag(f, vg::ImageFlags::GenerateMipmaps);
  bool rx = vg::has_flag(f, vg::ImageFlags::RepeatX);
  bool ry = vg::has_flag(f, vg::ImageFlags::RepeatY);
  // Packs the four flags into a slot from 0 to 15, one bit each: nearest with repeat x gives 1 | 4
  // = 5. The sampler is made on first use and then shared by all images with the same four flags.
  int index = int(nearest) | int(mips) << 1 | int(rx) << 2 | int(ry) << 3;
  if (!device.valid(samplers[index])) {
    SamplerDesc s;
    s.min_filter = s.mag_filter = nearest ? Filter::Nearest : Filter::Linear;
    s.mipmap_filter = mips ? s.min_filter : Filter::Nearest;
    s.wrap_u = rx ? Wrap::Repeat : Wrap::ClampToEdge;
    s.wrap_v = ry ? Wrap::Repeat : Wrap::ClampToEdge;
    samplers[index] = device.make_sampler(s);
  }
  return samplers[index];
}

// ---- textures ------------------------------------------------------------------------------

TextureRec const* VgBackend::Impl::find(int32_t image) const {
  // Ids start at 1, so zero and negative values can never name a record.
  if (image <= 0) return nullptr;
  auto it = textures.find(image);
  return it == textures.end() ? nullptr : &it->second;
}

int32_t VgBackend::Impl::add_texture(TextureRec const& rec) {
  if (next_texture_id == INT32_MAX) return 0;
  try {
    // The counter moves only after the insert succeeds, so a failed insert uses up no id. Ids are
    // not reused after deletion: a queued call that names a deleted image cannot pick up a newer
    // texture by accident.
    int32_t id = next_texture_id + 1;
    textures.emplace(id, rec);
    next_texture_id = id;
    return id;
  } catch (std::bad_alloc const&) {
    return 0;
  }
}

int32_t VgBackend::create_texture(vg::TextureType type, int32_t w, int32_t h, vg::ImageFlags flags,
                                  uint8_t const* data) {
  Impl& d = *impl_;
  if (!valid_type(type) || w <= 0 || h <= 0) return 0;
  // Declared outside the branch because `data` may point into it until make_texture() has run.
  // Without caller data the texture starts zeroed instead of undefined.
  Vector<uint8_t> zeros;
  if (!data) {
    try {
      zeros.assign(size_t(w) * size_t(h) * size_t(vg::bytes_per_texel(type)), 0);
    } catch (std::bad_alloc const&) {
      return 0;
    }
    data = zeros.data();
  }
  TextureRec rec;
  rec.texture = d.device.make_texture(
      {.width = w, .height = h, .format = pixel_format(type), .data = data, .label = "vg-texture"});
  if (!is_set(rec.texture)) return 0;
  if (vg::has_flag(flags, vg::ImageFlags::GenerateMipmaps)) d.device.generate_mipmaps(rec.texture);
  rec.sampler = d.sampler_for(flags);
  rec.width = w;
  rec.height = h;
  rec.type = type;
  rec.flags = flags;
  rec.owns_texture = true;
  int32_t id = d.add_texture(rec);
  // Without a record nothing else would hold this handle, so it is destroyed here.
  if (!id) d.device.destroy(rec.texture);
  return id;
}

int32_t VgBackend::wrap_texture(Texture texture, Sampler sampler, int32_t w, int32_t h, vg::ImageFlags flags) {
  Impl& d = *impl_;
  if (!d.device.valid(texture) || w <= 0 || h <= 0) return 0;
  TextureRec rec;
  rec.texture = texture;
  // A sampler that is not valid is replaced by the shared one that matches `flags`.
  rec.sampler = d.device.valid(sampler) ? sampler : d.sampler_for(flags);
  rec.width = w;
  rec.height = h;
  rec.type = vg::TextureType::Rgba;
  rec.flags = flags;
  rec.owns_texture = !vg::has_flag(flags, vg::ImageFlags::NoDelete);
  return d.add_texture(rec);
}

Texture VgBackend::texture_of(int32_t image) const {
  TextureRec const* rec = impl_->find(image);
  return rec ? rec->texture : Texture{};
}

// Only the texture is destroyed, and only if owned; samplers are left alone because other images
// may share them. A call already queued with this id finds no record at flush and draws with the
// dummy texture.
bool VgBackend::delete_texture(int32_t image) {
  Impl& d = *impl_;
  auto it = d.textures.find(image);
  if (image <= 0 || it == d.textures.end()) return false;
  if (it->second.owns_texture) d.device.destroy(it->second.texture);
  d.textures.erase(it);
  return true;
}

// The change goes up at once: OpenGL orders it after draws already issued and before any
// draw issued later, so every flush that follows sees it.
bool VgBackend::update_texture(int32_t image, int32_t x, int32_t y, int32_t w, int32_t h, uint8_t const* data) {
  Impl& d = *impl_;
  TextureRec const* rec = d.find(image);
  if (!rec || !data) return false;
  // Clip the rectangle to the texture; an empty one changes nothing.
  int32_t x0 = std::max(x, 0), y0 = std::max(y, 0);
  // The sum is taken in 64 bits because x + w can exceed the int32_t range. With x = -4 and w = 10
  // the clipped span is 0 to 6, not 0 to 10.
  int32_t x1 = int32_t(std::min<int64_t>(int64_t(x) + w, rec->width));
  int32_t y1 = int32_t(std::min<int64_t>(int64_t(y) + h, rec->height));
  if (x1 <= x0 || y1 <= y0) return true;
  uint32_t bpp = uint32_t(vg::bytes_per_texel(rec->type));
  uint32_t stride = uint32_t(rec->width) * bpp;
  // `data` addresses the whole image, not just the rectangle, so rows are a full texture width
  // apart. For a 256 wide texture at 4 bytes per texel, x0 = 10 and y0 = 2 start at 2 * 1024 + 40
  // = 2088.
  uint8_t const* start = data + size_t(y0) * stride + size_t(x0) * bpp;
  if (!d.device.update_texture(rec->texture, x0, y0, x1 - x0, y1 - y0, start, stride)) return false;
  // The smaller levels are derived from the one just changed and would otherwise keep showing the
  // old content.
  if (vg::has_flag(rec->flags, vg::ImageFlags::GenerateMipmaps)) d.device.generate_mipmaps(rec->texture);
  return true;
}

bool VgBackend::texture_size(int32_t image, int32_t& w, int32_t& h) {
  TextureRec const* rec = impl_->find(image);
  if (!rec) return false;
  w = rec->width;
  h = rec->height;
  return true;
}

// ---- frame ---------------------------------------------------------------------------------

void VgBackend::viewport(float width, float height, float) {
  // Read only at flush, so the last size set before it applies to the whole queued frame.
  impl_->view_size[0] = width;
  impl_->view_size[1] = height;
}

void VgBackend::Impl::clear_queues() {
  // The four queues are emptied together because calls hold indices into the other three.
  calls.clear();
  paths.clear();
  vertices.clear();
  uniforms.clear();
}

void VgBackend::cancel() { impl_->clear_queues(); }

// Reset at the start of each flush, so after an empty or dropped frame the counts are zero and the
// vertex offset is -1.
VgFlushStats const& VgBackend::last_flush() const { return impl_->stats; }
uint32_t VgBackend::flags() const { return impl_->flags; }

// ---- queued calls --------------------------------------------------------------------------

namespace {

// Vertices a path needs: its fan as a list, plus its strip.
size_t path_vertex_count(vg::RenderPath const& p) {
  // A fan of n points makes n - 2 triangles: 5 points become 3 * 3 = 9 list vertices. Fewer than 3
  // points make none.
  size_t n = p.fill.size() >= 3 ? 3 * (p.fill.size() - 2) : 0;
  return n + p.stroke.size();
}

}  // namespace

void VgBackend::fill(vg::Paint const& paint, vg::CompositeState composite, vg::Scissor const& scissor, float fringe,
                     vg::Bounds const& bounds, std::span<vg::RenderPath const> paths) {
  Impl& d = *impl_;
  if (paths.empty()) return;
  Call call;
  // A lone convex path cannot overlap itself or have holes, so it is drawn directly. Several
  // paths, or a concave one, go through the stencil.
  call.kind = (paths.size() == 1 && paths[0].convex) ? CallKind::ConvexFill : CallKind::Fill;
  call.image = paint.image;
  call.blend = convert_blend(composite);

  size_t nverts = 0;
  for (auto const& p : paths) nverts += path_vertex_count(p);
  if (call.kind == CallKind::Fill) nverts += 4;
  size_t nuniforms = call.kind == CallKind::Fill ? 2 : 1;
  // All space is reserved before anything is appended, so the appends below do not have to grow a
  // queue halfway. A failure here leaves the queue contents as they were. `nverts` therefore has
  // to match exactly what the loops below can push.
  if (!reserve_more(d.calls, 1, 128) || !reserve_more(d.paths, paths.size(), 128) ||
      !reserve_more(d.vertices, nverts, 4096) || !reserve_more(d.uniforms, nuniforms, 128))
    return;  // out of memory: the call is dropped

  call.path_offset = uint32_t(d.paths.size());
  call.path_count = uint32_t(paths.size());
  for (auto const& p : paths) {
    PathRec rec;
    // Fans become lists: the pipelines draw lists and strips only.
    if (p.fill.size() >= 3) {
      rec.fill_offset = uint32_t(d.vertices.size());
      for (size_t i = 1; i + 1 < p.fill.size(); ++i) {
        d.vertices.push_back(p.fill[0]);
        d.vertices.push_back(p.fill[i]);
        d.vertices.push_back(p.fill[i + 1]);
      }
      rec.fill_count = uint32_t(d.vertices.size()) - rec.fill_offset;
    }
    if (!p.stroke.empty()) {
      rec.stroke_offset = uint32_t(d.vertices.size());
      d.vertices.insert(d.vertices.end(), p.stroke.begin(), p.stroke.end());
      rec.stroke_count = uint32_t(p.stroke.size());
    }
    d.paths.push_back(rec);
  }

  call.uniform_offset = uint32_t(d.uniforms.size());
  std::optional<ImageInfo> const info = d.image_info(paint.image);
  if (call.kind == CallKind::Fill) {
    // The bounds become a four-vertex strip in the order right-bottom, right-top, left-bottom,
    // left-top for y pointing down. The cover pass draws it over the stencilled area, so it has to
    // enclose all the paths.
    call.triangle_offset = uint32_t(d.vertices.size());
    call.triangle_count = 4;
    d.vertices.push_back({bounds.max_x, bounds.max_y, 0.5f, 1.0f});
    d.vertices.push_back({bounds.max_x, bounds.min_y, 0.5f, 1.0f});
    d.vertices.push_back({bounds.min_x, bounds.max_y, 0.5f, 1.0f});
    d.vertices.push_back({bounds.min_x, bounds.min_y, 0.5f, 1.0f});
    // A stencil fill owns two consecutive blocks: this one for the winding pass, then the paint at
    // uniform_offset + 1 for fringes and cover. flush() relies on that order.
    FragUniforms stencil{};
    stencil.stroke_thr = -1.0f;
    stencil.shader_type = kShadeStencil;
    d.uniforms.push_back(stencil);
  }
  FragUniforms u;
  // Passing the fringe as the width makes stroke_mult (0.5 + 0.5) = 1 for a positive fringe. The
  // result is ignored: an unknown image still leaves a usable block.
  convert_paint(u, paint, scissor, fringe, fringe, -1.0f, info ? &*info : nullptr);
  d.uniforms.push_back(u);
  // Queued last, once the paths, vertices and uniforms it indexes are in place.
  d.calls.push_back(call);
}

void VgBackend::stroke(vg::Paint const& paint, vg::CompositeState composite, vg::Scissor const& scissor, float fringe,
                       float stroke_width, std::span<vg::RenderPath const> paths) {
  Impl& d = *impl_;
  if (paths.empty()) return;
  Call call;
  call.kind = CallKind::Stroke;
  call.image = paint.image;
  call.blend = convert_blend(composite);
  size_t nverts = 0;
  // Only the strips count; any fill points in the paths are ignored for strokes.
  for (auto const& p : paths) nverts += p.stroke.size();
  bool stencil = (d.flags & vg_flags::StencilStrokes) != 0;
  if (!reserve_more(d.calls, 1, 128) || !reserve_more(d.paths, paths.size(), 128) ||
      !reserve_more(d.vertices, nverts, 4096) || !reserve_more(d.uniforms, stencil ? 2 : 1, 128))
    return;

  call.path_offset = uint32_t(d.paths.size());
  call.path_count = uint32_t(paths.size());
  for (auto const& p : paths) {
    PathRec rec;
    if (!p.stroke.empty()) {
      rec.stroke_offset = uint32_t(d.vertices.size());
      d.vertices.insert(d.vertices.end(), p.stroke.begin(), p.stroke.end());
      rec.stroke_count = uint32_t(p.stroke.size());
    }
    d.paths.push_back(rec);
  }
  call.uniform_offset = uint32_t(d.uniforms.size());
  std::optional<ImageInfo> const info = d.image_info(paint.image);
  FragUniforms u;
  // The block at uniform_offset serves the soft edge and stencil clear passes, and the stricter
  // one after it serves the base pass, although the base pass is drawn first.
  convert_paint(u, paint, scissor, stroke_width, fringe, -1.0f, info ? &*info : nullptr);
  d.uniforms.push_back(u);
  if (stencil) {
    // The base pass keeps only fully covered fragments; the second draws the soft edges.
    convert_paint(u, paint, scissor, stroke_width, fringe, 1.0f - 0.5f / 255.0f, info ? &*info : nullptr);
    d.uniforms.push_back(u);
  }
  d.calls.push_back(call);
}

void VgBackend::triangles(vg::Paint const& paint, vg::CompositeState composite, vg::Scissor const& scissor,
                          std::span<vg::Vertex const> vertices, float fringe) {
  Impl& d = *impl_;
  if (vertices.empty()) return;
  if (!reserve_more(d.calls, 1, 128) || !reserve_more(d.vertices, vertices.size(), 4096) ||
      !reserve_more(d.uniforms, 1, 128))
    return;
  Call call;
  call.kind = CallKind::Triangles;
  call.image = paint.image;
  call.blend = convert_blend(composite);
  call.triangle_offset = uint32_t(d.vertices.size());
  call.triangle_count = uint32_t(vertices.size());
  d.vertices.insert(d.vertices.end(), vertices.begin(), vertices.end());
  call.uniform_offset = uint32_t(d.uniforms.size());
  std::optional<ImageInfo> const info = d.image_info(paint.image);
  FragUniforms u;
  convert_paint(u, paint, scissor, 1.0f, fringe, -1.0f, info ? &*info : nullptr);
  // Replaces the image or gradient type that convert_paint() chose, while its matrices, colours
  // and texture type stay in use.
  u.shader_type = kShadeTriangles;
  if (!info) u.tex_type = kTexAlpha;  // the dummy texture's full coverage: plain paint colour
  d.uniforms.push_back(u);
  d.calls.push_back(call);
}

}  // namespace quorvex::gfx

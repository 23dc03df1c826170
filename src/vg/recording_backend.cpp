// The recording back end: keeps calls and texture contents in memory.
#include "vg/recording_backend.hpp"

#include <algorithm>
#include <cstring>

namespace quorvex::vg {
namespace {

// Copies the vertices into vectors the recording owns, so a stored call stays readable after the
// caller reuses the memory behind its spans.
std::vector<RecordingBackend::Path> copy_paths(std::span<RenderPath const> paths) {
  std::vector<RecordingBackend::Path> out;
  out.reserve(paths.size());
  for (RenderPath const& p : paths) {
    RecordingBackend::Path rp;
    rp.fill.assign(p.fill.begin(), p.fill.end());
    rp.stroke.assign(p.stroke.begin(), p.stroke.end());
    rp.convex = p.convex;
    rp.closed = p.closed;
    out.push_back(std::move(rp));
  }
  return out;
}

}  // namespace

RecordingBackend::~RecordingBackend() {
  // The flag belongs to the caller and must outlive this object; null means nobody is watching.
  if (destroyed_) *destroyed_ = true;
}

bool RecordingBackend::create() {
  ops.push_back(Op::Create);
  return !fail_create_;
}

// Ids count up from 1 and are not handed out again after a delete, which leaves 0 free to mean
// failure. A refused size uses up no id, though the attempt still shows in ops.
int32_t RecordingBackend::create_texture(TextureType type, int32_t w, int32_t h, ImageFlags flags,
                                         uint8_t const* data) {
  ops.push_back(Op::CreateTexture);
  if (w <= 0 || h <= 0) return 0;
  Texture t;
  t.type = type;
  t.w = w;
  t.h = h;
  t.flags = flags;
  // Widened before multiplying: 50000 x 50000 texels is 2.5 billion, past the range of int32_t.
  // When data is given it must hold this many bytes.
  size_t const bytes = size_t(w) * size_t(h) * size_t(bytes_per_texel(type));
  if (data)
    t.pixels.assign(data, data + bytes);
  else
    t.pixels.assign(bytes, 0);
  int32_t const id = ++next_id_;
  textures[id] = std::move(t);
  return id;
}

bool RecordingBackend::delete_texture(int32_t image) {
  ops.push_back(Op::DeleteTexture);
  return textures.erase(image) > 0;
}

// A refused update leaves its entry in ops but touches neither the pixels, the texture's counter
// nor the updates list.
bool RecordingBackend::update_texture(int32_t image, int32_t x, int32_t y, int32_t w, int32_t h, uint8_t const* data) {
  ops.push_back(Op::UpdateTexture);
  auto it = textures.find(image);
  if (it == textures.end() || !data) return false;
  Texture& t = it->second;
  if (x < 0 || y < 0 || w <= 0 || h <= 0 || x + w > t.w || y + h > t.h) return false;
  size_t const bpt = size_t(bytes_per_texel(t.type));
  for (int32_t row = y; row < y + h; ++row) {
    // data is laid out like the whole texture, not like the rectangle, so one offset serves source
    // and destination. With one byte per texel, a width of 8, x = 2 and row = 3, both start at
    // byte 3 * 8 + 2 = 26.
    size_t const offset = (size_t(row) * size_t(t.w) + size_t(x)) * bpt;
    std::memcpy(t.pixels.data() + offset, data + offset, size_t(w) * bpt);
  }
  ++t.updates;
  updates.push_back(UpdateRect{image, x, y, w, h});
  return true;
}

bool RecordingBackend::texture_size(int32_t image, int32_t& w, int32_t& h) {
  ops.push_back(Op::TextureSize);
  auto it = textures.find(image);
  if (it == textures.end()) return false;
  w = it->second.w;
  h = it->second.h;
  return true;
}

void RecordingBackend::viewport(float width, float height, float device_pixel_ratio) {
  ops.push_back(Op::Viewport);
  view_width = width;
  view_height = height;
  view_ratio = device_pixel_ratio;
  // Draws queued but not flushed are dropped here; flushed still holds the last flushed frame.
  calls.clear();
}

void RecordingBackend::cancel() {
  ops.push_back(Op::Cancel);
  calls.clear();
  ++cancel_count;
}

void RecordingBackend::flush() {
  ops.push_back(Op::Flush);
  flushed = std::move(calls);
  // A moved-from vector has unspecified contents, so this clear is what guarantees an empty queue.
  calls.clear();
  ++flush_count;
}

void RecordingBackend::fill(Paint const& paint, CompositeState composite, Scissor const& scissor, float fringe,
                            Bounds const& bounds, std::span<RenderPath const> paths) {
  ops.push_back(Op::Fill);
  Call c;
  c.kind = CallKind::Fill;
  c.paint = paint;
  c.composite = composite;
  c.scissor = scissor;
  c.fringe = fringe;
  c.bounds = bounds;
  c.paths = copy_paths(paths);
  calls.push_back(std::move(c));
}

void RecordingBackend::stroke(Paint const& paint, CompositeState composite, Scissor const& scissor, float fringe,
                              float stroke_width, std::span<RenderPath const> paths) {
  ops.push_back(Op::Stroke);
  // bounds keeps its default in a stroke call, as stroke_width does in a fill.
  Call c;
  c.kind = CallKind::Stroke;
  c.paint = paint;
  c.composite = composite;
  c.scissor = scissor;
  c.fringe = fringe;
  c.stroke_width = stroke_width;
  c.paths = copy_paths(paths);
  calls.push_back(std::move(c));
}

void RecordingBackend::triangles(Paint const& paint, CompositeState composite, Scissor const& scissor,
                                 std::span<Vertex const> vertices, float fringe) {
  ops.push_back(Op::Triangles);
  Call c;
  c.kind = CallKind::Triangles;
  c.paint = paint;
  c.composite = composite;
  c.scissor = scissor;
  c.fringe = fringe;
  c.vertices.assign(vertices.begin(), vertices.end());
  calls.push_back(std::move(c));
}

}  // namespace quorvex::vg

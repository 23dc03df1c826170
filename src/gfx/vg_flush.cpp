// Pipelines of the vector back end and the replay of a queued frame.
#include <algorithm>

#include "gfx/vg_backend_impl.hpp"
#include "quorvex/log.hpp"

namespace quorvex::gfx {

using namespace vgb;

namespace {

// Replays the queued frame into the current pass, building pipelines as they are needed. flush()
// uploads all vertices in one append, then walks the calls in order and turns each into one or
// more passes. Before each pass a local helper applies the pipeline, uniforms and bindings,
// skipping uploads that are already in effect. Passes share the stencil buffer and expect it to be
// zero when a call begins, so stencil calls end with a pass that zeroes what they touched. The
// queues are emptied on every return path.
bool same_blend(BlendKey const& a, BlendKey const& b) {
  return a.src_rgb == b.src_rgb && a.dst_rgb == b.dst_rgb && a.src_alpha == b.src_alpha && a.dst_alpha == b.dst_alpha;
}

// The single failure operation fills both failure fields, so callers name just one.
StencilFace face(CompareFunc compare, StencilOp fail, StencilOp pass) { return {compare, fail, fail, pass}; }

PipelineDesc describe(Kind kind, BlendKey const& blend, Program program) {
  PipelineDesc p;
  p.program = program;
  p.stride = sizeof(vg::Vertex);
  p.attributes[0] = {VertexFormat::Float2, 0, true};
  // The texture coordinate follows a position of two 4-byte floats, hence offset 8.
  p.attributes[1] = {VertexFormat::Float2, 8, true};
  p.blend.enabled = true;
  p.blend.src_rgb = blend.src_rgb;
  p.blend.dst_rgb = blend.dst_rgb;
  p.blend.src_alpha = blend.src_alpha;
  p.blend.dst_alpha = blend.dst_alpha;
  p.label = "vg-pipeline";
  StencilState& s = p.stencil;
  switch (kind) {
    case Kind::ConvexFill:
    case Kind::Triangles: p.primitive = Primitive::Triangles; break;
    case Kind::Fringe: p.primitive = Primitive::TriangleStrip; break;
    case Kind::StencilFill:
      // Nonzero rule: front faces count up, back faces down; nothing reaches the colour.
      p.primitive = Primitive::Triangles;
      p.color_write = color_mask::None;
      s.enabled = true;
      // Wrapping matters because a back face may come first: in an 8-bit stencil 0 goes down to
      // 255 and a front face brings it back to 0. Clamping would stop at 0 and end at 1, filling a
      // hole.
      s.front = face(CompareFunc::Always, StencilOp::Keep, StencilOp::IncrementWrap);
      s.back = face(CompareFunc::Always, StencilOp::Keep, StencilOp::DecrementWrap);
      break;
    case Kind::StencilAa:
      p.primitive = Primitive::TriangleStrip;
      s.enabled = true;
      // Both faces share one state, so the winding of a strip does not matter. The stencil is only
      // tested here, not changed.
      s.front = s.back = face(CompareFunc::Equal, StencilOp::Keep, StencilOp::Keep);
      break;
    case Kind::Cover:
      p.primitive = Primitive::TriangleStrip;
      s.enabled = true;
      // Paints where the windings do not cancel: +1 and +1 give 2 and are painted, +1 and -1 give
      // 0 and are not. Zeroing on either outcome readies the stencil for the next call.
      s.front = s.back = face(CompareFunc::NotEqual, StencilOp::Zero, StencilOp::Zero);
      break;
    case Kind::StrokeBase:
      p.primitive = Primitive::TriangleStrip;
      s.enabled = true;
      // The first strip to reach a pixel finds 0, draws and raises it to 1. A later overlapping
      // strip then fails the test, so a translucent stroke does not darken where it crosses
      // itself.
      s.front = s.back = face(CompareFunc::Equal, StencilOp::Keep, StencilOp::IncrementClamp);
      break;
    case Kind::StencilClear:
      p.primitive = Primitive::TriangleStrip;
      p.color_write = color_mask::None;
      s.enabled = true;
      s.front = s.back = face(CompareFunc::Always, StencilOp::Zero, StencilOp::Zero);
      break;
    case Kind::Count: break;
  }
  return p;
}

}  // namespace

// Looks for a cached pipeline with the same kind and blend factors, and makes one if there is
// none. A failed creation is not cached, so the next request tries again.
Pipeline VgBackend::Impl::pipeline(Kind kind, BlendKey const& blend) {
  for (auto const& [key, pipe] : pipelines)
    if (key.kind == kind && same_blend(key.blend, blend)) return pipe;
  Pipeline pipe = device.make_pipeline(describe(kind, blend, program));
  // Every combination is kept: there are at most a few dozen in practice (kinds times
  // composite operations), and a pipeline made for one draw only would leak or stall.
  if (is_set(pipe)) {
    try {
      pipelines.push_back({{kind, blend}, pipe});
    } catch (...) {
      // The cache would have been the only holder of this handle, so it is destroyed if it cannot
      // be stored.
      device.destroy(pipe);
      return {};
    }
  }
  return pipe;
}

void VgBackend::flush() {
  Impl& d = *impl_;
  d.stats = {};
  if (d.calls.empty()) {
    d.clear_queues();
    return;
  }
  if (!d.device.in_pass() || !is_set(d.program)) {
    // Logged once in the life of the back end, not once per frame.
    if (!d.warned_outside_pass)
      quorvex::detail::log_msg(LogLevel::Error, "vg back end: flush outside a pass; the frame is dropped");
    d.warned_outside_pass = true;
    d.clear_queues();
    return;
  }

  // All of the frame's vertices go up in one append. The device restarts a stream buffer on
  // fresh storage when its rest is too small, so only a frame larger than the whole buffer
  // makes it grow.
  uint64_t needed = d.vertices.size() * sizeof(vg::Vertex);
  uint64_t capacity = d.device.buffer_size(d.vertex_buffer);
  // Doubles until the frame fits: from room for 65536 vertices, a frame of 150000 goes through
  // 131072 to 262144. The old buffer is destroyed only once the new one exists, so a failure costs
  // this frame but keeps a working buffer.
  if (needed > capacity) {
    while (capacity < needed) capacity *= 2;
    Buffer grown = d.device.make_buffer({.size = capacity, .usage = BufferUsage::Stream, .label = "vg-vertices"});
    if (!is_set(grown)) {
      d.clear_queues();
      return;
    }
    d.device.destroy(d.vertex_buffer);  // draws already issued keep its storage alive
    d.vertex_buffer = grown;
  }
  int64_t offset = d.device.append_buffer(d.vertex_buffer, d.vertices.data(), needed);
  if (offset < 0) {
    d.clear_queues();
    return;
  }
  d.stats.vertex_offset = offset;
  d.stats.vertices = uint32_t(d.vertices.size());
  d.stats.calls = uint32_t(d.calls.size());

  float view[4] = {d.view_size[0], d.view_size[1], 0, 0};
  bool view_applied = false;
  TextureRec const* bound = nullptr;
  bool bindings_applied = false;
  // No queued block has this index, so the first pass always uploads its uniforms.
  uint32_t bound_uniform = UINT32_MAX;

  // Prepares one pass and returns false when its pipeline cannot be applied, in which case the
  // caller skips the draws.
  auto use = [&](Kind kind, Call const& call, uint32_t uniform, int32_t image) -> bool {
    Pipeline pipe = d.pipeline(kind, call.blend);
    if (!d.device.apply_pipeline(pipe)) return false;
    if (!view_applied) {
      // Uniform blocks stay bound across pipelines: the frame size goes up once.
      d.device.apply_uniforms(0, view, sizeof(view));
      view_applied = true;
    }
    // Passes in a row often share a block: the fringe and cover passes of a fill both use u + 1
    // and upload it once.
    if (uniform != bound_uniform) {
      d.device.apply_uniforms(1, &d.uniforms[uniform], sizeof(FragUniforms));
      bound_uniform = uniform;
    }
    TextureRec const* tex = d.find(image);
    // Covers paints without an image as well as images deleted or made invalid since the call was
    // queued.
    if (!tex || !d.device.valid(tex->texture)) tex = d.find(d.dummy_texture);
    // The vertex buffer is the same for the whole frame, so only a change of texture needs new
    // bindings. Comparing record pointers works because the texture table is not changed during
    // the replay.
    if (!bindings_applied || tex != bound) {
      Bindings b;
      b.vertex_buffer = d.vertex_buffer;
      // Shifts vertex 0 to the start of this frame's data, so draws can use queue indices
      // directly.
      b.vertex_offset = uint64_t(offset);
      if (tex) {
        b.textures[0] = tex->texture;
        b.samplers[0] = tex->sampler;
      }
      d.device.apply_bindings(b);
      bound = tex;
      bindings_applied = true;
    }
    return true;
  };

  for (Call const& call : d.calls) {
    PathRec const* paths = d.paths.data() + call.path_offset;
    uint32_t u = call.uniform_offset;
    switch (call.kind) {
      case CallKind::Fill: {
        // Every path goes into the stencil before any colour is drawn, since a hole appears only
        // when the windings of all paths are summed.
        if (use(Kind::StencilFill, call, u, d.dummy_texture)) {
          for (uint32_t i = 0; i < call.path_count; ++i)
            if (paths[i].fill_count) {
              d.device.draw(int32_t(paths[i].fill_offset), int32_t(paths[i].fill_count));
              ++d.stats.stencil_fills;
            }
        }
        // Has to come before the cover pass: the stencil still marks the interior, which keeps the
        // fringes outside it. After the cover pass has zeroed it, they would blend over the fill
        // as well.
        if ((d.flags & vg_flags::Antialias) && use(Kind::StencilAa, call, u + 1, call.image)) {
          for (uint32_t i = 0; i < call.path_count; ++i)
            if (paths[i].stroke_count) {
              d.device.draw(int32_t(paths[i].stroke_offset), int32_t(paths[i].stroke_count));
              ++d.stats.stencil_fringes;
            }
        }
        if (use(Kind::Cover, call, u + 1, call.image)) {
          d.device.draw(int32_t(call.triangle_offset), int32_t(call.triangle_count));
          ++d.stats.cover_quads;
        }
        break;
      }
      case CallKind::ConvexFill: {
        if (!use(Kind::ConvexFill, call, u, call.image)) break;
        bool fringes = false;
        for (uint32_t i = 0; i < call.path_count; ++i) {
          if (paths[i].fill_count) {
            d.device.draw(int32_t(paths[i].fill_offset), int32_t(paths[i].fill_count));
            ++d.stats.convex_fills;
          }
          fringes = fringes || paths[i].stroke_count > 0;
        }
        // Fringes follow all the fills, so the pipeline changes once per call rather than once per
        // path.
        if (fringes && use(Kind::Fringe, call, u, call.image)) {
          for (uint32_t i = 0; i < call.path_count; ++i)
            if (paths[i].stroke_count) {
              d.device.draw(int32_t(paths[i].stroke_offset), int32_t(paths[i].stroke_count));
              ++d.stats.convex_fringes;
            }
        }
        break;
      }
      case CallKind::Stroke: {
        // The same strips are drawn by each pass of a stroke, so stroke_draws rises by up to three
        // per path.
        auto strips = [&] {
          for (uint32_t i = 0; i < call.path_count; ++i)
            if (paths[i].stroke_count) {
              d.device.draw(int32_t(paths[i].stroke_offset), int32_t(paths[i].stroke_count));
              ++d.stats.stroke_draws;
            }
        };
        if (d.flags & vg_flags::StencilStrokes) {
          // Fully covered fragments once each, then the soft edges where nothing was
          // drawn yet, then the stencil back to zero.
          if (use(Kind::StrokeBase, call, u + 1, call.image)) strips();
          if (use(Kind::StencilAa, call, u, call.image)) strips();
          if (use(Kind::StencilClear, call, u, call.image)) strips();
        } else if (use(Kind::Fringe, call, u, call.image)) {
          // With no stencil to stop it, a stroke that overlaps itself blends more than once there.
          strips();
        }
        break;
      }
      case CallKind::Triangles:
        if (use(Kind::Triangles, call, u, call.image)) {
          d.device.draw(int32_t(call.triangle_offset), int32_t(call.triangle_count));
          ++d.stats.triangle_draws;
        }
        break;
    }
  }
  // Comes after the last draw because the loop reads the queues in place.
  d.clear_queues();
}

}  // namespace quorvex::gfx

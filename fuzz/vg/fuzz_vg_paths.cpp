// A byte stream read as context calls with arbitrary float arguments; every vertex that
// reaches the back end must be finite.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "vg/recording_backend.hpp"
#include "vg/vg.hpp"

namespace {

using namespace quorvex::vg;

// Replays the input as drawing calls on a Context whose back end records what it receives, then
// traps if a recorded vertex is not finite. Reader hands out both operation codes and arguments
// from one stream, so each operation's argument count decides where the next code starts. The
// entry point dispatches on those codes, and check walks the recorded calls once the stream is
// used up.
struct Reader {
  uint8_t const* data;
  size_t size;
  size_t pos = 0;
  bool more() const { return pos < size; }
  // Past the end this gives 0 instead of failing, so an operation cut short by the input still
  // gets all its arguments.
  uint8_t byte() { return pos < size ? data[pos++] : 0; }
  float number() {
    // One tag byte picks a small integer, a scaled value or raw float bits (NaN, inf, ...).
    uint8_t const tag = byte();
    // Tags 0 to 127 give whole numbers from -64 to 63; an exhausted stream therefore reads as -64.
    if (tag < 128) return float(int(tag) - 64);
    // The tag's low four bits set the scale: tag 132 followed by byte 130 gives 2 * 16 / 16 = 2.
    if (tag < 192) return float(int(byte()) - 128) * float(1 << (tag & 15)) / 16.0f;
    uint32_t bits = 0;
    for (int i = 0; i < 4; ++i) bits = bits << 8 | byte();
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
  }
};

void check(RecordingBackend const& rec) {
  for (auto const& call : rec.calls) {
    for (auto const& p : call.paths) {
      for (Vertex const& v : p.fill)
        if (!std::isfinite(v.x) || !std::isfinite(v.y)) __builtin_trap();
      for (Vertex const& v : p.stroke)
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.u)) __builtin_trap();
    }
    if (call.kind == RecordingBackend::CallKind::Fill &&
        (!std::isfinite(call.bounds.min_x) || !std::isfinite(call.bounds.max_y)))
      __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
  auto backend = std::make_unique<RecordingBackend>();
  // Taken before the move, which leaves backend null; check needs this pointer to reach the
  // recorded calls.
  RecordingBackend* rec = backend.get();
  auto ctx = Context::create(std::move(backend));
  Reader in{data, size};
  ctx->begin_frame(256, 256, 1 + float(in.byte() % 3));
  int steps = 0;
  // The pre-increment limits a run to 511 operations, however long the input is.
  while (in.more() && ++steps < 512) {
    switch (in.byte() % 22) {
      case 0: ctx->move_to(in.number(), in.number()); break;
      case 1: ctx->line_to(in.number(), in.number()); break;
      case 2: ctx->bezier_to(in.number(), in.number(), in.number(), in.number(), in.number(), in.number()); break;
      case 3: ctx->quad_to(in.number(), in.number(), in.number(), in.number()); break;
      case 4: ctx->arc_to(in.number(), in.number(), in.number(), in.number(), in.number()); break;
      case 5:
        ctx->arc(in.number(), in.number(), in.number(), in.number(), in.number(), Winding(1 + in.byte() % 2));
        break;
      case 6:
        ctx->rounded_rect_varying(in.number(), in.number(), in.number(), in.number(), in.number(), in.number(),
                                  in.number(), in.number());
        break;
      case 7: ctx->ellipse(in.number(), in.number(), in.number(), in.number()); break;
      case 8: ctx->close_path(); break;
      case 9: ctx->path_winding(Solidity(1 + in.byte() % 2)); break;
      case 10: ctx->fill(); break;
      case 11: ctx->stroke(); break;
      case 12: ctx->transform(in.number(), in.number(), in.number(), in.number(), in.number(), in.number()); break;
      case 13: ctx->set_stroke_width(in.number()); break;
      case 14: ctx->set_line_join(LineJoin(in.byte() % 3)); break;
      case 15: ctx->set_line_cap(LineCap(in.byte() % 3)); break;
      case 16: ctx->set_miter_limit(in.number()); break;
      case 17: ctx->intersect_scissor(in.number(), in.number(), in.number(), in.number()); break;
      case 18: ctx->save(); break;
      case 19: ctx->restore(); break;
      case 20: ctx->begin_path(); break;
      case 21: ctx->set_shape_antialias(in.byte() & 1); break;
    }
  }
  // Draws whatever path the stream left behind, so that geometry built without a closing fill or
  // stroke is checked too.
  ctx->fill();
  ctx->stroke();
  check(*rec);
  ctx->end_frame();
  return 0;
}

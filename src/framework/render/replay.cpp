// Replay of display lists, their bounds, group metadata and the diff of two lists.
//
// Sections:
//   1. Rectangles and matrices
//   2. Replaying one op
//   3. Bounds of ops, ranges and groups
//   4. Whole-list and culled replay
//   5. Diff
//
// Nested transforms are composed the way a painter composes them: a pushed matrix applies to
// a point first, then the transforms pushed before it. Matrix stacks of the bound walks are
// capped at 64 levels; deeper nesting turns culling off inside it rather than guessing.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "framework/render/display_list.hpp"

namespace quorvex::detail {

namespace {

// Replays recorded paint ops onto a painter and works out where on screen they land. Bounds of
// single ops are the base: replay_range_bounds unites them under a MatrixStack, and
// prepare_replay_metadata stores that union for closed transform groups. replay_clipped uses both
// to skip what misses the clip, and display_list_diff_bounds uses them to find the area that
// differs between two lists. The metadata is optional for replay_clipped, which otherwise scans
// for group ends, but without it the diff has no bounds for a changed transform.
constexpr size_t kMaxMatrixDepth = 64;
// The widest result runs from -536870912 to 536870912, a width of 1073741824, which is below
// INT32_MAX.
constexpr double kBoundLimit = double(1 << 29);  // widths of two such edges still fit int32

bool is_push(uint8_t k) {
  return k == uint8_t(PaintOpKind::PushClip) || k == uint8_t(PaintOpKind::PushAlpha) ||
         k == uint8_t(PaintOpKind::PushTransform);
}
bool is_pop(uint8_t k) {
  return k == uint8_t(PaintOpKind::PopClip) || k == uint8_t(PaintOpKind::PopAlpha) ||
         k == uint8_t(PaintOpKind::PopTransform);
}
// The push a pop closes (pushes and pops of one stack are adjacent kinds).
uint8_t push_of(uint8_t pop) { return uint8_t(pop - 1); }

}  // namespace

// ---- 1. Rectangles and matrices -------------------------------------------------------------

bool rects_intersect(Rect const& a, Rect const& b) {
  if (rect_empty(a) || rect_empty(b)) return false;
  // The comparisons are strict, so rectangles that only share an edge do not meet: x 0 with width
  // 10 misses x 10. The sums are 64-bit because x + w can pass the int32 range.
  return int64_t(a.x) < int64_t(b.x) + b.w && int64_t(b.x) < int64_t(a.x) + a.w && int64_t(a.y) < int64_t(b.y) + b.h &&
         int64_t(b.y) < int64_t(a.y) + a.h;
}

Rect rect_union(Rect const& a, Rect const& b) {
  // Empty rectangles are ignored wherever they lie, so callers can start a union from Rect{}
  // without pulling in the origin.
  if (rect_empty(a)) return b;
  if (rect_empty(b)) return a;
  int64_t const x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
  int64_t const x1 = std::max(int64_t(a.x) + a.w, int64_t(b.x) + b.w);
  int64_t const y1 = std::max(int64_t(a.y) + a.h, int64_t(b.y) + b.h);
  return Rect{int32_t(x0), int32_t(y0), int32_t(std::min<int64_t>(x1 - x0, INT32_MAX)),
              int32_t(std::min<int64_t>(y1 - y0, INT32_MAX))};
}

// The result sends a point through p first and then through c. With c a shift by 10 and p a scale
// by 2, x = 3 becomes 3 * 2 + 10 = 16; the other order would give 26.
Mat2x3 compose_pushed(Mat2x3 const& c, Mat2x3 const& p) {
  if (c.is_identity()) return p;
  return Mat2x3{c.a * p.a + c.c * p.b, c.b * p.a + c.d * p.b,       c.a * p.c + c.c * p.d,
                c.b * p.c + c.d * p.d, c.a * p.e + c.c * p.f + c.e, c.b * p.e + c.d * p.f + c.f};
}

namespace {

// A rectangle from edges in doubles, saturated; a NaN edge opens that side completely, so an
// unreadable matrix never makes content look off-screen.
Rect rect_from_edges(double l, double t, double r, double b) {
  // NaN is tested first because it fails both comparisons of clamp and would come out unchanged,
  // and converting NaN to int32_t is undefined. Infinities clamp to the limit.
  auto lo = [](double v) { return std::isnan(v) ? -kBoundLimit : std::clamp(v, -kBoundLimit, kBoundLimit); };
  auto hi = [](double v) { return std::isnan(v) ? kBoundLimit : std::clamp(v, -kBoundLimit, kBoundLimit); };
  double const x0 = lo(l), y0 = lo(t), x1 = hi(r), y1 = hi(b);
  // The casts cut toward zero, so callers round fractional edges outward with floor and ceil
  // beforehand.
  return Rect{int32_t(x0), int32_t(y0), int32_t(x1 - x0), int32_t(y1 - y0)};
}

// Bytes 4 to 27 hold a, b, c, d, e, f in that order, which maps x to a * x + c * y + e.
Mat2x3 op_matrix(PaintOp const& op) {
  return Mat2x3{op.get<float>(4),  op.get<float>(8),  op.get<float>(12),
                op.get<float>(16), op.get<float>(20), op.get<float>(24)};
}

// A bounded stack of saved matrices with an overflow counter, as every bounds walk uses it.
class MatrixStack {
 public:
  explicit MatrixStack(Mat2x3 const& start) : current_(start) {}
  Mat2x3 const& current() const { return current_; }
  bool overflowed() const { return overflow_ > 0; }
  void push(Mat2x3 const& pushed) {
    // The 65th nested push is only counted and current() stays at the matrix of level 64. Callers
    // must therefore check overflowed() before they use current().
    if (overflow_ > 0 || depth_ == kMaxMatrixDepth) {
      ++overflow_;
      return;
    }
    // Saving the old matrix lets pop restore it exactly, even when the pushed one has no inverse,
    // such as a scale by 0.
    saved_[depth_++] = current_;
    current_ = compose_pushed(current_, pushed);
  }
  void pop() {
    // Counted pushes are the innermost ones, so they are taken off first. A pop on an empty stack
    // does nothing.
    if (overflow_ > 0)
      --overflow_;
    else if (depth_ > 0)
      current_ = saved_[--depth_];
  }

 private:
  Mat2x3 current_;
  std::array<Mat2x3, kMaxMatrixDepth> saved_;
  size_t depth_ = 0;
  size_t overflow_ = 0;
};

}  // namespace

// Maps the four corners, takes their extremes and widens the box by a pixel beyond the rounded
// edges. A 10 x 10 rectangle at the origin shifted by 0.5 in x spans 0.5 to 10.5 and gives x -1,
// width 13; in y it gives -1 and height 12. Identity returns the input without that margin.
Rect replay_transform_bounds(Rect const& r, Mat2x3 const& m) {
  if (m.is_identity()) return r;
  double const xs[2] = {double(r.x), double(r.x) + r.w}, ys[2] = {double(r.y), double(r.y) + r.h};
  double min_x = INFINITY, min_y = INFINITY, max_x = -INFINITY, max_y = -INFINITY;
  bool nan = false;
  for (double x : xs)
    for (double y : ys) {
      float const tx = float(m.a * x + m.c * y + m.e), ty = float(m.b * x + m.d * y + m.f);
      // Tracked separately because std::min and std::max keep their first argument when the second
      // is NaN, so the extremes would hide it.
      nan = nan || std::isnan(tx) || std::isnan(ty);
      min_x = std::min<double>(min_x, tx), max_x = std::max<double>(max_x, tx);
      min_y = std::min<double>(min_y, ty), max_y = std::max<double>(max_y, ty);
    }
  if (nan) return rect_from_edges(NAN, NAN, NAN, NAN);
  return rect_from_edges(std::floor(min_x) - 1, std::floor(min_y) - 1, std::ceil(max_x) + 1, std::ceil(max_y) + 1);
}

// ---- 2. Replaying one op --------------------------------------------------------------------

namespace {

// path points either into the list's payload or into copy, so it is valid only while the payload
// is unchanged and this record lives.
struct PathRecord {
  PathPaint paint;
  float const* path = nullptr;
  size_t count = 0;
  std::vector<float> copy;  // used when the record is not float-aligned
};

// Decodes a path record; false when its range or header cannot be read.
bool read_path_record(DisplayList const& list, PaintOp const& op, PathRecord& out) {
  // Widened to 64 bits so that offset + length cannot wrap. The minimum of 36 bytes is nine words:
  // flags, seven floats and the stop count.
  uint64_t const offset = op.get<uint32_t>(4), length = op.get<uint32_t>(8);
  if (offset + length > list.payload.size() || length < 36) return false;
  uint8_t const* rec = list.payload.data() + offset;
  auto f32 = [&](size_t i) {
    float v;
    std::memcpy(&v, rec + 4 * i, 4);
    return v;
  };
  auto u32 = [&](size_t i) {
    uint32_t v;
    std::memcpy(&v, rec + 4 * i, 4);
    return v;
  };
  // Capped so that the fixed stop arrays of PathPaint cannot be overrun.
  uint32_t const n = std::min<uint32_t>(u32(8), PathPaint::kMaxStops);
  // Each stop adds one offset word and one colour word. Two stops make (9 + 4) * 4 = 52 bytes:
  // offsets in words 9 and 10, colours in 11 and 12, and path floats from byte 52.
  size_t const header = (9 + 2 * size_t(n)) * 4;
  if (length < header) return false;
  out.paint = PathPaint{};
  out.paint.kind = uint8_t(u32(0));
  // The shift binds tighter than the mask, so this is bit 8: a first word of 0x0102 means kind 2
  // with repeat on.
  out.paint.repeat = uint8_t(u32(0) >> 8 & 1);
  out.paint.stop_count = uint8_t(n);
  out.paint.x0 = f32(1), out.paint.y0 = f32(2), out.paint.x1 = f32(3), out.paint.y1 = f32(4);
  out.paint.r0 = f32(5), out.paint.r1 = f32(6), out.paint.ry = f32(7);
  for (uint32_t i = 0; i < n; ++i) {
    out.paint.stop_offsets[i] = f32(9 + i);
    uint32_t const c = u32(9 + n + i);
    // The first channel sits in the top byte: 0x1E1E2EFF becomes 30, 30, 46, 255.
    out.paint.stop_colors[i] = Color{uint8_t(c >> 24), uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)};
  }
  // Whole floats only; up to three trailing bytes are dropped.
  out.count = (length - header) / 4;
  uint8_t const* floats = rec + header;
  // Aligned data is borrowed without a copy. Reading floats through a misaligned pointer is
  // undefined, so the other case goes through memcpy.
  if (reinterpret_cast<uintptr_t>(floats) % alignof(float) == 0) {
    out.path = reinterpret_cast<float const*>(floats);
  } else {
    out.copy.resize(out.count);
    std::memcpy(out.copy.data(), floats, out.count * 4);
    out.path = out.copy.data();
  }
  return true;
}

void replay_path(DisplayList const& list, PaintOp const& op, Painter& painter) {
  PathRecord rec;
  // An unreadable record draws nothing, and the replay goes on with the next op.
  if (!read_path_record(list, op, rec)) return;
  if (op.kind() == PaintOpKind::FillPath)
    painter.fill_path(rec.path, rec.count, rec.paint);
  else
    painter.stroke_path(rec.path, rec.count, rec.paint, op.get<float>(20), LineCap(op.bytes[24]),
                        LineJoin(op.bytes[25]));
}

void replay_text_box(DisplayList const& list, PaintOp const& op, Painter& painter) {
  // One byte holds two fractions in sixteenths, x in the high half and y in the low half. With
  // 0x84, a stored position of 10, 20 becomes 10.5, 20.25.
  uint8_t const sub = op.bytes[29];
  float const x = float(op.get<int16_t>(8)) + float(sub >> 4) * 0.0625f;
  float const y = float(op.get<int16_t>(10)) + float(sub & 15) * 0.0625f;
  // Bytes 24 and 26 hold hundredths, the second one signed: 120 is passed as 1.2 and -50 as -0.5.
  painter.draw_text_box(op.get<uint32_t>(4), x, y, list.op_text(op), op.color(12), float(op.get<uint16_t>(22)),
                        float(op.get<uint16_t>(24)) / 100.0f, float(op.get<int16_t>(26)) / 100.0f,
                        Painter::TextAlign(op.bytes[28]));
}

float u16f(PaintOp const& op, size_t o) { return float(op.get<uint16_t>(o)); }
float i16f(PaintOp const& op, size_t o) { return float(op.get<int16_t>(o)); }
float u8f(PaintOp const& op, size_t o) { return float(op.bytes[o]); }

}  // namespace

// Operands are read at fixed byte offsets for each kind. replay_op_bounds reads many of the same
// offsets, so a change to an op's layout must be made in both places.
void replay_op(DisplayList const& list, PaintOp const& op, Painter& p) {
  using K = PaintOpKind;
  switch (op.kind()) {
    case K::FillRect: p.fill_rect(op.rect16(4), op.color(12)); break;
    case K::StrokeRect: p.stroke_rect(op.rect16(4), op.color(12), op.get<float>(16)); break;
    case K::StrokeLine:
      p.stroke_line(op.get<float>(4), op.get<float>(8), op.get<float>(12), op.get<float>(16), op.color(20),
                    op.get<float>(24));
      break;
    case K::FillCircle: p.fill_circle(op.get<float>(4), op.get<float>(8), op.get<float>(12), op.color(16)); break;
    case K::StrokeArc:
      p.stroke_arc(op.get<float>(4), op.get<float>(8), op.get<float>(12), i16f(op, 20), i16f(op, 22), op.color(16),
                   op.get<float>(24));
      break;
    case K::FillRoundedRect: p.fill_rounded_rect(op.rect16(4), op.get<float>(16), op.color(12)); break;
    case K::StrokeRoundedRect:
      p.stroke_rounded_rect(op.rect16(4), op.get<float>(16), op.color(12), op.get<float>(20));
      break;
    case K::FillRoundedRectVarying:
      p.fill_rounded_rect_varying(op.rect16(4), u16f(op, 16), u16f(op, 18), u16f(op, 20), u16f(op, 22), op.color(12));
      break;
    case K::StrokeRoundedRectVarying:
      p.stroke_rounded_rect_varying(op.rect16(4), u16f(op, 16), u16f(op, 18), u16f(op, 20), u16f(op, 22), op.color(12),
                                    op.get<float>(24));
      break;
    case K::LinearGradient:
      p.fill_linear_gradient_rect(op.rect16(4), i16f(op, 12), op.color(20), op.color(24), u8f(op, 14), u8f(op, 15),
                                  u8f(op, 16), u8f(op, 17));
      break;
    case K::RadialGradient:
      p.fill_radial_gradient_rect(op.rect16(4), op.color(20), op.color(24), u8f(op, 12), u8f(op, 13), u8f(op, 14),
                                  u8f(op, 15), u8f(op, 16), u8f(op, 17), u8f(op, 18));
      break;
    case K::LinearStripes:
      p.fill_linear_stripes_rect(op.rect16(4), i16f(op, 12), op.color(20), u16f(op, 14), u8f(op, 16), u8f(op, 17),
                                 u8f(op, 18), u8f(op, 19));
      break;
    case K::Grid:
      p.fill_grid_rect(op.rect16(4), op.color(20), u16f(op, 12), u16f(op, 14), u8f(op, 16), u8f(op, 17), u8f(op, 18),
                       u8f(op, 19));
      break;
    case K::BoxShadow:
      p.fill_box_shadow(op.rect16(4), u16f(op, 24), op.color(12), i16f(op, 16), i16f(op, 18), i16f(op, 20),
                        i16f(op, 22), op.bytes[26] != 0);
      break;
    case K::Text:
      p.draw_text(op.get<uint32_t>(4), Point{op.get<int16_t>(8), op.get<int16_t>(10)}, list.op_text(op), op.color(12));
      break;
    case K::TextBox: replay_text_box(list, op, p); break;
    case K::Image: p.draw_image(op.get<uint32_t>(4), op.rect16(8), op.rect16(16)); break;
    case K::NativeImage:
      // The 64-bit handle fills bytes 4 to 11, which is why the rectangle starts at 12 here and
      // not at 8 as for Image.
      p.draw_native_image(op.get<uint64_t>(4), op.get<uint16_t>(20), op.get<uint16_t>(22), op.bytes[24] != 0,
                          op.rect16(12));
      break;
    case K::PushClip: p.push_clip(op.rect16(4)); break;
    case K::PopClip: p.pop_clip(); break;
    case K::PushAlpha: p.push_alpha(op.get<float>(4)); break;
    case K::PopAlpha: p.pop_alpha(); break;
    case K::PushTransform: p.push_transform(op_matrix(op)); break;
    case K::PopTransform: p.pop_transform(); break;
    case K::FillPath:
    case K::StrokePath: replay_path(list, op, p); break;
    default: break;  // unknown kinds draw nothing
  }
}

// ---- 3. Bounds of ops, ranges and groups ----------------------------------------------------

bool replay_op_bounds(DisplayList const& list, size_t index, Rect& out) {
  // A non-empty entry in text_bounds wins over the op's own fields. An empty or absent entry falls
  // through, so text_bounds may be shorter than ops.
  if (index < list.text_bounds.size() && !rect_empty(list.text_bounds[index])) {
    out = list.text_bounds[index];
    return true;
  }
  // False means that the extent is not known, not that nothing is painted: replay_clipped draws
  // such an op, and the diff gives up when one has changed.
  if (index >= list.ops.size() || list.ops[index].kind_byte() >= kPaintOpKindCount) return false;
  PaintOp const& op = list.ops[index];
  using K = PaintOpKind;
  auto grown = [](Rect r, double g) {
    return rect_from_edges(r.x - g, r.y - g, double(r.x) + r.w + g, double(r.y) + r.h + g);
  };
  switch (op.kind()) {
    case K::FillRect:
    case K::FillRoundedRect:
    case K::FillRoundedRectVarying:
    case K::LinearGradient:
    case K::RadialGradient:
    case K::LinearStripes:
    case K::Grid:
    // A clip's bounds are its own rectangle, so a clip that misses the replay area lets
    // replay_clipped skip everything inside it.
    case K::PushClip: out = op.rect16(4); return true;
    case K::StrokeRect:
    case K::StrokeRoundedRect:
    case K::StrokeRoundedRectVarying: {
      // The stroke width follows the corner data, so its offset depends on the kind: 16 without
      // radii, 20 after one float, 24 after four 16-bit values.
      size_t const width_at = op.kind() == K::StrokeRect ? 16 : op.kind() == K::StrokeRoundedRect ? 20 : 24;
      // Grows each side by the full width, rounded up: a width of 1.5 around x 10, width 20 gives
      // x 8, width 24.
      out = grown(op.rect16(4), std::ceil(double(op.get<float>(width_at))));
      return true;
    }
    case K::StrokeLine: {
      // A width of 3 gives a margin of 4, so a line from 0,0 to 10,0 covers x -4 to 14 and y -4 to
      // 4.
      double const p = std::ceil(double(op.get<float>(24))) + 1;
      double const x1 = op.get<float>(4), y1 = op.get<float>(8), x2 = op.get<float>(12), y2 = op.get<float>(16);
      out = rect_from_edges(std::floor(std::min(x1, x2)) - p, std::floor(std::min(y1, y2)) - p,
                            std::ceil(std::max(x1, x2)) + p, std::ceil(std::max(y1, y2)) + p);
      return true;
    }
    case K::FillCircle: {
      double const cx = op.get<float>(4), cy = op.get<float>(8), r = op.get<float>(12);
      out =
          rect_from_edges(std::floor(cx - r) - 1, std::floor(cy - r) - 1, std::ceil(cx + r) + 1, std::ceil(cy + r) + 1);
      return true;
    }
    case K::StrokeArc: {
      double const cx = op.get<float>(4), cy = op.get<float>(8);
      // The angles are ignored; the box of the full circle covers whatever part is swept.
      double const e = double(op.get<float>(12)) + op.get<float>(24) + 1;
      out = rect_from_edges(std::floor(cx - e), std::floor(cy - e), std::ceil(cx + e), std::ceil(cy + e));
      return true;
    }
    case K::BoxShadow: {
      Rect const box = op.rect16(4);
      // Negative values count as 0, so they never shrink the box: 8 at byte 20 and -4 at byte 22
      // give a margin of 10.
      double const g = std::max<double>(op.get<int16_t>(22), 0) + std::max<double>(op.get<int16_t>(20), 0) + 2;
      Rect shifted = box;
      shifted.x += op.get<int16_t>(16);
      shifted.y += op.get<int16_t>(18);
      out = grown(shifted, g);
      // An inset shadow paints inside its box whatever its offsets.
      if (op.bytes[26] != 0) out = rect_union(out, grown(box, 1));
      return true;
    }
    case K::Text: {
      // A zero width or height counts as unknown bounds, so such text is drawn and not culled.
      Rect const r{op.get<int16_t>(8), op.get<int16_t>(10), op.get<uint16_t>(22), op.get<uint16_t>(24)};
      out = r;
      return r.w != 0 && r.h != 0;
    }
    case K::TextBox: {
      // The height sits at 30 because bytes 24 to 29 already carry other text box fields.
      Rect const r{op.get<int16_t>(8), op.get<int16_t>(10), op.get<uint16_t>(22), op.get<uint16_t>(30)};
      out = r;
      return r.w != 0 && r.h != 0;
    }
    case K::Image: out = op.rect16(8); return true;
    case K::NativeImage: out = op.rect16(12); return true;
    case K::FillPath:
    case K::StrokePath:
      // Uses the box stored in the op and does not decode the path itself.
      out = Rect{op.get<int16_t>(12), op.get<int16_t>(14), op.get<int16_t>(16), op.get<int16_t>(18)};
      return true;
    default: return false;
  }
}

namespace {
// The op's bounds as they land on screen under m; false when it has none.
bool screen_bounds(DisplayList const& list, size_t index, Mat2x3 const& m, Rect& out) {
  if (!replay_op_bounds(list, index, out)) return false;
  out = replay_transform_bounds(out, m);
  return true;
}
}  // namespace

// m is the matrix in force at begin, and out is in the space m maps to. An empty range gives an
// empty rectangle and true. The walk fails only when it meets an op other than a transform push or
// pop beyond the 64-level cap.
bool replay_range_bounds(DisplayList const& list, size_t begin, size_t end, Mat2x3 m, Rect& out) {
  out = Rect{};
  end = std::min(end, list.ops.size());
  MatrixStack stack(m);
  for (size_t i = begin; i < end; ++i) {
    uint8_t const k = list.ops[i].kind_byte();
    if (k == uint8_t(PaintOpKind::PushTransform)) {
      stack.push(op_matrix(list.ops[i]));
      continue;
    }
    if (k == uint8_t(PaintOpKind::PopTransform)) {
      stack.pop();
      continue;
    }
    if (stack.overflowed()) return false;
    // A clip paints nothing by itself. It is not used to shrink the union either, so the result
    // can be larger than what shows.
    if (k == uint8_t(PaintOpKind::PushClip)) continue;
    Rect r;
    if (screen_bounds(list, i, stack.current(), r)) out = rect_union(out, r);
  }
  return true;
}

void prepare_replay_metadata(DisplayList& list) {
  size_t const n = list.ops.size();
  // Everything starts unmatched, and both arrays get one entry per op, which is what
  // metadata_ready tests.
  list.groups.assign(n, ReplayGroup{});
  list.clip_ends.assign(n, kNoIndex);
  std::vector<uint32_t> clips, transforms;
  size_t clip_overflow = 0;
  // Pass 1: matching pops. Transforms are matched with an unbounded stack, which gives the
  // same pairs as a forward scan from each push in linear time.
  for (size_t i = 0; i < n && i < kNoIndex; ++i) {
    switch (list.ops[i].kind()) {
      case PaintOpKind::PushClip:
        // Clips nested deeper than 64 are only counted and keep kNoIndex; replay_clipped then
        // finds their end by counting nested clips.
        if (clip_overflow > 0 || clips.size() == kMaxMatrixDepth)
          ++clip_overflow;
        else
          clips.push_back(uint32_t(i));
        break;
      case PaintOpKind::PopClip:
        if (clip_overflow > 0) {
          --clip_overflow;
        } else if (!clips.empty()) {
          list.clip_ends[clips.back()] = uint32_t(i);
          clips.pop_back();
        }
        break;
      case PaintOpKind::PushTransform: transforms.push_back(uint32_t(i)); break;
      case PaintOpKind::PopTransform:
        if (!transforms.empty()) {
          list.groups[transforms.back()].end = uint32_t(i);
          transforms.pop_back();
        }
        break;
      default: break;
    }
  }
  // Pass 2: the bounds of each closed transform group, outside the group.
  for (size_t t = 0; t < n; ++t) {
    ReplayGroup& g = list.groups[t];
    // A push that is never closed has no range to measure and stays without bounds.
    if (g.end == kNoIndex) continue;
    Rect b;
    // Starts from the group's own matrix alone, so the bounds are in the space around the push,
    // and users still have to apply the matrix in force there. Nested groups are walked again for
    // each enclosing group: an op three groups deep is visited three times.
    if (replay_range_bounds(list, t + 1, g.end, op_matrix(list.ops[t]), b)) {
      g.bounds = b;
      g.has_bounds = true;
    }
  }
}

// ---- 4. Whole-list and culled replay --------------------------------------------------------

namespace {

// Forwards pushes and only the pops that close the innermost open push, so a malformed list
// cannot unwind state the painter had before the replay.
class BalancedReplay {
 public:
  BalancedReplay(DisplayList const& list, Painter& painter) : list_(list), painter_(painter) {}
  ~BalancedReplay() {
    // Pushes left open are closed so the painter's stacks come out as they went in.
    while (!open_.empty()) {
      uint8_t const k = open_.back();
      open_.pop_back();
      PaintOp pop;
      // The reverse of push_of. A pop has no operands, so the kind byte is enough.
      pop.bytes[0] = uint8_t(k + 1);
      replay_op(list_, pop, painter_);
    }
  }
  void op(PaintOp const& op) {
    uint8_t const k = op.kind_byte();
    if (is_pop(k)) {
      // Only the innermost push can be closed. In PushClip, PushAlpha, PopClip the last op is
      // dropped, and the destructor later closes the alpha and then the clip.
      if (open_.empty() || open_.back() != push_of(k)) return;
      open_.pop_back();
    } else if (is_push(k)) {
      open_.push_back(k);
    }
    replay_op(list_, op, painter_);
  }

 private:
  DisplayList const& list_;
  Painter& painter_;
  std::vector<uint8_t> open_;
};

bool metadata_ready(DisplayList const& list) {
  // Only sizes are compared, so code that changes ops in place must run prepare_replay_metadata
  // again.
  return list.groups.size() == list.ops.size() && list.clip_ends.size() == list.ops.size();
}

// The matching pop_transform of the push at i, by scanning; kNoIndex when there is none.
size_t scan_group_end(DisplayList const& list, size_t i) {
  // Counts nested pushes passed on the way; the pop met at depth 0 is the match. For push, push,
  // pop, pop the scan from index 0 returns 3.
  size_t depth = 0;
  for (size_t k = i + 1; k < list.ops.size(); ++k) {
    uint8_t const kind = list.ops[k].kind_byte();
    if (kind == uint8_t(PaintOpKind::PushTransform))
      ++depth;
    else if (kind == uint8_t(PaintOpKind::PopTransform) && depth-- == 0)
      return k;
  }
  return kNoIndex;
}

}  // namespace

void replay_list(DisplayList const& list, Painter& painter) {
  BalancedReplay replay(list, painter);
  for (PaintOp const& op : list.ops) replay.op(op);
}

// Draws an op unless its bounds are known to miss clip, and skips whole transform groups and clip
// ranges where it can. clip is in the coordinates in force at the start of the list, as the matrix
// stack starts at identity. Each op is counted once, as replayed or culled; pops that
// BalancedReplay drops still count as replayed.
ReplayCounts replay_clipped(DisplayList const& list, Painter& painter, Rect const& clip) {
  ReplayCounts counts;
  bool const meta = metadata_ready(list);
  MatrixStack stack(Mat2x3{});
  size_t skip = 0;
  BalancedReplay replay(list, painter);
  auto draw = [&](size_t i) {
    replay.op(list.ops[i]);
    ++counts.replayed;
  };
  size_t const n = list.ops.size();
  for (size_t i = 0; i < n; ++i) {
    uint8_t const k = list.ops[i].kind_byte();
    // Inside a culled clip whose end is not recorded, skip is the clip nesting depth, and the pop
    // that brings it to 0 is culled too. Transforms passed here do not reach the stack, so they
    // must be balanced within the clip.
    if (skip > 0) {
      if (k == uint8_t(PaintOpKind::PushClip)) ++skip;
      if (k == uint8_t(PaintOpKind::PopClip)) --skip;
      ++counts.culled;
      continue;
    }
    if (k == uint8_t(PaintOpKind::PushTransform)) {
      // Beyond the cap the current matrix is no longer the real one, so groups there are drawn
      // without a test.
      if (!stack.overflowed()) {
        size_t end = kNoIndex;
        bool known = false;
        Rect b;
        Mat2x3 const composed = compose_pushed(stack.current(), op_matrix(list.ops[i]));
        if (meta && list.groups[i].end != kNoIndex) {
          end = list.groups[i].end;
          if (list.groups[i].has_bounds) {
            // Stored bounds already include the group's own matrix, so only the outer one is
            // applied; using composed would apply it twice.
            b = replay_transform_bounds(list.groups[i].bounds, stack.current());
            known = true;
          }
        } else {
          end = scan_group_end(list, i);
        }
        // This walk starts from composed, so b comes out in screen space directly.
        if (end != kNoIndex && !known) known = replay_range_bounds(list, i + 1, end, composed, b);
        if (end != kNoIndex && known && !rects_intersect(b, clip)) {
          // Push and pop are both counted: a push at 5 with its pop at 9 culls 5 ops. The loop
          // then goes on at 10, and the stack needs no pop because the push never reached it.
          counts.culled += uint32_t(end - i + 1);
          i = end;
          continue;
        }
      }
      stack.push(op_matrix(list.ops[i]));
      draw(i);
      continue;
    }
    if (k == uint8_t(PaintOpKind::PopTransform)) {
      stack.pop();
      draw(i);
      continue;
    }
    Rect r;
    // The overflow test comes first because the bounds would otherwise use a stale matrix. Pops
    // and PushAlpha normally have no bounds and so are drawn.
    if (stack.overflowed() || !screen_bounds(list, i, stack.current(), r) || rects_intersect(r, clip)) {
      draw(i);
      continue;
    }
    ++counts.culled;
    if (k == uint8_t(PaintOpKind::PushClip)) {
      if (meta && list.clip_ends[i] != kNoIndex) {
        // The push was counted just above, so this adds the rest: a push at 3 with its pop at 7
        // gives 1 + 4 = 5.
        counts.culled += uint32_t(list.clip_ends[i] - i);
        i = list.clip_ends[i];
      } else {
        skip = 1;
      }
    }
  }
  return counts;
}

// ---- 5. Diff --------------------------------------------------------------------------------

namespace {

struct OpBounds {
  Rect rect;
  bool has = false;
};

void collect_screen_bounds(DisplayList const& list, std::vector<OpBounds>& out) {
  size_t const n = list.ops.size();
  out.assign(n, OpBounds{});
  bool const meta = list.groups.size() == n;
  MatrixStack stack(Mat2x3{});
  auto keep = [&](size_t i, Rect const& r) {
    // An empty rectangle is stored as no bounds, so a change to such an op makes the diff invalid.
    if (!rect_empty(r)) out[i] = OpBounds{r, true};
  };
  for (size_t i = 0; i < n; ++i) {
    uint8_t const k = list.ops[i].kind_byte();
    if (stack.overflowed()) {
      // The identity is a placeholder; while overflowed, push only counts and ignores the matrix.
      if (k == uint8_t(PaintOpKind::PushTransform)) stack.push(Mat2x3{});
      if (k == uint8_t(PaintOpKind::PopTransform)) stack.pop();
      continue;
    }
    if (k == uint8_t(PaintOpKind::PushTransform)) {
      // The push stands for its whole group. When only the matrix changes, the ops inside still
      // compare equal, so this entry alone marks their old and new places.
      if (meta && list.groups[i].has_bounds) keep(i, replay_transform_bounds(list.groups[i].bounds, stack.current()));
      stack.push(op_matrix(list.ops[i]));
      continue;
    }
    // Left without bounds, so a changed alpha makes the diff invalid.
    if (k == uint8_t(PaintOpKind::PushAlpha)) continue;
    Rect r;
    if (screen_bounds(list, i, stack.current(), r)) keep(i, r);
    if (k == uint8_t(PaintOpKind::PopTransform)) stack.pop();
  }
}

// Payload ranges compared under the rule that two unreadable ranges are equal and an
// unreadable one equals a readable one only when it is empty.
bool same_payload(DisplayList const& a, uint64_t a_off, DisplayList const& b, uint64_t b_off, uint64_t length) {
  bool const a_ok = a_off + length <= a.payload.size(), b_ok = b_off + length <= b.payload.size();
  if (!a_ok && !b_ok) return true;
  if (!a_ok || !b_ok) return length == 0;
  return length == 0 || std::memcmp(a.payload.data() + a_off, b.payload.data() + b_off, length) == 0;
}

// Bytes equal outside [mask, mask + 4).
bool same_bytes_except(PaintOp const& a, PaintOp const& b, size_t mask) {
  return std::memcmp(a.bytes, b.bytes, mask) == 0 &&
         std::memcmp(a.bytes + mask + 4, b.bytes + mask + 4, sizeof(a.bytes) - mask - 4) == 0;
}

bool same_op(DisplayList const& pa, PaintOp const& a, DisplayList const& pb, PaintOp const& b) {
  uint8_t const k = a.kind_byte();
  if (k != b.kind_byte()) return false;
  // The payload offset is left out of the comparison because equal text may be stored at 40 in one
  // list and 96 in the other. The length is among the compared bytes, so a's length holds for
  // both.
  if (k == uint8_t(PaintOpKind::Text) || k == uint8_t(PaintOpKind::TextBox))
    return same_bytes_except(a, b, 16) &&
           same_payload(pa, a.get<uint32_t>(16), pb, b.get<uint32_t>(16), a.get<uint16_t>(20));
  if (k == uint8_t(PaintOpKind::FillPath) || k == uint8_t(PaintOpKind::StrokePath))
    return same_bytes_except(a, b, 4) &&
           same_payload(pa, a.get<uint32_t>(4), pb, b.get<uint32_t>(4), a.get<uint32_t>(8));
  // Compares raw bytes, so 0.0 and -0.0 count as different, and an image op is judged by its
  // handle, not its pixels.
  return std::memcmp(a.bytes, b.bytes, sizeof(a.bytes)) == 0;
}

int64_t area(Rect const& r) { return rect_empty(r) ? 0 : int64_t(r.w) * r.h; }

// A fill_rect that only grew or shrank from its top-left corner changed just the strip between
// its old and new edge.
bool resize_strip(PaintOp const& a, Rect const& ra, PaintOp const& b, Rect const& rb, Rect& strip) {
  // Works on screen bounds. A rectangle at x 10 that grows from width 100 to 120 at the same
  // height gives a strip from x 110, 20 wide.
  if (a.kind() != PaintOpKind::FillRect || b.kind() != PaintOpKind::FillRect) return false;
  if (a.get<uint32_t>(12) != b.get<uint32_t>(12) || ra.x != rb.x || ra.y != rb.y) return false;
  if (ra.h == rb.h) {
    int32_t const r0 = std::min(ra.x + ra.w, rb.x + rb.w), r1 = std::max(ra.x + ra.w, rb.x + rb.w);
    strip = Rect{r0, ra.y, r1 - r0, ra.h};
  } else if (ra.w == rb.w) {
    int32_t const b0 = std::min(ra.y + ra.h, rb.y + rb.h), b1 = std::max(ra.y + ra.h, rb.y + rb.h);
    strip = Rect{ra.x, b0, ra.w, b1 - b0};
  } else {
    // With both sizes changed the difference is L-shaped, so the caller falls back to the union.
    return false;
  }
  return !rect_empty(strip);
}

}  // namespace

// Ops are paired by index, without looking for moves: an inserted op shifts the later ones, and
// these are then compared with different neighbours.
DisplayListDiff display_list_diff_bounds(DisplayList const& previous, DisplayList const& current) {
  DisplayListDiff diff;
  std::vector<OpBounds> old_bounds, new_bounds;
  collect_screen_bounds(previous, old_bounds);
  collect_screen_bounds(current, new_bounds);
  size_t const shared = std::min(previous.ops.size(), current.ops.size());
  for (size_t i = 0; i < shared; ++i) {
    PaintOp const& a = previous.ops[i];
    PaintOp const& b = current.ops[i];
    if (same_op(previous, a, current, b)) continue;
    ++diff.changed_ops;
    // Without both extents the damage cannot be bounded, so the result is marked invalid. The
    // early return means changed_ops counts only up to this op.
    if (!old_bounds[i].has || !new_bounds[i].has) {
      diff.valid = false;
      if (diff.first_kind == 255) diff.first_kind = a.kind_byte();
      return diff;
    }
    Rect const& ra = old_bounds[i].rect;
    Rect const& rb = new_bounds[i].rect;
    if (diff.first_kind == 255) {
      diff.first_kind = a.kind_byte();
      diff.first_old_bounds = ra;
      diff.first_new_bounds = rb;
    }
    Rect strip;
    bool const resized = resize_strip(a, ra, b, rb, strip);
    Rect const changed = resized ? strip : rect_union(ra, rb);
    if (area(changed) > area(diff.largest_bounds)) {
      diff.largest_bounds = changed;
      diff.largest_kind = resized ? 0 : a.kind_byte();
    }
    // A moved or repainted op damages both its old place, which must be redrawn, and its new one;
    // a resized fill damages only the strip.
    diff.bounds = resized ? rect_union(diff.bounds, strip) : rect_union(rect_union(diff.bounds, ra), rb);
  }
  // The tail holds removed ops when the old list is longer and added ones otherwise. They extend
  // the bounds without adding to changed_ops, and one without bounds, such as a pop, makes the
  // diff invalid.
  std::vector<OpBounds> const& longer = previous.ops.size() > shared ? old_bounds : new_bounds;
  for (size_t i = shared; i < longer.size(); ++i) {
    if (!longer[i].has) {
      diff.valid = false;
      return diff;
    }
    diff.bounds = rect_union(diff.bounds, longer[i].rect);
  }
  return diff;
}

}  // namespace quorvex::detail

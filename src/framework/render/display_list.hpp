// The display list: a frame's painting recorded as fixed 32-byte ops, replayed onto any painter,
// bounded per op and per group, and compared with the previous frame's list.
//
// Rules of this area:
// - Every op is built in a zeroed 32-byte record with fixed little-endian fields, so two lists
//   compare (and hash) byte by byte. Texts and paths live in one side payload, addressed by
//   offset and length; the comparison masks only those offset fields.
// - Values that do not fit a field are clamped, never wrapped, so content far down a long page
//   cannot come back on screen; values that fit are recorded exactly.
// - Translations are folded into the coordinates as they are recorded, so ops under a scroll are
//   stored in window coordinates and the clamping above only ever loses what is off screen. Any
//   other transform is recorded with its origin chosen to keep what lands in the window near the
//   recorded origin.
// - Readers never trust the list: unknown kinds, payload ranges outside the payload and pops
//   without their push are skipped; malformed structure only costs more painting.
// - Render thread only. Image handles kept by a list are shared with the image registry.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "quorvex/painter.hpp"

namespace quorvex::detail {

enum class PaintOpKind : uint8_t {
  FillRect = 0,
  StrokeRect = 1,
  StrokeLine = 2,
  FillCircle = 3,
  StrokeArc = 4,
  FillRoundedRect = 5,
  StrokeRoundedRect = 6,
  FillRoundedRectVarying = 7,
  StrokeRoundedRectVarying = 8,
  LinearGradient = 9,
  RadialGradient = 10,
  LinearStripes = 11,
  Grid = 12,
  BoxShadow = 13,
  Text = 14,
  TextBox = 15,
  Image = 16,
  NativeImage = 17,
  PushClip = 18,
  PopClip = 19,
  PushAlpha = 20,
  PopAlpha = 21,
  PushTransform = 22,
  PopTransform = 23,
  FillPath = 24,
  StrokePath = 25,
};
inline constexpr uint8_t kPaintOpKindCount = 26;
inline constexpr uint32_t kNoIndex = 0xFFFFFFFFu;
// Rectangle edges are clamped to the record's signed 16-bit range. A rectangle whose extent still
// does not fit its 16-bit width or height (one that spans most of that range) has its edges
// clamped to [-kCoordLimit, kCoordLimit - 1] instead, a window that holds any viewport.
inline constexpr int32_t kCoordLimit = 16384;
// Longest text a text op keeps (its length field is 16 bits); longer texts are cut at a UTF-8
// character boundary.
inline constexpr size_t kMaxOpText = 65535;
// Largest offset, in whole pixels, the recorder folds translations into (every whole number up
// to it is exact as a float); beyond it a transform is recorded as it is.
inline constexpr int32_t kMaxMoveOffset = 1 << 24;

// One recorded op: byte 0 the kind, the rest fixed fields (see display_list.cpp for the layout).
struct PaintOp {
  uint8_t bytes[32] = {};

  uint8_t kind_byte() const { return bytes[0]; }
  PaintOpKind kind() const { return PaintOpKind(bytes[0]); }

  template <class T>
  T get(size_t offset) const {
    T v;
    std::memcpy(&v, bytes + offset, sizeof(T));
    return v;
  }
  template <class T>
  void put(size_t offset, T v) {
    std::memcpy(bytes + offset, &v, sizeof(T));
  }
  // Four int16 fields x, y, w, h, sign-extended.
  Rect rect16(size_t offset) const;
  void put_rect16(size_t offset, Rect const& r);
  // r<<24 | g<<16 | b<<8 | a as a little-endian uint32.
  Color color(size_t offset) const;
  void put_color(size_t offset, Color c);
};
static_assert(sizeof(PaintOp) == 32);

struct ReplayGroup {
  uint32_t end = kNoIndex;  // index of the matching pop_transform of a push_transform
  Rect bounds;              // the group's contents in the coordinates outside the group
  bool has_bounds = false;
};

struct DisplayList {
  std::vector<PaintOp> ops;
  std::vector<uint8_t> payload;
  std::vector<ImageHandle> images;  // keeps images drawn through handles alive
  std::vector<Rect> text_bounds;    // per op; measured box of text ops, zero elsewhere
  std::vector<ReplayGroup> groups;  // per op, from prepare_replay_metadata
  std::vector<uint32_t> clip_ends;  // per op: matching pop_clip of a push_clip, else kNoIndex
  uint64_t hash = 0;                // FNV-1a 64 of ops then payload, set when finished

  // Empties everything (keeping capacity) and releases the kept images.
  void clear();
  uint64_t compute_hash() const;
  // The text of a text op; empty when its range lies outside the payload.
  std::string_view op_text(PaintOp const& op) const;
};

// FNV-1a 64 over bytes, continuing from `hash`.
inline constexpr uint64_t kFnvOffsetBasis = 14695981039346656037ull;
uint64_t fnv1a64(void const* data, size_t size, uint64_t hash = kFnvOffsetBasis);

// Records drawing into a display list; measuring, fonts and images go to the backing painter.
class DisplayListBuilder : public Painter {
 public:
  explicit DisplayListBuilder(Painter* backing = nullptr) : backing_(backing) {}
  DisplayListBuilder(DisplayListBuilder const&) = delete;
  DisplayListBuilder& operator=(DisplayListBuilder const&) = delete;

  DisplayList& list() { return list_; }
  DisplayList const& list() const { return list_; }
  Painter* backing() const { return backing_; }

  // Clears the list; the size and scale are not kept.
  void begin_frame(int width, int height, float dpr) override;
  // Hashes the list and prepares its replay metadata.
  void end_frame() override;

  void fill_rect(Rect const& rect, Color color) override;
  void stroke_rect(Rect const& rect, Color color, float width) override;
  void stroke_line(float x1, float y1, float x2, float y2, Color color, float width) override;
  void fill_circle(float cx, float cy, float radius, Color color) override;
  void stroke_arc(float cx, float cy, float radius, float start, float end, Color color, float width) override;
  void fill_rounded_rect(Rect const& rect, float radius, Color color) override;
  void stroke_rounded_rect(Rect const& rect, float radius, Color color, float width) override;
  void fill_rounded_rect_varying(Rect const& rect, float tl, float tr, float br, float bl, Color color) override;
  void stroke_rounded_rect_varying(Rect const& rect, float tl, float tr, float br, float bl, Color color,
                                   float width) override;
  // Recorded as an inset box shadow whose spread is the thickness.
  void fill_rounded_rect_ring(Rect const& rect, float radius, float thickness, Color color) override;
  void fill_linear_gradient_rect(Rect const& rect, float angle, Color from, Color to, float tl, float tr, float br,
                                 float bl) override;
  void fill_radial_gradient_rect(Rect const& rect, Color inner, Color outer, float tl, float tr, float br, float bl,
                                 float center_x, float center_y, float size) override;
  void fill_linear_stripes_rect(Rect const& rect, float angle, Color color, float period, float tl, float tr, float br,
                                float bl) override;
  void fill_path(float const* path, size_t count, PathPaint const& paint) override;
  void stroke_path(float const* path, size_t count, PathPaint const& paint, float width, LineCap cap,
                   LineJoin join) override;
  void fill_grid_rect(Rect const& rect, Color color, float cell, float line_width, float tl, float tr, float br,
                      float bl) override;
  void fill_box_shadow(Rect const& rect, float radius, Color color, float offset_x, float offset_y, float blur,
                       float spread, bool inset) override;

  uint32_t resolve_font(std::string_view families, int size, int weight, bool italic) override;
  bool register_font_face(std::string_view family, int weight, bool italic, std::string_view data) override;
  int measure_text(uint32_t font, std::string_view text) override;
  void measure_text_advances(uint32_t font, std::string_view text, std::vector<float>& out) override;
  TextMetrics text_metrics(uint32_t font) override;
  void draw_text(uint32_t font, Point const& pos, std::string_view text, Color color) override;
  Size measure_text_box(uint32_t font, std::string_view text, float max_width, float line_height,
                        float letter_spacing) override;
  void draw_text_box(uint32_t font, float x, float y, std::string_view text, Color color, float max_width,
                     float line_height, float letter_spacing, TextAlign align) override;

  uint32_t load_image(std::string_view path) override;
  Size image_size(uint32_t image) override;
  void draw_image(uint32_t image, Rect const& dst, Rect const& src) override;
  void draw_image(ImageHandle const& image, Rect const& dst, Rect const& src) override;
  void draw_native_image(uint64_t texture, int width, int height, bool flip_y, Rect const& dst) override;
  uint32_t create_image_rgba(int width, int height, uint8_t const* pixels) override;
  void update_image_rgba(uint32_t image, uint8_t const* pixels) override;
  void delete_image(uint32_t image) override;

  void push_clip(Rect const& rect) override;
  void pop_clip() override;
  void push_alpha(float alpha) override;
  void pop_alpha() override;
  void push_transform(Mat2x3 const& m) override;
  void pop_transform() override;

 private:
  void record_path(PaintOpKind kind, float const* path, size_t count, PathPaint const& paint, float width, LineCap cap,
                   LineJoin join);
  PaintOp& append(PaintOpKind kind);
  // A rectangle field moved by the current offset.
  void put_rect(PaintOp& op, size_t offset, Rect const& r) const;
  // Exact sums rounded once: offsets are whole numbers a float holds exactly.
  float move_x(float x) const { return x + float(dx_); }
  float move_y(float y) const { return y + float(dy_); }
  // Appends the text (cut to kMaxOpText at a character boundary); returns its offset.
  uint32_t append_text(std::string_view& text);
  void set_text_bounds(Rect const& r);

  // One pushed transform: the offset before it, and whether a PushTransform op was recorded.
  struct Level {
    int32_t dx = 0, dy = 0;
    bool recorded = false;
  };

  Painter* backing_;
  DisplayList list_;
  // Whole pixels added to every coordinate recorded: the translations folded in so far.
  int32_t dx_ = 0, dy_ = 0;
  std::vector<Level> levels_;
  std::vector<float> moved_path_;
};

// ---- Replay, bounds and diff -------------------------------------------------------------------

struct ReplayCounts {
  uint32_t replayed = 0;
  uint32_t culled = 0;
};

struct DisplayListDiff {
  bool valid = true;  // false: the change cannot be bounded, repaint everything
  Rect bounds;        // union of every changed screen area
  uint32_t changed_ops = 0;
  uint8_t first_kind = 255;
  Rect first_old_bounds, first_new_bounds;
  uint8_t largest_kind = 255;
  Rect largest_bounds;
};

// Replays one op. Ops of unknown kind and unreadable payloads draw nothing.
void replay_op(DisplayList const& list, PaintOp const& op, Painter& painter);
// Replays every op in order; pops without their push are skipped and pushes left open are
// closed at the end, so the painter's stacks come out as they went in.
void replay_list(DisplayList const& list, Painter& painter);
// Replays only what can touch `clip` (the caller has set it as the painter's scissor).
ReplayCounts replay_clipped(DisplayList const& list, Painter& painter, Rect const& clip);

// Bounds of one op in the coordinates it was recorded in; false when it has none.
bool replay_op_bounds(DisplayList const& list, size_t index, Rect& out);
// The bounding box of r under m, one pixel wider on each side (r itself under the identity).
Rect replay_transform_bounds(Rect const& r, Mat2x3 const& m);
// Union of the bounds of ops [begin, end) under m, following transforms inside the range;
// false when the range cannot be bounded (nesting too deep or unbalanced).
bool replay_range_bounds(DisplayList const& list, size_t begin, size_t end, Mat2x3 m, Rect& out);
// Fills groups and clip_ends; may run any number of times.
void prepare_replay_metadata(DisplayList& list);
// The region that changed between two lists, or valid = false.
DisplayListDiff display_list_diff_bounds(DisplayList const& previous, DisplayList const& current);

// The matrix a painter uses after push_transform(pushed) under `current`: pushed applies to a
// point first, then current.
Mat2x3 compose_pushed(Mat2x3 const& current, Mat2x3 const& pushed);
bool rects_intersect(Rect const& a, Rect const& b);
// Bounding box of both; an empty side (w or h <= 0) yields the other.
Rect rect_union(Rect const& a, Rect const& b);
inline bool rect_empty(Rect const& r) { return r.w <= 0 || r.h <= 0; }

}  // namespace quorvex::detail

// A painter that writes every drawing call as one line of text, for comparing op sequences, and
// answers measuring with fixed numbers: every byte of text is `advance` px wide.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "quorvex/painter.hpp"

namespace quorvex::test {

// %g keeps six significant digits and drops trailing zeros, so 2 prints as "2", 15.25 as "15.25"
// and 1000000 as "1e+06". Floats that differ only beyond the sixth digit give equal text.
inline std::string fmt(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", double(v));
  return buf;
}
// Gives "x,y wxh", so {10, 20, 200, 40} becomes "10,20 200x40".
inline std::string fmt(Rect const& r) {
  return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.w) + "x" + std::to_string(r.h);
}
// Two lower-case hex digits per channel with alpha last: opaque red is "#ff0000ff".
inline std::string fmt(Color c) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "#%02x%02x%02x%02x", c.r, c.g, c.b, c.a);
  return buf;
}

class RecordingPainter : public Painter {
 public:
  // Kept in call order and never cleared here, so a second draw through the same painter appends
  // to the first one's ops.
  std::vector<std::string> ops;
  // Fills and strokes share this list while fill_paints holds fills only, so equal indices match
  // only until the first stroke_path.
  std::vector<std::vector<float>> paths;  // the path of every fill_path and stroke_path
  std::vector<PathPaint> fill_paints;     // the paint of every fill_path
  // Changing it affects measuring from then on; ops already recorded keep the coordinates they
  // were given.
  float advance = 10;
  TextMetrics metrics{12, 4, 16};

  // Frames leave no op, so a sequence compares equal whether or not it was drawn inside a frame.
  void begin_frame(int, int, float) override {}
  void end_frame() override {}
  void fill_rect(Rect const& r, Color c) override { add("fill_rect " + fmt(r) + " " + fmt(c)); }
  void stroke_rect(Rect const& r, Color c, float w) override {
    add("stroke_rect " + fmt(r) + " " + fmt(c) + " " + fmt(w));
  }
  void stroke_line(float x1, float y1, float x2, float y2, Color c, float w) override {
    add("stroke_line " + fmt(x1) + "," + fmt(y1) + " " + fmt(x2) + "," + fmt(y2) + " " + fmt(c) + " " + fmt(w));
  }
  void fill_circle(float cx, float cy, float r, Color c) override {
    add("fill_circle " + fmt(cx) + "," + fmt(cy) + " r" + fmt(r) + " " + fmt(c));
  }
  void stroke_arc(float cx, float cy, float r, float a0, float a1, Color c, float w) override {
    add("stroke_arc " + fmt(cx) + "," + fmt(cy) + " r" + fmt(r) + " " + fmt(a0) + ".." + fmt(a1) + " " + fmt(c) + " " +
        fmt(w));
  }
  void fill_rounded_rect(Rect const& r, float radius, Color c) override {
    add("fill_rounded_rect " + fmt(r) + " r" + fmt(radius) + " " + fmt(c));
  }
  void stroke_rounded_rect(Rect const& r, float radius, Color c, float w) override {
    add("stroke_rounded_rect " + fmt(r) + " r" + fmt(radius) + " " + fmt(c) + " " + fmt(w));
  }
  // Corner radii run clockwise from the top left, in the bracketed form that radii() builds.
  void fill_rounded_rect_varying(Rect const& r, float tl, float tr, float br, float bl, Color c) override {
    add("fill_rounded_rect_varying " + fmt(r) + " " + radii(tl, tr, br, bl) + " " + fmt(c));
  }
  void stroke_rounded_rect_varying(Rect const& r, float tl, float tr, float br, float bl, Color c, float w) override {
    add("stroke_rounded_rect_varying " + fmt(r) + " " + radii(tl, tr, br, bl) + " " + fmt(c) + " " + fmt(w));
  }
  // The recorded word is shorter than the method's name here and in the gradient, stripe, grid and
  // shadow calls. Searches through with() must use the recorded word.
  void fill_rounded_rect_ring(Rect const& r, float radius, float t, Color c) override {
    add("ring " + fmt(r) + " r" + fmt(radius) + " t" + fmt(t) + " " + fmt(c));
  }
  // "linear" is also the start of "linear_n", so with("linear") returns both kinds; with("linear
  // ") and its trailing space picks out this one.
  void fill_linear_gradient_rect(Rect const& r, float angle, Color a, Color b, float tl, float tr, float br,
                                 float bl) override {
    add("linear " + fmt(r) + " " + fmt(angle) + " " + fmt(a) + ">" + fmt(b) + " " + radii(tl, tr, br, bl));
  }
  void fill_radial_gradient_rect(Rect const& r, Color a, Color b, float tl, float tr, float br, float bl, float cx,
                                 float cy, float size) override {
    add("radial " + fmt(r) + " " + fmt(a) + ">" + fmt(b) + " " + radii(tl, tr, br, bl) + " at " + fmt(cx) + "," +
        fmt(cy) + " size " + fmt(size));
  }
  void fill_linear_gradient_rect_n(Rect const& r, float angle, GradientStop const* stops, size_t n, float tl, float tr,
                                   float br, float bl) override {
    add("linear_n " + fmt(r) + " " + fmt(angle) + " " + stop_list(stops, n) + " " + radii(tl, tr, br, bl));
  }
  void fill_radial_gradient_rect_n(Rect const& r, GradientStop const* stops, size_t n, float tl, float tr, float br,
                                   float bl, float cx, float cy, float size, float rx, float ry) override {
    add("radial_n " + fmt(r) + " " + stop_list(stops, n) + " " + radii(tl, tr, br, bl) + " at " + fmt(cx) + "," +
        fmt(cy) + " size " + fmt(size) + " radii " + fmt(rx) + "," + fmt(ry));
  }
  // The last four floats are left out of the text, so two calls that differ only in them compare
  // equal.
  void fill_linear_stripes_rect(Rect const& r, float angle, Color c, float period, float, float, float,
                                float) override {
    add("stripes " + fmt(r) + " " + fmt(angle) + " " + fmt(c) + " period " + fmt(period));
  }
  // The count is a number of floats, not of points. The floats are copied, so a test can read them
  // after the caller's buffer is gone. The text shows only the first stop colour; the rest of the
  // paint is in fill_paints.
  void fill_path(float const* path, size_t count, PathPaint const& paint) override {
    paths.emplace_back(path, path + count);
    fill_paints.push_back(paint);
    add("fill_path " + std::to_string(count) + " " + fmt(paint.stop_colors[0]));
  }
  // Cap and join are dropped, and of the paint only the first stop colour survives, so a test
  // can't check anything more about a stroke's paint.
  void stroke_path(float const* path, size_t count, PathPaint const& paint, float w, LineCap, LineJoin) override {
    paths.emplace_back(path, path + count);
    add("stroke_path " + std::to_string(count) + " " + fmt(paint.stop_colors[0]) + " " + fmt(w));
  }
  void fill_grid_rect(Rect const& r, Color c, float cell, float line, float, float, float, float) override {
    add("grid " + fmt(r) + " " + fmt(c) + " " + fmt(cell) + " " + fmt(line));
  }
  // Inset shadows get a word of their own, so with("shadow") finds the outer ones alone.
  void fill_box_shadow(Rect const& r, float radius, Color c, float dx, float dy, float blur, float spread,
                       bool inset) override {
    add(std::string(inset ? "inset_shadow " : "shadow ") + fmt(r) + " r" + fmt(radius) + " " + fmt(c) + " " + fmt(dx) +
        "," + fmt(dy) + " blur " + fmt(blur) + " spread " + fmt(spread));
  }
  // The pixel size serves as the font id, which is why a text box drawn at size 16 is recorded as
  // "f16". Family and the other arguments don't affect it.
  uint32_t resolve_font(std::string_view, int size, int, bool) override { return uint32_t(size); }
  // Counts bytes, not characters: a two-byte UTF-8 letter is 20 px wide at the default advance.
  // Fractions are cut off.
  int measure_text(uint32_t, std::string_view text) override { return int(float(text.size()) * advance); }
  TextMetrics text_metrics(uint32_t) override { return metrics; }
  void draw_text(uint32_t, Point const& pos, std::string_view text, Color c) override {
    add("draw_text " + std::to_string(pos.x) + "," + std::to_string(pos.y) + " '" + std::string(text) + "' " + fmt(c));
  }
  // Spacing is added after every byte, the last included. The width stops at max_width but the
  // height stays 16 even for text that would wrap: 40 bytes in 300 px give 300x16.
  Size measure_text_box(uint32_t, std::string_view text, float max_width, float, float spacing) override {
    float const w = float(text.size()) * (advance + spacing);
    return {int(w < max_width ? w : max_width), 16};
  }
  void draw_text_box(uint32_t font, float x, float y, std::string_view text, Color c, float max_width, float lh,
                     float spacing, TextAlign align) override {
    add("text_box f" + std::to_string(font) + " " + fmt(x) + "," + fmt(y) + " '" + std::string(text) + "' " + fmt(c) +
        " max " + fmt(max_width) + " lh " + fmt(lh) + " ls " + fmt(spacing) + " align " + std::to_string(int(align)));
  }
  // Every path except "missing.png" yields the same id 7, so ops can't tell two images apart. The
  // 0 stands for a failed load, and image_size() answers it with an empty size.
  uint32_t load_image(std::string_view path) override { return path == "missing.png" ? 0 : 7; }
  Size image_size(uint32_t image) override { return image == 7 ? Size{100, 50} : Size{}; }
  void draw_image(uint32_t image, Rect const& dst, Rect const& src) override {
    add("image " + std::to_string(image) + " " + fmt(dst) + " from " + fmt(src));
  }
  // balanced() recognises the push and pop ops by these exact words, so a change of wording here
  // must be made there too.
  void push_clip(Rect const& r) override { add("push_clip " + fmt(r)); }
  void pop_clip() override { add("pop_clip"); }
  void push_alpha(float a) override { add("push_alpha " + fmt(a)); }
  void pop_alpha() override { add("pop_alpha"); }
  void push_transform(Mat2x3 const& m) override {
    add("push_transform " + fmt(m.a) + " " + fmt(m.b) + " " + fmt(m.c) + " " + fmt(m.d) + " " + fmt(m.e) + " " +
        fmt(m.f));
  }
  void pop_transform() override { add("pop_transform"); }

  // Whether every push is closed by its own pop in last-in, first-out order.
  bool balanced() const {
    // Holds one letter per push still open, the innermost last.
    std::string stack;
    for (auto const& op : ops) {
      // rfind with position 0 can match only at the start, which makes it a prefix test. Pushes
      // need that because their arguments follow the word.
      char const kind = op.rfind("push_clip", 0) == 0        ? 'c'
                        : op.rfind("push_alpha", 0) == 0     ? 'a'
                        : op.rfind("push_transform", 0) == 0 ? 't'
                                                             : 0;
      if (kind) {
        stack.push_back(kind);
        continue;
      }
      // Pops carry no arguments, so the whole op is compared.
      char const pop = op == "pop_clip" ? 'c' : op == "pop_alpha" ? 'a' : op == "pop_transform" ? 't' : 0;
      if (!pop) continue;
      // Fails on a pop with nothing open or of another kind: push_clip, push_alpha, pop_clip finds
      // 'a' on top where it needs 'c'.
      if (stack.empty() || stack.back() != pop) return false;
      stack.pop_back();
    }
    // Anything left is a push without its pop. A painter with no ops counts as balanced.
    return stack.empty();
  }

  // Ops whose text starts with the prefix.
  std::vector<std::string> with(std::string const& prefix) const {
    std::vector<std::string> out;
    for (auto const& op : ops)
      if (op.rfind(prefix, 0) == 0) out.push_back(op);
    return out;
  }

 private:
  void add(std::string s) { ops.push_back(std::move(s)); }
  static std::string radii(float tl, float tr, float br, float bl) {
    return "[" + fmt(tl) + " " + fmt(tr) + " " + fmt(br) + " " + fmt(bl) + "]";
  }
  // Offset and colour are joined without a space, as in "2: 0#ff0000ff 1#0000ffff". With n of 0
  // the result is "0:" and stops is not read.
  static std::string stop_list(GradientStop const* stops, size_t n) {
    std::string s = std::to_string(n) + ":";
    for (size_t i = 0; i < n; ++i) s += " " + fmt(stops[i].offset) + fmt(stops[i].color);
    return s;
  }
};

}  // namespace quorvex::test

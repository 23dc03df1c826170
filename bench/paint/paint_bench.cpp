// CPU cost of recording a page's painting into a display list: the stacking order, the passes
// with their effects, box painting, borders, text and control glyphs, for pages of 1,000 and
// 10,000 blocks (rows of a rounded, bordered card with a label, a value and a check box).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "../../tests/render/render_test_document.hpp"
#include "framework/layout/paint/box_paint.hpp"
#include "framework/layout/paint/control_paint.hpp"
#include "framework/layout/paint/paint_driver.hpp"
#include "framework/layout/paint/text_paint.hpp"
#include "framework/render/display_list.hpp"

namespace {

using namespace quorvex;
using namespace quorvex::detail;

// Measures every glyph 8 px wide and draws nothing: the backing painter of the recording.
class MeasuringPainter final : public test::NullPainter {
 public:
  // Uses the pixel size itself as the font id, so no font is loaded; the measuring methods below
  // ignore the id, and a string measures the same in every font.
  uint32_t resolve_font(std::string_view, int size, int, bool) override { return uint32_t(size); }
  int measure_text(uint32_t, std::string_view text) override { return int(text.size()) * 8; }
  TextMetrics text_metrics(uint32_t) override { return {12, 4, 16}; }
  // The three float arguments are ignored, so text doesn't wrap: the result is one 16 px line.
  // "Row 0 label" has 11 bytes and measures 88 px.
  Size measure_text_box(uint32_t, std::string_view text, float, float, float) override {
    return {int(text.size()) * 8, 16};
  }
};

// A page of rows inside one scrolling list: row (card) > label, value, check box.
class Page final : public PaintTree {
 public:
  struct Node {
    // Index into Page::nodes; -1 marks the root.
    int32_t parent = -1;
    Rect rect;
    ComputedStyle computed;
    AnimatedStyle animated;
    std::string text, tag, type;
    bool checked = false;
  };

  // Shared by all iterations of a run, so whatever paint_tree keeps in it carries over to the next
  // recording.
  PaintState state;
  // A block number is an index into this vector. Painting holds references and pointers to its
  // elements, so it must not grow after construction.
  std::vector<Node> nodes;

  explicit Page(int32_t blocks) {
    Node root;
    root.rect = {0, 0, 800, 600};
    root.computed.overflow = ComputedStyle::Overflow::Auto;
    root.animated.background_color = 0xf4f5f7ff;
    nodes.push_back(root);
    // Adds whole rows of four nodes while they fit, after the root. For 1,000 blocks that gives
    // 249 rows and 997 nodes; for 10,000, 2,499 rows and 9,997 nodes.
    for (int32_t row = 0; int32_t(nodes.size()) + 4 <= blocks; ++row) {
      // Cards are 36 px high on a 40 px pitch, leaving a 4 px gap. Row 248 starts at 9928, far
      // below the 600 px list.
      int32_t const y = 8 + row * 40;
      Node card;
      card.parent = 0;
      card.rect = {8, y, 760, 36};
      card.computed.border_style = ComputedStyle::BorderStyle::Solid;
      card.computed.border_sides = kAllSides;
      card.computed.border_top_width = card.computed.border_right_width = card.computed.border_bottom_width =
          card.computed.border_left_width = 1;
      card.computed.radius_top_left = card.computed.radius_top_right = card.computed.radius_bottom_right =
          card.computed.radius_bottom_left = 6;
      card.computed.display = ComputedStyle::Display::Flex;
      card.computed.align_items = ComputedStyle::AlignItems::Center;
      card.animated.background_color = 0xffffffff;
      card.animated.border_color = 0xd0d4dcff;
      // The comma keeps both assignments under the condition: rows 0, 10, 20 and so on get a
      // shadow, 25 of 249.
      if (row % 10 == 0) card.animated.shadow_color = 0x00000030, card.animated.shadow_blur = 4;
      // Read before the push, so it equals the card's own index: 1 for row 0, 5 for row 1.
      int32_t const parent = int32_t(nodes.size());
      nodes.push_back(card);
      Node label;
      label.parent = parent;
      label.rect = {16, y + 8, 300, 20};
      label.text = "Row " + std::to_string(row) + " label";
      label.animated.color = 0x202428ff;
      nodes.push_back(label);
      // Copying the finished label carries over its parent and text colour; only rectangle, text
      // and alignment change.
      Node value = label;
      value.rect = {420, y + 8, 200, 20};
      value.text = std::to_string(row * 37) + " units";
      value.computed.text_align = ComputedStyle::TextAlign::End;
      nodes.push_back(value);
      Node check;
      check.parent = parent;
      check.rect = {740, y + 10, 16, 16};
      check.tag = "input";
      check.type = "checkbox";
      check.checked = row % 2 == 0;
      check.animated.background_color = 0x0d6efdff;
      nodes.push_back(check);
    }
  }

  int32_t size() const override { return int32_t(nodes.size()); }
  OrderInput order_input(int32_t b) const override {
    return {nodes[size_t(b)].parent, nodes[size_t(b)].computed.z_index, false, b == 0};
  }
  ComputedStyle const& computed(int32_t b) const override { return nodes[size_t(b)].computed; }
  bool inline_run(int32_t) const override { return false; }
  // Nothing to do: the animated values are fixed when the page is built.
  void refresh_animation(int32_t) override {}
  float opacity(int32_t b) const override { return nodes[size_t(b)].animated.opacity; }
  Rect rect(int32_t b) const override { return nodes[size_t(b)].rect; }
  // Every block but the root reports the list as scrolled by 120 px.
  int32_t scroll_offset_y(int32_t b) const override { return b == 0 ? 0 : 120; }
  Mat2x3 transform(int32_t) const override { return {}; }
  // The rectangle is written even for the root, but the result tells whether it applies: the root
  // is unclipped, its descendants are cut to the list's 800 x 600.
  bool clip_rect(int32_t b, Rect& clip) const override {
    clip = {0, 0, 800, 600};
    return b != 0;
  }
  bool scrollbar_thumb(int32_t b, Rect& thumb) const override {
    // 794 + 6 = 800, so the thumb sits flush with the list's right edge.
    thumb = {794, 20, 6, 60};
    return b == 0;
  }
  bool trace_info(int32_t, PaintTraceInfo&) const override { return false; }

  // The result points at the node's styles, so the node must outlive it. The rectangle comes from
  // the paint item, not from the node.
  ControlBlock control(Node const& n, PaintContext const& item) const {
    ControlBlock c;
    c.rect = item.rect;
    c.tag = n.tag;
    c.input_type = n.type;
    c.checked = n.checked;
    c.computed = &n.computed;
    c.animated = &n.animated;
    c.font_family = "sans-serif";
    return c;
  }

  void paint_box(Painter& p, PaintContext const& item) override {
    Node const& n = nodes[size_t(item.block)];
    BoxPaint box;
    box.rect = item.rect;
    box.computed = &n.computed;
    box.animated = &n.animated;
    // Recording order is paint order: borders go over the background, and this pass's control
    // parts over both.
    paint_box_background(p, box);
    paint_box_borders(p, box);
    paint_box_pass_controls(p, control(n, item));
  }

  void paint_content(Painter& p, PaintContext const& item) override {
    Node const& n = nodes[size_t(item.block)];
    ControlBlock const c = control(n, item);
    // Control parts are split around the text, so some lie beneath it and others on top.
    paint_controls_before_text(p, c);
    TextPaint text;
    text.rect = item.rect;
    text.text = n.text;
    text.tag = n.tag;
    text.input_type = n.type;
    text.font_family = "sans-serif";
    text.computed = &n.computed;
    text.animated = &n.animated;
    // Null means no clipping; otherwise it points into the item, which is enough for this call.
    text.clip = item.clipped ? &item.clip : nullptr;
    paint_block_text(p, text);
    paint_controls_after_text(p, c);
  }
};

void BM_RecordPage(benchmark::State& state) {
  Page page(int32_t(state.range(0)));
  MeasuringPainter measuring;
  // The builder keeps using the measuring painter, which is therefore declared first and destroyed
  // last.
  DisplayListBuilder builder(&measuring);
  for (auto _ : state) {
    builder.begin_frame(800, 600, 1);
    paint_tree(page, builder, page.state);
    builder.end_frame();
    // Using the finished list's hash keeps the recording from being optimised away.
    benchmark::DoNotOptimize(builder.list().hash);
  }
  // Reports the real node count, 997 rather than the requested 1,000.
  state.counters["blocks"] = double(page.size());
  // Read after the loop, so it describes the last recorded frame, not a sum over iterations.
  state.counters["ops"] = double(builder.list().ops.size());
}
BENCHMARK(BM_RecordPage)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

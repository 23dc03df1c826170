// The flexbox bridge: text measuring, the shape of the tree and the tree kept between layouts
// (each node's style is described by flex_style.cpp).
//
// Sections: 1 measuring, 2 the shape of the tree, callbacks, 3 the kept tree (building,
// restyling, read-back, the driver).
#include "framework/layout/flex_bridge.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>
#include <type_traits>
#include <vector>

#include "framework/core/large_arrays.hpp"
#include "framework/layout/box_metrics.hpp"
#include "framework/layout/fingerprint.hpp"
#include "framework/layout/flex_style.hpp"
#include "framework/layout/text_breaks.hpp"

namespace quorvex::detail {

namespace {

using CS = ComputedStyle;
using Display = CS::Display;
using flex::Edge;
using flex::Node;

// ---------------------------------------------------------------------------------------------
// 1. Measuring.

bool is_text_leaf(BlockLayoutInput const& in, bool leaf, Painter* painter) {
  return leaf && !in.text.empty() && (!painter || in.font != 0);
}

uint64_t text_hash(std::string_view text) { return fingerprint_bytes(text.data(), text.size()); }

// Whether two contexts measure alike (the text compared by length and hash).
bool same_measure(TextMeasureContext const& a, TextMeasureContext const& b) {
  return a.painter == b.painter && a.text_length == b.text_length && a.font == b.font && a.baseline == b.baseline &&
         a.line_height == b.line_height && a.letter_spacing == b.letter_spacing && a.indent == b.indent &&
         a.nowrap == b.nowrap && a.fills_room == b.fills_room && a.font_size == b.font_size &&
         a.control_width == b.control_width && a.control_height == b.control_height && a.breaks == b.breaks;
}

// The engine's offsets to whole pixels, halves away from zero: boxes left of or above their
// parent's origin (negative margins and offsets, absolute boxes placed outside the body) round as
// those right of and below it do.
int to_px(float v) { return int(v < 0 ? v - 0.5f : v + 0.5f); }

uint32_t float_bits(float v) {
  uint32_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

// The painter's text boxes, shared between the text leaves of a kept tree: pages repeat the same
// short texts in the same font and room (labels, buttons, badges), which are then broken into
// lines once. An entry holds everything measure_text_box reads, the text's bytes copied (so a
// text changed in place is never answered for its old bytes); floats compare by their bits.
// Long texts are not kept: they rarely repeat and would cost their copy. The table is bounded:
// when full it starts empty again.
}  // namespace

class TextBoxCache {
 public:
  static constexpr size_t kMaxText = 64;         // bytes
  static constexpr size_t kMaxSlots = size_t(1) << 12;

  Size measure(Painter& painter, uint32_t font, std::string_view text, float room, float line_height,
               float letter_spacing) {
    if (text.size() > kMaxText) return painter.measure_text_box(font, text, room, line_height, letter_spacing);
    if (&painter != painter_) {
      clear();
      painter_ = &painter;
    }
    uint32_t const room_bits = float_bits(room), line_bits = float_bits(line_height),
                   spacing_bits = float_bits(letter_spacing);
    uint64_t h = fingerprint_bytes(text.data(), text.size());
    h = fingerprint_word(h, uint64_t(font) << 32 | room_bits);
    h = fingerprint_word(h, uint64_t(line_bits) << 32 | spacing_bits);
    if (!slots_.empty()) {
      size_t const mask = slots_.size() - 1;
      for (size_t k = size_t(h) & mask;; k = (k + 1) & mask) {
        Slot const& e = slots_[k];
        if (e.size == kEmpty) break;
        if (e.hash == h && e.font == font && e.room == room_bits && e.line_height == line_bits &&
            e.letter_spacing == spacing_bits && e.size == text.size() &&
            std::memcmp(bytes_.data() + e.at, text.data(), text.size()) == 0)
          return e.box;
      }
    }
    Size const box = painter.measure_text_box(font, text, room, line_height, letter_spacing);
    insert(Slot{h, font, room_bits, line_bits, spacing_bits, 0, uint32_t(text.size()), box}, text);
    return box;
  }

  void clear() {
    slots_.clear();
    bytes_.clear();
    used_ = 0;
    painter_ = nullptr;
  }

 private:
  static constexpr uint32_t kEmpty = ~uint32_t(0);
  struct Slot {
    uint64_t hash = 0;
    uint32_t font = 0, room = 0, line_height = 0, letter_spacing = 0;
    uint32_t at = 0;        // the text's first byte in bytes_
    uint32_t size = kEmpty;  // the text's length; kEmpty = a free slot
    Size box;
  };

  // Keeps the table at most half full; a full table at its largest starts empty again.
  void insert(Slot const& slot, std::string_view text) {
    if (2 * (used_ + 1) > slots_.size()) {
      if (slots_.size() >= kMaxSlots) {
        std::fill(slots_.begin(), slots_.end(), Slot{});
        bytes_.clear();
        used_ = 0;
      } else {
        grow();
      }
    }
    Slot s = slot;
    s.at = uint32_t(bytes_.size());
    bytes_.insert(bytes_.end(), text.begin(), text.end());
    place(s);
    ++used_;
  }

  void grow() {
    std::vector<Slot> old(std::max<size_t>(slots_.size() * 2, 256));
    old.swap(slots_);
    for (Slot const& e : old)
      if (e.size != kEmpty) place(e);
  }

  void place(Slot const& s) {
    size_t const mask = slots_.size() - 1;
    size_t k = size_t(s.hash) & mask;
    while (slots_[k].size != kEmpty) k = (k + 1) & mask;
    slots_[k] = s;
  }

  std::vector<Slot> slots_;  // a power of two of them
  std::vector<char> bytes_;
  size_t used_ = 0;
  Painter* painter_ = nullptr;  // whose boxes the entries are
};

namespace {

// ---------------------------------------------------------------------------------------------
// 2. The shape of the tree.

// An inline run whose one item is plain text lays that text out itself: one node instead of a
// wrapping row around a measured leaf (most paragraphs are such runs). The text's box is then
// the run's: the width its lines were broken at, which painting aligns the text within.
bool plain_text_item(BlockLayoutInput const& in) {
  CS const& s = *in.style;
  return s.display != Display::None && s.position == CS::Position::Static && s.float_side == CS::FloatSide::None &&
         s.margin_top == 0 && s.margin_right == 0 && s.margin_bottom == 0 && s.margin_left == 0 && s.width < 0 &&
         s.height < 0 && !has_width_percent(s) && !has_height_percent(s) && s.min_width <= 0 && s.min_height <= 0 &&
         s.max_width < 0 && s.max_height < 0 && horizontal_padding_border(s) == 0 && vertical_padding_border(s) == 0 &&
         in.intrinsic_width == 0 && in.intrinsic_height == 0;
}

// Per input: what kind of node it gets and where it hangs.
inline constexpr uint8_t kShapeLeaf = 1;        // no child inputs
inline constexpr uint8_t kShapeFixed = 2;       // placed in the viewport
inline constexpr uint8_t kShapeSharedText = 4;  // a text its run lays out: no node of its own
inline constexpr uint8_t kShapeContext = 8;     // measures text or has a baseline
inline constexpr uint8_t kShapeFirst = 16;      // a table's header group: its node goes first
inline constexpr uint8_t kShapeLast = 32;       // a table's footer group: its node goes last

struct Shape {
  std::vector<int32_t> parent;
  std::vector<uint8_t> flags;
  std::vector<int32_t> text_of_run;  // the text a run measures itself, or -1
  Painter* painter = nullptr;
  size_t contexts = 0;
  std::vector<int32_t> child_count;  // working storage of shape_of
  std::vector<uint8_t> traits;       // working storage of shape_of

  bool operator==(Shape const& o) const {
    return painter == o.painter && parent == o.parent && flags == o.flags && text_of_run == o.text_of_run;
  }
};

// What shape_of's second loop needs of an input, noted by its first (by input, in Shape::traits).
inline constexpr uint8_t kTraitHidden = 1;     // in a subtree of display none
inline constexpr uint8_t kTraitText = 2;       // a text leaf if it is a leaf (is_text_leaf)
inline constexpr uint8_t kTraitBaseline = 4;   // has a baseline
inline constexpr uint8_t kTraitPlainText = 8;  // kTraitText and a plain text item
inline constexpr uint8_t kTraitRun = 16;       // an anonymous inline run
inline constexpr uint8_t kTraitTransform = 32;  // transformed, or inside a transformed box
inline constexpr uint8_t kTraitControl = 64;    // a text control or a picture of kept ratio: measured if a leaf

// Fills `sh` for the inputs, reusing its storage, and `styles` with the inputs' styles (with the
// shape's parents, what the list facts are gathered from). A fixed box inside a hidden subtree
// stays there (not in the viewport), so that it stays hidden; one inside a transformed box stays
// there too, which is its containing block. The inputs are large and, on a big
// page, out of cache: they are read in one sweep, which notes what the rest needs of them.
void shape_of(std::span<BlockLayoutInput const> inputs, Painter* painter, Shape& sh,
              std::vector<CS const*>& styles) {
  size_t const n = inputs.size();
  sh.painter = painter;
  sh.contexts = 0;
  sh.parent.resize(n);
  styles.resize(n);
  sh.flags.assign(n, kShapeLeaf);
  sh.text_of_run.assign(n, -1);
  sh.child_count.assign(n, 0);
  sh.traits.assign(n, 0);
  for (size_t i = 0; i < n; ++i) {
    BlockLayoutInput const& in = inputs[i];
    int32_t const p = in.parent;
    CS const* const style = in.style;
    sh.parent[i] = p;
    styles[i] = style;
    bool const parent_hidden = p >= 0 && (sh.traits[size_t(p)] & kTraitHidden);
    bool const parent_transform = p >= 0 && (sh.traits[size_t(p)] & kTraitTransform);
    bool const text = is_text_leaf(in, true, painter);
    sh.traits[i] =
        uint8_t((parent_hidden || style->display == Display::None ? kTraitHidden : 0) | (text ? kTraitText : 0) |
                (in.baseline > 0 ? kTraitBaseline : 0) | (text && plain_text_item(in) ? kTraitPlainText : 0) |
                (in.inline_run ? kTraitRun : 0) | (parent_transform || style->transformed ? kTraitTransform : 0) |
                (in.text_control || in.keeps_ratio ? kTraitControl : 0));
    if (!parent_hidden && !parent_transform && style->position == CS::Position::Fixed) sh.flags[i] |= kShapeFixed;
    if (p < 0) continue;
    if (styles[size_t(p)]->display == Display::Table) {
      if (style->display == Display::TableHeaderGroup) sh.flags[i] |= kShapeFirst;
      if (style->display == Display::TableFooterGroup) sh.flags[i] |= kShapeLast;
    }
    ++sh.child_count[size_t(p)];
    sh.flags[size_t(p)] &= uint8_t(~kShapeLeaf);
  }
  // Backwards: a run's text (after the run) is found before the run asks whether it measures it.
  for (size_t i = n; i-- > 0;) {
    uint8_t const traits = sh.traits[i];
    int32_t const r = sh.parent[i];
    // A plain text, leaf and only item of a shown run (is_text_leaf and plain_text_item). A run
    // that indents its first line lays its text out in lines itself.
    if (r >= 0 && sh.child_count[size_t(r)] == 1 && (traits & kTraitPlainText) && (sh.flags[i] & kShapeLeaf) &&
        (sh.traits[size_t(r)] & kTraitRun) && styles[size_t(r)]->display != Display::None &&
        !run_indents(*styles[size_t(r)], sh.parent[size_t(r)] >= 0 ? styles[size_t(sh.parent[size_t(r)])] : nullptr)) {
      sh.text_of_run[size_t(r)] = int32_t(i);
      sh.flags[i] |= kShapeSharedText;
      continue;
    }
    // A measuring context for a text leaf, a text control or a baseline: of this input or, for a
    // run, its text.
    int32_t const shared = sh.text_of_run[i];
    bool const leaf = shared >= 0 || (sh.flags[i] & kShapeLeaf);
    uint8_t const measured = shared >= 0 ? sh.traits[size_t(shared)] : traits;
    if ((leaf && (measured & (kTraitText | kTraitControl))) || (measured & kTraitBaseline)) {
      sh.flags[i] |= kShapeContext;
      ++sh.contexts;
    }
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Callbacks.

TextMeasureContext text_measure_context(BlockLayoutInput const& in, Painter* painter) {
  TextMeasureContext ctx;
  ctx.painter = painter;
  ctx.text = in.text.data();
  ctx.text_length = in.text.size();
  ctx.font = in.font;
  ctx.baseline = in.baseline;
  ctx.line_height = line_height_factor(*in.style);
  ctx.letter_spacing = in.letter_spacing;
  ctx.indent = in.indent;
  ctx.nowrap = in.nowrap;
  ctx.fills_room = in.in_inline_run && in.style->display == Display::Inline ? 0 : 1;
  ctx.font_size = float(in.style->font_size);
  // A first-line indent is the text's own here, which only a text starting its run's line has.
  // Inline-level boxes of their own (inline blocks) and text aligned otherwise than by its
  // baseline are placed whole.
  ctx.breaks = in.in_inline_run && !in.text_control && in.indent <= 0 && plain_text_item(in) &&
               in.style->display == Display::Inline && in.style->vertical_align == CS::VerticalAlign::Baseline;
  if (in.keeps_ratio) {
    // The natural size, or the width its height in px gives it (block_measure.cpp).
    ctx.control_width = float(in.intrinsic_width);
    ctx.control_height = float(in.intrinsic_height > 0 ? in.intrinsic_height : std::max(in.style->height, 0));
  } else if (in.text_control) {
    // Intrinsic sizes are given in the control's own box sizing; the engine wants content boxes.
    CS const& s = *in.style;
    int const edges_x = s.border_box ? horizontal_padding_border(s) : 0;
    int const edges_y = s.border_box ? vertical_padding_border(s) : 0;
    if (in.intrinsic_width > 0) ctx.control_width = float(std::max(in.intrinsic_width - edges_x, 0));
    if (in.intrinsic_height > 0) ctx.control_height = float(std::max(in.intrinsic_height - edges_y, 0));
  }
  return ctx;
}

flex::Size measure_text(TextMeasureContext const& ctx, float width, flex::MeasureMode width_mode) {
  return measure_text_with(ctx, width, width_mode, nullptr);
}

flex::Size measure_text_with(TextMeasureContext const& ctx, float width, flex::MeasureMode width_mode,
                             TextBoxCache* boxes) {
  if (ctx.painter && ctx.font == 0) return {0, 0};
  float const indent = ctx.indent > 0 ? ctx.indent : 0.0f;
  float avail = width;
  if (ctx.nowrap == 1 || width_mode == flex::MeasureMode::Undefined || !(width > 0)) avail = 1000000.0f;
  float const inner = std::max(avail - indent, 1.0f);
  std::string_view const text(ctx.text, ctx.text_length);
  if (ctx.painter) {
    Size const s = boxes ? boxes->measure(*ctx.painter, ctx.font, text, inner, ctx.line_height, ctx.letter_spacing)
                         : ctx.painter->measure_text_box(ctx.font, text, inner, ctx.line_height, ctx.letter_spacing);
    // The painter's lines are a pixel apart at least: lines of a zero line height take none.
    return {float(s.w) + indent, ctx.line_height == CS::kZeroLineFactor ? 0.0f : float(s.h)};
  }
  // Headless estimates: a character is about half the font size wide.
  float const size = ctx.font_size > 0 ? ctx.font_size : 13.0f;
  float const char_w = ctx.font_size > 0 ? 0.52f * ctx.font_size : 6.76f;
  float const text_w = (std::max(ctx.letter_spacing, 0.0f) + char_w) * float(text.size());
  float line = ctx.line_height == CS::kZeroLineFactor ? 0.0f : (ctx.line_height > 0 ? ctx.line_height : 1.32f) * size;
  if (text_w > inner) line *= std::ceil(text_w / inner);
  return {std::min(inner, text_w) + indent, line};
}

flex::Size measure_text_cb(flex::Node const& node, float width, flex::MeasureMode width_mode, float,
                           flex::MeasureMode) {
  auto const* ctx = static_cast<TextMeasureContext const*>(node.context());
  return ctx ? measure_text(*ctx, width, width_mode) : flex::Size{0, 0};
}

namespace {

// A bounded room the painter measures in (the one-line rule holds for those only).
bool measures_in_room(TextMeasureContext const& ctx, float width, flex::MeasureMode width_mode) {
  return ctx.painter && ctx.font != 0 && ctx.nowrap != 1 && width_mode != flex::MeasureMode::Undefined && width > 0;
}

bool has_line_feed(TextMeasureContext const& ctx) {
  std::string_view const text(ctx.text, ctx.text_length);
  return text.find_first_of("\r\n") != std::string_view::npos;
}

// measure_text for a kept text leaf, answered from its memo where the one-line rule allows. A text
// took one line when it is as tall as on one unbounded line (learnt on its second measurement, so
// a page measured once pays nothing for it); texts with line feeds are always measured.
flex::Size measure_kept_lines(TextMeasureContext const& ctx, TextMeasureMemo& memo, TextBoxCache* boxes, float width,
                              flex::MeasureMode width_mode) {
  auto measure_text = [boxes](TextMeasureContext const& c, float w, flex::MeasureMode mode) {
    return measure_text_with(c, w, mode, boxes);
  };
  if (!measures_in_room(ctx, width, width_mode)) return measure_text(ctx, width, width_mode);
  float const room = std::max(width - std::max(ctx.indent, 0.0f), 1.0f);
  if (memo.one_line_from <= room && room <= memo.one_line_to) return memo.one_line;
  flex::Size const s = measure_text(ctx, width, width_mode);
  if (memo.measured < 2) ++memo.measured;
  if (memo.measured < 2 || has_line_feed(ctx)) return s;
  if (!memo.unbounded_known) {
    memo.unbounded = measure_text(ctx, 0, flex::MeasureMode::Undefined);
    memo.unbounded_known = true;
  }
  if (s.height != memo.unbounded.height) return s;
  auto same = [](flex::Size a, flex::Size b) { return a.width == b.width && a.height == b.height; };
  if (memo.one_line_from <= memo.one_line_to && same(s, memo.one_line)) {
    memo.one_line_from = std::min(memo.one_line_from, room);
    memo.one_line_to = std::max(memo.one_line_to, room);
  } else {
    memo.one_line_from = memo.one_line_to = room;
    memo.one_line = s;
  }
  // The line as wide as on an unbounded one: every wider room gives it too.
  if (same(s, memo.unbounded)) memo.one_line_to = std::numeric_limits<float>::infinity();
  return s;
}

// A kept text leaf's box. In an at-most room, CSS sizes a box to fit its content: the text's
// max-content width where it fits, else the room (its min-content width where that is wider). The
// lines the room breaks the text into are narrower than the room: the box is not.
flex::Size measure_kept_text(TextMeasureContext const& ctx, TextMeasureMemo& memo, TextBoxCache* boxes, float width,
                             flex::MeasureMode width_mode) {
  flex::Size s = measure_kept_lines(ctx, memo, boxes, width, width_mode);
  if (!ctx.fills_room || width_mode != flex::MeasureMode::AtMost || !measures_in_room(ctx, width, width_mode) ||
      !(s.width < width))
    return s;
  if (!memo.unbounded_known) {
    memo.unbounded = measure_text_with(ctx, 0, flex::MeasureMode::Undefined, boxes);
    memo.unbounded_known = true;
  }
  if (memo.unbounded.width > width) s.width = width;
  return s;
}

// A kept node's measuring context with its memo; nodes point at the context, its first member.
struct KeptText {
  TextMeasureContext context;
  // Its font's metrics, asked of the painter once while the text measures alike (kept_metrics);
  // read with the context on every layout.
  TextMetrics metrics{};
  bool metrics_known = false;
  TextMeasureMemo memo;
  TextBoxCache* boxes = nullptr;  // the tree's
  // What breaking the text over a run's lines measured of it and the lines it gave, kept while
  // the text measures alike.
  TextBreaks breaks;
};
static_assert(std::is_standard_layout_v<KeptText>);

flex::Size measure_kept_text_cb(flex::Node const& node, float width, flex::MeasureMode width_mode, float,
                                flex::MeasureMode) {
  auto* kept = reinterpret_cast<KeptText*>(node.context());
  return kept ? measure_kept_text(kept->context, kept->memo, kept->boxes, width, width_mode) : flex::Size{0, 0};
}

// A text control's content box: its intrinsic size (where its style leaves it one), and for its
// height, without one, its value's line at the width it is given (its own width while the
// container asks what it wants).
flex::Size measure_control_cb(flex::Node const& node, float width, flex::MeasureMode width_mode, float,
                              flex::MeasureMode) {
  auto* kept = reinterpret_cast<KeptText*>(node.context());
  if (!kept) return {0, 0};
  TextMeasureContext const& c = kept->context;
  flex::Size size{c.control_width, c.control_height};
  if (size.height > 0 || c.text_length == 0 || (c.painter && c.font == 0)) return size;
  if (width_mode != flex::MeasureMode::Exactly && c.control_width > 0) {
    width = c.control_width;
    width_mode = flex::MeasureMode::Exactly;
  }
  size.height = measure_kept_text(c, kept->memo, kept->boxes, width, width_mode).height;
  return size;
}

// A picture's content box at its natural aspect ratio: the height the width it is given calls
// for, or the width its given height calls for; its natural size when it is given neither.
flex::Size measure_picture_cb(flex::Node const& node, float width, flex::MeasureMode width_mode, float height,
                              flex::MeasureMode height_mode) {
  auto* kept = reinterpret_cast<KeptText*>(node.context());
  if (!kept) return {0, 0};
  TextMeasureContext const& c = kept->context;
  if (!(c.control_width > 0) || !(c.control_height > 0)) return {c.control_width, c.control_height};
  if (width_mode == flex::MeasureMode::Exactly) return {width, width * c.control_height / c.control_width};
  if (height_mode == flex::MeasureMode::Exactly) return {height * c.control_width / c.control_height, height};
  return {c.control_width, c.control_height};
}

// The engine's break callback: kept text leaves that are plain items of a run.
bool break_text_cb(flex::Node const& node, float first_room, float room, std::vector<flex::LinePiece>& out,
                   float& line_height) {
  if (node.measure_function() != measure_kept_text_cb) return false;
  auto* kept = reinterpret_cast<KeptText*>(node.context());
  if (!kept || !kept->context.breaks) return false;
  kept->breaks.lines(kept->context, first_room, room, out, line_height, kept->boxes);
  return true;
}

}  // namespace

void break_text(TextMeasureContext const& ctx, float first_room, float room, std::vector<flex::LinePiece>& out,
                float& line_height) {
  TextBreaks().lines(ctx, first_room, room, out, line_height);
}

float baseline_cb(flex::Node const& node, float, float height) {
  auto const* ctx = static_cast<TextMeasureContext const*>(node.context());
  if (ctx && ctx->baseline > 0) return std::min(height, ctx->baseline);
  return height;
}

// ---------------------------------------------------------------------------------------------
// 3. The kept tree.

namespace {

// A block of storage for nodes.
struct NodeChunk {
  char* data;
  size_t size;
};

// Storage for the nodes of one build, taken in the order they are made: document order, which
// layout and read-back walk. A large page's nodes then fill pages one after another, advised for
// huge pages (on first touch a fault per 2 MiB instead of per 4 KiB), instead of lying wherever
// the allocator found room. Nodes made here are owned as usual, but deleting one only ends its
// life (Node::make_in): the storage goes as a whole, after its nodes.
class NodeStorage {
 public:
  NodeStorage() = default;
  NodeStorage(NodeStorage const&) = delete;
  NodeStorage& operator=(NodeStorage const&) = delete;
  ~NodeStorage() { release(); }

  // Room for `count` nodes in place of the old storage, whose nodes must be gone.
  void reset(size_t count) {
    release();
    wanted_ = count;
  }
  // A node in the next free place; from the heap past the room asked for, or without memory.
  std::unique_ptr<Node> make(flex::Config const* config) {
    if (used_ == capacity_ && !grow()) return std::make_unique<Node>(config);
    return Node::make_in(chunks_.back().data + sizeof(Node) * used_++, config);
  }

 private:
  // Chunks of 16 MiB (8 huge pages) at most, the last one as small as the rest of the nodes (a
  // few nodes take a few hundred bytes).
  static constexpr size_t kChunkBytes = size_t(16) << 20;

  bool grow() {
    if (wanted_ == 0) return false;
    size_t const bytes = std::min(wanted_, kChunkBytes / sizeof(Node)) * sizeof(Node);
    chunks_.reserve(chunks_.size() + 1);
    size_t size = 0;
    auto* data = static_cast<char*>(take_chunk(bytes, size));
    if (!data) return false;
    chunks_.push_back({data, size});
    used_ = 0;
    capacity_ = size / sizeof(Node);
    wanted_ -= std::min(wanted_, capacity_);
    return true;
  }
  void release() {
    for (NodeChunk const& c : chunks_) keep_chunk(c.data, c.size);
    chunks_.clear();
    used_ = capacity_ = wanted_ = 0;
  }

  std::vector<NodeChunk> chunks_;
  size_t used_ = 0;      // nodes made in the last chunk
  size_t capacity_ = 0;  // of the last chunk
  size_t wanted_ = 0;    // nodes asked for that have no chunk yet
};

}  // namespace

struct FlexLayoutTree::State {
  flex::Config config;
  Shape shape;       // of the nodes made
  Shape next_shape;  // of the inputs at hand (during a layout only)
  NodeStorage node_storage;  // where build_nodes makes the nodes; before `root`: outlives them
  std::unique_ptr<Node> root;
  Node* viewport = nullptr;                  // the containing block of fixed boxes
  Node* body = nullptr;                      // the owner of the top-level nodes
  std::vector<Node*> nodes;                  // by input; null for a text its run lays out
  std::vector<KeptText> contexts;            // reserved up front: nodes point into it
  TextBoxCache text_boxes;                   // emptied when the nodes are made anew
  std::vector<uint64_t> hashes;              // of each context's text
  std::vector<int32_t> context_of;           // by input: index into contexts, or -1
  std::vector<int32_t> text_input;           // by context: the input whose text it measures
  // What the nodes were last described from: a node is described again only when its own
  // input or style, its parent's or grandparent's, or its list facts changed. Valid only while
  // `described` is set. Inputs and styles are kept as
  // fingerprints (fingerprint.hpp) of what describing reads, parents and text bytes aside (the
  // shape holds the parents, the measuring contexts the texts).
  bool described = false;
  std::vector<uint64_t> kept_sums;  // by input
  std::vector<uint8_t> kept_ignore_auto, kept_looked_past, kept_height_blocked, kept_no_break_before;
  std::vector<uint8_t> changed;  // by input, during a layout only
  std::vector<ComputedStyle const*> styles;  // by input, during a layout only (from shape_of)
  // By input: made by the last patch of the tree (patch_nodes), so described whatever the kept
  // copies say; cleared once described.
  std::vector<uint8_t> patched;
  ComputedStyle kept_root{};
  bool kept_has_root = false;
};

namespace {

using State = FlexLayoutTree::State;

void build_nodes(State& t) {
  size_t const n = t.shape.parent.size();
  t.root.reset();  // before its storage is taken back
  size_t made = 3;  // the root, the viewport and the body
  for (uint8_t f : t.shape.flags) made += (f & kShapeSharedText) ? 0 : 1;
  t.node_storage.reset(made);
  t.root = t.node_storage.make(&t.config);
  t.viewport = &t.root->append_child(t.node_storage.make(&t.config));
  t.body = &t.root->append_child(t.node_storage.make(&t.config));
  t.nodes.assign(n, nullptr);
  t.context_of.assign(n, -1);
  t.contexts.clear();
  t.contexts.reserve(t.shape.contexts);
  t.text_boxes.clear();
  t.hashes.assign(t.shape.contexts, 0);
  for (size_t i = 0; i < n; ++i) {
    uint8_t const f = t.shape.flags[i];
    if (f & kShapeSharedText) continue;
    int32_t const p = t.shape.parent[i];
    Node* owner = (f & kShapeFixed) ? t.viewport : p >= 0 ? t.nodes[size_t(p)] : t.body;
    Node& node = owner->append_child(t.node_storage.make(&t.config));
    t.nodes[i] = &node;
    // Its children's count, or more (shared texts and fixed boxes hang elsewhere).
    if (int32_t const kids = t.shape.child_count[i]; kids > 1) node.reserve_children(size_t(kids));
    if (!(f & kShapeContext)) continue;
    t.context_of[i] = int32_t(t.contexts.size());
    KeptText& kept = t.contexts.emplace_back();
    kept.boxes = &t.text_boxes;
    t.nodes[i]->set_context(&kept.context);
  }
  // A table's header groups move before its other children and its footer groups after them,
  // each kind in document order.
  std::vector<size_t> heads_placed(n, 0);
  for (size_t i = 0; i < n; ++i) {
    uint8_t const f = t.shape.flags[i];
    if (!(f & (kShapeFirst | kShapeLast)) || !t.nodes[i]) continue;
    Node& owner = *t.nodes[size_t(t.shape.parent[i])];
    size_t at = 0;
    while (at < owner.child_count() && owner.child(at) != t.nodes[i]) ++at;
    if (at == owner.child_count()) continue;
    std::unique_ptr<Node> moved = owner.remove_child(at);
    size_t& placed = heads_placed[size_t(t.shape.parent[i])];
    if (f & kShapeFirst)
      owner.insert_child(std::move(moved), placed++);
    else
      owner.append_child(std::move(moved));
  }
}

// The inputs an insert or remove left as they were: the longest common head and tail of the
// kept shape and the new one (a tail's parents shifted by the change in count), with every item
// of the tail hanging below the head or the tail.
struct ShapeDiff {
  size_t head = 0;
  size_t tail = 0;
};

ShapeDiff diff_shapes(Shape const& old_shape, Shape const& now) {
  size_t const n_old = old_shape.parent.size(), n_new = now.parent.size();
  size_t const shortest = std::min(n_old, n_new);
  ShapeDiff d;
  while (d.head < shortest && old_shape.parent[d.head] == now.parent[d.head] &&
         old_shape.flags[d.head] == now.flags[d.head] && old_shape.text_of_run[d.head] == now.text_of_run[d.head])
    ++d.head;
  // A run of the head whose only text lies beyond it goes with the changed part.
  for (bool again = true; again;) {
    again = false;
    for (size_t i = 0; i < d.head; ++i)
      if (old_shape.text_of_run[i] >= int32_t(d.head)) {
        d.head = i;
        again = true;
        break;
      }
  }
  int64_t const delta = int64_t(n_new) - int64_t(n_old);
  auto shifted = [&](int32_t v) { return v < int32_t(d.head) ? int64_t(v) : int64_t(v) + delta; };
  while (d.tail < shortest - d.head) {
    size_t const io = n_old - 1 - d.tail, in = n_new - 1 - d.tail;
    if (old_shape.flags[io] != now.flags[in] || shifted(old_shape.parent[io]) != now.parent[in] ||
        (old_shape.text_of_run[io] < 0 ? now.text_of_run[in] != -1
                                        : shifted(old_shape.text_of_run[io]) != now.text_of_run[in]))
      break;
    ++d.tail;
  }
  // Every parent of the tail must be in the head or the tail itself.
  for (size_t io = n_old - d.tail; io < n_old; ++io) {
    int32_t const po = old_shape.parent[io];
    if (po >= int32_t(d.head) && po < int32_t(n_old - d.tail)) d.tail = n_old - 1 - io;
  }
  return d;
}

// Splices a per-input vector: the head, `made` fresh entries, the tail.
template <class T>
void splice(std::vector<T>& v, size_t head, size_t removed, size_t made, T const& fresh) {
  v.erase(v.begin() + std::ptrdiff_t(head), v.begin() + std::ptrdiff_t(head + removed));
  v.insert(v.begin() + std::ptrdiff_t(head), made, fresh);
}

// Patches the kept nodes to the new shape (t.next_shape) when inputs were only inserted or
// removed in one place: the nodes of the inputs before and after that place stay, with their
// measurements (their owners are dirtied by the tree edit); the removed ones go and new ones are
// made. False, changing nothing, where that does not hold (or tables reorder their groups, or
// fixed boxes are involved): the caller then builds the nodes anew.
bool patch_nodes(State& t) {
  Shape const& old_shape = t.shape;
  Shape const& now = t.next_shape;
  if (!t.root || !t.described || old_shape.painter != now.painter) return false;
  size_t const n_old = old_shape.parent.size(), n_new = now.parent.size();
  if (n_old == 0 || n_new == 0 || t.nodes.size() != n_old) return false;
  ShapeDiff const d = diff_shapes(old_shape, now);
  size_t const removed = n_old - d.head - d.tail, made = n_new - d.head - d.tail;
  // Only worth it when most nodes stay.
  if (d.head + d.tail < std::max(n_old, n_new) / 2) return false;
  auto awkward = [](uint8_t f) { return (f & (kShapeFixed | kShapeFirst | kShapeLast)) != 0; };
  auto reordered = [](uint8_t f) { return (f & (kShapeFirst | kShapeLast)) != 0; };
  if (std::any_of(old_shape.flags.begin(), old_shape.flags.end(), reordered) ||
      std::any_of(now.flags.begin(), now.flags.end(), reordered))
    return false;
  for (size_t i = d.head; i < d.head + removed; ++i)
    if (awkward(old_shape.flags[i])) return false;
  for (size_t i = d.head; i < d.head + made; ++i)
    if (awkward(now.flags[i])) return false;

  // Owners that lose or gain children are described again, with their ancestors.
  std::vector<int32_t> owners;
  // Remove the roots of the removed subtrees (their descendants go with them).
  for (size_t i = d.head; i < d.head + removed; ++i) {
    int32_t const p = old_shape.parent[i];
    if (!t.nodes[i] || (p >= int32_t(d.head))) continue;
    Node& owner = p >= 0 ? *t.nodes[size_t(p)] : *t.body;
    for (size_t k = 0; k < owner.child_count(); ++k)
      if (owner.child(k) == t.nodes[i]) {
        owner.remove_child(k);
        break;
      }
    owners.push_back(p);
  }
  // The kept contexts by input, before the per-input vectors are spliced.
  std::vector<KeptText> kept_texts;
  kept_texts.reserve(now.contexts);
  std::vector<int32_t> context_of(n_new, -1);
  auto keep_context = [&](size_t from, size_t to) {
    if (int32_t const c = t.context_of[from]; c >= 0) {
      context_of[to] = int32_t(kept_texts.size());
      kept_texts.push_back(t.contexts[size_t(c)]);
    }
  };
  std::vector<uint64_t> hashes;
  hashes.reserve(now.contexts);
  for (size_t i = 0; i < d.head; ++i) {
    keep_context(i, i);
    if (context_of[i] >= 0) hashes.push_back(t.hashes[size_t(t.context_of[i])]);
  }
  splice(t.nodes, d.head, removed, made, static_cast<Node*>(nullptr));
  // New nodes, in document order: a subtree root goes to its place among its owner's children.
  std::vector<int32_t> place(n_new, 0);  // by input: its index among its owner's node children
  {
    std::vector<int32_t> count(n_new + 1, 0);  // by owner input, the root last
    for (size_t i = 0; i < n_new; ++i) {
      if (now.flags[i] & (kShapeSharedText | kShapeFixed)) continue;
      int32_t const p = now.parent[i];
      int32_t& c = count[p >= 0 ? size_t(p) : n_new];
      place[i] = c++;
    }
  }
  for (size_t i = d.head; i < d.head + made; ++i) {
    if (now.flags[i] & kShapeSharedText) continue;
    int32_t const p = now.parent[i];
    auto node = std::make_unique<Node>(&t.config);
    if (p >= int32_t(d.head)) {
      t.nodes[i] = &t.nodes[size_t(p)]->append_child(std::move(node));
    } else {
      Node& owner = p >= 0 ? *t.nodes[size_t(p)] : *t.body;
      t.nodes[i] = &owner.insert_child(std::move(node), size_t(place[i]));
      owners.push_back(p);
    }
  }
  for (size_t i = d.head; i < d.head + made; ++i) {
    if (!(now.flags[i] & kShapeContext) || (now.flags[i] & kShapeSharedText)) continue;
    context_of[i] = int32_t(kept_texts.size());
    kept_texts.emplace_back().boxes = &t.text_boxes;
    hashes.push_back(0);
  }
  for (size_t j = 0; j < d.tail; ++j) {
    size_t const from = n_old - d.tail + j, to = n_new - d.tail + j;
    keep_context(from, to);
    if (context_of[to] >= 0) hashes.push_back(t.hashes[size_t(t.context_of[from])]);
  }
  t.contexts = std::move(kept_texts);
  t.hashes = std::move(hashes);
  t.context_of = std::move(context_of);
  for (size_t i = 0; i < n_new; ++i)
    if (t.nodes[i] && t.context_of[i] >= 0) t.nodes[i]->set_context(&t.contexts[size_t(t.context_of[i])].context);

  // The tail's sums hold no parents: its nodes are not described again for moving.
  splice(t.kept_sums, d.head, removed, made, uint64_t(0));
  splice(t.kept_ignore_auto, d.head, removed, made, uint8_t(0));
  splice(t.kept_looked_past, d.head, removed, made, uint8_t(0));
  splice(t.kept_height_blocked, d.head, removed, made, uint8_t(0));
  splice(t.kept_no_break_before, d.head, removed, made, uint8_t(0));
  t.patched.assign(n_new, 0);
  for (size_t i = d.head; i < d.head + made; ++i) t.patched[i] = 1;
  for (int32_t p : owners)
    for (; p >= 0; p = now.parent[size_t(p)]) t.patched[size_t(p)] = 1;
  std::swap(t.shape, t.next_shape);
  return true;
}

// Styles are built on a scratch node and handed over whole: a node whose style did not change
// stays clean, and keeps its measurements and layout for the same constraints. A node just made
// holds the default style and nothing to keep: it is described in place, to the same style.
template <class Fn>
void restyle(Node& node, Node& scratch, bool fresh, Fn&& build) {
  if (fresh) {
    build(node);
    return;
  }
  scratch.set_style(flex::Style{});
  build(scratch);
  node.set_style(scratch.style());
}

void update_measuring(State& t, size_t i, BlockLayoutInput const& text, bool text_leaf, Painter* painter) {
  Node& n = *t.nodes[i];
  int32_t const c = t.context_of[i];
  if (c >= 0) {
    TextMeasureContext fresh = text_measure_context(text, painter);
    if (t.shape.text_of_run[i] >= 0) fresh.fills_room = 1;  // a run's own text: a block of its container
    uint64_t const hash = text_hash(text.text);
    TextMeasureContext& kept = t.contexts[size_t(c)].context;
    bool const changed = !same_measure(fresh, kept) || hash != t.hashes[size_t(c)];
    kept = fresh;  // the text's address may have moved even when its bytes did not
    t.hashes[size_t(c)] = hash;
    if (changed) {
      n.mark_dirty();
      t.contexts[size_t(c)].memo = TextMeasureMemo{};
      t.contexts[size_t(c)].breaks.forget();
      t.contexts[size_t(c)].metrics_known = false;
    }
  }
  bool const leaf = (t.shape.flags[i] & kShapeLeaf) != 0;
  bool const control = c >= 0 && text.text_control && leaf;
  bool const picture = c >= 0 && text.keeps_ratio && leaf;
  n.set_measure_function(control   ? measure_control_cb
                         : picture ? measure_picture_cb
                         : text_leaf ? measure_kept_text_cb
                                     : nullptr);
  n.set_baseline_function(c >= 0 && text.baseline > 0 ? baseline_cb : nullptr);
}

// The styles one layout described, by what describing a node reads: its input and style, its
// parent's and grandparent's (the root style, constant in a layout, stands for an absent one), its
// list facts and its kind (the sums and facts mark_changed_inputs keeps). Pages repeat a few kinds
// of node many times: each after the first takes a copy of the style instead of being described
// again. Bounded.
class DescribedStyles {
 public:
  struct Key {
    uint64_t own = 0, parent = 0, grand = 0;
    uint8_t bits = 0;
    bool operator==(Key const&) const = default;
  };

  flex::Style const* find(Key const& key) const {
    if (slots_.empty()) return nullptr;
    size_t const mask = slots_.size() - 1;
    for (size_t k = hash(key) & mask; slots_[k].style >= 0; k = (k + 1) & mask)
      if (slots_[k].key == key) return &styles_[size_t(slots_[k].style)];
    return nullptr;
  }

  void keep(Key const& key, flex::Style const& style) {
    if (styles_.size() >= kMaxStyles) return;
    if (2 * (styles_.size() + 1) > slots_.size()) {
      std::vector<Slot> old(std::max<size_t>(slots_.size() * 2, 64));
      old.swap(slots_);
      for (Slot const& e : old)
        if (e.style >= 0) place(e);
    }
    styles_.push_back(style);
    place(Slot{key, int32_t(styles_.size()) - 1});
  }

 private:
  static constexpr size_t kMaxStyles = 4096;
  struct Slot {
    Key key;
    int32_t style = -1;  // index into styles_; -1 = a free slot
  };
  static size_t hash(Key const& key) {
    return size_t(fingerprint_word(fingerprint_word(fingerprint_word(key.own, key.parent), key.grand), key.bits));
  }
  void place(Slot const& s) {
    size_t const mask = slots_.size() - 1;
    size_t k = hash(s.key) & mask;
    while (slots_[k].style >= 0) k = (k + 1) & mask;
    slots_[k] = s;
  }

  std::vector<Slot> slots_;  // a power of two of them
  std::vector<flex::Style> styles_;
};

void style_node(State& t, Node& scratch, bool fresh, DescribedStyles& described,
                std::span<BlockLayoutInput const> inputs, size_t i, NodeStyleFacts const& facts, Painter* painter) {
  uint8_t const f = t.shape.flags[i];
  int32_t const shared = t.shape.text_of_run[i];
  BlockLayoutInput const& text = shared >= 0 ? inputs[size_t(shared)] : inputs[i];
  bool const text_leaf = is_text_leaf(text, shared >= 0 || (f & kShapeLeaf), painter);
  int32_t const p = inputs[i].parent;
  int32_t const g = p >= 0 ? inputs[size_t(p)].parent : -1;
  DescribedStyles::Key const key{
      t.kept_sums[i], p >= 0 ? t.kept_sums[size_t(p)] : 0, g >= 0 ? t.kept_sums[size_t(g)] : 0,
      uint8_t(((f & kShapeLeaf) ? 1 : 0) | (shared >= 0 ? 2 : 0) | (facts.ignore_auto[i] ? 4 : 0) |
              (facts.looked_past[i] ? 8 : 0) | (p >= 0 ? 16 : 0) | (g >= 0 ? 32 : 0) |
              (facts.height_blocked[i] ? 64 : 0))};
  Node& node = *t.nodes[i];
  if (flex::Style const* style = described.find(key)) {
    node.set_style(*style);
  } else {
    restyle(node, scratch, fresh, [&](Node& nd) {
      describe_node(nd, inputs, i, facts, (f & kShapeLeaf) != 0);
      // Text of a line wraps within the line's width: as wide as it wants, at most the room left.
      if (text_leaf && shared < 0 && text.in_inline_run && text.style->width <= 0 && !has_width_percent(*text.style))
        nd.set_width(flex::Value::fit_content());
    });
    described.keep(key, node.style());
  }
  node.set_no_break_before(facts.no_break_before[i] != 0);
  update_measuring(t, i, text, text_leaf, painter);
}

// Fingerprints of the styles of one input list: inputs share a few distinct styles (the pass's
// style table keeps each once), so each is read whole about once per sweep. Direct-mapped by
// address; a style's bytes do not change during a sweep.
class StyleSums {
 public:
  uint64_t operator()(ComputedStyle const* style) {
    size_t const k = (reinterpret_cast<uintptr_t>(style) >> 4) % kSlots;
    if (keys_[k] != style) {
      keys_[k] = style;
      sums_[k] = fingerprint_bytes(style, sizeof *style);
    }
    return sums_[k];
  }

 private:
  static constexpr size_t kSlots = 251;
  ComputedStyle const* keys_[kSlots] = {};
  uint64_t sums_[kSlots] = {};
};

// What describing reads of an input and its style, but for its parent and text bytes: inputs with
// equal sums describe their nodes alike. The text counts by length here: the measuring contexts
// compare the bytes themselves (update_measuring).
uint64_t input_sum(BlockLayoutInput const& in, StyleSums& style_sums) {
  struct Fields {
    int32_t intrinsic_width, intrinsic_height, auto_min_width, auto_min_height;
    uint64_t text_size;
    uint32_t font;
    float baseline, letter_spacing, indent, strut_height, strut_baseline, strut_middle;
    int32_t column_cap;
    uint8_t in_inline_run, inline_run, track_count, nowrap_and_control;
    int16_t collapsed_edges[4];
  };
  Fields f{};
  std::memset(&f, 0, sizeof f);  // padding included, so that equal fields give equal bytes
  f.intrinsic_width = in.intrinsic_width;
  f.intrinsic_height = in.intrinsic_height;
  f.auto_min_width = in.auto_min_width;
  f.auto_min_height = in.auto_min_height;
  f.text_size = in.text.size();
  f.font = in.font;
  f.baseline = in.baseline;
  f.letter_spacing = in.letter_spacing;
  f.indent = in.indent;
  f.strut_height = in.strut_height;
  f.strut_baseline = in.strut_baseline;
  f.strut_middle = in.strut_middle;
  f.column_cap = in.column_cap;
  f.in_inline_run = in.in_inline_run;
  f.inline_run = in.inline_run;
  f.track_count = in.track_count;
  f.nowrap_and_control = uint8_t(in.nowrap | (in.text_control << 1) | (in.keeps_ratio << 2));  // all 0 or 1
  std::copy(std::begin(in.collapsed_edges), std::end(in.collapsed_edges), f.collapsed_edges);
  uint64_t h = fingerprint_bytes(&f, sizeof f);
  static_assert(std::is_trivially_copyable_v<GridTrackHint>);
  if (in.track_count > 0 && in.tracks)
    h = fingerprint_bytes(in.tracks, sizeof(GridTrackHint) * std::min<size_t>(in.track_count, kMaxGridTracks), h);
  return fingerprint_word(h, style_sums(in.style));
}

bool same_style(ComputedStyle const& a, ComputedStyle const& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

void keep_sums(State& t, std::span<BlockLayoutInput const> inputs) {
  t.kept_sums.resize(inputs.size());
  StyleSums style_sums;
  for (size_t i = 0; i < inputs.size(); ++i) t.kept_sums[i] = input_sum(inputs[i], style_sums);
}

// Marks the inputs whose nodes must be described again, keeping what they are described from.
// Returns false when every node must be (nothing kept, or the root style changed).
bool mark_changed_inputs(State& t, std::span<BlockLayoutInput const> inputs, NodeStyleFacts const& facts) {
  size_t const n = inputs.size();
  bool const root_same = t.kept_has_root == (facts.root != nullptr) && (!facts.root || same_style(*facts.root, t.kept_root));
  bool const all = !t.described || !root_same || t.kept_sums.size() != n;
  t.changed.assign(n, all ? 1 : 0);
  if (all) {
    keep_sums(t, inputs);
  } else {
    // Keep what this layout describes from, where it changed.
    StyleSums style_sums;
    for (size_t i = 0; i < n; ++i) {
      uint64_t const sum = input_sum(inputs[i], style_sums);
      bool const input_changed = sum != t.kept_sums[i];
      t.kept_sums[i] = sum;
      t.changed[i] = input_changed || (i < t.patched.size() && t.patched[i]);
    }
    t.patched.clear();
  }
  t.kept_has_root = facts.root != nullptr;
  if (facts.root) t.kept_root = *facts.root;
  t.patched.clear();
  if (all) {
    t.kept_ignore_auto = facts.ignore_auto;
    t.kept_looked_past = facts.looked_past;
    t.kept_height_blocked = facts.height_blocked;
    t.kept_no_break_before = facts.no_break_before;
    t.described = true;
    return false;
  }
  // A node reads its parent's and grandparent's styles and its parent's strut; a run laying out
  // its only text reads that text's input.
  std::vector<uint8_t>& c = t.changed;
  for (size_t i = 0; i < n; ++i) {
    uint8_t& own = c[i];
    if (own & 1) continue;
    int32_t const p = inputs[i].parent;
    bool const above = p >= 0 && ((c[size_t(p)] & 1) || (inputs[size_t(p)].parent >= 0 && (c[size_t(inputs[size_t(p)].parent)] & 1)));
    bool const list_facts = facts.ignore_auto[i] != t.kept_ignore_auto[i] ||
                            facts.looked_past[i] != t.kept_looked_past[i] ||
                            facts.height_blocked[i] != t.kept_height_blocked[i] ||
                            facts.no_break_before[i] != t.kept_no_break_before[i];
    if (above || list_facts) own |= 2;
  }
  for (size_t i = 0; i < n; ++i)
    if (int32_t const s = t.shape.text_of_run[i]; s >= 0 && (c[size_t(s)] & 1)) c[i] |= 2;
  t.kept_ignore_auto = facts.ignore_auto;
  t.kept_looked_past = facts.looked_past;
  t.kept_height_blocked = facts.height_blocked;
  t.kept_no_break_before = facts.no_break_before;
  return true;
}

// Boxes by input, each relative to its parent's (already read: parents precede). The parents come
// from the shape, which holds those of the inputs the nodes stand for, so the inputs themselves
// are not read again. Nodes lie apart in memory: their layouts are fetched far enough ahead to
// hide a trip to memory (a few nodes ahead is too close on a large page).
void read_back(State const& t, std::span<Rect> rects, std::span<RectF> rectfs) {
  bool const floats = !rectfs.empty();
  // Top-level boxes are the body's children; fixed ones are the viewport's, at the origin.
  flex::Layout const& b = t.body->layout();
  Rect const body{to_px(b.left), to_px(b.top), 0, 0};
  RectF const body_f{b.left, b.top, 0, 0};
  std::span<Node* const> const nodes = t.nodes;
  std::span<int32_t const> const parents = t.shape.parent;
  std::span<uint8_t const> const flags = t.shape.flags;
  size_t const n = nodes.size();
  constexpr size_t kAhead = 32;
  for (size_t i = 0; i < n; ++i) {
    if (i + kAhead < n && nodes[i + kAhead]) __builtin_prefetch(&nodes[i + kAhead]->layout());
    int32_t const p = parents[i];
    if (!nodes[i]) {  // laid out by its run p: the text's box is the line's
      rects[i] = rects[size_t(p)];
      if (floats) rectfs[i] = rectfs[size_t(p)];
      continue;
    }
    flex::Layout const& l = nodes[i]->layout();
    bool const fixed = (flags[i] & kShapeFixed) != 0;
    Rect const origin = fixed ? Rect{} : p >= 0 ? rects[size_t(p)] : body;
    rects[i] = Rect{to_px(l.left) + origin.x, to_px(l.top) + origin.y, to_px(l.width), to_px(l.height)};
    if (!floats) continue;
    RectF const fo = fixed ? RectF{} : p >= 0 ? rectfs[size_t(p)] : body_f;
    rectfs[i] = RectF{l.left + fo.x, l.top + fo.y, l.width, l.height};
  }
  // Boxes past the nodes (none when the spans are as long as the inputs) are empty.
  std::fill(rects.begin() + std::ptrdiff_t(std::min(n, rects.size())), rects.end(), Rect{});
  if (floats) std::fill(rectfs.begin() + std::ptrdiff_t(std::min(n, rectfs.size())), rectfs.end(), RectF{});
}

// Which input each context takes its text from, so that a layout that only refreshes the texts'
// addresses visits the contexts alone.
void note_text_inputs(State& t) {
  t.text_input.assign(t.contexts.size(), -1);
  for (size_t i = 0; i < t.context_of.size(); ++i)
    if (int32_t const c = t.context_of[i]; c >= 0) {
      int32_t const shared = t.shape.text_of_run[i];
      t.text_input[size_t(c)] = shared >= 0 ? shared : int32_t(i);
    }
}

template <class T>
void release(std::vector<T>& v) {
  std::vector<T>().swap(v);
}

// What describing the nodes worked with: a kept tree holds its shape, contexts and sums only.
void release_working_storage(State& t) {
  release(t.next_shape.parent);
  release(t.next_shape.flags);
  release(t.next_shape.text_of_run);
  for (Shape* sh : {&t.shape, &t.next_shape}) {
    release(sh->child_count);
    release(sh->traits);
  }
  release(t.changed);
  release(t.styles);
}

bool parents_precede(std::span<BlockLayoutInput const> inputs) {
  for (size_t i = 0; i < inputs.size(); ++i)
    if (inputs[i].parent >= int64_t(i)) return false;
  return true;
}

// Whether a layout promised the inputs of the last one can skip describing nodes: the tree was
// described from inputs of that count (no node reads the viewport: only the root, the viewport
// node and the body do).
bool only_constraints_changed(State const& t, std::span<BlockLayoutInput const> inputs, Painter* painter) {
  return t.root && t.described && t.patched.empty() && t.kept_sums.size() == inputs.size() &&
         t.shape.painter == painter && t.text_input.size() == t.contexts.size();
}

// Inputs whose texts changed in place (their context's memo and the nodes above them are dirtied
// where the bytes differ); the other inputs are as `kept` promised.
void remeasure_texts(State& t, std::span<BlockLayoutInput const> inputs, std::span<int32_t const> changed,
                     Painter* painter) {
  for (int32_t i : changed) {
    if (i < 0 || size_t(i) >= t.nodes.size() || size_t(i) >= inputs.size()) continue;
    size_t node = size_t(i);
    if (!t.nodes[node]) {  // a run's only text: the run's node measures it
      int32_t const run = t.shape.parent[node];
      if (run < 0 || t.shape.text_of_run[size_t(run)] != i) continue;
      node = size_t(run);
    }
    int32_t const c = t.context_of[node];
    if (c < 0 || !t.nodes[node]) continue;
    BlockLayoutInput const& text = inputs[size_t(t.text_input[size_t(c)])];
    update_measuring(t, node, text, t.nodes[node]->measure_function() != nullptr, painter);
  }
}

// The nodes that stand for the viewport and the body, described again on every layout.
void describe_frame(State& t, Node& scratch, bool fresh, int width, int height, ComputedStyle const* root,
                    BodyBox const& body) {
  restyle(*t.root, scratch, fresh, [&](Node& r) { describe_root(r, width, height); });
  restyle(*t.viewport, scratch, fresh, [&](Node& v) { describe_viewport(v, width, height); });
  restyle(*t.body, scratch, fresh, [&](Node& b) { describe_body(b, root, body); });
}

}  // namespace

FlexLayoutTree::FlexLayoutTree() : state_(std::make_unique<State>()) {
  state_->config.set_break_function(break_text_cb);
}
FlexLayoutTree::~FlexLayoutTree() = default;

namespace {

// The metrics of a kept text's font (its context has a painter and a font).
TextMetrics const& kept_metrics(KeptText& kept) {
  if (!kept.metrics_known) {
    kept.metrics = kept.context.painter->text_metrics(kept.context.font);
    kept.metrics_known = true;
  }
  return kept.metrics;
}

}  // namespace

void FlexLayoutTree::text_lines(size_t input, std::vector<flex::Fragment>& out) const {
  out.clear();
  Node const* node = input < state_->nodes.size() ? state_->nodes[input] : nullptr;
  if (!node) return;
  std::span<flex::Fragment const> const pieces = node->fragments();
  if (pieces.empty()) return;
  flex::Layout const& box = node->layout();
  for (flex::Fragment f : pieces) {
    f.left -= box.left;
    f.top -= box.top;
    out.push_back(f);
  }
}

void FlexLayoutTree::text_content_area(size_t input, float piece_height, float& content_top,
                                       float& content_height) const {
  content_top = 0;
  content_height = piece_height;
  int32_t const c = input < state_->context_of.size() ? state_->context_of[input] : -1;
  if (c >= 0) {
    TextMeasureContext const& ctx = state_->contexts[size_t(c)].context;
    if (ctx.painter && ctx.font != 0 && ctx.baseline > 0) {
      TextMetrics const& m = kept_metrics(state_->contexts[size_t(c)]);
      if (m.ascent > 0 && m.descent >= 0) {
        content_top = ctx.baseline - float(m.ascent);
        content_height = float(m.ascent + m.descent);
      }
    }
  }
}

bool FlexLayoutTree::font_box(size_t input, float& top, float& height) const {
  int32_t const c = input < state_->context_of.size() ? state_->context_of[input] : -1;
  if (c < 0) return false;
  TextMeasureContext const& ctx = state_->contexts[size_t(c)].context;
  if (!ctx.painter || ctx.font == 0 || !(ctx.baseline > 0) || ctx.text_length == 0) return false;
  TextMetrics const& m = kept_metrics(state_->contexts[size_t(c)]);
  if (!(m.ascent > 0) || m.descent < 0) return false;
  top = ctx.baseline - m.ascent;
  height = m.ascent + m.descent;
  return true;
}

Rect FlexLayoutTree::body() const {
  if (!state_->body) return {};
  flex::Layout const& l = state_->body->layout();
  return Rect{to_px(l.left), to_px(l.top), to_px(l.width), to_px(l.height)};
}

size_t FlexLayoutTree::node_count() const {
  size_t count = 0;
  for (Node const* n : state_->nodes) count += n ? 1 : 0;
  return count;
}

void FlexLayoutTree::layout(int width, int height, std::span<BlockLayoutInput const> inputs, std::span<Rect> rects,
                            Painter* painter, std::span<RectF> rectfs, ComputedStyle const* root, BodyBox const& body,
                            Kept kept, std::span<int32_t const> changed_texts) {
  State& t = *state_;
  bool const same_texts = kept >= Kept::Texts, same_inputs = kept >= Kept::Inputs;
  // The inputs' parents are not read here: the shape holds those the nodes were made for (mended
  // where they did not precede), which the promised inputs repeat.
  // A text changed in place may end or start a word where it did not: which items join theirs
  // is looked at again then.
  if (same_inputs && only_constraints_changed(t, inputs, painter) &&
      (changed_texts.empty() || joined_items(inputs) == t.kept_no_break_before)) {
    Node scratch(&t.config);
    describe_frame(t, scratch, false, width, height, root, body);
    // Only the texts' addresses may have moved, and rarely do: a context written only when its
    // address changed is not written back to memory on every layout.
    if (kept != Kept::Everything)
      for (size_t c = 0; c < t.contexts.size(); ++c)
        if (char const* text = inputs[size_t(t.text_input[c])].text.data(); t.contexts[c].context.text != text)
          t.contexts[c].context.text = text;
    remeasure_texts(t, inputs, changed_texts, painter);
    flex::calculate_layout(*t.root, float(width), flex::kUndefined);
    read_back(t, rects, rectfs);
    return;
  }

  // Parents must precede their children; a list that breaks the rule is laid out with the
  // offending inputs at the top level instead of reading past the nodes made so far.
  std::vector<BlockLayoutInput> repaired;
  if (!parents_precede(inputs)) {
    repaired.assign(inputs.begin(), inputs.end());
    for (size_t i = 0; i < repaired.size(); ++i)
      if (repaired[i].parent >= int64_t(i)) repaired[i].parent = -1;
    inputs = repaired;
  }
  shape_of(inputs, painter, t.next_shape, t.styles);
  bool built = false;  // every node new
  if (!t.root || !(t.next_shape == t.shape)) {
    if (!patch_nodes(t)) {
      std::swap(t.shape, t.next_shape);
      build_nodes(t);
      built = true;
      t.described = false;
      t.patched.clear();
    }
  }
  note_text_inputs(t);
  Node scratch(&t.config);
  describe_frame(t, scratch, built, width, height, root, body);
  // The kept shape's parents are now those of the inputs.
  NodeStyleFacts const facts = node_style_facts(t.shape.parent, t.styles, inputs, root);
  bool const some = mark_changed_inputs(t, inputs, facts);
  DescribedStyles described;
  for (size_t i = 0; i < inputs.size(); ++i) {
    if (!t.nodes[i]) continue;
    if (!some || t.changed[i])
      style_node(t, scratch, built, described, inputs, i, facts, painter);
    else if (int32_t const c = t.context_of[i]; c >= 0) {
      BlockLayoutInput const& text = inputs[size_t(t.text_input[size_t(c)])];
      if (same_texts)  // only its address may have moved
        t.contexts[size_t(c)].context.text = text.text.data();
      else  // its bytes may have changed in place
        update_measuring(t, i, text, t.nodes[i]->measure_function() != nullptr, painter);
    }
  }
  remeasure_texts(t, inputs, changed_texts, painter);
  release_working_storage(t);
  flex::calculate_layout(*t.root, float(width), flex::kUndefined);
  read_back(t, rects, rectfs);
}

void layout_blocks_with_flex(int width, int height, std::span<BlockLayoutInput const> inputs, std::span<Rect> rects,
                             Painter* painter, std::span<RectF> rectfs, ComputedStyle const* root) {
  FlexLayoutTree tree;
  tree.layout(width, height, inputs, rects, painter, rectfs, root);
}

}  // namespace quorvex::detail

// The bridge between the measured block list and the flex engine: every block becomes one flex
// node whose style is mapped from the block's computed style, text leaves are measured through a
// measure callback, and the laid-out boxes come back as rectangles in document coordinates.
//
// How CSS boxes are expressed as flexbox:
// - block, inline-block, list-item, table, table row groups, table-cell: column containers whose
//   children do not shrink; table-row: a row of its cells (column widths come from the table
//   pass, table_columns.hpp);
// - flex and inline-flex: the container itself; grid with column tracks: a wrapping row on the
//   engine's column grid; grid without tracks: a column;
// - anonymous inline runs (their own computed style is a wrapping flex row): their items are not
//   flex items, but keep their vertical alignment as align-self;
// - text inputs and textareas: leaves of their intrinsic size, which is also what their measure
//   callback answers, so that a flex container stretching them across sizes them as any box;
// - the root is the initial containing block (the viewport's size at the page's origin); the body
//   is a node of its own in it, holding the top-level blocks;
// - absolute boxes: absolute nodes placed against the nearest positioned or transformed ancestor
//   (the initial containing block when none is); fixed boxes: absolute nodes of one viewport-sized
//   node under the root, or inside a transformed ancestor, of that ancestor; floats outside flex
//   containers: absolute nodes that the layout pass places afterwards (with the absolute boxes
//   inside them whose containing block is further out, and the static places the engine cannot
//   give: float_placement.hpp).
//
// Errors: none are reported; an input count beyond what a vector can hold throws the standard
// length error before any node is made. Threading: UI thread; nothing is kept between calls.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "flex/flex.hpp"
#include "framework/style/css_readers.hpp"
#include "framework/style/style_records.hpp"
#include "quorvex/painter.hpp"
#include "quorvex/types.hpp"

namespace quorvex::detail {

// One block described to the flex engine (built by block measurement, block_measure.hpp).
// Members are ordered by size, so that the kept list of them takes no padding.
struct BlockLayoutInput {
  ComputedStyle const* style = nullptr;  // the pass's margin-collapsed style; never null
  std::string_view text;  // text to measure: the block's, or the pass's copy of a short one; empty = none
  // Column tracks of a grid container, `track_count` of them, owned by the block; null = none.
  GridTrackHint const* tracks = nullptr;
  int32_t intrinsic_width = 0;  // px; 0 = none
  int32_t intrinsic_height = 0;
  int32_t auto_min_width = 0;   // automatic minimum width of a row flex item; 0 = none
  int32_t auto_min_height = 0;  // automatic minimum height of a column flex item; 0 = none
  int32_t parent = -1;          // index of the parent input, before this one; -1 = top level
  uint32_t font = 0;            // painter font id; 0 = none
  int32_t column_cap = 0;       // the border-box width of a grid item's fraction column; 0 = none
  float baseline = 0;           // first baseline from the top of the box; 0 = none
  float letter_spacing = 0;     // px
  float indent = 0;             // first-line indent in px
  // An inline run's strut (CSS 2 10.8): the container's line height and where its baseline
  // falls in it. 0 = none.
  float strut_height = 0;
  float strut_baseline = 0;
  float strut_middle = 0;  // how far above the baseline vertical-align: middle centres a box
  // A table with collapsed borders: the outer halves of its cells' borders, top, right, bottom,
  // left (set by the table pass).
  int16_t collapsed_edges[4] = {};
  uint8_t in_inline_run = 0;  // the parent is an anonymous inline run
  uint8_t inline_run = 0;     // this is an anonymous inline run
  uint8_t track_count = 0;    // at most kMaxGridTracks
  uint8_t nowrap = 0;         // the text must not wrap
  // A text input, textarea or select: its intrinsic sizes are its content's, which it keeps
  // unless a flex container stretches it.
  uint8_t text_control = 0;
  // A picture of no width in px: its intrinsic sizes keep its natural aspect ratio, which its
  // height keeps too when its width comes from a percentage or a stretching flex column.
  uint8_t keeps_ratio = 0;
};

// What the text measure and baseline callbacks of one node read (its flex context).
struct TextMeasureContext {
  Painter* painter = nullptr;
  char const* text = nullptr;
  uint64_t text_length = 0;
  uint32_t font = 0;
  float baseline = 0;
  float line_height = 0;  // line-height factor: a multiple of the font size, 0 = normal
  float letter_spacing = 0;
  float indent = 0;
  uint8_t nowrap = 0;
  // A text broken into lines by an at-most room takes the whole room, as CSS sizes a box to fit
  // its content; a piece of text in a line is only as wide as its widest line.
  uint8_t fills_room = 0;
  float font_size = 0;
  // A text control's intrinsic content box, or a picture's natural one; 0 = none (its style gives
  // the size, or it is neither).
  float control_width = 0;
  float control_height = 0;
  // A plain text item of an inline run: its run breaks it over its lines (break_text).
  uint8_t breaks = 0;
};

// What a kept text leaf learnt from measuring: the painter breaks lines greedily, so a text that
// took one line in some room takes the same line in every wider one (up to the widest room
// measured alike, or every wider room when that line is as wide as the unbounded one: past the
// rooms it breaks lines in, a painter may measure lines differently). The kept tree answers
// rooms in [one_line_from, one_line_to] from it without measuring again.
struct TextMeasureMemo {
  float one_line_from = 0;  // rooms (the width minus the indent); empty while from > to
  float one_line_to = -1;
  flex::Size one_line{};
  flex::Size unbounded{};   // the text on unbounded lines, once known
  bool unbounded_known = false;
  uint8_t measured = 0;     // bounded measurements so far (capped): the first learns nothing
};

// The body's box as the layout pass laid it out across (the body is a block of the viewport's
// width: its side margins and width are settled before the engine runs). Paddings and borders
// are top, right, bottom, left. The default is a body without edges as wide as the viewport.
struct BodyBox {
  int x = 0;       // the border box's left edge in the viewport
  int y = 0;       // its top edge: the top margin, collapsed with the first children's
  int width = -1;  // the border box's width; -1 = the viewport's
  int padding[4] = {};
  int border[4] = {};
};

// A flex tree kept between layouts of one document. Each layout describes again the nodes whose
// input or style (or their parent's or grandparent's) changed since the last one; nodes whose
// style, text and constraints did not change keep their measurements and boxes (the engine's
// caches). When the shape of the input list (parents, leaves, fixed boxes, shared texts) changed
// in one place only (an insert or remove), the nodes before and after that place stay and only
// the changed ones are made; other shape changes, or another painter, make every node anew.
// The painter's text boxes are shared between the tree's text leaves (equal short texts in the
// same font and room are measured once) until the nodes are made anew.
class FlexLayoutTree {
 public:
  FlexLayoutTree();
  ~FlexLayoutTree();
  FlexLayoutTree(FlexLayoutTree const&) = delete;
  FlexLayoutTree& operator=(FlexLayoutTree const&) = delete;

  // What a caller promises of the inputs against the last layout, each promise holding those
  // before it.
  enum class Kept : uint8_t {
    Nothing,
    // Every input's text has the bytes it had (they may have moved): they are not compared again.
    Texts,
    // The inputs and their styles are those of the last layout, with the same painter and root
    // style (only the texts may have moved), so that only the width and height may differ:
    // nothing is compared or described again, unless fixed boxes must follow a new viewport.
    Inputs,
    // The inputs are the very ones of the last layout: the texts have not moved either.
    Everything,
  };

  // As layout_blocks_with_flex, with the body's box and what `kept` promises. `changed_texts`
  // are inputs that `kept` leaves out: their texts' bytes may differ from the last layout's, all
  // else about them holds; only their measuring is looked at again.
  void layout(int width, int height, std::span<BlockLayoutInput const> inputs, std::span<Rect> rects, Painter* painter,
              std::span<RectF> rectfs, ComputedStyle const* root, BodyBox const& body = {},
              Kept kept = Kept::Nothing, std::span<int32_t const> changed_texts = {});
  // The body's border box as the last layout laid it out.
  Rect body() const;
  // Nodes made for inputs (a run's only text shares its run's node).
  size_t node_count() const;
  // The line pieces of an input's text that its run broke over lines in the last layout, each
  // relative to the text's own box; empty when the text is not broken (or the input no text).
  void text_lines(size_t input, std::vector<flex::Fragment>& out) const;
  // The font's content area (its ascent and descent) within each of those pieces, `piece_height`
  // tall: 0 and the piece's height when the font is not known.
  void text_content_area(size_t input, float piece_height, float& content_top, float& content_height) const;
  // The content area of the font an input measures its text in (its ascent and descent about
  // its first baseline), relative to its box; false when the input measures no text.
  bool font_box(size_t input, float& top, float& height) const;

  struct State;

 private:
  std::unique_ptr<State> state_;
};

// Lays `inputs` out in a viewport `width` wide, with a tree of its own, the top-level inputs in a body without edges.
// `height` is the viewport height that fixed boxes and absolute boxes without a positioned ancestor are placed in;
// `root` is the body's style (may be null). Writes rects[i] for every input, and rectfs[i]
// unless `rectfs` is empty.
void layout_blocks_with_flex(int width, int height, std::span<BlockLayoutInput const> inputs, std::span<Rect> rects,
                             Painter* painter, std::span<RectF> rectfs, ComputedStyle const* root);

// The measuring context of an input's text and baseline.
TextMeasureContext text_measure_context(BlockLayoutInput const& input, Painter* painter);
// The text's box for an offered width (the measure callback's work).
flex::Size measure_text(TextMeasureContext const& ctx, float width, flex::MeasureMode width_mode);
// The painter's text boxes a kept tree shares between its texts (none: measured each time).
class TextBoxCache;
// The same, the painter's boxes answered from `boxes` when it has them.
flex::Size measure_text_with(TextMeasureContext const& ctx, float width, flex::MeasureMode width_mode,
                             TextBoxCache* boxes);

// Breaks a text over lines as an inline run places it (the engine's break callback, for the
// text of `ctx`): greedily at spaces, the first line `first_room` wide and the next ones `room`
// (NaN: no limit), a word wider than a whole line alone on its line, and at every line feed.
// Widths are whole pixels, as the painter measures them; `line_height` is one line's.
void break_text(TextMeasureContext const& ctx, float first_room, float room, std::vector<flex::LinePiece>& out,
                float& line_height);

// The measure callback of text leaves: the text's box for the offered width (heights unused).
flex::Size measure_text_cb(flex::Node const& node, float width, flex::MeasureMode width_mode, float height,
                           flex::MeasureMode height_mode);
// The baseline callback: the node's first baseline, at most its height.
float baseline_cb(flex::Node const& node, float width, float height);

}  // namespace quorvex::detail

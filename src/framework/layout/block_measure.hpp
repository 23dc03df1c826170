// Block measurement: before the flex engine runs, every block is measured and described to it as
// one BlockLayoutInput (flex_bridge.hpp). Text and images are measured through the optional
// painter; without one (headless layout) fixed estimates stand in: a character is 0.52 of the
// font size wide, a line 1.32 font sizes high.
//
// Steps, in the order the layout pass runs them:
//  1. baselines: the first text baseline of every block (painter only);
//  2. inputs: intrinsic sizes of images and text controls, text, fonts, indents;
//  3. automatic minimum widths: the min-content width of every item of a row flex container
//     (CSS min-width: auto), from its text (its longest unbreakable piece), images, controls,
//     fixed widths and children;
//  4. automatic minimum heights, after a first flex run: the content height of every item of a
//     column flex container (CSS min-height: auto) that the engine shrank below it.
// Automatic minimums vanish for items that clip their overflow, as CSS has it for scroll
// containers.
//
// Everything reads the blocks (mostly through the facts the pass read of them once, BlockFacts),
// the pass's styles (after margin collapsing) and the per-block child lists; nothing is kept
// between passes but the storage of the working arrays (MeasureScratch). Errors: none; missing
// painter, empty images and missing attributes fall back as described at each step.
#pragma once

#include <memory>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "framework/core/child_lists.hpp"
#include "framework/core/large_arrays.hpp"
#include "framework/document/model/block.hpp"
#include "framework/layout/flex_bridge.hpp"
#include "framework/layout/margin_collapse.hpp"
#include "framework/style/style_store.hpp"
#include "framework/style/style_table.hpp"

namespace quorvex::detail {

using BlockChildren = ChildLists;

// Facts of a block besides its parent, as bits of BlockFacts::flags. The first two are margin
// collapsing's (margin_collapse.hpp), which reads the same flags.
inline constexpr uint8_t kBlockInlineRun = kFlowInlineRun;    // an anonymous inline run
inline constexpr uint8_t kBlockHasContent = kFlowHasContent;  // text or an image source
inline constexpr uint8_t kBlockHasText = 4;
inline constexpr uint8_t kBlockHasSrc = 8;
inline constexpr uint8_t kBlockAcceptsText = 16;   // a text control
inline constexpr uint8_t kBlockParentIsRun = 32;   // its parent (before it) is an anonymous inline run

// Copies of the blocks' short texts, side by side in block order, each behind its length byte.
// Building the inputs, hashing and measuring the texts later in the pass then read a few dense
// pages instead of one block record per text, which on a large page are far out of the cache by
// then. Chunks never move, so a copy's address holds until clear(). Long texts are not copied
// (they are rare, and measuring them costs more than reading them): only a mark says so.
class TextCopies {
 public:
  static constexpr size_t kMaxText = 64;  // bytes

  // Appends the next text, which is not empty.
  void add(std::string_view text);
  // Forgets every copy; the chunks are kept for the next fill.
  void clear() {
    chunk_ = 0;
    used_ = 0;
  }

  // Reads the texts back in the order they were added.
  class Reader {
   public:
    explicit Reader(TextCopies const& copies) : copies_(copies) {}
    // The next text's copy; false for a long one (read it where it is).
    bool next(std::string_view& text);

   private:
    TextCopies const& copies_;
    size_t chunk_ = 0, at_ = 0;
  };

 private:
  static constexpr size_t kChunk = size_t(64) << 10;
  static constexpr uint8_t kLong = 0xff;  // in place of a length; 0 ends a chunk early
  std::vector<std::unique_ptr<char[]>> chunks_;
  size_t chunk_ = 0;  // the chunk being filled
  size_t used_ = 0;   // bytes of it taken
};

// What the passes read of every block besides its side records, read from the blocks in one
// sweep: a large page's block records do not fit the cache, and the sweeps that want one or two
// of their fields read these few bytes per block instead of the whole record. The short texts
// are copied in the same sweep (the inputs view the copies, so these facts outlive them).
struct BlockFacts {
  std::vector<int32_t> parents;  // Block::parent as it is
  std::vector<ElementId> elements;
  std::vector<uint8_t> flags;  // kBlock* bits
  TextCopies texts;            // of the blocks with kBlockHasText, in order

  size_t size() const { return parents.size(); }
  // Reads them from `blocks`, reusing the storage; `each(i, block)` is called for every block in
  // the same sweep, for what else a pass reads of each record.
  template <class Each>
  void fill(BlockList const& blocks, Each&& each);
  void fill(BlockList const& blocks) {
    fill(blocks, [](size_t, Block const&) {});
  }
};

template <class Each>
void BlockFacts::fill(BlockList const& blocks, Each&& each) {
  size_t const n = blocks.size();
  reserve_large(parents, n);
  reserve_large(elements, n);
  reserve_large(flags, n);
  parents.resize(n);
  elements.resize(n);
  flags.resize(n);
  texts.clear();
  for (size_t i = 0; i < n; ++i) {
    Block const& b = blocks[i];
    bool const text = !b.text.empty(), src = !b.src().empty();
    uint8_t f = uint8_t((b.inline_run ? kBlockInlineRun : 0) | (text || src ? kBlockHasContent : 0) |
                        (text ? kBlockHasText : 0) | (src ? kBlockHasSrc : 0) |
                        (b.accepts_text ? kBlockAcceptsText : 0));
    int32_t const p = b.parent;
    if (p >= 0 && size_t(p) < i && (flags[size_t(p)] & kBlockInlineRun)) f |= kBlockParentIsRun;
    parents[i] = p;
    elements[i] = b.element;
    flags[i] = f;
    if (text) texts.add(b.text);
    each(i, b);
  }
}

// The storage of measuring's per-block working arrays, kept from pass to pass so that a large
// page does not allocate (and touch afresh) several arrays of its size each time.
struct MeasureScratch {
  std::vector<uint8_t> wanted;
  std::vector<int> min_content, contribution, needed, unresolved, resolved;
  std::vector<uint8_t> wanted_needs;  // the blocks whose needed heights are read
};

// Measures through the painter, or with the headless estimates without one, and keeps what it
// learns for the pass: a style's font, a font's metrics, the width of a piece of text. Pages repeat
// fonts and words, and the painter answers each question afresh. Text pieces are kept by view:
// the texts must outlive the measurer (the blocks' texts and the facts' copies of them do, for a pass).
class PassMeasurer {
 public:
  PassMeasurer(Painter* painter, StyleStore const& store) : painter_(painter), store_(store) {}

  Painter* painter() const { return painter_; }
  // The painter font of a style; 0 without a painter.
  uint32_t font(ComputedStyle const& style);
  TextMetrics metrics(uint32_t font);
  // The advance of a line of text: measured, or estimated from the font size without a painter.
  int width(uint32_t font, std::string_view text, int font_size);
  // The width of the text's widest piece that never breaks (all of it when it must not wrap).
  int min_content_width(std::string_view text, bool nowrap, uint32_t font, int font_size);

 private:
  // The measured pieces, by font and text, in one flat table (linear probing, at most half full):
  // a page measures a piece per word, and a node-based map chases a pointer per probe.
  struct Piece {
    uint64_t hash = 0;
    char const* text = nullptr;  // null: a free slot
    uint32_t size = 0;
    uint32_t font = 0;
    int width = 0;
  };

  Painter* painter_;
  StyleStore const& store_;
  std::unordered_map<uint64_t, uint32_t> fonts_;
  std::unordered_map<uint32_t, TextMetrics> metrics_;
  std::vector<Piece> pieces_;  // a power of two of them
  size_t piece_count_ = 0;
};

// 1. One baseline per block (0 = none) into `out`, from the blocks' stored styles. Needs a
// painter.
void measure_baselines(BlockFacts const& facts, StyleStore const& store, BlockChildren const& children,
                       PassMeasurer& measurer, std::vector<float>& out);

// What kinds of box the inputs hold: the passes for the others have nothing to do without them.
struct InputKinds {
  bool tables = false;       // a table
  bool grids = false;        // a grid with column tracks
  bool column_flex = false;  // a column flex container
};

// 2. One input per block into `out`, in block order, each pointing at its entry in `styles`.
// `root` is the style top-level blocks sit in (their inline runs take their struts from it; may
// be null). `facts` and `children` are the blocks'. Raises the `auto_min_width` of row flex items
// without children (step 3 does the others') and leaves in `scratch` what step 3 reads.
InputKinds build_layout_inputs(BlockList const& blocks, BlockFacts const& facts, BlockChildren const& children,
                               StyleTable const& styles, std::span<float const> baselines, PassMeasurer& measurer,
                               ComputedStyle const* root, std::vector<BlockLayoutInput>& out, MeasureScratch& scratch);

// 3. Raises the `auto_min_width` of every row flex item with children to its min-content width.
// `scratch` is as step 2 left it, for these inputs (its own content's part of each block's width);
// nothing is done when it was not. Afterwards `scratch.min_content` holds the min-content width
// (a border box) of every block in or under a row flex item or a table cell, 0 for the others.
void assign_automatic_min_widths(BlockFacts const& facts, BlockChildren const& children, StyleTable const& styles,
                                 std::vector<BlockLayoutInput>& inputs, MeasureScratch& scratch);

// 4. Sets the `auto_min_height` of every column flex item that `rects` (a flex run over the
// inputs) shows shorter than its content; true when one was set, so a second run is due. With
// `percentages_only`, only items whose percentage height of their column caps that minimum take
// one (their column may have grown since).
bool assign_automatic_min_heights(BlockChildren const& children, std::vector<BlockLayoutInput>& inputs,
                                  std::span<Rect const> rects, Painter* painter, MeasureScratch& scratch,
                                  bool percentages_only = false);

// The painter font of a style; 0 without a painter.
uint32_t block_font(ComputedStyle const& style, StyleStore const& store, Painter* painter);

}  // namespace quorvex::detail

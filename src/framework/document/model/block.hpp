// Block: one box of the document. The document's block list (ModelState::blocks) holds them in
// pre-order: a block comes before its descendants and the descendants of a block form one
// contiguous run right behind it; `parent` is -1 or smaller than the block's own index.
//
// Blocks are addressed by index (-1 = none). An index is valid only until the list is rebuilt
// (a load, a rebuild after DOM changes); nothing keeps a Block reference across a rebuild, and an
// append may move every block. A block names its style-store slot (`element`), never a DOM
// pointer: the element of an element block is found through the store, and anonymous and
// generated blocks have synthetic slots without one.
//
// Synthetic tags: "#text" (anonymous text), "#before" / "#after" (generated content), and the
// empty tag of an anonymous inline run.
//
// The record is kept small, since a page has one per box: what every pass reads (slot, parent,
// geometry, flags, the interned tag, the display text) sits in the record itself, and what few
// blocks have (text-control state, shadow and background payloads, grid tracks, a keyframe
// animation) sits in side records that exist only for the blocks that have them. Read those
// through the accessors; write them through the edit_ functions, which create the record. The
// element's own id, classes and attributes are not copied: blocks.hpp reads them from the DOM
// element of the slot, so they are always the element's current ones.
#pragma once

#include <chrono>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/core/large_arrays.hpp"
#include "framework/style/css_readers.hpp"
#include "framework/style/style_records.hpp"
#include "quorvex/types.hpp"

namespace quorvex {

// A block's tag, interned process-wide: one pointer in the record, compared by value with text.
// Tags are element names and the synthetic tags above, so the table stays as small as the set of
// names pages use.
class BlockTag {
 public:
  BlockTag() = default;
  explicit BlockTag(std::string_view tag);
  BlockTag& operator=(std::string_view tag) { return *this = BlockTag(tag); }
  BlockTag& operator=(char const* tag) { return *this = BlockTag(std::string_view(tag)); }
  BlockTag& operator=(std::string const& tag) { return *this = BlockTag(std::string_view(tag)); }

  std::string_view view() const { return s_ ? std::string_view(*s_) : std::string_view(); }
  operator std::string_view() const { return view(); }  // NOLINT: reads like the string it was
  std::string const& str() const;
  char const* c_str() const { return str().c_str(); }
  bool empty() const { return !s_ || s_->empty(); }
  size_t size() const { return s_ ? s_->size() : 0; }

  friend bool operator==(BlockTag a, BlockTag b) { return a.view() == b.view(); }
  friend bool operator==(BlockTag a, std::string_view b) { return a.view() == b; }
  friend bool operator==(BlockTag a, char const* b) { return a.view() == std::string_view(b); }
  friend std::ostream& operator<<(std::ostream& out, BlockTag tag);

 private:
  std::string const* s_ = nullptr;  // null: the empty tag
};

// An optional side record owned by one block: absent until written, copied with the block.
template <class T>
class BlockSide {
 public:
  BlockSide() = default;
  BlockSide(BlockSide const& o) : p_(o.p_ ? std::make_unique<T>(*o.p_) : nullptr) {}
  BlockSide(BlockSide&&) noexcept = default;
  BlockSide& operator=(BlockSide const& o) {
    if (this != &o) p_ = o.p_ ? std::make_unique<T>(*o.p_) : nullptr;
    return *this;
  }
  BlockSide& operator=(BlockSide&&) noexcept = default;
  ~BlockSide() = default;

  bool has() const { return p_ != nullptr; }
  // The record, or a default one when absent.
  T const& get() const {
    static T const empty{};
    return p_ ? *p_ : empty;
  }
  T& edit() {
    if (!p_) p_ = std::make_unique<T>();
    return *p_;
  }
  void reset() { p_.reset(); }

 private:
  std::unique_ptr<T> p_;
};

// Images and form controls: what their painting and editing read.
struct BlockControl {
  std::string src;          // "img"
  std::string placeholder;  // "input", "textarea"
  std::string type;         // "input" only
  std::string role;         // "input" only
  int32_t rows = 2;         // "textarea" only: its rows and cols attributes, read as measuring takes them
  int32_t cols = 20;
  std::vector<std::string> options;  // "select" only: its options' texts, which its width is measured from
  std::string value;        // a text control's value
  uint64_t caret = 0;       // byte offsets into `value`
  uint64_t selection_start = 0;
  uint64_t selection_end = 0;
};

// The shared payloads of the block's resolved style (never copied) and a grid's column tracks.
struct BlockPaintExtras {
  std::shared_ptr<std::vector<detail::BoxShadowLayer> const> box_shadows;
  std::shared_ptr<std::vector<detail::GradientStop> const> gradient_stops;
  std::shared_ptr<std::vector<detail::BackgroundLayer> const> background_layers;
  detail::GridTrackHints grid_tracks{};  // column tracks of a grid container
  uint8_t grid_track_count = 0;
};

// A keyframe animation: the animated style as resolved, before the animation, which painting
// samples from. Blocks without one have their resolved animated style in the store only.
struct BlockAnimation {
  detail::AnimatedStyle base_animated;
  detail::ResolvedStyle::CssAnimation animation;
  std::chrono::steady_clock::time_point animation_start{};
};

// One line's piece of a text that its inline run broke over lines: its box relative to the
// block's border box, and the bytes of the block's text it shows.
struct TextLine {
  float x = 0;
  float y = 0;
  float w = 0;
  float h = 0;
  uint32_t begin = 0;
  uint32_t end = 0;
};

struct Block {
  detail::ElementId element;  // the block's style-store slot
  int32_t parent = -1;
  Rect rect;              // border box in document coordinates, written by layout
  RectF rect_f;           // the same in floats
  int32_t scroll_y = 0;   // vertical scroll offset
  int32_t content_h = 0;  // laid-out content height, the scroll extent
  // One byte of flags, in the padding before the tag.
  bool inline_run : 1 = false;           // an anonymous inline run
  bool has_generated_color : 1 = false;  // generated text whose rule set a colour (kept on restyle)
  bool accepts_text : 1 = false;         // a text control
  bool showing_placeholder : 1 = false;  // `text` holds the placeholder
  bool checked : 1 = false;
  bool disabled : 1 = false;
  BlockTag tag;
  // Text and generated text of a flattened inline element: that element's slot (whose style the
  // text was made with, so that restyling can make it again); none for every other block.
  detail::ElementId flattened_from;
  // Display text: anonymous and generated text, a leaf element's processed text content, a text
  // control's displayed value (or placeholder), a select's chosen option.
  std::string text;
  // Inherited custom properties: the parent's map is shared (null = none).
  std::shared_ptr<detail::CustomPropertyMap const> custom_properties;

  BlockSide<BlockControl> control;
  BlockSide<BlockPaintExtras> extras;
  BlockSide<BlockAnimation> keyframes;
  // Text its run broke over more than one line: a piece per line, written by layout (none when
  // the text takes one line, its box then being that line's).
  BlockSide<std::vector<TextLine>> lines;

  // ---- reads (empty or default when the block has no such record) ----
  std::string const& src() const { return control.get().src; }
  std::string const& placeholder() const { return control.get().placeholder; }
  std::string const& type() const { return control.get().type; }
  std::string const& role() const { return control.get().role; }
  std::string const& value() const { return control.get().value; }
  uint64_t caret() const { return control.get().caret; }
  uint64_t selection_start() const { return control.get().selection_start; }
  uint64_t selection_end() const { return control.get().selection_end; }
  std::shared_ptr<std::vector<detail::BoxShadowLayer> const> const& box_shadows() const {
    return extras.get().box_shadows;
  }
  std::shared_ptr<std::vector<detail::GradientStop> const> const& gradient_stops() const {
    return extras.get().gradient_stops;
  }
  std::shared_ptr<std::vector<detail::BackgroundLayer> const> const& background_layers() const {
    return extras.get().background_layers;
  }
  detail::GridTrackHints const& grid_tracks() const { return extras.get().grid_tracks; }
  uint8_t grid_track_count() const { return extras.get().grid_track_count; }
  detail::ResolvedStyle::CssAnimation const& animation() const { return keyframes.get().animation; }

  // ---- writes ----
  BlockControl& edit_control() { return control.edit(); }
  // The style payloads and tracks; the side record goes when none is left.
  void set_paint_extras(detail::ResolvedStyle const& style, detail::GridTrackHints const& tracks, uint8_t track_count);
  // The animation settings and base style; kept only while the animation is enabled.
  void set_animation(detail::AnimatedStyle const& base, detail::ResolvedStyle::CssAnimation const& animation,
                     std::chrono::steady_clock::time_point start);
};

// A large page's list takes tens of MB: its storage is kept for the next page (large_arrays.hpp).
using BlockList = std::vector<Block, detail::LargeArrayAllocator<Block>>;

}  // namespace quorvex

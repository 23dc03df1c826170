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
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/style/css_readers.hpp"
#include "framework/style/style_records.hpp"
#include "quorvex/types.hpp"

namespace quorvex {

struct Block {
  detail::ElementId element;  // the block's style-store slot
  std::string tag;
  std::string id;
  std::vector<std::string> classes;                        // tokens of the "class" attribute
  std::vector<std::pair<std::string, std::string>> attrs;  // every attribute in parser order
  // Display text: anonymous and generated text, a leaf element's processed text content, a text
  // control's displayed value (or placeholder), a select's chosen option.
  std::string text;
  std::string src;          // "img"
  std::string placeholder;  // "input", "textarea"
  int32_t parent = -1;
  Rect rect;                         // border box in document coordinates, written by layout
  RectF rect_f;                      // the same in floats
  int32_t scroll_y = 0;              // vertical scroll offset
  int32_t content_h = 0;             // laid-out content height, the scroll extent
  bool inline_run = false;           // an anonymous inline run
  bool has_generated_color = false;  // generated text whose rule set a colour (kept on restyle)
  bool accepts_text = false;         // a text control
  bool showing_placeholder = false;  // `text` holds the placeholder
  std::string value;                 // a text control's value
  uint64_t caret = 0;                // byte offsets into `value`
  uint64_t selection_start = 0;
  uint64_t selection_end = 0;
  std::string type;  // "input" only
  std::string role;  // "input" only
  bool checked = false;
  bool disabled = false;
  // The shared payloads of the block's resolved style (never copied).
  std::shared_ptr<detail::CustomPropertyMap const> custom_properties;
  std::shared_ptr<std::vector<detail::BoxShadowLayer> const> box_shadows;
  std::shared_ptr<std::vector<detail::GradientStop> const> gradient_stops;
  std::shared_ptr<std::vector<detail::BackgroundLayer> const> background_layers;
  detail::GridTrackHints grid_tracks{};  // column tracks of a grid container
  uint8_t grid_track_count = 0;
  detail::AnimatedStyle base_animated;  // the animated style as resolved, before any animation
  detail::ResolvedStyle::CssAnimation animation;
  std::chrono::steady_clock::time_point animation_start = std::chrono::steady_clock::now();
  // Text and generated text of a flattened inline element: that element's slot (whose style the
  // text was made with, so that restyling can make it again); none for every other block.
  detail::ElementId flattened_from;
};

using BlockList = std::vector<Block>;

}  // namespace quorvex

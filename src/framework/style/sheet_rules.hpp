// What the engine's own scanners gather from the stylesheets attached to one document: pseudo-
// class rules, rule fills, font faces, generated-content rules, keyframe sets and media blocks,
// and the one call that runs every scanner over a sheet as stylesheet attachment needs it.
//
// Attaching a stylesheet (document side) is: parse the text into a css::Stylesheet, attach it to
// the document's cascade, then scan_attached_stylesheet() over the same sheet and text, then
// record_media_blocks() (top-level sheets only, not media blocks) and attach, as sheets of their
// own, the newly recorded blocks that apply at the current viewport (when it is known). A
// document load clears() the record before it attaches its sheets again.
//
// Ownership: the records share ownership of the parsed declarations they refer to, so they stay
// valid however long the document keeps its sheets. Threading: UI thread, no locks.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "css/css.hpp"
#include "framework/style/font_faces.hpp"
#include "framework/style/generated_content.hpp"
#include "framework/style/keyframes.hpp"
#include "framework/style/media.hpp"
#include "framework/style/pseudo_rules.hpp"
#include "framework/style/rule_fills.hpp"

namespace quorvex::detail {

struct SheetRules {
  std::vector<PseudoRule> pseudo_rules;                       // attach order, never sorted
  std::vector<RuleFill> rule_fills;                           // by specificity, then source order
  std::vector<FontFaceRule> font_face_rules;                  // attach order
  std::vector<GeneratedContentRule> generated_content_rules;  // by specificity, then source order
  std::vector<KeyframeSet> keyframe_sets;                     // by first appearance of each name
  std::vector<MediaBlock> media_blocks;                       // top-level @media rules in attach order

  void clear();
};

// Runs the scanners over one attached sheet, in this order: pseudo-class rules (from the parsed
// sheet), rule fills (text), font faces (text, relative sources joined to `base_url`), generated
// content (text), keyframes (parsed sheet). Records no media blocks. A null sheet scans only the
// text.
void scan_attached_stylesheet(SheetRules& rules, std::shared_ptr<css::Stylesheet const> const& sheet,
                              std::string_view css, std::string_view base_url);

// The media blocks from `first` on that apply at the viewport, in order; none while the
// viewport width is not known (0 or less).
std::vector<MediaBlock const*> media_blocks_to_attach(std::span<MediaBlock const> blocks, size_t first,
                                                      MediaViewport viewport);

}  // namespace quorvex::detail

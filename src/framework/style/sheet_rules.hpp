// What the engine's own scanners gather from the stylesheets attached to one document: pseudo-
// class rules, rule fills, font faces, generated-content rules, keyframe sets and media blocks.
// Every scanner reads the sheet the CSS library parsed (its rules, selectors and declarations);
// none reads stylesheet text.
//
// A sheet is scanned once: scan_stylesheet() keeps what it finds in a SheetScan, and the
// document's lists are made of the scans of its attached sheets in attach order (add_scan), so
// that attaching the same sheets again, as a viewport change across a media breakpoint does,
// scans nothing. Font faces are kept apart: a face registered with the painter stays, so they are
// read once per sheet (with the sheet's base URL) and per media block, not per attachment. A
// document load clear()s the record before it attaches its sheets again.
//
// Applying them: the fills without a pseudo-class and the generated-content rules an element
// gets follow from what its last matching recorded (css::matched), which elements with the same
// match serial (css::match_serial) share; matched_rules() works them out once per serial.
//
// Ownership: the records share ownership of the parsed sheets they refer to, so they stay valid
// however long the document keeps its sheets. Threading: UI thread, no locks.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "css/css.hpp"
#include "framework/style/font_faces.hpp"
#include "framework/style/generated_content.hpp"
#include "framework/style/keyframes.hpp"
#include "framework/style/media.hpp"
#include "framework/style/pseudo_rules.hpp"
#include "framework/style/rule_fills.hpp"
#include "framework/style/rule_selectors.hpp"

namespace quorvex::detail {

// The records one sheet gives, each list in source order.
struct SheetScan {
  std::vector<PseudoRule> pseudo_rules;
  std::vector<RuleFill> rule_fills;
  std::vector<GeneratedContentRule> generated_content_rules;
  std::vector<KeyframeSet> keyframe_sets;
};

// The rules of the lists below that apply to the elements of one match serial, by list index in
// list order: the fills without a pseudo-class, the ::before and the ::after rules.
struct MatchedRules {
  std::vector<uint32_t> fills;
  std::vector<uint32_t> generated[2];  // [0] ::before, [1] ::after
};

struct SheetRules {
  std::vector<PseudoRule> pseudo_rules;                       // attach order, never sorted
  std::vector<RuleFill> rule_fills;                           // by specificity, then source order
  std::vector<FontFaceRule> font_face_rules;                  // attach order
  std::vector<GeneratedContentRule> generated_content_rules;  // by specificity, then source order
  std::vector<KeyframeSet> keyframe_sets;                     // by first appearance of each name
  std::vector<MediaBlock> media_blocks;                       // top-level @media rules in attach order

  // Over the lists as reindex() found them.
  SubjectIndex pseudo_index, fill_index, generated_index;
  bool has_state_fills = false;                        // some fill has a pseudo-class
  std::unordered_map<uint64_t, MatchedRules> matched;  // by match serial

  void clear();
  // Empties the lists that add_scan() fills, keeping font faces and media blocks.
  void clear_scanned();
  // After the lists changed: the indexes made again, the matched rules forgotten.
  void reindex();
};

// The rules that apply to the element as its last matching recorded them (nothing for an element
// the cascade holds no data for); kept per match serial until the lists change. The reference is
// valid until the next call.
MatchedRules const& matched_rules(SheetRules& rules, dom::Element const& element);

// Runs the scanners over one parsed sheet, in this order: pseudo-class rules, rule fills,
// generated content, keyframes. A null sheet gives nothing.
SheetScan scan_stylesheet(std::shared_ptr<css::Stylesheet const> const& sheet);
// Adds a sheet's scan to the document's lists, as if the sheet had been scanned after those
// already there. Call reindex() after the last one.
void add_scan(SheetRules& rules, SheetScan const& scan);
// Both, reindex(), and the sheet's font faces (relative sources joined to `base_url`). Records
// no media blocks.
void scan_attached_stylesheet(SheetRules& rules, std::shared_ptr<css::Stylesheet const> const& sheet,
                              std::string_view base_url);

// The media blocks from `first` on that apply at the viewport, in order; none while the
// viewport width is not known (0 or less).
std::vector<MediaBlock const*> media_blocks_to_attach(std::span<MediaBlock const> blocks, size_t first,
                                                      MediaViewport viewport);

}  // namespace quorvex::detail

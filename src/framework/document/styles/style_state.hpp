// The style part of the record: the style store, the attached stylesheets and what was scanned
// from them, the media blocks that follow the viewport, the resolver and the root style, the
// per-attribute answers of the selector-dependency questions, and the animation clock.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "css/css.hpp"
#include "framework/style/sheet_rules.hpp"
#include "framework/style/style_resolver.hpp"
#include "framework/style/style_store.hpp"

namespace quorvex::detail {

// A stylesheet attached to the cascade with what the engine's scanners found in it.
struct ScannedSheet {
  std::shared_ptr<css::Stylesheet const> sheet;
  SheetScan scan;
};

// A top-level stylesheet attached to the document (user-agent, author or user), kept so that
// the sheets can be attached again in their order when the applying media blocks change.
struct AttachedSheet {
  ScannedSheet own;
  std::string base_url;
  size_t media_first = 0;  // the media blocks it recorded: [media_first, media_first + media_count)
  size_t media_count = 0;
  // Its applying media blocks combined into one stylesheet, by which of them apply ('\0' / '\1'
  // each).
  std::unordered_map<std::string, ScannedSheet> media_variants;
  ScannedSheet const* attached_variant = nullptr;  // null: none of its blocks applies
};

// The elements beside the changed one that a change of an attribute (or of one class or id token)
// can re-match: those that pass the class, id and type tests of the subject compound of a
// selector testing it elsewhere than in that subject compound itself. `every`: some such
// subject compound has none of those tests. `interaction`: a selector testing it carries
// :hover, :active or :focus, which the cascade leaves out, so candidates restyle whatever their
// matches. `selectors`: every top-level selector of the attached sheets' style rules that tests it
// anywhere; no other selector can change its answer for any element.
struct RestyleCandidates {
  bool every = false;
  bool interaction = false;
  std::vector<std::string> classes, ids, types;
  std::vector<css::ComplexSelector const*> selectors;
};

// What a change of an element's children (elements inserted, removed or moved) can change
// beyond the element's own subtree, by the :has() and :empty tests of the attached sheets:
// `ancestors`: some :has() exists, so the answers of the element's ancestors can change;
// `earlier_siblings`: a :has() argument holds a sibling combinator, so the answers of the earlier
// siblings of the element and of its ancestors can change too; `siblings`: :empty sits outside a
// subject compound, so the element's emptiness can change its siblings. `far`: some :has() is
// read by other elements than its anchor (it sits outside a subject compound, in a sibling
// relation or in "of S"); `far_anchors` holds the class, id and type tests of the compounds
// holding such a :has() (`every`: one has none), which an anchor passes whose answer can change
// what its parent's subtree matches.
struct StructureReach {
  bool ancestors = false;
  bool earlier_siblings = false;
  bool siblings = false;
  bool far = false;
  RestyleCandidates far_anchors;
};

struct CandidateIndex;  // candidate_index.hpp

struct StyleState {
  StyleStore style_store;
  int32_t viewport_width = 0, viewport_height = 0;
  std::vector<AttachedSheet> stylesheets;
  std::unordered_map<std::string, bool> attr_sibling_safe, attr_subject_only, attr_referenced;
  // Beside those: whether a change of the attribute can restyle ancestors (it is tested in :has()),
  // and whether only ancestors (every such :has() sits in a subject compound, with no sibling
  // relation in or around it).
  std::unordered_map<std::string, bool> attr_reaches_ancestors, attr_reaches_only_ancestors;
  // Beside those: the elements a change of the attribute (or token) can re-match.
  std::unordered_map<std::string, RestyleCandidates> restyle_candidates;
  // What a change of children can reach; found on first use.
  std::optional<StructureReach> structure_reach;
  // The elements by class, id and local name, built when a change reaches far (null until then).
  std::shared_ptr<CandidateIndex> candidate_index;
  // Pseudo-class rules, rule fills, generated-content rules, font faces, keyframe sets and the
  // recorded media blocks of the attached sheets.
  SheetRules rules;
  // Per recorded media block: whether it is attached now, and whether its font faces were
  // scanned (once; a registered face stays).
  std::vector<uint8_t> media_attached;
  std::vector<uint8_t> media_fonts_scanned;
  uint64_t media_signature = 0;
  std::unique_ptr<StyleResolver> resolver;
  ResolvedStyle root_style;
  std::chrono::steady_clock::time_point animation_epoch = std::chrono::steady_clock::now();
  int32_t animated_block_count = 0;
  // The blocks counted there, by index, so that asking whether anything animates costs what is
  // animated rather than the page.
  std::vector<int32_t> animated_blocks;
  // Those of them whose animation may still run: one the clock has ended leaves it (the clock
  // only moves on) and comes back when its animation starts again.
  std::vector<int32_t> running_animations;

  // The attached sheets and what was scanned from them; the DOM still holds its cascade.
  void forget_stylesheets();
  // Empties the per-attribute answers (every stylesheet attachment does).
  void forget_selector_answers();
  // A load: no resolver, sheets, scanned rules or answers, no animated blocks; the animation
  // clock starts again.
  void reset_for_load();
  // The node is destroyed: its style slot goes.
  void forget_destroyed(dom::Node* node);
};

}  // namespace quorvex::detail

// The style part: what a load and a destroyed node take from it.
#include "framework/document/styles/style_state.hpp"

namespace quorvex::detail {

// The media flag vectors are indexed like rules.media_blocks, so they are emptied together with
// the rules.
void StyleState::forget_stylesheets() {
  stylesheets.clear();
  rules.clear();
  media_attached.clear();
  media_fonts_scanned.clear();
}

// The cached candidates hold raw selector pointers into the attached sheets, so they must not
// outlive a change of sheets. The candidate index stays: it depends on elements.
void StyleState::forget_selector_answers() {
  attr_sibling_safe.clear();
  attr_subject_only.clear();
  attr_referenced.clear();
  attr_reaches_ancestors.clear();
  attr_reaches_only_ancestors.clear();
  restyle_candidates.clear();
  structure_reach.reset();
}

// Unlike a sheet change, this also drops the candidate index; the viewport size is kept.
void StyleState::reset_for_load() {
  style_store.reset();
  animated_block_count = 0;
  animated_blocks.clear();
  running_animations.clear();
  resolver.reset();
  forget_stylesheets();
  forget_selector_answers();
  candidate_index.reset();
  animation_epoch = std::chrono::steady_clock::now();
}

// Nodes other than elements are ignored.
void StyleState::forget_destroyed(dom::Node* node) {
  if (dom::Element* e = node->as_element()) style_store.release(e);
}

}  // namespace quorvex::detail

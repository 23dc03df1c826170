// Sections: 1 the keyframes scanner, 2 sampling.
#include "framework/style/keyframes.hpp"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "framework/style/css_chars.hpp"
#include "framework/style/css_number.hpp"
#include "framework/style/css_readers.hpp"

namespace quorvex::detail {
namespace {

// ---------------------------------------------------------------------------------------------
// 1. The keyframes scanner.

bool is_keyframes_rule(css::AtRule const& at) {
  if (!at.has_block || at.block.empty()) return false;
  return iequals_ascii(at.name, "keyframes") || iequals_ascii(at.name, "-webkit-keyframes");
}

// The offset of one keyframe selector item; false when it gives none.
bool keyframe_offset(std::string_view item, float& offset) {
  if (item == "from") {
    offset = 0;
  } else if (item == "to") {
    offset = 1;
  } else {
    if (!item.ends_with('%')) return false;
    std::string_view number_text = trim_css_ws(item.substr(0, item.size() - 1));
    NumberRead n = read_number(number_text);
    // The number must fill all the text before the percent sign: in "50x%" the read stops after
    // two of three characters, so the item gives no step. A lone "%" fails on length 0.
    if (n.length == 0 || n.length != number_text.size()) return false;
    offset = float(clamp_number(n.value / 100, 0, 1));
  }
  return true;
}

// The steps of a keyframes rule's blocks, sorted stably by offset. The items of a block's
// selector that give no offset are left out; the steps of one block share its declarations.
std::vector<KeyframeStep> read_steps(css::AtRule const& at) {
  std::vector<KeyframeStep> steps;
  for (css::KeyframeRule const& block : at.keyframes) {
    std::shared_ptr<css::Declarations const> declarations;
    for (std::string_view item : block.items) {
      float offset = 0;
      if (!keyframe_offset(item, offset)) continue;
      // The list is copied at the first usable item, so a block whose items all fail costs no
      // copy, while "0%, 100%" yields two steps that point at one list.
      if (!declarations) declarations = std::make_shared<css::Declarations const>(block.declarations);
      steps.push_back({offset, declarations});
    }
  }
  // Stability matters for equal offsets: sample_keyframes takes the first step of a tie as its
  // target and the last one as its start, so ties must stay in source order.
  std::stable_sort(steps.begin(), steps.end(),
                   [](KeyframeStep const& a, KeyframeStep const& b) { return a.offset < b.offset; });
  return steps;
}

// Replaces the steps of a set as a whole and leaves it at its place; steps of two rules are never
// mixed. As long as sets are added through here, each name id occurs once, which find_keyframes
// relies on when it stops at the first hit.
void store_set(uint32_t name_id, std::vector<KeyframeStep>&& steps, std::vector<KeyframeSet>& sets) {
  for (KeyframeSet& set : sets) {
    if (set.name_id == name_id) {
      set.steps = std::move(steps);
      return;
    }
  }
  sets.push_back({name_id, std::move(steps)});
}

// ---------------------------------------------------------------------------------------------
// 2. Sampling.

constexpr float kEps = 1e-6f;

}  // namespace

void scan_keyframes(css::Stylesheet const& sheet, std::vector<KeyframeSet>& sets) {
  for (css::Rule const& rule : sheet.rules) {
    if (rule.kind != css::Rule::Kind::At || !is_keyframes_rule(rule.at)) continue;
    std::string_view name = unquote_css_string(trim_css_ws(rule.at.prelude));
    if (name.empty() || name == "none") continue;
    std::vector<KeyframeStep> steps = read_steps(rule.at);
    if (!steps.empty()) store_set(animation_name_id(name), std::move(steps), sets);
  }
}

void merge_keyframes(std::span<KeyframeSet const> from, std::vector<KeyframeSet>& sets) {
  // store_set consumes its argument, so the step vector is copied first; the copies still share
  // the declaration lists.
  for (KeyframeSet const& set : from) store_set(set.name_id, std::vector<KeyframeStep>(set.steps), sets);
}

// The result points into the caller's storage and is valid only until that storage changes.
KeyframeSet const* find_keyframes(std::span<KeyframeSet const> sets, uint32_t name_id) {
  for (KeyframeSet const& set : sets)
    if (set.name_id == name_id) return &set;
  return nullptr;
}

AnimatedStyle animated_at_keyframe(KeyframeStep const* step, AnimatedStyle const& base, ComputedStyle const& computed,
                                   DeclarationApplier apply) {
  if (!step || !step->declarations || !apply) return base;
  // The applier needs a whole ResolvedStyle, but only its animated part is returned, so whatever a
  // step does to the computed part is dropped. Each step starts from `base`, not from the step
  // before it.
  ResolvedStyle scratch;
  scratch.computed = computed;
  scratch.animated = base;
  apply(*step->declarations, scratch);
  return scratch.animated;
}

AnimatedStyle sample_keyframes(std::span<KeyframeSet const> sets, uint32_t name_id, AnimatedStyle const& base,
                               ComputedStyle const& computed, float progress, DeclarationApplier apply) {
  KeyframeSet const* set = find_keyframes(sets, name_id);
  if (!set || set->steps.empty()) return base;
  std::vector<KeyframeStep> const& steps = set->steps;
  KeyframeStep const* to = nullptr;
  for (KeyframeStep const& s : steps) {
    if (s.offset >= progress - kEps) {
      to = &s;
      break;
    }
  }
  KeyframeStep const* from = nullptr;
  // No break here, so the last step at or before `progress` wins. With steps at 0, 0.5 and 1 and
  // progress 0.5, both searches land on 0.5 and the equal offsets below return that step
  // unblended.
  for (KeyframeStep const& s : steps)
    if (s.offset <= progress + kEps) from = &s;
  if (!to) return animated_at_keyframe(from, base, computed, apply);
  // Example: with a first step at 0.4 and progress 0.1, the blend runs from `base` at t = 0.1 /
  // 0.4 = 0.25.
  float from_offset = from ? from->offset : 0;
  AnimatedStyle a = from ? animated_at_keyframe(from, base, computed, apply) : base;
  // Avoids dividing by a zero span and applying a second list for nothing.
  if (std::fabs(to->offset - from_offset) < kEps) return a;
  AnimatedStyle b = animated_at_keyframe(to, base, computed, apply);
  // The kEps tolerance can pick a start slightly after `progress`, which makes the quotient a
  // little negative; the clamp absorbs that.
  return interpolate_animated(a, b, clamp01((progress - from_offset) / (to->offset - from_offset)));
}

}  // namespace quorvex::detail

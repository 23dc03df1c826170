// Keyframe animations: the @keyframes scanner, the timing functions that turn an element's
// animation settings and a time into an eased progress, and the sampling that interpolates the
// animated style between keyframe steps. CSS transitions do not exist in this system.
//
// Keyframe sets are found by name id (animation_name_id of the name, never 0), so an element's
// animation-name and a keyframes rule of the same bytes meet. A later rule of the same name
// replaces an earlier one's steps, across stylesheets too; a rule without any usable step
// changes nothing.
//
// Steps share ownership of their parsed declaration list (one per keyframe block, shared by the
// offsets of a selector list such as "0%, 100%"). Sampling keeps no state and applies at most two
// declaration lists. Threading: pure functions; the applier runs on the caller's thread.
// Nothing throws except the allocator and the applier.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "css/css.hpp"
#include "framework/style/declaration_applier.hpp"
#include "framework/style/style_records.hpp"
#include "quorvex/types.hpp"

namespace quorvex::detail {

// ---------------------------------------------------------------------------------------------
// Keyframe sets.

struct KeyframeStep {
  float offset = 0;  // 0..1
  std::shared_ptr<css::Declarations const> declarations;
};

struct KeyframeSet {
  uint32_t name_id = 0;
  std::vector<KeyframeStep> steps;  // by offset, ties in source order
};

// Reads the sheet's top-level "@keyframes" and "@-webkit-keyframes" rules (at-rule name in any
// case; the keyframes name is case-sensitive, one pair of quotes removed; "none" and empty names
// are skipped) into `sets`. Keyframe selectors: "from", "to" and percentages (clamped to
// 0..100%); others give no step.
void scan_keyframes(css::Stylesheet const& sheet, std::vector<KeyframeSet>& sets);
// Takes the sets of another sheet's scan into `sets`, as scanning that sheet after the ones
// already in `sets` would: a set replaces the steps of the set of its name.
void merge_keyframes(std::span<KeyframeSet const> from, std::vector<KeyframeSet>& sets);
// The set with this name id, or null.
KeyframeSet const* find_keyframes(std::span<KeyframeSet const> sets, uint32_t name_id);

// ---------------------------------------------------------------------------------------------
// Timing.

using AnimationTiming = ResolvedStyle::CssAnimation::Timing;

// x below 0 (or NaN) gives 0, above 1 gives 1.
float clamp01(float x);
// The y of the cubic Bezier timing curve through (0,0), (x1,y1), (x2,y2), (1,1) at abscissa x:
// eight Newton steps on x, stopping early where the slope vanishes.
float solve_cubic_bezier(float x1, float y1, float x2, float y2, float x);
float ease_animation_progress(AnimationTiming timing, float progress);

// The eased progress of the animation `seconds` after its start and whether it applies now
// (running, or held by its fill mode); returns whether it still needs frames. Paused animations
// are taken at time 0 and need no frames.
bool animation_progress_at(ResolvedStyle::CssAnimation const& animation, double seconds, float& progress, bool& active);

// ---------------------------------------------------------------------------------------------
// Interpolation and sampling.

float lerp_float(float a, float b, float t);
// `from` with translation, scale, rotation and opacity interpolated toward `to`; every other
// member (colours, origin, gradient, shadow) stays from's.
AnimatedStyle interpolate_animated(AnimatedStyle from, AnimatedStyle const& to, float t);

// The animated style of one keyframe step: the step's declarations applied over the element's
// computed style and its animated style before any animation. Without a step, declarations or
// applier: `base`.
AnimatedStyle animated_at_keyframe(KeyframeStep const* step, AnimatedStyle const& base, ComputedStyle const& computed,
                                   DeclarationApplier apply);
// The animated style of an element whose animation `name_id` is at `progress`: interpolated
// between the steps around it, `base` acting as an implicit step at 0 before the first step and
// the last step held after it. No set (or no steps): `base`.
AnimatedStyle sample_keyframes(std::span<KeyframeSet const> sets, uint32_t name_id, AnimatedStyle const& base,
                               ComputedStyle const& computed, float progress, DeclarationApplier apply);

// The element's own transform for a laid-out box: translate(origin + translation) · rotate ·
// scale · translate(-origin); the identity when the style moves nothing.
Mat2x3 local_transform_for(AnimatedStyle const& style, RectF const& box);
// The style moves the box (a translation, rotation or scale): local_transform_for is not the identity.
bool moves_box(AnimatedStyle const& style);

}  // namespace quorvex::detail

// Keyframes: scanning (order, offsets, replacement of duplicate names), easing curves and the
// progress of an animation at a time (checked against browser-computed data from
// tools/reference/style/generate.sh rules), and sampling and interpolation into the animated
// style.
#include <gtest/gtest.h>

#include <cmath>

#include "browser_reference.hpp"
#include "framework/style/css_number.hpp"
#include "framework/style/keyframes.hpp"

namespace quorvex::detail {
namespace {

// Follows an animation from text to transform: keyframe rules become sets of steps sorted by
// offset, a time becomes eased progress, and that progress selects the steps to blend into an
// AnimatedStyle. A set and its animation meet through an id hashed from the name. scan_keyframes
// updates the caller's list, so sets_of starts from an empty one while the replacement test keeps
// one list across calls. Sampling leaves the reading of declarations to a callback, a role
// TestApplier fills here.
std::vector<KeyframeSet> sets_of(std::string_view css) {
  std::vector<KeyframeSet> sets;
  scan_keyframes(*css::Stylesheet::parse(css), sets);
  return sets;
}

std::vector<float> offsets(KeyframeSet const& set) {
  std::vector<float> out;
  for (KeyframeStep const& s : set.steps) out.push_back(s.offset);
  return out;
}

// The "opacity" text of a step's declarations, to tell steps apart.
std::string opacity_of(KeyframeStep const& step) {
  for (css::Declaration const& d : *step.declarations)
    if (d.name == "opacity") return std::string(d.raw);
  return "";
}

TEST(ScanKeyframes, NamesAreCaseSensitiveAtRuleNamesAreNot) {
  auto sets = sets_of(
      "@KEYFRAMES Spin { to { opacity: 1 } } @keyframes spin { to { opacity: 0 } } "
      "@-webkit-keyframes \"quoted\" { to { opacity: .5 } } @keyframes 'quoted' { from { opacity: .2 } } "
      "@keyframes none { to { opacity: 1 } } @keyframes { to { opacity: 1 } } @keyframes-x y { to {} }");
  // The rules named none, without a name, or with the at-rule name keyframes-x give no set. The
  // two quoted rules count as one name, whatever their quote marks or prefix.
  ASSERT_EQ(sets.size(), 3u);
  EXPECT_EQ(sets[0].name_id, animation_name_id("Spin"));
  EXPECT_EQ(sets[1].name_id, animation_name_id("spin"));
  EXPECT_EQ(sets[2].name_id, animation_name_id("quoted"));
  ASSERT_EQ(sets[2].steps.size(), 1u);  // the second rule of the name replaced the first
  EXPECT_EQ(opacity_of(sets[2].steps[0]), ".2");
  EXPECT_EQ(sets[2].steps[0].offset, 0.f);
}

TEST(ScanKeyframes, SelectorOffsets) {
  // An empty list means that the selector gives no step, and a rule without steps leaves no set.
  // Percentages are clamped, so 150% becomes 1, and 1e1% is 10 / 100 = 0.1. A bad entry in a
  // selector list drops out alone, while from and to match in lower case only.
  struct Case {
    std::string_view selector;
    std::vector<float> offsets;
  } const cases[] = {
      {"from", {0}}, {"to", {1}},      {"50%", {0.5f}},      {"FROM", {}},
      {"150%", {1}}, {"-10%", {0}},    {"10 %", {0.1f}},     {"abc%", {}},
      {"%", {}},     {"1e1%", {0.1f}}, {"0%, 100%", {0, 1}}, {"from, bogus, to", {0, 1}},
  };
  for (Case const& c : cases) {
    auto sets = sets_of("@keyframes k { " + std::string(c.selector) + " { opacity: 1 } }");
    if (c.offsets.empty()) {
      EXPECT_TRUE(sets.empty()) << c.selector;
      continue;
    }
    ASSERT_EQ(sets.size(), 1u) << c.selector;
    EXPECT_EQ(offsets(sets[0]), c.offsets) << c.selector;
  }
}

TEST(ScanKeyframes, StepsSortedStablyAndSharingOneListPerBlock) {
  auto sets = sets_of("@keyframes k { 100% { opacity: 1 } 0%, 50% { opacity: 0 } 50% { opacity: .7 } }");
  ASSERT_EQ(sets.size(), 1u);
  auto const& steps = sets[0].steps;
  // The source gives the offsets 1, 0, 0.5, 0.5. After sorting, steps[1] comes from the block for
  // 0%, 50% and steps[2] from the later 50% block.
  EXPECT_EQ(offsets(sets[0]), (std::vector<float>{0, 0.5f, 0.5f, 1}));
  EXPECT_EQ(steps[0].declarations, steps[1].declarations);
  EXPECT_EQ(opacity_of(steps[1]), "0");
  EXPECT_EQ(opacity_of(steps[2]), ".7");  // equal offsets keep their source order
}

TEST(ScanKeyframes, LaterRulesReplaceUnlessTheyGiveNoStep) {
  std::vector<KeyframeSet> sets;
  scan_keyframes(*css::Stylesheet::parse("@keyframes spin { from { opacity: 0 } to { opacity: 1 } }"), sets);
  scan_keyframes(*css::Stylesheet::parse("@keyframes spin { bogus { opacity: 0 } }"), sets);
  ASSERT_EQ(sets.size(), 1u);
  EXPECT_EQ(sets[0].steps.size(), 2u);
  // Replacement is whole: the old from and to steps are not merged in, so only 0.4 is left.
  scan_keyframes(*css::Stylesheet::parse("@keyframes spin { 40% { opacity: .4 } }"), sets);
  ASSERT_EQ(sets.size(), 1u);
  EXPECT_EQ(offsets(sets[0]), (std::vector<float>{0.4f}));
}

TEST(ScanKeyframes, BracesInStringsAndCommentsAndUnclosedBlocks) {
  // The brace inside the string must not close the 20% block, or its opacity would be lost. The
  // end of the text closes the 40% block and the rule itself.
  auto sets = sets_of(
      "@keyframes k { /* 10% { opacity: 9 } } */ 20% { content: '}'; opacity: .2 } 30% { opacity: .3 } 40% { "
      "opacity: .4 ");
  ASSERT_EQ(sets.size(), 1u);
  EXPECT_EQ(offsets(sets[0]), (std::vector<float>{0.2f, 0.3f, 0.4f}));
  EXPECT_EQ(opacity_of(sets[0].steps[0]), ".2");
  EXPECT_EQ(opacity_of(sets[0].steps[2]), ".4");
}

TEST(ScanKeyframes, ANameHashingToZeroMeetsItsAnimation) {
  // FNV-1a of these bytes is 0; both ids become 1.
  auto sets = sets_of("@keyframes \"bsvvj|\" { to { opacity: 1 } }");
  ASSERT_EQ(sets.size(), 1u);
  // An id of 0 means that there is no animation to run, so a hash of 0 has to be moved to another
  // value. The scanner and animation_name_id must do this alike, or the animation would not find
  // its set.
  EXPECT_EQ(sets[0].name_id, 1u);
  EXPECT_EQ(animation_name_id("bsvvj|"), 1u);
  EXPECT_EQ(find_keyframes(sets, 1), &sets[0]);
  EXPECT_EQ(find_keyframes(sets, 2), nullptr);
}

// ---------------------------------------------------------------------------------------------
// Timing.

TEST(Easing, CurvesAndSteps) {
  // The end points are compared exactly, since an animation has to start and finish on its precise
  // values.
  EXPECT_EQ(solve_cubic_bezier(0.25f, 0.1f, 0.25f, 1, 0), 0);
  EXPECT_EQ(solve_cubic_bezier(0.25f, 0.1f, 0.25f, 1, 1), 1);
  EXPECT_EQ(ease_animation_progress(AnimationTiming::StepStart, 0), 0);
  // StepStart jumps as soon as progress leaves 0, while StepEnd waits until it reaches 1.
  EXPECT_EQ(ease_animation_progress(AnimationTiming::StepStart, 1e-6f), 1);
  EXPECT_EQ(ease_animation_progress(AnimationTiming::StepEnd, 0.999f), 0);
  EXPECT_EQ(ease_animation_progress(AnimationTiming::StepEnd, 1), 1);
  EXPECT_EQ(ease_animation_progress(AnimationTiming::Linear, 1.5f), 1);
  EXPECT_EQ(ease_animation_progress(AnimationTiming::Linear, -1), 0);
  EXPECT_EQ(ease_animation_progress(AnimationTiming::Linear, NAN), 0);
  // A timing value outside the enumeration falls back to Ease.
  EXPECT_EQ(ease_animation_progress(AnimationTiming(99), 0.5f), ease_animation_progress(AnimationTiming::Ease, 0.5f));
  EXPECT_EQ(clamp01(NAN), 0);
}

// One row of browser results. An iterations value of 0 stands for an endless animation, and
// progress has meaning only while active is true.
struct ProgressCase {
  float duration, delay, iterations;
  std::string easing, direction, fill;
  double seconds;
  bool active;
  double progress;
};

// Any name not listed ends up as Ease, so unlike code_of this does not report an unknown keyword.
AnimationTiming timing_named(std::string const& name) {
  if (name == "linear") return AnimationTiming::Linear;
  if (name == "ease-in") return AnimationTiming::EaseIn;
  if (name == "ease-out") return AnimationTiming::EaseOut;
  if (name == "ease-in-out") return AnimationTiming::EaseInOut;
  if (name == "step-start") return AnimationTiming::StepStart;
  if (name == "step-end") return AnimationTiming::StepEnd;
  return AnimationTiming::Ease;
}

// The code is the position in the list, so the callers' order must match the numbering that
// CssAnimation uses: alternate is third among the directions and gives 2. An unknown name fails
// the test and returns 0.
uint8_t code_of(std::string const& name, std::initializer_list<std::string_view> names) {
  uint8_t code = 0;
  for (std::string_view n : names) {
    if (n == name) return code;
    ++code;
  }
  ADD_FAILURE() << "unknown keyword " << name;
  return 0;
}

// The whole text has to be a number. Trailing characters fail the test, though the value read so
// far is still returned.
double number(std::string const& text) {
  NumberRead read = read_number(text);
  EXPECT_EQ(read.length, text.size()) << text;
  return read.value;
}

std::vector<ProgressCase> browser_progress_cases() {
  std::vector<ProgressCase> cases;
  for (auto const& f : testing::reference_records("chromium_rules_reference.tsv", "progress", 9)) {
    ProgressCase c;
    c.duration = float(number(f[1]));
    c.delay = float(number(f[2]));
    c.iterations = f[3] == "inf" ? 0 : float(number(f[3]));
    c.easing = f[4];
    c.direction = f[5];
    c.fill = f[6];
    c.seconds = number(f[7]);
    // The text null marks a time at which the animation has no effect. The progress of 0 is then a
    // filler that is not compared.
    c.active = f[8] != "null";
    c.progress = c.active ? number(f[8]) : 0;
    cases.push_back(c);
  }
  return cases;
}

// The id 7 is arbitrary but must not be 0, and enabled must be set, or animation_progress_at would
// find nothing to animate.
ResolvedStyle::CssAnimation animation_for(ProgressCase const& c) {
  ResolvedStyle::CssAnimation a;
  a.name_id = 7;
  a.enabled = 1;
  a.duration = c.duration;
  a.delay = c.delay;
  a.iterations = c.iterations;
  a.timing = timing_named(c.easing);
  a.direction = code_of(c.direction, {"normal", "reverse", "alternate", "alternate-reverse"});
  a.fill_mode = code_of(c.fill, {"none", "forwards", "backwards", "both"});
  return a;
}

TEST(AnimationProgress, MatchesTheBrowser) {
  auto cases = browser_progress_cases();
  // Without this check, an empty data set would let the loop below pass without testing anything.
  ASSERT_GT(cases.size(), 80u);
  for (ProgressCase const& c : cases) {
    float progress = -1;
    bool active = false;
    animation_progress_at(animation_for(c), c.seconds, progress, active);
    std::string what = c.easing + " " + c.direction + " " + c.fill + " d" + std::to_string(c.duration) + " i" +
                       std::to_string(c.iterations) + " t" + std::to_string(c.seconds);
    EXPECT_EQ(active, c.active) << what;
    if (c.active) {
      EXPECT_NEAR(progress, c.progress, 1e-3) << what;
    }
  }
}

// The return value tells whether further frames are needed, and active tells whether the animation
// affects the style now. Neither implies the other: during the delay they are true and false, and
// while a finished animation is held by its fill mode they are false and true.
TEST(AnimationProgress, FramesNeededPausedAndDisabled) {
  ResolvedStyle::CssAnimation a;
  a.name_id = 7;
  a.enabled = 1;
  a.duration = 2;
  a.delay = 1;
  a.timing = AnimationTiming::Linear;
  float p = -1;
  bool active = true;
  EXPECT_TRUE(animation_progress_at(a, 0.5, p, active));  // waiting for the delay
  EXPECT_FALSE(active);
  EXPECT_TRUE(animation_progress_at(a, 1.5, p, active));
  EXPECT_TRUE(active);
  // The delay takes 1 of the 1.5 seconds, and the remaining 0.5 of a 2 second duration is 0.25.
  EXPECT_FLOAT_EQ(p, 0.25f);
  // One run ends at 1 + 2 = 3 seconds, so 3.5 lies past the end, and without a fill mode the
  // progress returns to 0.
  EXPECT_FALSE(animation_progress_at(a, 3.5, p, active));  // finished
  EXPECT_FALSE(active);
  EXPECT_EQ(p, 0);
  // Fill mode 1 is forwards, which holds the final progress of 1 without asking for more frames.
  a.fill_mode = 1;
  EXPECT_FALSE(animation_progress_at(a, 3.5, p, active));
  EXPECT_TRUE(active);
  EXPECT_EQ(p, 1);
  a.iterations = 0;  // without end
  EXPECT_TRUE(animation_progress_at(a, 1e9, p, active));
  // Paused: taken at time 0.
  a.play_state = 1;
  a.delay = 0;
  EXPECT_FALSE(animation_progress_at(a, 5, p, active));
  EXPECT_TRUE(active);
  EXPECT_EQ(p, 0);
  a.delay = 1;
  a.fill_mode = 0;
  // Time 0 now falls inside the delay and no fill mode applies, so the animation is inactive.
  // Unlike a running animation that waits for its delay, a paused one asks for no frames.
  EXPECT_FALSE(animation_progress_at(a, 5, p, active));
  EXPECT_FALSE(active);
  // Nothing to animate.
  ResolvedStyle::CssAnimation off = a;
  off.enabled = 0;
  EXPECT_FALSE(animation_progress_at(off, 1, p, active));
  off = a;
  off.duration = 0;
  EXPECT_FALSE(animation_progress_at(off, 1, p, active));
  off = a;
  off.name_id = 0;
  EXPECT_FALSE(animation_progress_at(off, 1, p, active));
  EXPECT_FALSE(active);
}

// ---------------------------------------------------------------------------------------------
// Sampling.

// Applies "opacity" and "translate" (one px number) from a step's raw texts.
struct TestApplier {
  int calls = 0;
  // Only the members named in the list are written. The others keep what the style already held,
  // so the values passed in show through.
  void operator()(css::Declarations const& list, ResolvedStyle& style) {
    ++calls;
    for (css::Declaration const& d : list) {
      float v = float(read_number(d.raw).value);
      if (d.name == "opacity") style.animated.opacity = v;
      // The raw text of a custom property keeps the space after its colon, so "--tx: 10" holds "
      // 10" and the first character is skipped. The text must not be empty, because substr(1)
      // would then throw.
      if (d.name == "--tx") style.animated.translate_x = float(read_number(std::string_view(d.raw).substr(1)).value);
    }
  }
};

TEST(SampleKeyframes, InterpolatesBetweenStepsAndHoldsTheLast) {
  auto sets = sets_of("@keyframes k { 20% { opacity: .2; --tx: 10 } 60% { opacity: .6; --tx: 30 } }");
  uint32_t id = animation_name_id("k");
  AnimatedStyle base;
  // Opacity defaults to 1, so a result of 0 further down proves that the base itself came back.
  base.opacity = 0;
  base.color = 0x10203040;
  ComputedStyle computed;
  TestApplier applier;
  auto at = [&](float progress) { return sample_keyframes(sets, id, base, computed, progress, applier); };
  AnimatedStyle mid = at(0.4f);
  // Progress 0.4 is halfway from 0.2 to 0.6, which gives opacity 0.4 and a shift of 20.
  EXPECT_NEAR(mid.opacity, 0.4f, 1e-6);
  EXPECT_NEAR(mid.translate_x, 20, 1e-4);
  EXPECT_EQ(mid.color, base.color);           // colours are not interpolated
  EXPECT_NEAR(at(0.1f).opacity, 0.1f, 1e-6);  // the base acts as a step at 0
  // Halfway between the base at 0 and the first step at 0.2, the shift is half of 10.
  EXPECT_NEAR(at(0.1f).translate_x, 5, 1e-4);
  EXPECT_NEAR(at(0.9f).opacity, 0.6f, 1e-6);  // held after the last step
  EXPECT_NEAR(at(0.6f).opacity, 0.6f, 1e-6);
  applier.calls = 0;
  at(0.4f);
  EXPECT_EQ(applier.calls, 2);                                                          // at most two lists per sample
  EXPECT_EQ(sample_keyframes(sets, id + 1, base, computed, 0.5f, applier).opacity, 0);  // no such set
  EXPECT_EQ(sample_keyframes(sets, id, base, computed, 0.4f, DeclarationApplier{}).opacity, 0);  // no resolver
}

TEST(SampleKeyframes, StepsAtTheSameOffset) {
  auto sets = sets_of("@keyframes k { 50% { opacity: .3 } 50% { opacity: .8 } }");
  TestApplier applier;
  AnimatedStyle base;
  // Progress lands on both steps at once. The later one in source order wins, and the zero
  // distance between them must not reach the result as a divisor.
  AnimatedStyle s = sample_keyframes(sets, animation_name_id("k"), base, ComputedStyle{}, 0.5f, applier);
  EXPECT_NEAR(s.opacity, 0.8f, 1e-6);
}

TEST(Interpolate, OnlyTheTransformAndOpacityMembers) {
  AnimatedStyle from, to;
  to.translate_x = 10, to.translate_y = -10, to.translate_x_percent = 50, to.translate_y_percent = 20;
  to.scale_x = 3, to.scale_y = 0, to.rotation = 2, to.opacity = 0;
  // These members differ between the two styles but are not blended, so the result stays at the
  // values of from.
  to.origin_x = 99, to.background_color = 0xff, to.shadow_x = 4;
  AnimatedStyle half = interpolate_animated(from, to, 0.5f);
  EXPECT_EQ(half.translate_x, 5);
  EXPECT_EQ(half.translate_y, -5);
  EXPECT_EQ(half.translate_x_percent, 25);
  EXPECT_EQ(half.translate_y_percent, 10);
  EXPECT_EQ(half.scale_x, 2);
  // Scale starts from its default of 1, so halfway to 0 is 0.5 and halfway to 3 is 2.
  EXPECT_EQ(half.scale_y, 0.5f);
  EXPECT_EQ(half.rotation, 1);
  EXPECT_EQ(half.opacity, 0.5f);
  EXPECT_EQ(half.origin_x, 0);
  EXPECT_EQ(half.background_color, 0u);
  EXPECT_EQ(half.shadow_x, 0);
  // lerp_float does not clamp its factor: 1 + 2 * 1.5 = 4.
  EXPECT_EQ(lerp_float(1, 3, 1.5f), 4);
}

// Maps a point through the matrix: a and b carry its x, c and d its y, and e and f add the shift.
std::pair<float, float> apply(Mat2x3 const& m, float x, float y) {
  return {m.a * x + m.c * y + m.e, m.b * x + m.d * y + m.f};
}

TEST(LocalTransform, AboutTheOrigin) {
  AnimatedStyle s;
  EXPECT_TRUE(local_transform_for(s, RectF{5, 5, 10, 10}).is_identity());
  s.scale_x = s.scale_y = 2;
  Mat2x3 m = local_transform_for(s, RectF{0, 0, 100, 100});
  // The origin defaults to the centre of the box, which therefore stays in place, while the corner
  // moves to 50 + 2 * (0 - 50) = -50.
  EXPECT_EQ(apply(m, 50, 50), (std::pair<float, float>{50, 50}));
  EXPECT_EQ(apply(m, 0, 0), (std::pair<float, float>{-50, -50}));
  AnimatedStyle r;
  r.rotation = float(M_PI / 2);
  r.translate_x_percent = 10;
  // The origin is a percentage of the box plus pixels. The default percentages have to be cleared,
  // or the 10 px would be added to the centre.
  r.origin_x_percent = 0, r.origin_y_percent = 0, r.origin_x = 10;
  Mat2x3 q = local_transform_for(r, RectF{0, 0, 200, 100});
  auto [x, y] = apply(q, 20, 0);  // origin (10, 0); (20, 0) turns to (10, 10), then moves 20 right
  EXPECT_NEAR(x, 30, 1e-4);
  EXPECT_NEAR(y, 10, 1e-4);
}

}  // namespace
}  // namespace quorvex::detail

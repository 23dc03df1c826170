// Rule fills: records with their specificity and values read from parsed stylesheets, and their
// application by specificity and source order.
#include <gtest/gtest.h>

#include "element_states.hpp"
#include "framework/style/rule_fills.hpp"

namespace quorvex::detail {
namespace {

using testing::StatefulPage;

// Turns stylesheet text into a list of rule fills and checks both the records and their effect on
// an element. collect_rule_fills() appends to the list it is given and leaves it ordered by
// specificity and then by source order, so several sheets can be collected into one list by
// repeated calls. The later tests pass such a list to apply_font_family_fills() through Doc, which
// supplies a page, a paragraph and the store that holds the family names. Where several fills set
// the same value, the one furthest down the list wins.
std::vector<RuleFill> fills_of(std::string_view css) {
  std::vector<RuleFill> list;
  collect_rule_fills(css, list);
  return list;
}

TEST(CollectRuleFills, OneRecordPerAcceptedSelectorWithSpecificityAndState) {
  // A selector list the parser rejects (here for its empty part) drops the rule, as it does for
  // the cascade.
  EXPECT_TRUE(fills_of("a, , b { cursor: pointer }").empty());
  auto list = fills_of("a, .b:hover, a::before, #c > d { cursor: pointer }");
  ASSERT_EQ(list.size(), 3u);  // the pseudo element is rejected
  // Sorted by specificity: a (1), .b:hover (1 << 9), #c > d ((1 << 18) | 1).
  EXPECT_EQ(list[0].specificity, 1u);
  EXPECT_EQ(list[0].state_mask, 0);
  // The state does not count: .b:hover has the weight of its one class, 1 << 9, and the hover part
  // goes into state_mask instead.
  EXPECT_EQ(list[1].specificity, 1u << 9);
  EXPECT_EQ(list[1].state_mask, kStateHover);
  EXPECT_EQ(list[2].specificity, (1u << 18) | 1u);
  // Compounds are stored from left to right, and a compound's combinator describes its link to the
  // one before it, so the `>` is found on d.
  ASSERT_EQ(list[2].selector->compounds.size(), 2u);
  EXPECT_EQ(list[2].selector->compounds[1].combinator, css::Combinator::Child);
  // The rule body is shared, so each record made from its selector list carries the same cursor.
  for (RuleFill const& f : list) {
    EXPECT_TRUE(f.cursor_set);
    EXPECT_EQ(f.cursor, uint8_t(ComputedStyle::Cursor::Pointer));
  }
}

TEST(CollectRuleFills, ReadsTheFiveValues) {
  // The expected record for one declaration block. The separate set flags are needed because 0 is
  // also a real value: `cursor: grab` sets the cursor to 0, whereas `resize: sideways` leaves
  // resize unset.
  struct Case {
    std::string_view body;
    std::string family;
    bool resize_set;
    uint8_t resize;
    bool cursor_set;
    uint8_t cursor;
    bool clip_set;
    uint8_t clip;
    uint8_t tracks;
  } const cases[] = {
      {"font-family: \"Inter\", sans-serif !important", "\"Inter\", sans-serif", false, 0, false, 0, false, 0, 0},
      {"cursor: grab", "", false, 0, true, 0, false, 0, 0},  // unknown keyword: set to the default
      {"cursor: Pointer", "", false, 0, true, 0, false, 0, 0},
      {"cursor: text", "", false, 0, true, 2, false, 0, 0},
      {"resize: BOTH !important", "", true, 1, false, 0, false, 0, 0},
      {"resize: sideways", "", false, 0, false, 0, false, 0, 0},
      {"background-clip: border-box", "", false, 0, false, 0, true, 0, 0},
      {"background-clip: padding-box", "", false, 0, false, 0, true, 1, 0},
      {"background-clip: content-box", "", false, 0, false, 0, true, 2, 0},
      {"grid-template-columns: 100px 1fr 2fr", "", false, 0, false, 0, false, 0, 3},
      {"color: red", "", false, 0, false, 0, false, 0, 0},
      // The family of a font shorthand: what follows the size and line height.
      {"font: 20px Ahem", "Ahem", false, 0, false, 0, false, 0, 0},
      {"font: italic bold 16px/20px \"A B\", serif", "\"A B\", serif", false, 0, false, 0, false, 0, 0},
      {"font: 700 1.5em / 2 Mono", "Mono", false, 0, false, 0, false, 0, 0},
      {"font: 120% Sans; font-family: Serif", "Serif", false, 0, false, 0, false, 0, 0},
      {"font: bold", "", false, 0, false, 0, false, 0, 0},
  };
  for (Case const& c : cases) {
    auto list = fills_of("p { " + std::string(c.body) + " }");
    // A block that yields none of the five values, such as `color: red` or `font: bold`, must
    // produce no record at all, not an empty one.
    bool any = !c.family.empty() || c.resize_set || c.cursor_set || c.clip_set || c.tracks;
    ASSERT_EQ(list.size(), any ? 1u : 0u) << c.body;
    if (!any) continue;
    RuleFill const& f = list[0];
    // The family is kept as written, quotes included, but without `!important`. In the row with
    // both a font shorthand and a font-family, the later declaration wins.
    EXPECT_EQ(f.font_family, c.family) << c.body;
    EXPECT_EQ(f.resize_set, c.resize_set) << c.body;
    EXPECT_EQ(f.resize, c.resize) << c.body;
    EXPECT_EQ(f.cursor_set, c.cursor_set) << c.body;
    EXPECT_EQ(f.cursor, c.cursor) << c.body;
    EXPECT_EQ(f.background_clip_set, c.clip_set) << c.body;
    EXPECT_EQ(f.background_clip, c.clip) << c.body;
    EXPECT_EQ(f.track_count, c.tracks) << c.body;
  }
}

TEST(CollectRuleFills, RootCustomPropertiesOfTheSameText) {
  auto list = fills_of(":root{--f: Inter; --g :Mono} p{font-family: var(--f) !important} q{font-family: var(--g)}");
  // The variables are replaced while the sheet is collected, so the records hold the final names.
  // The space before the colon in `--g :Mono` and the `!important` after var() leave no trace in
  // them.
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].font_family, "Inter");
  EXPECT_EQ(list[1].font_family, "Mono");
  // A custom property of another sheet is not visible.
  std::vector<RuleFill> two;
  collect_rule_fills(":root{--f: Inter}", two);
  collect_rule_fills("p{font-family: var(--f)}", two);
  // The first sheet adds no record because it has only a custom property. The second one cannot
  // see that property and keeps the var() text unchanged.
  ASSERT_EQ(two.size(), 1u);
  EXPECT_EQ(two[0].font_family, "var(--f)");
  // Later declarations replace earlier ones; ":root" inside a selector list counts.
  auto later = fills_of("html, :root {--f: A} :root {--f: B; --h: url(a;b)} p {font-family: var(--f)}");
  // The semicolon inside url(a;b) must not end the declaration, and the B from the second :root
  // rule replaces the A from the first.
  ASSERT_EQ(later.size(), 1u);
  EXPECT_EQ(later[0].font_family, "B");
}

TEST(CollectRuleFills, CommentsAndNestedRulesDoNotLeakIn) {
  auto list =
      fills_of("p { /* cursor: pointer; */ color: red } @media print { q { cursor: text } } r { cursor: move }");
  // Neither the commented-out cursor nor the rule nested in @media gives a record, yet reading
  // must pick up again after the block to find r.
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].selector->compounds.back().simples[0].name, "r");
}

TEST(CollectRuleFills, SortsAcrossSheetsBySpecificityThenSourceOrder) {
  std::vector<RuleFill> list;
  collect_rule_fills(".x { cursor: text } p { cursor: move }", list);
  collect_rule_fills("p { cursor: pointer }", list);
  ASSERT_EQ(list.size(), 3u);
  // Both p rules weigh 1, so the one from the earlier sheet comes first. The .x rule was written
  // before them but weighs 512 and goes last.
  EXPECT_EQ(list[0].cursor, uint8_t(ComputedStyle::Cursor::Move));
  EXPECT_EQ(list[1].cursor, uint8_t(ComputedStyle::Cursor::Pointer));
  EXPECT_EQ(list[2].cursor, uint8_t(ComputedStyle::Cursor::Text));
  EXPECT_LT(list[0].source_order, list[1].source_order);
}

// A page with one paragraph inside a section and a div, and the store its font families go into.
// The base class builds the document first, so the paragraph already exists when the reference is
// bound.
struct Doc : StatefulPage {
  dom::Element& p;
  StyleStore store;
  Doc()
      : StatefulPage("<div data-x><section id=s class=box><p id=p class=note data-x>x</p></section></div>"),
        p(by_id("p")) {}
  // The fills over the paragraph in the state `state`, which it also reports to the matcher.
  ResolvedStyle apply(std::vector<RuleFill> const& list, uint8_t state, GridTrackHints* tracks = nullptr,
                      uint8_t* count = nullptr) {
    set_state(p, state);
    // Starts from a default style on each call, so nothing from an earlier state is carried into
    // the next result.
    ResolvedStyle style;
    apply_font_family_fills(list, p, state, store, style, tracks, count);
    return style;
  }
};

TEST(ApplyFills, MostSpecificThenLatestWinsForEachValue) {
  Doc doc;
  auto list = fills_of(
      "#s p { font-family: Serif } p { font-family: Sans2; cursor: text } p.note { cursor: move } "
      "p { cursor: pointer } section > p { resize: vertical; background-clip: content-box }");
  ResolvedStyle style = doc.apply(list, 0);
  // The computed style holds an id for the family, and the store turns it back into a name. `#s p`
  // wins over the later p rule by its id; likewise p.note keeps its cursor against the last p
  // rule.
  EXPECT_EQ(doc.store.font_family_of(style.computed.font_family), "Serif");
  EXPECT_EQ(style.computed.cursor, ComputedStyle::Cursor::Move);
  EXPECT_EQ(style.computed.resize, ComputedStyle::Resize::Vertical);
  EXPECT_EQ(style.computed.background_clip, ComputedStyle::BackgroundClip::ContentBox);
}

TEST(ApplyFills, StateMaskAndAttributeRules) {
  Doc doc;
  // The paragraph carries data-x itself, so the second rule would change its cursor if attribute
  // tests on the subject were taken. The third rule matches through the outer div, which has the
  // attribute too.
  auto list = fills_of("p:hover { cursor: pointer } [data-x] { cursor: move } [data-x] p { resize: both }");
  ResolvedStyle idle = doc.apply(list, 0);
  EXPECT_EQ(idle.computed.cursor, ComputedStyle::Cursor::Default);  // attribute tests on the subject never match
  EXPECT_EQ(idle.computed.resize, ComputedStyle::Resize::Both);     // but ancestors see their attributes
  EXPECT_EQ(doc.apply(list, kStateHover).computed.cursor, ComputedStyle::Cursor::Pointer);
  EXPECT_EQ(doc.apply(list, kStateActive).computed.cursor, ComputedStyle::Cursor::Default);
}

TEST(ApplyFills, TracksOnlyWithBothOutPointers) {
  Doc doc;
  // The class rule outweighs the element rule, so its repeat() is the one expanded, into three
  // tracks of 10px.
  auto list = fills_of("p { grid-template-columns: 1fr 1fr } .note { grid-template-columns: repeat(3, 10px) }");
  GridTrackHints tracks{};
  uint8_t count = 0;
  doc.apply(list, 0, &tracks, &count);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(tracks[2].px, 10);
  // An arbitrary non-zero start value: without a track array the count must not be written, not
  // even with 0.
  uint8_t untouched = 9;
  doc.apply(list, 0, nullptr, &untouched);
  EXPECT_EQ(untouched, 9);
}

}  // namespace
}  // namespace quorvex::detail

// The style resolver over the CSS cascade: cascade order between shorthands and longhands, the
// three passes, custom properties and var() texts, the cache and its clearing, presets, the
// viewport dependency, neutral results and overlays.
#include <gtest/gtest.h>

#include <clocale>
#include <functional>
#include <string>

#include "framework/style/keyframes.hpp"
#include "styled_page.hpp"

namespace quorvex::detail {
namespace {

using test::StyledPage;

// Builds small documents from HTML and CSS, resolves them, and compares single fields of the
// ResolvedStyle with values worked out by hand. The table tests go through run(), which looks at
// the element #t; the others drive a StyledPage directly so that they control when styles are
// resolved and when the cache is dropped. Resolved styles stay in the cache, so a test that
// changes a stylesheet, an inline style or the viewport must call clear_cache() and resolve again
// before it can see the change. The overlay tests bypass the cascade and apply a parsed
// declaration list to a copy of a style. Colours are packed with red in the highest byte and alpha
// in the lowest.
constexpr uint32_t kRed = 0xff0000ff, kBlue = 0x0000ffff;
// The classes a and b sit on the same element, so .a and .b rules tie in specificity and source
// order alone decides between them, while a #t rule outranks both. The parent #p is there for
// inheritance and em bases.
constexpr char const* kTwoLevels = "<div id=p class=p><div id=t class='a b'></div></div>";

// One table row. html comes last and has a default, so a row can leave it out and get the
// two-level document; the preset tests supply their own markup.
struct Case {
  char const* css;
  std::function<void(ResolvedStyle const&)> check;
  char const* html = kTwoLevels;
};

// Each case: a stylesheet on a small document, checked on the element #t.
void run(std::vector<Case> const& cases) {
  for (Case const& c : cases) {
    // The expectations sit in lambdas, whose line numbers alone would not tell which stylesheet
    // was being resolved; the trace adds it to a failure message.
    SCOPED_TRACE(c.css);
    // A new page for each row keeps cached styles and attached sheets of one row out of the next.
    StyledPage page(c.html, c.css);
    c.check(page.style("t"));
  }
}

TEST(ResolverCascade, LaterDeclarationWinsShorthandOrLonghand) {
  run({
      {"#t { margin-left: 5px; margin: 0 }", [](auto const& s) { EXPECT_EQ(s.computed.margin_left, 0); }},
      {"#t { margin: 0; margin-left: 5px }", [](auto const& s) { EXPECT_EQ(s.computed.margin_left, 5); }},
      {".a { margin-left: 8px } .b { margin: 0 }", [](auto const& s) { EXPECT_EQ(s.computed.margin_left, 0); }},
      {".b { margin: 0 } .a { margin-left: 8px }", [](auto const& s) { EXPECT_EQ(s.computed.margin_left, 8); }},
      // Specificity beats source order, importance beats specificity.
      {"#t { margin: 0 } .a { margin-left: 5px }", [](auto const& s) { EXPECT_EQ(s.computed.margin_left, 0); }},
      {"#t { margin-left: 3px } .a { margin: 0 !important }",
       [](auto const& s) { EXPECT_EQ(s.computed.margin_left, 0); }},
      {"#t { border-top: 2px solid; border: 1px solid }",
       [](auto const& s) { EXPECT_EQ(s.computed.border_top_width, 1); }},
      {"#t { border: 1px solid; border-top: 2px solid }",
       [](auto const& s) { EXPECT_EQ(s.computed.border_top_width, 2); }},
      {"#t { padding: 1px } #t { padding-top: 4px } #t { padding: 2px }",
       [](auto const& s) { EXPECT_EQ(s.computed.padding_top, 2); }},
      {"#t { font-size: 20px; font: 12px serif }", [](auto const& s) { EXPECT_EQ(s.computed.font_size, 12); }},
      // A shorthand resets what it leaves out; each side style is its own longhand.
      {".a { border-top-color: red; border-width: 5px } .b { border: solid }",
       [](auto const& s) {
         // `border: solid` names no width, so the width goes back to medium, which is 3px, and the
         // 5px of the equally specific but earlier .a rule is lost.
         EXPECT_EQ(s.computed.border_top_width, 3);
         // Zero means that no side has a colour of its own: the shorthand also reset the red that
         // .a had given the top side.
         EXPECT_EQ(s.animated.border_color_sides, 0);
       }},
      {"#t { border-style: dashed; border-right: none }",
       [](auto const& s) {
         // `border-right: none` takes one side out of the mask and leaves the dashed style that
         // the other three share.
         EXPECT_EQ(s.computed.border_sides, kAllSides & ~kSideRight);
         EXPECT_EQ(s.computed.border_style, ComputedStyle::BorderStyle::Dashed);
       }},
      {"#t { margin: 1px; margin-left: foo }", [](auto const& s) { EXPECT_EQ(s.computed.margin_left, 1); }},
      {".a { flex: 1 } .b { flex-grow: 3 }",
       [](auto const& s) {
         // `flex: 1` stands for grow 1, shrink 1 and a zero basis. The later longhand replaces the
         // grow factor alone, so the basis is still 0 and not auto.
         EXPECT_EQ(s.computed.flex_grow, 3);
         EXPECT_EQ(s.computed.flex_basis_percent, 0);
       }},
  });
}

// A value that fails to parse never enters the cascade, so the earlier 10px or 4px survives. A
// declaration with var() does enter and wins before its value is known; when it then fails, the
// 10px it beat does not come back, and the width is -1, which stands for auto.
TEST(ResolverCascade, InvalidDeclarationsLeaveTheNextOneInForce) {
  run({
      {"#t { width: 10px; width: foo }", [](auto const& s) { EXPECT_EQ(s.computed.width, 10); }},
      {".a { width: 4px } .b { width: -moz-fill }", [](auto const& s) { EXPECT_EQ(s.computed.width, 4); }},
      // A var() that does not resolve is invalid at computed-value time: the property is unset.
      {"#t { width: 10px; width: var(--missing) }", [](auto const& s) { EXPECT_EQ(s.computed.width, -1); }},
      {"#t { width: var(--w); width: 10px }", [](auto const& s) { EXPECT_EQ(s.computed.width, 10); }},
  });
}

TEST(ResolverPasses, ColourFirstAndTheTwoEmBases) {
  run({
      {"#t { border: 1px solid; border-color: currentcolor; color: red }",
       [](auto const& s) {
         // `color` is written last and the border colour still follows it, because the colour is
         // settled before the properties that refer to currentcolor. Applying the list in plain
         // source order would take the inherited colour here.
         EXPECT_EQ(s.animated.border_color, kRed);
         EXPECT_EQ(s.animated.border_color_sides, 0);
       }},
      {"#t { border: 2px solid; color: blue }", [](auto const& s) { EXPECT_EQ(s.animated.border_color, kBlue); }},
      {"#t { box-shadow: 1px 1px; background-color: currentcolor; color: red }",
       [](auto const& s) {
         // The shadow names no colour and so falls back to the element's own, which needs the same
         // early colour pass as an explicit currentcolor.
         EXPECT_EQ(s.animated.shadow_color, kRed);
         EXPECT_EQ(s.animated.background_color, kRed);
       }},
      {"#p { font-size: 10px } #t { font-size: 2em; padding: 1em }",
       [](auto const& s) {
         // The two em bases differ: font-size takes 2em of the parent's 10px, giving 20, and
         // padding then takes 1em of that 20. With the parent's size as the base for both, the
         // padding would be 10.
         EXPECT_EQ(s.computed.font_size, 20);
         EXPECT_EQ(s.computed.padding_left, 20);
       }},
      {"#p { font-size: 10px } #t { font: 3em/2em serif }",
       [](auto const& s) {
         // 3em of the parent's 10px is 30, and 2em of that 30 is 60. A line height fixed in pixels
         // is held as a negative number, hence -60.
         EXPECT_EQ(s.computed.font_size, 30);
         EXPECT_EQ(s.computed.line_height, -60);  // em in the line height is the element's size
       }},
      {"#p { font-size: 10px } #t { width: calc(2em + 1px); font-size: 20px }",
       [](auto const& s) { EXPECT_EQ(s.computed.width, 41); }},
  });
}

TEST(ResolverInheritance, LineHeightPercentIsInheritedAsALength) {
  StyledPage page(kTwoLevels, "#p { font-size: 20px; line-height: 150% } #t { font-size: 40px }");
  EXPECT_EQ(page.style("p").computed.line_height, -30);
  // The parent works out 150% of 20px as 30px and hands that length down. Taking the percentage
  // again from the child's own 40px would give -60.
  EXPECT_EQ(page.style("t").computed.line_height, -30);
  EXPECT_EQ(page.style("t").computed.font_size, 40);
}

TEST(ResolverInheritance, RelativeWeightsAndResetMembers) {
  StyledPage page(kTwoLevels,
                  "#p { font-weight: bold; width: 10px; color: red; border: 1px solid; opacity: .5 }"
                  "#t { font-weight: bolder }");
  ResolvedStyle const& t = page.style("t");
  // `bolder` is relative to the inherited weight, so the parent's bold, 700, becomes 900. The
  // colour is inherited as well; the width, border and opacity set on #p must start again from
  // their initial values.
  EXPECT_EQ(t.computed.font_weight, 900);
  EXPECT_EQ(t.animated.color, kRed);
  EXPECT_EQ(t.computed.width, -1);
  EXPECT_EQ(t.computed.border_sides, 0);
  EXPECT_EQ(t.computed.border_top_width, 0);
  EXPECT_FLOAT_EQ(t.animated.opacity, 1);
}

TEST(ResolverCustomProperties, VarFromTheElementAndFromTheParent) {
  // Two rows near the end expect nothing to be set: a calc() that mixes a percentage with pixels
  // leaves the width at -1, and a property with a single leading dash creates no custom property
  // map, so the pointer stays null.
  run({
      {"#t { --w: 40px; width: var(--w) }", [](auto const& s) { EXPECT_EQ(s.computed.width, 40); }},
      {"#p { --w: 40px } #t { width: var(--w) }", [](auto const& s) { EXPECT_EQ(s.computed.width, 40); }},
      {"#p { --w: 40px } #t { --w: 7px; width: var(--w) }", [](auto const& s) { EXPECT_EQ(s.computed.width, 7); }},
      // A declared reference takes its value on the declaring element.
      {"#p { --b: 1px; --a: var(--b) } #t { --b: 9px; width: var(--a) }",
       [](auto const& s) { EXPECT_EQ(s.computed.width, 1); }},
      {"#t { --m: 1px 2px; margin: var(--m) 3px }",
       [](auto const& s) {
         // The text of --m is put in place before margin is split, so the declaration reads `1px
         // 2px 3px`: top 1, both sides 2, bottom 3.
         EXPECT_EQ(s.computed.margin_top, 1);
         EXPECT_EQ(s.computed.margin_bottom, 3);
       }},
      {"#t { --c: blue; border: 1px solid var(--c) }",
       [](auto const& s) { EXPECT_EQ(s.animated.border_color, kBlue); }},
      {"#t { color: var(--nope, red) }", [](auto const& s) { EXPECT_EQ(s.animated.color, kRed); }},
      {"#t { width: calc(100% - 10px) }", [](auto const& s) { EXPECT_EQ(s.computed.width, -1); }},
      {"#t { -webkit-thing: 1px }", [](auto const& s) { EXPECT_EQ(s.custom_properties, nullptr); }},
  });
  // #t declares no custom property of its own, so it can hold the very map of its parent. The
  // pointers are compared because equal contents would also pass with a copy.
  StyledPage shared(kTwoLevels, "#p { --x: 1 }");
  EXPECT_EQ(shared.style("t").custom_properties, shared.style("p").custom_properties);  // shared, not copied
}

// A calc() where an integer is taken gives what the plain integer it comes to gives: rounded to
// the nearest (halves upwards), clamped as a plain integer is, NaN as 0 (the values a browser
// computes for these).
TEST(ResolverCalc, IntegerCalcsAreClampedAsPlainIntegers) {
  // Both texts go through the resolver, so the plain integer sets the expectation, including its
  // clamping at the ends of the 32-bit range. Halves go towards positive infinity: 3 / 2 is 1.5
  // and gives 2, 2.5 gives 3, and -2.5 gives -2.
  struct Pair {
    char const* calc;
    char const* plain;
  };
  Pair const pairs[] = {
      {"calc(1000000)", "1000000"},
      {"calc(500000*2)", "1000000"},
      {"calc(infinity)", "2147483647"},
      {"calc(-infinity)", "-2147483648"},
      {"calc(2 * infinity)", "99999999999"},
      {"calc(1 - INFINITY)", "-99999999999"},
      {"calc(NaN)", "0"},
      {"calc(infinity * 0)", "0"},
      {"calc(1e20)", "99999999999999999999"},
      {"calc(2147483647 + 1)", "2147483648"},
      {"calc(2.5)", "3"},
      {"calc(-2.5)", "-2"},
      {"calc(3 / 2)", "2"},
      {"calc(-0.5)", "0"},
      {"calc(7)", "7"},
  };
  for (Pair const& p : pairs) {
    SCOPED_TRACE(p.calc);
    StyledPage with_calc(kTwoLevels, std::string("#t { z-index: ") + p.calc + " }");
    StyledPage with_plain(kTwoLevels, std::string("#t { z-index: ") + p.plain + " }");
    ComputedStyle const& c = with_calc.style("t").computed;
    ComputedStyle const& plain = with_plain.style("t").computed;
    // Both sides must have been accepted first. If both were rejected, their z_index fields could
    // agree at the default and the comparison would prove nothing.
    EXPECT_FALSE(plain.z_index_auto);
    EXPECT_FALSE(c.z_index_auto);
    EXPECT_EQ(c.z_index, plain.z_index);
  }
  // Not a number (no constant "-NaN"), a length, or not evaluating: no integer, so auto.
  for (char const* invalid : {"calc(-NaN)", "calc(1px)", "calc(nonsense)"}) {
    SCOPED_TRACE(invalid);
    StyledPage page(kTwoLevels, std::string("#t { z-index: ") + invalid + " }");
    EXPECT_TRUE(page.style("t").computed.z_index_auto);
  }
}

TEST(ResolverCache, CachedStyleIgnoresTheParentUntilCleared) {
  StyledPage page(kTwoLevels, "");
  dom::Element* t = page.element("t");
  // The stylesheet is empty, so the font size of #t is whatever the given parent has. The sizes 11
  // and 22 therefore show which parent a result was resolved from.
  ResolvedStyle first, second;
  first.computed.font_size = 11;
  second.computed.font_size = 22;
  EXPECT_EQ(page.resolver().resolve(t, first).computed.font_size, 11);
  // The cache entry belongs to the element and does not record its parent, so a different parent
  // still gets the old answer. A caller that changes a parent's style has to drop the entries
  // below it.
  EXPECT_EQ(page.resolver().resolve(t, second).computed.font_size, 11);
  EXPECT_GT(page.resolver().cache_bytes(), 0u);
  page.resolver().clear_cache();
  EXPECT_EQ(page.resolver().resolve(t, second).computed.font_size, 22);
  // Dropping the one entry is enough: the 22 cached by the call above gives way to the 11 of the
  // first parent.
  page.resolver().invalidate(t);
  EXPECT_EQ(page.resolver().resolve(t, first).computed.font_size, 11);
}

TEST(ResolverCache, StaleUntilClearedAfterAStylesheetChange) {
  StyledPage page(kTwoLevels, "#t { width: 5px }");
  EXPECT_EQ(page.style("t").computed.width, 5);
  page.attach("#t { width: 6px }");
  // Resolving everything again does not refresh entries that are already cached, so the added
  // sheet has no effect yet. Once they are cleared, its rule wins over the equally specific older
  // one by coming later.
  page.resolve_all();
  EXPECT_EQ(page.style("t").computed.width, 5);
  page.resolver().clear_cache();
  page.resolve_all();
  EXPECT_EQ(page.style("t").computed.width, 6);
}

// Texts of var() and calc() are remembered by content, so a changed inline style is seen.
TEST(ResolverCache, ChangedInlineStylesAreSeenOnceCleared) {
  StyledPage page(kTwoLevels, "");
  dom::Element* t = page.element("t");
  for (char const* size : {"1px", "2px", "3px"}) {
    // The text `var(--a)` is the same in each round while the value behind it goes from 1px to
    // 3px. A result remembered under that text alone would keep returning 1.
    ASSERT_TRUE(t->set_attribute("style", std::string("--a: ") + size + "; width: var(--a); --b: 5px"));
    page.resolver().clear_cache();
    page.resolve_all();
    EXPECT_EQ(page.style("t").computed.width, size[0] - '0');
  }
}

// Elements of one match set under parents that differ in what children read of them (inherited
// font size, weight and colour, border colours "inherit" takes, custom properties), with and
// without inline styles and presets: resolved together, as the resolver shares their styles, each
// equals its own resolution on an empty cache.
TEST(ResolverCache, SharedStylesEqualTheirOwnResolutions) {
  char const* const css =
      ".c { width: 2em; font-weight: bolder; border-style: solid; border-color: inherit;"
      " padding-left: var(--v, 1px); line-height: 150% }"
      ".r { color: red } .big { font-size: 20px } .heavy { font-weight: 700 } .bd { border-color: blue }"
      ".v { --v: 7px } .s { white-space: pre } .ind { text-indent: 3px }";
  std::string html;
  // Class lists of the parents; the position in this array becomes the number in the ids, so c6_1
  // is the second child under `r big`.
  char const* const parents[] = {"", "r", "big", "heavy", "bd", "v", "r big", "s ind", "v bd"};
  for (size_t p = 0; p < std::size(parents); ++p) {
    std::string const n = std::to_string(p);
    html += "<div id=p" + n + " class='" + parents[p] + "'>";
    // Three identical children give the resolver something to share within one parent, and the
    // same class under the other parents tempts it to share too widely.
    for (int k = 0; k < 3; ++k) html += "<i id=c" + n + "_" + std::to_string(k) + " class=c></i>";
    // These two match the same .c rule but must differ from their siblings: the input through its
    // preset, the last one through its inline width.
    html += "<input id=in" + n + " class=c><i id=st" + n + " class=c style='width:5px'></i></div>";
  }
  StyledPage page(html, css);
  page.resolve_all();
  // Flattens the fields that the stylesheet or the parents can influence into one string, so a
  // single comparison covers them and a failure prints them all. A property added to the
  // stylesheet above needs its field added here.
  auto describe = [](ResolvedStyle const& s) {
    ComputedStyle const& c = s.computed;
    AnimatedStyle const& a = s.animated;
    std::string custom = s.custom_properties && s.custom_properties->count("--v") ? s.custom_properties->at("--v") : "";
    return std::to_string(c.width) + " " + std::to_string(c.font_size) + " " + std::to_string(c.font_weight) + " " +
           std::to_string(c.line_height) + " " + std::to_string(c.padding_left) + " " + std::to_string(a.color) + " " +
           std::to_string(a.border_color) + " " + std::to_string(a.border_color_sides) + " " +
           std::to_string(int(c.white_space)) + " " + std::to_string(c.text_indent) + " " + custom;
  };
  for (size_t p = 0; p < std::size(parents); ++p) {
    std::string const n = std::to_string(p);
    // Held by value because the inner loop clears the cache while this parent is still needed for
    // the remaining ids.
    ResolvedStyle const parent = page.style("p" + n);
    for (std::string const& id : {"c" + n + "_0", "c" + n + "_2", "in" + n, "st" + n}) {
      SCOPED_TRACE(id + " under '" + parents[p] + "'");
      page.resolver().clear_cache();
      ResolvedStyle const own = page.resolver().resolve(page.element(id), parent);
      EXPECT_EQ(describe(page.style(id)), describe(own));
    }
  }
  // The parents' differences reach the children.
  EXPECT_EQ(page.style("c0_1").computed.width, 32);
  // 2em of the inherited 20px is 40; under the first parent the same rule gives 32 from the
  // default 16px.
  EXPECT_EQ(page.style("c2_1").computed.width, 40);
  EXPECT_EQ(page.style("c3_1").computed.font_weight, 900);
  EXPECT_EQ(page.style("c5_1").computed.padding_left, 7);
  EXPECT_EQ(page.style("c1_1").animated.color, kRed);
  EXPECT_EQ(page.style("c4_1").animated.border_color, kBlue);
  EXPECT_EQ(page.style("st0").computed.width, 5);
  // The first parent has no class, so `pre` can come only from the input preset. In the next check
  // it is inherited from the .s parent instead.
  EXPECT_EQ(page.style("in0").computed.white_space, ComputedStyle::WhiteSpace::Pre);
  EXPECT_EQ(page.style("c7_1").computed.white_space, ComputedStyle::WhiteSpace::Pre);
}

TEST(ResolverNeutral, NullForeignAndDetachedElements) {
  StyledPage page(kTwoLevels, "#t { width: 5px; color: blue }");
  // Mixes inherited values (font size, colour) with values that are not inherited (width,
  // background, shadows). A neutral result keeps the first kind and has initial values for the
  // second.
  ResolvedStyle parent;
  parent.computed.font_size = 13;
  parent.computed.width = 99;
  parent.animated.color = kRed;
  parent.animated.background_color = kBlue;
  parent.box_shadows = std::make_shared<std::vector<BoxShadowLayer> const>(2);
  auto neutral = [&](ResolvedStyle const& s) {
    EXPECT_EQ(s.computed.font_size, 13);
    EXPECT_EQ(s.animated.color, kRed);
    EXPECT_EQ(s.computed.width, -1);
    EXPECT_EQ(s.animated.background_color, 0u);
    EXPECT_EQ(s.box_shadows, nullptr);
  };
  // A baseline to compare with, so the test does not assume that an empty cache reports zero
  // bytes.
  size_t const empty_cache = page.resolver().cache_bytes();
  neutral(page.resolver().resolve(nullptr, parent));
  EXPECT_EQ(page.resolver().cache_bytes(), empty_cache);
  parent.computed.font_size = 14;
  EXPECT_EQ(page.resolver().resolve(nullptr, parent).computed.font_size, 14);  // nothing cached

  StyledPage other(kTwoLevels, "#t { width: 7px }");
  // neutral() expects 13, so the size changed for the null check is put back first. The foreign #t
  // has a 7px rule in its own document, which this resolver must not pick up.
  parent.computed.font_size = 13;
  neutral(page.resolver().resolve(other.element("t"), parent));

  dom::Element* p = page.element("p");
  dom::Element* t = page.element("t");
  ASSERT_TRUE(p->remove());
  page.resolver().clear_cache();
  neutral(page.resolver().resolve(t, parent));
  neutral(page.resolver().resolve(p, parent));
  ASSERT_TRUE(page.document().body()->append_child(p));
  // Works without another clear_cache(), so the neutral answer given while #t was detached must
  // not stick once it is back in the document.
  EXPECT_EQ(page.resolver().resolve(t, parent).computed.width, 5);

  // With no document, every element is foreign to the resolver, even #t, which is attached again
  // by now.
  auto nothing = make_style_resolver(nullptr, 0, 0);
  neutral(nothing->resolve(t, parent));
}

// Hostile depth: each element of a 50,000-deep chain resolves in constant work (its parent is
// cached), without recursion.
TEST(ResolverNeutral, DeepDocumentsResolveFromTheRootDown) {
  StyledPage page("", "div { padding-left: 1px } div > div { --d: 1; color: var(--c, red) }");
  dom::Document& doc = page.document();
  dom::Element* leaf = doc.create_element("div");
  leaf->set_attribute("id", "leaf");
  dom::Element* top = leaf;
  for (int i = 0; i < 50000; ++i) {  // from the leaf up, as the cascade's insert hook is cheapest
    dom::Element* parent = doc.create_element("div");
    parent->append_child(top);
    top = parent;
  }
  // The finished chain enters the document in one insertion. The padding checked below stays 1 at
  // the bottom because padding is not inherited and does not add up over the levels.
  doc.body()->append_child(top);
  page.resolve_all();
  EXPECT_EQ(page.style("leaf").computed.padding_left, 1);
  EXPECT_EQ(page.style("leaf").animated.color, kRed);
}

TEST(ResolverPresets, TextareaAndInput) {
  using C = ComputedStyle;
  // With an empty stylesheet the values can come only from the presets. The textarea row with its
  // own overflow rule shows that presets rank below the page's rules, and the plain paragraph is
  // the counterexample.
  run({
      {"",
       [](auto const& s) {
         EXPECT_EQ(s.computed.cursor, C::Cursor::Text);
         EXPECT_EQ(s.computed.overflow, C::Overflow::Auto);
       },
       "<textarea id=t></textarea>"},
      {"textarea { overflow: hidden }", [](auto const& s) { EXPECT_EQ(s.computed.overflow, C::Overflow::Hidden); },
       "<textarea id=t></textarea>"},
      {"", [](auto const& s) { EXPECT_EQ(s.computed.white_space, C::WhiteSpace::Pre); }, "<input id=t>"},
      {"", [](auto const& s) { EXPECT_EQ(s.computed.white_space, C::WhiteSpace::Normal); }, "<p id=t></p>"},
  });
}

TEST(ResolverViewport, DependencyFlagsStayOnceSet) {
  struct {
    char const* css;
    // A use of the viewport width sets 1 and a use of the height sets 256. vmin needs both to find
    // the smaller one, so it gives 1 + 256 = 257.
    uint16_t flags;
  } const cases[] = {
      {"#t { width: 10px }", 0},         {"#t { width: 10vw }", 1},
      {"#t { height: 10vh }", 256},      {"#t { margin: 1vmin }", 257},
      {"#t { top: 5vh }", 256},          {"#t { transform: translate(2vw) }", 1},
      {"#t { box-shadow: 1vw 1px }", 1}, {"#t { width: calc(10vh + 1px) }", 256},
      {"#t { --x: 10vw }", 0},  // only what a property used counts
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.css);
    StyledPage page(kTwoLevels, c.css, 1000, 500);
    // The flags are gathered while properties are resolved, so they mean something only after this
    // call. Clearing the cache and changing the viewport must not reset them.
    page.resolve_all();
    EXPECT_EQ(page.resolver().viewport_dependency(), c.flags);
    page.resolver().clear_cache();
    page.resolver().set_viewport(400, 300);
    EXPECT_EQ(page.resolver().viewport_dependency(), c.flags);
  }
  StyledPage page(kTwoLevels, "#t { width: 10vw; height: calc(10vh + 1px) }", 1000, 500);
  EXPECT_EQ(page.style("t").computed.width, 100);
  // 10vh of 500 is 50, plus 1px. After the change to 400 by 300 the same rules give 40 and 31.
  EXPECT_EQ(page.style("t").computed.height, 51);
  // Setting the viewport leaves cached styles alone; the caller has to clear them as well, as the
  // next checks show.
  page.resolver().set_viewport(400, 300);
  page.resolve_all();
  EXPECT_EQ(page.style("t").computed.width, 100);  // cached
  page.resolver().clear_cache();
  page.resolve_all();
  EXPECT_EQ(page.style("t").computed.width, 40);
  EXPECT_EQ(page.style("t").computed.height, 31);
}

TEST(ResolverOverlay, ListOrderWithoutPasses) {
  StyledPage page(kTwoLevels, "#p { --a: 0 }");
  auto& resolver = page.resolver();
  ResolvedStyle style = page.style("t");
  auto shared_map = style.custom_properties;
  // No cascade runs here: the declarations take effect in list order, so the second colour and the
  // second --a win. A custom property keeps the text after its colon as written, including the
  // leading space.
  css::Declarations list = css::parse_declaration_list("color: red; color: blue; --a: 1; --a: 2; width: var(--w, 3px)");
  resolver.apply_declarations(&list, style);
  EXPECT_EQ(style.animated.color, kBlue);
  ASSERT_NE(style.custom_properties, nullptr);
  EXPECT_EQ(style.custom_properties->at("--a"), " 2");
  EXPECT_EQ(shared_map->at("--a"), " 0");  // the map shared with the parent is never changed
  EXPECT_EQ(style.computed.width, 3);
  resolver.apply_declarations(nullptr, style);
  EXPECT_EQ(style.computed.width, 3);
  css::Declarations font = css::parse_declaration_list("font-size: 30px; font: inherit; padding: 1em");
  resolver.apply_declarations(&font, style);
  // apply_declarations() is given no parent, so `font: inherit` has nothing to take and the 30px
  // set just before stays. The padding below uses the 16px that the style had when the list began.
  EXPECT_EQ(style.computed.font_size, 30);
  EXPECT_EQ(style.computed.padding_top, 16);  // em base fixed for the whole list
}

// A list of many custom properties copies the style's map once, and a map that a var() text
// already used is not changed under it.
TEST(ResolverOverlay, ManyCustomPropertiesInOneList) {
  StyledPage page(kTwoLevels, "");
  ResolvedStyle style = page.style("t");
  std::string text;
  for (int i = 0; i < 20000; ++i) text += "--p" + std::to_string(i) + ": " + std::to_string(i) + "px;";
  // The same text `var(--p7)` must give 7px before the redeclaration and 9px after it. The
  // redeclaration replaces a key, so the map still has 20,000 entries.
  text += "width: var(--p7); --p7: 9px; height: var(--p7)";
  css::Declarations list = css::parse_declaration_list(text);
  page.resolver().apply_declarations(&list, style);
  ASSERT_NE(style.custom_properties, nullptr);
  EXPECT_EQ(style.custom_properties->size(), 20000u);
  EXPECT_EQ(style.computed.width, 7);
  EXPECT_EQ(style.computed.height, 9);
}

// The resolver is what keyframe sampling and pseudo-class overlays apply their lists with.
TEST(ResolverOverlay, KeyframeStepsThroughTheResolver) {
  StyledPage page(kTwoLevels, "#t { font-size: 20px; animation: slide 1s linear }");
  ResolvedStyle const& t = page.style("t");
  ASSERT_EQ(t.animation.name_id, animation_name_id("slide"));
  std::vector<KeyframeSet> sets;
  // The keyframes have no `from` step, so sampling starts from the element's own animated values:
  // opacity 1 and no translation. Halfway to 0 and to 20px gives 0.5 and 10.
  scan_keyframes(*css::Stylesheet::parse("@keyframes slide { to { transform: translatey(1em); opacity: 0 } }"), sets);
  auto apply = [&](css::Declarations const& list, ResolvedStyle& style) {
    page.resolver().apply_declarations(&list, style);
  };
  AnimatedStyle mid = sample_keyframes(sets, t.animation.name_id, t.animated, t.computed, 0.5f, apply);
  EXPECT_FLOAT_EQ(mid.opacity, 0.5f);
  EXPECT_FLOAT_EQ(mid.translate_y, 10);  // 1em of the element's 20px, halfway
}

TEST(ResolverLocale, IdenticalUnderADecimalCommaLocale) {
  char const* css =
      "#p { font-size: 12.5px; line-height: 1.25 } #t { letter-spacing: 0.75px; width: calc(10.5px * 2);"
      " opacity: .35; transform: rotate(0.5rad) scale(1.5); margin: var(--m, 2.5px) }";
  StyledPage before(kTwoLevels, css);
  ResolvedStyle const expected = before.style("t");
  // Copied into a string because a later setlocale() call may overwrite the text its returned
  // pointer refers to.
  std::string const saved = std::setlocale(LC_ALL, nullptr);
  // Two spellings of the same locale are tried because systems name it differently. A failed
  // setlocale() changes nothing, so the skip needs no restore.
  if (!std::setlocale(LC_ALL, "de_DE.UTF-8") && !std::setlocale(LC_ALL, "de_DE.utf8"))
    GTEST_SKIP() << "no decimal-comma locale installed";
  // A second page, so that both parsing and resolution run under the comma locale. Number parsing
  // that followed the locale would stop at the point and read 0.75 as 0.
  StyledPage during(kTwoLevels, css);
  ResolvedStyle const got = during.style("t");
  // The locale belongs to the whole process, so it is restored before any check can fail and
  // before other tests run.
  std::setlocale(LC_ALL, saved.c_str());
  // Letter spacing is held in hundredths of a pixel, so 0.75px is 75. The margin is held in whole
  // pixels, and 2.5px rounds to 3.
  EXPECT_EQ(got.computed.letter_spacing, 75);
  EXPECT_EQ(got.computed.width, 21);
  EXPECT_EQ(got.computed.margin_top, 3);
  EXPECT_EQ(got.computed.font_size, expected.computed.font_size);
  EXPECT_EQ(got.computed.line_height, expected.computed.line_height);
  EXPECT_FLOAT_EQ(got.animated.opacity, expected.animated.opacity);
  EXPECT_FLOAT_EQ(got.animated.rotation, 0.5f);
  EXPECT_FLOAT_EQ(got.animated.scale_x, 1.5f);
}

}  // namespace
}  // namespace quorvex::detail

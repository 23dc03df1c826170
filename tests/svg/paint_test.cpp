// Fill and stroke values: colours, gradient references and geometry, stops, alpha scaling.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "framework/layout/svg/svg_dom.hpp"
#include "framework/layout/svg/svg_paint.hpp"
#include "framework/layout/svg/svg_render.hpp"
#include "svg_scene.hpp"

namespace quorvex::detail {
namespace {

using test::SvgDoc;
using test::SvgScene;

// Checks which kind, points, radii and stop colours reach the painter for a given fill or stroke
// value. The usual path is to build an SvgScene from markup, directly or through fill_rect_with,
// paint it and read the paint of the recorded calls. A value that paints nothing leaves no call,
// so the number of calls is asserted before calls[0] is read. In these paints kind 0 is a solid
// colour, 1 a linear gradient and 2 a radial one. Two tests also go below that path: one runs
// collect_svg_gradients on a tree built by hand, the other calls color_with_alpha_scale directly.
constexpr Color kRed{255, 0, 0, 255}, kBlue{0, 0, 255, 255};

// A 100 x 50 rect filled with `fill`, after the given definitions, painted at scale 1.
std::vector<test::PathCapture::Call> fill_rect_with(std::string const& defs, std::string const& fill,
                                                    std::string const& rect_extra = "") {
  // `fill` is pasted unescaped between double quotes, so a value that needs double quotes itself
  // must write them as &quot;. `rect_extra` lands inside the rect tag and can hold further
  // attributes such as a transform or a stroke.
  SvgScene scene("<svg>" + defs + R"~(<rect width="100" height="50" fill=")~" + fill + "\" " + rect_extra + "/></svg>");
  return scene.paint({0, 0, 200, 200});
}

// LinearGradientInUserSpace looks for the exact text id="g" in this string and replaces it, so the
// spelling and quoting of the id must stay as they are.
constexpr char kRedToBlue[] =
    R"~(<linearGradient id="g"><stop offset="0" stop-color="#f00"/><stop offset="1" stop-color="#00f"/>)~"
    R"~(</linearGradient>)~";

// A 50 x 50 view box on a 100 x 200 block scales x by 2 and y by 4. The rect's x range 10 to 30
// becomes 20 to 60 and its top edge 10 becomes 40. Both end points have y 40 because the default
// gradient line runs along the top of the bounding box.
TEST(SvgPaint, LinearGradientInBoundingBoxUnits) {
  // Whatever the view box scale: the gradient runs from the rect's left edge to its right edge.
  SvgScene scene(std::string("<svg viewBox=\"0 0 50 50\"><defs>") + kRedToBlue +
                 R"~(</defs><rect x="10" y="10" width="20" height="10" fill="url(#g)"/></svg>)~");
  auto const& calls = scene.paint({0, 0, 100, 200});
  ASSERT_EQ(calls.size(), 1u);
  PathPaint const& p = calls[0].paint;
  EXPECT_EQ(p.kind, 1);
  ASSERT_EQ(p.stop_count, 2);
  EXPECT_EQ(p.stop_colors[0], kRed);
  EXPECT_EQ(p.stop_colors[1], kBlue);
  EXPECT_EQ(p.stop_offsets[1], 1);
  EXPECT_FLOAT_EQ(p.x0, 20);
  EXPECT_FLOAT_EQ(p.y0, 40);
  EXPECT_FLOAT_EQ(p.x1, 60);
  EXPECT_FLOAT_EQ(p.y1, 40);
  EXPECT_EQ(p.stop_colors[2], (Color{0, 0, 0, 255}));  // unset stops stay opaque black
}

TEST(SvgPaint, LinearGradientInUserSpace) {
  std::string defs = kRedToBlue;
  // The 6 is the length of id="g". Only x1 is added, so x2 keeps its default.
  defs.replace(defs.find("id=\"g\""), 6, R"~(id="g" gradientUnits="userSpaceOnUse" x1="2")~");
  auto calls = fill_rect_with(defs, "url(#g)", R"~(transform="translate(5 0) scale(3)")~");
  ASSERT_EQ(calls.size(), 1u);
  // The transform maps x to 3x + 5, so 2 gives 11 and 1 gives 8. In user space the default x2
  // counts as the plain number 1, not as the rect's width, which is why this gradient runs from
  // right to left.
  EXPECT_FLOAT_EQ(calls[0].paint.x0, 11);  // local x 2, mapped
  EXPECT_FLOAT_EQ(calls[0].paint.x1, 8);   // local x 1 (the default), mapped
}

TEST(SvgPaint, RadialGradientInBoundingBoxUnits) {
  auto calls = fill_rect_with(
      R"~(<radialGradient id="r"><stop stop-color="#f00"/><stop offset="1" stop-color="#00f"/></radialGradient>)~",
      "url(#r)");
  ASSERT_EQ(calls.size(), 1u);
  PathPaint const& p = calls[0].paint;
  EXPECT_EQ(p.kind, 2);
  EXPECT_FLOAT_EQ(p.x0, 50);
  EXPECT_FLOAT_EQ(p.y0, 25);
  // The default radius is half of the box's normalised diagonal: sqrt((100 x 100 + 50 x 50) / 2)
  // is sqrt(6250), and half of that is about 39.5. It stays one circular radius even though the
  // box is not square.
  EXPECT_NEAR(p.r1, 0.5 * std::sqrt(6250.0), 1e-4);
  EXPECT_EQ(p.r0, 0);
  EXPECT_EQ(p.ry, 0);
}

// The fill uses gradient r and the stroke uses gradient z, so one rect yields two calls, fill
// first. The uneven scale(2 4) maps the centre (1, 2) to (2, 8) axis by axis, but the radius takes
// the mean of both scales. A radius of 0 is raised to 0.1.
TEST(SvgPaint, RadialRadiusScalesWithTheTransformAndHasAFloor) {
  std::string const defs =
      R"~(<radialGradient id="r" gradientUnits="userSpaceOnUse" cx="1" cy="2" r="4"><stop stop-color="#f00"/>)~"
      R"~(<stop offset="1"/></radialGradient><radialGradient id="z" gradientUnits="userSpaceOnUse" r="0">)~"
      R"~(<stop/><stop offset="1"/></radialGradient>)~";
  auto calls = fill_rect_with(defs, "url(#r)", R"~(stroke="url(#z)" transform="scale(2 4)")~");
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_FLOAT_EQ(calls[0].paint.x0, 2);
  EXPECT_FLOAT_EQ(calls[0].paint.y0, 8);
  EXPECT_FLOAT_EQ(calls[0].paint.r1, 12);  // 4 x the mean scale 3
  EXPECT_FLOAT_EQ(calls[1].paint.r1, 0.1f);
}

// The box is taken from all path points, control points included. With the curve's true top at
// -7.5 the turned x would be 7.5 instead of 10. The comparisons use an absolute tolerance because
// the rotation can leave a tiny remainder where 0 is expected, which a relative comparison would
// reject.
TEST(SvgPaint, GradientBoundsIncludeControlPoints) {
  SvgScene scene(std::string("<svg>") + kRedToBlue +
                 R"~(<path d="M0 0 C0 -10 10 -10 10 0 Z" fill="url(#g)" transform="rotate(90)"/></svg>)~");
  auto const& calls = scene.paint();
  ASSERT_EQ(calls.size(), 1u);
  // From the top-left to the top-right of the local bounds, (0, -10) and (10, -10), turned a
  // quarter: (10, 0) and (10, 10). The curve itself only reaches y = -7.5.
  EXPECT_NEAR(calls[0].paint.x0, 10, 1e-5);
  EXPECT_NEAR(calls[0].paint.y0, 0, 1e-5);
  EXPECT_NEAR(calls[0].paint.x1, 10, 1e-5);
  EXPECT_NEAR(calls[0].paint.y1, 10, 1e-5);
}

TEST(SvgPaint, Stops) {
  std::string ten;
  // The offsets run from 0.0 to 0.9, all readable and all red, so only the limit of eight stops
  // can reduce the count.
  for (int i = 0; i < 10; ++i) ten += "<stop offset=\"0." + std::to_string(i) + "\" stop-color=\"#f00\"/>";
  struct Case {
    char const* name;
    std::string gradient;
    int kind;  // -1: nothing painted
    // Not looked at when kind is -1, since there is then no paint to inspect.
    int count;
  };
  Case const cases[] = {
      {"ten readable stops: the first eight", "<linearGradient id=\"g\">" + ten + "</linearGradient>", 1, 8},
      {"one stop: solid", R"~(<linearGradient id="g"><stop stop-color="#00f"/></linearGradient>)~", 0, 1},
      {"unreadable colours are skipped",
       R"~(<linearGradient id="g"><stop stop-color="reddish"/><stop stop-color="#00f"/></linearGradient>)~", 0, 1},
      {"no readable colour", R"~(<linearGradient id="g"><stop stop-color="reddish"/></linearGradient>)~", -1, 0},
      {"named stop colours",
       R"~(<linearGradient id="g"><stop stop-color="red"/><stop stop-color="navy"/></linearGradient>)~", 1, 2},
      {"no stops", R"~(<linearGradient id="g"></linearGradient>)~", -1, 0},
      {"stops are not searched deeper", R"~(<linearGradient id="g"><g><stop/></g></linearGradient>)~", -1, 0},
      {"no id", R"~(<linearGradient><stop/><stop/></linearGradient>)~", -1, 0},
  };
  for (Case const& c : cases) {
    auto calls = fill_rect_with(c.gradient, "url(#g)");
    // A failed ASSERT leaves the whole test, which keeps calls[0] from being read on an empty list
    // but also skips the remaining cases.
    ASSERT_EQ(calls.size(), c.kind < 0 ? 0u : 1u) << c.name;
    if (c.kind < 0) continue;
    EXPECT_EQ(calls[0].paint.kind, c.kind) << c.name;
    EXPECT_EQ(calls[0].paint.stop_count, c.count) << c.name;
  }
}

// Offsets are clamped to 0..1 and the stops keep their document order: 1.5, 50% and -1 arrive as
// 1, 0.5 and 0, unsorted. Alpha is the product of the colour's alpha, stop-opacity and
// fill-opacity, rounded: 255 x 0.5 = 127.5 gives 128, and 255 x 0.5 x 0.5 = 63.75 gives 64.
TEST(SvgPaint, StopValues) {
  auto calls = fill_rect_with(
      R"~(<linearGradient id="g"><stop offset="1.5"/><stop offset="50%" stop-color="#f00" stop-opacity="0.5"/>)~"
      R"~(<stop offset="-1" stop-color=""/></linearGradient>)~",
      "url(#g)", R"~(fill-opacity="0.5")~");
  ASSERT_EQ(calls.size(), 1u);
  PathPaint const& p = calls[0].paint;
  ASSERT_EQ(p.stop_count, 3);
  EXPECT_EQ(p.stop_offsets[0], 1);
  EXPECT_EQ(p.stop_offsets[1], 0.5f);
  EXPECT_EQ(p.stop_offsets[2], 0);
  EXPECT_EQ(p.stop_colors[0], (Color{0, 0, 0, 128}));   // black without a colour, half from fill-opacity
  EXPECT_EQ(p.stop_colors[1], (Color{255, 0, 0, 64}));  // a quarter of the stop's alpha
  EXPECT_EQ(p.stop_colors[2], (Color{0, 0, 0, 128}));
}

// Quotes and spaces around the reference are accepted, and so is text after a reference that
// resolves. A reference that does not resolve paints nothing, even when a colour follows it, so
// there is no fallback colour.
TEST(SvgPaint, References) {
  struct Case {
    char const* fill;
    bool painted;
  };
  Case const cases[] = {
      {"url(#g)", true},           {"url('#g')", true},    {"url(&quot;#g&quot;)", true},
      {"URL( #g )", true},         {" url(#g) red", true}, {"url(#missing)", false},
      {"url(other.svg#g)", false}, {"url(#g", false},      {"url()", false},
      {"url(')", false},           {"url(#)", false},      {"url(#missing) #f00", false},
  };
  for (Case const& c : cases) {
    auto calls = fill_rect_with(kRedToBlue, c.fill);
    EXPECT_EQ(calls.size(), c.painted ? 1u : 0u) << c.fill;
  }
}

// The winning definition sits deeper, inside a g, but comes first in document order. The later
// duplicate has a single green stop and would give a solid paint, so kind 1 with a red first stop
// shows which one was used.
TEST(SvgPaint, GradientsBelongToTheirSvgAndTheFirstDefinitionWins) {
  SvgScene scene(std::string("<svg><defs><g>") + kRedToBlue +
                 R"~(</g><linearGradient id="g"><stop stop-color="#0f0"/></linearGradient></defs>)~"
                 R"~(<rect width="1" height="1" fill="url(#g)"/></svg>)~"
                 R"~(<svg><rect width="1" height="1" fill="url(#g)"/></svg>)~");
  auto const& calls = scene.paint();
  ASSERT_EQ(calls.size(), 1u);  // the second svg does not see the first one's gradient
  EXPECT_EQ(calls[0].paint.kind, 1);
  EXPECT_EQ(calls[0].paint.stop_colors[0], kRed);
}

TEST(SvgPaint, NestedGradientsAreNotSearchedAndDeepOnesAreCapped) {
  SvgScene scene(std::string("<svg><linearGradient id=\"outer\"><stop/>") + kRedToBlue +
                 R"~(</linearGradient><rect width="1" height="1" fill="url(#g)"/></svg>)~");
  // The rect refers to g, which lies inside another gradient. Gradients are not searched for
  // further gradients, so the reference stays unresolved.
  EXPECT_TRUE(scene.paint().empty());

  SvgDoc doc("<svg></svg>");
  dom::Document& d = doc.document();
  auto child = [&](dom::Element* parent, char const* name) {
    dom::Element* e = d.create_element(name, dom::Namespace::Svg);
    parent->append_child(e);
    return e;
  };
  // The stop makes the gradient usable, so a missing entry can only come from its depth.
  auto gradient = [&](dom::Element* parent, char const* id) {
    dom::Element* lg = child(parent, "linearGradient");
    lg->set_attribute("id", id);
    child(lg, "stop");
  };
  dom::Element* parent = &doc.get("svg");
  // The svg is depth 0 and the loop adds kMaxSvgNesting - 1 groups, so a gradient under the last
  // group lies at depth kMaxSvgNesting exactly.
  for (int depth = 1; depth < kMaxSvgNesting; ++depth) parent = child(parent, "g");
  gradient(parent, "a");              // at the cap
  gradient(child(parent, "g"), "b");  // one past it
  SvgGradientTable table;
  collect_svg_gradients(doc.get("svg"), table);
  EXPECT_TRUE(table.contains("a"));
  EXPECT_FALSE(table.contains("b"));
}

// Alpha is rounded before deciding whether anything is painted: 1 x 0.4 becomes 0 and drops the
// call, while 1 x 0.5 rounds up to 1 and keeps it. Keywords match in any letter case, and words
// that are not colours paint nothing instead of falling back to black.
TEST(SvgPaint, SolidColours) {
  struct Case {
    char const* fill;
    char const* extra;
    bool painted;
    Color color;
  };
  Case const cases[] = {
      {"#f00", "", true, kRed},
      {" rgba(0, 0, 255, 0.5) ", "", true, {0, 0, 255, 128}},
      {"currentColor", "", true, {1, 2, 3, 255}},
      {"var(--accent)", "", true, {0, 0, 255, 255}},
      {"GREY", "", true, {128, 128, 128, 255}},
      {"none", "", false, {}},
      {"transparent", "", false, {}},
      {"red", "", true, {255, 0, 0, 255}},
      {"RebeccaPurple", "", true, {102, 51, 153, 255}},
      {"rgb(0 128 0)", "", true, {0, 128, 0, 255}},
      {"rgb(255,165,0)", "", true, {255, 165, 0, 255}},
      {"hsl(240, 100%, 50%)", "", true, {0, 0, 255, 255}},
      {"CURRENTCOLOR", "", true, {1, 2, 3, 255}},
      {"reddish", "", false, {}},
      {"rgb(1, 2)", "", false, {}},
      {"#f00", R"~(fill-opacity="0")~", false, {}},
      {"#00000001", R"~(fill-opacity="0.4")~", false, {}},  // 1 x 0.4 rounds to 0
      {"#00000001", R"~(fill-opacity="0.5")~", true, {0, 0, 0, 1}},
  };
  for (Case const& c : cases) {
    SvgScene scene(std::string(R"~(<svg><rect width="1" height="1" fill=")~") + c.fill + "\" " + c.extra + "/></svg>");
    // Colours are packed as 0xRRGGBBAA, so currentColor resolves to 1, 2, 3 with alpha 255. This
    // and the custom properties must be set before paint() runs. The space in " #00f" shows that a
    // substituted value may have leading blanks.
    scene.animated.color = 0x010203ff;
    scene.custom_properties = std::make_shared<CustomPropertyMap const>(CustomPropertyMap{{"--accent", " #00f"}});
    auto const& calls = scene.paint();
    ASSERT_EQ(calls.size(), c.painted ? 1u : 0u) << c.fill << ' ' << c.extra;
    if (!c.painted) continue;
    EXPECT_EQ(calls[0].paint.kind, 0);
    EXPECT_EQ(calls[0].paint.stop_colors[0], c.color) << c.fill;
  }
}

// Unlike a solid colour, which is dropped once its alpha rounds to 0, a gradient still reaches the
// painter with transparent stops.
TEST(SvgPaint, AGradientUnderAFactorOfZeroIsStillPainted) {
  auto calls = fill_rect_with(kRedToBlue, "url(#g)", R"~(fill-opacity="0")~");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].paint.stop_colors[0], (Color{255, 0, 0, 0}));
}

// Only the alpha byte changes, and it stays within 0..255 for factors outside 0..1: a factor of 2
// on 255 gives 255, and -1 gives 0.
TEST(SvgPaint, AlphaScaling) {
  EXPECT_EQ(color_with_alpha_scale(0x11223380, 0.5), (Color{0x11, 0x22, 0x33, 64}));
  EXPECT_EQ(color_with_alpha_scale(0x112233ff, 0.5), (Color{0x11, 0x22, 0x33, 128}));  // 127.5 rounds up
  EXPECT_EQ(color_with_alpha_scale(0x112233ff, 2), (Color{0x11, 0x22, 0x33, 255}));
  EXPECT_EQ(color_with_alpha_scale(0x112233ff, -1), (Color{0x11, 0x22, 0x33, 0}));
}

}  // namespace
}  // namespace quorvex::detail

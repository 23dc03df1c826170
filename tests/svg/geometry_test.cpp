// Path data, arcs, shape rules, point lists and transform lists.
#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "framework/layout/svg/svg_dom.hpp"
#include "framework/layout/svg/svg_geometry.hpp"
#include "svg_test_support.hpp"

namespace quorvex::detail {
namespace {

using test::describe_path;
using test::SvgDoc;

// The return value is dropped on purpose of comparison: for faulty data the outline shows what was
// kept before the fault.
std::string path_of(std::string_view data) {
  SvgPathBuilder b;
  append_svg_path_data(b, data);
  return describe_path(b.path);
}

struct PathCase {
  char const* data;
  char const* outline;
};

// Pairs after M continue as lines, and after Z the current point is the start of the subpath, so
// "l5 5" there ends at (5, 5). A fault ends the reading but keeps the commands already complete:
// "L10" without its y is dropped, the move before it stays.
TEST(SvgPathData, CommandsRepeatsAndFaults) {
  // Quadratics come out as cubics with control points two thirds of the way to the quadratic one:
  // for Q5 10 from (0, 0) to (10, 0) these are (3.333, 6.667) and (6.667, 6.667). T mirrors (5,
  // 10) about (10, 0) to (15, -10), hence 13.333 and -6.667. With no curve before it, S or T uses
  // the current point as the control point.
  PathCase const cases[] = {
      {"M10 20 30 40 50 60", "M10,20 L30,40 L50,60"},
      {"m10 20 30 40", "M10,20 L40,60"},
      {"M0 0 h10 v 10 H0 z", "M0,0 L10,0 L10,10 L0,10 Z"},
      {"M0 0 h10 v 10 H0 z l5 5", "M0,0 L10,0 L10,10 L0,10 Z L5,5"},
      {"M5 5 h-2 v3 V1", "M5,5 L3,5 L3,8 L3,1"},
      {"M0 0 L1 1 2 2", "M0,0 L1,1 L2,2"},
      {"M0 0 C10 0 10 10 0 10 S-10 0 0 0", "M0,0 C10,0 10,10 0,10 C-10,10 -10,0 0,0"},
      {"m10 10 c1 1 2 2 3 3 s1 1 2 2", "M10,10 C11,11 12,12 13,13 C14,14 14,14 15,15"},
      {"M0 0 S10 10 20 0", "M0,0 C0,0 10,10 20,0"},
      {"M0 0 Q5 10 10 0 T20 0", "M0,0 C3.333,6.667 6.667,6.667 10,0 C13.333,-6.667 16.667,-6.667 20,0"},
      {"M0 0 T10 0", "M0,0 C0,0 3.333,0 10,0"},
      {"M0 0 q5 10 10 0 t10 0", "M0,0 C3.333,6.667 6.667,6.667 10,0 C13.333,-6.667 16.667,-6.667 20,0"},
      {"M10-5L.5.5", "M10,-5 L0.5,0.5"},
      {"M1e1 2E-1 l1e2,0", "M10,0.2 L110,0.2"},
      {"M1,2,3,4", "M1,2 L3,4"},
      {"L5 5", "L5,5"},
      {"M0 0 L10 10 X5 5", "M0,0 L10,10"},
      {"M0 0 L10 10 Z 5 5", "M0,0 L10,10 Z"},
      {"M0 0 L10", "M0,0"},
      {"M0 0 C1 1 2 2", "M0,0"},
      {"5 5 L1 1", ""},
      {"", ""},
      {"M 0x10 0", ""},
      {"M inf 0", ""},
      {"M0 0 L1,,2", "M0,0 L1,2"},
  };
  for (PathCase const& c : cases) EXPECT_EQ(path_of(c.data), c.outline) << c.data;
}

// The result is true once at least one command was complete. "M1" lacks its y and so counts for
// nothing, whereas a lone "Z" counts although it draws no line.
TEST(SvgPathData, ReportsWhetherACommandWasCarriedOut) {
  SvgPathBuilder b;
  EXPECT_FALSE(append_svg_path_data(b, "  , "));
  EXPECT_FALSE(append_svg_path_data(b, "M1"));
  EXPECT_TRUE(b.path.empty());
  EXPECT_TRUE(append_svg_path_data(b, "Z"));
  EXPECT_EQ(describe_path(b.path), "Z");
}

// A half circle of radius 5 from (0, 0) to (10, 0), bulging upwards on screen, in two pieces.
constexpr char kHalfCircle[] = "M0,0 C0,-2.761 2.239,-5 5,-5 C7.761,-5 10,-2.761 10,0";

TEST(SvgPathData, Arcs) {
  // The numbers are both radii, the rotation, the large-arc flag, the sweep flag and the end
  // point. Sweep 1 bulges towards negative y here and sweep 0 towards positive y. In "0 1110 0"
  // each flag takes one digit, which leaves 10 0 as the end point. A zero radius gives a straight
  // line, while a flag of 2 or a missing number drops the whole command.
  PathCase const cases[] = {
      {"M0 0 A5 5 0 1 1 10 0", kHalfCircle},
      {"M0 0 A5 5 0 1110 0", kHalfCircle},    // flags need no separators
      {"M0 0 A1 1 0 0 1 10 0", kHalfCircle},  // radii too small: scaled up until they reach
      {"M0 0 A5 5 0 1 0 10 0", "M0,0 C0,2.761 2.239,5 5,5 C7.761,5 10,2.761 10,0"},
      {"M10 10 a5 5 0 0 1 10 0", "M10,10 C10,7.239 12.239,5 15,5 C17.761,5 20,7.239 20,10"},
      {"M0 0 A10 5 90 0 1 0 20", "M0,0 C2.761,0 5,4.477 5,10 C5,15.523 2.761,20 0,20"},
      {"M0 0 A0 5 0 0 1 10 0", "M0,0 L10,0"},
      {"M3 3 A5 5 0 0 1 3 3", "M3,3 L3,3"},
      {"M0 0 A1e200 1e200 0 0 1 10 0", "M0,0 L10,0"},  // beyond double range: a line
      {"M0 0 A1e100 1e100 0 0 1 10 0", "M0,0 L10,0"},
      {"M0 0 A1e60 1e60 0 1 1 10 0", "M0,0 L10,0"},  // the far side of a huge circle: no float holds it
      {"M0 0 A5 5 0 2 1 10 0", "M0,0"},
      {"M0 0 A5 5 0 1 1 10", "M0,0"},
  };
  for (PathCase const& c : cases) EXPECT_EQ(path_of(c.data), c.outline) << c.data;
}

TEST(SvgPathData, ArcOfMoreThanHalfATurnUsesQuarterPieces) {
  SvgPathBuilder b;
  // The centre is (5, 0), so the way from (0, 0) over the top to (5, 5) turns by 270 degrees, one
  // cubic for each 90.
  ASSERT_TRUE(append_svg_path_data(b, "M0 0 A5 5 0 1 1 5 5"));  // three quarters of a circle
  // Move, then three cubics of seven floats each.
  EXPECT_EQ(b.path.size(), 3u + 3 * 7);
  // The last float is the y of the end point.
  EXPECT_NEAR(b.path.back() - 5, 0, 1e-5);
  EXPECT_NEAR(b.min_y, -5, 1e-9);  // the top of the circle centred on (5, 0)
}

TEST(SvgPathBuilder, BoundsCoverControlPoints) {
  SvgPathBuilder b;
  EXPECT_FALSE(b.bounds_valid());
  // The curve itself only reaches y = -7.5, three quarters of the way to its control points, yet
  // the bounds go to -10. They may be larger than the shape but do not cut it off.
  append_svg_path_data(b, "M0 0 C0 -10 10 -10 10 0");
  ASSERT_TRUE(b.bounds_valid());
  EXPECT_EQ(b.min_x, 0);
  EXPECT_EQ(b.min_y, -10);
  EXPECT_EQ(b.max_x, 10);
  EXPECT_EQ(b.max_y, 0);
}

// ---- Shapes ---------------------------------------------------------------------------------

struct ShapeCase {
  char const* markup;  // one element inside an svg
  char const* outline;
};

// A missing ry takes the value of rx before either is limited to half the side: rx 20 on a 10 by
// 40 rect becomes 5 by 20, and the straight edges shrink to lines of no length. With rx 4 the
// corner's control points lie 4 * 0.5523 = 2.209 along, which gives 8.209. Sizes of zero draw
// nothing, and of a point list only the whole pairs before a fault count, with at least two
// needed.
TEST(SvgShapes, Rules) {
  ShapeCase const cases[] = {
      {R"(<rect x="1" y="2" width="10" height="20">)", "M1,2 L11,2 L11,22 L1,22 Z"},
      {R"(<rect width="10" height="10" rx="4">)",
       "M4,0 L6,0 C8.209,0 10,1.791 10,4 L10,6 C10,8.209 8.209,10 6,10 L4,10 C1.791,10 0,8.209 0,6 L0,4 "
       "C0,1.791 1.791,0 4,0 Z"},
      {R"(<rect width="10" height="40" rx="20">)",
       "M5,0 L5,0 C7.761,0 10,8.954 10,20 L10,20 C10,31.046 7.761,40 5,40 L5,40 C2.239,40 0,31.046 0,20 L0,20 "
       "C0,8.954 2.239,0 5,0 Z"},
      {R"(<rect width="10" height="10" rx="-1" ry="-1">)", "M0,0 L10,0 L10,10 L0,10 Z"},
      {R"(<rect width="10" height="10" rx="0" ry="3">)", "M0,0 L10,0 L10,10 L0,10 Z"},
      {R"(<rect width="0" height="10">)", ""},
      {R"(<rect width="10">)", ""},
      {R"(<circle cx="5" cy="5" r="5">)",
       "M10,5 C10,7.761 7.761,10 5,10 C2.239,10 0,7.761 0,5 C0,2.239 2.239,0 5,0 C7.761,0 10,2.239 10,5 Z"},
      {R"(<circle r="0">)", ""},
      {R"(<circle r="-3">)", ""},
      {R"(<circle r="50%">)",
       "M0.5,0 C0.5,0.276 0.276,0.5 0,0.5 C-0.276,0.5 -0.5,0.276 -0.5,0 C-0.5,-0.276 -0.276,-0.5 0,-0.5 "
       "C0.276,-0.5 0.5,-0.276 0.5,0 Z"},
      {R"(<ellipse cx="1" rx="2" ry="1">)",
       "M3,0 C3,0.552 2.105,1 1,1 C-0.105,1 -1,0.552 -1,0 C-1,-0.552 -0.105,-1 1,-1 C2.105,-1 3,-0.552 3,0 Z"},
      {R"(<ellipse rx="2" ry="0">)", ""},
      {R"(<line x1="1" y1="2" x2="3" y2=" 4">)", "M1,2 L3,4"},
      {R"(<line>)", "M0,0 L0,0"},
      {R"(<polyline points="0,0 10,0 10">)", "M0,0 L10,0"},
      {R"(<polyline points="0,0 x,0 5,5">)", ""},
      {R"(<polyline points="1 2 3">)", ""},
      {R"(<polygon points="0,0 10,0 10,10">)", "M0,0 L10,0 L10,10 Z"},
      {R"(<path d="M1 1 2 2">)", "M1,1 L2,2"},
      {R"(<text x="1">)", ""},
  };
  // Looks the shape up by its lower-cased name, as the lookup is given no element. A text element
  // is no shape and so leaves the path empty.
  for (ShapeCase const& c : cases) {
    SvgDoc doc(std::string("<svg>") + c.markup + "</svg>");
    dom::Element& svg = doc.get("svg");
    ASSERT_NE(svg.first_element_child(), nullptr) << c.markup;
    dom::Element const& e = *svg.first_element_child();
    std::string name;
    svg_lower_name(e, name);
    SvgPathBuilder b;
    append_svg_shape(b, svg_shape_of(name), e);
    EXPECT_EQ(describe_path(b.path), c.outline) << c.markup;
  }
}

TEST(SvgAttributes, NamesAreLowerCasedAndNumbersTakePercentages) {
  SvgDoc doc(R"(<svg><linearGradient x1="50%" x2=" 7" y1="1 %" y2="a"></linearGradient></svg>)");
  dom::Element const& g = doc.get("linearGradient");
  // Starts with leftover text to show that the call replaces the buffer's content and does not
  // append to it.
  std::string name = "reused buffer that is longer";
  svg_lower_name(g, name);
  EXPECT_EQ(name, "lineargradient");
  EXPECT_EQ(svg_attr_number(g, "x1", 9), 0.5);
  EXPECT_EQ(svg_attr_number(g, "x2", 9), 7);
  EXPECT_EQ(svg_attr_number(g, "y1", 9), 1);  // the sign must follow the number directly
  // Text that is not a number gives the fallback, just as the absent attribute on the next line
  // does.
  EXPECT_EQ(svg_attr_number(g, "y2", 9), 9);
  EXPECT_EQ(svg_attr_number(g, "r", 9), 9);
}

// ---- Transform lists ------------------------------------------------------------------------

struct TransformCase {
  char const* text;
  bool applied;
  SvgTransform m;
};

// The rightmost function acts first, so in "translate(10) scale(2)" the offset stays 10.
// "rotate(90 5 5)" turns about (5, 5): the origin goes to (-5, -5), turns to (5, -5) and moves
// back to (10, 0), the last two numbers of the matrix. A centre with only one coordinate is
// ignored. An unsupported function such as skewX is skipped and those after it still apply.
TEST(SvgTransformList, Functions) {
  TransformCase const cases[] = {
      {"translate(10) scale(2)", true, {2, 0, 0, 2, 10, 0}},
      {"translate(1,2)translate(3 4)", true, {1, 0, 0, 1, 4, 6}},
      {"translate(1),scale(2)", true, {2, 0, 0, 2, 1, 0}},
      {"scale(2 3)", true, {2, 0, 0, 3, 0, 0}},
      {" SCALE ( 2 ) ", true, {2, 0, 0, 2, 0, 0}},
      {"rotate(90 5 5)", true, {0, 1, -1, 0, 10, 0}},
      {"rotate(90 5)", true, {0, 1, -1, 0, 0, 0}},
      {"rotate(90) translate(10 0)", true, {0, 1, -1, 0, 0, 10}},
      {"matrix(1 2 3 4 5 6 7)", true, {1, 2, 3, 4, 5, 6}},
      {"matrix(1 2 3)", false, {}},
      {"skewX(30)", false, {}},
      {"skewX(30) translate(2)", true, {1, 0, 0, 1, 2, 0}},
      {"translate(5 a 7)", true, {1, 0, 0, 1, 5, 0}},
      {"scale()", false, {}},
      {"translate(5", false, {}},
      {"translate", false, {}},
      {"", false, {}},
  };
  for (TransformCase const& c : cases) {
    // Filled with nines so that a value left unwritten shows up; even when nothing is applied the
    // output must be the default transform.
    SvgTransform m{9, 9, 9, 9, 9, 9};
    EXPECT_EQ(parse_svg_transform_list(c.text, m), c.applied) << c.text;
    // Compared with a tolerance because the cosine of 90 degrees does not come out as exactly zero
    // in floating point.
    EXPECT_NEAR(m.a, c.m.a, 1e-12) << c.text;
    EXPECT_NEAR(m.b, c.m.b, 1e-12) << c.text;
    EXPECT_NEAR(m.c, c.m.c, 1e-12) << c.text;
    EXPECT_NEAR(m.d, c.m.d, 1e-12) << c.text;
    EXPECT_NEAR(m.e, c.m.e, 1e-12) << c.text;
    EXPECT_NEAR(m.f, c.m.f, 1e-12) << c.text;
  }
}

TEST(SvgTransform, ProductAppliesTheRightFactorFirstAndScaleIsTheMeanAxisLength) {
  SvgTransform const t{1, 0, 0, 1, 10, 0}, s{2, 0, 0, 3, 0, 0};
  SvgTransform const ts = t * s;
  // The scale takes (1, 1) to (2, 3) and the translation then gives (12, 3); in the other order x
  // would be 22.
  EXPECT_EQ(ts.map_x(1, 1), 12);
  EXPECT_EQ(ts.map_y(1, 1), 3);
  EXPECT_DOUBLE_EQ(svg_transform_scale(s), 2.5);
  // The axis lengths are 3 and 4, so the mean is 3.5; the translation of 7 has no part in it.
  EXPECT_DOUBLE_EQ(svg_transform_scale({0, 3, -4, 0, 7, 7}), 3.5);
}

// ---- Locale independence --------------------------------------------------------------------

TEST(SvgNumbers, ReadTheSameUnderADecimalCommaLocale) {
  // Copied into a string because a later setlocale call may overwrite the text it returned.
  std::string const saved = std::setlocale(LC_NUMERIC, nullptr);
  if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "de_DE.utf8"))
    GTEST_SKIP() << "no decimal-comma locale installed";
  // The parsing runs while the comma locale is active, where a locale-aware reader would stop at
  // the point and take 1.5 for 1. The relative line ends at 1.5 + 0.5 = 2 and 2.25 + 0.1 = 2.35.
  std::string const path = path_of("M1.5 2.25 l.5,1e-1");
  SvgTransform m;
  parse_svg_transform_list("scale(1.5)", m);
  SvgDoc doc(R"(<svg><circle r="2.5"></circle></svg>)");
  double const r = svg_attr_number(doc.get("circle"), "r", 0);
  // The locale belongs to the whole process, so it is put back before the checks and the tests
  // that follow.
  std::setlocale(LC_NUMERIC, saved.c_str());
  EXPECT_EQ(path, "M1.5,2.25 L2,2.35");
  EXPECT_EQ(m.a, 1.5);
  EXPECT_EQ(r, 2.5);
}

}  // namespace
}  // namespace quorvex::detail

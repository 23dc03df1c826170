// Hostile sizes stay bounded; numbers read the same under a decimal-comma locale.
#include <clocale>
#include <string>

#include "helpers.hpp"

namespace quorvex::css::test {
namespace {

using P = PropertyId;

// The separator goes only between parts, so n parts get n - 1 separators and no trailing one,
// which some properties would reject for that reason alone.
std::string repeat(std::string_view part, size_t n, std::string_view sep) {
  std::string s;
  for (size_t i = 0; i < n; ++i) {
    if (i) s += sep;
    s += part;
  }
  return s;
}

TEST(Limits, LongListsAreCappedOrRejected) {
  // Two policies exist for long lists: shadows, transforms and animations refuse the value, while
  // background sizes and gradient stops keep a limited number and still parse.
  EXPECT_FALSE(parse(P::BoxShadow, repeat("1px 1px red", 1000, ", ")));
  EXPECT_FALSE(parse(P::Transform, repeat("scale(1)", 1000, " ")));
  auto sizes = record<BackgroundSize>(P::BackgroundSize, repeat("1px 2px", 1000, ", "));
  EXPECT_EQ(sizes.pairs.size(), kMaxBackgroundSizes);
  auto stops = record<Background>(P::Background, "linear-gradient(" + repeat("red", 5000, ", ") + ", blue)");
  ASSERT_EQ(stops.gradients.size(), 1u);
  EXPECT_EQ(stops.gradients[0].stops.size(), kMaxGradientStops);
  // 5001 stops were written and blue came last. It still ends the capped list, so the gradient
  // finishes on its intended colour.
  EXPECT_EQ(rgba_of(stops.gradients[0].stops.back().color), 0x0000FFFFu);
  auto many = record<Background>(P::Background, repeat("linear-gradient(red, blue)", 1000, ", "));
  // The vector holds one entry more than the stored count, so use stored_gradients() and not the
  // vector's size to learn how many gradients were kept.
  EXPECT_EQ(many.stored_gradients(), kMaxGradients);
  EXPECT_EQ(many.gradients.size(), kMaxGradients + 1);
  EXPECT_FALSE(parse(P::Animation, repeat("spin", 100, ", ")));
  EXPECT_FALSE(parse(P::Margin, repeat("1px", 1000, " ")));
}

TEST(Limits, DeepNestingNeitherCrashesNorParses) {
  // With this many open functions, a reader that used a stack frame per level could run out of
  // stack.
  std::string deep = repeat("rgb(", 100000, "") + "1 2 3";
  EXPECT_FALSE(parse(P::Color, deep));
  // Background skips what is not a colour or a gradient, nested functions included.
  EXPECT_TRUE(parse(P::Background, repeat("foo(", 100000, "")));
  EXPECT_FALSE(parse(P::Transform, repeat("translate(", 100000, "")));
  EXPECT_FALSE(parse(P::Width, repeat("(", 100000, "")));
}

TEST(Limits, OddTokensAreRejectedCleanly) {
  for (char const* text : {"", " ", "\"unterminated", "url(x", "#", "@media", "}", ")", "1px;", "!important",
                           "\xff\xfe", "1e999px", "-0"}) {
    // Each text is tried against every property. The result is ignored because some texts, such as
    // "-0", are valid for some properties; the point is that each call returns.
    for (uint16_t id = 0; id < kPropertyCount; ++id) {
      PropertyValue v;
      parse_property_value(PropertyId(id), std::string_view(text), v);
    }
  }
  EXPECT_FALSE(parse(P::Width, ""));
  EXPECT_FALSE(parse(P::Color, ""));
}

// Parses a table of values with fractions and compares the records before and after switching
// the C numeric locale to one that writes "1,5".
TEST(Locale, DecimalCommaLocaleChangesNothing) {
  struct Row {
    PropertyId id;
    char const* text;
  };
  Row const rows[] = {{P::Opacity, "0.25"},
                      {P::LineHeight, "1.5"},
                      {P::Width, "12.75px"},
                      {P::Transform, "scale(1.5, 2.25) rotate(0.5turn)"},
                      {P::Color, "rgba(10, 20, 30, 0.5)"},
                      {P::AnimationDuration, "1.5s"},
                      {P::Background, "linear-gradient(0.25turn, red 12.5%, blue 87.5%)"},
                      {P::Font, "bold 12.5px/1.25 serif"},
                      {P::BorderRadius, "1.5px / 2.5%"}};
  // Records and texts are both kept, since a change in reading and a change in writing could
  // cancel out if only one were compared.
  std::vector<PropertyValue> before;
  std::vector<std::string> before_text;
  for (Row const& r : rows) {
    auto v = parse(r.id, r.text);
    ASSERT_TRUE(v.has_value()) << r.text;
    before.push_back(*v);
    before_text.push_back(serialize_property_value(r.id, *v));
  }
  // A null name only asks for the current locale. The returned string may be overwritten by the
  // next setlocale call, so it is copied first.
  char const* old = std::setlocale(LC_NUMERIC, nullptr);
  std::string saved = old ? old : "C";
  // Systems spell the locale name differently, so both are tried. A failed call leaves the locale
  // as it was, and skipping here needs no restore.
  if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "de_DE.utf8"))
    GTEST_SKIP() << "no de_DE locale installed";
  // This proves that the switch really took effect, as otherwise the comparisons below would show
  // nothing.
  ASSERT_EQ(std::localeconv()->decimal_point[0], ',');
  for (size_t i = 0; i < std::size(rows); ++i) {
    auto v = parse(rows[i].id, rows[i].text);
    EXPECT_TRUE(v.has_value()) << rows[i].text;
    if (v) {
      // A mismatch here does not end the test, so the remaining rows and the restoring call below
      // still run.
      EXPECT_EQ(*v, before[i]) << rows[i].text;
      EXPECT_EQ(serialize_property_value(rows[i].id, *v), before_text[i]);
    }
  }
  EXPECT_EQ(format_number(1.5), "1.5");
  // The C locale belongs to the whole process, so leaving it changed would affect tests that run
  // later.
  std::setlocale(LC_NUMERIC, saved.c_str());
  EXPECT_EQ(before_text[2], "12.75px");
}

}  // namespace
}  // namespace quorvex::css::test

// Number reading and writing, rounding and saturation.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>

#include "framework/style/css_number.hpp"
#include "framework/style/number_list.hpp"

namespace quorvex::detail {
namespace {

// Pins exact results of number conversion: text to a double with its consumed length, a double
// back to short text, doubles and integers to narrower types, and text to a list of numbers. The
// tables hold literal input and expected output, and their loops name the failing row. The tests
// build their own inputs and share nothing but the process-wide numeric locale, which one test
// changes and puts back before it asserts.
TEST(Numbers, ReadsLikeStrtodForDecimals) {
  struct Case {
    char const* text;
    // Counts the characters that belong to the number; 0 means none starts the text. An exponent
    // without digits is left unread, so "1e" and "2em" both give 1, while "1.e2" gives 4.
    size_t length;
    double value;
    // Set for overflow and underflow alike: 1e400 reads as infinity and 1e-400 as 0. A zero
    // mantissa stays in range however large its exponent.
    bool out_of_range;
  };
  Case const cases[] = {
      {"12px", 2, 12, false},
      {"-2.5em", 4, -2.5, false},
      {"+.5", 3, 0.5, false},
      {"1.", 2, 1, false},
      {"1.e2", 4, 100, false},
      {"1e6px", 3, 1e6, false},
      {"2em", 1, 2, false},
      {"1e+2x", 4, 100, false},
      {"10-5", 2, 10, false},
      {"0.5.5", 3, 0.5, false},
      {"1e", 1, 1, false},
      {"-", 0, 0, false},
      {".", 0, 0, false},
      {"- 5", 0, 0, false},
      {"inf", 0, 0, false},
      {"nan", 0, 0, false},
      {"0x10", 1, 0, false},
      {"", 0, 0, false},
      {" 1", 0, 0, false},
      {"1e400", 5, HUGE_VAL, true},
      {"-1e400", 6, -HUGE_VAL, true},
      {"1e-400", 6, 0, true},
      {"0.0000e999999999999", 19, 0, false},
  };
  for (Case const& c : cases) {
    NumberRead r = read_number(c.text);
    EXPECT_EQ(r.length, c.length) << c.text;
    EXPECT_EQ(r.value, c.value) << c.text;
    EXPECT_EQ(r.out_of_range, c.out_of_range) << c.text;
  }
}

// Six significant digits are kept: 1234567 becomes 1.23457e+06, while 123456 still fits without an
// exponent.
TEST(Numbers, WritesLikePercentG) {
  struct Case {
    double value;
    char const* text;
  };
  Case const cases[] = {{100.0 / 3, "33.3333"},
                        {1e6, "1e+06"},
                        {100, "100"},
                        {2, "2"},
                        {-10, "-10"},
                        {0.5, "0.5"},
                        {1e-5, "1e-05"},
                        {123456, "123456"},
                        {1234567, "1.23457e+06"}};
  for (Case const& c : cases) {
    std::string out;
    append_number_g(out, c.value);
    EXPECT_EQ(out, c.text);
  }
}

TEST(Numbers, DecimalCommaLocaleChangesNothing) {
  std::string before_locale;
  append_number_g(before_locale, 1.5);
  char const* old = std::setlocale(LC_NUMERIC, nullptr);
  // Copied because a later setlocale call may overwrite the string that the returned pointer
  // refers to.
  std::string saved = old ? old : "C";
  if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "de_DE.utf8"))
    GTEST_SKIP() << "no decimal-comma locale installed";
  std::string in_locale;
  append_number_g(in_locale, 1.5);
  NumberRead read = read_number("1.5");
  std::vector<double> list;
  bool listed = parse_number_list("1.5, 2.25", list);
  // Restored before the assertions, so the rest of the process runs in the old locale whatever
  // they report.
  std::setlocale(LC_NUMERIC, saved.c_str());
  EXPECT_EQ(in_locale, "1.5");
  EXPECT_EQ(in_locale, before_locale);
  EXPECT_EQ(read.length, 3u);
  EXPECT_EQ(read.value, 1.5);
  EXPECT_TRUE(listed);
  EXPECT_EQ(list, (std::vector<double>{1.5, 2.25}));
}

// Halves round away from zero, truncation drops the fraction, and results beyond the target type
// stop at its limit. NaN has no nearest integer and gives 0.
TEST(Numbers, RoundingSaturatesAndNeverWraps) {
  EXPECT_EQ(round_saturate<int32_t>(2.5), 3);
  EXPECT_EQ(round_saturate<int32_t>(-2.5), -3);
  EXPECT_EQ(round_saturate<int32_t>(1e300), INT32_MAX);
  EXPECT_EQ(round_saturate<int32_t>(-1e300), INT32_MIN);
  EXPECT_EQ(round_saturate<int32_t>(HUGE_VAL), INT32_MAX);
  EXPECT_EQ(round_saturate<int32_t>(NAN), 0);
  EXPECT_EQ(round_saturate<int16_t>(40000.4), 32767);
  EXPECT_EQ(round_saturate<int16_t>(-40000), -32768);
  EXPECT_EQ(round_saturate<int64_t>(1e300), INT64_MAX);
  EXPECT_EQ(truncate_saturate<int16_t>(-2.9), -2);
  EXPECT_EQ(truncate_saturate<uint8_t>(300.0), 255);
  EXPECT_EQ(truncate_saturate<uint8_t>(-1.0), 0);
  EXPECT_EQ(saturate<int16_t>(70000), 32767);
  EXPECT_EQ(saturate<int16_t>(-70000), -32768);
  EXPECT_EQ(to_float_saturate(1e300), HUGE_VALF);
  EXPECT_EQ(to_float_saturate(-1e300), -HUGE_VALF);
  EXPECT_EQ(clamp_number(NAN, 0, 1), 0);
}

TEST(NumberList, Table) {
  struct Case {
    char const* text;
    bool ok;
    // Numbers read before a failure stay in the list: "1 a 2" fails but leaves 1. Percent signs
    // are dropped, a sign can start the next number ("10-5" gives 10 and -5), and text without a
    // number fails.
    std::vector<double> numbers;
  };
  Case const cases[] = {
      {"255 0 0 / 50%", true, {255, 0, 0, 50}},
      {"1 a 2", false, {1}},
      {"1,,2", true, {1, 2}},
      {"0 0 100.5 -20", true, {0, 0, 100.5, -20}},
      {"10-5", true, {10, -5}},
      {"1e2%,3 %", true, {100, 3}},
      {"", false, {}},
      {" , / ", false, {}},
      {"%", false, {}},
      {"1 %%", false, {1}},
  };
  for (Case const& c : cases) {
    std::vector<double> list;
    EXPECT_EQ(parse_number_list(c.text, list), c.ok) << c.text;
    EXPECT_EQ(list, c.numbers) << c.text;
  }
}

}  // namespace
}  // namespace quorvex::detail

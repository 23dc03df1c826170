// calc() evaluation in value texts, its viewport scan and its bounds.
#include <gtest/gtest.h>

#include "framework/style/calc.hpp"

namespace quorvex::detail {
namespace {

// Evaluates one text with an em of 10 and a 1000 by 500 viewport unless the caller says otherwise.
// The expected values in the table rest on these defaults: 10vw + 10vh is 100 + 50 = 150px, and
// 10vmin takes the smaller side, 50px. The root font size is not a parameter: 2em + 1rem gives 20
// + 16 = 36px, so rem counts as 16 whatever the em is.
std::string eval(std::string_view text, ViewportFlags* flags = nullptr, double em = 10, double vw = 1000,
                 double vh = 500) {
  // The seed shows that the evaluator replaces the output instead of appending to it; the empty
  // text in the table must come back as an empty string, not as this word.
  std::string out = "stale";
  evaluate_calc_text(out, text, flags, em, vw, vh);
  return out;
}

TEST(Calc, Table) {
  struct Case {
    char const* text;
    char const* result;
  };
  // Results carry at most six significant digits (33.3333px, 1e+06px). Dividing two values of one
  // unit gives a plain number, so 50% / 10% is 5, while sums of unlike units and products of two
  // lengths are invalid.
  Case const cases[] = {
      {"calc(100px / 3)", "33.3333px"},
      {"calc(2 * 50%)", "100%"},
      {"calc((10px + 5px) * 2)", "30px"},
      {"calc(-(10px))", "-10px"},
      {"calc(- (10px))", "-10px"},
      {"calc(+calc(3px))", "3px"},
      {"calc(4px/2px)", "2"},
      {"calc(1e6px)", "1e+06px"},
      {"CALC(1px + 1px)", "2px"},
      {"translate(calc(10px + 5px), 0)", "translate(15px, 0)"},
      {"calc(1px+2px)", "3px"},
      {"calc(10px - -5px)", "15px"},
      {"calc(10px-5px)", "5px"},
      {"calc(2em + 1rem)", "36px"},
      {"calc(10vw + 10vh)", "150px"},
      {"calc(10vmin)", "50px"},
      {"calc(10VMAX)", "100px"},
      {"calc( 3 * 2px )", "6px"},
      {"calc(3 * 2)", "6"},
      {"calc(50% / 2)", "25%"},
      {"calc(50% / 10%)", "5"},
      {"calc(1px * 2 * 3 / 4)", "1.5px"},
      {"calc(1 + 2 * 3)", "7"},
      {"calc(\t1px\n)", "1px"},
      {"a calc(1px) b calc(2px) c", "a 1px b 2px c"},
      {"no calc here", "no calc here"},
      {"", ""},
      // Invalid expressions stay as written.
      {"calc(50% - 10px)", "calc(50% - 10px)"},
      {"calc(10px * 2px)", "calc(10px * 2px)"},
      {"calc(10px / 0)", "calc(10px / 0)"},
      {"calc(1cm)", "calc(1cm)"},
      {"calc(1px + 1)", "calc(1px + 1)"},
      {"calc(10px / 2%)", "calc(10px / 2%)"},
      {"calc(- 5px)", "calc(- 5px)"},
      {"calc(5px%)", "calc(5px%)"},
      {"calc(1px", "calc(1px"},
      {"calc()", "calc()"},
      {"calc(1px 2px)", "calc(1px 2px)"},
      {"calc(inf * 1px)", "calc(inf * 1px)"},
      {"calc(0x10px)", "calc(0x10px)"},
      {"calc(1e400px)", "calc(1e400px)"},
      {"calc(1e300px * 1e300)", "calc(1e300px * 1e300)"},  // not finite
      {"calc(1deg)", "calc(1deg)"},
      {"xcalc(1px)", "xcalc(1px)"},
      {"-calc(1px)", "-calc(1px)"},
      {"my_calc(1px)", "my_calc(1px)"},
      // A failed call is ordinary text; a calc() inside it is tried alone.
      {"calc(1% + calc(2px))", "calc(1% + 2px)"},
      {"calc(calc(1px) + 1%) calc(2px)", "calc(1px + 1%) 2px"},
  };
  for (Case const& c : cases) EXPECT_EQ(eval(c.text), c.result) << c.text;
}

// A viewport unit has no value when the side it needs is 0. vw fails on width 0, and vmin fails on
// height 0 even though the width is 1000. The width flag is still set for the failed call, so the
// scan does not depend on the evaluation succeeding. The second call passes null flags, which
// switches the reporting off.
TEST(Calc, ViewportUnitsFailOnAnEmptyViewport) {
  std::string out;
  ViewportFlags flags;
  evaluate_calc_text(out, "calc(10vw)", &flags, 16, 0, 500);
  EXPECT_EQ(out, "calc(10vw)");
  EXPECT_EQ(flags.packed(), 1);
  evaluate_calc_text(out, "calc(10vmin)", nullptr, 16, 1000, 0);
  EXPECT_EQ(out, "calc(10vmin)");
}

// In the packed flags the width counts 1 and the height 256, so units that need both sides, such
// as vmin and vmax, give 257. The scan covers the whole text, not just calc() calls, and a unit
// counts only when no other identifier character adjoins it: "(vi)" is found, "vwx" and "--my-vw"
// are not.
TEST(Calc, ViewportScanSetsFlags) {
  struct Case {
    char const* text;
    uint16_t flags;
  };
  Case const cases[] = {
      {"width: 10vmin", 257},
      {"10vw", 1},
      {"calc(100vh - 2px)", 256},
      {"--my-vw", 0},
      {"vwx", 0},
      {"vw", 1},
      {"1VB", 256},
      {"a_vh", 0},
      {"vw2", 0},
      {"(vi)", 1},
      {"10vmax)", 257},
      {"vmaxx", 0},
      {"8px", 0},
      {"calc(1vmin)", 257},
  };
  for (Case const& c : cases) {
    ViewportFlags flags;
    std::string out;
    evaluate_calc_text(out, c.text, &flags, 16, 1000, 500);
    EXPECT_EQ(flags.packed(), c.flags) << c.text;
    // Asking for flags does not suppress the output: it is empty exactly when the input is.
    EXPECT_EQ(out.empty(), std::string_view(c.text).empty());
  }
}

// The result is the index of the name's first letter, or -1. A letter, digit, hyphen or underscore
// before the name makes it part of a longer word, and the bracket must follow directly. The search
// begins at the given offset, so from 1 the second call is found at 8, and an offset past the end
// gives -1.
TEST(Calc, FindCalcCall) {
  EXPECT_EQ(find_calc_call("calc(1px)", 0), 0);
  EXPECT_EQ(find_calc_call("xcalc(", 0), -1);
  EXPECT_EQ(find_calc_call("-calc(", 0), -1);
  EXPECT_EQ(find_calc_call("_calc(", 0), -1);
  EXPECT_EQ(find_calc_call("9calc(", 0), -1);
  EXPECT_EQ(find_calc_call(" CALC(", 0), 1);
  EXPECT_EQ(find_calc_call("(calc(", 0), 1);
  EXPECT_EQ(find_calc_call("calc", 0), -1);
  EXPECT_EQ(find_calc_call("calc (", 0), -1);
  EXPECT_EQ(find_calc_call("calc(1) calc(2)", 1), 8);
  EXPECT_EQ(find_calc_call("calc(", 9), -1);
}

std::string repeat(std::string_view part, size_t n) {
  std::string s;
  s.reserve(part.size() * n);
  for (size_t i = 0; i < n; ++i) s += part;
  return s;
}

TEST(Calc, NestingIsCapped) {
  auto nested = [](int depth) { return repeat("calc(", size_t(depth)) + "1px" + repeat(")", size_t(depth)); };
  EXPECT_EQ(eval(nested(kMaxCalcNesting)), "1px");
  // One level too deep: the outermost call fails and stays; the one inside it evaluates alone.
  EXPECT_EQ(eval(nested(kMaxCalcNesting + 1)), "calc(1px)");
  // Plain brackets use up the same nesting allowance as calc(, which takes one level itself; hence
  // one bracket fewer than the cap still fits. Beyond it the text stays whole, because it holds no
  // inner calc() to try alone.
  auto parens = [](int depth) {
    return "calc(" + repeat("(", size_t(depth)) + "2px" + repeat(")", size_t(depth)) + ")";
  };
  EXPECT_EQ(eval(parens(kMaxCalcNesting - 1)), "2px");
  std::string too_deep = parens(kMaxCalcNesting);
  EXPECT_EQ(eval(too_deep), too_deep);
}

TEST(Calc, AdversarialInputStaysBounded) {
  // Deep unclosed nesting and long failing sums: each byte is read a bounded number of times.
  std::string deep = repeat("calc(", 100000) + "1px";
  EXPECT_EQ(eval(deep), deep);
  std::string failing = repeat("calc(1px + ", 20000) + "1%";
  EXPECT_EQ(eval(failing), failing);
  // A flat sum does not count as nesting, so 100000 terms plus the last one add up to 100001px,
  // which just fits in six digits.
  std::string long_sum = "calc(" + repeat("1px + ", 100000) + "1px)";
  EXPECT_EQ(eval(long_sum), "100001px");
  std::string huge_number = "calc(" + repeat("9", 200000) + "px)";
  EXPECT_EQ(eval(huge_number), huge_number);  // out of range: invalid
}

}  // namespace
}  // namespace quorvex::detail

// The engine against computed values a browser reported for the same input
// (tests/data/style/chromium_reference.tsv, made by tools/reference/style/generate.sh).
//
// Deliberate differences are listed in kKnownCalcDifferences; the test fails when one of them
// starts to match, so the list stays true.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <set>
#include <sstream>

#include "css/css.hpp"
#include "framework/style/calc.hpp"
#include "framework/style/css_chars.hpp"
#include "framework/style/css_number.hpp"
#include "framework/style/custom_properties.hpp"
#include "framework/style/value_conversions.hpp"
#include "tab_separated.hpp"

namespace quorvex::detail {
namespace {

// The evaluator accepts what the parser hands it more leniently than CSS does: operators need
// no white space and a sign may stand before a group.
std::set<std::string> const kKnownCalcDifferences = {"calc(-(10px))", "calc(1px+2px)"};

struct Reference {
  double viewport_width = 0, viewport_height = 0;
  std::vector<std::vector<std::string>> colours, calcs, customs;
};

using test::split_tabs;

double number_of(std::string const& text) {
  NumberRead read = read_number(text);
  return read.length ? read.value : NAN;
}

Reference const& reference() {
  static Reference const data = [] {
    Reference r;
    std::ifstream in(QUORVEX_TEST_DATA "/style/chromium_reference.tsv");
    for (std::string line; std::getline(in, line);) {
      auto fields = split_tabs(line);
      if (fields.empty()) continue;
      if (fields[0] == "viewport" && fields.size() == 3) {
        r.viewport_width = number_of(fields[1]);
        r.viewport_height = number_of(fields[2]);
      } else if (fields[0] == "color" && fields.size() == 3) {
        r.colours.push_back(fields);
      } else if (fields[0] == "calc" && fields.size() == 3) {
        r.calcs.push_back(fields);
      } else if (fields[0] == "custom" && fields.size() == 5) {
        r.customs.push_back(fields);
      }
    }
    return r;
  }();
  return data;
}

// "rgb(1, 2, 3)" or "rgba(1, 2, 3, 0.5)" into four numbers, alpha 1 when absent.
std::array<double, 4> browser_rgba(std::string const& text) {
  std::array<double, 4> v{0, 0, 0, 1};
  size_t open = text.find('(');
  std::stringstream in(text.substr(open + 1));
  char comma = 0;
  in >> v[0] >> comma >> v[1] >> comma >> v[2];
  if (text.starts_with("rgba")) in >> comma >> v[3];
  return v;
}

TEST(BrowserReference, DataIsPresent) {
  Reference const& r = reference();
  EXPECT_GT(r.viewport_width, 0);
  EXPECT_GT(r.viewport_height, 0);
  EXPECT_GE(r.colours.size(), 170u);  // every named colour among them
  EXPECT_GE(r.calcs.size(), 15u);
  EXPECT_GE(r.customs.size(), 10u);
}

TEST(BrowserReference, Colours) {
  for (auto const& row : reference().colours) {
    std::string const& text = row[1];
    css::PropertyValue value;
    ASSERT_TRUE(css::parse_property_value(css::PropertyId::Color, text, value)) << text;
    uint32_t rgba = 0;
    ASSERT_TRUE(css_color_value(&std::get<css::ColorValue>(value), rgba)) << text;
    auto expected = browser_rgba(row[2]);
    EXPECT_EQ(double(rgba >> 24), expected[0]) << text;
    EXPECT_EQ(double((rgba >> 16) & 255), expected[1]) << text;
    EXPECT_EQ(double((rgba >> 8) & 255), expected[2]) << text;
    // The browser keeps alpha as a fraction and prints three decimals; a byte is within 1/510.
    EXPECT_NEAR(double(rgba & 255) / 255, expected[3], 0.5 / 255 + 0.0005) << text;
  }
}

TEST(BrowserReference, CalcResults) {
  Reference const& r = reference();
  for (auto const& row : r.calcs) {
    std::string const &text = row[1], &browser = row[2];
    std::string ours;
    evaluate_calc_text(ours, text, nullptr, 10, r.viewport_width, r.viewport_height);
    if (browser == "invalid") {
      EXPECT_TRUE(kKnownCalcDifferences.contains(text)) << text << " is invalid in the browser, ours: " << ours;
      continue;
    }
    EXPECT_FALSE(kKnownCalcDifferences.contains(text)) << text << " matches now: drop it from the list";
    NumberRead ours_number = read_number(ours), browser_number = read_number(browser);
    ASSERT_GT(ours_number.length, 0u) << text << " gave " << ours;
    EXPECT_EQ(ours.substr(ours_number.length), browser.substr(browser_number.length)) << text;  // the unit
    EXPECT_NEAR(ours_number.value, browser_number.value, 1e-5 * std::max(1.0, std::fabs(browser_number.value)))
        << text << ": " << ours << " vs " << browser;
  }
}

// White space trimmed and runs of it collapsed: the browser serializes tokens, the engine keeps
// the declared text.
std::string normalized(std::string_view text) {
  std::string out;
  bool space = false;
  for (char c : trim_css_ws(text)) {
    if (is_css_ws(c)) {
      space = true;
      continue;
    }
    if (space && !out.empty() && out.back() != '(' && c != ')') out += ' ';
    space = false;
    out += c;
  }
  return out;
}

CustomPropertyMap declared_custom_properties(std::string_view style) {
  CustomPropertyMap declared;
  for (css::Declaration const& d : css::parse_declaration_list(style))
    if (d.is_custom() && d.name.starts_with("--")) declared[std::string(d.name)] = d.raw;
  return declared;
}

TEST(BrowserReference, CustomPropertiesOfParentAndChild) {
  for (auto const& row : reference().customs) {
    std::string const &parent_style = row[1], &child_style = row[2], &name = row[3];
    auto parent = with_custom_properties(nullptr, declared_custom_properties(parent_style));
    auto child = with_custom_properties(parent.get(), declared_custom_properties(child_style));
    auto found = child->find(name);
    std::string ours = found == child->end() ? std::string() : found->second;
    EXPECT_EQ(normalized(ours), normalized(row[4]))
        << "parent {" << parent_style << "} child {" << child_style << "} " << name;
  }
}

}  // namespace
}  // namespace quorvex::detail

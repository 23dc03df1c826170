// Runs the browser-laid-out flexbox cases in tests/data/flex through the engine and compares
// every node's box with a tolerance of 0.1 px.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <deque>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "css_style.hpp"
#include "flex/flex.hpp"
#include "framework/core/json_reader.hpp"

namespace quorvex::flex::testing {
namespace {

using Json = quorvex::detail::json::Value;

// The fixture files are trusted test data; an unreadable one reads as an empty document.
Json read_json(std::string_view text) {
  Json doc;
  EXPECT_TRUE(quorvex::detail::json::parse_document(text, 256, doc)) << "unreadable fixture";
  return doc;
}

double number_or(Json const& object, std::string_view key, double fallback) {
  Json const* v = object.find(key);
  return v && v->kind == Json::Kind::Number ? v->number : fallback;
}

constexpr float kTolerance = 0.1f;

// Cases where the browser result differs from this engine on purpose, with the reason.
std::map<std::string, std::string> const kDeliberateDifferences = {
    // The browser makes the text an anonymous flex item whose automatic minimum size keeps it
    // at its longest word (120px), wider than the 100px container. Flex items here have no
    // automatic minimum size; callers pass one as min-width.
    {"contains_inner_text_fixed_width", "no automatic minimum size"},
    {"contains_inner_text_max_width", "no automatic minimum size"},
    // The browser sizes an auto-width column-wrap container to a single column (30px) and lets
    // the second column overflow; the engine makes the container as wide as its lines (60px).
    {"wrap_column", "column-wrap container is as wide as all its lines"},
    {"fit_content_max_height", "column-wrap container is as wide as all its lines"},
    {"fit_content_min_height", "column-wrap container is as wide as all its lines"},
    // The same container in the browser: its max-content height is its height with the items
    // wrapped at its own height of 100px; here it is the height of one unwrapped column (175px),
    // which then is its min-height.
    {"max_content_min_height", "column-wrap container's max-content height is one unwrapped column"},
    // Not the engine but the set-up: roots are laid out here at their max-content width (175px);
    // the browser gave this auto-width wrapping root its min-content width (100px), as if its
    // containing block were narrower than the content. In a wide viewport the browser agrees
    // with the engine (max_content_flex_basis_row_in_wide_viewport in basis_keyword_cases).
    {"max_content_flex_basis_row", "root width: max-content here, min-content in the browser"},
    // The same set-up difference: a min-width does not make an auto-width root wrap at it. Laid
    // out in a viewport wide enough for its content, the browser agrees with the engine
    // (gap_percent_wrapping_min_width_root in min_size_cases).
    {"row_gap_percent_wrapping_with_min_width", "root width: max-content here, min-content in the browser"},
};

// The defaults every fixture element had in the browser.
void apply_fixture_defaults(Node& n) {
  n.set_box_sizing(BoxSizing::BorderBox);
  n.set_position_type(PositionType::Relative);
  n.set_flex_direction(FlexDirection::Column);
  n.set_align_items(Align::Stretch);
  n.set_align_content(Align::FlexStart);
  n.set_justify_content(Justify::FlexStart);
  n.set_flex_shrink(0);
}

Size measure_text(Node const& node, float width, MeasureMode width_mode, float, MeasureMode) {
  return measure_ahem_text(*static_cast<std::string const*>(node.context()), width, width_mode);
}

struct BuiltCase {
  std::unique_ptr<Node> root;
  std::vector<std::pair<Node*, Json const*>> nodes;  // with the expected layout
  std::deque<std::string> texts;
  std::string unsupported;
};

// With `zero_min_sizes`, every node starts with min-width and min-height 0, as a caller supplying
// no automatic minimum size would write them out.
BuiltCase build_case(Json const& root_json, bool zero_min_sizes = false) {
  BuiltCase built;
  built.root = std::make_unique<Node>();
  std::vector<std::pair<Node*, Json const*>> stack{{built.root.get(), &root_json}};
  while (!stack.empty()) {
    auto [node, json] = stack.back();
    stack.pop_back();
    built.nodes.emplace_back(node, json);
    apply_fixture_defaults(*node);
    if (zero_min_sizes) {
      node->set_min_width(0);
      node->set_min_height(0);
    }
    if (Json const* style = json->find("style"))
      for (auto const& [property, value] : style->object) {
        std::string reason = apply_css(*node, property, value.string);
        if (!reason.empty() && built.unsupported.empty()) built.unsupported = reason;
      }
    Json const* kids = json->find("children");
    Json const* text = json->find("text");
    if (text && kids && !kids->array.empty()) built.unsupported = "text mixed with child elements";
    if (text) {
      built.texts.push_back(collapse_white_space(text->string));
      node->set_context(&built.texts.back());
      node->set_measure_function(measure_text);
      node->set_baseline_function(ahem_text_baseline);
    }
    if (!kids) continue;
    std::vector<Node*> added;
    for (std::size_t i = 0; i < kids->array.size(); ++i) added.push_back(&node->append_child(std::make_unique<Node>()));
    for (std::size_t i = kids->array.size(); i-- > 0;) stack.emplace_back(added[i], &kids->array[i]);
  }
  return built;
}

// Empty when every node matches; otherwise the first mismatches, readable.
std::string compare_layout(BuiltCase const& built) {
  std::ostringstream out;
  int shown = 0;
  for (auto const& [node, json] : built.nodes) {
    Json const* expected = json->find("layout");
    if (!expected) continue;
    Layout const& got = node->layout();
    float const want[4] = {
        static_cast<float>(number_or(*expected, "left", 0)), static_cast<float>(number_or(*expected, "top", 0)),
        static_cast<float>(number_or(*expected, "width", 0)), static_cast<float>(number_or(*expected, "height", 0))};
    float const have[4] = {got.left, got.top, got.width, got.height};
    bool ok = true;
    for (int i = 0; i < 4; ++i) ok = ok && std::fabs(want[i] - have[i]) <= kTolerance;
    if (!ok && shown++ < 4) {
      Json const* id = json->find("id");
      out << "  node '" << (id ? id->string : "") << "' want (" << want[0] << ", " << want[1] << ", " << want[2] << ", "
          << want[3] << ") got (" << have[0] << ", " << have[1] << ", " << have[2] << ", " << have[3] << ")\n";
    }
  }
  return out.str();
}

std::string read_file(std::string const& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

struct Totals {
  int cases = 0, passed = 0, skipped = 0, deliberate = 0;
};
Totals totals;

// Prints the pass rate over all files once every file has run.
class TotalsPrinter : public ::testing::Environment {
 public:
  void TearDown() override {
    if (totals.cases == 0) return;
    std::cout << "[flex fixtures] all files: " << totals.passed << "/" << totals.cases << " passed, "
              << totals.deliberate << " deliberate differences, " << totals.skipped << " skipped\n";
  }
};
::testing::Environment* const totals_printer = ::testing::AddGlobalTestEnvironment(new TotalsPrinter);

// "YGFlexTest" runs as FlexTest, "min_size_cases" as MinSizeCases.
std::string test_name(std::string_view file) {
  if (file.starts_with("YG")) return std::string(file.substr(2));
  std::string name;
  bool upper = true;
  for (char c : file) {
    if (c == '_') {
      upper = true;
      continue;
    }
    name += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
    upper = false;
  }
  return name;
}

class BrowserFixture : public ::testing::TestWithParam<char const*> {};

TEST_P(BrowserFixture, MatchesBrowserLayout) {
  std::string const path = std::string(QUORVEX_TEST_DATA) + "/flex/" + GetParam() + ".json";
  std::string const text = read_file(path);
  ASSERT_FALSE(text.empty()) << path;
  Json const doc = read_json(text);
  Json const* cases = doc.find("cases");
  ASSERT_NE(cases, nullptr);

  int passed = 0, skipped = 0, deliberate = 0, failed = 0;
  std::map<std::string, int> skip_reasons;
  for (Json const& c : cases->array) {
    std::string const id = c.find("id") ? c.find("id")->string : "";
    BuiltCase built = build_case(c);
    if (!built.unsupported.empty()) {
      ++skipped;
      ++skip_reasons[built.unsupported];
      continue;
    }
    calculate_layout(*built.root, kUndefined, kUndefined, Direction::Ltr);
    std::string const diff = compare_layout(built);
    auto known = kDeliberateDifferences.find(id);
    if (known != kDeliberateDifferences.end()) {
      ++deliberate;
      EXPECT_FALSE(diff.empty()) << id << " is listed as a deliberate difference but now matches the browser";
      continue;
    }
    if (diff.empty()) {
      ++passed;
    } else {
      ++failed;
      ADD_FAILURE() << GetParam() << " / " << id << ":\n" << diff;
    }
  }
  int const total = static_cast<int>(cases->array.size());
  totals.cases += total, totals.passed += passed, totals.skipped += skipped, totals.deliberate += deliberate;
  std::cout << "[flex fixtures] " << GetParam() << ": " << passed << "/" << total << " passed";
  if (deliberate) std::cout << ", " << deliberate << " deliberate differences";
  if (skipped) {
    std::cout << ", " << skipped << " skipped (";
    bool first = true;
    for (auto const& [reason, n] : skip_reasons) std::cout << (first ? "" : "; ") << reason << " x" << n, first = false;
    std::cout << ")";
  }
  if (failed) std::cout << ", " << failed << " FAILED";
  std::cout << "\n";
}

// The engine has no automatic minimum size, so writing min sizes of 0 out changes no layout: a
// definite min size on an axis sized by content only bounds that size.
TEST_P(BrowserFixture, ZeroMinSizesChangeNothing) {
  std::string const path = std::string(QUORVEX_TEST_DATA) + "/flex/" + GetParam() + ".json";
  Json const doc = read_json(read_file(path));
  Json const* cases = doc.find("cases");
  ASSERT_NE(cases, nullptr);
  for (Json const& c : cases->array) {
    BuiltCase plain = build_case(c);
    BuiltCase zeroed = build_case(c, true);
    if (!plain.unsupported.empty()) continue;
    calculate_layout(*plain.root, kUndefined, kUndefined, Direction::Ltr);
    calculate_layout(*zeroed.root, kUndefined, kUndefined, Direction::Ltr);
    for (std::size_t i = 0; i < plain.nodes.size(); ++i) {
      Layout const& a = plain.nodes[i].first->layout();
      Layout const& b = zeroed.nodes[i].first->layout();
      bool const same = a.left == b.left && a.top == b.top && a.width == b.width && a.height == b.height;
      EXPECT_TRUE(same) << (c.find("id") ? c.find("id")->string : "") << " node " << i;
      if (!same) break;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Flex, BrowserFixture,
                         ::testing::Values("YGAbsolutePositionTest", "YGAlignContentTest", "YGAlignItemsTest",
                                           "YGAlignSelfTest", "YGAndroidNewsFeed", "YGAspectRatioTest", "YGAutoTest",
                                           "YGBorderTest", "YGBoxSizingTest", "YGDimensionTest", "YGDisplayTest",
                                           "YGFlexBasisFitContentTest", "YGFlexDirectionTest", "YGFlexTest",
                                           "YGFlexWrapTest", "YGGapTest", "YGIntrinsicSizeTest", "YGJustifyContentTest",
                                           "YGMarginTest", "YGMinMaxDimensionTest", "YGPaddingTest", "YGPercentageTest",
                                           "YGRoundingTest", "YGSizeOverflowTest", "YGStaticPositionTest",
                                           "min_size_cases", "content_basis_cases", "basis_keyword_cases",
                                           "absolute_stretch_cases", "definite_size_cases", "baseline_cases",
                                           "limit_keyword_cases"),
                         [](auto const& param_info) { return test_name(param_info.param); });

}  // namespace
}  // namespace quorvex::flex::testing

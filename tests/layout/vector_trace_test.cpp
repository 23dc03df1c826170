// The vector-field trace, in a binary of its own: the switch is read once per process, so it is
// set (empty, which counts) before any test runs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <string>

#include "layout_fixture.hpp"

namespace quorvex::detail {
namespace {

int const kTraceOn = setenv("QUORVEX_VEC_TRACE", "", 1);

TEST(VectorTrace, EachDecisionAndEachFieldRowsClassesArePrinted) {
  ASSERT_EQ(kTraceOn, 0);
  // A 400 px field row with a 100 px label and a gap of 8: 292 px for three channels of 96 (296).
  Document doc = test::load_document(
      "<style>body{margin:0} .plx-field{display:flex;column-gap:8px;width:400px;height:30px} "
      ".label{width:100px;flex-shrink:0} .plx-vec{display:flex;column-gap:4px;--plx-xform-minwidth:96} "
      ".plx-vec>div{width:10px;height:10px} .alone{width:222px}</style>"
      "<div class=plx-field id=f><div class=label></div>"
      "<div class=plx-vec id=v><div></div><div></div><div></div></div></div>"
      "<div class='plx-vec alone'><div></div><div></div><div></div></div>");
  testing::internal::CaptureStderr();
  doc.layout(800, 600, nullptr);
  std::string const out = testing::internal::GetCapturedStderr();
  // The first pass stacks both; the second (same widths) keeps them stacked.
  std::regex const field_line(
      R"(\[vec (\d+)\] kids=3 min=96\.0 gap=4\.0 needed=296\.0 avail=292\.0 vec=\d+x\d+ field=400x30 y=0 -> STACKED\n)"
      R"(\[vec \1\] post-toggle field style: h=30 minh=0 hpct=\d+ classes=plx-field plx-field--vec plx-field--vec-stacked\n)");
  // The body has no block here: the lone vector's parent prints as -1x-1.
  std::regex const alone_line(
      R"(\[vec \d+\] kids=3 min=96\.0 gap=4\.0 needed=296\.0 avail=222\.0 vec=222x10 field=-1x-1 y=30 -> STACKED\n)");
  EXPECT_TRUE(std::regex_search(out, field_line)) << out;
  EXPECT_TRUE(std::regex_search(out, alone_line)) << out;
  // One line per vector and pass, two for a vector in a field row.
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n') % 3, 0) << out;
}

}  // namespace
}  // namespace quorvex::detail

// Media blocks: query lists against viewport sizes (a table of queries x sizes that a browser
// evaluated, from tools/reference/style/generate.sh rules), the px summary of a prelude, the
// recording of top-level @media rules and the signature that notices a breakpoint crossing.
//
// Deliberate differences from the browser are listed in kKnownMediaDifferences; the test fails
// when one of them starts to match, so the list stays true.
#include <gtest/gtest.h>

#include <set>

#include "browser_reference.hpp"
#include "framework/style/css_number.hpp"
#include "framework/style/media.hpp"
#include "framework/style/sheet_rules.hpp"

namespace quorvex::detail {
namespace {

// Queries whose answer differs from the browser's at some size, with why.
std::set<std::string> const kKnownMediaDifferences = {};

struct MediaCase {
  MediaViewport viewport;
  std::string query;
  bool matches = false;
};

std::vector<MediaCase> browser_cases() {
  std::vector<MediaCase> cases;
  for (auto const& f : testing::reference_records("chromium_rules_reference.tsv", "media", 5)) {
    MediaCase c;
    c.viewport = {int32_t(read_number(f[1]).value), int32_t(read_number(f[2]).value)};
    c.query = f[3];
    c.matches = f[4] == "1";
    cases.push_back(c);
  }
  return cases;
}

TEST(MediaQueries, TableOfQueriesAndViewportsMatchesTheBrowser) {
  auto cases = browser_cases();
  ASSERT_GT(cases.size(), 500u);
  std::set<std::string> differing;
  for (MediaCase const& c : cases) {
    bool ours = media_query_matches(c.query, c.viewport);
    if (ours == c.matches) continue;
    differing.insert(c.query);
    EXPECT_TRUE(kKnownMediaDifferences.count(c.query))
        << "'" << c.query << "' at " << c.viewport.width << "x" << c.viewport.height << ": browser " << c.matches;
  }
  for (std::string const& known : kKnownMediaDifferences)
    EXPECT_TRUE(differing.count(known)) << "'" << known << "' now matches the browser: drop it from the list";
}

TEST(MediaQueries, DesktopPointerAndNestingCap) {
  MediaViewport v{800, 600};
  EXPECT_TRUE(media_query_matches("(hover: hover)", v));
  EXPECT_TRUE(media_query_matches("(any-hover: hover) and (pointer: fine)", v));
  EXPECT_FALSE(media_query_matches("(pointer: coarse)", v));
  EXPECT_FALSE(media_query_matches("(hover: none)", v));
  EXPECT_FALSE(media_query_matches("(hover: sometimes)", v));
  EXPECT_FALSE(media_query_matches("(min-hover: hover)", v));
  EXPECT_FALSE(media_query_matches("(prefers-color-scheme: dark)", v));
  std::string deep = "(min-width: 1px)";
  for (int i = 0; i < 40; ++i) deep = "(" + deep + ")";
  EXPECT_FALSE(media_query_matches(deep, v));
  std::string shallow = "(min-width: 1px)";
  for (int i = 0; i < 20; ++i) shallow = "(" + shallow + ")";
  EXPECT_TRUE(media_query_matches(shallow, v));
  std::string hostile(100000, '(');
  EXPECT_FALSE(media_query_matches(hostile, v));
  EXPECT_FALSE(media_query_matches("(min-width: 1px))", v));
}

TEST(MediaFeaturePx, SummaryOfAPrelude) {
  struct Case {
    std::string_view prelude;
    int32_t min_width, max_width;
  } const cases[] = {
      {"(min-width: 600px) and (max-width: 900px)", 600, 900},
      {"(max-width:40em)", -1, 640},
      {"(min-width: 2.5rem)", 40, -1},
      {"screen", -1, -1},
      {"min-width : 600PX", 600, -1},
      {"(min-width: 600.75px)", 600, -1},
      {"(min-width: .5px)", 0, -1},
      {"(min-width: calc(600px))", -1, -1},
      {"(min-width: 600)", -1, -1},
      {"(min-width: 600px", 600, -1},
      {"(min-width: 10vw) or (min-width: 300px)", 300, -1},
      {"(min-width: 99999999999999px)", INT32_MAX, -1},
  };
  for (Case const& c : cases) {
    EXPECT_EQ(media_feature_px(c.prelude, "min-width"), c.min_width) << c.prelude;
    EXPECT_EQ(media_feature_px(c.prelude, "max-width"), c.max_width) << c.prelude;
  }
}

std::vector<MediaBlock> blocks_of(std::string_view css) {
  std::vector<MediaBlock> blocks;
  record_media_blocks(*css::Stylesheet::parse(css), blocks);
  return blocks;
}

// Nested @media rules (in a media block or another at-rule) are not recorded: they never apply.
TEST(RecordMediaBlocks, TopLevelRulesWithBlocksOnly) {
  auto blocks = blocks_of(
      "a{} @media (min-width: 600px) and (max-width: 900px) { p { color: red } @media print { q {} } } "
      "@MEDIA print { b { x: '}' } } @media screen {} @media (max-width: 40em) { c{} } @supports (x) { @media "
      "screen { d{} } }");
  ASSERT_EQ(blocks.size(), 3u);
  EXPECT_EQ(blocks[0].min_width, 600);
  EXPECT_EQ(blocks[0].max_width, 900);
  EXPECT_EQ(blocks[0].prelude, "(min-width: 600px) and (max-width: 900px)");
  EXPECT_EQ(blocks[0].css, " p { color: red } @media print { q {} } ");
  EXPECT_EQ(blocks[1].css, " b { x: '}' } ");
  EXPECT_EQ(blocks[2].max_width, 640);
}

uint64_t signature(std::vector<MediaBlock> const& blocks, int32_t width) {
  return media_match_signature(blocks, {width, 700});
}

TEST(MediaSignature, ChangesExactlyWhenABreakpointIsCrossed) {
  EXPECT_EQ(signature({}, 100), (0ull ^ 0x14650fb0739d0383ull) * 0x100000001b3ull);
  EXPECT_EQ(signature({}, 100), signature({}, 5000));
  auto blocks = blocks_of(
      "@media (min-width: 600px) { a{} } @media (max-width: 900px) { b{} } @media print { c{} } "
      "@media (40em <= width < 80em) { d{} }");
  ASSERT_EQ(blocks.size(), 4u);
  struct Band {
    int32_t from, to;  // widths with one set of matching blocks
  } const bands[] = {{1, 599}, {600, 639}, {640, 900}, {901, 1279}, {1280, 3000}};
  std::set<uint64_t> seen;
  for (Band const& b : bands) {
    uint64_t s = signature(blocks, b.from);
    for (int32_t w = b.from; w <= b.to; w += 7) EXPECT_EQ(signature(blocks, w), s) << w;
    EXPECT_EQ(signature(blocks, b.to), s) << b.to;
    EXPECT_TRUE(seen.insert(s).second) << "band from " << b.from;
  }
  // Which blocks apply on each side of the 600 px breakpoint.
  auto applying = [&](int32_t w) {
    std::string out;
    for (MediaBlock const* b : media_blocks_to_attach(blocks, 0, {w, 700})) out += b->css;
    return out;
  };
  EXPECT_EQ(applying(599), " b{} ");
  EXPECT_EQ(applying(600), " a{}  b{} ");
  EXPECT_EQ(applying(640), " a{}  b{}  d{} ");
  EXPECT_EQ(applying(901), " a{}  d{} ");
  EXPECT_TRUE(media_blocks_to_attach(blocks, 0, {0, 700}).empty());  // before the first layout
  EXPECT_EQ(media_blocks_to_attach(blocks, 1, {600, 700}).size(), 1u);
}

}  // namespace
}  // namespace quorvex::detail

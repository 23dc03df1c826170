// The scan of one attached stylesheet: every scanner sees the sheet, each list keeps its order
// across sheets, a media block's rules scanned as a sheet of their own add theirs, and a scan
// added again gives the lists a fresh scan would.
#include <gtest/gtest.h>

#include "framework/style/sheet_rules.hpp"

namespace quorvex::detail {
namespace {

constexpr std::string_view kSheet = R"css(
:root { --font: "Plex Sans" }
@font-face { font-family: Plex Sans; src: url(plex.woff2) format("woff2") }
.btn:hover { color: red }
.btn { font-family: var(--font); cursor: pointer }
.btn::before { content: "\2192"; }
@keyframes pulse { from { opacity: 0 } to { opacity: 1 } }
@media (min-width: 600px) {
  .btn:active { color: blue }
  .btn::after { content: "!" }
  @font-face { font-family: Wide; src: url(wide.ttf) }
  @keyframes pulse { 50% { opacity: .5 } }
}
)css";

void attach(SheetRules& rules, std::string_view css, std::string_view base) {
  auto sheet = css::Stylesheet::parse(css);
  scan_attached_stylesheet(rules, sheet, base);
  record_media_blocks(*sheet, rules.media_blocks);
}

TEST(ScanAttachedStylesheet, EveryScannerSeesTheSheet) {
  SheetRules rules;
  attach(rules, kSheet, "fonts/");
  ASSERT_EQ(rules.pseudo_rules.size(), 1u);
  ASSERT_EQ(rules.rule_fills.size(), 1u);
  EXPECT_EQ(rules.rule_fills[0].font_family, "\"Plex Sans\"");
  ASSERT_EQ(rules.font_face_rules.size(), 1u);
  EXPECT_EQ(rules.font_face_rules[0].sources[0].url, "fonts/plex.woff2");
  ASSERT_EQ(rules.generated_content_rules.size(), 1u);
  ASSERT_EQ(rules.keyframe_sets.size(), 1u);
  EXPECT_EQ(rules.keyframe_sets[0].steps.size(), 2u);
  ASSERT_EQ(rules.media_blocks.size(), 1u);

  // The media block applies at 800 px: attached as a sheet of its own, without a base URL and
  // without recording media blocks.
  auto attachable = media_blocks_to_attach(rules.media_blocks, 0, {800, 600});
  ASSERT_EQ(attachable.size(), 1u);
  ASSERT_TRUE(attachable[0]->sheet);
  scan_attached_stylesheet(rules, attachable[0]->sheet, "");
  EXPECT_EQ(rules.pseudo_rules.size(), 2u);
  EXPECT_EQ(rules.pseudo_rules[1].kind, PseudoRule::Pseudo::Active);
  EXPECT_EQ(rules.generated_content_rules.size(), 2u);
  ASSERT_EQ(rules.font_face_rules.size(), 2u);
  EXPECT_EQ(rules.font_face_rules[1].sources[0].url, "wide.ttf");
  ASSERT_EQ(rules.keyframe_sets.size(), 1u);
  EXPECT_EQ(rules.keyframe_sets[0].steps.size(), 1u);  // the block's rule of the same name replaced it
  EXPECT_EQ(rules.media_blocks.size(), 1u);

  rules.clear();
  EXPECT_TRUE(rules.pseudo_rules.empty() && rules.rule_fills.empty() && rules.font_face_rules.empty() &&
              rules.generated_content_rules.empty() && rules.keyframe_sets.empty() && rules.media_blocks.empty());
}

TEST(ScanAttachedStylesheet, ANullSheetAddsNothing) {
  SheetRules rules;
  scan_attached_stylesheet(rules, nullptr, "");
  EXPECT_TRUE(rules.pseudo_rules.empty() && rules.rule_fills.empty() && rules.font_face_rules.empty() &&
              rules.generated_content_rules.empty() && rules.keyframe_sets.empty());
}

// What a viewport change does: the lists emptied and the kept scans of the same sheets added
// again give exactly what scanning the sheets afresh gives.
TEST(SheetScans, AddedAgainTheyGiveTheListsOfAFreshScan) {
  auto first = css::Stylesheet::parse(
      ".a::before { content: '1' } p { cursor: text } p:hover { color: red } @keyframes k { to { opacity: 1 } }");
  auto second = css::Stylesheet::parse(
      "p::before { content: '2' } .a { cursor: move } p { cursor: pointer } @keyframes k { from { opacity: 0 } }");
  SheetRules fresh;
  scan_attached_stylesheet(fresh, first, "");
  scan_attached_stylesheet(fresh, second, "");
  SheetScan const a = scan_stylesheet(first), b = scan_stylesheet(second);
  SheetRules again;
  add_scan(again, b);  // a different order first: the lists must not keep it
  again.clear_scanned();
  add_scan(again, a);
  add_scan(again, b);
  auto orders = [](auto const& list) {
    std::vector<std::pair<uint32_t, uint32_t>> out;
    for (auto const& r : list) out.emplace_back(r.specificity, r.source_order);
    return out;
  };
  EXPECT_EQ(orders(again.rule_fills), orders(fresh.rule_fills));
  EXPECT_EQ(orders(again.generated_content_rules), orders(fresh.generated_content_rules));
  ASSERT_EQ(again.rule_fills.size(), 3u);
  EXPECT_EQ(again.rule_fills[0].cursor, fresh.rule_fills[0].cursor);
  EXPECT_EQ(again.generated_content_rules[0].content, "'2'");
  ASSERT_EQ(again.pseudo_rules.size(), 1u);
  ASSERT_EQ(again.keyframe_sets.size(), 1u);
  EXPECT_EQ(again.keyframe_sets[0].steps[0].offset, 0.f);  // the later sheet's rule replaced the earlier
  EXPECT_TRUE(again.font_face_rules.empty());
}

}  // namespace
}  // namespace quorvex::detail

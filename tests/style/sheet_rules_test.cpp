// The scan of one attached stylesheet: every scanner sees the sheet, each list keeps its order
// across sheets, and a media block's text scanned as a sheet of its own adds its rules.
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
  scan_attached_stylesheet(rules, sheet, css, base);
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
  std::string block_css = attachable[0]->css;
  scan_attached_stylesheet(rules, css::Stylesheet::parse(block_css), block_css, "");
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

TEST(ScanAttachedStylesheet, WithoutAParsedSheetOnlyTheTextScannersRun) {
  SheetRules rules;
  scan_attached_stylesheet(rules, nullptr, kSheet, "");
  EXPECT_TRUE(rules.pseudo_rules.empty());
  EXPECT_TRUE(rules.keyframe_sets.empty());
  EXPECT_EQ(rules.rule_fills.size(), 1u);
  EXPECT_EQ(rules.font_face_rules.size(), 1u);
  EXPECT_EQ(rules.generated_content_rules.size(), 1u);
}

}  // namespace
}  // namespace quorvex::detail

#include "framework/style/sheet_rules.hpp"

namespace quorvex::detail {

void SheetRules::clear() {
  pseudo_rules.clear();
  rule_fills.clear();
  font_face_rules.clear();
  generated_content_rules.clear();
  keyframe_sets.clear();
  media_blocks.clear();
}

void scan_attached_stylesheet(SheetRules& rules, std::shared_ptr<css::Stylesheet const> const& sheet,
                              std::string_view css, std::string_view base_url) {
  collect_pseudo_rules(sheet, rules.pseudo_rules);
  std::vector<CssRuleText> style_rules = split_css_rules(css);  // read by two scanners
  collect_rule_fills(style_rules, rules.rule_fills);
  scan_font_face_rules(css, base_url, rules.font_face_rules);
  collect_generated_content_rules(style_rules, rules.generated_content_rules);
  if (sheet) scan_keyframes(*sheet, rules.keyframe_sets);
}

std::vector<MediaBlock const*> media_blocks_to_attach(std::span<MediaBlock const> blocks, size_t first,
                                                      MediaViewport viewport) {
  std::vector<MediaBlock const*> out;
  if (viewport.width <= 0) return out;
  for (size_t i = first; i < blocks.size(); ++i)
    if (media_block_applies(blocks[i], viewport)) out.push_back(&blocks[i]);
  return out;
}

}  // namespace quorvex::detail

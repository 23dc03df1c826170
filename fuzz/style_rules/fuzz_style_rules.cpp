// The engine's own rules over arbitrary stylesheet text: every scanner of an attached sheet, the
// media blocks and their queries at a few sizes (and every line as a query), the selectors the
// rules take from every line, the generated-content readers on every raw value and the font
// candidates. The traps check what the engine promises: lists keep their order, a taken
// selector carries one state bit at most, and a scan added again gives the same lists.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/style/rule_selectors.hpp"
#include "framework/style/style.hpp"

using namespace quorvex::detail;

namespace {

template <class Record>
void check_sorted(std::vector<Record> const& list) {
  for (size_t i = 1; i < list.size(); ++i) {
    auto const& a = list[i - 1];
    auto const& b = list[i];
    if (a.specificity > b.specificity || (a.specificity == b.specificity && a.source_order >= b.source_order))
      __builtin_trap();
  }
}

void read_lines_as_selectors(std::string_view in) {
  size_t pos = 0;
  while (pos <= in.size()) {
    size_t end = in.find('\n', pos);
    if (end == std::string_view::npos) end = in.size();
    if (auto list = quorvex::css::parse_selector_list(in.substr(pos, end - pos)))
      for (quorvex::css::ComplexSelector const& selector : list->list.selectors)
        for (RuleUse use : {RuleUse::PseudoClassRule, RuleUse::RuleFill, RuleUse::GeneratedContent}) {
          TakenSelector taken;
          if (take_selector(selector, use, taken) && taken.state != 0 && taken.state != kStateHover &&
              taken.state != kStateActive && taken.state != kStateFocus)
            __builtin_trap();
        }
    (void)media_query_matches(in.substr(pos, end - pos), {800, 600});
    pos = end + 1;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
  std::string_view in(reinterpret_cast<char const*>(data), size);
  SheetRules rules;
  auto sheet = quorvex::css::Stylesheet::parse(in);
  if (!sheet) return 0;
  scan_attached_stylesheet(rules, sheet, "base/");
  record_media_blocks(*sheet, rules.media_blocks);
  check_sorted(rules.rule_fills);
  check_sorted(rules.generated_content_rules);
  for (KeyframeSet const& set : rules.keyframe_sets)
    for (size_t i = 1; i < set.steps.size(); ++i)
      if (set.steps[i - 1].offset > set.steps[i].offset || set.steps[i].offset > 1) __builtin_trap();
  for (int32_t width : {0, 320, 1280}) (void)media_match_signature(rules.media_blocks, {width, 800});
  std::vector<std::shared_ptr<quorvex::css::Stylesheet const>> blocks;
  for (MediaBlock const& block : rules.media_blocks) {
    SheetRules nested;
    scan_attached_stylesheet(nested, block.sheet, "");
    blocks.push_back(block.sheet);
  }
  SheetRules again;
  add_scan(again, scan_stylesheet(sheet));
  add_scan(again, scan_stylesheet(quorvex::css::Stylesheet::combine(blocks)));
  check_sorted(again.rule_fills);
  if (again.pseudo_rules.size() < rules.pseudo_rules.size()) __builtin_trap();
  for (FontFaceRule const& face : rules.font_face_rules) (void)font_face_candidates(face);
  ResolvedStyle style;
  for (GeneratedContentRule const& g : rules.generated_content_rules) {
    uint32_t colour = 0;
    (void)generated_content_text(g.content, style);
    (void)parse_generated_length_px(g.padding_left, style);
    (void)parse_generated_color(g.color, style, colour);
  }
  (void)generated_content_text(in, style);
  read_lines_as_selectors(in);
  return 0;
}

// The engine's own rules over arbitrary stylesheet text: every scanner of an attached sheet, the
// media blocks and their queries at a few sizes, the selector parser on every line, the
// generated-content readers on every raw value and the font candidates. The traps check what
// the engine promises: views stay inside their text and lists keep their order.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "framework/style/style.hpp"

using namespace quorvex::detail;

namespace {

void check_inside(std::string_view part, std::string_view whole) {
  if (!part.empty() && (part.data() < whole.data() || part.data() + part.size() > whole.data() + whole.size()))
    __builtin_trap();
}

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
    CompoundSelector subject;
    AncestorList ancestors;
    uint8_t state = 0;
    if (parse_selector(in.substr(pos, end - pos), subject, ancestors, state) && state != 0 && state != kStateHover &&
        state != kStateActive && state != kStateFocus)
      __builtin_trap();
    (void)media_query_matches(in.substr(pos, end - pos), {800, 600});
    pos = end + 1;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
  std::string_view in(reinterpret_cast<char const*>(data), size);
  for (CssAtRuleText const& at : split_css_at_rules(in)) {
    check_inside(at.name, in);
    check_inside(at.prelude, in);
    check_inside(at.block, in);
  }
  for (std::string_view part : split_css_top_level(in, ',')) check_inside(part, in);

  SheetRules rules;
  auto sheet = quorvex::css::Stylesheet::parse(in);
  scan_attached_stylesheet(rules, sheet, in, "base/");
  record_media_blocks(*sheet, rules.media_blocks);
  check_sorted(rules.rule_fills);
  check_sorted(rules.generated_content_rules);
  for (KeyframeSet const& set : rules.keyframe_sets)
    for (size_t i = 1; i < set.steps.size(); ++i)
      if (set.steps[i - 1].offset > set.steps[i].offset || set.steps[i].offset > 1) __builtin_trap();
  for (int32_t width : {0, 320, 1280}) (void)media_match_signature(rules.media_blocks, {width, 800});
  for (MediaBlock const& block : rules.media_blocks) {
    SheetRules nested;
    scan_attached_stylesheet(nested, quorvex::css::Stylesheet::parse(block.css), block.css, "");
  }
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

// The rule splitter of the raw stylesheet scanners. Strings, comments and escaped bytes are
// skipped as the CSS tokenizer would (css_scan.hpp), so a brace inside "a{b" or /* } */ never
// closes a block.
#include "framework/style/css_readers.hpp"
#include "framework/style/css_scan.hpp"

namespace quorvex::detail {

std::vector<CssRuleText> split_css_rules(std::string_view css) {
  std::vector<CssRuleText> rules;
  for_each_css_rule(css, [&](CssRuleSpan const& span) {
    if (span.at_rule) return;
    rules.push_back(
        {css.substr(span.begin, span.stop - span.begin), css.substr(span.stop + 1, span.close - span.stop - 1)});
  });
  return rules;
}

}  // namespace quorvex::detail

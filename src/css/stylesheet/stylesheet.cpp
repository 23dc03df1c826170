// Building the stylesheet model from the syntax parser's rules.
#include "css/stylesheet.hpp"

#include "text/text.hpp"

namespace quorvex::css {

std::shared_ptr<Stylesheet> Stylesheet::parse(std::string_view text) {
  using detail::trim_css_space;
  auto sheet = std::allocate_shared<Stylesheet>(mem::StdAllocator<Stylesheet>());
  sheet->rules.reserve(text.size() / 48 + 4);  // typical rules are longer; avoids most regrowth
  SyntaxParser parser(text);
  SyntaxItem item;
  while (parser.next_rule(true, item)) {
    if (item.kind != SyntaxItem::Kind::Rule) {
      ++sheet->dropped_rules;
      continue;
    }
    SyntaxRule& r = item.rule;
    Rule out;
    if (r.at_rule) {
      out.kind = Rule::Kind::At;
      out.at.name = std::move(r.name);
      out.at.prelude.assign(trim_css_space(parser.text(r.prelude_begin, r.prelude_end)));
      out.at.has_block = r.has_block;
      if (r.has_block) out.at.block.assign(parser.text(r.block_begin, r.block_end));
      sheet->rules.push_back(std::move(out));
      continue;
    }
    out.kind = Rule::Kind::Style;
    if (!parse_selector_list(r.prelude, 0, static_cast<uint32_t>(r.prelude.size()), out.style.selectors)) {
      ++sheet->dropped_rules;
      continue;
    }
    out.style.selector_text.assign(trim_css_space(parser.text(r.prelude_begin, r.prelude_end)));
    for (SyntaxItem& d : parser.take_declarations(r.block))
      if (d.kind == SyntaxItem::Kind::Declaration)
        out.style.declarations.push_back(make_declaration(std::move(d.declaration), parser.source()));
    sheet->rules.push_back(std::move(out));
  }
  return sheet;
}

}  // namespace quorvex::css

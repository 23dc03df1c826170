// Building the stylesheet model from the syntax parser's rules.
#include "css/stylesheet.hpp"

#include "base/text.hpp"
#include "selectors/parse.hpp"
#include "stylesheet/builder.hpp"

namespace quorvex::css {

struct StylesheetBuilder {
  static std::shared_ptr<Stylesheet> parse(std::string_view text);
};

std::shared_ptr<Stylesheet> StylesheetBuilder::parse(std::string_view text) {
  using detail::trim_css_space;
  SyntaxParser parser(text);
  auto sheet = std::allocate_shared<Stylesheet>(mem::StdAllocator<Stylesheet>());
  sheet->storage_ = parser.storage();
  sheet->text_ = parser.source();
  detail::Arena& arena = *sheet->storage_;
  sheet->rules.reserve(text.size() / 64 + 4);  // typical rules are longer; avoids most regrowth
  detail::DeclarationBuilder declarations(arena, parser.source());
  SyntaxItem item;
  while (parser.next_rule(true, item)) {
    if (item.kind != SyntaxItem::Kind::Rule) {
      ++sheet->dropped_rules;
      continue;
    }
    SyntaxRule const& r = item.rule;
    Rule out;
    if (r.at_rule) {
      out.kind = Rule::Kind::At;
      out.at.name = r.name;
      out.at.prelude = trim_css_space(parser.text(r.prelude_begin, r.prelude_end));
      out.at.has_block = r.has_block;
      if (r.has_block) out.at.block = parser.text(r.block_begin, r.block_end);
      sheet->rules.push_back(out);
      continue;
    }
    out.kind = Rule::Kind::Style;
    auto const prelude_size = static_cast<uint32_t>(r.prelude.size());
    if (!detail::parse_selector_list(r.prelude, 0, prelude_size, arena, out.style.selectors)) {
      ++sheet->dropped_rules;
      continue;
    }
    out.style.selector_text = trim_css_space(parser.text(r.prelude_begin, r.prelude_end));
    out.style.declarations =
        Declarations(sheet->storage_, declarations.build(r.block, 0, static_cast<uint32_t>(r.block.size())));
    sheet->rules.push_back(out);
  }
  return sheet;
}

std::shared_ptr<Stylesheet> Stylesheet::parse(std::string_view text) try {
  return StylesheetBuilder::parse(text);
} catch (std::bad_alloc const&) {
  return nullptr;
}

size_t Stylesheet::storage_bytes() const {
  return (storage_ ? storage_->bytes() : 0) + rules.capacity() * sizeof(Rule);
}

}  // namespace quorvex::css

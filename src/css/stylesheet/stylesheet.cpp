// Building the stylesheet model in one pass over the tokens: at-rules are kept as raw text,
// style rules get their selectors parsed from the prelude and their declarations read straight
// from the block.
#include "css/stylesheet.hpp"

#include <algorithm>
#include <cstring>

#include "base/text.hpp"
#include "selectors/parse.hpp"
#include "stylesheet/declaration_reader.hpp"

namespace quorvex::css {

namespace {

detail::Arena& storage_of(SyntaxParser const& parser) {
  if (!parser.storage()) throw std::bad_alloc();  // the parser had no memory for the text
  return *parser.storage();
}

size_t count_blocks(std::string_view text) {
  if (text.empty()) return 0;
  size_t n = 0;
  for (char const* p = text.data(); (p = static_cast<char const*>(std::memchr(p, '{', text.data() + text.size() - p)));
       ++p)
    ++n;
  return n;
}

}  // namespace

struct StylesheetBuilder {
  SyntaxParser parser;
  detail::TokenStream stream{parser};
  std::shared_ptr<Stylesheet> sheet;
  detail::Arena& arena;
  detail::DeclarationReader declarations{stream, arena};
  ComponentValues prelude;

  explicit StylesheetBuilder(std::string_view text, std::shared_ptr<Stylesheet> out)
      : parser(text), sheet(std::move(out)), arena(storage_of(parser)) {
    sheet->storage_ = parser.storage();
    sheet->text_ = parser.source();
    // Every rule but a statement at-rule opens a block: room for them all, without regrowth;
    // but not for more than a rule per 16 bytes, so that a text of braces reserves little.
    std::string_view const source = parser.source();
    sheet->rules.reserve(std::min(count_blocks(source), source.size() / 16) + 4);
  }

  void run() {
    for (;;) {
      switch (stream.type()) {
        case TokenType::Eof: return;
        case TokenType::Whitespace:
        case TokenType::Cdo:
        case TokenType::Cdc: stream.advance(); break;
        case TokenType::AtKeyword: at_rule(); break;
        default: style_rule(); break;
      }
    }
  }

  std::string_view text(uint32_t begin, uint32_t end) const { return parser.text(begin, end); }

  // An at-rule's name, prelude and block as text, for the style engine's own scanners.
  void at_rule() {
    Rule out;
    out.kind = Rule::Kind::At;
    out.at.name = stream.current().value;
    uint32_t const prelude_begin = stream.current().end;
    stream.advance();
    for (;;) {
      TokenType const t = stream.type();
      if (t == TokenType::Eof || t == TokenType::Semicolon) {
        out.at.prelude = detail::trim_css_space(text(prelude_begin, stream.current().begin));
        stream.advance();
        break;
      }
      if (t == TokenType::LeftBrace) {
        out.at.prelude = detail::trim_css_space(text(prelude_begin, stream.current().begin));
        out.at.has_block = true;
        uint32_t const block_begin = stream.current().end;
        uint32_t const closed_at = stream.skip_component_value();
        // Without its closing brace the block runs to the end of input.
        out.at.block = text(block_begin, closed_at != UINT32_MAX ? closed_at : uint32_t(parser.source().size()));
        break;
      }
      stream.skip_component_value();
    }
    sheet->rules.push_back(std::move(out));
  }

  // A qualified rule: its prelude as a selector list; a rule whose selectors do not parse, or
  // that ends before its block, is dropped whole.
  void style_rule() {
    prelude.clear();
    uint32_t const prelude_begin = stream.current().begin;
    while (stream.type() != TokenType::LeftBrace) {
      if (stream.type() == TokenType::Eof) {
        ++sheet->dropped_rules;
        return;
      }
      stream.consume_component_value(prelude);
    }
    uint32_t const prelude_end = stream.current().begin;
    stream.advance();  // the `{`
    Rule out;
    out.kind = Rule::Kind::Style;
    auto const prelude_size = static_cast<uint32_t>(prelude.size());
    if (!detail::parse_selector_list(prelude, 0, prelude_size, arena, out.style.selectors)) {
      ++sheet->dropped_rules;
      skip_block_contents();
      return;
    }
    out.style.selector_text = detail::trim_css_space(text(prelude_begin, prelude_end));
    out.style.declarations = Declarations(parser.storage(), declarations.read(true));
    sheet->rules.push_back(std::move(out));
  }

  // Skips to the `}` that closes the block just entered (consumed), or the end of input.
  void skip_block_contents() {
    while (stream.type() != TokenType::Eof && stream.type() != TokenType::RightBrace) stream.skip_component_value();
    if (stream.type() == TokenType::RightBrace) stream.advance();
  }
};

std::shared_ptr<Stylesheet> Stylesheet::parse(std::string_view text) try {
  auto sheet = std::allocate_shared<Stylesheet>(mem::StdAllocator<Stylesheet>());
  StylesheetBuilder builder(text, sheet);
  builder.run();
  return sheet;
} catch (std::bad_alloc const&) {
  return nullptr;
}

size_t Stylesheet::storage_bytes() const {
  return (storage_ ? storage_->bytes() : 0) + rules.capacity() * sizeof(Rule);
}

}  // namespace quorvex::css

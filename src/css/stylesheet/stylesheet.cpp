// Building the stylesheet model in one pass over the tokens: style rules get their selectors
// parsed from the prelude and their declarations read straight from the block; the blocks of
// @media, @font-face and @keyframes are read as rules, declarations and keyframe blocks; other
// at-rules are kept as text.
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

enum class BlockKind : uint8_t { Raw, Rules, Declarations, Keyframes };

BlockKind block_kind(std::string_view name, bool nested) {
  if (detail::ascii_iequals(name, "media")) return nested ? BlockKind::Raw : BlockKind::Rules;
  if (detail::ascii_iequals(name, "font-face")) return BlockKind::Declarations;
  if (detail::ascii_iequals(name, "keyframes") || detail::ascii_iequals(name, "-webkit-keyframes"))
    return BlockKind::Keyframes;
  return BlockKind::Raw;
}

}  // namespace

struct StylesheetBuilder {
  SyntaxParser parser;
  detail::TokenStream stream{parser};
  std::shared_ptr<Stylesheet> sheet;
  detail::Arena& arena;
  detail::DeclarationReader declarations{stream, arena};
  ComponentValues prelude;
  std::vector<std::string_view> items;

  explicit StylesheetBuilder(std::string_view text, std::shared_ptr<Stylesheet> out)
      : parser(text), sheet(std::move(out)), arena(storage_of(parser)) {
    sheet->storage_ = parser.storage();
    sheet->text_ = parser.source();
    // Every rule but a statement at-rule opens a block: room for them all, without regrowth;
    // but not for more than a rule per 16 bytes, so that a text of braces reserves little.
    std::string_view const source = parser.source();
    sheet->rules.reserve(std::min(count_blocks(source), source.size() / 16) + 4);
  }

  void run() { read_rules(*sheet, false); }

  std::string_view text(uint32_t begin, uint32_t end) const { return parser.text(begin, end); }
  uint32_t text_end() const { return uint32_t(parser.source().size()); }

  // The rules of a stylesheet, or of a @media block (`nested`, whose `{` was consumed: up to its
  // `}`, consumed). Returns where that `}` begins; the end of input when there is none.
  uint32_t read_rules(Stylesheet& into, bool nested) {
    for (;;) {
      switch (stream.type()) {
        case TokenType::Eof: return text_end();
        case TokenType::RightBrace:
          if (nested) {
            uint32_t const closed_at = stream.current().begin;
            stream.advance();
            return closed_at;
          }
          style_rule(into, nested);
          break;
        case TokenType::Whitespace:
        case TokenType::Cdo:
        case TokenType::Cdc: stream.advance(); break;
        case TokenType::AtKeyword: at_rule(into, nested); break;
        default: style_rule(into, nested); break;
      }
    }
  }

  // An at-rule's name, prelude and block as text, and the block read by the rule's kind.
  void at_rule(Stylesheet& into, bool nested) {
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
      if (nested && t == TokenType::RightBrace) {  // the block around it ends: left in place
        out.at.prelude = detail::trim_css_space(text(prelude_begin, stream.current().begin));
        break;
      }
      if (t == TokenType::LeftBrace) {
        out.at.prelude = detail::trim_css_space(text(prelude_begin, stream.current().begin));
        out.at.has_block = true;
        uint32_t const block_begin = stream.current().end;
        uint32_t const closed_at = read_block(out.at, block_kind(out.at.name, nested));
        out.at.block = text(block_begin, closed_at);
        out.at.block_closed = closed_at < text_end();
        break;
      }
      stream.skip_component_value();
    }
    into.rules.push_back(std::move(out));
  }

  // The block from its `{` through its `}`; returns where the `}` begins (the end of input when
  // it is missing).
  uint32_t read_block(AtRule& at, BlockKind kind) {
    switch (kind) {
      case BlockKind::Raw: {
        uint32_t const closed_at = stream.skip_component_value();
        return closed_at != UINT32_MAX ? closed_at : text_end();
      }
      case BlockKind::Rules: {
        uint32_t const block_begin = stream.current().end;
        stream.advance();  // the `{`
        auto nested = std::allocate_shared<Stylesheet>(mem::StdAllocator<Stylesheet>());
        nested->storage_ = parser.storage();
        uint32_t const closed_at = read_rules(*nested, true);
        nested->text_ = text(block_begin, closed_at);
        at.sheet = std::move(nested);
        return closed_at;
      }
      case BlockKind::Declarations: {
        stream.advance();
        at.declarations = Declarations(parser.storage(), declarations.read(true));
        return declarations.closed_at() != UINT32_MAX ? declarations.closed_at() : text_end();
      }
      case BlockKind::Keyframes: stream.advance(); return keyframes(at);
    }
    return text_end();
  }

  // Keyframe blocks up to the `}` that closes the @keyframes block (consumed). At-rules inside
  // are dropped, as is a block whose prelude runs into that `}` or the end of input.
  uint32_t keyframes(AtRule& at) {
    for (;;) {
      TokenType const t = stream.type();
      if (t == TokenType::Eof) return text_end();
      if (t == TokenType::RightBrace) {
        uint32_t const closed_at = stream.current().begin;
        stream.advance();
        return closed_at;
      }
      if (t == TokenType::Whitespace || t == TokenType::Semicolon) {
        stream.advance();
        continue;
      }
      if (t == TokenType::AtKeyword) {
        stream.skip_at_rule(true);
        continue;
      }
      prelude.clear();
      uint32_t const prelude_begin = stream.current().begin;
      while (stream.type() != TokenType::LeftBrace) {
        if (stream.type() == TokenType::Eof || stream.type() == TokenType::RightBrace) break;
        stream.consume_component_value(prelude);
      }
      if (stream.type() != TokenType::LeftBrace) continue;  // the block is cut short
      uint32_t const prelude_end = stream.current().begin;
      stream.advance();
      KeyframeRule rule;
      rule.selector_text = detail::trim_css_space(text(prelude_begin, prelude_end));
      rule.items = keyframe_items();
      rule.declarations = Declarations(parser.storage(), declarations.read(true));
      at.keyframes.push_back(std::move(rule));
    }
  }

  // The prelude's items, split at its top-level commas and trimmed.
  std::span<std::string_view const> keyframe_items() {
    items.clear();
    uint32_t begin = UINT32_MAX, end = 0;
    auto close_item = [&] {
      items.push_back(begin == UINT32_MAX ? std::string_view{} : text(begin, end));
      begin = UINT32_MAX;
    };
    for (uint32_t i = 0; i < prelude.size(); i = prelude[i].next) {
      ComponentValue const& v = prelude[i];
      if (v.token.type == TokenType::Comma) {
        close_item();
        continue;
      }
      if (v.token.type == TokenType::Whitespace) continue;
      if (begin == UINT32_MAX) begin = v.begin();
      end = v.has_children() ? v.end : v.token.end;
    }
    close_item();
    return arena.copy(std::span<std::string_view const>(items));
  }

  // A qualified rule: its prelude as a selector list; a rule whose selectors do not parse, or
  // that ends before its block, is dropped whole.
  void style_rule(Stylesheet& into, bool nested) {
    prelude.clear();
    uint32_t const prelude_begin = stream.current().begin;
    while (stream.type() != TokenType::LeftBrace) {
      // Inside a block, its `}` ends the rule too (and is left to close the block).
      if (stream.type() == TokenType::Eof || (nested && stream.type() == TokenType::RightBrace)) {
        ++into.dropped_rules;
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
      ++into.dropped_rules;
      skip_block_contents();
      return;
    }
    out.style.selector_text = detail::trim_css_space(text(prelude_begin, prelude_end));
    out.style.declarations = Declarations(parser.storage(), declarations.read(true));
    into.rules.push_back(std::move(out));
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

std::shared_ptr<Stylesheet> Stylesheet::combine(std::span<std::shared_ptr<Stylesheet const> const> sheets) try {
  auto combined = std::allocate_shared<Stylesheet>(mem::StdAllocator<Stylesheet>());
  size_t rules = 0;
  for (auto const& s : sheets)
    if (s) rules += s->rules.size();
  combined->rules.reserve(rules);
  for (auto const& s : sheets) {
    if (!s) continue;
    combined->parts_.push_back(s);
    combined->rules.insert(combined->rules.end(), s->rules.begin(), s->rules.end());
    combined->dropped_rules += s->dropped_rules;
  }
  return combined;
} catch (std::bad_alloc const&) {
  return nullptr;
}

size_t Stylesheet::storage_bytes() const {
  size_t bytes = (storage_ ? storage_->bytes() : 0) + rules.capacity() * sizeof(Rule);
  for (auto const& part : parts_) bytes += part->storage_bytes();
  return bytes;
}

}  // namespace quorvex::css

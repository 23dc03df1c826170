// Declarations from the token stream: the list reader, value tokens with `!important`, and the
// per-owner cache of parsed values. Also the public declaration-list entry points.
#include <algorithm>
#include <string>

#include "base/text.hpp"
#include "css/values.hpp"
#include "stylesheet/declaration_reader.hpp"

namespace quorvex::css {

namespace detail {

namespace {

// Value records whose alternatives own memory need their destructor run with the arena.
bool owns_memory(PropertyValue const& v) {
  // A kind that owns heap memory and is missing from this list would be stored by parse() through
  // make_untracked().
  return std::holds_alternative<BoxShadow>(v) || std::holds_alternative<Background>(v) ||
         std::holds_alternative<BackgroundSize>(v) || std::holds_alternative<Transform>(v) ||
         std::holds_alternative<Animation>(v) || std::holds_alternative<FontFamily>(v) ||
         std::holds_alternative<Font>(v) || std::holds_alternative<Content>(v);
}

uint32_t value_hash(PropertyId id, std::string_view raw) { return text_hash(raw, false, uint32_t(id)); }

// A function token is not in this set: read_value() keeps a function's arguments as tokens, while
// the contents of these three are swallowed.
bool is_block_opener(TokenType t) {
  return t == TokenType::LeftBrace || t == TokenType::LeftBracket || t == TokenType::LeftParen;
}

}  // namespace

std::span<Declaration const> DeclarationReader::read(bool in_block) {
  in_block_ = in_block;
  // Reset for each list, so that one cut short by the end of input does not report the brace of
  // the list before.
  closed_at_ = UINT32_MAX;
  declarations_.clear();
  for (;;) {
    TokenType const t = stream_.type();
    if (t == TokenType::Whitespace || t == TokenType::Semicolon) {
      stream_.advance();
      continue;
    }
    if (t == TokenType::Eof) break;
    if (in_block && t == TokenType::RightBrace) {
      closed_at_ = stream_.current().begin;
      stream_.advance();
      break;
    }
    Declaration d;
    // When read_declaration() fails, the name is already consumed, and the skip below goes on from
    // the token after it.
    if (t == TokenType::Ident && read_declaration(d)) {
      declarations_.push_back(d);
      continue;
    }
    // At-rules and anything else that is not a declaration are dropped whole.
    if (t == TokenType::AtKeyword)
      stream_.skip_at_rule(in_block);
    else
      stream_.skip_to_end_of_item(in_block);
  }
  // The scratch vector is cleared by the next read(), so the result has to be a copy in the arena.
  return arena_.copy(std::span<Declaration const>(declarations_));
}

bool DeclarationReader::read_declaration(Declaration& d) {
  // A copy, because the stream moves on before the name's text is used.
  Token const name = stream_.current();
  stream_.advance();
  stream_.skip_whitespace();
  if (stream_.type() != TokenType::Colon) return false;
  uint32_t const value_begin = stream_.current().end;
  stream_.advance();
  bool important = false;
  uint32_t important_begin = 0;
  uint32_t value_end = read_value(value_begin, in_block_, important, important_begin);
  // For `color: red !important` the value begins at offset 6 and read_value() returns 21, the end
  // of `important`. Cutting back to the `!` at 11 leaves " red ", which is trimmed to "red" below.
  if (important) value_end = important_begin;
  d.name = name.value;
  d.important = important;
  bool const custom = d.name.starts_with("--");
  d.id = custom ? PropertyId::Custom : property_id_by_name(d.name);
  // An unknown name shares the Custom id and so is never parsed, but `custom` stays false for it:
  // its leading white space is trimmed, where a `--` name keeps it.
  if (d.id == PropertyId::Undefined) d.id = PropertyId::Custom;
  std::string_view raw = text_without_comments(value_begin, std::max(value_begin, value_end));
  while (!raw.empty() && is_css_space(raw.back())) raw.remove_suffix(1);
  if (!custom)
    while (!raw.empty() && is_css_space(raw.front())) raw.remove_prefix(1);
  d.raw = raw;
  // parsed_value() parses from tokens_, not from `raw`, so it has to run before another
  // read_value() replaces them.
  if (d.id != PropertyId::Custom) d.parsed = parsed_value(d.id, raw);
  return true;
}

// The value's tokens as the value parsers read them: white space dropped, a function as its name
// token, its arguments and a CloseParen token, a simple block as one Other token.
uint32_t DeclarationReader::read_value(uint32_t value_begin, bool in_block, bool& important,
                                       uint32_t& important_begin) {
  tokens_.clear();
  closers_.clear();
  comments_.clear();
  size_t in_simple_block = 0;  // > 0 inside a simple block: its contents are one token
  uint32_t value_end = value_begin;
  uint32_t previous_end = value_begin;  // a token that starts later follows a comment
  // The last two component values at depth 0, to find a trailing `! important`: their kinds and,
  // for the `!`, where it starts.
  enum class Item : uint8_t { None, Bang, Important, Other };
  Item last = Item::None, before_last = Item::None;
  uint32_t last_begin = 0, before_last_begin = 0;
  auto note_top_level = [&](Item item, uint32_t begin) {
    before_last = last;
    before_last_begin = last_begin;
    last = item;
    last_begin = begin;
  };
  for (;;) {
    Token const& t = stream_.current();
    if (t.type == TokenType::Eof) break;
    if (t.begin > previous_end) comments_.push_back({previous_end, t.begin});
    previous_end = t.end;
    // A semicolon or brace inside an open function or block belongs to the value and does not end
    // it.
    if (closers_.empty()) {
      if (t.type == TokenType::Semicolon || (in_block && t.type == TokenType::RightBrace)) break;
    }
    if (t.type != TokenType::Whitespace) value_end = t.end;
    if (!closers_.empty() && t.type == closers_.back()) {
      closers_.pop_back();
      if (in_simple_block > 0)
        --in_simple_block;
      else
        tokens_.push_back(ValueToken{ValueToken::CloseParen});
    } else if (TokenType const closer = closer_of_opening(t.type); closer != TokenType::Eof) {
      // Noted before the closer is pushed, so a whole function or block counts as one item at
      // depth 0, whatever it contains.
      if (closers_.empty()) note_top_level(Item::Other, t.begin);
      bool const block = is_block_opener(t.type);
      if (in_simple_block == 0) tokens_.push_back(block ? ValueToken{ValueToken::Other} : value_token(t));
      // Once inside a simple block, nested functions are counted too, so the count is back at 0
      // exactly when the outermost block closes. `f([a(b)])` goes 1 at `[`, 2 at `a(`, 1 at `)`, 0
      // at `]`, and gives three tokens: the name f, Other and CloseParen.
      if (block || in_simple_block > 0) ++in_simple_block;
      closers_.push_back(closer);
    } else if (t.type != TokenType::Whitespace) {
      if (closers_.empty()) {
        Item const item = t.is_delim('!')                                                       ? Item::Bang
                          : (t.type == TokenType::Ident && ascii_iequals(t.value, "important")) ? Item::Important
                                                                                                : Item::Other;
        note_top_level(item, t.begin);
      }
      if (in_simple_block == 0) tokens_.push_back(value_token(t));
    }
    stream_.advance();
  }
  // Functions cut off by the end of the value close there, as CSS Syntax has it.
  for (size_t k = closers_.size() - in_simple_block; k > 0; --k) tokens_.push_back(ValueToken{ValueToken::CloseParen});
  // White space is not noted as an item, so `! important` matches as well. Anything after the
  // pair, as in `!important red`, makes it part of the value.
  important = before_last == Item::Bang && last == Item::Important;
  if (important) {
    // The `!` and the word were each pushed as one token at depth 0, with nothing after them, so
    // the last two tokens are exactly this pair.
    tokens_.resize(tokens_.size() - 2);
    important_begin = before_last_begin;
  }
  return value_end;
}

std::string_view DeclarationReader::text_without_comments(uint32_t begin, uint32_t end) {
  std::string_view const source = stream_.source();
  size_t first = 0;
  while (first < comments_.size() && comments_[first].end <= begin) ++first;
  // With no comment in the range the result is a view of the source, and nothing is copied.
  if (first == comments_.size() || comments_[first].begin >= end) return source.substr(begin, end - begin);
  std::string text;
  uint32_t at = begin;
  for (size_t k = first; k < comments_.size() && comments_[k].begin < end; ++k) {
    Gap const g = comments_[k];
    text.append(source.substr(at, g.begin - at));
    bool const spaced =
        g.begin == begin || g.end >= end || is_css_space(source[g.begin - 1]) || is_css_space(source[g.end]);
    if (!spaced) text += ' ';
    at = g.end;
  }
  if (at < end) text.append(source.substr(at, end - at));
  return arena_.copy(text);
}

// Finds the record by property and raw text in a linearly probed table, or parses and adds it. A
// failed parse is stored as null, so the same bad value is not tried again.
ParsedValue const* DeclarationReader::parsed_value(PropertyId id, std::string_view raw) {
  if (!has_value_parser(id)) return nullptr;
  // The same property spelled the same way gets the record already made.
  if (cached_ * 2 >= cache_.size()) grow_cache();
  uint32_t const hash = value_hash(id, raw);
  // Taken after any growth, since the mask depends on the table's size.
  size_t const mask = cache_.size() - 1;
  size_t slot = hash & mask;
  for (; cache_[slot].hash != 0; slot = (slot + 1) & mask)
    if (cache_[slot].hash == hash && cache_[slot].id == id && cache_[slot].raw == raw) return cache_[slot].parsed;
  ParsedValue const* parsed = parse(id);
  cache_[slot] = {hash, id, raw, parsed};
  ++cached_;
  return parsed;
}

// Works on the tokens left by the latest read_value(); null means that the value did not parse and
// the declaration keeps its raw text alone.
ParsedValue const* DeclarationReader::parse(PropertyId id) {
  PropertyValue value;
  if (!parse_property_value(id, std::span<ValueToken const>(tokens_), value)) return nullptr;
  if (owns_memory(value)) return arena_.make<ParsedValue>(ParsedValue{std::move(value)});
  return arena_.make_untracked<ParsedValue>(ParsedValue{std::move(value)});
}

// Starts at 256 slots, then doubles: the 129th entry moves the table to 512. Staying at most half
// full guarantees the free slot that ends each probe. Entries are placed anew because the mask
// changes: hash 300 sits at 44 of 256 but at 300 of 512. Keys are already distinct, so none are
// compared here.
void DeclarationReader::grow_cache() {
  std::vector<CachedValue> old = std::move(cache_);
  cache_.assign(old.empty() ? 256 : old.size() * 2, CachedValue{});
  size_t const mask = cache_.size() - 1;
  for (CachedValue const& c : old) {
    if (c.hash == 0) continue;
    size_t slot = c.hash & mask;
    while (cache_[slot].hash != 0) slot = (slot + 1) & mask;
    cache_[slot] = c;
  }
}

}  // namespace detail

// Reads the text as a bare list, with no closing brace expected. Running out of memory gives an
// empty list, which the caller cannot tell from a text without declarations.
Declarations parse_declaration_list(std::string_view text) try {
  SyntaxParser parser(text);
  if (!parser.storage()) return {};
  detail::TokenStream stream(parser);
  detail::DeclarationReader reader(stream, *parser.storage());
  std::span<Declaration const> items = reader.read(false);
  // The items lie in the parser's arena, so its storage is passed along with them.
  return Declarations(parser.storage(), items);
} catch (std::bad_alloc const&) {
  return {};
}

// A parsed value is written from its record, so the spelling may differ from the source; an
// unparsed one comes back as its raw text.
std::string serialize_declaration_value(Declaration const& d) try {
  if (!d.parsed) return std::string(d.raw);
  return serialize_property_value(d.id, d.parsed->value);
} catch (std::bad_alloc const&) {
  return {};
}

}  // namespace quorvex::css

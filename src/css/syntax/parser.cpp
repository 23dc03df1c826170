// Parsing of component values, declarations and rules (CSS Syntax Level 3, section 5).
// Nesting is handled with an explicit stack: the input decides the depth, not the C++ stack.
#include "css/syntax.hpp"

#include "base/guard.hpp"
#include "base/text.hpp"
#include "syntax/declarations.hpp"

namespace quorvex::css {

using detail::ascii_iequals;
using detail::ascii_lower_in_place;

namespace {

// Expects a token type accepted by opens(); the default would answer RightParen for anything else.
// The two functions have to change together if a new opening token is added.
TokenType closer_of(TokenType open) {
  switch (open) {
    case TokenType::LeftBrace: return TokenType::RightBrace;
    case TokenType::LeftBracket: return TokenType::RightBracket;
    default: return TokenType::RightParen;  // LeftParen and Function
  }
}

bool opens(TokenType t) {
  return t == TokenType::Function || t == TokenType::LeftBrace || t == TokenType::LeftBracket ||
         t == TokenType::LeftParen;
}

}  // namespace

namespace {

// The sibling run [first, last) of `from` as a list of its own.
ComponentValues copy_values(ComponentValues const& from, uint32_t first, uint32_t last) {
  // `next` holds indices into the list it came from, so each is rebased: copied from a run that
  // starts at 5, a value whose next is 7 gets 2. Descendants lie between a value and its next
  // sibling, so they come along with the run.
  ComponentValues out(from.begin() + first, from.begin() + last);
  for (auto& cv : out) cv.next -= first;
  return out;
}

}  // namespace

// Loads the first token, so that cur_ is the next unread token whenever a parsing method starts.
SyntaxParser::SyntaxParser(std::string_view text, TokenizerOptions options) : tokens_(text, options) { advance(); }

void SyntaxParser::skip_whitespace() {
  while (cur_.type == TokenType::Whitespace) advance();
}

// Appends one value and its descendants to a flat list, parents before children. `next` is the
// index of the following sibling, and closing tokens are not stored: `f(a)` yields f at 0 with
// next 2, and a at 1 with next 2. The caller must rule out Eof first, because with nothing open an
// Eof token would be appended like any other.
void SyntaxParser::consume_component_value(ComponentValues& out) {
  // open_ holds the indices of the functions and blocks not yet closed, innermost last.
  open_.clear();
  for (;;) {
    if (!open_.empty()) {
      if (cur_.type == TokenType::Eof) {
        auto end = static_cast<uint32_t>(source().size());
        // Input that ends early closes all open values at once: they share the same next and the
        // same end, the size of the source.
        for (uint32_t idx : open_) {
          out[idx].next = static_cast<uint32_t>(out.size());
          out[idx].end = end;
          out[idx].closed = false;
        }
        open_.clear();
        return;
      }
      ComponentValue& top = out[open_.back()];
      // Only the innermost opener's own closing token ends it. A mismatched one, such as `)`
      // inside `[`, falls through and is stored as an ordinary value.
      if (cur_.type == closer_of(top.token.type)) {
        top.next = static_cast<uint32_t>(out.size());
        top.end = cur_.end;
        top.closed = true;
        open_.pop_back();
        advance();
        if (open_.empty()) return;
        continue;
      }
    }
    auto idx = static_cast<uint32_t>(out.size());
    bool is_open = opens(cur_.type);
    out.emplace_back();
    ComponentValue& cv = out.back();
    cv.token = cur_;
    cv.end = cv.token.end;
    // Final for a token without children. For an opener it is provisional and is overwritten when
    // its closing token or the end of input is reached.
    cv.next = idx + 1;
    // Stores an index and not a pointer, since appending children may reallocate `out`.
    if (is_open) open_.push_back(idx);
    advance();
    if (open_.empty()) return;
  }
}

// Reads values up to `closer`, which is consumed but not stored; false means the input ended
// first. Closing tokens of nested blocks are taken inside consume_component_value(), so one seen
// here belongs to the block being read.
bool SyntaxParser::consume_contents(ComponentValues& out, TokenType closer, uint32_t& closer_begin) {
  for (;;) {
    if (cur_.type == TokenType::Eof) {
      closer_begin = static_cast<uint32_t>(source().size());
      return false;
    }
    if (cur_.type == closer) {
      closer_begin = cur_.begin;
      advance();
      return true;
    }
    consume_component_value(out);
  }
}

// Reads to the end of input. A closing token with no opener does not stop the loop; it becomes a
// value of its own.
ComponentValues SyntaxParser::component_values() {
  return detail::or_on_failure<ComponentValues>(ComponentValues(), [&]() -> ComponentValues {
    ComponentValues out;
    while (cur_.type != TokenType::Eof) consume_component_value(out);
    return out;
  });
}

SyntaxError SyntaxParser::component_value(ComponentValues& out) {
  return detail::or_on_failure<SyntaxError>(SyntaxError::Invalid, [&]() -> SyntaxError {
    skip_whitespace();
    if (cur_.type == TokenType::Eof) return SyntaxError::Empty;
    consume_component_value(out);
    skip_whitespace();
    // With ExtraInput the value already read stays in `out`, so the return code has to be looked
    // at before the list is used.
    return cur_.type == TokenType::Eof ? SyntaxError::None : SyntaxError::ExtraInput;
  });
}

// At the `{` that ends a rule's prelude: reads the block up to its matching `}` (or the end).
bool SyntaxParser::consume_rule_block(SyntaxRule& r) {
  // For `a{b}` the offsets come out as prelude_end 1, block_begin 2, block_end 3 and end 4.
  // Without the closing brace, block_end and end are both the size of the source.
  r.prelude_end = cur_.begin;
  r.block_begin = cur_.end;
  r.has_block = true;
  advance();
  bool closed = consume_contents(r.block, TokenType::RightBrace, r.block_end);
  r.end = closed ? r.block_end + 1 : r.block_end;
  return true;
}

// Every way out returns true: an at-rule may end at a semicolon, after its block, or at the end of
// input.
bool SyntaxParser::consume_at_rule(SyntaxRule& r) {
  r.at_rule = true;
  r.name = cur_.value;
  r.begin = cur_.begin;
  r.prelude_begin = cur_.end;
  advance();
  for (;;) {
    if (cur_.type == TokenType::Semicolon) {
      // The semicolon lies outside the prelude but inside the rule's source span.
      r.prelude_end = cur_.begin;
      r.end = cur_.end;
      advance();
      return true;
    }
    if (cur_.type == TokenType::Eof) {
      r.prelude_end = r.end = static_cast<uint32_t>(source().size());
      return true;
    }
    // Only a brace at the prelude's own level starts the block. One inside parentheses or brackets
    // has already been consumed as part of that value.
    if (cur_.type == TokenType::LeftBrace) return consume_rule_block(r);
    consume_component_value(r.prelude);
  }
}

// Unlike an at-rule, a semicolon does not end this one; it goes into the prelude like any other
// token. Reaching the end of input before a `{` is the failure case.
bool SyntaxParser::consume_qualified_rule(SyntaxRule& r) {
  r.at_rule = false;
  r.begin = r.prelude_begin = cur_.begin;
  for (;;) {
    if (cur_.type == TokenType::Eof) return false;
    if (cur_.type == TokenType::LeftBrace) return consume_rule_block(r);
    consume_component_value(r.prelude);
  }
}

// The return value tells whether an item was produced, not whether it is valid: a malformed rule
// gives true with an Error item, so a caller's loop must check the kind.
bool SyntaxParser::next_rule(bool top_level, SyntaxItem& item) {
  return detail::or_on_failure<bool>(false, [&]() -> bool {
    for (;;) {
      switch (cur_.type) {
        case TokenType::Whitespace: advance(); continue;
        case TokenType::Eof: return false;
        case TokenType::Cdo:
        case TokenType::Cdc:
          // Below the top level `<!--` and `-->` are not skipped; they begin the prelude of a
          // qualified rule.
          if (top_level) {
            advance();
            continue;
          }
          break;
        default: break;
      }
      // Reset the item but keep its vectors' capacity: a stylesheet reuses one item for
      // all its rules.
      SyntaxRule& r = item.rule;
      // rules() moves the item out after each call, and clear() also brings the moved-from vectors
      // back to a known empty state.
      r.prelude.clear();
      r.block.clear();
      r.name = {};
      r.at_rule = r.has_block = false;
      r.begin = r.end = r.prelude_begin = r.prelude_end = r.block_begin = r.block_end = 0;
      item.declaration = SyntaxDeclaration{};
      item.error = SyntaxError::None;
      item.kind = SyntaxItem::Kind::Rule;
      bool ok = cur_.type == TokenType::AtKeyword ? consume_at_rule(r) : consume_qualified_rule(r);
      // Only a qualified rule that ran into the end of input fails. Nothing is left to read after
      // it, so an Error item is the last one of the list.
      if (!ok) {
        item.kind = SyntaxItem::Kind::Error;
        item.error = SyntaxError::Invalid;
        r.prelude.clear();
        r.block.clear();
      }
      return true;
    }
  });
}

std::vector<SyntaxItem> SyntaxParser::rules(bool top_level) {
  return detail::or_on_failure<std::vector<SyntaxItem>>(std::vector<SyntaxItem>(), [&]() -> std::vector<SyntaxItem> {
    std::vector<SyntaxItem> out;
    SyntaxItem item;
    while (next_rule(top_level, item)) out.push_back(std::move(item));
    return out;
  });
}

// Skips white space; at the end of input marks `item` as the Empty error.
bool SyntaxParser::empty_input(SyntaxItem& item) {
  skip_whitespace();
  if (cur_.type != TokenType::Eof) return false;
  item.error = SyntaxError::Empty;
  return true;
}

std::vector<SyntaxItem> SyntaxParser::rule_list() { return rules(false); }
std::vector<SyntaxItem> SyntaxParser::stylesheet() { return rules(true); }

SyntaxItem SyntaxParser::rule() {
  return detail::or_on_failure<SyntaxItem>(SyntaxItem(), [&]() -> SyntaxItem {
    SyntaxItem item;
    if (empty_input(item)) return item;
    item.kind = SyntaxItem::Kind::Rule;
    bool ok = cur_.type == TokenType::AtKeyword ? consume_at_rule(item.rule) : consume_qualified_rule(item.rule);
    if (!ok) {
      // Throws away the partly read prelude, so an error result carries no half-filled rule.
      item = SyntaxItem{};
      item.error = SyntaxError::Invalid;
      return item;
    }
    skip_whitespace();
    // Only white space may follow the rule: `a{} b{}` gives ExtraInput and not the first rule.
    if (cur_.type != TokenType::Eof) {
      item = SyntaxItem{};
      item.error = SyntaxError::ExtraInput;
    }
    return item;
  });
}

namespace detail {

// Works on positions only and copies nothing. It leaves d.kind and d.first alone; callers set the
// kind after a true result.
bool read_declaration(ComponentValues const& v, uint32_t first, uint32_t last, DeclarationSlice& d) {
  if (first >= last || v[first].token.type != TokenType::Ident) return false;
  uint32_t k = v[first].next;
  while (k < last && v[k].token.type == TokenType::Whitespace) k = v[k].next;
  if (k >= last || v[k].token.type != TokenType::Colon) return false;
  // The value starts directly after the colon, so leading white space belongs to both its span and
  // its sibling run.
  d.value_begin = v[k].token.end;
  k = v[k].next;
  // The value's last two non-whitespace siblings, to find a trailing `! important`.
  uint32_t last_item = last, prev_item = last;
  // An empty value is accepted: for `a:` the span begins and ends just past the colon.
  uint32_t value_end = d.value_begin;
  // Stepping through `next` visits siblings only, so an `important` inside a function or block is
  // not mistaken for the flag.
  for (uint32_t i = k; i < last; i = v[i].next) {
    value_end = v[i].end;
    if (v[i].token.type == TokenType::Whitespace) continue;
    // `last` is never a valid index within the run, so it stands for "none" in both variables.
    prev_item = last_item;
    last_item = i;
  }
  uint32_t cut = last;
  d.important = false;
  // White space was not recorded, so `! important` matches as well as `!important`. In `a: red
  // !important` the value starts at offset 2 and the cut falls on the `!` at 7, leaving " red "
  // with the space on each side.
  if (last_item != last && prev_item != last && v[last_item].token.type == TokenType::Ident &&
      ascii_iequals(v[last_item].token.value, "important") && v[prev_item].token.is_delim('!')) {
    d.important = true;
    cut = prev_item;
    value_end = v[prev_item].token.begin;
  }
  d.value_end = value_end;
  d.value_first = k;
  d.value_last = cut;
  return true;
}

}  // namespace detail

namespace {

// Turns positions into an item with its own lists. `slice` must have been made from this same `v`,
// since its indices mean nothing elsewhere.
SyntaxItem item_of(ComponentValues const& v, detail::DeclarationSlice const& slice) {
  using Kind = detail::DeclarationSlice::Kind;
  SyntaxItem item;
  Token const& t = v[slice.first].token;
  if (slice.kind == Kind::Declaration) {
    item.kind = SyntaxItem::Kind::Declaration;
    SyntaxDeclaration& d = item.declaration;
    d.name = t.value;
    d.begin = t.begin;
    d.important = slice.important;
    d.value_begin = slice.value_begin;
    d.value_end = slice.value_end;
    d.value = copy_values(v, slice.value_first, slice.value_last);
  } else if (slice.kind == Kind::AtRule) {
    item.kind = SyntaxItem::Kind::Rule;
    SyntaxRule& r = item.rule;
    r.at_rule = true;
    r.name = t.value;
    r.begin = t.begin;
    r.prelude_begin = t.end;
    r.prelude = copy_values(v, slice.prelude_first, slice.prelude_last);
    // The prelude's source span ends where the last of its siblings ends.
    r.prelude_end = t.end;
    // Without a block the span stops at the last prelude sibling, or at the at-keyword when there
    // is none.
    for (uint32_t j = slice.prelude_first; j < slice.prelude_last; j = v[j].next) r.prelude_end = v[j].end;
    if (slice.block != UINT32_MAX) {
      ComponentValue const& b = v[slice.block];
      // With a block the prelude reaches up to the brace, which also takes in a comment standing
      // just before it.
      r.prelude_end = b.token.begin;
      r.has_block = true;
      // Children follow their opener directly and stop at its next sibling, so an empty block
      // gives an empty run.
      r.block = copy_values(v, slice.block + 1, b.next);
      r.block_begin = b.content_begin();
      r.block_end = b.content_end();
    }
    r.end = slice.end;
  } else {
    item.error = SyntaxError::Invalid;
  }
  return item;
}

}  // namespace

// Works on the list passed in and leaves the parser's own position alone.
std::vector<SyntaxItem> SyntaxParser::declarations_of(ComponentValues const& values) const {
  return detail::or_on_failure<std::vector<SyntaxItem>>(std::vector<SyntaxItem>(), [&]() -> std::vector<SyntaxItem> {
    std::vector<SyntaxItem> out;
    detail::split_declarations(values, 0, static_cast<uint32_t>(values.size()),
                               [&](detail::DeclarationSlice const& slice) { out.push_back(item_of(values, slice)); });
    return out;
  });
}

std::vector<SyntaxItem> SyntaxParser::declaration_list() {
  return detail::or_on_failure<std::vector<SyntaxItem>>(std::vector<SyntaxItem>(), [&]() -> std::vector<SyntaxItem> {
    // Uses up the rest of the input before splitting it, so the parser is at its end afterwards.
    ComponentValues all = component_values();
    return declarations_of(all);
  });
}

// Takes the whole remaining input as one declaration. Semicolons do not split it: `a:b;c:d` has
// the value `b;c:d`, where declaration_list() would give two items.
SyntaxItem SyntaxParser::declaration() {
  return detail::or_on_failure<SyntaxItem>(SyntaxItem(), [&]() -> SyntaxItem {
    SyntaxItem item;
    if (empty_input(item)) return item;
    if (cur_.type != TokenType::Ident) {
      item.error = SyntaxError::Invalid;
      return item;
    }
    ComponentValues all = component_values();
    // empty_input() has skipped leading white space, so the identifier checked above is at index
    // 0.
    auto const n = static_cast<uint32_t>(all.size());
    detail::DeclarationSlice slice;
    if (!detail::read_declaration(all, 0, n, slice)) {
      item.error = SyntaxError::Invalid;
      return item;
    }
    // read_declaration() does not set the kind, and item_of() would turn the default Error into an
    // Invalid item.
    slice.kind = detail::DeclarationSlice::Kind::Declaration;
    return item_of(all, slice);
  });
}

ComponentValueList parse_component_values(std::string_view text, TokenizerOptions options) {
  return detail::or_on_failure<ComponentValueList>(ComponentValueList(), [&]() -> ComponentValueList {
    SyntaxParser p(text, options);
    ComponentValueList out;
    out.values = p.component_values();
    // Token text may be a view into the tokenizer's storage. `p` is gone after the return, so the
    // list has to hold the storage itself.
    out.storage = p.storage();
    return out;
  });
}

// ---- An+B -----------------------------------------------------------------------------

namespace {

// The range is checked before the cast because converting an out-of-range double to an integer is
// undefined; 1e10 becomes 2147483647.
int32_t clamp32(double v) {
  if (v > 2147483647.0) return 2147483647;
  if (v < -2147483648.0) return -2147483647 - 1;
  return static_cast<int32_t>(v);
}

// "n-<digits>" (lower-cased), the digits returned in `digits`.
bool n_dash_digits(std::string_view s, int32_t& digits) {
  // At least one digit is required, so "n-" alone is left to the caller.
  if (s.size() < 3 || s[0] != 'n' || s[1] != '-') return false;
  double v = 0;
  for (size_t i = 2; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    // Summing in a double lets a long run of digits grow without integer overflow. The clamped
    // result is never negative, so the caller can negate it.
    v = v * 10 + (s[i] - '0');
  }
  digits = clamp32(v);
  return true;
}

bool is_integer(Token const& t) { return t.type == TokenType::Number && t.integer; }
// The sign is read from the text because the numeric value cannot tell `+3` from `3`.
bool is_signed(Token const& t) { return is_integer(t) && (t.repr[0] == '+' || t.repr[0] == '-'); }
bool is_signless(Token const& t) { return is_integer(t) && t.repr[0] != '+' && t.repr[0] != '-'; }

}  // namespace

// The tokenizer splits the same formula in different ways: `2n+1` is a dimension and a signed
// number, `2n-1` is one dimension with unit "n-1", and `2n - 1` is a dimension, a delimiter and a
// number. The first token gives `a` and sets `rest`, which says what may follow. `a` and `b` may
// have been written even when the result is false.
bool parse_an_plus_b(ComponentValues const& v, uint32_t first, uint32_t last, int32_t& a, int32_t& b) {
  return detail::or_on_failure<bool>(false, [&]() -> bool {
    // Non-whitespace items, each with a flag for whitespace before it.
    struct Item {
      Token const* t;
      bool ws_before;
    };
    std::vector<Item> items;
    bool ws = false;
    for (uint32_t i = first; i < last; i = v[i].next) {
      if (v[i].token.type == TokenType::Whitespace) {
        ws = true;
        continue;
      }
      if (v[i].has_children()) return false;
      items.push_back({&v[i].token, ws});
      ws = false;
    }
    if (items.empty()) return false;
    size_t at = 0;
    Token const& t0 = *items[0].t;
    enum class Rest { End, AfterN, AfterNDash } rest;
    a = b = 0;
    if (t0.type == TokenType::Ident && items.size() == 1) {
      if (ascii_iequals(t0.value, "odd")) {
        a = 2;
        b = 1;
        return true;
      }
      if (ascii_iequals(t0.value, "even")) {
        a = 2;
        b = 0;
        return true;
      }
    }
    if (is_integer(t0)) {
      if (items.size() != 1) return false;
      // A lone integer has no n part: `5` gives a = 0 and b = 5.
      b = clamp32(t0.number);
      return true;
    }
    // "n", "n-" or "n-<digits>" (lower case): what follows decides the rest.
    auto n_form = [&](std::string_view s) {
      int32_t digits;
      if (s == "n") {
        rest = Rest::AfterN;
      } else if (s == "n-") {
        rest = Rest::AfterNDash;
      } else if (n_dash_digits(s, digits)) {
        // Here the number is already part of the name: "n-3" sets b to -3 and allows nothing after
        // it.
        b = -digits;
        rest = Rest::End;
      } else {
        return false;
      }
      return true;
    };
    if (t0.type == TokenType::Dimension && t0.integer) {
      std::string unit(t0.value);
      ascii_lower_in_place(unit);
      a = clamp32(t0.number);
      if (!n_form(unit)) return false;
      at = 1;
    } else {
      bool plus = false;
      Token const* id = &t0;
      if (t0.is_delim('+')) {
        // `+n` arrives as a delimiter and an identifier that must touch; `+ n` is rejected.
        if (items.size() < 2 || items[1].ws_before || items[1].t->type != TokenType::Ident) return false;
        plus = true;
        id = items[1].t;
        at = 2;
      } else if (t0.type == TokenType::Ident) {
        at = 1;
      } else {
        return false;
      }
      std::string s(id->value);
      ascii_lower_in_place(s);
      a = 1;
      // A leading minus belongs to the identifier: `-n-3` gives a = -1 and leaves "n-3" for
      // n_form(). After a plus it is kept, so `+-n` fails there.
      if (!plus && !s.empty() && s[0] == '-') {
        a = -1;
        s.erase(0, 1);
      }
      if (!n_form(s)) return false;
    }
    size_t left = items.size() - at;
    switch (rest) {
      case Rest::End: return left == 0;
      case Rest::AfterNDash:
        // The minus was part of the name, so the number may not bring a sign: `n- 3` gives b = -3,
        // `n- +3` is rejected.
        if (left != 1 || !is_signless(*items[at].t)) return false;
        b = clamp32(-items[at].t->number);
        return true;
      case Rest::AfterN:
        if (left == 0) return true;
        if (left == 1) {
          // The sign is the only thing joining the parts, so `2n 3` is rejected while `2n +3` is
          // accepted.
          if (!is_signed(*items[at].t)) return false;
          b = clamp32(items[at].t->number);
          return true;
        }
        // A separate sign needs an unsigned number after it: `2n - 3` passes, `2n - -3` does not.
        if (left == 2 && (items[at].t->is_delim('+') || items[at].t->is_delim('-')) && is_signless(*items[at + 1].t)) {
          double n = items[at + 1].t->number;
          b = clamp32(items[at].t->is_delim('-') ? -n : n);
          return true;
        }
        return false;
    }
    return false;
  });
}

}  // namespace quorvex::css

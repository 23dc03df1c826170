// Sections: 1 tokens, 2 values and features, 3 the query evaluator, 4 blocks and signature.
#include "framework/style/media.hpp"

#include <algorithm>
#include <cmath>

#include "framework/style/calc.hpp"
#include "framework/style/css_chars.hpp"
#include "framework/style/css_length.hpp"
#include "framework/style/css_number.hpp"
#include "framework/style/css_readers.hpp"

namespace quorvex::detail {
namespace {

using css::TokenType;

// Kleene logic of Media Queries Level 4: "unknown" survives not, and / or let a decided side win.
enum class Tri : uint8_t { False, True, Unknown };
Tri tri(bool b) { return b ? Tri::True : Tri::False; }
Tri tri_not(Tri t) { return t == Tri::Unknown ? t : tri(t == Tri::False); }
Tri tri_and(Tri a, Tri b) {
  if (a == Tri::False || b == Tri::False) return Tri::False;
  return a == Tri::Unknown || b == Tri::Unknown ? Tri::Unknown : Tri::True;
}
Tri tri_or(Tri a, Tri b) {
  if (a == Tri::True || b == Tri::True) return Tri::True;
  return a == Tri::Unknown || b == Tri::Unknown ? Tri::Unknown : Tri::False;
}

// ---------------------------------------------------------------------------------------------
// 1. Tokens: a prelude without white space, with the index of the token that closes each "("
// and function (the end of the list when it is never closed).

struct MediaTokens {
  std::vector<css::Token> tokens;
  // Parallel to `tokens`. Entries of tokens that open nothing stay 0, so an entry means something
  // only where opens_group is true.
  std::vector<size_t> close;
  std::string source;        // the tokenizer's normalised text, which token offsets refer to
  css::TextStorage storage;  // the tokenizer's storage: the tokens' text is views into it

  size_t size() const { return tokens.size(); }
  bool opens_group(size_t i) const {
    return tokens[i].type == TokenType::LeftParen || tokens[i].type == TokenType::Function;
  }
  // The index past token i, or past the group it opens.
  size_t skip(size_t i) const { return opens_group(i) ? std::min(close[i] + 1, size()) : i + 1; }
};

// Keeps a stack of the open groups' indices; each ")" closes the innermost one. "(width > 600px)"
// becomes five tokens, with close[0] = 4.
MediaTokens tokenize(std::string_view text) {
  MediaTokens out;
  css::Tokenizer tokenizer(text);
  std::vector<size_t> open;
  for (css::Token t = tokenizer.next(); t.type != TokenType::Eof; t = tokenizer.next()) {
    // Without white space tokens, the evaluator can look at direct neighbours such as begin + 1.
    if (t.type == TokenType::Whitespace) continue;
    size_t index = out.tokens.size();
    bool opens = t.type == TokenType::LeftParen || t.type == TokenType::Function;
    bool closes = t.type == TokenType::RightParen;
    out.tokens.push_back(std::move(t));
    out.close.push_back(0);
    if (opens) {
      open.push_back(index);
    } else if (closes && !open.empty()) {
      out.close[open.back()] = index;
      open.pop_back();
    }
  }
  for (size_t o : open) out.close[o] = out.tokens.size();
  // Token offsets count in the tokenizer's text, which may differ from `text`, so calc_value must
  // cut from this copy. The storage is handed on as well because the tokens' views have to outlive
  // the tokenizer.
  out.source = std::string(tokenizer.source());
  out.storage = tokenizer.storage();
  return out;
}

bool is_ident(css::Token const& t, std::string_view name) {
  return t.type == TokenType::Ident && iequals_ascii(t.value, name);
}

// ---------------------------------------------------------------------------------------------
// 2. Values and features.

struct MediaValue {
  enum class Kind : uint8_t { Invalid, Number, Dimension, Ident, Ratio } kind = Kind::Invalid;
  // For a Ratio this is the numerator. A plain Number keeps denominator 1, so "aspect-ratio: 2" is
  // compared as 2/1.
  double number = 0;
  double denominator = 1;  // Ratio
  std::string text;        // the unit of a Dimension, the name of an Ident
};

MediaValue single_token_value(css::Token const& t) {
  MediaValue v;
  v.number = t.number;
  switch (t.type) {
    case TokenType::Number: v.kind = MediaValue::Kind::Number; break;
    case TokenType::Dimension:
      v.kind = MediaValue::Kind::Dimension;
      v.text = t.value;
      break;
    case TokenType::Ident:
      v.kind = MediaValue::Kind::Ident;
      // Lowercased here so that FeatureEvaluator::discrete can compare keywords with ==.
      v.text = ascii_lower(t.value);
      break;
    default: break;
  }
  return v;
}

enum class Feature : uint8_t { Unknown, Width, Height, AspectRatio, Orientation, Hover, Pointer };
enum class Comparison : uint8_t { Less, LessEqual, Equal, GreaterEqual, Greater };

struct FeatureName {
  Feature feature = Feature::Unknown;
  int8_t prefix = 0;  // -1 max-, 1 min-, 0 none
};

// Only these features accept the min- and max- prefixes and the comparison operators.
bool is_range_feature(Feature f) { return f == Feature::Width || f == Feature::Height || f == Feature::AspectRatio; }

// Strips the prefix, then looks the rest up: "min-width" gives Width with prefix 1. A prefix on a
// discrete feature, as in "min-hover", leaves the feature Unknown, so callers need no check of
// their own for that.
FeatureName feature_by_name(std::string_view name) {
  FeatureName out;
  if (istarts_with_ascii(name, "min-"))
    out.prefix = 1, name.remove_prefix(4);
  else if (istarts_with_ascii(name, "max-"))
    out.prefix = -1, name.remove_prefix(4);
  struct Entry {
    std::string_view name;
    Feature feature;
  };
  static constexpr Entry kFeatures[] = {
      {"width", Feature::Width},
      {"height", Feature::Height},
      {"aspect-ratio", Feature::AspectRatio},
      {"orientation", Feature::Orientation},
      {"hover", Feature::Hover},
      {"any-hover", Feature::Hover},
      {"pointer", Feature::Pointer},
      {"any-pointer", Feature::Pointer},
  };
  for (Entry const& e : kFeatures)
    if (iequals_ascii(name, e.name) && (is_range_feature(e.feature) || out.prefix == 0)) out.feature = e.feature;
  return out;
}

// Mirrors the comparison for swapped operands; it does not negate it. "600px <= width" becomes
// "width >= 600px", and Equal stays as it is.
Comparison flipped(Comparison c) {
  switch (c) {
    case Comparison::Less: return Comparison::Greater;
    case Comparison::LessEqual: return Comparison::GreaterEqual;
    case Comparison::GreaterEqual: return Comparison::LessEqual;
    case Comparison::Greater: return Comparison::Less;
    default: return c;
  }
}

// `a` compared with `b` (both non-negative products for ratios).
bool compare(double a, Comparison c, double b) {
  switch (c) {
    case Comparison::Less: return a < b;
    case Comparison::LessEqual: return a <= b;
    case Comparison::Equal: return a == b;
    case Comparison::GreaterEqual: return a >= b;
    case Comparison::Greater: return a > b;
  }
  return false;
}

class FeatureEvaluator {
 public:
  explicit FeatureEvaluator(MediaViewport viewport) : viewport_(viewport) {}

  // "(name)": whether the feature is not zero or "none".
  Tri boolean(Feature f) const {
    switch (f) {
      case Feature::Width: return tri(viewport_.width != 0);
      case Feature::Height: return tri(viewport_.height != 0);
      case Feature::AspectRatio:
      case Feature::Orientation:
      // True to agree with discrete(), which answers hover with "hover" and pointer with "fine",
      // never with "none".
      case Feature::Hover:
      case Feature::Pointer: return Tri::True;
      default: return Tri::Unknown;
    }
  }

  // The feature compared with a value, "feature <c> value".
  Tri range(Feature f, Comparison c, MediaValue const& v) const {
    if (f == Feature::AspectRatio) return ratio(c, v);
    double px = 0;
    // A value that cannot be turned into px gives Unknown rather than False, because a surrounding
    // "not" would turn False into a match.
    if (!is_range_feature(f) || !length_px(v, px)) return Tri::Unknown;
    return tri(compare(f == Feature::Width ? viewport_.width : viewport_.height, c, px));
  }

  // "name: value" of a discrete feature.
  Tri discrete(Feature f, MediaValue const& v) const {
    if (v.kind != MediaValue::Kind::Ident) return Tri::Unknown;
    switch (f) {
      case Feature::Orientation:
        // A square viewport counts as portrait: at 800 by 800 the left side is true, so "portrait"
        // is True and "landscape" is False.
        if (v.text == "portrait" || v.text == "landscape")
          return tri((viewport_.height >= viewport_.width) == (v.text == "portrait"));
        return Tri::Unknown;
      case Feature::Hover:
        if (v.text == "hover" || v.text == "none") return tri(v.text == "hover");
        return Tri::Unknown;
      case Feature::Pointer:
        if (v.text == "fine" || v.text == "coarse" || v.text == "none") return tri(v.text == "fine");
        return Tri::Unknown;
      default: return Tri::Unknown;
    }
  }

 private:
  MediaViewport viewport_;

  bool length_px(MediaValue const& v, double& px) const {
    // Zero is the one number that may stand without a unit: "(min-width: 0)" is a length, while
    // "(min-width: 600)" ends up Unknown.
    if (v.kind == MediaValue::Kind::Number && v.number == 0) {
      px = 0;
      return true;
    }
    if (v.kind != MediaValue::Kind::Dimension) return false;
    css::Unit unit = css::length_unit_by_name(v.text);
    return unit != css::Unit::None &&
           css_length_to_px(unit, px, nullptr, v.number, kRemPx, viewport_.width, viewport_.height);
  }

  // width / height against n / d, compared as width·d against height·n.
  Tri ratio(Comparison c, MediaValue const& v) const {
    // Cross multiplication needs no division, so a zero height or denominator is no special case,
    // but it keeps the direction of the comparison only for non-negative factors; hence the sign
    // checks. Example: 1600 by 900 against 16/9 compares 1600 * 9 with 900 * 16, both 14400, so
    // equality holds exactly.
    if ((v.kind != MediaValue::Kind::Number && v.kind != MediaValue::Kind::Ratio) || v.number < 0 || v.denominator < 0)
      return Tri::Unknown;
    return tri(compare(double(viewport_.width) * v.denominator, c, double(viewport_.height) * v.number));
  }
};

// ---------------------------------------------------------------------------------------------
// 3. The query evaluator: recursive descent over [pos_, end_), nesting capped.

class QueryEvaluator {
 public:
  QueryEvaluator(MediaTokens const& t, MediaViewport viewport) : t_(t), viewport_(viewport), features_(viewport) {}

  bool list_matches() {
    // An empty prelude applies to every viewport. This must come first, since query_matches treats
    // an empty range as a failure.
    if (t_.size() == 0) return true;
    size_t begin = 0;
    // Stepping with skip() jumps over whole groups, so only commas outside parentheses and
    // functions separate queries. The first query that matches decides.
    for (size_t i = 0; i < t_.size(); i = t_.skip(i)) {
      if (t_.tokens[i].type != TokenType::Comma) continue;
      if (query_matches(begin, i)) return true;
      begin = i + 1;
    }
    // The query after the last comma. With a trailing comma this range is empty and fails, which
    // leaves the queries before it unaffected.
    return query_matches(begin, t_.size());
  }

 private:
  MediaTokens const& t_;
  MediaViewport viewport_;
  FeatureEvaluator features_;
  size_t pos_ = 0, end_ = 0;
  bool failed_ = false;  // the query does not parse: it matches nothing

  bool at_end() const { return pos_ >= end_; }
  css::Token const& cur() const { return t_.tokens[pos_]; }
  bool at_ident(std::string_view name) const { return !at_end() && is_ident(cur(), name); }
  // Moving to the end stops the and/or loops in condition(). The returned False is only a
  // placeholder: tri_not may turn it into True on the way out, so it is `failed_` that
  // query_matches must check.
  Tri fail() {
    failed_ = true;
    pos_ = end_;
    return Tri::False;
  }

  bool query_matches(size_t begin, size_t end) {
    pos_ = begin;
    end_ = end;
    // Reset for each query, so one that does not parse cannot spoil the others in the list.
    failed_ = false;
    Tri r = begin == end ? fail() : query();
    // Tokens left over mean the query did not parse as a whole, and Unknown counts as no match.
    return !failed_ && at_end() && r == Tri::True;
  }

  Tri query() {
    // Tells "not screen" from "not (hover)": only before an identifier does the word belong to the
    // media type. Before a parenthesis it is left in place for condition() to read.
    bool type_follows = pos_ + 1 < end_ && t_.tokens[pos_ + 1].type == TokenType::Ident;
    bool negate = at_ident("not") && type_follows;
    if (negate || (at_ident("only") && type_follows)) ++pos_;
    if (at_end() || cur().type != TokenType::Ident || at_ident("not")) return negate ? fail() : condition(true, 0);
    Tri r = media_type();
    if (!at_end()) {
      if (!at_ident("and")) return fail();
      ++pos_;
      // `or` is not allowed after a media type: "screen and (hover) or (pointer)" fails at the end
      // of condition().
      r = tri_and(r, condition(false, 0));
    }
    // The negation covers the whole query, not just the type: "not screen and (hover)" is not
    // (screen and hover), which is False here.
    return negate ? tri_not(r) : r;
  }

  Tri media_type() {
    std::string_view const name = cur().value;
    ++pos_;
    for (std::string_view reserved : {"not", "and", "or", "only", "layer"})
      if (iequals_ascii(name, reserved)) return fail();
    // Other media types are False, not Unknown, so "not print" matches.
    return tri(iequals_ascii(name, "all") || iequals_ascii(name, "screen"));
  }

  Tri condition(bool allow_or, int depth) {
    // Each level of parentheses recurses through here, so this limit bounds the stack depth.
    if (depth > kMaxMediaNesting) return fail();
    if (at_ident("not")) {
      ++pos_;
      // `not` takes exactly one group. In "not (hover) and (pointer)" the "and" stays unread, and
      // the caller then sees that the range was not used up.
      return tri_not(in_parens(depth));
    }
    Tri r = in_parens(depth);
    if (at_ident("and")) {
      while (at_ident("and")) ++pos_, r = tri_and(r, in_parens(depth));
    } else if (allow_or && at_ident("or")) {
      while (at_ident("or")) ++pos_, r = tri_or(r, in_parens(depth));
    }
    if (at_ident("and") || at_ident("or")) return fail();  // and and or mixed without parentheses
    return r;
  }

  Tri in_parens(int depth) {
    if (at_end()) return fail();
    size_t open = pos_;
    if (cur().type == TokenType::Function) {  // general enclosed
      // The function is stepped over unread. Being Unknown, it still lets the other side of an
      // "or" decide the result.
      pos_ = t_.skip(open);
      return Tri::Unknown;
    }
    if (cur().type != TokenType::LeftParen) return fail();
    // An unclosed group has the token count as its `close`, so "(width > 600px" is read as if it
    // were closed at the end of the text. `pos_` moves past the group before its content is read,
    // which is the position parens_content restores.
    size_t close = t_.close[open];
    pos_ = std::min(close + 1, t_.size());
    if (pos_ > end_) return fail();
    return parens_content(open + 1, std::min(close, end_), depth + 1);
  }

  // A nested condition, a feature, or anything else (unknown).
  Tri parens_content(size_t begin, size_t end, int depth) {
    if (begin == end) return Tri::Unknown;
    css::Token const& first = t_.tokens[begin];
    // Anything that starts with neither "(" nor "not" is tried as a feature, including a leading
    // function as in "(calc(1px + 2px) < width)".
    if (first.type != TokenType::LeftParen && !is_ident(first, "not")) return feature(begin, end);
    // condition() works on the members, so the outer range is saved and the group's own range put
    // in its place for the nested call.
    size_t saved_pos = pos_, saved_end = end_;
    bool saved_failed = failed_;
    pos_ = begin, end_ = end, failed_ = false;
    Tri r = condition(true, depth);
    // A nested condition that does not parse makes just this group Unknown; the outer query goes
    // on.
    bool nested_ok = !failed_ && at_end();
    bool too_deep = depth > kMaxMediaNesting;
    // Restoring `failed_` would hide that the depth limit was hit, so `too_deep` carries that
    // failure out to the condition around this group.
    pos_ = saved_pos, end_ = saved_end, failed_ = saved_failed || too_deep;
    return nested_ok ? r : Tri::Unknown;
  }

  // ---- features

  Tri feature(size_t begin, size_t end) {
    css::Token const& first = t_.tokens[begin];
    if (end - begin == 1 && first.type == TokenType::Ident) {
      FeatureName f = feature_by_name(first.value);
      // A prefixed name needs a value, so "(min-width)" alone is Unknown.
      return f.prefix == 0 ? features_.boolean(f.feature) : Tri::Unknown;
    }
    // A lone identifier has returned above, so begin + 1 lies inside the group. For "(width:)" the
    // value range is empty and value_of gives Invalid.
    if (first.type == TokenType::Ident && t_.tokens[begin + 1].type == TokenType::Colon)
      return plain_feature(feature_by_name(first.value), value_of(begin + 2, end));
    return range_feature(begin, end);
  }

  Tri plain_feature(FeatureName f, MediaValue const& v) {
    if (f.feature == Feature::Unknown || v.kind == MediaValue::Kind::Invalid) return Tri::Unknown;
    if (!is_range_feature(f.feature)) return features_.discrete(f.feature, v);
    // Both prefixes include the bound: "(max-width: 600px)" still holds at a width of 600.
    Comparison c = f.prefix > 0 ? Comparison::GreaterEqual : f.prefix < 0 ? Comparison::LessEqual : Comparison::Equal;
    return features_.range(f.feature, c, v);
  }

  // "value op name", "name op value" or "value op name op value".
  Tri range_feature(size_t begin, size_t end) {
    struct Op {
      size_t at, length;
      Comparison c;
    };
    std::vector<Op> ops;
    // Groups are skipped, so operators inside a function are not counted.
    for (size_t i = begin; i < end; i = t_.skip(i)) {
      Op op{i, 1, Comparison::Equal};
      if (!comparison_at(i, end, op.length, op.c)) continue;
      ops.push_back(op);
      // Moves to the operator's last token; the loop's skip() then steps past it. For ">=" at
      // index 3, i becomes 4 and then 5.
      i += op.length - 1;
    }
    if (ops.empty() || ops.size() > 2) return Tri::Unknown;
    auto segment_is_name = [&](size_t b, size_t e) { return e - b == 1 && t_.tokens[b].type == TokenType::Ident; };
    Op const& op1 = ops[0];
    if (ops.size() == 1) {
      size_t right = op1.at + op1.length;
      if (segment_is_name(begin, op1.at)) return ranged(t_.tokens[begin].value, op1.c, value_of(right, end));
      // ranged() expects the feature on the left, so a value written first needs the mirrored
      // operator.
      if (segment_is_name(right, end)) return ranged(t_.tokens[right].value, flipped(op1.c), value_of(begin, op1.at));
      return Tri::Unknown;
    }
    Op const& op2 = ops[1];
    size_t name_at = op1.at + op1.length;
    bool both_less = is_less(op1.c) && is_less(op2.c), both_greater = is_greater(op1.c) && is_greater(op2.c);
    // Both operators must point the same way; "400px < width > 200px" and any use of "=" in the
    // double form are Unknown.
    if (!segment_is_name(name_at, op2.at) || !(both_less || both_greater)) return Tri::Unknown;
    std::string_view name = t_.tokens[name_at].value;
    // "400px <= width < 800px" is evaluated as width >= 400px and width < 800px.
    return tri_and(ranged(name, flipped(op1.c), value_of(begin, op1.at)),
                   ranged(name, op2.c, value_of(op2.at + op2.length, end)));
  }

  static bool is_less(Comparison c) { return c == Comparison::Less || c == Comparison::LessEqual; }
  static bool is_greater(Comparison c) { return c == Comparison::Greater || c == Comparison::GreaterEqual; }

  Tri ranged(std::string_view name, Comparison c, MediaValue const& v) {
    FeatureName f = feature_by_name(name);
    // Prefixes and operators do not combine: "(min-width > 600px)" is Unknown.
    if (f.prefix != 0 || !is_range_feature(f.feature) || v.kind == MediaValue::Kind::Invalid) return Tri::Unknown;
    return features_.range(f.feature, c, v);
  }

  bool comparison_at(size_t i, size_t end, size_t& length, Comparison& c) const {
    css::Token const& t = t_.tokens[i];
    bool equals_follows = i + 1 < end && t_.tokens[i + 1].is_delim('=');
    length = equals_follows ? 2 : 1;
    if (t.is_delim('<'))
      c = equals_follows ? Comparison::LessEqual : Comparison::Less;
    else if (t.is_delim('>'))
      c = equals_follows ? Comparison::GreaterEqual : Comparison::Greater;
    else if (t.is_delim('='))
      c = Comparison::Equal, length = 1;
    else
      return false;
    return true;
  }

  // One value: a number, dimension or identifier, a ratio "a / b", or calc() of lengths.
  MediaValue value_of(size_t begin, size_t end) const {
    size_t n = end - begin;
    if (n == 1) return single_token_value(t_.tokens[begin]);
    if (n == 3 && t_.tokens[begin].type == TokenType::Number && t_.tokens[begin + 1].is_delim('/') &&
        t_.tokens[begin + 2].type == TokenType::Number) {
      MediaValue v;
      v.kind = MediaValue::Kind::Ratio;
      v.number = t_.tokens[begin].number;
      v.denominator = t_.tokens[begin + 2].number;
      return v;
    }
    // The function must span the whole value; anything after its closing parenthesis makes the
    // value Invalid.
    if (n > 1 && t_.tokens[begin].type == TokenType::Function && t_.skip(begin) == end) return calc_value(begin, end);
    return {};
  }

  MediaValue calc_value(size_t begin, size_t end) const {
    if (!iequals_ascii(t_.tokens[begin].value, "calc")) return {};
    size_t text_begin = t_.tokens[begin].begin;
    // Cut from the source text and not rebuilt from the tokens, because those have lost the white
    // space that calc() requires around + and -.
    std::string_view text = std::string_view(t_.source).substr(text_begin, t_.tokens[end - 1].end - text_begin);
    std::string evaluated;
    evaluate_calc_text(evaluated, text, nullptr, kRemPx, viewport_.width, viewport_.height);
    MediaTokens result = tokenize(evaluated);
    // Only a result that comes down to one token is a value; otherwise it is Invalid, and the
    // feature becomes Unknown.
    return result.size() == 1 ? single_token_value(result.tokens[0]) : MediaValue{};
  }
};

// ---------------------------------------------------------------------------------------------
// 4. Blocks and signature.

// The px value of the number run at `i` followed by "px", "em" or "rem" (any case); -1 when the
// run or the unit is missing.
int32_t number_with_unit_px(std::string_view text, size_t i) {
  size_t run = i;
  while (run < text.size() && (is_ascii_digit(text[run]) || text[run] == '.')) ++run;
  // Only digits and dots count, so a sign or a calc() gives -1 as well.
  if (run == i) return -1;
  std::string_view rest = text.substr(run);
  double scale = 0;
  if (istarts_with_ascii(rest, "px"))
    scale = 1;
  else if (istarts_with_ascii(rest, "em") || istarts_with_ascii(rest, "rem"))
    scale = kRemPx;
  else
    return -1;
  NumberRead number = read_number(text.substr(i, run - i));
  // Fractions are cut off, not rounded: "600.9px" gives 600.
  return truncate_saturate<int32_t>(number.value * scale);
}

}  // namespace

// Gives the class's nested Tokens type the content of MediaTokens, which is local to this file's
// unnamed namespace.
struct MediaQuery::Tokens : MediaTokens {};

MediaQuery::MediaQuery(std::string_view prelude) {
  auto tokens = std::make_shared<Tokens>();
  // The prelude is tokenized once here; each matches() call only evaluates the stored tokens.
  static_cast<MediaTokens&>(*tokens) = tokenize(prelude);
  tokens_ = std::move(tokens);
}

bool MediaQuery::matches(MediaViewport viewport) const {
  // A query without tokens matches, just as one made from an empty prelude does.
  if (!tokens_) return true;
  return QueryEvaluator(*tokens_, viewport).list_matches();
}

bool media_query_matches(std::string_view prelude, MediaViewport viewport) {
  return MediaQuery(prelude).matches(viewport);
}

bool media_block_applies(MediaBlock const& block, MediaViewport viewport) { return block.query.matches(viewport); }

// A plain, case-sensitive text search that does not evaluate the query. In "(min-width: 600px) and
// (max-width: 900px)", "max-width" gives 900. Occurrences without a colon or a readable length are
// passed over, and -1 means none was found, as 0 is a valid result.
int32_t media_feature_px(std::string_view prelude, std::string_view feature) {
  // An empty name would be found at every position.
  if (feature.empty()) return -1;
  for (size_t at = prelude.find(feature); at != std::string_view::npos; at = prelude.find(feature, at + 1)) {
    size_t i = at + feature.size();
    while (i < prelude.size() && is_css_ws(prelude[i])) ++i;
    if (i >= prelude.size() || prelude[i] != ':') continue;
    ++i;
    while (i < prelude.size() && is_css_ws(prelude[i])) ++i;
    int32_t px = number_with_unit_px(prelude, i);
    if (px >= 0) return px;
  }
  return -1;
}

// Folds in the number of blocks and, in order, whether each applies, but nothing of their text.
// Signatures are therefore comparable only for the same block list: two viewports under which the
// same blocks apply give the same value.
uint64_t media_match_signature(std::span<MediaBlock const> blocks, MediaViewport viewport) {
  constexpr uint64_t kPrime = 0x100000001b3ull;
  uint64_t h = (uint64_t(blocks.size()) ^ 0x14650fb0739d0383ull) * kPrime;
  for (MediaBlock const& block : blocks) h = (h ^ uint64_t(media_block_applies(block, viewport) ? 1 : 0)) * kPrime;
  return h;
}

void record_media_blocks(css::Stylesheet const& sheet, std::vector<MediaBlock>& out) {
  for (css::Rule const& rule : sheet.rules) {
    if (rule.kind != css::Rule::Kind::At || !iequals_ascii(rule.at.name, "media")) continue;
    if (!rule.at.has_block || rule.at.block.empty()) continue;
    MediaBlock block;
    // -1 when the prelude has no such length. media_block_applies does not look at these two
    // numbers; it goes by `query` alone.
    block.min_width = media_feature_px(rule.at.prelude, "min-width");
    block.max_width = media_feature_px(rule.at.prelude, "max-width");
    block.css = rule.at.block;
    block.prelude = rule.at.prelude;
    block.query = MediaQuery(rule.at.prelude);
    block.sheet = rule.at.sheet;
    out.push_back(std::move(block));
  }
}

}  // namespace quorvex::detail

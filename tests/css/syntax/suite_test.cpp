// Runs the third-party CSS parsing suite (tests/data/css-parsing-tests) against our parser.
// Each file reports its pass count; cases we knowingly fail are listed below with the reason.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

#include "css/selector.hpp"
#include "css/stylesheet.hpp"
#include "css/syntax.hpp"
#include "json.hpp"

namespace quorvex::css {
namespace {

using testing::Json;
using testing::json_array;
using testing::json_bool;
using testing::json_number;
using testing::json_string;

// Converts what the parser produces into JSON in the suite's notation and compares it with the
// expected half of each input/expected pair. run_file reads a data file, run_case picks the parser
// entry point by file name, and item_json, list_json and value_json build the result. A second
// check ignores the expected halves: check_models renders each string input once through
// Stylesheet and once through SyntaxParser and compares the two texts. Both renderings must
// therefore use the same format, character for character.
Json error(char const* what) { return json_array({json_string("error"), json_string(what)}); }

// Strips only spaces, tabs and newlines. The result is a view into the caller's buffer, so that
// buffer has to outlive it.
std::string_view detail_trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\n')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n')) s.remove_suffix(1);
  return s;
}

// The unit goes last and only for dimensions: a Dimension token with repr "12", number 12, the
// integer flag and value "px" gives ["dimension", "12", 12, "integer", "px"].
Json number_json(char const* kind, Token const& t) {
  Json j = json_array(
      {json_string(kind), json_string(t.repr), json_number(t.number), json_string(t.integer ? "integer" : "number")});
  if (t.type == TokenType::Dimension) j.array.push_back(json_string(t.value));
  return j;
}

// Declared ahead because value_json and values_json call each other to descend into nested blocks.
void values_json(ComponentValues const& v, uint32_t first, uint32_t last, std::vector<Json>& out);

// Appends the value at index i, with its nested values, to out. The number of entries added
// varies: none for Eof, two for an unterminated string or url, otherwise one.
void value_json(ComponentValues const& v, uint32_t i, std::vector<Json>& out) {
  Token const& t = v[i].token;
  auto s = [](char const* x) { return json_string(x); };
  switch (t.type) {
    case TokenType::Ident: out.push_back(json_array({s("ident"), json_string(t.value)})); break;
    case TokenType::AtKeyword: out.push_back(json_array({s("at-keyword"), json_string(t.value)})); break;
    case TokenType::Hash:
      out.push_back(json_array({s("hash"), json_string(t.value), s(t.id_hash ? "id" : "unrestricted")}));
      break;
    case TokenType::String:
      out.push_back(json_array({s("string"), json_string(t.value)}));
      // The text read so far is kept, and the error follows it as a separate sibling entry rather
      // than replacing it.
      if (t.unterminated) out.push_back(error("eof-in-string"));
      break;
    case TokenType::BadString: out.push_back(error("bad-string")); break;
    case TokenType::Url:
      out.push_back(json_array({s("url"), json_string(t.value)}));
      if (t.unterminated) out.push_back(error("eof-in-url"));
      break;
    case TokenType::BadUrl: out.push_back(error("bad-url")); break;
    // A delimiter is written as a bare string instead of a tagged array. It is held as a code
    // point, so it has to be encoded before it can go into JSON.
    case TokenType::Delim: {
      std::string d;
      append_utf8(d, t.delim);
      out.push_back(json_string(d));
      break;
    }
    case TokenType::Number: out.push_back(number_json("number", t)); break;
    case TokenType::Percentage: out.push_back(number_json("percentage", t)); break;
    case TokenType::Dimension: out.push_back(number_json("dimension", t)); break;
    case TokenType::UnicodeRange:
      out.push_back(json_array({s("unicode-range"), json_number(t.range_start), json_number(t.range_end)}));
      break;
    case TokenType::Whitespace: out.push_back(s(" ")); break;
    case TokenType::Cdo: out.push_back(s("<!--")); break;
    case TokenType::Cdc: out.push_back(s("-->")); break;
    case TokenType::Colon: out.push_back(s(":")); break;
    case TokenType::Semicolon: out.push_back(s(";")); break;
    case TokenType::Comma: out.push_back(s(",")); break;
    case TokenType::IncludeMatch: out.push_back(s("~=")); break;
    case TokenType::DashMatch: out.push_back(s("|=")); break;
    case TokenType::PrefixMatch: out.push_back(s("^=")); break;
    case TokenType::SuffixMatch: out.push_back(s("$=")); break;
    case TokenType::SubstringMatch: out.push_back(s("*=")); break;
    case TokenType::Column: out.push_back(s("||")); break;
    // A closing bracket that gets here is printed as an error, so the flat list may hold one only
    // where it matches no opener. A matching closer stored among a block's children would show up
    // as a false error.
    case TokenType::RightBracket: out.push_back(error("]")); break;
    case TokenType::RightParen: out.push_back(error(")")); break;
    case TokenType::RightBrace: out.push_back(error("}")); break;
    case TokenType::Function: {
      Json f = json_array({s("function"), json_string(t.value)});
      // The arguments lie flat behind the function, from i + 1 up to its next index, and are
      // appended to the same array after the name. A function at 3 whose next is 6 owns entries 4
      // and 5.
      values_json(v, i + 1, v[i].next, f.array);
      out.push_back(std::move(f));
      break;
    }
    case TokenType::LeftBrace:
    case TokenType::LeftBracket:
    case TokenType::LeftParen: {
      // The array starts with the bracket pair as its label, and the block's contents follow in
      // that same array.
      Json b = json_array({s(t.type == TokenType::LeftBrace ? "{}" : t.type == TokenType::LeftBracket ? "[]" : "()")});
      values_json(v, i + 1, v[i].next, b.array);
      out.push_back(std::move(b));
      break;
    }
    case TokenType::Eof: break;
  }
}

// Prints the top-level values in [first, last). Stepping by next instead of by one skips
// descendants that value_json has already printed inside their parent; with ++i they would appear
// twice. The loop ends only because each next lies beyond its own index.
void values_json(ComponentValues const& v, uint32_t first, uint32_t last, std::vector<Json>& out) {
  for (uint32_t i = first; i < last; i = v[i].next) value_json(v, i, out);
}

Json list_json(ComponentValues const& v) {
  Json j = json_array();
  values_json(v, 0, static_cast<uint32_t>(v.size()), j.array);
  return j;
}

// Maps one parsed item to the suite's tagged array. For errors, whatever is neither Empty nor
// ExtraInput is reported as "invalid".
Json item_json(SyntaxItem const& item) {
  switch (item.kind) {
    case SyntaxItem::Kind::Error:
      return error(item.error == SyntaxError::Empty        ? "empty"
                   : item.error == SyntaxError::ExtraInput ? "extra-input"
                                                           : "invalid");
    case SyntaxItem::Kind::Declaration:
      return json_array({json_string("declaration"), json_string(item.declaration.name), list_json(item.declaration.value),
                          json_bool(item.declaration.important)});
    case SyntaxItem::Kind::Rule:
      // An at-rule that ended without a block gets a default Json, while one with an empty block
      // gets an empty array, so the two stay distinguishable. A qualified rule has no such case
      // and always prints its block.
      if (item.rule.at_rule)
        return json_array({json_string("at-rule"), json_string(item.rule.name), list_json(item.rule.prelude),
                            item.rule.has_block ? list_json(item.rule.block) : Json()});
      return json_array({json_string("qualified rule"), list_json(item.rule.prelude), list_json(item.rule.block)});
  }
  return {};
}

Json items_json(std::vector<SyntaxItem> const& items) {
  Json j = json_array();
  for (auto& it : items) j.array.push_back(item_json(it));
  return j;
}

// Used for the parsers in run_case only; the model comparisons construct theirs with default
// options.
TokenizerOptions suite_options() {
  TokenizerOptions o;
  o.unicode_ranges = true;  // the suite follows the draft that tokenized them
  return o;
}

std::string latin1_bytes(std::string const& utf8) {
  // Code points U+0000..U+00FF stand for bytes.
  std::string out;
  for (size_t i = 0; i < utf8.size(); ++i) {
    auto c = static_cast<unsigned char>(utf8[i]);
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else {
      // Joins a two-byte sequence into one byte and advances i past the second. For "é", stored as
      // C3 A9, (C3 & 1F) << 6 is C0, and or-ing in A9 & 3F, which is 29, gives E9. The input must
      // not contain code points above U+00FF, since they do not fit this form.
      auto d = static_cast<unsigned char>(utf8[++i]);
      out.push_back(static_cast<char>(((c & 0x1f) << 6) | (d & 0x3f)));
    }
  }
  return out;
}

// The file name selects both the parser call and the shape of the result. A name that matches no
// branch yields a default Json.
Json run_case(std::string const& file, Json const& input) {
  if (file == "stylesheet_bytes") {
    Json const* bytes = input.find("css_bytes");
    Json const* proto = input.find("protocol_encoding");
    Json const* env = input.find("environment_encoding");
    // An encoding that is absent from the case, or present but not a string, is passed on as an
    // empty string.
    DecodedStylesheet d = decode_stylesheet_bytes(latin1_bytes(bytes->string),
                                                  proto && proto->kind == Json::Kind::String ? proto->string : "",
                                                  env && env->kind == Json::Kind::String ? env->string : "");
    SyntaxParser p(d.text, suite_options());
    // The detected encoding is part of the compared result, so a case can fail on it even when the
    // rules agree.
    return json_array({items_json(p.stylesheet()), json_string(d.encoding)});
  }
  SyntaxParser p(input.string, suite_options());
  if (file == "component_value_list") return list_json(p.component_values());
  if (file == "one_component_value") {
    ComponentValues v;
    SyntaxError e = p.component_value(v);
    // A successful parse has left by now, so each error other than Empty is printed as
    // "extra-input".
    if (e != SyntaxError::None) return error(e == SyntaxError::Empty ? "empty" : "extra-input");
    std::vector<Json> out;
    value_json(v, 0, out);
    // Only the first entry is returned, so the error entry that value_json adds behind an
    // unterminated string or url is dropped here. Taking the front relies on a successful parse
    // having produced a value that prints something.
    return out.front();
  }
  if (file == "declaration_list") return items_json(p.declaration_list());
  if (file == "one_declaration") return item_json(p.declaration());
  if (file == "rule_list") return items_json(p.rule_list());
  if (file == "stylesheet") return items_json(p.stylesheet());
  if (file == "one_rule") return item_json(p.rule());
  if (file == "An+B") {
    ComponentValues v = p.component_values();
    // Left unset on purpose of the call below: they are read only after parse_an_plus_b has
    // returned true.
    int32_t a, b;
    if (!parse_an_plus_b(v, 0, static_cast<uint32_t>(v.size()), a, b)) return Json();
    return json_array({json_number(a), json_number(b)});
  }
  return Json();
}

// Cases we do not pass, keyed by file and the dump of the input, with the reason.
const std::map<std::string, std::string> kKnownFailures = {
    {R"(stylesheet_bytes {"css_bytes": "@é", "protocol_encoding": "ISO-8859-2"})",
     "legacy single-byte encodings are not supported; the toolkit's stylesheets are UTF-8"},
    {R"(stylesheet_bytes {"css_bytes": "@é", "protocol_encoding": "ISO-8859-5"})", "legacy encoding (ISO-8859-5)"},
    {R"(stylesheet_bytes {"css_bytes": "@Ã©", "protocol_encoding": "ISO-8859-2"})", "legacy encoding (ISO-8859-2)"},
    {R"(stylesheet_bytes {"css_bytes": "@charset "ISO-8859-5"; @é"})", "legacy encoding (ISO-8859-5)"},
    {R"(stylesheet_bytes {"css_bytes": "@charset "ISO-8859-5"; @é", "protocol_encoding": " Iso-8859-2", "comment": "Protocol takes precedence over @charset"})",
     "legacy encoding (ISO-8859-2)"},
    {R"(stylesheet_bytes {"css_bytes": "@charset "ISO-8859-5"; @é", "protocol_encoding": "kamoulox", "comment": "Unknow protocol encoding falls back to @charset"})",
     "legacy encoding (ISO-8859-5)"},
    {R"(stylesheet_bytes {"css_bytes": "@é", "environment_encoding": "ISO-8859-2"})", "legacy encoding (ISO-8859-2)"},
    {R"(stylesheet_bytes {"css_bytes": "@é", "environment_encoding": "ISO-8859-5"})", "legacy encoding (ISO-8859-5)"},
    {R"(stylesheet_bytes {"css_bytes": "@charset "ISO-8859-5"; @é", "environment_encoding": "ISO-8859-2", "comment": "@character takes precedence over environment"})",
     "legacy encoding (ISO-8859-5)"},
    {R"(stylesheet_bytes {"css_bytes": "@charset "kamoulox"; @é", "environment_encoding": "ISO-8859-2", "comment": "@character with unknown encoding falls back to environment encoding"})",
     "legacy encoding (ISO-8859-2)"},
    {R"(stylesheet_bytes {"css_bytes": "@é", "protocol_encoding": "ISO-8859-2", "environment_encoding": "ISO-8859-5", "comment": "protocol takes precedence over environment"})",
     "legacy encoding (ISO-8859-2)"},
};

// Returns void because the ASSERT macros leave the function with a plain return. A failed read or
// a malformed file stops here, before any case is run.
void run_file(std::string const& file) {
  std::ifstream in(std::string(QUORVEX_TEST_DATA) + "/css-parsing-tests/" + file + ".json", std::ios::binary);
  ASSERT_TRUE(in) << file;
  std::stringstream ss;
  ss << in.rdbuf();
  Json cases;
  ASSERT_TRUE(testing::read_json(ss.str(), cases)) << file;
  ASSERT_EQ(cases.kind, Json::Kind::Array);
  // Inputs and expected results alternate in one flat array, so an odd length would make the loop
  // read past the end at i + 1. Twenty entries make ten cases.
  ASSERT_EQ(cases.array.size() % 2, 0u);
  size_t passed = 0, known = 0, total = cases.array.size() / 2;
  for (size_t i = 0; i < cases.array.size(); i += 2) {
    Json const& input = cases.array[i];
    Json const& expected = cases.array[i + 1];
    Json actual = run_case(file, input);
    // dump appends to the key, giving the file name, a space and the dumped input. Entries in
    // kKnownFailures must equal this text exactly, so a change to the dump format means updating
    // them as well.
    std::string key = file + " ";
    testing::dump(input, key);
    bool ok = testing::same(actual, expected);
    auto failure = kKnownFailures.find(key);
    if (ok) {
      ++passed;
      // A listed case that starts to pass fails the test, which forces its entry to be removed and
      // keeps the list current.
      EXPECT_TRUE(failure == kKnownFailures.end()) << "listed as failing but passes: " << key;
    } else if (failure != kKnownFailures.end()) {
      ++known;
    } else {
      std::string e, a;
      testing::dump(expected, e);
      testing::dump(actual, a);
      // Records the failure without leaving the loop, so the remaining cases still run and the
      // summary line covers the whole file.
      ADD_FAILURE() << key << "\n  expected " << e << "\n  actual   " << a;
    }
  }
  std::printf("[css-parsing-tests] %s: %zu/%zu passed, %zu known failures\n", file.c_str(), passed, total, known);
  ::testing::Test::RecordProperty("passed", static_cast<int>(passed));
  ::testing::Test::RecordProperty("total", static_cast<int>(total));
}

// The stylesheet model reads rules and declarations straight from the tokens; on every input of
// the suite it must agree with what the syntax tree says: the same rules, at-rule texts and
// declarations (name, importance, raw value).
// A value's text as the declaration model keeps it: without its comments, where a comment that
// alone separates two tokens becomes one space.
std::string without_comments(std::string_view text) {
  Tokenizer tokens(text);
  // Token offsets are applied to the tokenizer's own source rather than to the text passed in.
  std::string_view const src = tokens.source();
  auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n'; };
  std::string out;
  uint32_t previous = 0;
  for (Token t = tokens.next(); t.type != TokenType::Eof; t = tokens.next()) {
    if (t.begin > previous && previous > 0 && !space(src[previous - 1]) && !space(src[t.begin])) out += ' ';
    out.append(src.substr(t.begin, t.end - t.begin));
    previous = t.end;
  }
  return out;
}

// Renders each declaration as name, colon, value and semicolon, with "!:" as the separator when it
// is important, so "color!:red;" differs from "color:red;". The value offsets index into source,
// which must be the source of the parser that produced the items.
std::string declarations_text(std::vector<SyntaxItem> const& items, std::string_view source) {
  std::string out;
  for (SyntaxItem const& item : items) {
    if (item.kind != SyntaxItem::Kind::Declaration) continue;
    SyntaxDeclaration const& d = item.declaration;
    std::string const text = without_comments(source.substr(d.value_begin, d.value_end - d.value_begin));
    std::string_view raw = text;
    while (!raw.empty() && (raw.back() == ' ' || raw.back() == '\t' || raw.back() == '\n')) raw.remove_suffix(1);
    // Custom properties keep their leading whitespace, while trailing whitespace is dropped for
    // every declaration. A value range of " a " gives "--x: a;" for --x but "color:a;" for color.
    if (!d.name.starts_with("--"))
      while (!raw.empty() && (raw.front() == ' ' || raw.front() == '\t' || raw.front() == '\n')) raw.remove_prefix(1);
    out += std::string(d.name) + (d.important ? "!:" : ":") + std::string(raw) + ";";
  }
  return out;
}

// Must write the same format as the overload above. The raw value is not trimmed here, so stray
// whitespace kept by the model shows up as a mismatch.
std::string declarations_text(std::span<Declaration const> declarations) {
  std::string out;
  for (Declaration const& d : declarations)
    out += std::string(d.name) + (d.important ? "!:" : ":") + std::string(d.raw) + ";";
  return out;
}

// Builds the expected text from the syntax tree, one line per rule, and skips top-level items that
// are not rules.
std::string model_from_syntax(std::string_view text) {
  SyntaxParser p(text);
  std::string out;
  for (SyntaxItem const& item : p.stylesheet()) {
    if (item.kind != SyntaxItem::Kind::Rule) continue;
    SyntaxRule const& r = item.rule;
    if (r.at_rule) {
      // A "-" marks a missing block, so it cannot be confused with an empty one: "@import url(x);"
      // becomes "@import|url(x)|-", while an empty block leaves nothing after the last bar.
      out += "@" + std::string(r.name) + "|" + std::string(detail_trim(p.text(r.prelude_begin, r.prelude_end))) + "|" +
             (r.has_block ? std::string(p.text(r.block_begin, r.block_end)) : "-") + "\n";
      continue;
    }
    std::string prelude(p.text(r.prelude_begin, r.prelude_end));
    // A style rule whose selector list does not parse is left out, so the comparison also requires
    // the stylesheet model to drop it.
    if (!parse_selector_list(prelude)) continue;
    out += std::string(detail_trim(prelude)) + "{" + declarations_text(p.declarations_of(r.block), p.source()) + "}\n";
  }
  return out;
}

// The model's side of the comparison. Preludes and selector texts are written as stored, without
// trimming, so the model itself has to have trimmed them.
std::string model_from_stylesheet(std::string_view text) {
  auto sheet = Stylesheet::parse(text);
  std::string out;
  for (Rule const& r : sheet->rules) {
    if (r.kind == Rule::Kind::At)
      out += "@" + std::string(r.at.name) + "|" + std::string(r.at.prelude) + "|" +
             (r.at.has_block ? std::string(r.at.block) : "-") + "\n";
    else
      out += std::string(r.style.selector_text) + "{" + declarations_text(r.style.declarations) + "}\n";
  }
  return out;
}

void check_models(std::string const& file) {
  std::ifstream in(std::string(QUORVEX_TEST_DATA) + "/css-parsing-tests/" + file + ".json", std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  Json cases;
  ASSERT_TRUE(testing::read_json(ss.str(), cases)) << file;
  for (size_t i = 0; i < cases.array.size(); i += 2) {
    // Inputs that are not strings carry no CSS text to parse and are skipped.
    if (cases.array[i].kind != Json::Kind::String) continue;
    std::string const& text = cases.array[i].string;
    EXPECT_EQ(model_from_stylesheet(text), model_from_syntax(text)) << file << ": " << text;
    SyntaxParser p(text);
    // The same text is parsed again as a bare declaration list, whichever file it came from, so
    // rule inputs also exercise error recovery in declaration parsing.
    EXPECT_EQ(declarations_text(parse_declaration_list(text).items()),
              declarations_text(p.declaration_list(), p.source()))
        << file << ": " << text;
  }
}

// A file that cannot be read ends only its own check_models call, and the loop goes on to the next
// one.
TEST(CssParsingSuite, StylesheetModelAgreesWithTheSyntaxTree) {
  for (char const* file : {"stylesheet", "rule_list", "one_rule", "declaration_list", "one_declaration",
                           "component_value_list", "one_component_value"})
    check_models(file);
}

// In this test and those below, the string names the JSON file and also selects the branch in
// run_case, so a new data file needs a branch there too.
TEST(CssParsingSuite, ComponentValueList) { run_file("component_value_list"); }
TEST(CssParsingSuite, OneComponentValue) { run_file("one_component_value"); }
TEST(CssParsingSuite, DeclarationList) { run_file("declaration_list"); }
TEST(CssParsingSuite, OneDeclaration) { run_file("one_declaration"); }
TEST(CssParsingSuite, RuleList) { run_file("rule_list"); }
TEST(CssParsingSuite, OneRule) { run_file("one_rule"); }
TEST(CssParsingSuite, Stylesheet) { run_file("stylesheet"); }
TEST(CssParsingSuite, StylesheetBytes) { run_file("stylesheet_bytes"); }
TEST(CssParsingSuite, AnPlusB) { run_file("An+B"); }

}  // namespace
}  // namespace quorvex::css

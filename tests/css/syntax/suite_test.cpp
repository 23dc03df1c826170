// Runs the third-party CSS parsing suite (tests/data/css-parsing-tests) against our parser.
// Each file reports its pass count; cases we knowingly fail are listed below with the reason.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

#include "css/syntax.hpp"
#include "json.hpp"

namespace quorvex::css {
namespace {

using testing::Json;

Json error(char const* what) { return Json::array({Json::str("error"), Json::str(what)}); }

Json number_json(char const* kind, Token const& t) {
  Json j = Json::array(
      {Json::str(kind), Json::str(t.repr), Json::num(t.number), Json::str(t.integer ? "integer" : "number")});
  if (t.type == TokenType::Dimension) j.items.push_back(Json::str(t.value));
  return j;
}

void values_json(ComponentValues const& v, uint32_t first, uint32_t last, std::vector<Json>& out);

void value_json(ComponentValues const& v, uint32_t i, std::vector<Json>& out) {
  Token const& t = v[i].token;
  auto s = [](char const* x) { return Json::str(x); };
  switch (t.type) {
    case TokenType::Ident: out.push_back(Json::array({s("ident"), Json::str(t.value)})); break;
    case TokenType::AtKeyword: out.push_back(Json::array({s("at-keyword"), Json::str(t.value)})); break;
    case TokenType::Hash:
      out.push_back(Json::array({s("hash"), Json::str(t.value), s(t.id_hash ? "id" : "unrestricted")}));
      break;
    case TokenType::String:
      out.push_back(Json::array({s("string"), Json::str(t.value)}));
      if (t.unterminated) out.push_back(error("eof-in-string"));
      break;
    case TokenType::BadString: out.push_back(error("bad-string")); break;
    case TokenType::Url:
      out.push_back(Json::array({s("url"), Json::str(t.value)}));
      if (t.unterminated) out.push_back(error("eof-in-url"));
      break;
    case TokenType::BadUrl: out.push_back(error("bad-url")); break;
    case TokenType::Delim: {
      std::string d;
      append_utf8(d, t.delim);
      out.push_back(Json::str(d));
      break;
    }
    case TokenType::Number: out.push_back(number_json("number", t)); break;
    case TokenType::Percentage: out.push_back(number_json("percentage", t)); break;
    case TokenType::Dimension: out.push_back(number_json("dimension", t)); break;
    case TokenType::UnicodeRange:
      out.push_back(Json::array({s("unicode-range"), Json::num(t.range_start), Json::num(t.range_end)}));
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
    case TokenType::RightBracket: out.push_back(error("]")); break;
    case TokenType::RightParen: out.push_back(error(")")); break;
    case TokenType::RightBrace: out.push_back(error("}")); break;
    case TokenType::Function: {
      Json f = Json::array({s("function"), Json::str(t.value)});
      values_json(v, i + 1, v[i].next, f.items);
      out.push_back(std::move(f));
      break;
    }
    case TokenType::LeftBrace:
    case TokenType::LeftBracket:
    case TokenType::LeftParen: {
      Json b = Json::array({s(t.type == TokenType::LeftBrace ? "{}" : t.type == TokenType::LeftBracket ? "[]" : "()")});
      values_json(v, i + 1, v[i].next, b.items);
      out.push_back(std::move(b));
      break;
    }
    case TokenType::Eof: break;
  }
}

void values_json(ComponentValues const& v, uint32_t first, uint32_t last, std::vector<Json>& out) {
  for (uint32_t i = first; i < last; i = v[i].next) value_json(v, i, out);
}

Json list_json(ComponentValues const& v) {
  Json j = Json::array();
  values_json(v, 0, static_cast<uint32_t>(v.size()), j.items);
  return j;
}

Json item_json(SyntaxItem const& item) {
  switch (item.kind) {
    case SyntaxItem::Kind::Error:
      return error(item.error == SyntaxError::Empty        ? "empty"
                   : item.error == SyntaxError::ExtraInput ? "extra-input"
                                                           : "invalid");
    case SyntaxItem::Kind::Declaration:
      return Json::array({Json::str("declaration"), Json::str(item.declaration.name), list_json(item.declaration.value),
                          Json::boolean_value(item.declaration.important)});
    case SyntaxItem::Kind::Rule:
      if (item.rule.at_rule)
        return Json::array({Json::str("at-rule"), Json::str(item.rule.name), list_json(item.rule.prelude),
                            item.rule.has_block ? list_json(item.rule.block) : Json()});
      return Json::array({Json::str("qualified rule"), list_json(item.rule.prelude), list_json(item.rule.block)});
  }
  return {};
}

Json items_json(std::vector<SyntaxItem> const& items) {
  Json j = Json::array();
  for (auto& it : items) j.items.push_back(item_json(it));
  return j;
}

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
      auto d = static_cast<unsigned char>(utf8[++i]);
      out.push_back(static_cast<char>(((c & 0x1f) << 6) | (d & 0x3f)));
    }
  }
  return out;
}

Json run_case(std::string const& file, Json const& input) {
  if (file == "stylesheet_bytes") {
    Json const* bytes = input.get("css_bytes");
    Json const* proto = input.get("protocol_encoding");
    Json const* env = input.get("environment_encoding");
    DecodedStylesheet d = decode_stylesheet_bytes(latin1_bytes(bytes->string),
                                                  proto && proto->type == Json::Type::String ? proto->string : "",
                                                  env && env->type == Json::Type::String ? env->string : "");
    SyntaxParser p(d.text, suite_options());
    return Json::array({items_json(p.stylesheet()), Json::str(d.encoding)});
  }
  SyntaxParser p(input.string, suite_options());
  if (file == "component_value_list") return list_json(p.component_values());
  if (file == "one_component_value") {
    ComponentValues v;
    SyntaxError e = p.component_value(v);
    if (e != SyntaxError::None) return error(e == SyntaxError::Empty ? "empty" : "extra-input");
    std::vector<Json> out;
    value_json(v, 0, out);
    return out.front();
  }
  if (file == "declaration_list") return items_json(p.declaration_list());
  if (file == "one_declaration") return item_json(p.declaration());
  if (file == "rule_list") return items_json(p.rule_list());
  if (file == "stylesheet") return items_json(p.stylesheet());
  if (file == "one_rule") return item_json(p.rule());
  if (file == "An+B") {
    ComponentValues v = p.component_values();
    int32_t a, b;
    if (!parse_an_plus_b(v, 0, static_cast<uint32_t>(v.size()), a, b)) return Json();
    return Json::array({Json::num(a), Json::num(b)});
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

void run_file(std::string const& file) {
  std::ifstream in(std::string(QUORVEX_TEST_DATA) + "/css-parsing-tests/" + file + ".json", std::ios::binary);
  ASSERT_TRUE(in) << file;
  std::stringstream ss;
  ss << in.rdbuf();
  Json cases;
  ASSERT_TRUE(testing::JsonReader(ss.str()).read(cases)) << file;
  ASSERT_EQ(cases.type, Json::Type::Array);
  ASSERT_EQ(cases.items.size() % 2, 0u);
  size_t passed = 0, known = 0, total = cases.items.size() / 2;
  for (size_t i = 0; i < cases.items.size(); i += 2) {
    Json const& input = cases.items[i];
    Json const& expected = cases.items[i + 1];
    Json actual = run_case(file, input);
    std::string key = file + " ";
    testing::dump(input, key);
    bool ok = testing::same(actual, expected);
    auto failure = kKnownFailures.find(key);
    if (ok) {
      ++passed;
      EXPECT_TRUE(failure == kKnownFailures.end()) << "listed as failing but passes: " << key;
    } else if (failure != kKnownFailures.end()) {
      ++known;
    } else {
      std::string e, a;
      testing::dump(expected, e);
      testing::dump(actual, a);
      ADD_FAILURE() << key << "\n  expected " << e << "\n  actual   " << a;
    }
  }
  std::printf("[css-parsing-tests] %s: %zu/%zu passed, %zu known failures\n", file.c_str(), passed, total, known);
  ::testing::Test::RecordProperty("passed", static_cast<int>(passed));
  ::testing::Test::RecordProperty("total", static_cast<int>(total));
}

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

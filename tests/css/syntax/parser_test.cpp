// Parser behaviour beyond the third-party suite: hostile depth, unterminated input,
// declaration records and the stylesheet model.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <string>

#include "css/declaration.hpp"
#include "css/stylesheet.hpp"
#include "css/syntax.hpp"

namespace quorvex::css {
namespace {

TEST(CssTokenizer, NumbersAreLocaleIndependentAndKeepTheirRepresentation) {
  std::setlocale(LC_NUMERIC, "de_DE.UTF-8");  // ignored when absent; from_chars ignores it anyway
  Tokenizer t("1.5e2px -0.25% +7 1e999 1e-999");
  Token a = t.next();
  EXPECT_EQ(a.type, TokenType::Dimension);
  EXPECT_DOUBLE_EQ(a.number, 150.0);
  EXPECT_FALSE(a.integer);
  EXPECT_EQ(a.repr, "1.5e2");
  EXPECT_EQ(a.value, "px");
  t.next();
  Token b = t.next();
  EXPECT_EQ(b.type, TokenType::Percentage);
  EXPECT_DOUBLE_EQ(b.number, -0.25);
  t.next();
  Token c = t.next();
  EXPECT_TRUE(c.integer);
  EXPECT_EQ(c.repr, "+7");
  EXPECT_DOUBLE_EQ(c.number, 7);
  t.next();
  Token huge = t.next();
  EXPECT_TRUE(std::isfinite(huge.number));
  EXPECT_GT(huge.number, 1e300);
  t.next();
  EXPECT_EQ(t.next().number, 0.0);
  std::setlocale(LC_NUMERIC, "C");
}

TEST(CssTokenizer, InvalidUtf8AndNulBecomeReplacementCharacters) {
  Tokenizer t(std::string("a\xff\xc0\x80", 4) + std::string("\0b", 2) + "\xed\xa0\x80");
  Token tok = t.next();
  EXPECT_EQ(tok.type, TokenType::Ident);
  EXPECT_EQ(tok.value,
            "a\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"
            "b\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(CssSyntax, UnterminatedCommentStringAndBlockEndAtInputEnd) {
  ComponentValueList v = parse_component_values("a /* never closed");
  ASSERT_EQ(v.size(), 2u);  // ident, whitespace; the comment swallows the rest
  v = parse_component_values("'open");
  ASSERT_EQ(v.size(), 1u);
  EXPECT_EQ(v[0].token.type, TokenType::String);
  EXPECT_TRUE(v[0].token.unterminated);
  EXPECT_EQ(v[0].token.value, "open");
  v = parse_component_values("f(a [b {c");
  ASSERT_FALSE(v.empty());
  EXPECT_TRUE(v[0].is_function());
  EXPECT_FALSE(v[0].closed);
  EXPECT_EQ(v[0].next, v.size());
  auto sheet = Stylesheet::parse("p { color: red; width: 1px");
  ASSERT_EQ(sheet->rules.size(), 1u);
  EXPECT_EQ(sheet->rules[0].style.declarations.size(), 2u);
  EXPECT_EQ(sheet->rules[0].style.declarations[1].raw, "1px");
}

TEST(CssSyntax, DeepNestingNeitherRecursesNorLeaks) {
  int const depth = 200000;
  std::string deep(depth, '(');
  deep += "x";
  ComponentValueList v = parse_component_values(deep);
  ASSERT_EQ(v.size(), static_cast<size_t>(depth) + 1);
  EXPECT_EQ(v[0].next, v.size());
  EXPECT_EQ(v[depth - 1].next, v.size());
  std::string blocks;
  for (int i = 0; i < 50000; ++i) blocks += "a{";
  auto sheet = Stylesheet::parse(blocks);
  EXPECT_EQ(sheet->rules.size(), 1u);
  std::string mixed;
  for (int i = 0; i < 30000; ++i) mixed += "[{(f(";
  SyntaxParser p(mixed);
  EXPECT_EQ(p.declaration_list().size(), 1u);  // one invalid item, whole input
}

TEST(CssDeclaration, RecordKeepsNameIdImportanceAndRawText) {
  Declarations d = parse_declaration_list(
      "Color: red !IMPORTANT; --gap:  4px  calc(1px + 2px) ; margin : var(--m) ; bogus-name: 1; "
      "width: calc(100% - 2px);");
  ASSERT_EQ(d.size(), 5u);
  EXPECT_EQ(d[0].id, PropertyId::Color);
  EXPECT_EQ(d[0].name, "Color");
  EXPECT_TRUE(d[0].important);
  EXPECT_EQ(d[0].raw, "red");
  EXPECT_EQ(d[1].id, PropertyId::Custom);
  EXPECT_EQ(d[1].name, "--gap");
  EXPECT_EQ(d[1].raw, "  4px  calc(1px + 2px)");  // custom: leading whitespace kept
  EXPECT_FALSE(d[1].important);
  EXPECT_EQ(d[2].id, PropertyId::Margin);
  EXPECT_EQ(d[2].raw, "var(--m)");
  EXPECT_FALSE(d[2].is_parsed());
  EXPECT_EQ(d[3].id, PropertyId::Custom);  // not in the table: kept as custom, name copied
  EXPECT_EQ(d[3].name, "bogus-name");
  EXPECT_EQ(d[4].id, PropertyId::Width);
  EXPECT_EQ(serialize_declaration_value(d[4]), "calc(100% - 2px)");
}

TEST(CssStylesheet, AtRulesStayRawAndAnInvalidSelectorDropsOnlyItsRule) {
  auto sheet = Stylesheet::parse(
      "@media screen and (min-width: 600px) { .a { color: red } }\n"
      "p:::bad { color: blue }\n"
      ".ok, div > span { margin: 0 }\n"
      "@import 'x.css';\n"
      "@keyframes spin { from { opacity: 0 } to { opacity: 1 } }\n"
      "#x { }");
  ASSERT_EQ(sheet->rules.size(), 5u);
  EXPECT_EQ(sheet->dropped_rules, 1u);
  AtRule const& media = sheet->rules[0].at;
  EXPECT_EQ(sheet->rules[0].kind, Rule::Kind::At);
  EXPECT_EQ(media.name, "media");
  EXPECT_EQ(media.prelude, "screen and (min-width: 600px)");
  EXPECT_TRUE(media.has_block);
  EXPECT_EQ(media.block, " .a { color: red } ");
  EXPECT_EQ(sheet->rules[1].kind, Rule::Kind::Style);
  EXPECT_EQ(sheet->rules[1].style.selectors.selectors.size(), 2u);
  EXPECT_EQ(sheet->rules[1].style.selector_text, ".ok, div > span");
  EXPECT_EQ(sheet->rules[2].at.name, "import");
  EXPECT_FALSE(sheet->rules[2].at.has_block);
  EXPECT_EQ(sheet->rules[2].at.prelude, "'x.css'");
  EXPECT_EQ(sheet->rules[3].at.block, " from { opacity: 0 } to { opacity: 1 } ");
  EXPECT_TRUE(sheet->rules[4].style.declarations.empty());
}

}  // namespace
}  // namespace quorvex::css

// Parser behaviour beyond the third-party suite: hostile depth, unterminated input,
// declaration records and the stylesheet model.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <string>
#include <vector>

#include "css/declaration.hpp"
#include "css/stylesheet.hpp"
#include "css/syntax.hpp"

namespace quorvex::css {
namespace {

// Feeds short CSS texts to the tokenizer, the component value and declaration list parsers and the
// stylesheet parser, then checks the records that come back. The tests climb from single tokens to
// combined sheets and share no fixture, so each can run alone. Expected raw and block texts are
// exact, spaces included, because which whitespace survives is part of what is checked. Where a
// size is checked with ASSERT, a wrong count ends the test before the indexing that relies on it.
TEST(CssTokenizer, NumbersAreLocaleIndependentAndKeepTheirRepresentation) {
  // With a decimal comma in force, a number reader that follows the locale would stop after the 1
  // of 1.5e2.
  std::setlocale(LC_NUMERIC, "de_DE.UTF-8");  // ignored when absent; from_chars ignores it anyway
  Tokenizer t("1.5e2px -0.25% +7 1e999 1e-999");
  Token a = t.next();
  EXPECT_EQ(a.type, TokenType::Dimension);
  EXPECT_DOUBLE_EQ(a.number, 150.0);
  // The flag follows the spelling, not the value: 150 is whole, but it was written with a fraction
  // and an exponent.
  EXPECT_FALSE(a.integer);
  EXPECT_EQ(a.repr, "1.5e2");
  EXPECT_EQ(a.value, "px");
  // Whitespace between numbers is a token of its own, so one call is spent on it before each
  // following number.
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
  // 1e999 is beyond the range of a double and must come back as a huge finite value, not infinity;
  // 1e-999, the last number, must come back as zero.
  EXPECT_TRUE(std::isfinite(huge.number));
  EXPECT_GT(huge.number, 1e300);
  t.next();
  EXPECT_EQ(t.next().number, 0.0);
  // The locale belongs to the whole process, so it is put back for the tests that run later.
  std::setlocale(LC_NUMERIC, "C");
}

TEST(CssTokenizer, InvalidUtf8AndNulBecomeReplacementCharacters) {
  // The explicit lengths matter for the second piece: built from a plain C string, it would end at
  // the NUL and lose the b. Each bad byte is replaced separately, giving four replacements after a
  // (ff, c0, 80, NUL) and three after b, one for each byte of the encoded surrogate.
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
  // The list is flat: a function or block is followed by its contents, and next is the index just
  // past them. Left open, it reaches the end of the list.
  EXPECT_EQ(v[0].next, v.size());
  auto sheet = Stylesheet::parse("p { color: red; width: 1px");
  ASSERT_EQ(sheet->rules.size(), 1u);
  // The last declaration counts although neither a semicolon nor a closing brace follows it.
  EXPECT_EQ(sheet->rules[0].style.declarations.size(), 2u);
  EXPECT_EQ(sheet->rules[0].style.declarations[1].raw, "1px");
}

TEST(CssSyntax, DeepNestingNeitherRecursesNorLeaks) {
  int const depth = 200000;
  std::string deep(depth, '(');
  deep += "x";
  ComponentValueList v = parse_component_values(deep);
  // One entry for each parenthesis and one for the x, 200001 in all.
  ASSERT_EQ(v.size(), static_cast<size_t>(depth) + 1);
  EXPECT_EQ(v[0].next, v.size());
  // The innermost parenthesis, with only the x inside it, ends at the same place as the outermost.
  EXPECT_EQ(v[depth - 1].next, v.size());
  std::string blocks;
  for (int i = 0; i < 50000; ++i) blocks += "a{";
  auto sheet = Stylesheet::parse(blocks);
  // Only the outermost a{ becomes a rule of the sheet; the other 49999 lie within its block.
  EXPECT_EQ(sheet->rules.size(), 1u);
  std::string mixed;
  // Four openers a round leave 120000 blocks and functions open, of all the bracket kinds in turn.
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
  // The property is found whatever the case of its name, while the name keeps the spelling of the
  // source.
  EXPECT_EQ(d[0].name, "Color");
  EXPECT_TRUE(d[0].important);
  // The importance mark goes into the flag and is cut from the raw text, along with the space
  // before it.
  EXPECT_EQ(d[0].raw, "red");
  EXPECT_EQ(d[1].id, PropertyId::Custom);
  EXPECT_EQ(d[1].name, "--gap");
  EXPECT_EQ(d[1].raw, "  4px  calc(1px + 2px)");  // custom: leading whitespace kept
  EXPECT_FALSE(d[1].important);
  EXPECT_EQ(d[2].id, PropertyId::Margin);
  EXPECT_EQ(d[2].raw, "var(--m)");
  // What var() stands for depends on the element's custom properties, so the value cannot be
  // parsed yet and stays as text.
  EXPECT_FALSE(d[2].is_parsed());
  EXPECT_EQ(d[3].id, PropertyId::Custom);  // not in the table: kept as custom, name copied
  EXPECT_EQ(d[3].name, "bogus-name");
  EXPECT_EQ(d[4].id, PropertyId::Width);
  EXPECT_EQ(serialize_declaration_value(d[4]), "calc(100% - 2px)");
}

TEST(CssDeclaration, RawTextLeavesCommentsOut) {
  Declarations d = parse_declaration_list(
      "cursor: pointer /* hand */; color:/*c*/red; font-family: A/**/B, \"/* kept */\" /* x */ ,C; "
      "--v: 1px /* c */ ; width: var(--w) /* end */ !important");
  ASSERT_EQ(d.size(), 5u);
  EXPECT_EQ(d[0].raw, "pointer");
  EXPECT_EQ(d[1].raw, "red");
  EXPECT_TRUE(d[1].is_parsed());
  // A comment between two identifiers leaves a space, or A and B would join into AB. The later
  // comment already has a space on either side and adds none, hence the two before the comma.
  // Inside the quoted string the same characters are no comment.
  EXPECT_EQ(d[2].raw, "A B, \"/* kept */\"  ,C");
  // The custom property keeps its leading space but loses the whitespace around the trailing
  // comment.
  EXPECT_EQ(d[3].raw, " 1px");
  EXPECT_EQ(d[4].raw, "var(--w)");
  EXPECT_TRUE(d[4].important);
}

TEST(CssStylesheet, AtRulesStayRawAndAnInvalidSelectorDropsOnlyItsRule) {
  auto sheet = Stylesheet::parse(
      "@media screen and (min-width: 600px) { .a { color: red } }\n"
      "p:::bad { color: blue }\n"
      ".ok, div > span { margin: 0 }\n"
      "@import 'x.css';\n"
      "@keyframes spin { from { opacity: 0 } to { opacity: 1 } }\n"
      "#x { }");
  // Six rules are written and p:::bad is dropped, so the indexes below skip it and .ok is rule 1.
  ASSERT_EQ(sheet->rules.size(), 5u);
  EXPECT_EQ(sheet->dropped_rules, 1u);
  AtRule const& media = sheet->rules[0].at;
  EXPECT_EQ(sheet->rules[0].kind, Rule::Kind::At);
  EXPECT_EQ(media.name, "media");
  EXPECT_EQ(media.prelude, "screen and (min-width: 600px)");
  EXPECT_TRUE(media.has_block);
  // The block keeps its outer spaces, while the prelude above is trimmed.
  EXPECT_EQ(media.block, " .a { color: red } ");
  EXPECT_EQ(sheet->rules[1].kind, Rule::Kind::Style);
  EXPECT_EQ(sheet->rules[1].style.selectors.selectors.size(), 2u);
  EXPECT_EQ(sheet->rules[1].style.selector_text, ".ok, div > span");
  EXPECT_EQ(sheet->rules[2].at.name, "import");
  EXPECT_FALSE(sheet->rules[2].at.has_block);
  EXPECT_EQ(sheet->rules[2].at.prelude, "'x.css'");
  EXPECT_EQ(sheet->rules[3].at.block, " from { opacity: 0 } to { opacity: 1 } ");
  // A rule with an empty block is kept, not counted as dropped.
  EXPECT_TRUE(sheet->rules[4].style.declarations.empty());
}

TEST(CssStylesheet, MediaFontFaceAndKeyframesBlocksAreRead) {
  auto sheet = Stylesheet::parse(
      "@MEDIA (min-width: 600px) { .a { color: red } @media print { .b { color: blue } } "
      "@font-face { font-family: Wide; src: url(w.ttf) } @keyframes k { to { opacity: 1 } } "
      "p::bad { color: red } }\n"
      "@font-face { font-family: \"Plex Sans\"; src: url(a.woff2) format('woff2'), url(a.ttf) }\n"
      "@-webkit-keyframes spin { from, 50% { opacity: 0 } @junk; /* c */ to { opacity: 1 } , { } 10 % { } }\n"
      "@supports (display: grid) { .c { color: green } }");
  ASSERT_EQ(sheet->rules.size(), 4u);
  AtRule const& media = sheet->rules[0].at;
  ASSERT_TRUE(media.sheet);
  EXPECT_EQ(media.sheet->text(), media.block);
  ASSERT_EQ(media.sheet->rules.size(), 4u);  // the style rule, the raw @media, @font-face, @keyframes
  // The drop of p::bad is counted by the sheet of the block it stands in.
  EXPECT_EQ(media.sheet->dropped_rules, 1u);
  EXPECT_EQ(media.sheet->rules[0].style.selector_text, ".a");
  AtRule const& inner = media.sheet->rules[1].at;
  EXPECT_EQ(inner.name, "media");
  EXPECT_FALSE(inner.sheet);  // one level only: a nested @media block stays text
  EXPECT_EQ(inner.block, " .b { color: blue } ");
  ASSERT_EQ(media.sheet->rules[2].at.declarations.size(), 2u);
  EXPECT_EQ(media.sheet->rules[2].at.declarations[0].raw, "Wide");
  ASSERT_EQ(media.sheet->rules[3].at.keyframes.size(), 1u);

  AtRule const& face = sheet->rules[1].at;
  EXPECT_FALSE(face.sheet);
  EXPECT_TRUE(face.block_closed);
  ASSERT_EQ(face.declarations.size(), 2u);
  EXPECT_EQ(face.declarations[0].name, "font-family");
  EXPECT_EQ(face.declarations[1].name, "src");
  EXPECT_EQ(face.declarations[1].raw, "url(a.woff2) format('woff2'), url(a.ttf)");
  EXPECT_EQ(face.block, " font-family: \"Plex Sans\"; src: url(a.woff2) format('woff2'), url(a.ttf) ");

  AtRule const& spin = sheet->rules[2].at;
  // The four are "from, 50%", "to", the lone comma and "10 %". Keyframe selectors are kept as text
  // without being judged, so the last two survive.
  ASSERT_EQ(spin.keyframes.size(), 4u);
  EXPECT_EQ(spin.keyframes[0].selector_text, "from, 50%");
  EXPECT_EQ(std::vector<std::string_view>(spin.keyframes[0].items.begin(), spin.keyframes[0].items.end()),
            (std::vector<std::string_view>{"from", "50%"}));
  EXPECT_EQ(spin.keyframes[0].declarations[0].raw, "0");
  EXPECT_EQ(spin.keyframes[1].selector_text, "to");  // the at-rule and the comment are dropped
  EXPECT_EQ(spin.keyframes[2].items.size(), 2u);     // ", " gives two empty items
  EXPECT_EQ(spin.keyframes[2].items[0], "");
  EXPECT_EQ(spin.keyframes[3].items[0], "10 %");
  EXPECT_EQ(sheet->rules[3].at.block, " .c { color: green } ");
  // @supports gets no nested sheet; its contents are available only as block text.
  EXPECT_FALSE(sheet->rules[3].at.sheet);
}

TEST(CssStylesheet, UnclosedBlocksEndWithTheInput) {
  auto media = Stylesheet::parse("@media x { a { color: red } b { color: blue");
  ASSERT_EQ(media->rules.size(), 1u);
  ASSERT_TRUE(media->rules[0].at.sheet);
  ASSERT_EQ(media->rules[0].at.sheet->rules.size(), 2u);
  EXPECT_EQ(media->rules[0].at.sheet->rules[1].style.declarations[0].raw, "blue");
  EXPECT_EQ(media->rules[0].at.block, " a { color: red } b { color: blue");
  EXPECT_FALSE(media->rules[0].at.block_closed);
  auto frames = Stylesheet::parse("@keyframes k { 20% { content: '}'; opacity: .2 } 40% { opacity: .4 ");
  // The brace inside the quoted string does not close the 20% frame, so the 40% frame is still
  // found.
  ASSERT_EQ(frames->rules[0].at.keyframes.size(), 2u);
  EXPECT_EQ(frames->rules[0].at.keyframes[1].declarations[0].raw, ".4");
  // A rule cut short by the block's end is dropped; the block still closes there.
  auto cut = Stylesheet::parse("@media x { a { color: red } b } c { color: blue }");
  // The brace after b closes @media, as b never opened a block, so c lands at the top level.
  ASSERT_EQ(cut->rules.size(), 2u);
  EXPECT_EQ(cut->rules[0].at.sheet->rules.size(), 1u);
  EXPECT_EQ(cut->rules[1].style.selector_text, "c");
  std::string deep;
  for (int i = 0; i < 50000; ++i) deep += "@media x{@keyframes k{";
  // The 100000 nested at-rules must neither exhaust the stack nor yield more than the outermost
  // rule.
  EXPECT_EQ(Stylesheet::parse(deep)->rules.size(), 1u);
}

TEST(CssStylesheet, CombinedSheetsShareTheirPartsRules) {
  std::shared_ptr<Stylesheet const> a = Stylesheet::parse("a { color: red } b { color: blue");
  std::shared_ptr<Stylesheet const> b = Stylesheet::parse("c { color: green } @media x { d { color: red } }");
  // The null entry is skipped and adds no rules, so b's rules start at index 2, right after a's
  // two.
  std::shared_ptr<Stylesheet const> parts[] = {a, nullptr, b};
  auto combined = Stylesheet::combine(parts);
  ASSERT_TRUE(combined);
  ASSERT_EQ(combined->rules.size(), 4u);  // b's unclosed block ends with its own text
  EXPECT_EQ(combined->rules[2].style.selector_text, "c");
  // Equal addresses show that the declarations are shared, not copied; the nested sheet below is
  // shared in the same way.
  EXPECT_EQ(combined->rules[2].style.declarations.data(), b->rules[0].style.declarations.data());
  EXPECT_EQ(combined->rules[3].at.sheet, b->rules[1].at.sheet);
  // The combined sheet has no source text of its own, yet the storage it reports covers that of
  // its parts.
  EXPECT_TRUE(combined->text().empty());
  EXPECT_GE(combined->storage_bytes(), a->storage_bytes() + b->storage_bytes());
  a.reset();
  b.reset();
  EXPECT_EQ(combined->rules[1].style.declarations[0].raw, "blue");  // the parts live on
}

}  // namespace
}  // namespace quorvex::css

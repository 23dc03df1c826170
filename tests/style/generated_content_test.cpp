// Generated-content rules: records with their specificities and shared declarations, and the
// readers of content, lengths and colours.
#include <gtest/gtest.h>

#include "framework/style/generated_content.hpp"

namespace quorvex::detail {
namespace {

// Covers two stages of generated content: turning style sheet text into sorted records for
// ::before and ::after, and reading the raw values that such records hold. The collection tests
// pass CSS to collect_generated_content_rules, which adds to a caller's list, so one list can
// gather several sheets. The reader tests pair a value string with a ResolvedStyle, which supplies
// the var() entries, the font size behind em and the colour behind currentColor. rules_of and
// style_with build the inputs for the two groups.
std::vector<GeneratedContentRule> rules_of(std::string_view css) {
  std::vector<GeneratedContentRule> list;
  collect_generated_content_rules(css, list);
  return list;
}

TEST(CollectGeneratedContent, RecordsPerSelectorWithSpecificity) {
  auto list = rules_of(".btn::before, .btn:after { content: 'x'; color: var(--c) !important; padding-left: 2px }");
  ASSERT_EQ(list.size(), 2u);
  EXPECT_FALSE(list[0].after);
  EXPECT_TRUE(list[1].after);
  for (auto const& r : list) {
    // Classes count from bit 9 and types from bit 0. The pseudo-element counts as a type, so
    // .btn::before gives 512 + 1 = 513.
    EXPECT_EQ(r.specificity, (1u << 9) | 1u);
    ASSERT_EQ(r.selector->compounds.size(), 1u);
    EXPECT_EQ(r.selector->compounds[0].simples[0].name, "btn");
    EXPECT_EQ(r.content, "'x'");
    EXPECT_EQ(r.color, "var(--c)");  // importance is no part of the value
    EXPECT_EQ(r.padding_left, "2px");
    EXPECT_EQ(r.display, "");
  }
  ASSERT_NE(list[0].declarations, nullptr);
  // This compares pointers: both records made from the selector list refer to one shared
  // declaration list, not to equal copies.
  EXPECT_EQ(list[0].declarations, list[1].declarations);
  EXPECT_EQ(list[0].declarations->size(), 3u);
}

TEST(CollectGeneratedContent, SiblingsAncestorsAndSkippedParts) {
  // Ids count from bit 18, above classes and types. li + li::before is 1 + 1 + 1 = 3, while the
  // star adds nothing and leaves 1 for the pseudo-element. A sibling combinator is accepted
  // between two compounds but not below an ancestor, and a selector with an unsupported part gives
  // no record at all rather than a looser match.
  struct Case {
    std::string_view selector;
    int records;           // -1: skipped
    uint32_t specificity;  // of the record
  } const cases[] = {
      {"li + li::before", 1, 3}, {"ul li::after", 1, 3},        {"#a > .b::before", 1, (1u << 18) | (1u << 9) | 1u},
      {"*::before", 1, 1},       {"ul li + li::before", -1, 0}, {"a:hover::after", -1, 0},
      {"::before", -1, 0},       {"a::marker", -1, 0},          {"a", -1, 0},
      {"+ li::before", -1, 0},   {":is(a, b)::before", -1, 0},  {"a[title='x::before']", -1, 0},
  };
  for (Case const& c : cases) {
    auto list = rules_of(std::string(c.selector) + " { content: '' }");
    if (c.records < 0) {
      EXPECT_TRUE(list.empty()) << c.selector;
      continue;
    }
    ASSERT_EQ(list.size(), 1u) << c.selector;
    EXPECT_EQ(list[0].specificity, c.specificity) << c.selector;
  }
  auto sibling = rules_of("li + li::before { }");
  ASSERT_EQ(sibling.size(), 1u);
  ASSERT_EQ(sibling[0].selector->compounds.size(), 2u);
  // The combinator is stored on the right-hand compound and links it to the one before it.
  EXPECT_EQ(sibling[0].selector->compounds[1].combinator, css::Combinator::NextSibling);
  EXPECT_EQ(sibling[0].selector->compounds[0].simples[0].name, "li");
  EXPECT_EQ(sibling[0].content, "");  // no content declaration: still a record
}

TEST(CollectGeneratedContent, SortedBySpecificityThenSourceOrderAcrossSheets) {
  std::vector<GeneratedContentRule> list;
  collect_generated_content_rules(".a::before { content: '1' } p::before { content: '2' }", list);
  // The second call must sort its records in among those of the first: p::before has specificity
  // 2, so '3' lands ahead of '1' at 513, yet after '2', which has the same specificity and came
  // earlier. The rule inside the comment gives no record.
  collect_generated_content_rules("p::before { content: '3' } /* x::before { content: '4' } */", list);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].content, "'2'");
  EXPECT_EQ(list[1].content, "'3'");
  EXPECT_EQ(list[2].content, "'1'");
}

// The font size goes into the computed part, where em reads it, and the colour into the animated
// part, where currentColor reads it. If a name is given twice, the last value stays.
ResolvedStyle style_with(std::initializer_list<std::pair<std::string, std::string>> vars, uint16_t font_size = 16,
                         uint32_t color = 0x112233ff) {
  ResolvedStyle s;
  auto map = std::make_shared<CustomPropertyMap>();
  for (auto const& [k, v] : vars) (*map)[k] = v;
  s.custom_properties = map;
  s.computed.font_size = font_size;
  s.animated.color = color;
  return s;
}

TEST(GeneratedReaders, ContentEnabledAndText) {
  ResolvedStyle s = style_with({{"--c", "'hi'"}, {"--none", "none"}});
  EXPECT_FALSE(generated_content_enabled("none", s));
  EXPECT_FALSE(generated_content_enabled("normal", s));
  EXPECT_FALSE(generated_content_enabled("  ", s));
  // An empty quoted string still enables the box, whereas a blank value does not. Variables are
  // replaced before the keyword check, so a var() that yields none disables it.
  EXPECT_TRUE(generated_content_enabled("\"\"", s));
  EXPECT_TRUE(generated_content_enabled("var(--c)", s));
  EXPECT_FALSE(generated_content_enabled("var(--none)", s));
  EXPECT_TRUE(generated_content_enabled("None", s));  // keywords compare exactly
  // The outer quotes go first, then escapes are decoded. A hex escape swallows one space after it,
  // so \41 B becomes AB, and it ends at the first non-hex character, as in \1F600x. An escaped
  // line break vanishes, with CR LF taken as one. Zero, surrogates and values above 10FFFF become
  // U+FFFD, and a lone backslash at the end is dropped. Unquoted text passes through unchanged.
  struct Case {
    std::string_view value, text;
  } const cases[] = {
      {"'\\41 B'", "AB"},
      {"\"a\\\nb\"", "ab"},
      {"'a\\\r\nb'", "ab"},
      {"'\\0'", "\xEF\xBF\xBD"},
      {"'\\D800'", "\xEF\xBF\xBD"},
      {"'\\110000'", "\xEF\xBF\xBD"},
      {"'\\1F600x'", "\xF0\x9F\x98\x80x"},
      {"'\\e9'", "\xC3\xA9"},
      {"'\\\"q'", "\"q"},
      {"'tail\\'", "tail"},
      {"counter(x)", "counter(x)"},
      {"'a' 'b'", "a' 'b"},
      {"var(--c)", "hi"},
      {"none", ""},
  };
  for (Case const& c : cases) EXPECT_EQ(generated_content_text(c.value, s), c.text) << c.value;
}

TEST(GeneratedReaders, Lengths) {
  ResolvedStyle s = style_with({{"--p", "3px"}}, 14);
  // em uses the font size of 14 set above, so 1.5em is 21, while rem stays at 16, so 2rem is 32.
  // Halves round away from zero and huge values saturate. Units match in lower case only, and
  // unreadable values and percentages give 0.
  struct Case {
    std::string_view value;
    int32_t px;
  } const cases[] = {
      {"12px", 12}, {"1.5em", 21},  {"2rem", 32}, {"  8 ", 8},     {"50%", 0}, {"px", 0},       {"", 0},
      {"2.5", 3},   {"-2.5px", -3}, {"3 px", 3},  {"var(--p)", 3}, {"4PX", 0}, {"1e3px", 1000}, {"1e99px", INT32_MAX},
  };
  for (Case const& c : cases) EXPECT_EQ(parse_generated_length_px(c.value, s), c.px) << c.value;
}

TEST(GeneratedReaders, Colours) {
  ResolvedStyle s = style_with({{"--c", "#abc"}});
  // Results are packed as RRGGBBAA. An alpha of 0.5 becomes 127.5, rounded to 0x80, but 50 is
  // above 1 and is taken as a byte, 0x32. Channels are clamped and rounded: 300 gives 255, -4
  // gives 0 and 12.5 gives 13.
  struct Case {
    std::string_view value;
    bool ok;
    uint32_t rgba;
  } const cases[] = {
      {"RED", false, 0},
      {"Grey", true, 0x808080ff},
      {"currentColor", true, 0x112233ff},
      {"transparent", true, 0},
      {"#abc", true, 0xaabbccff},
      {"var(--c)", true, 0xaabbccff},
      {"rgba(255, 0, 0, 0.5)", true, 0xff000080},
      {"rgb(10 20 30 / 50)", true, 0x0a141e32},
      {"RGB(300, -4, 12.5)", true, 0xff000dff},
      {"rgb(1,2)", false, 0},
      {"rgb(50%, 0%, 100%)", true, 0x320064ff},  // percentages read as plain numbers
      {"hsl(0, 100%, 50%)", false, 0},
      {"", false, 0},
  };
  for (Case const& c : cases) {
    // A recognisable start value shows that a failed parse leaves the output untouched.
    uint32_t out = 0xdeadbeef;
    EXPECT_EQ(parse_generated_color(c.value, s, out), c.ok) << c.value;
    EXPECT_EQ(out, c.ok ? c.rgba : 0xdeadbeef) << c.value;
  }
}

}  // namespace
}  // namespace quorvex::detail

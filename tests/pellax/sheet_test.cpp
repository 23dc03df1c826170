// The Pellax stylesheet against the engine that reads it: it parses whole, every declaration is
// one the style engine applies, and it holds what the rest of the system relies on (the theme's
// custom properties and variant attributes, the submenu rule, the keyframes, the font faces).
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "css/css.hpp"
#include "framework/style/calc.hpp"
#include "framework/style/cascade_order.hpp"
#include "framework/style/css_readers.hpp"
#include "framework/style/css_chars.hpp"
#include "framework/style/custom_properties.hpp"
#include "framework/style/font_faces.hpp"
#include "framework/style/keyframes.hpp"
#include "framework/app/view/view_sheets.hpp"
#include "framework/style/pseudo_rules.hpp"
#include "pellax_files.hpp"

namespace quorvex::detail {
namespace {

using test::pellax_sheet;
using test::read_framework_file;

// Past the string or comment that starts at `i` (an unclosed one runs to the end); `i` itself when
// none starts there.
size_t past_string_or_comment(std::string_view text, size_t i) {
  char const c = text[i];
  if (c == '"' || c == '\'') {
    for (++i; i < text.size() && text[i] != c; ++i)
      if (text[i] == '\\') ++i;
    return std::min(i + 1, text.size());
  }
  if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
    size_t const end = text.find("*/", i + 2);
    return end == std::string_view::npos ? text.size() : end + 2;
  }
  return i;
}

// Splits at every `separator` outside strings, comments and parentheses, each part trimmed; the
// sheet's own text is checked with it, independently of the parser under test.
std::vector<std::string_view> split_css_top_level(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  int depth = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    char const c = text[i];
    if (size_t const past = past_string_or_comment(text, i); past != i) {
      i = past - 1;
    } else if (c == '(') {
      ++depth;
    } else if (c == ')') {
      depth -= depth > 0;
    } else if (c == separator && depth == 0) {
      parts.push_back(trim_css_ws(text.substr(start, i - start)));
      start = i + 1;
    }
  }
  parts.push_back(trim_css_ws(text.substr(std::min(start, text.size()))));
  return parts;
}

// The bodies of a sheet text's top-level style rules in source order (at-rules skipped), found by
// brace matching outside strings and comments.
struct CssRuleText {
  std::string_view body;
};
std::vector<CssRuleText> split_css_rules(std::string_view text) {
  std::vector<CssRuleText> rules;
  size_t prelude = std::string_view::npos, open = 0;
  int depth = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    char const c = text[i];
    if (size_t const past = past_string_or_comment(text, i); past != i) {
      i = past - 1;
    } else if (c == '{') {
      if (depth++ == 0) open = i;
    } else if (c == '}' && depth > 0) {
      if (--depth == 0 && prelude != std::string_view::npos && text[prelude] != '@')
        rules.push_back({text.substr(open + 1, i - open - 1)});
      if (depth == 0) prelude = std::string_view::npos;
    } else if (c == ';' && depth == 0) {
      prelude = std::string_view::npos;
    } else if (depth == 0 && prelude == std::string_view::npos && !is_css_ws(c)) {
      prelude = i;
    }
  }
  return rules;
}

std::shared_ptr<css::Stylesheet> parsed_sheet() {
  static std::shared_ptr<css::Stylesheet> sheet = css::Stylesheet::parse(pellax_sheet());
  return sheet;
}

// The custom properties declared by the ":root" rule.
CustomPropertyMap root_properties() {
  CustomPropertyMap map;
  for (css::Rule const& rule : parsed_sheet()->rules)
    if (rule.kind == css::Rule::Kind::Style && rule.style.selector_text == ":root")
      for (css::Declaration const& d : rule.style.declarations)
        if (d.is_custom()) map.insert_or_assign(std::string(d.name), std::string(trim_css_ws(d.raw)));
  return map;
}

// The value text after var() substitution and calc() evaluation, as the resolver gives a
// rejected declaration to the parser again; the properties are the framework's root ones unless
// given.
std::string resolved_text(std::string_view raw, CustomPropertyMap const* properties = nullptr) {
  std::string substituted = substitute_declaration_vars(raw, properties ? *properties : root_properties());
  std::string out;
  ViewportFlags flags;
  evaluate_calc_text(out, substituted, &flags, 16, 1024, 768);
  return out;
}

// Whether "name: value" parses into a value the cascade applies.
bool parses_as(std::string_view name, std::string_view value) {
  css::Declarations list = css::parse_declaration_list(std::string(name) + ":" + std::string(value));
  return list.size() == 1 && list[0].id > css::PropertyId::Custom && list[0].is_parsed();
}

// Properties outside the parser's table that the style engine reads from the rule text itself.
bool engine_reads(css::Declaration const& d, CustomPropertyMap const& properties) {
  std::string value = resolved_text(d.raw, &properties);
  std::string_view v = trim_css_ws(value);
  if (d.name == "cursor") return parse_cursor_keyword(v) != 0 || v == "default" || v == "auto";
  if (d.name == "resize") return (parse_resize_keyword(v) & kResizeRecognised) != 0;
  if (d.name == "background-clip") return v == "border-box" || v == "padding-box" || v == "content-box";
  return false;
}

// Declarations split from the rule text itself: what the parser should have kept.
size_t declarations_in_text(std::string_view body) {
  size_t count = 0;
  for (std::string_view piece : split_css_top_level(body, ';'))
    if (!trim_css_ws(piece).empty()) ++count;
  return count;
}

std::string describe(std::string_view selector, css::Declaration const& d) {
  return std::string(selector) + " { " + std::string(d.name) + ": " + std::string(d.raw) + " }";
}

TEST(PellaxSheet, IsTheBannerTwiceAndThenEveryRuleOnOneLine) {
  std::string const text = pellax_sheet();
  ASSERT_FALSE(text.empty()) << "the stylesheet is missing from the tree";
  size_t const first_end = text.find('\n');
  ASSERT_NE(first_end, std::string::npos);
  std::string_view const banner = std::string_view(text).substr(0, first_end);
  EXPECT_TRUE(banner.starts_with("/*!") && banner.ends_with("*/"));
  std::string_view const rest = std::string_view(text).substr(first_end + 1);
  EXPECT_TRUE(rest.starts_with(banner));
  std::string_view const rules = rest.substr(banner.size());
  EXPECT_EQ(rules.find('\n'), rules.size() - 1) << "the rules end with the only other line break";
  EXPECT_EQ(text.find("@media"), std::string::npos);
  EXPECT_EQ(text.find("/*", banner.size() * 2), std::string::npos) << "no comment after the banners";
}

// Checks every declaration of a sheet's style rules (and, where allowed, of its media blocks)
// and returns how many it checked; at-rule names met are added to `at_rules`.
size_t check_declarations(std::string_view text, std::string_view label, bool allow_media, std::set<std::string>& at_rules) {
  auto sheet = css::Stylesheet::parse(text);
  if (!sheet) {
    ADD_FAILURE() << label << ": no stylesheet";
    return 0;
  }
  EXPECT_EQ(sheet->dropped_rules, 0u) << label;
  // References resolve against the framework's root and whatever the sheet declares itself.
  CustomPropertyMap properties = root_properties();
  for (css::Rule const& rule : sheet->rules)
    if (rule.kind == css::Rule::Kind::Style)
      for (css::Declaration const& d : rule.style.declarations)
        if (d.is_custom()) properties.insert_or_assign(std::string(d.name), std::string(trim_css_ws(d.raw)));
  std::vector<CssRuleText> texts = split_css_rules(sheet->text());
  size_t style_index = 0, checked = 0;
  for (css::Rule const& rule : sheet->rules) {
    if (rule.kind == css::Rule::Kind::At) {
      at_rules.insert(std::string(rule.at.name));
      if (rule.at.name == "media") {
        EXPECT_TRUE(allow_media) << label << ": a media query";
        checked += check_declarations(rule.at.block, std::string(label) + " @media " + std::string(rule.at.prelude),
                                      allow_media, at_rules);
      }
      continue;
    }
    if (style_index >= texts.size()) {
      ADD_FAILURE() << label << ": the rule text and the parsed rules do not line up";
      break;
    }
    CssRuleText const& rule_text = texts[style_index++];
    css::StyleRule const& style = rule.style;
    EXPECT_EQ(style.declarations.size(), declarations_in_text(rule_text.body))
        << label << " " << style.selector_text << ": the parser kept fewer declarations than the rule holds";
    for (css::Declaration const& d : style.declarations) {
      ++checked;
      if (d.is_custom() && d.name.starts_with("--")) continue;
      if (d.id == css::PropertyId::Custom) {
        EXPECT_TRUE(engine_reads(d, properties)) << label << " " << describe(style.selector_text, d) << ": a property nothing applies";
      } else if (!d.is_parsed()) {
        if (!holds_var_or_calc(d.raw)) {
          ADD_FAILURE() << label << " " << describe(style.selector_text, d) << ": does not parse";
          continue;
        }
        std::string const resolved = resolved_text(d.raw, &properties);
        EXPECT_TRUE(parses_as(d.name, resolved))
            << label << " " << describe(style.selector_text, d) << " gives '" << resolved << "', which does not parse";
      }
    }
  }
  EXPECT_EQ(style_index, texts.size()) << label;
  return checked;
}

TEST(PellaxSheet, ParsesWithoutADroppedRuleOrDeclaration) {
  std::set<std::string> at_rules;
  EXPECT_GT(check_declarations(pellax_sheet(), "pellax", false, at_rules), 500u);
  EXPECT_EQ(at_rules, (std::set<std::string>{"font-face", "keyframes"}));
}

// The View's own sheets, embedded in every page beside the framework's: the same standard, with
// the test pages' responsive rules allowed.
TEST(ViewSheets, ParseWithoutADroppedRuleOrDeclaration) {
  char const* const names[] = {"base", "demo", "icons", "test pages"};
  for (size_t i = 0; i < view_sheets().size(); ++i) {
    std::set<std::string> at_rules;
    EXPECT_GT(check_declarations(view_sheets()[i], names[i], true, at_rules), 10u) << names[i];
    for (std::string const& name : at_rules)
      EXPECT_TRUE(name == "media" || name == "font-face") << names[i] << " @" << name;
  }
}

// The 79 theme properties of the root rule, by name.
std::set<std::string> const kThemeProperties = {
    "--plx-accent", "--plx-accent-dim", "--plx-accent-haze", "--plx-accent-hi", "--plx-accent-lo",
    "--plx-accent-text", "--plx-bevel-down", "--plx-bevel-up", "--plx-bg", "--plx-bg-app", "--plx-danger",
    "--plx-font", "--plx-font-display", "--plx-font-mono", "--plx-font-num", "--plx-form-label-w", "--plx-fs",
    "--plx-fs-2xl", "--plx-fs-3xl", "--plx-fs-lg", "--plx-fs-md", "--plx-fs-sm", "--plx-fs-xl", "--plx-fs-xs",
    "--plx-grip-thick", "--plx-grip-unit", "--plx-h", "--plx-h-in", "--plx-h-lg", "--plx-h-sm", "--plx-h-xl",
    "--plx-info", "--plx-lh", "--plx-lh-tight", "--plx-line", "--plx-line-soft", "--plx-line-strong",
    "--plx-list-h", "--plx-ok", "--plx-pink", "--plx-props-label-w", "--plx-purple", "--plx-r-1", "--plx-r-2",
    "--plx-r-3", "--plx-r-4", "--plx-rail", "--plx-ring", "--plx-s-1", "--plx-s-2", "--plx-s-3", "--plx-s-4",
    "--plx-s-5", "--plx-s-6", "--plx-s-7", "--plx-s-8", "--plx-shadow-1", "--plx-shadow-2", "--plx-shadow-3",
    "--plx-shadow-pop", "--plx-stage", "--plx-surface-1", "--plx-surface-2", "--plx-surface-3",
    "--plx-surface-4", "--plx-t", "--plx-t-fast", "--plx-t-slow", "--plx-teal", "--plx-text", "--plx-text-dim",
    "--plx-text-inv", "--plx-text-link", "--plx-text-mute", "--plx-text-nudge", "--plx-u", "--plx-warn",
    "--plx-well", "--plx-xform-minwidth"};

// The property a theme value is written for, to parse the value with.
std::string_view carrier_of(std::string_view name) {
  auto is = [&](std::string_view prefix) { return name.starts_with(prefix); };
  if (is("--plx-shadow") || is("--plx-bevel")) return "box-shadow";
  if (is("--plx-font")) return "font-family";
  if (is("--plx-fs")) return "font-size";
  if (is("--plx-lh")) return "line-height";
  if (is("--plx-t-") || name == "--plx-t") return "animation-duration";
  if (is("--plx-r-")) return "border-radius";
  if (is("--plx-s-") || is("--plx-h") || is("--plx-grip") || name == "--plx-u" || name == "--plx-list-h" ||
      name == "--plx-text-nudge" || name.ends_with("-w") || name == "--plx-xform-minwidth")
    return "width";
  return "color";
}

TEST(PellaxSheet, RootDeclaresExactlyTheThemeProperties) {
  std::set<std::string> declared;
  for (auto const& [name, value] : root_properties()) declared.insert(name);
  EXPECT_EQ(declared, kThemeProperties);
  EXPECT_EQ(kThemeProperties.size(), 79u);
}

TEST(PellaxSheet, EveryThemeValueParsesAsWhatItStandsFor) {
  size_t values = 0;
  for (css::Rule const& rule : parsed_sheet()->rules) {
    if (rule.kind != css::Rule::Kind::Style) continue;
    for (css::Declaration const& d : rule.style.declarations) {
      if (!d.name.starts_with("--plx-")) continue;
      ++values;
      EXPECT_TRUE(kThemeProperties.count(std::string(d.name))) << rule.style.selector_text << " declares " << d.name;
      std::string_view value = trim_css_ws(d.raw);
      EXPECT_TRUE(parses_as(carrier_of(d.name), value))
          << rule.style.selector_text << " { " << d.name << ": " << value << " } is no " << carrier_of(d.name);
      // The document paints drop indicators in the accent and reads it as hex only.
      if (d.name == "--plx-accent") {
        EXPECT_TRUE(value.starts_with("#")) << rule.style.selector_text;
      }
    }
  }
  EXPECT_GT(values, 150u);
}

// The selector of the rule that redeclares a variant, and the names it redeclares.
std::set<std::string> redeclared_by(std::string_view selector) {
  std::set<std::string> names;
  for (css::Rule const& rule : parsed_sheet()->rules)
    if (rule.kind == css::Rule::Kind::Style && rule.style.selector_text == selector)
      for (css::Declaration const& d : rule.style.declarations) names.insert(std::string(d.name));
  return names;
}

TEST(PellaxSheet, StylesEveryThemeAttributeValue) {
  struct Case {
    std::string_view selector;
    std::string_view redeclares;  // one property the variant must change
  };
  Case const cases[] = {
      {"[data-plx-dark=darker]", "--plx-bg"},          {"[data-plx-dark=lighter]", "--plx-bg"},
      {"[data-plx-accent=cyan]", "--plx-accent"},      {"[data-plx-accent=green]", "--plx-accent"},
      {"[data-plx-accent=orange]", "--plx-accent"},    {"[data-plx-accent=purple]", "--plx-accent"},
      {"[data-plx-accent=teal]", "--plx-accent"},      {"[data-plx-accent=violet]", "--plx-accent"},
      {"[data-plx-density=compact]", "--plx-h"},       {"[data-plx-density=comfortable]", "--plx-h"},
      {"[data-plx-density=spacious]", "--plx-h"},      {"[data-plx-radius=round]", "--plx-r-2"},
      {"[data-plx-radius=sharp]", "--plx-r-2"},
  };
  for (Case const& c : cases) EXPECT_TRUE(redeclared_by(c.selector).count(std::string(c.redeclares))) << c.selector;
  // The two dark variants change colours only.
  for (std::string_view selector : {"[data-plx-dark=darker]", "[data-plx-dark=lighter]"})
    for (std::string const& name : redeclared_by(selector))
      EXPECT_EQ(carrier_of(name) == "color" || carrier_of(name) == "box-shadow", true) << selector << " " << name;
  // The attributes styled by components rather than tokens.
  std::string const text = pellax_sheet();
  for (std::string_view needle : {"[data-plx-style=\"3d\"]", "[data-plx-pos=top]", "[data-plx-pos=right]",
                                  "[data-plx-pos=bottom]", "[data-plx-pos=left]", "[data-plx-dock-kind=documents]",
                                  "[data-plx-tabpanel]"})
    EXPECT_NE(text.find(needle), std::string::npos) << needle;
}

TEST(PellaxSheet, ShowsASubmenuOnlyWhileItsRowIsHovered) {
  std::set<std::string> hidden = redeclared_by(".plx-menu__item--has-sub>.plx-menu__sub");
  EXPECT_TRUE(hidden.count("display"));
  std::vector<PseudoRule> rules;
  collect_pseudo_rules(parsed_sheet(), rules);
  int shown = 0;
  for (css::Rule const& rule : parsed_sheet()->rules) {
    if (rule.kind != css::Rule::Kind::Style) continue;
    for (std::string_view selector : split_css_top_level(rule.style.selector_text, ',')) {
      // The row hovered, the submenu its child: the state sits on the row, not on the subject.
      if (!selector.starts_with(".plx-menu__item--has-sub:hover") || !selector.ends_with(".plx-menu__sub")) continue;
      bool const collected = std::any_of(rules.begin(), rules.end(), [&](PseudoRule const& r) {
        return r.kind == PseudoRule::Pseudo::Hover && r.declarations->size() == rule.style.declarations.size() &&
               r.declarations->begin()->raw.data() == rule.style.declarations.begin()->raw.data();
      });
      EXPECT_TRUE(collected) << selector << ": not laid over the cascade";
      for (css::Declaration const& d : rule.style.declarations)
        if (d.name == "display" && trim_css_ws(d.raw) == "block") ++shown;
    }
  }
  EXPECT_EQ(shown, 1);
  for (css::Rule const& rule : parsed_sheet()->rules)
    if (rule.kind == css::Rule::Kind::Style && rule.style.selector_text == ".plx-menu__item--has-sub>.plx-menu__sub")
      for (css::Declaration const& d : rule.style.declarations) {
        if (d.name == "display") {
          EXPECT_EQ(trim_css_ws(d.raw), "none");
        }
      }
}

// Interaction rules are laid over the cascade only when the engine's own selector model reads
// them; one it cannot read would be dead without a word.
TEST(PellaxSheet, EveryInteractionRuleIsOneTheEngineApplies) {
  size_t selectors = 0;
  for (css::Rule const& rule : parsed_sheet()->rules) {
    if (rule.kind != css::Rule::Kind::Style) continue;
    for (std::string_view selector : split_css_top_level(rule.style.selector_text, ','))
      for (std::string_view pseudo : {":hover", ":active", ":focus"})
        if (selector.find(pseudo) != std::string_view::npos) ++selectors;
  }
  std::vector<PseudoRule> rules;
  collect_pseudo_rules(parsed_sheet(), rules);
  EXPECT_GT(selectors, 30u);
  EXPECT_EQ(rules.size(), selectors);
}

TEST(PellaxSheet, HoldsTheFourKeyframeAnimations) {
  std::vector<KeyframeSet> sets;
  scan_keyframes(*parsed_sheet(), sets);
  ASSERT_EQ(sets.size(), 4u);
  std::set<std::string> names;
  for (css::Rule const& rule : parsed_sheet()->rules)
    if (rule.kind == css::Rule::Kind::At && rule.at.name == "keyframes") names.insert(std::string(rule.at.prelude));
  EXPECT_EQ(names, (std::set<std::string>{"plx-blink", "plx-menu-in", "plx-toast-in", "plx-toast-out"}));
  for (KeyframeSet const& set : sets) {
    ASSERT_GE(set.steps.size(), 2u);
    EXPECT_EQ(set.steps.front().offset, 0.0f);
    EXPECT_EQ(set.steps.back().offset, 1.0f);
    for (KeyframeStep const& step : set.steps)
      for (css::Declaration const& d : *step.declarations)
        EXPECT_TRUE(d.is_parsed()) << d.name << ": " << d.raw << " in a keyframe does not parse";
  }
}

// "frameworks/css/../fonts/x" as the shell's bundle fallback resolves it.
std::string without_dot_segments(std::string_view url) {
  std::vector<std::string_view> parts;
  for (std::string_view part : split_css_top_level(url, '/')) {
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (part != ".") {
      parts.push_back(part);
    }
  }
  std::string out;
  for (std::string_view part : parts) out += (out.empty() ? "" : "/") + std::string(part);
  return out;
}

TEST(PellaxSheet, FontFacesNameTheCompiledInTrueTypeFiles) {
  std::vector<FontFaceRule> faces;
  scan_font_face_rules(pellax_sheet(), "frameworks/css/", faces);
  struct Face {
    std::string family;
    int weight;
    std::string path;
  };
  std::vector<Face> const expected = {
      {"IBM Plex Sans", 400, "frameworks/fonts/ibm-plex-sans-latin-400-normal.ttf"},
      {"IBM Plex Sans", 500, "frameworks/fonts/ibm-plex-sans-latin-500-normal.ttf"},
      {"IBM Plex Sans", 600, "frameworks/fonts/ibm-plex-sans-latin-600-normal.ttf"},
      {"JetBrains Mono", 400, "frameworks/fonts/jetbrains-mono-latin-400-normal.ttf"},
      {"pellax-icons", 400, "frameworks/fonts/pellax-icons.ttf"},
  };
  ASSERT_EQ(faces.size(), expected.size());
  for (size_t i = 0; i < faces.size(); ++i) {
    EXPECT_EQ(faces[i].family, expected[i].family);
    EXPECT_EQ(faces[i].weight, expected[i].weight);
    EXPECT_FALSE(faces[i].italic);
    ASSERT_EQ(faces[i].sources.size(), 1u) << faces[i].family;
    EXPECT_EQ(faces[i].sources[0].format, "truetype");
    std::string const path = without_dot_segments(faces[i].sources[0].url);
    EXPECT_EQ(path, expected[i].path);
    std::string const data = read_framework_file(std::string_view(path).substr(std::string_view("frameworks/").size()));
    ASSERT_GE(data.size(), 4u) << path;
    EXPECT_EQ(data.substr(0, 4), std::string("\0\1\0\0", 4)) << path << " is not a TrueType file";
  }
}

}  // namespace
}  // namespace quorvex::detail

// The markup the widget library writes against the sheets that style it: every class of the
// widget gallery (a page of every builder under the Pellax personality) and every state class
// the document's controls write is named by a selector of the framework stylesheet or of the
// View's own sheets; every custom property set in a style attribute is read by one of them; and
// every icon class is a glyph of the icon font.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "css/css.hpp"
#include "framework/app/view/view_sheets.hpp"
#include "gallery.hpp"
#include "pellax_files.hpp"

namespace quorvex::test {
namespace {

bool is_ident_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_'; }

// Class names in a selector text: "." followed by an identifier, outside attribute brackets and
// strings.
void add_selector_classes(std::string_view selector, std::set<std::string>& out) {
  int brackets = 0;
  char quote = 0;
  for (size_t i = 0; i < selector.size(); ++i) {
    char const c = selector[i];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '[') {
      ++brackets;
    } else if (c == ']') {
      --brackets;
    } else if (c == '.' && brackets == 0) {
      size_t end = i + 1;
      while (end < selector.size() && is_ident_char(selector[end])) ++end;
      if (end > i + 1) out.insert(std::string(selector.substr(i + 1, end - i - 1)));
      i = end - 1;
    }
  }
}

void add_sheet(std::string_view text, std::set<std::string>& classes, std::string& all_text) {
  all_text += text;
  auto sheet = css::Stylesheet::parse(text);
  ASSERT_TRUE(sheet);
  for (css::Rule const& rule : sheet->rules) {
    if (rule.kind == css::Rule::Kind::Style) add_selector_classes(rule.style.selector_text, classes);
    if (rule.kind == css::Rule::Kind::At && rule.at.name == "media") add_sheet(rule.at.block, classes, all_text);
  }
}

// The classes named by the framework stylesheet and the View's four sheets, and their text.
struct Sheets {
  std::set<std::string> classes;
  std::string text;
  Sheets() {
    add_sheet(pellax_sheet(), classes, text);
    for (std::string_view sheet : detail::view_sheets()) add_sheet(sheet, classes, text);
  }
};

Sheets const& sheets() {
  static Sheets s;
  return s;
}

// The values of every attribute `name` in exported HTML (which writes them in double quotes).
std::vector<std::string> attribute_values(std::string_view html, std::string_view name) {
  std::vector<std::string> out;
  std::string const open = " " + std::string(name) + "=\"";
  for (size_t at = html.find(open); at != std::string_view::npos; at = html.find(open, at + 1)) {
    size_t const begin = at + open.size();
    size_t const end = html.find('"', begin);
    if (end == std::string_view::npos) break;
    out.emplace_back(html.substr(begin, end - begin));
  }
  return out;
}

std::set<std::string> class_tokens(std::string_view html) {
  std::set<std::string> tokens;
  for (std::string const& value : attribute_values(html, "class")) {
    size_t i = 0;
    while (i < value.size()) {
      while (i < value.size() && value[i] == ' ') ++i;
      size_t end = i;
      while (end < value.size() && value[end] != ' ') ++end;
      if (end > i) tokens.insert(value.substr(i, end - i));
      i = end;
    }
  }
  return tokens;
}

// Custom properties declared in style attributes ("--name:").
std::set<std::string> style_properties(std::string_view html) {
  std::set<std::string> names;
  for (std::string const& style : attribute_values(html, "style"))
    for (size_t at = style.find("--"); at != std::string::npos; at = style.find("--", at + 2)) {
      if (at > 0 && style[at - 1] != ';' && style[at - 1] != ' ') continue;
      size_t end = at + 2;
      while (end < style.size() && is_ident_char(style[end])) ++end;
      if (end < style.size() && style[end] == ':') names.insert(style.substr(at, end - at));
    }
  return names;
}

// Whether some sheet reads the custom property: "var(" and the name, not a longer name.
bool sheets_read(std::string_view name) {
  std::string_view const text = sheets().text;
  std::string const call = "var(" + std::string(name);
  for (size_t at = text.find(call); at != std::string_view::npos; at = text.find(call, at + 1)) {
    size_t const end = at + call.size();
    if (end >= text.size() || !is_ident_char(text[end])) return true;
  }
  return false;
}

std::string gallery_page(bool light) {
  gallery::State state;
  state.light = light;
  return gallery::page_html(state);
}

// The gallery builds without a diagnostic, in both themes and across a rebuild, and holds a widget
// of every marker kind the library writes.
TEST(PellaxMarkup, TheGalleryBuildsCleanlyWithEveryWidgetKind) {
  for (bool light : {false, true}) {
    gallery::State state;
    state.light = light;
    View view(ViewTheme::Pellax);
    view.rebuild(nullptr, [&](View& v) { gallery::build(v, state); });
    view.rebuild(nullptr, [&](View& v) { gallery::build(v, state); });
    EXPECT_TRUE(view.diagnostics().empty()) << view.diagnostics().front();
    std::string const html = view.to_html_document();
    std::set<std::string> markers;
    for (std::string const& value : attribute_values(html, "data-qvx-widget")) markers.insert(value);
    EXPECT_EQ(markers, (std::set<std::string>{"checkbox", "toggle", "textarea", "dropdown", "button-group", "slider",
                                              "knob", "input", "vec", "color", "colorfield"}));
  }
}

TEST(PellaxMarkup, EveryClassTheGalleryWritesIsStyled) {
  std::string const html = gallery_page(false);
  std::set<std::string> const tokens = class_tokens(html);
  ASSERT_GT(tokens.size(), 60u);
  for (std::string const& token : tokens) {
    if (token.starts_with("qxi-")) continue;  // glyph rules: the next test
    EXPECT_TRUE(sheets().classes.count(token)) << "class " << token << " is written but no sheet names it";
  }
}

TEST(PellaxMarkup, EveryIconTheGalleryUsesIsAGlyph) {
  std::map<std::string, uint32_t> const icons = icon_classes(pellax_sheet());
  int used = 0;
  for (std::string const& token : class_tokens(gallery_page(false))) {
    if (!token.starts_with("qxi-")) continue;
    ++used;
    EXPECT_TRUE(icons.count(token.substr(4))) << token << " names no glyph";
  }
  EXPECT_GT(used, 20);
}

TEST(PellaxMarkup, EveryCustomPropertyInAStyleAttributeIsRead) {
  std::set<std::string> const names = style_properties(gallery_page(false));
  // The tree's depths, the combo's fill, the colour chip's colour and the picker's hue.
  for (std::string_view expected : {"--depth", "--fill", "--c", "--hue"})
    EXPECT_TRUE(names.count(std::string(expected))) << expected << " is missing from the gallery";
  for (std::string const& name : names)
    EXPECT_TRUE(sheets_read(name)) << name << " is set inline but never read";
}

// Classes and properties the document's controls write while the user works (menus and rows
// pressed, trees dragged, panels collapsed, docks rearranged): they never appear in a built
// page, so they are listed here.
TEST(PellaxMarkup, EveryStateTheDocumentWritesIsStyled) {
  char const* const states[] = {
      "plx-menu__item--active",      "plx-menu__item--disabled",    "plx-list__item--disabled",
      "plx-tree__row--disabled",     "plx-tree__row--draggable",    "plx-tree__row--drop-before",
      "plx-tree__row--drop-after",   "plx-tree__row--drop-into",    "plx-list__item--drop-before",
      "plx-list__item--drop-after",  "plx-list__item--drop-into",   "plx-tree__chevron--open",
      "plx-tree__chevron--leaf",     "plx-foldout--collapsed",      "plx-foldout__chevron--open",
      "plx-subpanel--collapsed",     "plx-subpanel__chevron--open", "plx-btn--primary",
      "plx-vec--stacked",            "plx-field--vec-stacked",      "plx-splitter--active",
      "plx-dockpane--single-tab",    "plx-dockpane--multi-tab",     "plx-dockpane--title-only",
      "plx-dockpane--shelved",       "plx-dockpane__tab-ghost",     "plx-drop",
      "plx-drop--valid",             "plx-panel--floating",         "plx-dockpane--center",
  };
  for (char const* state : states) EXPECT_TRUE(sheets().classes.count(state)) << state;
  // Positions the live controls write: the fader's thumb, the square's hue.
  for (std::string_view property : {"--pos", "--hue", "--fill"})
    EXPECT_TRUE(sheets_read(property)) << property;
  // Attribute states the sheet keys on.
  for (std::string_view state : {"[aria-checked=true]", "[aria-selected=true]", "[aria-expanded=true]",
                                 "[aria-pressed=true]", "[disabled]", "[hidden]"})
    EXPECT_NE(sheets().text.find(state), std::string::npos) << state;
}

// Every class name the library's own code spells out, variants the gallery does not build
// included: the class tokens ("plx-..." and "qxi-..." not preceded by a "-", which would make them
// part of an attribute or custom property name, and not ending in one) in the string literals of the widget builders,
// the document's controls and the control painter.
std::set<std::string> source_class_tokens() {
  std::set<std::string> out;
  for (char const* folder : {"src/framework/app/view", "src/framework/document", "src/framework/layout/paint"}) {
    for (auto const& entry : std::filesystem::directory_iterator(std::string(QUORVEX_SOURCE_DIR) + "/" + folder)) {
      if (entry.path().extension() != ".cpp" && entry.path().extension() != ".hpp") continue;
      std::ifstream f(entry.path(), std::ios::binary);
      std::string const text{std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
      for (size_t open = text.find('"'); open != std::string::npos;) {
        size_t const close = text.find('"', open + 1);
        if (close == std::string::npos) break;
        std::string_view const literal = std::string_view(text).substr(open + 1, close - open - 1);
        for (std::string_view prefix : {"plx-", "qxi-"})
          for (size_t at = literal.find(prefix); at != std::string_view::npos; at = literal.find(prefix, at + 1)) {
            if (at > 0 && (is_ident_char(literal[at - 1]))) continue;
            size_t end = at;
            while (end < literal.size() && is_ident_char(literal[end])) ++end;
            // A prefix the code completes at run time ("qxi-" + icon) is not a class.
            if (literal[end - 1] == '-' || literal[end - 1] == '_') continue;
            out.insert(std::string(literal.substr(at, end - at)));
          }
        open = text.find('"', close + 1);
      }
    }
  }
  return out;
}

TEST(PellaxMarkup, EveryClassTheLibrarySpellsOutIsStyled) {
  std::set<std::string> const tokens = source_class_tokens();
  ASSERT_GT(tokens.size(), 80u);
  std::map<std::string, uint32_t> const icons = icon_classes(pellax_sheet());
  for (std::string const& token : tokens) {
    if (token.starts_with("qxi-"))
      EXPECT_TRUE(icons.count(token.substr(4))) << token << " names no glyph";
    else
      EXPECT_TRUE(sheets().classes.count(token)) << "class " << token << " is written but no sheet names it";
  }
}

}  // namespace
}  // namespace quorvex::test

// Framework personalities: the markup table, versions, stylesheet links and the exported
// selector vocabulary.
#include <gtest/gtest.h>

#include <string>

#include "quorvex/pellax.hpp"
#include "quorvex/view.hpp"
#include "quorvex/view_framework.hpp"

namespace {

using namespace quorvex;

// Asks the framework object of each theme for element markup, stylesheet paths, versions and
// selector attributes, and compares the answers with literals written out here. Most tests get
// that object from detail::framework_for_theme; others call the free functions beside it, which
// have to agree with it. The first test is driven by a constant table of these rows, one per role
// number. The tests share nothing else, so they can run in any order. Changing a class, a tag or a
// default version in the library means changing the matching literal here as well.
struct RoleCase {
  // A raw number rather than the enum, so that a failure message can stream it; the test casts it
  // to MarkupRole before the call.
  uint32_t role;
  // Only a tag is needed for Plain: the test expects an empty class list from it with either value
  // of the primary flag.
  char const* plain_tag;
  // Each spec is a tag and its class list. Both flag values are written out even where they are
  // equal, so a flag that starts to affect another role is caught. The pairs differ for Button in
  // both personalities and for GroupButton in Bootstrap only.
  ElementSpec pellax, pellax_primary, bootstrap, bootstrap_primary;
};

// The markup table, row by row: Plain's tag, then each personality without and with the
// primary flag.
RoleCase const kRoles[] = {
    {0, "div", {"section", "plx-panel plx-panel--bordered plx-panel--raised plx-form"}, {"section", "plx-panel plx-panel--bordered plx-panel--raised plx-form"}, {"section", "card shadow-sm p-4 qvx-bs-form"}, {"section", "card shadow-sm p-4 qvx-bs-form"}},  // FormPanel
    {1, "section", {"section", "plx-panel plx-panel--bordered"}, {"section", "plx-panel plx-panel--bordered"}, {"section", "card shadow-sm"}, {"section", "card shadow-sm"}},  // Card
    {2, "div", {"h3", "plx-panel__header"}, {"h3", "plx-panel__header"}, {"h3", "card-header h6 mb-0"}, {"h3", "card-header h6 mb-0"}},  // CardTitle
    {3, "button", {"button", "plx-btn"}, {"button", "plx-btn plx-btn--primary"}, {"button", "btn btn-outline-secondary"}, {"button", "btn btn-primary"}},  // Button
    {4, "label", {"div", "plx-field"}, {"div", "plx-field"}, {"div", "qvx-bs-field"}, {"div", "qvx-bs-field"}},  // CheckField
    {5, "input", {"input", "plx-check__input"}, {"input", "plx-check__input"}, {"input", "form-check-input"}, {"input", "form-check-input"}},  // CheckInput
    {6, "span", {"span", "plx-field__label"}, {"span", "plx-field__label"}, {"label", "qvx-bs-field__label form-label"}, {"label", "qvx-bs-field__label form-label"}},  // CheckLabel
    {7, "label", {"label", "plx-field"}, {"label", "plx-field"}, {"div", "qvx-bs-field"}, {"div", "qvx-bs-field"}},  // Field
    {8, "span", {"span", "plx-field__label"}, {"span", "plx-field__label"}, {"label", "qvx-bs-field__label form-label"}, {"label", "qvx-bs-field__label form-label"}},  // FieldLabel
    {9, "input", {"input", "plx-input"}, {"input", "plx-input"}, {"input", "form-control"}, {"input", "form-control"}},  // TextInput
    {10, "textarea", {"textarea", "plx-textarea plx-field__fill"}, {"textarea", "plx-textarea plx-field__fill"}, {"textarea", "form-control"}, {"textarea", "form-control"}},  // TextArea
    {11, "select", {"select", "plx-select"}, {"select", "plx-select"}, {"select", "form-select"}, {"select", "form-select"}},  // Select
    {12, "div", {"div", "plx-btn-group"}, {"div", "plx-btn-group"}, {"div", "btn-group"}, {"div", "btn-group"}},  // ButtonGroup
    {13, "button", {"button", "plx-btn"}, {"button", "plx-btn"}, {"button", "btn btn-outline-primary"}, {"button", "btn btn-primary"}},  // GroupButton
    {14, "label", {"div", "plx-field"}, {"div", "plx-field"}, {"div", "qvx-bs-field"}, {"div", "qvx-bs-field"}},  // SliderField
    {15, "span", {"span", "plx-field__label"}, {"span", "plx-field__label"}, {"label", "qvx-bs-field__label form-label"}, {"label", "qvx-bs-field__label form-label"}},  // SliderLabel
    {16, "input", {"div", "plx-slider"}, {"div", "plx-slider"}, {"input", "form-range"}, {"input", "form-range"}},  // Slider
    {17, "label", {"div", "plx-field"}, {"div", "plx-field"}, {"div", "qvx-bs-field"}, {"div", "qvx-bs-field"}},  // KnobField
    {18, "span", {"span", "plx-field__label"}, {"span", "plx-field__label"}, {"label", "qvx-bs-field__label form-label"}, {"label", "qvx-bs-field__label form-label"}},  // KnobLabel
    {19, "input", {"div", "plx-knob"}, {"div", "plx-knob"}, {"input", "form-range"}, {"input", "form-range"}},  // Knob
    {20, "div", {"div", "plx-toolbar"}, {"div", "plx-toolbar"}, {"div", "btn-toolbar gap-2 align-items-center"}, {"div", "btn-toolbar gap-2 align-items-center"}},  // Toolbar
    {21, "div", {"span", "plx-toolbar__sep"}, {"span", "plx-toolbar__sep"}, {"div", "vr"}, {"div", "vr"}},  // ToolbarSeparator
    {22, "div", {"button", "plx-btn plx-btn--icon plx-btn--ghost"}, {"button", "plx-btn plx-btn--icon plx-btn--ghost"}, {"button", "btn btn-light btn-sm"}, {"button", "btn btn-light btn-sm"}},  // IconButton
    {23, "div", {"nav", "plx-menubar"}, {"nav", "plx-menubar"}, {"nav", "navbar navbar-expand"}, {"nav", "navbar navbar-expand"}},  // MenuBar
    {24, "div", {"button", "plx-menubar__item"}, {"button", "plx-menubar__item"}, {"button", "btn btn-link nav-link"}, {"button", "btn btn-link nav-link"}},  // MenuBarItem
    {25, "div", {"div", "plx-menu"}, {"div", "plx-menu"}, {"div", "dropdown-menu"}, {"div", "dropdown-menu"}},  // Menu
    {26, "div", {"button", "plx-menu__item"}, {"button", "plx-menu__item"}, {"button", "dropdown-item"}, {"button", "dropdown-item"}},  // MenuItem
    {27, "div", {"div", "plx-dock plx-dock--v"}, {"div", "plx-dock plx-dock--v"}, {"div", "d-flex flex-column"}, {"div", "d-flex flex-column"}},  // Dock
    {28, "div", {"section", "plx-dockpane"}, {"section", "plx-dockpane"}, {"section", "card"}, {"section", "card"}},  // DockPane
    {29, "div", {"button", "plx-dockpane__tab"}, {"button", "plx-dockpane__tab"}, {"button", "nav-link active"}, {"button", "nav-link active"}},  // DockTab
    {30, "div", {"div", "plx-dockpane__body"}, {"div", "plx-dockpane__body"}, {"div", "card-body"}, {"div", "card-body"}},  // DockBody
    {31, "div", {"div", "plx-splitter"}, {"div", "plx-splitter"}, {"div", "qvx-bs-splitter"}, {"div", "qvx-bs-splitter"}},  // Splitter
    {32, "div", {"div", "plx-tree"}, {"div", "plx-tree"}, {"div", "list-group"}, {"div", "list-group"}},  // Tree
    {33, "div", {"button", "plx-tree__row"}, {"button", "plx-tree__row"}, {"button", "list-group-item list-group-item-action"}, {"button", "list-group-item list-group-item-action"}},  // TreeRow
    {34, "div", {"div", "plx-list"}, {"div", "plx-list"}, {"div", "list-group"}, {"div", "list-group"}},  // List
    {35, "div", {"button", "plx-list__item"}, {"button", "plx-list__item"}, {"button", "list-group-item list-group-item-action"}, {"button", "list-group-item list-group-item-action"}},  // ListItem
    {36, "div", {"table", "plx-table"}, {"table", "plx-table"}, {"table", "table"}, {"table", "table"}},  // Table
    {37, "div", {"div", "plx-foldout"}, {"div", "plx-foldout"}, {"div", "accordion-item"}, {"div", "accordion-item"}},  // Foldout
    {38, "div", {"button", "plx-foldout__header"}, {"button", "plx-foldout__header"}, {"button", "accordion-button"}, {"button", "accordion-button"}},  // FoldoutHeader
    {39, "div", {"div", "plx-foldout__body"}, {"div", "plx-foldout__body"}, {"div", "accordion-body"}, {"div", "accordion-body"}},  // FoldoutBody
    {40, "div", {"div", "plx-statusbar"}, {"div", "plx-statusbar"}, {"div", "d-flex align-items-center gap-2 small text-body-secondary"}, {"div", "d-flex align-items-center gap-2 small text-body-secondary"}},  // StatusBar
    {41, "div", {"span", "plx-statusbar__item"}, {"span", "plx-statusbar__item"}, {"span", ""}, {"span", ""}},  // StatusBarItem
    {42, "div", {"div", "plx-toast"}, {"div", "plx-toast"}, {"div", "toast show"}, {"div", "toast show"}},  // Toast
};

// Runs 43 rows through three personalities and both flag values, which makes 258 comparisons. The
// expectations do not stop the loop, so one run reports each row that differs.
TEST(Framework, EveryRoleOfTheMarkupTableInEveryPersonality) {
  // Stops the test when a role has been added without a row, which the loop alone would not
  // notice. It compares counts only: the number inside each row, not its position, selects the
  // role.
  ASSERT_EQ(std::size(kRoles), size_t(kMarkupRoleCount));
  ViewFramework const& plain = detail::framework_for_theme(ViewTheme::Plain);
  ViewFramework const& pellax = detail::framework_for_theme(ViewTheme::Pellax);
  ViewFramework const& bootstrap = detail::framework_for_theme(ViewTheme::Bootstrap);
  for (RoleCase const& c : kRoles) {
    auto const role = static_cast<MarkupRole>(c.role);
    for (bool primary : {false, true}) {
      // The flag is passed but must make no difference here, since the same expected value serves
      // both rounds of the inner loop.
      EXPECT_EQ(plain.element_spec(role, primary), (ElementSpec{c.plain_tag, ""})) << c.role;
      // The streamed number names the row, and the expression printed by the macro names the
      // personality. The flag value has to be read from the specs that are shown.
      EXPECT_EQ(pellax.element_spec(role, primary), primary ? c.pellax_primary : c.pellax) << c.role;
      EXPECT_EQ(bootstrap.element_spec(role, primary), primary ? c.bootstrap_primary : c.bootstrap) << c.role;
    }
  }
}

// Role numbers outside the table must still give a usable element instead of reading past the end
// of it.
TEST(Framework, RolesPastTheTableAreABareDiv) {
  for (ViewTheme theme : {ViewTheme::Plain, ViewTheme::Bootstrap, ViewTheme::Pellax}) {
    // 43 is the first number after the last row, 42, and catches a bound that is off by one.
    // 0xffffffff is the largest uint32_t and catches a bound check done on a signed or narrowed
    // value.
    for (uint32_t role : {43u, 44u, 1000u, 0xffffffffu}) {
      for (bool primary : {false, true}) {
        EXPECT_EQ(detail::framework_for_theme(theme).element_spec(static_cast<MarkupRole>(role), primary),
                  (ElementSpec{"div", ""}))
            << int(theme) << " " << role;
      }
    }
  }
}

// Uses the enumerators by name, where the table test uses bare numbers, so this ties the names to
// their rows: Button to row 3 and GroupButton to row 13.
TEST(Framework, ButtonRolesAndThePrimaryFlag) {
  ViewFramework const& bootstrap = detail::framework_for_theme(ViewTheme::Bootstrap);
  ViewFramework const& pellax = detail::framework_for_theme(ViewTheme::Pellax);
  EXPECT_EQ(bootstrap.element_spec(MarkupRole::Button, true).classes, "btn btn-primary");
  // This is the call that tells the two roles apart in Bootstrap. With the flag set both give "btn
  // btn-primary"; without it GroupButton would give "btn btn-outline-primary".
  EXPECT_EQ(bootstrap.element_spec(MarkupRole::Button, false).classes, "btn btn-outline-secondary");
  // Pellax ignores the flag for a GroupButton, although a Button in row 3 gains "plx-btn--primary"
  // from it.
  EXPECT_EQ(pellax.element_spec(MarkupRole::GroupButton, true).classes, "plx-btn");
  EXPECT_EQ(pellax.element_spec(MarkupRole::GroupButton, false).classes, "plx-btn");
}

TEST(Framework, PersonalityIdentities) {
  // The expected texts are compared by content only while the other side is a string type.
  // EXPECT_EQ on two char const* values would compare the pointers.
  struct Case {
    ViewTheme theme;
    char const* path;
    char const* version;
    char const* name;
    // The path expected for a version that is no personality's own, so a result that ignores the
    // argument cannot pass by chance.
    char const* href_for_1_2_3;
    Color background;
  };
  // The last case casts the number 7 to a theme and expects the same values as the Bootstrap row:
  // a number without a personality of its own falls back to Bootstrap, not to Plain.
  for (Case const& c : {
           Case{ViewTheme::Plain, "", "", "", "", {30, 30, 46, 255}},
           Case{ViewTheme::Bootstrap, "frameworks/css/bootstrap-5.3.8.min.css", "5.3.8", "bootstrap",
                "frameworks/css/bootstrap-1.2.3.min.css", {255, 255, 255, 255}},
           Case{ViewTheme::Pellax, "frameworks/css/pellax-css-0.6.2.bundle.min.css", "0.6.2", "pellax",
                "frameworks/css/pellax-css-1.2.3.bundle.min.css", {31, 34, 42, 255}},
           Case{static_cast<ViewTheme>(7), "frameworks/css/bootstrap-5.3.8.min.css", "5.3.8", "bootstrap",
                "frameworks/css/bootstrap-1.2.3.min.css", {255, 255, 255, 255}},
       }) {
    ViewFramework const& f = detail::framework_for_theme(c.theme);
    EXPECT_EQ(f.stylesheet_path(), c.path);
    EXPECT_EQ(f.version(), c.version);
    EXPECT_EQ(f.name(), c.name);
    // The argument takes the place of the version inside the file name, so
    // "bootstrap-5.3.8.min.css" becomes "bootstrap-1.2.3.min.css". Plain has no stylesheet and
    // stays empty whatever version is asked for.
    EXPECT_EQ(f.bundle_href("1.2.3"), c.href_for_1_2_3);
    EXPECT_EQ(f.default_background(), c.background);
    // The free function must agree with the object's own version, for the fallback number 7 too.
    EXPECT_EQ(framework_default_version(c.theme), c.version);
  }
}

// An empty version text means that nothing is pinned, and the personality's own version is used.
// The pinned versions differ from the own ones, so the two paths through the function give
// different results.
TEST(Framework, BundleHrefsFollowThePinnedVersionElseTheOwnOne) {
  EXPECT_EQ(framework_bundle_href(ViewTheme::Bootstrap, "5.3.2"), "frameworks/css/bootstrap-5.3.2.min.css");
  EXPECT_EQ(framework_bundle_href(ViewTheme::Bootstrap, ""), "frameworks/css/bootstrap-5.3.8.min.css");
  EXPECT_EQ(framework_bundle_href(ViewTheme::Pellax, ""), "frameworks/css/pellax-css-0.6.2.bundle.min.css");
  EXPECT_EQ(framework_bundle_href(ViewTheme::Pellax, "0.7.0"), "frameworks/css/pellax-css-0.7.0.bundle.min.css");
  EXPECT_EQ(framework_bundle_href(ViewTheme::Plain, ""), "");
  // Pinning a version must not make up a path for a personality that has no stylesheet; the result
  // stays empty as in the call before.
  EXPECT_EQ(framework_bundle_href(ViewTheme::Plain, "1.0.0"), "");
  // The function in the pellax namespace has to build the same path as the one that takes a theme.
  EXPECT_EQ(pellax::bundle_href("0.6.2"), "frameworks/css/pellax-css-0.6.2.bundle.min.css");
}

// A dot moves on to the next of three parts, and any other character that is not a digit ends the
// reading. Parts not reached stay 0, so no input is an error: "1.2-beta" stops at the dash with 1
// and 2 read and gives {1, 2, 0}.
TEST(FrameworkVersion, ParsesFromTheLeftAndKeepsWhatWasRead) {
  struct Case {
    char const* text;
    FrameworkVersion expected;
  };
  // An empty part counts as 0 but still takes its place: "1..2" gives {1, 0, 2} and ".5" gives {0,
  // 5, 0}. A fourth part is ignored. The overflow case also shows that reading goes on after a
  // part has wrapped, since the final 3 still arrives.
  for (Case const& c : {
           Case{"5.3.8", {5, 3, 8}},
           Case{"1.2.3.4", {1, 2, 3}},
           Case{"12abc", {12, 0, 0}},
           Case{"x1.2", {0, 0, 0}},
           Case{"1..2", {1, 0, 2}},
           Case{".5", {0, 5, 0}},
           Case{"", {0, 0, 0}},
           Case{"7", {7, 0, 0}},
           Case{"1.2.", {1, 2, 0}},
           Case{"1.2-beta", {1, 2, 0}},
           Case{"...", {0, 0, 0}},
           // 4294967296 wraps to 0, 4294967297 to 1.
           Case{"4294967296.4294967297.3", {0, 1, 3}},
       }) {
    EXPECT_EQ(FrameworkVersion::parse(c.text), c.expected) << c.text;
  }
}

// The constants are compared with literals, so a changed value fails here even if code that uses
// the constants still compiles and agrees with itself.
TEST(Framework, SelectorVocabulary) {
  EXPECT_EQ(pellax::selector::size, "size");
  EXPECT_EQ(pellax::selector::style, "style");
  EXPECT_EQ(pellax::selector::density, "density");
  EXPECT_EQ(pellax::selector::accent, "accent");
  EXPECT_EQ(pellax::selector::radius, "radius");
  EXPECT_EQ(pellax::selector::dark, "dark");
  // The values of a selector live in a namespace named after it, apart from the selector names
  // checked above.
  EXPECT_EQ(pellax::size::md, "md");
  EXPECT_EQ(pellax::style::flat, "flat");
  EXPECT_EQ(pellax::density::compact, "compact");
  EXPECT_EQ(bootstrap::selector::theme, "theme");
  EXPECT_EQ(bootstrap::selector::size, "size");
  EXPECT_EQ(bootstrap::size::md, "md");
}

// Each call appends to the list it is given. The first attribute carries the selector under the
// data-qvx- prefix, and a personality may add one of its own after it. The comparisons cover the
// order as well as the content.
TEST(Framework, SelectorsThroughThePersonalities) {
  std::vector<WidgetAttribute> attrs;
  // Bootstrap shortens the value "medium" to "md" and adds no second attribute for the size.
  detail::framework_for_theme(ViewTheme::Bootstrap).apply_selector("size", "medium", attrs);
  // The theme gives two attributes, the common one and "data-bs-theme", so three are expected from
  // the two calls.
  detail::framework_for_theme(ViewTheme::Bootstrap).apply_selector("theme", "dark", attrs);
  EXPECT_EQ(attrs, (std::vector<WidgetAttribute>{
                       {"data-qvx-size", "md"}, {"data-qvx-theme", "dark"}, {"data-bs-theme", "dark"}}));
  // Needed because apply_selector appends; the attributes of the last personality would otherwise
  // show up in the next comparison.
  attrs.clear();
  // Plain passes the value through, so "medium" stays as it is where Bootstrap gave "md".
  detail::framework_for_theme(ViewTheme::Plain).apply_selector("size", "medium", attrs);
  EXPECT_EQ(attrs, (std::vector<WidgetAttribute>{{"data-qvx-size", "medium"}}));
  attrs.clear();
  // Pellax adds nothing of its own for the theme, but it does for the accent, which appears under
  // both prefixes.
  detail::framework_for_theme(ViewTheme::Pellax).apply_selector("theme", "dark", attrs);
  detail::framework_for_theme(ViewTheme::Pellax).apply_selector("accent", "teal", attrs);
  EXPECT_EQ(attrs, (std::vector<WidgetAttribute>{
                       {"data-qvx-theme", "dark"}, {"data-qvx-accent", "teal"}, {"data-plx-accent", "teal"}}));
}

}  // namespace

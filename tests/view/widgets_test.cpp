// The widget library: the markup of every builder under each personality (golden fragments),
// the value formats, ids derived from keys, the shell flag, diagnostics, conditional attributes
// across rebuilds and the references and scopes the builders return.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "view_test_support.hpp"

namespace {

using namespace quorvex;
using namespace quorvex::testing_support;

// Runs widget builders through a View and compares the exact text that comes out, so a change in
// attribute order, class order or nesting fails a test. The format and slug tests call the helper
// functions directly with tables of inputs. The markup tests describe each widget as a Golden, a
// builder callback plus the expected HTML per theme, and check() renders it through this helper.
// Callbacks with several widgets rely on the order of calls and on scope objects held in locals to
// decide what nests inside what. Rendering starts from a new View each time, so no case depends on
// another.
std::string fragment(ViewTheme theme, std::function<void(View&)> const& build) {
  // A new View per call keeps keys apart: several goldens reuse keys such as "__c", "__t" or
  // "__p", and the same callback is rendered again for the next theme.
  View v(theme);
  // The callback fills the view during the rebuild, so the HTML can only be read afterwards. Scope
  // objects that the callback holds in locals are gone by then, which means their elements are
  // closed before the text is produced.
  v.rebuild(nullptr, build);
  return v.to_html_fragment();
}

// --- Formats ----------------------------------------------------------------------------------

TEST(WidgetFormats, Numbers) {
  // One row of the table: the input and the exact text it must give. Each format test declares its
  // own local Case, so the field names can differ without clashing.
  struct Case {
    double value;
    char const* expected;
  };
  // Only the first row names Case. A nested braced list has no type of its own, so the loop
  // deduces the element type from that first row and converts the others to it. The rows pin six
  // significant digits with no trailing zeros: 1/3 gives 0.333333 and 123456789 switches to
  // 1.23457e+08. NaN has to come out as 0, because "nan" is not a usable number in an attribute.
  for (Case c : {Case{0.5, "0.5"}, {100, "100"}, {1e-07, "1e-07"}, {0, "0"}, {-2.25, "-2.25"}, {123456789, "1.23457e+08"},
                 {1.0 / 3.0, "0.333333"}, {std::nan(""), "0"}}) {
    // The rows share this one line, so the streamed input is what tells a reader which of them
    // failed. EXPECT_EQ does not stop the test, so the remaining rows still run.
    EXPECT_EQ(format_number(c.value), c.expected) << c.value;
  }
}

TEST(WidgetFormats, Percentages) {
  struct Case {
    double fraction;
    char const* expected;
  };
  // Fractional percentages stay: 0.125 gives 12.5%, and 1/3 gives 33.3333%, again six significant
  // digits. NaN needs its own row because comparisons with it are false, so a plain range check
  // would let it through.
  for (Case c : {Case{0.5, "50%"}, {0, "0%"}, {1, "100%"}, {-0.5, "0%"}, {2, "100%"}, {0.125, "12.5%"},
                 {1.0 / 3.0, "33.3333%"}, {std::nan(""), "0%"}}) {
    // Streams the fraction rather than the percentage, since several inputs share an expected
    // text: -0.5, 0 and NaN each give 0%.
    EXPECT_EQ(format_percent(c.fraction), c.expected) << c.fraction;
  }
}

// Lengths follow other rules than plain numbers: at most three decimals, trailing zeros dropped,
// no exponent form, and 0px for negative, non-finite or overlong values. CSS does not accept a
// negative width, and a bare "inf" or "nan" would make the declaration invalid.
TEST(WidgetFormats, PixelLengths) {
  struct Case {
    double length;
    // Null marks a row whose exact digits are not spelled out; the loop then checks the length and
    // the unit instead.
    char const* expected;
  };
  // Infinity has to come from numeric_limits because there is no literal for it. It is covered
  // apart from 1e300, which is finite but far too long to write out.
  double const inf = std::numeric_limits<double>::infinity();
  // The small values sit on either side of the rounding step: 0.0004 rounds to 0.000 and becomes
  // 0px, while 0.0005, whose nearest double lies slightly above it, rounds up to 0.001. The large
  // values sit on either side of the length limit: 1e59 is still written and 1e60 falls back to
  // 0px instead of being cut short.
  for (Case c : {Case{24, "24px"}, {12.5, "12.5px"}, {0.1254, "0.125px"}, {100, "100px"}, {0, "0px"}, {-3, "0px"},
                 {0.0004, "0px"}, {0.0005, "0.001px"}, {1e59, nullptr}, {1e60, "0px"}, {1e300, "0px"},
                 {std::nan(""), "0px"}, {inf, "0px"}}) {
    // Kept in a variable because the 1e59 row makes two separate checks on the same result.
    std::string const out = format_px(c.length);
    // Only the 1e59 row takes the other branch. The double nearest to 1e59 lies just below it, so
    // it prints as 59 uneven digits rather than a one followed by zeros, and spelling those out
    // would add nothing.
    if (c.expected) {
      EXPECT_EQ(out, c.expected) << c.length;
    } else {
      // 59 digits and ".000" are 63 characters, still written; 60 digits are not.
      EXPECT_EQ(out.size(), 59u + 2u) << out;
      // The length alone would also accept 61 characters without a unit. The two checks together
      // show that the zero decimals were trimmed and the suffix was kept.
      EXPECT_TRUE(out.ends_with("px")) << out;
    }
  }
}

// Slugs end up inside ids and in the "#id" targets that point to them, so a space or bracket from
// a key must not survive. The menu and colour field goldens further down depend on these rules.
TEST(WidgetFormats, Slugs) {
  struct Case {
    char const* text;
    char const* expected;
  };
  // Letters are lowered, and a run of spaces, dashes and underscores becomes a single dash, so "a
  // - _ b" gives a-b. Dashes at either end are dropped. Non-ASCII letters vanish without leaving a
  // dash: "Ünïcode" loses two letters and gives ncode. If nothing is left, as with "( )", the
  // result is the word color, so an id never ends in an empty part. Text that is already a slug,
  // such as qvx-0123abcd, comes back unchanged.
  for (Case c : {Case{"Main Colour_2", "main-colour-2"}, {"( )", "color"}, {"", "color"}, {"File Menu", "file-menu"},
                 {"  lead", "lead"}, {"a - _ b", "a-b"}, {"trail -", "trail"}, {"Ünïcode", "ncode"},
                 {"ABC123", "abc123"}, {"qvx-0123abcd", "qvx-0123abcd"}, {"a--b__c", "a-b-c"}}) {
    // Different texts may give the same slug: "a - _ b" and "a-b" would both end as a-b. Keys that
    // differ only in case or separators therefore lead to the same id.
    EXPECT_EQ(detail::slugify(c.text), c.expected) << c.text;
  }
}

// --- Golden fragments --------------------------------------------------------------------------

struct Golden {
  // Goes into the failure message. The goldens are compared on the same three lines in check(), so
  // without this label a failure would not say which widget broke.
  char const* what;
  // Called once for each theme that has a golden, so it must build the same widgets each time and
  // keep no state between calls. What differs between the three fragments then comes from the
  // theme alone.
  std::function<void(View&)> build;
  // The three expected texts are filled by position and share one type, so a row with two of them
  // swapped still compiles and only shows up as a failing comparison. Keep the order plain,
  // bootstrap, pellax.
  char const* plain;
  char const* bootstrap;
  char const* pellax;
};

// A null golden is one checked elsewhere (or the same as another personality's below).
void check(Golden const& g) {
  // The null test has to come before the comparison, because comparing a std::string with a null
  // character pointer is undefined behaviour.
  if (g.plain) {
    // fragment() returns a std::string, so this compares the characters and not two pointers. The
    // match is exact: white space, attribute order and class order all count.
    EXPECT_EQ(fragment(ViewTheme::Plain, g.build), g.plain) << g.what << " (plain)";
  }
  // A separate test rather than an else branch, so one golden can be checked under several themes.
  // A mismatch under the plain theme does not keep this one from running.
  if (g.bootstrap) {
    EXPECT_EQ(fragment(ViewTheme::Bootstrap, g.build), g.bootstrap) << g.what << " (bootstrap)";
  }
  // Some goldens leave this text out because the widget's Pellax markup is long and is covered by
  // another case. One example is the colour input, which is compared with the colour field at the
  // end of the last test.
  if (g.pellax) {
    EXPECT_EQ(fragment(ViewTheme::Pellax, g.build), g.pellax) << g.what << " (pellax)";
  }
}

// Covers the builders that need little or no value handling. The keys matter here: "box" and
// "chart" appear as data-qvx-name, while a key that starts with two underscores leaves its element
// without that attribute. A test that needs the name in the markup must therefore use a plain key.
TEST(WidgetMarkup, BasicBuilders) {
  // Containers, elements and canvases look the same in the three themes, because their classes
  // come from the caller. Panels, cards, buttons and toolbars take theirs from the theme. The
  // plain theme often writes no class at all, so the button's primary flag leaves no trace there:
  // Save and Cancel differ only in their text.
  Golden const goldens[] = {
      {"container", [](View& v) { v.container("a b", "box").text("x"); }, "<div data-qvx-name=\"box\" class=\"a b\">x</div>",
       "<div data-qvx-name=\"box\" class=\"a b\">x</div>", "<div data-qvx-name=\"box\" class=\"a b\">x</div>"},
      {"element", [](View& v) { v.element_ref("section", "s", "__s"); }, "<section class=\"s\"></section>",
       "<section class=\"s\"></section>", "<section class=\"s\"></section>"},
      {"panel", [](View& v) { v.panel_ref("__p"); }, "<div></div>",
       "<section class=\"card shadow-sm p-4 qvx-bs-form\"></section>",
       "<section class=\"plx-panel plx-panel--bordered plx-panel--raised plx-form\"></section>"},
      {"card",
       [](View& v) {
         // The returned scope has to be held in a variable. While c is alive new widgets go inside
         // the card, so the paragraph lands before the closing section tag; a discarded result
         // would close the card at once and leave the paragraph beside it.
         auto c = v.card("Title", "extra", "__c");
         // The empty braces stand for the class argument, and the expected p element accordingly
         // has no class attribute at all rather than an empty one.
         v.paragraph("body", {}, "__p");
       },
       "<section class=\"extra\"><h3>Title</h3><p>body</p></section>",
       "<section class=\"card shadow-sm extra\"><h3 class=\"card-header h6 mb-0\">Title</h3><p>body</p></section>",
       "<section class=\"plx-panel plx-panel--bordered extra\"><h3 class=\"plx-panel__header\">Title</h3><p>body</p>"
       "</section>"},
      {"heading and text",
       [](View& v) {
         // The first argument is the heading level and picks the tag, so 2 gives h2. The class is
         // the caller's own and is the same in each theme.
         v.heading(2, "H", "big", "__h");
         // Text is escaped: the less-than sign comes out as an entity, so a label cannot open a
         // tag.
         v.text("a < b", "__t");
         // The counterpart to text(): this string goes into the output as it stands, tags
         // included. Whoever calls html() is responsible for escaping anything that came from
         // outside.
         v.html("<b>raw</b>", "__r");
       },
       "<h2 class=\"big\">H</h2>a &lt; b<b>raw</b>", "<h2 class=\"big\">H</h2>a &lt; b<b>raw</b>",
       "<h2 class=\"big\">H</h2>a &lt; b<b>raw</b>"},
      {"button",
       [](View& v) {
         // The flag marks the main action. Bootstrap turns it into btn-primary against
         // btn-outline-secondary, and Pellax adds a modifier class to the common plx-btn.
         v.button("Save", true, "__save");
         v.button("Cancel", false, "__cancel");
       },
       "<button type=\"button\">Save</button><button type=\"button\">Cancel</button>",
       "<button class=\"btn btn-primary\" type=\"button\">Save</button>"
       "<button class=\"btn btn-outline-secondary\" type=\"button\">Cancel</button>",
       "<button class=\"plx-btn plx-btn--primary\" type=\"button\">Save</button>"
       "<button class=\"plx-btn\" type=\"button\">Cancel</button>"},
      {"canvas", [](View& v) { v.canvas("chart", "c"); },
       "<div data-qvx-name=\"chart\" class=\"c\" data-qvx-paint=\"chart\"></div>",
       "<div data-qvx-name=\"chart\" class=\"c\" data-qvx-paint=\"chart\"></div>",
       "<div data-qvx-name=\"chart\" class=\"c\" data-qvx-paint=\"chart\"></div>"},
      {"toolbar",
       [](View& v) {
         // Holding the scope keeps the toolbar open for the icon button and the separator below.
         // The closing tag is due when t goes out of scope at the end of the callback.
         auto t = v.toolbar("__tb");
         // The name becomes the class qxi-pencil on an inner i element. The outer tag depends on
         // the theme: a button under Bootstrap and Pellax, but a div that still carries the type
         // attribute under the plain one.
         v.icon_button("pencil", "__edit");
         // The separator changes its tag as well as its class: an empty div in the plain theme, a
         // div with class vr in Bootstrap and a span in Pellax.
         v.toolbar_separator("__sep");
       },
       "<div><div type=\"button\"><i class=\"qxi qxi-pencil\"></i></div><div></div></div>",
       "<div class=\"btn-toolbar gap-2 align-items-center\"><button class=\"btn btn-light btn-sm\" type=\"button\">"
       "<i class=\"qxi qxi-pencil\"></i></button><div class=\"vr\"></div></div>",
       "<div class=\"plx-toolbar\"><button class=\"plx-btn plx-btn--icon plx-btn--ghost\" type=\"button\">"
       "<i class=\"qxi qxi-pencil\"></i></button><span class=\"plx-toolbar__sep\"></span></div>"},
      {"floating toolbar",
       [](View& v) {
         // Unlike the ordinary toolbar, the floating one writes the same plx classes and drag
         // attributes in each theme. The drag grip comes first and is added by the builder itself,
         // so the callback never asks for it. Designated initialisers must follow the order in
         // which the option fields are declared.
         auto t = v.floating_toolbar({.vertical = true, .small = true, .drag_bounds = "#stage", .style = "left:4px"}, "__ft");
         // The button inside the floating toolbar still follows the theme, so the three fragments
         // differ only in this part.
         v.icon_button("grid", "__g");
       },
       "<div class=\"plx-toolbar plx-toolbar--v plx-toolbar--sm plx-toolbar--floating\" style=\"left:4px\" "
       "data-plx-drag data-plx-drag-bounds=\"#stage\"><span class=\"plx-grip plx-grip--h\" data-plx-drag-handle>"
       "</span><div type=\"button\"><i class=\"qxi qxi-grid\"></i></div></div>",
       "<div class=\"plx-toolbar plx-toolbar--v plx-toolbar--sm plx-toolbar--floating\" style=\"left:4px\" "
       "data-plx-drag data-plx-drag-bounds=\"#stage\"><span class=\"plx-grip plx-grip--h\" data-plx-drag-handle>"
       "</span><button class=\"btn btn-light btn-sm\" type=\"button\"><i class=\"qxi qxi-grid\"></i></button></div>",
       "<div class=\"plx-toolbar plx-toolbar--v plx-toolbar--sm plx-toolbar--floating\" style=\"left:4px\" "
       "data-plx-drag data-plx-drag-bounds=\"#stage\"><span class=\"plx-grip plx-grip--h\" data-plx-drag-handle>"
       "</span><button class=\"plx-btn plx-btn--icon plx-btn--ghost\" type=\"button\"><i class=\"qxi qxi-grid\"></i>"
       "</button></div>"},
      {"status bar", [](View& v) { v.status_bar("__sb").text("Ready"); }, "<div>Ready</div>",
       "<div class=\"d-flex align-items-center gap-2 small text-body-secondary\">Ready</div>",
       "<div class=\"plx-statusbar\">Ready</div>"},
  };
  // A failing golden does not end the loop, so one run reports each widget whose markup has
  // changed.
  for (Golden const& g : goldens) check(g);
}

// Labelled controls share an outer element with the name and data-qvx-widget, then a label part
// and the control. States that are off are left out rather than written as false: an unchecked
// checkbox has neither checked nor aria-checked, and only the chosen button in a group has
// aria-pressed. For the input, textarea, password and dropdown the inner control carries the key
// as well, even one starting with two underscores that the outer element omits, as with "__g".
TEST(WidgetMarkup, ChoiceAndTextControls) {
  // Some rows pin edge cases. A textarea asked for 0 rows gets 1. A number input keeps its text as
  // given, while Pellax derives a number for the combo: "abc" counts as 0 with a fill range of -1
  // to 1, and " 2.5" as 2.5 with 1.5 to 3.5, one either side, hence the 50% fill. The password
  // value 1234 is absent from the markup. A toggle calls itself a checkbox in data-qvx-widget
  // except under Pellax.
  Golden const goldens[] = {
      {"checkbox", [](View& v) { v.checkbox("Snap", true, "snap"); },
       "<label data-qvx-name=\"snap\" data-qvx-widget=\"checkbox\" aria-checked=\"true\"><input type=\"checkbox\" "
       "checked=\"checked\"><span>Snap</span></label>",
       "<div data-qvx-name=\"snap\" class=\"qvx-bs-field\" data-qvx-widget=\"checkbox\" aria-checked=\"true\">"
       "<label class=\"qvx-bs-field__label form-label\">Snap</label><label class=\"form-check qvx-bs-check\">"
       "<input class=\"form-check-input\" type=\"checkbox\" checked=\"checked\"></label></div>",
       "<div data-qvx-name=\"snap\" class=\"plx-field\" data-qvx-widget=\"checkbox\" aria-checked=\"true\">"
       "<span class=\"plx-field__label\">Snap</span><div class=\"plx-check\" role=\"checkbox\" aria-checked=\"true\">"
       "<div class=\"plx-check__box\"><i class=\"qxi qxi-check\"></i></div><input class=\"plx-check__input\" "
       "type=\"checkbox\" style=\"display:none\" checked=\"checked\"></div></div>"},
      {"unchecked checkbox", [](View& v) { v.checkbox("Snap", false, "__c"); },
       "<label data-qvx-widget=\"checkbox\"><input type=\"checkbox\"><span>Snap</span></label>",
       "<div class=\"qvx-bs-field\" data-qvx-widget=\"checkbox\"><label class=\"qvx-bs-field__label form-label\">Snap"
       "</label><label class=\"form-check qvx-bs-check\"><input class=\"form-check-input\" type=\"checkbox\"></label>"
       "</div>",
       "<div class=\"plx-field\" data-qvx-widget=\"checkbox\"><span class=\"plx-field__label\">Snap</span>"
       "<div class=\"plx-check\" role=\"checkbox\"><div class=\"plx-check__box\"><i class=\"qxi qxi-check\"></i></div>"
       "<input class=\"plx-check__input\" type=\"checkbox\" style=\"display:none\"></div></div>"},
      {"toggle", [](View& v) { v.toggle("Live", true, "__t"); },
       "<label data-qvx-widget=\"checkbox\" aria-checked=\"true\"><input type=\"checkbox\" checked=\"checked\">"
       "<span>Live</span></label>",
       "<div class=\"qvx-bs-field\" data-qvx-widget=\"checkbox\" aria-checked=\"true\"><label "
       "class=\"qvx-bs-field__label form-label\">Live</label><label class=\"form-check qvx-bs-check\"><input "
       "class=\"form-check-input\" type=\"checkbox\" checked=\"checked\"></label></div>",
       "<div class=\"plx-field\" data-qvx-widget=\"toggle\" aria-checked=\"true\"><span class=\"plx-field__label\">Live"
       "</span><div class=\"plx-switch\" role=\"switch\" aria-checked=\"true\"><input type=\"checkbox\" "
       "style=\"display:none\" checked=\"checked\"></div></div>"},
      {"textarea", [](View& v) { v.textarea("Notes", "a & b", 0, "notes"); },
       "<label data-qvx-name=\"notes\" data-qvx-widget=\"textarea\"><span>Notes</span><textarea rows=\"1\" "
       "data-qvx-name=\"notes\">a &amp; b</textarea></label>",
       "<div data-qvx-name=\"notes\" class=\"qvx-bs-field\" data-qvx-widget=\"textarea\"><label "
       "class=\"qvx-bs-field__label form-label\">Notes</label><textarea class=\"form-control\" rows=\"1\" "
       "data-qvx-name=\"notes\">a &amp; b</textarea></div>",
       "<label data-qvx-name=\"notes\" class=\"plx-field\" data-qvx-widget=\"textarea\"><span "
       "class=\"plx-field__label\">Notes</span><textarea class=\"plx-textarea plx-field__fill\" rows=\"1\" "
       "data-qvx-name=\"notes\">a &amp; b</textarea></label>"},
      {"text input", [](View& v) { v.input("Name", "Ada", "", "name"); },
       "<label data-qvx-name=\"name\" data-qvx-widget=\"input\" data-qvx-type=\"text\"><span>Name</span><input "
       "type=\"text\" value=\"Ada\" data-qvx-name=\"name\"></label>",
       "<div data-qvx-name=\"name\" class=\"qvx-bs-field\" data-qvx-widget=\"input\" data-qvx-type=\"text\"><label "
       "class=\"qvx-bs-field__label form-label\">Name</label><input class=\"form-control\" type=\"text\" "
       "value=\"Ada\" data-qvx-name=\"name\"></div>",
       "<label data-qvx-name=\"name\" class=\"plx-field\" data-qvx-widget=\"input\" data-qvx-type=\"text\"><span "
       "class=\"plx-field__label\">Name</span><input class=\"plx-input\" type=\"text\" value=\"Ada\" "
       "data-qvx-name=\"name\"></label>"},
      {"number input", [](View& v) { v.input("Gain", "abc", "number", "__g"); },
       "<label data-qvx-widget=\"input\" data-qvx-type=\"number\"><span>Gain</span><input type=\"number\" "
       "value=\"abc\" style=\"cursor:ew-resize\" data-qvx-name=\"__g\"></label>",
       "<div class=\"qvx-bs-field\" data-qvx-widget=\"input\" data-qvx-type=\"number\"><label "
       "class=\"qvx-bs-field__label form-label\">Gain</label><input class=\"form-control\" type=\"number\" "
       "value=\"abc\" style=\"cursor:ew-resize\" data-qvx-name=\"__g\"></div>",
       "<label class=\"plx-field\" data-qvx-widget=\"input\" data-qvx-type=\"number\"><span "
       "class=\"plx-field__label\">Gain</span><div class=\"plx-combo\" role=\"spinbutton\" aria-valuenow=\"0\" "
       "data-plx-combo data-value=\"0\" data-step=\"0.01\" style=\"--fill:50%\"><div class=\"plx-combo__fill\"></div>"
       "<input class=\"plx-combo__value\" type=\"number\" value=\"abc\" data-fill-min=\"-1\" data-fill-max=\"1\" data-qvx-name=\"__g\">"
       "</div></label>"},
      {"number input with a value", [](View& v) { v.input("Gain", " 2.5", "number", "gain"); }, nullptr, nullptr,
       "<label data-qvx-name=\"gain\" class=\"plx-field\" data-qvx-widget=\"input\" data-qvx-type=\"number\"><span "
       "class=\"plx-field__label\">Gain</span><div class=\"plx-combo\" role=\"spinbutton\" aria-valuenow=\"2.5\" "
       "data-plx-combo data-value=\"2.5\" data-step=\"0.01\" style=\"--fill:50%\"><div class=\"plx-combo__fill\">"
       "</div><input class=\"plx-combo__value\" type=\"number\" value=\" 2.5\" data-fill-min=\"1.5\" "
       "data-fill-max=\"3.5\" data-qvx-name=\"gain\"></div></label>"},
      {"colour input", [](View& v) { v.input("Tint", "#ff0000", "color", "__c"); },
       "<label data-qvx-widget=\"input\" data-qvx-type=\"color\"><span>Tint</span><input type=\"color\" "
       "value=\"#ff0000\" data-qvx-name=\"__c\"></label>",
       "<div class=\"qvx-bs-field\" data-qvx-widget=\"input\" data-qvx-type=\"color\"><label "
       "class=\"qvx-bs-field__label form-label\">Tint</label><input class=\"form-control form-control-color\" "
       "type=\"color\" value=\"#ff0000\" data-qvx-name=\"__c\"></div>",
       nullptr},  // Pellax: a colour field (NumericAndColourControls)
      {"password", [](View& v) { v.password("PIN", "1234", "__p"); },
       "<label data-qvx-widget=\"input\" data-qvx-type=\"password\"><span>PIN</span><input type=\"password\" data-qvx-name=\"__p\">"
       "</label>",
       "<div class=\"qvx-bs-field\" data-qvx-widget=\"input\" data-qvx-type=\"password\"><label "
       "class=\"qvx-bs-field__label form-label\">PIN</label><input class=\"form-control\" type=\"password\" data-qvx-name=\"__p\"></div>",
       "<label class=\"plx-field\" data-qvx-widget=\"input\" data-qvx-type=\"password\"><span "
       "class=\"plx-field__label\">PIN</span><input class=\"plx-input\" type=\"password\" data-qvx-name=\"__p\"></label>"},
      {"dropdown", [](View& v) { v.dropdown("Mode", {"A", "B"}, "B", "mode"); },
       "<label data-qvx-name=\"mode\" data-qvx-widget=\"dropdown\" data-value=\"B\"><span>Mode</span><div "
       "class=\"qvx-select\"><select value=\"B\" data-qvx-name=\"mode\"><option value=\"A\">A</option><option "
       "value=\"B\" selected=\"selected\">B</option></select><div class=\"qvx-select__menu\" hidden "
       "role=\"listbox\"><button class=\"qvx-select__item\" type=\"button\" role=\"option\" value=\"A\">A</button>"
       "<button class=\"qvx-select__item\" type=\"button\" role=\"option\" value=\"B\" aria-selected=\"true\">B"
       "</button></div></div></label>",
       "<div data-qvx-name=\"mode\" class=\"qvx-bs-field\" data-qvx-widget=\"dropdown\" data-value=\"B\"><label "
       "class=\"qvx-bs-field__label form-label\">Mode</label><div class=\"qvx-select\"><select "
       "class=\"form-select\" value=\"B\" data-qvx-name=\"mode\"><option value=\"A\">A</option><option value=\"B\" "
       "selected=\"selected\">B</option></select><div class=\"dropdown-menu qvx-select__menu\" hidden "
       "role=\"listbox\"><button class=\"dropdown-item\" type=\"button\" role=\"option\" value=\"A\">A</button>"
       "<button class=\"dropdown-item active\" type=\"button\" role=\"option\" value=\"B\" aria-selected=\"true\">B"
       "</button></div></div></div>",
       "<label data-qvx-name=\"mode\" class=\"plx-field\" data-qvx-widget=\"dropdown\" data-value=\"B\"><span "
       "class=\"plx-field__label\">Mode</span><div class=\"qvx-select\"><select class=\"plx-select\" value=\"B\" "
       "data-qvx-name=\"mode\"><option value=\"A\">A</option><option value=\"B\" selected=\"selected\">B</option>"
       "</select><div class=\"plx-menu plx-menu--select qvx-select__menu\" hidden role=\"listbox\"><button "
       "class=\"plx-menu__item\" type=\"button\" role=\"option\" value=\"A\">A</button><button class=\"plx-menu__item "
       "plx-menu__item--active\" type=\"button\" role=\"option\" value=\"B\" aria-selected=\"true\">B</button></div>"
       "</div></label>"},
      {"button group", [](View& v) { v.button_group("Align", {"L", "R"}, "L", "__a"); },
       "<div data-qvx-widget=\"button-group\" data-value=\"L\"><span>Align</span><div><button type=\"button\" "
       "value=\"L\" aria-pressed=\"true\">L</button><button type=\"button\" value=\"R\">R</button></div></div>",
       "<div class=\"qvx-bs-field\" data-qvx-widget=\"button-group\" data-value=\"L\"><label "
       "class=\"qvx-bs-field__label form-label\">Align</label><div class=\"btn-group\"><button class=\"btn "
       "btn-primary\" type=\"button\" value=\"L\" aria-pressed=\"true\">L</button><button class=\"btn "
       "btn-outline-primary\" type=\"button\" value=\"R\">R</button></div></div>",
       "<div class=\"plx-field\" data-qvx-widget=\"button-group\" data-value=\"L\"><span class=\"plx-field__label\">"
       "Align</span><div class=\"plx-btn-group\"><button class=\"plx-btn\" type=\"button\" value=\"L\" "
       "aria-pressed=\"true\">L</button><button class=\"plx-btn\" type=\"button\" value=\"R\">R</button></div></div>"},
  };
  // The dropdown goldens are the ones to watch when changing choices: the selected option is
  // marked in the native select and again in the hidden listbox beside it, and the two have to
  // agree.
  for (Golden const& g : goldens) check(g);
}

// Covers widgets that contain other widgets. Foldouts, splitters and tree rows go through the
// golden table, while the menu bar is compared separately because its expected text is put
// together from pieces shared by the three themes.
TEST(WidgetMarkup, MenusFoldoutsSplittersAndTrees) {
  // Builds a complete menu bar once, so the same callback can be rendered under each theme. It
  // takes the view as a parameter and captures nothing, which makes repeated calls independent of
  // each other.
  auto const file_menu = [](View& v) {
    // Keeps the nav element open for the calls that follow. Without the variable the brand, the
    // File button, the spacer and the version text would end up beside the bar.
    auto bar = v.menu_bar("__bar");
    // The second argument is an icon name, not a class: it comes out as qxi-pellax in front of the
    // label in each theme, regardless of which theme is active.
    v.menu_brand("App", "pellax", "__brand");
    // The menu's content comes from a nested callback, not from a held scope. Its items land
    // inside the popup div that follows the button, and the bar continues after it. The key "File
    // Menu" has a space in it on purpose: the trigger keeps it as its name, while the popup's id
    // uses the slug file-menu.
    v.menu_button("File", [](View& m) {
      // Icon, shortcut and key follow the label. The shortcut is only display text in its own
      // span; nothing in the markup binds the key combination.
      m.menu_item("Open", "folder-open", "Ctrl+O", "open");
      m.menu_separator("__sep");
      // A submenu is an item that contains its own menu div, so the nested item appears inside the
      // Recent row. The item a.txt has no icon but still gets an empty icon span, whereas the
      // Recent row has none; neither gets a shortcut span.
      m.submenu("Recent", [](View& s) { s.menu_item("a.txt", {}, {}, "recent-a"); }, {}, "__recent");
    }, "File Menu");
    // Pushes what follows to the far end of the bar. Outside Pellax that needs an inline flex
    // style next to the class.
    v.menu_spacer("__spacer");
    v.menu_meta("v1", "__meta");
  };
  // Popup content uses the plx-menu classes in each theme, so the expected text is written once
  // and reused. A theme that starts to style its own items would need a separate copy here.
  std::string const items =
      "<div data-qvx-name=\"open\" class=\"plx-menu__item\"><span class=\"plx-menu__icon\"><i class=\"qxi "
      "qxi-folder-open\"></i></span><span class=\"plx-menu__label-text\">Open</span><span "
      "class=\"plx-menu__shortcut\">Ctrl+O</span></div><div class=\"plx-menu__sep\"></div><div class=\"plx-menu__item "
      "plx-menu__item--has-sub\"><span class=\"plx-menu__label-text\">Recent</span><span class=\"plx-menu__caret\"><i "
      "class=\"qxi qxi-chevron-right\"></i></span><div class=\"plx-menu plx-menu__sub\"><div "
      "data-qvx-name=\"recent-a\" class=\"plx-menu__item\"><span class=\"plx-menu__icon\"></span><span "
      "class=\"plx-menu__label-text\">a.txt</span></div></div></div>";
  // The popup starts hidden, and its name and id are the same string, built from the prefix
  // qvx-menu- and the slug of the button's key. The button's data-plx-target is that id with a #
  // in front, so changing one without the other would leave the button with nothing to open.
  std::string const owned_menu = "<div data-qvx-name=\"qvx-menu-file-menu\" class=\"plx-menu\" "
                                 "id=\"qvx-menu-file-menu\" hidden>" + items + "</div>";
  // Begins with a space because it is joined directly after the tag name, which is button in two
  // themes and div in the plain one. It holds the raw key with its space and capitals, in contrast
  // to the slug in the id.
  std::string const trigger = " data-qvx-name=\"File Menu\"";
  // Where a golden is null for Bootstrap, as with the expanded foldout, the collapsed row already
  // shows that Plain and Bootstrap write the same qvx-foldout markup.
  Golden const goldens[] = {
      {"foldout",
       [](View& v) {
         // The scope returned is the body, not the whole foldout, so later widgets go below the
         // header that the builder has already written. The second argument says whether it starts
         // open.
         auto body = v.foldout("More", false, "__f");
         // The text is present although the foldout is collapsed. Being closed is only a class on
         // the outer element, so the content is in the document and can be shown without another
         // rebuild.
         v.text("inside", "__t");
       },
       "<div class=\"qvx-foldout qvx-foldout--collapsed\"><div class=\"qvx-foldout__header\"><span "
       "class=\"qvx-foldout__chevron\"><i class=\"qxi qxi-chevron-right\"></i></span><span "
       "class=\"qvx-foldout__title\">More</span></div><div class=\"qvx-foldout__body\">inside</div></div>",
       "<div class=\"qvx-foldout qvx-foldout--collapsed\"><div class=\"qvx-foldout__header\"><span "
       "class=\"qvx-foldout__chevron\"><i class=\"qxi qxi-chevron-right\"></i></span><span "
       "class=\"qvx-foldout__title\">More</span></div><div class=\"qvx-foldout__body\">inside</div></div>",
       "<div class=\"plx-foldout plx-foldout--collapsed\"><div class=\"plx-foldout__header\"><span "
       "class=\"plx-foldout__chevron\"><i class=\"qxi qxi-chevron-right\"></i></span><span "
       "class=\"plx-foldout__title\">More</span></div><div class=\"plx-foldout__body\">inside</div></div>"},
      {"expanded foldout", [](View& v) { v.foldout("More", true, "__f"); },
       "<div class=\"qvx-foldout\"><div class=\"qvx-foldout__header\"><span class=\"qvx-foldout__chevron "
       "qvx-foldout__chevron--open\"><i class=\"qxi qxi-chevron-right\"></i></span><span "
       "class=\"qvx-foldout__title\">More</span></div><div class=\"qvx-foldout__body\"></div></div>",
       nullptr,
       "<div class=\"plx-foldout\"><div class=\"plx-foldout__header\"><span class=\"plx-foldout__chevron "
       "plx-foldout__chevron--open\"><i class=\"qxi qxi-chevron-right\"></i></span><span "
       "class=\"plx-foldout__title\">More</span></div><div class=\"plx-foldout__body\"></div></div>"},
      {"splitters",
       [](View& v) {
         // True means a horizontal bar between an upper and a lower part, so it is dragged up and
         // down and gets the row-resize cursor. Pellax adds a modifier class for this direction
         // only.
         v.splitter(true, "__h");
         // False gives "v" and the col-resize cursor. The cursor is an inline style in each theme,
         // so it does not depend on a style sheet.
         v.splitter(false, "__v");
       },
       "<div data-plx-splitter=\"h\" style=\"cursor:row-resize\"></div><div data-plx-splitter=\"v\" "
       "style=\"cursor:col-resize\"></div>",
       "<div class=\"qvx-bs-splitter\" data-plx-splitter=\"h\" style=\"cursor:row-resize\"></div><div "
       "class=\"qvx-bs-splitter\" data-plx-splitter=\"v\" style=\"cursor:col-resize\"></div>",
       "<div class=\"plx-splitter plx-splitter--h\" data-plx-splitter=\"h\" style=\"cursor:row-resize\"></div><div "
       "class=\"plx-splitter\" data-plx-splitter=\"v\" style=\"cursor:col-resize\"></div>"},
      {"tree rows",
       [](View& v) {
         // Rows are direct children of the tree while t is held. The hierarchy is not expressed by
         // nesting: a row's depth only becomes the --depth style property.
         auto t = v.tree("__tree");
         // The full form with options. Depth 0 writes no style and draggable = false writes no
         // attribute, so Scene stays short. The icon, the open chevron and the pencil at the end
         // appear under Pellax only; the other two themes reduce the row to its label.
         v.tree_row("Scene", {.depth = 0, .selected = true, .icon = "layers", .expandable = true, .expanded = true,
                              .draggable = false, .meta_icon = "pencil"},
                    "__scene");
         // The short form takes selected and depth, and its row is draggable without being asked.
         // The unselected state is written out as aria-selected="false", unlike the checkbox,
         // which drops its attribute. Under Pellax the row keeps an empty chevron span.
         v.tree_row("Mesh", false, 2, "__mesh");
       },
       "<div data-plx-select=\"single\"><div aria-selected=\"true\" type=\"button\">Scene</div><div "
       "aria-selected=\"false\" draggable=\"true\" style=\"--depth:2\" type=\"button\">Mesh</div></div>",
       "<div class=\"list-group\" data-plx-select=\"single\"><button class=\"list-group-item list-group-item-action\" "
       "aria-selected=\"true\" type=\"button\">Scene</button><button class=\"list-group-item "
       "list-group-item-action\" aria-selected=\"false\" draggable=\"true\" style=\"--depth:2\" type=\"button\">Mesh"
       "</button></div>",
       "<div class=\"plx-tree\" data-plx-select=\"single\"><div class=\"plx-tree__row\" aria-selected=\"true\"><span "
       "class=\"plx-tree__chevron plx-tree__chevron--open\"><i class=\"qxi qxi-chevron-right\"></i></span><span "
       "class=\"plx-tree__icon\"><i class=\"qxi qxi-layers\"></i></span><span class=\"plx-tree__label\">Scene</span>"
       "<span class=\"plx-tree__meta\"><i class=\"qxi qxi-pencil\"></i></span></div><div class=\"plx-tree__row\" "
       "aria-selected=\"false\" draggable=\"true\" style=\"--depth:2\"><span class=\"plx-tree__chevron "
       "plx-tree__chevron--open\"></span><span "
       "class=\"plx-tree__label\">Mesh</span></div></div>"},
  };
  // The menu bar is not part of this table because a Golden holds plain character pointers, while
  // its expected text is a std::string joined at run time.
  for (Golden const& g : goldens) check(g);
  // The menu bar: its parts by personality, a button owning its menu, items and a submenu.
  EXPECT_EQ(fragment(ViewTheme::Pellax, file_menu),
            "<nav class=\"plx-menubar\"><div class=\"plx-menubar__brand\"><i class=\"qxi qxi-pellax\"></i><span>App"
            "</span></div><button" + trigger + " class=\"plx-menubar__item\" type=\"button\" data-plx-toggle=\"menu\" "
            "data-plx-target=\"#qvx-menu-file-menu\">File</button>" + owned_menu +
            "<div class=\"plx-menubar__spacer\"></div><div class=\"plx-menubar__meta\">v1</div></nav>");
  // Bootstrap uses its own navbar classes for the bar, the brand and the trigger, then the same
  // popup as Pellax. The brand is a span here and a div under Pellax.
  EXPECT_EQ(fragment(ViewTheme::Bootstrap, file_menu),
            "<nav class=\"navbar navbar-expand\"><span class=\"navbar-brand\"><i class=\"qxi qxi-pellax\"></i><span>"
            "App</span></span><button" + trigger + " class=\"btn btn-link nav-link\" type=\"button\" "
            "data-plx-toggle=\"menu\" data-plx-target=\"#qvx-menu-file-menu\">File</button>" + owned_menu +
            "<div class=\"ms-auto\" style=\"flex:1\"></div><div class=\"navbar-text text-body-secondary\">v1</div>"
            "</nav>");
  // The plain theme has no nav element, and the trigger is a div with a type attribute. The brand,
  // spacer and version text still carry the Bootstrap class names, so a change to those parts
  // affects two of the three expectations.
  EXPECT_EQ(fragment(ViewTheme::Plain, file_menu),
            "<div><span class=\"navbar-brand\"><i class=\"qxi qxi-pellax\"></i><span>App</span></span><div" + trigger +
            " type=\"button\" data-plx-toggle=\"menu\" data-plx-target=\"#qvx-menu-file-menu\">File</div>" +
            owned_menu +
            "<div class=\"ms-auto\" style=\"flex:1\"></div><div class=\"navbar-text text-body-secondary\">v1</div>"
            "</div>");
}

// Covers controls that turn a number into a position and controls that derive ids from their key.
// Slider 5 in the range 0 to 10 gives 5 / 10 = 50%, used for both the fill width and the thumb
// offset under Pellax; the other two themes leave the drawing to a native range input.
TEST(WidgetMarkup, NumericAndColourControls) {
  // The knob row is given value 3 with minimum and maximum both 5. The empty range is widened to 5
  // to 6, and 3 is then raised to 5, so a later division by the range cannot be by zero. The vec
  // row has two labels but one value, so Y is filled with 0. Colour fields keep "Main Colour" as
  // the name but use main-colour in ids, since each # target must match an id exactly.
  Golden const goldens[] = {
      {"slider", [](View& v) { v.slider("Gain", 5, 0, 10, "gain"); },
       "<label data-qvx-name=\"gain\" data-qvx-widget=\"slider\" role=\"slider\" aria-valuemin=\"0\" "
       "aria-valuemax=\"10\" aria-valuenow=\"5\"><span>Gain</span><input min=\"0\" max=\"10\" value=\"5\" "
       "type=\"range\"></label>",
       "<div data-qvx-name=\"gain\" class=\"qvx-bs-field\" data-qvx-widget=\"slider\" role=\"slider\" "
       "aria-valuemin=\"0\" aria-valuemax=\"10\" aria-valuenow=\"5\"><label class=\"qvx-bs-field__label "
       "form-label\">Gain</label><input class=\"form-range\" min=\"0\" max=\"10\" value=\"5\" type=\"range\"></div>",
       "<div data-qvx-name=\"gain\" class=\"plx-field\" data-qvx-widget=\"slider\" role=\"slider\" "
       "aria-valuemin=\"0\" aria-valuemax=\"10\" aria-valuenow=\"5\"><span class=\"plx-field__label\">Gain</span>"
       "<div class=\"plx-slider\" min=\"0\" max=\"10\" value=\"5\" data-plx-slider data-min=\"0\" data-max=\"10\" "
       "data-value=\"5\"><div class=\"plx-slider__track\"><div class=\"plx-slider__fill\" style=\"width:50%\"></div>"
       "<div class=\"plx-slider__thumb\" style=\"left:50%\"></div></div></div></div>"},
      {"knob", [](View& v) { v.knob("Pan", 3, 5, 5, true, "pan"); },
       "<label data-qvx-name=\"pan\" data-qvx-widget=\"knob\" class=\"qvx-knob\" role=\"slider\" "
       "aria-valuemin=\"5\" aria-valuemax=\"6\" aria-valuenow=\"5\" data-qvx-knob data-min=\"5\" data-max=\"6\" "
       "data-value=\"5\" value=\"5\" data-bipolar><div class=\"qvx-knob__cap\"></div><div class=\"qvx-knob__value\">5"
       "</div><div class=\"qvx-knob__label\">Pan</div></label>",
       "<div data-qvx-name=\"pan\" class=\"qvx-bs-field\" data-qvx-widget=\"knob\"><label "
       "class=\"qvx-bs-field__label form-label\">Pan</label><div class=\"qvx-knob\" data-qvx-name=\"pan\" "
       "data-qvx-widget=\"knob\" role=\"slider\" aria-valuemin=\"5\" aria-valuemax=\"6\" aria-valuenow=\"5\" "
       "data-qvx-knob data-min=\"5\" data-max=\"6\" data-value=\"5\" value=\"5\" data-bipolar><div "
       "class=\"qvx-knob__cap\"></div><div class=\"qvx-knob__value\">5</div><div class=\"qvx-knob__label\">Pan</div>"
       "</div></div>",
       "<div data-qvx-name=\"pan\" class=\"plx-field\" data-qvx-widget=\"knob\"><span class=\"plx-field__label\">Pan"
       "</span><div class=\"plx-knob\" data-plx-knob role=\"slider\" aria-valuemin=\"5\" aria-valuemax=\"6\" "
       "aria-valuenow=\"5\" data-min=\"5\" data-max=\"6\" data-value=\"5\" value=\"5\" data-qvx-name=\"pan\" "
       "data-bipolar><div class=\"plx-knob__cap\"></div><div class=\"plx-knob__value\">5</div></div></div>"},
      {"combo", [](View& v) { v.combo("X", 1.5, 0.1, "__x", true); },
       "<input class=\"form-control\" type=\"number\" value=\"1.5\" step=\"0.1\" data-linear aria-label=\"X\">",
       "<input class=\"form-control\" type=\"number\" value=\"1.5\" step=\"0.1\" data-linear aria-label=\"X\">",
       "<div class=\"plx-combo\" role=\"spinbutton\" aria-valuenow=\"1.5\" data-plx-combo data-value=\"1.5\" "
       "data-step=\"0.1\" data-linear data-label=\"X\" style=\"--fill:50%\"><div class=\"plx-combo__fill\"></div><div "
       "class=\"plx-combo__label\">X</div><input class=\"plx-combo__value\" type=\"number\" value=\"1.5\"></div>"},
      {"combo without a label", [](View& v) { v.combo("", 2, 1, "__x", false); },
       "<input class=\"form-control\" type=\"number\" value=\"2\" step=\"1\">",
       "<input class=\"form-control\" type=\"number\" value=\"2\" step=\"1\">",
       "<div class=\"plx-combo\" role=\"spinbutton\" aria-valuenow=\"2\" data-plx-combo data-value=\"2\" "
       "data-step=\"1\" style=\"--fill:50%\"><div class=\"plx-combo__fill\"></div><input class=\"plx-combo__value\" "
       "type=\"number\" value=\"2\"></div>"},
      {"vec", [](View& v) { v.vec("Pos", {"X", "Y"}, {1}, "", 0.5, false); },
       "<label data-qvx-widget=\"vec\"><span>Pos</span><div class=\"qvx-vec\"><input data-qvx-name=\"vec-0\" "
       "class=\"form-control\" type=\"number\" value=\"1\" step=\"0.5\" aria-label=\"X\"><input "
       "data-qvx-name=\"vec-1\" class=\"form-control\" type=\"number\" value=\"0\" step=\"0.5\" aria-label=\"Y\">"
       "</div></label>",
       "<div class=\"qvx-bs-field\" data-qvx-widget=\"vec\"><label class=\"qvx-bs-field__label form-label\">Pos"
       "</label><div class=\"qvx-vec\"><input data-qvx-name=\"vec-0\" class=\"form-control\" type=\"number\" "
       "value=\"1\" step=\"0.5\" aria-label=\"X\"><input data-qvx-name=\"vec-1\" class=\"form-control\" "
       "type=\"number\" value=\"0\" step=\"0.5\" aria-label=\"Y\"></div></div>",
       "<label class=\"plx-field plx-field--vec\" data-qvx-widget=\"vec\"><span class=\"plx-field__label\">Pos</span>"
       "<div class=\"plx-vec\"><div data-qvx-name=\"vec-0\" class=\"plx-combo\" role=\"spinbutton\" "
       "aria-valuenow=\"1\" data-plx-combo data-value=\"1\" data-step=\"0.5\" data-label=\"X\" style=\"--fill:50%\">"
       "<div class=\"plx-combo__fill\"></div><div class=\"plx-combo__label\">X</div><input class=\"plx-combo__value\" "
       "type=\"number\" value=\"1\"></div><div data-qvx-name=\"vec-1\" class=\"plx-combo\" role=\"spinbutton\" "
       "aria-valuenow=\"0\" data-plx-combo data-value=\"0\" data-step=\"0.5\" data-label=\"Y\" style=\"--fill:50%\">"
       "<div class=\"plx-combo__fill\"></div><div class=\"plx-combo__label\">Y</div><input class=\"plx-combo__value\" "
       "type=\"number\" value=\"0\"></div></div></label>"},
      {"swatch colour field", [](View& v) { v.color_field("Tint", "#f00", {"#f00", "#0f0"}, "Main Colour"); },
       "<label data-qvx-name=\"Main Colour\" data-qvx-widget=\"color\" data-value=\"#f00\" "
       "id=\"qvx-color-main-colour\"><span>Tint</span><button class=\"plx-swatch plx-colorfield__chip\" "
       "type=\"button\" data-plx-toggle=\"menu\" data-plx-target=\"#main-colour__picker\" "
       "data-plx-placement=\"bottom\" style=\"background:#f00\"></button><div class=\"plx-menu plx-menu--swatches\" "
       "id=\"main-colour__picker\" hidden data-qvx-colorfield=\"qvx-color-main-colour\"><button class=\"plx-swatch "
       "plx-menu__item\" type=\"button\" data-plx-value=\"#f00\" style=\"background:#f00\"></button><button "
       "class=\"plx-swatch plx-menu__item\" type=\"button\" data-plx-value=\"#0f0\" style=\"background:#0f0\">"
       "</button></div></label>",
       nullptr, nullptr},
      {"swatch colour field with a plain key", [](View& v) { v.color_field("Tint", "#f00", {"#f00"}, "tint"); },
       nullptr,
       "<div data-qvx-name=\"tint\" class=\"qvx-bs-field\" data-qvx-widget=\"color\" data-value=\"#f00\" id=\"qvx-color-tint\">"
       "<label class=\"qvx-bs-field__label form-label\">Tint</label>"
       "<button class=\"plx-swatch plx-colorfield__chip\" type=\"button\" data-plx-toggle=\"menu\" data-plx-target=\"#tint__picker\" data-plx-placement=\"bottom\" style=\"background:#f00\">"
       "</button>"
       "<div class=\"plx-menu plx-menu--swatches\" id=\"tint__picker\" hidden data-qvx-colorfield=\"qvx-color-tint\">"
       "<button class=\"plx-swatch plx-menu__item\" type=\"button\" data-plx-value=\"#f00\" style=\"background:#f00\">"
       "</button></div></div>",
       "<label data-qvx-name=\"tint\" class=\"plx-field\" data-qvx-widget=\"color\" data-value=\"#f00\" id=\"qvx-color-tint\">"
       "<span class=\"plx-field__label\">Tint</span>"
       "<button class=\"plx-swatch plx-colorfield__chip\" type=\"button\" data-plx-toggle=\"menu\" data-plx-target=\"#tint__picker\" data-plx-placement=\"bottom\" style=\"background:#f00\">"
       "</button>"
       "<div class=\"plx-menu plx-menu--swatches\" id=\"tint__picker\" hidden data-qvx-colorfield=\"qvx-color-tint\">"
       "<button class=\"plx-swatch plx-menu__item\" type=\"button\" data-plx-value=\"#f00\" style=\"background:#f00\">"
       "</button></div></label>"},
      {"colour field", [](View& v) { v.colorfield("Tint", "#123456", "Main Colour"); },
       "<label data-qvx-name=\"Main Colour\" data-qvx-widget=\"colorfield\" data-value=\"#123456\"><span>Tint</span>"
       "<input class=\"form-control\" type=\"color\" value=\"#123456\"></label>",
       "<div data-qvx-name=\"Main Colour\" class=\"qvx-bs-field\" data-qvx-widget=\"colorfield\" "
       "data-value=\"#123456\"><label class=\"qvx-bs-field__label form-label\">Tint</label><input "
       "class=\"form-control\" type=\"color\" value=\"#123456\"></div>",
       "<label data-qvx-name=\"Main Colour\" class=\"plx-field\" data-qvx-widget=\"colorfield\" data-value=\"#123456\">"
       "<span class=\"plx-field__label\">Tint</span>"
       "<div class=\"plx-colorfield\" id=\"qvx-cf-main-colour\" style=\"position:relative\">"
       "<span class=\"plx-colorfield__chip\" data-plx-color=\"#123456\" title=\"drag: ←→ hue · ↕ value · Ctrl saturation\" style=\"background:#123456\">"
       "</span><input class=\"plx-colorfield__hex\" type=\"text\" value=\"#123456\" spellcheck=\"false\">"
       "<span class=\"plx-colorfield__caret\" data-plx-toggle=\"popover\" data-plx-target=\"#qvx-cf-main-colour-picker\">"
       "<i class=\"qxi qxi-chevron-down\"></i></span>"
       "<div class=\"plx-popover\" id=\"qvx-cf-main-colour-picker\" style=\"width:204px\" hidden>"
       "<div class=\"plx-popover__body\" style=\"padding:var(--plx-s-3);display:flex;flex-direction:column;gap:var(--plx-s-2);flex-grow:0;flex-shrink:0;width:100%;box-sizing:border-box;align-items:stretch\">"
       "<div class=\"plx-colorfield__picker\" style=\"width:100%;min-width:188px;box-sizing:border-box;align-self:stretch;display:flex;flex-direction:column;gap:8px;flex-grow:0;flex-shrink:0\">"
       "<div class=\"plx-color-square\" id=\"qvx-cf-main-colour-sv\" style=\"width:100%;height:134px;aspect-ratio:1.4/1;box-sizing:border-box;align-self:stretch;flex-grow:0;flex-shrink:0\">"
       "<div class=\"plx-color-square__cursor\"></div></div>"
       "<div class=\"plx-hue-bar\" id=\"qvx-cf-main-colour-hue\" style=\"width:100%;height:12px;box-sizing:border-box;align-self:stretch;flex-grow:0;flex-shrink:0\">"
       "<div class=\"plx-hue-bar__cursor\"></div></div>"
       "<div class=\"plx-colorfield__picker-row\" style=\"display:flex;align-items:center;gap:6px;flex-grow:0;flex-shrink:0\">"
       "<div class=\"plx-colorfield__picker-chip\" style=\"--c:#123456;background:#123456\"></div>"
       "<input class=\"plx-input plx-mono plx-colorfield__picker-input\" type=\"text\" value=\"#123456\" spellcheck=\"false\">"
       "<button class=\"plx-btn plx-btn--icon plx-btn--sm plx-colorfield__picker-eyedropper\" type=\"button\" title=\"Pick colour from screen\">"
       "<i class=\"qxi qxi-eyedropper\"></i></button></div></div></div></div></div></label>"},
  };
  // The popover rows tie several ids together: the picker, the colour square and the hue bar each
  // add their own ending to qvx-cf-main-colour. Two colour fields whose keys give the same slug
  // would share those ids.
  for (Golden const& g : goldens) check(g);
  // Under Pellax a colour input is the colour field itself.
  auto const colour = [](std::string_view kind) {
    // Returns a callback with the choice stored in it, so it can be passed to fragment() like the
    // other builders. The view is copied into the inner lambda; it points at a string literal,
    // which outlives both.
    return [kind](View& v) {
      if (kind == "input") {
        // Label, value and key must match those in the other branch. The key matters most, because
        // the ids inside the Pellax markup are built from it and a different one would make the
        // texts differ.
        v.input("Tint", "#123456", "color", "Main Colour");
      } else {
        // Any other kind than "input" comes here, so "field" below is just a readable label.
        v.colorfield("Tint", "#123456", "Main Colour");
      }
    };
  };
  // Equality alone would not show that either text is right. That comes from the colour field
  // golden above, which spells out the Pellax markup for the same label, value and key; this line
  // extends it to the colour input, whose Pellax golden was left null.
  EXPECT_EQ(fragment(ViewTheme::Pellax, colour("input")), fragment(ViewTheme::Pellax, colour("field")));
}

}  // namespace

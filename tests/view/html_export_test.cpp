// HTML export: serialisation of the widget tree, the page around it with the View's own sheets,
// the body attributes, and what export refuses to write.
#include <gtest/gtest.h>

#include <string>

#include "framework/app/view/view_sheets.hpp"
#include "quorvex/log.hpp"
#include "view_test_support.hpp"

namespace {

using namespace quorvex;
using namespace quorvex::testing_support;

// Body tag a default View is expected to write, shared by the shell and document checks. It is
// compared as one string, so attribute order matters as much as the values: style and density each
// appear twice, first under the qvx name and then under the framework's own plx name.
std::string const kPellaxBody =
    "<body class=\"plx\" data-qvx-size=\"md\" data-qvx-style=\"flat\" data-plx-style=\"flat\" "
    "data-qvx-density=\"compact\" data-plx-density=\"compact\" data-qvx-framework=\"pellax\" "
    "data-qvx-framework-version=\"0.6.2\">";

// The style element every page carries: the four sheets, in their order, in one element.
std::string style_element() {
  // Joined with no separator, so a sheet that is added, dropped or moved shows up in every exact
  // page comparison that uses this helper.
  std::string out = "<style>";
  for (std::string_view sheet : detail::view_sheets()) out += sheet;
  return out + "</style>";
}

// Collects warning lines while it lives.
struct WarningCapture {
  // Holds only text at Warn level or above. Tests compare its size with the number of warnings
  // they expect, so construct the capture after the tree is built if only export's warnings should
  // count.
  std::vector<std::string> lines;
  WarningCapture() {
    // The handler captures this, so the object must stay where it was constructed until its
    // destructor has run.
    set_log_handler([this](LogRecord const& r) {
      if (r.level >= LogLevel::Warn) lines.emplace_back(r.text);
    });
  }
  // Installs an empty handler rather than restoring an earlier one, so captures do not nest. The
  // destructor body runs before lines is destroyed, which keeps the handler from reaching a dead
  // vector.
  ~WarningCapture() { set_log_handler({}); }
};

TEST(HtmlExport, FragmentEscapesTextsAndKeepsRawHtmlAndVoidTags) {
  View v(ViewTheme::Plain);
  v.rebuild(nullptr, [](View& view) {
    // The trailing true leaves the node open, so the nodes that follow become its children until
    // close_node. Without it a node is closed at once and the next one is its sibling.
    WidgetNode& box = open(view, WidgetKind::Container, "div", "__box", true);
    view.set_attr(box, "title", "it's \"a\" <b> & c");
    // An empty value is written as the bare attribute name, with no equals sign or quotes.
    view.set_attr(box, "hidden", "");
    view.set_text(open(view, WidgetKind::Text, "#text", "__t"), "1 < 2 & 3");
    view.set_text(open(view, WidgetKind::RawHtml, "#html", "__h"), "<i>raw</i>");
    view.close_node();
    // A void tag has no closing tag, so neither the text nor the child given to this input may
    // appear in the result. The close_node below puts the empty div next to the input, not inside
    // it.
    WidgetNode& input = open(view, WidgetKind::TextInput, "input", "__in", true);
    view.set_text(input, "ignored");
    open(view, WidgetKind::Text, "#text", "__ignored-child");
    view.close_node();
    open(view, WidgetKind::Container, "div", "__empty");
  });
  // The apostrophe stays as it is because attribute values are written between double quotes. The
  // raw html node is the one piece of text here that passes through unescaped.
  EXPECT_EQ(v.to_html_fragment(),
            "<div title=\"it's &quot;a&quot; &lt;b&gt; &amp; c\" hidden>1 &lt; 2 &amp; 3<i>raw</i></div>"
            "<input><div></div>");
}

// One element per row: its tag, attributes and text, and how export writes it.
TEST(HtmlExport, ElementTable) {
  // One row of the table. An empty expected string means that the whole element is refused, and
  // warnings counts log lines, not refused items: the last row has two bad attribute names and
  // still expects one warning.
  struct Case {
    char const* what;
    char const* tag;
    std::vector<WidgetAttribute> attrs;
    char const* text;
    char const* expected;
    size_t warnings;
  };
  // Text is escaped without looking for existing entities, so &amp; becomes &amp;amp;. Style and
  // script text cannot be escaped, so it is either written verbatim or dropped whole with a
  // warning. The match on the closing tag ignores case, as </STYLE> shows, and concerns the
  // element's own name, so a style may contain </script>. A bad tag name loses the element, while
  // a bad attribute name loses just that attribute.
  Case const cases[] = {
      {"void tag drops its text", "img", {{"src", "a.png"}}, "text", "<img src=\"a.png\">", 0},
      {"every void tag", "br", {}, "", "<br>", 0},
      {"hr", "hr", {}, "x", "<hr>", 0},
      {"meta", "meta", {{"charset", "utf-8"}}, "", "<meta charset=\"utf-8\">", 0},
      {"link", "link", {{"rel", "stylesheet"}}, "", "<link rel=\"stylesheet\">", 0},
      {"void tags are exact", "INPUT", {}, "x", "<INPUT>x</INPUT>", 0},
      {"bare attributes", "div", {{"hidden", ""}, {"data-x", ""}}, "", "<div hidden data-x></div>", 0},
      {"escaped value", "div", {{"title", "a\"b<c>&d'e"}}, "", "<div title=\"a&quot;b&lt;c&gt;&amp;d'e\"></div>", 0},
      {"escaped text", "p", {}, "<b>&amp;\"", "<p>&lt;b&gt;&amp;amp;&quot;</p>", 0},
      {"style text verbatim", "style", {}, "a>b{color:red}", "<style>a>b{color:red}</style>", 0},
      {"script text verbatim", "script", {}, "if (a < b && c > d) f(\"x\")",
       "<script>if (a < b && c > d) f(\"x\")</script>", 0},
      {"style text that ends the element", "style", {}, "a{}</STYLE><img src=x>", "<style></style>", 1},
      {"script text that ends the element", "script", {}, "x()</script ><b>", "<script></script>", 1},
      {"script text with a comment opener", "script", {}, "<!--<script>", "<script></script>", 1},
      {"style text may name scripts", "style", {}, "/* </script> */", "<style>/* </script> */</style>", 0},
      {"tag with a space", "div onclick=x", {}, "t", "", 1},
      {"tag with markup", "a><script", {}, "t", "", 1},
      {"empty tag", "", {}, "t", "", 1},
      {"tag starting with a digit", "1div", {}, "t", "", 1},
      {"custom element", "my-widget", {}, "t", "<my-widget>t</my-widget>", 0},
      {"attribute name with a quote", "div", {{"a\"b", "1"}, {"ok", "2"}}, "", "<div ok=\"2\"></div>", 1},
      {"attribute name with an equals sign", "div", {{"x=y", "1"}}, "", "<div></div>", 1},
      {"attribute name with a space", "div", {{"on click", "1"}}, "", "<div></div>", 1},
      {"attribute name with a slash or bracket", "div", {{"a/b", ""}, {"c>", ""}}, "", "<div></div>", 1},
  };
  for (Case const& c : cases) {
    View v(ViewTheme::Plain);
    v.rebuild(nullptr, [&](View& view) {
      // The node is already closed here, yet its attributes and text can still be set through the
      // returned reference while the pass runs.
      WidgetNode& node = open(view, WidgetKind::Container, c.tag, "__n");
      for (WidgetAttribute const& a : c.attrs) view.set_attr(node, a.name, a.value);
      view.set_text(node, c.text);
    });
    // Created after the rebuild so that only warnings from the export below are counted.
    WarningCapture warnings;
    EXPECT_EQ(v.to_html_fragment(), c.expected) << c.what;
    EXPECT_EQ(warnings.lines.size(), c.warnings) << c.what;
  }
}

// The inner b has a valid tag but sits under a refused parent, so it vanishes too. One warning
// covers the whole subtree, not one for each lost node.
TEST(HtmlExport, RefusedElementsTakeTheirSubtreeAlongAndSiblingsStay) {
  View v(ViewTheme::Plain);
  v.rebuild(nullptr, [](View& view) {
    open(view, WidgetKind::Container, "bad tag", "__bad", true);
    open(view, WidgetKind::Container, "b", "__inner");
    view.close_node();
    view.set_text(open(view, WidgetKind::Container, "p", "__after"), "kept");
  });
  WarningCapture warnings;
  EXPECT_EQ(v.to_html_fragment(), "<p>kept</p>");
  EXPECT_EQ(warnings.lines.size(), 1u);
}

// The element's own text comes first and its text children follow, with no escaping, so the >
// characters survive. The span cannot be written inside a style element, so it is dropped and
// accounts for the single warning.
TEST(HtmlExport, StyleElementsJoinTheirTextChildrenAndDropElements) {
  View v(ViewTheme::Plain);
  v.rebuild(nullptr, [](View& view) {
    WidgetNode& style = open(view, WidgetKind::Container, "style", "__s", true);
    view.set_text(style, "a>b{}");
    view.set_text(open(view, WidgetKind::Text, "#text", "__t"), "c>d{}");
    open(view, WidgetKind::Container, "span", "__x");
  });
  WarningCapture warnings;
  EXPECT_EQ(v.to_html_fragment(), "<style>a>b{}c>d{}</style>");
  EXPECT_EQ(warnings.lines.size(), 1u);
}

// Export leaves out the value of a password input, while the widget tree goes on holding it. Both
// the fragment and the full document are checked, since either could carry the value out.
TEST(HtmlExport, PasswordValuesNeverLeaveTheTree) {
  View v;
  v.rebuild(nullptr, [](View& view) {
    view.password("PIN", "s3cret", "pin");
    // The value is set before the type, so export has to know the type before it writes any
    // attribute. The type is matched without regard to case but written back as given, PassWord.
    // The key begins with two underscores, which gives the node no name attribute and lets the
    // exact tag be searched for below.
    WidgetNode& upper = open(view, WidgetKind::TextInput, "input", "__upper");
    view.set_attr(upper, "value", "hunter2");
    view.set_attr(upper, "type", "PassWord");
    // The counterpart: an input of another type keeps its value, so the rule cannot be met by
    // dropping values from all inputs.
    WidgetNode& plain = open(view, WidgetKind::TextInput, "input", "__plain");
    view.set_attr(plain, "type", "text");
    view.set_attr(plain, "value", "visible");
  });
  std::string const fragment = v.to_html_fragment();
  EXPECT_EQ(fragment.find("s3cret"), std::string::npos) << fragment;
  EXPECT_EQ(fragment.find("hunter2"), std::string::npos) << fragment;
  EXPECT_NE(fragment.find("<input type=\"PassWord\">"), std::string::npos) << fragment;
  EXPECT_NE(fragment.find("value=\"visible\""), std::string::npos) << fragment;
  EXPECT_EQ(v.to_html_document().find("s3cret"), std::string::npos);
  // The tree itself keeps the value for the live control.
  WidgetNode const& input = v.root().children[0].children[1];
  ASSERT_NE(input.find_attr("value"), nullptr);
  EXPECT_EQ(input.find_attr("value")->value, "s3cret");
}

TEST(HtmlExport, PellaxShellLinksTheBundleEmbedsTheSheetsAndCarriesTheBodyAttributes) {
  View v;
  // The exact comparison fixes the order of the head: charset, framework link, then the View's own
  // sheets, which therefore come after the framework's rules in the cascade.
  EXPECT_EQ(v.to_html_shell(),
            "<!doctype html><html><head><meta charset=\"utf-8\"><link rel=\"stylesheet\" "
            "href=\"frameworks/css/pellax-css-0.6.2.bundle.min.css\">" +
                style_element() + "</head>" + kPellaxBody +
                "<main id=\"qvx-root\" class=\"qvx-root\"></main></body></html>");
  v.rebuild(nullptr, [](View& view) { open(view, WidgetKind::Button, "button", "__ok"); });
  std::string const page = v.to_html_document();
  // The document is the same page with the tree written inside the main element.
  EXPECT_NE(page.find(kPellaxBody + "<main id=\"qvx-root\" class=\"qvx-root\"><button></button></main>"),
            std::string::npos)
      << page;
  // The shell keeps its main element empty even after a tree has been built.
  EXPECT_EQ(v.to_html_shell().find("<button>"), std::string::npos);
}

TEST(HtmlExport, TheFourSheetsComeInOrderInOneStyleElement) {
  auto const& sheets = detail::view_sheets();
  size_t total = 0;
  // The search for </ is stricter than looking for the closing style tag alone, and it holds for
  // each sheet separately.
  for (std::string_view sheet : sheets) {
    EXPECT_FALSE(sheet.empty());
    // Written verbatim inside the style element: nothing in them may end it.
    EXPECT_EQ(sheet.find("</"), std::string_view::npos);
    total += sheet.size();
  }
  EXPECT_EQ(detail::view_sheets_size(), total);
  // One or two selectors identify each sheet by its index, so swapping two sheets fails here even
  // though the total size stays equal.
  EXPECT_NE(sheets[0].find(".qvx-root{"), std::string_view::npos);
  EXPECT_NE(sheets[0].find(".qvx-select__menu"), std::string_view::npos);
  EXPECT_NE(sheets[1].find(".qvx-demo-grid"), std::string_view::npos);
  EXPECT_NE(sheets[2].find(".qvx-test-shell"), std::string_view::npos);
  EXPECT_NE(sheets[3].find(".qvx-test-nav"), std::string_view::npos);
  // The icon font is named by the path the bundle serves it under.
  EXPECT_NE(sheets[2].find("url(\"frameworks/fonts/pellax-icons.ttf\") format(\"truetype\")"),
            std::string_view::npos);
  View v(ViewTheme::Bootstrap);
  std::string const page = v.to_html_shell();
  size_t const first = page.find("<style>");
  // Starts one past the first match to look for a second style element. If there were no first
  // match, npos + 1 wraps to 0 and this check would pass, so the next line is what proves the
  // element is present.
  EXPECT_EQ(page.find("<style>", first + 1), std::string::npos);
  EXPECT_NE(page.find(style_element()), std::string::npos);
}

// Plain writes no link and no framework attributes, and its body tag is bare until a selector is
// set. Bootstrap gets the size default and its framework name, but no style or density attributes.
TEST(HtmlExport, PersonalitiesAndPinnedVersions) {
  View plain(ViewTheme::Plain);
  EXPECT_EQ(plain.to_html_shell(), "<!doctype html><html><head><meta charset=\"utf-8\">" + style_element() +
                                       "</head><body><main id=\"qvx-root\" class=\"qvx-root\"></main></body></html>");
  plain.selector("size", "medium");
  EXPECT_NE(plain.to_html_shell().find("<body data-qvx-size=\"medium\">"), std::string::npos);
  View bootstrap(ViewTheme::Bootstrap);
  // The pinned version shows up in two places, the file name in the link and the version attribute
  // on the body.
  bootstrap.set_framework_version("5.3.2");
  std::string const page = bootstrap.to_html_document();
  EXPECT_NE(page.find("<link rel=\"stylesheet\" href=\"frameworks/css/bootstrap-5.3.2.min.css\">"), std::string::npos)
      << page;
  EXPECT_NE(page.find("<body data-qvx-size=\"md\" data-qvx-framework=\"bootstrap\" "
                      "data-qvx-framework-version=\"5.3.2\">"),
            std::string::npos)
      << page;
}

TEST(HtmlExport, APinnedVersionCannotBreakOutOfTheLink) {
  View v(ViewTheme::Bootstrap);
  // The quote and bracket would close the href and the link tag if written as they are. The search
  // for a script tag covers the whole page, so it also guards the version attribute on the body.
  v.set_framework_version("1\"><script>x()</script>");
  std::string const page = v.to_html_shell();
  EXPECT_EQ(page.find("<script>"), std::string::npos) << page;
  EXPECT_NE(page.find("href=\"frameworks/css/bootstrap-1&quot;&gt;&lt;script&gt;"), std::string::npos) << page;
}

TEST(HtmlExport, ToolbarDirectlyUnderTheRootMakesAShell) {
  struct Case {
    char const* what;
    std::function<void(View&)> build;
    bool shell;
  };
  // What counts is the bar's direct parent. In the container row the handle c must live until the
  // toolbar is made, because it keeps the container open around it. A floating toolbar does not
  // count even at the root.
  Case const cases[] = {
      {"toolbar at the root", [](View& v) { v.toolbar("tb"); }, true},
      {"menu bar at the root", [](View& v) { v.menu_bar("mb"); }, true},
      {"status bar at the root", [](View& v) { v.status_bar("sb"); }, true},
      {"toolbar in a container", [](View& v) { auto c = v.container("box"); v.toolbar("tb"); }, false},
      {"floating toolbar at the root", [](View& v) { v.floating_toolbar({}, "ft"); }, false},
      {"no bar", [](View& v) { v.button("ok"); }, false},
  };
  for (Case const& c : cases) {
    View v;
    v.rebuild(nullptr, c.build);
    // Searches for the whole class attribute, not the bare class name, so that a selector in the
    // embedded sheets cannot match.
    bool const shell = v.to_html_shell().find("class=\"qvx-root qvx-root--shell\"") != std::string::npos;
    EXPECT_EQ(shell, c.shell) << c.what;
    EXPECT_EQ(v.to_html_document().find("class=\"qvx-root qvx-root--shell\"") != std::string::npos, c.shell)
        << c.what;
  }
  // The next pass starts without the flag, and so does a cleared View.
  View v;
  v.rebuild(nullptr, [](View& view) { view.toolbar("tb"); });
  v.rebuild(nullptr, [](View& view) { view.button("ok"); });
  std::string_view const shell_class = "class=\"qvx-root qvx-root--shell\"";
  EXPECT_EQ(v.to_html_shell().find(shell_class), std::string::npos);
  // Sets the flag again first, since the pass before had already reset it and clear would
  // otherwise have nothing to undo.
  v.rebuild(nullptr, [](View& view) { view.toolbar("tb"); });
  EXPECT_NE(v.to_html_shell().find(shell_class), std::string::npos);
  v.clear();
  EXPECT_EQ(v.to_html_shell().find(shell_class), std::string::npos);
}

TEST(HtmlExport, DocumentAttributesTheViewSetAreKept) {
  View v;
  v.selector("density", "spacious");
  std::vector<WidgetAttribute> const attrs = v.resolved_document_attrs();
  // Returns a marker for a missing name, so that an absent attribute is not mistaken for one with
  // an empty value.
  auto value_of = [&](std::string_view name) -> std::string {
    for (WidgetAttribute const& a : attrs) {
      if (a.name == name) return a.value;
    }
    return "<absent>";
  };
  EXPECT_EQ(value_of("data-plx-density"), "spacious");
  EXPECT_EQ(value_of("data-qvx-density"), "spacious");
  EXPECT_EQ(value_of("class"), "plx");
  // A class the list held is replaced, a density in the framework's own form is kept alone.
  std::vector<WidgetAttribute> list{{"class", "dark-page"}, {"data-plx-density", "spacious"}};
  // Works on the list in place: entries already there keep their position and missing defaults are
  // appended. Since a density is present under the plx name, no data-qvx-density is added either.
  detail::framework_for_theme(ViewTheme::Pellax).apply_document_defaults(list);
  EXPECT_EQ(list, (std::vector<WidgetAttribute>{{"class", "plx"},
                                                {"data-plx-density", "spacious"},
                                                {"data-qvx-size", "md"},
                                                {"data-qvx-style", "flat"},
                                                {"data-plx-style", "flat"}}));
}

// Nests 20000 elements, enough that one stack frame per level would risk running out of stack.
// Each level adds <b> and </b>, 3 + 4 = 7 characters, so the fragment is 140000 long.
TEST(HtmlExport, DeepTreesExportWithoutRecursion) {
  View v(ViewTheme::Plain);
  int const depth = 20000;
  v.rebuild(nullptr, [&](View& view) {
    for (int i = 0; i < depth; ++i) open(view, WidgetKind::Container, "b", "__n", true);
  });
  std::string const fragment = v.to_html_fragment();
  EXPECT_EQ(fragment.size(), size_t(depth) * 7);
  EXPECT_EQ(fragment.substr(0, 6), "<b><b>");
  EXPECT_EQ(fragment.substr(fragment.size() - 8), "</b></b>");
}

TEST(ScrollProvider, AnswersThroughTheInstalledFunctionElseZeros) {
  View v;
  EXPECT_FALSE(v.scroll_geometry("list", Axis::Vertical).found);
  // The answer is computed from both arguments to show that they arrive: "list" has four letters,
  // giving offset 4, and the horizontal axis gives viewport 2.0 where the vertical would give 1.0.
  v.set_scroll_provider([](std::string_view name, Axis axis) {
    return View::ScrollGeometry{int64_t(name.size()), axis == Axis::Horizontal ? 2.0 : 1.0, true};
  });
  View::ScrollGeometry const g = v.scroll_geometry("list", Axis::Horizontal);
  EXPECT_EQ(g.offset, 4);
  EXPECT_EQ(g.viewport, 2.0);
  EXPECT_TRUE(g.found);
}

}  // namespace

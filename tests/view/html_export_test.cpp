// HTML export: serialisation of the widget tree, the page around it and the body attributes.
#include <gtest/gtest.h>

#include <string>

#include "view_test_support.hpp"

namespace {

using namespace quorvex;
using namespace quorvex::testing_support;

std::string const kPellaxBody =
    "<body class=\"plx\" data-qvx-size=\"md\" data-qvx-style=\"flat\" data-plx-style=\"flat\" "
    "data-qvx-density=\"compact\" data-plx-density=\"compact\" data-qvx-framework=\"pellax\" "
    "data-qvx-framework-version=\"0.6.2\">";

TEST(HtmlExport, FragmentEscapesTextsAndKeepsRawHtmlAndVoidTags) {
  View v(ViewTheme::Plain);
  v.rebuild(nullptr, [](View& view) {
    WidgetNode& box = open(view, WidgetKind::Container, "div", "__box", true);
    view.set_attr(box, "title", "it's \"a\" <b> & c");
    view.set_attr(box, "hidden", "");
    view.set_text(open(view, WidgetKind::Text, "#text", "__t"), "1 < 2 & 3");
    view.set_text(open(view, WidgetKind::RawHtml, "#html", "__h"), "<i>raw</i>");
    view.close_node();
    WidgetNode& input = open(view, WidgetKind::TextInput, "input", "__in", true);
    view.set_text(input, "ignored");
    open(view, WidgetKind::Text, "#text", "__ignored-child");
    view.close_node();
    open(view, WidgetKind::Container, "div", "__empty");
  });
  EXPECT_EQ(v.to_html_fragment(),
            "<div title=\"it's &quot;a&quot; &lt;b&gt; &amp; c\" hidden>1 &lt; 2 &amp; 3<i>raw</i></div>"
            "<input><div></div>");
}

TEST(HtmlExport, PellaxPagesLinkTheBundleAndCarryTheDefaultBodyAttributes) {
  View v;
  EXPECT_EQ(v.to_html_shell(),
            "<!doctype html><html><head><meta charset=\"utf-8\"><link rel=\"stylesheet\" "
            "href=\"frameworks/css/pellax-css-0.6.2.bundle.min.css\"></head>" +
                kPellaxBody + "<main id=\"qvx-root\" class=\"qvx-root\"></main></body></html>");
  v.rebuild(nullptr, [](View& view) { open(view, WidgetKind::Button, "button", "__ok"); });
  std::string const page = v.to_html_document();
  EXPECT_NE(page.find(kPellaxBody + "<main id=\"qvx-root\" class=\"qvx-root\"><button></button></main>"),
            std::string::npos)
      << page;
  EXPECT_EQ(v.to_html_shell().find("<button>"), std::string::npos);
}

TEST(HtmlExport, PersonalitiesAndPinnedVersions) {
  View plain(ViewTheme::Plain);
  EXPECT_EQ(plain.to_html_shell(),
            "<!doctype html><html><head><meta charset=\"utf-8\"></head><body><main id=\"qvx-root\" "
            "class=\"qvx-root\"></main></body></html>");
  View bootstrap(ViewTheme::Bootstrap);
  bootstrap.set_framework_version("5.3.2");
  std::string const page = bootstrap.to_html_document();
  EXPECT_NE(page.find("href=\"frameworks/css/bootstrap-5.3.2.min.css\""), std::string::npos) << page;
  EXPECT_NE(page.find("<body data-qvx-size=\"md\" data-qvx-framework=\"bootstrap\" "
                      "data-qvx-framework-version=\"5.3.2\">"),
            std::string::npos)
      << page;
}

TEST(HtmlExport, DocumentAttributesTheViewSetAreKept) {
  View v;
  v.selector("density", "spacious");
  std::vector<WidgetAttribute> const attrs = v.resolved_document_attrs();
  auto value_of = [&](std::string_view name) -> std::string {
    for (WidgetAttribute const& a : attrs) {
      if (a.name == name) return a.value;
    }
    return "<absent>";
  };
  EXPECT_EQ(value_of("data-plx-density"), "spacious");
  EXPECT_EQ(value_of("data-qvx-density"), "spacious");
  EXPECT_EQ(value_of("class"), "plx");
}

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
  v.set_scroll_provider([](std::string_view name, Axis axis) {
    return View::ScrollGeometry{int64_t(name.size()), axis == Axis::Horizontal ? 2.0 : 1.0, true};
  });
  View::ScrollGeometry const g = v.scroll_geometry("list", Axis::Horizontal);
  EXPECT_EQ(g.offset, 4);
  EXPECT_EQ(g.viewport, 2.0);
  EXPECT_TRUE(g.found);
}

}  // namespace

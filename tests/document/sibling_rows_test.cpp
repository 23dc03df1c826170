// Rules that ask about a whole row of siblings (`:has(~ ...)`, `:nth-child(... of S)`, `~`
// between rows nested in rows, and the plain positional pseudo-classes matched again after a row
// was counted) over long lists: a page twice as long must load, and restyle after one class
// change, with about twice the match steps, not four times; and every item ends matched as the
// rule says.
#include <gtest/gtest.h>

#include <functional>
#include <source_location>
#include <string>

#include "css/css.hpp"
#include "doc_helpers.hpp"
#include "framework/document/mutations/mutation.hpp"
#include "quorvex/view.hpp"

namespace {

using namespace quorvex::detail::test;
using quorvex::Document;
using quorvex::View;
using quorvex::WidgetKind;

struct Shape {
  char const* rule;
  // The classes of item i of n, and what each item holds.
  std::function<std::string(int i, int n)> classes;
  std::string inside;
  // Whether item i of n is coloured by the rule, before the toggle and after it.
  std::function<bool(int i, int n, bool toggled)> red;
  // The toggle: the item whose class changes (-1: none) and its class after the change.
  std::function<int(int n)> toggled_item;
  char const* toggled_class;
};

TEST(SiblingRows, LoadAndToggleCostWorkInProportionToTheRow) {
  auto none = [](int) { return -1; };
  Shape const shapes[] = {
      {"li:has(~ .s)", [](int i, int n) { return i + 1 == n ? "s" : ""; }, "",
       [](int i, int n, bool toggled) { return !toggled && i + 1 < n; }, [](int n) { return n - 1; }, ""},
      {"li:has(+ .a ~ .s)", [](int i, int n) { return i + 1 == n ? "a s" : "a"; }, "",
       [](int i, int n, bool toggled) { return !toggled && i + 2 < n; }, [](int n) { return n - 1; }, "a"},
      {"li:nth-child(2n of .a)", [](int, int) { return "a"; }, "",
       [](int i, int, bool toggled) { return toggled ? i > 0 && i % 2 == 0 : i % 2 == 1; }, [](int) { return 0; }, ""},
      {"li:nth-last-child(2n of .a)", [](int, int) { return "a"; }, "",
       [](int i, int n, bool toggled) { return toggled ? i + 1 < n && (n - 1 - i) % 2 == 0 : (n - i) % 2 == 0; },
       [](int n) { return n - 1; }, ""},
      // Each item holds a row of its own that searches the same compound.
      {".a ~ .b", [](int i, int) { return i == 0 ? "a" : "b"; },
       "<i class=a></i><i class=b></i><i class=b></i><i class=b></i><i class=b></i><i class=b></i><i class=b></i>"
       "<i class=b></i><i class=b></i><i class=b></i>",
       [](int i, int, bool toggled) { return !toggled && i > 0; }, [](int) { return 0; }, "b"},
      // Positions among siblings whose own answers are remembered: reading them is work too.
      {":nth-child(2n of .a ~ .b)", [](int i, int) { return i == 0 ? "a" : "b"; }, "",
       [](int i, int, bool toggled) { return !toggled && i > 0 && i % 2 == 0; }, [](int) { return 0; }, "b"},
      {"li:not(:nth-last-child(odd of :has(> .x)))", [](int, int) { return ""; }, "<i class=x></i>",
       [](int i, int n, bool) { return (n - i) % 2 == 0; }, none, ""},
  };
  for (Shape const& shape : shapes) {
    SCOPED_TRACE(shape.rule);
    uint64_t load[2] = {}, toggle[2] = {};
    for (int twice = 0; twice < 2; ++twice) {
      int const n = 500 << twice;
      std::string html = std::string("<style>") + shape.rule + "{color:rgb(200,0,0)}</style><body><ul>";
      for (int i = 0; i < n; ++i)
        html += "<li id=d" + std::to_string(i) + " class='" + shape.classes(i, n) + "'>" + shape.inside + "</li>";
      Document doc;
      uint64_t const before_load = quorvex::css::selector_match_steps();
      doc.set_html(html + "</ul></body>");
      load[twice] = quorvex::css::selector_match_steps() - before_load;
      auto check = [&](bool toggled) {
        for (int i = 0; i < n; ++i)
          ASSERT_EQ(colour_of(doc, "d" + std::to_string(i)) == 0xc80000ffu, shape.red(i, n, toggled))
              << "d" << i << " of " << n << (toggled ? ", toggled" : "");
      };
      check(false);
      int const item = shape.toggled_item(n);
      if (item < 0) continue;
      std::string const id = "d" + std::to_string(item);
      uint64_t const before_toggle = quorvex::css::selector_match_steps();
      ASSERT_TRUE(doc.set_attribute_by_id(id, "class", shape.toggled_class));
      toggle[twice] = quorvex::css::selector_match_steps() - before_toggle;
      check(true);
      ASSERT_TRUE(doc.set_attribute_by_id(id, "class", shape.classes(item, n)));
      check(false);
    }
    EXPECT_GT(load[0], 0u);
    EXPECT_LE(double(load[1]), 2.5 * double(load[0])) << "load: match steps " << load[0] << " then " << load[1];
    EXPECT_LE(double(toggle[1]), 2.5 * double(toggle[0]))
        << "toggle: match steps " << toggle[0] << " then " << toggle[1];
  }
}

// The plain positional forms, each over a row of n items of one type: the selector's argument
// and which items it picks.
struct Form {
  char const* pseudo;
  bool (*picks)(int i, int n);
};

Form const kForms[] = {
    {":nth-child(2n)", [](int i, int) { return i % 2 == 1; }},
    {":nth-last-child(2n)", [](int i, int n) { return (n - i) % 2 == 0; }},
    {":nth-of-type(2n)", [](int i, int) { return i % 2 == 1; }},
    {":nth-last-of-type(2n)", [](int i, int n) { return (n - i) % 2 == 0; }},
    {":first-of-type", [](int i, int) { return i == 0; }},
    {":last-of-type", [](int i, int n) { return i + 1 == n; }},
    {":only-of-type", [](int, int) { return false; }},
};

constexpr uint32_t kRed = 0xc80000ffu;

// A View that builds a list of n rows into a document, the last row with the class `last`.
struct ViewList {
  explicit ViewList(std::string const& sheet) : view(quorvex::ViewTheme::Plain) {
    doc.set_html("<style>" + sheet + "</style><body><div id=qvx-root></div></body>");
  }
  void build(int n, std::string const& last) {
    quorvex::ViewSink* sink = doc.begin_view_mutations();
    view.rebuild(sink, [&](View& v) {
      v.open_node(WidgetKind::Container, "ul", "", "list", std::source_location::current(), true);
      for (int i = 0; i < n; ++i) {
        std::string const key = "d" + std::to_string(i);
        auto& row = v.open_node(WidgetKind::Container, "li", i + 1 == n ? last : "", key,
                                std::source_location::current(), true);
        v.set_attr(row, "id", key);
        v.close_node();
      }
      v.close_node();
    });
    doc.end_view_mutations();
  }
  Document doc;
  View view;
};

// Each positional form on each path that matches a counted row again: a class toggled on the
// body over a list and over a striped table, a load of many siblings under several such rules,
// the first build of a View list, and a rebuild that changes the last row beside a rule that
// searches the row. Twice the row must take about twice the match steps; every item is picked
// as the form says.
TEST(SiblingRows, PlainPositionalFormsMatchACountedRowAgainInProportionToTheRow) {
  enum Path { BodyToggle, StripedTable, ManyRules, ViewBuild, ViewRebuild };
  char const* const kPathNames[] = {"body class over a list", "body class over a striped table",
                                    "load under several rules", "first View build", "View rebuild of the last row"};
  for (Form const& form : kForms) {
    for (Path path : {BodyToggle, StripedTable, ManyRules, ViewBuild, ViewRebuild}) {
      SCOPED_TRACE(std::string(form.pseudo) + ", " + kPathNames[path]);
      uint64_t work[2] = {};
      for (int twice = 0; twice < 2; ++twice) {
        int const n = 600 << twice;  // past the size below which a change walks its region
        auto check = [&](Document& doc, std::string const& prefix, bool on) {
          for (int i = 0; i < n; ++i)
            ASSERT_EQ(colour_of(doc, prefix + std::to_string(i)) == kRed, on && form.picks(i, n))
                << prefix << i << " of " << n;
        };
        uint64_t const before = quorvex::css::selector_match_steps();
        switch (path) {
          case BodyToggle:
          case StripedTable: {
            bool const table = path == StripedTable;
            std::string html = std::string("<style>") + (table ? ".t tr" : ".t li") + form.pseudo +
                               (table ? " td" : "") + "{color:rgb(200,0,0)}</style><body>" +
                               (table ? "<table>" : "<ul>");
            for (int i = 0; i < n; ++i)
              html += table ? "<tr><td id=d" + std::to_string(i) + ">x</td><td>y</td></tr>"
                            : "<li id=d" + std::to_string(i) + "></li>";
            Document doc;
            doc.set_html(html + (table ? "</table>" : "</ul>") + "</body>");
            check(doc, "d", false);
            // The first toggle counts the row; those after it match the counted row again.
            quorvex::dom::Element* body = doc.impl().model.dom->body();
            ASSERT_TRUE(quorvex::detail::set_attribute_on_element(doc.impl(), body, "class", "t"));
            check(doc, "d", true);
            uint64_t const toggle = quorvex::css::selector_match_steps();
            ASSERT_TRUE(quorvex::detail::set_attribute_on_element(doc.impl(), body, "class", ""));
            ASSERT_TRUE(quorvex::detail::set_attribute_on_element(doc.impl(), body, "class", "t"));
            work[twice] = quorvex::css::selector_match_steps() - toggle;
            check(doc, "d", true);
            break;
          }
          case ManyRules: {
            std::string const p = form.pseudo;
            std::string html = "<style>p" + p + "{color:rgb(200,0,0)}body p" + p + "{padding-left:1px}p" + p +
                               " + p{z-index:1}</style><body>";
            for (int i = 0; i < n; ++i) html += "<p id=d" + std::to_string(i) + ">x</p>";
            Document doc;
            doc.set_html(html + "</body>");
            work[twice] = quorvex::css::selector_match_steps() - before;
            check(doc, "d", true);
            break;
          }
          case ViewBuild:
          case ViewRebuild: {
            std::string const rule = std::string("li") + form.pseudo + "{color:rgb(200,0,0)}";
            ViewList list(path == ViewRebuild ? "li:has(~ .s){padding-left:1px}" + rule : rule);
            list.build(n, "s");
            if (path == ViewBuild) work[twice] = quorvex::css::selector_match_steps() - before;
            check(list.doc, "d", true);
            if (path == ViewBuild) break;
            EXPECT_EQ(computed_of(list.doc, "d0").padding_left, 1);
            uint64_t const rebuild = quorvex::css::selector_match_steps();
            list.build(n, "");
            work[twice] = quorvex::css::selector_match_steps() - rebuild;
            check(list.doc, "d", true);
            EXPECT_EQ(computed_of(list.doc, "d0").padding_left, 0);
            break;
          }
        }
      }
      EXPECT_GT(work[0], 0u);
      EXPECT_LE(double(work[1]), 2.5 * double(work[0])) << "match steps " << work[0] << " then " << work[1];
    }
  }
}

}  // namespace

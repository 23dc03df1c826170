// Rules that ask about a whole row of siblings (`:has(~ ...)`, `:nth-child(... of S)`, `~`
// between rows nested in rows) over long lists: a page twice as long must load, and restyle
// after one class change, with about twice the match steps, not four times; and every item
// ends matched as the rule says.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "css/css.hpp"
#include "doc_helpers.hpp"

namespace {

using namespace quorvex::detail::test;
using quorvex::Document;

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

}  // namespace

// Fragment parsing in the context of a container element.
#include <gtest/gtest.h>

#include "dom/dom.hpp"

namespace qd = quorvex::dom;

namespace {

// Parses markup as the content of a given container and compares the tree that comes out with a
// written dump. The table of cases runs through one parameterized body, which also checks that the
// fragment has no parent and that its nodes are gone after it is destroyed. The plain tests after
// it pass an element or null as the context, move a fragment's children into a parsed page, and
// feed a long run of tags to a context that reads them as text.
struct FragmentCase {
  char const* context;
  qd::Namespace ns;
  char const* input;
  char const* expected;
};

class FragmentParsing : public ::testing::TestWithParam<FragmentCase> {};

TEST_P(FragmentParsing, DumpMatches) {
  FragmentCase const& c = GetParam();
  qd::DocumentPtr doc(qd::Document::create());
  qd::Fragment* f = doc->parse_fragment(c.context, c.ns, c.input);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->parent(), nullptr);
  EXPECT_EQ(qd::dump_tree(f), c.expected) << c.context << ": " << c.input;
  qd::destroy(f);
  // Nothing was parsed into this document itself, so the 1 is the document node alone. A higher
  // count would mean that destroying the fragment left nodes behind, which is why the destroy has
  // to come first.
  EXPECT_EQ(doc->node_count(), 1u);
}

// The context decides which tags survive. In the select case the p tags are dropped but their text
// stays, so "a" and "b" join into "ab". In the first div case the inner div closes the open p, and
// the td tag is dropped because no table is open, leaving "c" at the top level. In the svg case
// clippath takes its mixed-case name, and the content of foreignObject is HTML again. Empty input
// still has to give a fragment, with an empty dump.
INSTANTIATE_TEST_SUITE_P(Contexts, FragmentParsing,
                         ::testing::Values(
                             // Without a table in the fragment, stray text is foster-parented to the fragment's root.
                             FragmentCase{"tbody", qd::Namespace::Html, "<tr><td>a<td>b</tr>x",
                                          "| <tr>\n"
                                          "|   <td>\n"
                                          "|     \"a\"\n"
                                          "|   <td>\n"
                                          "|     \"b\"\n"
                                          "| \"x\"\n"},
                             FragmentCase{"select", qd::Namespace::Html, "<option>a<p>b</p><option selected>c<div>",
                                          "| <option>\n"
                                          "|   \"ab\"\n"
                                          "| <option>\n"
                                          "|   selected=\"\"\n"
                                          "|   \"c\"\n"},
                             FragmentCase{"svg", qd::Namespace::Svg,
                                          "<circle r=\"1\"/><foreignObject><p>x</p></foreignObject><clippath/>",
                                          "| <svg circle>\n"
                                          "|   r=\"1\"\n"
                                          "| <svg foreignObject>\n"
                                          "|   <p>\n"
                                          "|     \"x\"\n"
                                          "| <svg clipPath>\n"},
                             FragmentCase{"div", qd::Namespace::Html, "<p>a<div>b</div><td>c",
                                          "| <p>\n"
                                          "|   \"a\"\n"
                                          "| <div>\n"
                                          "|   \"b\"\n"
                                          "| \"c\"\n"},
                             // The parser knows no such tag: it parses as a div.
                             FragmentCase{"x-panel", qd::Namespace::Html, "<li>a<li>b",
                                          "| <li>\n"
                                          "|   \"a\"\n"
                                          "| <li>\n"
                                          "|   \"b\"\n"},
                             // A foreign container the parser has no tag for keeps its content foreign.
                             FragmentCase{"g", qd::Namespace::Svg, "<rect/><text>t</text>",
                                          "| <svg rect>\n"
                                          "| <svg text>\n"
                                          "|   \"t\"\n"},
                             FragmentCase{"div", qd::Namespace::Html, "", ""}));

TEST(FragmentParsing, ContextElementOverloadAndMovingChildrenOut) {
  qd::DocumentPtr doc(qd::Document::create());
  ASSERT_TRUE(doc->parse("<table id=t><tbody id=b><tr><td>old</td></tr></tbody></table>"));
  // From the body this steps to the table and then to its tbody; the id check below confirms the
  // path.
  qd::Element* tbody = doc->body()->first_element_child()->first_element_child();
  ASSERT_EQ(tbody->id(), "b");
  // With the tbody itself as context the row is kept as a row, and the end of the input closes the
  // open td and tr.
  qd::Fragment* f = doc->parse_fragment(tbody, "<tr><td>new");
  ASSERT_NE(f, nullptr);
  // Inserting a fragment moves its children and leaves it empty.
  ASSERT_TRUE(tbody->insert_before(f, tbody->first_child()));
  EXPECT_EQ(f->first_child(), nullptr);
  // The fragment is empty by now, so destroying it must not touch the moved row, which the next
  // check still finds ahead of the old one.
  qd::destroy(f);
  EXPECT_EQ(qd::inner_html(tbody), "<tr><td>new</td></tr><tr><td>old</td></tr>");
  // A null context parses as body content.
  qd::Fragment* g = doc->parse_fragment(nullptr, "<td>x</td><b>y");
  // Body content has no place for a lone td, so its tag goes and "x" stays as text.
  EXPECT_EQ(qd::inner_html(g), "x<b>y</b>");
}

// A textarea's content is text, so 2000 times "<div>" must come back as one string of 10,000
// characters instead of 2000 nested elements.
TEST(FragmentParsing, RawTextContextKeepsEveryCharacter) {
  qd::DocumentPtr doc(qd::Document::create());
  std::string text;
  for (int i = 0; i < 2000; ++i) text += "<div>";
  qd::Fragment* f = doc->parse_fragment("textarea", qd::Namespace::Html, text);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->text_content(), text);
}

}  // namespace

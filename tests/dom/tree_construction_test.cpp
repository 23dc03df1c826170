// Parsing whole documents: tree dumps of tricky inputs, and serialise-parse-serialise stability.
#include <gtest/gtest.h>

#include "dom/dom.hpp"

namespace qd = quorvex::dom;

namespace {

// Parses whole documents and compares a text dump of each tree with the expected one, then checks
// that serialising and parsing again changes nothing. One table feeds both parameterised tests,
// which pick their row by index, so a row added to it gets both checks and a test name by itself.
// In the expected dumps each level is indented by two spaces, and attributes stand on their own
// lines, sorted by name, ahead of the children. The plain tests at the end cover the document's
// accessors and parsing into a document that already has content.
struct Case {
  // Serves as failure message and as test name, so names must stay distinct even after every
  // character other than a letter or digit has become an underscore.
  char const* name;
  // A std::string and not a plain pointer, because one input contains a NUL byte. That row passes
  // its length, 13, explicitly; without it the input would end after "a".
  std::string input;
  // Read up to its first NUL, which is enough because the parser drops the NUL in that input:
  // "a\0b" is expected as "ab".
  char const* expected;
};

// Uses EXPECT_TRUE because the fatal ASSERT macros work only in functions returning void. After a
// failed parse the dump is still returned and compared.
std::string dump_of(std::string_view html) {
  qd::DocumentPtr doc(qd::Document::create());
  EXPECT_TRUE(doc->parse(html));
  return qd::dump_tree(doc.get());
}

// A function-local static is built on first use, so the table is ready whenever the test
// registration below asks for its size, whatever the order of static initialisation.
std::vector<Case> const& cases() {
  // In the entity row, "&notit;" stays as it is in an attribute, where a name without its
  // semicolon is not decoded if a letter follows, but becomes the not sign plus "it;" in text. The
  // expected literal is split before "AA" because a hex escape takes in every hex digit after it.
  // In the duplicate row, id=a wins over ID=b and id=d, since names are lower-cased before they
  // are compared.
  static std::vector<Case> const table = {
      {"empty input", "",
       "| <html>\n"
       "|   <head>\n"
       "|   <body>\n"},
      {"implied html head body", "Hello <b>world",
       "| <html>\n"
       "|   <head>\n"
       "|   <body>\n"
       "|     \"Hello \"\n"
       "|     <b>\n"
       "|       \"world\"\n"},
      {"doctype and head content", "<!DOCTYPE html><title>T&amp;</title><p>x",
       "| <!DOCTYPE html>\n"
       "| <html>\n"
       "|   <head>\n"
       "|     <title>\n"
       "|       \"T&\"\n"
       "|   <body>\n"
       "|     <p>\n"
       "|       \"x\"\n"},
      {"foster-parented table content", "<table><tr><td>a</td></tr>b<div>c</div></table>",
       "| <html>\n"
       "|   <head>\n"
       "|   <body>\n"
       "|     \"b\"\n"
       "|     <div>\n"
       "|       \"c\"\n"
       "|     <table>\n"
       "|       <tbody>\n"
       "|         <tr>\n"
       "|           <td>\n"
       "|             \"a\"\n"},
      {"entities in text and attributes",
       "<p title=\"&notit;&amp\">&amp;&lt;&copy;&#x41;&#65;&notit; &#0;&#x110000;</p>",
       "| <html>\n"
       "|   <head>\n"
       "|   <body>\n"
       "|     <p>\n"
       "|       title=\"&notit;&\"\n"
       "|       \"&<\xC2\xA9"
       "AA\xC2\xACit; \xEF\xBF\xBD\xEF\xBF\xBD\"\n"},
      {"misnested formatting", "<b>1<i>2</b>3</i>",
       "| <html>\n"
       "|   <head>\n"
       "|   <body>\n"
       "|     <b>\n"
       "|       \"1\"\n"
       "|       <i>\n"
       "|         \"2\"\n"
       "|     <i>\n"
       "|       \"3\"\n"},
      {"adoption agency moves a block", "<a><p>X</a>Y",
       "| <html>\n"
       "|   <head>\n"
       "|   <body>\n"
       "|     <a>\n"
       "|     <p>\n"
       "|       <a>\n"
       "|         \"X\"\n"
       "|       \"Y\"\n"},
      {"svg and mathml with adjusted names",
       "<svg viewbox=\"0 0 1 1\"><lineargradient/><foreignobject><p>a</p></foreignobject>"
       "<path xlink:href=\"#x\"/></svg><math definitionurl=\"u\"><mi>x</mi></math>",
       "| <html>\n"
       "|   <head>\n"
       "|   <body>\n"
       "|     <svg svg>\n"
       "|       viewBox=\"0 0 1 1\"\n"
       "|       <svg linearGradient>\n"
       "|       <svg foreignObject>\n"
       "|         <p>\n"
       "|           \"a\"\n"
       "|       <svg path>\n"
       "|         xlink href=\"#x\"\n"
       "|     <math math>\n"
       "|       definitionURL=\"u\"\n"
       "|       <math mi>\n"
       "|         \"x\"\n"},
      {"duplicate attributes keep the first", "<div id=a ID=b class=\"c\" id=d data-x>",
       "| <html>\n"
       "|   <head>\n"
       "|   <body>\n"
       "|     <div>\n"
       "|       class=\"c\"\n"
       "|       data-x=\"\"\n"
       "|       id=\"a\"\n"},
      {"template content stays as children", "<template><td>x</td></template><p>y",
       "| <html>\n"
       "|   <head>\n"
       "|     <template>\n"
       "|       <td>\n"
       "|         \"x\"\n"
       "|   <body>\n"
       "|     <p>\n"
       "|       \"y\"\n"},
      {"unknown tags keep their lower-cased names", "<Foo-Bar Data-X=1>t</foo-bar><x:y>z</x:y>",
       "| <html>\n"
       "|   <head>\n"
       "|   <body>\n"
       "|     <foo-bar>\n"
       "|       data-x=\"1\"\n"
       "|       \"t\"\n"
       "|     <x:y>\n"
       "|       \"z\"\n"},
      {"NUL and invalid UTF-8", std::string("a\0b\xff<p>c\xc3</p>", 13),
       "| <html>\n"
       "|   <head>\n"
       "|   <body>\n"
       "|     \"ab\xEF\xBF\xBD\"\n"
       "|     <p>\n"
       "|       \"c\xEF\xBF\xBD\"\n"},
      {"comments everywhere", "<!--a--><html><!--b--><p>x<!-- c -->",
       "| <!-- a -->\n"
       "| <html>\n"
       "|   <!-- b -->\n"
       "|   <head>\n"
       "|   <body>\n"
       "|     <p>\n"
       "|       \"x\"\n"
       "|       <!--  c  -->\n"},
      {"raw text and the leading newline of pre", "<script>a<b</script><pre>\n\nx</pre><textarea>&lt;</textarea>",
       "| <html>\n"
       "|   <head>\n"
       "|     <script>\n"
       "|       \"a<b\"\n"
       "|   <body>\n"
       "|     <pre>\n"
       "|       \"\nx\"\n"
       "|     <textarea>\n"
       "|       \"<\"\n"},
      {"implied end tags in lists and selects", "<ul><li>a<li>b</ul><select><option>1<option>2</select>",
       "| <html>\n"
       "|   <head>\n"
       "|   <body>\n"
       "|     <ul>\n"
       "|       <li>\n"
       "|         \"a\"\n"
       "|       <li>\n"
       "|         \"b\"\n"
       "|     <select>\n"
       "|       <option>\n"
       "|         \"1\"\n"
       "|       <option>\n"
       "|         \"2\"\n"},
      {"void elements and image", "<p>a<br>b<image src=x><input value='\"'>",
       "| <html>\n"
       "|   <head>\n"
       "|   <body>\n"
       "|     <p>\n"
       "|       \"a\"\n"
       "|       <br>\n"
       "|       \"b\"\n"
       "|       <img>\n"
       "|         src=\"x\"\n"
       "|       <input>\n"
       "|         value=\"\"\"\n"},
  };
  // The rows stay in place for the rest of the program, so tests may hold references to them.
  return table;
}

// The parameter is an index into cases(), not a row.
class TreeConstruction : public ::testing::TestWithParam<size_t> {};

TEST_P(TreeConstruction, DumpMatches) {
  Case const& c = cases()[GetParam()];
  EXPECT_EQ(dump_of(c.input), c.expected) << c.name;
}

// The first output is not compared with the input, since parsing adds implied tags: an empty input
// already yields html, head and body. A row also fails here if its tree is right but cannot be
// written as HTML that parses back to the same tree, so pick new inputs with that in mind.
TEST_P(TreeConstruction, SerialiseParseSerialiseIsStable) {
  Case const& c = cases()[GetParam()];
  qd::DocumentPtr first(qd::Document::create());
  ASSERT_TRUE(first->parse(c.input));
  std::string once = qd::outer_html(first.get());
  qd::DocumentPtr second(qd::Document::create());
  ASSERT_TRUE(second->parse(once));
  EXPECT_EQ(qd::outer_html(second.get()), once) << c.name;
  // Equal markup is not enough: two adjacent text nodes serialise like a single one, and only the
  // dump tells them apart.
  EXPECT_EQ(qd::dump_tree(second.get()), qd::dump_tree(first.get())) << c.name;
}

// The range excludes its end, so the indices run from 0 to size() - 1.
INSTANTIATE_TEST_SUITE_P(Table, TreeConstruction, ::testing::Range<size_t>(0, cases().size()),
                         [](::testing::TestParamInfo<size_t> const& param) {
                           std::string n = cases()[param.param].name;
                           // GoogleTest allows only letters, digits and underscores in these
                           // names, so "foster-parented table content" becomes
                           // "foster_parented_table_content". The cast is needed because isalnum
                           // is undefined for negative values, which a plain char can hold.
                           for (char& ch : n)
                             if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return n;
                         });

TEST(Document, WellKnownElementsAndNames) {
  qd::DocumentPtr doc(qd::Document::create());
  ASSERT_TRUE(doc->parse("<!doctype html><body class=main><svg><foreignObject/></svg>"));
  // Fatal checks come before pointers are followed, so a missing element fails the test instead of
  // crashing the run.
  ASSERT_NE(doc->body(), nullptr);
  EXPECT_EQ(doc->body()->class_name(), "main");
  EXPECT_EQ(doc->head()->local_name(), "head");
  EXPECT_EQ(doc->document_element()->local_name(), "html");
  ASSERT_NE(doc->doctype(), nullptr);
  EXPECT_EQ(doc->doctype()->name(), "html");
  qd::Element* svg = doc->body()->first_element_child();
  ASSERT_NE(svg, nullptr);
  EXPECT_EQ(svg->name_space(), qd::Namespace::Svg);
  qd::Element* fo = svg->first_element_child();
  ASSERT_NE(fo, nullptr);
  // The mixed case survives because the element lies inside svg; an HTML element's name would be
  // lower-cased.
  EXPECT_EQ(fo->qualified_name(), "foreignObject");
  EXPECT_TRUE(fo->is(qd::Namespace::Svg, "foreignObject"));
  EXPECT_EQ(fo->owner_document(), doc.get());
  // A document names itself as its owner here, where the DOM standard would give null.
  EXPECT_EQ(doc->owner_document(), doc.get());
}

TEST(Document, ReparseReplacesContent) {
  qd::DocumentPtr doc(qd::Document::create());
  ASSERT_TRUE(doc->parse("<p>one</p><p>two</p>"));
  // The count after the first parse is the reference: if a second parse of the same input kept any
  // old nodes, the number would grow.
  size_t after_first = doc->node_count();
  ASSERT_TRUE(doc->parse("<p>one</p><p>two</p>"));
  EXPECT_EQ(doc->node_count(), after_first);
  // Empty input is a successful parse that leaves the bare html, head and body, so the result must
  // match a new document given the same input, with no paragraph left over.
  ASSERT_TRUE(doc->parse(""));
  EXPECT_EQ(qd::dump_tree(doc.get()), dump_of(""));
}

}  // namespace

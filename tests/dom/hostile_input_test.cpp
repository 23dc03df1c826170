// Inputs the parser mishandles on its own: numeric character references past U+10FFFF (its
// arithmetic overflows) and tags with very many attributes (quadratic time). The parse guards
// them; ordinary documents come out exactly as without the guard.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dom/dom.hpp"

namespace qd = quorvex::dom;

namespace {

constexpr char const* kFffd = "\xEF\xBF\xBD";

qd::DocumentPtr parsed(std::string_view html, qd::ParseOptions const& options = {}) {
  qd::DocumentPtr doc(qd::Document::create());
  EXPECT_TRUE(doc->parse(html, options));
  return doc;
}

std::string with_fffd(std::string_view pattern) {
  std::string s;
  for (char c : pattern) {
    if (c == '~')
      s += kFffd;
    else
      s += c;
  }
  return s;
}

// ---- numeric character references -------------------------------------------------------

// `expected` is the body's text content, or the first attribute's value for attribute cases;
// '~' stands for U+FFFD.
struct ReferenceCase {
  char const* name;
  char const* html;
  char const* expected;
  bool attribute = false;
};

TEST(NumericReferences, PastTheLastCodePointBecomeTheReplacementCharacter) {
  ReferenceCase const cases[] = {
      {"decimal that overflows 32 bits", "<p>&#11111111111;</p>", "~"},
      {"one past the last code point", "<p>&#x110000;</p>", "~"},
      {"wraps to minus one in 32 bits", "<p>&#xFFFFFFFF;</p><p>after</p>", "~after"},
      {"wraps to 'A' in 32 bits", "<p>&#4294967361;</p>", "~"},
      {"sign bit", "<p>&#2147483648;x</p>", "~x"},
      {"no semicolon", "<p>a&#99999999999999999999b</p>", "a~b"},
      {"hex without semicolon", "<p>&#X1000000000 c</p>", "~ c"},
      {"the last code point stays", "<p>&#x10FFFF;</p>", "\xF4\x8F\xBF\xBF"},
      {"leading zeros are no overflow", "<p>&#00000000000000065;</p>", "A"},
      {"no digits is no reference", "<p>&#;&#x;</p>", "&#;&#x;"},
      {"in RCDATA", "<textarea>&#11111111111;</textarea>", "~"},
      {"in foreign content", "<svg><text>&#11111111111;</text></svg>", "~"},
      {"script keeps it as written", "<script>&#11111111111;</script>", ""},
      {"double-quoted attribute", "<p title=\"&#11111111111;\">", "~", true},
      {"single-quoted attribute", "<p title='x&#11111111111'>", "x~", true},
      {"unquoted attribute", "<p title=&#xFFFFFFFF;>", "~", true},
  };
  for (ReferenceCase const& c : cases) {
    SCOPED_TRACE(c.name);
    qd::DocumentPtr doc = parsed(c.html);
    qd::Element* first = doc->body()->first_element_child();
    if (c.attribute) {
      ASSERT_NE(first, nullptr);
      EXPECT_EQ(first->get_attribute("title"), with_fffd(c.expected));
    } else {
      EXPECT_EQ(doc->body()->text_content(), with_fffd(c.expected));
    }
  }
}

TEST(NumericReferences, RawTextAndCommentsKeepThemAsWritten) {
  qd::DocumentPtr doc = parsed("<script>a&#11111111111;</script><!--&#11111111111;--><style>&#x110000;</style>");
  EXPECT_EQ(qd::inner_html(doc->head()),
            "<script>a&#11111111111;</script><!--&#11111111111;--><style>&#x110000;</style>");
}

TEST(NumericReferences, FragmentsFollowTheirContext) {
  qd::DocumentPtr doc = parsed("");
  struct Case {
    char const* context;
    qd::Namespace ns;
    char const* expected;
  };
  Case const cases[] = {
      {"div", qd::Namespace::Html, "~"},
      {"textarea", qd::Namespace::Html, "~"},
      {"svg", qd::Namespace::Svg, "~"},
      {"script", qd::Namespace::Html, "&#11111111111;"},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.context);
    qd::Fragment* f = doc->parse_fragment(c.context, c.ns, "&#11111111111;");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->text_content(), with_fffd(c.expected));
    qd::destroy(f);
  }
}

// Source bytes that are no UTF-8 reach the tree as U+FFFD, one for each maximal ill-formed
// subsequence, as the Encoding standard's decoder gives them. The names of unknown elements
// are spelled from the source bytes, so they are repaired on the way into the tree.
TEST(IllFormedInput, ComesOutAsReplacementCharacters) {
  struct Case {
    char const* name;
    char const* html;
    char const* element;  // the first element in the body
    char const* text;     // the body's text
  };
  Case const cases[] = {
      {"lone byte in an unknown name", "<x\xFFy>t</x\xFFy>", "x~y", "t"},
      {"truncated sequence in a name", "<x\xF0\x9F>t", "x~", "t"},
      {"overlong lead and a stray continuation", "<x\xE0\x80y>t", "x~~y", "t"},
      {"surrogate in text", "<p>\xED\xA0\x80</p>", "p", "~~~"},
      {"lone byte in text",
       "<p>a\xFF"
       "b</p>",
       "p", "a~b"},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    qd::DocumentPtr doc = parsed(c.html);
    ASSERT_NE(doc->body()->first_element_child(), nullptr);
    EXPECT_EQ(doc->body()->first_element_child()->local_name(), with_fffd(c.element));
    EXPECT_EQ(doc->body()->text_content(), with_fffd(c.text));
  }
}

// ---- many attributes --------------------------------------------------------------------

// `count` attributes named a0, a1, ... separated by `separator`.
std::string attributes(size_t count, std::string_view separator = " ", std::string_view value = "") {
  std::string s;
  for (size_t i = 0; i < count; ++i) {
    s += separator;
    s += "a" + std::to_string(i);
    s += value;
  }
  return s;
}

std::vector<std::string> attribute_names(qd::Element const* e) {
  std::vector<std::string> names;
  for (qd::Attribute const& a : e->attributes()) names.emplace_back(a.name());
  return names;
}

std::vector<std::string> first_names(size_t count) {
  std::vector<std::string> names;
  for (size_t i = 0; i < count; ++i) names.push_back("a" + std::to_string(i));
  return names;
}

TEST(ManyAttributes, OneTagKeepsTheFirstUpToTheCap) {
  struct Case {
    char const* name;
    std::string html;
    char const* tag;  // the element that carries the attributes
  };
  Case const cases[] = {
      {"fifty thousand", "<p" + attributes(50000) + ">text</p><i>after</i>", "p"},
      {"quoted values with '>' and spaces", "<p" + attributes(400, " ", "='a > b'") + ">text</p><i>after</i>", "p"},
      {"values follow each other without space", "<p " + attributes(400, "", "=\"v\"") + ">text</p><i>after</i>", "p"},
      {"slashes as separators", "<p" + attributes(400, "/") + ">text</p><i>after</i>", "p"},
      {"unquoted values", "<p" + attributes(400, " ", "=x/'y") + ">text</p><i>after</i>", "p"},
      // The tree builder ignores raw-text start tags here, so the tokenizer reads on as markup.
      {"inside select", "<select><style><option" + attributes(2000) + ">o</select><i>after</i>", "option"},
      {"after a frameset", "<frameset><script><frame" + attributes(2000) + "></frameset>", "frame"},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    qd::DocumentPtr doc = parsed(c.html);
    qd::Element const* e = nullptr;
    for (qd::Node* n = doc.get(); n && !e; n = n->next_in_tree(nullptr))
      if (auto* el = n->as_element(); el && el->local_name() == c.tag) e = el;
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(attribute_names(e), first_names(256));
    if (qd::Element* body = doc->body()) {
      EXPECT_EQ(body->last_child()->as_element()->local_name(), "i");
    }
  }
}

TEST(ManyAttributes, TheCutKeepsTheTagEnd) {
  // Not self-closing after a '/' separator: the rect stays inside the g.
  qd::DocumentPtr open = parsed("<svg><g" + attributes(300, "/") + "><rect/></g></svg>");
  qd::Element* g = open->body()->first_element_child()->first_element_child();
  ASSERT_EQ(g->local_name(), "g");
  EXPECT_EQ(g->attributes().size(), 256u);
  EXPECT_NE(g->first_element_child(), nullptr);
  // Self-closing stays self-closing.
  qd::DocumentPtr closed = parsed("<svg><g" + attributes(300) + "/><rect/></svg>");
  g = closed->body()->first_element_child()->first_element_child();
  EXPECT_EQ(g->attributes().size(), 256u);
  EXPECT_EQ(g->first_child(), nullptr);
  EXPECT_EQ(g->next_element_sibling()->local_name(), "rect");
}

TEST(ManyAttributes, EndTagsAndUnfinishedTagsAreGuardedToo) {
  qd::DocumentPtr doc = parsed("<p>x</p" + attributes(50000) + ">y");
  EXPECT_EQ(qd::inner_html(doc->body()), "<p>x</p>y");
  doc = parsed("<p>x</p><b" + attributes(50000));  // the input ends inside the tag
  EXPECT_EQ(qd::inner_html(doc->body()), "<p>x</p>");
}

TEST(ManyAttributes, TheCapCanBeSetAndSwitchedOff) {
  std::string html = "<p" + attributes(600) + ">";
  qd::ParseOptions options;
  options.max_attributes = 10;
  EXPECT_EQ(attribute_names(parsed(html, options)->body()->first_element_child()), first_names(10));
  options.max_attributes = UINT32_MAX;
  EXPECT_EQ(parsed(html, options)->body()->first_element_child()->attributes().size(), 600u);
}

// What looks like a tag in text the tokenizer does not read as markup is left alone.
TEST(ManyAttributes, TextThatLooksLikeATagIsKept) {
  std::string fake = "<b" + attributes(300) + ">";
  struct Case {
    char const* name;
    std::string html;
    std::string text;  // of the first text or comment node
  };
  Case const cases[] = {
      {"textarea", "<textarea>" + fake + "</textarea>", fake},
      {"script", "<script>" + fake + "</script>", fake},
      {"comment", "<!-- --!" + fake + " --!>", " --!" + fake + " "},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    qd::DocumentPtr doc = parsed(c.html);
    qd::CharacterData const* data = nullptr;
    for (qd::Node* n = doc.get(); n && !data; n = n->next_in_tree(nullptr)) data = n->as_character_data();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->data(), c.text);
  }
}

// ---- ordinary documents -----------------------------------------------------------------

std::string repeat(std::string_view unit, int times) {
  std::string s;
  for (int i = 0; i < times; ++i) s += unit;
  return s;
}

// Large documents make every guard run; documents that need none come out exactly as without
// them. Wide documents with thousands of tags but shallow trees: implied end tags, void
// elements, self-closing foreign elements, raw text, comments and quoted '>' do not count as
// nesting. Tags with many attributes up to the cap, and references within range.
TEST(Guards, OrdinaryDocumentsComeOutAsWithoutThem) {
  std::vector<std::string> inputs = {
      "<ul>" + repeat("<li>item<br><img src=a>", 3000) + "</ul>",
      repeat("<p>para<input value='<div>'>", 3000),
      "<select>" + repeat("<option>o", 3000) + "</select>",
      "<table>" + repeat("<tr><td>a<td>b", 2000) + "</table>",
      "<dl>" + repeat("<dt>t<dd>d", 2000) + "</dl>",
      "<svg>" + repeat("<path d='M0 0'/><g><circle/></g>", 2000) + "</svg>",
      repeat("<script>if (a<b) x='<div>';</script><!-- <div> --><textarea><div></textarea>", 2000),
      repeat("<div title=\"a>b\">x</div>", 3000),
      repeat("<p title='a &amp; b &#x41; &#1114111;'>x &#65; &#x10FFFF; &copy;</p>", 500),
      repeat("<div" + attributes(256, " ", "=v") + ">x</div>", 20),
      repeat("<svg><g" + attributes(256, "/") + "/></svg>", 20),
      "<select><option>" + repeat("<b a=1 c=2>x</b>", 500) + "</select><textarea>&#65;</textarea>",
      repeat("<script>if (a<b && c>d) x='<div>';</script><!-- <div a=1> --!><style>p>i{}</style>", 500),
      "<frameset><noframes>" + repeat("<p a=1>", 300) + "</noframes></frameset>",
  };
  qd::ParseOptions unguarded;
  unguarded.max_depth = UINT32_MAX;
  unguarded.max_attributes = UINT32_MAX;
  for (std::string const& html : inputs) {
    SCOPED_TRACE(html.substr(0, 60));
    EXPECT_EQ(qd::outer_html(parsed(html).get()), qd::outer_html(parsed(html, unguarded).get()));
  }
}

}  // namespace

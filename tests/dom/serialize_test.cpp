// Serialisation rules: escaping, void elements, raw text, the leading newline, foreign content.
#include <gtest/gtest.h>

#include "dom/dom.hpp"

namespace qd = quorvex::dom;

namespace {

// Builds <container>text</container> through the API, so that the text is exactly as given.
std::string text_in(char const* container, std::string_view text, qd::Namespace ns = qd::Namespace::Html) {
  // The element is never attached to the tree, so doc alone keeps it alive. The returned string is
  // a copy that outlives both.
  qd::DocumentPtr doc(qd::Document::create());
  qd::Element* e = doc->create_element(container, ns);
  e->append_child(doc->create_text(text));
  return qd::outer_html(e);
}

// In text, the ampersand, the no-break space (C2 A0 in UTF-8) and both angle brackets are escaped,
// while quotes stay as they are. Raw text elements get no escaping, because a parser would not
// decode entities inside them.
TEST(Serialise, TextIsEscapedOutsideRawTextElements) {
  EXPECT_EQ(text_in("p", "a&b\xC2\xA0<c>\"'"), "<p>a&amp;b&nbsp;&lt;c&gt;\"'</p>");
  for (char const* raw : {"script", "style", "xmp", "iframe", "noembed", "noframes", "plaintext"})
    EXPECT_EQ(text_in(raw, "a&<b>"), std::string("<") + raw + ">a&<b></" + raw + ">") << raw;
  // Our parser parses noscript content as markup, so its text is escaped like any other.
  EXPECT_EQ(text_in("noscript", "<i>"), "<noscript>&lt;i&gt;</noscript>");
  // Raw text applies to HTML elements only.
  EXPECT_EQ(text_in("style", "a<b", qd::Namespace::Svg), "<style>a&lt;b</style>");
}

// Values are written between double quotes, so the double quote must be escaped, whereas angle
// brackets and the single quote cannot end the value.
TEST(Serialise, AttributeValuesEscapeAmpersandNbspAndQuote) {
  qd::DocumentPtr doc(qd::Document::create());
  qd::Element* e = doc->create_element("a");
  e->set_attribute("title", "x&y\xC2\xA0\"<>'");
  // An empty value is still written with its quotes, as hidden="".
  e->set_attribute("hidden", "");
  EXPECT_EQ(qd::outer_html(e), "<a title=\"x&amp;y&nbsp;&quot;<>'\" hidden=\"\"></a>");
}

// The self-closed path of the input comes back with an explicit end tag, just like the circle that
// had one.
TEST(Serialise, VoidElementsHaveNoEndTagAndForeignElementsAreNotSelfClosed) {
  qd::DocumentPtr doc(qd::Document::create());
  ASSERT_TRUE(doc->parse("<br><img src=a><input><hr><wbr><svg><path/><circle></circle></svg>"));
  EXPECT_EQ(qd::inner_html(doc->body()),
            "<br><img src=\"a\"><input><hr><wbr><svg><path></path><circle></circle></svg>");
}

// The parser drops one newline directly after these start tags, so "\n\nx" leaves "\nx" in the
// tree. The serialiser has to put one back when the text begins with a newline, or each round trip
// would lose a line.
TEST(Serialise, LeadingNewlineOfPreTextareaListingSurvives) {
  for (char const* tag : {"pre", "textarea", "listing"}) {
    std::string html = std::string("<") + tag + ">\n\nx</" + tag + ">";
    qd::DocumentPtr doc(qd::Document::create());
    ASSERT_TRUE(doc->parse(html));
    qd::Node* e = doc->body()->first_child();
    EXPECT_EQ(e->text_content(), "\nx") << tag;
    EXPECT_EQ(qd::outer_html(e), html) << tag;
  }
  // Only a leading newline is doubled; this one comes last and is written once.
  EXPECT_EQ(text_in("pre", "x\n"), "<pre>x\n</pre>");
}

TEST(Serialise, DocumentCommentsDoctypeInnerAndOuter) {
  qd::DocumentPtr doc(qd::Document::create());
  ASSERT_TRUE(doc->parse("<!DOCTYPE html><!--c--><p class=a>x</p>"));
  EXPECT_EQ(qd::outer_html(doc.get()),
            "<!DOCTYPE html><!--c--><html><head></head><body><p class=\"a\">x</p></body></html>");
  qd::Element* p = doc->body()->first_element_child();
  EXPECT_EQ(qd::inner_html(p), "x");
  // A text node has no tags of its own, so its outer form is just its text.
  EXPECT_EQ(qd::outer_html(p->first_child()), "x");
  EXPECT_EQ(qd::outer_html(nullptr), "");
}

TEST(Serialise, NamespacedAttributesKeepTheirPrefix) {
  qd::DocumentPtr doc(qd::Document::create());
  ASSERT_TRUE(
      doc->parse("<svg xmlns:xlink=\"http://www.w3.org/1999/xlink\"><use xlink:href=\"#a\" xml:lang=en /></svg>"));
  qd::Element* svg = doc->body()->first_element_child();
  EXPECT_EQ(svg->attributes()[0].name_space(), qd::AttrNamespace::Xmlns);
  qd::Element* use = svg->first_element_child();
  // Lookup goes by the name with its prefix, while local_name() gives the part after the colon.
  EXPECT_EQ(use->get_attribute("xlink:href"), "#a");
  EXPECT_EQ(use->attributes()[0].local_name(), "href");
  EXPECT_EQ(qd::outer_html(svg),
            "<svg xmlns:xlink=\"http://www.w3.org/1999/xlink\"><use xlink:href=\"#a\" xml:lang=\"en\"></use></svg>");
}

// A bounded serialisation is a prefix of the whole one that stops at the first node boundary
// past the bound; a bound it never reaches changes nothing.
TEST(Serialise, StopAfterGivesAPrefixEndingPastTheBound) {
  qd::DocumentPtr doc(qd::Document::create());
  ASSERT_TRUE(doc->parse("<ul><li>one</li><li>two</li><li>three</li></ul>"));
  qd::Element* ul = doc->body()->first_element_child();
  std::string const whole = qd::outer_html(ul);
  // The whole is 47 characters long, so even a bound of 31 leaves something unwritten. At 20 the
  // second <li> ends exactly on the bound, which is not yet past it, so the output has to go on.
  for (size_t bound : {0, 5, 14, 20, 31}) {
    SCOPED_TRACE(bound);
    std::string out;
    // The result is false when the output was cut short and true when everything was written.
    EXPECT_FALSE(qd::append_outer_html(ul, out, {bound, nullptr}));
    EXPECT_GT(out.size(), bound);
    EXPECT_LT(out.size(), whole.size());
    EXPECT_EQ(whole.compare(0, out.size(), out), 0);
  }
  std::string out;
  // A bound equal to the full length is never passed, so this counts as complete.
  EXPECT_TRUE(qd::append_outer_html(ul, out, {whole.size(), nullptr}));
  EXPECT_EQ(out, whole);
  out.clear();
  EXPECT_TRUE(qd::append_outer_html(doc.get(), out, {}));
  EXPECT_EQ(out, qd::outer_html(doc.get()));
}

TEST(Serialise, AttributeValuesCanBeReplaced) {
  qd::DocumentPtr doc(qd::Document::create());
  ASSERT_TRUE(doc->parse("<p title=\"a&b\"><input name=n value=secret></p>"));
  // Called with the element and the attribute, it returns the value to write. The view must stay
  // valid after the call, which holds for a literal and for the attribute's own value.
  auto hide = [](qd::Element const& e, qd::Attribute const& a) -> std::string_view {
    return e.local_name() == "input" && a.name() == "value" ? "x\"y" : a.value();
  };
  std::string out;
  // The replacement is escaped like any other value, so x"y comes out as x&quot;y; SIZE_MAX keeps
  // the bound out of play.
  EXPECT_TRUE(qd::append_outer_html(doc->body()->first_element_child(), out, {SIZE_MAX, hide}));
  EXPECT_EQ(out, "<p title=\"a&amp;b\"><input name=\"n\" value=\"x&quot;y\"></p>");
}

}  // namespace

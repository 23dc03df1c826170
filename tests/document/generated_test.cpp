// Pseudo-element blocks: which rules apply, how they fold, and where the blocks go.
#include <gtest/gtest.h>

#include "block_dump.hpp"
#include "doc_helpers.hpp"
#include "framework/document/styles/style_rules.hpp"

namespace {

using namespace quorvex::detail;
using namespace quorvex::detail::test;
using quorvex::Block;
using quorvex::Document;

// The generated blocks of a page, as "tag:text" in list order.
std::vector<std::string> generated(Document& doc) {
  std::vector<std::string> out;
  for (Block const& b : doc.impl().model.blocks)
    if (b.tag == "#before" || b.tag == "#after") out.push_back(b.tag.str() + ":" + b.text);
  return out;
}

// Builds a throwaway document from one style sheet and one body, with no layout. The pre-order
// check runs on each call, so a test that only compares texts also fails when a generated block
// lands in the wrong place. That check is non-fatal, and the list is returned either way.
std::vector<std::string> generated_for(std::string_view css, std::string_view body) {
  Document doc;
  doc.set_html("<style>" + std::string(css) + "</style>" + std::string(body));
  EXPECT_EQ(check_preorder(doc.impl().model.blocks), "");
  return generated(doc);
}

using List = std::vector<std::string>;

// A block needs enabled content: none, normal and a missing declaration yield nothing whatever
// else the rule sets, and display:none suppresses even real content. The last case is the control,
// showing that another display value lets the block through.
TEST(GeneratedContent, NothingWithoutEnabledContent) {
  EXPECT_EQ(generated_for("p::before{content:none;color:red;padding-left:4px}", "<p>x</p>"), List{});
  EXPECT_EQ(generated_for("p::before{content:normal;background:red}", "<p>x</p>"), List{});
  EXPECT_EQ(generated_for("p::before{color:red}", "<p>x</p>"), List{});
  EXPECT_EQ(generated_for("p::before{content:'a';display:none}", "<p>x</p>"), List{});
  // The none arrives through a custom property, so display has to be tested after var() is
  // resolved.
  EXPECT_EQ(generated_for(":root{--d:none} p::before{content:'a';display:var(--d)}", "<p>x</p>"), List{});
  EXPECT_EQ(generated_for("p::before{content:'a';display:block}", "<p>x</p>"), List{"#before:a"});
}

TEST(GeneratedContent, SelectorsMatchElementsOfTheDom) {
  // The first item has no li before it, so three items give two blocks.
  EXPECT_EQ(generated_for("li + li::before{content:'+'}", "<ul><li>1</li><li>2</li><li>3</li></ul>"),
            (List{"#before:+", "#before:+"}));
  // Items 1 and 2 each sit directly in a ul. The li directly under the ol does not, so there are
  // two blocks and not three.
  EXPECT_EQ(generated_for("ul > li::before{content:'c'}", "<ul><li>1</li></ul><ol><li><ul><li>2</li></ul></li></ol>"),
            (List{"#before:c", "#before:c"}));
  EXPECT_EQ(generated_for("ol li::after{content:'d'}", "<ol><li><ul><li>2</li></ul></li></ol><ul><li>x</li></ul>"),
            (List{"#after:d", "#after:d"}));
  // A bare universal selector is expected to generate nothing, although the page has a p.
  EXPECT_EQ(generated_for("*::before{content:'s'}", "<p>x</p>"), List{});
  EXPECT_EQ(generated_for("[data-k=v]::after{content:'a'}", "<p data-k=v>x</p><p data-k=w>y</p>"), List{"#after:a"});
}

// Both rules match the paragraph, but the second sets only a colour. The block must keep the first
// rule's text, so a declaration missing from a later rule does not reset an earlier one.
TEST(GeneratedContent, LaterRulesOverrideFieldByField) {
  Document doc;
  doc.set_html("<style>p::before{content:'x'} p.c::before{color:#00ff00}</style><p class=c>t</p>");
  auto& d = doc.impl();
  ASSERT_EQ(generated(doc), List{"#before:x"});
  Block const* before = nullptr;
  for (Block const& b : d.model.blocks)
    if (b.tag == "#before") before = &b;
  ASSERT_TRUE(before);
  EXPECT_TRUE(before->has_generated_color);
  // Colours are packed as RRGGBBAA, so an opaque #00ff00 reads 0x00ff00ff.
  EXPECT_EQ(d.styles.style_store.animated(before->element).color, 0x00ff00ffu);
}

TEST(GeneratedContent, TextBlocksTakeTheElementsTextStyleAndTheRulesPaddings) {
  Document doc;
  doc.set_html(
      "<style>p::before{content:'ab';padding-left:4px;padding-right:1em;font-weight:900;margin-left:9px}</style>"
      "<p style='text-transform:uppercase;color:#102030;font-size:20px;font-weight:300'>t</p>");
  auto& d = doc.impl();
  // The order is paragraph 0, its inline run 1, generated text 2, own text 3.
  Block const& run = d.model.blocks[1];
  Block const& before = d.model.blocks[2];
  ASSERT_TRUE(run.inline_run);
  ASSERT_EQ(before.tag, "#before");
  EXPECT_EQ(before.parent, 1);
  EXPECT_EQ(before.text, "AB");
  EXPECT_FALSE(before.has_generated_color);
  ComputedStyle const& cs = d.styles.style_store.computed(before.element);
  EXPECT_EQ(cs.padding_left, 4);
  // 1em is resolved against the paragraph's 20px font size.
  EXPECT_EQ(cs.padding_right, 20);
  EXPECT_EQ(cs.font_weight, 300);  // the rule's declarations shape boxes only
  EXPECT_EQ(cs.margin_left, 0);
  EXPECT_EQ(d.styles.style_store.animated(before.element).color, 0x102030ffu);
  EXPECT_EQ(d.model.blocks[3].tag, "#text");  // the paragraph's own text follows in the same run
  EXPECT_EQ(d.model.blocks[3].parent, 1);
  EXPECT_EQ(d.model.blocks[0].text, "");
}

// Empty content with a width gives a box rather than text. It hangs directly under the paragraph
// (parent 0), not under an inline run.
TEST(GeneratedContent, BoxesTakeTheirLookFromThePseudoStyle) {
  Document doc;
  doc.set_html(
      "<style>p::after{content:'';width:12px;background:#ff0000;box-shadow:1px 1px red, 2px 2px blue;"
      "--x:1}</style><p>t</p>");
  auto& d = doc.impl();
  Block const& after = d.model.blocks.back();
  ASSERT_EQ(after.tag, "#after");
  EXPECT_EQ(after.parent, 0);
  EXPECT_EQ(d.styles.style_store.computed(after.element).width, 12);
  EXPECT_EQ(d.styles.style_store.animated(after.element).background_color, 0xff0000ffu);
  EXPECT_NE(after.box_shadows(), nullptr);
  // The rule's --x is not carried over to the block, and parts the rule does not use stay null.
  EXPECT_EQ(after.custom_properties, nullptr);
  EXPECT_EQ(after.gradient_stops(), nullptr);
  EXPECT_EQ(after.background_layers(), nullptr);
}

// The generated text must stay in its own block and not become the text of the otherwise empty
// div.
TEST(GeneratedContent, OnlyAfterContentDoesNotMakeALeaf) {
  Document doc;
  doc.set_html("<style>div::after{content:'z'}</style><div id=d></div>");
  EXPECT_EQ(block_by_id(doc, "d").text, "");
  EXPECT_EQ(generated(doc), List{"#after:z"});
}

TEST(GeneratedContent, ABoxOfAFlattenedInlineKeepsThePreOrder) {
  Document doc;
  doc.set_html("<style>b::before{content:''} b::after{content:''}</style><p>x <b>y</b> z</p>");
  auto const& blocks = doc.impl().model.blocks;
  EXPECT_EQ(check_preorder(blocks), "");
  // p, run(x), #before, run(y), #after, run(z)
  std::vector<std::string> shape;
  // The inline b has no block of its own. Its two boxes become children of the paragraph and split
  // the text into three runs.
  for (Block const& b : blocks) shape.push_back(b.inline_run ? "[run]" : b.tag.str());
  EXPECT_EQ(shape, (List{"p", "[run]", "#text", "#before", "[run]", "#text", "#after", "[run]", "#text"}));
}

// The rules match through the CSS library: the whole selector against the DOM, type names in
// any case as HTML has them, attribute values exactly.
TEST(GeneratedContent, RulesMatchTheirOriginatingElements) {
  Document doc;
  doc.set_html(
      "<style>p.b#p[data-x='1']::before{content:'m'} p[data-x='2']::before{content:'n'} P::after{content:'u'} "
      "p + p::after{content:'s'} section p::after{content:'v'}</style>"
      "<div><p id=p class='a b' data-x=1>t</p><p id=q>r</p></div>");
  // The first paragraph takes m and u. The second matches both P and p + p, and the later rule
  // replaces u with s. No section exists, so v never appears.
  EXPECT_EQ(generated(doc), (List{"#before:m", "#after:u", "#after:s"}));
}

}  // namespace

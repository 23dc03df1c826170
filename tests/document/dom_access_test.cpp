// DOM readers, block accessors and the lookups between elements and blocks.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "dom/dom.hpp"
#include "framework/document/model/blocks.hpp"
#include "framework/document/model/dom_access.hpp"
#include "quorvex/document.hpp"

namespace {

namespace qd = quorvex::dom;
using namespace quorvex::detail;
using quorvex::Block;
using TT = quorvex::detail::ComputedStyle::TextTransform;

// A parsed DOM on its own, without styles or blocks, for readers that need no more. The elements
// belong to doc, so pointers from by_id are good only while the Page lives.
struct Page {
  qd::DocumentPtr doc{qd::Document::create()};
  explicit Page(std::string_view html) { doc->parse(html); }
  qd::Element* by_id(std::string_view id) { return find_dom_element_by_id(doc.get(), id); }
};

TEST(ClassTokens, SplitOnTabLineFeedAndSpaceOnly) {
  // HTML also counts form feed and carriage return as whitespace, but these functions do not, so
  // "a\fb" stays one token.
  EXPECT_FALSE(class_tokens_contain("a\fb", "a"));
  EXPECT_TRUE(class_tokens_contain("a\tb", "a"));
  EXPECT_TRUE(class_tokens_contain("a\nb", "b"));
  // Tokens match whole, never as a prefix, and an empty name matches nothing.
  EXPECT_FALSE(class_tokens_contain("ab", "a"));
  EXPECT_FALSE(class_tokens_contain("a", ""));
  EXPECT_FALSE(class_tokens_contain("", "a"));
  EXPECT_EQ(split_classes("   one   two  "), (std::vector<std::string>{"one", "two"}));
  EXPECT_TRUE(split_classes("").empty());
  EXPECT_TRUE(split_classes(" \t\n").empty());
  // A carriage return stays inside the token, so the result is one class and not two.
  EXPECT_EQ(split_classes("x\ry"), (std::vector<std::string>{"x\ry"}));
}

TEST(BlockAttributes, IntegersAreClampedAndFallBackUnclamped) {
  // The value is clamped only when a number was read: "12px" gives 12 and then 10, while "" gives
  // the fallback 99 although max is 10. The twenty-digit value must not wrap round on overflow; it
  // ends at the maximum, 50.
  struct Case {
    char const* value;
    int32_t fallback, min, max, expected;
  } cases[] = {
      {"12px", 7, 0, 10, 10}, {"px", 7, 0, 10, 7}, {"-5", 7, 0, 10, 0},  {"", 99, 0, 10, 99},
      {" 4", 7, 0, 10, 4},    {"+3", 7, 0, 10, 3}, {"3.9", 7, 0, 10, 3}, {"99999999999999999999", 0, 0, 50, 50},
  };
  for (auto const& c : cases)
    EXPECT_EQ(attr_value_int(std::string_view(c.value), c.fallback, c.min, c.max), c.expected) << c.value;
  EXPECT_EQ(attr_value_int(std::nullopt, 500, 0, 10), 500);  // absent: fallback outside the range
}

TEST(BlockAttributes, DoublesReadTheLeadingNumber) {
  // The e of the unit could begin an exponent, but no digits follow it, so the number ends at 2.5.
  // In "-1e2" below the exponent is complete and counts.
  EXPECT_DOUBLE_EQ(attr_value_double(std::string_view("2.5em"), 1), 2.5);
  EXPECT_DOUBLE_EQ(attr_value_double(std::string_view("abc"), 1), 1);
  EXPECT_DOUBLE_EQ(attr_value_double(std::string_view("-1e2"), 1), -100);
  EXPECT_DOUBLE_EQ(attr_value_double(std::string_view(""), 1), 1);
  EXPECT_DOUBLE_EQ(attr_value_double(std::nullopt, 1), 1);
}

// A block reads its element's attributes from the DOM: the current values, by exact name, and
// nothing for a block without an element.
TEST(BlockAttributes, ReadFromTheElementOfTheBlock) {
  // These accessors go from a block to its element, so the test needs a whole Document with
  // collected blocks and not just a parsed page.
  quorvex::Document doc;
  doc.set_html("<div id=d class='a  b' data-n='12px' v=''>x</div>");
  DocumentImpl& d = doc.impl();
  int32_t const div = block_index_for_exact_element(d, find_dom_element_by_id(d, "d"));
  ASSERT_GE(div, 0);
  Block const& b = d.model.blocks[size_t(div)];
  EXPECT_EQ(block_id(d, b), "d");
  EXPECT_EQ(block_class_name(d, b), "a  b");
  // Class names are compared token by token, so the raw attribute text "a  b" is not a class, and
  // neither is the empty string.
  EXPECT_TRUE(block_has_class(d, b, "b") && !block_has_class(d, b, "a  b") && !block_has_class(d, b, ""));
  // The count takes in id, class, data-n and v, the last with an empty value.
  EXPECT_EQ(block_attrs(d, b).size(), 4u);
  // The leading number 12 is clamped to the maximum of 10, while the double reader below has no
  // range and gives 12.
  EXPECT_EQ(block_attr_int(d, b, "data-n", 7, 0, 10), 10);
  EXPECT_DOUBLE_EQ(block_attr_double(d, b, "data-n", 1), 12);
  EXPECT_TRUE(block_has_attr(d, b, "v"));
  EXPECT_EQ(block_attr_value(d, b, "V"), std::nullopt);  // exact names
  // The DOM's current values, without a rebuild.
  ASSERT_TRUE(find_dom_element_by_id(d, "d")->set_attribute("class", "c"));
  // The same block reference sees the new class at once, because the accessor goes to the element
  // each time.
  EXPECT_TRUE(block_has_class(d, b, "c") && !block_has_class(d, b, "a"));
  Block const anonymous;  // no element
  EXPECT_EQ(block_dom_element(d, anonymous), nullptr);
  EXPECT_EQ(block_id(d, anonymous), "");
  EXPECT_TRUE(block_attrs(d, anonymous).empty());
  // Without an element the attribute is absent, so the fallback 500 comes back unclamped although
  // the range ends at 10.
  EXPECT_EQ(block_attr_int(d, anonymous, "n", 500, 0, 10), 500);
}

TEST(ElementNumbers, ReadLikeStrtodFromTheFirst47Bytes) {
  // Sixty digits are more than the reader takes. Only the first 47 count, so the result is the
  // number made of 47 ones, about 1e46 and not 1e59.
  std::string sixty(60, '1');
  Page p("<div id=a x='3.5e' y='abc' z='" + sixty + "' w='50%' v='50 %' u=' +7'></div>");
  qd::Element* a = p.by_id("a");
  ASSERT_TRUE(a);
  // An e with no exponent after it is left out, as strtod does.
  EXPECT_DOUBLE_EQ(elem_attr_num(a, "x", 0), 3.5);
  EXPECT_DOUBLE_EQ(elem_attr_num(a, "y", -1), -1);
  EXPECT_DOUBLE_EQ(elem_attr_num(a, "z", 0), std::stod(std::string(47, '1')));
  EXPECT_DOUBLE_EQ(elem_attr_num(a, "u", 0), 7);
  EXPECT_DOUBLE_EQ(elem_attr_num(a, "missing", 9), 9);
  // The percent sign must directly follow the number: "50%" is divided by 100 and gives 0.5, but
  // the space in "50 %" leaves a plain 50.
  EXPECT_DOUBLE_EQ(attr_number_or_percent(a, "w", 0), 0.5);
  EXPECT_DOUBLE_EQ(attr_number_or_percent(a, "v", 0), 50);
  EXPECT_DOUBLE_EQ(attr_number_or_percent(a, "y", 4), 4);
}

TEST(TextTransform, WorksOnAsciiBytesOnly) {
  // A space or a tab starts a new word but a hyphen does not, so baz keeps its small b.
  EXPECT_EQ(apply_text_transform("hello world\tfoo bar-baz", TT::Capitalize), "Hello World\tFoo Bar-baz");
  EXPECT_EQ(apply_text_transform("  two  words", TT::Capitalize), "  Two  Words");
  // A value outside the enumeration leaves the text as it is.
  EXPECT_EQ(apply_text_transform("abc", TT(9)), "abc");
  // The accented letters are two UTF-8 bytes each and pass through untouched; only the ASCII t
  // between them changes.
  EXPECT_EQ(apply_text_transform("\xC3\xA9t\xC3\xA9", TT::Uppercase), "\xC3\xA9T\xC3\xA9");
  EXPECT_EQ(apply_text_transform("MiXeD", TT::Lowercase), "mixed");
  EXPECT_EQ(apply_text_transform("MiXeD", TT::None), "MiXeD");
}

TEST(BlockTags, AreExactAndCaseSensitive) {
  // This list is not the whole rule for getting a block. The tags b and pre are rejected below,
  // yet collection can still give such elements blocks because of their display or alignment.
  for (char const* tag : {"h1", "div", "span", "a", "img", "caption", "figcaption", "label", "td"})
    EXPECT_TRUE(is_block_tag(tag)) << tag;
  for (char const* tag : {"SPAN", "body", "b", "em", "pre", "svg", ""}) EXPECT_FALSE(is_block_tag(tag)) << tag;
}

// Tags are made from recently seen names without the shared table: names alike in length and
// in their first and last letters, made in turn, must each come back as themselves, and equal
// names as one interned string.
TEST(BlockTags, NamesMadeInTurnKeepTheirOwnText) {
  // The first five names share their length and both end letters, so a shortcut that compared only
  // those would mix them up. AxB differs from axb only in case.
  std::vector<std::string> const names = {"axb", "ayb", "azb", "a-b", "aab", "AxB", "axbb", "ab", "#text", "#tex"};
  std::vector<std::string const*> first;
  // Each BlockTag here is a temporary, but str() refers to the interned string, so its address
  // stays good for the comparison below.
  for (std::string const& n : names) first.push_back(&quorvex::BlockTag(n).str());
  // Later rounds ask for each name again after all its look-alikes have been made in between.
  for (int round = 0; round < 3; ++round)
    for (size_t i = 0; i < names.size(); ++i) {
      quorvex::BlockTag const tag(names[i]);
      EXPECT_EQ(tag.view(), names[i]);
      // Comparing addresses, not text, shows that an equal name gives the same interned string
      // again and not a second copy.
      EXPECT_EQ(&tag.str(), first[i]) << names[i];
    }
  EXPECT_TRUE(quorvex::BlockTag(std::string_view()).empty());
}

TEST(DomReaders, AttributesTagsAndSiblings) {
  Page p("<div id=a class='x y' data-k='' title=t><i>1</i>text<b>2</b><!--c--><u>3</u></div>");
  qd::Element* a = p.by_id("a");
  ASSERT_TRUE(a);
  EXPECT_EQ(tag_name(a), "div");
  EXPECT_EQ(tag_view(a), "div");
  EXPECT_EQ(attr_string(a, "title"), "t");
  // attr_view cannot tell an empty attribute from a missing one, so a caller that cares must ask
  // has_attr.
  EXPECT_EQ(attr_view(a, "data-k").data(), nullptr);  // empty value reads as absent
  EXPECT_TRUE(has_attr(a, "data-k"));
  // The pairs come in markup order, and the empty value is listed too.
  EXPECT_EQ(element_attrs(a), (AttrPairs{{"id", "a"}, {"class", "x y"}, {"data-k", ""}, {"title", "t"}}));
  EXPECT_TRUE(element_attrs(nullptr).empty());
  // The plain DOM siblings include text: the first step goes from i to the text node, the second
  // to b.
  qd::Element* b = a->first_child()->next_sibling()->next_sibling()->as_element();
  ASSERT_TRUE(b);
  // The element readers skip what lies between: the text on the way back to i, and the comment on
  // the way forward to u.
  EXPECT_EQ(tag_view(previous_element_sibling(b)), "i");
  EXPECT_EQ(tag_view(next_element_sibling(b)), "u");
  EXPECT_EQ(parent_element(b), a);
  EXPECT_EQ(parent_element(nullptr), nullptr);
  EXPECT_TRUE(element_has_element_child(a));
  // The b element has only a text child, which does not count.
  EXPECT_FALSE(element_has_element_child(b));
  EXPECT_FALSE(node_is_collapsible_whitespace(b));
}

TEST(DomReaders, CollapsibleWhitespaceIsNonEmptyWhiteText) {
  Page p("<div id=a> \t\n</div><div id=b>x </div><div id=c></div>");
  // The text is set directly on the node, so the two control characters reach it without passing
  // through the parser.
  p.by_id("c")->set_text_content("\v\f");  // vertical tab counts too
  EXPECT_TRUE(node_is_collapsible_whitespace(p.by_id("a")->first_child()));
  // A single visible character is enough to make the text not collapsible, whatever white space
  // follows it.
  EXPECT_FALSE(node_is_collapsible_whitespace(p.by_id("b")->first_child()));
  EXPECT_TRUE(node_is_collapsible_whitespace(p.by_id("c")->first_child()));
  EXPECT_FALSE(node_is_collapsible_whitespace(nullptr));
}

TEST(DomLookups, IdClassAndWidgetName) {
  Page p(
      "<div id=outer data-qvx-name=panel class='box'><section><p id=inner data-qvx-name=''>x</p>"
      "<span class='a box-2'>y</span></section></div>");
  qd::Element* inner = p.by_id("inner");
  ASSERT_TRUE(inner);
  // An empty id finds nothing, so callers need no check of their own.
  EXPECT_EQ(find_dom_element_by_id(p.doc.get(), ""), nullptr);
  EXPECT_EQ(widget_name_for_element(inner), "inner");  // empty name: the id
  qd::Element* section = parent_element(inner);
  // The climb stops at outer, which has both a widget name and an id. The name wins, so the result
  // is panel and not outer.
  EXPECT_EQ(widget_name_for_element(section), "panel");  // no name or id: the parent's name
  qd::Element* span = next_element_sibling(inner);
  // The span's own class box-2 is not a match for box, so the search passes the section and ends
  // at outer.
  EXPECT_EQ(nearest_ancestor_with_class(span, "box"), p.by_id("outer"));
  // The search begins with the element itself, not with its parent.
  EXPECT_EQ(nearest_ancestor_with_class(span, "a"), span);
  EXPECT_EQ(nearest_ancestor_with_class(span, "none"), nullptr);
  EXPECT_EQ(widget_name_for_element(nullptr), "");
}

TEST(BlockListWalks, NearestBlockWithTagFollowsParents) {
  // A small tree built by hand: block 0 is the root, block 1 an inline run under it, and blocks 2
  // and 3 are children of the run. Block 0 keeps its default parent, which ends a walk.
  quorvex::BlockList blocks(4);
  blocks[0].tag = "div";
  blocks[1].tag = "";  // an inline run
  blocks[1].parent = 0;
  blocks[2].tag = "#text";
  blocks[2].parent = 1;
  blocks[3].tag = "span";
  blocks[3].parent = 1;
  EXPECT_EQ(nearest_block_with_tag(blocks, -1, "div"), -1);
  // The starting block is tested before its parents.
  EXPECT_EQ(nearest_block_with_tag(blocks, 3, "span"), 3);
  EXPECT_EQ(nearest_block_with_tag(blocks, 2, "div"), 0);
  // An empty tag is an ordinary value to look for, so it finds the run at 1.
  EXPECT_EQ(nearest_block_with_tag(blocks, 2, ""), 1);
  EXPECT_EQ(nearest_block_with_tag(blocks, 2, "p"), -1);
  // Index 9 is past the four blocks and gives -1, like a negative start.
  EXPECT_EQ(nearest_block_with_tag(blocks, 9, "div"), -1);
}

}  // namespace

namespace {

TEST(BlockRecord, TagsAreInternedAndCompareByText) {
  Block a, b;
  a.tag = "section";
  // The name is joined at run time, so the equal addresses below cannot come from the compiler
  // sharing one literal.
  b.tag = std::string("sec") + "tion";
  EXPECT_EQ(a.tag.view().data(), b.tag.view().data());  // one copy of the name
  EXPECT_TRUE(a.tag == b.tag && a.tag == "section" && "section" == a.tag && a.tag != "sect");
  // A block without a tag still gives a valid empty C string, not a null pointer.
  EXPECT_TRUE(Block().tag.empty() && Block().tag == "" && Block().tag.c_str()[0] == '\0');
  a.tag = "";
  EXPECT_TRUE(a.tag.empty());
}

TEST(BlockRecord, SideRecordsExistOnlyWhenWrittenAndCopyDeeply) {
  Block a;
  EXPECT_FALSE(a.control.has() || a.extras.has() || a.keyframes.has());
  EXPECT_EQ(a.value(), "");  // reads of absent records give defaults and create nothing
  EXPECT_EQ(a.caret(), 0u);
  EXPECT_FALSE(a.control.has());
  // edit_control() creates the record on first use, unlike the reads above, so code that only
  // reads should use value() or caret().
  a.edit_control().value = "abc";
  a.edit_control().rows = 4;
  // The copy gets its own control record. If the two blocks shared one, the writes to b below
  // would also change a.
  Block b = a;
  b.edit_control().value = "changed";
  b.edit_control().rows = 5;
  EXPECT_EQ(a.value(), "abc");
  EXPECT_EQ(a.control.get().rows, 4);
  EXPECT_EQ(b.control.get().rows, 5);
  Block c = std::move(b);
  EXPECT_EQ(c.value(), "changed");
}

TEST(BlockRecord, PaintExtrasAndAnimationAreKeptOnlyWhileSomethingNeedsThem) {
  Block b;
  ResolvedStyle style;
  // A default style with no tracks needs no extras, so no record is made.
  b.set_paint_extras(style, {}, 0);
  EXPECT_FALSE(b.extras.has());
  style.box_shadows = std::make_shared<std::vector<BoxShadowLayer> const>(1);
  b.set_paint_extras(style, {}, 0);
  ASSERT_TRUE(b.extras.has());
  EXPECT_EQ(b.box_shadows()->size(), 1u);
  GridTrackHints tracks{};
  tracks[0].px = 40;
  // The call replaces what was there: the shadow from the last style is gone, and the record stays
  // only because of the one track.
  b.set_paint_extras(ResolvedStyle(), tracks, 1);
  EXPECT_TRUE(b.extras.has() && !b.box_shadows() && b.grid_track_count() == 1 && b.grid_tracks()[0].px == 40);
  // With neither shadows nor tracks left, the existing record is removed and not just emptied.
  b.set_paint_extras(ResolvedStyle(), {}, 0);
  EXPECT_FALSE(b.extras.has());

  ResolvedStyle::CssAnimation animation;
  animation.duration = 2;  // a duration without a name animates nothing
  b.set_animation(style.animated, animation, {});
  EXPECT_FALSE(b.keyframes.has());
  animation.enabled = 1;
  animation.name_id = 7;
  AnimatedStyle base;
  base.opacity = 0.5f;
  // A fixed time point, not the clock's current time, lets the stored start be compared exactly.
  auto const start = std::chrono::steady_clock::time_point(std::chrono::seconds(3));
  b.set_animation(base, animation, start);
  ASSERT_TRUE(b.keyframes.has());
  EXPECT_EQ(b.animation().name_id, 7u);
  EXPECT_EQ(b.keyframes.get().base_animated.opacity, 0.5f);
  EXPECT_EQ(b.keyframes.get().animation_start, start);
  // Name and duration are still set, but clearing enabled alone is enough to drop the record.
  animation.enabled = 0;
  b.set_animation(base, animation, start);
  EXPECT_FALSE(b.keyframes.has());
  // With the record gone, animation() falls back to a default whose enabled is 0.
  EXPECT_EQ(b.animation().enabled, 0);
}

}  // namespace

// Block collection: golden dumps of small pages, then the rules that the dumps do not show.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "block_dump.hpp"
#include "doc_helpers.hpp"
#include "framework/document/model/dom_access.hpp"
#include "framework/document/styles/rebuild.hpp"
#include "framework/document/styles/style_rules.hpp"

namespace {

using namespace quorvex::detail;
using namespace quorvex::detail::test;
using quorvex::Block;
using quorvex::Document;
using CS = ComputedStyle;

// ---- golden dumps ----

class BlockGolden : public ::testing::TestWithParam<char const*> {};

// Each parameter names a pair of data files, the page (.html) and its expected dump (.txt). The
// preorder check comes before the update branch, so it also runs while goldens are being
// rewritten.
TEST_P(BlockGolden, MatchesTheDump) {
  std::string base = data_path(std::string("document/blocks/") + GetParam());
  Document doc;
  doc.set_html(read_file(base + ".html"));
  std::string actual = dump_blocks(doc.impl());
  EXPECT_EQ(check_preorder(doc.impl().model.blocks), "");
  // Only the presence of the variable counts, so even an empty value selects the update. The dump
  // is then written and the test returns without comparing.
  if (std::getenv("QUORVEX_UPDATE_GOLDENS")) {
    // Binary mode on both sides, here and in read_file, keeps line endings from being translated,
    // so the comparison is byte for byte.
    std::ofstream(base + ".txt", std::ios::binary) << actual;
    return;
  }
  // read_file gives an empty string for a file it cannot open, so a missing golden shows up as a
  // mismatch against nothing.
  EXPECT_EQ(actual, read_file(base + ".txt"));
}

// A new page needs its name here as well as its .html and .txt files, since the folder is not
// scanned.
INSTANTIATE_TEST_SUITE_P(Pages, BlockGolden,
                         ::testing::Values("one_word", "inline_flattened", "span_with_em", "em_with_span",
                                           "display_none_in_run", "svg_leaf", "controls", "generated_text",
                                           "generated_box", "flattened_generated", "flex_items",
                                           "float_and_block_close_run", "text_processing"));

// ---- rules beyond the dumps ----

TEST(Collection, AnEmptyPageHasNoBlocksAndTheBodyStyleAsRoot) {
  Document doc;
  doc.set_html("");
  auto& d = doc.impl();
  EXPECT_TRUE(d.model.blocks.empty());
  // The parser supplies a body even for empty input, and the root style is checked against that
  // body's values.
  ASSERT_TRUE(d.model.dom && d.model.dom->body());
  EXPECT_EQ(d.styles.root_style.animated.color, 0x1f2328ffu);  // the user-agent body colour
  EXPECT_EQ(d.styles.root_style.computed.font_size, 16);
}

TEST(Collection, BlocksNameTheirElementsThroughTheStore) {
  Document doc;
  doc.set_html("<div id=d class='a  b' title=t>x</div><p id=p>one <span id=s>two</span></p>");
  auto& d = doc.impl();
  int32_t div = block_of(doc, "d");
  ASSERT_GE(div, 0);
  // The two spaces in the class attribute make no empty token between a and b.
  EXPECT_EQ(split_classes(block_class_name(d, d.model.blocks[size_t(div)])), (std::vector<std::string>{"a", "b"}));
  // The three attributes are id, class and title.
  EXPECT_EQ(block_attrs(d, d.model.blocks[size_t(div)]).size(), 3u);
  EXPECT_EQ(element_for_block(d, div), find_dom_element_by_id(d, "d"));
  int32_t span = block_of(doc, "s");
  ASSERT_GE(span, 0);
  // Blocks are in preorder, so the one just before the span is the last leaf collected ahead of
  // it, still under the paragraph.
  int32_t text = span - 1;  // the owed space before it
  EXPECT_EQ(d.model.blocks[size_t(text)].tag, "#text");
  // A text block has no element of its own. The exact lookup gives null, while the ancestor lookup
  // climbs the block parents to the paragraph.
  EXPECT_EQ(element_for_block(d, text), nullptr);
  EXPECT_EQ(element_for_block_or_ancestor(d, text), find_dom_element_by_id(d, "p"));
  // The opposite direction: the DOM text node inside the span is not an element, so the lookup
  // climbs to the span and gives its block.
  EXPECT_EQ(block_index_for_element_or_ancestor(d, find_dom_element_by_id(d, "s")->first_child()), span);
  // Indices just outside the list at either end, -1 and size(), give null.
  EXPECT_EQ(element_for_block(d, -1), nullptr);
  EXPECT_EQ(element_for_block(d, int32_t(d.model.blocks.size())), nullptr);
  // Every element block's slot holds its style, written.
  for (Block const& b : d.model.blocks)
    EXPECT_EQ(d.styles.style_store.dirty(b.element) & kDirtyUnwritten, b.inline_run ? 1 : 0);
}

TEST(Collection, IdLookupPrefersBlocksAndDoesNotSearchForAGoneElement) {
  Document doc;
  doc.set_html("<div id=a>x</div>");
  auto& d = doc.impl();
  quorvex::dom::Element* a = find_dom_element_by_id(d, "a");
  ASSERT_TRUE(a);
  // The block list still has an entry for the destroyed element, so the lookup has to notice that
  // the element is gone and give null, not a stale pointer.
  quorvex::dom::destroy(a);  // its block stays until the next rebuild
  EXPECT_EQ(find_dom_element_by_id(d, "a"), nullptr);
}

TEST(Collection, NonBlockTagsGetBlocksUnlessFlattened) {
  Document doc;
  doc.set_html(
      "<p><b id=mid style='vertical-align:middle'>m</b> <pre id=pre>x</pre><q id=q>quoted</q></p>"
      "<section><article id=art>a</article></section>");
  auto& d = doc.impl();
  int32_t mid = block_of(doc, "mid");
  ASSERT_GE(mid, 0);  // inline but not on the baseline: a block in the run
  // The bold element's block hangs under the paragraph's inline run, not directly under the
  // paragraph.
  EXPECT_TRUE(d.model.blocks[size_t(d.model.blocks[size_t(mid)].parent)].inline_run);
  // Preorder fixes the offsets: the element at mid, its own run at mid + 1, and the text leaf at
  // mid + 2.
  EXPECT_EQ(d.model.blocks[size_t(mid) + 2].text, "m");  // its own run and text inside it
  EXPECT_EQ(d.model.blocks[size_t(mid) + 1].parent, mid);
  EXPECT_GE(block_of(doc, "pre"), 0);  // not named by the user-agent sheet: block by default
  EXPECT_GE(block_of(doc, "q"), 0);
}

// The walk keeps what it learns of each element name; a page of more names than it keeps, met in
// two orders, still gives every element the facts of its own name.
TEST(Collection, ManyElementNamesKeepTheirOwnTagsAndSkips) {
  // There are 28 names here, 10 in others and 3 in skipped, 41 in all. Two rounds make 82
  // elements, e0 to e81.
  std::vector<std::string> const blocks = {"h1",     "h2",      "h3",         "h4",     "h5",     "h6",   "p",
                                           "div",    "section", "article",    "header", "footer", "main", "nav",
                                           "aside",  "figure",  "figcaption", "button", "label",  "form", "fieldset",
                                           "legend", "ul",      "ol",         "li",     "a",      "span", "img"};
  // These get blocks through the inline display:block that every generated element carries.
  std::vector<std::string> const others = {"x-a", "x-b", "x-c", "x-d", "x-e", "x-f", "x-g", "x-h", "q", "pre"};
  // These get no block although the same inline display:block is set on them; the svg elements
  // made here are empty.
  std::vector<std::string> const skipped = {"script", "style", "svg"};
  std::vector<std::string> names = blocks;
  names.insert(names.end(), others.begin(), others.end());
  names.insert(names.end(), skipped.begin(), skipped.end());
  std::string html;
  int n = 0;
  for (int round = 0; round < 2; ++round)
    for (size_t k = 0; k < names.size(); ++k) {
      // The second round runs backwards, so e0 and e81 are both h1, while e40 and e41 are both
      // svg. A name met first in one round is met last in the other.
      std::string const& name = names[round == 0 ? k : names.size() - 1 - k];
      // The wrapping div keeps neighbours apart, so the parser never sees two of the named
      // elements as siblings.
      html += "<div><" + name + " id=e" + std::to_string(n++) + " style='display:block'></" + name + "></div>";
    }
  Document doc;
  doc.set_html(html);
  auto& d = doc.impl();
  for (int i = 0; i < n; ++i) {
    std::string const id = "e" + std::to_string(i);
    quorvex::dom::Element* e = find_dom_element_by_id(d, id);
    ASSERT_TRUE(e) << id;
    // The expected name is read back from the DOM element, so the block is compared with the
    // element that it really came from.
    std::string const name(tag_view(e));
    int32_t const b = block_of(doc, id);
    if (std::find(skipped.begin(), skipped.end(), name) != skipped.end()) {
      EXPECT_LT(b, 0) << name;
    } else {
      ASSERT_GE(b, 0) << name;
      EXPECT_EQ(d.model.blocks[size_t(b)].tag, name);
    }
  }
}

TEST(Collection, TextControlsReadTheirLiveState) {
  Document doc;
  doc.set_html("<input id=i value=abcd><textarea id=t>one\ntwo</textarea>");
  auto& d = doc.impl();
  quorvex::dom::Element* input = find_dom_element_by_id(d, "i");
  // The live state is keyed by element. A caret of 10 lies past the end of the four-byte value
  // abcd, so the collected caret is 4, and with no selection stored both selection ends follow it.
  d.text.text_carets[input] = 10;
  d.text.text_values[find_dom_element_by_id(d, "t")] = "live";
  // Blocks hold collected copies of this state, so the edits above show only after a recollection.
  // The block references are taken after it for the same reason.
  recollect_blocks_from_current_dom(d);
  Block const& i = block_by_id(doc, "i");
  EXPECT_EQ(i.value(), "abcd");
  EXPECT_EQ(i.caret(), 4u);
  EXPECT_EQ(i.selection_start(), 4u);
  EXPECT_EQ(i.selection_end(), 4u);
  Block const& t = block_by_id(doc, "t");
  EXPECT_EQ(t.value(), "live");
  // The live value replaces the markup's text in both value() and the block's text.
  EXPECT_EQ(t.text, "live");
  EXPECT_TRUE(t.accepts_text);
}

// A text area's value is its raw text, whatever its white-space: line breaks (CR LF and CR made
// LF), runs of spaces and tabs are kept; the parser drops a line feed right after the start tag.
TEST(Collection, TextAreaValueIsItsRawText) {
  struct Case {
    char const* markup;
    std::string_view value;
  };
  // In the last case the character reference is decoded but the b tags stay as text, because a
  // textarea's content is not parsed as markup. In the one before it, only the first of the two
  // line feeds is dropped.
  Case const cases[] = {
      {"<textarea id=t>one\ntwo</textarea>", "one\ntwo"},
      {"<textarea id=t style='white-space:pre-wrap'>one\ntwo</textarea>", "one\ntwo"},
      {"<textarea id=t style='white-space:nowrap'> a  b\t c </textarea>", " a  b\t c "},
      {"<textarea id=t>x\r\ny\rz</textarea>", "x\ny\nz"},
      {"<textarea id=t>\n\nsecond</textarea>", "\nsecond"},
      {"<textarea id=t>a &amp;  <b>b</b></textarea>", "a &  <b>b</b>"},
  };
  for (Case const& c : cases) {
    Document doc;
    doc.set_html(c.markup);
    // block_by_id gives an empty block for an unknown id. No case expects an empty value, so a
    // textarea without a block fails here.
    EXPECT_EQ(block_by_id(doc, "t").value(), c.value) << c.markup;
    EXPECT_EQ(block_by_id(doc, "t").text, c.value) << c.markup;
  }
}

TEST(Collection, InlineColumnTracksReplaceTheRuleFillsEvenWithNone) {
  Document doc;
  doc.set_html(
      "<style>.g{display:grid;grid-template-columns:100px 1fr}</style>"
      "<div id=a class=g>a</div><div id=b class=g style='grid-template-columns:10%'>b</div>"
      "<div id=c style='display:grid;grid-template-columns:repeat(3, 20px)'>c</div>");
  EXPECT_EQ(block_by_id(doc, "a").grid_track_count(), 2);
  EXPECT_EQ(block_by_id(doc, "a").grid_tracks()[0].px, 100);
  // The inline 10% yields no track hint, and the two tracks of the class must not remain in its
  // place, so the count is 0 and not 2.
  EXPECT_EQ(block_by_id(doc, "b").grid_track_count(), 0);
  // repeat() is expanded before counting, so three tracks of 20px count as 3.
  EXPECT_EQ(block_by_id(doc, "c").grid_track_count(), 3);
}

TEST(Collection, InlineCursorAndResizeReachTheStoredStyle) {
  Document doc;
  doc.set_html("<div id=a style='cursor: pointer; resize: vertical'>x</div><textarea id=t></textarea>");
  // The declarations sit on a div, and the values are read from the style store, not from the
  // attribute.
  EXPECT_EQ(computed_of(doc, "a").cursor, CS::Cursor::Pointer);
  EXPECT_EQ(computed_of(doc, "a").resize, CS::Resize::Vertical);
  EXPECT_EQ(computed_of(doc, "t").resize, CS::Resize::Both);  // the user-agent sheet
}

// The inline hints are the style attribute's declarations as the cascade parsed them: the last
// (or the important) one wins, names are case-insensitive, and a longer name is another property.
TEST(Collection, InlineHintsReadTheParsedStyleAttribute) {
  struct Case {
    char const* style;
    CS::Cursor cursor;
    CS::Resize resize;
    CS::BackgroundClip clip;
  };
  // The case with braces is a whole rule, not a declaration, so it sets nothing. A line break
  // between the name and the colon is allowed.
  Case const cases[] = {
      {"cursor: move; cursor: text", CS::Cursor::Text, CS::Resize::None, CS::BackgroundClip::BorderBox},
      {"cursor: move !important; cursor: text", CS::Cursor::Move, CS::Resize::None, CS::BackgroundClip::BorderBox},
      {"x-cursor: move", CS::Cursor::Default, CS::Resize::None, CS::BackgroundClip::BorderBox},
      {"CURSOR: pointer; Resize: both", CS::Cursor::Pointer, CS::Resize::Both, CS::BackgroundClip::BorderBox},
      {"background-clip: content-box; resize: horizontal", CS::Cursor::Default, CS::Resize::Horizontal,
       CS::BackgroundClip::ContentBox},
      {"cursor\n: text", CS::Cursor::Text, CS::Resize::None, CS::BackgroundClip::BorderBox},
      {".s { cursor: text }", CS::Cursor::Default, CS::Resize::None, CS::BackgroundClip::BorderBox},
  };
  for (Case const& c : cases) {
    Document doc;
    // The style is put between single quotes, so a case must not contain one itself.
    doc.set_html(std::string("<div id=a style='") + c.style + "'>x</div>");
    EXPECT_EQ(computed_of(doc, "a").cursor, c.cursor) << c.style;
    EXPECT_EQ(computed_of(doc, "a").resize, c.resize) << c.style;
    EXPECT_EQ(computed_of(doc, "a").background_clip, c.clip) << c.style;
  }
  // Over a sheet's value.
  Document doc;
  // Inline declarations override property by property: cursor becomes text, while resize keeps the
  // sheet's both.
  doc.set_html("<style>div{cursor:move;resize:both}</style><div id=a style='cursor:text'>x</div>");
  EXPECT_EQ(computed_of(doc, "a").cursor, CS::Cursor::Text);
  EXPECT_EQ(computed_of(doc, "a").resize, CS::Resize::Both);
}

TEST(Collection, RuleFillsSetTheFontFamily) {
  Document doc;
  doc.set_html("<style>.mono{font-family:'JetBrains Mono', monospace}</style><p id=p class=mono>x</p><p id=q>y</p>");
  auto& d = doc.impl();
  // The computed style holds only a handle, and the store turns it back into the family text. A
  // substring search is enough, because the list also names a fallback.
  EXPECT_NE(d.styles.style_store.font_family_of(computed_of(doc, "p").font_family).find("JetBrains Mono"),
            std::string::npos);
  // The second paragraph matches no family rule, so it must carry the same handle as the root
  // style.
  EXPECT_EQ(computed_of(doc, "q").font_family, d.styles.root_style.computed.font_family);
}

TEST(Collection, RunJustificationFollowsTextAlign) {
  Document doc;
  doc.set_html("<p id=p style='text-align:right'>x</p>");
  auto& d = doc.impl();
  int32_t p = block_of(doc, "p");
  // In preorder the paragraph's run directly follows it, which is why p + 1 is checked to be a run
  // before its style is read.
  ASSERT_TRUE(d.model.blocks[size_t(p + 1)].inline_run);
  // The run has no DOM element but still has its own style slot. The paragraph's text-align:right
  // appears there as End on the main axis.
  EXPECT_EQ(d.styles.style_store.computed(d.model.blocks[size_t(p + 1)].element).justify_content,
            CS::JustifyContent::End);
}

TEST(Collection, UppercaseTextBlocksCarryTheTransformInTheirStyle) {
  Document doc;
  doc.set_html("<p style='text-transform:uppercase'>a</p>");
  auto& d = doc.impl();
  // The text leaf is the last block in preorder, since the paragraph is the page's only content.
  Block const& text = d.model.blocks.back();
  ASSERT_EQ(text.tag, "#text");
  // The block's text is already transformed, and its style still names the transform, so a reader
  // of the block sees both.
  EXPECT_EQ(text.text, "A");
  EXPECT_EQ(d.styles.style_store.computed(text.element).text_transform, CS::TextTransform::Uppercase);
}

}  // namespace

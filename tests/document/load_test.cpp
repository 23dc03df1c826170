// Document load: stylesheets in order, author sheets from the page, the resource loader's
// failures, failed loads, deep documents and memory accounting.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "block_dump.hpp"
#include "doc_helpers.hpp"
#include "framework/document/model/load.hpp"
#include "framework/document/styles/rebuild.hpp"
#include "framework/document/styles/stylesheets.hpp"
#include "quorvex/memory.hpp"

namespace {

using namespace quorvex::detail;
using namespace quorvex::detail::test;
using quorvex::Document;

// Three rules set a colour on a paragraph, so both steps of the cascade show. For the first one
// the type selectors tie and the later user sheet wins with blue; for the second, the user's class
// selector outranks both type selectors and gives green.
TEST(Load, StylesheetsApplyInOrderUserAgentAuthorUser) {
  Document doc;
  doc.set_user_stylesheet("p{color:#0000ff} .u{color:#00ff00}");
  doc.set_html("<style>p{color:#ff0000} a{color:#111111}</style><p id=p>x</p><p id=u class=u>y</p><a id=a>z</a>");
  auto& d = doc.impl();
  EXPECT_EQ(d.styles.stylesheets.size(), 3u);
  auto colour = [&](char const* id) { return d.styles.style_store.animated(block_by_id(doc, id).element).color; };
  EXPECT_EQ(colour("p"), 0x0000ffffu);  // user beats author at equal specificity
  EXPECT_EQ(colour("u"), 0x00ff00ffu);
  EXPECT_EQ(colour("a"), 0x111111ffu);  // author beats the user-agent sheet
}

// The loader is asked for three of the five links. The icon link has the wrong rel and the last
// link in the head has no href, while "Alternate StyleSheet" counts because rel is matched word by
// word and without regard to case.
TEST(Load, AuthorSheetsAreCollectedInDocumentOrder) {
  Document doc;
  std::vector<std::string> asked;
  doc.set_resource_loader([&](std::string_view url) -> std::string {
    asked.emplace_back(url);
    if (url == "css/site.css") return "/*site*/";
    if (url == "alt.css") return "/*alt*/";
    return {};
  });
  doc.set_html(
      "<head><style>/*one*/</style><link rel=stylesheet href='css/site.css'><link rel=icon href=icon.css>"
      "<link rel='Alternate StyleSheet' href=alt.css><link rel=stylesheet></head>"
      "<body><div><style>/*two*/</style></div><link rel=stylesheet href=missing.css></body>");
  EXPECT_EQ(asked, (std::vector<std::string>{"css/site.css", "alt.css", "missing.css"}));
  // The requests were compared above, before this second collection, so loader calls it makes
  // cannot disturb that check. Each sheet that yields text is followed by a newline; missing.css
  // yields none and leaves no blank line behind.
  std::string author;
  collect_author_stylesheets(doc.impl().model.dom, doc.impl(), author);
  EXPECT_EQ(author, "/*one*/\n/*site*/\n/*alt*/\n/*two*/\n");
}

TEST(Load, LinksAreIgnoredWithoutALoader) {
  Document doc;
  doc.set_html("<link rel=stylesheet href=a.css><style>/*x*/</style>");
  std::string author;
  collect_author_stylesheets(doc.impl().model.dom, doc.impl(), author);
  EXPECT_EQ(author, "/*x*/\n");
}

TEST(Load, FontFacesOfLinkedSheetsUseTheLinksBaseOnce) {
  Document doc;
  doc.set_resource_loader([](std::string_view url) -> std::string {
    if (url == "css/fonts.css") return "@font-face{font-family:X;src:url(x.ttf)}";
    return {};
  });
  doc.set_html("<link rel=stylesheet href=css/fonts.css><style>@font-face{font-family:Y;src:url(y.ttf)}</style>");
  auto const& fonts = doc.impl().styles.rules.font_face_rules;
  ASSERT_EQ(fonts.size(), 2u);  // once each, not again from the combined author text
  EXPECT_EQ(fonts[0].family, "X");
  ASSERT_FALSE(fonts[0].sources.empty());
  EXPECT_EQ(fonts[0].sources[0].url, "css/x.ttf");
  EXPECT_EQ(fonts[1].family, "Y");
}

// An exception from the loader must not escape set_html or end the collection. All three links are
// still requested, and the one good sheet colours the paragraph, with ff added as its alpha.
TEST(Load, ALoaderThatThrowsOrReturnsNothingIsAMissingResource) {
  Document doc;
  int calls = 0;
  doc.set_resource_loader([&](std::string_view url) -> std::string {
    ++calls;
    if (url == "throws.css") throw std::runtime_error("no");
    if (url == "good.css") return "p{color:#123456}";
    return {};
  });
  doc.set_html(
      "<link rel=stylesheet href=throws.css><link rel=stylesheet href=empty.css>"
      "<link rel=stylesheet href=good.css><p id=p>x</p>");
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(doc.impl().styles.style_store.animated(block_by_id(doc, "p").element).color, 0x123456ffu);
}

TEST(Load, ALoadStartedFromTheLoaderDuringALoadIsRefused) {
  Document doc;
  // Starts as true so that the false expected below can only have come from the refused call.
  bool nested_result = true;
  doc.set_resource_loader([&](std::string_view) -> std::string {
    // All three ways of loading are tried while the outer load is still running. If one of them
    // went through, it would replace the tree and the sheets that the outer load is working on.
    nested_result = quorvex::detail::set_html(doc.impl(), "<p id=nested>n</p>");
    doc.reload_stylesheets();
    doc.set_html("<p id=nested>n</p>");
    // The sheet returned after this line must still be applied, and the loader must be empty once
    // the load is over, so both the running call and the replacement take effect.
    doc.set_resource_loader({});  // replacing the loader while it runs is safe
    return "p{color:#abcdef}";
  });
  doc.set_html("<link rel=stylesheet href=x.css><p id=outer>o</p>");
  EXPECT_FALSE(nested_result);
  EXPECT_GE(block_of(doc, "outer"), 0);
  EXPECT_EQ(block_of(doc, "nested"), -1);
  EXPECT_EQ(doc.impl().model.html, "<link rel=stylesheet href=x.css><p id=outer>o</p>");
  EXPECT_EQ(doc.impl().styles.style_store.animated(block_by_id(doc, "outer").element).color, 0xabcdefffu);
  EXPECT_FALSE(doc.impl().model.resource_loader);
}

TEST(Load, RootStyleComesFromTheBodyAndItsRuleFills) {
  Document doc;
  doc.set_html("<style>html{font-size:20px} body{font-size:1.5em} body.m{font-family:Mono}</style><body class=m>x");
  auto& d = doc.impl();
  EXPECT_EQ(d.styles.root_style.computed.font_size, 30);
  EXPECT_EQ(d.styles.style_store.font_family_of(d.styles.root_style.computed.font_family), "Mono");
}

// An allocator that refuses after a number of allocations, for the parser's memory. (The HTML
// parser itself stops the process when it runs out, so failures are injected around it.)
struct FailingAllocator {
  // The number of allocations still allowed, shared by all users of the allocator. It keeps
  // falling below zero, so after the first refusal every later request is refused too, until a
  // test sets it again.
  static inline int64_t left = 0;
  static void* alloc(size_t size, size_t alignment, void*) {
    if (left-- <= 0) return nullptr;
    // aligned_alloc wants a size that is a multiple of the alignment, so the size is rounded up:
    // 20 bytes at alignment 16 become 32.
    return std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
  }
  static void free(void* block, void*) { std::free(block); }
  static inline quorvex::Allocator record{&alloc, nullptr, &free, nullptr};
};

// Nothing of what follows may crash on a failed or a partial load; a later load works.
void exercise_after_load(Document& doc) {
  // These calls run straight on whatever the load left, including a null tree, so each of them has
  // to cope with a document that has no page.
  auto& d = doc.impl();
  recollect_blocks_from_current_dom(d);
  attach_matching_media_blocks_for_viewport(d);
  refresh_root_style(d);
  (void)doc.weak_handle_for_id("a");
  // The loader goes first because the one in the budget test installs the failing allocator again
  // whenever it runs, which would starve the reload.
  doc.set_resource_loader({});
  doc.reload_stylesheets();
  // The tree may have been null before the reload, so reloading has to build the page again from
  // its kept text, not merely restyle an existing tree.
  EXPECT_NE(d.model.dom, nullptr);
  EXPECT_GE(block_of(doc, "a"), 0);
}

TEST(Load, ADocumentThatCannotBeCreatedLeavesAnEmptyRecord) {
  Document doc;
  // With nothing left, the very first allocation is refused.
  FailingAllocator::left = 0;
  quorvex::Allocator const* previous = quorvex::mem::set_allocator(&FailingAllocator::record);
  doc.set_html("<p id=a>x</p>");
  // The earlier allocator is put back before the checks, since the later reload needs memory to
  // succeed.
  quorvex::mem::set_allocator(previous);
  EXPECT_EQ(doc.impl().model.dom, nullptr);
  EXPECT_TRUE(doc.impl().model.blocks.empty());
  exercise_after_load(doc);
}

TEST(Load, AFailurePartWayThroughStylingLeavesNoHalfBuiltState) {
  std::string page =
      "<link rel=stylesheet href=x.css><style>p{color:red} @media (min-width:10px){p::before{content:'m'}}</style>"
      "<p id=a class=c>x <b>y</b></p>";
  bool completed = false;
  // Each round gives a fresh document three more allocations than the last, moving the point of
  // failure through the styling work until a load gets all the way through. The upper bound ends
  // the loop if none does, and the final expectation then fails.
  for (int64_t budget = 0; budget < 20000 && !completed; budget += 3) {
    Document doc;
    // Wide enough for the min-width rule to match, so the media block and its generated content
    // take part in the load.
    doc.impl().styles.viewport_width = 800;
    quorvex::Allocator const* previous = nullptr;
    // The loader runs right after parsing: from there on the parser's memory runs out.
    doc.set_resource_loader([&](std::string_view) -> std::string {
      FailingAllocator::left = budget;
      previous = quorvex::mem::set_allocator(&FailingAllocator::record);
      return ".c:hover{color:blue} .c::after{content:'z'}";
    });
    doc.set_html(page);
    quorvex::mem::set_allocator(previous);
    auto& d = doc.impl();
    // A null tree is the sign of a failed load. The resolver, the blocks and the sheets must then
    // be gone as well, because they describe a tree that no longer exists.
    completed = d.model.dom != nullptr;
    if (!completed) {
      EXPECT_EQ(d.styles.resolver, nullptr);
      EXPECT_TRUE(d.model.blocks.empty());
      EXPECT_TRUE(d.styles.stylesheets.empty());
    }
    exercise_after_load(doc);
  }
  EXPECT_TRUE(completed);
}

TEST(Load, MemoryReturnsToTheBaselineWhenDocumentsGo) {
  {
    // The parser's libraries keep a few process-wide tables from their first use on.
    Document warm;
    warm.set_html("<style>p{color:red}</style><p>x</p>");
  }
  // Taken after the warm-up document is destroyed, so the lasting tables are in the baseline and
  // the page itself is not.
  quorvex::mem::Stats before = quorvex::mem::stats();
  {
    Document a, b;
    a.set_html("<style>p{color:red}</style><p>x</p>");
    b.set_html("<ul><li>1</li><li>2</li></ul>");
    // Loading over an existing page has to release the first tree too, or the final figures stay
    // above the baseline.
    a.set_html("<div>reloaded</div>");
    EXPECT_GT(quorvex::mem::stats().live_bytes, before.live_bytes);
  }
  quorvex::mem::Stats after = quorvex::mem::stats();
  EXPECT_EQ(after.live_bytes, before.live_bytes);
  EXPECT_EQ(after.live_blocks, before.live_blocks);
}

std::string nested_divs(int depth) {
  std::string html;
  // An opening and a closing tag take 5 and 6 characters, hence 11 per level; the spare 8 hold the
  // text in the middle.
  html.reserve(size_t(depth) * 11 + 8);
  for (int i = 0; i < depth; ++i) html += "<div>";
  html += "deep";
  for (int i = 0; i < depth; ++i) html += "</div>";
  return html;
}

// A walk that recursed once per level could run out of stack at this depth, so parsing, styling,
// collecting and teardown are all put through it. The block count is left open because the parser
// may keep a shallower tree than the text describes.
TEST(Load, TwoHundredThousandNestedElementsLoadRebuildAndUnload) {
  Document doc;
  doc.set_html(nested_divs(200000));
  auto& d = doc.impl();
  ASSERT_FALSE(d.model.blocks.empty());
  EXPECT_TRUE(std::any_of(d.model.blocks.begin(), d.model.blocks.end(),
                          [](quorvex::Block const& b) { return b.text == "deep"; }));
  recollect_blocks_from_current_dom(d);
  EXPECT_EQ(check_preorder(d.model.blocks), "");
  doc.set_html("<p>after</p>");
  // The paragraph, its inline run and the text block.
  EXPECT_EQ(d.model.blocks.size(), 3u);
}

TEST(Load, ATwoHundredThousandDeepTreeBuiltByMutationRebuildsAndUnloads) {
  // Mutations can build deeper trees than the parser keeps. Nested from the bottom up
  // (inserting into a deep tree costs its depth), then inserted at once.
  Document doc;
  doc.set_html("");
  auto& d = doc.impl();
  quorvex::dom::Element* top = d.model.dom->create_element("div");
  ASSERT_TRUE(top);
  top->set_text_content("bottom");
  // Starts at 1 because the innermost div already exists. Each new parent is still detached and
  // takes the tree so far as its child, giving 200000 divs in all.
  for (int i = 1; i < 200000; ++i) {
    quorvex::dom::Element* e = d.model.dom->create_element("div");
    ASSERT_TRUE(e);
    e->append_child(top);
    top = e;
  }
  d.model.dom->body()->append_child(top);
  recollect_blocks_from_current_dom(d);
  ASSERT_EQ(d.model.blocks.size(), 200002u);  // the divs, then a run holding the text
  EXPECT_EQ(d.model.blocks.back().text, "bottom");
  // The divs take indices 0 to 199999, so the run is block 200000 and the text, at 200001, has the
  // run as its parent.
  EXPECT_EQ(d.model.blocks.back().parent, 200000);
  EXPECT_EQ(check_preorder(d.model.blocks), "");
}

}  // namespace

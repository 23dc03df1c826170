// The answers to the document requests, asked by a real viewer over loopback and compared byte
// for byte: node objects and ids, children, HTML, box models, stylesheets, their limits and
// truncation marks, stale ids, masked passwords, and replies that always fit one frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/document/model/blocks.hpp"
#include "framework/tools/answers.hpp"
#include "quorvex/document.hpp"
#include "tools_fixture.hpp"

namespace {

using namespace quorvex;
using namespace quorvex::testing_support;

class ToolsAnswers : public ToolsServerTest {
 protected:
  void SetUp() override {
    ToolsServerTest::SetUp();
    connect_ready(client_);
  }

  // Sends the requests, answers them from the document once all are queued, and returns the
  // replies in order.
  std::vector<std::string> ask_all(std::vector<std::string> const& bodies) {
    // No reply is read in this loop, because nothing answers until the pump below runs.
    for (std::string const& body : bodies) EXPECT_TRUE(client_.send_frame(body));
    // The comparison is for equality, so earlier requests must be answered already. Pumping before
    // the whole batch has arrived would answer only part of it, and the reads below would run out
    // of replies.
    EXPECT_TRUE(wait_until([&] { return detail::tools_server().pending.load() == int32_t(bodies.size()); }));
    tools_pump(doc_);
    std::vector<std::string> replies;
    // A reply that never comes becomes a placeholder, so the result has one entry per request and
    // callers can index it even after a failure.
    for (size_t i = 0; i < bodies.size(); ++i) replies.push_back(client_.receive().value_or("<nothing>"));
    return replies;
  }
  std::string ask(std::string const& body) { return ask_all({body})[0]; }

  // A node id of this document, as replies write it and requests carry it.
  std::string nid(uint32_t slot, uint32_t generation = 1) const {
    // The default generation of 1 fits the first page loaded into a fresh document. For a document
    // whose id is 9, nid(3) gives [9,3,1]; after a second set_html the caller must pass 2.
    return "[" + std::to_string(doc_.id()) + "," + std::to_string(slot) + "," + std::to_string(generation) + "]";
  }
  // The node is spliced in as raw JSON without quotes, so it must be a finished array such as the
  // one nid() builds.
  std::string with_nid(std::string const& method, int64_t id, std::string const& node) {
    return request(method, id, R"({"nid":)" + node + "}");
  }

  // Looks in the current tree at each call, so the result fits the page loaded last; a pointer
  // kept across set_html would not.
  dom::Element* element(std::string_view id) { return detail::find_dom_element_by_id(doc_.impl(), id); }
  // Stands in for layout: the block rectangle of an element.
  void place(std::string_view id, Rect r) {
    // Needs the blocks of the loaded page, so call this after set_html.
    int32_t b = detail::block_index_for_exact_element(doc_.impl(), element(id));
    // A failed assertion here leaves only this helper; the calling test goes on with the rectangle
    // unset.
    ASSERT_GE(b, 0) << id;
    doc_.impl().model.blocks[size_t(b)].rect = r;
  }

  Document doc_;
  ToolsTestClient client_;
};

// Takes the body as finished JSON: result(4, {"a":1}) gives {"id":4,"result":{"a":1}}. Comparisons
// are on the text, so key order and spacing count.
std::string result(int64_t id, std::string const& body) {
  return R"({"id":)" + std::to_string(id) + R"(,"result":)" + body + "}";
}

// ---- The DOM tree ------------------------------------------------------------------------------------

TEST_F(ToolsAnswers, RootChildrenAndTextNodes) {
  // The quotes in the title must come back escaped in the JSON, and the tab and trailing space in
  // the last text test how text is tidied for display.
  doc_.set_html(
      "<!DOCTYPE html><html lang=en><head></head><body><p id=a title='say \"hi\"'>x</p>   "
      "<!--c-->some\twords </body></html>");
  place("a", {8, 16, 100, 20});
  // The body is expected with two children, the paragraph and the words after it. Its rectangle is
  // all zeros because only the paragraph is given one.
  std::string const body = R"({"nid":)" + nid(3) + R"(,"tag":"body","children":2,"rect":[0,0,0,0],"attrs":[]})";
  // The batch uses ids 1 and 3 before any reply has been read. That works because requests are
  // answered in order: the first hands out slot 1, the second slots 2 and 3. The last two are
  // equal, to show that listing nodes again hands out no new slots.
  std::vector<std::string> replies = ask_all({
      request("dom.document", 1),
      with_nid("dom.children", 2, nid(1)),
      with_nid("dom.children", 3, nid(3)),
      with_nid("dom.children", 4, nid(3)),
  });
  // The root is wrapped in a "root" member, while children come as a "nodes" list.
  EXPECT_EQ(replies[0], result(1, R"({"root":{"nid":)" + nid(1) +
                                      R"(,"tag":"html","children":2,"rect":[0,0,0,0],"attrs":[["lang","en"]]}})"));
  EXPECT_EQ(replies[1], result(2, R"({"nodes":[{"nid":)" + nid(2) +
                                      R"(,"tag":"head","children":0,"rect":[0,0,0,0],"attrs":[]},)" + body + "]}"));
  // The run of spaces and the comment are neither listed nor counted; ids stay the same.
  std::string const children =
      R"({"nodes":[{"nid":)" + nid(4) +
      R"(,"tag":"p","children":1,"rect":[8,16,100,20],"attrs":[["id","a"],["title","say \"hi\""]]},)"
      R"({"nid":)" +
      nid(5) + R"(,"tag":"#text","children":0,"text":"some words"}]})";
  EXPECT_EQ(replies[2], result(3, children));
  EXPECT_EQ(replies[3], result(4, children));
}

TEST_F(ToolsAnswers, HtmlOfTheRootAnElementAndATextNode) {
  doc_.set_html("<html><body><p id=a>x &amp; <b>y</b></p>tail</body></html>");
  // The expected text is the serialized tree, not the source: the parser has added a head, the
  // attribute value has gained quotes, and the ampersand is escaped again.
  std::string const whole = R"({"html":"<html><head></head><body><p id=\"a\">x &amp; <b>y</b></p>tail</body></html>"})";
  // The second request names slot 5 and generation 5, which nobody has handed out at that point,
  // so only the document id of 0 can make it succeed. The last three requests give the paragraph
  // slot 4 and the trailing text slot 5 for the next batch.
  std::vector<std::string> replies = ask_all({
      request("dom.html", 1),
      request("dom.html", 2, R"({"nid":[0,5,5]})"),
      request("dom.document", 3),
      with_nid("dom.children", 4, nid(1)),
      with_nid("dom.children", 5, nid(3)),
  });
  EXPECT_EQ(replies[0], result(1, whole));
  EXPECT_EQ(replies[1], result(2, whole));  // a document id of 0 means the root too
  replies = ask_all({with_nid("dom.html", 6, nid(4)), with_nid("dom.html", 7, nid(5))});
  EXPECT_EQ(replies[0], result(6, R"({"html":"<p id=\"a\">x &amp; <b>y</b></p>"})"));
  EXPECT_EQ(replies[1], result(7, R"({"html":"tail"})"));
}

TEST_F(ToolsAnswers, ChildrenStopAt512WithATruncationMark) {
  uint32_t generation = 0;  // each load advances the generation of every slot
  // 512 children are exactly at the limit and must come back unmarked; 600 must lose 88 and be
  // marked.
  for (int count : {512, 600}) {
    SCOPED_TRACE(count);
    std::string html = "<body>";
    for (int i = 0; i < count; ++i) html += "<i></i>";
    doc_.set_html(html + "</body>");
    ++generation;
    // These replies are dropped. The requests are needed because the body has no slot until the
    // children of the root have been listed.
    ask_all({request("dom.document", 1), with_nid("dom.children", 2, nid(1, generation))});
    std::string reply = ask(with_nid("dom.children", 3, nid(3, generation)));
    detail::json::Value v;
    ASSERT_TRUE(detail::json::parse_document(reply, 32, v)) << reply.substr(0, 200);
    detail::json::Value const* r = v.find("result");
    ASSERT_TRUE(r) << reply.substr(0, 200);
    EXPECT_EQ(r->find("nodes")->array.size(), 512u);
    // The mark is left out altogether when nothing was cut, rather than written as false.
    EXPECT_EQ(r->find("truncated") != nullptr, count > 512);
    // Checks the raw ending too, which fixes the place of the mark: after the closed node list and
    // inside the result object.
    EXPECT_EQ(reply.ends_with(count > 512 ? R"(}],"truncated":true}})" : R"(}]}})"), true);
  }
}

TEST_F(ToolsAnswers, TextNodesShowAtMost160BytesCutAtACharacter) {
  std::string const ascii(200, 'a');
  // A plain cut at 160 bytes would keep the first byte of the two-byte character and produce
  // broken UTF-8. The cut has to step back to 159.
  std::string const split = std::string(159, 'b') + "\xC3\xA9" + std::string(20, 'b');  // é at bytes 160-161
  doc_.set_html("<body><p>" + ascii + "</p><p>" + split + "</p></body>");
  ask_all({request("dom.document", 1), with_nid("dom.children", 2, nid(1)), with_nid("dom.children", 3, nid(3))});
  // The two paragraphs hold slots 4 and 5, so their texts get 6 and 7 here, in the order of the
  // requests.
  std::vector<std::string> replies =
      ask_all({with_nid("dom.children", 4, nid(4)), with_nid("dom.children", 5, nid(5))});
  // The expected reply ends right after the node list: a shortened text node carries no truncation
  // mark, unlike a shortened list.
  EXPECT_EQ(replies[0], result(4, R"({"nodes":[{"nid":)" + nid(6) + R"(,"tag":"#text","children":0,"text":")" +
                                      std::string(160, 'a') + R"("}]})"));
  EXPECT_EQ(replies[1], result(5, R"({"nodes":[{"nid":)" + nid(7) + R"(,"tag":"#text","children":0,"text":")" +
                                      std::string(159, 'b') + R"("}]})"));
}

// ---- Stale ids -----------------------------------------------------------------------------------------

TEST_F(ToolsAnswers, IdsOfRemovedNodesAndOfAnOldPageAreStale) {
  doc_.set_html("<body><div id=gone><p>in</p></div><p id=kept>k</p></body>");
  // Walks down to the body's children so that the two elements get slots 4 and 5 while both are
  // still in the tree.
  ask_all({request("dom.document", 1), with_nid("dom.children", 2, nid(1)), with_nid("dom.children", 3, nid(3))});
  std::string const gone = nid(4), kept = nid(5);
  ASSERT_TRUE(element("gone")->remove());
  // Requests 8 and 9 carry no node at all; unlike dom.html, these methods do not fall back to the
  // root. Request 10 uses the slot and generation of the node that is kept and changes only the
  // document id, so that part alone must make it stale.
  std::vector<std::string> replies = ask_all({
      with_nid("dom.children", 4, gone),
      with_nid("dom.html", 5, gone),
      with_nid("css.box_model", 6, gone),
      with_nid("dom.html", 7, kept),
      request("dom.children", 8),
      request("css.box_model", 9),
      with_nid("dom.children", 10, "[" + std::to_string(doc_.id() + 1) + ",5,1]"),
  });
  EXPECT_EQ(replies[0], error_reply(4, -32010, "stale node"));
  EXPECT_EQ(replies[1], error_reply(5, -32010, "stale node"));
  EXPECT_EQ(replies[2], error_reply(6, -32010, "stale node"));
  // Answered in the same batch as the stale ids: removing one node leaves the ids of its siblings
  // valid.
  EXPECT_EQ(replies[3], result(7, R"({"html":"<p id=\"kept\">k</p>"})"));
  EXPECT_EQ(replies[4], error_reply(8, -32010, "stale node"));
  EXPECT_EQ(replies[5], error_reply(9, -32010, "stale node"));
  EXPECT_EQ(replies[6], error_reply(10, -32010, "stale node"));

  // The new page has an element with the same id attribute and text, so an old node id that was
  // matched by anything but slot and generation could wrongly find it.
  doc_.set_html("<body><p id=kept>k</p></body>");
  EXPECT_EQ(ask(with_nid("dom.html", 11, kept)), error_reply(11, -32010, "stale node"));
  // The new page's nodes take the freed slots with a new generation.
  EXPECT_TRUE(ask(request("dom.document", 12)).starts_with(R"({"id":12,"result":{"root":{"nid":)" + nid(1, 2)));
}

// ---- Box model ------------------------------------------------------------------------------------------

TEST_F(ToolsAnswers, BoxModelFromTheComputedStyleAndTheBlock) {
  // The four sides get different widths so that a swapped order would show. The right border has a
  // width but no style, which computes to a width of zero.
  doc_.set_html(
      "<style>#m{margin:1px 2px 3px 4px;padding:5px 6px 7px 8px;border-top:9px solid;border-right-width:10px}"
      "#s{overflow:auto;height:50px}#f{position:fixed}</style>"
      "<body><div id=s><div id=m>m</div><p id=f>f</p></div>t</body>");
  place("s", {0, 40, 300, 50});
  place("m", {10, 100, 200, 30});
  place("f", {5, 6, 7, 8});
  // The scroll offset and content height are written into the block by hand, as no layout runs
  // here.
  int32_t const s = detail::block_index_for_exact_element(doc_.impl(), element("s"));
  doc_.impl().model.blocks[size_t(s)].scroll_y = 30;
  doc_.impl().model.blocks[size_t(s)].content_h = 400;
  // Ids: html 1, head 2, body 3; s 4, "t" 5; m 6, f 7; the style element in the head 8.
  ask_all({request("dom.document", 1), with_nid("dom.children", 2, nid(1)), with_nid("dom.children", 3, nid(3))});
  // The order matters: listing the div first gives its children slots 6 and 7, and only then does
  // the style element in the head get 8.
  std::vector<std::string> replies =
      ask_all({with_nid("dom.children", 4, nid(4)), with_nid("dom.children", 5, nid(2))});
  // Boxes on screen: m is moved up by the scroll of s; the fixed f is not.
  EXPECT_NE(replies[0].find(R"("tag":"div","children":1,"rect":[10,70,200,30])"), std::string::npos) << replies[0];
  EXPECT_NE(replies[0].find(R"("tag":"p","children":1,"rect":[5,6,7,8])"), std::string::npos) << replies[0];
  replies = ask_all({
      with_nid("css.box_model", 6, nid(6)),
      with_nid("css.box_model", 7, nid(4)),
      with_nid("css.box_model", 8, nid(8)),
      with_nid("css.box_model", 9, nid(5)),
  });
  // "rect" keeps the block's own position and "visual" the one on screen: 100 - 30 = 70. Sides run
  // top, right, bottom, left. The scroll position reported is the element's own, so it is 0 here
  // although the parent is scrolled.
  EXPECT_EQ(replies[0],
            result(6, R"({"laid_out":true,"rect":[10,100,200,30],"visual":[10,70,200,30],)"
                      R"("margin":[1,2,3,4],"border":[9,0,0,0],"padding":[5,6,7,8],"scroll_y":0,"content_h":0})"));
  // A scrolled element is not moved by its own offset, only its content is, so both rectangles are
  // equal.
  EXPECT_EQ(replies[1],
            result(7, R"({"laid_out":true,"rect":[0,40,300,50],"visual":[0,40,300,50],)"
                      R"("margin":[0,0,0,0],"border":[0,0,0,0],"padding":[0,0,0,0],"scroll_y":30,"content_h":400})"));
  EXPECT_EQ(replies[2], result(8, R"({"laid_out":false})"));    // nothing in the head has a block
  EXPECT_EQ(replies[3], error_reply(9, -32010, "stale node"));  // a text node has no box model
}

TEST_F(ToolsAnswers, ATransformedBoxShowsItsBoundsOnScreen) {
  doc_.set_html("<style>#t{transform:translate(15px,5px)}</style><body><div id=t>t</div></body>");
  // A translation leaves the block rectangle alone and only shifts the visual one: 10 + 15 = 25
  // across, 20 + 5 = 25 down, with the size unchanged.
  place("t", {10, 20, 100, 40});
  // Ids: html 1, head 2, body 3, t 4.
  ask_all({request("dom.document", 1), with_nid("dom.children", 2, nid(1)), with_nid("dom.children", 3, nid(3))});
  EXPECT_NE(ask(with_nid("css.box_model", 4, nid(4))).find(R"("rect":[10,20,100,40],"visual":[25,25,100,40])"),
            std::string::npos);
}

// An element with display: none, or inside one, is not laid out, though the document keeps a block
// (with an empty rectangle) for it.
TEST_F(ToolsAnswers, ElementsUnderDisplayNoneAreNotLaidOut) {
  doc_.set_html("<body><div id=h style='display:none'><p id=c>c</p></div><div id=v>v</div></body>");
  // Without these two checks the test could pass for the wrong reason: an element with no block at
  // all is also reported as not laid out.
  ASSERT_GE(detail::block_index_for_exact_element(doc_.impl(), element("h")), 0);
  ASSERT_GE(detail::block_index_for_exact_element(doc_.impl(), element("c")), 0);
  // Ids: html 1, head 2, body 3; h 4, v 5; c 6.
  ask_all({request("dom.document", 1), with_nid("dom.children", 2, nid(1)), with_nid("dom.children", 3, nid(3)),
           with_nid("dom.children", 4, nid(4))});
  std::vector<std::string> const replies =
      ask_all({with_nid("css.box_model", 5, nid(4)), with_nid("css.box_model", 6, nid(6)),
               with_nid("css.box_model", 7, nid(5))});
  EXPECT_EQ(replies[0], result(5, R"({"laid_out":false})"));
  EXPECT_EQ(replies[1], result(6, R"({"laid_out":false})"));
  // Only the start of the reply is compared; rfind with position 0 matches nowhere else. The
  // visible element was given no rectangle either, so an empty rectangle alone does not make an
  // element count as not laid out.
  EXPECT_EQ(replies[2].rfind(R"({"id":7,"result":{"laid_out":true,)", 0), 0u) << replies[2];
}

// Laid out under a body margin, or a body whose top margin collapses with its first child's, a
// hidden element's node object still holds four zeros.
TEST_F(ToolsAnswers, HiddenElementsHaveAnEmptyRectangleUnderAnyBodyMargin) {
  // In the first page the body's margin moves the content; in the second the 1px top margin of the
  // visible div collapses through the body. Either could give the hidden block a position other
  // than zero.
  char const* const pages[] = {
      "<style>body{margin:40px}</style><body><div id=h style='display:none'>h</div><div id=v>v</div></body>",
      "<style>body{margin:0}#v{margin-top:1px}</style><body><div id=h style='display:none'>h</div>"
      "<div id=v>v</div></body>"};
  uint32_t generation = 0;
  for (char const* page : pages) {
    doc_.set_html(page);
    // Runs a real layout, unlike the tests that place rectangles by hand, since the positions it
    // leaves behind are the point here.
    doc_.layout(400, 300, nullptr);
    ++generation;  // each page's nodes take the freed slots anew
    // Ids: html 1, head 2, body 3; h 4, v 5.
    std::vector<std::string> const replies =
        ask_all({request("dom.document", 1), with_nid("dom.children", 2, nid(1, generation)),
                 with_nid("dom.children", 3, nid(3, generation))});
    // The comma after the id pair is part of the pattern, because the hidden div has a style
    // attribute as well.
    EXPECT_NE(replies[2].find(R"("tag":"div","children":1,"rect":[0,0,0,0],"attrs":[["id","h"],)"),
              std::string::npos)
        << page << "\n" << replies[2];
    // The visible div must not show four zeros, which proves that the layout took effect;
    // otherwise the check above would hold for a page never laid out.
    EXPECT_EQ(replies[2].find(R"("tag":"div","children":1,"rect":[0,0,0,0],"attrs":[["id","v"]])"),
              std::string::npos)
        << page << "\n" << replies[2];
  }
}

// ---- Stylesheets ----------------------------------------------------------------------------------------

class ToolsStylesheetAnswers : public ToolsAnswers {
 protected:
  // The base set-up comes first, as it connects the client. The loader and the user sheet are in
  // place before the page is loaded.
  void SetUp() override {
    ToolsAnswers::SetUp();
    // Counts each call. Any address but the one known sheet yields an empty string, which here
    // stands for a sheet that cannot be loaded.
    doc_.set_resource_loader([this](std::string_view url) {
      ++fetches_;
      return url == "css/app.css" ? std::string("p{color:red}") : std::string();
    });
    doc_.set_user_stylesheet("b{x:y}", "file:///user/");
    // Holds four sheets that the list will show and two links it will not: the one with a capital
    // letter in its rel and the one that also says alternate.
    doc_.set_html(
        "<head><link rel=stylesheet href=css/app.css><style>a{}\r\n\tb{}</style>"
        "<link rel=Stylesheet href=upper.css><link rel='stylesheet alternate' href=alt.css>"
        "<link rel=stylesheet href=missing.css></head><body><style>i{}</style></body>");
    // Loading the page may already have called the loader, so the count restarts here and covers
    // only what requests cause.
    fetches_ = 0;
  }
  int fetches_ = 0;
};

TEST_F(ToolsStylesheetAnswers, TheListInDocumentOrderThenTheUserSheet) {
  // A linked sheet reports -1 bytes because listing does not fetch it. The first style element
  // counts 8: three for each rule, one for the line break, as CR LF becomes a single newline, and
  // one for the tab. Style labels have their own numbering, so "#2" sits at index 3.
  EXPECT_EQ(ask(request("resource.stylesheets", 1)),
            result(1, R"({"sheets":[{"index":0,"origin":"link","label":"css/app.css","bytes":-1},)"
                      R"({"index":1,"origin":"style","label":"<style> #1","bytes":8},)"
                      R"({"index":2,"origin":"link","label":"missing.css","bytes":-1},)"
                      R"({"index":3,"origin":"style","label":"<style> #2","bytes":3},)"
                      R"({"index":4,"origin":"user","label":"file:///user/","bytes":6}]})"));
  EXPECT_EQ(fetches_, 0);
  // Replaces the user sheet without reloading the page; it keeps the last index, and without a
  // label of its own it gets a general one.
  doc_.set_user_stylesheet("u{}");
  EXPECT_NE(ask(request("resource.stylesheets", 2))
                .find(R"({"index":4,"origin":"user","label":"user stylesheet","bytes":3})"),
            std::string::npos);
}

TEST_F(ToolsStylesheetAnswers, TextsAreFetchedOrTakenEachTime) {
  // The valid indexes run from 0 to 4, so -1 and 5 test both edges. The last request leaves the
  // index out, which must be an error and not mean sheet 0.
  std::vector<std::string> replies = ask_all({
      request("resource.stylesheet_text", 1, R"({"index":0})"),
      request("resource.stylesheet_text", 2, R"({"index":0})"),
      request("resource.stylesheet_text", 3, R"({"index":1})"),
      request("resource.stylesheet_text", 4, R"({"index":2})"),
      request("resource.stylesheet_text", 5, R"({"index":4})"),
      request("resource.stylesheet_text", 6, R"({"index":-1})"),
      request("resource.stylesheet_text", 7, R"({"index":5})"),
      request("resource.stylesheet_text", 8),
  });
  EXPECT_EQ(replies[0], result(1, R"({"index":0,"text":"p{color:red}"})"));
  EXPECT_EQ(replies[1], result(2, R"({"index":0,"text":"p{color:red}"})"));
  EXPECT_EQ(fetches_, 3);  // twice the linked sheet, once the missing one; nothing is kept
  EXPECT_EQ(replies[2], result(3, R"({"index":1,"text":"a{}\n b{}"})"));
  // A linked sheet that yields nothing answers with an empty text, not with an error.
  EXPECT_EQ(replies[3], result(4, R"({"index":2,"text":""})"));
  EXPECT_EQ(replies[4], result(5, R"({"index":4,"text":"b{x:y}"})"));
  EXPECT_EQ(replies[5], error_reply(6, -32012, "no such stylesheet"));
  EXPECT_EQ(replies[6], error_reply(7, -32012, "no such stylesheet"));
  EXPECT_EQ(replies[7], error_reply(8, -32012, "no such stylesheet"));
}

// ---- Limits ---------------------------------------------------------------------------------------------

// The reply parses, fits one frame, and holds a prefix of `whole` under `key`, marked exactly
// when it was cut; returns the length of that prefix.
size_t expect_cut(std::string const& reply, std::string_view key, std::string const& whole, bool cut) {
  EXPECT_LE(reply.size(), size_t(detail::kToolsMaxBody));
  detail::json::Value v;
  EXPECT_TRUE(detail::json::parse_document(reply, 32, v)) << reply.substr(0, 100);
  detail::json::Value const* r = v.find("result");
  // Returns early so that a malformed reply fails the test instead of dereferencing null. ASSERT
  // macros are no option here, since they need a function that returns void.
  if (!r || !r->find(key)) {
    ADD_FAILURE() << reply.substr(0, 100);
    return 0;
  }
  std::string const& text = r->find(key)->string;
  EXPECT_EQ(r->find("truncated") != nullptr, cut);
  // Compares only as many bytes as the reply holds. A text longer than the whole fails too,
  // because the lengths then differ.
  EXPECT_EQ(whole.compare(0, text.size(), text), 0);
  EXPECT_EQ(text.size() == whole.size(), !cut);
  return text.size();
}

TEST_F(ToolsAnswers, HtmlAndStylesheetTextsAreCutAtTheirLimits) {
  // The sheet is 786433 bytes long: 786431 letters and a two-byte character. Cutting at 786432
  // would leave half of that character, so 786431 bytes are expected.
  std::string const big_css = std::string(786432 - 1, 'c') + "\xC3\xA9";  // the limit splits the é
  // Exactly as long as the limit allows, so it must arrive whole and unmarked.
  std::string const style = std::string(786432, 's');
  doc_.set_user_stylesheet(big_css);
  doc_.set_html("<body><style>" + style + "</style><p>" + std::string(524288, 'h') + "</p></body>");
  std::vector<std::string> replies = ask_all({
      request("resource.stylesheet_text", 1, R"({"index":0})"),
      request("resource.stylesheet_text", 2, R"({"index":1})"),
      request("dom.html", 3),
  });
  expect_cut(replies[0], "text", style, false);
  EXPECT_EQ(expect_cut(replies[1], "text", big_css, true), 786431u);
  // The comparison text comes from the tree, because serializing adds tags that the source leaves
  // out.
  std::string const html = dom::outer_html(doc_.impl().model.dom->document_element());
  EXPECT_EQ(expect_cut(replies[2], "html", html, true), 524288u);
}

// Escaping can make a text six times longer: what the limits let through is cut again to fit one
// frame, and lists end early, so that a viewer never receives an oversized frame.
TEST_F(ToolsAnswers, RepliesNeverOutgrowAFrame) {
  std::string const controls(786432, '\x01');
  std::string const long_value(700000, 'v');
  doc_.set_user_stylesheet(controls);
  doc_.set_html("<body><div id=a data-x=" + long_value + "></div><div id=b data-x=" + long_value +
                "></div><p id=c data-x=" + long_value + long_value + "></p></body>");
  ask_all({request("dom.document", 1), with_nid("dom.children", 2, nid(1))});
  std::vector<std::string> replies = ask_all({
      request("resource.stylesheet_text", 3, R"({"index":0})"),
      with_nid("dom.children", 4, nid(3)),
  });
  // The lower bound guards against the opposite mistake, a cut that throws away far more than the
  // frame requires.
  EXPECT_GT(expect_cut(replies[0], "text", controls, true), 100000u);
  // The second child would not fit beside the first: the list ends after it, marked.
  detail::json::Value v;
  ASSERT_TRUE(detail::json::parse_document(replies[1], 32, v));
  EXPECT_LE(replies[1].size(), size_t(detail::kToolsMaxBody));
  ASSERT_EQ(v.find("result")->find("nodes")->array.size(), 1u);
  EXPECT_TRUE(v.find("result")->find("truncated"));
  // Attributes are pairs in source order, so the second pair is data-x and its second entry the
  // value. It must be complete: the list is shortened by whole nodes here, not by trimming values.
  EXPECT_EQ(v.find("result")->find("nodes")->array[0].find("attrs")->array[1].array[1].string, long_value);
  // A single node too large for a frame is sent with its long value cut.
  element("a")->remove();
  // With both gone, the paragraph with its 1400000-byte value is the only child left.
  element("b")->remove();
  std::string reply = ask(with_nid("dom.children", 5, nid(3)));
  EXPECT_LE(reply.size(), size_t(detail::kToolsMaxBody));
  ASSERT_TRUE(detail::json::parse_document(reply, 32, v));
  // The list must not end empty: dropping the only node would leave the viewer with nothing to
  // show for it.
  ASSERT_EQ(v.find("result")->find("nodes")->array.size(), 1u);
  EXPECT_TRUE(v.find("result")->find("truncated"));
}

// ---- Passwords ------------------------------------------------------------------------------------------

TEST_F(ToolsAnswers, PasswordValuesAreMasked) {
  // Covers the cases around the rule: a type in mixed case, an ordinary text field, an empty
  // password and a value on an element that is not an input.
  doc_.set_html(
      "<body><input type=password value=hunter2><input type=PassWord value=hunter3>"
      "<input type=text value=shown><input type=password value=''><p value=kept></p></body>");
  // Eight bullets stand for a value of seven letters, so the mask does not follow the length of
  // what it replaces.
  std::string const mask = "\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022";
  ask_all({request("dom.document", 1), with_nid("dom.children", 2, nid(1))});
  std::vector<std::string> replies = ask_all({with_nid("dom.children", 3, nid(3)), with_nid("dom.html", 4, nid(3))});
  std::string const attrs = R"("attrs":[["type","password"],["value",")" + mask + R"("]])";
  EXPECT_NE(replies[0].find(attrs), std::string::npos) << replies[0];
  EXPECT_NE(replies[0].find(R"("attrs":[["type","PassWord"],["value",")" + mask + R"("]])"), std::string::npos);
  EXPECT_NE(replies[0].find(R"("attrs":[["type","text"],["value","shown"]])"), std::string::npos);
  // An empty password stays empty instead of being masked.
  EXPECT_NE(replies[0].find(R"("attrs":[["type","password"],["value",""]])"), std::string::npos);
  EXPECT_EQ(replies[1], result(4, R"({"html":"<body><input type=\"password\" value=\")" + mask +
                                      R"(\"><input type=\"PassWord\" value=\")" + mask +
                                      R"(\"><input type=\"text\" value=\"shown\"><input type=\"password\" value=\"\">)"
                                      R"(<p value=\"kept\"></p></body>"})"));
  // Searches the whole replies, so that a value showing up outside the places compared above is
  // noticed as well.
  for (std::string const& reply : replies) EXPECT_EQ(reply.find("hunter"), std::string::npos);
}

// ---- Without a page ---------------------------------------------------------------------------------------

TEST(ToolsAnswersDirect, ADocumentWithoutAPageAnswersWithErrorsOrTheUserSheetAlone) {
  Document doc;
  doc.set_user_stylesheet("a{}", "u.css");
  using Kind = detail::ToolsCommandKind;
  struct Case {
    Kind kind;
    detail::ToolsNodeId node;
    int32_t index;
    std::string reply;
  };
  // An empty node means the root, so without a page dom.html reports a missing document, while a
  // concrete id is stale. The user sheet needs no page and moves up to index 0. The last kind is a
  // number outside the known requests.
  Case const cases[] = {
      {Kind::DomDocument, {}, 0, error_reply(7, -32011, "no document")},
      {Kind::DomChildren, {doc.id(), 1, 1}, 0, error_reply(7, -32010, "stale node")},
      {Kind::DomHtml, {}, 0, error_reply(7, -32011, "no document")},
      {Kind::DomHtml, {doc.id(), 1, 1}, 0, error_reply(7, -32010, "stale node")},
      {Kind::CssBoxModel, {doc.id(), 1, 1}, 0, error_reply(7, -32010, "stale node")},
      {Kind::Stylesheets, {}, 0, result(7, R"({"sheets":[{"index":0,"origin":"user","label":"u.css","bytes":3}]})")},
      {Kind::StylesheetText, {}, 0, result(7, R"({"index":0,"text":"a{}"})")},
      {Kind::StylesheetText, {}, 1, error_reply(7, -32012, "no such stylesheet")},
      {Kind(6), {}, 0, error_reply(7, -32601, "unknown method")},
  };
  for (Case const& c : cases) {
    // Built anew for each case, so no field carries over from the one before.
    detail::ToolsCommand command;
    command.id = 7;
    command.kind = c.kind;
    command.node = c.node;
    command.sheet_index = c.index;
    EXPECT_EQ(detail::tools_answer(doc.impl(), command), c.reply) << int(c.kind);
  }
}

}  // namespace

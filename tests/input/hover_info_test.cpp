// Hover information: snapshots of the hovered block and its ancestors.
#include <gtest/gtest.h>

#include "framework/document/frame/geometry.hpp"
#include "framework/document/input/hover.hpp"
#include "framework/document/styles/rebuild.hpp"
#include "input_helpers.hpp"

namespace quorvex::detail {
namespace {

using test::block_of;
using test::element_by_id;
using test::move;
using Attrs = std::vector<std::pair<std::string, std::string>>;

// The translate moves the button on screen but not in layout, so a bounds check can tell the two
// apart. The attributes stand in the order id, class, data-e, title, which a test below relies on
// by index.
constexpr std::string_view kPage =
    "<style>body{margin:0} button{display:block;height:40px;transform:translate(10px,5px)}</style>"
    "<button id=b class='x y' data-e='' title=t><span id=s>go</span></button>";

// No pointer event is dispatched here, so the hovered block is still unset when the first record
// is read.
TEST(HoverInfo, NothingHoveredGivesAnInvalidRecordAndAnEmptyChain) {
  Document doc;
  test::load_page(doc, kPage);
  Document::HoverInfo const info = doc.hovered_info();
  EXPECT_FALSE(info.valid);
  EXPECT_TRUE(info.tag.empty() && info.elem_id.empty() && info.classes.empty() && info.attrs.empty());
  EXPECT_EQ(info.bounds, Rect{});
  // The vector starts with two entries so that the call has to empty it; one that only appended
  // would leave both behind.
  std::vector<Document::HoverInfo> chain(2);
  doc.hovered_info_chain(chain);
  EXPECT_TRUE(chain.empty());
  EXPECT_TRUE(doc.hovered_info_chain().empty());
  doc.impl().input.hovered_block = 99999;  // out of range: still nothing
  EXPECT_FALSE(doc.hovered_info().valid);
  EXPECT_TRUE(doc.hovered_info_chain().empty());
}

// The entry of the element with this id; none when the chain has no such entry.
Document::HoverInfo entry_of(std::vector<Document::HoverInfo> const& chain, std::string_view id) {
  // Chains run innermost first, so the first match is the entry nearest the hovered block.
  for (auto const& info : chain)
    if (info.elem_id == id) return info;
  return {};
}

TEST(HoverInfo, TheChainRunsFromTheHoveredTextThroughTheSpanAndButtonToTheTopBlock) {
  Document doc;
  test::load_page(doc, "<style>body{margin:0} div{height:30px}</style><div id=top><div id=mid>"
                       "<button id=b class='x y' data-e='' title=t><span id=s>go</span></button></div></div>");
  // This move also lays the page out, since load_page only sets the viewport and the HTML.
  doc.dispatch(move(5, 5));
  DocumentImpl const& d = doc.impl();
  std::vector<Document::HoverInfo> const chain = doc.hovered_info_chain();
  // Every block from the hovered one to the top of the block list, anonymous runs included.
  std::vector<int32_t> expected;
  // The expected chain is walked here over the parent links, so it does not depend on the code
  // that builds the snapshots.
  for (int32_t i = d.input.hovered_block; i >= 0; i = d.model.blocks[size_t(i)].parent) expected.push_back(i);
  // This stops the test on a mismatch because the loop below indexes expected by positions in
  // chain.
  ASSERT_EQ(chain.size(), expected.size());
  std::vector<std::string> named;
  for (size_t k = 0; k < chain.size(); ++k) {
    EXPECT_TRUE(chain[k].valid);
    EXPECT_EQ(chain[k].tag, d.model.blocks[size_t(expected[k])].tag);
    // Blocks without an id, such as the text run, are left out; their place in the chain is
    // covered by the tag comparison.
    if (!chain[k].elem_id.empty()) named.push_back(chain[k].elem_id);
  }
  EXPECT_EQ(named, (std::vector<std::string>{"s", "b", "mid", "top"}));
  EXPECT_EQ(d.model.blocks[size_t(expected.back())].parent, -1);
  Document::HoverInfo const button = entry_of(chain, "b");
  EXPECT_EQ(button.tag, "button");
  EXPECT_EQ(button.classes, (std::vector<std::string>{"x", "y"}));
  // Attributes in the element's order, empty values kept.
  EXPECT_EQ(button.attrs, (Attrs{{"id", "b"}, {"class", "x y"}, {"data-e", ""}, {"title", "t"}}));
  EXPECT_EQ(doc.hovered_info().tag, chain.front().tag);
  EXPECT_EQ(doc.hovered_info().bounds, chain.front().bounds);
}

TEST(HoverInfo, BoundsAreTheOnScreenBorderBox) {
  Document doc;
  test::load_page(doc, kPage);
  // The point (5, 5) moved by the button's translation of (10, 5) gives (15, 10).
  doc.dispatch(move(15, 10));
  int32_t const b = block_of(doc, "b");
  Document::HoverInfo const button = entry_of(doc.hovered_info_chain(), "b");
  ASSERT_TRUE(button.valid);
  Rect const laid_out = doc.impl().model.blocks[size_t(b)].rect;
  // The bounds are compared with the geometry helper and then with plain arithmetic on the layout
  // rectangle, so a mistake in the helper itself would still show.
  EXPECT_EQ(button.bounds, block_border_visual_rect(doc.impl(), b));
  EXPECT_EQ(button.bounds, (Rect{laid_out.x + 10, laid_out.y + 5, laid_out.w, laid_out.h}));
}

TEST(HoverInfo, ASnapshotSurvivesARebuildAndANewPage) {
  Document doc;
  test::load_page(doc, kPage);
  doc.dispatch(move(15, 10));
  std::vector<Document::HoverInfo> const before = doc.hovered_info_chain();
  std::vector<Document::HoverInfo> copy = before;
  test::element_by_id(doc, "b")->set_attribute("title", "changed");
  // The DOM edit, this rebuild and the new page each replace something a snapshot could have
  // pointed into; the records must hold their own data.
  recollect_blocks_from_current_dom(doc.impl());
  doc.set_html("<p>other</p>");
  ASSERT_EQ(copy.size(), before.size());
  for (size_t i = 0; i < copy.size(); ++i) {
    EXPECT_EQ(copy[i].tag, before[i].tag);
    EXPECT_EQ(copy[i].attrs, before[i].attrs);
    EXPECT_EQ(copy[i].bounds, before[i].bounds);
  }
  // Index 3 is title. The literal "t" matters: it shows that the snapshot did not follow the
  // change to "changed", which comparing the two vectors alone could not.
  EXPECT_EQ(entry_of(copy, "b").attrs[3], (std::pair<std::string, std::string>{"title", "t"}));
}

std::vector<std::string> named_ids(std::vector<Document::HoverInfo> const& chain) {
  std::vector<std::string> ids;
  for (auto const& info : chain)
    if (!info.elem_id.empty()) ids.push_back(info.elem_id);
  return ids;
}

// The block list rebuilt after a change to the tree, with the pointer resting and pressed on the
// span: the document still reports the span hovered and pressed, its chains innermost first,
// before any pointer event hits again.
TEST(HoverInfo, ARebuiltBlockListKeepsTheHoveredAndPressedElements) {
  // The change is a plain function pointer, so its lambdas cannot capture and get the document as
  // an argument.
  struct Case {
    char const* name;
    void (*change)(Document&);
  };
  Case const cases[] = {
      {"nothing changed", [](Document&) {}},
      {"a sibling appended after the button",
       [](Document& d) { element_by_id(d, "mid")->append_child(d.impl().model.dom->create_element("i")); }},
      {"a sibling inserted before the button",
       [](Document& d) {
         // An element placed ahead of the button can shift the block indices after it, so a
         // hovered index kept as a bare number could name another block.
         dom::Element* mid = element_by_id(d, "mid");
         mid->insert_before(d.impl().model.dom->create_element("i"), element_by_id(d, "b"));
       }},
      {"a text added to the button's parent",
       [](Document& d) { element_by_id(d, "mid")->append_child(d.impl().model.dom->create_text("more")); }},
  };
  for (Case const& c : cases) {
    Document doc;
    test::load_page(doc,
                    "<style>body{margin:0} div{min-height:30px}</style><div id=top><div id=mid>"
                    "<button id=b><span id=s>go</span></button></div></div>");
    doc.dispatch(move(5, 5));
    // The press is left without a release so that the active block and its chain are set when the
    // list is rebuilt.
    doc.dispatch(test::down(5, 5));
    std::vector<std::string> const expected{"s", "b", "mid", "top"};
    ASSERT_EQ(named_ids(doc.hovered_info_chain()), expected) << c.name;
    c.change(doc);
    // Nothing is dispatched between this rebuild and the checks, so the rebuild itself has to
    // carry the hover and press over.
    recollect_blocks_from_current_dom(doc.impl());
    DocumentImpl const& d = doc.impl();
    EXPECT_EQ(named_ids(doc.hovered_info_chain()), expected) << c.name;
    EXPECT_TRUE(doc.hovered_info().valid) << c.name;
    // Matching ids alone would not prove the stored chain current, so it is compared with one
    // built afresh from the new block list.
    EXPECT_EQ(d.input.hover_chain, build_hover_chain(d.model.blocks, d.input.hovered_block)) << c.name;
    EXPECT_EQ(d.input.active_block, d.input.hovered_block) << c.name;
    EXPECT_EQ(d.input.active_chain, d.input.hover_chain) << c.name;
    doc.dispatch(test::up(5, 5));
    EXPECT_EQ(d.input.active_block, -1) << c.name;
    EXPECT_TRUE(d.input.active_chain.empty()) << c.name;
  }
}

// The mixed-case type checks that the password match ignores case. The value is blanked, not
// removed, so id, type, value and title still make four attributes.
TEST(HoverInfo, APasswordValueIsNeverHandedOut) {
  Document doc;
  test::load_page(doc, "<input id=p type=PassWord value=s3cret title=t><input id=t type=text value=shown>");
  auto value_of = [&](std::string_view id) {
    // Setting the hovered block directly avoids needing a layout or a pointer position for each
    // input.
    doc.impl().input.hovered_block = block_of(doc, id);
    for (auto const& [name, v] : doc.hovered_info().attrs)
      if (name == "value") return v;
    // The marker tells a missing value attribute from an empty one, which is what the password
    // field must give.
    return std::string("<absent>");
  };
  EXPECT_EQ(value_of("p"), "");
  // The text input is the counterpart: its value comes through, so blanking every value would fail
  // here.
  EXPECT_EQ(value_of("t"), "shown");
  doc.impl().input.hovered_block = block_of(doc, "p");
  EXPECT_EQ(doc.hovered_info().attrs.size(), 4u);  // the other attributes stay
}

}  // namespace
}  // namespace quorvex::detail

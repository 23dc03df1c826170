// Framework vector fields restacked after layout: the stacking decision with its margin, the
// channel width property, field rows, and the extra layout passes they cause (bounded).
#include <gtest/gtest.h>

#include <string>

#include "framework/document/controls/vector_fields.hpp"
#include "framework/document/model/blocks.hpp"
#include "layout_fixture.hpp"

namespace quorvex::detail {
namespace {

std::string vector_page(std::string const& vec_style, int channels = 3, std::string const& extra_css = "") {
  std::string html = "<style>.plx-vec{display:flex;column-gap:4px;height:10px;" + vec_style + "} " + extra_css +
                     "</style><div class=plx-vec id=v>";
  for (int c = 0; c < channels; ++c) html += "<div></div>";
  return html + "</div>";
}

bool has_class(Document& doc, std::string_view id, std::string_view token) {
  dom::Element* e = find_dom_element_by_id(doc.impl(), id);
  if (!e) return false;
  std::string const classes = " " + std::string(e->get_attribute("class")) + " ";
  return classes.find(" " + std::string(token) + " ") != std::string::npos;
}

TEST(VectorFields, StackWhenTheChannelsOverflowByMoreThanAPixel) {
  struct Case {
    int width;
    bool stacked;
  };
  // Three channels of 72 px and two gaps of 4 px need 224 px.
  for (Case c : {Case{224, false}, {223, false}, {222, true}}) {
    Document doc = test::load_document(vector_page("width:" + std::to_string(c.width) + "px"));
    doc.layout(800, 600, nullptr);
    EXPECT_EQ(has_class(doc, "v", "plx-vec--stacked"), c.stacked) << c.width;
  }
}

TEST(VectorFields, StackedVectorsNeedEightPixelsToSpareToGoBack) {
  for (int width : {230, 231}) {
    Document doc = test::load_document(vector_page("width:" + std::to_string(width) + "px"));
    dom::Element* v = find_dom_element_by_id(doc.impl(), "v");
    ASSERT_TRUE(set_element_class_now(doc.impl(), v, "plx-vec--stacked", true));
    doc.layout(800, 600, nullptr);
    EXPECT_EQ(has_class(doc, "v", "plx-vec--stacked"), width == 230) << width;
  }
}

TEST(VectorFields, ChannelWidthComesFromTheCustomProperty) {
  struct Case {
    char const* value;
    int width;
    bool stacked;
  };
  // 60 px channels need 188 px; "auto" falls back to 72 (224 px).
  for (Case c : {Case{"60px", 190, false}, {"60px", 186, true}, {"auto", 222, true}, {"auto", 230, false}}) {
    Document doc =
        test::load_document(vector_page("width:" + std::to_string(c.width) + "px;--plx-xform-minwidth:" + c.value));
    doc.layout(800, 600, nullptr);
    EXPECT_EQ(has_class(doc, "v", "plx-vec--stacked"), c.stacked) << c.value << " " << c.width;
  }
}

TEST(VectorFields, FieldRowsGiveTheRoomLeftBesideTheirLabel) {
  // A 400 px row with a 100 px label and a gap of 8: 292 px for three channels of 96 (296).
  Document doc = test::load_document(
      "<style>.plx-field{display:flex;column-gap:8px;width:400px} .label{width:100px;flex-shrink:0}"
      ".plx-vec{display:flex;column-gap:4px;--plx-xform-minwidth:96} .plx-vec>div{width:10px;height:10px}"
      "</style><div class=plx-field id=f><div class=label></div>"
      "<div class=plx-vec id=v><div></div><div></div><div></div></div></div>");
  doc.layout(800, 600, nullptr);
  EXPECT_TRUE(has_class(doc, "f", "plx-field--vec"));
  EXPECT_TRUE(has_class(doc, "f", "plx-field--vec-stacked"));
  EXPECT_TRUE(has_class(doc, "v", "plx-vec--stacked"));
}

TEST(VectorFields, AVectorWithoutChannelsCountsAsOne) {
  Document doc = test::load_document(vector_page("width:71px", 0));
  doc.layout(800, 600, nullptr);
  EXPECT_FALSE(has_class(doc, "v", "plx-vec--stacked"));  // 72 > 71 + 1 is false
  Document narrow = test::load_document(vector_page("width:70px", 0));
  narrow.layout(800, 600, nullptr);
  EXPECT_TRUE(has_class(narrow, "v", "plx-vec--stacked"));
}

TEST(VectorFields, TheNewClassesTakeEffectInTheSameLayout) {
  Document doc = test::load_document(vector_page(
      "width:100px", 3, ".plx-vec.plx-vec--stacked{flex-direction:column;height:auto} .plx-vec>div{height:10px}"));
  doc.layout(800, 600, nullptr);
  ASSERT_TRUE(has_class(doc, "v", "plx-vec--stacked"));
  // Stacked: three rows of 10 px.
  BlockList const& blocks = doc.impl().model.blocks;
  int const v = test::block_with_id(doc, "v");
  ASSERT_GE(v, 0);
  EXPECT_EQ(blocks[size_t(v) + 2].rect.y - blocks[size_t(v) + 1].rect.y, 10);
  // A second decision over the same boxes changes nothing.
  std::vector<std::vector<int>> children(blocks.size());
  std::vector<ComputedStyle> styles;
  for (size_t i = 0; i < blocks.size(); ++i) {
    if (blocks[i].parent >= 0) children[size_t(blocks[i].parent)].push_back(int(i));
    styles.push_back(doc.impl().styles.style_store.computed(blocks[i].element));
  }
  EXPECT_FALSE(update_plx_vec_compression(doc.impl(), ChildLists(children), StyleTable(styles)));
}

TEST(VectorFields, AVectorThatFlipsItsOwnRoomStillEndsItsLayout) {
  // Stacked, the vector is wide enough for a row; as a row, too narrow: every pass flips it.
  Document doc = test::load_document(vector_page("width:100px", 3, ".plx-vec.plx-vec--stacked{width:400px}"));
  doc.layout(800, 600, nullptr);
  doc.layout(700, 600, nullptr);
  EXPECT_GT(test::rect_of(doc, "v").w, 0);
}

}  // namespace
}  // namespace quorvex::detail

// The docking workspace's pointer gestures through Document::dispatch: floating panels moved and
// resized, splitters dragged, and the built-in layout of dock splits that survives a rewrite of
// their inline style.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "framework/document/document_impl.hpp"
#include "framework/document/model/blocks.hpp"
#include "quorvex/document.hpp"

namespace {

using quorvex::Document;
using quorvex::Rect;
namespace qd = quorvex::detail;

Rect rect_of(Document& doc, std::string_view id) {
  int32_t const b = qd::block_index_for_exact_element(doc.impl(), qd::find_dom_element_by_id(doc.impl(), id));
  return b >= 0 ? doc.impl().model.blocks[size_t(b)].rect : Rect{-1, -1, -1, -1};
}

// ---- the built-in layout of dock splits ----

// A nested vertical split whose whole inline style is replaced by a flex basis (what a splitter
// drag writes) keeps stacking its children: its layout comes from its classes as well.
TEST(DockSplitSheet, AWholeStyleRewriteOfANestedVerticalSplitKeepsStacking) {
  Document doc;
  doc.set_html(
      "<body><div class=plx-dock style='display:flex;width:400px;height:300px'>"
      "<div id=a style='flex:0 0 100px;min-width:0;min-height:0'></div>"
      "<div class=plx-splitter data-plx-splitter style='flex:0 0 4px'></div>"
      "<div id=v class='plx-dock plx-dock--v' style='display:flex;flex-direction:column;flex:1 1 0px;min-width:0'>"
      "<div id=top style='flex:0 0 100px;min-width:0;min-height:0'></div>"
      "<div class='plx-splitter plx-splitter--h' data-plx-splitter=h style='flex:0 0 4px'></div>"
      "<div id=bottom style='flex:1 1 0px;min-width:0;min-height:0'></div></div></div></body>");
  doc.layout(800, 600);
  Rect const top0 = rect_of(doc, "top"), bottom0 = rect_of(doc, "bottom");
  ASSERT_EQ(top0.x, bottom0.x);
  ASSERT_LT(top0.y, bottom0.y);

  ASSERT_TRUE(doc.set_attribute_by_id("v", "style", "flex:0 0 200px;min-width:0;min-height:0"));
  doc.layout(800, 600);
  Rect const v = rect_of(doc, "v"), top = rect_of(doc, "top"), bottom = rect_of(doc, "bottom");
  EXPECT_EQ(v.w, 200);
  EXPECT_EQ(top.x, v.x);
  EXPECT_EQ(bottom.x, v.x);
  EXPECT_EQ(top.w, 200);
  EXPECT_EQ(top.h, 100);
  EXPECT_EQ(bottom.y, top.y + 104);
  EXPECT_EQ(bottom.h, 300 - 104);
}

}  // namespace

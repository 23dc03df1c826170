// With QUORVEX_SETTLE_GLOBAL set (read once per process, so in a binary of its own) every
// structural change of a batch asks for a whole-document settle.
#include <gtest/gtest.h>

#include <cstdlib>

#include "doc_helpers.hpp"
#include "quorvex/view.hpp"

namespace {

using namespace quorvex::detail::test;

int const kGlobal = setenv("QUORVEX_SETTLE_GLOBAL", "", 1);

TEST(SettleGlobal, EveryStructuralChangeSettlesTheWholeDocument) {
  ASSERT_EQ(kGlobal, 0);
  quorvex::Document doc;
  doc.set_html("<div id=qvx-root></div>");
  quorvex::WidgetNode a;
  a.kind = quorvex::WidgetKind::Panel;
  a.tag = "div";
  a.element_id = "qvx-1";
  a.attrs = {{"id", "qvx-1"}};
  quorvex::ViewSink* sink = doc.begin_view_mutations();
  sink->create_element(a, nullptr, 0);
  EXPECT_TRUE(doc.impl().mutations.batch_global);
  EXPECT_TRUE(doc.impl().mutations.scoped_roots.empty());
  doc.end_view_mutations();
  EXPECT_GE(block_of(doc, "qvx-1"), 0);
}

}  // namespace

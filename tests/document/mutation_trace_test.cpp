// The mutation and settling traces, in a binary of their own: the switch is read once per
// process, so it is set (empty, which counts) before any test runs.
#include <gtest/gtest.h>

#include <cstdlib>

#include "block_dump.hpp"
#include "doc_helpers.hpp"
#include "quorvex/view.hpp"

namespace {

using namespace quorvex::detail::test;
using quorvex::Document;

// A namespace-scope variable with a run-time initialiser is set up before main starts the tests,
// so the switch is in place before any document can read it. setenv returns 0 on success, which
// the first test asserts, and its last argument replaces a value already in the environment.
int const kTraceOn = setenv("QUORVEX_MENU_TRACE", "", 1);

bool has(std::string const& text, std::string_view needle) { return text.find(needle) != std::string::npos; }

TEST(MutationTrace, ANoOpSetReturnsFalseAndPrintsNothing) {
  ASSERT_EQ(kTraceOn, 0);
  Document doc;
  doc.set_html("<style>.x{color:red}</style><div id=a class=x>t</div>");
  // Capturing starts after the load, so only lines printed by the calls below are compared.
  testing::internal::CaptureStderr();
  EXPECT_FALSE(doc.set_attribute_by_id("a", "class", "x"));
  EXPECT_FALSE(doc.remove_attribute_by_id("a", "title"));
  doc.begin_view_mutations();
  doc.end_view_mutations();  // an empty batch settles without a line
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(MutationTrace, AnUnreferencedDataAttributeOnlyDirtiesARectangle) {
  Document doc;
  doc.set_html("<style>.x{color:red}</style><div id=a>t</div>");
  // A rectangle set by hand gives the repaint a known, non-empty area without running a layout.
  doc.impl().model.blocks[size_t(block_of(doc, "a"))].rect = {0, 0, 30, 10};
  doc.impl().frame.dirty_rects.clear();
  testing::internal::CaptureStderr();
  ASSERT_TRUE(doc.set_attribute_by_id("a", "data-x", "1"));
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(has(err, "rematch=")) << err;
  EXPECT_FALSE(has(err, "TAIL")) << err;
  EXPECT_FALSE(has(err, "[reveal]")) << err;
  ASSERT_FALSE(doc.impl().frame.dirty_rects.empty());
  EXPECT_EQ(doc.impl().frame.dirty_rects[0], (quorvex::Rect{0, 0, 30, 10}));
  EXPECT_TRUE(doc.impl().frame.relayout_roots.empty());
}

// The paragraph is re-matched when the class is written and its block restyles at settle: no
// subtree is re-matched there.
TEST(MutationTrace, AClassChangeInABatchRestylesTheMarkedBlockAtSettle) {
  Document doc;
  doc.set_html("<style>.on p{color:#ff0000}</style><div id=a><p id=p>x</p></div>");
  testing::internal::CaptureStderr();
  doc.begin_view_mutations();
  doc.set_attribute_by_id("a", "class", "on");
  doc.end_view_mutations();
  std::string err = testing::internal::GetCapturedStderr();
  // One attribute write, no subtree root and one marked block, the paragraph. The needle stops
  // after "restyled=" because the count behind it is not part of this check.
  EXPECT_TRUE(has(err, "[batch] attr settle ops=1 roots=0 marks=1 restyled=")) << err;
  EXPECT_EQ(colour_of(doc, "p"), 0xff0000ffu);
}

TEST(MutationTrace, AChangeThatCanAlterGeneratedContentRefreshesTheWholeDocument) {
  Document doc;
  doc.set_html("<style>.on::after{content:'!'}</style><div id=a>t</div>");
  testing::internal::CaptureStderr();
  doc.begin_view_mutations();
  doc.set_attribute_by_id("a", "class", "on");
  doc.end_view_mutations();
  std::string err = testing::internal::GetCapturedStderr();
  // A ::after rule can add or drop a block, so the batch settles as a structure change with a
  // re-match of everything. The line of the attribute settle must be absent: the batch takes one
  // path or the other.
  EXPECT_TRUE(has(err, "[settle]   rematch(all)=")) << err;
  EXPECT_TRUE(has(err, "[batch] structure-changed took ")) << err;
  EXPECT_FALSE(has(err, "attr settle")) << err;
  EXPECT_NE(dump_blocks(doc.impl()).find("\"!\""), std::string::npos);
}

TEST(MutationTrace, StructuralChangesSettleTheirFoldedRoots) {
  Document doc;
  doc.set_html("<div id=qvx-root><div id=inner></div></div>");
  quorvex::WidgetNode a, b;
  a.kind = b.kind = quorvex::WidgetKind::Panel;
  a.tag = b.tag = "div";
  a.element_id = "qvx-1";
  b.element_id = "qvx-2";
  testing::internal::CaptureStderr();
  quorvex::ViewSink* sink = doc.begin_view_mutations();
  sink->create_element(a, nullptr, 0);
  // b goes inside a, which is itself new in this batch. Its root folds into that of a, so two
  // creations settle as one root.
  sink->create_element(b, &a, 0);
  doc.end_view_mutations();
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(has(err, "[batch] SCOPED structure roots=1 rematch=")) << err;
}

TEST(MutationTrace, EndingABatchThatIsNotOpenIsReportedUnderTheCheck) {
  Document doc;
  doc.set_html("<div>x</div>");
  testing::internal::CaptureStderr();
  doc.end_view_mutations();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  // Unlike the trace switch, this one is not fixed at first use: the same call was silent just
  // before and reports once the variable is set.
  setenv("QUORVEX_ATTR_CHECK", "1", 1);
  testing::internal::CaptureStderr();
  doc.end_view_mutations();
  std::string err = testing::internal::GetCapturedStderr();
  // Unset before the comparison, so the variable does not stay on for other tests in this process,
  // whatever the outcome.
  unsetenv("QUORVEX_ATTR_CHECK");
  EXPECT_EQ(err, "[attrcheck] end_view_mutations: batch NOT active (early return)\n");
}

}  // namespace

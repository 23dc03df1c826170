// Document lookups and the attribute-list check: descendant searches, by-id calls, keyframe sets,
// the focused text control, and the check's report lines with and without its switch.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <regex>

#include "doc_helpers.hpp"
#include "dom/ids.hpp"
#include "framework/document/model/lookups.hpp"

namespace {

using namespace quorvex::detail;
using namespace quorvex::detail::test;
using quorvex::Block;
using quorvex::Document;

// ---- lookups ----

TEST(Lookups, DescendantSearchesArePreOrderAndIncludeTheElement) {
  Document doc;
  // The nested input lies deeper than its rival but comes earlier in the document, so a search
  // level by level would return the wrong one.
  doc.set_html(
      "<div id=root><div id=a><span><input id=deep></span></div><input id=shallow><p id=p>x</p></div>"
      "<input id=alone>");
  quorvex::dom::Element* root = element_by_id(doc, "root");
  EXPECT_EQ(first_descendant_input(root), element_by_id(doc, "deep"));  // depth first, before the later sibling
  EXPECT_EQ(first_descendant_input(element_by_id(doc, "alone")), element_by_id(doc, "alone"));
  EXPECT_EQ(first_descendant_input(element_by_id(doc, "p")), nullptr);
  EXPECT_EQ(first_descendant_input(nullptr), nullptr);
  EXPECT_EQ(first_descendant_tag(root, "p"), element_by_id(doc, "p"));
  EXPECT_EQ(first_descendant_tag(root, "P"), nullptr);  // exact comparison
}

// By-id calls naming elements spread over a page: twice the page with twice the calls takes about
// twice the work of finding the elements (counted in the id index's steps), not four times; and
// each call finds its element.
TEST(Lookups, ByIdCallsFindTheirElementsWithoutAWalkOfThePage) {
  // Holds the index steps for the small and the doubled page. The ratio of the two is what counts,
  // so the test does not depend on the speed of the machine.
  uint64_t work[2] = {};
  for (int twice = 0; twice < 2; ++twice) {
    // 2000 rows, then 4000. The loop below visits every tenth row, so the visits double too, from
    // 200 to 400; a scan of the page per call would cost about four times as much.
    int const n = 2000 << twice;
    std::string html = "<body><ul>";
    for (int i = 0; i < n; ++i)
      html += "<li id=r" + std::to_string(i) + "><span id=s" + std::to_string(i) + ">t</span></li>";
    Document doc;
    doc.set_html(html + "</ul></body>");
    // The counter is not tied to a document and keeps what earlier work added, so only the
    // difference is used.
    uint64_t const before = quorvex::dom::id_index_steps();
    for (int i = 0; i < n; i += 10) {
      std::string const row = "r" + std::to_string(i), span = "s" + std::to_string(i);
      ASSERT_TRUE(doc.set_attribute_by_id(row, "class", "on"));
      ASSERT_TRUE(doc.remove_attribute_by_id(row, "class"));
      ASSERT_TRUE(doc.set_text_by_id(span, "u" + std::to_string(i)));
      ASSERT_TRUE(doc.weak_handle_valid(doc.weak_handle_for_id(span)));
      doc.find_element_rect("#" + span);
    }
    work[twice] = quorvex::dom::id_index_steps() - before;
    // Checked after the reading is taken, so these lookups do not count towards the work. The
    // changed text and the missing class show that the calls reached the right elements and that
    // the attribute removal took hold.
    for (int i = 0; i < n; i += 10) {
      quorvex::dom::Element* span = element_by_id(doc, "s" + std::to_string(i));
      ASSERT_NE(span, nullptr);
      EXPECT_EQ(span->text_content(), "u" + std::to_string(i));
      EXPECT_FALSE(span->parent_element()->has_attribute("class"));
    }
  }
  // Without this, a counter that never moved would satisfy the ratio below with zero on both
  // sides.
  EXPECT_GT(work[0], 0u);
  // The limit of 2.5 lies between the factor 2 of direct lookups and the factor 4 of page scans,
  // leaving some room for uneven index chains.
  EXPECT_LE(double(work[1]), 2.5 * double(work[0])) << "id steps " << work[0] << " then " << work[1];
}

TEST(Lookups, KeyframeSetsByNameIdButNeverForZero) {
  Document doc;
  doc.set_html("<style>@keyframes spin{to{opacity:0}} @keyframes fade{from{opacity:1}}</style><div>x</div>");
  auto& d = doc.impl();
  ASSERT_EQ(d.styles.rules.keyframe_sets.size(), 2u);
  uint32_t fade = animation_name_id("fade");
  ASSERT_NE(find_keyframes(d, fade), nullptr);
  EXPECT_EQ(find_keyframes(d, fade)->name_id, fade);
  EXPECT_EQ(find_keyframes(d, animation_name_id("nope")), nullptr);
  // Gives a real set the id 0, so a plain comparison would find it. The lookup must still answer
  // null, which means zero is turned away before the sets are compared.
  d.styles.rules.keyframe_sets[0].name_id = 0;
  EXPECT_EQ(find_keyframes(d, 0), nullptr);
}

TEST(Lookups, TheFocusedTextControl) {
  Document doc;
  doc.set_html("<input id=t><button id=b>go</button>");
  auto& d = doc.impl();
  // Points at a real block to begin with, so the null seen after a failed call proves that the
  // function clears its output instead of leaving it alone.
  Block* block = &d.model.blocks[0];
  d.input.focused_block = block_of(doc, "b");
  EXPECT_FALSE(focused_text_control(d, block));
  EXPECT_EQ(block, nullptr);
  d.input.focused_block = block_of(doc, "t");
  ASSERT_TRUE(focused_text_control(d, block));
  EXPECT_EQ(block, &d.model.blocks[size_t(block_of(doc, "t"))]);
  // Far past the end of the block list: a stale focus index has to be range-checked before it is
  // used.
  d.input.focused_block = 9999;
  EXPECT_FALSE(focused_text_control(d, block));
  EXPECT_EQ(block, nullptr);
}

// ---- the attribute-list check ----

std::string report(Document& doc, std::string_view site) {
  // The check writes to a C stream, so a temporary file catches its report. The rewind is needed
  // before reading back what was just written, and tmpfile removes the file when it is closed.
  std::FILE* f = std::tmpfile();
  validate_attr_lists(doc.impl(), site, f);
  std::rewind(f);
  std::string out;
  // The character is kept as an int, because EOF has to stay distinct from every possible byte.
  for (int c; (c = std::fgetc(f)) != EOF;) out += char(c);
  std::fclose(f);
  return out;
}

// An element with `count` attributes: id, class, then data-a2 ... data-a<count-1>.
std::string many_attributes(char const* id, int count) {
  std::string html = std::string("<div id=") + id + " class='k l'";
  // Counting starts at 2 because id and class are the first two attributes. A count of 64 thus
  // adds data-a2 to data-a63.
  for (int i = 2; i < count; ++i) html += " data-a" + std::to_string(i) + "=v" + std::to_string(i);
  return html + "></div>";
}

TEST(AttrCheck, AHealthyDocumentGivesOnlyTheSummary) {
  Document doc;
  std::string html;
  for (int i = 0; i < 12; ++i) html += "<div class=c></div>";
  doc.set_html(html);
  ASSERT_EQ(doc.impl().model.blocks.size(), 12u);
  EXPECT_EQ(report(doc, "end-view-mutations"), "[attrcheck:end-view-mutations] swept 12 blocks, 0 corrupt\n");
}

// The attribute chain is walked up to a fixed number of steps, so a loop in it cannot hang the
// check. The price is that a sound list of 65 is reported in the same words as a cyclic one, while
// 64 still passes.
TEST(AttrCheck, SixtyFourAttributesPassAndSixtyFiveAreTooLong) {
  Document doc;
  doc.set_html(many_attributes("ok", 64) + many_attributes("long", 65));
  std::string out = report(doc, "layout-entry");
  int32_t bad = block_of(doc, "long");
  std::regex corrupt("^\\[attrcheck:layout-entry\\] CORRUPT block=" + std::to_string(bad) +
                     " tag=div id=long cls=k l  elem=0x[0-9a-f]+ ntype=1 nlocal=[0-9]+ first=0x[0-9a-f]+ "
                     "last=0x[0-9a-f]+: chain too long/cyclic\n");
  EXPECT_TRUE(std::regex_search(out, corrupt)) << out;
  // The first attribute is the id, whose value is long; it has no predecessor and belongs to the
  // element being described. A null pointer prints as 0x0 or (nil) depending on the C library, so
  // both are accepted.
  std::regex attr(
      "\n    attr\\[0\\]=0x[0-9a-f]+ name=[0-9]+ owner=0x[0-9a-f]+\\(self\\) prev=(0x0|\\(nil\\)) "
      "next=0x[0-9a-f]+ value=long\n");
  EXPECT_TRUE(std::regex_search(out, attr)) << out;
  EXPECT_NE(out.find("    attr[7]="), std::string::npos);
  EXPECT_EQ(out.find("    attr[8]="), std::string::npos);  // eight attributes at most
  EXPECT_NE(out.find("\n[attrcheck:layout-entry] swept 2 blocks, 1 corrupt\n"), std::string::npos) << out;
}

// The limit applies to the detailed descriptions, not to the sweep: with 70 attributes on each of
// four blocks, three are described and the summary still counts four.
TEST(AttrCheck, OnlyTheFirstThreeCorruptBlocksAreDescribed) {
  Document doc;
  std::string html;
  for (int i = 0; i < 4; ++i) html += many_attributes(("b" + std::to_string(i)).c_str(), 70);
  doc.set_html(html);
  std::string out = report(doc, "s");
  size_t described = 0;
  for (size_t at = out.find("CORRUPT"); at != std::string::npos; at = out.find("CORRUPT", at + 1)) ++described;
  EXPECT_EQ(described, 3u);
  EXPECT_NE(out.find("value=b0\n"), std::string::npos);
  EXPECT_NE(out.find("[attrcheck:s] swept 4 blocks, 4 corrupt\n"), std::string::npos);
}

// The switch is read once per process, so each case runs in a fresh process of its own.
void sweep_with_switch(char const* value) {
  // The variable has to be set before the first check in this process, since a later change would
  // go unnoticed.
  if (value)
    setenv("QUORVEX_ATTR_CHECK", value, 1);
  else
    unsetenv("QUORVEX_ATTR_CHECK");
  Document doc;
  doc.set_html("<div></div><div></div>");
  debug_validate_attr_lists(doc.impl(), "begin-view-mutations");
  // Ends the child process with the code the caller expects; what it wrote to stderr is matched
  // there against the pattern.
  std::exit(0);
}

TEST(AttrCheckSwitch, WritesOnlyWhenSet) {
  // This style starts the test program anew for each case. A plain fork would inherit a switch
  // value that the parent had already read.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(sweep_with_switch(nullptr), ::testing::ExitedWithCode(0), "^$");
  EXPECT_EXIT(sweep_with_switch(""), ::testing::ExitedWithCode(0),
              "^\\[attrcheck:begin-view-mutations\\] swept 2 blocks, 0 corrupt\n$");
}

}  // namespace

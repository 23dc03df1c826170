// Virtual lists and trees: the windows of options and provider lists (built rows, spacers, the
// list's own size), slot reuse across scrolls, the tree rows' markup, sizes that cannot be
// computed with, and the row actions that reach the provider through the list's change handler.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/app/view/virtual_window.hpp"
#include "view_test_support.hpp"

namespace {

using namespace quorvex;
using namespace quorvex::testing_support;

double const kInf = std::numeric_limits<double>::infinity();
double const kNaN = std::numeric_limits<double>::quiet_NaN();

std::string attr(WidgetNode const& n, std::string_view name) {
  WidgetAttribute const* a = n.find_attr(name);
  return a ? a->value : "<none>";
}

// The list's children: the two spacers around the rows.
struct Built {
  // This pointer and those in `rows` lead into the view's own widget tree, so the view must
  // outlive them, and values needed after another rebuild have to be copied out first.
  WidgetNode const* list = nullptr;
  std::string lead;   // the leading spacer's style
  std::string trail;  // the trailing spacer's style
  std::vector<WidgetNode const*> rows;
  std::vector<std::size_t> indices;  // "data-index" of each row

  // The first and last children are taken as the spacers by position alone. When a row callback
  // has closed the list early there is no trailing spacer, so the last row lands in `trail` and is
  // missing from `rows` and `indices`.
  explicit Built(WidgetNode const* node) : list(node) {
    // A null list or one with fewer than two children leaves the other fields empty, so a test
    // sees empty rows instead of a crash here.
    if (!list || list->children.size() < 2) return;
    lead = attr(list->children.front(), "style");
    trail = attr(list->children.back(), "style");
    for (std::size_t i = 1; i + 1 < list->children.size(); ++i) {
      rows.push_back(&list->children[i]);
      indices.push_back(std::stoull(attr(list->children[i], "data-index")));
    }
  }
};

// The range is half-open, like the windows it is compared with: range(48, 62) holds 48 to 61, 14
// values. It is empty when `first` is not below `end`.
std::vector<std::size_t> range(std::size_t first, std::size_t end) {
  std::vector<std::size_t> out;
  for (std::size_t i = first; i < end; ++i) out.push_back(i);
  return out;
}

// A View whose scroll provider answers one geometry for the list named "rows".
struct ScrolledView {
  View view;
  ScrollGeometry geometry;
  // The tests read this to check that a list asks once per build, and for which axis: "rows/0" is
  // the vertical question and "rows/1" the horizontal one.
  std::vector<std::string> asked;  // "name/axis" of every question

  // The provider captures `this`, so the object has to stay where it was constructed. It reads
  // `geometry` at the time of the question, which lets a test change the position between two
  // rebuilds.
  ScrolledView() {
    view.set_scroll_provider([this](std::string_view name, Axis axis) {
      asked.push_back(std::string(name) + "/" + std::to_string(int(axis)));
      return name == "rows" ? geometry : ScrollGeometry{};
    });
  }
  // The third member marks the geometry as found. It is set here even for a zero viewport, which
  // is how a test tells "found, but without an extent" from "not found".
  void scroll(int64_t offset, double viewport) { geometry = {offset, viewport, true}; }
};

// A provider of `count` rows of text "row <i>", recording the calls of its actions.
struct TestList {
  VirtualListProvider provider;
  std::vector<std::string> calls;

  // The count is captured by value and stays fixed, while the action callbacks write to `calls`
  // through `this`, so a TestList must not move once its provider is in use. The modifier is
  // logged as its integer value, as in "activate 7 2".
  explicit TestList(std::size_t count) {
    provider.item_count = [count] { return count; };
    provider.item_text = [](std::size_t i) { return "row " + std::to_string(i); };
    provider.activate = [this](std::size_t i, SelectMod mod) {
      calls.push_back("activate " + std::to_string(i) + " " + std::to_string(int(mod)));
    };
    provider.set_checked = [this](std::size_t i, bool on) {
      calls.push_back("check " + std::to_string(i) + " " + (on ? "1" : "0"));
    };
  }
};

// Every call reaches both sinks.
struct TeeSink : ViewSink {
  // The sinks are held by reference and not owned, so both must outlive the tee. Calls go to `a`
  // first and then to `b`, with the same arguments.
  ViewSink& a;
  ViewSink& b;
  TeeSink(ViewSink& first, ViewSink& second) : a(first), b(second) {}
  void create_element(WidgetNode const& n, WidgetNode const* p, std::size_t i) override {
    a.create_element(n, p, i);
    b.create_element(n, p, i);
  }
  void create_text(WidgetNode const& n, WidgetNode const* p, std::size_t i) override {
    a.create_text(n, p, i);
    b.create_text(n, p, i);
  }
  void create_raw_html(WidgetNode const& n, WidgetNode const* p, std::size_t i) override {
    a.create_raw_html(n, p, i);
    b.create_raw_html(n, p, i);
  }
  void remove(WidgetNode const& n) override {
    a.remove(n);
    b.remove(n);
  }
  void set_text(WidgetNode const& n, std::string_view t) override {
    a.set_text(n, t);
    b.set_text(n, t);
  }
  void set_raw_html(WidgetNode const& n, std::string_view t) override {
    a.set_raw_html(n, t);
    b.set_raw_html(n, t);
  }
  void set_attribute(WidgetNode const& n, std::string_view k, std::string_view v) override {
    a.set_attribute(n, k, v);
    b.set_attribute(n, k, v);
  }
  void remove_attribute(WidgetNode const& n, std::string_view k) override {
    a.remove_attribute(n, k);
    b.remove_attribute(n, k);
  }
};

// The list is always named "rows", the name that ScrolledView answers for and that `send` looks
// up. The reference is taken inside the build and resolved to a node after the rebuild has ended,
// when the list has its full set of children.
Built build_list(View& view, VirtualListProvider& provider, Axis axis = Axis::Vertical) {
  WidgetRef ref;
  view.rebuild(nullptr, [&](View& v) { ref = v.virtual_list("rows", provider, axis); });
  return Built(ref.node());
}

// --- Options list ----------------------------------------------------------------------------

TEST(OptionsList, TheWindowAroundTheVisibleRowsIsBuiltBetweenSpacers) {
  View v;
  VirtualListOptions o;
  o.item_count = 100;
  o.first_item = 50;
  o.visible_items = 10;
  o.overscan = 2;
  o.item_size = 24;
  // Collects the indices passed to the row callback, so the test also proves that it runs once per
  // built row, in ascending order.
  std::vector<std::size_t> built;
  WidgetRef ref;
  v.rebuild(nullptr, [&](View& view) {
    ref = view.virtual_list("opts", o, [&](View& inner, std::size_t i) {
      built.push_back(i);
      inner.text("item " + std::to_string(i));
    });
  });
  Built b(ref.node());
  ASSERT_NE(b.list, nullptr);
  EXPECT_EQ(b.indices, range(48, 62));
  EXPECT_EQ(built, range(48, 62));
  for (std::size_t k = 0; k < b.rows.size(); ++k) {
    // Rows of an options list are keyed by their item index, not by their place in the window, so
    // item 48 has the key "__row-48" wherever the window starts.
    EXPECT_EQ(b.rows[k]->id, keyed_id(b.list->id, WidgetKind::Container, "__row-" + std::to_string(48 + k)));
    EXPECT_EQ(attr(*b.rows[k], "style"), "min-height:24px");
    EXPECT_EQ(attr(*b.rows[k], "role"), "listitem");
    ASSERT_EQ(b.rows[k]->children.size(), 1u);
    EXPECT_EQ(b.rows[k]->children[0].text, "item " + std::to_string(48 + k));
  }
  // The three heights follow from the window 48 to 61: 48 rows before it give 48 * 24 = 1152, the
  // 38 rows after it give 912, and the list itself is as tall as its 10 visible rows, 240, without
  // the overscan.
  EXPECT_EQ(b.lead, "height:1152px");
  EXPECT_EQ(b.trail, "height:912px");
  EXPECT_EQ(attr(*b.list, "style"), "height:240px");
  EXPECT_EQ(attr(*b.list, "class"), "qvx-virtual-list");
  EXPECT_EQ(b.list->kind, WidgetKind::VirtualList);
  for (auto [name, value] : {std::pair{"data-qvx-widget", "virtual-list"},
                             {"role", "list"},
                             {"data-item-count", "100"},
                             {"data-first-item", "50"},
                             {"data-visible-items", "10"},
                             {"data-overscan", "2"},
                             {"data-item-size", "24"}}) {
    EXPECT_EQ(attr(*b.list, name), value) << name;
  }
  EXPECT_EQ(b.list->name, "opts");
}

TEST(OptionsList, AWindowPastTheEndBuildsTheOverscanBeforeIt) {
  View v;
  VirtualListOptions o;
  o.item_count = 100;
  // A first item of 200 is clamped to the count, 100, so no row is visible. The default overscan
  // of 2 still reaches back to rows 98 and 99, and the 98 rows before them make a lead of 98 * 24
  // = 2352.
  o.first_item = 200;
  o.visible_items = 10;
  WidgetRef ref;
  v.rebuild(nullptr, [&](View& view) { ref = view.virtual_list("opts", o, {}, "extra"); });
  Built b(ref.node());
  EXPECT_EQ(b.indices, (std::vector<std::size_t>{98, 99}));
  // With no visible row the list gets no height style at all, rather than a height of 0px.
  EXPECT_EQ(attr(*b.list, "style"), "<none>");
  EXPECT_EQ(b.lead, "height:2352px");
  EXPECT_EQ(b.trail, "height:0px");
  EXPECT_EQ(attr(*b.list, "class"), "qvx-virtual-list extra");
  // The style goes when the window empties on a rebuild.
  o.first_item = 0;
  v.rebuild(nullptr, [&](View& view) { ref = view.virtual_list("opts", o, {}); });
  EXPECT_EQ(attr(*ref.node(), "style"), "height:240px");
  o.item_count = 0;
  v.rebuild(nullptr, [&](View& view) { ref = view.virtual_list("opts", o, {}); });
  Built empty(ref.node());
  EXPECT_EQ(attr(*empty.list, "style"), "<none>");
  EXPECT_TRUE(empty.rows.empty());
  EXPECT_EQ(empty.lead, "height:0px");
  EXPECT_EQ(empty.trail, "height:0px");
}

TEST(OptionsList, ListedSizesComeFirstAndUnusableSizesAreRepaired) {
  struct Case {
    double item_size;
    // Sizes for the first rows by index; rows beyond the end of the vector use `item_size`.
    std::vector<double> item_sizes;
    char const* data_size;
    char const* lead;
    char const* height;
    char const* trail;
  };
  // 10 rows, first 3, 2 visible, overscan 1: rows 2 to 5 built.
  for (Case const& c : {
           // Traced for this case: the lead is rows 0 and 1, 5 + 6 = 11; the list's height is rows
           // 3 and 4, 8 from the vector plus the default 10; the trail is rows 6 to 9 at 10 each.
           // In the next case the -6 adds nothing to the lead, leaving 5, and the NaN belongs to
           // row 2, which is built and so counts in neither spacer nor height.
           Case{10, {5, 6, 7, 8}, "10", "height:11px", "height:18px", "height:40px"},
           Case{10, {5, -6, kNaN, 8}, "10", "height:5px", "height:18px", "height:40px"},
           Case{0, {}, "1", "height:2px", "height:2px", "height:4px"},
           Case{-5, {}, "1", "height:2px", "height:2px", "height:4px"},
           Case{kNaN, {}, "1", "height:2px", "height:2px", "height:4px"},
           Case{0.25, {}, "1", "height:2px", "height:2px", "height:4px"},
           Case{kInf, {}, "1e+06", "height:2000000px", "height:2000000px", "height:4000000px"},
       }) {
    View v;
    VirtualListOptions o;
    o.item_count = 10;
    o.first_item = 3;
    o.visible_items = 2;
    o.overscan = 1;
    o.item_size = c.item_size;
    o.item_sizes = c.item_sizes;
    WidgetRef ref;
    v.rebuild(nullptr, [&](View& view) { ref = view.virtual_list("opts", o, {}); });
    Built b(ref.node());
    SCOPED_TRACE(c.item_size);
    EXPECT_EQ(b.indices, range(2, 6));
    // The attribute and the pixel styles use different number formats: the largest size, one
    // million, reads "1e+06" here but is written out in full in the heights.
    EXPECT_EQ(attr(*b.list, "data-item-size"), c.data_size);
    EXPECT_EQ(b.lead, c.lead);
    EXPECT_EQ(attr(*b.list, "style"), c.height);
    EXPECT_EQ(b.trail, c.trail);
  }
}

TEST(OptionsList, HugeCountsAndOverscansStayWithinTheWindow) {
  View v;
  VirtualListOptions o;
  o.item_count = std::size_t(1) << 62;
  o.first_item = SIZE_MAX;
  o.visible_items = SIZE_MAX;
  o.overscan = SIZE_MAX;
  // The window is computed directly, without building, since it would span 2^62 rows. Adding the
  // visible count or the overscan to the first item would wrap around SIZE_MAX, so the ends have
  // to saturate: `begin` at 0 and the others at the count.
  detail::OptionsWindow const w = detail::options_window(o);
  EXPECT_EQ(w.first, o.item_count);
  EXPECT_EQ(w.visible_end, o.item_count);
  EXPECT_EQ(w.begin, 0u);
  EXPECT_EQ(w.end, o.item_count);
  // A small window into a huge list: the trailing spacer is computed, not summed row by row.
  o.item_count = 1'000'000'000'000;
  // Rows 1000 to 1002 are visible and one more is built on either side, giving 999 to 1003. The
  // lead is 999 * 24 = 23976 and the trail (10^12 - 1004) * 24 = 23999999975904, which a double
  // still holds exactly.
  o.first_item = 1000;
  o.visible_items = 3;
  o.overscan = 1;
  WidgetRef ref;
  v.rebuild(nullptr, [&](View& view) { ref = view.virtual_list("opts", o, {}); });
  Built b(ref.node());
  EXPECT_EQ(b.indices, range(999, 1004));
  EXPECT_EQ(b.lead, "height:23976px");
  EXPECT_EQ(b.trail, "height:23999999975904px");
}

TEST(OptionsList, RowCallbacksMayLeaveNodesOpenOrCloseTheList) {
  View v;
  VirtualListOptions o;
  o.item_count = 10;
  o.visible_items = 4;
  o.overscan = 0;
  WidgetRef ref;
  // Left open: closed with the row, so every row is a sibling of the others.
  v.rebuild(nullptr, [&](View& view) {
    ref = view.virtual_list("opts", o, [](View& in, std::size_t i) {
      // The span is never closed by the callback. If the list did not close it together with the
      // row, row 1 would be built inside the span of row 0.
      open(in, WidgetKind::Container, "span", {}, true);
      in.text(std::to_string(i));
    });
    view.text("after");
  });
  Built open_rows(ref.node());
  EXPECT_EQ(open_rows.indices, range(0, 4));
  EXPECT_EQ(open_rows.trail, "height:144px");
  EXPECT_EQ(v.root().children.back().text, "after");
  // Closing the list from row 1 ends the rows there; what follows lands after the list.
  v.rebuild(nullptr, [&](View& view) {
    ref = view.virtual_list("opts", o, [](View& in, std::size_t i) {
      // Closing down to depth 1 leaves just the root open. The list has to notice that its own
      // node is no longer open and stop, or rows 2 and 3 would be added to the root.
      if (i == 1) in.close_to(1);  // closes the row and the list
    });
    view.text("after");
  });
  ASSERT_TRUE(ref);
  WidgetNode const* list = ref.node();
  // No trailing spacer is added to a list that is already closed, so the children are read
  // directly; Built would take row 1 for that spacer.
  ASSERT_EQ(list->children.size(), 3u);  // the leading spacer and rows 0 and 1
  EXPECT_EQ(attr(list->children[2], "data-index"), "1");
  EXPECT_EQ(v.root().children.back().text, "after");
}

TEST(OptionsList, RowsKeepTheirIdentityWhenTheWindowMoves) {
  View v;
  VirtualListOptions o;
  o.item_count = 50;
  o.first_item = 10;
  o.visible_items = 4;
  MirrorSink mirror;
  // Holds the first element id seen for an item index; the map is kept across the rebuilds.
  std::map<std::size_t, std::string> element_ids;
  // With the default overscan of 2 the windows are 8 to 15, 9 to 16, 12 to 19 and 1 to 8. Row 8
  // leaves after the first window and returns in the last, so its element id must come out the
  // same even after its removal.
  for (std::size_t first : {10, 11, 14, 3}) {
    o.first_item = first;
    WidgetRef ref;
    v.rebuild(&mirror, [&](View& view) {
      ref = view.virtual_list("opts", o, [](View& in, std::size_t i) { in.text(std::to_string(i)); });
    });
    mirror.expect_mirrors(v);
    Built b(ref.node());
    EXPECT_EQ(b.indices, range(first - 2, first + 6));
    for (std::size_t k = 0; k < b.rows.size(); ++k) {
      // `emplace` does not replace an existing entry, so an index met again is compared with the
      // id from its first appearance.
      auto const at = element_ids.emplace(b.indices[k], b.rows[k]->element_id).first;
      EXPECT_EQ(at->second, b.rows[k]->element_id) << b.indices[k];
    }
  }
}

// --- Provider list ---------------------------------------------------------------------------

TEST(ProviderList, TheWindowFollowsTheScrollPosition) {
  ScrolledView s;
  TestList list(1000);
  // An offset of 2400 at 24px puts row 100 at the top, and 240px hold 10 rows. The window starts 2
  // rows before the first visible one and ends at 100 + 10 + 4 = 114, leaving 98 * 24 = 2352 above
  // and 886 * 24 = 21264 below.
  s.scroll(2400, 240);
  Built b = build_list(s.view, list.provider);
  ASSERT_NE(b.list, nullptr);
  EXPECT_EQ(b.indices, range(98, 114));
  for (std::size_t n = 0; n < b.rows.size(); ++n) {
    // Unlike the options list, rows here are keyed by their position in the window. Scrolling
    // therefore hands the same slots other items instead of removing and creating elements.
    EXPECT_EQ(b.rows[n]->id, keyed_id(b.list->id, WidgetKind::Container, "__slot-" + std::to_string(n)));
    EXPECT_EQ(attr(*b.rows[n], "class"), "qvx-virtual-list__row plx-list__item");
    EXPECT_EQ(attr(*b.rows[n], "style"), "height:24px;flex:0 0 24px");
    EXPECT_EQ(attr(*b.rows[n], "aria-selected"), "false");
    ASSERT_EQ(b.rows[n]->children.size(), 1u);
    EXPECT_EQ(b.rows[n]->children[0].text, "row " + std::to_string(98 + n));
  }
  EXPECT_EQ(b.lead, "height:2352px");
  EXPECT_EQ(b.trail, "height:21264px");
  EXPECT_EQ(attr(*b.list, "class"), "qvx-virtual-list qvx-virtual-list--vertical");
  for (auto [name, value] : {std::pair{"data-qvx-widget", "virtual-list"},
                             {"data-qvx-virtual", "list"},
                             {"role", "list"},
                             {"data-plx-select", "multi"},
                             {"data-item-count", "1000"},
                             {"data-first-item", "100"}}) {
    EXPECT_EQ(attr(*b.list, name), value) << name;
  }
  EXPECT_EQ(s.asked, std::vector<std::string>{"rows/0"});
}

TEST(ProviderList, WithoutAViewportUpTo98RowsFollowTheFirst) {
  TestList list(1000);
  View plain;  // no scroll provider
  Built b = build_list(plain, list.provider);
  EXPECT_EQ(b.indices, range(0, 98));
  EXPECT_EQ(b.lead, "height:0px");
  EXPECT_EQ(b.trail, "height:" + format_px(902 * 24.0));
  ScrolledView s;
  s.geometry = {4800, 0, false};  // not found: the offset is not used either
  EXPECT_EQ(build_list(s.view, list.provider).indices, range(0, 98));
  // Offset 4800 is row 200, so the window runs from 198 to 200 + 98. With the two rows before the
  // first one this makes 100 rows, the most that is built without a known viewport.
  s.scroll(4800, 0);  // found, no extent: the offset counts
  EXPECT_EQ(build_list(s.view, list.provider).indices, range(198, 298));
}

TEST(ProviderList, ScrollsPastTheRangeAreClampedToTheLastRows) {
  ScrolledView s;
  TestList list(1000);
  // The content is 1000 * 24 = 24000px tall, so the last useful offset is 24000 - 240 = 23760,
  // which is row 990. The larger offsets must give the same window, and INT64_MAX must not
  // overflow on the way there.
  for (int64_t offset : {int64_t(23760), int64_t(1) << 40, INT64_MAX}) {
    s.scroll(offset, 240);
    Built b = build_list(s.view, list.provider);
    EXPECT_EQ(b.indices, range(988, 1000)) << offset;
    EXPECT_EQ(attr(*b.list, "data-first-item"), "990");
    EXPECT_EQ(b.trail, "height:0px");
  }
  // A negative offset counts as 0, and no rows exist before row 0, so the window is 0 to 0 + 10 +
  // 4.
  s.scroll(-500, 240);
  EXPECT_EQ(build_list(s.view, list.provider).indices, range(0, 14));
}

TEST(ProviderList, AnEmptyProviderBuildsOnlyTheSpacers) {
  // Calling an empty std::function throws, so an unset `item_count` has to be treated as zero rows
  // before anything else is asked. The offset of 100 set below must not matter then.
  VirtualListProvider empty;  // no functions at all
  ScrolledView s;
  s.scroll(100, 240);
  Built b = build_list(s.view, empty);
  EXPECT_TRUE(b.rows.empty());
  EXPECT_EQ(b.lead, "height:0px");
  EXPECT_EQ(b.trail, "height:0px");
  EXPECT_EQ(attr(*b.list, "data-item-count"), "0");
}

TEST(ProviderList, ScrollingByOneRowReusesEverySlot) {
  ScrolledView s;
  TestList list(1000);
  // Row 101 is in slot 3 while the window starts at 98 and in slot 2 once it starts at 99. One
  // slot therefore gains the selection and another loses it, which accounts for the two
  // aria-selected changes counted below.
  std::vector<std::size_t> selected{101};
  list.provider.is_selected = [&](std::size_t i) {
    return std::find(selected.begin(), selected.end(), i) != selected.end();
  };
  MirrorSink mirror;
  s.scroll(2400, 240);
  // The first build goes to the mirror alone. The recorder is attached for the second build, so
  // its counts cover nothing but the scroll by one row.
  s.view.rebuild(&mirror, [&](View& v) { v.virtual_list("rows", list.provider); });
  s.scroll(2424, 240);
  RecordingSink rec;
  TeeSink both(rec, mirror);
  s.view.rebuild(&both, [&](View& v) { v.virtual_list("rows", list.provider); });
  Built b(s.view.find_widget("rows").node());
  EXPECT_EQ(b.indices, range(99, 115));
  std::map<std::string, int> kinds;
  // Recorded calls begin with the name of the sink method, so the text up to the first space is
  // the kind to count.
  for (auto const& call : rec.calls) kinds[call.substr(0, call.find(' '))]++;
  EXPECT_EQ(kinds["create_element"], 0);
  EXPECT_EQ(kinds["create_text"], 0);
  EXPECT_EQ(kinds["remove"], 0);
  EXPECT_EQ(kinds["set_text"], 16);  // every slot shows another row
  // data-index on 16 slots, aria-selected on the two whose selection changed, the list's first
  // item and the two spacers.
  EXPECT_EQ(kinds["set_attribute"], 16 + 2 + 1 + 2);
  // The same changes keep a document in step.
  mirror.expect_mirrors(s.view);
}

TEST(ProviderList, AListThatShrinksWhileScrolledDropsItsSpareSlots) {
  ScrolledView s;
  std::size_t count = 1000;
  VirtualListProvider provider;
  provider.item_count = [&count] { return count; };
  provider.item_text = [](std::size_t i) { return "row " + std::to_string(i); };
  MirrorSink mirror;
  // `count` and the scroll position are read anew at each build, so the steps below just change
  // `count` and build again. The mirror is checked after each build, so a slot that is dropped or
  // restored wrongly shows up at the step that caused it.
  auto build = [&] {
    WidgetRef ref;
    s.view.rebuild(&mirror, [&](View& v) { ref = v.virtual_list("rows", provider); });
    mirror.expect_mirrors(s.view);
    return Built(ref.node());
  };
  s.scroll(2400, 240);
  // The id is copied as a string because the node belongs to the view, and the next build changes
  // the list's children.
  std::string const slot0 = build().rows.at(0)->element_id;
  // The document still reports the old offset: it is clamped into the new, shorter range.
  count = 5;
  // Five rows take 120px, less than the viewport of 240, so the scroll range is empty and the
  // offset of 2400 is clamped to 0.
  Built small = build();
  EXPECT_EQ(small.indices, range(0, 5));
  EXPECT_EQ(attr(*small.list, "data-first-item"), "0");
  EXPECT_EQ(small.lead, "height:0px");
  EXPECT_EQ(small.trail, "height:0px");
  EXPECT_EQ(small.rows.at(0)->element_id, slot0);  // slot 0 kept its element
  count = 0;
  EXPECT_TRUE(build().rows.empty());
  count = 1000;
  // The clamping does not stick: the provider still reports 2400, so once the rows are back the
  // window returns to where it was.
  EXPECT_EQ(build().indices, range(98, 114));
}

TEST(ProviderTree, ScrollingByOneRowReusesEverySlot) {
  ScrolledView s;
  VirtualTreeProvider tree;
  tree.item_count = [] { return std::size_t(500); };
  tree.item_text = [](std::size_t i) { return "node " + std::to_string(i); };
  tree.depth = [](std::size_t i) { return int(i % 3); };
  tree.is_expandable = [](std::size_t i) { return i % 3 == 0; };
  MirrorSink mirror;
  // The first visible row is 10 here and 11 after the second scroll, so the window moves from 8 to
  // 23 to 9 to 24. Both hold 16 rows, and no slot has to be added or dropped.
  s.scroll(240, 240);
  s.view.rebuild(&mirror, [&](View& v) { v.virtual_tree("rows", tree); });
  s.scroll(264, 240);
  RecordingSink rec;
  TeeSink both(rec, mirror);
  s.view.rebuild(&both, [&](View& v) { v.virtual_tree("rows", tree); });
  mirror.expect_mirrors(s.view);
  Built b(s.view.find_widget("rows").node());
  EXPECT_EQ(b.indices, range(9, 25));
  for (auto const& call : rec.calls) {
    EXPECT_FALSE(call.starts_with("create_") || call.starts_with("remove ")) << call;
  }
  // Each slot's row moved on by one: its depth (and the chevron's state) follow the new index.
  for (std::size_t n = 0; n < b.rows.size(); ++n) {
    EXPECT_EQ(attr(*b.rows[n], "data-depth"), std::to_string(b.indices[n] % 3));
    // No `is_expanded` is set on this tree, so its expandable rows read as "closed"; the others
    // are leaves.
    EXPECT_EQ(attr(b.rows[n]->children[0], "data-state"), b.indices[n] % 3 == 0 ? "closed" : "leaf");
  }
}

TEST(ProviderList, HorizontalListsSizeRowsByWidth) {
  ScrolledView s;
  TestList list(10);
  // On the horizontal axis the item size is a width. The 10 rows all fit into the window, so both
  // spacers are empty, but they still carry a flex rule beside the width.
  list.provider.default_item_size = 80;
  Built b = build_list(s.view, list.provider, Axis::Horizontal);
  EXPECT_EQ(s.asked, std::vector<std::string>{"rows/1"});
  EXPECT_EQ(attr(*b.list, "class"), "qvx-virtual-list qvx-virtual-list--horizontal");
  EXPECT_EQ(attr(*b.rows[0], "style"), "width:80px;flex:0 0 80px");
  EXPECT_EQ(b.lead, "width:0px;flex:0 0 auto");
  EXPECT_EQ(b.trail, "width:0px;flex:0 0 auto");
}

TEST(ProviderList, RowsCarryCheckBoxesSelectionAndBuiltContent) {
  View v;
  TestList list(3);
  list.provider.checkboxes = true;
  list.provider.is_checked = [](std::size_t i) { return i == 1; };
  list.provider.is_selected = [](std::size_t i) { return i == 2; };
  list.provider.build_item = [](View& view, std::size_t i) {
    open(view, WidgetKind::Container, "span", {}, true);  // left open: the list closes it
    view.text("cell " + std::to_string(i));
  };
  Built b = build_list(v, list.provider);
  ASSERT_EQ(b.rows.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    WidgetNode const& row = *b.rows[i];
    ASSERT_EQ(row.children.size(), 2u);
    WidgetNode const& box = row.children[0];
    // The box is keyed under its row, and the row under its slot, so the box keeps its identity as
    // long as the slot does.
    EXPECT_EQ(box.id, keyed_id(row.id, WidgetKind::Checkbox, "__cb"));
    EXPECT_EQ(attr(box, "data-qvx-widget"), "checkbox");
    // An unchecked box has no aria-checked attribute at all, whereas an unselected row spells out
    // aria-selected="false".
    EXPECT_EQ(attr(box, "aria-checked"), i == 1 ? "true" : "<none>");
    EXPECT_EQ(attr(row, "aria-selected"), i == 2 ? "true" : "false");
    EXPECT_EQ(row.children[1].tag, "span");
    ASSERT_EQ(row.children[1].children.size(), 1u);
    EXPECT_EQ(row.children[1].children[0].text, "cell " + std::to_string(i));
  }
  // The same rows built through the same check box give the same subtree as a plain checkbox.
  View plain;
  WidgetRef ref;
  plain.rebuild(nullptr, [&](View& view) { ref = view.checkbox("", true, "__cb"); });
  EXPECT_EQ(ref.node()->children.size(), b.rows[1]->children[0].children.size());
}

TEST(ProviderList, PerRowSizesPlaceTheWindowByTheirRunningSums) {
  ScrolledView s;
  TestList list(100);
  // Rows alternate 10 and 30 px: row 10 spans 200..210, row 11 210..240.
  list.provider.item_size = [](std::size_t i) { return i % 2 ? 30.0 : 10.0; };
  // Computes a row's top independently of the list: each pair of rows takes 40px, and an odd row
  // starts 10px into its pair. start(9) is 4 * 40 + 10 = 170 and start(19) is 9 * 40 + 10 = 370,
  // so the spacers are 170 and 2000 - 370 = 1630.
  auto start = [](std::size_t i) { return double(i / 2) * 40 + (i % 2 ? 10 : 0); };
  s.scroll(215, 100);  // inside row 11
  Built b = build_list(s.view, list.provider);
  EXPECT_EQ(attr(*b.list, "data-first-item"), "11");
  // Rows 11..15 cover 100px (30+10+30+10+30 = 110 >= 100 after 5 rows): end = 11 + 5 + 3.
  EXPECT_EQ(b.indices, range(9, 19));
  EXPECT_EQ(b.lead, "height:" + format_px(start(9)));
  EXPECT_EQ(b.trail, "height:" + format_px(2000 - start(19)));
  EXPECT_EQ(attr(*b.rows[0], "style"), "height:30px;flex:0 0 30px");
  EXPECT_EQ(attr(*b.rows[1], "style"), "height:10px;flex:0 0 10px");
  // A row starting exactly at the offset is the first visible one.
  s.scroll(200, 100);
  EXPECT_EQ(attr(*build_list(s.view, list.provider).list, "data-first-item"), "10");
}

TEST(ProviderList, UnusableSizesNeverBreakTheWindow) {
  struct Case {
    double default_size;
    std::optional<double> row_size;  // what item_size answers, when set
    char const* row_style;
  };
  // The two inputs are repaired differently. A default size that is NaN or below 1 becomes 1, and
  // a larger one is capped at 1000000, infinity included. A row's own size that is NaN, negative
  // or infinite falls back to the repaired default, while a finite positive one is brought into
  // the same range: 0.25 becomes 1 and 1e300 becomes 1000000.
  for (Case const& c : {Case{0, std::nullopt, "height:1px;flex:0 0 1px"},
                        {-24, std::nullopt, "height:1px;flex:0 0 1px"},
                        {kNaN, std::nullopt, "height:1px;flex:0 0 1px"},
                        {kInf, std::nullopt, "height:1000000px;flex:0 0 1000000px"},
                        {1e300, std::nullopt, "height:1000000px;flex:0 0 1000000px"},
                        {0.5, std::nullopt, "height:1px;flex:0 0 1px"},
                        {24, kNaN, "height:24px;flex:0 0 24px"},
                        {24, -1.0, "height:24px;flex:0 0 24px"},
                        {24, 0.25, "height:1px;flex:0 0 1px"},
                        {24, kInf, "height:24px;flex:0 0 24px"},
                        {24, -kInf, "height:24px;flex:0 0 24px"},
                        {24, 1e300, "height:1000000px;flex:0 0 1000000px"},
                        {kNaN, kNaN, "height:1px;flex:0 0 1px"}}) {
    SCOPED_TRACE(std::to_string(c.default_size) + " " + std::to_string(c.row_size.value_or(-99)));
    ScrolledView s;
    TestList list(1000);
    list.provider.default_item_size = c.default_size;
    // The answer is copied into the closure, so the provider's function does not depend on the
    // loop's `c`. Without a row size `item_size` stays unset and the list uses the default alone.
    if (c.row_size) list.provider.item_size = [v = *c.row_size](std::size_t) { return v; };
    for (int64_t offset : {int64_t(0), int64_t(500), INT64_MAX}) {
      for (double viewport : {0.0, 240.0, kInf, kNaN, -5.0}) {
        s.scroll(offset, viewport);
        Built b = build_list(s.view, list.provider);
        ASSERT_FALSE(b.rows.empty());
        // Rows of at least 1px: a viewport of 240 shows at most 240 rows and 6 more; an endless
        // one every row; an unknown one at most 100.
        EXPECT_LE(b.rows.size(), std::isinf(viewport) ? 1000u : viewport > 0 ? 246u : 100u);
        EXPECT_LT(b.indices.back(), 1000u);
        EXPECT_EQ(attr(*b.rows[0], "style"), c.row_style);
        EXPECT_TRUE(b.lead.ends_with("px") && b.trail.ends_with("px"));
      }
    }
  }
}

TEST(ProviderWindow, UniformAndMeasuredWindowsAgreeOnTheSameSizes) {
  // With every row 24px, the measured window differs from the uniform one only by the extra
  // row beyond the viewport that the arithmetic form adds.
  std::function<double(std::size_t)> const none;
  std::function<double(std::size_t)> const same = [](std::size_t) { return 24.0; };
  // The offsets cover both sides of a row boundary (23 is still row 0, 24 is row 1), the middle of
  // a row (2411), the end of the range for a 240px viewport (23760) and a position far beyond the
  // content.
  for (double offset : {0.0, 1.0, 23.0, 24.0, 2400.0, 2411.0, 23760.0, 1e9}) {
    for (double viewport : {0.0, 10.0, 240.0, 250.0}) {
      auto const u = detail::provider_window(1000, detail::ProviderRowSizes(none, 24), offset, viewport);
      auto const m = detail::provider_window(1000, detail::ProviderRowSizes(same, 24), offset, viewport);
      SCOPED_TRACE(std::to_string(offset) + "/" + std::to_string(viewport));
      EXPECT_EQ(u.first, m.first);
      EXPECT_EQ(u.begin, m.begin);
      EXPECT_EQ(u.lead, m.lead);
      if (viewport > 0 && u.end < 1000) {
        // Uniform: floor(v / d) + 4 rows; measured: the rows reaching v, plus 3.
        std::size_t const reach = std::size_t(std::ceil(viewport / 24));
        EXPECT_EQ(u.end, std::min<std::size_t>(u.first + std::size_t(viewport / 24) + 4, 1000));
        EXPECT_EQ(m.end, std::min<std::size_t>(m.first + std::max<std::size_t>(reach, 1) + 3, 1000));
      } else {
        // Without a viewport both forms use the same fixed row limit, and at the end of the list
        // both are cut off at the count, so no difference is left.
        EXPECT_EQ(u.end, m.end);
      }
      EXPECT_EQ(u.trail, std::max(0.0, 24000 - double(u.end) * 24));
      EXPECT_EQ(m.trail, std::max(0.0, 24000 - double(m.end) * 24));
    }
  }
}

// A list longer than layout can place: its spacers and built rows always add up to the layout
// extent, the first row moves forward with every step of the scroll position and starts where
// the viewport does, and the end of the scroll range builds the last row.
TEST(ProviderWindow, ListsBeyondTheLayoutExtentAreScaledOntoIt) {
  double const extent = detail::kMaxListExtent;
  std::function<double(std::size_t)> const none;
  std::function<double(std::size_t)> const alternating = [](std::size_t i) { return i % 2 ? 30.0 : 10.0; };
  struct Case {
    std::size_t count;
    std::function<double(std::size_t)> const* sizes;
    int steps;
  };
  // The first list would be 24 * 10^9 px tall and takes the uniform path; the second averages 20px
  // a row, 10,000,000px in total, and takes the measured path. It gets fewer steps, as its sizes
  // have to be summed row by row.
  for (Case const& c : {Case{1'000'000'000, &none, 64}, Case{500'000, &alternating, 16}}) {
    detail::ProviderRowSizes const sizes(*c.sizes, 24);
    // Adds up the real sizes of the built rows. Rows keep their full size even in a scaled list;
    // it is the spacers that absorb the scaling.
    auto const sum = [&](std::size_t begin, std::size_t end) {
      double total = 0;
      for (std::size_t i = begin; i < end; ++i) total += sizes.size(i);
      return total;
    };
    for (double viewport : {340.0, 0.0}) {
      SCOPED_TRACE(std::to_string(c.count) + " rows, viewport " + std::to_string(viewport));
      // The document can scroll by the extent less the viewport. When the viewport is unknown, the
      // whole extent serves as the range.
      double const range = viewport > 0 ? extent - viewport : extent;
      // Small steps near the top, where the rows before the first visible one find no room,
      // then even steps over the whole range.
      std::vector<double> offsets{0, 1, 2, 5, 14, 41};
      // Rounded down to whole pixels, as a scroll offset is an integer in ScrollGeometry. The last
      // step lands on the end of the range.
      for (int step = 1; step <= c.steps; ++step) offsets.push_back(std::floor(range * step / c.steps));
      std::size_t previous_first = 0;
      for (double offset : offsets) {
        auto const w = detail::provider_window(c.count, sizes, offset, viewport);
        SCOPED_TRACE(offset);
        // The comparison is exact on purpose: if the sum drifted with the offset, the total height
        // would change while scrolling and move the scroll range with it.
        EXPECT_EQ(w.lead + sum(w.begin, w.end) + w.trail, extent);
        // Where the first visible row lies in the document. The two checks below require that the
        // row covers the offset, with half a pixel of tolerance, so that the viewport never opens
        // on a spacer.
        double const first_top = w.lead + sum(w.begin, w.first);
        EXPECT_LE(first_top, offset + 0.5);
        EXPECT_GT(first_top + sizes.size(w.first), offset - 0.5);
        // Even steps are many rows apart; the small ones may stay in one row.
        if (offset > offsets[5]) {
          EXPECT_GT(w.first, previous_first);
        } else {
          EXPECT_GE(w.first, previous_first);
        }
        previous_first = w.first;
      }
      auto const end = detail::provider_window(c.count, sizes, range, viewport);
      EXPECT_EQ(end.end, c.count);
      EXPECT_EQ(end.trail, 0);
    }
  }
  // As many rows as an index holds, at the largest size: the window stays inside the list and
  // its spacers inside the extent.
  detail::ProviderRowSizes const huge(none, 1e300);
  for (double offset : {0.0, 1.0, extent / 2, extent, 1e300}) {
    auto const w = detail::provider_window(SIZE_MAX, huge, offset, 340);
    EXPECT_LE(w.begin, w.first);
    EXPECT_LT(w.first, w.end);
    EXPECT_GE(w.lead, 0);
    EXPECT_LE(w.lead, extent);
    EXPECT_GE(w.trail, 0);
    EXPECT_LE(w.trail, extent);
  }
  EXPECT_EQ(detail::provider_window(SIZE_MAX, huge, 1e300, 340).end, SIZE_MAX);
}

// --- Provider tree ---------------------------------------------------------------------------

struct TestTree {
  VirtualTreeProvider provider;
  std::vector<std::string> calls;
  // Records the rows for which the expansion state was asked, so a test can check that leaves are
  // skipped.
  std::vector<std::size_t> expanded_asked;

  // The depth equals the row index, which gives three different indents from three rows. The
  // callbacks capture `this`, so the tree has to stay in place while its provider is used.
  TestTree() {
    // Rows: 0 "root" (expandable, open), 1 "a" (expandable, closed), 2 "b" (leaf, depth 2).
    provider.item_count = [] { return std::size_t(3); };
    provider.item_text = [](std::size_t i) { return std::string(i == 0 ? "root" : i == 1 ? "a" : "b"); };
    provider.depth = [](std::size_t i) { return int(i); };
    provider.is_expandable = [](std::size_t i) { return i < 2; };
    provider.is_expanded = [this](std::size_t i) {
      expanded_asked.push_back(i);
      return i == 0;
    };
    provider.toggle = [this](std::size_t i) { calls.push_back("toggle " + std::to_string(i)); };
    provider.activate = [this](std::size_t i, SelectMod mod) {
      calls.push_back("activate " + std::to_string(i) + " " + std::to_string(int(mod)));
    };
    provider.set_checked = [this](std::size_t i, bool on) {
      calls.push_back("check " + std::to_string(i) + " " + (on ? "1" : "0"));
    };
  }
};

TEST(ProviderTree, RowsCarryDepthChevronsAndContent) {
  View v;
  TestTree tree;
  tree.provider.checkboxes = true;
  WidgetRef ref;
  v.rebuild(nullptr, [&](View& view) { ref = view.virtual_tree("files", tree.provider, "side"); });
  Built b(ref.node());
  EXPECT_EQ(ref.own_name(), "files");
  EXPECT_EQ(attr(*b.list, "class"), "qvx-virtual-list qvx-virtual-tree side");
  for (auto [name, value] : {std::pair{"data-qvx-widget", "virtual-list"},
                             {"data-qvx-virtual", "tree"},
                             {"role", "tree"},
                             {"data-plx-select", "single"},
                             {"data-item-count", "3"}}) {
    EXPECT_EQ(attr(*b.list, name), value) << name;
  }
  ASSERT_EQ(b.rows.size(), 3u);
  struct Row {
    char const* expanded;
    char const* state;
    char const* chevron;
    char const* padding;
    char const* text;
  };
  // The padding is 8px plus 14px per depth: 8, 22 and 36. The chevron column holds the row index
  // that a toggle would name, and a leaf has none.
  Row const rows[] = {
      {"true", "open", "0", "8px", "root"}, {"false", "closed", "1", "22px", "a"}, {"", "leaf", "<none>", "36px", "b"}};
  for (std::size_t i = 0; i < 3; ++i) {
    WidgetNode const& row = *b.rows[i];
    SCOPED_TRACE(i);
    EXPECT_EQ(attr(row, "class"), "qvx-virtual-tree__row qvx-virtual-list__row plx-tree__row");
    EXPECT_EQ(attr(row, "role"), "treeitem");
    EXPECT_EQ(attr(row, "data-depth"), std::to_string(i));
    EXPECT_EQ(attr(row, "aria-expanded"), rows[i].expanded);
    EXPECT_EQ(attr(row, "style"), std::string("height:24px;flex:0 0 24px;padding-left:") + rows[i].padding +
                                      ";--depth:" + std::to_string(i));
    ASSERT_EQ(row.children.size(), 3u);
    WidgetNode const& chev = row.children[0];
    EXPECT_EQ(chev.id, keyed_id(row.id, WidgetKind::Container, "__chev"));
    EXPECT_EQ(attr(chev, "class"), "qvx-virtual-tree__chevron");
    EXPECT_EQ(attr(chev, "data-state"), rows[i].state);
    EXPECT_EQ(attr(chev, "data-qvx-chevron"), rows[i].chevron);
    EXPECT_EQ(row.children[1].id, keyed_id(row.id, WidgetKind::Checkbox, "__cb"));
    WidgetNode const& content = row.children[2];
    EXPECT_EQ(attr(content, "class"), "qvx-virtual-tree__content");
    ASSERT_EQ(content.children.size(), 1u);
    EXPECT_EQ(content.children[0].text, rows[i].text);
  }
  EXPECT_EQ(tree.expanded_asked, (std::vector<std::size_t>{0, 1}));  // never for the leaf
  // A row that stops being expandable loses its chevron index on the next build.
  tree.provider.is_expandable = [](std::size_t) { return false; };
  // The second build reuses the same rows, so the chevron index has to be removed explicitly; an
  // attribute that was merely not set again would remain and still offer a toggle.
  v.rebuild(nullptr, [&](View& view) { ref = view.virtual_tree("files", tree.provider); });
  EXPECT_EQ(attr(Built(ref.node()).rows[0]->children[0], "data-qvx-chevron"), "<none>");
}

TEST(ProviderTree, HostileDepthsDoNotOverflowTheIndent) {
  View v;
  TestTree tree;
  tree.provider.depth = [](std::size_t i) { return i == 0 ? INT32_MAX : INT32_MIN; };
  WidgetRef ref;
  v.rebuild(nullptr, [&](View& view) { ref = view.virtual_tree("files", tree.provider); });
  Built b(ref.node());
  // The indent is computed in double: 2147483647 * 14 + 8 = 30064771066 does not fit in an int.
  // The negative depth of the next row would give a negative padding, which is held at 0px, while
  // --depth passes the value through unchanged.
  EXPECT_EQ(attr(*b.rows[0], "style"),
            "height:24px;flex:0 0 24px;padding-left:" + format_px(double(INT32_MAX) * 14 + 8) + ";--depth:2147483647");
  EXPECT_EQ(attr(*b.rows[1], "style"), "height:24px;flex:0 0 24px;padding-left:0px;--depth:-2147483648");
}

TEST(ProviderTree, TheTreeAsksForTheVerticalScrollOfItsKey) {
  ScrolledView s;
  TestTree tree;
  s.view.rebuild(nullptr, [&](View& view) { view.virtual_tree("rows", tree.provider); });
  EXPECT_EQ(s.asked, std::vector<std::string>{"rows/0"});
}

// --- Row actions -----------------------------------------------------------------------------

// Sends `value` to the change binding of the list or tree named "rows".
void send(View& v, std::string_view value) {
  // Calls the handler directly with the string, in place of a change event from the document.
  // Bindings under other names are skipped.
  for (auto const& b : v.change_bindings()) {
    if (b.name == "rows") b.handler(value);
  }
}

TEST(RowActions, ListValuesReachTheProviderOnlyWhenTheyParse) {
  struct Case {
    char const* value;
    char const* call;  // null: nothing
  };
  // The index is read from leading digits: a sign, a space or no digit at all rejects the value,
  // while characters after the digits are ignored. An unknown or empty modifier counts as replace
  // (0), with case mattering, and any check state but "1" means off. 4294967296 is 2^32 and
  // 18446744073709551616 is 2^64; cut to 32 or 64 bits, both would wrongly name row 0.
  Case const cases[] = {
      {"activate:7:range", "activate 7 2"},
      {"activate:7:toggle", "activate 7 1"},
      {"activate:7:replace", "activate 7 0"},
      {"activate:7:", "activate 7 0"},
      {"activate:7:RANGE", "activate 7 0"},
      {"activate:7x:toggle", "activate 7 1"},  // trailing characters after the digits
      {"activate:007:range", "activate 7 2"},
      {"activate:999:", "activate 999 0"},
      {"activate:7", nullptr},  // no second colon
      {"activate::range", nullptr},
      {"activate:-1:", nullptr},
      {"activate:+1:", nullptr},
      {"activate: 1:", nullptr},
      {"activate:1000:", nullptr},  // one past the last row
      {"activate:4294967296", nullptr},
      {"activate:4294967296:", nullptr},
      {"activate:18446744073709551616:", nullptr},  // overflows
      {"activate:99999999999999999999999:range", nullptr},
      {"check:3:1", "check 3 1"},
      {"check:3:0", "check 3 0"},
      {"check:3:yes", "check 3 0"},
      {"check:3:", "check 3 0"},
      {"check:3x:1", "check 3 1"},
      {"check:", nullptr},
      {"check:3", nullptr},
      {"check::1", nullptr},
      {"check:1000:1", nullptr},
      {"check:activate:7:range", nullptr},  // consumed by the check form
      {"toggle:4", nullptr},                // lists have no toggle
      {"select:4", nullptr},
      {"", nullptr},
  };
  View v;
  TestList list(1000);
  build_list(v, list.provider);
  for (Case const& c : cases) {
    // The list is built once and serves all cases, so the log is emptied before each value.
    list.calls.clear();
    send(v, c.value);
    EXPECT_EQ(list.calls, c.call ? std::vector<std::string>{c.call} : std::vector<std::string>{}) << c.value;
  }
}

TEST(RowActions, TreeValuesAddToggles) {
  struct Case {
    char const* value;
    char const* call;
  };
  // A toggle needs no second colon, unlike the other two forms, so "toggle:1" is complete. The
  // tree has 3 rows, which makes index 3 the first one out of range.
  Case const cases[] = {{"toggle:1", "toggle 1"},   {"toggle:2x", "toggle 2"},   {"toggle:3", nullptr},
                        {"toggle:", nullptr},       {"toggle:-1", nullptr},      {"activate:2:toggle", "activate 2 1"},
                        {"check:0:1", "check 0 1"}, {"check:toggle:1", nullptr}, {"activate:2", nullptr}};
  View v;
  TestTree tree;
  v.rebuild(nullptr, [&](View& view) { view.virtual_tree("rows", tree.provider); });
  for (Case const& c : cases) {
    tree.calls.clear();
    send(v, c.value);
    EXPECT_EQ(tree.calls, c.call ? std::vector<std::string>{c.call} : std::vector<std::string>{}) << c.value;
  }
}

TEST(RowActions, MissingFunctionsAndDestroyedProvidersCallNothing) {
  View v;
  auto list = std::make_unique<TestList>(10);
  build_list(v, list->provider);
  auto bindings = v.change_bindings();
  ASSERT_EQ(bindings.size(), 1u);
  // The handler is copied out of the binding so that it can be called after the provider it was
  // made for is gone.
  auto const handler = bindings[0].handler;
  list->provider.activate = {};
  handler("activate:1:");  // no activate: nothing, and no crash
  EXPECT_TRUE(list->calls.empty());
  // An unset `item_count` means zero rows, so index 1 is now out of range and `set_checked` is not
  // called although it is still set.
  list->provider.item_count = {};
  handler("check:1:1");  // no rows: nothing
  EXPECT_TRUE(list->calls.empty());
  list.reset();  // the handler outlives its provider
  handler("activate:1:");
  handler("check:1:1");
  // A new provider that takes the freed slot is not reached through the old handler.
  TestList successor(10);
  handler("activate:1:");
  handler("check:1:1");
  EXPECT_TRUE(successor.calls.empty());
}

TEST(RowActions, AnActionThatDestroysItsProviderEndsCleanly) {
  View v;
  auto owner = std::make_unique<VirtualListProvider>();
  int activations = 0;
  owner->item_count = [] { return std::size_t(5); };
  owner->activate = [&](std::size_t, SelectMod) {
    // Counted before the reset: the reset destroys the provider that holds this function, so
    // nothing captured may be used afterwards.
    ++activations;
    owner.reset();  // destroys the function that is running
  };
  v.rebuild(nullptr, [&](View& view) { view.virtual_list("rows", *owner); });
  send(v, "activate:1:");
  EXPECT_EQ(activations, 1);
  EXPECT_EQ(owner, nullptr);
  // The view still has the binding from the last build, so the value reaches a handler whose
  // provider is gone; the count must stay at 1.
  send(v, "activate:1:");
  EXPECT_EQ(activations, 1);
}

TEST(ProviderList, ACallbackThatThrowsLeavesNoListOpenBehind) {
  // Whatever throws (a row count, a row's text, built content, a tree's depth), the widgets the
  // caller builds after catching it are siblings of the list, not rows of it.
  enum class Thrower { Count, Text, Build, Depth };
  for (Thrower const where : {Thrower::Count, Thrower::Text, Thrower::Build, Thrower::Depth}) {
    SCOPED_TRACE(int(where));
    View v;
    VirtualListProvider list;
    VirtualTreeProvider tree;
    // Always throws, but declares std::string as its result so that it can be assigned to
    // `item_text`.
    auto fail = [](std::size_t) -> std::string { throw std::runtime_error("row"); };
    // Both providers share the count function. For the other throwers it answers 50, so the build
    // gets as far as the rows before it fails.
    list.item_count = tree.item_count = [where]() -> std::size_t {
      if (where == Thrower::Count) throw std::runtime_error("count");
      return 50;
    };
    if (where == Thrower::Text) list.item_text = fail;
    if (where == Thrower::Build) {
      list.build_item = [](View& view, std::size_t i) {
        view.text("part");
        view.container("opened");  // left open, then the failure
        // Rows 0 to 2 succeed first, so the failure comes with the list, row 3 and its container
        // all still open. Unwinding has to close all three.
        if (i == 3) throw std::runtime_error("build");
      };
    }
    if (where == Thrower::Depth) tree.depth = [](std::size_t) -> int { throw std::runtime_error("depth"); };
    v.rebuild(nullptr, [&](View& view) {
      view.text("before");
      // The exception is caught inside the build callback, so the rebuild carries on and "after"
      // goes wherever the open nodes now point.
      EXPECT_THROW(where == Thrower::Depth ? view.virtual_tree("rows", tree) : view.virtual_list("rows", list),
                   std::runtime_error);
      EXPECT_EQ(view.open_nodes().size(), 1u);  // the root alone
      view.text("after");
    });
    ASSERT_EQ(v.root().children.size(), 3u);
    EXPECT_EQ(v.root().children[0].text, "before");
    // The list node stays in the tree after the failure, even when the row count itself was what
    // threw; it is not taken back.
    EXPECT_EQ(v.root().children[1].kind, WidgetKind::VirtualList);
    EXPECT_EQ(v.root().children[2].text, "after");
  }
}

TEST(RowActions, ARowCallbackThatClosesTheListStopsTheRows) {
  View v;
  TestList list(10);
  list.provider.build_item = [](View& view, std::size_t i) {
    if (i == 2) view.close_to(1);  // closes the row and the list
  };
  WidgetRef ref;
  v.rebuild(nullptr, [&](View& view) {
    ref = view.virtual_list("rows", list.provider);
    view.text("after");
  });
  ASSERT_TRUE(ref);
  // The list was closed before its trailing spacer could be added, so Built takes row 2 for the
  // spacer and reports rows 0 and 1.
  EXPECT_EQ(Built(ref.node()).indices, range(0, 2));  // rows 0 and 1, then row 2 (the last child)
  EXPECT_EQ(v.root().children.back().text, "after");
}

}  // namespace

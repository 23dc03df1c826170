// Inline flow: a container's children laid out as a paragraph's content. Text leaves are broken
// over lines by the configuration's break function and go on where the item before them ended;
// other items go on the line at hand when they fit, else on the next.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "flex/flex.hpp"

namespace quorvex::flex {
namespace {

// Text of 10 px wide characters on 10 px lines, broken greedily at spaces.
bool break_words(Node const& node, float first_room, float room, std::vector<LinePiece>& out, float& line_height) {
  auto const* text = static_cast<std::string const*>(node.context());
  if (!text) return false;
  line_height = 10.0f;
  float limit = first_room;
  std::size_t start = 0, end_of_word = 0;
  bool any = false;
  for (std::size_t i = 0; i < text->size();) {
    if ((*text)[i] == ' ') {
      ++i;
      continue;
    }
    std::size_t e = text->find(' ', i);
    if (e == std::string::npos) e = text->size();
    bool const fits = std::isnan(limit) || float(e - start) * 10.0f <= limit;
    if (!fits && any) {
      out.push_back({float(i - start) * 10.0f, float(i - end_of_word) * 10.0f, std::uint32_t(i)});
      start = i;
      any = false;
      limit = room;
      continue;
    }
    if (!fits && out.empty() && start == 0 && limit >= 0.0f && limit < room) {
      out.push_back({0.0f, 0.0f, 0});
      limit = room;
      continue;
    }
    any = true;
    end_of_word = e;
    i = e;
  }
  out.push_back({float(text->size() - start) * 10.0f, float(text->size() - (any ? end_of_word : start)) * 10.0f,
                 std::uint32_t(text->size())});
  // The last piece's last break opportunity: before its last word, after the line's start.
  LinePiece& last = out.back();
  last.tail = std::uint32_t(start);
  std::size_t const space = text->find_last_of(' ');
  if (space != std::string::npos && space + 1 < text->size() && space + 1 > start) {
    std::size_t const before = text->find_last_not_of(' ', space);
    last.tail = std::uint32_t(space + 1);
    last.tail_x = float(space + 1 - start) * 10.0f;
    last.tail_shown = before != std::string::npos && before >= start ? float(before + 1 - start) * 10.0f : 0.0f;
  }
  return true;
}

Size measure_whole(Node const& node, float, MeasureMode, float, MeasureMode) {
  auto const* text = static_cast<std::string const*>(node.context());
  return {float(text->size()) * 10.0f, 10.0f};
}

float baseline_at_8(Node const&, float, float) { return 8.0f; }

// A line item: text, or a box of the given size; `joined` continues the word before it.
struct Item {
  std::string text;  // empty: a box of the given size
  float width = 0, height = 0;
  bool joined = false;
};

// A 100 px wide container holding the items, laid out; their nodes in order.
std::vector<Node*> lay_out_items(Node& root, std::vector<Item> const& items, Config& config) {
  root.set_width(100);
  root.set_display(Display::Inline);
  root.set_align_items(Align::Baseline);
  std::vector<Node*> nodes;
  for (Item const& item : items) {
    Node& n = root.append_child(std::make_unique<Node>(&config));
    if (!item.text.empty()) {
      n.set_context(const_cast<std::string*>(&item.text));
      n.set_measure_function(measure_whole);
      n.set_baseline_function(baseline_at_8);
    } else {
      n.set_width(item.width);
      n.set_height(item.height);
    }
    n.set_no_break_before(item.joined);
    nodes.push_back(&n);
  }
  calculate_layout(root, kUndefined, kUndefined);
  return nodes;
}

// The node's box and, when it is text, its pieces.
void expect_place(Node const& probe, Layout const& want, std::vector<Fragment> const& fragments) {
  EXPECT_FLOAT_EQ(probe.layout().left, want.left);
  EXPECT_FLOAT_EQ(probe.layout().top, want.top);
  EXPECT_FLOAT_EQ(probe.layout().width, want.width);
  EXPECT_FLOAT_EQ(probe.layout().height, want.height);
  ASSERT_EQ(probe.fragments().size(), fragments.size());
  for (size_t k = 0; k < fragments.size(); ++k) {
    Fragment const& f = probe.fragments()[k];
    EXPECT_FLOAT_EQ(f.left, fragments[k].left) << k;
    EXPECT_FLOAT_EQ(f.top, fragments[k].top) << k;
    EXPECT_FLOAT_EQ(f.width, fragments[k].width) << k;
    EXPECT_EQ(f.begin, fragments[k].begin) << k;
    EXPECT_EQ(f.end, fragments[k].end) << k;
  }
}

TEST(FlexInlineFlow, ItemsGoOnWhereTheItemBeforeEnded) {
  struct Case {
    char const* name;
    std::vector<Item> items;
    int probe;                       // the item whose place is checked
    Layout want;                     // its box
    std::vector<Fragment> fragments;  // its pieces, when it is text
    float height;                    // the container's
  };
  Case const cases[] = {
      {"a box after wrapped text continues its last line",
       {{"aaaa bbbb cccc"}, {"", 20, 10}}, 1, {40, 10, 20, 10}, {}, 22},
      {"a box with no room left on that line starts the next",
       {{"aaaa bbbb cccccccc"}, {"", 30, 10}}, 1, {0, 20, 30, 10}, {}, 30},
      {"text after a box starts beside it and wraps below",
       {{"", 30, 10}, {"aaaa bbbb cccc"}}, 1, {0, 2, 90, 20}, {{30, 2, 40, 10, 0, 5}, {0, 12, 90, 10, 5, 14}}, 22},
      {"text too long for the rest of the line starts on the next",
       {{"", 80, 10}, {"aaaa"}}, 1, {0, 10, 40, 10}, {{0, 10, 40, 10, 0, 4}}, 20},
      {"a taller box makes its line taller, text on it shares its baseline",
       {{"aaaa bbbb cc"}, {"", 20, 30}}, 1, {20, 10, 20, 30}, {}, 42},
      {"the last word of text goes to the next line with a box that continues it",
       {{"aaaa bbbb"}, {"", 20, 10, true}}, 0, {0, 0, 40, 22}, {{0, 0, 40, 10, 0, 5}, {0, 12, 40, 10, 5, 9}}, 22},
      {"a box that continues its word goes with the box before it",
       {{"aa"}, {"", 50, 10}, {"", 40, 10, true}}, 2, {50, 10, 40, 10}, {}, 20},
      {"text that continues a box takes it to the next line",
       {{"aaaa"}, {"", 40, 10}, {"bbb cc", 0, 0, true}}, 1, {0, 10, 40, 10}, {}, 22},
      {"a joined word alone on its line overflows it",
       {{"", 70, 10}, {"", 40, 10, true}}, 1, {70, 0, 40, 10}, {}, 10},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    Config config;
    config.set_break_function(break_words);
    Node root(&config);
    std::vector<Node*> const nodes = lay_out_items(root, c.items, config);
    expect_place(*nodes[size_t(c.probe)], c.want, c.fragments);
    EXPECT_FLOAT_EQ(root.layout().height, c.height);
  }
}

// The container's text indent moves its first line alone, once, whatever comes first on it.
TEST(FlexInlineFlow, TheFirstLineStartsAfterTheIndent) {
  struct Case {
    char const* name;
    float indent;
    bool percent;
    std::vector<Item> items;
    int probe;                        // the item whose place is checked
    Layout want;                      // its box
    std::vector<Fragment> fragments;  // its pieces, when it is text
    float height;                     // the container's
  };
  Case const cases[] = {
      {"text starts after the indent and its next line at the start",
       20, false, {{"aaaa bbbb cccc"}}, 0, {0, 0, 90, 20}, {{20, 0, 40, 10, 0, 5}, {0, 10, 90, 10, 5, 14}}, 20},
      {"a box after the first text is not indented again",
       20, false, {{"aa"}, {"", 20, 10}, {"bb"}}, 1, {40, 0, 20, 10}, {}, 12},
      {"a box that starts the line moves by the indent",
       20, false, {{"", 20, 10}, {"aaaa bbbb"}}, 0, {20, 0, 20, 10}, {}, 22},
      {"a box too wide for the rest of the first line stays on it",
       30, false, {{"", 80, 10}}, 0, {30, 0, 80, 10}, {}, 10},
      {"a first word too wide for the rest of the first line stays on it",
       70, false, {{"aaaa bb"}}, 0, {0, 0, 110, 20}, {{70, 0, 40, 10, 0, 5}, {0, 10, 20, 10, 5, 7}}, 20},
      {"a negative indent pulls the first line back",
       -10, false, {{"", 20, 10}, {"aaaa bbbb"}}, 1, {10, 2, 90, 10}, {{10, 2, 90, 10, 0, 9}}, 12},
      {"a percentage refers to the container's width",
       25, true, {{"", 20, 10}}, 0, {25, 0, 20, 10}, {}, 10},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    Config config;
    config.set_break_function(break_words);
    Node root(&config);
    if (c.percent)
      root.set_text_indent_percent(c.indent);
    else
      root.set_text_indent(c.indent);
    std::vector<Node*> const nodes = lay_out_items(root, c.items, config);
    expect_place(*nodes[size_t(c.probe)], c.want, c.fragments);
    EXPECT_FLOAT_EQ(root.layout().height, c.height);
  }
}

// Lines with the container's strut (9 above the baseline, 3 below) and a middle 4 above the
// baseline, holding a box aligned as given and then the text "aa" (baseline 8 in 10 px lines).
TEST(FlexInlineFlow, LinesHaveTheStrutAndAlignBoxesByTheBaseline) {
  struct Case {
    char const* name;
    Align align;
    float box_height;
    float box_top, text_top, height;
  };
  Case const cases[] = {
      {"a box aligned to the middle has its middle the middle height above the baseline", Align::Center, 30, 0, 11, 30},
      {"a short box aligned to the middle stays within the strut", Align::Center, 4, 3, 1, 12},
      {"a short box on the baseline stands on it, in a line as tall as the strut", Align::Baseline, 4, 5, 1, 12},
      {"a taller box at the bottom puts the rest of the line at the bottom", Align::FlexEnd, 30, 0, 19, 30},
      {"a taller box at the top leaves the rest of the line at the top", Align::FlexStart, 30, 0, 1, 30},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    Config config;
    config.set_break_function(break_words);
    Node root(&config);
    root.set_width(100);
    root.set_display(Display::Inline);
    root.set_align_items(Align::Baseline);
    root.set_line_metrics(9, 3, 4);
    Node& box = root.append_child(std::make_unique<Node>(&config));
    box.set_width(20);
    box.set_height(c.box_height);
    box.set_align_self(c.align);
    std::string const text = "aa";
    Node& leaf = root.append_child(std::make_unique<Node>(&config));
    leaf.set_context(const_cast<std::string*>(&text));
    leaf.set_measure_function(measure_whole);
    leaf.set_baseline_function(baseline_at_8);
    calculate_layout(root, kUndefined, kUndefined);
    EXPECT_FLOAT_EQ(box.layout().top, c.box_top);
    EXPECT_FLOAT_EQ(leaf.layout().top, c.text_top);
    EXPECT_FLOAT_EQ(root.layout().height, c.height);
  }
}

}  // namespace
}  // namespace quorvex::flex

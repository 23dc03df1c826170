// The engine's own selector model: what parse_selector accepts and how it reads it, specificity,
// and the matchers over a block list (compounds, greedy ancestor chains, state bits, hover
// chains).
#include <gtest/gtest.h>

#include "fake_blocks.hpp"
#include "framework/style/selector_model.hpp"

namespace quorvex::detail {
namespace {

using testing::FakeDocument;

// Writes the parts in the order they are stored, without the quotes around an attribute value, so
// [data-kind='tab'] and [data-kind="tab"] give the same text and one expected string covers both
// spellings.
std::string describe(CompoundSelector const& c) {
  std::string out;
  for (SimpleSelector const& s : c.simple) {
    switch (s.kind) {
      case SimpleSelector::kTag: out += s.name; break;
      case SimpleSelector::kClass: out += "." + s.name; break;
      case SimpleSelector::kId: out += "#" + s.name; break;
      // Attributes are the remaining kind. The has_value flag, not an empty value, decides whether
      // "=" is written.
      default: out += "[" + s.name + (s.has_value ? "=" + s.value : "") + "]"; break;
    }
  }
  return out;
}

// The parse result written back as a canonical selector, or "rejected".
std::string parsed(std::string_view text) {
  CompoundSelector subject;
  AncestorList ancestors;
  uint8_t state = 0;
  if (!parse_selector(text, subject, ancestors, state)) return "rejected";
  std::string out;
  // Ancestors are stored nearest first, so the loop runs from the last entry down to 0 to restore
  // the written order. The child flag sits on the ancestor to the left of the combinator:
  // "ul>li>a" stores li, then ul, both with child set. Testing i before the decrement keeps the
  // unsigned index from wrapping and skips an empty list.
  for (size_t i = ancestors.size(); i-- > 0;) out += describe(ancestors[i]) + (ancestors[i].child ? " > " : " ");
  out += describe(subject);
  // The state is written as its raw number. In the table below, hover is 1, active 2 and focus 4,
  // and a selector without a pseudo-class gets no suffix.
  if (state) out += ":" + std::to_string(state);
  return out;
}

TEST(ParseSelector, AcceptsAndRejects) {
  struct Case {
    std::string_view text, expected;
  } const cases[] = {
      {"a:hover", "a:1"},
      {"nav > a.item:focus", "nav > a.item:4"},
      {"  ul   li  ", "ul li"},
      {"ul>li>a", "ul > li > a"},
      {"div .x #y", "div .x #y"},
      {".btn.primary:active", ".btn.primary:2"},
      {"*", "*"},
      {"[data-kind='tab']", "[data-kind=tab]"},
      {"[data-kind=\"tab\"]", "[data-kind=tab]"},
      {"[ data-kind ]", "[data-kind]"},
      {"input[type=text]", "input[type=text]"},
      {"Div.Box#Main", "Div.Box#Main"},  // case is kept
      {"a + b", "a + b"},                // "+" is read as part of a tag name, which never matches
      {"a:hover span", "rejected"},
      {"a:hover:focus", "rejected"},
      {":hover", "rejected"},
      {"a::before", "rejected"},
      {"a:first-child", "rejected"},
      {"a:not(.b)", "rejected"},
      {"a:HOVER", "rejected"},
      {"[data-x~=y]", "rejected"},
      {"[a|=b]", "rejected"},
      {"[a^=b]", "rejected"},
      {"[a$=b]", "rejected"},
      {"[a*=b]", "rejected"},
      {"[a b]", "rejected"},
      {"[=b]", "rejected"},
      {"[a=]", "rejected"},
      {"[]", "rejected"},
      {"[a", "rejected"},
      {"> a", "rejected"},
      {"a >", "rejected"},
      {"a > > b", "rejected"},
      {".", "rejected"},
      {"a#", "rejected"},
      {"", "rejected"},
      {"   ", "rejected"},
      {"a$b.c", "a$b.c"},
      {".a!", ".a!"},
  };
  for (Case const& c : cases) EXPECT_EQ(parsed(c.text), c.expected) << c.text;
}

// The outputs start with leftovers and the parse fails, so this covers the rejecting path: a
// caller that reuses its variables must not find parts of an earlier selector in them.
TEST(ParseSelector, ClearsOutputsFirst) {
  CompoundSelector subject{{{SimpleSelector::kTag, "x"}}};
  AncestorList ancestors(2);
  uint8_t state = 7;
  EXPECT_FALSE(parse_selector("> a", subject, ancestors, state));
  EXPECT_TRUE(subject.simple.empty());
  EXPECT_TRUE(ancestors.empty());
  EXPECT_EQ(state, 0);
}

TEST(Specificity, PacksIdsClassesAndTagsWithoutUniversalOrPseudo) {
  auto spec = [](std::string_view text) {
    CompoundSelector subject;
    AncestorList ancestors;
    uint8_t state = 0;
    EXPECT_TRUE(parse_selector(text, subject, ancestors, state)) << text;
    return selector_specificity(subject, ancestors);
  };
  EXPECT_EQ(spec("a"), 1u);
  // One class is 1 << 9 = 512, and :hover adds nothing to it.
  EXPECT_EQ(spec(".b:hover"), 1u << 9);
  EXPECT_EQ(spec("*"), 0u);
  // The id counts in the bits from 18 up, the class and the attribute together make 2 in the
  // middle field, and ul, li and a make 3 in the lowest: 262144 + 1024 + 3 = 263171.
  EXPECT_EQ(spec("ul li a.x[data-y]#z"), (1u << 18) | (2u << 9) | 3u);
  std::string many;
  for (int i = 0; i < 600; ++i) many += ".c";
  // Each field is 9 bits wide and holds at most 511. Without the cap, 600 classes would give 600
  // << 9 = 307200, carry into the id field and outrank a single id at 262144.
  EXPECT_EQ(spec(many), 511u << 9);  // capped
}

// html > body > (div#main.box > inline run > span.label[data-x=1]), div.side
struct Page : FakeDocument {
  int32_t html, body, main, run, label, side;
  // Parents are added before their children, so each parent index is below its child's. The upward
  // walks rely on that order to end. The root has -1 as its parent.
  Page() {
    html = add(-1, "html");
    body = add(html, "body");
    main = add(body, "div", "main", {"box", "wide"});
    run = add_inline_run(main);
    // data-x appears twice on purpose, to show which of the two values a test reads, and hidden
    // has an empty value, so [hidden] can match only by the attribute being present.
    label = add(run, "span", "", {"label"}, {{"data-x", "1"}, {"data-x", "2"}, {"hidden", ""}});
    side = add(body, "div", "", {"side"});
  }
};

TEST(CompoundMatches, EachKindByteForByte) {
  Page page;
  ElementView label = page.view(page.label);
  // Only the subject is compared. Ancestors and state are parsed and then ignored, so a selector
  // with a combinator or a pseudo-class would prove nothing about those parts here.
  auto matches = [&](std::string_view selector, ElementView const& view) {
    CompoundSelector subject;
    AncestorList ancestors;
    uint8_t state = 0;
    EXPECT_TRUE(parse_selector(selector, subject, ancestors, state)) << selector;
    return compound_matches(subject, view);
  };
  EXPECT_TRUE(matches("span.label", label));
  EXPECT_TRUE(matches("[data-x]", label));
  EXPECT_TRUE(matches("[data-x=1]", label));
  EXPECT_FALSE(matches("[data-x=2]", label));  // the first attribute of the name decides
  EXPECT_TRUE(matches("[hidden]", label));
  EXPECT_FALSE(matches("SPAN", label));
  // The parser accepts "*" but the matcher has no wildcard: it compares it as a literal tag name,
  // which span is not.
  EXPECT_FALSE(matches("*", label));
  EXPECT_TRUE(matches("#main.box.wide", page.view(page.main)));
  EXPECT_FALSE(matches("#main.box.narrow", page.view(page.main)));
  label.attrs = nullptr;
  EXPECT_FALSE(matches("[hidden]", label));  // no attribute list: every attribute test fails
  // A compound without parts has no test that could fail, so it matches even this view without
  // attributes.
  EXPECT_TRUE(compound_matches(CompoundSelector{}, label));
}

// Matches a whole selector except its state: the subject against the element itself, then the
// ancestors from the element's parent upward. Starting the walk at the element would let it count
// as its own ancestor.
bool chain(Page const& page, std::string_view selector, int32_t element) {
  CompoundSelector subject;
  AncestorList ancestors;
  uint8_t state = 0;
  EXPECT_TRUE(parse_selector(selector, subject, ancestors, state)) << selector;
  auto tree = page.tree();
  return compound_matches(subject, tree.element(element)) &&
         ancestor_chain_matches(ancestors, tree.parent(element), tree);
}

TEST(AncestorChain, DescendantAndChildSkipInlineRuns) {
  Page page;
  EXPECT_TRUE(chain(page, "div span", page.label));
  EXPECT_TRUE(chain(page, "div > span", page.label));  // the inline run between them is transparent
  EXPECT_TRUE(chain(page, "html body > div > .label", page.label));
  EXPECT_TRUE(chain(page, "html span", page.label));
  // With the run skipped, the parent of the span is div.main. A child step accepts only that one
  // element, so body, one level further up, fails.
  EXPECT_FALSE(chain(page, "body > span", page.label));
  EXPECT_FALSE(chain(page, "section span", page.label));
  // The subject matches, but the root has no parent, so the walk starts at -1 with an ancestor
  // still unmatched.
  EXPECT_FALSE(chain(page, "div html", page.html));
  EXPECT_TRUE(chain(page, "html", page.html));
  EXPECT_FALSE(chain(page, "body > html", page.html));
  // div.side is a sibling of the span's ancestor div.main and never lies on the path to the root.
  EXPECT_FALSE(chain(page, ".side span", page.label));
}

TEST(AncestorChain, GreedyWithoutBacktracking) {
  // div.a > div.b > div.b > p: "div.a > div.b p" takes the nearest div.b, whose parent is not
  // div.a, and does not try the farther one.
  FakeDocument doc;
  int32_t a = doc.add(-1, "div", "", {"a"});
  int32_t b1 = doc.add(a, "div", "", {"b"});
  int32_t b2 = doc.add(b1, "div", "", {"b"});
  int32_t p = doc.add(b2, "p");
  CompoundSelector subject;
  AncestorList ancestors;
  uint8_t state = 0;
  ASSERT_TRUE(parse_selector("div.a > div.b p", subject, ancestors, state));
  // The walk starts at b2, the parent of p, which takes the div.b step. The child step then looks
  // only at b1, which has class b and not a. Starting from b1 would have reached a.
  EXPECT_FALSE(ancestor_chain_matches(ancestors, doc.blocks[size_t(p)].parent, doc.tree()));
}

TEST(AncestorChain, EmptyListNegativeIndexAndDamagedParents) {
  Page page;
  auto tree = page.tree();
  AncestorList none;
  AncestorList one{CompoundSelector{{{SimpleSelector::kTag, "html"}}}};
  // An empty list asks for nothing, so it succeeds even where there is no block to look at.
  EXPECT_TRUE(ancestor_chain_matches(none, -1, tree));
  EXPECT_FALSE(ancestor_chain_matches(one, -1, tree));
  // 999 is past the end of the block list and has to fail like a missing parent, not be read.
  EXPECT_FALSE(ancestor_chain_matches(one, 999, tree));
  // A parent index that is not below its child ends the walk instead of looping.
  FakeDocument loop;
  int32_t x = loop.add(-1, "x");
  int32_t y = loop.add(x, "y");
  // Now x (0) and y (1) are each other's parent. From y the walk goes to x, since 0 is below 1,
  // and stops there because 1 is not below 0.
  loop.blocks[size_t(x)].parent = y;
  AncestorList missing{CompoundSelector{{{SimpleSelector::kTag, "z"}}}};
  // No block is a z, so the search can't end early on a match and has to run into the cycle.
  EXPECT_FALSE(ancestor_chain_matches(missing, y, loop.tree()));
  // The hover chain stops by the same index rule, so each block is listed once.
  EXPECT_EQ(build_hover_chain(loop.tree(), y), (std::vector<int32_t>{y, x}));
}

TEST(StateMatch, OnTheElementAndTheNearestMatchingAncestor) {
  Page page;
  auto tree = page.tree();
  CompoundSelector div{{{SimpleSelector::kTag, "div"}}};
  page.set_state(page.main, kStateHover);
  EXPECT_TRUE(block_has_state(tree, page.main, div, kStateHover));
  EXPECT_FALSE(block_has_state(tree, page.main, div, kStateActive));
  // An empty mask shares no bit with any state, so it fails even on a block that matches the
  // selector and is hovered.
  EXPECT_FALSE(block_has_state(tree, page.main, div, 0));
  EXPECT_FALSE(block_has_state(tree, page.label, div, kStateHover));
  // Inline runs are not skipped on the way up; the first matching element with the state wins.
  EXPECT_TRUE(ancestor_has_state(tree, page.run, div, kStateHover | kStateFocus));
  // body matches the compound but only div.main has the hover bit. Both must hold on the same
  // block.
  EXPECT_FALSE(ancestor_has_state(tree, page.run, CompoundSelector{{{SimpleSelector::kTag, "body"}}}, kStateHover));
  EXPECT_FALSE(ancestor_has_state(tree, -1, div, kStateHover));
  // A block whose style slot is not current has no state.
  page.blocks[size_t(page.main)].element = ElementId{};
  EXPECT_FALSE(block_has_state(page.tree(), page.main, div, kStateHover));
}

// The chain starts with the block itself and keeps the inline run, unlike the selector walk, which
// passes over runs. Its order is innermost first, and an index of -1 gives an empty chain.
TEST(HoverChain, FromTheBlockToTheRoot) {
  Page page;
  EXPECT_EQ(build_hover_chain(page.tree(), page.label),
            (std::vector<int32_t>{page.label, page.run, page.main, page.body, page.html}));
  EXPECT_EQ(build_hover_chain(page.tree(), page.html), (std::vector<int32_t>{page.html}));
  EXPECT_TRUE(build_hover_chain(page.tree(), -1).empty());
}

}  // namespace
}  // namespace quorvex::detail

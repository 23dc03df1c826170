// The cascade bound to a document: precedence, staleness, hooks, inline style, lifetime.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "css/cascade.hpp"
#include "dom/dom.hpp"
#include "quorvex/memory.hpp"

namespace quorvex::css {
namespace {

// Exercises the cascade of a live document and compares what it yields with written-out
// expectations, direct selector matching or a freshly built document. A test parses HTML, gets the
// document's DocumentStyles, attaches parsed sheets and reads the outcome through walk, winner and
// longhand, which turn the callback walks into plain values. Attaching matches the elements in the
// tree and the insert hook matches new ones, but a class or id change shows only after a rematch,
// while a changed style attribute shows at once. Later tests cover live memory, very deep trees
// and allocation failure.
struct Seen {
  PropertyId id;
  // Both strings are copies, so an entry stays readable after the sheet or inline style it came
  // from is replaced.
  std::string name;
  std::string raw;
  uint32_t specificity;
  // True for a declaration that lost to another one of the same property; such entries appear only
  // when the walk asks for them.
  bool overridden;
};

// Collects the declarations walk_styles reports, in the order it reports them. The callback
// captures nothing and reaches the vector through its ctx argument; returning 0 lets the walk
// continue, so the list is complete.
std::vector<Seen> walk(dom::Element const& e, bool with_overridden = false) {
  std::vector<Seen> out;
  walk_styles(
      e,
      [](dom::Element const&, Declaration const& d, uint32_t spec, bool overridden, void* ctx) {
        static_cast<std::vector<Seen>*>(ctx)->push_back(
            {d.id, std::string(d.name), std::string(d.raw), spec, overridden});
        return 0;
      },
      &out, with_overridden);
  return out;
}

// The winning raw value of a property, "" when none.
std::string winner(dom::Element const& e, PropertyId id) {
  // Overridden entries are left out of this walk, so the first entry with the id is the winner.
  for (Seen const& s : walk(e))
    if (s.id == id) return s.raw;
  return "";
}

// Gives each test a div with id "box", classes "a" and "b" and one p child. The box's inline
// `color: inline` is the reason a color entry shows up in its walks even when no sheet sets one.
class Cascade : public ::testing::Test {
 protected:
  void SetUp() override {
    doc.reset(dom::Document::create());
    ASSERT_TRUE(doc);
    ASSERT_TRUE(doc->parse("<div id=box class='a b' style='color: inline'><p class=x>t</p></div>"));
    box = doc->body()->first_element_child();
    ASSERT_NE(box, nullptr);
    styles = DocumentStyles::of(*doc);
    ASSERT_NE(styles, nullptr);
  }
  // The parsed sheet is a temporary here, so after the call only the cascade holds it. Repeated
  // calls build an ordered list of sheets, and the order decides ties.
  void attach(std::string_view css) { ASSERT_TRUE(styles->attach(Stylesheet::parse(css))); }
  // A fresh document whose box has this inline style (none for null), styled by `css`.
  void restyle(char const* css, char const* inline_style) {
    // Running SetUp again destroys the previous document, so element and style pointers taken
    // before this call must not be used after it.
    SetUp();
    if (inline_style)
      box->set_attribute("style", inline_style);
    else
      box->remove_attribute("style");
    attach(css);
  }

  // Owns the tree; box and styles are plain pointers that end with it.
  dom::DocumentPtr doc;
  dom::Element* box = nullptr;
  DocumentStyles* styles = nullptr;
};

TEST_F(Cascade, PrecedenceTable) {
  struct Case {
    char const* css;
    char const* inline_style;  // null: no style attribute
    char const* expected;      // winning raw value of `width`
  };
  // Specificity compares ids first, then classes, then types. `.a.b` is (0,2,0) and loses to
  // `#box` at (1,0,0), however many classes are added; `div.a` at (0,1,1) beats the later `.a` at
  // (0,1,0). `:where(#box)` counts as zero, so a plain `div` wins. In the last row the list `div,
  // #box` counts as (1,0,0) for the box, which ties with the second rule and leaves the decision
  // to source order.
  const Case cases[] = {
      {"div { width: 1px } div { width: 2px }", nullptr, "2px"},   // equal: later wins
      {"#box { width: 1px } div { width: 2px }", nullptr, "1px"},  // id beats type
      {".a.b { width: 1px } #box { width: 2px }", nullptr, "2px"},
      {"div.a { width: 1px } .a { width: 2px }", nullptr, "1px"},
      {"#box { width: 1px }", "width: 9px", "9px"},            // inline beats id
      {"div { width: 1px !important }", "width: 9px", "1px"},  // !important beats inline
      {"div { width: 1px !important } #box { width: 2px !important }", "width: 9px !important", "9px"},
      {"#box { width: 1px !important } div { width: 2px !important }", nullptr, "1px"},
      {":where(#box) { width: 1px } div { width: 2px }", nullptr, "2px"},
      {"div, #box { width: 1px } #box { width: 2px }", nullptr, "2px"},  // list takes its best match
  };
  for (Case const& c : cases) {
    restyle(c.css, c.inline_style);
    EXPECT_EQ(winner(*box, PropertyId::Width), c.expected) << c.css;
  }
}

// The winning value of one longhand as CSS text; "" when nothing sets it, "unparsed:<raw>"
// when the winner's value is left to substitution.
std::string longhand(dom::Element const& e, Longhand which) {
  // Carries the longhand asked for into the callback and the text back out, since the callback has
  // only a void pointer to work with.
  struct Context {
    Longhand which;
    std::string text;
  } ctx{which, ""};
  walk_longhands(
      e,
      [](dom::Element const&, LonghandWinner const& w, void* c) {
        auto& state = *static_cast<Context*>(c);
        if (w.longhand != state.which) return 0;
        // A null value marks a winner that still needs substitution. With `margin: var(--m)`,
        // margin-left gives "unparsed:var(--m)", the raw text of the shorthand that won.
        if (!w.value) {
          state.text = "unparsed:" + std::string(w.declaration->raw);
        } else if (property_of(w.longhand) == PropertyId::Undefined) {
          // No property id belongs to this longhand, so the property serializer cannot be used.
          // The value must hold a KeywordValue; std::get throws for any other record.
          state.text = std::string(keyword_name(std::get<KeywordValue>(*w.value).id));  // side styles
        } else {
          state.text = serialize_property_value(property_of(w.longhand), *w.value);
        }
        // Returns 1 once the wanted longhand has been handled, where the skipped ones return 0.
        return 1;
      },
      &ctx);
  return ctx.text;
}

// Ranks shorthands and longhands against each other by expanding every declaration into longhands
// first: what counts is the rank of the declaration that sets the longhand, not whether it was
// written as a shorthand.
TEST_F(Cascade, LonghandWinnersRankShorthandsAgainstLonghands) {
  using P = PropertyId;
  struct Case {
    char const* css;
    char const* inline_style;  // null: none
    Longhand longhand;
    char const* expected;
  };
  Longhand const margin_left = longhand_of(P::MarginLeft);
  // `margin: 1px 2px 3px` means top 1px, left and right 2px, bottom 3px, so margin-left is 2px. A
  // shorthand also resets the parts it doesn't mention: `border-top: 2px` sets the colour to
  // currentcolor, `font: 12px serif` sets line-height back to normal, and `background: url(x.png)`
  // turns an earlier background-color into transparent. `flex: 1` sets the basis to 0%, and the
  // second value of `gap` is the column gap.
  const Case cases[] = {
      {"div { margin-left: 5px; margin: 0 }", nullptr, margin_left, "0"},       // later in the rule
      {".a { margin-left: 8px } .b { margin: 0 }", nullptr, margin_left, "0"},  // later rule
      {".b { margin: 0 } .a { margin-left: 8px }", nullptr, margin_left, "8px"},
      {"div { margin-left: 5px !important } div { margin: 0 }", nullptr, margin_left, "5px"},
      {"#box { margin: 1px } div { margin-left: 9px }", nullptr, margin_left, "1px"},  // specificity
      {"div { margin: 0 !important }", "margin-left: 3px", margin_left, "0"},
      {"div { margin: 7px }", "margin: 2px; margin-left: 4px", margin_left, "4px"},
      {"div { margin: 1px 2px 3px }", nullptr, margin_left, "2px"},  // expanded the CSS way
      {"div { margin: inherit }", nullptr, longhand_of(P::MarginBottom), "inherit"},
      {"div { margin: var(--m) } div { margin-top: 1px }", nullptr, margin_left, "unparsed:var(--m)"},
      {"div { inset: 4px auto }", nullptr, longhand_of(P::Left), "auto"},
      {"div { border: 1px solid red } div { border-top-color: blue }", nullptr, longhand_of(P::BorderTopColor), "blue"},
      {"div { border: 1px solid red } div { border-top-color: blue }", nullptr, longhand_of(P::BorderLeftColor), "red"},
      {"div { border: 1px solid red }", nullptr, Longhand::BorderTopStyle, "solid"},
      {"div { border-style: dashed } div { border-top: 2px dotted }", nullptr, Longhand::BorderTopStyle, "dotted"},
      {"div { border-style: dashed } div { border-top: 2px dotted }", nullptr, Longhand::BorderLeftStyle, "dashed"},
      {"div { border-top: 2px } div { border-color: green }", nullptr, longhand_of(P::BorderTopWidth), "2px"},
      {"div { border-top: 2px }", nullptr, longhand_of(P::BorderTopColor), "currentcolor"},  // reset
      {"div { border-width: 3px } div { border: none }", nullptr, longhand_of(P::BorderRightWidth), "medium"},
      {"div { flex: 1 }", nullptr, longhand_of(P::FlexBasis), "0%"},
      {"div { flex-grow: 3 } div { flex: none }", nullptr, longhand_of(P::FlexGrow), "0"},
      {"div { flex: none } div { flex-grow: 3 }", nullptr, longhand_of(P::FlexGrow), "3"},
      {"div { gap: 1px 2px }", nullptr, longhand_of(P::ColumnGap), "2px"},
      {"div { font: 12px/2 serif } div { font-size: 20px }", nullptr, longhand_of(P::FontSize), "20px"},
      {"div { line-height: 3 } div { font: 12px serif }", nullptr, longhand_of(P::LineHeight), "normal"},
      {"div { overflow: hidden }", nullptr, longhand_of(P::OverflowY), "hidden"},
      {"div { word-wrap: break-word }", nullptr, longhand_of(P::OverflowWrap), "break-word"},
      {"div { background: red }", nullptr, longhand_of(P::BackgroundColor), "red"},
      {"div { background-color: blue; background: url(x.png) }", nullptr, longhand_of(P::BackgroundColor),
       "transparent"},
      {"div { text-decoration: underline }", nullptr, longhand_of(P::TextDecorationStyle), "solid"},
      {"div { width: 1px }", nullptr, longhand_of(P::Height), ""},
  };
  for (Case const& c : cases) {
    restyle(c.css, c.inline_style);
    EXPECT_EQ(longhand(*box, c.longhand), c.expected) << c.css << " / " << longhand_name(c.longhand);
  }
}

TEST_F(Cascade, LonghandWinnersRankAcrossSheetsAndComeInLonghandOrder) {
  attach("div { margin-left: 5px; padding: 1px }");
  attach("div { margin: 0 }");
  // The shorthand in the second sheet beats the longhand in the first: both selectors are `div`,
  // so the later sheet decides.
  EXPECT_EQ(longhand(*box, longhand_of(PropertyId::MarginLeft)), "0");
  std::vector<Longhand> order;
  walk_longhands(
      *box,
      [](dom::Element const&, LonghandWinner const& w, void* c) {
        static_cast<std::vector<Longhand>*>(c)->push_back(w.longhand);
        return 0;
      },
      &order);
  // is_sorted also accepts equal neighbours, so the size check below is what rules out a repeated
  // longhand. margin-left is set by both sheets and must be reported once.
  EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
  EXPECT_EQ(order.size(), 9u);  // color (inline), four margins, four paddings
}

TEST_F(Cascade, SheetsRankInAttachOrderAtEqualSpecificity) {
  // Documents attach the user-agent sheet, then the author sheets, then the user sheet.
  attach("div { width: ua; height: ua; margin: ua } #box { padding: ua }");
  attach("div { width: author; height: author } ");
  attach("div { width: user } div#box { padding: user }");
  // The values are made-up words that name their sheet, and winner returns raw text, so they come
  // back unchanged. Height falls to the last sheet that sets it, and margin to the only one. For
  // padding, `div#box` at (1,0,1) beats `#box` at (1,0,0).
  EXPECT_EQ(winner(*box, PropertyId::Width), "user");
  EXPECT_EQ(winner(*box, PropertyId::Height), "author");
  EXPECT_EQ(winner(*box, PropertyId::Margin), "ua");
  EXPECT_EQ(winner(*box, PropertyId::Padding), "user");  // higher specificity
}

// A user-agent sheet's rules rank below every rule of the sheets after it, whatever their
// specificity (as `[hidden] { display: none }` yields to a page's `div { display: flex }`), and
// among themselves by source order; !important and inline declarations outrank them still.
TEST_F(Cascade, AUserAgentSheetRanksBelowTheSheetsAfterItWhateverTheSpecificity) {
  // Makes the box match the `[hidden]` selector of the sheet below.
  box->set_attribute("hidden", "");
  auto ua = Stylesheet::parse(
      "#box { width: ua-id; margin: ua-id } div { height: ua-type } [hidden] { height: ua-later; padding: ua } "
      "div { color: ua-important !important }");
  ASSERT_TRUE(ua);
  // The flag is set before attach, so the sheet already has its lower rank when it is first
  // matched.
  ua->user_agent = true;
  ASSERT_TRUE(styles->attach(ua));
  attach("* { width: author-universal } div { color: author }");
  // `*` has zero specificity and still beats the user-agent sheet's `#box`, so the sheet's rank is
  // compared before specificity.
  EXPECT_EQ(winner(*box, PropertyId::Width), "author-universal");
  EXPECT_EQ(winner(*box, PropertyId::Height), "ua-later");
  EXPECT_EQ(winner(*box, PropertyId::Margin), "ua-id");
  EXPECT_EQ(winner(*box, PropertyId::Padding), "ua");
  // The important declaration beats both the author's `div` rule and the box's own inline colour.
  EXPECT_EQ(winner(*box, PropertyId::Color), "ua-important");
  box->set_attribute("style", "padding: inline");
  styles->rematch(*box);
  EXPECT_EQ(winner(*box, PropertyId::Padding), "inline");
}

TEST_F(Cascade, DetachingAllSheetsKeepsInlineStyleAndAttachOrderStartsAfresh) {
  auto first = Stylesheet::parse("div { width: first; height: first }");
  auto second = Stylesheet::parse("div { width: second }");
  ASSERT_TRUE(styles->attach(first));
  ASSERT_TRUE(styles->attach(second));
  ASSERT_TRUE(styles->attach(Stylesheet::parse("p { margin: only-here }")));  // held by nobody else
  dom::Element* p = box->first_element_child();
  // Takes p out without telling the cascade. It is therefore not part of the tree that detach_all
  // updates, and it keeps its matches.
  p->remove_without_hooks();
  ASSERT_TRUE(styles->detach_all());
  EXPECT_EQ(styles->stylesheet_count(), 0u);
  EXPECT_EQ(winner(*box, PropertyId::Width), "");
  EXPECT_EQ(winner(*box, PropertyId::Color), "inline");
  // Outside the tree the old matches stay readable until the element is inserted again.
  EXPECT_EQ(winner(*p, PropertyId::Margin), "only-here");
  ASSERT_TRUE(styles->attach(second));
  ASSERT_TRUE(styles->attach(first));  // now the later one
  // The two sheets were attached in the reverse order this time, so the `div` rule of `first` is
  // now the later one and wins the tie on width.
  EXPECT_EQ(winner(*box, PropertyId::Width), "first");
  EXPECT_EQ(winner(*box, PropertyId::Height), "first");
  // A normal insertion runs the hook, which matches p against the sheets attached now. Neither has
  // a rule for p, so its old margin disappears.
  box->append_child(p);
  EXPECT_EQ(winner(*p, PropertyId::Margin), "");
}

TEST_F(Cascade, MatchesKeptOutsideTheTreeAreNeverSharedWithLaterSheets) {
  ASSERT_TRUE(styles->attach(Stylesheet::parse("p { margin: 1px }")));
  dom::Element* p = box->first_element_child();
  p->remove_without_hooks();  // keeps the set of the first sheet's first selector
  ASSERT_TRUE(styles->detach_all());
  // This selector has the same text and the same place as the detached one, so a match set found
  // by position alone would hand the new p the old 1px.
  ASSERT_TRUE(styles->attach(Stylesheet::parse("p { margin: 2px }")));  // the same position
  dom::Element* other = doc->create_element("p");
  box->append_child(other);
  EXPECT_EQ(winner(*other, PropertyId::Margin), "2px");
  EXPECT_EQ(winner(*p, PropertyId::Margin), "1px");
}

TEST_F(Cascade, SettingTheSheetsKeepsTheFrontAndReplacesTheRest) {
  std::shared_ptr<Stylesheet const> a = Stylesheet::parse("div { width: a; height: a } p { margin: a }");
  std::shared_ptr<Stylesheet const> b = Stylesheet::parse("div { width: b }");
  std::shared_ptr<Stylesheet const> c = Stylesheet::parse("div { height: c } #box > p { margin: c }");
  dom::Element* p = box->first_element_child();
  // Copies the braces' contents into a vector for set_stylesheets, and passes its result on so
  // that a refusal can be checked.
  auto set = [&](std::initializer_list<std::shared_ptr<Stylesheet const>> sheets) {
    std::vector<std::shared_ptr<Stylesheet const>> list(sheets);
    return styles->set_stylesheets(list);
  };
  ASSERT_TRUE(set({a, b}));
  EXPECT_EQ(winner(*box, PropertyId::Width), "b");
  EXPECT_EQ(winner(*box, PropertyId::Height), "a");
  // The lists {a, b} and {a, c} share a as their front. With b gone, width falls back to a, and c
  // takes over height as the later sheet.
  ASSERT_TRUE(set({a, c}));
  EXPECT_EQ(styles->stylesheet_count(), 2u);
  EXPECT_EQ(winner(*box, PropertyId::Width), "a");
  EXPECT_EQ(winner(*box, PropertyId::Height), "c");
  // `#box > p` at (1,0,1) beats the plain `p` of sheet a.
  EXPECT_EQ(winner(*p, PropertyId::Margin), "c");
  ASSERT_TRUE(set({a, b}));  // b again, after it was detached
  EXPECT_EQ(winner(*box, PropertyId::Width), "b");
  EXPECT_EQ(winner(*box, PropertyId::Height), "a");
  EXPECT_EQ(winner(*p, PropertyId::Margin), "a");
  ASSERT_TRUE(set({b, a}));  // the same sheets in another order: a is the later one
  EXPECT_EQ(winner(*box, PropertyId::Width), "a");
  // A list with a null sheet changes nothing: the sheets set just before, b and then a, are still
  // in place, which is why index 0 is b.
  EXPECT_FALSE(set({a, nullptr}));  // refused whole
  EXPECT_EQ(&styles->stylesheet(0), b.get());
  // An empty list removes every sheet; the inline colour belongs to the element and stays.
  ASSERT_TRUE(set({}));
  EXPECT_EQ(winner(*box, PropertyId::Width), "");
  EXPECT_EQ(winner(*box, PropertyId::Color), "inline");
}

TEST(CascadeRecord, SerialsAndMatchedSelectors) {
  dom::DocumentPtr doc(dom::Document::create());
  ASSERT_TRUE(doc->parse("<ul><li class=a>1</li><li class=a>2</li><li class=b>3</li></ul><p>x</p>"));
  DocumentStyles* styles = DocumentStyles::of(*doc);
  auto sheet = Stylesheet::parse(
      ".a { width: 1px } li + li::before { content: 'x' } li:hover { width: 2px } p::after { } ul p { x: y }");
  ASSERT_TRUE(styles->attach(sheet));
  // Picks the first selector of a rule by its index in the sheet: 0 is `.a`, 1 is `li +
  // li::before`, 2 is `li:hover`, 3 is the empty `p::after` and 4 is `ul p`. The reference points
  // into `sheet`, which has to stay alive.
  auto selector = [&](size_t rule) -> ComplexSelector const& {
    return sheet->rules[rule].style.selectors.selectors[0];
  };
  dom::Element* ul = doc->body()->first_element_child();
  dom::Element* li1 = ul->first_element_child();
  dom::Element* li2 = li1->next_element_sibling();
  dom::Element* li3 = li2->next_element_sibling();
  dom::Element* p = ul->next_element_sibling();
  // The second item is also a pseudo-element's element: another set than the first's.
  EXPECT_GE(match_serial(*li1), 2u);
  EXPECT_NE(match_serial(*li1), match_serial(*li2));
  // This p follows the ul instead of lying inside it, so `ul p` misses, and the empty `p::after`
  // rule counts for nothing.
  EXPECT_EQ(match_serial(*p), 1u);  // matched, but nothing
  dom::Element* loose = doc->create_element("li");
  EXPECT_EQ(match_serial(*loose), 0u);  // never matched
  EXPECT_TRUE(matched(*li1, selector(0)));
  EXPECT_FALSE(matched(*li3, selector(0)));
  // The first item has no li before it. The second and third do, and a selector ending in a
  // pseudo-element counts as matched for the element that carries it.
  EXPECT_FALSE(matched(*li1, selector(1)));
  EXPECT_TRUE(matched(*li2, selector(1)));
  EXPECT_TRUE(matched(*li3, selector(1)));
  EXPECT_FALSE(matched(*li1, selector(2)));  // no states in the cascade
  EXPECT_FALSE(matched(*p, selector(3)));    // a rule without declarations is left out
  // The text equals that of the attached rule, yet the answer is false: matched goes by the
  // selector object, not by how it is written.
  auto other = Stylesheet::parse(".a { width: 1px }");
  EXPECT_FALSE(matched(*li1, other->rules[0].style.selectors.selectors[0]));  // not attached
  // A third item like the second shares its set.
  dom::Element* li4 = doc->create_element("li");
  li4->set_attribute("class", "b");
  ul->append_child(li4);
  // Both items have class b and follow an li, so they match exactly the same selector, `li +
  // li::before`, and share one serial.
  EXPECT_EQ(match_serial(*li4), match_serial(*li3));
  // Serials are never reused: matching the same selectors again after a detach gives a new one.
  uint64_t const before = match_serial(*li1);
  ASSERT_TRUE(styles->detach_all());
  ASSERT_TRUE(styles->attach(sheet));
  EXPECT_NE(match_serial(*li1), before);
  EXPECT_TRUE(matched(*li1, selector(0)));
}

TEST_F(Cascade, WalkIsInAscendingPropertyIdWithSpecificityAndOverriddenEntries) {
  attach("#box { width: 1px; --b: 1; color: red } .a { --a:  x; width: 2px !important; z-index: 3 }");
  std::vector<Seen> seen = walk(*box, true);
  std::vector<std::string> order;
  for (Seen const& s : seen) order.push_back(s.name + (s.overridden ? "(overridden)" : ""));
  // Custom properties come first here, sorted by name even though `--b` was written before `--a`.
  // Within one property the winner precedes the entries it overrides.
  EXPECT_EQ(order, (std::vector<std::string>{"--a", "--b", "color", "color(overridden)", "width", "width(overridden)",
                                             "z-index"}));
  // A custom property keeps the two spaces after its colon, whereas `width: 1px` elsewhere gives
  // "1px" without the space.
  EXPECT_EQ(seen[0].raw, "  x");
  EXPECT_EQ(seen[2].specificity, kSpecificityInline);  // inline `color: inline`
  EXPECT_EQ(seen[2].raw, "inline");
  EXPECT_EQ(seen[3].specificity, pack_specificity(1, 0, 0));
  // Importance is a flag combined with the packed specificity, so it lifts `.a` above `#box` while
  // (0,1,0) can still rank it among other important declarations.
  EXPECT_EQ(seen[4].specificity, kSpecificityImportant | pack_specificity(0, 1, 0));
  // Seven entries less the overridden color and width leave five.
  EXPECT_EQ(walk(*box).size(), 5u);  // winners only
}

TEST_F(Cascade, UnparsedDeclarationsKeepTheirOwnPropertyIds) {
  // A value with calc() or var() is kept as raw text, but the declaration still competes under its
  // own property id and in that id's place in the order.
  attach("div { width: calc(100% - 2px); height: var(--h); margin: var(--m) }");
  std::vector<Seen> seen = walk(*box);
  std::vector<PropertyId> ids;
  for (Seen const& s : seen) ids.push_back(s.id);
  // Color comes from the fixture's inline style; the other three come from the sheet.
  EXPECT_EQ(ids,
            (std::vector<PropertyId>{PropertyId::Color, PropertyId::Height, PropertyId::Margin, PropertyId::Width}));
  EXPECT_EQ(winner(*box, PropertyId::Width), "calc(100% - 2px)");
  EXPECT_EQ(winner(*box, PropertyId::Height), "var(--h)");
}

TEST_F(Cascade, MatchesStayStaleUntilRematch) {
  attach(".late { width: 5px } #box p { height: 1px }");
  EXPECT_EQ(winner(*box, PropertyId::Width), "");
  box->set_attribute("class", "late");
  EXPECT_EQ(winner(*box, PropertyId::Width), "");  // stale
  // Only now is the new class looked at. Changing the attribute alone leaves the box with the
  // matches it had.
  styles->rematch(*box);
  EXPECT_EQ(winner(*box, PropertyId::Width), "5px");
  EXPECT_EQ(winner(*box, PropertyId::Color), "inline");  // inline kept across rematch
  dom::Element* p = box->first_element_child();
  EXPECT_EQ(winner(*p, PropertyId::Height), "1px");
  // The id belongs to the box, but the rule it affects, `#box p`, applies to the child. The child
  // keeps its height until the subtree is matched again.
  box->set_attribute("id", "other");
  EXPECT_EQ(winner(*p, PropertyId::Height), "1px");
  styles->rematch_subtree(*box);
  EXPECT_EQ(winner(*p, PropertyId::Height), "");
}

TEST_F(Cascade, InsertedSubtreesAreMatchedUnlessTheHookIsParked) {
  attach(".n { width: 1px } .n > i { height: 2px }");
  dom::Element* a = doc->create_element("div");
  a->set_attribute("class", "n");
  dom::Element* child = doc->create_element("i");
  a->append_child(child);
  EXPECT_TRUE(cascade_entries(*a).empty());
  EXPECT_TRUE(cascade_entries(*child).empty());  // inserted, but not into the document
  // One insertion matches the whole subtree. `.n > i` finds the child even though the child was
  // joined to its parent before either was in the document.
  ASSERT_TRUE(doc->body()->append_child(a));
  EXPECT_EQ(winner(*a, PropertyId::Width), "1px");
  EXPECT_EQ(winner(*child, PropertyId::Height), "2px");

  // Empty hooks replace the ones the cascade relies on, so the next insertion goes unnoticed.
  // set_hooks returns the previous ones, which must be put back.
  dom::Hooks saved = doc->set_hooks(dom::Hooks{});  // park
  dom::Element* b = doc->create_element("div");
  b->set_attribute("class", "n");
  ASSERT_TRUE(doc->body()->append_child(b));
  EXPECT_EQ(winner(*b, PropertyId::Width), "");
  // Putting the hooks back does not catch up on what was missed: b stays unmatched until it is
  // rematched explicitly.
  doc->set_hooks(saved);  // unpark
  EXPECT_EQ(winner(*b, PropertyId::Width), "");
  styles->rematch(*b);
  EXPECT_EQ(winner(*b, PropertyId::Width), "1px");
}

TEST_F(Cascade, ChainedHooksStillRunUntilTheDocumentIsGone) {
  // Hooks installed before the cascade keep being called, through the document's teardown.
  struct Counts {
    int inserted = 0, removed = 0, destroyed = 0;
  } counts;
  // A document separate from the fixture's, because the hooks have to be in place before its
  // cascade is created.
  dom::DocumentPtr d(dom::Document::create());
  d->parse("<p>x</p>");
  dom::Hooks h;
  h.inserted = [](dom::Node*, void* user) { ++static_cast<Counts*>(user)->inserted; };
  h.removed = [](dom::Node*, void* user) { ++static_cast<Counts*>(user)->removed; };
  h.destroyed = [](dom::Node*, void* user) { ++static_cast<Counts*>(user)->destroyed; };
  h.user = &counts;
  // Installed before DocumentStyles::of, so the cascade finds these hooks and passes the calls on
  // to them. The counters are reached through `user` and must outlive the document.
  d->set_hooks(h);
  DocumentStyles::of(*d)->attach(Stylesheet::parse("b { width: 1px }"));
  dom::Element* b = d->create_element("b");
  d->body()->append_child(b);
  EXPECT_EQ(counts.inserted, 1);
  EXPECT_EQ(winner(*b, PropertyId::Width), "1px");
  b->remove();
  EXPECT_EQ(counts.removed, 1);
  // Counted before the document goes away. The removed b is only out of the tree, not destroyed,
  // so it still belongs to the total that teardown has to report.
  size_t nodes = d->node_count();
  d.reset();
  EXPECT_EQ(counts.destroyed, static_cast<int>(nodes));
}

TEST_F(Cascade, InlineStyleIsReparsedOnEveryChange) {
  attach("div { height: sheet }");
  EXPECT_EQ(winner(*box, PropertyId::Color), "inline");
  // There is no rematch call in this test: a changed style attribute takes effect at the next
  // read.
  box->set_attribute("style", "color: blue; height: 3px");
  EXPECT_EQ(winner(*box, PropertyId::Color), "blue");
  EXPECT_EQ(winner(*box, PropertyId::Height), "3px");
  box->set_attribute("style", "width: 1px");
  // The new text replaces the earlier inline declarations as a whole. Color is gone, and height
  // falls back to the value from the sheet.
  EXPECT_EQ(winner(*box, PropertyId::Color), "");
  EXPECT_EQ(winner(*box, PropertyId::Height), "sheet");
  EXPECT_EQ(winner(*box, PropertyId::Width), "1px");
  box->remove_attribute("style");
  EXPECT_EQ(winner(*box, PropertyId::Width), "");
  dom::Element* fresh = doc->create_element("span");
  fresh->set_attribute("style", "--v: 1");  // detached and never matched: inline still parsed
  EXPECT_EQ(walk(*fresh).size(), 1u);
}

TEST(CascadeLifetime, DataIsFreedWithElementsAndDocument) {
  (void)initial_value(PropertyId::Width);  // the property table lives for the whole process
  // Taken after the property table has been built; otherwise the table's permanent memory would
  // look like a leak in the final comparison.
  uint64_t before = mem::stats().live_bytes;
  {
    dom::DocumentPtr doc(dom::Document::create());
    doc->parse("<p style='color: red'>a</p><p>b</p>");
    DocumentStyles::of(*doc)->attach(Stylesheet::parse("p { width: 1px }"));
    dom::Element* p = doc->body()->first_element_child();
    ASSERT_FALSE(cascade_entries(*p).empty());
    uint64_t with_p = mem::stats().live_bytes;
    dom::destroy(p);
    // Destroying the element must release memory at once, not only when the document ends.
    EXPECT_LT(mem::stats().live_bytes, with_p);
    // A new element may take the freed address: it must not see the old entries.
    for (int i = 0; i < 8; ++i) {
      dom::Element* e = doc->create_element("p");
      EXPECT_TRUE(cascade_entries(*e).empty());
    }
  }
  // Everything allocated inside the block has to be gone, including the parsed sheet that only the
  // cascade held.
  EXPECT_EQ(mem::stats().live_bytes, before);
}

TEST(CascadeDepth, DeepTreesAttachAndRematchWithoutRecursion) {
  dom::DocumentPtr doc(dom::Document::create());
  ASSERT_TRUE(doc->parse(""));
  DocumentStyles& styles = *DocumentStyles::of(*doc);
  ASSERT_TRUE(styles.attach(Stylesheet::parse("div { width: 1px } div > div:first-child { height: 2px }")));
  // Built from the leaf up (no long ancestor checks); the insert hook matches all of it.
  int const depth = 200000;
  dom::Element* leaf = doc->create_element("div");
  dom::Element* top = leaf;
  for (int i = 1; i < depth; ++i) {
    dom::Element* e = doc->create_element("div");
    // Each new div becomes the parent of the chain so far, so leaf remains the deepest element and
    // top the outermost.
    ASSERT_TRUE(e->append_child(top));
    top = e;
  }
  ASSERT_TRUE(doc->body()->append_child(top));
  // The leaf is the first child of another div and matches `div > div:first-child`. The top one is
  // a child of body, so it gets no height.
  EXPECT_EQ(winner(*leaf, PropertyId::Height), "2px");
  EXPECT_EQ(winner(*top, PropertyId::Height), "");
  styles.rematch_subtree(*doc->body());
  EXPECT_EQ(winner(*leaf, PropertyId::Height), "2px");
  std::string nested;
  // Each round opens two nested functions, which makes 20,000 levels in all, and the loop below
  // closes them with two brackets each.
  for (int i = 0; i < 10000; ++i) nested += ":not(:is(";
  nested += "p";
  for (int i = 0; i < 10000; ++i) nested += "))";
  auto sheet = Stylesheet::parse(nested + " { width: 3px } div { width: 4px }");
  EXPECT_EQ(sheet->rules.size(), 1u);  // the over-deep rule is dropped alone
  ASSERT_TRUE(styles.attach(sheet));
  EXPECT_EQ(winner(*leaf, PropertyId::Width), "4px");  // equal specificity: the later sheet
}

}  // namespace
}  // namespace quorvex::css

namespace quorvex::css {
namespace {

// Attaching (a filtered document walk) must agree with direct matching on every element.
TEST(CascadeConsistency, DocumentWalksAgreeWithDirectMatching) {
  char const* html =
      "<div id=a class='x y'><section class=s><p class=x>1</p><p id=b>2<span class='y z'>3</span></p></section>"
      "<ul class=x><li>a<em class=s>b</em></li><li class=y>c</li></ul><svg><g class=x><rect/></g></svg></div>";
  // The list mixes descendant, child and sibling steps with ids, classes and types. `#nope span`
  // matches nothing, so agreement on a miss is tested too.
  char const* selectors[] = {
      "div p",          "#a span",        ".x .y",
      ".x > p",         "section p span", ".s .z",
      "#a .s em",       "ul li em",       "div > section > p > span",
      ".y ~ li",        "p + p span",     ":is(#a, .q) li",
      ":not(p) span",   "svg rect",       "g.x rect",
      "div.x.y p#b .z", "#nope span",     "body div ul li",
      "* em",           ".s ~ ul li",     ".s + .x em",
      ".s ~ .x > li",   "#a .s ~ ul li",  "p + p > span",
  };
  for (char const* sel : selectors) {
    // Each selector gets a document of its own. Its rule is then the only one that sets width, and
    // a non-empty width means exactly that this selector matched.
    dom::DocumentPtr doc(dom::Document::create());
    ASSERT_TRUE(doc->parse(html));
    DocumentStyles& styles = *DocumentStyles::of(*doc);
    ASSERT_TRUE(styles.attach(Stylesheet::parse(std::string(sel) + " { width: 1px }")));
    auto parsed = parse_selector_list(sel);
    ASSERT_TRUE(parsed);
    SelectorList const& list = parsed->list;
    // The first pass reads the matches made by attach, the second those made by rematch_subtree;
    // both have to agree with direct matching.
    for (int pass = 0; pass < 2; ++pass) {
      if (pass == 1) styles.rematch_subtree(*doc->body());
      for (dom::Node* n = doc.get(); n; n = n->next_in_tree(nullptr)) {
        dom::Element* e = n->as_element();
        if (!e) continue;
        // A negative result means no match. Zero is a match, since a selector may have no
        // specificity at all.
        bool direct = match_specificity(list, *e) >= 0;
        EXPECT_EQ(!winner(*e, PropertyId::Width).empty(), direct) << sel << " on " << e->local_name();
      }
    }
  }
}

// A class token that tests `names`, anywhere in the selector (nested argument lists included).
bool tests_classes(ComplexSelector const& complex, std::vector<std::string_view> const& names) {
  for (Compound const& compound : complex.compounds)
    for (SimpleSelector const& s : compound.simples) {
      // Only a class token counts here; an id or type with the same name does not.
      if (s.kind == SimpleKind::Class && std::find(names.begin(), names.end(), s.name) != names.end()) return true;
      // The list is null for a token without selector arguments. For `:not(.x) > li` and the name
      // "x", the `:not` token itself is no class, but its list holds `.x`, so the answer is true.
      if (s.list)
        for (ComplexSelector const& inner : s.list->selectors)
          if (tests_classes(inner, names)) return true;
    }
  return false;
}

// After class changes, re-matching elements against only the selectors that test the changed
// classes (in one batch in document order, every element or every other one with the rest
// re-matched in full) gives each element the matches of a fresh document with the final classes.
TEST(CascadeConsistency, SelectorRematchesAgreeWithAFreshDocument) {
  // Builds the page from two class values, so the starting page and the expected final page differ
  // in nothing else and their elements line up by position.
  auto page = [](char const* a_class, char const* ul_class) {
    return std::string("<div id=a class='") + a_class +
           "'><section class=s><p class=x>1</p><p id=b>2<span class='y z'>3</span></p></section><ul class='" +
           ul_class + "'><li>a<em class=s>b</em></li><li class=y>c</li><li class=q>d</li></ul></div>";
  };
  // Each rule sets a custom property of its own. The names an element ends up with therefore tell
  // exactly which rules matched it.
  char const* const sheet =
      ".x .y{--r1:1} .q li{--r2:1} .x > section p{--r3:1} :is(.q, #nope) em{--r4:1} :not(.x) > li{--r5:1}"
      ".x li:nth-child(2){--r6:1} .s ~ .q li{--r7:1} .y{--r8:1} ul.x li.q{--r9:1} .x p + p span{--r10:1}"
      "div:not(.q) .s em{--r11:1} li:last-child{--r12:1} .q :nth-child(odd of .y, .q){--r13:1}";
  auto names = [](dom::Element const& e) {
    std::string out;
    for (Seen const& s : walk(e)) out += s.name;
    return out;
  };
  auto elements = [](dom::Document& d) {
    std::vector<dom::Element*> out;
    // Passing body to next_in_tree keeps the walk inside the body's subtree, in document order.
    for (dom::Node* n = d.body(); n; n = n->next_in_tree(d.body()))
      if (dom::Element* e = n->as_element()) out.push_back(e);
    return out;
  };
  // With 1, the batch holds every element. With 2, it holds those at positions 0, 2, 4 and so on,
  // and the others are rematched in full further down.
  for (int every : {1, 2}) {
    dom::DocumentPtr doc(dom::Document::create());
    ASSERT_TRUE(doc->parse(page("x y", "x")));
    DocumentStyles& styles = *DocumentStyles::of(*doc);
    ASSERT_TRUE(styles.attach(Stylesheet::parse(sheet)));
    dom::Element* a = doc->body()->first_element_child();
    // The div goes from "x y" to "y q" and the list from "x" to "q". Only x and q change, which
    // are the names given to tests_classes below; y stays where it was.
    ASSERT_TRUE(a->set_attribute("class", "y q"));
    ASSERT_TRUE(a->last_child()->as_element()->set_attribute("class", "q"));
    // The pointers refer to selectors of the attached sheet itself, not of another parse, because
    // the cascade tells selectors apart by object.
    std::vector<ComplexSelector const*> testing;
    for (Rule const& rule : styles.stylesheet(0).rules)
      for (ComplexSelector const& complex : rule.style.selectors.selectors)
        if (tests_classes(complex, {"x", "q"})) testing.push_back(&complex);
    std::vector<dom::Element*> all = elements(*doc), batch, changed;
    for (size_t i = 0; i < all.size(); i += size_t(every)) batch.push_back(all[i]);
    styles.rematch_selectors(batch, testing, changed);
    EXPECT_FALSE(changed.empty());
    // An element reported as changed must come from the batch; nothing outside it may be touched.
    for (dom::Element* e : changed) EXPECT_NE(std::find(batch.begin(), batch.end(), e), batch.end());
    for (size_t i = 1; i < all.size(); i += 2)
      if (every == 2) styles.rematch(*all[i]);
    // The reference document starts out with the final classes, so its matches come from attaching
    // alone and owe nothing to a partial rematch.
    dom::DocumentPtr fresh(dom::Document::create());
    ASSERT_TRUE(fresh->parse(page("y q", "q")));
    ASSERT_TRUE(DocumentStyles::of(*fresh)->attach(Stylesheet::parse(sheet)));
    std::vector<dom::Element*> const expected = elements(*fresh);
    ASSERT_EQ(all.size(), expected.size());
    for (size_t i = 0; i < all.size(); ++i)
      EXPECT_EQ(names(*all[i]), names(*expected[i])) << "every " << every << " element " << i;
  }
}

// Sibling-keyed rules with more distinctly named earlier siblings than the walk lists one by
// one, and one selector repeated by several rules.
TEST(CascadeConsistency, WideSiblingListsAndRepeatedSelectors) {
  // Gives 300 paragraphs with classes c0 to c299 and one more with class "last", which ends up at
  // index 300.
  std::string html = "<div>";
  for (int i = 0; i < 300; ++i) html += "<p class=c" + std::to_string(i) + "></p>";
  html += "<p class=last></p></div>";
  dom::DocumentPtr doc(dom::Document::create());
  ASSERT_TRUE(doc->parse(html));
  DocumentStyles& styles = *DocumentStyles::of(*doc);
  // `.c5 ~ p` appears twice with different declarations, and both `--a` and `--d` must arrive, so
  // a repeated selector may not be dropped.
  ASSERT_TRUE(styles.attach(
      Stylesheet::parse(".c5 ~ p { --a: 1 } .c150 ~ .last { --b: 1 } p ~ * { --c: 1 } .c5 ~ p { --d: 1 }")));
  auto names = [](dom::Element const& e) {
    std::string out;
    for (Seen const& s : walk(e)) out += s.name;
    return out;
  };
  dom::Element* div = doc->body()->first_element_child();
  std::vector<dom::Element*> ps;
  for (dom::Element* p = div->first_element_child(); p; p = p->next_element_sibling()) ps.push_back(p);
  // Checks the same expectations for the matches made by attach, by a subtree rematch and by
  // rematching the paragraphs one at a time.
  for (int pass = 0; pass < 3; ++pass) {
    if (pass == 1) styles.rematch_subtree(*div);
    if (pass == 2)
      for (dom::Element* p : ps) styles.rematch(*p);  // outside a walk: siblings read directly
    EXPECT_EQ(names(*ps[0]), "");
    // This is `.c5` itself. `~` needs an earlier sibling, so `.c5 ~ p` starts to match at index 6,
    // and only `p ~ *` applies here.
    EXPECT_EQ(names(*ps[5]), "--c");
    EXPECT_EQ(names(*ps[6]), "--a--c--d");
    EXPECT_EQ(names(*ps[299]), "--a--c--d");
    // Only the last paragraph has the class "last", and .c150 lies before it, so `--b` is added.
    EXPECT_EQ(names(*ps[300]), "--a--b--c--d");
  }
}

// A host allocator that refuses every request after a given number.
struct FailingAllocator {
  // The number of requests still granted; at 0 each further request gets a null pointer.
  size_t left = 0;
  Allocator record{[](size_t size, size_t, void* user) -> void* {
                     auto* self = static_cast<FailingAllocator*>(user);
                     if (self->left == 0) return nullptr;
                     --self->left;
                     return std::malloc(size);
                   },
                   nullptr, [](void* block, void*) { std::free(block); }, nullptr};
  // The record points back at this object, so a copied FailingAllocator would still count on the
  // original. The object has to stay in place while its record is installed.
  FailingAllocator() { record.user = this; }
};

// Running out of memory anywhere in parsing, attaching, rematching or restyling inline is
// reported through results, never thrown, and leaves everything usable and freeable.
TEST(CascadeMemory, RunningOutOfMemoryIsReportedNotThrown) {
  // The rules mix shorthands, calc(), sibling steps, a selector list inside `:is` and a nested
  // media block, so that the budgets run out in different parts of the work.
  std::string const css =
      ".a { margin: 1px 2px; color: red } div > .b:not(.c) { width: calc(1px + 2%) } "
      "p ~ span { --x: y } :is(.a, #n) p { font: 12px serif } @media print { a { b: c } }";
  // The library's tables live as long as the process: they must not come from an allocator
  // that goes away with this test.
  ASSERT_TRUE(Stylesheet::parse(css));
  (void)initial_value(PropertyId::Width);
  // Small budgets lie close together and larger ones further apart. 0 refuses the very first
  // request, and the later ones fail at deeper and deeper points.
  for (size_t budget : {0, 1, 2, 3, 5, 8, 13, 21, 34, 55, 89, 144, 233, 377, 610, 987}) {
    dom::DocumentPtr doc(dom::Document::create());
    // Parsed before the failing allocator is installed, so the tree is complete and the elements
    // used below exist whatever the budget.
    ASSERT_TRUE(doc->parse("<div class=a><p class=b style='color: blue'>x</p><span id=n class=a></span></div>"));
    FailingAllocator failing;
    failing.left = budget;
    Allocator const* previous = mem::set_allocator(&failing.record);
    EXPECT_NO_THROW({
      auto sheet = Stylesheet::parse(css);
      if (DocumentStyles* styles = DocumentStyles::of(*doc)) {
        // The results are not checked, since any of these steps may have failed; what counts is
        // that the following calls still run and nothing is thrown.
        styles->attach(sheet);
        styles->rematch_subtree(*doc);
        dom::Element* p = doc->body()->first_element_child()->first_element_child();
        p->set_attribute("style", "margin-left: 3px; --y: 1");
        styles->rematch(*p);
        for (dom::Node* n = doc.get(); n; n = n->next_in_tree(nullptr))
          if (dom::Element* e = n->as_element()) {
            // Reads every element back, with overridden entries included, to show that whatever
            // was matched before memory ran out can still be walked.
            walk(*e, true);
            walk_longhands(
                *e, [](dom::Element const&, LonghandWinner const&, void*) { return 0; }, nullptr);
          }
      }
      (void)parse_declaration_list("a: b; margin: 0 auto");
      (void)parse_selector_list(":is(a, b) > c ~ d");
    }) << "budget "
       << budget;
    // Locals are destroyed in reverse order, so without this reset `failing` would be gone before
    // the document that still holds its blocks.
    doc.reset();  // freed with the failing allocator still installed: its blocks go back to it
    mem::set_allocator(previous);
  }
}

}  // namespace
}  // namespace quorvex::css

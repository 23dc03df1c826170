// A themed page of fixed-width cards in wrapping grids, whose theme classes are named by rules of
// the shape `.theme-N .row:nth-child(K) .value` (some of them moving boxes): through theme
// switches on the body and on cards (one by one and batched), classes no rule names, layouts
// asked for again with nothing changed and window width changes, every element keeps the style
// and the box that a fresh load of the final markup, laid out at the final width, gives it.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "framework/document/model/dom_access.hpp"
#include "framework/document/mutations/mutation.hpp"
#include "framework/layout/pass_caches.hpp"
#include "layout_fixture.hpp"

namespace quorvex::detail {
namespace {

using Rng = std::mt19937;

int pick(Rng& rng, int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }

constexpr char kSheet[] =
    "body{margin:0;font-family:Roboto;font-size:13px;line-height:1.4}"
    ".app{display:flex;flex-direction:column;padding:12px;gap:12px}"
    ".panel{display:flex;flex-direction:column;gap:8px;padding:10px;border:1px solid #ccc}"
    ".grid{display:flex;flex-wrap:wrap;gap:8px}"
    ".card{flex:0 0 auto;width:320px;box-sizing:border-box;display:flex;flex-direction:column;gap:4px;padding:8px}"
    ".row{display:flex;align-items:center;gap:6px}.label{flex:0 0 72px}.value{flex:1 1 auto}"
    ".actions{justify-content:flex-end}.btn{padding:2px 10px;border:1px solid #888}"
    ".wide{width:420px}"
    // Theme rules: colours only, or boxes too; one under a state the cascade leaves to the overlay.
    ".theme-1 .row:nth-child(4) .value{color:rgb(200,0,0)}"
    ".theme-2 .row:nth-child(4) .value{color:rgb(0,120,0);font-size:16px}"
    ".theme-3 .row:nth-child(2) .value{padding-left:9px}"
    ".theme-4 .row:last-child .btn{padding:6px 14px}"
    ".theme-5 .grid > .card:first-child{width:280px}"
    ".theme-6 .row:nth-child(odd) .label{font-weight:bold;color:rgb(9,9,90)}"
    ".theme-7 .card:nth-child(3n) .title{letter-spacing:1px}"
    ".theme-8 .value:hover{color:rgb(1,2,3)}";

constexpr int kThemes = 8;
constexpr int kPanels = 3, kCardsPerPanel = 7;
constexpr int kCards = kPanels * kCardsPerPanel;

// What the markup is made of: the body's classes and each card's.
struct Page {
  std::string body = "theme-1";
  std::vector<std::string> cards = std::vector<std::string>(kCards, "card");
};

std::string markup(Page const& p) {
  std::string html = std::string("<!doctype html><html><head><style>") + kSheet + "</style></head><body class=\"" +
                     p.body + "\"><div class=app>";
  for (int panel = 0, card = 0; panel < kPanels; ++panel) {
    html += "<section class=panel><h2>Board " + std::to_string(panel) + "</h2><div class=grid>";
    for (int c = 0; c < kCardsPerPanel; ++c, ++card) {
      std::string const n = std::to_string(card);
      html += "<div id=c" + n + " class=\"" + p.cards[size_t(card)] + "\">";
      html += "<div class=\"row head\"><span class=title>Item " + n + "</span><span>open</span></div>";
      html += "<div class=row><span class=label>Owner</span><span class=value>Member " + n + "</span></div>";
      html += "<div class=row><span class=label>Due</span><span class=value>Week " + n + "</span></div>";
      html += "<div class=row><span class=label>State</span><span class=value>" +
              std::string(card % 3 ? "In progress" : "Waiting on a longer review") + "</span></div>";
      html += "<div class=\"row actions\"><span class=btn>Edit</span><span class=btn>Open</span></div></div>";
    }
    html += "</div></section>";
  }
  return html + "</div></body></html>";
}

// `token` added to the class list when missing, else taken out.
void toggle(std::string& classes, std::string const& token) {
  std::string const padded = " " + classes + " ";
  size_t const at = padded.find(" " + token + " ");
  if (at == std::string::npos) {
    classes += classes.empty() ? token : " " + token;
    return;
  }
  std::string out = padded.substr(0, at) + " " + padded.substr(at + token.size() + 2);
  size_t b = out.find_first_not_of(' '), e = out.find_last_not_of(' ');
  classes = b == std::string::npos ? "" : out.substr(b, e - b + 1);
}

std::string theme(Rng& rng) { return "theme-" + std::to_string(pick(rng, 1, kThemes)); }

// The body's theme replaced by another (or by none now and then), keeping its other classes.
void switch_body_theme(Rng& rng, Page& p) {
  std::string kept;
  for (size_t i = 0; i < p.body.size();) {
    size_t const end = std::min(p.body.find(' ', i), p.body.size());
    std::string const token = p.body.substr(i, end - i);
    if (!token.empty() && token.rfind("theme-", 0) != 0) kept += (kept.empty() ? "" : " ") + token;
    i = end + 1;
  }
  p.body = kept;
  if (pick(rng, 0, 5) > 0) toggle(p.body, theme(rng));
}

dom::Element* card_element(Document& doc, int card) {
  return find_dom_element_by_id(doc.impl(), "c" + std::to_string(card));
}

void write_card(Document& doc, Page const& p, int card) {
  ASSERT_TRUE(doc.set_attribute_by_id("c" + std::to_string(card), "class", p.cards[size_t(card)]));
}

// Every element block's styles (their bytes) and every block's box, with the content heights and
// size.
struct Snapshot {
  std::vector<std::string> styles;
  std::vector<Rect> rects;
  std::vector<int32_t> content_heights;
  Size content_size;
};

Snapshot snapshot(Document& doc) {
  Snapshot s;
  DocumentImpl& d = doc.impl();
  for (Block const& b : d.model.blocks) {
    if (d.styles.style_store.element_of(b.element)) {
      ComputedStyle const& c = d.styles.style_store.computed(b.element);
      AnimatedStyle const& a = d.styles.style_store.animated(b.element);
      std::string bytes(reinterpret_cast<char const*>(&c), sizeof c);
      bytes.append(reinterpret_cast<char const*>(&a), sizeof a);
      s.styles.push_back(std::move(bytes));
    }
    s.rects.push_back(b.rect);
    s.content_heights.push_back(b.content_h);
  }
  s.content_size = d.frame.content_size;
  return s;
}

void expect_as_fresh(Document& live, Page const& p, int width, Painter* painter, std::string const& where) {
  Document fresh = test::load_document(markup(p));
  fresh.layout(width, 800, painter);
  Snapshot const a = snapshot(live), b = snapshot(fresh);
  ASSERT_EQ(a.styles.size(), b.styles.size()) << where;
  for (size_t i = 0; i < a.styles.size(); ++i) ASSERT_TRUE(a.styles[i] == b.styles[i]) << where << " element " << i;
  ASSERT_EQ(a.rects.size(), b.rects.size()) << where;
  for (size_t i = 0; i < a.rects.size(); ++i) ASSERT_EQ(a.rects[i], b.rects[i]) << where << " block " << i;
  ASSERT_EQ(a.content_heights, b.content_heights) << where;
  ASSERT_EQ(a.content_size, b.content_size) << where;
}

void walk_pages(bool with_painter) {
  test::MeasuringPainter m;
  Painter* const painter = with_painter ? m.get() : nullptr;
  int const widths[] = {1280, 1000, 1140, 700, 1280, 1010};
  for (uint32_t seed = 1; seed <= 6; ++seed) {
    Rng rng(seed);
    Page p;
    for (int c = 0; c < kCards; c += 3) p.cards[size_t(c)] += " " + theme(rng);
    Document live = test::load_document(markup(p));
    int width = 1280;
    live.layout(width, 800, painter);
    for (int step = 0; step < 40; ++step) {
      int const card = pick(rng, 0, kCards - 1);
      switch (pick(rng, 0, 7)) {
        case 0:
        case 1:
          switch_body_theme(rng, p);
          live.set_body_attribute("class", p.body);  // false when the theme stayed
          break;
        case 2:
          toggle(p.cards[size_t(card)], theme(rng));
          write_card(live, p, card);
          break;
        case 3:  // a class no rule names, on the body or a card
          if (pick(rng, 0, 1)) {
            toggle(p.body, "idle");
            live.set_body_attribute("class", p.body);
          } else {
            toggle(p.cards[size_t(card)], "idle");
            write_card(live, p, card);
          }
          break;
        case 4: {  // several writes settled together
          live.begin_view_mutations();
          for (int k = pick(rng, 1, 4); k > 0; --k) {
            int const c = pick(rng, 0, kCards - 1);
            toggle(p.cards[size_t(c)], pick(rng, 0, 3) ? theme(rng) : std::string("wide"));
            set_attribute_on_element(live.impl(), card_element(live, c), "class", p.cards[size_t(c)]);
          }
          live.end_view_mutations();
          break;
        }
        case 5: toggle(p.cards[size_t(card)], "wide"); write_card(live, p, card); break;
        case 6: width = widths[size_t(pick(rng, 0, int(std::size(widths)) - 1))]; break;
        default: break;  // a layout asked for again with nothing changed
      }
      if (::testing::Test::HasFatalFailure()) return;
      live.layout(width, 800, painter);
      expect_as_fresh(live, p, width, painter, "seed " + std::to_string(seed) + " step " + std::to_string(step));
      if (::testing::Test::HasFatalFailure()) return;
    }
  }
}

TEST(ThemePage, ChangesLeaveStylesAndBoxesAsAFreshLoadMeasured) { walk_pages(true); }
TEST(ThemePage, ChangesLeaveStylesAndBoxesAsAFreshLoadHeadless) { walk_pages(false); }

// A layout asked for again with nothing changed keeps the boxes as they are without laying
// anything out (a layout marks the scene as moved; this one does not); a class no rule names
// asks for no layout, one that moves boxes does, and so do another painter and another viewport.
TEST(ThemePage, ALayoutWithNothingChangedDoesNothing) {
  test::MeasuringPainter m;
  Page p;
  Document doc = test::load_document(markup(p));
  doc.layout(1000, 800, m.get());
  auto lays_out = [&doc](int width, Painter* painter) {
    uint64_t const before = doc.impl().frame.scene_version;
    doc.layout(width, 800, painter);
    return doc.impl().frame.scene_version != before;
  };
  EXPECT_FALSE(lays_out(1000, m.get()));
  EXPECT_TRUE(doc.set_body_attribute("class", "theme-1 idle"));
  EXPECT_NE(doc.content_size().w, 0);  // nothing asks for a layout
  EXPECT_FALSE(lays_out(1000, m.get()));
  EXPECT_TRUE(doc.set_body_attribute("class", "theme-3 idle"));  // moves the values of the second rows
  EXPECT_EQ(doc.content_size().w, 0);
  EXPECT_TRUE(lays_out(1000, m.get()));
  p.body = "theme-3 idle";
  expect_as_fresh(doc, p, 1000, m.get(), "after the theme");
  EXPECT_FALSE(lays_out(1000, m.get()));
  EXPECT_TRUE(lays_out(1000, nullptr));
  EXPECT_TRUE(lays_out(1200, nullptr));
  EXPECT_FALSE(lays_out(1200, nullptr));
}

}  // namespace
}  // namespace quorvex::detail

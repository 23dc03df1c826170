// Layouts that reuse what earlier ones kept (the flex tree with its measurements, the measured
// inputs) give the boxes a fresh layout gives: random pages go through random width and height
// changes, style, class and text writes, inserts and removes, and after each step the boxes of
// the kept layout are compared with those of a layout that starts from nothing.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "dom/dom.hpp"
#include "framework/document/styles/rebuild.hpp"
#include "framework/layout/pass_caches.hpp"
#include "layout_fixture.hpp"

namespace quorvex::detail {
namespace {

using Rng = std::mt19937;

int pick(Rng& rng, int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
template <size_t N>
char const* pick(Rng& rng, char const* const (&options)[N]) {
  return options[size_t(pick(rng, 0, int(N) - 1))];
}

constexpr char kSheet[] =
    "body{margin:0;padding:4px;font-family:Roboto;font-size:14px;line-height:1.3}"
    ".row{display:flex;gap:6px;flex-wrap:wrap}.col{display:flex;flex-direction:column;gap:3px}"
    ".card{flex:1 1 120px;padding:5px;border:1px solid #888;margin:4px 0}"
    ".fixed{width:140px}.pct{width:40%;padding:2%}.grow{flex-grow:1}"
    ".table{display:table;width:100%}.tr{display:table-row}.td{display:table-cell;padding:2px}"
    ".grid{display:grid;grid-template-columns:1fr 2fr 80px;gap:4px}"
    ".fl{float:left;width:60px;height:30px}.clr{clear:both}"
    ".abs{position:absolute;left:10%;top:4px;width:50px}.rel{position:relative}"
    ".pad{padding:8px 12px}.nowrap{white-space:nowrap}.big{font-size:22px}"
    ".mono{font-family:monospace}.serif{font-family:serif;font-size:15px}";

char const* const kWords[] = {"alpha", "beta", "gamma delta", "a longer run of words that wraps when narrow",
                              "x", "unbreakablewordthatisverylong", "two words"};
char const* const kClasses[] = {"row", "col", "card", "fixed", "pct", "grow", "pad", "nowrap", "big", "rel",
                                "card fixed", "row grow", "col pad", "fl", "clr", "mono", "serif", ""};
char const* const kStyles[] = {"width:200px", "width:35%", "margin:7px", "padding:3px 9px", "display:none",
                               "display:flex", "display:inline-block;width:90px", "height:40px",
                               "flex:2 1 0", "font-size:18px", "margin-top:12px;margin-bottom:-3px",
                               "position:absolute;left:20px;top:5px", "min-width:0", "max-width:150px", "",
                               // placement only, against one another: what a control's thumb writes
                               "position:relative;left:7px", "position:relative;left:30%;top:2px",
                               "position:relative;right:12%", "align-self:flex-end", "flex-grow:2",
                               "justify-content:space-between;display:flex", "justify-content:center;display:flex",
                               "width:25%", "width:60%", "z-index:4;position:relative",
                               // follows the viewport, whose size changes with the window's
                               "position:fixed;top:5%;bottom:8px;left:10px;right:20%"};

// A random element (with its subtree) of the page: ids are numbered in the order they are made.
void element(Rng& rng, int depth, int& next_id, std::string& html) {
  std::string const id = "e" + std::to_string(next_id++);
  int const kind = pick(rng, 0, 9);
  if (depth >= 3 || kind < 3) {
    char const* tag = kind == 0 ? "span" : "div";
    html += std::string("<") + tag + " id=" + id + " class=\"" + pick(rng, kClasses) + "\">" + pick(rng, kWords) +
            "</" + tag + ">";
    return;
  }
  if (kind == 3 && pick(rng, 0, 1) == 0) {  // a table whose cells span rows and columns
    html += "<table id=" + id + " class=table><tr><td class=td rowspan=2>" + pick(rng, kWords) +
            "</td><td class=td colspan=2>" + pick(rng, kWords) + "</td></tr><tr><td class=td>" + pick(rng, kWords) +
            "</td><td class=td>" + pick(rng, kWords) + "</td></tr></table>";
    return;
  }
  if (kind == 3) {  // a table of two rows
    html += "<div id=" + id + " class=table>";
    for (int r = 0; r < 2; ++r) {
      html += "<div class=tr>";
      for (int c = 0; c < 3; ++c) html += std::string("<div class=td>") + pick(rng, kWords) + "</div>";
      html += "</div>";
    }
    html += "</div>";
    return;
  }
  if (kind == 4) {
    html += "<div id=" + id + " class=grid>";
    for (int c = 0; c < 4; ++c) element(rng, depth + 1, next_id, html);
    html += "</div>";
    return;
  }
  if (kind == 5) {  // text with inline markup
    html += "<p id=" + id + ">" + pick(rng, kWords) + " <b>" + pick(rng, kWords) + "</b> " + pick(rng, kWords) + "</p>";
    return;
  }
  html += "<div id=" + id + " class=\"" + pick(rng, kClasses) + "\">";
  int const children = pick(rng, 1, 4);
  for (int c = 0; c < children; ++c) element(rng, depth + 1, next_id, html);
  html += "</div>";
}

std::string random_page(Rng& rng, int& ids) {
  std::string html = std::string("<!doctype html><html><head><style>") + kSheet + "</style></head><body>";
  int const top = pick(rng, 2, 6);
  for (int i = 0; i < top; ++i) element(rng, 0, ids, html);
  return html + "</body></html>";
}

struct Boxes {
  std::vector<Rect> rects;
  std::vector<int32_t> content_heights;
  Size content_size;
  friend bool operator==(Boxes const&, Boxes const&) = default;
};

Boxes boxes_of(Document const& doc) {
  Boxes b;
  for (Block const& block : doc.impl().model.blocks) {
    b.rects.push_back(block.rect);
    b.content_heights.push_back(block.content_h);
  }
  b.content_size = doc.impl().frame.content_size;
  return b;
}

// The element with this id in the document's DOM.
dom::Element* element_by_id(Document& doc, std::string const& id) {
  dom::Document* dom = doc.impl().model.dom;
  if (!dom) return nullptr;
  for (dom::Node* n = dom; n; n = n->next_in_tree(dom))
    if (dom::Element* e = n->as_element(); e && e->get_attribute("id") == id) return e;
  return nullptr;
}

// One random change of the page or the window; false when it changed nothing.
bool random_step(Rng& rng, Document& doc, int& ids, int& width, int& height) {
  std::string const id = "e" + std::to_string(pick(rng, 0, ids - 1));
  switch (pick(rng, 0, 7)) {
    case 0:
    case 1: width = pick(rng, 120, 1300); return true;
    case 2: height = pick(rng, 200, 900); return true;
    case 3: return doc.set_attribute_by_id(id, "style", pick(rng, kStyles));
    case 4: return doc.set_attribute_by_id(id, "class", pick(rng, kClasses));
    case 5: return doc.set_text_by_id(id, pick(rng, kWords));
    case 6: {  // insert a new subtree into an element
      dom::Element* parent = element_by_id(doc, id);
      if (!parent) return false;
      std::string html;
      element(rng, 2, ids, html);
      dom::Element* made = doc.impl().model.dom->create_element("div");
      made->set_attribute("id", "e" + std::to_string(ids++));
      made->set_attribute("class", pick(rng, kClasses));
      made->set_text_content(pick(rng, kWords));
      if (!parent->append_child(made)) return false;
      recollect_blocks_from_current_dom(doc.impl());
      return true;
    }
    default: {  // remove an element
      dom::Element* e = element_by_id(doc, id);
      if (!e || !e->remove()) return false;
      recollect_blocks_from_current_dom(doc.impl());
      return true;
    }
  }
}

void check_pages(bool with_painter) {
  test::MeasuringPainter m;
  Painter* const painter = with_painter ? m.get() : nullptr;
  for (uint32_t seed = 1; seed <= 24; ++seed) {
    Rng rng(seed);
    int ids = 0;
    Document doc = test::load_document(random_page(rng, ids));
    int width = pick(rng, 200, 1200), height = 700;
    doc.layout(width, height, painter);
    for (int step = 0; step < 30; ++step) {
      random_step(rng, doc, ids, width, height);
      doc.layout(width, height, painter);
      Boxes const kept = boxes_of(doc);
      layout_caches(doc.impl()).forget_kept_layout();
      doc.layout(width, height, painter);
      Boxes const fresh = boxes_of(doc);
      ASSERT_EQ(kept.rects.size(), fresh.rects.size());
      for (size_t i = 0; i < kept.rects.size(); ++i)
        ASSERT_EQ(kept.rects[i], fresh.rects[i]) << "seed " << seed << " step " << step << " block " << i << " ("
                                                 << doc.impl().model.blocks[i].tag << ") width " << width;
      ASSERT_EQ(kept, fresh) << "seed " << seed << " step " << step;
    }
  }
}

TEST(IncrementalLayout, KeptLayoutsEqualFreshOnesThroughChangesMeasured) { check_pages(true); }
TEST(IncrementalLayout, KeptLayoutsEqualFreshOnesThroughChangesHeadless) { check_pages(false); }

// A page laid out at a series of widths ends where a fresh document laid out once at the last
// width does (nothing of the earlier widths stays behind).
TEST(IncrementalLayout, AWidthSeriesEndsAsAFreshLayout) {
  test::MeasuringPainter m;
  for (uint32_t seed = 100; seed < 110; ++seed) {
    Rng rng(seed);
    int ids = 0;
    std::string const html = random_page(rng, ids);
    Document resized = test::load_document(html);
    for (int w : {900, 640, 1200, 333, 701}) resized.layout(w, 600, m.get());
    Document fresh = test::load_document(html);
    fresh.layout(701, 600, m.get());
    EXPECT_EQ(boxes_of(resized), boxes_of(fresh)) << "seed " << seed;
  }
}

// A cell's spans written after the first layout lay out as spans written in the page do.
TEST(IncrementalLayout, ACellSpanWrittenLaterLaysOutAsOneInThePage) {
  test::MeasuringPainter m;
  auto page = [](char const* spans) {
    return std::string("<style>") + kSheet + "</style><table class=table><tr><td id=c class=td" + spans +
           ">alpha</td><td class=td>beta</td><td class=td>x</td></tr><tr><td class=td>gamma delta</td>"
           "<td class=td>two words</td></tr></table>";
  };
  Document live = test::load_document(page(""));
  live.layout(640, 600, m.get());
  ASSERT_TRUE(live.set_attribute_by_id("c", "rowspan", "2"));
  ASSERT_TRUE(live.set_attribute_by_id("c", "colspan", "2"));
  live.layout(640, 600, m.get());
  Document written = test::load_document(page(" rowspan=2 colspan=2"));
  written.layout(640, 600, m.get());
  Document plain = test::load_document(page(""));
  plain.layout(640, 600, m.get());
  EXPECT_EQ(boxes_of(live), boxes_of(written));
  EXPECT_NE(boxes_of(live), boxes_of(plain));
}

// Switching between a painter and headless estimates, or between painters, measures afresh.
TEST(IncrementalLayout, AnotherPainterMeasuresAgain) {
  test::MeasuringPainter first, second;
  Rng rng(7);
  int ids = 0;
  std::string const html = random_page(rng, ids);
  Document doc = test::load_document(html);
  Painter* const painters[] = {first.get(), nullptr, second.get(), first.get(), nullptr};
  int width = 800;
  for (Painter* painter : painters) {
    doc.layout(width, 600, painter);
    Document fresh = test::load_document(html);
    fresh.layout(width, 600, painter);
    EXPECT_EQ(boxes_of(doc), boxes_of(fresh)) << "width " << width;
    width -= 90;
  }
}

// A fixed box stretched between its insets follows the viewport through width and height changes
// that keep every other input.
TEST(IncrementalLayout, FixedBoxesFollowTheViewportOfAKeptLayout) {
  test::MeasuringPainter m;
  std::string const html = std::string("<!doctype html><html><head><style>") + kSheet +
                           "</style></head><body><div class=row><div class=card>one two</div></div>"
                           "<div style='position:fixed;top:5%;bottom:8px;left:10px;right:20%'>fixed</div></body></html>";
  Document doc = test::load_document(html);
  for (auto [w, h] : {std::pair{800, 600}, {640, 600}, {640, 420}, {900, 700}}) {
    doc.layout(w, h, m.get());
    Document fresh = test::load_document(html);
    fresh.layout(w, h, m.get());
    EXPECT_EQ(boxes_of(doc), boxes_of(fresh)) << w << "x" << h;
  }
}

// What a width change reuses: the measured inputs are kept, so the flex tree is handed the same
// node styles and only the constraints change; a style write measures again.
TEST(IncrementalLayout, AWidthChangeKeepsTheMeasuredInputs) {
  test::MeasuringPainter m;
  Document doc = test::load_document(
      std::string("<!doctype html><html><head><style>") + kSheet +
      "</style></head><body><div id=a class=row><div class=card>one two</div><div class=card>three</div></div>"
      "</body></html>");
  doc.layout(800, 600, m.get());
  BlockPass const& p = layout_caches(doc.impl()).pass;
  ASSERT_TRUE(p.measured);
  doc.layout(500, 600, m.get());
  EXPECT_TRUE(p.measured);
  EXPECT_TRUE(doc.set_attribute_by_id("a", "style", "padding:3px"));
  doc.layout(500, 600, m.get());
  EXPECT_TRUE(p.measured);  // measured again, from the new style
  EXPECT_TRUE(doc.set_attribute_by_id("a", "style", "padding:3%"));
  doc.layout(500, 600, m.get());
  EXPECT_FALSE(p.measured);  // percentages depend on the width: nothing is kept
}

// Text controls measure an intrinsic width of their own, which the kept inputs hold through
// width changes (a table's column pass has the flex tree compare them again each time).
TEST(IncrementalLayout, TextControlsKeepTheirWidthsThroughWidthChanges) {
  test::MeasuringPainter m;
  std::string const html = std::string("<!doctype html><html><head><style>") + kSheet +
                           "</style></head><body><div class=row><input value=abc><textarea>one two</textarea>"
                           "<div class=card>three</div></div><input><div class=table><div class=tr>"
                           "<div class=td>cell</div><div class=td>another cell</div></div></div></body></html>";
  Document doc = test::load_document(html);
  for (int width : {800, 500, 900}) {
    doc.layout(width, 600, m.get());
    EXPECT_TRUE(layout_caches(doc.impl()).pass.measured);
    Document fresh = test::load_document(html);
    fresh.layout(width, 600, m.get());
    EXPECT_EQ(boxes_of(doc), boxes_of(fresh)) << "width " << width;
  }
}

// Blocks of one stored style share the pass's styles, collapsed margins included: a placement
// write to one of them (what a control's thumb does) keeps the measured inputs and moves that
// block alone, in the layout that takes it and in the width changes after it.
TEST(IncrementalLayout, APlacementWriteMovesOneOfTheBlocksSharingAStyle) {
  test::MeasuringPainter m;
  std::string const html =
      "<!doctype html><html><head><style>body{margin:0}.m{position:relative;margin:10px 0;height:20px}</style>"
      "</head><body><div class=m></div><div class=m id=b></div><div class=m></div></body></html>";
  Document doc = test::load_document(html);
  doc.layout(600, 400, m.get());
  BlockPass const& p = layout_caches(doc.impl()).pass;
  ASSERT_TRUE(p.measured);
  EXPECT_TRUE(doc.set_attribute_by_id("b", "style", "left:7px"));
  for (int w : {600, 450}) {
    doc.layout(w, 400, m.get());
    EXPECT_TRUE(p.measured) << w;
    Boxes const kept = boxes_of(doc);
    BlockList const& blocks = doc.impl().model.blocks;
    ASSERT_EQ(blocks.size(), 3u);
    EXPECT_EQ(blocks[0].rect, (Rect{0, 10, w, 20}));
    EXPECT_EQ(blocks[1].rect, (Rect{7, 40, w, 20}));
    EXPECT_EQ(blocks[2].rect, (Rect{0, 70, w, 20}));
    Document fresh = test::load_document(html);
    EXPECT_TRUE(fresh.set_attribute_by_id("b", "style", "left:7px"));
    fresh.layout(w, 400, m.get());
    EXPECT_EQ(kept, boxes_of(fresh)) << w;
  }
}

// A block list built again from an unchanged page holds new blocks with the same content: the
// kept inputs stay, and read the texts and grid tracks of the new blocks.
TEST(IncrementalLayout, ABlockListBuiltAgainKeepsTheMeasuredInputs) {
  test::MeasuringPainter m;
  std::string const html = std::string("<!doctype html><html><head><style>") + kSheet +
                           "</style></head><body><div class=grid><div>alpha beta</div><div>gamma</div>"
                           "<div>delta epsilon zeta</div><div>eta</div></div><p>theta iota kappa</p></body></html>";
  Document doc = test::load_document(html);
  doc.layout(800, 600, m.get());
  BlockPass const& p = layout_caches(doc.impl()).pass;
  ASSERT_TRUE(p.measured);
  recollect_blocks_from_current_dom(doc.impl());
  doc.layout(500, 600, m.get());
  EXPECT_TRUE(p.measured);
  Document fresh = test::load_document(html);
  fresh.layout(500, 600, m.get());
  EXPECT_EQ(boxes_of(doc), boxes_of(fresh));
}

// Focuses a text control by a click on it and types `text` into it, as a user would.
void type_into(Document& doc, std::string const& id, std::string const& text, Painter& painter) {
  Rect const r = doc.find_element_rect("#" + id);
  Event e;
  e.pos = {r.x + r.w / 2, r.y + r.h / 2};
  for (EventType type : {EventType::MouseMove, EventType::MouseDown, EventType::MouseUp}) {
    e.type = type;
    doc.dispatch(e, painter);
  }
  ASSERT_TRUE(doc.text_input_active()) << id;
  Event key;
  key.type = EventType::TextInput;
  for (char c : text) {
    key.text = std::string(1, c);
    doc.dispatch(key, painter);
  }
}

// Typed values and new texts that change sizes lay out as a layout from nothing does: a value in
// an input of a row sized by its content, a text area's text growing past its rows, a label's
// text in block flow, in a line beside other text, alone in its box, in a column's item and in a
// table cell, and a value that empties an input.
TEST(IncrementalLayout, TypedValuesAndNewTextsLayOutAsAFreshLayout) {
  struct Case {
    char const* name;
    char const* body;
    char const* id;
    char const* typed;  // typed into the control `id`; null: `text` is written as its text
    char const* text;
    bool moves;  // the change moves or resizes some box (or a text area's content height)
  };
  Case const cases[] = {
      {"input in a content-sized row",
       "<div class=row style='display:inline-flex'><input id=t size=4><b>after</b></div>", "t",
       " a value far longer than the box is wide, and longer still", nullptr, false},
      {"input in a column", "<div class=col><input id=t><p>below</p></div>", "t", "typed", nullptr, false},
      {"growing text area", "<textarea id=t rows=2 cols=10></textarea><p>below</p>", "t",
       "many words typed into a small text area until it scrolls", nullptr, true},
      {"label in block flow", "<p id=l>short</p><div class=card>below</div>", "l", nullptr,
       "a label that grows to take several lines in the narrow viewport of this test", true},
      {"label beside text", "<p>before <span id=l>word</span> after</p><p>below</p>", "l", nullptr,
       "a much longer run of words in the middle of the line that wraps", true},
      {"label alone in its box", "<div class=pad><div id=l>x</div></div><p>below</p>", "l", nullptr,
       "text that wraps onto more lines than the one it had", true},
      {"label in a column item", "<div class=col><div id=l>x</div><div>below</div></div>", "l", nullptr,
       "text that wraps onto more lines than the one it had", true},
      {"label in a row item", "<div class=row><div id=l>x</div><div class=card>beside</div></div>", "l", nullptr,
       "unbreakablewordthatisverylongindeed and more", true},
      {"label in a table cell",
       "<div class=table><div class=tr><div class=td id=l>x</div><div class=td>y</div></div></div>", "l", nullptr,
       "a cell text that widens its column", true},
  };
  test::MeasuringPainter m;
  for (Case const& c : cases) {
    std::string const html = std::string("<!doctype html><html><head><style>") + kSheet +
                             "</style></head><body>" + c.body + "</body></html>";
    Document doc = test::load_document(html);
    doc.layout(240, 400, m.get());
    Boxes const before = boxes_of(doc);
    if (c.typed)
      type_into(doc, c.id, c.typed, *m);
    else
      ASSERT_TRUE(doc.set_text_by_id(c.id, c.text)) << c.name;
    doc.layout(240, 400, m.get());
    Boxes const kept = boxes_of(doc);
    if (c.moves) {
      EXPECT_NE(kept, before) << c.name;
    }
    layout_caches(doc.impl()).forget_kept_layout();
    doc.layout(240, 400, m.get());
    EXPECT_EQ(kept, boxes_of(doc)) << c.name;
    // And back to a short text: what grew shrinks again.
    if (!c.typed) {
      ASSERT_TRUE(doc.set_text_by_id(c.id, "y")) << c.name;
      doc.layout(240, 400, m.get());
      Boxes const shrunk = boxes_of(doc);
      layout_caches(doc.impl()).forget_kept_layout();
      doc.layout(240, 400, m.get());
      EXPECT_EQ(shrunk, boxes_of(doc)) << c.name << " (shrunk)";
    }
  }
}

// A key typed into a fixed-size input of a long form keeps every measured input: the layout
// measures nothing afresh, and the flex tree is handed that input's text alone to measure again.
TEST(IncrementalLayout, AValueTypedIntoAnInputLaysOutThatInputAlone) {
  std::string html = std::string("<!doctype html><html><head><style>") + kSheet +
                     "</style></head><body><h2>Form</h2><p id=total>Total: 0</p>";
  for (int i = 0; i < 200; ++i)
    html += "<div class=row><div class=grow><input value=2026-01-01></div><div class=grow><input id=a" +
            std::to_string(i) + " value=" + std::to_string(i) + ".50></div><button>Delete</button></div>";
  html += "</body></html>";
  test::MeasuringPainter m;
  Document doc = test::load_document(html);
  doc.layout(900, 700, m.get());
  BlockPass const& p = layout_caches(doc.impl()).pass;
  int32_t const input = test::block_with_id(doc, "a7");
  ASSERT_GE(input, 0);
  type_into(doc, "a7", "", *m);
  doc.layout(900, 700, m.get());
  uint64_t const passes = p.measuring_passes;
  for (char const* key : {"1", "2", "3"}) {
    type_into(doc, "a7", key, *m);
    ASSERT_TRUE(doc.set_text_by_id("total", std::string("Total: ") + key));  // a label outside the rows
    doc.layout(900, 700, m.get());
    EXPECT_EQ(p.measuring_passes, passes) << key;
    // The label's text and the input, nothing else.
    ASSERT_EQ(p.edited_texts.size(), 2u) << key;
    EXPECT_EQ(doc.impl().model.blocks[size_t(p.edited_texts[0])].text, std::string("Total: ") + key);
    EXPECT_EQ(p.edited_texts[1], input) << key;
  }
  Boxes const kept = boxes_of(doc);
  layout_caches(doc.impl()).forget_kept_layout();
  doc.layout(900, 700, m.get());
  EXPECT_EQ(kept, boxes_of(doc));
}

}  // namespace
}  // namespace quorvex::detail

namespace quorvex::detail {
namespace {

// The lines each broken text took, by block.
std::vector<std::vector<TextLine>> lines_of(Document const& doc) {
  std::vector<std::vector<TextLine>> out;
  for (Block const& block : doc.impl().model.blocks)
    out.push_back(block.lines.has() ? block.lines.get() : std::vector<TextLine>{});
  return out;
}

bool same_lines(std::vector<std::vector<TextLine>> const& a, std::vector<std::vector<TextLine>> const& b) {
  auto same = [](TextLine const& x, TextLine const& y) {
    return x.x == y.x && x.y == y.y && x.w == y.w && x.h == y.h && x.begin == y.begin && x.end == y.end;
  };
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (!std::equal(a[i].begin(), a[i].end(), b[i].begin(), b[i].end(), same)) return false;
  return true;
}

// A paragraph's texts keep the lines they broke into between layouts: a text given other bytes
// (of the same length), another style, or laid out at another width breaks afresh, as in a
// document that lays it out for the first time.
TEST(IncrementalLayout, BrokenTextsBreakAfreshWhenTheirTextStyleOrWidthChanges) {
  struct Change {
    char const* name;
    bool (*apply)(Document&, int& width);
  };
  Change const changes[] = {
      {"bytes",
       [](Document& d, int&) {
         dom::Element* e = element_by_id(d, "t");
         if (!e) return false;
         e->set_text_content("aaaa bbbbbbbbbb cccc dd eeeeeeeeeee fff gg hhhhhh");  // as long as before
         recollect_blocks_from_current_dom(d.impl());
         return true;
       }},
      {"font size", [](Document& d, int&) { return d.set_attribute_by_id("p", "style", "font-size:18px"); }},
      {"letter spacing", [](Document& d, int&) { return d.set_attribute_by_id("p", "style", "letter-spacing:2px"); }},
      {"nowrap", [](Document& d, int&) { return d.set_attribute_by_id("p", "style", "white-space:nowrap"); }},
      {"text indent", [](Document& d, int&) { return d.set_attribute_by_id("p", "style", "text-indent:30%"); }},
      {"width", [](Document&, int& w) { return (w = 180) > 0; }},
  };
  std::string const html = std::string("<style>") + kSheet +
                           "</style><p id=p>Words before a <a href=#>link</a> and <b id=t>aaaaaaaaa bbbb ccccccc "
                           "dddd eeeee ffffffff ggg hh</b> after it, on to the end.</p>";
  test::MeasuringPainter m;
  for (Change const& c : changes) {
    Document doc = test::load_document(html);
    int width = 260;
    doc.layout(width, 600, m.get());
    auto const before = lines_of(doc);
    ASSERT_TRUE(c.apply(doc, width)) << c.name;
    doc.layout(width, 600, m.get());
    Document fresh = test::load_document(html);
    int fresh_width = 260;
    c.apply(fresh, fresh_width);
    fresh.layout(fresh_width, 600, m.get());
    auto const after = lines_of(doc);
    EXPECT_FALSE(same_lines(after, before)) << c.name << ": the case tells nothing";
    EXPECT_TRUE(same_lines(after, lines_of(fresh))) << c.name;
    EXPECT_EQ(boxes_of(doc), boxes_of(fresh)) << c.name;
  }
}

}  // namespace
}  // namespace quorvex::detail

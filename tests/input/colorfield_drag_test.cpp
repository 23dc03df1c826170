// The colour field's text sync and its pointer drags: the chip (value and hue, or saturation with
// Ctrl), the saturation/value square and the hue bar, with the live and final changes they queue.
#include <gtest/gtest.h>

#include <string>

#include "control_test_helpers.hpp"
#include "framework/document/controls/colorfield.hpp"
#include "framework/document/frame/geometry.hpp"

namespace quorvex::detail {
namespace {

using test::Changes;
using test::ControlPage;

// The square is 140 by 100 px and the bar 180 px wide, sizes the expected values below are worked
// out from. square_width is pasted into the style rule, so it may carry further declarations after
// a semicolon. The last chip stands outside the field on purpose.
std::string field_page(std::string const& value, char const* square_width = "140px") {
  return "<style>body{margin:0} .plx-colorfield__chip{display:block;width:40px;height:20px} "
         ".plx-color-square{display:block;position:relative;height:100px;width:" +
         std::string(square_width) +
         "} .plx-hue-bar{display:block;position:relative;width:180px;height:10px;margin-top:10px} "
         "[class$=cursor]{position:absolute;width:2px;height:2px}</style>"
         "<div id=cf class=plx-colorfield data-qvx-widget=colorfield data-qvx-name=col data-value='" +
         value +
         "'><div id=chip class=plx-colorfield__chip></div><input id=hex class=plx-colorfield__hex>"
         "<div id=sq class=plx-color-square><div id=sqc class=plx-color-square__cursor></div></div>"
         "<div id=bar class=plx-hue-bar><div id=barc class=plx-hue-bar__cursor></div></div></div>"
         "<div id=lone class=plx-colorfield__chip></div>";
}

std::string hex_of(HsvColor c) {
  Color const rgb = hsv_to_color(c);
  // Eight bytes hold the hash sign, six hex digits and the terminating null.
  char text[8];
  std::snprintf(text, sizeof text, "#%02X%02X%02X", rgb.r, rgb.g, rgb.b);
  return text;
}

Rect box(ControlPage& p, std::string_view id) { return block_border_visual_rect(p.impl(), test::block_of(p.doc, id)); }

// No real colour has -1 as hue, saturation or value, so a fallback result cannot pass for a parsed
// one in the comparisons.
HsvColor colour(ControlPage& p) { return parse_color_hsv(p.attr("cf", "data-value"), {-1, -1, -1}); }

// Takes the event by value, so a freshly built one can be wrapped inside the dispatch call.
Event with_ctrl(Event e, bool ctrl) {
  e.ctrl = ctrl;
  return e;
}

// The hash sign is optional, surrounding spaces are ignored, three digits are doubled and an alpha
// digit is dropped: "#fff8" gives #FFFFFF. A colour name or five digits leave the field at
// #102030, the chip unmarked and the queue empty.
TEST(ColorfieldSync, TextsThatAreColoursSyncAndOthersChangeNothing) {
  struct Case {
    char const* text;
    char const* value;  // the field's value afterwards
    bool changed;
  };
  for (Case c : {Case{"fff", "#FFFFFF", true}, {"#fff8", "#FFFFFF", true}, {" 3366cc ", "#3366CC", true},
                 {"red", "#102030", false}, {"#12345", "#102030", false}}) {
    ControlPage p(field_page("#102030"));
    EXPECT_EQ(sync_plx_colorfield(p.impl(), p.el("cf"), std::string_view(c.text), true, false), c.changed) << c.text;
    EXPECT_EQ(p.attr("cf", "data-value"), c.value) << c.text;
    EXPECT_EQ(p.attr("chip", "data-plx-color"), c.changed ? c.value : "") << c.text;
    EXPECT_EQ(p.changes(), c.changed ? Changes{"col=" + std::string(c.value) + "!"} : Changes{}) << c.text;
  }
}

TEST(ColorfieldDrags, HueBarEndWrapsToHueZero) {
  // Full saturation and value let the hue survive the trip through the hex text; a grey would have
  // none to read back.
  ControlPage p(field_page(hex_of({200, 1, 1})));
  Rect const bar = box(p, "bar");
  p.press(bar.x + 10, bar.y + 5);
  EXPECT_TRUE(p.changes().empty());  // the press jumps to the point without a change
  // The bar's 180 px cover 360 degrees, so 10 px from its left edge is hue 20.
  EXPECT_NEAR(colour(p).h, 20, 1);
  // The right end would be hue 360, which wraps to 0 and puts the cursor back at left:0%. A
  // pointer 40 px further on is clamped to that same end.
  for (int beyond : {0, 40}) {
    p.drag(bar.x + bar.w + beyond, bar.y + 5);
    EXPECT_EQ(p.attr("cf", "data-value"), "#FF0000") << beyond;
    EXPECT_EQ(p.attr("barc", "style"), "left:0%") << beyond;
  }
  p.release(bar.x + bar.w, bar.y + 5);
  // Both moves give the same red, and only one live record is left before the final one.
  EXPECT_EQ(p.changes(), (Changes{"col=#FF0000~", "col=#FF0000!"}));
  EXPECT_EQ(p.impl().controls.colorfield_drag.dragged_part, 0);
}

TEST(ColorfieldDrags, ChipMovesValueAndHueOrSaturationWithCtrl) {
  struct Case {
    bool ctrl;
    double h, s, v;
  };
  // Rounding to 8-bit channels shifts the colour slightly, so the expected values start from what
  // the hex text reads back as, not from 350, 0.5 and 0.5.
  HsvColor const start = parse_color_hsv(hex_of({350, 0.5, 0.5}), {});
  ASSERT_NEAR(start.h, 350, 1);
  // The pointer moves 50 px right and 40 px up. Value gains 40/200, from 0.5 to 0.7. Hue gains one
  // degree per pixel, 350 + 50 = 400, which wraps to 40. With Ctrl the hue stays and saturation
  // gains 50/200 = 0.25.
  for (Case c : {Case{false, 40, start.s, 0.7}, Case{true, start.h, start.s + 0.25, 0.7}}) {
    ControlPage p(field_page(hex_of(start)));
    Rect const chip = box(p, "chip");
    Point const at{chip.x + 5, chip.y + 10};
    p.doc.dispatch(with_ctrl(test::down(at.x, at.y), c.ctrl));
    p.doc.dispatch(with_ctrl(test::move(at.x + 50, at.y - 40), c.ctrl));
    p.doc.dispatch(with_ctrl(test::up(at.x + 50, at.y - 40), c.ctrl));
    HsvColor const now = colour(p);
    EXPECT_NEAR(now.h, c.h, 1) << c.ctrl;
    EXPECT_NEAR(now.s, c.s, 0.01) << c.ctrl;
    EXPECT_NEAR(now.v, c.v, 0.01) << c.ctrl;
    std::string const value = p.attr("cf", "data-value");
    EXPECT_EQ(p.changes(), (Changes{"col=" + value + "~", "col=" + value + "!"})) << c.ctrl;
  }
}

TEST(ColorfieldDrags, SquareSetsSaturationAndValueClampedToItsBox) {
  struct Case {
    int dx, dy;  // from the square's top-left corner
    double s, v;
  };
  // Saturation is x/140 and value is 1 - y/100, so (70, 50) gives 0.5 and 0.5. The other points
  // lie on or beyond an edge and are clamped. The saturation of the case with value 0 is never
  // compared.
  for (Case c : {Case{70, 50, 0.5, 0.5}, {70, -50, 0.5, 1}, {70, 150, 0, 0}, {-30, 0, 0, 1}, {200, 0, 1, 1}}) {
    ControlPage p(field_page("#3366CC"));
    Rect const sq = box(p, "sq");
    // The press must land inside the square to start the drag; after that, moves outside it still
    // count.
    p.press(sq.x + 10, sq.y + 10);
    p.drag(sq.x + c.dx, sq.y + c.dy);
    HsvColor const now = colour(p);
    if (c.v > 0) {  // black has no saturation to read back
      EXPECT_NEAR(now.s, c.s, 0.01) << c.dx << "," << c.dy;
    }
    EXPECT_NEAR(now.v, c.v, 0.01) << c.dx << "," << c.dy;
    p.release(sq.x + c.dx, sq.y + c.dy);
  }
}

TEST(ColorfieldDrags, AZeroWidthSquareGivesNoSaturation) {
  // The only child is absolutely positioned and adds no width, so the square shrinks to nothing.
  ControlPage p(field_page("#3366CC", "auto;position:absolute"));  // shrinks to no width
  Rect const sq = box(p, "sq");
  ASSERT_EQ(sq.w, 0);
  DocumentImpl& d = p.impl();
  Event const at = test::down(sq.x, sq.y + 25);
  // A box without width cannot be hit by a pointer, so the drag is started and updated by direct
  // calls. Saturation comes out as 0 instead of a division by the zero width, while the height
  // still works: 25 of 100 px down gives value 0.75.
  ASSERT_TRUE(begin_plx_colorfield_drag(d, test::block_of(p.doc, "sq"), at));
  EXPECT_EQ(d.controls.colorfield_drag.dragged_part, 2);
  EXPECT_TRUE(update_plx_colorfield_drag(d, at, false));
  EXPECT_NEAR(colour(p).s, 0, 1e-9);
  EXPECT_NEAR(colour(p).v, 0.75, 0.01);
  EXPECT_EQ(p.attr("sqc", "style"), "left:0%;top:25%");
}

TEST(ColorfieldDrags, ADragBackToTheStartColourQueuesNoFinalChange) {
  ControlPage p(field_page("#3366CC"));
  Rect const chip = box(p, "chip");
  Point const at{chip.x + 5, chip.y + 10};
  p.press(at.x, at.y);
  p.drag(at.x + 30, at.y);
  p.drag(at.x, at.y);
  p.release(at.x, at.y);
  Changes const changes = p.changes();
  ASSERT_EQ(changes.size(), 2u);
  // The return to the start colour is still a live record, because the previous one had announced
  // another colour. The release adds no final record, since the field ends where the press found
  // it.
  EXPECT_EQ(changes[1], "col=#3366CC~");
  EXPECT_EQ(changes[0].back(), '~');
  EXPECT_EQ(p.attr("cf", "data-value"), "#3366CC");
  // A chip pressed and released where it was queues nothing at all.
  p.press(at.x, at.y);
  p.release(at.x, at.y);
  EXPECT_TRUE(p.changes().empty());
}

// A press whose hovered chain holds no part (the part sits in an overlay outside it) finds the
// part under the pointer, also on a page whose only part got its class after the load.
TEST(ColorfieldDrags, APartOutsideTheHoveredChainIsFoundUnderThePointer) {
  for (bool class_given_later : {false, true}) {
    std::string html = field_page("#3366CC");
    if (class_given_later)
      for (std::string_view part : {"class=plx-color-square>", "class=plx-hue-bar>", "class=plx-colorfield__chip>",
                                    "class=plx-colorfield__chip></div>"})
        if (size_t at = html.find(part); at != std::string::npos) html.replace(at, part.find('>'), "");
    ControlPage p(html);
    if (class_given_later) {
      ASSERT_TRUE(p.doc.set_attribute_by_id("sq", "class", "plx-color-square"));
      // The new class brings the square its size from the style rules, and this layout applies it
      // before the box is read.
      p.doc.layout(400, 300);
    }
    Rect const sq = box(p, "sq");
    ASSERT_GT(sq.w, 0) << class_given_later;
    DocumentImpl& d = p.impl();
    // Block -1 stands for no hovered block, which leaves the pointer position as the only way to
    // the part.
    ASSERT_TRUE(begin_plx_colorfield_drag(d, -1, test::down(sq.x + 10, sq.y + 10))) << class_given_later;
    EXPECT_EQ(d.controls.colorfield_drag.dragged_part, 2) << class_given_later;
    EXPECT_EQ(d.controls.colorfield_drag.part, p.el("sq")) << class_given_later;
    // Drops the running drag, so that the next call starts from an idle state.
    d.controls.colorfield_drag = {};
    // Away from every part nothing starts.
    EXPECT_FALSE(begin_plx_colorfield_drag(d, -1, test::down(390, 290))) << class_given_later;
  }
}

TEST(ColorfieldDrags, PartsOutsideAFieldAndRemovedFieldsDoNotDrag) {
  ControlPage p(field_page("#3366CC"));
  Rect const lone = box(p, "lone");
  // The lone chip has the right class but no colour field around it, so there is nothing to drag.
  EXPECT_FALSE(begin_plx_colorfield_drag(p.impl(), test::block_of(p.doc, "lone"), test::down(lone.x + 2, lone.y + 2)));
  // A field removed mid-drag ends the drag: the release is an ordinary one.
  Rect const chip = box(p, "chip");
  p.press(chip.x + 5, chip.y + 5);
  ASSERT_NE(p.impl().controls.colorfield_drag.dragged_part, 0);
  dom::Element* const field = p.el("cf");
  // remove() only detaches the field, which stays alive until destroy() below. The drag state must
  // let go of its pointer at this moment, or it would be left pointing at freed memory.
  ASSERT_TRUE(field->remove());
  EXPECT_EQ(p.impl().controls.colorfield_drag.dragged_part, 0);
  EXPECT_EQ(p.impl().controls.colorfield_drag.field, nullptr);
  dom::destroy(field);
}

}  // namespace
}  // namespace quorvex::detail

// The document handle and its state: queues, scripts, callbacks, moves and what a load keeps.
#include <gtest/gtest.h>

#include "framework/document/document_impl.hpp"
#include "quorvex/document.hpp"

namespace {

using quorvex::Document;

TEST(DocumentQueues, TakeMovesTheQueueOut) {
  Document doc;
  doc.impl().queues.widget_changes.push_back({"volume", "3", true});
  // An activation without a name still takes a place in the queue, but the list of names taken
  // below leaves it out.
  doc.impl().queues.activated_widgets.push_back({"", 7});  // a View's button without a name
  doc.impl().queues.activated_widgets.push_back({"ok"});
  doc.impl().queues.widget_scrolls.push_back({"list", "120", false});
  doc.impl().frame.dirty_rects.push_back({1, 2, 3, 4});

  auto changes = doc.take_widget_changes();
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].name, "volume");
  EXPECT_EQ(changes[0].value, "3");
  EXPECT_TRUE(changes[0].committed);
  EXPECT_TRUE(doc.take_widget_changes().empty());
  EXPECT_EQ(doc.take_activated_widgets(), std::vector<std::string>{"ok"});  // names only
  EXPECT_TRUE(doc.take_activated_widgets().empty());
  // Looks at the queue itself, because a second take would also return nothing if the unnamed
  // entry had been left behind. Taking must remove both entries, not just the one it reports.
  EXPECT_TRUE(doc.impl().queues.activated_widgets.empty());
  EXPECT_EQ(doc.take_widget_scrolls().size(), 1u);
  EXPECT_TRUE(doc.take_widget_scrolls().empty());
  EXPECT_EQ(doc.take_dirty_rects(), (std::vector<quorvex::Rect>{{1, 2, 3, 4}}));
  EXPECT_TRUE(doc.take_dirty_rects().empty());
}

TEST(DocumentQueues, PaintDirtyStartsSetAndIsClearedByTaking) {
  Document doc;
  // A new document asks for a first paint before anything is loaded. Taking reads the flag and
  // clears it in one step, so the second call returns false.
  EXPECT_TRUE(doc.take_paint_dirty());
  EXPECT_FALSE(doc.take_paint_dirty());
}

TEST(DocumentScripts, DetachingTheControlsScriptCancelsControlDrags) {
  Document doc;
  auto& impl = doc.impl();
  doc.attach_script(quorvex::DocumentScript::UiControls);
  EXPECT_TRUE(impl.controls.ui_controls_script);
  // These fields are moved away from their defaults first, so the checks after detaching can tell
  // a reset from a value that was never touched.
  impl.controls.live_control_drag.block = 7;
  impl.controls.live_control_drag.max = 3.0;
  impl.controls.live_control_drag.deferred_focus_target = 2;
  // Any non-null address will do here, since the test only checks that the slot becomes null.
  impl.controls.tree_drag.elements[2] = reinterpret_cast<quorvex::dom::Element*>(&impl);
  impl.queues.widget_changes.push_back({"a", "b", false});
  impl.input.hovered_block = 4;

  doc.detach_script(quorvex::DocumentScript::UiControls);
  EXPECT_FALSE(impl.controls.ui_controls_script);
  EXPECT_EQ(impl.controls.live_control_drag.block, -1);
  EXPECT_EQ(impl.controls.live_control_drag.deferred_focus_target, -1);
  EXPECT_EQ(impl.controls.live_control_drag.max, 1.0);
  // The test never changed the step, so this guards against a reset that zeroes the drag instead
  // of restoring its defaults.
  EXPECT_EQ(impl.controls.live_control_drag.step, 0.01);
  EXPECT_EQ(impl.controls.tree_drag.elements[2], nullptr);
  // Queues and hover stay.
  EXPECT_EQ(impl.queues.widget_changes.size(), 1u);
  EXPECT_EQ(impl.input.hovered_block, 4);

  // The controls script is detached at this point, so a value that fell through to it would turn
  // the flag back on.
  doc.attach_script(quorvex::DocumentScript(5));  // unknown: nothing
  EXPECT_FALSE(impl.controls.ui_controls_script);
}

TEST(DocumentHandle, MoveAssignmentTakesTheRecordAndDropsItsOwn) {
  Document a, b;
  // Read before the move, because b gives up its record to a and can't be asked afterwards.
  uint32_t id_b = b.id();
  b.set_html("<p id=x>b</p>");
  a.set_html("<p id=y>a</p>");
  a = std::move(b);
  EXPECT_EQ(a.id(), id_b);
  EXPECT_TRUE(a.weak_handle_valid(a.weak_handle_for_id("x")));
  // A lookup that finds no element gives a handle with document id 0. That can't be confused with
  // a real document, whose id is nonzero. The id y belonged to the record that a dropped.
  EXPECT_FALSE(a.weak_handle_for_id("y").document_id);
}

TEST(DocumentHandle, DefaultsOfANewRecord) {
  Document doc;
  auto const& d = doc.impl();
  EXPECT_NE(d.model.document_id, 0u);
  // Block fields hold indices, so "none" is -1; 0 would mean the first block.
  EXPECT_EQ(d.input.hovered_block, -1);
  EXPECT_EQ(d.input.active_block, -1);
  EXPECT_EQ(d.input.focused_block, -1);
  EXPECT_EQ(d.dock.splitter_drag.splitter, -1);
  EXPECT_EQ(d.dock.splitter_drag.minimum, 24);
  EXPECT_EQ(d.dock.float_drag.block, -1);
  EXPECT_EQ(d.dock.tab_drag.source_kind, "panels");
  EXPECT_EQ(d.dock.tab_drag_ghost.block, -1);
  EXPECT_EQ(d.input.scrollbar_drag.block, -1);
  EXPECT_EQ(d.input.text_drag_block, -1);
  EXPECT_FALSE(d.input.last_click.valid);
  EXPECT_EQ(d.input.pressed_button, nullptr);
  EXPECT_EQ(d.text.caret_blink_interval_ms, 500.0);
  EXPECT_TRUE(d.text.caret_visible);
  EXPECT_EQ(d.model.imm_runtime, nullptr);
  // The DOM doesn't exist until HTML is loaded, so code that runs on a new document must allow for
  // null here.
  EXPECT_EQ(d.model.dom, nullptr);
  EXPECT_EQ(doc.content_size(), (quorvex::Size{0, 0}));
}

TEST(DocumentLoad, WidgetScrollsSurviveALoadButChangesAndActivationsDoNot) {
  Document doc;
  doc.impl().queues.widget_scrolls.push_back({"list", "40", false});
  doc.impl().queues.widget_changes.push_back({"a", "1", true});
  doc.impl().queues.activated_widgets.push_back({"b"});
  doc.set_html("<p>x</p>");
  // One load treats the three queues differently: the scroll report queued before it can still be
  // taken, while pending changes and activations are discarded.
  EXPECT_EQ(doc.take_widget_scrolls().size(), 1u);
  EXPECT_TRUE(doc.take_widget_changes().empty());
  EXPECT_TRUE(doc.take_activated_widgets().empty());
}

TEST(DocumentLoad, UserStylesheetBeforeAnyHtmlIsOnlyStored) {
  Document doc;
  (void)doc.take_paint_dirty();
  // The flag set at construction has just been taken, so the dirty flag checked below can only
  // come from this call. Without a DOM the sheet is kept as text with its base path, and no
  // document is created for it.
  doc.set_user_stylesheet("p{color:red}", "frameworks/css/");
  EXPECT_EQ(doc.impl().model.user_css, "p{color:red}");
  EXPECT_EQ(doc.impl().model.user_css_base, "frameworks/css/");
  EXPECT_EQ(doc.impl().model.dom, nullptr);
  EXPECT_TRUE(doc.take_paint_dirty());
  // Leaving out the base path clears the earlier one rather than keeping it, so each call replaces
  // both values.
  doc.set_user_stylesheet("p{}");
  EXPECT_EQ(doc.impl().model.user_css_base, "");
}

TEST(DocumentLoad, AnOpenBatchKeepsNoRecordsOfTheOldBlocks) {
  Document doc;
  doc.set_html("<div>a</div>");
  auto& d = doc.impl();
  // The batch state is filled in by hand, without a real mutation, to have a pending record of
  // each kind when the load arrives. A load rebuilds the blocks, so indices recorded earlier would
  // point at unrelated ones.
  d.mutations.batch_active = true;
  d.mutations.attr_settle_ops.push_back({3, {0, 0, 10, 10}, 1, 1});
  d.mutations.scoped_roots.push_back(2);
  d.mutations.root_refresh_pending = true;
  doc.set_html("<div>b</div>");
  EXPECT_TRUE(d.mutations.batch_active);  // the batch stays open
  EXPECT_TRUE(d.mutations.attr_settle_ops.empty());
  EXPECT_TRUE(d.mutations.scoped_roots.empty());
  EXPECT_FALSE(d.mutations.root_refresh_pending);
}

TEST(DocumentLoad, ReloadingFromTheRecordsOwnTextKeepsTheText) {
  Document doc;
  // The reload reads the same stored text that a load writes. With 200 characters the string is
  // too long for the usual in-place buffer of std::string, so overwriting the text while it is
  // still being read would show up as damaged content.
  std::string page = "<p id=a>" + std::string(200, 'x') + "</p>";
  doc.set_html(page);
  doc.reload_stylesheets();
  EXPECT_EQ(doc.impl().model.html, page);
  EXPECT_TRUE(doc.weak_handle_valid(doc.weak_handle_for_id("a")));
}

}  // namespace

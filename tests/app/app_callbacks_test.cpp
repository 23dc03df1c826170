// The event path with its application callbacks: capture handlers, the document and event
// handlers in order; widget clicks, value changes (held back during a colour-field drag) and list
// scrolls turned into callbacks; failing callbacks reported while the rest still run.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/app/shell/app_impl.hpp"
#include "framework/document/document_impl.hpp"
#include "quorvex/app.hpp"
#include "stderr_capture.hpp"

namespace quorvex {
namespace {

using test::capture_stderr;

// Three buttons laid out at (0,0), (0,50) and (0,100), 100 x 40 each, without a window.
App button_app() {
  App app;
  // A height of 40 plus a bottom margin of 10 puts the buttons 50 apart. They differ in how they
  // are named: by attribute, by id, and not at all, the last one inside a panel that has an id.
  app.document().set_html(
      "<style>body{margin:0} button{display:block;width:100px;height:40px;margin:0 0 10px;padding:0;border:0}"
      "</style><button data-qvx-name=ok>OK</button><div id=panel><button id=cancel>Cancel</button><button>None</button></div>");
  // Clicks are matched against laid out boxes, so the layout has to exist before the first event
  // is dispatched.
  app.document().layout(320, 240);
  // Clicks belong to the framework controls, as for a loaded View.
  app.document().attach_script(DocumentScript::UiControls);
  return app;
}

Event mouse(EventType type, int x, int y, MouseButton button = MouseButton::Left) {
  Event e;
  e.type = type;
  e.pos = {x, y};
  e.button = button;
  return e;
}

// Press and release at one point.
bool click(App& app, int x, int y, MouseButton button = MouseButton::Left) {
  // The answer to the press is dropped; callers get the answer to the release, the event that can
  // complete a click.
  app.dispatch(mouse(EventType::MouseDown, x, y, button));
  return app.dispatch(mouse(EventType::MouseUp, x, y, button));
}

// The binding goes straight into the app's list, behind those already there, so the order of calls
// to this helper is the order the tests expect the callbacks to run in.
void bind_click(App& app, std::string name, std::function<void()> fn) {
  app.impl().click_bindings.push_back({std::move(name), std::move(fn)});
}

// ---- order -----------------------------------------------------------------------------------

TEST(DispatchOrder, CaptureThenDocumentThenEventHandlersThenClicks) {
  App app = button_app();
  std::vector<std::string> calls;
  // The comma expression records the call and then yields false, which lets the event travel on to
  // the document.
  app.on_event_capture([&](Event const&, auto const&) { return calls.push_back("capture"), false; });
  app.on_event([&](Event const&, auto const& chain) {
    // The document has seen the event: the button (or its text) is hovered.
    bool const over = std::any_of(chain.begin(), chain.end(), [](auto const& h) { return h.tag == "button"; });
    calls.push_back(over ? "handler over button" : "handler");
    return false;
  });
  bind_click(app, "ok", [&] { calls.push_back("click"); });
  // This move only sets up the hover state; clearing the log afterwards leaves just the press and
  // the release to compare.
  app.dispatch(mouse(EventType::MouseMove, 10, 10));
  calls.clear();
  EXPECT_TRUE(click(app, 10, 10));
  // The press gives the first two entries and the release the last three, with the click callback
  // after the event handler.
  EXPECT_EQ(calls,
            (std::vector<std::string>{"capture", "handler over button", "capture", "handler over button", "click"}));
}

TEST(DispatchOrder, ACaptureHandlerTakingTheEventKeepsItFromTheDocument) {
  App app = button_app();
  int clicks = 0, handled = 0;
  // The handler captures this flag by reference, so the test can switch the capturing off later
  // without removing the handler.
  bool capturing = true;
  app.on_event_capture([&](Event const&, auto const&) { return capturing; });
  app.on_event([&](Event const&, auto const&) { return ++handled, false; });
  bind_click(app, "ok", [&] { ++clicks; });
  // Cleared first so that the check below proves the captured move itself asked for a paint.
  app.impl().paint_requested = false;
  EXPECT_TRUE(app.dispatch(mouse(EventType::MouseMove, 10, 10)));
  EXPECT_TRUE(app.impl().paint_requested);
  EXPECT_TRUE(click(app, 10, 10));
  EXPECT_EQ(app.document().impl().input.hovered_block, -1);  // the document never saw the move
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(handled, 0);
  // The same click now gets through, which shows that the zero counts above came from the capture
  // handler and not from a missed button.
  capturing = false;
  click(app, 10, 10);
  EXPECT_EQ(clicks, 1);
}

TEST(DispatchOrder, AnEventHandlerTakingAReleaseSuppressesItsClick) {
  App app = button_app();
  int clicks = 0;
  bind_click(app, "ok", [&] { ++clicks; });
  // Only the release is taken; the press still reaches the document, so the widget really is
  // pressed when the release comes.
  app.on_event([&](Event const& e, auto const&) { return e.type == EventType::MouseUp; });
  EXPECT_TRUE(click(app, 10, 10));
  EXPECT_EQ(clicks, 0);
  EXPECT_TRUE(app.document().impl().queues.activated_widgets.empty());  // dropped, not left for later
}

// ---- clicks ----------------------------------------------------------------------------------

TEST(Clicks, ALeftClickCallsEveryBindingOfTheWidgetInOrder) {
  App app = button_app();
  std::vector<int> calls;
  bind_click(app, "ok", [&] { calls.push_back(1); });
  bind_click(app, "cancel", [&] { calls.push_back(9); });
  // Calling an empty std::function throws std::bad_function_call, so the delivery has to test for
  // it before the call.
  bind_click(app, "ok", {});  // empty functions are skipped
  bind_click(app, "ok", [&] { calls.push_back(2); });
  EXPECT_TRUE(click(app, 10, 10));
  EXPECT_EQ(calls, (std::vector<int>{1, 2}));
  calls.clear();
  click(app, 10, 60);  // a button named by its id
  EXPECT_EQ(calls, (std::vector<int>{9}));
  bind_click(app, "panel", [&] { calls.push_back(7); });
  // The log is not cleared after the previous click, so an unchanged {9} means that neither the
  // panel's callback nor another one ran.
  click(app, 10, 110);  // a button without a name of its own clicks nothing, not its panel
  EXPECT_EQ(calls, (std::vector<int>{9}));
}

TEST(Clicks, OnlyAReleaseOverThePressedWidgetWithTheLeftButtonClicks) {
  App app = button_app();
  int clicks = 0;
  bind_click(app, "ok", [&] { ++clicks; });
  click(app, 10, 10, MouseButton::Right);  // presses and focuses, but activates nothing
  EXPECT_TRUE(app.document().impl().queues.activated_widgets.empty());
  // The press lands on the first button and the release on the second, at y 60 within its 50 to
  // 90, so the bound first button must not fire.
  app.dispatch(mouse(EventType::MouseDown, 10, 10));
  app.dispatch(mouse(EventType::MouseUp, 10, 60));  // released over another button
  click(app, 200, 200);                             // nothing there
  EXPECT_EQ(clicks, 0);
  // A complete click on the same button counts once, so the binding works and the zero above is
  // meaningful.
  click(app, 10, 10);
  EXPECT_EQ(clicks, 1);
}

TEST(Clicks, AFailingCallbackIsReportedAndTheNextOneStillRuns) {
  App app = button_app();
  std::vector<int> calls;
  bind_click(app, "ok", [] { throw std::runtime_error("boom"); });
  bind_click(app, "ok", [&] { calls.push_back(2); });
  // An int is not a std::exception and has no text to report, so the second expected line below
  // ends without a reason.
  bind_click(app, "ok", [] { throw 42; });
  bind_click(app, "ok", [&] { calls.push_back(4); });
  bool handled = false;
  // The result leaves through a captured variable because capture_stderr returns the error output
  // rather than the answer of the click.
  std::string const err = capture_stderr([&] { handled = click(app, 10, 10); });
  EXPECT_EQ(err, "Quorvex click callback failed: boom\nQuorvex click callback failed\n");
  EXPECT_EQ(calls, (std::vector<int>{2, 4}));
  EXPECT_TRUE(handled);
}

TEST(Clicks, ACallbackMayReplaceTheBindingsWhileTheyRun) {
  App app = button_app();
  std::vector<int> calls;
  bind_click(app, "ok", [&] {
    calls.push_back(1);
    // This destroys the stored copy of the function that is running. The closure goes on to use
    // its captures, so the delivery must be calling a copy of its own.
    app.impl().click_bindings.clear();  // as a load from inside a callback does
    bind_click(app, "ok", [&] { calls.push_back(3); });
  });
  bind_click(app, "ok", [&] { calls.push_back(2); });
  click(app, 10, 10);
  // The pass under way still runs the old second binding and does not pick up the new one, hence
  // 1, 2 and no 3.
  EXPECT_EQ(calls, (std::vector<int>{1, 2}));
  // Only the replacement is left in the list by now, so this click adds a single 3.
  click(app, 10, 10);
  EXPECT_EQ(calls, (std::vector<int>{1, 2, 3}));
}

// ---- value changes ---------------------------------------------------------------------------

struct ChangeLog {
  // Changes and commits share one list, so the tests can check their order relative to each other.
  // The bound closures hold a pointer to this object, which must stay where it is as long as the
  // app may call them.
  std::vector<std::string> calls;
  void bind(App& app, std::string const& name) {
    app.impl().change_bindings.push_back(
        {name, [this, name](std::string_view v) { calls.push_back("change " + name + "=" + std::string(v)); }});
    app.impl().commit_bindings.push_back(
        {name, [this, name](std::string_view v) { calls.push_back("commit " + name + "=" + std::string(v)); }});
  }
};

// Entries are put straight into the document's queue, so no real slider or colour field has to be
// driven; final_change marks the value that is also committed.
void queue_change(App& app, std::string name, std::string value, bool final_change) {
  app.document().impl().queues.widget_changes.push_back({std::move(name), std::move(value), final_change});
}

// This runs the delivery step alone, without a full dispatch, so the test decides by itself
// whether a colour drag counts as under way. The result is true also when changes were merely held
// back.
bool deliver(App& app, bool color_drag) {
  DispatchResult r;
  r.color_drag = color_drag;
  Event move;
  move.type = EventType::MouseMove;
  return detail::deliver_document_queues(app.impl(), move, r);
}

TEST(ValueChanges, ASliderDragDeliversEveryLiveChangeAndCommitsTheFinalOne) {
  App app;
  ChangeLog log;
  log.bind(app, "gain");
  queue_change(app, "gain", "1", false);
  queue_change(app, "gain", "2", false);
  queue_change(app, "gain", "3", true);
  app.impl().paint_requested = false;
  EXPECT_TRUE(deliver(app, false));
  EXPECT_TRUE(app.impl().paint_requested);
  // Outside a colour drag nothing is merged: all three values arrive, and only the final one is
  // followed by a commit.
  EXPECT_EQ(log.calls, (std::vector<std::string>{"change gain=1", "change gain=2", "change gain=3", "commit gain=3"}));
  EXPECT_FALSE(deliver(app, false));  // the queue was taken
}

TEST(ValueChanges, LiveChangesWaitOutAColourDragAndArriveMergedPerWidget) {
  App app;
  ChangeLog log;
  log.bind(app, "colour");
  log.bind(app, "other");
  queue_change(app, "colour", "#100", false);
  EXPECT_TRUE(deliver(app, true));
  queue_change(app, "other", "a", false);
  queue_change(app, "colour", "#200", false);
  EXPECT_TRUE(deliver(app, true));
  EXPECT_TRUE(log.calls.empty());
  // The held entries are still unmerged here: #100, a and #200. They are merged per widget only
  // when delivered.
  EXPECT_EQ(app.impl().held_changes.size(), 3u);
  // The last value arrives with the drag over, so it joins the three held entries in one delivery:
  // four entries become two callbacks to change and one to commit.
  queue_change(app, "colour", "#300", true);
  EXPECT_TRUE(deliver(app, false));
  // One entry per widget, at its first place, with its last value; final when any change was.
  EXPECT_EQ(log.calls, (std::vector<std::string>{"change colour=#300", "commit colour=#300", "change other=a"}));
  EXPECT_TRUE(app.impl().held_changes.empty());
}

TEST(ValueChanges, FinalChangesDuringAColourDragAreDeliveredAtOnce) {
  App app;
  ChangeLog log;
  log.bind(app, "a");
  queue_change(app, "a", "live", false);
  queue_change(app, "a", "done", true);
  deliver(app, true);
  EXPECT_EQ(log.calls, (std::vector<std::string>{"change a=done", "commit a=done"}));
  // The live value is still held after the final one went out; only the final entry passes during
  // the drag.
  EXPECT_EQ(app.impl().held_changes.size(), 1u);
}

TEST(ValueChanges, AFailingChangeCallbackIsReportedAndTheCommitStillRuns) {
  App app;
  std::vector<std::string> calls;
  // The failing function is bound to change and the recording one to commit, so the 7 in the log
  // can only come from the commit step.
  app.impl().change_bindings.push_back({"a", [](std::string_view) { throw std::runtime_error("bad value"); }});
  app.impl().commit_bindings.push_back({"a", [&](std::string_view v) { calls.emplace_back(v); }});
  queue_change(app, "a", "7", true);
  std::string const err = capture_stderr([&] { EXPECT_TRUE(deliver(app, false)); });
  EXPECT_EQ(err, "Quorvex change callback failed: bad value\n");
  EXPECT_EQ(calls, (std::vector<std::string>{"7"}));
}

// ---- list scrolls ----------------------------------------------------------------------------

TEST(ListScrolls, AScrolledListRebuildsTheViewAndReplaysThePointer) {
  App app;
  app.document().impl().queues.widget_scrolls.push_back({"rows", "120", false});
  // The scroll entry is consumed all the same; without a builder it just has no effect.
  EXPECT_FALSE(deliver(app, false));  // no builder: nothing to rebuild
  EXPECT_FALSE(app.impl().rebuild_requested);
  // An empty builder is enough, since the test checks the request for a rebuild and not what gets
  // built.
  app.impl().view_builder = [](View&) {};
  app.document().impl().queues.widget_scrolls.push_back({"rows", "240", false});
  // Nothing is bound to this name; the entry is there to be held by the drag, which in turn makes
  // the scroll wait.
  app.document().impl().queues.widget_changes.push_back({"c", "1", false});
  EXPECT_TRUE(deliver(app, true));  // held changes: the scroll waits
  EXPECT_FALSE(app.impl().rebuild_requested);
  // No new entry is queued before this call, so the rebuild request must come from the scroll kept
  // since the drag.
  EXPECT_TRUE(deliver(app, false));
  EXPECT_TRUE(app.impl().rebuild_requested);
  EXPECT_TRUE(app.impl().rehover_pending);
  EXPECT_TRUE(app.document().take_widget_scrolls().empty());
}

}  // namespace
}  // namespace quorvex

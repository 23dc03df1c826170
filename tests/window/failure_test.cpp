// An exception that escapes a callback ends the run through the failure hook, never by
// unwinding out of the loop; cleanup still runs.
#include <stdexcept>

#include "quorvex/log.hpp"
#include "window_harness.hpp"

namespace quorvex::window {
namespace {

using test::test_desc;

struct Trace {
  std::vector<Failure> failures;
  int frames = 0, events_after_failure = 0, cleanups = 0;
  bool failed = false;
};

// A run whose `thrower` callback throws on its first call; events are fed by pushing a key
// in every frame.
RunStatus run_throwing(Callback thrower, std::function<void()> toss, Trace& t) {
  Desc d = test_desc();
  d.on_failure = [&](Failure const& f) {
    t.failures.push_back(f);
    t.failed = true;
  };
  d.init = [&] {
    if (thrower == Callback::Init) toss();
  };
  d.event = [&](Event const& ev) {
    if (t.failed) ++t.events_after_failure;
    if (thrower == Callback::Event && ev.type == EventType::KeyDown) toss();
  };
  d.frame = [&] {
    ++t.frames;
    if (thrower == Callback::Frame && t.frames == 2) toss();
    if (t.frames == 6) quit();
    test::push_key(true, SDLK_x, SDL_SCANCODE_X);
    test::push_key(false, SDLK_x, SDL_SCANCODE_X);
    request_frame();
    return FrameOutcome::Skipped;
  };
  d.cleanup = [&] {
    ++t.cleanups;
    if (thrower == Callback::Cleanup) toss();
  };
  return run(std::move(d));
}

TEST(WindowFailure, EachCallbackFailsTheRunAndStillCleansUp) {
  for (Callback which : {Callback::Init, Callback::Frame, Callback::Event, Callback::Cleanup}) {
    SCOPED_TRACE(callback_name(which));
    Trace t;
    EXPECT_EQ(run_throwing(
                  which, [] { throw std::runtime_error("boom"); }, t),
              RunStatus::CallbackFailed);
    ASSERT_EQ(t.failures.size(), 1u);
    EXPECT_EQ(t.failures[0].callback, which);
    EXPECT_TRUE(t.failures[0].standard);
    EXPECT_EQ(t.failures[0].message, "boom");
    EXPECT_TRUE(t.failures[0].exception);
    EXPECT_EQ(t.cleanups, 1);
    EXPECT_EQ(t.events_after_failure, 0);
    // Nothing runs after a failure: no frame after a failing init or frame, nor after the key
    // pushed by the first frame fails in the event callback.
    int const expected_frames = which == Callback::Init    ? 0
                                : which == Callback::Event ? 1
                                : which == Callback::Frame ? 2
                                                           : 6;
    EXPECT_EQ(t.frames, expected_frames);
  }
}

TEST(WindowFailure, OtherExceptionsAreReportedWithoutAMessage) {
  Trace t;
  EXPECT_EQ(run_throwing(
                Callback::Frame, [] { throw 42; }, t),
            RunStatus::CallbackFailed);
  ASSERT_EQ(t.failures.size(), 1u);
  EXPECT_FALSE(t.failures[0].standard);
  EXPECT_EQ(t.failures[0].message, "");
  EXPECT_THROW(std::rethrow_exception(t.failures[0].exception), int);
}

TEST(WindowFailure, WithoutAHookTheFailureIsLogged) {
  std::vector<std::string> lines;
  set_log_handler([&](LogRecord const& r) { lines.emplace_back(r.text); });
  Desc d = test_desc();
  d.frame = []() -> FrameOutcome { throw std::runtime_error("boom"); };
  EXPECT_EQ(run(d), RunStatus::CallbackFailed);
  set_log_handler({});
  EXPECT_NE(std::find(lines.begin(), lines.end(), "window: frame callback failed: boom"), lines.end());
}

TEST(WindowFailure, AHookThatThrowsDoesNotEscape) {
  Desc d = test_desc();
  d.on_failure = [](Failure const&) { throw std::logic_error("hook"); };
  d.frame = []() -> FrameOutcome { throw std::runtime_error("boom"); };
  EXPECT_EQ(run(d), RunStatus::CallbackFailed);
}

TEST(WindowFailure, CallbackNamesAreTheOnesTheShellPrints) {
  EXPECT_STREQ(callback_name(Callback::Frame), "frame callback");
  EXPECT_STREQ(callback_name(Callback::Event), "event callback");
  EXPECT_STREQ(callback_name(Callback::Init), "init callback");
  EXPECT_STREQ(callback_name(Callback::Cleanup), "cleanup callback");
}

}  // namespace
}  // namespace quorvex::window

// The run loop: callback order, the OpenGL context, idle sleeping and waking, pacing, frame
// durations, quitting.
#include <epoxy/gl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "window/detail.hpp"
#include "window_harness.hpp"

namespace quorvex::window {
namespace {

using test::run_script;
using test::test_desc;
using Clock = std::chrono::steady_clock;

// The tests hand run() a set of callbacks and judge the loop by what those callbacks saw: their
// order, the frame count and the reason the last wait ended. Callbacks capture test locals by
// reference, which holds because run() returns only when the loop is over. Sleep tests compare the
// recorded wake reason rather than elapsed time, so a slow machine does not upset them; the
// deadline and vsync tests also check a lower bound on time. Where another thread takes part, it
// first waits for the loop's sleep hook, so that its request meets a loop about to sleep.
double seconds_since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

TEST(WindowLoop, InitFramesCleanupInOrderWithTheContextCurrent) {
  std::vector<std::string> calls;
  GLint major = 0, minor = 0, profile = 0, stencil = 0;
  Desc d = test_desc();
  d.init = [&] {
    calls.push_back("init");
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
    // Framebuffer 0 is the window's own; the stencil query below then describes the window and not
    // some other framebuffer.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_STENCIL, GL_FRAMEBUFFER_ATTACHMENT_STENCIL_SIZE, &stencil);
  };
  d.frame = [&] {
    calls.push_back("frame " + std::to_string(frame_count()));
    // The frame that calls quit() still completes, and no frame 3 follows: the expected list goes
    // from frame 2 straight to cleanup.
    if (frame_count() == 2) quit();
    return FrameOutcome::Rendered;
  };
  // The context must still be current at this point, so that cleanup can release OpenGL objects.
  d.cleanup = [&] { calls.push_back(SDL_GL_GetCurrentContext() ? "cleanup with context" : "cleanup"); };
  EXPECT_FALSE(running());
  ASSERT_EQ(run(d), RunStatus::Finished) << last_error();
  EXPECT_EQ(calls, (std::vector<std::string>{"init", "frame 0", "frame 1", "frame 2", "cleanup with context"}));
  // Version 3.3 gives 33, so anything below 3.3 fails.
  EXPECT_GT(major * 10 + minor, 32);
  EXPECT_TRUE(profile & GL_CONTEXT_CORE_PROFILE_BIT);
  EXPECT_EQ(stencil, 8);
  EXPECT_FALSE(running());
}

TEST(WindowLoop, SizesExistOnlyWhileTheWindowDoes) {
  EXPECT_EQ(framebuffer_width(), 0);
  EXPECT_EQ(dpi_scale(), 0.0f);
  int32_t w = 0, h = 0, samples = 0;
  float dpi = 0;
  auto rec = run_script({[&] {
    w = framebuffer_width(), h = framebuffer_height(), samples = sample_count(), dpi = dpi_scale();
    EXPECT_TRUE(running());
  }});
  ASSERT_EQ(rec.status, RunStatus::Finished) << rec.error;
  EXPECT_EQ(w, 160);
  EXPECT_EQ(h, 120);
  EXPECT_EQ(dpi, 1.0f);
  EXPECT_GE(samples, 1);
  // After the run the sizes are back to zero, as they were before it.
  EXPECT_EQ(framebuffer_height(), 0);
}

TEST(WindowLoop, AMultisampleWishFallsBackRatherThanFailing) {
  Desc d = test_desc();
  d.sample_count = 4;
  int32_t samples = 0;
  // sample_count() reports what the window really got, which may be 1 although 4 was asked for.
  auto rec = run_script({[&] { samples = sample_count(); }}, d);
  ASSERT_EQ(rec.status, RunStatus::Finished) << rec.error;
  EXPECT_TRUE(samples == 1 || samples == 4) << samples;
}

// What ended the wait before the frame in progress.
detail::Wake last_wake() { return detail::current()->last_wake; }

TEST(WindowLoop, SkippedFramesSleepInsteadOfSpinning) {
  Desc d = test_desc();
  d.idle_wait = 0.05;
  std::vector<detail::Wake> wakes;
  d.frame = [&] {
    // No wait comes before frame 0, so the reasons are collected from frames 1 to 8, which makes
    // eight of them.
    if (frame_count() > 0) wakes.push_back(last_wake());
    if (frame_count() == 8) quit();
    return FrameOutcome::Skipped;
  };
  ASSERT_EQ(run(d), RunStatus::Finished) << last_error();
  // Every skipped frame was followed by a sleep; one that no event cut short lasted the whole
  // idle wait (the window's own events may end a few early).
  ASSERT_EQ(wakes.size(), 8u);
  EXPECT_EQ(std::count(wakes.begin(), wakes.end(), detail::Wake::NotSlept), 0);
  // Half of the waits is enough, which leaves room for the window's own events to end up to four
  // of them early.
  EXPECT_GE(std::count(wakes.begin(), wakes.end(), detail::Wake::IdleWait), 4);
}

TEST(WindowLoop, SleepHooksPairAroundEverySleepAndNothingRunsBetween) {
  Desc d = test_desc();
  d.idle_wait = 0.02;
  int begins = 0, ends = 0;
  bool asleep = false, ran_asleep = false;
  d.sleep_begin = [&] {
    ++begins;
    ran_asleep |= asleep;  // two begins without an end between
    asleep = true;
  };
  d.sleep_end = [&] {
    ++ends;
    asleep = false;
  };
  // Events must be delivered after sleep_end has run; one handled while asleep is still set would
  // be caught here.
  d.event = [&](Event const&) { ran_asleep |= asleep; };
  d.frame = [&] {
    ran_asleep |= asleep;
    if (frame_count() == 5) quit();
    return FrameOutcome::Skipped;
  };
  ASSERT_EQ(run(d), RunStatus::Finished) << last_error();
  // Frames 0 to 4 are each followed by a sleep, which makes five; frame 5 quits. There may be more
  // begins than that, so only the lower bound is fixed.
  EXPECT_GE(begins, 5);  // every skipped frame slept at least once
  EXPECT_EQ(begins, ends);
  EXPECT_FALSE(ran_asleep);
}

// Tells another thread that the loop is about to sleep, through the loop's sleep hook.
struct SleepSignal {
  // Takes the sleep_begin slot of the Desc and captures this, so the signal must stay in place
  // until run() has returned, and the test cannot use that hook for anything else.
  explicit SleepSignal(Desc& d) {
    d.sleep_begin = [this] {
      sleeping = true;
      sleeping.notify_all();
    };
  }
  // The flag stays true once a sleep has begun. Clearing it makes the next wait() stand for a
  // sleep that is still to come.
  void reset() { sleeping = false; }
  // Returns at once if the flag is already true, so a signal given before the helper gets here is
  // not lost.
  void wait() const { sleeping.wait(false); }
  std::atomic<bool> sleeping{false};
};

TEST(WindowLoop, AFrameRequestFromAnotherThreadWakesASleepingLoop) {
  Desc d = test_desc();
  d.idle_wait = 30;  // a lost wake-up would end the sleep by the idle wait instead
  std::thread helper;
  detail::Wake woke = detail::Wake::NotSlept;
  SleepSignal sleeping(d);  // the request is sent once the loop is about to sleep
  d.frame = [&] {
    if (frame_count() == 0) {
      // Cleared before the helper starts; cleared afterwards, it could wipe out nothing useful but
      // would race with the helper's wait.
      sleeping.reset();
      helper = std::thread([&] {
        sleeping.wait();
        request_frame();
      });
    } else {
      woke = last_wake();
      quit();
    }
    return FrameOutcome::Skipped;
  };
  ASSERT_EQ(run(d), RunStatus::Finished) << last_error();
  helper.join();
  // IdleWait here would mean that the request did not wake the loop and the 30 seconds ran out.
  EXPECT_EQ(woke, detail::Wake::Early);
}

TEST(WindowLoop, AQuitRequestFromAnotherThreadEndsASleepingLoop) {
  Desc d = test_desc();
  d.idle_wait = 30;
  std::thread helper;
  std::atomic<int> quit_events{0};
  detail::Wake woke = detail::Wake::NotSlept;
  // The request is sent once the loop is about to sleep; sent earlier it would be seen before
  // any sleep, which is not what this test is about.
  SleepSignal sleeping(d);
  // Nothing cancels the request and no frame calls quit(), so the run ends through this event
  // alone.
  d.event = [&](Event const& ev) { quit_events += ev.type == EventType::QuitRequested; };
  d.frame = [&] {
    if (frame_count() == 0) {
      sleeping.reset();
      helper = std::thread([&] {
        sleeping.wait();
        request_quit();
      });
    } else {
      // A frame still runs after the request has woken the loop, and this is where the wake reason
      // is picked up.
      woke = last_wake();
    }
    return FrameOutcome::Skipped;
  };
  ASSERT_EQ(run(d), RunStatus::Finished) << last_error();
  helper.join();
  EXPECT_EQ(quit_events, 1);
  EXPECT_EQ(woke, detail::Wake::Early);
}

TEST(WindowLoop, ARequestedDeadlineWakesASleepingLoop) {
  Desc d = test_desc();
  d.idle_wait = 30;
  // Taken before run(), so the time measured also contains the opening of the window. That can
  // only lengthen it, which does no harm to a lower bound.
  auto const start = Clock::now();
  double woke_after = 0;
  detail::Wake woke = detail::Wake::NotSlept;
  d.frame = [&] {
    if (frame_count() == 0) {
      request_frame_in(0.2);
      request_frame_in(0.05);  // the earlier deadline wins
    } else {
      woke_after = seconds_since(start);
      woke = last_wake();
      quit();
    }
    return FrameOutcome::Skipped;
  };
  ASSERT_EQ(run(d), RunStatus::Finished) << last_error();
  EXPECT_EQ(woke, detail::Wake::Deadline);
  // The deadline is 0.05 s; the bound of 0.04 s leaves some slack for timer rounding.
  EXPECT_GE(woke_after, 0.04);
}

TEST(WindowLoop, InputEndsAnIdleSleep) {
  Desc d = test_desc();
  d.idle_wait = 30;
  std::vector<EventType> seen;
  detail::Wake woke = detail::Wake::NotSlept;
  d.event = [&](Event const& ev) { seen.push_back(ev.type); };
  d.frame = [&] {
    if (frame_count() == 0) {
      // The key is queued during the frame, so it is already pending when the loop would go to
      // sleep for 30 seconds.
      test::push_key(true, SDLK_a, SDL_SCANCODE_A);
    } else {
      woke = last_wake();
      quit();
    }
    return FrameOutcome::Skipped;
  };
  ASSERT_EQ(run(d), RunStatus::Finished) << last_error();
  EXPECT_EQ(woke, detail::Wake::Early);
  // The window's own events may be in the list too, so the key is searched for rather than
  // expected at a fixed place.
  EXPECT_NE(std::find(seen.begin(), seen.end(), EventType::KeyDown), seen.end());
}

TEST(WindowLoop, VsyncPacesShownFramesToTheDisplayRefresh) {
  Desc d = test_desc();
  d.vsync = true;
  double period = 0;
  auto const start = Clock::now();
  d.frame = [&] {
    period = detail::current()->refresh_period;
    // Frames 0 to 10 make eleven. At 60 Hz ten periods are about 167 ms, and the check below
    // accepts 5 percent less, about 158 ms.
    if (frame_count() == 10) quit();
    return FrameOutcome::Rendered;
  };
  ASSERT_EQ(run(d), RunStatus::Finished) << last_error();
  // Eleven frames shown: at least ten refresh periods, whatever the driver does in the swap.
  EXPECT_GE(seconds_since(start), 10 * period * 0.95);
}

TEST(WindowLoop, FrameDurationIsTheClampedGapBetweenFrames) {
  // The frames' clock moves only when a step moves it, however busy the machine is.
  Clock::time_point now = Clock::time_point{} + std::chrono::hours(1);
  Desc d = test_desc();
  d.clock = [&] { return now; };
  std::vector<double> durations;
  auto rec = run_script({[&] {
                           durations.push_back(frame_duration());
                           now += std::chrono::milliseconds(4);
                         },
                         [&] {
                           durations.push_back(frame_duration());
                           now += std::chrono::milliseconds(250);
                         },
                         [&] { durations.push_back(frame_duration()); }},
                        d);
  ASSERT_EQ(rec.status, RunStatus::Finished) << rec.error;
  ASSERT_EQ(durations.size(), 3u);
  // The first frame has no predecessor to measure from, so it gets a nominal sixtieth of a second.
  EXPECT_DOUBLE_EQ(durations[0], 1.0 / 60.0);
  EXPECT_DOUBLE_EQ(durations[1], 0.004);
  // The clock moved by 250 ms, but the duration is capped at 0.1 s.
  EXPECT_DOUBLE_EQ(durations[2], 0.1);
}

TEST(WindowQuit, ARequestAsksTheEventCallbackWhichMayCancelIt) {
  Desc d = test_desc();
  int asked = 0;
  uint64_t last_frame = 0;
  d.event = [&](Event const& ev) {
    if (ev.type != EventType::QuitRequested) return;
    // The first request is cancelled and the second is let through.
    if (++asked == 1) cancel_quit();
  };
  d.frame = [&] {
    last_frame = frame_count();
    if (frame_count() == 1 || frame_count() == 3) request_quit();
    // Without this a skipped frame would be followed by an idle sleep, and the test would take
    // longer for no gain.
    request_frame();
    return FrameOutcome::Skipped;
  };
  ASSERT_EQ(run(d), RunStatus::Finished) << last_error();
  // Frame 1 asks and is refused, frame 2 runs as usual, and frame 3 asks again and ends the run.
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(last_frame, 3u);  // the second request ends the run after its own frame
}

TEST(WindowQuit, AnOrderedQuitDoesNotAsk) {
  Desc d = test_desc();
  int asked = 0;
  d.event = [&](Event const& ev) { asked += ev.type == EventType::QuitRequested; };
  d.frame = [&] {
    // quit() ends the run directly, whereas request_quit() first raises QuitRequested.
    quit();
    return FrameOutcome::Skipped;
  };
  ASSERT_EQ(run(d), RunStatus::Finished) << last_error();
  EXPECT_EQ(asked, 0);
}

TEST(WindowQuit, TheCloseButtonRequestsAQuit) {
  Desc d = test_desc();
  int asked = 0;
  d.event = [&](Event const& ev) { asked += ev.type == EventType::QuitRequested; };
  d.frame = [&] {
    if (frame_count() == 0) test::push_window_event(SDL_WINDOWEVENT_CLOSE);
    if (frame_count() > 5) quit();  // not reached when the close works
    request_frame();
    return FrameOutcome::Skipped;
  };
  ASSERT_EQ(run(d), RunStatus::Finished) << last_error();
  EXPECT_EQ(asked, 1);
}

TEST(WindowLoop, RunDoesNotNest) {
  RunStatus inner = RunStatus::Finished;
  // Called from inside a frame of the outer run. It must come back with Busy and leave the outer
  // run able to finish normally.
  auto rec = run_script({[&] { inner = run(test_desc()); }});
  ASSERT_EQ(rec.status, RunStatus::Finished) << rec.error;
  EXPECT_EQ(inner, RunStatus::Busy);
}

TEST(WindowLoop, ExposureAsksForARedrawUntilAFrameIsShown) {
  std::vector<bool> seen;
  Desc d = test_desc();
  d.frame = [&] {
    seen.push_back(redraw_needed());
    switch (frame_count()) {
      case 0: test::push_window_event(SDL_WINDOWEVENT_EXPOSED); break;
      case 1: return FrameOutcome::Rendered;
      case 2: break;
      default: quit();
    }
    request_frame();
    return FrameOutcome::Skipped;
  };
  ASSERT_EQ(run(d), RunStatus::Finished) << last_error();
  // Frame 0 pushes the exposure, so frame 1 sees the flag; it returns Rendered, which clears it
  // for frames 2 and 3. Skipped would have left it set.
  EXPECT_EQ(seen, (std::vector<bool>{false, true, false, false}));
}

}  // namespace
}  // namespace quorvex::window

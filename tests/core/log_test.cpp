/*
 * Checks where a log record goes: to the console, an installed handler, the tools forwarder and
 * the older sink. Receivers append what they get to vectors that the tests inspect afterwards, and
 * console output is caught from stderr. All of these receivers are process-wide, so a fixture
 * clears them around each test.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "quorvex/log.hpp"

namespace {

using namespace quorvex;

// A copy of one record with its text owned, so it can be compared after the log call has returned.
struct Received {
  LogLevel level;
  std::string text;
  uint64_t frame;
  double t_ms;
};

std::vector<Received> g_forwarded;
std::vector<Received> g_sunk;

void forwarder(LogRecord const& r) { g_forwarded.push_back({r.level, std::string(r.text), r.frame, r.t_ms}); }
// A sink is given only level and text, so frame and time are filled with zeros.
void sink(LogLevel level, char const* text, void*) { g_sunk.push_back({level, text, 0, 0}); }

// Each test starts with no handler, no forwarder, no sink and no frame source.
class Logging : public ::testing::Test {
 protected:
  void SetUp() override { reset(); }
  void TearDown() override { reset(); }
  // Runs before and after each test, so a handler that captured a test's local variables is gone
  // before the next test logs.
  void reset() {
    set_log_handler({});
    detail::set_tools_log_forwarder(nullptr);
    detail::set_log_frame_source(nullptr);
    // With no sink installed by the test the id is 0, which clears nothing.
    detail::clear_log_sink(sink_id_);
    sink_id_ = 0;
    g_forwarded.clear();
    g_sunk.clear();
  }
  uint64_t sink_id_ = 0;
};

TEST_F(Logging, ConsolePrintsOnlyWarnAndErrorInTheFixedFormat) {
  struct Case {
    LogLevel level;
    char const* text;
    char const* printed;
  };
  // The last case is a level outside the named ones; it must print nothing rather than be taken
  // for an error.
  for (Case c : {Case{LogLevel::Debug, "d", ""}, Case{LogLevel::Info, "i", ""}, Case{LogLevel::Warn, "x", "[warn] x\n"},
                 Case{LogLevel::Error, "boom", "[error] boom\n"}, Case{LogLevel(7), "odd", ""}}) {
    testing::internal::CaptureStderr();
    log(c.level, c.text);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.printed);
  }
}

TEST_F(Logging, TextIsPrintedByLengthNotUpToNul) {
  testing::internal::CaptureStderr();
  // The view covers 3 of 6 characters with no NUL after them, so printing up to a NUL would give
  // "abcdef".
  std::string_view part("abcdef", 3);
  log(LogLevel::Warn, part);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "[warn] abc\n");
}

TEST_F(Logging, WithoutHandlerEveryRecordReachesForwarderAndSink) {
  detail::set_tools_log_forwarder(forwarder);
  sink_id_ = detail::set_log_sink(sink, nullptr);
  testing::internal::CaptureStderr();
  log(LogLevel::Info, "hello");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  ASSERT_EQ(g_forwarded.size(), 1u);
  EXPECT_EQ(g_forwarded[0].text, "hello");
  EXPECT_EQ(g_forwarded[0].frame, 0u);
  EXPECT_EQ(g_forwarded[0].t_ms, 0.0);
  ASSERT_EQ(g_sunk.size(), 1u);
  EXPECT_EQ(g_sunk[0].text, "hello");
}

TEST_F(Logging, HandlerSilencesConsoleAndForwarderButNotSink) {
  detail::set_tools_log_forwarder(forwarder);
  sink_id_ = detail::set_log_sink(sink, nullptr);
  std::vector<Received> handled;
  set_log_handler([&](LogRecord const& r) { handled.push_back({r.level, std::string(r.text), r.frame, r.t_ms}); });
  testing::internal::CaptureStderr();
  log(LogLevel::Error, "quiet");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  ASSERT_EQ(handled.size(), 1u);
  EXPECT_EQ(handled[0].level, LogLevel::Error);
  EXPECT_TRUE(g_forwarded.empty());
  ASSERT_EQ(g_sunk.size(), 1u);
  EXPECT_EQ(g_sunk[0].level, LogLevel::Error);
}

TEST_F(Logging, FrameSourceStampsRecords) {
  // The pair is the frame number, then the time in milliseconds.
  detail::set_log_frame_source([] { return std::pair<uint64_t, double>(42, 12.5); });
  detail::set_tools_log_forwarder(forwarder);
  log(LogLevel::Debug, "stamped");
  ASSERT_EQ(g_forwarded.size(), 1u);
  EXPECT_EQ(g_forwarded[0].frame, 42u);
  EXPECT_EQ(g_forwarded[0].t_ms, 12.5);
}

TEST_F(Logging, SinkIdsAdvanceAndOnlyTheCurrentIdClears) {
  uint64_t first = detail::set_log_sink(sink, nullptr);
  uint64_t second = detail::set_log_sink(sink, nullptr);
  EXPECT_EQ(second, first + 1);
  detail::clear_log_sink(0);
  detail::clear_log_sink(first);  // stale id: the newer sink stays
  EXPECT_EQ(detail::legacy_log_sink().first, &sink);
  detail::clear_log_sink(second);
  EXPECT_EQ(detail::legacy_log_sink().first, nullptr);
}

TEST_F(Logging, LogMsgSwallowsExceptionsAndTakesNull) {
  std::vector<std::string> texts;
  // The text is stored before the throw, so the test can tell that the handler ran and that null
  // arrived as empty text.
  set_log_handler([&](LogRecord const& r) {
    texts.emplace_back(r.text);
    throw std::runtime_error("handler failed");
  });
  EXPECT_NO_THROW(detail::log_msg(LogLevel::Warn, nullptr));
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0], "");
  // The plain log call lets the handler's exception through; only log_msg holds it back.
  EXPECT_THROW(log(LogLevel::Warn, "propagates"), std::runtime_error);
}

TEST_F(Logging, HandlerMayLogAndReplaceItself) {
  int depth = 0;
  // The outer record raises depth to 1 and logs again; the nested call re-enters this handler,
  // raises it to 2 and returns. The handler then removes itself while still running.
  set_log_handler([&](LogRecord const&) {
    if (depth++ == 0) {
      log(LogLevel::Info, "nested");  // no lock is held while receivers run
      set_log_handler({});
    }
  });
  log(LogLevel::Info, "outer");
  EXPECT_EQ(depth, 2);
  testing::internal::CaptureStderr();
  // The warning reaching the console shows the handler is really gone, since an installed one
  // would silence it.
  log(LogLevel::Warn, "w");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "[warn] w\n");
}

}  // namespace

// Pushes over a real connection: log lines with their loss count, telemetry samples only after
// a subscription, and the queues' bounds.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "quorvex/log.hpp"
#include "tools_fixture.hpp"

namespace {

using namespace quorvex;
using namespace quorvex::testing_support;

using ToolsPush = ToolsServerTest;

// The text must already be escaped and the time already formatted, so a test states exactly what
// it expects on the wire.
std::string log_line(char const* level, uint64_t frame, char const* t_ms, std::string const& text) {
  return R"({"method":"log.line","params":{"level":")" + std::string(level) + R"(","frame":)" + std::to_string(frame) +
         R"(,"t_ms":)" + t_ms + R"(,"text":")" + text + R"("}})";
}

// Uses the library's own formatter, so the tests compare the message around the line and which
// sample it carries.
std::string frame_push(FrameTelemetry const& t) {
  char line[512];
  size_t n = format_frame_jsonl(t, line, sizeof line);
  return R"({"method":"telemetry.frame","params":)" + std::string(line, n) + "}";
}

std::pair<uint64_t, double> fixed_frame_source() { return {42, 12.5}; }

TEST_F(ToolsPush, LogLinesCarryLevelFrameTimeAndEscapedText) {
  ToolsTestClient client;
  connect_ready(client);
  ASSERT_EQ(ask(client, R"({"method":"log.subscribe","id":2})"), R"({"id":2,"result":{}})");
  detail::set_log_frame_source(fixed_frame_source);
  log(LogLevel::Debug, "quote\" backslash\\ one\x01 e\xC3\xA9");
  // A level outside the known ones arrives as info.
  log(LogLevel(7), "odd level");
  // Removed before anything is received: the lines still carry frame 42, so the values are taken
  // when a line is logged. Left in place, the source would also change the zero frame and time
  // that the other tests expect.
  detail::set_log_frame_source(nullptr);
  // A missing message becomes an empty string, which fails the comparison without reading an empty
  // optional.
  EXPECT_EQ(client.receive().value_or(""),
            log_line("debug", 42, "12.50", "quote\\\" backslash\\\\ one\\u0001 e\xC3\xA9"));
  EXPECT_EQ(client.receive().value_or(""), log_line("info", 42, "12.50", "odd level"));
}

// Lines logged while nobody listens wait (the newest 1024) and are counted when lost.
TEST_F(ToolsPush, ASubscriberGetsTheLossCountThenTheNewestLines) {
  for (int i = 0; i < 1100; ++i) log(LogLevel::Info, "line " + std::to_string(i));
  ToolsTestClient client;
  connect_ready(client);
  EXPECT_TRUE(client.quiet_for(120));  // nothing flows before the subscription
  ASSERT_EQ(ask(client, R"({"method":"log.subscribe","id":2})"), R"({"id":2,"result":{}})");
  // Of 1100 lines the queue keeps 1024, so the oldest 76 are lost. The count comes first, which
  // tells a viewer about the gap before the lines that follow it.
  EXPECT_EQ(client.receive().value_or(""), R"({"method":"log.dropped","params":{"count":76}})");
  for (int i = 76; i < 1100; ++i) {
    auto body = client.receive();
    ASSERT_TRUE(body.has_value()) << i;
    // An ASSERT stops at the first wrong line instead of reporting a thousand shifted ones.
    ASSERT_EQ(*body, log_line("info", 0, "0.00", "line " + std::to_string(i)));
  }
  EXPECT_TRUE(client.quiet_for(100));
}

TEST_F(ToolsPush, LinesWaitWhileUnsubscribedAndSurviveTheConnection) {
  ToolsTestClient first;
  connect_ready(first);
  log(LogLevel::Info, "kept");
  EXPECT_TRUE(first.quiet_for(120));
  // The waiting line belongs to the server and not to the connection, so closing this client must
  // not discard it.
  first.close();
  ToolsTestClient second;
  connect_ready(second);
  ASSERT_EQ(ask(second, R"({"method":"log.subscribe","id":2})"), R"({"id":2,"result":{}})");
  EXPECT_EQ(second.receive().value_or(""), log_line("info", 0, "0.00", "kept"));
  ASSERT_EQ(ask(second, R"({"method":"log.unsubscribe","id":3})"), R"({"id":3,"result":{}})");
  log(LogLevel::Info, "not sent");
  EXPECT_TRUE(second.quiet_for(120));
}

TEST_F(ToolsPush, AnOversizeLogTextArrivesCutToOneFrame) {
  ToolsTestClient client;
  connect_ready(client);
  ASSERT_EQ(ask(client, R"({"method":"log.subscribe","id":2})"), R"({"id":2,"result":{}})");
  // Each backslash escapes to two bytes, so the full text would need 3000000 bytes in the message.
  std::string text(1500000, '\\');
  log(LogLevel::Info, text);
  auto body = client.receive();
  ASSERT_TRUE(body.has_value());
  EXPECT_LE(body->size(), size_t(detail::kToolsMaxBody));
  detail::json::Value v;
  ASSERT_TRUE(detail::json::parse_document(*body, 32, v));
  // The length of the received text is not fixed here, only that it is a prefix of what was
  // logged.
  EXPECT_EQ(v.find("params")->find("text")->string, text.substr(0, v.find("params")->find("text")->string.size()));
  EXPECT_EQ(ask(client, R"({"method":"ping","id":3})"), R"({"id":3,"result":{}})");  // the stream stays in step
}

TEST_F(ToolsPush, TelemetryFlowsOnlyAfterASubscription) {
  ToolsTestClient client;
  connect_ready(client);
  FrameTelemetry before;
  before.frame = 1;
  // Unlike a log line, a sample pushed without a subscriber is not kept. The first one received
  // below is therefore frame 2.
  tools::push_frame(before);
  EXPECT_FALSE(tools::wants_telemetry());
  EXPECT_TRUE(client.quiet_for(120));

  ASSERT_EQ(ask(client, R"({"method":"telemetry.subscribe","id":2})"), R"({"id":2,"result":{}})");
  EXPECT_TRUE(tools::wants_telemetry());
  FrameTelemetry after;
  after.frame = 2;
  after.t_ms = 16.25;
  after.fb_w = 800;
  tools::push_frame(after);
  tools::push_idle(1000.5, 3);
  EXPECT_EQ(client.receive().value_or(""), frame_push(after));
  EXPECT_EQ(client.receive().value_or(""),
            R"({"method":"target.idle","params":{"v":1,"type":"idle","t_ms":1000.50,"skipped":3}})");

  ASSERT_EQ(ask(client, R"({"method":"telemetry.unsubscribe","id":3})"), R"({"id":3,"result":{}})");
  // After unsubscribing, the same push must produce nothing.
  tools::push_frame(after);
  EXPECT_TRUE(client.quiet_for(120));
}

// However the listener's passes fall, every sample is either delivered in order or counted.
TEST_F(ToolsPush, EverySampleIsDeliveredOrCounted) {
  ToolsTestClient client;
  connect_ready(client);
  ASSERT_EQ(ask(client, R"({"method":"telemetry.subscribe","id":2})"), R"({"id":2,"result":{}})");
  // 300 samples exceed the 256 the ring holds, so up to 44 may be lost, depending on how often the
  // listener empties it meanwhile.
  for (uint64_t i = 1; i <= 300; ++i) {
    FrameTelemetry t;
    t.frame = i;
    tools::push_frame(t);
  }
  uint64_t delivered = 0, dropped = 0, last_frame = 0;
  // The split between delivered and dropped varies from run to run, so the loop ends on their sum.
  while (delivered + dropped < 300) {
    auto body = client.receive();
    ASSERT_TRUE(body.has_value()) << delivered << " + " << dropped;
    detail::json::Value v;
    ASSERT_TRUE(detail::json::parse_document(*body, 32, v));
    std::string const& method = v.find("method")->string;
    if (method == "telemetry.dropped") {
      dropped += uint64_t(v.find("params")->find("count")->number);
      continue;
    }
    ASSERT_EQ(method, "telemetry.frame");
    uint64_t frame = uint64_t(v.find("params")->find("frame")->number);
    // Frames must rise but may skip numbers, because dropped samples leave gaps.
    EXPECT_GT(frame, last_frame);
    last_frame = frame;
    ++delivered;
  }
  EXPECT_EQ(delivered + dropped, 300u);
  // The ring gives up its oldest samples, so the last one pushed must always arrive.
  EXPECT_EQ(last_frame, 300u);
}

}  // namespace

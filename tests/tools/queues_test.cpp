// The bounded queues on their own, without a viewer.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "quorvex/log.hpp"
#include "tools_fixture.hpp"

namespace {

using namespace quorvex;
using namespace quorvex::testing_support;

TEST(ToolsQueues, TheRingKeepsTheNewest256AndCountsTheRest) {
  // With a listener running, samples could be taken out during the test and the counts would not
  // hold.
  ASSERT_FALSE(tools_active());
  detail::ToolsServer& server = detail::tools_server();
  detail::tools_clear_ring(server);
  for (uint64_t i = 1; i <= 300; ++i) {
    FrameTelemetry t;
    t.frame = i;
    tools::push_frame(t);
  }
  // This is sample 301, so 45 are lost and frame 46 becomes the oldest one kept.
  tools::push_idle(5.0, 9);
  {
    std::lock_guard lock(server.telemetry_mutex);
    EXPECT_EQ(server.ring_count, 256u);
    EXPECT_EQ(server.ring_dropped, 45u);
    EXPECT_EQ(server.ring[server.ring_start].telemetry.frame, 46u);
    // In a full ring the newest entry lies 255 places after the start, wrapping round at the end.
    auto const& newest = server.ring[(server.ring_start + 255) % 256];
    EXPECT_EQ(newest.kind, detail::ToolsSampleKind::Idle);
    EXPECT_EQ(newest.telemetry.t_ms, 5.0);
    EXPECT_EQ(newest.telemetry.skipped, 9u);
    // The idle sample replaced frame 45, so a zero shows that nothing of the old entry remains.
    EXPECT_EQ(newest.telemetry.frame, 0u);
  }
  detail::tools_clear_ring(server);
}

TEST(ToolsQueues, NothingIsForwardedWhileTheServerIsStopped) {
  ASSERT_FALSE(tools_active());
  clear_log_queue();
  // Called directly, bypassing log(), so the check for a stopped server must be in the forwarding
  // itself.
  forward_log(LogRecord{LogLevel::Info, "ignored", 0, 0});
  std::lock_guard lock(detail::tools_server().log_mutex);
  EXPECT_TRUE(detail::tools_server().log_queue.empty());
}

TEST(ToolsQueues, TakingCommandsAppendsAndLowersThePendingCount) {
  detail::ToolsServer& server = detail::tools_server();
  std::vector<detail::ToolsCommand> out(1);
  // This marker entry shows whether taking commands keeps what the caller's vector already holds.
  out[0].id = 99;
  EXPECT_FALSE(detail::tools_take_commands(out));
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].id, 99);

  detail::ToolsCommand c;
  for (int64_t id = 1; id <= 32; ++id) {
    c.id = id;
    ASSERT_TRUE(detail::tools_queue_command(server, c));
  }
  c.id = 33;
  // The queue holds 32 commands, and the next one is refused instead of pushing out an older one.
  EXPECT_FALSE(detail::tools_queue_command(server, c));
  EXPECT_TRUE(tools_has_pending());
  ASSERT_TRUE(detail::tools_take_commands(out));
  ASSERT_EQ(out.size(), 33u);
  EXPECT_EQ(out[0].id, 99);
  EXPECT_EQ(out[1].id, 1);
  EXPECT_EQ(out[32].id, 32);
  EXPECT_FALSE(tools_has_pending());
}

std::atomic<int> g_wakes{0};

TEST(ToolsQueues, AQueuedRequestWakesTheLoopAndARefusedOneDoesNot) {
  detail::ToolsServer& server = detail::tools_server();
  std::vector<detail::ToolsCommand> drained;
  // Empties the shared queue first, since a leftover command would lower the number of wakes.
  detail::tools_take_commands(drained);
  g_wakes = 0;
  tools::set_request_waker([] { ++g_wakes; });
  detail::ToolsCommand c;
  for (int64_t id = 1; id <= 33; ++id) {
    c.id = id;
    detail::tools_queue_command(server, c);
  }
  // Cleared so that later requests no longer reach this test's counter.
  tools::set_request_waker(nullptr);
  EXPECT_EQ(g_wakes.load(), 32);           // the 33rd was refused: nothing waits for it
  detail::tools_queue_command(server, c);  // queue full, no waker: nothing happens
  EXPECT_EQ(g_wakes.load(), 32);
  drained.clear();
  ASSERT_TRUE(detail::tools_take_commands(drained));
  EXPECT_EQ(drained.size(), 32u);
}

using ToolsLogQueue = ToolsServerTest;

TEST_F(ToolsLogQueue, KeepsTheNewest1024LinesWithTheirLevelsNormalised) {
  for (int i = 0; i < 1099; ++i) log(LogLevel::Debug, "line " + std::to_string(i));
  forward_log(LogRecord{LogLevel(7), "seven", 3, 1.5});
  detail::ToolsServer& server = detail::tools_server();
  // The server is running here, so its listener thread may use the queue as well.
  std::lock_guard lock(server.log_mutex);
  ASSERT_EQ(server.log_queue.size(), 1024u);
  EXPECT_EQ(server.log_dropped, 76u);
  EXPECT_EQ(server.log_queue.front().text, "line 76");
  EXPECT_EQ(server.log_queue.front().level, 0);
  EXPECT_EQ(server.log_queue.back().text, "seven");
  EXPECT_EQ(server.log_queue.back().level, 1);
  EXPECT_EQ(server.log_queue.back().frame, 3u);
  EXPECT_EQ(server.log_queue.back().t_ms, 1.5);
}

}  // namespace
